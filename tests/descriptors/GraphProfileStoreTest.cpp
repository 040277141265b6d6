// The log graph's profile store on real SQLite files in a temporary config folder: the schema it creates
// or extends, the default scripts, what loading makes of NULLs, orphans and broken files, and the writers:
// save (with the row ids written back), save as, titles, delete, and the rollback of a failed save.
#include "common/DirHelper.h"
#include "descriptors/MultiGraphDescManager.h"
#include "descriptors/MultiValueGraphException.h"
#include "drawing/DrawHelper.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <wx/ffile.h>
#include <wx/filefn.h>
#include <wx/wxsqlite3.h>

#include <fstream>
#include <sstream>

namespace {

// Drives the profile store against real SQLite files and judges it from both sides: the objects in
// memory and the rows, which Count reads over a connection of its own. The fixture points the
// config folder at a temporary directory before a store is initialised; a test then edits loaded
// profiles in place and saves them. RunSql prepares tables, rows and triggers, so that a write can
// be made to fail at a chosen point. Where a saved profile must survive a reload, a second manager
// loads the same file and Describe turns both into text to compare.
const wxString kScripts = QUOR_TEST_DATA_DIR "/../../../resources/config/defaultstatements/";

// Profiles own lanes through nodes.profile_id and lanes own entries through symbols.node_id;
// "ordernum" places both. No foreign keys are declared, so rows without an owner can exist in a
// file.
const char* const kDescSchema[] = {
    "create table profiles (id INTEGER primary key autoincrement, title VARCHAR(255));",
    "create table nodes (id INTEGER primary key autoincrement, title VARCHAR(255), profile_id INTEGER, "
    "ordernum INTEGER, flagdisplayratio FLOAT);",
    "create table symbols (id INTEGER primary key autoincrement, name VARCHAR(255), color VARCHAR(255), "
    "type VARCHAR(255), limit_min FLOAT, limit_max FLOAT, overlimitcolor VARCHAR(255), customtitle "
    "VARCHAR(255), node_id INTEGER, ordernum INTEGER, value_min FLOAT, value_max FLOAT, gaugedesc_id "
    "INTEGER, scale FLOAT);",
};

// The connection is closed before returning, so it holds no lock when the store opens the same
// file. A failing statement throws out of the helper and ends the test.
void RunSql(const wxString& file, const std::vector<std::string>& statements)
{
    wxSQLite3Database db;
    db.Open(file);
    for (const std::string& sql : statements)
        db.ExecuteUpdate(wxString::FromUTF8(sql.c_str()));
    db.Close();
}

// Blank lines are dropped, so the number of lines equals the number of statements in a script that
// holds one per line.
std::vector<std::string> Lines(const wxString& file)
{
    std::ifstream in(file.ToStdString());
    std::vector<std::string> out;
    for (std::string line; std::getline(in, line);)
        if (!line.empty())
            out.push_back(line);
    return out;
}

// find leaves the bag as it is, where operator[] would insert the key being asked for.
bool Has(const wxVariantHash& bag, const wxString& key)
{
    return bag.find(key) != bag.end();
}

int Count(const wxString& file, const char* sql)
{
    wxSQLite3Database db;
    db.Open(file);
    const int n = db.ExecuteScalar(sql);
    db.Close();
    return n;
}

/// Every lane and entry of a profile as text, keys in order, colours as their stored text.
std::string Describe(const MultiGraphDesc& desc)
{
    auto bag = [](const wxVariantHash& values) {
        // The hash has no fixed order, so the keys are sorted into a map; otherwise equal bags
        // could give different texts.
        std::map<wxString, wxString> sorted;
        for (const auto& v : values)
        {
            // A colour variant needs its own branch, because it is streamed out into a wxColour
            // first. The "colour " prefix keeps it apart from a plain string with the same text.
            if (v.second.GetType() == "wxColour")
            {
                wxColour c;
                c << v.second;
                sorted[v.first] = "colour " + DrawHelper::GetColorAsString(c, wxC2S_HTML_SYNTAX);
            }
            else
                sorted[v.first] = v.second.MakeString();
        }
        std::string out;
        for (const auto& v : sorted)
            out += (v.first + "=" + v.second + ";").ToStdString();
        return out;
    };
    std::string out;
    for (const MultiGraphDescNode& node : desc.m_nodes)
    {
        out += "[" + bag(node.m_props) + "]\n";
        for (const wxVariantHash& entry : node.m_symbols)
            out += "  " + bag(entry) + "\n";
    }
    return out;
}

// GoogleTest builds a new fixture for each test, so folder, files and store are not shared between
// tests.
class GraphStore : public ::testing::Test
{
protected:
    GraphStore()
    {
        DirHelper::SetPath(DH_CONFIG, dir.path());
        DirHelper::SetPath(DH_DEFAULT_STATEMENTS, kScripts);
    }

