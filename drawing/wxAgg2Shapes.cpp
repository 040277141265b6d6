// Shape calls of wxAgg2: lines, polygons, rectangles, ellipses, arcs, rings, gradient circles and inner
// shadows. Closed shapes go through drawPath; polylines, polygons, open arcs, circle segments and the
// gradient circle rasterize here with the canvas's own rasterizer.
#include "drawing/wxAgg2.h"

#include "drawing/wxAgg2Impl.h"

#include <agg_bezier_arc.h>
#include <agg_conv_curve.h>
#include <agg_conv_dash.h>
#include <agg_conv_stroke.h>
#include <agg_ellipse.h>
#include <agg_renderer_scanline.h>
#include <agg_rounded_rect.h>
#include <agg_span_allocator.h>
#include <agg_span_gradient.h>
#include <agg_span_interpolator_linear.h>
#include <agg_trans_affine.h>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// The pattern offset that puts the tile's origin on `corner`: the corner truncated and taken as an
// unsigned 32-bit number, as the tile repeats with the period in either direction.
unsigned int anchorOffset(double corner, unsigned int period)
{
    long long whole = 0;
    // A non-finite corner counts as 0. The clamp keeps the value inside the range of long long,
    // since converting a double outside it is undefined behaviour.
    if (std::isfinite(corner))
        whole = static_cast<long long>(std::max(std::min(corner, 1e15), -1e15));
    // The result runs from 1 to period, not from 0: with a period of 8, corner 13 gives 8 − 5 = 3
    // (13 + 3 is a multiple of 8) and corner 16 gives 8. The period must not be 0; both callers
    // check the tile size first.
    return period - static_cast<unsigned int>(static_cast<unsigned long long>(whole) % (1ull << 32)) % period;
}

// The rectangle (−1, −1, 0, 0) marks a brush without a gradient box of its own. The fills below
// then store the shape's box in the brush; any other rectangle is used as it is.
bool defaultGradientRect(const wxAggBrush& brush)
{
    return brush.m_gradientRect == wxRealRect(-1, -1, 0, 0);
}

// The arc's vertices as they come: a move-to, then cubic curve points.
void addArc(wxAggPathStorage& path, double cx, double cy, double rx, double ry, double start, double sweep)
{
    // Angles are in radians here and in the arc calls that pass them on. The curve points are not
    // flattened, so whoever rasterizes the path directly has to put a conv_curve in between.
    agg::bezier_arc arc(cx, cy, rx, ry, start, sweep);
    path.concat_path(arc);
}

// Brings atan2's −180 to 180 into the range from 0 up to but excluding 360.
double degreesIn360(double y, double x)
{
    double degrees = std::atan2(y, x) * 180.0 / agg::pi;
    if (degrees < 0)
        degrees += 360.0;
    // A tiny negative angle plus 360 can round to exactly 360, which has to count as 0.
    return degrees >= 360.0 ? 0.0 : degrees;
}

// The angle to travel from one direction to the other with increasing degrees, from 0 to below 360
// apart from rounding: 350 to 10 gives 20, while 10 to 350 gives 340.
double forwardDegrees(double from, double to)
{
    double d = std::fmod(to - from, 360.0);
    return d < 0 ? d + 360.0 : d;
}

} // namespace

// --- lines ---

void wxAgg2::drawLine(const RealPointArray& points, bool close)
{
    // A pen of style 1 strokes nothing. Returning here leaves the rasterizer and its fresh mark as
    // the previous step left them.
    if (!m_created || m_pen->GetStyle() == 1 || points.GetCount() < 2)
        return;
    wxAggPathStorage path;
    path.move_to(points[0].x, points[0].y);
    for (size_t i = 1; i < points.GetCount(); ++i)
        path.line_to(points[i].x, points[i].y);
    if (close)
        path.close_polygon();

    // The order matters: beginCall clears the fresh mark and resetRasterizer sets it again, so
    // swapping them would make the blur step ignore this outline.
    m_impl->beginCall();
    m_impl->resetRasterizer();
    applyClipping();
    // The path has straight segments only, so a solid pen can stroke it without the flattening
    // step.
    wxAgg2Dashes::addStroke(m_impl->rasterizer, path, *m_pen, false);
    renderSolid(m_pen->GetColour());
}

void wxAgg2::drawLine(const wxRealPoint& start, const wxRealPoint& end)
{
    drawLine(start.x, start.y, end.x, end.y);
}

