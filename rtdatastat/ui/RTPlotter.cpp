/*
 * Maps plotted values to canvas pixels and back, and draws axes, curves and histogram bars through
 * that mapping. The viewport size fixes the canvas and font size; these and the y limits fix the
 * plot rectangle, which places the drawing. The steps therefore have an order: viewport,
 * CreateCanvas, GetRectSize, then drawing. DrawCurves and DrawHistogram finish in Render, which
 * adds the selection band and value box before it copies the canvas out. The plot kind left by the
 * last drawing tells the pointer lookups which inverse mapping applies.
 */
#include "rtdatastat/ui/RTPlotter.h"

#include "common/DirHelper.h"
#include "common/TextChars.h"
#include "drawing/wxAgg2.h"
#include "drawing/wxAggBrush.h"
#include "drawing/wxAggObjects.h"

#include <wx/dc.h>
#include <wx/window.h>

#include <algorithm>
#include <cmath>

// Keeps both pointers without owning them. Either may be null: Render then copies nothing, and
// SetMousePos asks for no repaint.
RTPlotter::RTPlotter(wxDC* dc, wxWindow* window) : m_dc(dc), m_window(window) {}

// Defined here because the header only forward-declares wxAgg2, and the unique_ptr needs the
// complete type to delete the canvas.
RTPlotter::~RTPlotter()
{
    DeleteCanvas();
}

// Does not resize an existing canvas. GetRectSize sees the new size at once, the picture only
// after the next CreateCanvas.
void RTPlotter::SetViewPortSize(unsigned width, unsigned height)
{
    m_vpWidth = width;
    m_vpHeight = height;
}

// Shifts only where Render copies the picture and how GetXYValue reads window pixels; drawing
// coordinates inside the canvas still start at 0.
void RTPlotter::SetViewPortPosition(unsigned x, unsigned y)
{
    m_vpX = x;
    m_vpY = y;
}

// The limits must differ on both axes, because DrawAxes and DrawCurves divide by the ranges and
// draw nothing when one is zero.
void RTPlotter::SetViewPortLimits(float xMin, float xMax, float yMin, float yMax)
{
    m_xMin = xMin;
    m_yMin = yMin;
    m_xMax = xMax;
    m_yMax = yMax;
}

// Takes the y count first. The lower bound of 1 keeps the divisions in GetRectSize, DrawAxes and
// RenderValues away from zero.
void RTPlotter::SetAxisDivision(int y, int x)
{
    m_yDivisions = std::max(1, y);
    m_xDivisions = std::max(1, x);
}

void RTPlotter::SetAxisLabels(const wxString& x, const wxString& y)
{
    m_xLabel = x;
    m_yLabel = y;
}

void RTPlotter::SetAxisUnits(const wxString& x, const wxString& y)
{
    m_xUnit = x;
    m_yUnit = y;
}

// Sorts the ends so the band's width is never negative. Render and ValueText take a negative start
// as no selection, so a band that begins below 0 is not shown.
void RTPlotter::SetSelection(double a, double b)
{
    m_selStart = std::min(a, b);
    m_selEnd = std::max(a, b);
}

// Only stores the pointer and requests a repaint without erasing the background; the value box
// follows when the repaint leads to Render.
void RTPlotter::SetMousePos(wxPoint position)
{
    m_mouseX = position.x;
    m_mouseY = position.y;
    if (m_window)
        m_window->Refresh(false);
}

