// Recent files store: paths are bound parameters, the insert and its pruning are one transaction.
#include "config/RecentQuorFiles.h"
#include "common/DirHelper.h"
#include "common/Logger.h"
#include "config/FileListHistory.h"
#include "config/wxSqliteHelper.h"

#include <memory>

// Keeps the names of recently opened log and configuration files in one SQLite table and serves
// them from two in-memory lists. setDbDir comes first, because the database path is built from its
// folder; it prepares the table and then loads the lists. Later changes go to the table, and the
// affected list is read back from it. The functions share one state, reached through a pointer.
struct RecentFilesState
{
    wxString m_dbdir;
    std::unique_ptr<wxSQLite3Database> m_db = std::make_unique<wxSQLite3Database>();
    wxArrayString m_lfileA;
    wxArrayString m_cfileA;
    int m_maxFiles = 10;
};

namespace {
RecentFilesState s_programState;
RecentFilesState* s_state = &s_programState;

// The list is emptied before the query, so a failed read leaves it empty or partly filled, with
// the failure logged rather than thrown.
void loadList(wxArrayString& list, const char* kind, const char* failure)
{
    list.clear();
    try
    {
        wxSQLite3Statement st = s_state->m_db->PrepareStatement(
            "SELECT fname FROM recentfiles WHERE ftype = ? ORDER BY flastopen DESC LIMIT 0, ?;");
        st.Bind(1, wxString(kind));
        st.Bind(2, s_state->m_maxFiles);
        wxSQLite3ResultSet rs = st.ExecuteQuery();
        while (rs.NextRow())
            list.Add(wxSqliteHelper::Text(rs, 0));
    }
    catch (wxSQLite3Exception&)
    {
        Logger::log(0, failure);
    }
}
} // namespace

wxString RecentQuorFiles::dbFile()
{
    return s_state->m_dbdir + DirHelper::Separ() + "recentfiles.db";
}

void RecentQuorFiles::setDbDir(wxString dir)
{
    // dbFile adds the separator itself, so one at the end is dropped here: "/data/" becomes
    // "/data", giving "/data/recentfiles.db".
    if (dir.EndsWith(DirHelper::Separ()))
        dir.RemoveLast();
    s_state->m_dbdir = dir;
    // The table has to exist before refreshList queries it.
    checkDb();
    refreshList(3);
}

void RecentQuorFiles::checkDb()
{
    ColumnDescArray columns;
    columns.Add(ColumnDesc("fname", "VARCHAR(255)", wxNullVariant, false, false, true));
    columns.Add(ColumnDesc("ftype", "VARCHAR(3)"));
    columns.Add(ColumnDesc("flastopen", "INTEGER"));
    ColumnDescArrayHash tables;
    tables["recentfiles"] = columns;
    wxSqliteHelper::DatabaseCheck(dbFile(), tables, wxEmptyString);
}

// Does nothing once connected. A failed open is logged and rethrown; updateFile and deleteFile
// call this outside their try blocks, so it reaches their caller.
void RecentQuorFiles::openDb()
{
    if (s_state->m_db->IsOpen())
        return;
    try
    {
        wxSqliteHelper::OpenConnection(*s_state->m_db, dbFile());
    }
    catch (wxSQLite3Exception&)
    {
        LOG_HERE("SQlite3Exception catched");
        throw;
    }
}

void RecentQuorFiles::refreshList(unsigned char which)
{
    openDb();
    if (which & 1)
        loadList(s_state->m_lfileA, "log",
                 "RecentQuorFiles::refreshList() - could not refresh list of recent log files");
    if (which & 2)
        loadList(s_state->m_cfileA, "cfg",
                 "RecentQuorFiles::refreshList() - could not refresh list of recent config files");
}

wxArrayString& RecentQuorFiles::getRecentFiles(bool logs, unsigned count)
{
    // An unchanged count returns the lists as last loaded, without a query.
    if (static_cast<int>(count) != s_state->m_maxFiles)
    {
        s_state->m_maxFiles = static_cast<int>(count);
        refreshList(3);
    }
    return logs ? s_state->m_lfileA : s_state->m_cfileA;
}

void RecentQuorFiles::updateFile(const wxString& fileName, bool isLog)
{
    openDb();
    const wxString kind = isLog ? "log" : "cfg";
    wxSQLite3Database& db = *s_state->m_db;
    try
    {
        // Insert and pruning share a transaction, so a failure between them leaves the table as it
        // was.
        db.Begin();
        wxSQLite3Statement insert =
            db.PrepareStatement("REPLACE INTO recentfiles (fname, ftype, flastopen) VALUES (?, ?, ?);");
        insert.Bind(1, fileName);
        insert.Bind(2, kind);
        insert.Bind(3, wxLongLong(FileListHistoryManager::Now()));
        insert.ExecuteUpdate();
        // Skipping nine rows gives the tenth newest. With times 1 to 12 that is 3, so 1 and 2 are
        // deleted; rows tied with the tenth stay. With fewer than ten rows nothing is pruned.
        wxSQLite3Statement tenth = db.PrepareStatement(
            "SELECT flastopen FROM recentfiles WHERE ftype = ? ORDER BY flastopen DESC LIMIT 9,1;");
        tenth.Bind(1, kind);
        wxSQLite3ResultSet rs = tenth.ExecuteQuery();
        if (rs.NextRow())
        {
            wxLongLong limit = rs.GetInt64(0);
            rs.Finalize();
            wxSQLite3Statement prune =
                db.PrepareStatement("DELETE FROM recentfiles WHERE ftype = ? AND flastopen < ?;");
            prune.Bind(1, kind);
            prune.Bind(2, limit);
            prune.ExecuteUpdate();
        }
        db.Commit();
        refreshList(isLog ? 1 : 2);
    }
    catch (wxSQLite3Exception&)
    {
        // Autocommit is off only while a transaction is open, so a failed Begin or a finished
        // Commit is not rolled back.
        if (!db.GetAutoCommit())
        {
            try
            {
                db.Rollback();
            }
            catch (wxSQLite3Exception&)
            {
            }
        }
        Logger::log(0, "RecentQuorFiles::updateFile() - could not update database");
    }
}

// A name not in the table is no error; isLog picks only the list to reload.
void RecentQuorFiles::deleteFile(const wxString& fileName, bool isLog)
{
    openDb();
    try
    {
        wxSQLite3Statement st = s_state->m_db->PrepareStatement("DELETE FROM recentfiles WHERE fname = ?;");
        st.Bind(1, fileName);
        st.ExecuteUpdate();
        refreshList(isLog ? 1 : 2);
    }
    catch (wxSQLite3Exception&)
    {
        Logger::log(0, "RecentQuorFiles::deleteFile() - could not update database");
    }
}

RecentQuorFiles::Scope::Scope() : InstanceScope(s_state) {}

RecentQuorFiles::Scope::~Scope() = default;
