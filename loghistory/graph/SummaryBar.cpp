/*
 * Paints one canvas, cleared to transparent, from back to front: marker lines, cursor, frame,
 * search hits, then the selection, so later layers cover earlier ones. Everything with a record
 * position goes through one linear mapping and is skipped when there are no records. The hit
 * rectangles and the tooltip position are gathered while the markers are drawn and returned with
 * the image.
 */
#include "loghistory/graph/SummaryBar.h"

#include "drawing/wxAgg.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace loggraph {

namespace {

wxColour Inverted(const wxColour& c)
{
    if (!c.IsOk())
        return c;
    return wxColour(255 - c.Red(), 255 - c.Green(), 255 - c.Blue(), c.Alpha());
}

} // namespace

SummaryBarImage DrawSummaryBar(const SummaryBarState& s)
{
    SummaryBarImage out;
    if (s.width <= 0 || s.height <= 0)
        return out;
    const double W = s.width;
    const double H = s.height;
    wxAgg canvas(s.width, s.height);
    canvas.clear(wxColour(0, 0, 0, 0));
    const bool scaled = s.records > 0;
    // Taking i as a double keeps the division fractional: with 200 records and a width of 100,
    // record 50 lands at 25.0. Records is the divisor, so call this only when scaled is true.
    auto pos = [&](double i) { return i / s.records * W; };

    if (scaled)
    {
        for (const SummaryMarkerKind& kind : s.markers)
        {
            for (int v : kind.indices)
            {
                const bool hovered = v == s.hoverIndex;
                canvas.setPen(hovered ? Inverted(kind.colour) : kind.colour);
                // Starts one pixel left of the marker and is two pixels wider than it: a width of
                // 1.5 gives 2 + 2 = 4. An index listed twice keeps the rectangle written last.
                out.hitRects[v] = wxRect(static_cast<int>(pos(v)) - 1, s.barTop,
                                         static_cast<int>(std::ceil(kind.width)) + 2, s.height);
                const double x = pos(v) - kind.width / 2;
                canvas.drawLine(x, 0.5, x, H - 1, 1.0, wxAgg::ButtCap);
                if (hovered)
                    out.tooltipX = pos(v);
            }
        }
        canvas.setPen(s.cursorColour);
        const double cx = pos(s.cursor) - 0.5;
        canvas.drawLine(cx, 0.5, cx, H - 1, 1.0, wxAgg::ButtCap);
    }
    canvas.setPen(s.frameColour);
    canvas.drawRectangle(0.5, 0.5, W - 1, H - 1, 1.0);

    if (scaled)
    {
        canvas.setBrush(wxColour(180, 0, 0, 200));
        for (const auto& [start, end] : s.searchHits)
        {
            const double x = pos(start);
            // At least one pixel wide, so that a hit with equal start and end still shows.
            canvas.drawSolidRectangle(x, 0, std::max(pos(end) - x, 1.0), H);
        }
        if (s.anchor != -1)
        {
            const int lo = std::min(s.anchor, s.cursor);
            const int hi = std::max(s.anchor, s.cursor);
            const double w = pos(hi) - pos(lo);
            if (w > 0)
            {
                canvas.setBrush(s.selectColour);
                canvas.drawSolidRectangle(pos(lo), 0.5, w, H - 1);
            }
        }
    }
    std::unique_ptr<wxImage> img(canvas.renderCopyToImage());
    if (img)
        out.image = *img;
    return out;
}

} // namespace loggraph
