// The descriptor record: constructor defaults, derived angles, scale number texts (also for ranges that
// would never end by stepping), number formats, copying and range lookup.
#include "widgets/QUORGaugeDesc.h"

#include <gtest/gtest.h>

namespace {

// Builds descriptor records in memory, sets values through setters or directly by key, and
// compares what the getters make of them. Both ways of writing reach the same stored values.
// SetGaugeNumbers turns range, scale, divisions and decimals into texts, so those are set before
// it runs. The copy tests then separate what stays with a record from what travels with its
// values.
TEST(GaugeDescRecord, DefaultsAndDerivedValues)
{
    QUORGaugeDesc desc;
    EXPECT_EQ(desc.GetName(), "defaultgauge");
    EXPECT_EQ(desc.GetGaugeNumberFormat(), "%.0f");
    EXPECT_EQ(desc.GetType(), "");
    EXPECT_EQ(desc.GetUnit(), "");
    EXPECT_DOUBLE_EQ(desc.GetMinValue(), 0.0);
    EXPECT_DOUBLE_EQ(desc.GetMaxValue(), 1000.0);
    EXPECT_EQ(desc.GetMajorDivisions(), 10);
    EXPECT_EQ(desc.GetMinorDivisions(), 5);
    EXPECT_EQ(desc.GetStartAngle(), 135);
    EXPECT_EQ(desc.GetEndAngle(), 405);
    EXPECT_EQ(desc.GetLDecimals(), 1);
    EXPECT_EQ(desc.GetTitleAngle(), 0);
    EXPECT_EQ(desc.GetTitle(), "QUOR");
    EXPECT_EQ(desc.GetGaugeAngle(), 270);
    EXPECT_EQ(desc.GetTotalDivisions(), 50);
    // The expected value uses this rounded factor. The comparison allows only a few last-place
    // steps, so a getter using a more exact pi / 180 would fail.
    EXPECT_DOUBLE_EQ(desc.GetStartAngleRad(), 135 * 0.01745329);
    EXPECT_TRUE(desc.m_gaugeNumbers.IsEmpty());

    // The sweep is end minus start with its sign kept: 60 - 300 is -240, not wrapped to 120.
    desc.SetStartAngle(300);
    desc.SetEndAngle(60);
    EXPECT_EQ(desc.GetGaugeAngle(), -240);
}

TEST(GaugeDescRecord, StoredKindsConvert)
{
    QUORGaugeDesc desc;
    // A getter converts whatever kind is stored: 7.9 is cut to 7, the long 5 becomes 5.0, "12abc"
    // gives its leading 12, and a text without digits gives 0.
    desc["MajorDiv"] = 7.9;
    desc["Hi"] = 5L;
    desc["Lo"] = wxString("12abc");
    desc["scale"] = wxString("x");
    EXPECT_EQ(desc.GetMajorDivisions(), 7);
    EXPECT_DOUBLE_EQ(desc.GetMaxValue(), 5.0);
    EXPECT_DOUBLE_EQ(desc.GetMinValue(), 12.0);
    EXPECT_EQ(desc.GetUnitsScaleFactor(), 0);
}

struct NumbersCase
{
    double lo, hi;
    long scale, major, ld;
    std::vector<const char*> texts;
};

TEST(GaugeDescRecord, ScaleNumberTexts)
{
    // Columns are low, high, scale, major divisions and decimals. 0..8000 by 8 at scale 1000
    // prints 0 to 8. 0..10 by 3 prints 6.7, so rounding happens per text and not per step. 0..1 by
    // 9 ends at 0.889, a reversed range prints nothing, and 0 divisions print the low end alone.
    const NumbersCase cases[] = {
        {0,
         1000,
         1,
         10,
         1,
         {"0.0", "100.0", "200.0", "300.0", "400.0", "500.0", "600.0", "700.0", "800.0", "900.0", "1000.0"}},
        {0, 8000, 1000, 8, 0, {"0", "1", "2", "3", "4", "5", "6", "7", "8"}},
        {0, 10, 1, 3, 1, {"0.0", "3.3", "6.7", "10.0"}},
        {0, 1, 1, 9, 3, {"0.000", "0.111", "0.222", "0.333", "0.444", "0.556", "0.667", "0.778", "0.889"}},
        {10, 0, 1, 5, 0, {}},
        {0, 100, 1, 0, 0, {"0"}},
    };
    for (const auto& c : cases)
    {
        QUORGaugeDesc desc;
        desc.SetMinValue(c.lo);
        desc.SetMaxValue(c.hi);
        desc.SetUnitsScaleFactor(c.scale);
        desc.SetMajorDivisions(c.major);
        desc.SetLDecimals(c.ld);
        desc.SetGaugeNumbers();
        ASSERT_EQ(desc.m_gaugeNumbers.GetCount(), c.texts.size()) << c.lo << ".." << c.hi << " / " << c.major;
        for (size_t i = 0; i < c.texts.size(); ++i)
            EXPECT_EQ(desc.m_gaugeNumbers[i], c.texts[i]);
    }
}

TEST(GaugeDescRecord, DegenerateRangesEnd)
{
    struct Case
    {
        double lo, hi;
        long scale, major;
    };
    // Equal ends, a negative division count, a zero scale and a billion divisions: only the cap on
    // the count is checked here, not the texts.
    const Case cases[] = {
        {5, 5, 1, 10}, {0, 100, 1, -3}, {1, 100, 0, 10}, {0, 0, 0, 10}, {0, 1e300, 1, 1000000000L}};
    for (const auto& c : cases)
    {
        QUORGaugeDesc desc;
        desc.SetMinValue(c.lo);
        desc.SetMaxValue(c.hi);
        desc.SetUnitsScaleFactor(c.scale);
        desc.SetMajorDivisions(c.major);
        desc.SetGaugeNumbers();
        EXPECT_LE(desc.m_gaugeNumbers.GetCount(), QUORGaugeDesc::MaxGaugeNumbers);
    }
}

TEST(GaugeDescRecord, FormatFollowsRange)
{
    const std::pair<double, const char*> cases[] = {{2000, "%.0f"}, {500, "%3.1f"}, {50, "%2.2f"},
                                                    {5, "%1.2f"},   {0.5, "%1.2f"}, {0.05, "%.0f"},
                                                    {-5, "%.0f"}};
    for (const auto& c : cases)
    {
        QUORGaugeDesc desc;
        desc.SetMaxValue(c.first);
        EXPECT_EQ(desc.GetFormat(), c.second) << c.first;
    }
}

TEST(GaugeDescRecord, CopyKeepsOwnIdentityAndOwnsRanges)
{
    QUORGaugeDesc a;
    a.SetName("boost");
    a["CustomKey"] = 3L;
    a.m_coloredAreas.Add(ColoredArea(7, 1, 2, "red"));
    a.m_coloredAreas.Add(ColoredArea(-1, 3, 4, "green"));

    QUORGaugeDesc b;
    b.SetSymbolName("map");
    b.SetTitle("B");
    b.m_gaugeNumbers.Add("x");
    b.m_coloredAreas.Add(ColoredArea(9, 0, 1, "blue"));
    // Set brings over the keyed values and replaces the colored areas, so area 9 disappears;
    // symbol name, title and gauge numbers stay the target's.
    b.Set(&a);
    EXPECT_EQ(b.GetName(), "boost");
    EXPECT_EQ(b.GetLong("CustomKey"), 3);
    EXPECT_EQ(b.GetSymbolName(), "map");
    EXPECT_EQ(b.GetTitle(), "B");
    ASSERT_EQ(b.m_gaugeNumbers.GetCount(), 1u);
    ASSERT_EQ(b.m_coloredAreas.GetCount(), 2u);
    b.m_coloredAreas[0].m_min = 100;
    EXPECT_DOUBLE_EQ(a.m_coloredAreas[0].m_min, 1);

    ASSERT_NE(b.GetColoredArea(7), nullptr);
    EXPECT_EQ(b.GetColoredArea(7)->m_colorName, "red");
    EXPECT_EQ(b.GetColoredArea(-1), nullptr);
    EXPECT_EQ(b.GetColoredArea(9), nullptr);

    // A copy made by the constructor has an empty title, although the source still has the default
    // "QUOR".
    QUORGaugeDesc c(&a);
    EXPECT_EQ(c.GetTitle(), "");
    EXPECT_EQ(c.GetName(), "boost");
    EXPECT_NE(c.toString().Find("min value : 3.000000; max value : 4.000000; "), wxNOT_FOUND);
}

TEST(GaugeDescRecord, CompareIgnoresCase)
{
    QUORGaugeDesc a, b, c;
    a.SetName("abc");
    b.SetName("ABC");
    c.SetName("air");
    QUORGaugeDesc* pa = &a;
    QUORGaugeDesc* pb = &b;
    QUORGaugeDesc* pc = &c;
    EXPECT_EQ(QUORGaugeDesc::compare_function(&pa, &pb), 0);
    QUORGaugeDesc boost;
    boost.SetName("Boost");
    QUORGaugeDesc* pboost = &boost;
    // By raw character codes 'B' (66) would sort before 'a' (97); ignoring case puts "Boost" after
    // "air".
    EXPECT_GT(QUORGaugeDesc::compare_function(&pboost, &pc), 0);
}

} // namespace
