// Working folders store. Every statement takes outside text (folders, serials, names) as bound
// parameters; errors reach the user through the error presenter.
#include "config/LogDirManager.h"
#include "common/DirHelper.h"
#include "common/FileHelper.h"
#include "common/Logger.h"
#include "config/ErrorPresenter.h"
#include "config/PathNames.h"
#include "config/wxSqliteHelper.h"

#include <wx/dir.h>
#include <wx/filename.h>
#include <wx/regex.h>
#include <wx/stdpaths.h>

#include <algorithm>
#include <memory>

// Everything the static methods of LogDirManager share. They reach it through s_state, so a Scope
// can put a fresh one in its place.
struct LogDirState
{
    // Empty, or ending with a path separator, because dbFile() appends the file name directly.
    // SetDbPath keeps this rule.
    wxString m_dbpath;
    // Empty until SetDefaultWorkDir has recorded a folder; insertSerialNumber makes no ECU folder
    // while it is.
    wxString m_defworkdir;
    // The one connection for all statements, opened by openDB at the first need and then left
    // open.
    std::unique_ptr<wxSQLite3Database> db = std::make_unique<wxSQLite3Database>();
    RecentECUs rECU[LogDirManager::RECENT_ECU_COUNT];
    // Handed out by GetRecentECU for a bad index, so that a write through the reference cannot
    // reach the table.
    RecentECUs outOfRange;
};

namespace {
LogDirState s_programState;
LogDirState* s_state = &s_programState;

// The row with the highest id is the current folder; older rows are history. `found` is false both
// for an empty table and for a path that is not absolute, so the callers treat a damaged entry
// like a missing one and a new row is stored after it.
wxString newestPath(wxSQLite3Database& db, bool& found)
{
    wxSQLite3ResultSet rs = db.ExecuteQuery("SELECT path FROM workingdirs ORDER BY id DESC LIMIT 1;");
    found = rs.NextRow();
    if (!found)
        return wxString();
    const wxString path = wxSqliteHelper::Text(rs, 0);
    // Working folders are stored as full paths. An empty or relative one (a damaged store) would put the ECU
    // folders under whatever folder the program was started in, or at the root of the file system.
    if (!wxFileName(path).IsAbsolute())
    {
        Logger::log(0, "LogDirManager: stored working folder \"" + path +
                           "\" is no full path; the default is used");
        found = false;
        return wxString();
    }
    return path;
}
} // namespace

wxString LogDirManager::dbFile()
{
    return s_state->m_dbpath + "workingdirs.db";
}

// Has to run before the first database access: openDB leaves an open connection alone, so a later
// change of folder does not move it.
void LogDirManager::SetDbPath(const wxString& folder)
{
    // The store lies inside the folder, whether or not the caller ended its name with a separator: a folder
    // given as "/home/x/config" must not put "configworkingdirs.db" beside it.
    s_state->m_dbpath = folder;
    if (!folder.empty() && !wxFileName::IsPathSeparator(folder.Last()))
        s_state->m_dbpath += wxFileName::GetPathSeparator();
}

// The log gets a fixed line, while SQLite's own message goes to the presenter.
void LogDirManager::reportError(const wxString& message)
{
    Logger::log(0, "Database error. Check/delete workingdirs.db");
    ErrorPresenter::get().showError("Database error. Check workingdirs.db", message);
}

// Cheap to repeat, since an open connection ends it at once. A failure to open is logged and
// thrown on; the methods below call this ahead of their try blocks, so the exception reaches their
// own callers.
void LogDirManager::openDB()
{
    if (s_state->db->IsOpen())
        return;
    try
    {
        wxSqliteHelper::OpenConnection(*s_state->db, dbFile());
    }
    catch (wxSQLite3Exception&)
    {
        LOG_HERE("SQlite3Exception catched");
        throw;
    }
}

