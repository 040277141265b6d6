/*
 * Strokes one curve step or one flag mark at the top of a shared canvas and copies the rows it
 * needs into an image of its own. The returned row tells where that image belongs in the lane
 * area. Each piece clears the canvas before drawing, so nothing carries over from the piece
 * before.
 */
#include "loghistory/graph/LaneStrokes.h"

#include "drawing/wxAgg.h"
#include "loghistory/graph/LaneGeometry.h"

#include <algorithm>
#include <cmath>

namespace loggraph {

namespace {

struct Pt
{
    double x;
    double y;
};

// The point of segment a-b at height y.
Pt PointAtHeight(Pt a, Pt b, double y)
{
    // A level segment has no single point at a height; its start is returned and the division by
    // zero avoided.
    if (b.y == a.y)
        return a;
    const double t = (y - a.y) / (b.y - a.y);
    return {a.x + (b.x - a.x) * t, y};
}

} // namespace

PieceImage DrawCurvePiece(wxAgg& canvas, const CurvePiece& p)
{
    PieceImage out;
    const double v = p.current * p.scale;
    const double u = p.previous * p.scale;
    auto row = [&](double a) { return ValueRow(a, p.min, p.max, p.top, p.bottom); };
    const double yv = row(v);
    const double yu = row(u);
    // Both ends must lie beyond the same edge: a step from above the lane to below it crosses the
    // lane and is drawn.
    if ((yv < p.top && yu < p.top) || (yv > p.bottom && yu > p.bottom))
        return out;
    const double lw = p.lineWidth;
    const double cw = p.columnWidth;
    Pt a, b;
    double high, low;
    // Orders the ends by value, not by time: a is the end with the lower value and b the one with
    // the higher. The limit code below can then work upwards from a to b for rising and falling
    // steps alike.
    if (v > u)
    {
        a = {0, yu};
        b = {cw, yv};
        high = v;
        low = u;
    }
    else
    {
        a = {cw, yv};
        b = {0, yu};
        high = u;
        low = v;
    }
    // Canvas row 0 stands for area row ra, and the strokes are shifted up by ra. The line width is
    // added at both ends so that caps and edges are not cut off.
    const int ra = static_cast<int>(std::floor(b.y - lw));
    const int rb = static_cast<int>(std::ceil(a.y + lw));
    int ry = 0;
    int rh = rb - ra + 1;
    const int topRow = static_cast<int>(p.top + 0.5);
    const int bottomRow = static_cast<int>(p.bottom + 0.5);
    // Cuts off what sticks out of the lane. With top 20, bottom 60, line width 1 and a step
    // between rows 10 and 50, ra is 9 and rb 51; ry becomes 11 and rh 32, which are area rows 20
    // to 51.
    if (topRow > ra)
    {
        ry = topRow - ra;
        rh = rb - topRow + 1;
    }
    if (rb > p.bottom)
        rh = std::min(bottomRow, rb) - std::max(ra, topRow) + 1;
    // Keep the copy inside the canvas, whatever the numbers above made of it.
    ry = std::max(ry, 0);
    rh = std::min(rh, static_cast<int>(canvas.GetHeight()) - ry);
    if (rh <= 0)
        return out;

    canvas.clear(wxColour(0, 0, 0, 0));
    auto line = [&](Pt from, Pt to, const wxColour& colour) {
        canvas.setPen(colour);
        canvas.drawLine(from.x, from.y - ra, to.x, to.y - ra, lw, wxAgg::SquareCap);
    };
    Pt plainFrom = a;
    Pt plainTo = b;
    // The limits are scaled like the values. For a step from 10 to 30 with limits 15 and 25, the
    // stretches 10 to 15 and 25 to 30 get overColour and the plain line covers 15 to 25. A minimum
    // above both ends colours the whole step.
    if (p.limitMin)
    {
        const double m = *p.limitMin * p.scale;
        if (m > low)
        {
            const Pt e = m > high ? b : PointAtHeight(a, b, row(m));
            line(a, e, p.overColour);
            plainFrom = e;
        }
    }
    if (p.limitMax)
    {
        const double m = *p.limitMax * p.scale;
        if (high > m)
        {
            const Pt f = low > m ? a : PointAtHeight(a, b, row(m));
            line(f, b, p.overColour);
            plainTo = f;
        }
    }
    line(plainFrom, plainTo, p.colour);
    out.image.reset(canvas.renderCopyToImage(wxRect(0, ry, p.columnWidth, rh)));
    // ra + ry is the area row of the first copied row; the separator and the symbol's own offset
    // push the image down from there.
    out.row = ra + ry + p.separator + p.offset;
    return out;
}

PieceImage DrawFlagPiece(wxAgg& canvas, const FlagPiece& p)
{
    PieceImage out;
    // Truncated before the test, so a value between -1 and 1, such as 0.9, counts as off.
    if (static_cast<int>(p.current) == 0)
        return out;
    const double fw = p.flagLineWidth;
    // A line width of 3 gives 5 rows with the bar in the middle. FlagRow steps by the same width +
    // 2, so stacked flags don't overlap at whole widths.
    const int hb = static_cast<int>(std::ceil(fw + 2));
    canvas.clear(wxColour(0, 0, 0, 0));
    canvas.setPen(p.colour);
    if (static_cast<int>(p.previous) != 0)
        canvas.drawLine(0.0, hb * 0.5, p.columnWidth, hb * 0.5, fw, wxAgg::RoundCap);
    else
    {
        // A line of no length has no outline to stroke, so the dot where the flag came on is filled.
        canvas.setBrush(p.colour);
        canvas.drawFilledCircle(p.columnWidth, hb * 0.5, fw * 0.5);
    }
    out.image.reset(canvas.renderCopyToImage(wxRect(0, 0, p.columnWidth, hb)));
    out.row = FlagRow(p.top, p.bottom, p.displayRatio, fw, p.k) + p.offset;
    return out;
}

} // namespace loggraph
