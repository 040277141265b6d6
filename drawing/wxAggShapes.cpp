/*
 * Draws lines, rectangles, polygons, ellipses, arcs, a gradient circle and an inner shadow on the
 * canvas through AGG. A typical shape builds a vertex source, wraps it in converters that flatten
 * curves, cut dashes, rotate or stroke, and feeds the result to the engine's shared rasterizer
 * between beginPass() and finishPass(). Outlines finish with the engine's pen colour and fills
 * with its brush colour, so those colours are state that must be set beforehand. AGG converters
 * refer to their source instead of copying it, so each path has to stay alive as a local until the
 * rasterizer has consumed the stroke.
 */
#include "drawing/wxAgg.h"

#include "drawing/wxAggEngine.h"

#include <agg_array.h>
#include <agg_bezier_arc.h>
#include <agg_conv_curve.h>
#include <agg_conv_dash.h>
#include <agg_conv_stroke.h>
#include <agg_conv_transform.h>
#include <agg_ellipse.h>
#include <agg_path_storage.h>
#include <agg_span_allocator.h>
#include <agg_span_gradient.h>
#include <agg_span_interpolator_linear.h>
#include <agg_trans_affine.h>

#include <wx/pen.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The degree conversion the rotated shapes have always used; a full-precision π would move their
// pixels slightly.
constexpr double wxAggShapePi = 3.1415926;

// Walks the four corners from (x, y) in clockwise order on the top-down canvas. Closing the
// polygon makes a stroke join the last side to the first corner, where an open path would end in
// two caps.
agg::path_storage wxAggRectanglePath(double x, double y, double width, double height)
{
    agg::path_storage path;
    path.move_to(x, y);
    path.line_to(x + width, y);
    path.line_to(x + width, y + height);
    path.line_to(x, y + height);
    path.close_polygon();
    return path;
}

// The first point starts the sub-path and the rest extend it. An empty array gives an empty path,
// and closing that adds nothing.
agg::path_storage wxAggPointsPath(const RealPointArray& points, bool closed)
{
    agg::path_storage path;
    for (size_t i = 0; i < points.GetCount(); ++i)
    {
        if (i == 0)
            path.move_to(points[i].x, points[i].y);
        else
            path.line_to(points[i].x, points[i].y);
    }
    if (closed)
        path.close_polygon();
    return path;
}

} // namespace

void wxAgg::drawLine(double x1, double y1, double x2, double y2, double lineWidth, LineCap cap)
{
    if (!m_engine)
        return;
    agg::path_storage path;
    path.move_to(x1, y1);
    path.line_to(x2, y2);
    agg::conv_stroke<agg::path_storage> stroke(path);
    stroke.width(lineWidth);
    // The cast carries over the bare number, so the values of LineCap have to match those of
    // agg::line_cap_e.
    stroke.line_cap(static_cast<agg::line_cap_e>(cap));
    stroke.line_join(agg::miter_join);
    beginPass();
    m_engine->rasterizer.add_path(stroke);
    finishPass(m_engine->penColour);
}

// Strokes all points as one open polyline, so corners get miter joins and only the two ends get
// the cap. Fewer than two points make no segment and draw nothing.
void wxAgg::drawLine(RealPointArray points, double lineWidth, LineCap cap)
{
    if (!m_engine || points.GetCount() < 2)
        return;
    agg::path_storage path = wxAggPointsPath(points, false);
    agg::conv_stroke<agg::path_storage> stroke(path);
    stroke.width(lineWidth);
    stroke.line_cap(static_cast<agg::line_cap_e>(cap));
    stroke.line_join(agg::miter_join);
    beginPass();
    m_engine->rasterizer.add_path(stroke);
    finishPass(m_engine->penColour);
}