    /// A descriptor database with the fixture's rows.
    wxString FixtureDesc()
    {
        const wxString file = dir.file("desc.db");
        std::vector<std::string> all(std::begin(kDescSchema), std::end(kDescSchema));
        for (const std::string& line : Lines(QUOR_TEST_DATA_DIR "/graph_profiles.sql"))
            all.push_back(line);
        RunSql(file, all);
        return file;
    }

    // Members are built in this order and destroyed in reverse: dirs exists before the constructor
    // body sets any path and goes last, after the store and the temporary folder.
    DirHelper::Scope dirs;
    TempDir dir;
    MultiGraphDescManager store;
};

} // namespace

TEST_F(GraphStore, EmptyPathsCreateBothDatabasesInTheConfigFolderAndFillThemFromTheFourScripts)
{
    store.InitMgr("", "");
    EXPECT_EQ(store.m_descFile, dir.file("MultiGraphDesc.db"));
    EXPECT_EQ(store.m_themeFile, dir.file("MultiGraphTheme.db"));
    ASSERT_EQ(store.m_descHash.size(), 1u);
    const MultiGraphDesc* desc = store.FindMultiGraphDesc(1);
    ASSERT_NE(desc, nullptr);
    EXPECT_EQ(desc->m_title, "Sample drive");
    EXPECT_EQ(desc->m_nodes.size(), 6u);
    EXPECT_EQ(desc->GetFirstSymbol(), "rpm");
    EXPECT_EQ(desc->GetLastSymbol(), "rknock3");

    const MultiGraphTheme* theme = store.FindMultiGraphTheme(1);
    ASSERT_NE(theme, nullptr);
    EXPECT_EQ(theme->m_title, "Default");
    // The expected count comes from the script itself, one property per line, so adding a property
    // there needs no change here.
    const size_t properties = Lines(kScripts + "MultiGraphThemeDefProps.sql").size();
    EXPECT_EQ(store.m_themeProperties.size(), properties);
    EXPECT_EQ(theme->m_values.size(), properties + 1); // and "id"
    // The default theme holds the graph's built-in look.
    EXPECT_EQ(theme->GetColor("cursorcolor", *wxBLACK), wxColour(255, 255, 0));
    EXPECT_EQ(theme->GetInt("captionsize", 0), 20);
    EXPECT_EQ(theme->GetInt("timeruler_majordiv", 0), 5);
    EXPECT_EQ(store.m_descStruct.size(), 13u);
    // Themes come ordered by title.
    for (size_t i = 1; i < store.m_themeProperties.size(); ++i)
        EXPECT_LE(store.m_themeProperties[i - 1].m_title, store.m_themeProperties[i].m_title);
}

TEST_F(GraphStore, ATableMissingAColumnGetsItAndKeepsItsRows)
{
    const wxString file = dir.file("old.db");
    RunSql(file, {"create table profiles (id INTEGER primary key autoincrement, title VARCHAR(255));",
                  "create table nodes (id INTEGER primary key autoincrement, title VARCHAR(255), profile_id "
                  "INTEGER, ordernum INTEGER);",
                  "create table symbols (id INTEGER primary key autoincrement, name VARCHAR(255), color "
                  "VARCHAR(255), node_id INTEGER, ordernum INTEGER);",
                  "insert into profiles values (1, 'Old');", "insert into nodes values (1, 'Lane', 1, 0);",
                  "insert into symbols values (1, 'rpm', '#FF0000', 1, 0);"});
    store.InitMgr(file, "");
    const MultiGraphDesc* desc = store.FindMultiGraphDesc(1);
    ASSERT_NE(desc, nullptr);
    ASSERT_EQ(desc->m_nodes.size(), 1u);
    // A lane's added column reads as 0.0 for the old row, while an entry leaves out its added
    // "scale" altogether, as the next checks show.
    EXPECT_DOUBLE_EQ(desc->m_nodes[0].m_props.find("flagdisplayratio")->second.GetDouble(), 0.0);
    ASSERT_EQ(desc->m_nodes[0].m_symbols.size(), 1u);
    EXPECT_FALSE(Has(desc->m_nodes[0].m_symbols[0], "scale"));
    EXPECT_EQ(Count(file, "select count(*) from pragma_table_info('symbols') where name = 'scale';"), 1);
    EXPECT_EQ(Count(file, "select count(*) from profiles;"), 1); // no defaults over the user's rows
}

