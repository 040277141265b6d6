// The log graph's descriptor profiles read from a profile database: lanes and entries in their stored
// order, colours parsed, optional columns present only when they hold a value; a profile already held is
// kept; a missing or broken file adds nothing.
#include "loghistory/graph/MultiGraphDescStore.h"

#include "loghistory/graph/MultiGraphDesc.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <wx/wxsqlite3.h>

namespace {

// One statement per element, each executed by its own call.
const char* const Schema[] = {
    "create table profiles (id INTEGER primary key autoincrement, title VARCHAR(255));",
    "create table nodes (id INTEGER primary key autoincrement, title VARCHAR(255), profile_id INTEGER, "
    "ordernum INTEGER, flagdisplayratio FLOAT);",
    "create table symbols (id INTEGER primary key autoincrement, name VARCHAR(255), color VARCHAR(255), "
    "type VARCHAR(255), limit_min FLOAT, limit_max FLOAT, overlimitcolor VARCHAR(255), customtitle "
    "VARCHAR(255), node_id INTEGER, ordernum INTEGER, value_min FLOAT, value_max FLOAT, gaugedesc_id "
    "INTEGER, scale FLOAT);",
};

/// A database with two profiles; the lanes and entries are inserted against their order.
wxString MakeDatabase(TempDir& dir)
{
    // Row ids and order numbers disagree on purpose: in profile 1 'Load' has id 1 but ordernum 1,
    // 'Speed' id 2 but ordernum 0, and 'map' comes before 'throttle' in the same way. Reading by
    // id would give the wrong order. The database closes when db leaves scope, so the caller gets
    // the path of a finished file.
    const wxString file = dir.file("MultiGraphDesc.db");
    wxSQLite3Database db;
    db.Open(file);
    for (const char* statement : Schema)
        db.ExecuteUpdate(statement);
    db.ExecuteUpdate("insert into profiles values (1, 'Drive'), (2, 'Knock');");
    db.ExecuteUpdate("insert into nodes values (1, 'Load', 1, 1, 0.5), (2, 'Speed', 1, 0, 0), "
                     "(3, 'Knock', 2, 0, 0);");
    // Entry 2 fills every column but the type, and entry 1 only the name, the colour and its
    // place, so both sides of the optional columns are covered.
    db.ExecuteUpdate(
        "insert into symbols (id, name, color, type, limit_min, limit_max, overlimitcolor, "
        "customtitle, node_id, ordernum, value_min, value_max, gaugedesc_id, scale) values "
        "(1, 'throttle', '#00FF00', NULL, NULL, NULL, NULL, NULL, 1, 1, NULL, NULL, NULL, NULL), "
        "(2, 'map', 'rgba(0,0,255,128)', NULL, 10, 200, '#FFFFFF', 'Boost', 1, 0, 0, 250, 3, 2), "
        "(3, 'rpm', '#FF0000', 'flag', NULL, NULL, NULL, NULL, 2, 0, NULL, NULL, NULL, NULL), "
        "(4, 'rknock0', '#FF0000', NULL, NULL, NULL, NULL, NULL, 3, 0, NULL, NULL, NULL, NULL);");
    return file;
}

// Turns the stored variant back into a colour. The key must be present, as the iterator is used
// without a check.
wxColour Colour(const wxVariantHash& entry, const char* key)
{
    wxColour colour;
    colour << entry.find(key)->second;
    return colour;
}

} // namespace