void wxAgg2::drawLine(double x1, double y1, double x2, double y2)
{
    RealPointArray points;
    points.Add(wxRealPoint(x1, y1));
    points.Add(wxRealPoint(x2, y2));
    drawLine(points, false);
}

void wxAgg2::drawSection(const wxSection& section)
{
    drawLine(section.P1().x, section.P1().y, section.P2().x, section.P2().y);
}

void wxAgg2::drawSections(const wxSectionArray& sections)
{
    // Each section is a separate stroke, so a dash pattern starts anew with every one and sections
    // that meet get caps, not a join.
    for (size_t i = 0; i < sections.GetCount(); ++i)
        drawSection(sections[i]);
}

// --- polygons and rectangles ---

void wxAgg2::drawPolygon(const RealPointArray& points, bool anchorPattern)
{
    if (!m_created || points.GetCount() < 3)
        return;
    Impl& impl = *m_impl;
    impl.beginCall();
    const int style = m_brush->GetStyle();
    // Only the pattern branch uses the anchor. Without it the tile is rendered with offset 0,
    // whatever the polygon's position.
    const bool anchor = anchorPattern && style >= 2;

    if (style != wxAggBrush::TRANSPARENT_FILL)
    {
        wxAggPathStorage path;
        const bool needBox = anchor || style == wxAggBrush::GRADIENT;
        // The box is tied to the canvas: its left and top are at most the canvas size, its right
        // and bottom at least 0. A polygon from x = −30 to −10 gets minX −30 and maxX 0, hence a
        // width of 30.
        double minX = m_width;
        double minY = m_height;
        double maxX = std::max(points[0].x, 0.0);
        double maxY = std::max(points[0].y, 0.0);
        for (size_t i = 0; i < points.GetCount(); ++i)
        {
            const wxRealPoint& p = points[i];
            if (i == 0)
                path.move_to(p.x, p.y);
            else
                path.line_to(p.x, p.y);
            if (needBox)
            {
                minX = std::min(minX, p.x);
                minY = std::min(minY, p.y);
                maxX = std::max(maxX, p.x);
                maxY = std::max(maxY, p.y);
            }
        }
        path.close_polygon();

        impl.resetRasterizer();
        applyClipping();
        impl.rasterizer.add_path(path, 0);
        if (style == wxAggBrush::GRADIENT)
        {
            // This has to precede gradient_rendering, which takes no box as an argument.
            if (defaultGradientRect(*m_brush))
                m_brush->setGradientRect(wxRealRect(minX, minY, maxX - minX, maxY - minY));
            gradient_rendering();
        }
        else if (style == wxAggBrush::SOLID)
        {
            renderSolid(m_brush->GetColour());
        }
        else
        {
            generatePattern();
            const unsigned int pw = impl.patternWidth;
            const unsigned int ph = impl.patternHeight;
            // An empty tile draws nothing, and the test also keeps anchorOffset from dividing by a
            // period of 0.
            if (pw && ph)
                renderPattern(anchor ? anchorOffset(minX, pw) : 0, anchor ? anchorOffset(minY, ph) : 0);
        }
    }

    // The outline carries the pen's dashes; the blur then works on its box.
    if (m_pen->GetStyle() != 1)
        drawLine(points, true);
    // drawLine replaces the fill's cells with the stroke's, so the blur sees the outline when
    // there is a pen and the fill otherwise. With neither, beginCall has left nothing marked as
    // fresh.
    blur_rendering();
}

void wxAgg2::drawRectangle(double x, double y, double width, double height)
{
    if (!m_created)
        return;
    wxAggPathStorage path;
    path.move_to(x, y);
    path.line_rel(width, 0);
    path.line_rel(0, height);
    path.line_rel(-width, 0);
    path.close_polygon();
    drawPath(path);
}

void wxAgg2::drawRotatedRectangle(double x, double y, double width, double height, double angle)
{
    if (!m_created)
        return;
    wxAggPathStorage path;
    path.move_to(x, y);
    path.line_rel(width, 0);
    path.line_rel(0, height);
    path.line_rel(-width, 0);
    path.close_polygon();
    const double cx = x + width / 2;
    const double cy = y + height / 2;
    // The factors apply in the order written: the centre moves to the origin, the path turns by
    // the angle in degrees, the centre moves back. For a 20 × 10 rectangle at (0, 0) turned by 90,
    // the corner (0, 0) becomes (−10, −5), then (5, −10), then (15, −5).
    agg::trans_affine turn = agg::trans_affine_translation(-cx, -cy);
    turn *= agg::trans_affine_rotation(angle * agg::pi / 180.0);
    turn *= agg::trans_affine_translation(cx, cy);
    // The vertices themselves are turned before drawPath, so fill and stroke both follow the
    // rotated outline.
    path.transform(turn);
    drawPath(path);
}

