#include "loghistory/graph/TimeRulerLayout.h"

#include <gtest/gtest.h>

using namespace loggraph;

TEST(TimeRulerLayout, TicksAlignToTheStepAndLandOnTheNearestColumn)
{
    // 11 columns 100 ms apart from 37 ms; span 1000, share 200, step 200.
    std::vector<int> times;
    for (int i = 0; i <= 10; ++i)
        times.push_back(37 + 100 * i);
    const auto ticks = LayoutRulerTicks(times, 10.0, 120, 5);
    // The aligned start (200) equals the step and the log's start is on screen: a tick at 0 first.
    ASSERT_EQ(ticks.size(), 6u);
    EXPECT_EQ(ticks[0].timeMs, 0);
    EXPECT_EQ(ticks[1].timeMs, 200);
    EXPECT_EQ(ticks[5].timeMs, 1000);
    EXPECT_EQ(ticks[0].label, "0");
    EXPECT_EQ(ticks[1].label, "0.200");
    EXPECT_EQ(ticks[5].label, "1");
    // 200 ms is nearest to column 2 (237 ms): the tick stands at that column's right edge.
    EXPECT_DOUBLE_EQ(ticks[1].x, 10.0 + 110.0 * 3 / 11);

    // The aligned start equal to the step begins at 0 while the log's start is on screen, else at the step.
    std::vector<int> short_{37, 137, 237, 337, 437, 537};
    const auto onScreen = LayoutRulerTicks(short_, 5.0, 60, 5);
    ASSERT_FALSE(onScreen.empty());
    EXPECT_EQ(onScreen.front().timeMs, 0);
    EXPECT_EQ(LayoutRulerTicks(short_, 0.0, 60, 5).front().timeMs, 100);

    EXPECT_TRUE(LayoutRulerTicks({5}, 0, 60, 5).empty());
    EXPECT_TRUE(LayoutRulerTicks({5, 8}, 0, 60, 5).empty()) << "span shorter than the divisor";
    EXPECT_FALSE(LayoutRulerTicks(times, 0, 60, 0).empty())
        << "a zero divisor falls back instead of dividing";
}

TEST(TimeRulerLayout, VerticalLineExtent)
{
    const struct
    {
        const char* setting;
        bool ok;
        int extent;
    } cases[] = {{"10", true, 30}, {"25%", true, 70},  {"0%", true, 22}, {"250%", true, 220},
                 {"-5", true, 20}, {"abc", false, 20}, {"%", false, 20}, {"", false, 20}};
    for (const auto& c : cases)
    {
        int e = -1;
        EXPECT_EQ(VerticalLinesExtent(c.setting, 20, 200, e), c.ok) << c.setting;
        EXPECT_EQ(e, c.extent) << c.setting;
    }
}

TEST(TimeRulerLayout, SelectedTimeText)
{
    EXPECT_EQ(SelectedTimeText(5000, 65250), "0:5.000 -> 1:05.250 = 1:00.250");
    EXPECT_EQ(SelectedTimeText(65250, 5000), "1:05.250 -> 0:5.000 = -1:00.250");
}