// Derives the plot area from the viewport, font size and y limits, so it must run again after any
// of them changes. With a height of 400 and a font size of 20 the area starts at y = 30 and is 320
// high, which leaves 50 pixels below it for the x labels.
void RTPlotter::GetRectSize()
{
    const double fs = m_fontSize;
    m_plotRect.height = m_vpHeight - 3 * fs - 20;
    m_plotRect.y = fs + 10;
    double label = 0.8 * fs;
    // Tick labels can be measured only with a canvas, and are measured only once the plot is known
    // to be Cartesian. Until then 0.8 of the font size stands for their width.
    if (m_plotKind == 1 && m_canvas)
    {
        label = -1;
        const double step = (double(m_yMax) - m_yMin) / m_yDivisions;
        auto measure = [&](double v) {
            label = std::max(label, m_canvas->getTTFTextBound(wxString::Format("%.5g", v), 0, 0, 0).width);
        };
        // A zero, negative or non-finite step would keep the loops below from ending, so one label
        // is measured instead.
        if (step <= 0 || !std::isfinite(step))
            measure(m_yMin);
        else if (double(m_yMin) * m_yMax < 0)
        {
            // Walks outward from zero in both directions, as DrawAxes does when the range spans
            // zero, so the measured values match the drawn ticks.
            for (double v = 0; v >= m_yMin; v -= step)
                measure(v);
            for (double v = step; v <= m_yMax; v += step)
                measure(v);
        }
        else
        {
            for (double v = m_yMin; v <= m_yMax; v += step)
                measure(v);
        }
    }
    // DrawAxes starts a tick text 1.2 widths left of the area. With a widest label of 40 the area
    // begins at 68 and the text at 20, so those 20 pixels remain for the rotated axis label.
    m_plotRect.x = 1.7 * label;
    m_plotRect.width = m_vpWidth - 1.7 * label - 20;
}

void RTPlotter::CreateCanvas(double size)
{
    // The old canvas goes first, so a zero-sized viewport leaves none at all, and the drawing
    // methods test for that.
    DeleteCanvas();
    if (m_vpWidth == 0 || m_vpHeight == 0)
        return;
    m_canvas = std::make_unique<wxAgg2>(m_vpWidth, m_vpHeight, wxColour(0, 0, 0, 0));
    const double automatic = m_vpHeight / 20.0;
    // A requested size that is not above the automatic one is raised to it: with a height of 400,
    // both 15 and -1 give 20.
    m_fontSize = static_cast<float>(size < 0 ? automatic : size > automatic ? 2 * size : automatic);
    m_canvas->loadTTFont(DirHelper::GetPath(DH_FONTS, true) + "arial.ttf", m_fontSize / 2, 0, 0);
}

void RTPlotter::DeleteCanvas()
{
    m_canvas.reset();
}

wxString RTPlotter::tick(const wxString& format, double value) const
{
    // Positions are built by repeated addition, so a tick meant as zero may come out as something
    // like 1e-17. Values within the epsilon are printed as plain 0.
    if (std::fabs(value) < m_zeroEpsilon)
        value = 0;
    return wxString::Format(format, value);
}

