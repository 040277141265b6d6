/*
 * Turns lists of event times into a picture of lanes, time axis and legend. DrawTriggers leads: it
 * settles the visible range, stores it in the inherited axis limits, has DrawFloatingAxes paint
 * the background and ticks, then strokes the lanes, the legend and the cursor and renders. It
 * needs a canvas, so prepareCanvas belongs before it. Each full draw leaves behind mark positions,
 * baselines and switch rectangles, which baseline and IsOnSwitch answer from until the next one.
 */
#include "triggerlog/ui/TriggerLogPlotter.h"

#include "common/DirHelper.h"
#include "drawing/wxAgg2.h"
#include "drawing/wxAggBrush.h"
#include "drawing/wxAggObjects.h"
#include "triggerlog/ui/TriggerLogSettingsHelper.h"

#include <agg_path_storage.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

TriggerLogPlotter::TriggerLogPlotter(wxDC* dc, wxWindow* window) : RTPlotter(dc, window)
{
    const wxString icons = DirHelper::GetPath(DH_ICONS, true);
    // Mutes wxWidgets' log messages until the constructor ends, so an unreadable icon raises no
    // message. An image that did not load stays invalid, and DrawTriggers then reserves a plain 12
    // by 12 switch area for it.
    wxLogNull quiet;
    if (wxFileExists(icons + "eye.png"))
        m_eye.LoadFile(icons + "eye.png", wxBITMAP_TYPE_PNG);
    if (wxFileExists(icons + "eye-disabled.png"))
        m_eyeDisabled.LoadFile(icons + "eye-disabled.png", wxBITMAP_TYPE_PNG);
    initResolutions();
}

void TriggerLogPlotter::initResolutions()
{
    // Entry n belongs to a tick step of 10^n µs; power is the exponent that converts microseconds
    // to the unit. Entry 2 steps by 100 µs and is labelled in ms, hence its one decimal: 300 µs
    // reads "0.3 ms".
    static const struct
    {
        const char* unit;
        const char* format;
        int power;
    } table[RESOLUTIONS] = {{"us", "%.0f", 0}, {"us", "%.0f", 0}, {"ms", "%.1f", 3}, {"ms", "%.0f", 3},
                            {"ms", "%.0f", 3}, {"s", "%.1f", 6},  {"s", "%.0f", 6},  {"s", "%.0f", 6}};
    for (int n = 0; n < RESOLUTIONS; ++n)
        m_resolutions[n] = {table[n].unit, table[n].format, table[n].power};
}

void TriggerLogPlotter::prepareCanvas()
{
    if (m_canvas && m_canvas->GetWidth() == m_vpWidth && m_canvas->GetHeight() == m_vpHeight)
        m_canvas->clear(wxColour(0, 0, 0, 0));
    else
        CreateCanvas(-1);
}

// Scales v by ten until it lies in 2 to 20, counting the powers in n. For 5000 µs it goes 500, 50,
// 5 and returns 3: five steps of 1000 µs. The integer division drops remainders, so 21 becomes 2
// and gives n = 1. The n > 6 test caps the result at 7, the last table entry, however long the
// range is.
int TriggerLogPlotter::getResolution(unsigned long long v)
{
    int n = 0;
    for (;;)
    {
        if (v >= 2 && v <= 20)
            return n;
        if (n > 6)
            return n;
        if (n == -1)
            return -1;
        if (v <= 1)
        {
            --n;
            v *= 10;
        }
        else
        {
            ++n;
            v /= 10;
        }
    }
}

// n indexes the table unchecked and must be 0 to 7; the -1 of getResolution has to be raised to 0
// first, as DrawFloatingAxes does.
wxString TriggerLogPlotter::label(int n, double micros) const
{
    const ResolutionProperties& r = m_resolutions[n];
    return wxString::Format(r.format, micros / std::pow(10.0, r.power)) + " " + r.unit;
}

void TriggerLogPlotter::drawDivisionLine(wxRealPoint from, wxRealPoint to, double width)
{
    m_canvas->setPen(m_gridColour);
    m_canvas->saveState();
    wxAggPen pen(m_gridColour, width, 6);
    const double dashes[2] = {3, 3};
    pen.SetDashes(1, dashes); // one pair: 3 on, 3 off
    m_canvas->setPen(pen);
    m_canvas->drawLine(from, to);
    m_canvas->restoreState();
}

