// Gauge type numbers and names both ways, and the defaults a new gauge of each type takes.
#include "widgets/GaugeType.h"
#include "common/Geometry.h"

#include <gtest/gtest.h>

namespace {

// Both columns have to stay free of duplicates, or the mapping could not hold in both directions.
// Numbers are not contiguous: 17 to 49 are unused. A new type also changes the count of 21 checked
// below.
const std::pair<int, const char*> kTypes[] = {
    {0, "QuorGauge"},       {1, "Digital"},  {2, "Text"},       {3, "Graph"},         {4, "Flag"},
    {5, "ArcBar"},          {6, "table"},    {7, "MultiGraph"}, {8, "Differ"},        {9, "table3d"},
    {10, "ExpressionGrid"}, {11, "Compass"}, {12, "GPS route"}, {13, "ColumnsGauge"}, {14, "UserConfigGauge"},
    {15, "CustomValue"},    {16, "Curve"},   {50, "GraphHWA"},  {51, "table3dhwa"},   {52, "SuperTable"},
    {53, "SuperTable3D"}};

// Sizes travel inside a wxVariant as wxSizeEx, and the shift operator unpacks them.
wxSize sizeOf(const wxVariant& value)
{
    wxSizeEx size;
    size << value;
    return size;
}

TEST(GaugeTypeTest, EveryPairMapsBothWays)
{
    for (const auto& pair : kTypes)
    {
        EXPECT_EQ(GaugeType::toString(pair.first), pair.second) << pair.first;
        EXPECT_EQ(GaugeType::getType(pair.second), pair.first) << pair.second;
    }
    // Init again is an assignment per number: nothing doubles, nothing goes.
    GaugeType::Init();
    EXPECT_EQ(GaugeType::m_gaugeTypes.size(), 21u);
}

TEST(GaugeTypeTest, UnknownNamesAndNumbers)
{
    // Names match exactly: "Table" fails on case and "table " on its trailing blank, although
    // "table" is type 6.
    for (const char* name : {"Table", "table ", "", "GPS Route", "quorgauge"})
        EXPECT_EQ(GaugeType::getType(name), -1) << name;
    // 17 and 49 are the edges of the gap and 54 follows the last type. -1 is what getType returns
    // for an unknown name, so passing that on gives an empty name.
    for (int number : {17, 49, -1, 54, 100})
        EXPECT_TRUE(GaugeType::toString(number).empty()) << number;
}

TEST(GaugeTypeTest, TextDefaultsPerType)
{
    struct Case
    {
        const char* key;
        int type;
        const char* expected;
    };
    // Types without an entry of their own, and even the invalid -1, fall back to "rpm" or
    // "defaultdesc".
    const Case cases[] = {{"symbol", 8, "lambda"},
                          {"symbol", 10, "BoostTarget"},
                          {"symbol", 11, "course"},
                          {"symbol", 12, "latitudeDec"},
                          {"symbol", 4, "isRunning"},
                          {"symbol", 0, "rpm"},
                          {"symbol", 6, "rpm"},
                          {"symbol", -1, "rpm"},
                          {"descriptor", 7, "1"},
                          {"descriptor", 8, "1"},
                          {"descriptor", 13, "1"},
                          {"descriptor", 0, "defaultdesc"},
                          {"descriptor", 53, "defaultdesc"}};
    for (const auto& c : cases)
        EXPECT_EQ(GaugeType::GetDefault(c.key, c.type).GetString(), c.expected) << c.key << " " << c.type;
    // The overload taking a type name gives the same answers, and an unknown name ends in the same
    // fallback.
    EXPECT_EQ(GaugeType::GetDefault("symbol", "Flag").GetString(), "isRunning");
    EXPECT_EQ(GaugeType::GetDefault("descriptor", "no such type").GetString(), "defaultdesc");
}

TEST(GaugeTypeTest, SizesAndSideRatios)
{
    // 99 is no type at all and still gets the general 200 x 200.
    const std::pair<int, wxSize> sizes[] = {{7, wxSize(700, 550)}, {5, wxSize(300, 100)},
                                            {13, wxSize(50, 400)}, {2, wxSize(200, 200)},
                                            {0, wxSize(200, 200)}, {99, wxSize(200, 200)}};
    for (const auto& s : sizes)
        EXPECT_EQ(sizeOf(GaugeType::GetDefault("size", s.first)), s.second) << s.first;

    for (int type : {8, 4})
        EXPECT_DOUBLE_EQ(GaugeType::GetDefault("sideratio", type).GetDouble(), 0.25) << type;
    const wxVariant arcBar = GaugeType::GetDefault("sideratio", 5);
    // GetDouble would also convert an integer 1, so the stored type is checked separately.
    EXPECT_EQ(arcBar.GetType(), "double");
    EXPECT_DOUBLE_EQ(arcBar.GetDouble(), 1.0);
}

TEST(GaugeTypeTest, UnknownKeyIsNullForEveryType)
{
    // An unknown key differs from an unknown type: it has no fallback and yields a null variant.
    for (int type : {-1, 0, 8, 53})
        EXPECT_TRUE(GaugeType::GetDefault("colour", type).IsNull()) << type;
    // A second InitDefaults replaces the maps whole and leaves the same answers.
    GaugeType::InitDefaults();
    EXPECT_EQ(GaugeType::GetDefault("symbol", 11).GetString(), "course");
}

} // namespace
