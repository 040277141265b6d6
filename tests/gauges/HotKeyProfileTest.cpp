// Stored hot-key profiles: the profile in use that the hot-keys folder keeps for a class replaces the
// class's default keys, on the real value-history graph and on managers made by class name; missing or
// unreadable stores, and file names that leave the folder, keep the defaults.
#include "hotkeys/HotKeyManager.h"
#include "tests/gauges/FlagGraphTestSupport.h"
#include "tests/gauges/GraphTestSupport.h"
#include "widgets/gauges/HotKeyDefaults.h"
#include "widgets/gauges/QuorGraphWidgetAgg.h"

#include "config/wxSqliteHelper.h"

#include <wx/dir.h>
#include <wx/ffile.h>
#include <wx/filefn.h>
#include <wx/wxsqlite3.h>

#include <functional>
#include <map>

using namespace gaugestest;

namespace {

void RunSql(const wxString& file, std::initializer_list<const char*> statements)
{
    wxSQLite3Database db;
    db.Open(file);
    for (const char* sql : statements)
        db.ExecuteUpdate(sql);
    db.Close();
}

// The hot-keys folder of an installation with the graph's target, its events and two profiles of which
// "mine" is in use.
void MakeHotKeyStore(const wxString& folder, const char* profileFile = "graph_mine.db")
{
    RunSql(
        folder + "targets.db",
        {"create table targets (id integer primary key, title text, class_symbol text, symboltablefile text)",
         "insert into targets values (3, 'Graph', 'QuorGraphWidgetAgg', 'graph_events.db')"});
    RunSql(
        folder + "graph_events.db",
        {"create table hotkeyevent (event_id integer primary key, symbol text, title text)",
         "insert into hotkeyevent values (1, 'TOGGLE_HELP', 'Show help'), (2, 'TOGGLE_LINES', 'Grid lines'), "
         "(3, 'TOGGLE_MARKER', 'Marker')"});
    RunSql(
        folder + "profiles.db",
        {"create table profiles (id integer primary key, target_id integer, title text, filename text, isuse "
         "integer)",
         "insert into profiles values (1, 3, 'default', 'graph_default.db', 0)"});
    wxSQLite3Database db;
    db.Open(folder + "profiles.db");
    wxSQLite3Statement insert = db.PrepareStatement("insert into profiles values (2, 3, 'mine', ?, 1)");
    insert.Bind(1, wxString(profileFile));
    insert.ExecuteUpdate();
    db.Close();
    if (wxString(profileFile) == "graph_mine.db")
        RunSql(
            folder + "graph_mine.db",
            {"CREATE TABLE IF NOT EXISTS [hotkeys] ([id] INTEGER  NOT NULL PRIMARY KEY "
             "AUTOINCREMENT,[event_id] "
             "INTEGER  NULL,[keystring] VARCHAR(64)  NULL);",
             "insert into hotkeys (event_id, keystring) values (1, 'H'), (1, 'Ctrl+F1'), (2, 'Ctrl+L'), (9, "
             "'X'), (3, NULL)"});
}

class HotKeyProfile : public ::testing::Test
{
protected:
    HotKeyProfile()
    {
        prepareGraphWorld(page.world, theme);
        RegisterGraphHotKeys();
        const wxString made = page.world.temp.file("hotkeys");
        wxMkdir(made);
        DirHelper::SetPath(DH_HOTKEYS, made);
        folder = DirHelper::GetPath(DH_HOTKEYS, true);
    }
    ~HotKeyProfile() override { wxSQLite3DbManager::cleanUp(); }