// Describes the columns that the statements below rely on; a new column has to be listed here as
// well. It runs ahead of nearly every statement, and dropTables uses it to get its tables back.
void LogDirManager::checkDb()
{
    ColumnDescArrayHash tables;
    ColumnDescArray dirs;
    dirs.Add(ColumnDesc("id", "INTEGER", wxNullVariant, true, true));
    dirs.Add(ColumnDesc("path", "VARCHAR(255)"));
    ColumnDescArray serials;
    serials.Add(ColumnDesc("tstamp", "DATETIME", wxVariant("CURRENT_TIMESTAMP")));
    serials.Add(ColumnDesc("serialnum", "VARCHAR(255)"));
    serials.Add(ColumnDesc("name", "VARCHAR(255)"));
    tables["workingdirs"] = dirs;
    tables["serialnumber"] = serials;
    // On the store's own connection (every caller opens it first): a second connection per call cost a
    // schema read each time, and its ALTER would wait on a read the first one still holds.
    openDB();
    wxSqliteHelper::DatabaseCheck(*s_state->db, tables, wxEmptyString);
}

// Creating and registering an ECU folder both build the path here, so the two agree on its name.
// Only the ECU text is made safe; `base` is used as given.
wxString LogDirManager::EcuFolder(const wxString& base, const wxString& ecuText)
{
    return base + DirHelper::Separ() + PathNames::SafeComponent(ecuText);
}

wxArrayString LogDirManager::GetRecentECUs(int n)
{
    openDB();
    checkDb();
    wxArrayString list;
    try
    {
        // SQLite reads a negative LIMIT as no limit, which is how -1 returns all rows.
        wxSQLite3Statement st = s_state->db->PrepareStatement(
            "SELECT serialnum, name FROM serialnumber ORDER BY tstamp DESC LIMIT ?;");
        st.Bind(1, n);
        wxSQLite3ResultSet rs = st.ExecuteQuery();
        // Column 1 is the name and column 0 the serial, giving "<name>-<serial>". If a read fails
        // midway, the rows collected so far are still returned.
        while (rs.NextRow())
            list.Add(wxSqliteHelper::Text(rs, 1) + "-" + wxSqliteHelper::Text(rs, 0));
    }
    catch (wxSQLite3Exception& e)
    {
        reportError(e.GetMessage());
    }
    return list;
}

wxArrayString LogDirManager::GetECUList()
{
    return GetRecentECUs(-1);
}

// The selection is not stored anywhere: it is the first row in the order of tstamp, so stamping
// another ECU with updateSerialNumber can change it.
wxString LogDirManager::selectedECU()
{
    wxArrayString recent = GetRecentECUs(10);
    return recent.empty() ? wxString() : recent[0];
}

void LogDirManager::SetDefaultWorkDir(const wxString& folder)
{
    openDB();
    checkDb();
    try
    {
        bool found = false;
        wxString newest = newestPath(*s_state->db, found);
        // Setting the current folder again adds no row. Going back to an earlier one does: A, B, A
        // makes three rows, as only the newest counts.
        if (!found || newest != folder)
        {
            wxSQLite3Statement st =
                s_state->db->PrepareStatement("INSERT INTO workingdirs (path) VALUES (?);");
            st.Bind(1, folder);
            st.ExecuteUpdate();
        }
    }
    catch (wxSQLite3Exception& e)
    {
        reportError(e.GetMessage());
        // Returns before anything is registered, so after a failed write m_defworkdir and
        // DirHelper keep their former folders.
        return;
    }
    s_state->m_defworkdir = folder;
    DirHelper::SetPath(DH_WORKDIR_BASE, folder);
    wxString current = folder;
    const wxString ecu = selectedECU();
    if (!ecu.empty())
    {
        current = EcuFolder(folder, ecu);
        if (!wxFileName::DirExists(current))
            DirHelper::MkDir(current, 0777);
    }
    // The ECU's folder when one is selected, else the base folder itself.
    DirHelper::SetPath(DH_WORKDIR, current);
}

wxString LogDirManager::GetDefaultWorkDir()
{
    openDB();
    checkDb();
    wxString path;
    bool found = false;
    try
    {
        path = newestPath(*s_state->db, found);
    }
    catch (wxSQLite3Exception& e)
    {
        reportError(e.GetMessage());
        return wxEmptyString;
    }
    if (!found)
    {
        // The program's own working folder (below QUORDIR_RW when that is set), where its other files and the
        // sample log are: one folder for every log. The documents folder only when the program has none.
        wxString folder = DirHelper::GetPath(DH_WORKDIR_BASE, false);
        // An empty path is not absolute either, so this covers a program without a working folder
        // too.
        if (!wxIsAbsolutePath(folder))
            folder = wxStandardPaths::Get().GetDocumentsDir() + DirHelper::Separ() + "QUOR_Files";
        // Made before it is recorded, since SetDefaultWorkDir may create an ECU folder inside it.
        // The folder is returned even if storing it failed and was reported there.
        if (!wxFileName::DirExists(folder))
            DirHelper::MkDir(folder, 0777);
        SetDefaultWorkDir(folder);
        return folder;
    }
    DirHelper::SetPath(DH_WORKDIR_BASE, path);
    const wxString ecu = selectedECU();
    if (!ecu.empty() && !wxFileName::DirExists(EcuFolder(path, ecu)))
        DirHelper::MkDir(EcuFolder(path, ecu), 0777);
    return path;
}

