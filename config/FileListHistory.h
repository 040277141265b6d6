// Rotating file families ("filelog-<seconds>.log", "operations-<seconds>.db"): each start takes a new
// name and deletes all but the newest N of the family.
#pragma once
#include <wx/arrstr.h>
#include <wx/string.h>

#include <cstdint>
#include <functional>
#include <map>

class FileListHistoryManager
{
public:
    FileListHistoryManager() = default;
    FileListHistoryManager(const wxString& folder, const wxString& prefix, const wxString& extension,
                           int maximum);
    virtual ~FileListHistoryManager() = default;

    /// folder + prefix + seconds since 1970 (64-bit) + "." + extension, taking the next second while a
    /// file of that name exists, so two starts within one second never share a file.
    wxString GetNewFilename() const;
    /// Appends the family's files (prefix, 10 or more digits, extension), oldest first; returns the count.
    size_t GetFileHistory(wxArrayString& list) const;
    /// Deletes all but the newest `maximum` files; false for a maximum outside 1..10000.
    bool ManageHistory() const;

    const wxString& folder() const { return m_folder; }
    const wxString& prefix() const { return m_prefix; }
    const wxString& extension() const { return m_extension; }
    int maximum() const { return m_maximum; }

    /// Seconds since 1970 used for new names; tests install a fixed clock (null restores the real one).
    static void SetClock(std::function<int64_t()> clock);
    static int64_t Now();

private:
    wxString m_folder;
    wxString m_prefix;
    wxString m_extension;
    int m_maximum = 0;
};

/// Managers registered by name ("filelog", "rslog") so the error report can list the same files.
class FileListHistoryHelper
{
public:
    static void AddMgr(const wxString& name, const FileListHistoryManager& manager);
    /// The manager of the name; an unknown name registers and returns an empty one.
    static FileListHistoryManager& GetMgr(const wxString& name);
    static void Clear();
};
