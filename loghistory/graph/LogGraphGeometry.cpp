/*
 * Holds the log graph's window-free arithmetic: time and zoom texts, zoom steps, cursor and marker
 * moves, repaint pacing and tooltip placement. A zoom is a pair, pixels per column and records per
 * column, and the two step functions never return both above 1. LimitZoom brings a computed or
 * parsed zoom into range. Apart from ZoomHistory and RepaintPacer, which keep state between calls,
 * the results depend on the arguments alone.
 */
#include "loghistory/graph/LogGraphGeometry.h"
#include "loghistory/graph/LaneGeometry.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace loggraph {

// 83456 ms gives 1 minute, 83 - 60 = 23 seconds and 456 ms: "1:23.456". Compact leaves out zero
// minutes and zero milliseconds, so 5000 ms reads "5" instead of "0:5.000".
wxString FormatTimeSpan(int ms, bool compact)
{
    if (ms < 0)
    {
        // Each part would otherwise carry its own sign ("-1:-5.-432").
        const long long mag = -static_cast<long long>(ms);
        // Negated in 64 bits and capped, because the lowest int has no positive counterpart.
        return "-" + FormatTimeSpan(static_cast<int>(std::min<long long>(mag, 2147483647LL)), compact);
    }
    const int m = ms / 60000;
    wxString out;
    if (!(m < 1 && compact))
        out << wxString::Format("%i:", m);
    const int s = ms / 1000 - m * 60;
    out << wxString::Format(m < 1 ? "%01i" : "%02i", s);
    const int f = (ms % 60000) - s * 1000;
    if (!(f < 1 && compact))
        out << wxString::Format(".%03i", f);
    return out;
}

wxString CurrentTimeText(int ms, int index)
{
    return "Time: " + FormatTimeSpan(ms, false) + wxString::Format(", idx=%i", index);
}

wxString CursorStateToStr(int flags)
{
    static const struct
    {
        int bit;
        const char* name;
    } kNames[] = {
        {MGCS_OVER_SYMBOL_TITLE, "MGCS_OVER_SYMBOL_TITLE"},
        {MGCS_OVER_GRAPH, "MGCS_OVER_GRAPH"},
        {MGCS_OVER_HELPPANEL, "MGCS_OVER_HELPPANEL"},
        {MGCS_OVER_SELECTION, "MGCS_OVER_SELECTION"},
        {MGCS_OVER_SELECT_RESIZE_START, "MGCS_OVER_SELECT_RESIZE_START"},
        {MGCS_OVER_SELECT_RESIZE_CURRENT, "MGCS_OVER_SELECT_RESIZE_CURRENT"},
        {MGCS_IN_SELECT, "MGCS_IN_SELECT"},
        {MGCS_IN_SELECT_RESIZE_START, "MGCS_IN_SELECT_RESIZE_START"},
        {MGCS_IN_SELECT_RESIZE_CURRENT, "MGCS_IN_SELECT_RESIZE_CURRENT"},
        {MGCS_IN_SELECT_MOVE, "MGCS_IN_SELECT_MOVE"},
    };
    wxString out;
    for (const auto& n : kNames)
        if (flags & n.bit)
            out << n.name << " | ";
    // Takes the separator off after the last name; with no known bit set the text is empty and
    // there is nothing to take.
    if (!out.empty())
        out.RemoveLast(3);
    return out;
}

int ColumnWidth(const LogGraphState& s)
{
    // Two int arguments pick the overload from the lane geometry, so this does not call itself.
    return ColumnWidth(s.zoom.magnify, s.minDataSize);
}

int ScreenDataCount(const LogGraphState& s)
{
    return s.clientWidth / ColumnWidth(s) + 1;
}

int ScreenDataMaxLen(const LogGraphState& s)
{
    // The stretch of records a screen covers: 76 columns at resolution 3 span 228 records.
    return ScreenDataCount(s) * std::max(1, s.zoom.resolution);
}

int getMaxResolution(int records, int clientWidth, int minDataSize)
{
    return MaxResolution(records, clientWidth, minDataSize);
}

std::vector<int> GetNeededIdxs(int from, int to, int& resolution, bool slimData)
{
    // Here the caller decides what counts as too short. The resolution is then left as it was,
    // while the normal path may store it back as 1.
    if (slimData)
        return {};
    return ColumnRecordIdxs(from, to, resolution);
}