TEST_F(GraphStore, DefaultScriptsRunOnlyIntoEmptyStoresAndEachThemeTableOnItsOwn)
{
    // A user who removed every symbol keeps his lanes without the sample's symbols.
    const wxString desc = dir.file("nosymbols.db");
    RunSql(desc, {kDescSchema[0], kDescSchema[1], kDescSchema[2], "insert into profiles values (5, 'Mine');",
                  "insert into nodes values (1, 'Lane', 5, 0, 0);"});
    // A theme store with its own profile and property but no values: only the values script runs.
    const wxString theme = dir.file("novalues.db");
    RunSql(theme, {"create table profiles (id INTEGER primary key autoincrement, title VARCHAR(64));",
                   "create table properties (id INTEGER primary key autoincrement, name VARCHAR(64), title "
                   "VARCHAR(64));",
                   "create table tvalues (prop_id INTEGER, profile_id INTEGER, tvalue VARCHAR(32));",
                   "insert into profiles values (1, 'Night');",
                   "insert into properties values (1, 'bgcolor', 'Bg');"});
    store.InitMgr(desc, theme);
    EXPECT_EQ(Count(desc, "select count(*) from symbols;"), 0);
    EXPECT_EQ(Count(desc, "select count(*) from profiles;"), 1);
    EXPECT_EQ(Count(theme, "select count(*) from profiles;"), 1);
    EXPECT_EQ(Count(theme, "select count(*) from properties;"), 1);
    // Each line of the values script inserts a row, also for properties this file does not have;
    // nothing is filtered on the way in.
    EXPECT_EQ(Count(theme, "select count(*) from tvalues;"),
              static_cast<int>(Lines(kScripts + "MultiGraphThemeDefValues.sql").size()));
    EXPECT_EQ(store.FindMultiGraphTheme(1)->m_title, "Night");
    // Only "bgcolor" is a property here: the script's value of property 1 is its value.
    EXPECT_EQ(store.FindMultiGraphTheme(1)->MakeString("bgcolor"), "#000000");
}

TEST_F(GraphStore, AMissingScriptOrAFailingLineIsLoggedAndTheOtherLinesStillRun)
{
    TempDir scripts;
    scripts.write("MultiGraphDescDef.sql", "insert into profiles values (1, 'One');\n"
                                           "insert into nowhere values (1);\n"
                                           "insert into profiles values (2, 'Two');\n");
    // Replaces the fixture's script folder and must come before InitMgr, which reads the scripts.
    // The new folder holds only one of them, so the others count as missing.
    DirHelper::SetPath(DH_DEFAULT_STATEMENTS, scripts.path());
    LogCapture log;
    store.InitMgr("", "");
    EXPECT_EQ(store.m_descHash.size(), 2u);
    EXPECT_EQ(log.count("MultiGraphDescDef.sql line 2"), 1) << log.text();
    EXPECT_EQ(log.count("MultiGraphThemeDefProps.sql"), 1) << log.text();
    EXPECT_TRUE(store.m_themeHash.empty());
}

