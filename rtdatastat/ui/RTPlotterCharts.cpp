// The pie, polar and parametric charts and the 3D surfaces of the plot engine.
#include "rtdatastat/ui/RTPlotter.h"

#include "common/TextChars.h"
#include "drawing/wxAgg2.h"
#include "drawing/wxAggBrush.h"
#include "drawing/wxAggObjects.h"

#include <wx/window.h>

#include <algorithm>
#include <cmath>

namespace {
// Brush and pen get the same colour, so a shape's outline does not stand out from its fill. Both
// stay changed on the canvas after the call.
void solid(wxAgg2* canvas, const wxColour& colour)
{
    canvas->setBrush(wxAggBrush(colour, wxBRUSHSTYLE_SOLID));
    canvas->setPen(colour);
}
} // namespace

// Gives one line per value, in the order of the values, with the share taken of their plain sum.
// Values {1, 3} with the single label "A" give "A(1.000, 25.00 %)" and "Data 2(3.000, 75.00 %)";
// surplus labels are ignored. The sum must not be 0, which DrawPiechart checks before it calls
// this.
wxArrayString RTPlotter::PieLegend(const DoubleArray& values, const wxArrayString& labels)
{
    double total = 0;
    for (size_t i = 0; i < values.size(); ++i)
        total += values[i];
    wxArrayString lines;
    for (size_t i = 0; i < values.size(); ++i)
    {
        const wxString label =
            i < labels.size() ? labels[i] : wxString::Format("Data %d", static_cast<int>(i) + 1);
        lines.Add(label + wxString::Format("(%.3f, %.2f %%)", values[i], 100 * values[i] / total));
    }
    return lines;
}

void RTPlotter::DrawPiechart(const DoubleArray& values, const std::vector<wxColour>& colours,
                             const wxArrayString& labels)
{
    // These two members change even when the checks below end the call without drawing.
    m_showValues = false;
    m_plotKind = 0;
    const size_t n = values.size();
    if (colours.size() < n || n == 0 || m_vpWidth == 0 || m_vpHeight == 0)
        return;
    double total = 0;
    for (size_t i = 0; i < n; ++i)
        total += values[i];
    // Slices of a sum that is not positive have no angles.
    if (!(total > 0) || !std::isfinite(total))
        return;
    SetViewPortLimits(0, m_vpWidth - 1, 0, m_vpHeight - 1);
    CreateCanvas(-1);
    if (!m_canvas)
        return;
    std::vector<double> start(n), sweep(n);
    double sum = 0, previous = 0;
    for (size_t i = 0; i < n; ++i)
    {
        sum += values[i];
        // The running sum is rounded down to whole degrees, not each slice, so rounding errors do
        // not pile up and the last slice closes the circle. Values {1, 6} end at 51 and 360
        // degrees, giving sweeps of 51 and 309. A slice that gets no whole degree has sweep 0 and
        // is not drawn, but keeps its legend line.
        const double end = std::floor(sum / total * 360);
        start[i] = previous * M_PI / 180;
        sweep[i] = (end - previous) * M_PI / 180;
        previous = end;
    }
    const int cx = m_vpWidth / 2, cy = m_vpHeight / 2;
    const double rx = m_vpWidth / 3.5, ry = m_vpHeight / 3.5;
    // Fifteen darker copies, from the lowest up to one pixel below the centre, form the rim of the
    // pie. The bright slices must follow them, because they cover all but the lower edge.
    for (int y = cy + 15; y >= cy + 1; --y)
        for (size_t i = 0; i < n; ++i)
            if (sweep[i] != 0)
            {
                const wxColour& c = colours[i];
                // Colour channels are unsigned bytes, so a channel below 100 would wrap to a
                // bright value without the clamp at 0.
                solid(m_canvas.get(), wxColour(std::max(0, c.Red() - 100), std::max(0, c.Green() - 100),
                                               std::max(0, c.Blue() - 100), 255));
                m_canvas->drawEllipse(cx, y, rx, ry, start[i], sweep[i]);
            }
    for (size_t i = 0; i < n; ++i)
        if (sweep[i] != 0)
        {
            solid(m_canvas.get(), colours[i]);
            m_canvas->drawEllipse(cx, cy, rx, ry, start[i], sweep[i]);
        }
    const wxArrayString legend = PieLegend(values, labels);
    const double fs = m_fontSize;
    const double height = m_canvas->getFontHeight();
    // The legend is measured and drawn at this enlarged height, so the width found here holds for
    // the text in the box.
    m_canvas->setFontHeight(1.2 * height);
    double widest = 0;
    for (const wxString& line : legend)
        widest = std::max(widest, m_canvas->getTTFTextBound(line, 0, 0, 0).width);
    m_canvas->setBrush(wxAggBrush(wxColour(250, 250, 250, 250), wxBRUSHSTYLE_SOLID));
    m_canvas->setPen(wxAggPen(wxColour(0, 0, 0, 255), 1.2, wxPENSTYLE_SOLID));
    // With a font size of 12 and three values the box is 42 high from y = 5, and the lines are
    // placed at y = 17, 29 and 41.
    m_canvas->drawRoundedRectangle(5, 5, 1.3 * widest, (fs + 2) * n, 5);
    for (size_t i = 0; i < n; ++i)
    {
        m_canvas->setPen(colours[i]);
        m_canvas->drawTTFText(8, 5 + (i + 1) * fs, legend[i], 0);
    }
    m_canvas->setFontHeight(height);
    m_canvas->setPen(m_fgColour);
    m_canvas->setFontHeight(14);
    m_canvas->drawTTFText((m_vpWidth - m_canvas->getTTFTextBound(m_title, 0, 0, 0).width) / 2, fs, m_title,
                          0);
    m_canvas->setFontHeight(fs / 2);
    Render();
}