// Paints the background, frame, grid and labels into the canvas from the current m_plotRect and
// limits. It does not compute the rectangle, so GetRectSize has to run before it.
void RTPlotter::DrawAxes()
{
    if (!m_canvas || m_xMax == m_xMin || m_yMax == m_yMin)
        return;
    const wxRealRect& R = m_plotRect;
    const double fs = m_fontSize;
    auto bound = [&](const wxString& t) { return m_canvas->getTTFTextBound(t, 0, 0, 0); };
    m_canvas->setBrush(wxAggBrush(m_bgColour, wxBRUSHSTYLE_SOLID));
    m_canvas->setPen(wxAggPen(m_fgColour, m_lineWidth, wxPENSTYLE_SOLID));
    m_canvas->drawRectangle(R.x, R.y, R.width, R.height);
    m_canvas->setTransparentBrush();
    // Saves and restores the canvas state so that the dashed pen does not leak into later drawing.
    auto dashed = [&](double x1, double y1, double x2, double y2) {
        m_canvas->saveState();
        wxAggPen pen(m_gridColour, 1.0, 6);
        const double dashes[2] = {3, 3};
        pen.SetDashes(1, dashes);
        m_canvas->setPen(pen);
        m_canvas->drawLine(x1, y1, x2, y2);
        m_canvas->restoreState();
    };
    auto text = [&](const wxString& t, double x, double y) {
        m_canvas->setPen(m_fgColour);
        m_canvas->drawTTFText(x, y, t, 0);
    };
    // The product is negative only when the limits lie strictly on both sides of zero. A limit of
    // exactly 0 takes the plain branch, where the frame already marks it.
    const bool xZero = double(m_xMax) * m_xMin < 0;
    const bool yZero = double(m_yMax) * m_yMin < 0;
    double x0 = 0, y0 = 0;
    if (xZero)
    {
        x0 = R.x + std::fabs(m_xMin) / (double(m_xMax) - m_xMin) * R.width;
        m_canvas->setPen(wxAggPen(m_gridColour, m_lineWidth, wxPENSTYLE_SOLID));
        m_canvas->drawLine(x0, R.y, x0, R.y + R.height - 1);
        if (m_showXLabels)
            text("0", x0 - bound("0").width / 2, R.y + R.height + fs / 2);
    }
    if (yZero)
    {
        // Pixel y grows downward, so the distance is taken from the maximum: limits of -10 and 30
        // over a height of 400 put zero 300 pixels below the top.
        y0 = R.y + std::fabs(m_yMax) / (double(m_yMax) - m_yMin) * R.height;
        m_canvas->setPen(wxAggPen(m_gridColour, m_lineWidth, wxPENSTYLE_SOLID));
        m_canvas->drawLine(R.x, y0, R.x + R.width - 1, y0);
        if (m_showYLabels)
        {
            const wxRealRect b = bound("0");
            text("0", R.x - 1.2 * b.width, y0 + b.height / 2);
        }
    }
    auto yLabel = [&](double p, double value) {
        if (!m_showYLabels)
            return;
        const wxString t = tick(m_yFormat, value);
        const wxRealRect b = bound(t);
        text(t, R.x - 1.2 * b.width, p + b.height / 2);
    };
    auto xLabel = [&](double p, double value) {
        if (!m_showXLabels)
            return;
        const wxString t = tick(m_xFormat, value);
        const wxRealRect b = bound(t);
        text(t, p - b.width / 2, R.y + R.height + b.height);
    };
    if (m_yDivisions > 1 && R.height > 0)
    {
        const double s = R.height / m_yDivisions;
        if (!yZero)
        {
            // The extra pixel in the bound keeps the bottom label when rounding pushes the last
            // position slightly past the edge. The two borders get labels but no dashed line, as
            // the frame is already there.
            for (double p = R.y; p < R.y + R.height + 1; p += s)
            {
                if (p < R.y + R.height && p != R.y)
                    dashed(R.x, p, R.x + R.width - 1, p);
                yLabel(p, m_yMax - (p - R.y) / R.height * (double(m_yMax) - m_yMin));
            }
        }
        else
        {
            // Ticks count outward from the zero line, so zero itself is always on the grid. With
            // limits -10 and 30, height 400 and 8 divisions, the first step up is 50 pixels and
            // its label is 50/300 * 30 = 5.
            for (double p = y0 - s; p >= R.y; p -= s)
            {
                if (p != R.y)
                    dashed(R.x, p, R.x + R.width - 1, p);
                if (y0 != R.y)
                    yLabel(p, (y0 - p) / (y0 - R.y) * m_yMax);
            }
            for (double p = y0 + s; p <= R.y + R.height; p += s)
            {
                if (p < R.y + R.height)
                    dashed(R.x, p, R.x + R.width - 1, p);
                if (R.y + R.height - y0 != 0)
                    yLabel(p, (p - y0) / (R.y + R.height - y0) * m_yMin);
            }
        }
    }
    if (m_xDivisions > 1 && R.width > 0)
    {
        const double s = R.width / m_xDivisions;
        if (!xZero)
        {
            // Starts one division in, so the left end gets no x label, unlike the y axis, which
            // labels both ends.
            for (double p = R.x + s; p < R.x + R.width + 1; p += s)
            {
                if (p < R.x + R.width && p != R.x)
                    dashed(p, R.y, p, R.y + R.height - 1);
                xLabel(p, m_xMin + (p - R.x) / R.width * (double(m_xMax) - m_xMin));
            }
        }
        else
        {
            for (double p = x0 - s; p >= R.x; p -= s)
            {
                if (p != R.x)
                    dashed(p, R.y, p, R.y + R.height - 1);
                if (x0 != R.x)
                    xLabel(p, (x0 - p) / (x0 - R.x) * m_xMin);
            }
            for (double p = x0 + s; p <= R.x + R.width; p += s)
            {
                if (p < R.x + R.width)
                    dashed(p, R.y, p, R.y + R.height - 1);
                if (R.x + R.width - x0 != 0)
                    xLabel(p, (p - x0) / (R.x + R.width - x0) * m_xMax);
            }
        }
    }
    if (!m_xLabel.empty() && m_showXLabels)
        text(m_xLabel, R.x + (R.width - bound(m_xLabel).width) / 2, R.y + R.height + fs);
    if (!m_yLabel.empty() && m_showYLabels)
    {
        const wxRealRect b = m_canvas->getTTFTextBound(m_yLabel, 0, 0, 270);
        m_canvas->setPen(m_fgColour);
        m_canvas->drawTTFText(fs / 2, R.y + (R.height - b.height) / 2, m_yLabel, 270);
    }
    if (!m_title.empty())
        text(m_title, R.x + (R.width - bound(m_title).width) / 2, fs);
    // Marks the plot as Cartesian: GetRectSize now measures the tick labels, and GetXYValue and
    // GetXYPos can answer.
    m_plotKind = 1;
}

