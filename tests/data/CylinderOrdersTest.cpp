// Firing orders: the listed orders, the worked knock-entry examples, the state before any update and
// orders the list lacks.
#include "data/CylinderOrders.h"
#include "common/DirHelper.h"
#include "config/ConfigBase.h"
#include "config/ConfigHelper2.h"
#include "tests/support/TempDir.h"

#include <wx/filename.h>

#include <gtest/gtest.h>

namespace {
// The firing-order state and the configuration are reached through static calls, so each test sets
// up its own. The configuration folder is redirected before `ConfigHelper2::init()`, which keeps
// the shifts saved by a test inside the temporary directory.
class CylinderOrdersTest : public ::testing::Test
{
protected:
    CylinderOrdersTest()
    {
        wxFileName::Mkdir(m_temp.file("config"));
        DirHelper::SetPath(DH_CONFIG, m_temp.file("config"));
        ConfigHelper2::init();
    }
    // Returns void because `ASSERT_TRUE` needs that. A failed save ends this helper but not the
    // calling test.
    void setShift(const wxString& key, const wxString& value)
    {
        ASSERT_TRUE(ConfigHelper2::getConfig(0)->saveValue("/testing/", key, value));
    }
    // Lists the cylinder text of knock entries 0 to `count` - 1, so that a whole mapping can be
    // compared at once.
    std::vector<wxString> knockTexts(int count)
    {
        std::vector<wxString> texts;
        for (int entry = 0; entry < count; ++entry)
            texts.push_back(CylinderOrders::getCylinderAsStrToKnockValue(entry));
        return texts;
    }

    TempDir m_temp;
    DirHelper::Scope m_dirs;
    ConfigHelper2::Scope m_registry;
    CylinderOrders::Scope m_orders;
};

using Texts = std::vector<wxString>;
} // namespace

TEST_F(CylinderOrdersTest, ListsOrdersPerCount)
{
    // Index 0 is the "Not Selected" placeholder, so real orders start at index 1. The temporary
    // vector lives until the comparison is done, long enough for its strings to be copied.
    EXPECT_EQ(CylinderOrders::get(5),
              wxArrayString(2, std::vector<wxString>{"Not Selected", "1-2-4-5-3"}.data()));
    ASSERT_EQ(CylinderOrders::get(2).GetCount(), 1u);
    EXPECT_EQ(CylinderOrders::get(2)[0], "Not Available");
    EXPECT_EQ(CylinderOrders::get(8).GetCount(), 13u);
    EXPECT_EQ(CylinderOrders::get(6)[8], "1-6-2-4-3-5");
    // A count without a list gives an empty array, unlike count 2, which has one explanatory
    // entry.
    EXPECT_TRUE(CylinderOrders::get(9).IsEmpty());
}

TEST_F(CylinderOrdersTest, BeforeAnyUpdate)
{
    EXPECT_EQ(CylinderOrders::getCylinderCount(), -1);
    EXPECT_FALSE(CylinderOrders::isAvailable());
    // With no order set, an entry from 0 to 7 can still be asked for; 8 and -1 are the first
    // values outside.
    EXPECT_EQ(CylinderOrders::getKnockEntryToCylinderNumber(3), 3);
    EXPECT_EQ(CylinderOrders::getKnockEntryToCylinderNumber(8), -1);
    EXPECT_EQ(CylinderOrders::getKnockEntryToCylinderNumber(-1), -1);
    // The unset count is all ones; the list must come back at once and empty.
    EXPECT_TRUE(CylinderOrders::getUsedKnockEntries().empty());
    EXPECT_EQ(CylinderOrders::getUsedKnockEntryCount(), -1);
    EXPECT_EQ(CylinderOrders::getCylinderAsStrToKnockValue(0), "X");
    EXPECT_TRUE(CylinderOrders::getCylinderStrToKnockEntry(true).empty());
}