// Samples the radius at evenly spaced angles in radians, both ends included, and turns each sample
// into x and y. The range is symmetric and set by the largest absolute coordinate, so the pole
// lies in the middle of the plot.
void RTPlotter::DrawPolarPlot(double (*radius)(double), double from, double to, unsigned samples)
{
    m_plotKind = 2;
    if (samples < 2 || !radius)
        return;
    std::vector<double> xs, ys;
    double xMin = 9e25, xMax = -9e25, yMin = 9e25, yMax = -9e25;
    for (unsigned i = 0; i < samples; ++i)
    {
        // Dividing by samples - 1 puts the last sample on the end angle and is why at least two
        // samples are required. Five samples from 0 to 2 pi fall on the quarter turns.
        const double a = from + i * (to - from) / (samples - 1);
        const double r = radius(a);
        xs.push_back(std::cos(a) * r);
        ys.push_back(std::sin(a) * r);
        xMin = std::min(xMin, xs.back());
        xMax = std::max(xMax, xs.back());
        yMin = std::min(yMin, ys.back());
        yMax = std::max(yMax, ys.back());
    }
    const float R = static_cast<float>(
        std::max(std::max(std::fabs(xMin), std::fabs(xMax)), std::max(std::fabs(yMin), std::fabs(yMax))));
    // A radius of 0 everywhere leaves no range to draw in.
    if (!(R > 0) || !std::isfinite(R))
        return;
    SetViewPortLimits(-R, R, -R, R);
    CreateCanvas(-1);
    if (!m_canvas)
        return;
    GetRectSize();
    const wxRealRect P = m_plotRect;
    const double fs = m_fontSize;
    m_canvas->setBrush(wxAggBrush(m_bgColour, wxBRUSHSTYLE_SOLID));
    m_canvas->setPen(wxAggPen(m_fgColour, m_lineWidth, wxPENSTYLE_SOLID));
    m_canvas->drawRectangle(P.x, P.y, P.width, P.height);
    m_canvas->setPen(wxAggPen(wxColour(200, 200, 200, 255), 1.0, wxPENSTYLE_SOLID));
    // The fraction of the range that lies left of zero; for limits of -R and R it is one half. The
    // vertical fraction is measured from the top, since pixel rows grow downwards.
    const double x0 = P.x + std::fabs(m_xMin) / (double(m_xMax) - m_xMin) * P.width;
    const double y0 = P.y + std::fabs(m_yMax) / (double(m_yMax) - m_yMin) * P.height;
    m_canvas->drawLine(x0, P.y, x0, P.y + P.height - 1);
    m_canvas->drawLine(P.x, y0, P.x + P.width - 1, y0);
    m_canvas->setPen(wxAggPen(wxColour(180, 180, 180, 255), 1.0, wxPENSTYLE_SOLID));
    m_canvas->setTransparentBrush();
    // The largest grid circles reach beyond the plot rectangle, so clipping has to be set before
    // they are drawn.
    m_canvas->m_clipRect =
        wxRealRect(std::trunc(P.x), std::trunc(P.y), std::trunc(P.width), std::trunc(P.height));
    const double d = P.width / m_xDivisions;
    double last = 0;
    // Circles continue up to one step past half the longer side, to reach further into the
    // corners. With a 400 x 300 rectangle and 10 divisions the step is 40 and the radii run from
    // 40 to 240. A step of 0 would never pass the bound, hence the test of d.
    for (int k = 1; d > 0 && (k * d <= d + P.width / 2 || k * d <= d + P.height / 2); ++k)
    {
        const double r = k * d;
        m_canvas->drawCircle(x0, y0, r);
        // The plot width stands for twice m_xMax, so each circle adds 2 * m_xMax / m_xDivisions. A
        // maximum of 5 with 10 divisions labels the circles 1, 2, 3 and so on.
        const wxString label = wxString::Format("%.2g", 2.0 * k * m_xMax / m_xDivisions);
        const double w = m_canvas->getTTFTextBound(label, 0, 0, 15).width;
        m_canvas->drawTTFText(x0 + r * std::cos(M_PI / 12) - w / 2, y0 + r * std::sin(M_PI / 12), label, 15);
        last = r;
    }
    m_canvas->saveState();
    const double S = std::min(P.width / 2, P.height / 2);
    for (int angle = 0; angle < 360; angle += 30)
    {
        const double a = angle * M_PI / 180;
        // The sine is subtracted because pixel rows grow downwards; angles therefore run
        // counterclockwise.
        m_canvas->drawTTFText(x0 + std::cos(a) * S, y0 - std::sin(a) * S,
                              wxString::Format(TextChars::fromUtf8("%d\u00b0"), angle), 0);
        // The multiples of 90 degrees already have the axis lines. The other spokes end on the
        // last circle drawn.
        if (angle % 90 != 0)
        {
            m_canvas->setPen(wxAggPen(wxColour(180, 180, 180, 255), 1.0, 4));
            m_canvas->drawLine(x0, y0, x0 + std::cos(a) * last, y0 - std::sin(a) * last);
        }
    }
    m_canvas->restoreState();
    RealPointArray points;
    // Both coordinates are scaled by the plot width, like the circles. Scaling y by the height
    // would move the curve off the grid circles whenever the rectangle is not square.
    for (size_t i = 0; i < xs.size(); ++i)
        points.Add(wxRealPoint(P.x + (xs[i] - m_xMin) / (double(m_xMax) - m_xMin) * P.width,
                               y0 - P.width * ys[i] / (double(m_yMax) - m_yMin)));
    m_canvas->setPen(wxAggPen(m_fgColour, m_lineWidth, wxPENSTYLE_SOLID));
    m_canvas->drawLine(points);
    m_canvas->m_clipRect = wxRealRect(-1, -1, 0, 0);
    if (!m_title.empty())
        m_canvas->drawTTFText(P.x + (P.width - m_canvas->getTTFTextBound(m_title, 0, 0, 0).width) / 2, fs,
                              m_title, 0);
    m_plotKind = 2;
    Render();
}