// A valid index gives the live entry, so writing through the reference changes the table. The
// spare entry is emptied at each bad call, which also clears what an earlier caller wrote to it.
RecentECUs& LogDirManager::GetRecentECU(int index)
{
    if (index < 0 || index >= RECENT_ECU_COUNT)
    {
        Logger::log(0, wxString::Format("LogDirManager::GetRecentECU() index %d out of range", index));
        s_state->outOfRange = RecentECUs();
        return s_state->outOfRange;
    }
    return s_state->rECU[index];
}

void LogDirManager::SetRecentECU(int index, const RecentECUs& entry)
{
    if (index < 0 || index >= RECENT_ECU_COUNT)
    {
        Logger::log(0, wxString::Format("LogDirManager::SetRecentECU() index %d out of range", index));
        return;
    }
    s_state->rECU[index] = entry;
}

// The serial must match the stored text exactly, prefix letter included: "123" does not find
// "V123". An empty result may mean an unknown serial, an empty name or a reported error.
wxString LogDirManager::getNameBySerialNumber(const wxString& serial)
{
    openDB();
    checkDb();
    try
    {
        wxSQLite3Statement st =
            s_state->db->PrepareStatement("SELECT name FROM serialnumber WHERE serialnum = ?;");
        st.Bind(1, serial);
        wxSQLite3ResultSet rs = st.ExecuteQuery();
        return rs.NextRow() ? wxSqliteHelper::Text(rs, 0) : wxString();
    }
    catch (wxSQLite3Exception& e)
    {
        reportError(e.GetMessage());
        return wxEmptyString;
    }
}

wxString LogDirManager::getNameBySerialNumber(unsigned serial, const wxString& prefix)
{
    return getNameBySerialNumber(SNToString(serial, prefix));
}

// Moves the ECU to the front of GetRecentECUs. An unknown serial matches no row and none is added.
// A failure is logged without telling the user.
void LogDirManager::updateSerialNumber(const wxString& serial)
{
    openDB();
    checkDb();
    try
    {
        wxSQLite3Statement st = s_state->db->PrepareStatement(
            "UPDATE serialnumber SET tstamp = CURRENT_TIMESTAMP WHERE serialnum = ?;");
        st.Bind(1, serial);
        st.ExecuteUpdate();
    }
    catch (wxSQLite3Exception& e)
    {
        Logger::log(0, "LogDirManager::updateSerialNumber() " + e.GetMessage());
    }
}

void LogDirManager::updateSerialNumber(unsigned serial, const wxString& prefix)
{
    updateSerialNumber(SNToString(serial, prefix));
}

bool LogDirManager::insertSerialNumber(const wxString& serial, const wxString& name, int time)
{
    openDB();
    checkDb();
    try
    {
        // CURRENT_TIMESTAMP is an SQL keyword and cannot be passed as a bound value, hence two
        // statements. Any other time is stored as the number given; 0 is what checkForUsedECU
        // reads as not used.
        if (time == -1)
        {
            wxSQLite3Statement st = s_state->db->PrepareStatement(
                "INSERT INTO serialnumber (serialnum, name, tstamp) VALUES (?, ?, CURRENT_TIMESTAMP);");
            st.Bind(1, serial);
            st.Bind(2, name);
            st.ExecuteUpdate();
        }
        else
        {
            wxSQLite3Statement st = s_state->db->PrepareStatement(
                "INSERT INTO serialnumber (serialnum, name, tstamp) VALUES (?, ?, ?);");
            st.Bind(1, serial);
            st.Bind(2, name);
            st.Bind(3, time);
            st.ExecuteUpdate();
        }
    }
    catch (wxSQLite3Exception& e)
    {
        Logger::log(0, "LogDirManager::insertSerialNumber() " + e.GetMessage());
        return false;
    }
    // Without a working folder the path would start with a separator and lie at the root of the
    // file system, so the test below skips the creation. The result tells only that the row was
    // stored, not whether the folder could be made.
    const wxString folder = EcuFolder(s_state->m_defworkdir, name + "-" + serial);
    if (!s_state->m_defworkdir.empty() && !wxFileName::DirExists(folder))
        DirHelper::MkDir(folder, 0777);
    return true;
}

