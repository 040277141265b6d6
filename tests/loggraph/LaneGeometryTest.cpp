/*
 * Checks the integer and row arithmetic behind the graph's lanes with values worked out by hand.
 * The cases go from choosing record indices, through column widths, counts and positions, to the
 * rows of lanes, values and flags. Zero sizes, empty ranges and too few records are covered beside
 * the ordinary cases.
 */
#include "loghistory/graph/LaneGeometry.h"

#include <gtest/gtest.h>

using namespace loggraph;

TEST(LaneGeometry, NeededIndicesStartAtThePredecessorOfTheFirstColumn)
{
    struct Case
    {
        int from, to, resolution, records;
        std::vector<int> expected;
        int storedResolution;
    };
    const Case cases[] = {
        {30, 40, 3, 1000, {27, 30, 33, 36, 39}, 3},
        {30, 40, 0, 1000, {29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40}, 1},
        {30, 40, -5, 1000, {29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40}, 1},
        {0, 3, 1, 4, {-1, 0, 1, 2, 3}, 1},
        {0, 2, 1, 3, {}, 1}, // too few records: nothing is fetched
    };
    for (const Case& c : cases)
    {
        // Passed by reference: a resolution below 1 comes back as 1, so each case needs its own
        // copy.
        int r = c.resolution;
        EXPECT_EQ(NeededIdxs(c.from, c.to, r, c.records), c.expected)
            << c.from << ".." << c.to << " r " << c.resolution;
        // With too few records only the empty result is checked, not the resolution.
        if (c.records >= kMinHistoryLen)
        {
            EXPECT_EQ(r, c.storedResolution);
        }
    }
}

TEST(LaneGeometry, ColumnArithmeticGuardsAgainstZeroSizes)
{
    EXPECT_EQ(ColumnWidth(3, 5), 5);
    EXPECT_EQ(ColumnWidth(8, 5), 8);
    EXPECT_EQ(ColumnWidth(0, 0), 1); // a zero "mindatasize" must not become a divisor
    EXPECT_EQ(ScreenColumnCount(800, 5), 161);
    EXPECT_EQ(ScreenColumnCount(800, 0), 801);

    // ceil(N / (W / mindatasize + 1))
    EXPECT_EQ(MaxResolution(360000, 1280, 1), 282);
    // 99 / 10 + 1 gives 10 columns, so 1000 records need 100 each; one record more rounds up to
    // 101.
    EXPECT_EQ(MaxResolution(1000, 99, 10), 100);
    EXPECT_EQ(MaxResolution(1001, 99, 10), 101);
    EXPECT_EQ(MaxResolution(1000, 800, 0), 2);
    EXPECT_EQ(MaxResolution(0, 800, 1), 0);

    // The last argument is added to the distance: 400 - 100 + 2 = 302.
    EXPECT_EQ(DataLen(-1, -1, 3), 3);
    EXPECT_EQ(DataLen(100, 400, 2), 302);
}

TEST(LaneGeometry, ColumnsWhollyLeftOfTheScreenAreDropped)
{
    // 200 columns of 5 px right-aligned on 800 px: the 40 leftmost sit at x <= -5.
    EXPECT_EQ(ColumnsLeftOfScreen(800, 200, 5), 40);
    // 160 columns from here to the right edge fill 160 * 5 = 800 px, so this one starts at 0.
    EXPECT_EQ(ColumnX(800, 200, 40, 5), 0);
    EXPECT_EQ(ColumnX(800, 200, 199, 5), 795);
    EXPECT_EQ(ColumnsLeftOfScreen(800, 100, 5), 0);
    EXPECT_EQ(ColumnsLeftOfScreen(800, 0, 5), 0);
}

TEST(LaneGeometry, LanesRowsAndFlags)
{
    // Each lane gets 100 rows; the separator takes the last 2, so the first lane ends at row 97.
    const LaneSpan first = LaneBounds(300, 3, 0, 2);
    const LaneSpan last = LaneBounds(300, 3, 2, 2);
    EXPECT_EQ(first.top, 0);
    EXPECT_EQ(first.bottom, 97);
    EXPECT_EQ(last.top, 200);
    EXPECT_EQ(last.bottom, 297);
    EXPECT_EQ(LaneBounds(300, 0, 0, 2).bottom, 0);

    // Rows count downwards, so the maximum lies on the top row.
    EXPECT_DOUBLE_EQ(ValueRow(50, 0, 100, 0, 100), 50);
    EXPECT_DOUBLE_EQ(ValueRow(100, 0, 100, 0, 100), 0);
    EXPECT_DOUBLE_EQ(ValueRow(7, 5, 5, 10, 90), 50); // empty range: flat through the middle

    // Two flags, ratio 0, line width 4: bottom - 6 and bottom - 12.
    EXPECT_EQ(FlagRow(0, 97, 0, 4, 1), 91);
    EXPECT_EQ(FlagRow(0, 97, 0, 4, 2), 85);
    // Ratio 0.5 lifts the base from 100 to 50, and one flag step of 6 gives 44.
    EXPECT_EQ(FlagRow(0, 100, 0.5, 4, 1), 44);
}