TEST_F(GraphStore, LoadingLeavesNullColumnsOutParsesColoursAndSkipsOrphans)
{
    store.InitMgr(FixtureDesc(), "");
    ASSERT_EQ(store.m_descHash.size(), 2u);
    MultiGraphDesc* drive = store.FindMultiGraphDesc(1);
    EXPECT_EQ(drive->m_title, "Drive");
    ASSERT_EQ(drive->m_nodes.size(), 2u);
    // Lanes and entries by "ordernum".
    EXPECT_EQ(drive->m_nodes[0].m_props["title"].GetString(), "Speed");
    EXPECT_EQ(drive->m_nodes[1].m_props["title"].GetString(), "Load");
    const wxVariantHash& map = drive->m_nodes[1].m_symbols[0];
    const wxVariantHash& throttle = drive->m_nodes[1].m_symbols[1];
    EXPECT_EQ(map.find("name")->second.GetString(), "map");
    wxColour colour;
    colour << map.find("color")->second;
    // Alpha 128 must survive: a colour read without it would be opaque and compare unequal.
    EXPECT_EQ(colour, wxColour(0, 0, 255, 128));
    EXPECT_DOUBLE_EQ(map.find("limit_min")->second.GetDouble(), 10);
    EXPECT_EQ(map.find("gaugedesc_id")->second.GetLong(), 3);
    EXPECT_EQ(map.find("customtitle")->second.GetString(), "Boost");
    // An absent key is how a caller tells NULL from 0 or an empty text.
    for (const char* key : {"limit_min", "limit_max", "overlimitcolor", "customtitle", "type", "scale",
                            "gaugedesc_id", "value_min", "value_max"})
        EXPECT_FALSE(Has(throttle, key)) << key;
    // A NULL colour is still a colour, one that is not valid; so is a text that is no colour.
    const wxVariantHash& rpm = drive->m_nodes[0].m_symbols[0];
    colour << rpm.find("color")->second;
    EXPECT_FALSE(colour.IsOk());
    EXPECT_EQ(rpm.find("type")->second.GetString(), "flag");
    colour << store.FindMultiGraphDesc(2)->m_nodes[0].m_symbols[0].find("color")->second;
    EXPECT_FALSE(colour.IsOk());
    // The lane of profile 9 and the entry of node 77 belong to nothing loaded.
    EXPECT_EQ(store.FindMultiGraphDesc(9), nullptr);
    EXPECT_EQ(store.FindMultiGraphDesc(2)->m_nodes.size(), 1u);
}

TEST_F(GraphStore, AFileThatIsNoDatabaseIsNamedInTheErrorAndTheProfilesLoadedBeforeStay)
{
    const wxString good = FixtureDesc();
    store.InitMgr(good, "");
    MultiGraphDesc* held = store.FindMultiGraphDesc(1);
    // These are 4096 bytes without an SQLite header. SQLite reads a file's header only on first
    // use, so the error may come after the open itself, from the first statement.
    const wxString bad = dir.write("bad.db", std::string(4096, 'x'));
    try
    {
        store.InitMgr(bad, "");
        FAIL() << "a file that is no database loads";
    }
    catch (const wxSQLite3Exception& e)
    {
        EXPECT_NE(e.GetMessage().Find(bad), wxNOT_FOUND) << e.GetMessage();
    }
    // The failed call leaves the old file name and the old objects in place; held must still point
    // at the stored profile and not at a reloaded one.
    EXPECT_EQ(store.m_descFile, good);
    EXPECT_EQ(store.FindMultiGraphDesc(1), held);
    EXPECT_EQ(held->m_title, "Drive");
    // The store still writes to the file it loaded.
    held->m_nodes[0].m_props["title"] = "Rpm";
    EXPECT_TRUE(store.SaveMultiGraphDesc(1));
    EXPECT_EQ(Count(good, "select count(*) from nodes where title = 'Rpm';"), 1);
}