// Rounds to one leading digit: 1234 gives 1000, 1700 gives 2000, and 960 gives 10 * 100 = 1000.
// The 64-bit m keeps m * 10 from overflowing for large f.
int RulerStep(int f)
{
    if (f <= 0)
        return 0;
    long long m = 1;
    while (f / (m * 10) != 0)
        m *= 10;
    const long long q = static_cast<long long>(std::floor(static_cast<double>(f) / m + 0.5));
    return static_cast<int>(q * m);
}

int RulerShare(int t0, int t1, int majorDiv)
{
    if (majorDiv <= 0)
        majorDiv = 5;
    return (t1 - t0) / majorDiv;
}

// The upper limits come first and the floor of 1 last, so a maximum of 0, which MaxResolution
// returns for no records, still ends at 1.
Zoom LimitZoom(Zoom z, int maxMagnify, int maxResolution)
{
    if (z.resolution > maxResolution)
        z.resolution = maxResolution;
    if (z.resolution < 1)
        z.resolution = 1;
    if (z.magnify > maxMagnify)
        z.magnify = maxMagnify;
    if (z.magnify < 1)
        z.magnify = 1;
    return z;
}

// Expects f above 0, since the resolution is divided by it. Halving takes magnify 4 to 2, and
// magnify 1 to resolution 2. While the resolution is above 1 a step only lowers or raises it:
// resolution 2 with f = 4 stops at 1 with magnify 1 and does not go on to magnify.
Zoom MagnifyByFactor(Zoom z, double f)
{
    const double a = f * z.magnify;
    Zoom n;
    if (a < 1 || z.resolution > 1)
    {
        n.magnify = 1;
        n.resolution = std::max(1, static_cast<int>(z.resolution / f));
    }
    else
    {
        n.magnify = static_cast<int>(a);
        n.resolution = std::max(1, z.resolution);
    }
    return n;
}

// The same by addition: d = -1 takes magnify 3 to 2, and magnify 1 to resolution 2; d = 1 takes
// resolution 3 to 2.
Zoom MagnifyByDelta(Zoom z, long d)
{
    const long mm = z.magnify + d;
    Zoom n;
    if (mm <= 0 || z.resolution > 1)
    {
        n.resolution = static_cast<int>(std::max(1L, z.resolution - d));
        n.magnify = 1;
    }
    else
    {
        n.magnify = static_cast<int>(mm);
        n.resolution = z.resolution;
    }
    return n;
}

Zoom MaxZoom(int records, int screenDataCount)
{
    Zoom z;
    z.magnify = 1;
    const int n = std::max(1, screenDataCount);
    // Divided as double so that ceil has a fraction to round up: 1000 records on 76 columns give
    // 14, plus 1 is 15.
    z.resolution = static_cast<int>(std::ceil(static_cast<double>(records) / n)) + 1;
    return z;
}

wxString ZoomText(Zoom z)
{
    if (z.resolution > 1)
        return wxString::Format("1/%i", z.resolution);
    return wxString::Format("%i%%", z.magnify * 100);
}

// Runs from closest to widest: limits of 3 and 3 give 300%, 200%, 100%, 1/2, 1/3. 1/1 is left out
// because 100% already stands for it.
std::vector<wxString> ZoomBoxEntries(int maxMagnify, int maxResolution)
{
    std::vector<wxString> out;
    for (int k = maxMagnify; k >= 1; --k)
        out.push_back(wxString::Format("%i%%", k * 100));
    for (int i = 2; i <= maxResolution; ++i)
        out.push_back(wxString::Format("1/%i", i));
    return out;
}

wxString MagnifyBubbleText(Zoom z)
{
    return wxString::Format("Magnify: %i%%, Zoom: 1/%i", z.magnify * 100, z.resolution);
}

bool ParseZoomText(const wxString& text, Zoom& out)
{
    const int slash = text.Find('/');
    if (slash != wxNOT_FOUND && !text.Mid(slash + 1).empty())
    {
        out.magnify = 1;
        out.resolution = static_cast<int>(std::strtol(text.Mid(slash + 1).utf8_str(), nullptr, 10));
        return true;
    }
    const int p = static_cast<int>(std::strtol(text.utf8_str(), nullptr, 10));
    if (p == -1)
        return false;
    // strtol stops at the percent sign, and the division drops the rest: "250%" gives 2. Below 100
    // it gives 0, which LimitZoom raises to 1.
    out.magnify = p / 100;
    out.resolution = 1;
    return true;
}