// The array holds pairs of dash length and gap length, and count is the number of pairs, so 2 *
// count values are expected. A null array selects the built-in pattern and count is then ignored.
void wxAgg::drawDashedLine(double x1, double y1, double x2, double y2, double lineWidth, int count,
                           double* dashes, LineCap cap)
{
    if (!m_engine)
        return;
    agg::path_storage path;
    path.move_to(x1, y1);
    path.line_to(x2, y2);
    agg::conv_dash<agg::path_storage> dash(path);
    if (!dashes)
    {
        dash.add_dash(10, 10);
        // Starts 15 units into the 10 + 10 pattern, which is halfway through the gap: the line
        // begins with 5 units of gap and then its first dash of 10.
        dash.dash_start(15);
    }
    else
    {
        // AGG walks a pattern that does not move forward for ever; such a pattern draws nothing. Only the
        // pairs AGG keeps count.
        double length = 0;
        // AGG's dash generator stores at most 32 lengths, which is 16 pairs, so later pairs must
        // not add to the length tested below.
        for (int i = 0; i < count && i < 16; ++i)
        {
            dash.add_dash(dashes[2 * i], dashes[2 * i + 1]);
            length += dashes[2 * i] + dashes[2 * i + 1];
        }
        // Writing the test as a negated comparison also rejects a NaN length, which a plain length
        // <= 0 would let through.
        if (count < 1 || !(length > 0))
            return;
        // Begins in the middle of the first gap, as the built-in pattern does. For {9, 6} the
        // start is 9 + 3 = 12, leaving 3 units of gap before the first dash.
        dash.dash_start(dashes[0] + dashes[1] / 2);
    }
    agg::conv_stroke<agg::conv_dash<agg::path_storage>> stroke(dash);
    stroke.width(lineWidth);
    stroke.line_cap(static_cast<agg::line_cap_e>(cap));
    stroke.line_join(agg::miter_join);
    beginPass();
    m_engine->rasterizer.add_path(stroke);
    finishPass(m_engine->penColour);
}

// Translates a wxPen into a dash pattern and hands it to the overload above. That overload takes
// its colour from the engine, so the pen's colour is put there for the call and the earlier one is
// restored at the end.
void wxAgg::drawDashedLine(double x1, double y1, double x2, double y2, wxPen& pen)
{
    // A pen without data has no colour, width or style to read (wx asserts); it would draw nothing.
    if (!m_engine || !pen.IsOk())
        return;
    const agg::rgba saved = m_engine->penColour;
    m_engine->penColour = convertToRGBA(pen.GetColour());
    // A pen width below 1 counts as 1 for the pattern, so that a dot still has a length.
    const double w = pen.GetWidth() >= 1 ? pen.GetWidth() : 1;

    std::vector<double> pattern;
    bool defaultPattern = false;
    switch (pen.GetStyle())
    {
    case wxPENSTYLE_DOT:
        // Dots are as long as the pen is wide, with a gap 2 units longer: a width of 3 gives dots
        // of 3 and gaps of 5.
        pattern = {w, w + 2};
        break;
    case wxPENSTYLE_LONG_DASH:
        pattern = {19, 9};
        break;
    case wxPENSTYLE_SHORT_DASH:
        pattern = {9, 6};
        break;
    case wxPENSTYLE_DOT_DASH:
        pattern = {9, 6, 3, 3};
        break;
    // User dashes are multiples of the pen width, with even entries as dashes and odd ones as
    // gaps. Dashes are kept to at least w and gaps to at least w + 2. With a width of 2, the
    // entries {3, 1} become {6, 4}: the gap would be 2 and is raised to 4. A pen without entries
    // falls back to the built-in pattern.
    case wxPENSTYLE_USER_DASH: {
        wxDash* entries = nullptr;
        const int n = pen.GetDashes(&entries);
        defaultPattern = n < 1 || !entries;
        for (int i = 0; entries && i < n; ++i)
        {
            const double floor = i % 2 == 0 ? w : w + 2;
            pattern.push_back(std::max(entries[i] * w, floor));
        }
        // Integer division drops an unpaired last entry, so three entries keep 3 / 2 * 2 = 2.
        pattern.resize(pattern.size() / 2 * 2);
        break;
    }
    // Other styles, solid among them, get dashes of 1 with no gap, which meet to form a continuous
    // line.
    default:
        pattern = {1, 0};
        break;
    }
    // A single entry makes no pair, and a pattern without pairs draws nothing.
    if (defaultPattern || !pattern.empty())
        drawDashedLine(x1, y1, x2, y2, pen.GetWidth(), static_cast<int>(pattern.size() / 2),
                       defaultPattern ? nullptr : pattern.data(), ButtCap);
    m_engine->penColour = saved;
}