// Samples both functions at the same parameter values and adds the result as a curve, without
// rendering it. One sample is taken at the start of the range alone.
void RTPlotter::DrawParametricPlot(double (*fx)(double), double (*fy)(double), double from, double to,
                                   unsigned samples, wxColour colour, const wxString& label, bool filled,
                                   wxColour fill)
{
    if (!(from < to) || samples == 0 || !fx || !fy)
        return;
    std::vector<double> x, y;
    const double step = samples > 1 ? (to - from) / (samples - 1) : 0;
    double t = from;
    for (unsigned i = 0; i < samples; ++i, t += step)
    {
        x.push_back(fx(t));
        y.push_back(fy(t));
    }
    AddCurve(samples, x.data(), y.data(), colour, label, filled, fill);
    // This relies on AddCurve appending, so that the last curve is the new one. The limits below
    // are replaced by its bounds, not widened to include earlier curves.
    Curve& c = m_curves.back();
    c.m_lineWidth = m_lineWidth;
    m_xMin = static_cast<float>(c.m_xMin);
    m_yMin = static_cast<float>(c.m_yMin);
    m_xMax = static_cast<float>(c.m_xMax);
    m_yMax = static_cast<float>(c.m_yMax);
    GetRectSize();
}

void RTPlotter::SetCameraPos(double x, double y, double z)
{
    m_cameraX = x;
    m_cameraY = y;
    m_cameraZ = z;
    if (m_window)
        m_window->Refresh(false);
}

