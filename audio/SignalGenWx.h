// SignalGenWx: the WAV front end of the trigger-signal generator. Seven argument texts (from the WAV
// dialog or a "trigger.ini") become the generator's settings and name the file
// code_rpm_length_secondary_amplitude_normaltooth.wav; the offline sweep is written as 16-bit stereo PCM
// at 44100 frames per second under a temporary name, renamed when complete.
#pragma once

#include "audio/SignalGen.h"

#include <wx/arrstr.h>
#include <wx/file.h>

class SignalGenWx : public SignalGen
{
public:
    /// The steps a WAV file can fail at (0 is success).
    enum Step
    {
        OK = 0,
        BAD_CODE = 1,
        TOO_FEW = 2,
        BAD_RPM = 3,
        BAD_SECONDARY = 4,
        BAD_AMPLITUDE = 5,
        BAD_NORMAL_TOOTH = 6,
        BAD_LENGTH = 8,
        NO_INI = 10,
        NO_FILE = 11,
        HEADER_WRITE = 12,
        SAMPLE_WRITE = 13,
    };
    /// An ini file larger than this is no argument list.
    static constexpr long MAX_INI_BYTES = 64 * 1024;

    SignalGenWx() = default;
    ~SignalGenWx() override;

    /// Takes the arguments into the generator; returns OK or the failing step, with its text in
    /// lastMessage().
    int process_param(const wxArrayString& arguments);
    /// Joins `folder` and the file name built from the arguments.
    void generateFileName(const wxString& folder);
    bool openWavFile();
    /// Writes the header and the sweep into the open file; OK, HEADER_WRITE or SAMPLE_WRITE.
    int generate_wav_output();
    void usage(const wxString& programName);

    /// Writes the WAV file of `arguments` into `outputFolder`; returns OK or the failing step. The message
    /// for the user (success with the folder, or the failure and its step) is in lastMessage().
    int generateWavFile(const wxArrayString& arguments, const wxString& outputFolder);
    /// The same for the words of an ini file, the WAV file going beside it.
    int generateWavFile(const wxString& iniPath);
    /// 0 read (or empty path), 1 the file cannot be opened, 2 it is larger than MAX_INI_BYTES.
    int parseIniFile(const wxString& path, wxArrayString& arguments);

    const wxString& lastMessage() const { return m_message; }

    wxString m_iniFolder;

private:
    int refuse(int step, const wxString& text);
    void discardPartial();

    wxFile m_file;
    wxString m_tempName;
    wxString m_message;
};