bool LogDirManager::insertSerialNumber(unsigned serial, const wxString& name, const wxString& prefix,
                                       int time)
{
    return insertSerialNumber(SNToString(serial, prefix), name, time);
}

// Removes every row with this serial and leaves the ECU's folder on disk. True means that the
// statement ran, even if no row matched.
bool LogDirManager::deleteSerialNumber(const wxString& serial)
{
    openDB();
    checkDb();
    try
    {
        wxSQLite3Statement st =
            s_state->db->PrepareStatement("DELETE FROM serialnumber WHERE serialnum = ?;");
        st.Bind(1, serial);
        st.ExecuteUpdate();
        return true;
    }
    catch (wxSQLite3Exception& e)
    {
        reportError(e.GetMessage());
        return false;
    }
}

bool LogDirManager::deleteSerialNumber(unsigned serial, const wxString& prefix)
{
    return deleteSerialNumber(SNToString(serial, prefix));
}

bool LogDirManager::checkForUsedECU()
{
    openDB();
    checkDb();
    try
    {
        // Only the first row is read. SQLite sorts text above numbers, so one ECU stamped with
        // CURRENT_TIMESTAMP comes ahead of all those stored with 0 and is enough for true; if
        // every row holds 0, or there is none, the result is false.
        wxSQLite3ResultSet rs =
            s_state->db->ExecuteQuery("SELECT tstamp FROM serialnumber ORDER BY tstamp DESC;");
        wxString value = rs.NextRow() ? wxSqliteHelper::Text(rs, 0) : wxString();
        Logger::log(0, "checkedForUsedECU() num = " + value);
        return !value.empty() && value != "0";
    }
    catch (wxSQLite3Exception& e)
    {
        reportError(e.GetMessage());
        return false;
    }
}

// Only the first character of the prefix is used, as a capital: 123 with "volt" gives "V123", and
// with an empty prefix "123".
wxString LogDirManager::SNToString(unsigned serial, wxString prefix)
{
    wxString digits = wxString::Format("%u", serial);
    return prefix.empty() ? digits : wxString(prefix.Left(1).Upper()) + digits;
}

// Looks at the folders on disk, not at the store, so it also finds ECUs that have no row.
wxArrayString LogDirManager::searchForDirectories(unsigned serial, const wxString& prefix)
{
    wxArrayString names;
    const wxString base = DirHelper::GetPath(DH_WORKDIR_BASE, false);
    if (base.empty() || !wxDir::Exists(base))
        return names;
    // The serial text is digits with an optional capital, so it needs no escaping in the pattern.
    wxRegEx pattern("^([[:alnum:]_.-]+)-" + SNToString(serial, prefix) + "$", wxRE_EXTENDED);
    for (const wxString& entry : FileHelper::ListNames(base, wxEmptyString, wxDIR_DIRS | wxDIR_HIDDEN))
        if (pattern.Matches(entry))
            names.Add(entry.BeforeLast('-'));
    // A plain character comparison, so the order does not depend on the directory listing;
    // capitals sort before small letters.
    std::sort(names.begin(), names.end(),
              [](const wxString& a, const wxString& b) { return a.compare(b) < 0; });
    return names;
}

// If the first DROP fails, the second is not tried. The rebuild stands after the try block, so it
// runs in either case. Folders on disk and m_defworkdir stay as they are.
void LogDirManager::dropTables()
{
    openDB();
    try
    {
        s_state->db->ExecuteUpdate("DROP TABLE workingdirs;");
        s_state->db->ExecuteUpdate("DROP TABLE serialnumber;");
    }
    catch (wxSQLite3Exception& e)
    {
        reportError(e.GetMessage());
    }
    checkDb();
}

// Passes the pointer itself, which all the methods above read, so they work on the scope's state
// while it lives.
LogDirManager::Scope::Scope() : InstanceScope(s_state) {}

// Defined here because the header only declares LogDirState; the type is complete in this file.
LogDirManager::Scope::~Scope() = default;