void RTPlotter::renderTo(wxDC& dc, unsigned x, unsigned y)
{
    // The bitmap comes back as a raw pointer that this method must delete; null means there is
    // nothing to copy.
    wxBitmap* bitmap = m_canvas->renderToBitmap(true);
    if (bitmap)
    {
        dc.DrawBitmap(*bitmap, x, y, true);
        delete bitmap;
    }
}

// Paints the band before the value box so that the box stays on top. Both go into the canvas
// itself and remain there until CreateCanvas replaces it.
void RTPlotter::Render()
{
    if (!m_dc || !m_canvas)
        return;
    if (m_selStart >= 0 && m_selEnd >= 0)
        DrawSelection();
    if (m_showValues)
        RenderValues();
    renderTo(*m_dc, m_vpX, m_vpY);
}

// Copies to the origin of the given context instead of the viewport position, and leaves out the
// value box.
void RTPlotter::RenderToMemoryDC(wxDC* dc)
{
    if (!dc || !m_canvas)
        return;
    if (m_selStart >= 0 && m_selEnd >= 0)
        DrawSelection();
    renderTo(*dc, 0, 0);
}

void RTPlotter::DrawText(const wxString& text, unsigned x, unsigned y, double size)
{
    if (!m_canvas || x >= m_vpWidth || y >= m_vpHeight)
        return;
    // The font height belongs to the canvas and is shared with axis and curve labels, so a
    // temporary size has to be put back.
    const double saved = m_canvas->getFontHeight();
    if (size > 0)
        m_canvas->setFontHeight(size);
    m_canvas->drawTTFText(x, y, text, 0);
    if (size > 0)
        m_canvas->setFontHeight(saved);
}

bool RTPlotter::GetXYValue(unsigned px, unsigned py, double& x, double& y)
{
    if (m_plotKind == 0)
    {
        x = y = 0;
        return false;
    }
    GetRectSize();
    const wxRealRect& R = m_plotRect;
    // The subtraction is unsigned: a pointer left of the viewport, say 5 against an origin of 10,
    // wraps to a huge number and fails the area test below.
    const double dx = static_cast<unsigned>(px - m_vpX);
    const double dy = static_cast<unsigned>(py - m_vpY);
    if (dx < R.x || dx > R.x + R.width || dy < R.y || dy > R.y + R.height || R.width <= 0 || R.height <= 0)
        return false;
    if (m_plotKind == 1 || m_plotKind == 2)
    {
        x = m_xMin + (dx - R.x) / R.width * (double(m_xMax) - m_xMin);
        if (m_plotKind == 1)
        {
            y = m_yMax - (dy - R.y) / R.height * (double(m_yMax) - m_yMin);
            return true;
        }
        const double y0 = R.y + R.height * std::fabs(m_yMax) / (double(m_yMax) - m_yMin);
        const double Y = (double(m_yMax) - m_yMin) * (y0 - dy) / R.width;
        double angle = std::atan2(Y, x) * 180 / M_PI;
        // atan2 returns -180 to 180 degrees; negative angles are moved up a turn, so -90 becomes
        // 270.
        if (angle < 0)
            angle += 360;
        y = angle;
        return true;
    }
    return false;
}