// The stroke is centred on the rectangle's sides, so half of lineWidth falls outside: a width of
// 10 drawn with a line of 2 spans 12 units.
void wxAgg::drawRectangle(double x, double y, double width, double height, double lineWidth)
{
    if (!m_engine)
        return;
    agg::path_storage path = wxAggRectanglePath(x, y, width, height);
    agg::conv_stroke<agg::path_storage> stroke(path);
    stroke.width(lineWidth);
    beginPass();
    m_engine->rasterizer.add_path(stroke);
    finishPass(m_engine->penColour);
}

void wxAgg::drawSolidRectangle(double x, double y, double width, double height)
{
    if (!m_engine)
        return;
    agg::path_storage path = wxAggRectanglePath(x, y, width, height);
    beginPass();
    m_engine->rasterizer.add_path(path);
    finishPass(m_engine->brushColour);
}

// The fill goes first so that the inner half of the outline stays visible on top of it. Both calls
// check the engine themselves.
void wxAgg::drawFilledRectangle(double x, double y, double width, double height, double lineWidth)
{
    drawSolidRectangle(x, y, width, height);
    drawRectangle(x, y, width, height, lineWidth);
}

// Turns the rectangle about its own centre by an angle in degrees, clockwise on the top-down
// canvas when positive.
void wxAgg::drawRotatedRectangle(double x, double y, double width, double height, double lineWidth,
                                 double angle)
{
    if (!m_engine)
        return;
    agg::path_storage path = wxAggRectanglePath(x, y, width, height);
    const double cx = x + width / 2, cy = y + height / 2;
    // Each *= appends a step, so the order counts: centre to the origin, turn, then back. For a 10
    // by 20 rectangle at (0, 0) turned by 90, the corner (0, 0) becomes (-5, -10), then about (10,
    // -5), and ends near (15, 5).
    agg::trans_affine turn = agg::trans_affine_translation(-cx, -cy);
    turn *= agg::trans_affine_rotation(angle * wxAggShapePi / 180);
    turn *= agg::trans_affine_translation(cx, cy);
    agg::conv_transform<agg::path_storage> turned(path, turn);
    agg::conv_stroke<agg::conv_transform<agg::path_storage>> stroke(turned);
    stroke.width(lineWidth);
    beginPass();
    m_engine->rasterizer.add_path(stroke);
    finishPass(m_engine->penColour);
}

