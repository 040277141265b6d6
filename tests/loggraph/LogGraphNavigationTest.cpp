#include "loghistory/graph/LogGraphNavigation.h"

#include <gtest/gtest.h>

using namespace loggraph;

TEST(LogGraphNavigation, ZoomRangeCentresSelectionOrCursor)
{
    const struct
    {
        int n, r, ns, cursor, a, b, from, to;
    } cases[] = {
        {10000, 1, 100, 5000, -1, -1, 4950, 5050},     // cursor in the middle
        {10000, 1, 100, 5000, 4000, 4020, 3960, 4060}, // selection in the middle
        {10000, 2, 100, 30, -1, -1, 2, 202},           // near the start the screen starts at r
        {10000, 1, 100, 9990, -1, -1, 9899, 9999},     // near the end it stops at N-1
        {50, 1, 100, 25, -1, -1, 1, 49},               // log shorter than a screen
    };
    for (const auto& c : cases)
    {
        const RecordRange rr = ZoomRange(c.n, c.r, c.ns, c.cursor, c.a, c.b);
        EXPECT_EQ(rr.from, c.from) << c.cursor;
        EXPECT_EQ(rr.to, c.to) << c.cursor;
    }
}

TEST(LogGraphNavigation, CursorToAndScreenMoves)
{
    // Beyond the log's end: the last S + 1 records, cursor on the last column.
    CursorToPlan p = MoveCursorToPlan(1000, 1, 100, 400, 500, 450, 5000);
    EXPECT_EQ(p.screen.from, 899);
    EXPECT_EQ(p.screen.to, 999);
    EXPECT_EQ(p.cursor, 999);
    p = MoveCursorToPlan(1000, 2, 100, 400, 500, 450, 10);
    EXPECT_EQ(p.screen.from, 2);
    EXPECT_EQ(p.cursor, 10);

    const struct
    {
        int r, left, right, wanted, result;
    } moves[] = {{3, 100, 200, 100, -1},
                 {3, 100, 200, 101, 103},
                 {3, 100, 200, 99, 97},
                 {3, 100, 200, 5000, 899},
                 {3, 100, 200, -50, 3}};
    for (const auto& m : moves)
        EXPECT_EQ(MoveScreenLeft(1000, m.r, m.left, m.right, m.wanted), m.result) << m.wanted;
}

TEST(LogGraphNavigation, CursorStepsScrollJumpAndStayInsideTheLog)
{
    using K = CursorStepPlan::Kind;
    const int n = 10000, s = 200; // E = 10, a scroll moves 40 records
    const struct
    {
        int r, left, right, cursor, steps;
        K kind;
        int cursor_out, from, to;
    } cases[] = {
        {1, 1000, 1200, 1100, 1, K::Stay, 1101, 1000, 1200},
        {1, 1000, 1200, 1190, 1, K::ScrollRight, 1191, 1040, 1240}, // within 5 % of the right edge
        {1, 1000, 1200, 1010, -1, K::ScrollLeft, 1009, 960, 1160},
        {1, 1000, 1200, 1100, 500, K::Jump, 1600, 1500, 1700}, // off screen: re-centred
        {1, 9799, 9999, 9998, 5, K::Stay, 9999, 9799, 9999},   // past the end: clamped, screen stays
        {1, 1, 201, 3, -10, K::Stay, 1, 1, 201},               // before the start: clamped to r
        {2, 9599, 9999, 9990, 1000, K::Stay, 9999, 9599, 9999},
    };
    for (const auto& c : cases)
    {
        const CursorStepPlan p = MoveCursorPlan(n, c.r, s, c.left, c.right, c.cursor, c.steps);
        EXPECT_EQ(p.kind, c.kind) << c.cursor << "+" << c.steps;
        EXPECT_EQ(p.cursor, c.cursor_out) << c.cursor << "+" << c.steps;
        EXPECT_EQ(p.screen.from, c.from) << c.cursor << "+" << c.steps;
        EXPECT_EQ(p.screen.to, c.to) << c.cursor << "+" << c.steps;
        EXPECT_GE(p.cursor, c.r);
        EXPECT_LE(p.cursor, n - 1);
    }
    // A scroll right fetches only the new columns.
    const CursorStepPlan p = MoveCursorPlan(n, 1, s, 1000, 1200, 1190, 1);
    EXPECT_EQ(p.fetch.from, 1201);
    EXPECT_EQ(p.fetch.to, 1240);
}
