// Feeds arbitrary bytes to the SQLite stores the program reads back: the recent files, the working
// folders with the ECUs seen, the expression library, the output channel database, the main window's
// layout ("k7layout.db": toolbars, tools and flags), the gauge groups with their gauges, the dashboard a
// fresh installation writes, and the dialog layouts. An input that starts as an SQLite file is the database
// file itself; any other input fills the rows of the stores' own tables, one field per line ("#" integer,
// "%" blob, "~" null, anything else text), and the program's queries then run on them.
//
// What must hold on the stores' own tables: a row the store accepts reads back as it was stored; a change it
// refuses leaves what it reads as before; the fresh dashboard is never written over files already there.
// On any file: no exception but the store's own database and store errors leaves a store.
#include "common/DirHelper.h"
#include "common/Logger.h"
#include "common/QuorException.h"
#include "config/LayoutStore.h"
#include "config/LogDirManager.h"
#include "config/RecentQuorFiles.h"
#include "config/wxSqliteHelper.h"
#include "dialogs/core/DialogsLayoutManager.h"
#include "firmware/config/rules/OutputChannelSQL.h"
#include "fuzz/FuzzFiles.h"
#include "fuzz/FuzzStores.h"
#include "loghistory/ExpressionSQL.h"
#include "parsers/MTConfigData.h"
#include "widgets/BackgroundImage.h"
#include "widgets/groups/DefaultGaugesDb.h"
#include "widgets/groups/GaugeGroupManagerSQL.h"
#include "widgets/groups/GaugeGroupRows.h"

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
wxString g_recent, g_work, g_expressions, g_outputs, g_layout, g_groups, g_dialogs;
std::string g_recentTemplate, g_workTemplate, g_expressionsTemplate, g_outputsTemplate, g_layoutTemplate,
    g_gaugesTemplate, g_groupsTemplate, g_dialogsTemplate;

wxString layoutFile()
{
    return g_layout + "/k7layout.db";
}
wxString gaugesFile()
{
    return g_groups + "/" + DefaultGaugesDb::GAUGES_FILE;
}
wxString groupsFile()
{
    return g_groups + "/" + DefaultGaugesDb::GROUPS_FILE;
}
wxString dialogsFile()
{
    return g_dialogs + "/dialogLayout.db";
}

bool sameItems(const std::vector<LayoutStore::Item>& a, const std::vector<LayoutStore::Item>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].id != b[i].id || a[i].type != b[i].type || a[i].name != b[i].name ||
            a[i].param != b[i].param || a[i].size != b[i].size)
            return false;
    return true;
}

bool sameBars(const std::vector<LayoutStore::ToolBar>& a, const std::vector<LayoutStore::ToolBar>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].id != b[i].id || a[i].name != b[i].name || a[i].horizontal != b[i].horizontal ||
            a[i].flagSize != b[i].flagSize || a[i].iconWidth != b[i].iconWidth ||
            a[i].iconHeight != b[i].iconHeight || !sameItems(a[i].items, b[i].items))
            return false;
    return true;
}

/// The layout file: its toolbars read; on the store's own tables a flag added to the first toolbar reads back
/// as added, renamed and re-bound, and its removal leaves the rows as they were.
void readLayout(bool ownTables)
{
    const LayoutStore store(layoutFile());
    std::vector<LayoutStore::ToolBar> before;
    try
    {
        if (!store.IsUsable())
            return;
        before = store.ReadToolBars();
    }
    catch (const wxSQLite3Exception&)
    {
        // The main window reports a layout it cannot read and starts with its default toolbars.
        return;
    }
    if (before.empty())
        return;
    const int bar = before.front().id;
    const auto findFlag = [&](int id) -> const LayoutStore::Item* {
        static std::vector<LayoutStore::ToolBar> now;
        now = store.ReadToolBars();
        for (const LayoutStore::ToolBar& toolBar : now)
            if (toolBar.id == bar)
                for (const LayoutStore::Item& item : toolBar.items)
                    if (item.id == id)
                        return &item;
        return nullptr;
    };
    try
    {
        const int id = store.AddItem(bar, "rpm", "first", "Flag");
        if (ownTables)
        {
            const LayoutStore::Item* added = findFlag(id);
            if (!added || added->type != "Flag" || added->name != "rpm" || added->param != "first" ||
                added->size != 0)
                abort();
        }
        store.SetItemName(id, "map");
        store.SetItemParam(id, "second");
        if (ownTables)
        {
            const LayoutStore::Item* changed = findFlag(id);
            if (!changed || changed->name != "map" || changed->param != "second")
                abort();
        }
        store.RemoveItem(id);
    }
    catch (const wxSQLite3Exception&)
    {
        // A refused change must not have changed anything.
    }
    if (ownTables && !sameBars(store.ReadToolBars(), before))
        abort();
}