void TriggerLogPlotter::drawDivisionValue(wxRealPoint at, const wxString& text, int line)
{
    m_canvas->setPen(m_fgColour);
    // The text is centred on at.x, while its height comes from the plot's lower edge and the line
    // number; at.y plays no part. With text 10 high, minor values are placed 10 and major values
    // 20 below the edge, so the two rows do not collide.
    const wxRealRect bound = m_canvas->getTTFTextBound(text, 0, 0, 0);
    m_canvas->drawTTFText(at.x - bound.width / 2, m_plotRect.y + m_plotRect.height + line * bound.height,
                          text, 0);
}

void TriggerLogPlotter::DrawFloatingAxes()
{
    if (!m_canvas || m_xMin == m_xMax || m_yMin == m_yMax)
        return;
    const wxRealRect R = m_plotRect;
    m_canvas->setBrush(wxAggBrush(m_bgColour, wxBRUSHSTYLE_SOLID));
    m_canvas->setPen(wxAggPen(m_fgColour, m_lineWidth, wxPENSTYLE_SOLID));
    m_canvas->drawRectangle(R.x, R.y, R.width, R.height);
    m_canvas->setPen(m_gridColour);
    m_canvas->setTransparentBrush();
    m_plotKind = 1;

    // The limits are in milliseconds, so despite their names these two hold microseconds. Negative
    // values are raised to 0 because converting them to an unsigned type is undefined. The limits
    // must ascend, since end - start is an unsigned subtraction.
    const float startMs = m_xMin * 1000.0f, endMs = m_xMax * 1000.0f;
    const auto start = static_cast<unsigned long long>(std::max(0.0f, startMs));
    const auto end = static_cast<unsigned long long>(std::max(0.0f, endMs));
    const int n = getResolution(end - start);
    // A range under 2 µs has no tick step of its own; it is divided like one of 10 µs.
    const int entry = std::max(0, n);
    unsigned long long step = 1, major = 10;
    for (int i = 0; i < entry; ++i)
    {
        step *= 10;
        major *= 10;
    }
    // Rounds the start up to a multiple of the step. A view from 18200 to 23200 µs has a step of
    // 1000, a major step of 10000 and its first tick at 19000. The tick at 20000 is major and
    // reads "20 ms"; its neighbours show just the distance from the last major division, "9 ms"
    // and "1 ms".
    const unsigned long long first = start % step == 0 ? start : (start / step + 1) * step;
    for (unsigned long long t = first; t <= end; t += step)
    {
        double px = 0, py = 0;
        if (!GetXYPos(t / 1000.0, m_yMin, px, py))
            continue;
        const wxRealPoint top(px, R.y), bottom(px, R.y + R.height - 1);
        drawMinorDivisionLine(top, bottom);
        if (t % major == 0)
        {
            drawMajorDivisionLine(top, bottom);
            drawMajorDivisionValue(top, label(entry, double(t)));
        }
        else
            drawMinorDivisionValue(top, label(entry, double(t % major)));
    }
}

double TriggerLogPlotter::baseline(int kind) const
{
    // -1 stands for a kind that got no lane in the last draw.
    auto found = m_baselines.find(kind);
    return found == m_baselines.end() ? -1 : found->second;
}

