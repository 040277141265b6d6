// The group store on real gauges and groups files: schema, loading, scaling, saving, adding, removing,
// queries, backgrounds and its failure conventions.
#include "common/QuorException.h"
#include "tests/groups/GroupsTestSupport.h"
#include "tests/support/LogCapture.h"
#include "widgets/GaugeType.h"

#include <gtest/gtest.h>
#include <wx/menu.h>

using namespace groupstest;

namespace {

// Starts from a groups table with four columns only. Loading must add the later columns, with
// defaults that apply to the existing row as well, and create the two helper tables.
TEST(GroupStore, OldGroupsFileGainsColumnsWithDefaults)
{
    StoreFixture f;
    f.exec(f.groupsFile, "CREATE TABLE groups (id INTEGER PRIMARY KEY AUTOINCREMENT, name VARCHAR(64), "
                         "short_name VARCHAR(32), hotkey VARCHAR(16));");
    f.exec(f.groupsFile, "INSERT INTO groups (name) VALUES ('old');");
    TestStore& store = f.open();
    EXPECT_TRUE(store.IsOk());
    const GaugeGroupDesc desc = store.GetGroupInfo(1);
    EXPECT_EQ(desc.GetName(), "old");
    // The old row has never held these values, so what is read here are the column defaults:
    // floating, no chosen focus gauge, and the minimum corner in use.
    EXPECT_EQ(desc.GetProperty("floated", wxVariant()).GetLong(), 1);
    EXPECT_EQ(desc.GetProperty("settofocus_gaugeid", wxVariant()).GetLong(), -1);
    EXPECT_EQ(desc.GetProperty("dont_use_mincorner", wxVariant()).GetLong(), 0);
    EXPECT_EQ(f.count(f.groupsFile,
                      "SELECT COUNT(*) FROM sqlite_master WHERE name IN ('multigauge','backgrounds');"),
              2);
    // An unknown id gives every column as null.
    const GaugeGroupDesc none = store.GetGroupInfo(99);
    EXPECT_TRUE(none.m_properties.find("name")->second.IsNull());
    // All columns are present even without a matching row, so callers can look up a name without
    // first testing whether the group exists.
    EXPECT_EQ(none.m_properties.size(), 12u);
}

// Each call pairs one good file with one bad one: first the groups file is of the wrong kind, then
// the gauges file is missing. A refused load must leave no file name, no open state and no menu
// entries behind.
TEST(GroupStore, LoadRefusesWrongFilesAndChangesNothing)
{
    StoreFixture f;
    TestStore store(&f.config);
    const wxString wrong = f.folders.temp().write("groups.txt", "");
    EXPECT_FALSE(store.load(f.gaugesFile, wrong));
    EXPECT_FALSE(store.load(f.folders.temp().file("missing.db"), f.groupsFile));
    EXPECT_FALSE(store.IsOk());
    EXPECT_TRUE(store.GetGaugesDBFileName().empty());
    EXPECT_EQ(store.GetGroupMenu()->GetMenuItemCount(), 0u);
}

// The ratio is the display width divided by the width in the file name: 1280 / 1024 = 1.25 and
// 1280 / 1280 = 1.0. A name without a size leaves it at 1.0.
TEST(GroupStore, RatioFromTheGaugesFileName)
{
    struct Case
    {
        const char* file;
        double ratio;
    };
    // "00" as the width would make the ratio infinite: the positions stay unscaled instead.
    for (const Case& c : {Case{"gauges-1024x768.db", 1.25}, Case{"gauges-1280x1024.db", 1.0},
                          Case{"gauges.db", 1.0}, Case{"gauges-00x768.db", 1.0}})
    {
        StoreFixture f(c.file);
        EXPECT_DOUBLE_EQ(f.open().GetDisplayRefRatio(), c.ratio) << c.file;
    }
}

// Two groups share the hotkey F2, so the owner of the key shows in which order the groups were
// walked. Names sort by character code, which puts "B" before "a" and "b".
TEST(GroupStore, MenuInNameOrderHotkeysLaterWins)
{
    StoreFixture f;
    f.makeGroupsFile();
    f.addGroup("b", 0, "F2");
    f.addGroup("B", 0, "Ctrl+Shift+F1");
    f.addGroup("a", 0, "F2");
    TestStore& store = f.open();
    wxMenu* menu = store.GetGroupMenu();
    ASSERT_EQ(menu->GetMenuItemCount(), 3u);
    // The part after the tab is the shortcut text. The menu shows a respaced form of it, while the
    // stored hotkey stays as it was entered, as checked further down.
    EXPECT_EQ(menu->FindItemByPosition(0)->GetItemLabel(), "B\tCtrl + Shift+F1");
    EXPECT_EQ(menu->FindItemByPosition(1)->GetItemLabelText(), "a");
    EXPECT_EQ(menu->FindItemByPosition(2)->GetItemLabelText(), "b");
    // Loading walks the groups in name order, so "b" comes after "a" and takes the key over.
    EXPECT_EQ(store.m_hotkeyGroups["F2"], "b");
    // reloadHotkeys walks the table's own order: "a" was inserted last.
    store.reloadHotkeys();
    EXPECT_EQ(store.m_hotkeyGroups["F2"], "a");
    EXPECT_EQ(store.GetHotKeyStringByGroupname("B"), "Ctrl+Shift+F1");
    EXPECT_EQ(store.GetHotKeyStringByGroupname("nope"), "");
    // A reload rebuilds the menu rather than adding to it.
    ASSERT_TRUE(store.load(f.gaugesFile, f.groupsFile));
    EXPECT_EQ(menu->GetMenuItemCount(), 3u);
}

// The store is constructed but never loaded, so it has no connection. Each listed operation must
// then throw the same error code, with its own number in the message.
TEST(GroupStore, ClosedConnectionThrowsWithOperationNumber)
{
    StoreFixture f;
    TestStore store(&f.config);
    GaugeProperties record;
    wxVariantHashArrayHash data;
    struct Case
    {
        // The number expected in the message. It identifies the operation, so it is a fixed part
        // of the text and has to be kept when the store's code moves.
        int line;
        std::function<void()> call;
    };
    // The calls are wrapped in lambdas so that one loop can check them all. They share the store,
    // the empty record and the result container by reference.
    const Case cases[] = {
        {267, [&] { store.showGroup("g", false); }},
        {70, [&] { store.StartTransaction(); }},
        {77, [&] { store.EndTransaction(); }},
        {84, [&] { store.GetHotKeyStringByGroupname("g"); }},
        {96, [&] { store.reloadHotkeys(); }},
        {212, [&] { store.showOnStartup(SHOW_ON_STARTUP_ONLINE); }},
        {257, [&] { store.SetGroupFirstFocusedItem("g", 1, 2); }},
        {589, [&] { store.SaveTheme(1, "t"); }},
        {604, [&] { store.SaveSymbolname(1, "s"); }},
        {611, [&] { store.SaveDesc(1, "d"); }},
        {620, [&] { store.setStickGroup("g", true); }},
        {627, [&] { store.isStickedGroup("g"); }},
        {636, [&] { store.SaveMultiSymbolname(1, "s"); }},
        {656, [&] { store.DoRemoveGauge(record); }},
        {697, [&] { store.IsGroupFloating("g"); }},
        {713, [&] { store.SaveGauge(record); }},
        {738, [&] { store.DoAddGauge(record); }},
        {921, [&] { store.GetGroupDataByField(data, "id", wxVariant(1L)); }},
        {1003, [&] { store.GetGroupInfo(1); }},
        {1018, [&] { store.GetBackgroundSettings(1); }},
        {1037, [&] { store.SaveBackgroundSettings(BackgroundImageSettings(), 1); }},
    };
    for (const Case& c : cases)
    {
        try
        {
            c.call();
            // Reached only when the call returns normally. The failure is recorded without leaving
            // the loop, so the remaining operations are still checked.
            ADD_FAILURE() << "no exception for " << c.line;
        }
        catch (GroupManagerException& e)
        {
            EXPECT_EQ(e.getCode(), GGME_DB_NOT_FOUND);
            EXPECT_EQ(e.getMsg(), wxString::Format("gauges db=line=%d", c.line));
            EXPECT_EQ(e.getErrorCodeAsString(), "GGME_DB_NOT_FOUND");
        }
    }
    // A group that is not shown is not saved, open connection or not.
    EXPECT_FALSE(store.saveGroup("g"));
    // A code without a name of its own gets this fixed text.
    EXPECT_EQ(GroupManagerException(7, "").getErrorCodeAsString(), "UNKOWN");
}

// Two failures of showGroup are told apart by their codes: no such group, and a gauges file
// without its table.
TEST(GroupStore, MissingTablesAndUnknownGroupThrowAndWriteNothing)
{
    StoreFixture f;
    TestStore& store = f.open();
    try
    {
        // The groups table is empty, so looking up the name finds nothing.
        store.showGroup("nobody", false);
        ADD_FAILURE();
    }
    catch (GroupManagerException& e)
    {
        EXPECT_EQ(e.getCode(), GGME_DB_EMPTY_GROUPS_DB);
    }
    // The table is dropped behind the open store. "other" is unknown as well, yet the error below
    // is about the missing table, so that check comes first.
    f.exec(f.gaugesFile, "DROP TABLE gauges;");
    try
    {
        store.showGroup("other", false);
        ADD_FAILURE();
    }
    catch (GroupManagerException& e)
    {
        EXPECT_EQ(e.getCode(), GGME_DB_NOT_SUITABLE);
    }
    // Neither failed call may have created the group it was asked for.
    EXPECT_EQ(f.count(f.groupsFile, "SELECT COUNT(*) FROM groups;"), 0);
}

// Checks the conversion from screen to file alone: the page is filled by hand and showGroup is not
// called, so no scaling on loading mixes into the numbers.
TEST(GroupStore, PageSaveExampleAtRatioPointEight)
{
    StoreFixture f;
    f.makeGroupsFile();
    const long group = f.addGroup("page");
    const long gauge = f.addGauge(group, "Digital", "rpm", 0, 0, 10, 10);
    TestStore& store = f.open();
    // Overrides the ratio derived from the file name, so the sums below divide by 0.8.
    store.m_displayRefRatio = 0.8;
    FakeCarrier* page = static_cast<FakeCarrier*>(f.maker.NewPage(nullptr, nullptr, int(group), 0, "page"));
    page->SetFloating(false);
    // The page is scrolled by 300 pixels. Window positions count from the visible corner, so the
    // save has to add this offset before dividing.
    page->m_virtPosX = 300;
    page->m_virtPosY = 0;
    GaugeProperties record;
    record.m_id = int(gauge);
    record.m_x = 101;
    record.m_y = 50;
    record.m_width = 81;
    record.m_height = 40;
    record.m_groupName = "page";
    ASSERT_TRUE(page->AddGauge(record));
    // Entering the page under the group's name makes the group count as shown; without it
    // saveGroup would return false and write nothing.
    store.m_groupCarriers["page"] = new GaugeCarrierBaseArray;
    store.m_groupCarriers["page"]->Add(page);
    ASSERT_TRUE(store.saveGroup("page"));
    const auto row = f.row(gauge);
    // (101 + 300) / 0.8 = 501.25, rounded to 501.
    EXPECT_EQ(row.x, 501);
    // 50 / 0.8 = 62.5, rounded up to 63, so the save rounds instead of cutting off.
    EXPECT_EQ(row.y, 63);
    // 81 / 0.8 = 101.25, rounded to 101. The scroll offset does not enter into sizes.
    EXPECT_EQ(row.width, 101);
    EXPECT_EQ(row.height, 50);
}

// The save of a group is one transaction: when one row cannot be written, no other row may keep
// its new values.
TEST(GroupStore, FailingStatementRollsTheWholeSaveBack)
{
    StoreFixture f;
    f.makeGroupsFile();
    const long group = f.addGroup("g");
    const long first = f.addGauge(group, "Digital", "rpm", 10, 10, 50, 50);
    const long second = f.addGauge(group, "Digital", "map", 100, 10, 50, 50);
    // The trigger refuses updates of the second row only, so the first can already have been
    // written when the error comes. ABORT undoes just the failing statement and leaves the
    // transaction open, so the store has to roll back itself.
    f.exec(f.gaugesFile, wxString::Format("CREATE TRIGGER refuse BEFORE UPDATE ON gauges WHEN NEW.id=%ld "
                                          "BEGIN SELECT RAISE(ABORT, 'refused'); END;",
                                          second));
    TestStore& store = f.open();
    QDPreferences::SetValue("/gauges/gauge_groups_float_behav", 1L);
    ASSERT_EQ(store.showGroup("g", false), 1);
    FakeCarrier* page = f.maker.lastPage();
    ASSERT_TRUE(page);
    // Both items are moved, so both rows have something to write and an unchanged first row can
    // only come from the rollback.
    for (auto& entry : page->GetIDControlHash())
        entry.second->Move(entry.second->GetPosition() + wxPoint(7, 7));
    // The database error reaches the caller as an exception, unlike a group that is not shown,
    // which gives false.
    EXPECT_THROW(store.saveGroup("g"), wxSQLite3Exception);
    EXPECT_EQ(f.row(first).x, 10);
    EXPECT_EQ(f.row(second).x, 100);
    // The store still works after the failed save.
    f.exec(f.gaugesFile, "DROP TRIGGER refuse;");
    // Succeeds only if the failed save left no transaction open behind it.
    EXPECT_TRUE(store.saveGroup("g"));
}

// Shows and hides (which saves) a group ten times and checks that nothing moves on screen or in the file.
void cycleTenTimes(const char* gaugesName, long floatBehav, const char* type = "Digital")
{
    StoreFixture f(gaugesName);
    f.makeGroupsFile();
    const long group = f.addGroup("cycle");
    std::vector<long> ids;
    // Odd coordinates that do not divide evenly by the ratio; one row at the origin keeps the corner 0.
    // Needles are round: their rows are square.
    const bool needle = wxString(type) == "QuorGauge";
    // With a ratio of 1.25, x 101 becomes 126.25 and is shown at 126; saving gives 126 / 1.25 =
    // 100.8, which rounds back to 101. Cutting off instead would lose a pixel in each cycle.
    const int rows[][4] = {{0, 0, 101, needle ? 101 : 51},
                           {101, 53, 81, needle ? 81 : 43},
                           {333, 207, 77, needle ? 77 : 19},
                           {517, 401, 203, needle ? 203 : 99}};
    for (const auto& r : rows)
        ids.push_back(f.addGauge(group, type, "rpm", r[0], r[1], r[2], r[3]));
    TestStore& store = f.open();
    // Read when the group is shown, so it can be set after the store has been opened.
    QDPreferences::SetValue("/gauges/gauge_groups_float_behav", floatBehav);

    // The values after the first save are the reference, not the inserted ones, so the test asks
    // for stability from then on. A single rounding in the first cycle is allowed, a drift is not.
    std::vector<StoreFixture::Row> afterFirst;
    std::vector<wxRect> firstScreen;
    for (int cycle = 0; cycle < 10; ++cycle)
    {
        ASSERT_EQ(store.showGroup("cycle", false), 1);
        std::vector<wxRect> screen;
        // The maker also keeps the carriers of earlier cycles, so closed ones are passed over. For
        // a carrier with a single gauge the frame's rectangle is taken, because the gauge's own
        // position inside it says nothing about the screen.
        for (const auto& carrier : f.maker.carriers)
            if (!carrier->closed)
                for (auto& entry : carrier->GetIDControlHash())
                    screen.push_back(carrier->IsOnlyOneGauge() ? carrier->m_frame->GetRect()
                                                               : entry.second->GetRect());
        // The controls come from a hash in no fixed order, so the rectangles are sorted by x and
        // then y before two cycles are compared.
        std::sort(screen.begin(), screen.end(),
                  [](const wxRect& a, const wxRect& b) { return a.x != b.x ? a.x < b.x : a.y < b.y; });
        ASSERT_EQ(store.hideGroup("cycle", false), 1);
        if (cycle == 0)
        {
            firstScreen = screen;
            for (long id : ids)
                afterFirst.push_back(f.row(id));
        }
        else
            EXPECT_EQ(screen, firstScreen) << gaugesName << " cycle " << cycle;
    }
    // Compares the rows after ten saves with those after the first, which would also reveal a
    // change too small to show on screen.
    for (size_t i = 0; i < ids.size(); ++i)
    {
        const auto now = f.row(ids[i]);
        EXPECT_EQ(wxRect(now.x, now.y, now.width, now.height),
                  wxRect(afterFirst[i].x, afterFirst[i].y, afterFirst[i].width, afterFirst[i].height))
            << gaugesName << " row " << i;
    }
}

// The two file names give ratios of 1.25 and 0.8, so both enlarging and shrinking are covered,
// here with the gauges sharing a page.
TEST(GroupStore, TenShowSaveCyclesMoveNothingOnPages)
{
    cycleTenTimes("gauges-1024x768.db", 1);
    cycleTenTimes("gauges-1600x1200.db", 1);
}

TEST(GroupStore, TenShowSaveCyclesMoveNothingInFloatingFrames)
{
    // Setting 0 makes the group float, so each gauge has a frame of its own and the position is
    // carried by the frame.
    cycleTenTimes("gauges-1024x768.db", 0);
    cycleTenTimes("gauges-1600x1200.db", 0);
    // A floating needle keeps its size too: no save makes it wider.
    cycleTenTimes("gauges-1024x768.db", 0, "QuorGauge");
    cycleTenTimes("gauges-1600x1200.db", 0, "QuorGauge");
}

TEST(GroupStore, ShowScalesClampsAndFillsDefaults)
{
    StoreFixture f;
    f.makeGroupsFile();
    const long group = f.addGroup("s");
    // Turns off the use of the group's minimum corner, so the positions expected below are plain
    // products of the stored value and the ratio.
    f.exec(f.groupsFile, "UPDATE groups SET dont_use_mincorner=1;");
    // A height of 0 and an empty descriptor are the two gaps that showing has to fill.
    f.addGauge(group, "Digital", "rpm", 101, 0, 80, 0, "");
    // A MULTIGAUGE row for which no symbols are stored is skipped, which is why the page ends up
    // with two records out of three rows.
    f.addGauge(group, "Digital", "MULTIGAUGE", 0, 0, 80, 80);
    // Outside the display on both axes once scaled: 1100 * 1.25 = 1375 and -300 * 1.25 = -375. Its
    // size becomes 160 * 1.25 = 200.
    f.addGauge(group, "Digital", "tps", 1100, -300, 160, 160);
    TestStore& store = f.open();
    QDPreferences::SetValue("/gauges/gauge_groups_float_behav", 1L);
    ASSERT_EQ(store.showGroup("s", false), 1);
    FakeCarrier* page = f.maker.lastPage();
    ASSERT_EQ(page->records.size(), 2u);
    const GaugeProperties& first = page->records[0];
    EXPECT_EQ(first.m_x, 126); // 101 * 1.25 = 126.25
    EXPECT_EQ(first.m_width, 100);
    EXPECT_EQ(first.m_height, 100); // a height of 0 is shown square
    EXPECT_EQ(first.m_descName, "defaultdesc");
    const GaugeProperties& clamped = page->records[1];
    // The item is pulled back until its right edge meets the edge of the display, at x 1080, so it
    // stays visible in full.
    EXPECT_EQ(clamped.m_x, 1280 - 200); // 1375 is beyond the display
    EXPECT_EQ(clamped.m_y, 0);          // -375 is above the item's own height
    // The page is told once that it is complete, not once for each gauge.
    EXPECT_EQ(page->showCompletes, 1);
}

// Adds one gauge per case through the store and reads the new row back. Sizes and positions go
// through the ratio in reverse, from screen to file.
TEST(GroupStore, AddGaugeStoresTypeDefaultsInReferencePixels)
{
    StoreFixture f;
    f.makeGroupsFile();
    f.addGroup("add");
    TestStore& store = f.open();
    QDPreferences::SetValue("/gauges/gauge_groups_float_behav", 1L);
    ASSERT_EQ(store.showGroup("add", false), 1);

    struct Case
    {
        const char* type;
        const char* storedType;
        const char* symbol;
        const char* descriptor;
        int width, height;
        const char* described = nullptr; // a symbol the description gains before this gauge is added
    };
    // A differential gauge takes its default symbol only from a description that has it: bound to a value
    // that never comes it would wait for ever.
    const Case cases[] = {
        {"Flag", "Flag", "isRunning", "defaultdesc", 160, 40}, // 200 x 50 on screen, / 1.25
        {"Differ", "Differ", "", "1", 160, 40},
        {"Differ", "Differ", "lambda", "1", 160, 40, "lambda"},
        {"table", "table", "veTableTbl", "defaultdesc", 160, 160},
        {"Curve", "Curve", "AccelEnrichCurve2", "defaultdesc", 160, 160},
        {"ArcBar", "ArcBar", "rpm", "defaultdesc", 240, 80},
    };
    // Each at a free place of its own, one below the other: a new gauge asked for over another moves.
    int top = 10;
    for (const Case& c : cases)
    {
        // The symbol stays in the configuration for the cases after it, so the differential gauge
        // without a symbol has to come first.
        if (c.described)
        {
            auto* symbol = new Symbol;
            symbol->setBasic(c.described, "", false, 0, 0);
            f.config.addSymbol(symbol);
        }
        store.DoAddGauge("add", c.type, wxPoint(101, top));
        // The tallest default is 160 in the file, 200 on screen, so a step of 210 leaves a gap of
        // 10 and the requested position is kept.
        top += 210;
        // Ids grow with each insert, so the highest one belongs to the gauge just added.
        const long id = f.count(f.gaugesFile, "SELECT MAX(id) FROM gauges;");
        const auto row = f.row(id);
        EXPECT_EQ(row.type, c.storedType) << c.type;
        EXPECT_EQ(row.name, c.symbol) << c.type;
        EXPECT_EQ(row.descriptor, c.descriptor) << c.type;
        EXPECT_EQ(row.theme, ThemesHelper::m_defaultThemeName) << c.type;
        EXPECT_EQ(row.x, 81) << c.type; // 101 / 1.25 = 80.8
        EXPECT_EQ(row.width, c.width) << c.type;
        EXPECT_EQ(row.height, c.height) << c.type;
    }
    // All six cases landed on the one page of the group that is already shown; adding does not
    // open another.
    EXPECT_EQ(f.maker.lastPage()->records.size(), 6u);

    // A gauge with no group is ignored; a type no carrier can make leaves no row behind.
    const int before = f.count(f.gaugesFile, "SELECT COUNT(*) FROM gauges;");
    store.DoAddGauge("", "Digital", wxPoint(0, 0));
    // Makes the maker refuse Text gauges, which stands for a carrier that cannot be created.
    f.maker.failTypes.insert(GaugeType::Text);
    store.DoAddGauge("add", "Text", wxPoint(0, 0));
    EXPECT_EQ(f.count(f.gaugesFile, "SELECT COUNT(*) FROM gauges;"), before);
}

TEST(GroupStore, Table3dIsStoredAsTable)
{
    StoreFixture f;
    f.makeGroupsFile();
    f.addGroup("t");
    // Only the key matters here: the entry has no editor behind it, yet its name is picked as the
    // default for the new gauge.
    f.config.m_tableEditors["veTableMap"] = nullptr;
    TestStore& store = f.open();
    QDPreferences::SetValue("/gauges/gauge_groups_float_behav", 1L);
    ASSERT_EQ(store.showGroup("t", false), 1);
    // The type is turned into "table" on storing. What remains of the choice is the name: a plain
    // table gets veTableTbl, as in the test above, and this one the map's name veTableMap.
    store.DoAddGauge("t", "table3d", wxPoint(0, 0));
    const auto row = f.row(f.count(f.gaugesFile, "SELECT MAX(id) FROM gauges;"));
    EXPECT_EQ(row.type, "table");
    EXPECT_EQ(row.name, "veTableMap");
}

// The group name holds both kinds of quotes, so each lookup and update by name also proves that
// values are passed as data and not pasted into the statement.
TEST(GroupStore, SingleFieldUpdatesAndRemoval)
{
    StoreFixture f;
    f.makeGroupsFile();
    const long group = f.addGroup("O'Brien \"quoted\"");
    f.exec(f.groupsFile, "UPDATE groups SET theme='dark';");
    const long gauge = f.addGauge(group, "Digital", "rpm", 0, 0, 10, 10);
    TestStore& store = f.open();
    // The same theme as the group's is stored as an empty text, so the gauge goes on following the
    // group. A different one, as in the next step, is stored by name.
    store.SaveTheme(int(gauge), "dark");
    EXPECT_EQ(f.row(gauge).theme, "");
    store.SaveTheme(int(gauge), "light");
    EXPECT_EQ(f.row(gauge).theme, "light");
    store.SaveDesc(int(gauge), "it's");
    // Has to come back letter for letter: the quote and the statement after it are only text to
    // the database.
    EXPECT_TRUE(store.SaveSymbol(int(gauge), "map'; DROP TABLE gauges; --"));
    EXPECT_EQ(f.row(gauge).descriptor, "it's");
    EXPECT_EQ(f.row(gauge).name, "map'; DROP TABLE gauges; --");
    EXPECT_EQ(store.GetGroupInfo("name", wxVariant("O'Brien \"quoted\"")).GetId(), group);

    store.setStickGroup("O'Brien \"quoted\"", true);
    EXPECT_TRUE(store.isStickedGroup("O'Brien \"quoted\""));
    // An unknown group is reported as not sticked and does not throw.
    EXPECT_FALSE(store.isStickedGroup("nobody"));

    // Removing a gauge of a group that is not shown deletes the row and touches no window.
    GaugeProperties record;
    // The id and the group name are enough for the removal; the other fields keep their defaults.
    record.m_id = int(gauge);
    record.m_groupName = "O'Brien \"quoted\"";
    store.DoRemoveGauge(record);
    EXPECT_FALSE(f.row(gauge).found);
}

// The column name becomes part of the statement and cannot be bound like a value, so it has to be
// checked against the known columns first.
TEST(GroupStore, GroupDataByFieldChecksTheColumn)
{
    StoreFixture f;
    f.makeGroupsFile();
    const long a = f.addGroup("A");
    const long b = f.addGroup("B");
    f.addGauge(a, "Digital", "rpm", 1, 2, 3, 4);
    f.addGauge(a, "Text", "map", 1, 2, 3, 4);
    f.addGauge(b, "Text", "tps", 1, 2, 3, 4);
    TestStore& store = f.open();
    wxVariantHashArrayHash result;
    // The result is keyed by group name, each entry holding one row per gauge. Only A matches,
    // with its two gauges, and B gets no entry.
    ASSERT_TRUE(store.GetGroupDataByField(result, "groups.name", wxVariant("A")));
    ASSERT_EQ(result.size(), 1u);
    ASSERT_EQ(result["A"].GetCount(), 2u);
    EXPECT_EQ(result["A"][0].find("groups_id")->second.GetLong(), a);
    EXPECT_EQ(result["A"][0].find("name")->second.GetString(),
              "A"); // the group's column comes later and wins

    LogCapture log;
    // An unknown column, a text with a second statement, an unknown column of a known table, and
    // an unknown table: each is refused with false and an untouched result.
    for (const char* column : {"nosuch", "x; DROP TABLE gauges", "groups.x", "other.name"})
    {
        wxVariantHashArrayHash none;
        EXPECT_FALSE(store.GetGroupDataByField(none, column, wxVariant(1L))) << column;
        EXPECT_TRUE(none.empty());
    }
    // One line for each of the four refused columns.
    EXPECT_EQ(log.count("wrong query:"), 4);
    // The table still exists with its three rows, so no part of the rejected texts was run.
    EXPECT_EQ(f.count(f.gaugesFile, "SELECT COUNT(*) FROM gauges;"), 3);
}

// The lookup goes from the group's own row to the row with id -1 and then to empty settings.
TEST(GroupStore, BackgroundsFallBackToTheDefaultRow)
{
    StoreFixture f;
    f.makeGroupsFile();
    TestStore& store = f.open();
    // Neither a row for group 3 nor a default row exists yet, so the result is empty settings
    // rather than an exception.
    EXPECT_TRUE(store.GetBackgroundSettings(3).m_fileName.empty());

    BackgroundImageSettings fallback("/img/default.png", 2, 0);
    ASSERT_TRUE(store.SaveBackgroundSettings(fallback, -1));
    BackgroundImageSettings own("/img/own.png", 1, 0x100);
    // Turned off on purpose: the value differs from the column default, so the check can tell an
    // insert from an update.
    own.m_enabled = false;
    own.m_color = *wxRED;
    ASSERT_TRUE(store.SaveBackgroundSettings(own, 3));
    // The first save of a group inserts: enabled takes its column default.
    EXPECT_EQ(f.count(f.groupsFile, "SELECT enabled FROM backgrounds WHERE group_id=3;"), 1);
    EXPECT_EQ(store.GetBackgroundSettings(3).m_fileName, "/img/own.png");
    EXPECT_EQ(store.GetBackgroundSettings(-1).m_fileName, "/img/default.png");
    // Group 4 has no row of its own and gets the default one, while group 3 keeps its own.
    EXPECT_EQ(store.GetBackgroundSettings(4).m_fileName, "/img/default.png");
    // The row exists now, so this save updates it and the enabled flag is written as 0.
    ASSERT_TRUE(store.SaveBackgroundSettings(own, 3));
    EXPECT_EQ(f.count(f.groupsFile, "SELECT enabled FROM backgrounds WHERE group_id=3;"), 0);
    // A colour with a known name is stored by that name; one without, such as the next, is stored
    // as an rgb text.
    EXPECT_EQ(f.count(f.groupsFile, "SELECT COUNT(*) FROM backgrounds WHERE color='red';"), 1);
    own.m_color = wxColour(1, 2, 3);
    ASSERT_TRUE(store.SaveBackgroundSettings(own, 3));
    EXPECT_EQ(f.count(f.groupsFile, "SELECT COUNT(*) FROM backgrounds WHERE color='rgb(1, 2, 3)';"), 1);
    // With its own row gone, group 3 falls back to the default again at the next read, so the
    // settings are not held from earlier calls.
    f.exec(f.groupsFile, "DELETE FROM backgrounds WHERE group_id=3;");
    EXPECT_EQ(store.GetBackgroundSettings(3).m_fileName, "/img/default.png");
}

} // namespace
