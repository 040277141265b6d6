// Feeds arbitrary bytes to the SQLite stores of a device and of the operations log. The input holds two
// parts, each ended by a line "=====":
//  1. a script that ExecuteFromFile runs on a device database, which then goes through the schema checks,
//     the attach of a second device database and the reads of every table;
//  2. the operations file of an earlier run: the bytes themselves when they start as an SQLite file, else
//     a script run on the file that run's logger made; the start-up check of the next run then reads it.
// The scripts are arbitrary SQL, so every connection of the process gets an authorizer that refuses what
// would reach files outside this target's folder or memory it does not own, and a budget of statement
// steps per input, so that an endless recursive query ends as an interrupted statement instead of a hang.
#include "common/DirHelper.h"
#include "common/Logger.h"
#include "config/ConfigHelper2.h"
#include "config/FileListHistory.h"
#include "config/OperationLogger.h"
#include "config/wxSqliteHelper.h"
#include "fuzz/FuzzFiles.h"

#include <wx/dir.h>
#include <wx/filename.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/wxsqlite3.h>

#include <sqlite3.h>
#include <strings.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {
wxString g_root, g_config, g_logs;
std::string g_attachable;       // the one file a statement may attach: the second device database
bool g_programAttaches = false; // the program's own attach, whose file name is a bound parameter

// Opcode budget of one input, in units of the progress handler's period.
constexpr int kProgressPeriod = 1000;
constexpr int kProgressBudget = 4000;
int g_progressLeft = kProgressBudget;

int authorize(void*, int action, const char* arg1, const char* arg2, const char*, const char*)
{
    switch (action)
    {
    case SQLITE_ATTACH: // ATTACH and VACUUM INTO name a file
        if (!arg1)
            return g_programAttaches ? SQLITE_OK : SQLITE_DENY;
        return g_attachable == arg1 ? SQLITE_OK : SQLITE_DENY;
    case SQLITE_DETACH:
        return SQLITE_DENY;
    case SQLITE_PRAGMA:
        // These move where the library puts its temporary and database files.
        return arg1 && (strcasecmp(arg1, "temp_store_directory") == 0 ||
                        strcasecmp(arg1, "data_store_directory") == 0)
                   ? SQLITE_DENY
                   : SQLITE_OK;
    case SQLITE_FUNCTION:
        // fts3_tokenizer takes a raw pointer from SQL; load_extension loads code.
        return arg2 && (strcasecmp(arg2, "fts3_tokenizer") == 0 || strcasecmp(arg2, "load_extension") == 0)
                   ? SQLITE_DENY
                   : SQLITE_OK;
    default:
        return SQLITE_OK;
    }
}

int progress(void*)
{
    return --g_progressLeft < 0 ? 1 : 0;
}

// Runs for every connection the library opens, the program's own included.
int guardConnection(sqlite3* db, const char**, const void*)
{
    sqlite3_set_authorizer(db, authorize, nullptr);
    sqlite3_progress_handler(db, kProgressPeriod, progress, nullptr);
    sqlite3_limit(db, SQLITE_LIMIT_LENGTH, 1 << 20);
    return SQLITE_OK;
}

void emptyFolder(const wxString& folder)
{
    wxArrayString files;
    wxDir::GetAllFiles(folder, &files, wxEmptyString, wxDIR_FILES | wxDIR_HIDDEN);
    for (const wxString& f : files)
        wxRemoveFile(f);
}