TEST(MultiGraphDescStore, LoadsProfilesWithTheirLanesAndEntriesInOrder)
{
    TempDir dir;
    MultiGraphDescManager profiles;
    ASSERT_TRUE(MultiGraphDescStore::Load(MakeDatabase(dir), profiles));

    // The pointer belongs to the manager; it is null for an id that was not loaded, hence the
    // check before its use.
    const MultiGraphDesc* drive = profiles.GetMultiGraphDesc(1);
    ASSERT_NE(drive, nullptr);
    EXPECT_EQ(drive->title, "Drive");
    ASSERT_EQ(drive->nodes.size(), 2u);
    // 'Speed' has ordernum 0 and so comes first, although it was inserted second.
    EXPECT_EQ(drive->nodes[0].props.find("title")->second.GetString(), "Speed");
    EXPECT_EQ(drive->nodes[1].props.find("title")->second.GetString(), "Load");
    EXPECT_DOUBLE_EQ(drive->nodes[1].props.find("flagdisplayratio")->second.GetDouble(), 0.5);
    ASSERT_EQ(drive->nodes[1].symbols.size(), 2u);

    // The first entry of 'Load' is 'map', again by its ordernum of 0.
    const wxVariantHash& map = drive->nodes[1].symbols[0];
    EXPECT_EQ(map.find("name")->second.GetString(), "map");
    // The alpha of 128 comes back as stored, on a scale of 0 to 255; '#FFFFFF' has none and equals
    // an opaque colour.
    EXPECT_EQ(Colour(map, "color"), wxColour(0, 0, 255, 128));
    EXPECT_EQ(Colour(map, "overlimitcolor"), wxColour(255, 255, 255));
    EXPECT_DOUBLE_EQ(map.find("limit_min")->second.GetDouble(), 10);
    EXPECT_DOUBLE_EQ(map.find("limit_max")->second.GetDouble(), 200);
    EXPECT_DOUBLE_EQ(map.find("value_max")->second.GetDouble(), 250);
    EXPECT_DOUBLE_EQ(map.find("scale")->second.GetDouble(), 2);
    EXPECT_EQ(map.find("gaugedesc_id")->second.GetLong(), 3);
    EXPECT_EQ(map.find("customtitle")->second.GetString(), "Boost");

    // A column without a value leaves its key out, so the graph takes its own default.
    const wxVariantHash& throttle = drive->nodes[1].symbols[1];
    EXPECT_EQ(throttle.find("name")->second.GetString(), "throttle");
    EXPECT_EQ(Colour(throttle, "color"), wxColour(0, 255, 0));
    // An empty column must not turn into a zero or an empty text, because a limit of 0 could not
    // be told from a limit that was never set.
    for (const char* absent : {"type", "limit_min", "limit_max", "overlimitcolor", "customtitle", "value_min",
                               "value_max", "gaugedesc_id", "scale"})
        EXPECT_TRUE(throttle.find(absent) == throttle.end()) << absent;
    EXPECT_EQ(drive->nodes[0].symbols[0].find("type")->second.GetString(), "flag");

    const MultiGraphDesc* knock = profiles.GetMultiGraphDesc(2);
    ASSERT_NE(knock, nullptr);
    ASSERT_EQ(knock->nodes.size(), 1u);
    // The second profile holds just its own lane and entry, so rows are matched to their parents
    // by profile_id and node_id.
    EXPECT_EQ(knock->nodes[0].symbols[0].find("name")->second.GetString(), "rknock0");
}

TEST(MultiGraphDescStore, AHeldProfileIsKeptAndAFileThatCannotBeReadAddsNothing)
{
    TempDir dir;
    const wxString good = MakeDatabase(dir);
    {
        MultiGraphDescManager profiles;
        // This profile has the same id as 'Drive' in the file but another title, so an overwrite
        // would show in the title and a replacement in the address.
        auto held = std::make_unique<MultiGraphDesc>();
        held->id = 1;
        held->title = "Edited";
        // Taken before the move, which hands ownership to the manager and leaves held empty.
        const MultiGraphDesc* address = held.get();
        profiles.AddDesc(std::move(held));
        // A skipped profile is no failure: loading still succeeds, and profile 2, which was not
        // held, is added.
        ASSERT_TRUE(MultiGraphDescStore::Load(good, profiles));
        EXPECT_EQ(profiles.GetMultiGraphDesc(1), address) << "an open graph draws from the held profile";
        EXPECT_EQ(profiles.GetMultiGraphDesc(1)->title, "Edited");
        EXPECT_NE(profiles.GetMultiGraphDesc(2), nullptr);
    }
    // Not a database at all, whereas the next file is a valid one without the expected tables.
    const wxString notADatabase = dir.write("garbage.db", "this is no database");
    const wxString noTables = dir.file("empty.db");
    {
        wxSQLite3Database db;
        db.Open(noTables);
        // Creating a table makes SQLite write a real database to the file. The block then closes
        // it before the load opens it.
        db.ExecuteUpdate("create table other (x INTEGER);");
    }
    for (const wxString& file : {dir.file("missing.db"), notADatabase, noTables})
    {
        // A new manager for each file, so an empty list shows that this file added nothing.
        MultiGraphDescManager profiles;
        EXPECT_FALSE(MultiGraphDescStore::Load(file, profiles)) << file;
        EXPECT_TRUE(profiles.GetMultiGraphDescProfiles().empty()) << file;
    }
}