// Inverse of the Cartesian part of GetXYValue, but without the viewport offset: add m_vpX and
// m_vpY to get window pixels.
bool RTPlotter::GetXYPos(double x, double y, double& px, double& py)
{
    if (x < m_xMin || x > m_xMax || y < m_yMin || y > m_yMax)
        return false;
    if (m_plotKind == 0)
    {
        px = py = 0;
        return false;
    }
    if (m_plotKind != 1)
        return false;
    GetRectSize();
    const wxRealRect& R = m_plotRect;
    px = R.x + (x - m_xMin) / (double(m_xMax) - m_xMin) * R.width;
    py = R.y + (m_yMax - y) / (double(m_yMax) - m_yMin) * R.height;
    return true;
}

static FunctionA makeFunctionTable()
{
    FunctionA table;
    // The load factor is set first because reserve uses it to choose the bucket count, about 118
    // buckets for 100 names.
    table.max_load_factor(0.85f);
    table.reserve(100);
    return table;
}

// Filled during static initialisation, so code that registers functions should run after that, not
// from another file's static initialiser.
FunctionA RTPlotter::m_functions = makeFunctionTable();

void RTPlotter::AddFunction(const wxString& name, double (*function)(double))
{
    // A null function may be stored; AddCurve then treats the name as unknown.
    m_functions[name] = function;
}

void RTPlotter::AddCurve(const wxString& function, double from, double to, wxColour colour,
                         const wxString& label, bool filled, wxColour fill)
{
    const auto found = m_functions.find(function);
    if (found == m_functions.end() || !found->second)
        return;
    GetRectSize();
    // Written as a negation so that a NaN width is refused too. At least 2 samples are needed
    // because the step divides by n - 1.
    if (!(m_plotRect.width >= 2))
        return;
    const unsigned n = static_cast<unsigned>(m_plotRect.width);
    Curve c;
    c.m_x.resize(n);
    c.m_y.resize(n);
    // Dividing by n - 1 puts the last sample at the end of the range, apart from rounding: a width
    // of 500.7 gives 500 samples and 499 steps.
    const double step = (to - from) / (n - 1);
    double x = from, yMin = 9e35, yMax = -9e35;
    for (unsigned i = 0; i < n; ++i)
    {
        const double y = found->second(x);
        c.m_x[i] = x;
        c.m_y[i] = y;
        // With the running extreme as first argument, a NaN sample loses the comparison and leaves
        // the limits alone.
        yMin = std::min(yMin, y);
        yMax = std::max(yMax, y);
        x += step;
    }
    c.m_name = function;
    c.m_label = label.empty() ? function : label;
    c.m_filled = filled;
    c.m_colour = colour.IsOk() ? colour : m_fgColour;
    c.m_fillColour = fill.IsOk() ? fill : m_barColour;
    c.m_xMin = from;
    c.m_xMax = to;
    c.m_yMin = yMin;
    c.m_yMax = yMax;
    // Replaces the limits instead of widening them, so after several calls they fit the last
    // function until DrawCurves adjusts them.
    SetViewPortLimits(static_cast<float>(from), static_cast<float>(to), static_cast<float>(yMin),
                      static_cast<float>(yMax));
    m_curves.push_back(c);
}