namespace {

// The four corner arcs of a rounded rectangle, each its own sub-path; closed gives circle segments.
agg::path_storage wxAggCornerPath(double x, double y, double w, double h, double r, bool forFill)
{
    agg::path_storage path;
    // The arcs are stored as Bezier curves, so callers must flatten the path with conv_curve
    // before filling or stroking it. Closing a piece adds the chord between its ends.
    auto arc = [&](double cx, double cy, double start, double sweep) {
        agg::bezier_arc piece(cx, cy, r, r, start, sweep);
        path.concat_path(piece);
        if (forFill)
            path.close_polygon();
    };
    // Angles are in radians and grow clockwise because y points down, so starting at pi and
    // sweeping a quarter turn runs from the left side to the top.
    arc(x + r, y + r, agg::pi, agg::pi / 2);
    // Both branches trace the same top-right arc in opposite directions. For a fill, all pieces
    // must wind the same way as the octagon they adjoin, so that the shared chords cancel and
    // leave no seam in partly covered pixels.
    if (forFill)
        arc(x + w - r, y + r, 3 * agg::pi / 2, agg::pi / 2);
    else
        arc(x + w - r, y + r, 0, -agg::pi / 2);
    arc(x + w - r, y + h - r, 0, agg::pi / 2);
    arc(x + r, y + h - r, agg::pi / 2, agg::pi / 2);
    return path;
}

// Four separate straight sides, each shortened by r at both ends to meet the corner arcs: with x =
// 0, w = 100 and r = 10 the top runs from 10 to 90. The radius is not clamped, so it should be at
// most half the shorter side.
agg::path_storage wxAggEdgePath(double x, double y, double w, double h, double r)
{
    agg::path_storage path;
    path.move_to(x + r, y);
    path.line_to(x + w - r, y);
    path.move_to(x + w, y + r);
    path.line_to(x + w, y + h - r);
    path.move_to(x + r, y + h);
    path.line_to(x + w - r, y + h);
    path.move_to(x, y + r);
    path.line_to(x, y + h - r);
    return path;
}

} // namespace

void wxAgg::drawRoundedRectangle(double x, double y, double width, double height, double radius,
                                 double lineWidth)
{
    if (!m_engine)
        return;
    agg::path_storage edges = wxAggEdgePath(x, y, width, height, radius);
    agg::path_storage corners = wxAggCornerPath(x, y, width, height, radius, false);
    agg::conv_curve<agg::path_storage> flatCorners(corners);
    agg::conv_stroke<agg::path_storage> edgeStroke(edges);
    agg::conv_stroke<agg::conv_curve<agg::path_storage>> cornerStroke(flatCorners);
    edgeStroke.width(lineWidth);
    cornerStroke.width(lineWidth);
    // Sides and corners share one pass, so a translucent pen is not blended twice where they
    // touch.
    beginPass();
    m_engine->rasterizer.add_path(edgeStroke);
    m_engine->rasterizer.add_path(cornerStroke);
    finishPass(m_engine->penColour);
}

// Composes the fill from an octagon that cuts the corners and four circle segments that round them
// off, in one pass. The outline follows in a pass of its own because it uses the pen colour.
void wxAgg::drawFilledRoundedRectangle(double x, double y, double width, double height, double radius,
                                       double lineWidth)
{
    if (!m_engine)
        return;
    const double r = radius, w = width, h = height;
    agg::path_storage corners = wxAggCornerPath(x, y, w, h, r, true);
    agg::conv_curve<agg::path_storage> flatCorners(corners);
    agg::path_storage octagon;
    octagon.move_to(x + r, y);
    octagon.line_to(x + w - r, y);
    octagon.line_to(x + w, y + r);
    octagon.line_to(x + w, y + h - r);
    octagon.line_to(x + w - r, y + h);
    octagon.line_to(x + r, y + h);
    octagon.line_to(x, y + h - r);
    octagon.line_to(x, y + r);
    octagon.close_polygon();
    beginPass();
    m_engine->rasterizer.add_path(flatCorners);
    m_engine->rasterizer.add_path(octagon);
    finishPass(m_engine->brushColour);

    drawRoundedRectangle(x, y, width, height, radius, lineWidth);
}

// Fills the closed polygon with the brush and draws no outline; drawSolidPolygon is the one that
// adds a pen stroke over this fill.
void wxAgg::drawPolygon(const RealPointArray& points)
{
    if (!m_engine)
        return;
    agg::path_storage path = wxAggPointsPath(points, true);
    beginPass();
    m_engine->rasterizer.add_path(path);
    finishPass(m_engine->brushColour);
}