void RTPlotter::Render3DFunc(double (*f)(double, double), double xMin, double xMax, double yMin, double yMax)
{
    m_plotKind = 3;
    CreateCanvas(-1);
    GetRectSize();
    // The height is fixed here, so a z given to SetCameraPos is overwritten while its x and y are
    // used.
    m_cameraZ = 40;
    SurfaceRenderer renderer(m_cameraX, m_cameraY, 40, 0, 0, m_vpWidth, m_vpHeight);
    renderer.SetFunction(f);
    // SetLimits takes both minima first and then both maxima, unlike the parameters of this
    // method.
    renderer.SetLimits(xMin, yMin, xMax, yMax);
    renderer.RenderSurface(m_canvas.get());
    Render();
}

void RTPlotter::Render3DTable(QuorMatrix<double>& table, wxArrayInt& rowAxis, wxArrayInt& colAxis, double low,
                              double high)
{
    m_plotKind = 3;
    CreateCanvas(-1);
    GetRectSize();
    // The table has a fixed viewpoint, which replaces the one set through SetCameraPos and stays
    // in the members for later plots.
    m_cameraX = 1500;
    m_cameraY = 160;
    m_cameraZ = 40;
    SurfaceRenderer renderer(m_cameraX, m_cameraY, m_cameraZ, 0, 0, m_vpWidth, m_vpHeight);
    renderer.Render3DTable(m_canvas.get(), table, rowAxis, colAxis, low, high);
    Render();
}

SurfaceRenderer::SurfaceRenderer(double ex, double ey, double ez, int left, int top, int width, int height)
{
    calcTransfCoeff(ex, ey, ez, left, top, width, height);
}

void SurfaceRenderer::SetLimits(double xMin, double yMin, double xMax, double yMax)
{
    m_xMin = xMin;
    m_yMin = yMin;
    m_xMax = xMax;
    m_yMax = yMax;
}

// Turns the eye position into the sines and cosines that projectPoint needs, so it must run before
// any projection. The eye (3, 4, 0) has distance 5, sin and cos theta 0.8 and 0.6, and sin and cos
// phi 1 and 0. An eye on the z axis has no direction in the plane and gets theta 0 instead of a
// division by zero.
void SurfaceRenderer::calcTransfCoeff(double ex, double ey, double ez, int left, int top, int width,
                                      int height)
{
    const double s = std::sqrt(static_cast<float>(ex * ex + ey * ey));
    m_rho = std::sqrt(static_cast<float>(ex * ex + ey * ey + ez * ez));
    m_sinTheta = s != 0 ? ey / s : 0;
    m_cosTheta = s != 0 ? ex / s : 1;
    m_sinPhi = m_rho != 0 ? s / m_rho : 0;
    m_cosPhi = m_rho != 0 ? ez / m_rho : 1;
    m_xScale = 72 / 0.0257;
    // Negative, so that greater heights land higher on the screen.
    m_yScale = -72 / 0.0257;
    m_xCentre = left + width / 2.0;
    m_yCentre = top + height / 2.0;
    m_screenDistance = 0.5;
}

// Rotates the point into the eye's axes and divides by its depth, so that distant points move
// towards the centre. The origin has depth m_rho and lands exactly on the centre.
wxRealPoint SurfaceRenderer::projectPoint(double x, double y, double z) const
{
    const double xe = y * m_cosTheta - x * m_sinTheta;
    const double ye = -x * m_cosTheta * m_cosPhi - y * m_sinTheta * m_cosPhi + z * m_sinPhi;
    double ze = -x * m_cosTheta * m_sinPhi - y * m_sinTheta * m_sinPhi - z * m_cosPhi + m_rho;
    // A point level with the eye has depth 0; a small depth avoids the division by zero.
    if (ze == 0)
        ze = 0.01;
    return wxRealPoint(static_cast<float>(m_xCentre + m_screenDistance * m_xScale * xe / ze),
                       static_cast<float>(m_yCentre + m_screenDistance * m_yScale * ye / ze));
}

// Runs from red at 0 to nearly yellow at 63, where green is 4 * 63 + 1 = 253. Larger indexes are
// clamped, as 64 would already overflow the channel.
wxColour SurfaceRenderer::Ramp(unsigned index)
{
    index = std::min(index, 63u);
    return wxColour(255, index <= 10 ? 4 * index : 4 * index + 1, 0, 255);
}

