/*
 * Draws seven-segment digits and small indicator squares on a wxAgg2 canvas and tests whether a
 * point lies inside a polygon. init works out a cell's slanted outlines once, from its height;
 * draw sets the pen, and paintCell shifts the outlines to it, paints them and keeps them as
 * whole-pixel polygons in m_segmentRegions. Those polygons are what PtInPolygon can test a click
 * against. A canvas has to be set first, since paintCell neither paints nor records anything
 * without one.
 */
#include "display/LEDDisplay.h"

#include "drawing/wxAgg2.h"

#include <algorithm>
#include <climits>
#include <cmath>

constexpr int LEDDisplay::REGION_POINTS[];

namespace {

const wxColour kRedLit(226, 73, 61, 224);
const wxColour kRedUnlit(20, 20, 20, 224);
const wxColour kGreenLit(173, 252, 56, 224);
const wxColour kGreenUnlit(35, 35, 35, 224);
constexpr double kDefaultIncline = 8.0;

} // namespace

LEDDisplay::LEDDisplay()
    : m_height(24), m_litColor(kRedLit), m_unlitColor(kRedUnlit), m_incline(kDefaultIncline)
{
    init();
}

LEDDisplay::LEDDisplay(double height, int scheme)
    : m_height(height), m_litColor(scheme == 0 ? kGreenLit : kRedLit),
      m_unlitColor(scheme == 0 ? kGreenUnlit : kRedUnlit), m_incline(kDefaultIncline)
{
    init();
}

LEDDisplay::LEDDisplay(double height, const wxColour& lit, double incline, const wxColour& unlit)
    : m_height(height), m_litColor(lit), m_unlitColor(unlit), m_incline(incline)
{
    init();
}

LEDDisplay::~LEDDisplay()
{
    // The outlines belong to this cell; a pointer taken from m_segmentRegions is invalid once the
    // cell is gone.
    for (wxPoint* region : m_segmentRegions)
        delete[] region;
}

void LEDDisplay::init()
{
    m_canvas = nullptr;
    m_pos = m_startPos = wxRealPoint(0, 0);
    if (m_incline < 0)
        m_incline = kDefaultIncline;
    for (int j = 0; j <= SEGMENTS; ++j)
        m_segmentRegions[j] = new wxPoint[REGION_POINTS[j]]();

    const double H = m_height;
    const double t = 0.07 * H;
    const double W = 0.6 * H;
    const double g = 0.1 * H;
    const double h = g / 2;
    const double m = H / 2;
    const wxRealPoint upright[SEGMENTS][MAX_POINTS] = {
        {{h, 0}, {W - h, 0}, {W - 2 * t, g}, {2 * t, g}},
        {{W, t}, {W, m - h}, {W - h, m - t / 6}, {W - g, m - h}, {W - g, g + t}},
        {{W - g, m + h}, {W - h, m + t / 6}, {W, m + h}, {W, H - t}, {W - g, H - g - t}},
        {{2 * t, H - g}, {W - 2 * t, H - g}, {W - h, H}, {h, H}},
        {{0, m + h}, {h, m + t / 6}, {g, m + h}, {g, H - g - t}, {0, H - t}},
        {{0, t}, {g, g + t}, {g, m - h}, {h, m - t / 6}, {0, m - h}},
        {{g + t, m - h}, {W - g - t, m - h}, {W - h - t, m}, {W - g - t, m + h}, {g + t, m + h}, {t + h, m}},
    };
    // The upright shape is sheared: a point moves right in proportion to its height above the
    // bottom edge. At height 80 and 8 degrees the factor is about 0.139, so the top edge moves
    // 11.1 to the right and the bottom edge stays. The cell is then 48 + 12 + 11.1 = 71.1 wide.
    const double slant = std::sin(m_incline * M_PI / 180.0);
    for (int j = 0; j < SEGMENTS; ++j)
        for (int k = 0; k < REGION_POINTS[j]; ++k)
            m_segments[j][k] = wxRealPoint(upright[j][k].x + (H - upright[j][k].y) * slant, upright[j][k].y);
    m_dotCentre = wxRealPoint(W + 3 * h, H - h);
    m_dotRadius = h;
    m_cellWidth = W + 3 * h + H * slant;
}

// Each call restarts the measured area, so getLEDSize afterwards spans exactly one cell, even when
// no canvas is set.
void LEDDisplay::draw(unsigned char mask, double x, double y)
{
    m_pos = m_startPos = wxRealPoint(x, y);
    paintCell(mask, true);
    m_pos.x += m_cellWidth;
}

wxRealRect LEDDisplay::getLEDSize() const
{
    return wxRealRect(m_startPos.x, m_startPos.y, m_pos.x - m_startPos.x, m_height);
}