void wxAgg::drawSolidPolygon(const RealPointArray& points, double lineWidth)
{
    if (!m_engine)
        return;
    drawPolygon(points);
    agg::path_storage path = wxAggPointsPath(points, true);
    agg::conv_stroke<agg::path_storage> stroke(path);
    stroke.width(lineWidth);
    beginPass();
    m_engine->rasterizer.add_path(stroke);
    finishPass(m_engine->penColour);
}

void wxAgg::drawCircle(double cx, double cy, double radius, double lineWidth)
{
    drawEllipse(cx, cy, radius, radius, lineWidth);
}

void wxAgg::drawFilledCircle(double cx, double cy, double radius)
{
    if (!m_engine)
        return;
    // agg::ellipse produces straight segments itself, so it needs no conv_curve, unlike the Bezier
    // arcs.
    agg::ellipse circle(cx, cy, radius, radius);
    beginPass();
    m_engine->addPath(circle);
    finishPass(m_engine->brushColour);
}

void wxAgg::drawEllipse(double cx, double cy, double rx, double ry, double lineWidth)
{
    if (!m_engine)
        return;
    agg::ellipse ellipse(cx, cy, rx, ry);
    agg::conv_stroke<agg::ellipse> stroke(ellipse);
    stroke.width(lineWidth);
    beginPass();
    m_engine->rasterizer.add_path(stroke);
    finishPass(m_engine->penColour);
}

// Start and sweep are in radians and go to AGG unconverted. A start of 0 with a sweep of pi / 2
// runs from the right of the circle to its bottom.
void wxAgg::drawArc(double cx, double cy, double radius, double start, double sweep, double lineWidth)
{
    if (!m_engine)
        return;
    agg::bezier_arc arc(cx, cy, radius, radius, start, sweep);
    agg::conv_curve<agg::bezier_arc> flat(arc);
    agg::conv_stroke<agg::conv_curve<agg::bezier_arc>> stroke(flat);
    stroke.width(lineWidth);
    beginPass();
    m_engine->rasterizer.add_path(stroke);
    finishPass(m_engine->penColour);
}

namespace {

// An elliptic arc, optionally followed by a line to its centre, closed.
agg::path_storage wxAggSlicePath(double cx, double cy, double rx, double ry, double start, double sweep,
                                 bool toCentre)
{
    agg::path_storage path;
    agg::bezier_arc arc(cx, cy, rx, ry, start, sweep);
    path.concat_path(arc);
    // With the centre added, closing the path makes a pie slice; without it, the closing line is
    // the chord between the arc's ends.
    if (toCentre)
        path.line_to(cx, cy);
    path.close_polygon();
    return path;
}

} // namespace

void wxAgg::drawFilledArc(double cx, double cy, double radius, double start, double sweep)
{
    drawFilledEllipse(cx, cy, radius, radius, start, sweep);
}

void wxAgg::drawFilledEllipse(double cx, double cy, double rx, double ry, double start, double sweep)
{
    if (!m_engine)
        return;
    agg::path_storage path = wxAggSlicePath(cx, cy, rx, ry, start, sweep, true);
    agg::conv_curve<agg::path_storage> flat(path);
    beginPass();
    m_engine->rasterizer.add_path(flat);
    finishPass(m_engine->brushColour);
}

// Fills only the area between the arc and its chord, whereas drawFilledArc includes the triangle
// to the centre.
void wxAgg::drawFilledCircleSection(double cx, double cy, double radius, double start, double sweep)
{
    if (!m_engine)
        return;
    agg::path_storage path = wxAggSlicePath(cx, cy, radius, radius, start, sweep, false);
    agg::conv_curve<agg::path_storage> flat(path);
    beginPass();
    m_engine->rasterizer.add_path(flat);
    finishPass(m_engine->brushColour);
}