/// The group store on the gauges and groups files, as the dashboard uses it on a display of the files'
/// reference size.
class GroupStore : public GaugeGroupManagerSQL
{
public:
    explicit GroupStore(MTConfigData* description)
        : GaugeGroupManagerSQL(nullptr, nullptr, description, nullptr)
    {
    }

protected:
    wxSize DisplaySize() override { return wxSize(1024, 768); }
};

bool sameBackground(const BackgroundImageSettings& a, const BackgroundImageSettings& b)
{
    return a.m_fileName == b.m_fileName && a.m_posType == b.m_posType && a.m_align == b.m_align &&
           a.m_enabled == b.m_enabled && a.m_color == b.m_color;
}

/// The gauge groups: the fresh dashboard refuses files that are there, every read of the store runs on
/// each group, and on the store's own tables a group's stick flag and background read back as saved (or as
/// before when the store refused the background).
void readGroups(bool ownTables)
{
    const std::string gauges = fuzzstores::slurp(gaugesFile()), groups = fuzzstores::slurp(groupsFile());
    wxString error;
    if (DefaultGaugesDb::Write(g_groups + "/", error) || fuzzstores::slurp(gaugesFile()) != gauges ||
        fuzzstores::slurp(groupsFile()) != groups)
        abort();
    MTConfigData description;
    try
    {
        GroupStore store(&description);
        if (!store.load(gaugesFile(), groupsFile()))
            return;
        std::vector<std::pair<int, wxString>> named;
        {
            wxSQLite3ResultSet rows =
                store.m_db.ExecuteQuery("SELECT id, name FROM groups WHERE typeof(name) = 'text' LIMIT 8;");
            while (rows.NextRow())
                named.emplace_back(rows.GetInt(0, 0), wxSqliteHelper::Text(rows, 1));
        }
        for (const auto& [id, name] : named)
        {
            store.IsGroupFloating(name);
            store.GetHotKeyStringByGroupname(name);
            store.GetGroupInfo(id);
            store.GetGroupInfo("name", wxVariant(name));
            wxVariantHashArrayHash found;
            store.GetGroupDataByField(found, "groups.name", wxVariant(name));
            store.GetGroupDataByField(found, "type", wxVariant("Text"));
            const bool sticked = store.isStickedGroup(name);
            store.setStickGroup(name, !sticked);
            if (ownTables && store.isStickedGroup(name) == sticked)
                abort();
            const BackgroundImageSettings before = store.GetBackgroundSettings(id);
            BackgroundImageSettings wanted("fuzz.png", BackgroundImageSettings::Fill, 0x0200);
            bool saved = false;
            try
            {
                saved = store.SaveBackgroundSettings(wanted, id);
            }
            catch (const wxSQLite3Exception&)
            {
            }
            const BackgroundImageSettings after = store.GetBackgroundSettings(id);
            // A group's own row comes before the one for every group (-1), unless its id is lower.
            if (ownTables && id >= 0 &&
                (saved ? !sameBackground(after, wanted) : !sameBackground(after, before)))
                abort();
        }
    }
    catch (const wxSQLite3Exception&)
    {
        // The main window reports gauge files it cannot read; the dashboard stays empty.
    }
    catch (const QuorExceptionBase&)
    {
    }
}

bool sameProperties(const GaugeGroupRows::Properties& a, const GaugeGroupRows::Properties& b)
{
    if (a.name != b.name || a.shortName != b.shortName || a.theme != b.theme || a.hotkey != b.hotkey)
        return false;
    for (int i = 0; i < 6; ++i)
        if (a.flags[i] != b.flags[i])
            return false;
    return true;
}

/// The gauges of a group, or of every group for INT64_MIN.
int gaugeCount(int64_t groupId)
{
    wxSQLite3Database db;
    db.Open(gaugesFile());
    wxSQLite3Statement count =
        db.PrepareStatement(groupId == INT64_MIN ? "SELECT COUNT(*) FROM gauges WHERE ?1 IS NOT NULL;"
                                                 : "SELECT COUNT(*) FROM gauges WHERE group_id=?1;");
    count.Bind(1, wxLongLong(groupId));
    wxSQLite3ResultSet rows = count.ExecuteQuery();
    return rows.NextRow() ? rows.GetInt(0) : -1;
}