void readDevice(const std::string& script)
{
    const wxString file = g_config + "/k7-layout.db";
    const wxString second = g_config + "/k7-gauges.db";
    g_attachable = std::string(second.utf8_str());
    fuzzfiles::put(g_root + "/script.sql", script);
    try
    {
        wxSQLite3Database* db = wxSQLite3DbManager::Open(file);
        wxSqliteHelper::ExecuteFromFile(db, g_root + "/script.sql");

        wxArrayString tables;
        {
            wxSQLite3ResultSet rs = db->ExecuteQuery("SELECT name FROM sqlite_master WHERE type = 'table';");
            while (rs.NextRow() && tables.size() < 16)
                tables.Add(rs.GetAsString(0));
        }
        for (const wxString& table : tables)
        {
            wxSqliteHelper::GetColumnNames(*db, "main", table);
            wxSqliteHelper::ColumnExists(db, table, "id", true, "integer");
            try
            {
                wxSQLite3ResultSet rs = db->ExecuteQuery(
                    "SELECT * FROM " + wxSqliteHelper::QuoteIdentifier(table) + " LIMIT 64;");
                wxVariantArray rows;
                wxSqliteHelper::FetchTable(rs, rows);
            }
            catch (wxSQLite3Exception&)
            {
                // A view over a refused function, an interrupted read: the next table is read all the same.
            }
        }
        wxSqliteHelper::TablesCheck(wxArrayString(1, "gauges"), file);
        wxSqliteHelper::CheckDBFile(file);
        g_programAttaches = true;
        const bool attached = wxSqliteHelper::AttachDB(db, "gauges", second);
        g_programAttaches = false;
        if (attached)
        {
            wxSqliteHelper::CheckAttachedDB(db, "gauges");
            wxSqliteHelper::CheckAttachedDB(db, "gauges", second);
            ColumnDescArray columns;
            columns.Add(ColumnDesc("id", "INTEGER", wxNullVariant, true, true));
            columns.Add(ColumnDesc("name", "VARCHAR(255)", wxVariant("gauge")));
            columns.Add(ColumnDesc("tstamp", "DATETIME", wxVariant("CURRENT_TIMESTAMP")));
            ColumnDescArrayHash wanted;
            wanted["gauges"] = columns;
            wxSqliteHelper::DatabaseCheck(*db, wanted, "gauges");
        }
    }
    catch (wxSQLite3Exception&)
    {
        // The program's callers catch these too; what matters here is that nothing else goes wrong.
    }
    wxSQLite3DbManager::cleanUp();
}

void readOperations(const std::string& part)
{
    static const char magic[] = "SQLite format 3";
    const wxString previous = g_logs + "/operations-1700000000.db";
    if (part.size() >= sizeof magic && memcmp(part.data(), magic, sizeof magic) == 0)
    {
        fuzzfiles::put(previous, part);
    }
    else
    {
        // The earlier run: its logger makes the file and leaves one operation unfinished.
        FileListHistoryManager::SetClock([] { return int64_t(1700000000); });
        OperationChecker::Scope run;
        OperationLoggerHelper::Init(g_logs + "/");
        OperationLoggerHelper::GetNewDbFilename();
        {
            OperationLogger logger;
            logger.start("scan_comport", 0);
        }
        fuzzfiles::put(g_root + "/script.sql", part);
        wxSQLite3Database db;
        try
        {
            wxSqliteHelper::OpenConnection(db, previous);
            wxSqliteHelper::ExecuteFromFile(&db, g_root + "/script.sql");
            db.Close();
        }
        catch (wxSQLite3Exception&)
        {
        }
    }
    FileListHistoryManager::SetClock([] { return int64_t(1700000500); });
    ConfigHelper2::Scope settings;
    ConfigHelper2::init();
    OperationChecker::Scope run;
    OperationChecker::CheckOperations();
    OperationChecker::GetErrorText();
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // As in the other store target: no bulk of cache pages per connection.
    sqlite3_shutdown();
    if (sqlite3_config(SQLITE_CONFIG_PAGECACHE, nullptr, 0, 0) != SQLITE_OK ||
        sqlite3_initialize() != SQLITE_OK ||
        sqlite3_auto_extension(reinterpret_cast<void (*)()>(guardConnection)) != SQLITE_OK)
        abort();
    static wxInitializer initializer;
    wxLog::EnableLogging(false);
    Logger::setSilent(true);
    g_root = fuzzfiles::folder("devicedb");
    g_config = g_root + "/config";
    g_logs = g_root + "/logs";
    wxFileName::Mkdir(g_config);
    wxFileName::Mkdir(g_logs);
    DirHelper::SetPath(DH_CONFIG, g_config);
    DirHelper::SetPath(DH_LOGS, g_logs);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<std::string> parts = fuzzfiles::split(data, size, 2);
    emptyFolder(g_config);
    emptyFolder(g_logs);
    g_progressLeft = kProgressBudget;
    readDevice(parts[0]);
    g_progressLeft = kProgressBudget;
    readOperations(parts[1]);
    return 0;
}
