/*
 * Plans which records the log graph shows after a zoom, a jump or a step, working in record
 * indices alone with no window or shared state. Each function takes the log length n, the
 * resolution r (records per column) and the current screen, and returns a plan the caller has to
 * apply. Limits are applied in a fixed order: the range is shifted at full width first and cut
 * down only when the log is too short for it.
 */
#include "loghistory/graph/LogGraphNavigation.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace loggraph {

RecordRange ZoomRange(int n, int r, int screenDataCount, int cursor, int selA, int selB)
{
    r = std::max(1, r);
    const int span = static_cast<int>(std::ceil(static_cast<double>(r) * screenDataCount));
    int right;
    if (selA < 0 || selA == selB)
    {
        right = static_cast<int>(0.5 * span) + cursor;
    }
    else
    {
        // Equal margins on both sides of the selection: a = 100, b = 140 and span = 100 give right
        // = 140 + 30 = 170 and from = 70. A selection wider than the span makes the margin
        // negative and stays centred.
        const int a = std::min(selA, selB), b = std::max(selA, selB);
        right = b + (span - (b - a)) / 2;
    }
    int from = right - span;
    // Sliding keeps the full span. With r = 2, span = 200 and cursor = 50 the range -50..150
    // becomes 2..202; for n = 100 the next test turns that into -101..99, and the clamps below cut
    // it to 2..99.
    if (from < r)
    {
        right = span + r;
        from = r;
    }
    if (right >= n)
    {
        right = n - 1;
        from = right - span;
    }
    if (from >= n)
        from = n - 1;
    if (from < r)
        from = r;
    if (right >= n)
        right = n - 1;
    if (right < from)
        right = from;
    return {from, right};
}

CursorToPlan MoveCursorToPlan(int n, int r, int s, int left, int right, int cursor, int index)
{
    CursorToPlan p;
    const int d = index - cursor;
    // Moving both edges by the cursor's distance keeps its place on screen until an end of the log
    // stops them.
    int newR = right + d, newL = left + d;
    if (newR >= n)
    {
        newR = n - 1;
        newL = n - 1 - s;
    }
    if (newL < r)
    {
        newL = r;
        newR = s + r;
    }
    // A log shorter than a screen: the screen ends at the last record.
    newR = std::min(newR, n - 1);
    newL = std::min(newL, newR);
    p.cursor = std::max(newL, std::min(index, newR));
    p.screen = {newL, newR};
    return p;
}

int MoveScreenLeft(int n, int r, int left, int right, int wanted)
{
    if (wanted == left)
        return -1;
    // A move shorter than one column would be lost, so it counts as a whole one: r = 4, left = 100
    // and wanted = 101 give 104.
    if (std::abs(wanted - left) < r)
        wanted = wanted < left ? left - r : left + r;
    // This is the left index at which the right edge lands on n - 1. The lower bound comes second,
    // so r wins when the screen is longer than the log.
    wanted = std::min(wanted, n + left - right - 1);
    wanted = std::max(wanted, r);
    return wanted;
}

CursorStepPlan MoveCursorPlan(int n, int r, int s, int left, int right, int cursor, int steps,
                              bool pastMainWindow)
{
    CursorStepPlan p;
    r = std::max(1, r);
    const int lo = std::min(r, n - 1);
    // Computed in 64 bits, since steps * r can exceed an int before the clamp.
    const long long g64 = static_cast<long long>(cursor) + static_cast<long long>(steps) * r;
    // Beyond either end the cursor stops at the end; it never leaves r..N-1.
    int g = static_cast<int>(std::max<long long>(lo, std::min<long long>(g64, n - 1)));
    // The edge zone is 5% of the screen and a scroll moves by four of them: s = 100 gives a zone
    // of 5 and a shift of 20.
    const int e = static_cast<int>(0.05 * s);
    p.screen = {left, right};

    if ((g < left && g > r) || (g > right && g < n - 1))
    {
        p.kind = CursorStepPlan::Jump;
        const int h = s / 2;
        int c = g;
        if (c > n - 1 - h)
            c = n - 1 - h;
        if (c < h)
            c = h;
        int to = c - h + s;
        if (to >= n)
            to = n - 1;
        int from = c - h;
        if (from >= n)
            from = n - 1;
        if (from < r)
            from = r;
        p.screen = p.fetch = {from, std::max(to, from)};
        p.cursor = std::max(p.screen.from, std::min(c, p.screen.to));
        return p;
    }

    const bool nearRight = g > right - e;
    bool scroll = false, toLeft = false;
    // A screen at the log's start has nothing to its left, so it scrolls only when the cursor
    // nears the right edge.
    if (!(right <= s + r && !nearRight))
    {
        const bool nearLeft = g < left + e;
        if (right < n - r)
        {
            if (nearLeft)
                scroll = toLeft = true;
            else if (nearRight || pastMainWindow)
                scroll = true;
        }
        else if (nearLeft)
        {
            scroll = toLeft = true;
        }
    }
    const int shift = 4 * e;
    if (scroll && toLeft)
    {
        // With s = 100 and r = 1, screen 200..300 becomes 180..280 and only 180..199 is fetched.
        int newR = right - shift;
        if (s > newR)
            newR = s + 1;
        int newL = newR - s;
        newR = std::min(newR, n - 1);
        newL = std::max(std::min(newL, n - 1), r);
        newR = std::max(newR, newL);
        if (newL < left)
        {
            p.kind = CursorStepPlan::ScrollLeft;
            p.screen = {newL, newR};
            p.fetch = {newL, left - r};
        }
    }
    else if (scroll)
    {
        int newR = right + shift;
        if (newR >= n)
            newR = n - 1;
        int newL = std::max(std::min(newR - s, n - 1), r);
        newR = std::max(newR, newL);
        if (newR > right)
        {
            p.kind = CursorStepPlan::ScrollRight;
            p.screen = {newL, newR};
            p.fetch = {right + r, newR};
        }
    }
    // The cursor stays on the (new) screen, also when the screen could not move far enough.
    if (p.screen.from >= 0 && p.screen.to >= p.screen.from)
        g = std::max(p.screen.from, std::min(g, p.screen.to));
    p.cursor = g;
    return p;
}

} // namespace loggraph