void LEDDisplay::paintCell(unsigned char mask, bool withPoint)
{
    if (!m_canvas)
        return;
    m_canvas->setBrush(wxDefaultAggBrush);
    m_canvas->setPen(wxColour(1, 0, 0, 255));
    for (int j = 0; j < SEGMENTS; ++j)
    {
        m_canvas->setBrush((mask >> j) & 1 ? m_litColor : m_unlitColor);
        RealPointArray outline;
        for (int k = 0; k < REGION_POINTS[j]; ++k)
        {
            const wxRealPoint p(m_segments[j][k].x + m_pos.x, m_segments[j][k].y + m_pos.y);
            m_segmentRegions[j][k] = wxPoint(static_cast<int>(p.x), static_cast<int>(p.y));
            outline.Add(p);
        }
        m_canvas->drawPolygon(outline, false);
    }
    if (!withPoint)
        return;
    m_canvas->setBrush(mask & 0x80 ? m_litColor : m_unlitColor);
    const double cx = m_pos.x + m_dotCentre.x;
    const double cy = m_pos.y + m_dotCentre.y;
    const double r = m_dotRadius;
    m_canvas->drawCircle(cx, cy, r);
    // The point is round on screen but clickable as its enclosing square, listed corner by corner
    // so that PtInPolygon can treat it like a segment.
    wxPoint* square = m_segmentRegions[SEGMENTS];
    square[0] = wxPoint(static_cast<int>(cx - r), static_cast<int>(cy - r));
    square[1] = wxPoint(static_cast<int>(cx + r), static_cast<int>(cy - r));
    square[2] = wxPoint(static_cast<int>(cx + r), static_cast<int>(cy + r));
    square[3] = wxPoint(static_cast<int>(cx - r), static_cast<int>(cy + r));
}

SmallDoubleLED::SmallDoubleLED(double size) : m_rect(0, 0, size, size) {}

wxColour SmallDoubleLED::colourOf(int state)
{
    switch (state)
    {
    case 1:
        return wxColour(173, 252, 56, 224);
    case 2:
        return wxColour(255, 0, 0, 224);
    case 3:
        return wxColour(252, 167, 67, 224);
    case -1:
        return wxColour(0, 0, 0, 255);
    default:
        return wxColour(20, 20, 20, 224);
    }
}

void SmallDoubleLED::setState(int state, double x, double y)
{
    // Stored before the canvas test, so the state and the hit area are right even when nothing is
    // painted.
    m_state = state;
    m_rect.x = x;
    m_rect.y = y;
    if (!m_canvas)
        return;
    const wxColour colour = colourOf(state);
    m_canvas->saveState();
    m_canvas->setPen(colour);
    wxAggBrush brush(wxDefaultAggBrush);
    brush.SetColor(colour);
    brush.SetStyle(wxAggBrush::SOLID);
    m_canvas->setBrush(brush);
    m_canvas->drawRectangle(m_rect.x, m_rect.y, m_rect.width, m_rect.height);
    m_canvas->restoreState();
}

bool PolygonHelper::PtInPolyRect(const wxPoint* points, unsigned count, const wxPoint& p, const wxRect* box)
{
    if (box)
        return box->Contains(p);
    if (!points || count == 0)
        return false;
    int minX = points[0].x, maxX = points[0].x, minY = points[0].y, maxY = points[0].y;
    for (unsigned i = 1; i < count; ++i)
    {
        minX = std::min(minX, points[i].x);
        maxX = std::max(maxX, points[i].x);
        minY = std::min(minY, points[i].y);
        maxY = std::max(maxY, points[i].y);
    }
    // wxRect leaves out its right and bottom edges, hence the + 1: x from 3 to 7 needs a width of
    // 5.
    return wxRect(minX, minY, maxX - minX + 1, maxY - minY + 1).Contains(p);
}

namespace {

// Tells by the sign of a cross product on which side of the line u-v the point q lies. A point
// exactly on the line counts as -1, so a ray through a corner shared by two edges is not counted
// twice where the outline passes through it.
int sideOf(const wxPoint& q, const wxPoint& u, const wxPoint& v)
{
    return (q.y - u.y) * (v.x - u.x) > (q.x - u.x) * (v.y - u.y) ? 1 : -1;
}

} // namespace

bool PolygonHelper::Intersect(const wxPoint& a1, const wxPoint& a2, const wxPoint& b1, const wxPoint& b2)
{
    if (sideOf(b1, a1, a2) == sideOf(b2, a1, a2))
        return false;
    return sideOf(a1, b1, b2) != sideOf(a2, b1, b2);
}

// Even-odd rule: a horizontal ray runs from p to a point left of the whole outline, and an odd
// number of crossed edges means inside. For the square (2,2) to (6,6) and p (4,4), the ray ends at
// (1,4) and crosses just the left edge, so p is inside.
bool PolygonHelper::PtInPolygon(const wxPoint* points, unsigned count, const wxPoint& p, const wxRect* box)
{
    if (!points || count == 0 || !PtInPolyRect(points, count, p, box))
        return false;
    int leftmost = p.x;
    for (unsigned i = 0; i < count; ++i)
        leftmost = std::min(leftmost, points[i].x);
    const wxPoint end(leftmost - 1, p.y);
    unsigned crossings = 0;
    for (unsigned i = 0; i < count; ++i)
    {
        const wxPoint& from = points[i];
        const wxPoint& to = points[(i + 1) % count];
        if (Intersect(p, end, from, to))
            ++crossings;
    }
    return crossings % 2 == 1;
}
