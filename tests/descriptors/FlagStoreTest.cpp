// The flag store read from real SQLite files: the schema it creates, the join with groups, states by
// value, duplicate names and values, refused files that keep the data loaded before, and the lookups.
#include "DescriptorStoreSupport.h"
#include "descriptors/FlagDescStore.h"

#include <gtest/gtest.h>

#include <wx/filefn.h>

using namespace descstest;

namespace {

// Googletest makes a new object for each test, so every test starts with an empty store and a
// folder of its own. The store is declared after the folder and is therefore destroyed first.
class FlagStore : public ::testing::Test
{
protected:
    wxString MakeFlagFile(const char* name, std::initializer_list<const char*> rows)
    {
        const wxString file = dir.file(name);
        // The file's schema is the store's own, so the fixture rows meet the columns the store declares.
        wxSQLite3Database db;
        db.Open(file);
        ColumnDescArrayHash tables = QuorFlagDescManager::FlagTables();
        // A new database has no tables, so this has to run before the inserts.
        wxSqliteHelper::DatabaseCheck(db, tables, wxString());
        for (const char* sql : rows)
            db.ExecuteUpdate(sql);
        // The file is closed before its path is returned, so the store under test opens a finished
        // database.
        db.Close();
        return file;
    }

    TempDir dir;
    QuorFlagDescManager store;
};

TEST_F(FlagStore, LoadsFlagsStatesAndGroupsFromTheFile)
{
    const wxString file = MakeFlagFile(
        "flags.db",
        {"insert into groups (id, title) values (1, 'Engine'), (2, 'Fuel'), (3, 'Alarms')",
         "insert into flags (id, name, title, autosize, group_id, help_file) values "
         "(10, 'fan', 'Fan', 1, 1, 'fan.html'), (11, 'pump', 'pump', 0, 2, NULL), (12, 'lost', 'Lost', 0, 9, "
         "NULL)",
         "insert into flags (id, name, title, group_id) values (13, 'dup', 'b', 1), (14, 'dup', 'A', 1)",
         "insert into flags (name, title) values ('defaults', 'Defaults')",
         "insert into states (flag_id, value, text, fgcolor, bgcolor, bgcolor2, flash_time_ms) values "
         "(10, 0, 'off', '#FFFFFF', '#000000', NULL, 0), (10, 1, 'on', 'black', 'rgb(0,255,0)', '#FF0000', "
         "250), (10, 1, 'ON', 'black', 'rgba(0, 128, 0, 255)', NULL, 0), (11, 2, NULL, NULL, NULL, NULL, "
         "NULL)"});
    ASSERT_TRUE(store.LoadDescriptorFromFile(file));
    EXPECT_EQ(file, store.GetFilePath());

    ASSERT_EQ(3u, store.m_flagGroups.GetCount());
    // Groups come sorted by title, not in the order of their rows: Engine, Fuel, Alarms were
    // inserted, and Alarms, Engine, Fuel are read.
    EXPECT_EQ("Alarms", store.m_flagGroups[0]["title"].GetString());
    EXPECT_EQ("Fuel", store.m_flagGroups[2]["title"].GetString());

    const QuorFlagDesc* fan = store.GetQuorFlagDesc("fan");
    EXPECT_EQ(10, fan->GetLong("id"));
    EXPECT_EQ(1, fan->GetLong("autosize"));
    EXPECT_EQ("Engine", fan->GetText("group_title"));
    EXPECT_EQ("fan.html", fan->GetText("help_file"));
    // Both lookups must lead to the same object, so the pointers are compared and not the
    // contents.
    EXPECT_EQ(fan, store.GetQuorFlagDesc(10));

    // Of two states with one value the last row read is kept.
    const QuorFlagStateDescHash& states = store.GetQuorFlagDescStates("fan");
    ASSERT_EQ(2u, states.size());
    EXPECT_EQ("off", states.at(0).GetText());
    EXPECT_EQ("ON", states.at(1).GetText());
    // The earlier row for value 1 had a bgcolor2 and would flash. That this one does not shows
    // that the later row replaces the whole state and is not merged into it.
    EXPECT_FALSE(states.at(1).IsFlash());
    EXPECT_EQ(wxColour(0, 0x80, 0), states.at(1).GetBackgroundColor());

    // A state with NULL columns still loads; its text is empty and it does not flash.
    const QuorFlagStateDesc& pumpState = store.GetQuorFlagDescStates("pump").at(2);
    EXPECT_EQ("", pumpState.GetText());
    EXPECT_EQ(500, pumpState.GetFlashInterval());
    EXPECT_EQ("", store.GetQuorFlagDesc("pump")->GetText("help_file"));

    // A group that does not exist hides its flag; column defaults put a bare flag in group 1.
    EXPECT_EQ("nulldesc", store.GetQuorFlagDesc("lost")->GetText("name"));
    EXPECT_EQ("Engine", store.GetQuorFlagDesc("defaults")->GetText("group_title"));
    // With -1 as the fallback, 0 can only come from the column default.
    EXPECT_EQ(0, store.GetQuorFlagDesc("defaults")->GetLong("autosize", -1));

    // Two flags of one name: the last by upper-cased title wins.
    EXPECT_EQ(13, store.GetQuorFlagDesc("dup")->GetLong("id"));

    QuorFlagDescArray all;
    store.GetAllDesc(all);
    // Six flags were inserted. One is hidden by its missing group and one of the two named dup is
    // replaced, which leaves four.
    EXPECT_EQ(4u, all.size());
}

TEST_F(FlagStore, FlashingStatesTakeTheirInterval)
{
    // The flag names no group and gets group 1 by the column default. Without the row for group 1
    // the join would hide it and there would be no states to check.
    const wxString file = MakeFlagFile(
        "flash.db",
        {"insert into groups values (1, 'G')",
         "insert into flags (id, name, title) values (1, 'knock', 'Knock')",
         "insert into states (flag_id, value, text, fgcolor2, flash_time_ms) values (1, 1, 'KNOCK', "
         "'#FF0000', 250), (1, 3, 'x', NULL, NULL)"});
    ASSERT_TRUE(store.LoadDescriptorFromFile(file));
    const QuorFlagStateDescHash& states = store.GetQuorFlagDescStates("knock");
    // One second colour is enough to flash: state 1 has fgcolor2 but no bgcolor2.
    EXPECT_TRUE(states.at(1).IsFlash());
    EXPECT_EQ(250, states.at(1).GetFlashInterval());
    EXPECT_EQ(wxColour(255, 0, 0), states.at(1).GetForegroundColor2());
    EXPECT_FALSE(states.at(3).IsFlash());
    EXPECT_EQ(500, states.at(3).GetFlashInterval());
}

TEST_F(FlagStore, ANewFileGetsTheDeclaredTablesAndNoFlags)
{
    // Nothing has created this file yet. Loading makes it, together with its tables, and counts as
    // a success with no flags and no groups.
    const wxString file = dir.file("new.db");
    ASSERT_TRUE(store.LoadDescriptorFromFile(file));
    EXPECT_EQ(0u, store.m_flagGroups.GetCount());
    QuorFlagDescArray all;
    store.GetAllDesc(all);
    EXPECT_TRUE(all.empty());

    wxSQLite3Database db;
    db.Open(file);
    const wxArrayString states = wxSqliteHelper::GetColumnNames(db, wxString(), "states");
    // The positions are checked as well as the names: flag_id is the second column and
    // flash_time_ms the last of 11.
    ASSERT_EQ(11u, states.GetCount());
    EXPECT_EQ("flag_id", states[1]);
    EXPECT_EQ("flash_time_ms", states[10]);
    EXPECT_EQ(6u, wxSqliteHelper::GetColumnNames(db, wxString(), "flags").GetCount());
    // The row gives a name and nothing else, so 0 and 1 below come from the defaults declared in
    // the table itself and not from the loading code.
    db.ExecuteUpdate("insert into flags (name) values ('bare')");
    wxSQLite3ResultSet row = db.ExecuteQuery("select autosize, group_id from flags");
    ASSERT_TRUE(row.NextRow());
    EXPECT_EQ(0, row.GetInt(0));
    EXPECT_EQ(1, row.GetInt(1));
    // An unfinished statement can keep SQLite from closing the connection, so the result set is
    // finalized first.
    row.Finalize();
    db.Close();
}

TEST_F(FlagStore, RefusedFilesKeepTheFlagsLoadedBefore)
{
    const wxString good =
        MakeFlagFile("good.db", {"insert into groups values (1, 'G')",
                                 "insert into flags (id, name, title) values (5, 'fan', 'Fan')",
                                 "insert into states (flag_id, value, text) values (5, 1, 'on')"});
    ASSERT_TRUE(store.LoadDescriptorFromFile(good));

    const wxString garbage = dir.write("garbage.db", std::string(4096, 'x'));
    // Four kinds of refusal: no path, a file that is not a database, a folder, and a file in a
    // folder that does not exist.
    const wxString cases[] = {wxString(), garbage, dir.path(), dir.file("missing/folder/flags.db")};
    for (const wxString& path : cases)
    {
        SCOPED_TRACE(path.ToStdString());
        EXPECT_FALSE(store.LoadDescriptorFromFile(path));
        // Path, flags, states and groups are each checked, since a refused load must not leave a
        // mix of old and new data.
        EXPECT_EQ(good, store.GetFilePath());
        EXPECT_EQ(5, store.GetQuorFlagDesc("fan")->GetLong("id"));
        EXPECT_EQ("on", store.GetQuorFlagDescStates("fan").at(1).GetText());
        EXPECT_EQ(1u, store.m_flagGroups.GetCount());
    }
    // A missing file is created on loading, but a missing folder is not.
    EXPECT_FALSE(wxFileExists(dir.file("missing/folder/flags.db")));

    // A good second file replaces everything.
    const wxString other =
        MakeFlagFile("other.db", {"insert into groups values (1, 'H')",
                                  "insert into flags (id, name, title) values (6, 'pump', 'Pump')"});
    ASSERT_TRUE(store.LoadDescriptorFromFile(other));
    // Nothing is merged: fan is gone, and group 1 now carries the title of the second file.
    EXPECT_EQ("nulldesc", store.GetQuorFlagDesc("fan")->GetText("name"));
    EXPECT_EQ(6, store.GetQuorFlagDesc("pump")->GetLong("id"));
    EXPECT_EQ("H", store.m_flagGroups[0]["title"].GetString());
}

TEST_F(FlagStore, TheDescriptorStoreOwnsAndFillsItsFlagStore)
{
    StoreFixture fixture;
    // The flag store does not exist until Init makes it, so anything that may run earlier has to
    // expect null here.
    EXPECT_EQ(nullptr, fixture.store->m_flagDescs);
    fixture.store->Init();
    ASSERT_NE(nullptr, fixture.store->m_flagDescs);
    // This file lies in the test's own folder, not in the fixture's config folder; the full path
    // makes that work.
    const wxString file =
        MakeFlagFile("k7flags.db", {"insert into groups values (1, 'G')",
                                    "insert into flags (id, name, title) values (7, 'fan', 'Fan')"});
    ASSERT_TRUE(fixture.store->m_flagDescs->LoadDescriptorFromFile(file));
    EXPECT_EQ(7, fixture.store->m_flagDescs->GetQuorFlagDesc("fan")->GetLong("id"));
}

} // namespace