// Evaluates the function on a grid, then fills one quad per cell and returns their number.
// Unusable limits or density, or too fine a grid, give 0 and leave the canvas untouched.
unsigned SurfaceRenderer::RenderSurface(wxAgg2* canvas)
{
    if (!m_function || !canvas || !(m_density > 0) || m_xMin > m_xMax || m_yMin > m_yMax)
        return 0;
    // Counts grid points, not cells: a range of 10 with density 0.5 gives 21 points and 20 cells.
    // Equal limits give one point and so no cell.
    const unsigned nx = static_cast<unsigned>((m_xMax - m_xMin) / m_density) + 1;
    const unsigned ny = static_cast<unsigned>((m_yMax - m_yMin) / m_density) + 1;
    if (nx > 2000 || ny > 2000)
        return 0;
    // Both arrays are stored column by column, with point (c, r) at c * ny + r; the quads below
    // depend on this.
    std::vector<double> z(nx * ny);
    std::vector<wxRealPoint> p(nx * ny);
    double lo = 9e99, hi = -9e99;
    double x = m_xMin;
    for (unsigned c = 0; c < nx; ++c, x += m_density)
    {
        double y = m_yMin;
        for (unsigned r = 0; r < ny; ++r, y += m_density)
        {
            z[c * ny + r] = m_function(x, y);
            p[c * ny + r] = projectPoint(x, y, z[c * ny + r]);
            lo = std::min(lo, z[c * ny + r]);
            hi = std::max(hi, z[c * ny + r]);
        }
    }
    // Spreads the heights over the ramp, with the lowest at 0 and the highest at 63. A flat
    // surface has step 0 and would divide by zero.
    double step = (hi - lo) / 63;
    if (step == 0 || !std::isfinite(step))
        step = 1;
    unsigned cells = 0;
    // Later quads paint over earlier ones, as no depth is compared; the order of the loops decides
    // what hides what.
    for (unsigned c = 0; c + 1 < nx; ++c)
        for (unsigned r = 0; r + 1 < ny; ++r)
        {
            RealPointArray quad;
            quad.Add(p[c * ny + r]);
            quad.Add(p[c * ny + r + 1]);
            quad.Add(p[(c + 1) * ny + r + 1]);
            quad.Add(p[(c + 1) * ny + r]);
            const double level = ((z[c * ny + r] + z[c * ny + r + 1]) / 2 - lo) / step;
            canvas->setBrush(
                wxAggBrush(Ramp(std::isfinite(level) && level > 0 ? static_cast<unsigned>(level) : 0),
                           wxBRUSHSTYLE_SOLID));
            canvas->setPen(m_edgeColour);
            canvas->drawPolygon(quad);
            ++cells;
        }
    return cells;
}

// Draws the table as a surface with the column axis as x, the row axis as y and the cell values as
// heights. The low and high arguments set only the colours, not the heights.
unsigned SurfaceRenderer::Render3DTable(wxAgg2* canvas, QuorMatrix<double>& table, const wxArrayInt& rowAxis,
                                        const wxArrayInt& colAxis, double low, double high)
{
    const unsigned nr = static_cast<unsigned>(rowAxis.size()), nc = static_cast<unsigned>(colAxis.size());
    if (!canvas || nr < 2 || nc < 2)
        return 0;
    double step = (high - low) / 63;
    if (step == 0 || !std::isfinite(step))
        step = 1;
    // Axes longer than the table are allowed: cells outside it count as height 0.
    auto value = [&](unsigned i, unsigned j) { return table.isOutOfBounds(i, j) ? 0.0 : table.get(i, j); };
    auto point = [&](unsigned i, unsigned j) { return projectPoint(colAxis[j], rowAxis[i], value(i, j)); };
    unsigned cells = 0;
    // Rows are taken from the last to the first, which also decides which quads cover others. The
    // row index is unsigned and stops at 1, so r - 1 stays valid.
    for (unsigned c = 0; c + 1 < nc; ++c)
        for (unsigned r = nr - 1; r >= 1; --r)
        {
            RealPointArray quad;
            quad.Add(point(r, c));
            quad.Add(point(r, c + 1));
            quad.Add(point(r - 1, c + 1));
            quad.Add(point(r - 1, c));
            const double level = ((value(r - 1, c) + value(r, c)) / 2 - low) / step;
            // Clamping comes before the cast because converting a negative or too large double to
            // unsigned is undefined. With low 0 and high 126 the step is 2, so values 40 and 60
            // average to level 25 and a green of 101.
            const unsigned index =
                std::isfinite(level) ? static_cast<unsigned>(std::min(63.0, std::max(0.0, level))) : 0;
            canvas->setBrush(wxAggBrush(Ramp(index), wxBRUSHSTYLE_SOLID));
            canvas->setPen(*wxBLUE);
            canvas->drawPolygon(quad);
            ++cells;
        }
    return cells;
}
