// FileOpenSQL: the details of the logs, trigger logs and configuration files of one folder, kept in the
// folder's own "quordetails.db" so that a folder of large logs lists without reading them again. A scan
// reads only the files the database does not know (or that changed since), the listing filters by kind and
// sorts by one of nine keys, rows of vanished files are dropped.
#pragma once
#include "common/Observable.h"

#include <wx/arrstr.h>
#include <wx/string.h>

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class wxEvtHandler;
class wxSQLite3Database;
class ColumnDescArray;

/// One row of the file-details database as the browser reads it. A NULL analysis column reads -1.
struct FileInfo
{
    wxString fileName;
    int64_t fileSize = 0;
    int32_t fileDate = 0;
    wxString fileType;
    uint8_t fwMajor = 0;
    uint8_t fwMinor = 0;
    uint8_t fwBuild = 0;
    int32_t rpmMax = -1;
    int32_t mapMax = -1;
    int32_t trigErr = -1;
    int32_t gpsPresent = -1;
};

/// A listing: the records live as long as the last copy of the list holding them.
using FileInfoA = std::vector<std::shared_ptr<FileInfo>>;

/// The sort keys of a listing.
enum FO_order
{
    FO_BY_NAME = 0,
    FO_BY_SIZE,
    FO_BY_DATE,
    FO_BY_TYPE,
    FO_BY_FIRMWARE,
    FO_BY_RPMMAX,
    FO_BY_MAPMAX,
    FO_BY_TRIGERR,
    FO_BY_GPS
};

namespace filedetails {
/// The database file kept in every browsed folder.
extern const wxString DatabaseName;
/// The columns of table "files", the same for every store that opens a folder's database.
ColumnDescArray Columns();
/// Creates the table (or adds missing columns) in the database at `file`; throws when it cannot be opened.
void CheckTable(const wxString& file);
/// The type text of a file extension ("quorlog" -> "QUORLOG file", ...); empty for any other extension.
wxString TypeText(const wxString& extension);
/// The firmware version found in `text`: the first "a.b.c", else the first "a.b" with build 0.
bool ParseVersion(const wxString& text, int& major, int& minor, int& build);
/// Reads the version of a log, trigger log (its "Version" header) or configuration file.
bool FileVersion(const wxString& path, int& major, int& minor, int& build);
/// Modification time in seconds since 1970; -1 when unreadable or outside 0..2147483646.
long FileTime(const wxString& path);
/// True for a bare file name stored in a database: no separator, not "." or "..", not empty.
bool IsPlainName(const wxString& name);
} // namespace filedetails

class FileOpenSQL : public Observable
{
public:
    explicit FileOpenSQL(wxEvtHandler* handler = nullptr);
    FileOpenSQL(const wxString& folder, wxEvtHandler* handler);
    ~FileOpenSQL() override;
    FileOpenSQL(const FileOpenSQL&) = delete;
    FileOpenSQL& operator=(const FileOpenSQL&) = delete;

    /// Stores the folder (one trailing separator cut off) and scans it.
    void setPath(const wxString& folder);
    /// Adds rows for new files and refreshes rows of changed ones; true when the folder holds candidates.
    bool enumFiles();
    /// The rows of kind `type` (1 logs, 2 configurations, 4 trigger logs, else all) sorted by `order`.
    FileInfoA getFiles(int type, FO_order order, bool ascending);
    bool fileExists(const wxString& name);
    void removeFile(const wxString& name);
    /// Drops rows of vanished files (one "CLEANDB_P" per row to the handler), compacts, sends "CLEANDB_D".
    void cleanUpDatabase();
    void openDb();
    void checkDb();
    /// True when the folder's database could not be created or opened: the listing then comes from
    /// the files themselves and nothing is kept.
    bool isUncached() const { return m_uncached; }
    const wxString& uncachedReason() const { return m_uncachedReason; }
    const wxString& path() const { return m_path; }

private:
    wxString databaseFile() const;
    void scanUncached(const wxArrayString& files);

    wxString m_path;
    std::unique_ptr<wxSQLite3Database> m_db;
    wxEvtHandler* m_handler;
    bool m_uncached = false;
    wxString m_uncachedReason;
    FileInfoA m_memoryRows;
};
