// The sample log of the first start: the synthetic log written over a description file, with the
// firmware identity that the description's file name gives, so that opening the log finds the
// description again.
#pragma once

#include <wx/string.h>

class SampleLog
{
public:
    SampleLog() = delete;

    static constexpr long SECONDS = 64;
    static constexpr long PACKETS_PER_SECOND = 20;

    /// The version in "quorDesk-k7-<version>.ini"; empty for another name.
    static wxString VersionOfDescription(const wxString& path);
    /// Writes the log; false with `error` set when the description cannot be read or the writing failed.
    /// An existing log is left as it is.
    static bool Write(const wxString& description, const wxString& log, long seconds, wxString* error);
};
