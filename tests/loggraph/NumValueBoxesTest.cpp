#include "loghistory/graph/NumValueBoxes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace loggraph;

TEST(NumValueBoxes, BoxTexts)
{
    struct Case
    {
        double value;
        const char* format;
        const char* unit;
        std::optional<double> scale;
        int offset;
        const char* expected;
    };
    const Case cases[] = {
        {12.5, "%0.1f", "kPa", std::nullopt, 0, "(12.5 kPa)"},
        {12.5, "%0.1f", "kPa", 2.0, 0, "(12.5 kPa)x2.0"},
        {12.5, "%0.1f", "kPa", 1.005, 0, "(12.5 kPa)"},
        {3000, "%0.0f", "rpm", std::nullopt, 20, "(3000 rpm)-20px"},
        {3000, "%0.0f", "rpm", std::nullopt, -30, "(3000 rpm)+30px"},
        {3000, "%0.0f", "rpm", 0.5, -10, "(3000 rpm)x0.5+10px"},
        {42.9, "%d", "%", std::nullopt, 0, "(42 %)"},
        // Formats from outside that would misuse printf are not used.
        {1.5, "%s", "V", std::nullopt, 0, "(1.5 V)"},
        {1.5, "%f %f", "V", std::nullopt, 0, "(1.5 V)"},
        {1.5, "", "V", std::nullopt, 0, "(1.5 V)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ValueBoxText(c.value, c.format, c.unit, c.scale, c.offset), c.expected) << c.expected;
    EXPECT_EQ(ValueBoxStatText(6500, 800, "%0.0f"), "Max:\t6500\nMin:\t800");
}

TEST(NumValueBoxes, ChangedValueKeepsTheLastValueEitherWay)
{
    NumValueBoxes box;
    EXPECT_TRUE(box.IsChangedValue(0.0));
    EXPECT_FALSE(box.IsChangedValue(0.0005));
    EXPECT_DOUBLE_EQ(box.lastValue, 0.0005);
    EXPECT_FALSE(box.IsChangedValue(0.0015)); // within 0.001 of the stored value
    EXPECT_TRUE(box.IsChangedValue(0.01));
    EXPECT_TRUE(box.IsChangedValue(std::numeric_limits<double>::quiet_NaN()));
    EXPECT_TRUE(box.IsChangedValue(1.0)); // after NaN anything is a change
}
