// The live VE analyzer's eleven settings and their file "rtla_settings.dat": one serializer object of
// eleven integer records and a notice text, written whole through AtomicFile.
#pragma once
#include <wx/string.h>

#include <array>
#include <string>

struct RTLiveAnalyzerSettingsValues
{
    /// The settings in file order.
    enum Index
    {
        MIN_RPM,
        MAX_RPM,
        MIN_Y,
        MAX_Y,
        RPM_TOLERANCE,
        Y_TOLERANCE,
        MIN_SAMPLES,
        TUNE_AHEAD,
        PRECISION,
        MAX_CHANGE_PLUS,
        MAX_CHANGE_MINUS,
        COUNT
    };
    /// Tune-ahead bits.
    enum
    {
        TUNE_UP = 1,
        TUNE_RIGHT = 2,
        TUNE_DIAGONAL = 4
    };

    /// The page's initial values: no limits, 100 % tolerances, 15 samples, no tune ahead, 3 %, ±10.
    RTLiveAnalyzerSettingsValues();

    std::array<int, COUNT> values;
    int& operator[](Index i) { return values[i]; }
    int operator[](Index i) const { return values[i]; }
};

namespace RTLiveAnalyzerSettingsFile {
extern const wchar_t* const NOTICE;
extern const char* const FILE_NAME;

/// The file's bytes for the values (219 bytes).
std::string encode(const RTLiveAnalyzerSettingsValues& values);
/// Applies the records read, in order, onto `settings` by the loading rules (a negative limit, a Min. data
/// below 1 leave theirs); returns how many records were read. The first error, if any, goes to `error`
/// (empty when none); the settings read before it stay applied.
int decode(const std::string& bytes, RTLiveAnalyzerSettingsValues& settings, wxString* error);
/// Writes the file; false with the reason when it could not be written (the old file stays).
bool save(const wxString& path, const RTLiveAnalyzerSettingsValues& values, wxString* error);
/// Reads the file onto the settings; false with the reason for a missing or unreadable file or a read
/// error (the settings read before the error stay applied).
bool load(const wxString& path, RTLiveAnalyzerSettingsValues& settings, wxString* error);
} // namespace RTLiveAnalyzerSettingsFile
