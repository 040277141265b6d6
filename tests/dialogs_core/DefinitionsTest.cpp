#include "tests/dialogs_core/DialogTestSupport.h"

#include <gtest/gtest.h>

TEST(DialogDefinitions, ParsedFromTheDescription)
{
    ParsedDialogs d;
    UserDialog* fuel = d.dialog("fuel");
    ASSERT_NE(fuel, nullptr);
    // The second "fuel" line keeps the first title and number, but its fields join the first dialog.
    EXPECT_EQ(fuel->m_title, "Fuel settings");
    EXPECT_EQ(fuel->m_number, 2);
    EXPECT_EQ(fuel->m_helpID, "fuel_help");
    EXPECT_EQ(d.data.m_userDialogs->findByHelpID("fuel_help"), fuel);
    EXPECT_EQ(d.data.m_userDialogs->findByHelpID("Fuel_help"), nullptr);

    struct Row
    {
        unsigned short index;
        const char* label;
        const char* symbol;
        const char* enable;
        const char* second;
        const char* visible;
    } rows[] = {
        {0, "Required fuel", "reqFuel", "", "", ""},
        {1, "Injection", "injMode", "", "", ""},           // "#x" drops the mark
        {2, "Idle speed", "idleRpm", "injMode", "", ""},   // "a#b" keeps what follows the first mark
        {3, "Sensor#", "sensor", "1", "sensorValue", "1"}, // "a#" stays as written
        {4, "!Fan heading", "", "", "", "injMode == 1"},
        {5, "Lost", "noSuchSymbol", "", "", ""},
        {6, "Fan", "fanMode", "", "", ""},
    };
    ASSERT_EQ(fuel->m_fields.size(), std::size(rows));
    for (const Row& r : rows)
    {
        const UserEditField* f = (*fuel)[r.index];
        ASSERT_NE(f, nullptr) << r.index;
        EXPECT_EQ(f->m_label, r.label) << r.index;
        EXPECT_EQ(f->m_symbol, r.symbol) << r.index;
        EXPECT_EQ(f->m_enable, r.enable) << r.index;
        EXPECT_EQ(f->m_companion, r.second) << r.index;
        EXPECT_EQ(f->m_visible, r.visible) << r.index;
    }
    EXPECT_EQ((*fuel)[static_cast<unsigned short>(std::size(rows))], nullptr);

    // "&Fuel" and "Fuel" are two menus.
    UserMenuList& menus = *d.data.m_userMenus;
    ASSERT_EQ(menus.GetCount(), 2u);
    EXPECT_EQ(menus.findMenu("&Fuel"), 0);
    EXPECT_EQ(menus.findMenu("Fuel"), 1);
    EXPECT_EQ(menus.findMenu("fuel"), -1);
    UserMenu& first = menus[0];
    ASSERT_EQ(first.m_items.size(), 3u);
    // The description's braces are the tokenizer's; the expression arrives bare.
    EXPECT_EQ(first[2]->m_condition, "injMode == 1");
    EXPECT_EQ(first[3], nullptr);
    // An entry line of three tokens: number 0, no condition.
    EXPECT_EQ(menus[1][0]->m_number, 0);
    EXPECT_EQ(menus[1][0]->m_condition, "");
}

TEST(DialogDefinitions, RecordsEdgeCases)
{
    UserDialogList list;
    EXPECT_FALSE(list.add("nowhere", "label", "sym", "{1}"));
    EXPECT_FALSE(list.addHelpTextLine("nowhere", "x"));
    EXPECT_EQ(list.size(), 0u);

    list.add("d", "Title", 0);
    ASSERT_TRUE(list.add("d", "label", "sym", "{1}"));
    UserDialog& d = *list.find("d");
    EXPECT_EQ(d[0]->m_companion, "");
    EXPECT_EQ(d[0]->m_visible, "");

    // One "<br>" goes per line added, wherever it stands in the whole text.
    struct Step
    {
        const char* line;
        const char* text;
    } steps[] = {
        {"first<br>", "first\n"},
        {"second<br><br>", "first\nsecond<br>\n"},
        {"third", "first\nsecond\nthird\n"},
    };
    for (const Step& s : steps)
    {
        ASSERT_TRUE(list.addHelpTextLine("d", s.line));
        EXPECT_EQ(d.m_helpText, s.text) << s.line;
    }
}