// Fills a circle with a linear blend of two colours across its diameter. The pass is rendered here
// and not by finishPass, which takes a single colour.
void wxAgg::drawGradientFilledCircle(const wxColour& first, const wxColour& second, double angle, double cx,
                                     double cy, double radius)
{
    if (!m_engine)
        return;
    typedef agg::pod_auto_array<agg::rgba8, 256> Ramp;
    typedef agg::span_interpolator_linear<> Interpolator;
    typedef agg::span_gradient<agg::rgba8, Interpolator, agg::gradient_x, Ramp> Gradient;
    typedef agg::span_allocator<agg::rgba8> Allocator;

    Ramp ramp;
    fillColorArray(ramp, Engine::toBytes(convertToRGBA(first)), Engine::toBytes(convertToRGBA(second)));

    beginPass();
    agg::ellipse circle(cx, cy, radius, radius);
    m_engine->addPath(circle);

    const double direction = (180 - angle) * wxAggShapePi / 180;
    // Places a gradient 100 units long across the circle: scaled to the diameter, turned, then
    // moved so that 0 lies on the rim. With a radius of 50, centre (100, 100) and angle 180, the
    // direction is 0, and the ramp runs from x = 50 to x = 150.
    agg::trans_affine placement = agg::trans_affine_scaling(2 * radius / 100);
    placement *= agg::trans_affine_rotation(direction);
    placement *=
        agg::trans_affine_translation(cx - radius * std::cos(direction), cy - radius * std::sin(direction));
    // The interpolator goes from canvas pixels to gradient positions, the reverse of the placement
    // built above. It keeps a pointer to the matrix, which must therefore outlive the rendering.
    placement.invert();
    Interpolator interpolator(placement);
    agg::gradient_x along;
    Gradient spans(interpolator, along, ramp, 0, 100);
    Allocator allocator;
    agg::renderer_scanline_aa<Engine::ColourBase, Allocator, Gradient> renderer(m_engine->colourBase,
                                                                                allocator, spans);
    agg::render_scanlines(m_engine->rasterizer, m_engine->scanline, renderer);
    // The ramp colours come from the arguments; the brush contributes only its alpha.
    renderAlphaMask(m_engine->brushColour.a);
}

// Draws lines along the top and left sides, each one unit further in and fainter than the last. It
// calls setPen for every line and does not put an earlier pen back.
void wxAgg::drawInnerRectShadow(int steps, int alpha, const wxRealRect& rect, const wxColour& colour)
{
    if (!m_engine || steps <= 0)
        return;
    // Integer division: alpha 100 over 8 steps falls by 12 a line, from 100 down to 16. An alpha
    // smaller than steps gives 0 and no fading.
    const int step = alpha / steps;
    const unsigned char red = colour.IsOk() ? colour.Red() : 0;
    const unsigned char green = colour.IsOk() ? colour.Green() : 0;
    const unsigned char blue = colour.IsOk() ? colour.Blue() : 0;
    // Opacities are bytes, so they wrap like the bytes they are.
    auto shade = [&](int i) {
        return wxColour(red, green, blue, static_cast<unsigned char>(alpha - i * step));
    };
    for (int i = 0; i < steps; ++i)
    {
        setPen(shade(i));
        drawLine(rect.x + i - 1, rect.y + i, rect.x + rect.width, rect.y + i, 1, ButtCap);
    }
    for (int j = 0; j < steps; ++j)
    {
        setPen(shade(j));
        drawLine(rect.x + j, rect.y + j, rect.x + j, rect.y + rect.height, 1, ButtCap);
    }
}

void wxAgg::drawInnerRectShadow(int steps, int alpha, const wxRect& rect, const wxColour& colour)
{
    // Moves the edges to pixel centres so that a line of width 1 fills one pixel row exactly. For
    // x = 10 and width 20 the centres run from 10.5 to 29.5, hence the width of 19.
    drawInnerRectShadow(steps, alpha, wxRealRect(rect.x + 0.5, rect.y + 0.5, rect.width - 1, rect.height - 1),
                        colour);
}