/// The group editor's rows: every group's properties read; on the store's own tables a group's properties
/// read back as saved, and a copy has as many gauges as its source and goes again without a trace.
void editGroups(bool ownTables)
{
    try
    {
        GaugeGroupRows rows;
        if (!rows.Open(groupsFile()))
            return;
        const wxArrayString names = rows.GroupNames();
        for (size_t i = 0; i < names.size() && i < 8; ++i)
        {
            // A listed name may find no row (a null name lists as empty text): the editor then shows none.
            GaugeGroupRows::Properties properties;
            if (rows.ReadProperties(names[i], properties))
                rows.HotkeyOwner(properties.hotkey);
        }
        if (names.empty() || !ownTables)
            return;
        const wxString group = names[0];
        GaugeGroupRows::Properties before;
        if (!rows.ReadProperties(group, before))
            return;
        GaugeGroupRows::Properties wanted = before;
        wanted.shortName = "fz";
        wanted.theme = "Dark";
        wanted.hotkey = "Ctrl+F9";
        for (bool& flag : wanted.flags)
            flag = !flag;
        GaugeGroupRows::Properties stored;
        rows.SaveProperties(group, wanted);
        if (!rows.ReadProperties(group, stored) || !sameProperties(stored, wanted))
            abort();
        const int64_t source = rows.FindId(group);
        const int gauges = gaugeCount(source);
        const int total = gaugeCount(INT64_MIN);
        const size_t groups = rows.GroupNames().size();
        const int64_t copy = rows.Duplicate(group, "fuzz copy", gaugesFile());
        if (rows.GroupNames().size() != groups + 1 || gaugeCount(INT64_MIN) != total + gauges)
            abort();
        // Gauges of no group the file held under the new id go with the copy.
        const int strays = gaugeCount(copy) - gauges;
        rows.Remove(copy, gaugesFile());
        if (rows.GroupNames().size() != groups || gaugeCount(copy) != 0 || gaugeCount(source) != gauges ||
            gaugeCount(INT64_MIN) != total - strays)
            abort();
    }
    catch (const wxSQLite3Exception&)
    {
        // The editor's frame stays empty on a groups file it cannot read.
    }
}

/// The dialog layouts: what a load gives stays on the display; on the store's own table a saved layout
/// reads back as saved, a maximized one keeps its last normal place, and a refused one leaves the row as
/// it was.
void readDialogs(bool ownTables)
{
    const wxSize display(1920, 1080);
    DialogsLayoutManager layouts;
    if (!layouts.OpenDB(dialogsFile()))
        return;
    std::vector<wxString> names;
    try
    {
        wxSQLite3Database db;
        db.Open(dialogsFile());
        wxSQLite3ResultSet rows = db.ExecuteQuery("SELECT name FROM layout LIMIT 8;");
        // Read as the program's stores read a stored text, so a name the store keeps damaged is looked up
        // as the program would name it.
        while (rows.NextRow())
            names.push_back(wxSqliteHelper::Text(rows, 0));
    }
    catch (const wxSQLite3Exception&)
    {
    }
    names.push_back("fuzz dialog");
    for (const wxString& name : names)
    {
        wxPoint position(-7, -7);
        wxSize size(-7, -7);
        bool maximized = false;
        if (!layouts.LoadLayout(name, position, size, maximized, display))
            continue;
        if (position.x < 0 || position.y < 0 || position.x >= display.x || position.y >= display.y ||
            size.x < 100 || size.x > display.x || size.y < 50 || size.y > display.y)
            abort();
    }
    const auto load = [&](wxPoint& position, wxSize& size, bool& maximized) {
        position = wxPoint(-7, -7), size = wxSize(-7, -7), maximized = false;
        return layouts.LoadLayout("fuzz dialog", position, size, maximized, display);
    };
    wxPoint before, after;
    wxSize beforeSize, afterSize;
    bool beforeMax = false, afterMax = false;
    const bool had = load(before, beforeSize, beforeMax);
    const bool saved = layouts.SaveLayout("fuzz dialog", 40, 50, 640, 480, false);
    const bool has = load(after, afterSize, afterMax);
    if (!ownTables)
        return;
    if (saved && (!has || after != wxPoint(40, 50) || afterSize != wxSize(640, 480) || afterMax))
        abort();
    if (!saved && (has != had || after != before || afterSize != beforeSize || afterMax != beforeMax))
        abort();
    if (saved && layouts.SaveLayout("fuzz dialog", 0, 0, 1920, 1080, true) &&
        (!load(after, afterSize, afterMax) || !afterMax || after != wxPoint(40, 50) ||
         afterSize != wxSize(640, 480)))
        abort();
}

