// Feeds arbitrary bytes to the SQLite stores the program reads back: the recent files, the working
// folders with the ECUs seen, the expression library and the output channel database. An input that starts as
// an SQLite file is the database file itself; any other input fills the rows of the stores' own tables, one
// field per line ("#" integer, "%" blob, "~" null, anything else text), and the program's queries then run on
// them.
#include "common/DirHelper.h"
#include "common/Logger.h"
#include "config/LogDirManager.h"
#include "config/RecentQuorFiles.h"
#include "firmware/config/rules/OutputChannelSQL.h"
#include "fuzz/FuzzFiles.h"
#include "fuzz/FuzzStores.h"
#include "loghistory/ExpressionSQL.h"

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
wxString g_recent, g_work, g_expressions, g_outputs;
std::string g_recentTemplate, g_workTemplate, g_expressionsTemplate, g_outputsTemplate;

/// The expression library: its lists read back, and a formula saved into it reads back as saved.
void readExpressions()
{
    ExpressionSQL::setDbFileName(g_expressions + "/expressiondb.db");
    try
    {
        ExpressionSQL::checkDb();
    }
    catch (const wxSQLite3Exception&)
    {
        // The window side reports a library it cannot open or mend; the reads below then fail quietly.
    }
    ExpressionSQL::getExpressions(true, wxEmptyString);
    ExpressionSQL::getFilters(false, "ve");
    ExpressionSQL::getExpressionColor(1);
    ExpressionSQL::getExpressionColor(wxString("rpm / 100"));
    ExpressionSQL::checkForExpression("boost");
    wxString formula, usedBy;
    ExpressionSQL::getFilterByName("boost", formula, usedBy);
    if (ExpressionSQL::saveExpression("fuzz saved", "rpm * 2 + map", "ve, spark"))
    {
        if (!ExpressionSQL::getExpressionByName("fuzz saved", formula, usedBy) ||
            formula != "rpm * 2 + map" || usedBy != "ve, spark")
            abort();
        ExpressionSQL::deleteExpression("fuzz saved");
    }
    // The next input's file is opened afresh.
    ExpressionSQL::setDbFileName(g_expressions + "/none.db");
}

/// The output channel database: every answer of its reads; none may throw.
void readOutputs()
{
    DirHelper::SetPath(DH_CONFIG, g_outputs);
    OutputChannelSQL::closeDB();
    // Each type once, on a channel of its own.
    for (int type = 0; type < 16; ++type)
    {
        const int code = type | ((type % 8) << 4);
        OutputChannelSQL::getOutputType(static_cast<unsigned char>(code));
        OutputChannelSQL::getPin(static_cast<unsigned char>(code | 0x80));
        // Type 15 is the disabled output whatever the file holds.
        if (type == 15 && !OutputChannelSQL::isValidType(code))
            abort();
    }
    if (OutputChannelSQL::isValidType(256) || OutputChannelSQL::isValidType(-1))
        abort();
    OutputChannelSQL::getSymbols(true);
    OutputChannelSQL::getSymbols(false);
    OutputChannelSQL::getChannels();
    OutputChannelSQL::getInjGroupPins();
    for (bool dual : {false, true})
        for (int output : OutputChannelSQL::getIgnitionOutputs(dual))
        {
            unsigned char type = 0, channel = 0;
            OutputChannelSQL::getIgnitionMapping(dual, static_cast<unsigned char>(output), type, channel);
            OutputChannelSQL::getIgnh2x(channel, type, dual);
        }
    OutputChannelSQL::closeDB();
}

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
    g_expressions = fuzzfiles::folder("expressions");
    g_outputs = fuzzfiles::folder("outputs");
    ExpressionSQL::setErrorReporter([](const wxString&) {});
    // The stores create their own empty databases; those are the templates the rows go into.
    readBack();
    g_recentTemplate = fuzzstores::slurp(g_recent + "/recentfiles.db");
    g_workTemplate = fuzzstores::slurp(g_work + "/workingdirs.db");
    readExpressions();
    g_expressionsTemplate = fuzzstores::slurp(g_expressions + "/expressiondb.db");
    // The output channel database is shipped, never made by the program: its tables, without the rows,
    // come from the script it is built from.
    std::string schema;
    {
        std::istringstream script(fuzzstores::slurp(QUOR_FUZZ_RESOURCES "/config/outputchannels.sql"));
        for (std::string line; std::getline(script, line);)
            if (line.rfind("CREATE TABLE", 0) == 0)
                schema += line + "\n";
    }
    if (!OutputChannelSQL::buildFromSql(g_outputs + "/" + OutputChannelSQL::s_dbFilename, schema))
        abort();
    g_outputsTemplate = fuzzstores::slurp(g_outputs + "/" + OutputChannelSQL::s_dbFilename);
    if (g_recentTemplate.empty() || g_workTemplate.empty() || g_expressionsTemplate.empty() ||
        g_outputsTemplate.empty())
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
        fuzzfiles::put(g_expressions + "/expressiondb.db", input);
        fuzzfiles::put(g_outputs + "/" + OutputChannelSQL::s_dbFilename, input);
    }
    else
    {
        const std::vector<std::string> fields = fuzzstores::fields(input);
        fuzzfiles::put(g_recent + "/recentfiles.db", g_recentTemplate);
        fuzzfiles::put(g_work + "/workingdirs.db", g_workTemplate);
        fuzzfiles::put(g_expressions + "/expressiondb.db", g_expressionsTemplate);
        fuzzfiles::put(g_outputs + "/" + OutputChannelSQL::s_dbFilename, g_outputsTemplate);
        for (const wxString& file :
             {g_recent + "/recentfiles.db", g_work + "/workingdirs.db", g_expressions + "/expressiondb.db",
              g_outputs + "/" + OutputChannelSQL::s_dbFilename})
            try
            {
                fuzzstores::fillRows(file, fields);
            }
            catch (wxSQLite3Exception&)
            {
                // A field the table refuses (a constraint) ends the filling; what went in is read back.
            }
    }
    // Journals a crashed run would leave beside the files.
    for (const wxString& f : {g_recent + "/recentfiles.db-journal", g_work + "/workingdirs.db-journal",
                              g_expressions + "/expressiondb.db-journal"})
        wxRemoveFile(f);
    readBack();
    readExpressions();
    readOutputs();
    return 0;
}