TEST_F(GraphStore, ASaveWritesEveryKindOfEditAndAFreshLoadReadsTheSameProfile)
{
    const wxString file = FixtureDesc();
    store.InitMgr(file, "");
    MultiGraphDesc* drive = store.FindMultiGraphDesc(1);
    // A new lane with two entries.
    MultiGraphDescNode lane;
    // A temporary id marks a lane or entry that has no row yet; the save inserts it and reports
    // the new row id in ids.
    const int laneId = drive->GetNewItemID();
    lane.m_props["id"] = static_cast<long>(laneId);
    lane.m_props["title"] = "Knock's lane";
    lane.m_props["ordernum"] = 2L;
    lane.m_props["flagdisplayratio"] = 0.25;
    wxVariantHash knock;
    const int knockId = drive->GetNewItemID();
    knock["id"] = static_cast<long>(knockId);
    knock["name"] = "rknock0";
    knock["ordernum"] = 0L;
    knock["color"] << wxColour(255, 0, 0, 200);
    knock["limit_max"] = 800.0;
    lane.m_symbols.push_back(knock);
    // The throttle entry moves into the new lane.
    lane.m_symbols.push_back(drive->m_nodes[1].m_symbols[1]);
    // The moved entry keeps its row id, so the save updates its row; only its place in the order
    // is set by hand.
    lane.m_symbols.back()["ordernum"] = 1L;
    drive->m_nodes[1].m_symbols.pop_back();
    drive->m_nodes.push_back(lane);
    // A new entry in an old lane, a changed one with a property removed, a removed entry and lane.
    wxVariantHash mat;
    const int matId = drive->GetNewItemID();
    mat["id"] = static_cast<long>(matId);
    mat["name"] = "mat";
    mat["ordernum"] = 1L;
    mat["color"] << wxColour(0, 255, 0);
    mat["customtitle"] = "Air's \"temp\"";
    drive->m_nodes[0].m_symbols.push_back(mat);
    wxVariantHash& map = drive->m_nodes[1].m_symbols[0];
    map["scale"] = 4.0;
    // Removing a key has to write NULL. A save that wrote only the keys present would leave the
    // old 10 in the row, and the fresh load would bring it back.
    map.erase("limit_min");
    map["overlimitcolor"] << wxColour(1, 2, 3);
    MultiGraphDesc* knockProfile = store.FindMultiGraphDesc(2);
    // A removed lane is noted by id and also taken out of m_nodes: the list tells the save which
    // row to delete, the lanes in memory are what gets written.
    knockProfile->m_deletedNodeIds.push_back(3);
    knockProfile->m_nodes.clear();
    drive->m_changed = true;

    MultiGraphDescManager::IdMap ids;
    ASSERT_TRUE(store.SaveMultiGraphDesc(1, &ids));
    ASSERT_TRUE(store.SaveMultiGraphDesc(2));
    EXPECT_FALSE(drive->m_changed);
    // Three pairs: the new lane and the two new entries. The moved and the changed entry already
    // had rows.
    ASSERT_EQ(ids.size(), 3u);
    for (int temporary : {laneId, knockId, matId})
        EXPECT_GT(ids[temporary], 0) << temporary;
    // The profile in memory now carries the row ids.
    EXPECT_EQ(drive->m_nodes[2].m_props["id"].GetLong(), ids[laneId]);
    EXPECT_EQ(drive->m_nodes[2].m_symbols[0]["id"].GetLong(), ids[knockId]);
    // The moved entry now names its new lane by row id, which is known only once the lane has been
    // inserted.
    EXPECT_EQ(drive->m_nodes[2].m_symbols[1]["node_id"].GetLong(), ids[laneId]);
    EXPECT_TRUE(knockProfile->m_deletedNodeIds.empty());

    // Taken after the save, so it holds the final row ids and can be compared with what a new
    // manager reads.
    const std::string saved = Describe(*drive);
    MultiGraphDescManager fresh;
    fresh.InitMgr(file, "");
    EXPECT_EQ(Describe(*fresh.FindMultiGraphDesc(1)), saved);
    EXPECT_TRUE(fresh.FindMultiGraphDesc(2)->m_nodes.empty());
    // Only the lane was listed as removed; its entries have to go with it.
    EXPECT_EQ(Count(file, "select count(*) from symbols where node_id = 3;"), 0);

    // A second save adds nothing.
    const int symbols = Count(file, "select count(*) from symbols;");
    const int nodes = Count(file, "select count(*) from nodes;");
    ASSERT_TRUE(store.SaveMultiGraphDesc(1));
    EXPECT_EQ(Count(file, "select count(*) from symbols;"), symbols);
    EXPECT_EQ(Count(file, "select count(*) from nodes;"), nodes);
    EXPECT_EQ(Describe(*store.FindMultiGraphDesc(1)), saved);
}