void wxAgg2::drawRoundedRectangle(double x, double y, double width, double height, double radius)
{
    if (!m_created)
        return;
    // Limits the radius to half the shorter side: a 40 × 10 rectangle asked for radius 8 gets 5.
    if (radius > width / 2 || radius > height / 2)
        radius = std::min(width / 2, height / 2);
    agg::rounded_rect shape(x, y, x + width, y + height, radius);
    shape.normalize_radius();
    drawPath(shape);
}

void wxAgg2::drawRoundedRectangle(const wxRealRect& rect, double radius)
{
    drawRoundedRectangle(rect.x, rect.y, rect.width, rect.height, radius);
}

void wxAgg2::drawRoundedRectangle(const wxRealRect& rect, double topLeft, double topRight, double bottomRight,
                                  double bottomLeft)
{
    if (!m_created)
        return;
    agg::rounded_rect shape;
    shape.rect(rect.x, rect.y, rect.x + rect.width, rect.y + rect.height);
    // Each corner's radius is passed twice, for x and y, going round from the top left.
    shape.radius(topLeft, topLeft, topRight, topRight, bottomRight, bottomRight, bottomLeft, bottomLeft);
    // Radii that do not fit along a side are all reduced by one common factor: two top radii of 30
    // on a width of 40 are scaled by 40/60 to 20, and the bottom ones shrink by the same factor.
    shape.normalize_radius();
    drawPath(shape);
}

// --- ellipses and arcs ---

void wxAgg2::drawEllipse(double cx, double cy, double rx, double ry)
{
    if (!m_created)
        return;
    agg::ellipse shape(cx, cy, rx, ry);
    drawPath(shape);
}

void wxAgg2::drawCircle(const wxRealPoint& centre, double radius)
{
    drawEllipse(centre.x, centre.y, radius, radius);
}

void wxAgg2::drawCircle(double cx, double cy, double radius)
{
    drawEllipse(cx, cy, radius, radius);
}

void wxAgg2::drawEllipse(double cx, double cy, double rx, double ry, double start, double sweep)
{
    if (!m_created)
        return;
    wxAggPathStorage path;
    addArc(path, cx, cy, rx, ry, start, sweep);
    // The line to the centre and the closing line turn the arc into a sector, so the pen strokes
    // both radii as well.
    path.line_to(cx, cy);
    path.close_polygon();
    drawPath(path);
}

void wxAgg2::drawArc(double cx, double cy, double radius, double start, double sweep)
{
    if (!m_created)
        return;
    wxAggPathStorage path;
    addArc(path, cx, cy, radius, radius, start, sweep);
    // With nothing to fill, the radii would only add two strokes the caller did not ask for.
    if (m_brush->GetStyle() != wxAggBrush::TRANSPARENT_FILL)
    {
        path.line_to(cx, cy);
        path.close_polygon();
    }
    drawPath(path);
}

void wxAgg2::drawArc(const wxRealPoint& centre, double radius, double start, double sweep)
{
    drawArc(centre.x, centre.y, radius, start, sweep);
}

void wxAgg2::drawArc(const wxPoint& centre, double radius, double start, double sweep)
{
    drawArc(static_cast<double>(centre.x), static_cast<double>(centre.y), radius, start, sweep);
}