/// The expression library: its lists read back, and a formula saved into its own tables reads back as saved.
void readExpressions(bool ownTables)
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
        // A file damaged beyond the saved row can fail the reading back (SQLite finds the damage only where
        // a query reads): only the store's own tables must give the formula back.
        const bool found = ExpressionSQL::getExpressionByName("fuzz saved", formula, usedBy);
        if (ownTables && (!found || formula != "rpm * 2 + map" || usedBy != "ve, spark"))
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
    g_layout = fuzzfiles::folder("layout");
    g_groups = fuzzfiles::folder("groups");
    g_dialogs = fuzzfiles::folder("dialogs");
    ExpressionSQL::setErrorReporter([](const wxString&) {});
    // The stores create their own empty databases; those are the templates the rows go into.
    readBack();
    g_recentTemplate = fuzzstores::slurp(g_recent + "/recentfiles.db");
    g_workTemplate = fuzzstores::slurp(g_work + "/workingdirs.db");
    readExpressions(true);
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
    // The layout file is shipped with its toolbars; the dashboard and the dialog layouts are made by their
    // stores.
    g_layoutTemplate = fuzzstores::slurp(QUOR_FUZZ_RESOURCES "/config/k7layout.db");
    wxString error;
    if (!DefaultGaugesDb::Write(g_groups + "/", error))
        abort();
    g_gaugesTemplate = fuzzstores::slurp(gaugesFile());
    g_groupsTemplate = fuzzstores::slurp(groupsFile());
    {
        DialogsLayoutManager layouts;
        if (!layouts.OpenDB(dialogsFile()))
            abort();
    }
    g_dialogsTemplate = fuzzstores::slurp(dialogsFile());
    if (g_recentTemplate.empty() || g_workTemplate.empty() || g_expressionsTemplate.empty() ||
        g_outputsTemplate.empty() || g_layoutTemplate.empty() || g_gaugesTemplate.empty() ||
        g_groupsTemplate.empty() || g_dialogsTemplate.empty())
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
        for (const wxString& file : {layoutFile(), gaugesFile(), groupsFile(), dialogsFile()})
            fuzzfiles::put(file, input);
    }
    else
    {
        const std::vector<std::string> fields = fuzzstores::fields(input);
        fuzzfiles::put(g_recent + "/recentfiles.db", g_recentTemplate);
        fuzzfiles::put(g_work + "/workingdirs.db", g_workTemplate);
        fuzzfiles::put(g_expressions + "/expressiondb.db", g_expressionsTemplate);
        fuzzfiles::put(g_outputs + "/" + OutputChannelSQL::s_dbFilename, g_outputsTemplate);
        fuzzfiles::put(layoutFile(), g_layoutTemplate);
        fuzzfiles::put(gaugesFile(), g_gaugesTemplate);
        fuzzfiles::put(groupsFile(), g_groupsTemplate);
        fuzzfiles::put(dialogsFile(), g_dialogsTemplate);
        for (const wxString& file :
             {g_recent + "/recentfiles.db", g_work + "/workingdirs.db", g_expressions + "/expressiondb.db",
              g_outputs + "/" + OutputChannelSQL::s_dbFilename, layoutFile(), gaugesFile(), groupsFile(),
              dialogsFile()})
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
    for (const wxString& f :
         {g_recent + "/recentfiles.db-journal", g_work + "/workingdirs.db-journal",
          g_expressions + "/expressiondb.db-journal", layoutFile() + "-journal", gaugesFile() + "-journal",
          groupsFile() + "-journal", dialogsFile() + "-journal"})
        wxRemoveFile(f);
    const bool ownTables = !(size >= sizeof magic && memcmp(data, magic, sizeof magic) == 0);
    readBack();
    readExpressions(ownTables);
    readOutputs();
    readLayout(ownTables);
    readGroups(ownTables);
    editGroups(ownTables);
    readDialogs(ownTables);
    return 0;
}
