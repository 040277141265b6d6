// The descriptor hub: the editor layout file, gauge type lists, listings filtered by the ECU
// description, Init's stores and the registry lookup.
#include "DescriptorStoreSupport.h"

#include "common/QuorContext.h"
#include "parsers/MTConfigData.h"

#include <gtest/gtest.h>
#include <wx/filename.h>

using namespace descstest;

namespace {

// New ids are appended to the caller's list, so 99 stays at index 0. Digital adds 1 and GraphHWA
// adds 50, while the empty pieces and the unknown name Bogus add nothing, which makes 3.
TEST(DescriptorManager, GaugeTypeLists)
{
    IntArray types;
    types.Add(99);
    GaugeDescManagerSQL::GetGaugeTypesFromStr("Digital;;Bogus;GraphHWA;", types, ";");
    ASSERT_EQ(types.GetCount(), 3u);
    EXPECT_EQ(types[1], 1);
    EXPECT_EQ(types[2], 50);
    IntArray none;
    GaugeDescManagerSQL::GetGaugeTypesFromStr("", none, ";");
    EXPECT_TRUE(none.IsEmpty());
}

TEST(DescriptorManager, EditorLayoutRows)
{
    StoreFixture f;
    // A row's own valid attribute replaces the list of its page. Lo has none and inherits
    // "Digital;;Bogus", which leaves id 1; Hi has an empty one and accepts no type at all. The
    // elements Other and Skipped yield no rows, so three remain.
    f.store->LoadGDDsFromString(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><GDDs>"
        "<Page name=\"Scale\" valid=\"Digital;;Bogus\">"
        "<DescriptorItem name=\"Lo\" title=\"Low\" min=\"12abc\" max=\"100\" factor=\"x\"/>"
        "<DescriptorItem name=\"Hi\" valid=\"\" type=\"numeric\"/>"
        "<Other name=\"skipped\"/></Page>"
        "<Page><DescriptorItem name=\"unit\" type=\"string\" valid=\"QuorGauge;ArcBar\"/></Page>"
        "<Skipped><DescriptorItem name=\"no\"/></Skipped></GDDs>");
    ASSERT_EQ(f.store->m_gdds.size(), 3u);
    const GDDesc& lo = f.store->m_gdds[0];
    EXPECT_EQ(lo.m_page, "Scale");
    EXPECT_EQ(lo.m_title, "Low");
    EXPECT_EQ(lo.m_type, "slider");
    // Leading digits are enough here: "12abc" reads as 12. An unreadable factor becomes 0, while
    // Hi, which has no factor attribute, gets 1.
    EXPECT_EQ(lo.m_min, 12);
    EXPECT_EQ(lo.m_max, 100);
    EXPECT_EQ(lo.m_factor, 0);
    ASSERT_EQ(lo.m_validTypes.GetCount(), 1u);
    EXPECT_EQ(lo.m_validTypes[0], 1);
    EXPECT_TRUE(f.store->m_gdds[1].m_validTypes.IsEmpty());
    EXPECT_EQ(f.store->m_gdds[1].m_factor, 1);
    EXPECT_EQ(f.store->m_gdds[2].m_page, "");
    EXPECT_EQ(f.store->m_gdds[2].m_validTypes.GetCount(), 2u);

    // Empty text, broken XML and a wrong root element are each refused without touching the three
    // rows already read. The last text is well formed, so its root name alone rules it out.
    for (const char* bad : {"", "<GDDs><Page>", "<Other><Page><DescriptorItem name=\"a\"/></Page></Other>"})
    {
        f.store->LoadGDDsFromString(bad);
        EXPECT_EQ(f.store->m_gdds.size(), 3u) << bad;
    }
}

TEST(DescriptorManager, InitReadsLayoutFileAndMakesStores)
{
    StoreFixture f;
    f.dir.write("GDDesc.xml", "<GDDs><Page name=\"P\"><DescriptorItem name=\"Lo\"/></Page></GDDs>");
    f.store->Init();
    EXPECT_EQ(f.store->m_gdds.size(), 1u);
    ASSERT_NE(f.store->m_diffGaugeDescMgr, nullptr);
    ASSERT_NE(f.store->m_colsGaugeDescMgr, nullptr);
    EXPECT_EQ(f.store->m_diffGaugeDescMgr->GetProfile(1)->m_symbols[0]["symbol_name"].GetString(),
              "lambdatarget");
    EXPECT_EQ(f.store->m_colsGaugeDescMgr->GetProfile(1)->m_symbols[0]["symbol_name"].GetString(), "rpm");
    EXPECT_TRUE(wxFileExists(f.dir.file("GaugesSettings.db")));
    EXPECT_EQ(f.store->GetType(), "SQL");
}

TEST(DescriptorManager, ListingsFollowTheDescription)
{
    StoreFixture f;
    MTConfigData config;
    for (const char* name : {"rpm", "Boost", "afr"})
    {
        Symbol* symbol = new Symbol();
        symbol->setExpr(name, "1");
        config.addSymbol(symbol);
    }
    // The fixture's store was made without an ECU description, so it is replaced before anything
    // is loaded.
    f.store = std::make_unique<GaugeDescManagerSQL>(&config);
    // The two groups differ only in case. Symbols 1 to 3 belong to Engine and are in the
    // description; symbol 4 belongs to engine and is not.
    Execute(f.descFile,
            {"insert into symbolgroups values (1, 'Engine'), (2, 'engine')",
             "insert into symbols values (1, 'rpm', 'RPM', 'rpm', 1), (2, 'Boost', 'MAP', 'Boost', 1), "
             "(3, 'afr', 'AFR', 'afr', 1), (4, 'gone', 'X', 'Gone', 2)"});
    ASSERT_TRUE(f.store->LoadDescriptors(f.descFile));

    SymbolGaugeDescArray all;
    f.store->GetSymbolDescs(all);
    ASSERT_EQ(all.GetCount(), 3u);
    // The order ignores case; by character code Boost would come before afr.
    EXPECT_EQ(all[0].m_title, "afr");
    EXPECT_EQ(all[1].m_title, "Boost");
    EXPECT_EQ(all[2].m_title, "rpm");
    // A second call appends to the array, 3 + 3, so a caller that wants a fresh listing must pass
    // an empty one.
    f.store->GetSymbolDescs(all);
    EXPECT_EQ(all.GetCount(), 6u);

    SymbolGaugeDescArray lower;
    // Group names are matched by exact case, otherwise Engine's three symbols would come back
    // here.
    f.store->GetSymbolDescs("engine", lower);
    EXPECT_TRUE(lower.IsEmpty());
    wxSortedArrayString groups;
    f.store->GetSymbolGroupListM(groups);
    ASSERT_EQ(groups.GetCount(), 1u);
    EXPECT_EQ(groups[0], "Engine");
    SymbolGaugeDescArrayHash grouped;
    f.store->GetGrouppedSymbolDescs(grouped);
    EXPECT_EQ(grouped["Engine"].GetCount(), 3u);
    // The title lookup is not filtered: it still answers for the symbol that the listings leave
    // out.
    EXPECT_EQ(f.store->GetGaugeSymbolTitle("gone"), "Gone");

    QuorContextHelper::Init();
    QuorContextHelper::setObject(f.store.get());
    EXPECT_EQ(GaugeDescHelper::GetGDMgr(), f.store.get());
    // The fixture keeps ownership of the store, so its entry is taken out of the registry while
    // the store is still alive. The lookup then gives null.
    QuorContextHelper::getContext()->removeObject("GaugeDescManager");
    EXPECT_EQ(GaugeDescHelper::GetGDMgr(), nullptr);
}

} // namespace