// Copies both arrays, so the caller may free them afterwards. Unlike the overload for a named
// function it leaves the view limits alone; DrawCurves can fit them.
void RTPlotter::AddCurve(unsigned count, const double* x, const double* y, wxColour colour,
                         const wxString& label, bool filled, wxColour fill)
{
    if (count == 0 || !x || !y)
        return;
    Curve c;
    c.m_x.assign(x, x + count);
    c.m_y.assign(y, y + count);
    c.m_xMin = *std::min_element(x, x + count);
    c.m_xMax = *std::max_element(x, x + count);
    c.m_yMin = *std::min_element(y, y + count);
    c.m_yMax = *std::max_element(y, y + count);
    c.m_name = c.m_label = label;
    c.m_filled = filled;
    c.m_colour = colour.IsOk() ? colour : m_fgColour;
    c.m_fillColour = fill.IsOk() ? fill : m_barColour;
    m_curves.push_back(c);
}

void RTPlotter::AddCurve(const RealPointArray& points, wxColour colour, const wxString& label, bool filled,
                         wxColour fill)
{
    std::vector<double> x, y;
    for (size_t i = 0; i < points.size(); ++i)
    {
        x.push_back(points[i].x);
        y.push_back(points[i].y);
    }
    AddCurve(static_cast<unsigned>(x.size()), x.data(), y.data(), colour, label, filled, fill);
}

// Draws every stored curve into m_plotRect as it stands, without calling GetRectSize first. With
// the initial empty rectangle, or limits that are still equal, the drawing is skipped.
void RTPlotter::DrawCurves(bool newCanvas, bool fit)
{
    m_showValues = true;
    if (fit && !m_curves.empty())
    {
        double xMin = 9e25, yMin = 9e25, xMax = -9e25, yMax = -9e25;
        for (const Curve& c : m_curves)
        {
            xMin = std::min(xMin, c.m_xMin);
            yMin = std::min(yMin, c.m_yMin);
            xMax = std::max(xMax, c.m_xMax);
            yMax = std::max(yMax, c.m_yMax);
        }
        // Snapping a tiny minimum to 0 lets the axis start at a clean zero.
        m_xMin = static_cast<float>(std::fabs(xMin) < m_zeroEpsilon ? 0 : xMin);
        m_yMin = static_cast<float>(std::fabs(yMin) < m_zeroEpsilon ? 0 : yMin);
        m_xMax = static_cast<float>(xMax);
        m_yMax = static_cast<float>(yMax);
    }
    const wxRealRect& R = m_plotRect;
    if (m_xMax != m_xMin && m_yMax != m_yMin && m_vpWidth && m_vpHeight && R.width >= 1 && R.height >= 1)
    {
        if (newCanvas)
        {
            CreateCanvas(-1);
            for (const Curve& c : m_curves)
            {
                // Limits only grow here, so even without fitting a new canvas shows every curve in
                // full. On a kept canvas they stay put, to match the axes already drawn.
                m_xMin = std::min<float>(m_xMin, c.m_xMin);
                m_yMin = std::min<float>(m_yMin, c.m_yMin);
                m_xMax = std::max<float>(m_xMax, c.m_xMax);
                m_yMax = std::max<float>(m_yMax, c.m_yMax);
            }
            DrawAxes();
        }
        if (m_canvas)
        {
            int i = 1;
            for (const Curve& c : m_curves)
            {
                RealPointArray points;
                for (unsigned k = 0; k < c.count(); ++k)
                {
                    double px = R.x + R.width * (c.m_x[k] - m_xMin) / (double(m_xMax) - m_xMin);
                    double py = R.y + R.height * (m_yMax - c.m_y[k]) / (double(m_yMax) - m_yMin);
                    // Points beyond the limits are moved to the nearest edge, not dropped: with a
                    // y maximum of 100, a value of 120 runs along the top border.
                    px = std::min(std::max(px, R.x), R.x + R.width);
                    py = std::min(std::max(py, R.y), R.y + R.height);
                    points.Add(wxRealPoint(px, py));
                }
                m_canvas->setPen(c.m_colour);
                m_canvas->saveState();
                m_canvas->setPenWidth(c.m_lineWidth);
                if (c.m_filled)
                {
                    m_canvas->setBrush(wxAggBrush(c.m_fillColour, wxBRUSHSTYLE_SOLID));
                    m_canvas->drawPolygon(points);
                }
                else
                {
                    m_canvas->setTransparentBrush();
                    m_canvas->drawLine(points);
                }
                m_canvas->restoreState();
                m_canvas->setPen(c.m_colour);
                // Labels stack down from the upper left corner, one font size apart, in curve
                // order.
                m_canvas->drawTTFText(R.x + 4, R.y + i * m_fontSize, c.m_label, 0);
                ++i;
            }
        }
    }
    m_plotKind = 1;
    Render();
}