void ZoomHistory::Add(Zoom z)
{
    // When full, the oldest entry makes room.
    if (m_items.size() >= kMaxEntries)
        m_items.erase(m_items.begin());
    m_items.push_back(z);
}

bool ZoomHistory::Previous(Zoom& out)
{
    if (m_items.size() < 2)
        return false;
    // The last entry is the zoom now in use, so it is removed and the one before it returned: A,
    // B, C yields B and leaves A, B. The first entry is never removed here, and with fewer than
    // two `out` stays untouched.
    m_items.pop_back();
    out = m_items.back();
    return true;
}

int ClampCursorIndex(int index, int resolution, int records)
{
    if (records <= 0)
        return -1;
    // The cursor stays one resolution away from the start when the log is long enough. The min
    // keeps lo from passing the upper bound, which std::clamp requires: 3 records at resolution 5
    // always give 2.
    const int lo = std::min(std::max(1, resolution), records - 1);
    return std::clamp(index, lo, records - 1);
}

bool IsChangedValue(double& last, double v)
{
    const double old = last;
    last = v;
    // Written as a negated <= so that NaN counts as changed. `last` has already moved on, so a
    // slow drift in steps of up to 0.001 is not reported.
    return !(std::fabs(old - v) <= 0.001);
}

// Sorts its own copy. A marker under the cursor is skipped both ways, and the ends wrap: with 10,
// 20, 30 and the cursor at 20, next is 30 and previous 10; from 30, next is 10.
int MarkerJumpTarget(std::vector<int> markers, int cursor, bool next)
{
    if (markers.empty())
        return -1;
    std::sort(markers.begin(), markers.end());
    if (next)
    {
        auto it = std::upper_bound(markers.begin(), markers.end(), cursor);
        return it == markers.end() ? markers.front() : *it;
    }
    auto it = std::lower_bound(markers.begin(), markers.end(), cursor);
    return it == markers.begin() ? markers.back() : *(it - 1);
}

RepaintPacer::RepaintPacer(Clock clock) : m_clock(std::move(clock))
{
    m_lastTick = m_clock();
    m_lastRepaint = m_lastTick;
}

RepaintPacer::Action RepaintPacer::Tick(bool& needRepaint, int& changeFlags, const Painted& now)
{
    const int64_t t = m_clock();
    const int64_t elapsed = t - m_lastTick;
    // Set on each tick, even one that does nothing, so the 70 is measured from the previous tick
    // and not from the last action. needRepaint stays set for a later tick.
    m_lastTick = t;
    if (elapsed <= 70)
        return Action::Nothing;
    if (!needRepaint)
        return Action::Prefetch;
    const int64_t sincePaint = t - m_lastRepaint;
    // An unchanged picture is skipped for up to 800 after the last repaint; after that a request
    // goes through anyway. The test against 0 lets a clock that jumped back cause a repaint
    // instead of holding repaints off.
    if (now == m_last && changeFlags == 0 && sincePaint <= 800 && sincePaint >= 0)
    {
        needRepaint = false;
        return Action::SkipRepaint;
    }
    m_lastRepaint = t;
    changeFlags = 0;
    m_last = now;
    needRepaint = false;
    return Action::Repaint;
}

double TooltipPointerFraction(double x, int boxWidth, int clientWidth)
{
    // Tested before the negative branch, where -2000 would give 1 for boxes up to 2000 wide.
    if (boxWidth <= 0 || x == -2000.0)
        return 0.5;
    const double w = boxWidth;
    if (x < 0)
        return std::min(1.0, std::fabs(x) / w);
    // Box 100 in a client width of 500: x = 480 gives (480 + 100 - 500) / 100 = 0.8. At the left,
    // x = 30 gives 0.3, and 0.5 stands for a centred box.
    if (x > clientWidth - w)
        return std::min(1.0, (std::trunc(x) + w - clientWidth) / w);
    // Near the left edge a centred box would stick out of the graph: it is pinned to the edge instead.
    if (x < w / 2)
        return x / w;
    return 0.5;
}

} // namespace loggraph