void wxAgg2::drawArc(const wxRealPoint& first, const wxRealPoint& middle, const wxRealPoint& last)
{
    if (!m_created)
        return;
    const double x1 = first.x, y1 = first.y;
    const double x2 = middle.x, y2 = middle.y;
    const double x3 = last.x, y3 = last.y;
    const double d = 2 * ((y3 - y2) * (x2 - x1) - (x3 - x2) * (y2 - y1));
    // d is 0 when the points lie on one line or two of them coincide; no single circle passes
    // through them then, and nothing is drawn.
    if (d == 0)
        return;
    // The centre is where the perpendicular bisectors of first–middle and first–last meet; e and f
    // are the differences of the squared distances from the origin. For (1, 0), (0, 1), (−1, 0), d
    // is 4 and e and f are 0, giving centre (0, 0) and radius 1.
    const double e = (x2 - x1) * (x2 + x1) + (y2 - y1) * (y2 + y1);
    const double f = (x3 - x1) * (x3 + x1) + (y3 - y1) * (y3 + y1);
    const double cx = ((y3 - y1) * e - (y2 - y1) * f) / d;
    const double cy = ((x2 - x1) * f - (x3 - x1) * e) / d;
    const double radius = std::hypot(x1 - cx, y1 - cy);

    const double a1 = degreesIn360(y1 - cy, x1 - cx);
    const double a2 = degreesIn360(y2 - cy, x2 - cx);
    const double a3 = degreesIn360(y3 - cy, x3 - cx);
    // Both ways round pass the middle point and go on to the last; the one that does so within a turn is
    // the shorter, compared in whole degrees.
    const double increasing = forwardDegrees(a1, a2) + forwardDegrees(a2, a3);
    // The two totals add up to 720 for distinct points. With angles 0, 90 and 180, increasing is
    // 90 + 90 = 180 and decreasing is 270 + 270 = 540, so the sweep is +180; a decreasing way
    // round gets a negative sweep.
    const double decreasing = forwardDegrees(a2, a1) + forwardDegrees(a3, a2);
    const double sweep = std::trunc(increasing) < std::trunc(decreasing) ? increasing : -decreasing;
    drawArc(cx, cy, radius, a1 * agg::pi / 180.0, sweep * agg::pi / 180.0);
}

void wxAgg2::drawArc2(double cx, double cy, double rx, double ry, double start, double sweep)
{
    if (!m_created || m_pen->GetStyle() == 1)
        return;
    wxAggPathStorage path;
    addArc(path, cx, cy, rx, ry, start, sweep);
    m_impl->beginCall();
    m_impl->resetRasterizer();
    applyClipping();
    // The arc consists of curve points, so the stroke has to flatten it first. Unlike drawArc,
    // this call neither fills nor blurs.
    wxAgg2Dashes::addStroke(m_impl->rasterizer, path, *m_pen, true);
    renderSolid(m_pen->GetColour());
}

void wxAgg2::drawFilledCircleSection(double cx, double cy, double radius, double start, double sweep)
{
    if (!m_created)
        return;
    Impl& impl = *m_impl;
    impl.beginCall();
    const int style = m_brush->GetStyle();
    if (style != wxAggBrush::TRANSPARENT_FILL)
    {
        // Without a line to the centre the rasterizer closes the arc with its chord.
        wxAggPathStorage path;
        addArc(path, cx, cy, radius, radius, start, sweep);
        impl.resetRasterizer();
        applyClipping();
        agg::conv_curve<wxAggPathStorage> curve(path);
        impl.rasterizer.add_path(curve, 0);
        if (style == wxAggBrush::GRADIENT)
        {
            // The box is that of the full circle, not of the segment, so segments of one circle
            // with the same brush share one gradient.
            if (defaultGradientRect(*m_brush))
                m_brush->setGradientRect(wxRealRect(cx - radius, cy - radius, 2 * radius, 2 * radius));
            gradient_rendering();
        }
        else if (style == wxAggBrush::SOLID)
        {
            renderSolid(m_brush->GetColour());
        }
        else
        {
            generatePattern();
            const unsigned int pw = impl.patternWidth;
            const unsigned int ph = impl.patternHeight;
            if (pw && ph)
                renderPattern(anchorOffset(cx - radius, pw), anchorOffset(cy - radius, ph));
        }
    }
    blur_rendering();
}

void wxAgg2::drawRing(const wxRealPoint& centre, double outerRadius, double ringWidth)
{
    if (!m_created)
        return;
    // Opposite windings keep the inside empty under either filling rule.
    agg::ellipse outer(centre.x, centre.y, outerRadius, outerRadius, 0, false);
    // The ring grows inwards: an outer radius of 50 with a width of 10 leaves a hole of radius 40.
    const double innerRadius = outerRadius - ringWidth;
    agg::ellipse inner(centre.x, centre.y, innerRadius, innerRadius, 0, true);
    wxAggPathStorage path;
    path.concat_path(outer);
    // concat_path keeps the second circle's own move-to, so no line connects the two outlines.
    path.concat_path(inner);
    drawPath(path);
}

