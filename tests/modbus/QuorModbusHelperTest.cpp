/*
 * Feeds parameter groups through the helper and looks up what it leaves in the config data:
 * symbols, the largest offset used on each page, a menu and a dialog per group. Pages follow each
 * parameter's own group number and not the group it is listed under, which the parameter from
 * group 5 inside group 3 shows. The page offsets have the form in which the client takes its page
 * sizes.
 */
#include "modbus/QuorModbusHelper.h"
#include "data/symbols/Symbol.h"
#include "parsers/MTConfigData.h"
#include "parsers/UserDialogs.h"

#include <gtest/gtest.h>

namespace {
// The address follows from group and number, so it always agrees with them: group 3, number 7
// gives 3 * 256 + 7 = 0x0307.
VFDParameter parameter(uint32_t group, uint32_t number, bool readOnly = false, uint32_t decimals = 0)
{
    VFDParameter p;
    p.group = group;
    p.number = number;
    p.address = static_cast<uint16_t>(group * 256 + number);
    p.name = wxString::Format("param_%u_%02u", group, number);
    p.description = wxString::Format("Parameter %u", number);
    p.unit = "Hz";
    p.maximum = 600;
    p.readOnly = readOnly;
    p.decimals = decimals;
    return p;
}
} // namespace

TEST(QuorModbusHelper, GroupBecomesSymbolsPageSizeMenuAndDialog)
{
    MTConfigData data;
    VFDParameterGroup motor;
    motor.id = 3;
    motor.description = "Motor";
    motor.parameters = {parameter(3, 0, true), parameter(3, 7, false, 2), parameter(3, 2), parameter(5, 1)};
    QuorModbusHelper::crateSymbolsMenusAndDialogs(&data, {motor});

    Symbol* first = data.getSymbolMgr().getSymbol("param_3_00");
    Symbol* seventh = data.getSymbolMgr().getSymbol("param_3_07");
    ASSERT_TRUE(first && seventh);
    EXPECT_EQ(first->getOffset(), 0);
    // A register takes two bytes, so the offset within the page is twice the parameter number: 7 *
    // 2 = 14.
    EXPECT_EQ(seventh->getOffset(), 14);
    EXPECT_EQ(data.getSymbolMgr().getSymbolPage("param_3_07"), 3);
    EXPECT_EQ(data.getSymbolMgr().getSymbolPage("param_5_01"), 5);
    // The largest offset of each page, whatever the order of the list (3-07 before 3-02).
    EXPECT_EQ(data.m_maxUsedPageOffsets[3], 14);
    EXPECT_EQ(data.m_maxUsedPageOffsets[5], 2);

    UserMenu* menu = data.m_userMenus->find("&Groups");
    ASSERT_TRUE(menu);
    UserDialog* dialog = data.m_userDialogs->find("group3");
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(data.m_userConfigGaugeDescs.count("group3"));
    // Only parameter 3-00 was marked read-only, so only its address, 0x0300, is in the set.
    EXPECT_EQ(QuorModbusHelper::readOnlyRegisters({motor}), std::set<uint16_t>({0x0300}));
}

TEST(QuorModbusHelper, NoGroupsGiveAnEmptyMenuAndNoPages)
{
    MTConfigData data;
    QuorModbusHelper::crateSymbolsMenusAndDialogs(&data, {});
    // The menu is made even when it has no groups to show, so code that looks it up finds it
    // either way.
    EXPECT_TRUE(data.m_userMenus->find("&Groups"));
    EXPECT_TRUE(data.m_maxUsedPageOffsets.empty());
}
