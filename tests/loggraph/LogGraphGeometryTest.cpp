/*
 * Checks the arithmetic behind the log graph without opening a window: time and zoom texts, record
 * indices, columns, ruler steps, zoom limits, cursor and marker moves, and the pacing of repaints.
 * Tables of inputs and expected results are run through the functions, and a mismatch prints the
 * input. A zoom is a pair: magnify widens the columns, resolution is the number of records from
 * one column to the next. Several functions also write back through a reference argument, so those
 * tests check the argument as well as the result.
 */
#include "loghistory/graph/LogGraphGeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace loggraph;

TEST(LogGraphText, FormatTimeSpan)
{
    // 65432 ms is 1 min, 5 s and 432 ms. Compact drops a zero minute ("0:5.432" becomes "5.432")
    // and zero milliseconds ("1:00.000" becomes "1:00"), but seconds after a minute keep two
    // digits. The sign goes in front of the whole text.
    const struct
    {
        int ms;
        bool compact;
        const char* text;
    } cases[] = {
        {65432, false, "1:05.432"}, {65432, true, "1:05.432"},
        {5432, false, "0:5.432"},   {5432, true, "5.432"},
        {5000, true, "5"},          {60000, true, "1:00"},
        {60000, false, "1:00.000"}, {754321, false, "12:34.321"},
        {0, false, "0:0.000"},      {-65432, false, "-1:05.432"},
        {-5432, true, "-5.432"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatTimeSpan(c.ms, c.compact), c.text) << c.ms << " compact " << c.compact;
}

TEST(LogGraphText, CursorStateNames)
{
    // Names are joined from the lowest bit upwards. A bit without a name, such as 64, adds neither
    // text nor a separator.
    EXPECT_EQ(CursorStateToStr(2 | 8 | 128), "MGCS_OVER_GRAPH | MGCS_OVER_SELECTION | MGCS_IN_SELECT");
    EXPECT_EQ(CursorStateToStr(64), "");
    EXPECT_EQ(CursorStateToStr(0x800 | 0x1000 | 1), "MGCS_OVER_SYMBOL_TITLE");
}

TEST(LogGraphGeometry, NeededIndices)
{
    int r = 3;
    // The list starts one step before the range, on a multiple of the resolution: 30 - 3 = 27,
    // then every third index up to 40.
    EXPECT_EQ(GetNeededIdxs(30, 40, r), (std::vector<int>{27, 30, 33, 36, 39}));
    EXPECT_EQ(r, 3);
    r = 0;
    std::vector<int> want;
    for (int i = 29; i <= 40; ++i)
        want.push_back(i);
    EXPECT_EQ(GetNeededIdxs(30, 40, r), want);
    EXPECT_EQ(r, 1) << "a resolution below 1 is stored back as 1";
    r = 2;
    EXPECT_TRUE(GetNeededIdxs(30, 40, r, true).empty());
}

TEST(LogGraphGeometry, MaxResolutionAndColumns)
{
    // A screen holds w / md + 1 columns, and the records are divided by that, rounded up: 1000 /
    // 100 is 10, 1001 / 100 becomes 11, and 360000 / 641 becomes 562.
    const struct
    {
        int n, w, md, want;
    } cases[] = {
        {1000, 99, 1, 10},      {1001, 99, 1, 11}, {0, 640, 2, 0},
        {360000, 1280, 2, 562}, {500, 99, 0, 5}, // a zero column width counts as 1 instead of dividing by
                                                 // zero
    };
    for (const auto& c : cases)
        EXPECT_EQ(getMaxResolution(c.n, c.w, c.md), c.want) << c.n << "/" << c.w;

    LogGraphState s;
    s.clientWidth = 600;
    s.minDataSize = 0;
    s.zoom = {1, 3};
    EXPECT_EQ(ColumnWidth(s), 1);
    // 600 pixels at one pixel a column, plus one, give 601 columns; at three records each they
    // span 1803 records.
    EXPECT_EQ(ScreenDataCount(s), 601);
    EXPECT_EQ(ScreenDataMaxLen(s), 1803);
    s.zoom = {4, 1};
    s.minDataSize = 2;
    // The column is as wide as the larger of magnify 4 and the minimum 2, not their product: 600 /
    // 4 + 1 = 151.
    EXPECT_EQ(ScreenDataCount(s), 151);
}

TEST(LogGraphGeometry, RulerStep)
{
    // The step is rounded to one significant digit, with a half going up: 15 gives 20, and 9600
    // carries over to 10000. Zero and negative input give 0.
    const struct
    {
        int f, step;
    } cases[] = {{2345, 2000}, {2600, 3000}, {9600, 10000}, {1, 1}, {15, 20}, {0, 0}, {-4, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(RulerStep(c.f), c.step) << c.f;
    EXPECT_EQ(RulerShare(0, 1000, 5), 200);
    EXPECT_EQ(RulerShare(0, 1000, 0), 200) << "a non-positive divisor falls back to the default";
    EXPECT_EQ(RulerShare(0, 1000, -3), 200);
}

TEST(LogGraphZoom, Magnify)
{
    // Zooming in lowers the resolution while it is above 1 and only then raises magnify; zooming
    // out goes the other way. So {1, 4} doubled is {1, 2}, while {1, 1} doubled is {2, 1}.
    const struct
    {
        Zoom from;
        double factor;
        Zoom to;
    } byFactor[] = {
        {{1, 4}, 2.0, {1, 2}}, {{3, 1}, 2.0, {6, 1}}, {{1, 1}, 0.5, {1, 2}},
        {{4, 1}, 0.5, {2, 1}}, {{1, 1}, 2.0, {2, 1}},
    };
    for (const auto& c : byFactor)
        EXPECT_EQ(MagnifyByFactor(c.from, c.factor), c.to) << c.factor;
    EXPECT_EQ(LimitZoom(MagnifyByFactor({3, 1}, 2.0), 4, 10), (Zoom{4, 1})) << "limited by maxmagnify";

    // A delta moves along the same scale by single levels: {1, 3} goes to {1, 2}, and {1, 1} steps
    // to either side of 100%.
    const struct
    {
        Zoom from;
        long d;
        Zoom to;
    } byDelta[] = {
        {{1, 3}, +1, {1, 2}}, {{2, 1}, +1, {3, 1}}, {{1, 1}, -1, {1, 2}},
        {{3, 1}, -1, {2, 1}}, {{1, 1}, +1, {2, 1}},
    };
    for (const auto& c : byDelta)
        EXPECT_EQ(MagnifyByDelta(c.from, c.d), c.to) << c.d;

    EXPECT_EQ(LimitZoom({0, 50}, 8, 12), (Zoom{1, 12}));
    EXPECT_EQ(LimitZoom({20, 0}, 8, 0), (Zoom{8, 1})) << "resolution lowered to r_max, then raised to 1";
    // An empty log has a maximum resolution of 0; the limit must still end at 1, as a resolution
    // of 0 would be no step at all.
    EXPECT_EQ(LimitZoom(MaxZoom(0, 100), 8, getMaxResolution(0, 99, 1)), (Zoom{1, 1}));
    EXPECT_EQ(MaxZoom(1000, 100), (Zoom{1, 11}));
}

TEST(LogGraphZoom, TextsBothWays)
{
    EXPECT_EQ(ZoomText({2, 1}), "200%");
    // A resolution above 1 decides the text, and the magnify of 3 is not shown.
    EXPECT_EQ(ZoomText({3, 4}), "1/4");
    EXPECT_EQ(MagnifyBubbleText({2, 1}), "Magnify: 200%, Zoom: 1/1");
    // The entries run from the largest magnify down to 100% and on to the coarsest resolution,
    // with 1:1 listed once.
    EXPECT_EQ(ZoomBoxEntries(3, 4), (std::vector<wxString>{"300%", "200%", "100%", "1/2", "1/3", "1/4"}));
    EXPECT_EQ(ZoomBoxEntries(1, 0), (std::vector<wxString>{"100%"}));
    // Every entry of the box reads back as the zoom it names.
    for (const wxString& e : ZoomBoxEntries(4, 6))
    {
        Zoom z;
        ASSERT_TRUE(ParseZoomText(e, z)) << e;
        EXPECT_EQ(ZoomText(z), e);
    }
    const struct
    {
        const char* text;
        bool ok;
        Zoom zoom;
    } cases[] = {
        {"300%", true, {3, 1}}, {"1/4", true, {1, 4}}, {"100", true, {1, 1}},
        {"50%", true, {1, 1}},  {"-1", false, {7, 7}}, {"abc", true, {1, 1}},
    };
    for (const auto& c : cases)
    {
        // {7, 7} lies within the limits used below, so it passes LimitZoom unchanged and shows
        // that the rejected "-1" left the zoom alone.
        Zoom z{7, 7};
        EXPECT_EQ(ParseZoomText(c.text, z), c.ok) << c.text;
        // "50%" gives magnify 0 here; the zoom limits raise it to 1 as they do for any command.
        EXPECT_EQ(LimitZoom(z, 8, 100), c.zoom) << c.text;
    }
}

TEST(LogGraphZoom, HistoryIsBoundedAndStepsBack)
{
    ZoomHistory h;
    Zoom z;
    EXPECT_FALSE(h.Previous(z));
    // The oldest entries give way once the bound is reached, so the newest is still {1, 1000}.
    for (int i = 1; i <= 1000; ++i)
        h.Add({1, i});
    EXPECT_EQ(h.size(), ZoomHistory::kMaxEntries);
    EXPECT_EQ(h.items().back(), (Zoom{1, 1000}));
    // Going back drops the current zoom and returns the one before it, which is why the size falls
    // by one.
    ASSERT_TRUE(h.Previous(z));
    EXPECT_EQ(z, (Zoom{1, 999}));
    EXPECT_EQ(h.size(), ZoomHistory::kMaxEntries - 1);
}

TEST(LogGraphGeometry, CursorClampedIntoLog)
{
    // The range is r to n - 1, and an index inside it is not rounded to a multiple of r: 50 stays
    // 50 at r = 4. An empty log gives -1. Where r lies past the end, the end wins: r = 5 with 3
    // records gives 2.
    const struct
    {
        int idx, r, n, want;
    } cases[] = {{500, 3, 100, 99}, {-7, 3, 100, 3}, {0, 1, 100, 1},
                 {50, 4, 100, 50},  {5, 1, 0, -1},   {9, 5, 3, 2}};
    for (const auto& c : cases)
        EXPECT_EQ(ClampCursorIndex(c.idx, c.r, c.n), c.want) << c.idx << " r " << c.r;
}

TEST(LogGraphValues, IsChangedValue)
{
    // The steps share this variable, so their order matters: each value is compared with what the
    // call before left here. A NaN counts as a change, and so does the number after it.
    double last = 1.0;
    const struct
    {
        double v;
        bool changed;
    } steps[] = {{1.0005, false},      {1.0016, true}, {1.0016, false},
                 {std::nan(""), true}, {2.0, true},    {1.999, false}};
    for (const auto& s : steps)
        EXPECT_EQ(IsChangedValue(last, s.v), s.changed) << s.v;
    // The last value was reported as unchanged but is stored all the same, so a later call
    // compares with 1.999 and not with 2.0.
    EXPECT_DOUBLE_EQ(last, 1.999);
}

TEST(LogGraphMarkers, JumpsWrap)
{
    // Unsorted and with a duplicate on purpose. The target must lie strictly beyond the cursor, so
    // going back from 100 is not held by the second 100 but wraps to 400.
    const std::vector<int> marks{400, 100, 250, 100};
    const struct
    {
        int cursor;
        bool next;
        int target;
    } cases[] = {{150, true, 250},  {400, true, 100}, {500, true, 100}, {150, false, 100},
                 {100, false, 400}, {50, false, 400}, {250, false, 100}};
    for (const auto& c : cases)
        EXPECT_EQ(MarkerJumpTarget(marks, c.cursor, c.next), c.target) << c.cursor;
    EXPECT_EQ(MarkerJumpTarget({}, 10, true), -1);
    // A lone marker is its own target in both directions, as the wrap comes back to it.
    EXPECT_EQ(MarkerJumpTarget({42}, 42, true), 42);
    EXPECT_EQ(MarkerJumpTarget({42}, 42, false), 42);
}

TEST(LogGraphPacer, RepaintsOnChangeOrAge)
{
    int64_t now = 10000;
    // The clock reads the local variable by reference, so changing now moves the pacer's time
    // without waiting.
    RepaintPacer p([&] { return now; });
    RepaintPacer::Painted st{600, 400, 10, 300};
    bool need = true;
    int flags = 0;

    now += 100; // first paint: the state differs from the never-painted one
    EXPECT_EQ(p.Tick(need, flags, st), RepaintPacer::Action::Repaint);
    EXPECT_FALSE(need);

    // The rows build on each other. The first paint is at 10100; the skip at 10650 finds a picture
    // 550 ms old, the flag repaints at 10850, and the tick at 11750 finds that picture 900 ms old.
    const struct
    {
        int step;
        bool need;
        int flags;
        RepaintPacer::Action action;
    } ticks[] = {
        {50, true, 0, RepaintPacer::Action::Nothing},      // too soon after the last tick
        {500, true, 0, RepaintPacer::Action::SkipRepaint}, // nothing changed, picture young
        {200, true, 32, RepaintPacer::Action::Repaint},    // a change flag forces it
        {900, true, 0, RepaintPacer::Action::Repaint},     // picture older than 800 ms
        {500, false, 0, RepaintPacer::Action::Prefetch},   // idle: read ahead
    };
    for (const auto& t : ticks)
    {
        now += t.step;
        need = t.need;
        flags = t.flags;
        EXPECT_EQ(p.Tick(need, flags, st), t.action) << t.step;
        if (t.action == RepaintPacer::Action::Nothing)
        {
            // The request must survive a tick that came too early, or the change would not be
            // painted later.
            EXPECT_TRUE(need);
        }
        if (t.action == RepaintPacer::Action::Repaint)
        {
            // A repaint uses up the change flags; left set, they would force another one at the
            // next tick.
            EXPECT_EQ(flags, 0);
        }
    }
    now -= 5000; // clock went back: elapsed is negative, nothing happens this tick
    need = true;
    EXPECT_EQ(p.Tick(need, flags, st), RepaintPacer::Action::Nothing);
}

// The tooltip pointer: centred in the middle of the graph, pinned to either edge near it, centred
// without an anchor.
TEST(LogGraphMarkers, TooltipPointerKeepsTheBoxInsideTheGraph)
{
    struct Case
    {
        double x;
        int box, client;
        double fraction;
    };
    // The fraction is the pointer's place along the box. At x = 600 the box of 100 is pushed left
    // to end at 640, so it starts at 540 and the pointer sits at 60 / 100 = 0.6.
    for (const Case& c : std::vector<Case>{{320, 100, 640, 0.5},
                                           {-2000, 100, 640, 0.5},
                                           {600, 100, 640, 0.6},
                                           {640, 100, 640, 1.0},
                                           {20, 100, 640, 0.2},
                                           {0, 100, 640, 0.0},
                                           {-30, 100, 640, 0.3}})
    {
        const double f = TooltipPointerFraction(c.x, c.box, c.client);
        EXPECT_NEAR(f, c.fraction, 1e-9) << c.x;
        // The box is only required to fit when the pointer itself is inside the graph.
        if (c.x >= 0 && c.x <= c.client)
        {
            const double left = c.x - f * c.box;
            EXPECT_GE(left, -1e-9) << c.x;
            EXPECT_LE(left + c.box, c.client + 1e-9) << c.x;
        }
    }
}