void wxAgg2::drawGradientFilledCircle(const wxColour& first, const wxColour& second, double angle, double cx,
                                      double cy, double radius)
{
    if (!m_created)
        return;
    Impl& impl = *m_impl;
    impl.beginCall();
    Impl::ColourTable table;
    Impl::fillColorArray(table, Impl::toRgba8(Agg::toColour(first)), Impl::toRgba8(Agg::toColour(second)));

    impl.resetRasterizer();
    applyClipping();
    agg::ellipse circle(cx, cy, radius, radius);
    impl.rasterizer.add_path(circle, 0);

    // A circle without extent has no gradient to map (the matrix would not invert) and covers nothing.
    if (radius > 0 && std::isfinite(radius) && std::isfinite(angle))
    {
        // The gradient runs across the circle along direction a. Angle 0 starts the first colour
        // at the right edge and runs left; angle 180 starts at the left edge and runs right.
        const double a = (180.0 - angle) * agg::pi / 180.0;
        // Maps 0 to 100 gradient units onto the diameter, turns them and moves unit 0 to the
        // circle's edge. With radius 25 one unit is 0.5 pixels.
        agg::trans_affine matrix = agg::trans_affine_scaling(2 * radius / 100.0);
        matrix *= agg::trans_affine_rotation(a);
        matrix *= agg::trans_affine_translation(cx - radius * std::cos(a), cy - radius * std::sin(a));
        // Spans are generated per pixel and need the way from canvas to gradient units, hence the
        // inverse.
        matrix.invert();
        using Interpolator = agg::span_interpolator_linear<agg::trans_affine, 8u>;
        using Spans = agg::span_gradient<agg::rgba8, Interpolator, agg::gradient_x, Impl::ColourTable>;
        Interpolator interpolator(matrix);
        agg::gradient_x function;
        // The generator keeps pointers to the interpolator, function and table, and the
        // interpolator to the matrix, so all of them must live until rendering ends.
        Spans spans(interpolator, function, table, 0, 100);
        agg::span_allocator<agg::rgba8> allocator;
        agg::render_scanlines_aa(impl.rasterizer, impl.scanline, impl.rendererBase, allocator, spans);
    }
    blur_rendering();
}

void wxAgg2::drawInnerRectShadow(int lineCount, int startAlpha, const wxRealRect& rect,
                                 const wxColour& colour)
{
    if (!m_created || lineCount <= 0)
        return;
    // The whole pen comes back afterwards: a width of 0 could not be set back through SetWidth.
    const wxAggPen saved(*m_pen);
    m_pen->SetWidth(1);
    // Whole-number division: 100 over 8 lines steps by 12, from 100 down to 16. A startAlpha below
    // lineCount gives step 0 and the same alpha for every line.
    const int step = startAlpha / lineCount;
    const unsigned char red = colour.IsOk() ? colour.Red() : 0;
    const unsigned char green = colour.IsOk() ? colour.Green() : 0;
    const unsigned char blue = colour.IsOk() ? colour.Blue() : 0;
    auto alphaOf = [&](int i) { return static_cast<unsigned char>((startAlpha - i * step) & 0xFF); };
    for (int i = 0; i < lineCount; ++i)
    {
        m_pen->SetColor(wxColour(red, green, blue, alphaOf(i)));
        drawLine(rect.x, rect.y + i, rect.x + rect.width, rect.y + i);
    }
    // The second set runs along the left edge and crosses the first in the top left corner; the
    // right and bottom edges get no lines.
    for (int i = 0; i < lineCount; ++i)
    {
        m_pen->SetColor(wxColour(red, green, blue, alphaOf(i)));
        drawLine(rect.x + i, rect.y, rect.x + i, rect.y + rect.height);
    }
    m_pen->SetPen(saved);
}

void wxAgg2::drawInnerRectShadow(int lineCount, int startAlpha, const wxRect& rect, const wxColour& colour)
{
    // Half a pixel in, a stroke of width 1 fills whole pixels: x = 10 with width 20 becomes 10.5
    // to 29.5, the centres of the first and last pixel.
    drawInnerRectShadow(lineCount, startAlpha,
                        wxRealRect(rect.x + 0.5, rect.y + 0.5, rect.width - 1, rect.height - 1), colour);
}