TEST_F(GraphStore, ASaveThatFailsMidwayChangesNoRowAndTheProfileKeepsItsEdits)
{
    const wxString file = FixtureDesc();
    // The third insert of the save fails.
    RunSql(file, {"create table inserted (n INTEGER);",
                  "create trigger third before insert on symbols begin insert into inserted values (1); "
                  "select raise(abort, 'disk says no') where (select count(*) from inserted) >= 3; end;"});
    store.InitMgr(file, "");
    MultiGraphDesc* drive = store.FindMultiGraphDesc(1);
    // The trigger adds a row to "inserted" for each new symbol and aborts when it counts 3, so two
    // inserts have gone through before the third fails.
    for (int i = 0; i < 3; ++i)
    {
        wxVariantHash entry;
        entry["id"] = static_cast<long>(drive->GetNewItemID());
        entry["name"] = wxString::Format("new%d", i);
        entry["ordernum"] = static_cast<long>(5 + i);
        entry["color"] << *wxRED;
        drive->m_nodes[0].m_symbols.push_back(entry);
    }
    drive->m_nodes[1].m_props["title"] = "Renamed";
    drive->m_deletedSymbolIds.push_back(2);
    drive->m_changed = true;
    const std::string before = Describe(*drive);
    EXPECT_THROW(store.SaveMultiGraphDesc(1), wxSQLite3Exception);
    EXPECT_EQ(Count(file, "select count(*) from symbols;"), 5);
    EXPECT_EQ(Count(file, "select count(*) from nodes where title = 'Renamed';"), 0);
    EXPECT_EQ(Count(file, "select count(*) from symbols where id = 2;"), 1);
    EXPECT_TRUE(drive->m_changed);
    // The removal list is cleared only by a successful save; if it were emptied here, a later
    // retry would forget to delete the row.
    EXPECT_EQ(drive->m_deletedSymbolIds, std::vector<int>{2});
    // The text includes the ids, so the new entries still carry their temporary ones; row ids from
    // the rolled-back inserts would point at nothing.
    EXPECT_EQ(Describe(*drive), before);
    // Unknown profiles are refused.
    EXPECT_FALSE(store.SaveMultiGraphDesc(42));
}

TEST_F(GraphStore, SaveAsRefusesATitleInUseAndCopiesEveryLaneAsNewRows)
{
    const wxString file = FixtureDesc();
    store.InitMgr(file, "");
    const int rows = Count(file, "select count(*) from symbols;");
    try
    {
        store.SaveAsMultiGraphDesc(1, "Knock");
        FAIL() << "a title in use is taken";
    }
    catch (const MultiValueGraphException& e)
    {
        EXPECT_EQ(e.getCode(), MultiValueGraphException::MVGE_PROFILE_EXISTS);
    }
    // The refused call leaves no half-made profile row.
    EXPECT_EQ(Count(file, "select count(*) from profiles;"), 2);

    // The apostrophes in this title would end an SQL string literal if it were pasted into a
    // statement unescaped.
    MultiGraphDesc* copy = store.SaveAsMultiGraphDesc(1, "Drive 'b'");
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->m_title, "Drive 'b'");
    EXPECT_EQ(store.FindMultiGraphDesc(static_cast<unsigned>(copy->m_id)), copy);
    // "Drive" has three entries, one in its first lane and two in its second, and each gets a new
    // row.
    EXPECT_EQ(Count(file, "select count(*) from symbols;"), rows + 3);
    EXPECT_EQ(store.GetMultiGraphDescProfileTitle(static_cast<unsigned>(copy->m_id)), "Drive 'b'");
    EXPECT_EQ(store.FindMultiGraphDesc(1)->m_title, "Drive");
    EXPECT_NE(copy->m_nodes[0].m_props["id"].GetLong(),
              store.FindMultiGraphDesc(1)->m_nodes[0].m_props["id"].GetLong());

    wxVariantHashArray list;
    // The list is appended to: three profiles, asked for twice, make 6 entries. The first three
    // show the order by title.
    store.GetMultiGraphDescProfiles(list);
    store.GetMultiGraphDescProfiles(list);
    ASSERT_EQ(list.size(), 6u);
    EXPECT_EQ(list[0]["title"].GetString(), "Drive");
    EXPECT_EQ(list[1]["title"].GetString(), "Drive 'b'");
    EXPECT_EQ(list[2]["title"].GetString(), "Knock");
}

