// The descriptor database on real SQLite files: loading (order, kinds, index, refused files), saving
// and adding with their ranges, coloured-range operations, lists, symbol registration and field queries.
#include "DescriptorStoreSupport.h"

#include "data/symbols/Symbol.h"
#include "parsers/MTConfigData.h"

#include <gtest/gtest.h>

using namespace descstest;

namespace {

// Each test starts with a freshly filled descriptor file that the store has loaded, so tests may
// change rows freely.
class DescriptorDatabase : public ::testing::Test, public StoreFixture
{
protected:
    // The rows are chosen for their edge cases: B has no upper bound and a unit that looks like a
    // number, the ranges of descriptor 1 are inserted with the higher one first, and the symbol
    // orphan names group 9, which does not exist. A failed ASSERT here makes the test framework
    // skip the test body.
    void SetUp() override
    {
        Execute(
            descFile,
            {"insert into symbolgroups values (1, 'Engine'), (2, 'Fuel')",
             "insert into descriptors (id, name, type, numformat, Lo, Hi, MajorDiv, unit) values "
             "(1, 'rpmGauge', 'RPM', '%.0f', 0, 8000, 8, 'rpm'), (2, 'B', 'MAP', '%.1f', 5.0, NULL, 5, '5'), "
             "(3, 'a', 'LAMBDA', '%.2f', 0.5, 1.5, 10, '')",
             "insert into colored_areas (id, min, max, colorname, desc_id) values (10, 6000, 8000, 'red', "
             "1), "
             "(11, 0, 500, 'blue', 1), (12, 0.85, 0.95, 'green', 3)",
             "insert into symbols values (1, 'rpm', 'RPM', 'Engine speed', 1), (2, 'map', 'MAP', 'Pressure', "
             "1), "
             "(3, 'lambda', 'LAMBDA', 'Lambda', 2), (4, 'orphan', 'RPM', 'No group', 9)"});
        ASSERT_TRUE(store->LoadDescriptors(descFile));
    }
    // Gives nullptr for an unknown name. The pointer belongs to the loaded set, so look it up
    // again after a successful LoadDescriptors.
    QUORGaugeDesc* Find(const wxString& name)
    {
        for (QUORGaugeDesc* desc : store->m_gaugeDescs)
            if (desc->GetName() == name)
                return desc;
        return nullptr;
    }
};

TEST_F(DescriptorDatabase, LoadsByNameWithRangesAndIndex)
{
    ASSERT_EQ(store->m_gaugeDescs.GetCount(), 3u);
    // The order is by character code, with capitals first: B comes before a, and neither ids nor a
    // case-blind comparison would give this sequence.
    EXPECT_EQ(store->m_gaugeDescs[0]->GetName(), "B");
    EXPECT_EQ(store->m_gaugeDescs[1]->GetName(), "a");
    EXPECT_EQ(store->m_gaugeDescs[2]->GetName(), "rpmGauge");

    QUORGaugeDesc* b = Find("B");
    EXPECT_DOUBLE_EQ(b->GetMaxValue(), 1000.0); // NULL keeps the default
    EXPECT_EQ(b->find("Lo")->second.GetType(), "double");
    EXPECT_EQ(b->find("MajorDiv")->second.GetType(), "long");
    // The unit '5' must stay a string. The kind follows the column and not the look of the value,
    // otherwise a later save could write it back as a number.
    EXPECT_EQ(b->find("unit")->second.GetType(), "string");
    // Looked up with find, because operator[] on the map would create the entry it is asked about.
    EXPECT_EQ(b->find("TickTextRadius"), b->end());

    QUORGaugeDesc* rpm = Find("rpmGauge");
    ASSERT_EQ(rpm->m_coloredAreas.GetCount(), 2u);
    // Ranges come sorted by their lower bound, so blue at 0 precedes red at 6000 although red has
    // the smaller id.
    EXPECT_EQ(rpm->m_coloredAreas[0].m_colorName, "blue");
    EXPECT_EQ(rpm->m_coloredAreas[1].m_id, 10);

    EXPECT_EQ(store->GetGaugeSymbolType("rpm"), "RPM");
    EXPECT_EQ(store->GetGaugeSymbolTitle("lambda"), "Lambda");
    EXPECT_EQ(store->m_symbolDescs["lambda"]->m_group, "Fuel");
    // A symbol whose group is missing is left out of the loaded set.
    EXPECT_EQ(store->m_symbolDescs.count("orphan"), 0u);
    EXPECT_EQ(store->GetGaugeSymbolType("nothing"), "");

    // The ranges are found through an index over their descriptor's id, made on the first load.
    wxSQLite3Database db;
    db.Open(descFile);
    EXPECT_EQ(db.ExecuteScalar("select count(*) from sqlite_master where type = 'index' and "
                               "tbl_name = 'colored_areas' and sql like '%desc_id%';"),
              1);
    wxSQLite3ResultSet plan =
        db.ExecuteQuery("explain query plan select * from colored_areas where desc_id=1;");
    // Column 3 of a query plan row is its readable detail, which names the index when SQLite uses
    // one for the search.
    ASSERT_TRUE(plan.NextRow());
    EXPECT_NE(plan.GetAsString(3).Find("colored_areas_desc_id"), wxNOT_FOUND) << plan.GetAsString(3);
}

TEST_F(DescriptorDatabase, RefusedFileKeepsWhatLiveGaugesUse)
{
    // Kept to compare addresses later: the same object must survive, not just an equal one,
    // because gauges may still point to it.
    QUORGaugeDesc* before = store->m_gaugeDescs[0];
    // The extension check is case-sensitive, and a bare extension without a name is refused as
    // well. Each refusal reports exactly one message, which is why the log is emptied on each
    // pass.
    for (const char* name : {"k7.sqlite", "k7.DB", "", ".db"})
    {
        log.shown.clear();
        EXPECT_FALSE(store->LoadDescriptors(dir.file(name))) << name;
        ASSERT_EQ(log.shown.size(), 1u) << name;
    }
    ASSERT_EQ(store->m_gaugeDescs.GetCount(), 3u);
    EXPECT_EQ(store->m_gaugeDescs[0], before);
    EXPECT_EQ(store->m_gaugeDescs[0]->GetName(), "B");
    EXPECT_TRUE(store->IsDescDbOpen());

    // An accepted file without tables is created, and the store then holds nothing.
    const wxString fresh = dir.file("fresh.s3db");
    EXPECT_TRUE(store->LoadDescriptors(fresh));
    EXPECT_TRUE(wxFileExists(fresh));
    EXPECT_EQ(store->m_gaugeDescs.GetCount(), 0u);
    EXPECT_TRUE(store->m_symbolDescs.empty());
}

TEST_F(DescriptorDatabase, SaveKeepsBoundsAndWritesOnlyColumns)
{
    QUORGaugeDesc* lambda = Find("a");
    ASSERT_EQ(lambda->m_coloredAreas.GetCount(), 1u);
    lambda->SetMaxValue(1.75);
    lambda->m_coloredAreas[0].m_min = 0.86;
    lambda->GetTitleAngle();
    (*lambda)["EditorOnlyKey"] = 3L;
    EXPECT_TRUE(store->SaveGaugeDescriptor(lambda));

    ASSERT_TRUE(store->LoadDescriptors(descFile));
    // Looked up anew because the reload fills the descriptor array again.
    lambda = Find("a");
    EXPECT_DOUBLE_EQ(lambda->GetMaxValue(), 1.75);
    ASSERT_EQ(lambda->m_coloredAreas.GetCount(), 1u);
    EXPECT_DOUBLE_EQ(lambda->m_coloredAreas[0].m_min, 0.86);
    EXPECT_DOUBLE_EQ(lambda->m_coloredAreas[0].m_max, 0.95);

    // A failing write says so and leaves the rows as they were.
    Execute(descFile,
            {"create trigger refuse before update on colored_areas begin select raise(abort, 'no'); end"});
    lambda->SetMaxValue(9);
    lambda->m_coloredAreas[0].m_min = 0.1;
    EXPECT_FALSE(store->SaveGaugeDescriptor(lambda));
    EXPECT_NE(store->m_lastErrorCode, 0);
    // Asks the database, since the object in memory already holds the new value 9.
    EXPECT_DOUBLE_EQ(store->GetGaugeDescFieldBySymbolName("lambda", "Hi").GetDouble(), 1.75);
}

TEST_F(DescriptorDatabase, AddRefusesDuplicatesAndStoresRanges)
{
    auto* dup = new QUORGaugeDesc;
    dup->SetName("rpmGauge");
    EXPECT_FALSE(store->AddGaugeDescriptor(dup));
    EXPECT_EQ(boxes.size(), 1u);
    ASSERT_FALSE(log.shown.empty());
    EXPECT_NE(log.shown.back().m_html.Find("rpmGauge"), wxNOT_FOUND);
    // A refused descriptor stays with the caller, who must delete it. The accepted one below is
    // held by the store, which appends that same pointer to its list, so it is not deleted here.
    delete dup;

    auto* desc = new QUORGaugeDesc;
    desc->SetName("boost");
    desc->SetType("MAP");
    // The id -1 stands for a range that has no row yet. Adding the descriptor writes the
    // database's id back into the object, above 12, the highest id in the fixture.
    desc->m_coloredAreas.Add(ColoredArea(-1, 1500.4, 2000, "red"));
    ASSERT_TRUE(store->AddGaugeDescriptor(desc));
    const long id = desc->GetLong("id");
    EXPECT_GT(id, 3);
    EXPECT_GT(desc->m_coloredAreas[0].m_id, 12);
    EXPECT_EQ(store->m_gaugeDescs.Last(), desc);

    ColoredAreaRefArray areas;
    EXPECT_TRUE(store->GetColoredAreaByAnyField("name", wxString("boost"), areas));
    ASSERT_EQ(areas.GetCount(), 1u);
    // The fraction has to survive storage, so bounds must not pass through an integer on the way.
    EXPECT_DOUBLE_EQ(areas[0].m_min, 1500.4);
}

TEST_F(DescriptorDatabase, ColoredAreaOperations)
{
    ColoredArea area(-1, 1, 2, "amber");
    // On an open store an operation code it does not handle gives -2, and 0 means success. Code
    // 5118 adds the range to the given descriptor and fills in its id; 5038 removes it again, with
    // -1 as the descriptor.
    EXPECT_EQ(store->ManageColoredArea(5000, &area, 1), -2);
    EXPECT_EQ(store->ManageColoredArea(5118, &area, 1), 0);
    EXPECT_GT(area.m_id, 12);
    ColoredAreaRefArray areas;
    ASSERT_TRUE(store->GetColoredAreasBySymbolName("rpm", areas));
    ASSERT_EQ(areas.GetCount(), 3u);
    EXPECT_EQ(areas[1].m_colorName, "amber"); // ordered by min: 0, 1, 6000
    EXPECT_EQ(store->ManageColoredArea(5038, &area, -1), 0);
    // The array still holds the three ranges of the first query, and the two that remain after the
    // removal are added to them: 3 + 2 = 5. Callers that want a fresh list must clear it first.
    ASSERT_TRUE(store->GetColoredAreasBySymbolName("rpm", areas)); // appends
    EXPECT_EQ(areas.GetCount(), 5u);

    // A store that has loaded no file answers 0 even to the code refused above, so here 0 does not
    // show that anything was stored. The query does report the closed state, with false.
    GaugeDescManagerSQL closed(nullptr);
    EXPECT_EQ(closed.ManageColoredArea(5000, &area, 1), 0);
    EXPECT_FALSE(closed.GetColoredAreasBySymbolName("rpm", areas));
}

TEST_F(DescriptorDatabase, ListsAndRegistration)
{
    wxArrayString types;
    // An entry already in the list keeps its place and is not added twice, although the database
    // now has the same type. The remaining types follow in sorted order.
    types.Add("Temp");
    Execute(descFile, {"insert into symbols values (5, 'clt', 'Temp', 'Coolant', 1)"});
    store->GetTypeList(types);
    const wxString expected[] = {"Temp", "LAMBDA", "MAP", "RPM"};
    ASSERT_EQ(types.GetCount(), 4u);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(types[i], expected[i]);

    wxArrayString groups;
    store->GetSymbolGroupList(groups);
    ASSERT_EQ(groups.GetCount(), 2u);
    EXPECT_EQ(groups[0], "Engine");

    EXPECT_FALSE(store->AddSymbolDesc("rpm", "RPM", "again", "Engine"));
    // 19 is SQLite's constraint error, raised here by the symbol name that is already taken.
    EXPECT_EQ(store->m_lastErrorCode, 19);
    EXPECT_FALSE(store->AddSymbolDesc("egt", "EGT", "Exhaust", "No such group"));
    // The refusal for an unknown group must leave no symbol row behind.
    EXPECT_EQ(store->GetSymbolFieldBySymbolName("egt", "title").IsNull(), true);

    EXPECT_TRUE(store->AddSymbolDesc("egt", "EGT", "Exhaust", "Engine"));
    // A successful call resets the error code, so the 19 from before does not linger.
    EXPECT_EQ(store->m_lastErrorCode, 0);
    EXPECT_EQ(store->GetSymbolFieldBySymbolName("egt", "title").GetString(), "Exhaust");
    EXPECT_EQ(store->GetGaugeDescFieldBySymbolName("egt", "name").IsNull(), true); // ambiguous column
    EXPECT_NE(store->m_lastErrorCode, 0);
    // Both joined tables have a name column, so the table must be given. The new descriptor's name
    // is put together from symbol, type and "Gauge".
    EXPECT_EQ(store->GetGaugeDescFieldBySymbolName("egt", "descriptors.name").GetString(), "egtEGTGauge");
    EXPECT_EQ(store->GetGaugeDescFieldBySymbolName("egt", "Hi").GetDouble(), 1000.0);
    EXPECT_EQ(store->GetGaugeDescFieldBySymbolName("egt", "MajorDiv").GetLong(), 10);

    // A null value has two meanings: with error code 0 there is no such row, while a nonzero code,
    // as for the ambiguous column above, means that the query failed. Check m_lastErrorCode to
    // tell them apart.
    EXPECT_TRUE(store->GetGaugeDescFieldBySymbolName("nothing", "Lo").IsNull());
    EXPECT_EQ(store->m_lastErrorCode, 0);
    EXPECT_EQ(store->GetGaugeDescFieldByAnyField("numformat", wxString("%.1f"), "unit").GetString(), "5");
}

// A descriptor made new for a symbol starts with the digits the description gives it: the format of its
// data-log column when that writes a real number, whole numbers for an integer column, otherwise the
// symbol's own digits. A type that has a descriptor keeps it as it is.
TEST_F(DescriptorDatabase, ANewDescriptorTakesTheDescriptionsDigits)
{
    // Declared before the store that receives its address, so it is destroyed after that store.
    MTConfigData description;
    auto channel = [&description](const char* name, int digits) {
        auto* s = new Symbol;
        s->setBasic(name, "", false, 0, 0);
        s->m_digits = digits;
        description.getSymbolMgr().addSymbol(s);
    };
    channel("wideband", 0);
    channel("afr", 2);
    channel("veCurr", 1);
    channel("odd", 2);
    channel("label", 4);
    channel("plain", 0);
    description.addDataLogEntry("wideband", "Lambda", "float", "%.3f");
    description.addDataLogEntry("veCurr", "VE", "int", "%d");
    description.addDataLogEntry("odd", "Odd", "float", "%s");
    description.addDataLogEntry("label", "Label", "float", "%5.2e bar");
    // A second store on the fixture's file, this time with a description to take digits from; the
    // fixture's own store stays open beside it.
    GaugeDescManagerSQL described(&description);
    ASSERT_TRUE(described.LoadDescriptors(descFile));
    struct Row
    {
        const char* symbol;
        const char* type;
        const char* format;
    };
    // Where the two sources disagree the column wins: veCurr has one digit of its own but an
    // integer column, giving "%.0f", and label keeps its column format whole, trailing text
    // included, despite its four digits. The format "%s" does not write a real number, so odd
    // falls back to its two digits. A symbol the description does not know gets none.
    const Row rows[] = {
        {"wideband", "WIDEBAND", "%.3f"}, {"veCurr", "VE", "%.0f"},        {"afr", "AFR", "%.2f"},
        {"odd", "ODD", "%.2f"},           {"label", "LABEL", "%5.2e bar"}, {"plain", "PLAIN", "%.0f"},
        {"nowhere", "NOWHERE", "%.0f"},   {"afr2", "LAMBDA", "%.2f"}, // the fixture's own LAMBDA descriptor
    };
    // Descriptors are shared by type, so each row but the last uses a type of its own to force a
    // new one. The last row reuses LAMBDA and must find the format already stored there.
    for (const Row& row : rows)
    {
        ASSERT_TRUE(described.AddSymbolDesc(row.symbol, row.type, row.symbol, "Engine")) << row.symbol;
        EXPECT_EQ(described.GetGaugeDescFieldBySymbolName(row.symbol, "numformat").GetString(), row.format)
            << row.symbol;
    }
}

} // namespace
