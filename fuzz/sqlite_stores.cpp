// Feeds arbitrary bytes to the SQLite stores the program reads back: the recent files and the working
// folders with the ECUs seen. An input that starts as an SQLite file is the database file itself; any other
// input fills the rows of the stores' own tables, one field per line ("#" integer, "%" blob, "~" null,
// anything else text), and the program's queries then run on them.
#include "common/Logger.h"
#include "config/LogDirManager.h"
#include "config/RecentQuorFiles.h"
#include "fuzz/FuzzFiles.h"
#include "fuzz/FuzzStores.h"

#include <wx/init.h>
#include <wx/log.h>
#include <wx/utils.h>
#include <wx/wxsqlite3.h>

#include <sqlite3.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>

namespace {
wxString g_recent, g_work;
std::string g_recentTemplate, g_workTemplate;

void readBack()
{
    {
        RecentQuorFiles::Scope fresh;
        // The recent-files store hands a file that is no database (or cannot be opened) to its caller as
        // a database exception; the main window reports it. Any other exception or crash is a finding.
        try
        {
            RecentQuorFiles::setDbDir(g_recent);
            RecentQuorFiles::getRecentFiles(true, 10);
            RecentQuorFiles::getRecentFiles(false, 4);
            RecentQuorFiles::updateFile("/data/run.quor", false);
            RecentQuorFiles::deleteFile("/data/run.quor", false);
        }
        catch (const wxSQLite3Exception&)
        {
        }
    }
    {
        LogDirManager::Scope fresh;
        // The working-folders store, too, leaves a failed opening or schema check to its caller.
        try
        {
            LogDirManager::SetDbPath(g_work + "/");
            LogDirManager::GetDefaultWorkDir();
            LogDirManager::GetRecentECUs(LogDirManager::RECENT_ECU_COUNT);
            LogDirManager::GetECUList();
            LogDirManager::getNameBySerialNumber("1234");
            LogDirManager::getNameBySerialNumber(1234, "QK7");
            LogDirManager::checkForUsedECU();
        }
        catch (const wxSQLite3Exception&)
        {
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Each connection would take a bulk of twenty cache pages up front (the library's build default);
    // the stores open a dozen connections per input, and under the address sanitizer every one of those
    // blocks is fresh memory. Pages are then taken one at a time as the queries need them.
    sqlite3_shutdown();
    if (sqlite3_config(SQLITE_CONFIG_PAGECACHE, nullptr, 0, 0) != SQLITE_OK ||
        sqlite3_initialize() != SQLITE_OK)
        abort();
    fuzzfiles::quietStart();
    // The working-folders store creates the folders its rows name, and a fresh store creates the default
    // under the documents folder: both go into folders of this process, never the caller's.
    const wxString home = fuzzfiles::folder("home");
    wxSetEnv("HOME", home);
    wxSetEnv("XDG_CONFIG_HOME", home + "/.config");
    if (!wxSetWorkingDirectory(fuzzfiles::folder("cwd")))
        abort();
    g_recent = fuzzfiles::folder("recent");
    g_work = fuzzfiles::folder("workdirs");
    // The stores create their own empty databases; those are the templates the rows go into.
    readBack();
    g_recentTemplate = fuzzstores::slurp(g_recent + "/recentfiles.db");
    g_workTemplate = fuzzstores::slurp(g_work + "/workingdirs.db");
    if (g_recentTemplate.empty() || g_workTemplate.empty())
        abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const char magic[] = "SQLite format 3";
    const std::string input(reinterpret_cast<const char*>(data), size);
    if (size >= sizeof magic && memcmp(data, magic, sizeof magic) == 0)
    {
        fuzzfiles::put(g_recent + "/recentfiles.db", input);
        fuzzfiles::put(g_work + "/workingdirs.db", input);
    }
    else
    {
        const std::vector<std::string> fields = fuzzstores::fields(input);
        fuzzfiles::put(g_recent + "/recentfiles.db", g_recentTemplate);
        fuzzfiles::put(g_work + "/workingdirs.db", g_workTemplate);
        try
        {
            fuzzstores::fillRows(g_recent + "/recentfiles.db", fields);
            fuzzstores::fillRows(g_work + "/workingdirs.db", fields);
        }
        catch (wxSQLite3Exception&)
        {
            // A field the table refuses (a constraint) ends the filling; what went in is read back.
        }
    }
    // Journals a crashed run would leave beside the files.
    for (const wxString& f : {g_recent + "/recentfiles.db-journal", g_work + "/workingdirs.db-journal"})
        wxRemoveFile(f);
    readBack();
    return 0;
}