TEST_F(GraphStore, ThemesSaveOnlyWhenChangedIntoTheirRowsAndSaveAsMayRepeatATitle)
{
    store.InitMgr("", "");
    const wxString file = store.m_themeFile;
    MultiGraphTheme* theme = store.FindMultiGraphTheme(1);
    // Any write to the values fails: an unchanged theme must not try.
    RunSql(file,
           {"create trigger frozen before update on tvalues begin select raise(abort, 'frozen'); end;"});
    // The trigger aborts any update of tvalues, so a write would throw here; true means there was
    // nothing to save.
    EXPECT_TRUE(store.SaveMultiGraphTheme(1));
    RunSql(file, {"drop trigger frozen;"});

    theme->SetByString("bgcolor", "rgba(10,20,30,40)");
    // No property has this name, so the value has no row to go to and the copy lacks it.
    theme->SetByString("unknownname", "5");
    theme->m_changed = true;
    ASSERT_TRUE(store.SaveMultiGraphTheme(1));
    EXPECT_FALSE(theme->m_changed);
    const int values = Count(file, "select count(*) from tvalues;");

    MultiGraphTheme* copy = store.SaveAsMultiGraphTheme(1, "Default");
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy->GetId(), 1u);
    EXPECT_EQ(copy->MakeString("bgcolor"), "rgba(10,20,30,40)");
    EXPECT_FALSE(Has(copy->m_values, "unknownname"));
    EXPECT_EQ(Count(file, "select count(*) from profiles where title = 'Default';"), 2);
    // The copy gets a row for each value row of the source, so the count doubles.
    EXPECT_EQ(Count(file, "select count(*) from tvalues;"), 2 * values);

    MultiGraphDescManager fresh;
    fresh.InitMgr("", "");
    EXPECT_EQ(fresh.FindMultiGraphTheme(1)->MakeString("bgcolor"), "rgba(10,20,30,40)");
    EXPECT_EQ(fresh.m_themeHash.size(), 2u);
}

TEST_F(GraphStore, RenameAndDeleteReachTheDatabaseAndObserversHearOfDroppedProfiles)
{
    const wxString file = FixtureDesc();
    store.InitMgr(file, "");
    std::vector<unsigned> dropped;
    // The lambda holds a reference to the local dropped, while the fixture's store outlives the
    // test body; the handle is what lets the observer be removed before that.
    const int handle = store.AddDropObserver([&](unsigned id) { dropped.push_back(id); });
    EXPECT_TRUE(store.SetMultiGraphDescProfileTitle(2, "Knock \"all\""));
    EXPECT_EQ(store.GetMultiGraphDescProfileTitle(2), "Knock \"all\"");
    EXPECT_EQ(store.FindMultiGraphDesc(2)->m_title, "Knock \"all\"");
    EXPECT_FALSE(store.SetMultiGraphDescProfileTitle(7, "x"));

    EXPECT_TRUE(store.DelMultiGraphDescProfile(2));
    EXPECT_EQ(store.FindMultiGraphDesc(2), nullptr);
    EXPECT_EQ(Count(file, "select count(*) from profiles where id = 2;"), 0);
    // Lanes and entries go with the profile; the entry rows have to be found through their lanes,
    // as symbols has no profile column.
    EXPECT_EQ(Count(file, "select count(*) from nodes where profile_id = 2;"), 0);
    EXPECT_EQ(Count(file, "select count(*) from symbols where node_id = 3;"), 0);
    EXPECT_FALSE(store.DelMultiGraphDescProfile(2));
    // One notice for the one real deletion; the failed second call adds none.
    EXPECT_EQ(dropped, std::vector<unsigned>{2});

    EXPECT_TRUE(store.DelMultiGraphThemeProfile(1));
    EXPECT_EQ(Count(store.m_themeFile, "select count(*) from tvalues where profile_id = 1;"), 0);
    // Loading again drops the held profiles together and is announced as id 0. The theme deleted
    // just before has added nothing to the list.
    store.InitMgr(file, "");
    EXPECT_EQ(dropped, (std::vector<unsigned>{2, 0}));
    store.RemoveDropObserver(handle);
    store.InitMgr(file, "");
    EXPECT_EQ(dropped.size(), 2u);
}

TEST_F(GraphStore, TheGraphsPickOfAnotherSymbolIsWrittenToItsRow)
{
    const wxString file = FixtureDesc();
    store.InitMgr(file, "");
    // This is a copy of the entry, so the stored profile changes only through UpdateSymbol.
    wxVariantHash entry = store.FindMultiGraphDesc(1)->m_nodes[1].m_symbols[1]; // throttle, id 1
    entry["name"] = "tps";
    entry["gaugedesc_id"] = 4L;
    ASSERT_TRUE(store.UpdateSymbol(1, entry));
    EXPECT_EQ(store.FindMultiGraphDesc(1)->m_nodes[1].m_symbols[1]["name"].GetString(), "tps");
    EXPECT_EQ(Count(file, "select count(*) from symbols where id = 1 and name = 'tps' and gaugedesc_id = 4;"),
              1);
    // Profile 1 exists but has no entry 99, so the call returns false.
    entry["id"] = 99L;
    EXPECT_FALSE(store.UpdateSymbol(1, entry));
}
