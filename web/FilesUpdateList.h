// The data-file list of the maker's service and the decisions taken on it: which lines are files the
// program may replace, where they are fetched from and stored, and what a check does with its result.
#pragma once

#include <wx/string.h>

#include <string>
#include <vector>

struct FilesUpdateEntry
{
    /// Relative to the program folder, "/" between folders.
    wxString path;
    /// 32 lower-case hex digits.
    wxString md5;
};

struct FilesUpdateList
{
    /// The download base without a trailing "/".
    wxString base;
    /// The service's update time stamp.
    wxString time;
    /// In list order; a path listed twice keeps its last digest at its first place.
    std::vector<FilesUpdateEntry> files;
    /// Lines refused, with the reason, for the log.
    std::vector<wxString> skipped;
};

class FilesUpdate
{
public:
    /// Longest line taken; longer ones are skipped.
    static const size_t MAX_LINE = 4096;

    /// Reads the list: line 1 "base|time", then "<32 hex digits><one separator><path>" lines. Carriage
    /// returns are trimmed; lines over 4 KiB, digests not of 32 hex digits, empty or unsafe paths are
    /// skipped. False when the answer has no first line with a web address.
    static bool Parse(const std::string& body, FilesUpdateList& list);

    /// A relative path to a data file: no "..", ".", empty or drive-lettered component, not absolute, no
    /// control characters, not a program or library.
    static bool IsSafePath(const wxString& path);

    /// Whether two web addresses name the same server: scheme, host and port alike (letter case aside).
    static bool SameServer(const wxString& one, const wxString& other);

    /// The base, "/" and the path with blanks as "%20".
    static wxString DownloadAddress(const wxString& base, const wxString& path);
    /// `folder` (with its trailing separator) and the path in the system's separators.
    static wxString LocalPath(const wxString& folder, const wxString& path);

    /// What a comparison's result leads to.
    enum Decision
    {
        /// Nothing changed on an automatic check: record the time stamp silently.
        DECIDE_RECORD_QUIETLY,
        /// Nothing changed on a forced check: say so.
        DECIDE_NOTHING_FOUND,
        /// Ask the user before downloading.
        DECIDE_ASK,
        /// Download at once.
        DECIDE_DOWNLOAD,
        /// Do nothing (the policy says never).
        DECIDE_NOTHING
    };
    /// The policy in effect: values outside 0–2 count as 0; a forced check asks where the policy says never.
    static int EffectivePolicy(long stored, bool forced);
    static Decision Decide(int policy, bool forced, size_t changed);
};