std::vector<unsigned> RTPlotter::Bin(unsigned count, const double* values, double min, double max,
                                     unsigned bins)
{
    std::vector<unsigned> counts(bins, 0);
    if (!values || bins == 0 || !(max > min))
        return counts;
    for (unsigned i = 0; i < count; ++i)
    {
        const double position = (values[i] - min) * bins / (max - min);
        // NaN and infinite values are skipped, since converting them to an unsigned index is
        // undefined.
        if (!std::isfinite(position))
            continue;
        // Truncation toward zero keeps values less than a bin width below min in the first bin.
        const double bin = std::trunc(position);
        // A position equal to the bin count passes and is put in the last bin below. With 5 bins
        // over 0 to 10, the value 10 gives 5 and counts in bin 4, 11.9 does too, and 12 gives 6
        // and is dropped.
        if (bin < 0 || bin > bins)
            continue;
        counts[std::min<unsigned>(static_cast<unsigned>(bin), bins - 1)]++;
    }
    return counts;
}

void RTPlotter::DrawHistogram(const DoubleArray& values, double min, double max, unsigned bins,
                              bool normalise, bool unitScale)
{
    std::vector<double> copy;
    for (size_t i = 0; i < values.size(); ++i)
        copy.push_back(values[i]);
    DrawHistogram(static_cast<unsigned>(copy.size()), copy.data(), min, max, bins, normalise, unitScale);
}

// Needs a canvas made beforehand, as it creates none. It replaces the view limits with the
// histogram's range.
void RTPlotter::DrawHistogram(unsigned count, const double* values, double min, double max, unsigned bins,
                              bool normalise, bool unitScale)
{
    // Keeps Render from adding the value box; DrawCurves turns it on again.
    m_showValues = false;
    if (count == 0 || !values || !(max > min) || bins == 0 || !m_canvas)
        return;
    const std::vector<unsigned> counts = Bin(count, values, min, max, bins);
    const unsigned c = *std::max_element(counts.begin(), counts.end());
    m_xMin = static_cast<float>(min);
    m_xMax = static_cast<float>(max);
    m_yMin = 0;
    // With 200 values and a fullest bin of 50, the axis ends at 50 for plain counts, at 0.25 when
    // normalised and at 1 with the unit scale as well.
    m_yMax = static_cast<float>(normalise && unitScale ? 1.0 : normalise ? double(c) / count : c);
    // Has to follow the new limits, because the left margin depends on the width of their tick
    // labels.
    GetRectSize();
    DrawAxes();
    m_canvas->setPen(wxAggPen(m_fgColour, m_lineWidth, wxPENSTYLE_SOLID));
    m_canvas->setBrush(wxAggBrush(m_barColour, wxBRUSHSTYLE_SOLID));
    const wxRealRect& R = m_plotRect;
    const double w = R.width / bins;
    for (unsigned j = 0; j < bins; ++j)
    {
        double height = 0;
        // Only the unit scale measures bars against the total, so a bin with 50 of 200 fills a
        // quarter of the height; otherwise the fullest bin fills it. If no value fell in range, c
        // is 0 and the bars stay flat.
        if (c > 0)
            height = normalise && unitScale ? R.height * (double(counts[j]) / count)
                                            : R.height * (double(counts[j]) / c);
        m_canvas->drawRectangle(R.x + 1 + j * w, R.y + R.height - height, w - 1, height);
    }
    Render();
}

