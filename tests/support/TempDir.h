// Scoped temporary folder for tests: created fresh, removed with everything in it.
#pragma once
#include <wx/string.h>

class TempDir
{
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const wxString& path() const { return m_path; }
    /// Path of a file or folder inside the temporary folder.
    wxString file(const wxString& name) const;
    /// Writes a file inside the temporary folder and returns its path.
    wxString write(const wxString& name, const std::string& bytes) const;
    /// Writes a file whose name inside the temporary folder is given as the bytes the system holds (which may
    /// decode to no text at all), making the folders on the way.
    void writeNamedBytes(const std::string& nameBytes, const std::string& bytes) const;
    /// Reads a whole file; empty when it cannot be read.
    static std::string read(const wxString& path);
    /// Copies the folder `from` with its subfolders into `to`; false when a file could not be copied.
    static bool copyTree(const wxString& from, const wxString& to);

private:
    wxString m_path;
};