TEST_F(CylinderOrdersTest, FourCylinderWorkedExample)
{
    CylinderOrders::update(4, 4, 1, 0, true);
    ASSERT_TRUE(CylinderOrders::isAvailable());
    EXPECT_EQ(knockTexts(4), (Texts{"1", "2", "4", "3"}));
    // The inverse of the texts above, indexed by cylinder: cylinder 3 is read by entry 3 and
    // cylinder 4 by entry 2, hence 0, 1, 3, 2.
    EXPECT_EQ(CylinderOrders::getUsedKnockEntries(), (std::vector<int>{0, 1, 3, 2}));
    EXPECT_EQ(CylinderOrders::getUsedKnockEntryCount(), 4);
    EXPECT_EQ(CylinderOrders::getCylinderNumberToKnockEntry(2), 4);
    EXPECT_EQ(CylinderOrders::getCylinderAsStrToKnockValue(4), "X");
    EXPECT_EQ(CylinderOrders::getCylinderNumberToKnockEntry(4), -1);

    // No second `update` follows, so the lookups must read the saved shift themselves. Entry 0
    // moves on to the second place of 1-2-4-3, and entry 3 wraps round to cylinder 1.
    setShift("KnockValueShift", "1");
    EXPECT_EQ(knockTexts(4), (Texts{"2", "4", "3", "1"}));
    EXPECT_EQ(CylinderOrders::getUsedKnockEntries(), (std::vector<int>{3, 0, 2, 1}));
    // The individual-power texts read their own shift, still 0.
    EXPECT_EQ(CylinderOrders::getCylinderAsStrToIndividualPower(1), "2");

    // `false` leaves out the entries without a cylinder; `true` lists all eight, with "X" for the
    // unused ones.
    const std::map<int, wxString> used = CylinderOrders::getCylinderStrToKnockEntry(false);
    EXPECT_EQ(used.size(), 4u);
    EXPECT_EQ(CylinderOrders::getCylinderStrToKnockEntry(true).size(), 8u);
    EXPECT_EQ(CylinderOrders::getCylinderStrToKnockEntry(true).at(7), "X");
}

TEST_F(CylinderOrdersTest, SixCylinderWorkedExample)
{
    CylinderOrders::update(6, 6, 1, 0, true);
    EXPECT_EQ(knockTexts(6), (Texts{"1", "4", "2", "6", "3", "5"}));
}

TEST_F(CylinderOrdersTest, CountAndSelectionPredicates)
{
    // Four channels with two cylinders: order 1 exists, but the cylinder count is not supported,
    // and that alone makes the whole unavailable.
    CylinderOrders::update(4, 2, 1, 0, true);
    EXPECT_FALSE(CylinderOrders::isCylinderCountSupported());
    EXPECT_FALSE(CylinderOrders::isAvailable());
    EXPECT_TRUE(CylinderOrders::isCylinderOrderAvailable());

    // The byte 0xFF of the real cylinder order gives order index 0: nothing selected.
    CylinderOrders::update(4, 4, 0, 0, true);
    EXPECT_FALSE(CylinderOrders::isCylinderOrderSelected());
    EXPECT_TRUE(CylinderOrders::getCylinderStrToKnockEntry(true).empty());
}

TEST_F(CylinderOrdersTest, OrdersTheListLacksMapToNoCylinder)
{
    // Order index beyond the list of 4 channels, and a channel count with no list at all.
    struct Case
    {
        int channels, cylinders, orderIdx;
    };
    for (const Case& c : {Case{4, 4, 9}, Case{11, 4, 1}, Case{0, 4, 1}})
    {
        SCOPED_TRACE(c.channels);
        CylinderOrders::update(c.channels, c.cylinders, c.orderIdx, 0, true);
        EXPECT_EQ(CylinderOrders::getCylinderAsStrToKnockValue(0), "X");
        EXPECT_EQ(CylinderOrders::getCylinderAsStrToIndividualPower(0), "X");
        EXPECT_EQ(CylinderOrders::getCylinderNumberToKnockEntry(0), -1);
        // The list keeps one slot per cylinder, here 4, and marks each as having no entry instead
        // of shrinking.
        EXPECT_EQ(CylinderOrders::getUsedKnockEntries(), (std::vector<int>{-1, -1, -1, -1}));
    }
}
