// Gauge and gauge-group records: defaults, independent copies and the typed reads of a group row.
#include "descriptors/GaugeRecords.h"

#include <gtest/gtest.h>

namespace {

// Checks that gauge and group records start from known defaults, copy by value and convert what a
// row holds. The property bags are filled directly by key and then read through typed getters,
// which must cope with absent keys and with numbers stored where a flag or a text is asked for.
TEST(GaugeRecords, GaugePropertiesDefaultsAndDeepCopies)
{
    GaugeProperties record;
    EXPECT_EQ(record.m_symbolName, "rpm");
    for (int value : {record.m_id, record.m_winId, record.m_x, record.m_y, record.m_width, record.m_height,
                      record.m_type})
        EXPECT_EQ(value, -1);
    EXPECT_TRUE(record.m_properties.empty());

    record.m_properties["showBorder"] = false;
    GaugeProperties copy(record);
    copy.m_properties["showBorder"] = true;
    EXPECT_FALSE(record.m_properties["showBorder"].GetBool());

    GaugePropertiesArray array;
    // Adds three separate copies, so marking the first and last and removing the middle one must
    // leave 1 and 3, with record itself still at -1.
    array.Add(record, 3);
    array[0].m_x = 1;
    array[2].m_x = 3;
    array.RemoveAt(1);
    ASSERT_EQ(array.GetCount(), 2u);
    EXPECT_EQ(array[0].m_x, 1);
    EXPECT_EQ(array[1].m_x, 3);
    EXPECT_EQ(record.m_x, -1);
}

TEST(GaugeRecords, GroupGettersDefaultWithoutAddingKeys)
{
    GaugeGroupDesc empty;
    EXPECT_EQ(empty.GetId(), -1);
    EXPECT_EQ(empty.GetName(), "");
    EXPECT_FALSE(empty.IsFloated());
    EXPECT_EQ(empty.GetFocusedGauge(), -1);
    EXPECT_EQ(empty.GetProperty("hotkey", wxString("F1")).GetString(), "F1");
    // Reading through the bag's operator[] would have inserted each missing key; the getters must
    // not.
    EXPECT_TRUE(empty.m_properties.empty());

    GaugeGroupDesc group(4, "Engine");
    group.m_properties["sticked"] = 1L;
    group.m_properties["floated"] = 0L;
    group.m_properties["short_name"] = 12L;
    EXPECT_EQ(group.GetId(), 4);
    EXPECT_EQ(group.GetName(), "Engine");
    EXPECT_TRUE(group.IsSticked());
    EXPECT_FALSE(group.IsFloated());
    EXPECT_EQ(group.GetShortName(), "12");
}

TEST(GaugeRecords, StartupFlagsInOrder)
{
    struct Case
    {
        long always, online, offline;
        ShowOnStartupFlags expected;
    };
    // The first flag set wins in the order always, online, offline: 1,1,0 gives ALWAYS and 0,1,1
    // gives ONLINE.
    const Case cases[] = {{1, 1, 0, SHOW_ON_STARTUP_ALWAYS},
                          {0, 1, 1, SHOW_ON_STARTUP_ONLINE},
                          {0, 0, 1, SHOW_ON_STARTUP_OFFLINE_CFG},
                          {0, 0, 0, SHOW_ON_STARTUP_NONE}};
    for (const auto& c : cases)
    {
        GaugeGroupDesc group;
        group.m_properties["show_on_startup"] = c.always;
        group.m_properties["show_on_startup_online"] = c.online;
        group.m_properties["show_on_startup_offline_cfg"] = c.offline;
        EXPECT_EQ(group.GetStartupInfo(), c.expected);
    }
    EXPECT_EQ(GaugeGroupDesc().GetStartupInfo(), SHOW_ON_STARTUP_NONE);
}

} // namespace