void TriggerLogPlotter::DrawTriggers(Int2DoubleArrayHash& events, std::map<int, bool>& hidden, double start,
                                     double end, double cursor, bool follow)
{
    m_markXs.clear();
    m_baselines.clear();
    const size_t count = events.size();
    if (count == 0 || !m_canvas)
        return;
    auto isHidden = [&hidden](int kind) {
        auto found = hidden.find(kind);
        return found != hidden.end() && found->second;
    };
    // These vectors are indexed by the position of a kind in the iteration over events. A hidden
    // kind keeps its zeros, so hiding all kinds leads to the "No data to display" branch.
    std::vector<int> kinds(count, 0), numbers(count, 0);
    std::vector<double> lasts(count, 0.0);
    m_xFormat = m_yFormat = "%.3f";

    bool secondaryShown = false;
    size_t i = 0;
    for (auto& entry : events)
    {
        kinds[i] = entry.first;
        if (!isHidden(entry.first))
        {
            if (follow && entry.first == 2)
                secondaryShown = true;
            numbers[i] = int(entry.second.GetCount());
            lasts[i] = entry.second.IsEmpty() ? 0.0 : entry.second.Last();
        }
        ++i;
    }
    // secondaryShown implies that key 2 exists, so events[2] adds no entry that would put count
    // out of step. The width of the view is kept: with a range of 100 and a last event at 500 the
    // view becomes 420 to 520; with one at 50 it would start at -30 and is set to 0 to 100. A view
    // that starts after the last event stays put.
    if (follow && secondaryShown && !events[2].IsEmpty())
    {
        const double last2 = events[2].Last();
        if (start <= last2 && last2 >= 0)
        {
            const double range = end - start;
            const double w = last2 - 0.8 * range;
            if (w < 0)
            {
                start = 0;
                end = range;
            }
            else
            {
                start = w;
                end = last2 + 0.2 * range;
            }
        }
    }
    m_drawnStart = start;
    m_drawnEnd = end;
    // This branch leaves m_switches alone, so IsOnSwitch still finds the legend switches of the
    // last full draw.
    if (std::none_of(lasts.begin(), lasts.end(), [](double t) { return t > 0; }))
    {
        m_canvas->saveState();
        m_canvas->setPen(TriggerLogSettingsHelper::tLog_text);
        m_canvas->setFontHeight(54);
        m_canvas->drawTTFText(50, 260, "No data to display", 0);
        m_canvas->restoreState();
        Render();
        return;
    }

    const bool showX = m_showXLabels, showY = m_showYLabels;
    m_yDivisions = 4;
    m_showXLabels = true;
    m_showYLabels = false;
    m_yMin = 0;
    m_yMax = 6;
    m_xMin = float(start);
    m_xMax = float(end);
    // The limits are floats, so two different doubles can meet here: 1000000 and 1000000.01 both
    // become 1000000. Going on would divide by zero when times are mapped to x.
    if (m_xMin == m_xMax)
    {
        m_showXLabels = showX;
        m_showYLabels = showY;
        return;
    }
    GetRectSize();
    DrawFloatingAxes();
    const wxRealRect R = m_plotRect;
    const double h = R.height;
    // Sizes for kind 1, whose marks grow with the distance to the previous one. At h = 500 a
    // distance of one average period gives 100 pixels and three give 300; from 3.1 on the height
    // stays at 310, which keeps the top inside the plot when the offset is 0.
    const double scale = 0.2 * h, cap = 3.1 * scale;
    const double xMin = m_xMin, xMax = m_xMax;
    const wxColour gap(184, 138, 0, 180);

    for (i = 0; i < count; ++i)
    {
        const int kind = kinds[i];
        const wxArrayInt& order = TriggerLogSettingsHelper::tLogEventsOrder;
        if (isHidden(kind) || order.Index(kind) == wxNOT_FOUND)
            continue;
        auto colourEntry = TriggerLogSettingsHelper::tLogColors.find(kind);
        if (colourEntry == TriggerLogSettingsHelper::tLogColors.end())
            continue;
        const wxColour colour = colourEntry->second;
        m_canvas->setPen(wxAggPen(colour, 1, wxPENSTYLE_SOLID));
        double prev = R.x;
        const double offset = TriggerLogSettingsHelper::tLogVerticalOffsets[kind];
        // y grows downwards, so a positive offset lifts the lane.
        const double base = R.y + (h / 5) * 4 - offset;
        m_baselines[kind] = base;
        const DoubleArray& times = events[kind];
        std::vector<double>& marks = m_markXs[kind];
        // All marks of a lane go into one path, stroked once: a long log in view draws thousands.
        wxAggPathStorage lane;
        double gapFrom = -1, gapTo = -1;
        long pendingColumn = LONG_MIN;
        double pendingX = 0, pendingTop = 0;
        // Adds the pending mark to the path: the baseline from the previous mark, then the
        // upright. LONG_MIN means that nothing is pending.
        auto flushMark = [&] {
            if (pendingColumn == LONG_MIN)
                return;
            lane.move_to(prev, base);
            lane.line_to(pendingX, base);
            lane.move_to(pendingX, base);
            lane.line_to(pendingX, pendingTop);
            prev = pendingX;
            pendingColumn = LONG_MIN;
        };
        if (!times.IsEmpty())
        {
            const double period = kind == 1 ? (times.Last() - times[0]) / times.GetCount() : 0;
            // Times ascend: the first mark in view is found by bisection, not by walking a long log.
            for (size_t j = firstAtOrAfter(times, xMin); j < times.GetCount(); ++j)
            {
                const double t = times[j];
                if (t > xMax)
                    break;
                const double x = R.x + (t - xMin) * R.width / (xMax - xMin);
                double top = R.y + 0.5 * h - offset;
                if (kind == 1 && j >= 3)
                {
                    const double ratio = period > 0 ? std::fabs((t - times[j - 1]) / period) : 0;
                    top = base - std::min(scale * ratio, cap);
                    // The gap colour lies beneath the lane's own baseline from the fourth tooth on.
                    if (gapFrom < 0)
                        gapFrom = prev;
                    gapTo = x;
                }
                // Marks closer than a pixel cover each other: of those only the tallest is stroked.
                const long column = long(std::floor(x));
                if (column != pendingColumn)
                {
                    flushMark();
                    pendingColumn = column;
                    pendingX = x;
                    pendingTop = top;
                }
                else if (top < pendingTop)
                {
                    pendingX = x;
                    pendingTop = top;
                }
                // Marks that were merged into a column are recorded here as well.
                marks.push_back(x);
            }
            // The loop flushes a mark when the next column begins, so the last one would be
            // missing without this call.
            flushMark();
        }
        m_canvas->setTransparentBrush();
        if (gapFrom >= 0)
        {
            m_canvas->setPen(wxAggPen(gap, 2, wxPENSTYLE_SOLID));
            m_canvas->drawLine(gapFrom, base, gapTo, base);
        }
        if (!marks.empty())
        {
            m_canvas->setPen(wxAggPen(colour, 2, wxPENSTYLE_SOLID));
            // If the log goes on beyond the view, the baseline runs to the right edge; otherwise
            // it ends at the last mark. With no mark in view, such a log still gets a bare
            // baseline.
            if (lasts[i] >= end)
            {
                lane.move_to(prev, base);
                lane.line_to(R.x + R.width, base);
            }
            m_canvas->drawPath(lane);
        }
        else if (lasts[i] >= end)
            m_canvas->drawLine(prev, base, R.x + R.width, base);
    }

    const double fontWidth = m_canvas->getFontWidth();
    int row = 0;
    // Hidden kinds are listed too, greyed and with a count of 0, so that their switch remains
    // available. The count of a visible kind covers the whole log, not just the view.
    for (i = 0; i < count; ++i)
    {
        const int kind = kinds[i];
        auto name = TriggerLogSettingsHelper::tLogNames.find(kind);
        if (name == TriggerLogSettingsHelper::tLogNames.end())
            continue;
        const bool off = isHidden(kind);
        m_canvas->setPen(off ? wxColour(220, 220, 220, 180) : TriggerLogSettingsHelper::tLogColors[kind]);
        wxImage& image = off ? m_eyeDisabled : m_eye;
        ++row;
        m_canvas->setFontWidth(15);
        const wxString text = name->second + wxString::Format("(%d)", off ? 0 : numbers[i]);
        const wxRealRect drawn = m_canvas->drawTTFText(R.x + 10, R.y + 15 * row, text, 0);
        const int x = int(drawn.x + drawn.width + 2), y = int(drawn.y - 4);
        if (image.IsOk())
            m_canvas->drawImage(&image, wxPoint(x, y));
        const wxSize size = image.IsOk() ? image.GetSize() : wxSize(12, 12);
        m_switches[kind] = wxRealRect(x, y, size.x, size.y);
    }
    m_canvas->setFontWidth(fontWidth);
    m_canvas->setPenWidth(1);
    DrawCursor(cursor, wxColour(255, 255, 59, 143));
    Render();
    m_showXLabels = showX;
    m_showYLabels = showY;
}

size_t TriggerLogPlotter::firstAtOrAfter(const DoubleArray& times, double t)
{
    size_t lo = 0, hi = times.GetCount();
    // The answer stays within lo to hi. For times 1, 3, 5 and t = 3 the result is index 1; if all
    // times are earlier, or there are none, it is the count, which ends the caller's loop at once.
    while (lo < hi)
    {
        const size_t mid = lo + (hi - lo) / 2;
        if (times[mid] < t)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

int TriggerLogPlotter::IsOnSwitch(const wxPoint& point) const
{
    // The map ascends by kind, so where two switch rectangles overlap the lower kind wins.
    for (const auto& entry : m_switches)
        if (entry.second.Contains(double(point.x), double(point.y)))
            return entry.first;
    return -1;
}
