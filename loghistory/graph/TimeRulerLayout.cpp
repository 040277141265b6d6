/*
 * Works out tick positions, the height of the ruler layer and the selection text without drawing
 * anything. Ticks fall on multiples of a time step, but their x comes from scanning the record
 * times, because columns are evenly spaced by index and not by time.
 */
#include "loghistory/graph/TimeRulerLayout.h"

#include "loghistory/graph/LogGraphGeometry.h"

#include <algorithm>
#include <cstdlib>

namespace loggraph {

std::vector<RulerTick> LayoutRulerTicks(const std::vector<int>& times, double x0, int width, int majorDiv)
{
    std::vector<RulerTick> ticks;
    const int n = static_cast<int>(times.size());
    if (n < 2)
        return ticks;
    const int t0 = times.front(), t1 = times.back();
    const int step = RulerStep(RulerShare(t0, t1, majorDiv));
    // A step of 0 would divide by zero below, and the tick loop would not advance.
    if (step <= 0)
        return ticks;
    // The first multiple of the step at or after t0 (t1 + 1 when none lies up to t1), found at once: a log
    // of hours has steps of many thousand milliseconds.
    long long a = t0;
    if (t1 >= t0)
    {
        // Division truncates toward zero, so only a positive t0 needs rounding up: 2500 with step
        // 1000 gives q = 2, then 3, so a = 3000, while -2500 gives -2000 directly.
        long long q = static_cast<long long>(t0) / step;
        if (t0 % step != 0 && t0 > 0)
            ++q;
        a = q * step;
        if (a > t1)
            a = static_cast<long long>(t1) + 1;
    }
    long long t = (a == step) ? (x0 > 0 ? 0 : step) : a;
    for (; t < t1; t += step)
    {
        long long best = static_cast<long long>(t1) + 1000;
        int i = 0;
        // Stops at the first column that is no closer to t than the one before, leaving i one past
        // the match, so x is that column's right edge. Times 0, 1000, 2000, 3000 with x0 = 0 and
        // width 400 put the tick for 1000 at i = 2, x = 200.
        for (;;)
        {
            const long long u = std::llabs(t - times[i]);
            if (u >= best)
                break;
            ++i;
            if (i >= n)
                break;
            best = u;
        }
        RulerTick tick;
        tick.timeMs = static_cast<int>(t);
        const double span = width - x0;
        tick.x = span - (static_cast<double>(n - i) / n) * span + x0;
        tick.label = FormatTimeSpan(tick.timeMs, true);
        ticks.push_back(tick);
    }
    return ticks;
}

bool VerticalLinesExtent(const wxString& setting, int rulerHeight, int lanesHeight, int& extent)
{
    extent = rulerHeight;
    const int pct = setting.Find('%');
    const wxString t = pct == wxNOT_FOUND ? setting : setting.Left(pct);
    long v = 0;
    if (t.empty() || !t.ToLong(&v, 10))
        return false;
    if (pct == wxNOT_FOUND)
    {
        extent = rulerHeight + static_cast<int>(std::max(0L, v));
        return true;
    }
    // With a lanesHeight of 300, "25%" adds 75 pixels, and "0%" is raised to 1 and adds 3.
    v = std::min(100L, std::max(1L, v));
    extent = rulerHeight + static_cast<int>(v * lanesHeight / 100.0);
    return true;
}

wxString SelectedTimeText(int t1, int t2)
{
    return FormatTimeSpan(t1, false) + " -> " + FormatTimeSpan(t2, false) + " = " +
           FormatTimeSpan(t2 - t1, false);
}

} // namespace loggraph
