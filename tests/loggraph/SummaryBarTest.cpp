#include "loghistory/graph/SummaryBar.h"

#include <gtest/gtest.h>

using namespace loggraph;

namespace {

SummaryBarState Base()
{
    SummaryBarState s;
    s.width = 200;
    s.height = 12;
    s.barTop = 500;
    s.records = 100;
    s.cursor = 90;
    s.cursorColour = wxColour(0, 255, 0);
    s.frameColour = wxColour(255, 255, 255);
    s.selectColour = wxColour(0, 0, 255, 255);
    return s;
}

bool Reddish(const wxImage& img, int x, int y)
{
    return img.GetAlpha(x, y) > 150 && img.GetRed(x, y) > 120 && img.GetGreen(x, y) < 60 &&
           img.GetBlue(x, y) < 60;
}

} // namespace

TEST(SummaryBar, SearchHitsAreRedBoxesOverTheWholeLog)
{
    SummaryBarState s = Base();
    s.searchHits = {{50, 60}, {10, 10}}; // the second is shorter than a pixel: drawn one wide
    const SummaryBarImage bar = DrawSummaryBar(s);
    ASSERT_TRUE(bar.image.IsOk());
    ASSERT_EQ(bar.image.GetWidth(), 200);
    for (int x : {101, 110, 119})
        EXPECT_TRUE(Reddish(bar.image, x, 6)) << x;
    EXPECT_FALSE(Reddish(bar.image, 97, 6));
    EXPECT_FALSE(Reddish(bar.image, 123, 6));
    EXPECT_TRUE(Reddish(bar.image, 20, 6));
    EXPECT_FALSE(Reddish(bar.image, 22, 6));
    EXPECT_TRUE(bar.hitRects.empty());
}

TEST(SummaryBar, MarkersLeaveHitRectanglesAndHoverInverts)
{
    SummaryBarState s = Base();
    s.markers.push_back({wxColour(255, 255, 0), 3.0, {20, 70, 70}});
    s.hoverIndex = -1;
    SummaryBarImage bar = DrawSummaryBar(s);
    ASSERT_EQ(bar.hitRects.size(), 2u);
    // pos(20) = 40: rectangle from 39, ceil(3) + 2 wide, over the bar's full height.
    EXPECT_EQ(bar.hitRects.at(20), wxRect(39, 500, 5, 12));
    EXPECT_EQ(bar.hitRects.at(70), wxRect(139, 500, 5, 12));
    EXPECT_FALSE(bar.tooltipX);
    // The one-pixel line sits at 40 - 1.5.
    EXPECT_GT(bar.image.GetAlpha(38, 6), 100);
    EXPECT_GT(bar.image.GetRed(38, 6), 200);
    EXPECT_GT(bar.image.GetGreen(38, 6), 200);

    s.hoverIndex = 20;
    bar = DrawSummaryBar(s);
    ASSERT_TRUE(bar.tooltipX);
    EXPECT_DOUBLE_EQ(*bar.tooltipX, 40.0);
    EXPECT_LT(bar.image.GetRed(38, 6), 60); // inverted yellow is blue
    EXPECT_GT(bar.image.GetBlue(38, 6), 100);
    EXPECT_GT(bar.image.GetRed(138, 6), 200); // the other marker keeps its colour
}

TEST(SummaryBar, SelectionAndCursor)
{
    SummaryBarState s = Base();
    s.cursor = 80;
    s.anchor = 30;
    const SummaryBarImage bar = DrawSummaryBar(s);
    EXPECT_GT(bar.image.GetBlue(100, 6), 200);
    EXPECT_GT(bar.image.GetAlpha(100, 6), 200);
    EXPECT_EQ(bar.image.GetAlpha(40, 6), 0);
    EXPECT_EQ(bar.image.GetAlpha(180, 6), 0);

    s.anchor = s.cursor; // empty selection: nothing but the cursor line
    const SummaryBarImage line = DrawSummaryBar(s);
    EXPECT_GT(line.image.GetGreen(159, 6), 100);
    EXPECT_LT(line.image.GetBlue(159, 6), 60);
}

TEST(SummaryBar, AnEmptyLogDrawsOnlyTheFrame)
{
    SummaryBarState s = Base();
    s.records = 0;
    s.searchHits = {{0, 5}};
    s.markers.push_back({wxColour(255, 255, 0), 1.0, {0, 3}});
    const SummaryBarImage bar = DrawSummaryBar(s);
    ASSERT_TRUE(bar.image.IsOk());
    EXPECT_TRUE(bar.hitRects.empty());
    EXPECT_GT(bar.image.GetAlpha(0, 6), 100);   // frame
    EXPECT_GT(bar.image.GetAlpha(199, 6), 100); // frame
    for (int x = 2; x < 198; ++x)
        ASSERT_EQ(bar.image.GetAlpha(x, 6), 0) << x;
}