    WidgetThemeTable theme = fixtureTheme();
    GaugePage page;
    wxString folder;
};

TEST_F(HotKeyProfile, TheGraphRunsTheKeysOfTheStoredProfileInUse)
{
    MakeHotKeyStore(folder);
    auto* graph = page.make<QuorGraphWidgetAgg>(GaugeType::Graph, "map", wxRect(0, 0, 350, 200), 7);
    ASSERT_NE(graph, nullptr);
    graph->SetNewTheme(&theme);

    EXPECT_FALSE(graph->IsHelpShown());
    press(graph, WXK_F1); // the default key is no longer bound
    EXPECT_FALSE(graph->IsHelpShown());
    press(graph, 'H');
    EXPECT_TRUE(graph->IsHelpShown());

    wxHotKeyManager* keys = graph->GetHotKeyManager();
    ASSERT_NE(keys, nullptr);
    EXPECT_EQ(folder + "graph_mine.db", keys->GetProfileDbFile());
    EXPECT_EQ("H, Ctrl+F1", keys->GetHotKeyStringBySymbol("TOGGLE_HELP"));
    EXPECT_EQ("Grid lines", keys->GetHotKeyTitleBySymbol("TOGGLE_LINES"));
    // A binding of no event, and one without a key, are not loaded.
    EXPECT_EQ("", keys->GetHotKeyStringBySymbol("TOGGLE_MARKER"));
    HotKeyDescArray list;
    keys->GetHotKeyList(list, nullptr);
    // The list reads the file: the binding without a key is listed too, the one of no event is not.
    ASSERT_EQ(4u, list.GetCount());
    EXPECT_EQ("Grid lines", list[0].m_title);
    EXPECT_EQ("Ctrl+L", list[0].m_keystring);

    // The OpenGL graph's manager is made from the AGG graph's class name: same profile.
    wxHotKeyManager shared("QuorGraphWidgetAgg");
    EXPECT_EQ("Ctrl+L", shared.GetHotKeyStringBySymbol("TOGGLE_LINES"));
}

TEST_F(HotKeyProfile, AFreshFolderGetsTheShippedKeysADamagedOneNoKeysAndStaysAsItIs)
{
    {
        wxHotKeyManager fresh("QuorGraphWidgetAgg");
        EXPECT_EQ("F1", fresh.GetHotKeyStringBySymbol("TOGGLE_HELP"));
        EXPECT_EQ("Toggle help", fresh.GetHotKeyTitleBySymbol("TOGGLE_HELP"));
        EXPECT_TRUE(wxFileExists(folder + "targets.db"));
    }

    struct Case
    {
        const char* what;
        std::function<void()> make;
    };
    const Case cases[] = {
        {"profile file missing", [&] { MakeHotKeyStore(folder, "gone.db"); }},
        {"profile file outside the folder", [&] { MakeHotKeyStore(folder, "../graph_mine.db"); }},
        {"absolute profile file", [&] { MakeHotKeyStore(folder, "/tmp/graph_mine.db"); }},
        {"no profile in use",
         [&] {
             MakeHotKeyStore(folder);
             RunSql(folder + "profiles.db", {"update profiles set isuse = 0"});
         }},
        {"profiles.db is no database",
         [&] {
             MakeHotKeyStore(folder);
             wxRemoveFile(folder + "profiles.db");
             wxFFile(folder + "profiles.db", "w").Write(wxString('x', 2048));
         }},
        {"targets.db missing",
         [&] {
             MakeHotKeyStore(folder);
             wxRemoveFile(folder + "targets.db");
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        wxSQLite3DbManager::cleanUp();
        wxArrayString files;
        wxDir::GetAllFiles(folder, &files);
        for (const wxString& name : files)
            wxRemoveFile(name);
        c.make();
        std::map<wxString, wxString> before;
        files.clear();
        wxDir::GetAllFiles(folder, &files);
        for (const wxString& name : files)
        {
            wxFFile f(name, "rb");
            f.ReadAll(&before[name], wxConvISO8859_1);
        }
        wxHotKeyManager keys("QuorGraphWidgetAgg");
        EXPECT_EQ("", keys.GetHotKeyStringBySymbol("TOGGLE_HELP"));
        EXPECT_FALSE(keys.HasBindings());
        // Nothing of the user's was rewritten, and no shipped profile was put beside it.
        for (const auto& file : before)
        {
            wxString now;
            wxFFile f(file.first, "rb");
            ASSERT_TRUE(f.ReadAll(&now, wxConvISO8859_1)) << file.first;
            EXPECT_EQ(file.second, now) << file.first;
        }
        EXPECT_FALSE(wxFileExists(folder + "QuorGraphWidgetAgg_default.db"));
    }
    wxSQLite3DbManager::cleanUp();
}

TEST_F(HotKeyProfile, AProfileDatabaseWithoutItsTableGetsItAndNoKeys)
{
    MakeHotKeyStore(folder, "graph_empty.db");
    RunSql(folder + "graph_empty.db", {"create table other (x integer)"});
    wxHotKeyManager keys("QuorGraphWidgetAgg");
    EXPECT_EQ(folder + "graph_empty.db", keys.GetProfileDbFile());
    EXPECT_FALSE(keys.HasBindings());
    EXPECT_EQ("Show help", keys.GetHotKeyTitleBySymbol("TOGGLE_HELP"));

    wxSQLite3Database db;
    db.Open(folder + "graph_empty.db");
    EXPECT_TRUE(db.TableExists("hotkeys"));
    db.Close();
}

} // namespace