void RTPlotter::DrawSelection()
{
    if (!m_canvas || m_xMax == m_xMin)
        return;
    const wxRealRect& R = m_plotRect;
    m_canvas->saveState();
    m_canvas->setBrush(wxAggBrush(m_selectionColour, wxBRUSHSTYLE_SOLID));
    m_canvas->setPen(m_selectionColour);
    const double x1 =
        m_selStart < m_xMin ? 0 : R.x + (m_selStart - m_xMin) * R.width / (double(m_xMax) - m_xMin);
    const double x2 = R.x + (m_selEnd - m_xMin) * R.width / (double(m_xMax) - m_xMin);
    m_canvas->drawRectangle(x1, R.y, x2 - x1, R.height);
    m_canvas->restoreState();
}

wxString RTPlotter::ValueText()
{
    double x, y;
    // GetXYValue also recomputes m_plotRect, so the lookup uses the current viewport and limits. A
    // pointer outside the area yields no text and hence no box.
    if (m_plotKind == 0 || m_mouseX < 0 || m_mouseY < 0 || !GetXYValue(m_mouseX, m_mouseY, x, y))
        return wxString();
    if (m_plotKind == 2)
        return wxString::Format(TextChars::fromUtf8("r = %.3g, \u03b8 = %.1f\u00b0"), x, y);
    const wxString xu = m_xUnit.empty() ? wxString() : " " + m_xUnit;
    const wxString yu = m_yUnit.empty() ? wxString() : " " + m_yUnit;
    wxString text;
    // Units become part of the printf format, so a percent sign in a unit must be doubled. With
    // unit V and the default format, 2.5 and 10 read "x = 2.5 V, y = 10".
    if (m_showXLabels && m_showYLabels)
        text = wxString::Format("x = " + m_xFormat + xu + ", y = " + m_yFormat + yu, x, y);
    else if (m_showXLabels)
        text = wxString::Format("x = " + m_xFormat + xu, x);
    else if (m_showYLabels)
        text = wxString::Format("y = " + m_yFormat + yu, y);
    if (text.empty())
        return text;
    // Asks for a real width: a selection whose ends coincide is still painted by Render but gets
    // no line here.
    if (m_selStart >= 0 && m_selEnd > m_selStart)
        text += wxString::Format("\nSelection:" + m_xFormat + xu, m_selEnd - m_selStart);
    if (!m_extraText.empty())
        text += "\n" + m_extraText;
    return text;
}

void RTPlotter::RenderValues()
{
    if (!m_canvas)
        return;
    const wxString text = ValueText();
    if (text.empty())
        return;
    const wxRealRect& R = m_plotRect;
    const wxRealRect b = m_canvas->getTTFTextBound(text, 0, 0, 0);
    // The box is at least two x divisions wide, 100 pixels for a 500-pixel area with 10 divisions,
    // so short texts do not change its width.
    const double width = std::max(b.width + 2, 2 * R.width / m_xDivisions);
    const double bx = R.x + R.width - width - 4, by = R.y + 4;
    m_canvas->setBrush(wxAggBrush(wxColour(255, 255, 59, 143), wxBRUSHSTYLE_SOLID));
    m_canvas->setPen(wxColour(0, 0, 0, 255));
    m_canvas->drawRoundedRectangle(bx, by, width, b.height + 2, 1);
    m_canvas->drawTTFText(bx + 2, by + m_fontSize / 2, text, 0);
}

// Takes x in plotted units and does not clamp it to the limits. The line goes only into the
// canvas, so it shows after the next Render or RenderToMemoryDC.
void RTPlotter::DrawCursor(double x, const wxColour& colour)
{
    if (!m_canvas || m_xMax == m_xMin)
        return;
    const wxRealRect& R = m_plotRect;
    m_canvas->saveState();
    m_canvas->setPen(wxAggPen(colour, 1.5, wxPENSTYLE_SOLID));
    const double px = R.x + (x - m_xMin) * R.width / (double(m_xMax) - m_xMin);
    m_canvas->drawLine(px, R.y, px, R.y + R.height);
    m_canvas->restoreState();
}