#include "config/ConfigHelper2.h"

namespace {

TEST(DescriptorManager, DeviceLoadOpensEveryStore)
{
    StoreFixture f;
    ConfigHelper2::Scope settings;
    ConfigHelper2::init();
    ConfigBase* config = ConfigHelper2::getConfig(0);
    config->write("/devices/k7/descriptorFile", wxString("k7.db"));
    config->write("/devices/k7/diffGaugeFile", wxString("diff.db"));
    config->write("/devices/k7/colsGaugeFile", wxString("cols.db"));
    Execute(f.descFile, {"insert into descriptors (name, type) values ('rpmGauge', 'RPM')"});
    f.store->Init();
    f.store->LoadDescriptors(1);
    EXPECT_EQ(f.store->m_gaugeDescs.GetCount(), 1u);
    EXPECT_EQ(f.store->m_diffGaugeDescMgr->m_fileName, f.dir.file("diff.db"));
    EXPECT_EQ(f.store->m_colsGaugeDescMgr->m_fileName, f.dir.file("cols.db"));

    // Without a descriptor file setting the folder itself is refused and the loaded descriptors stay.
    config->write("/devices/k7/descriptorFile", wxString());
    f.store->LoadDescriptors(1);
    EXPECT_EQ(f.store->m_gaugeDescs.GetCount(), 1u);
}

} // namespace

namespace {

TEST(DescriptorManager, ShippedLayoutReads)
{
    StoreFixture f;
    wxFileName shipped(QUOR_TEST_DATA_DIR "/../../../resources/config/GDDesc.xml");
    shipped.Normalize(wxPATH_NORM_DOTS);
    f.store->LoadGDDs(shipped.GetFullPath());
    // A lower bound lets the layout gain rows without breaking the test, and it keeps the loop
    // below from passing on an empty list.
    ASSERT_GT(f.store->m_gdds.size(), 20u);
    for (const GDDesc& row : f.store->m_gdds)
        EXPECT_FALSE(row.m_name.empty());
}

} // namespace
