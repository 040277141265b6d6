/*
 * Draws an editable point graph in layers and turns left-button input into selections and drags.
 * Changes to the points set a dirty flag; the next PaintFrame has rebuildCaches redo only what
 * that flag demands, grid and labels first and then lines and points over a copy of them, and lays
 * selection frames, crosshair and value line on top. Painting, hit tests and coordinate
 * conversions share the origin and scales that updateSize computes, so a layout must have run
 * before they are used. Points keep the order in which they were added, and interpolation expects
 * that order to be ascending in x.
 */
#include "editors/AggGraphControl.h"

#include "common/DirHelper.h"
#include "common/LabelFormat.h"
#include "common/RefreshRateLimiter.h"
#include "drawing/wxAgg2.h"
#include "drawing/wxAggObjects.h"

#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/settings.h>

#include <cmath>
#include <functional>

using agg_graph_control::Point;

wxBEGIN_EVENT_TABLE(AggGraphControl, wxControl)
    EVT_SIZE(AggGraphControl::OnSize)
    EVT_PAINT(AggGraphControl::OnPaint)
    EVT_MOUSE_EVENTS(AggGraphControl::OnMouse)
    EVT_KEY_DOWN(AggGraphControl::onKeyDown)
    EVT_SET_FOCUS(AggGraphControl::onSetFocus)
    EVT_KILL_FOCUS(AggGraphControl::onKillFocus)
wxEND_EVENT_TABLE()

namespace {

const wxColour Black(0, 0, 0, 255);
const wxColour GridGreen(0, 255, 0, 255);
const wxColour White(255, 255, 255, 255);
const wxColour PointRed(255, 0, 0, 255);
const wxColour MarkerYellow(255, 255, 0, 255);
const wxColour CrosshairYellow(255, 255, 128, 255);
const wxColour MarkedCyan(0, 255, 255, 255);
constexpr int SolidStyle = 100;

/// The whole number nearest to v, a half going towards plus infinity.
double nearest(double v)
{
    // For example 2.5 gives 3 and -2.5 gives -2, where std::round would give -3. Positions left of
    // or above the control therefore round in the same direction as those inside it.
    return std::floor(v + 0.5);
}

// Replaces the brush as well as the pen, so shapes drawn afterwards are outlines. A caller that
// wants filled shapes has to set its brush after this call.
void usePen(wxAgg2& canvas, const wxColour& colour, double width)
{
    wxAggPen pen(colour, width, SolidStyle);
    // A butt cap ends the stroke exactly at the end point; other caps would reach half a pen width
    // beyond it.
    pen.SetCap(wxAGG_CAP_BUTT);
    canvas.setPen(pen);
    canvas.setTransparentBrush();
}

/// Draws on a transparent canvas over `area` only and lays it onto the DC, so a layer costs its own size
/// and not the control's. `draw` gets the canvas and the offset of the area.
void overlay(wxDC& dc, wxRect area, const std::function<void(wxAgg2&, double, double)>& draw)
{
    // Clipping comes first because the offset handed to the callback must belong to the clipped
    // area. A layer wholly outside the DC ends up empty and returns before a canvas without pixels
    // is made.
    area.Intersect(wxRect(wxPoint(0, 0), dc.GetSize()));
    if (area.width < 1 || area.height < 1)
        return;
    wxAgg2 canvas(area.width, area.height, wxColour(0, 0, 0, 0));
    // The negated origin moves control coordinates into the small canvas: with the area at x = 40,
    // a line at 46.5 is drawn at 6.5.
    draw(canvas, -area.x, -area.y);
    std::unique_ptr<wxBitmap> bitmap(canvas.renderToBitmap(true));
    if (bitmap)
        dc.DrawBitmap(*bitmap, area.x, area.y, true);
}

} // namespace

AggGraphControl::AggGraphControl(wxWindow* parent, agg_graph_control::EventHandler* handler)
    : m_handler(handler)
{
    // The base was default-constructed, so no window exists until Create and the style is in place
    // from the start. With it the system erases no background, which is fine because OnPaint
    // covers the whole client area.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Create(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE);
    SetWindowStyle(wxBORDER_NONE);
    m_refreshLimiter.reset(new RefreshRateLimiter(this, 100));
    m_refreshLimiter->start();
}

AggGraphControl::~AggGraphControl()
{
    // Stopped while the control is still whole, since the limiter was given a pointer to this
    // window.
    m_refreshLimiter->stop();
}

// Sets no dirty flag. A caller that changed something held in the cached bitmaps must set
// m_pointsDirty or m_layoutDirty as well, or the old plot is shown again.
void AggGraphControl::requestRepaint()
{
    m_refreshLimiter->refresh();
}

void AggGraphControl::GaugeRefresh()
{
    requestRepaint();
}

// The index is the position in the vector, so the first point gets 0. Marks the whole layout dirty
// but requests no repaint, so a host can add many points and let the next paint show them.
void AggGraphControl::addPoint(double x, double y)
{
    Point point;
    point.index = static_cast<int>(m_points.size());
    point.x = x;
    point.y = y;
    m_points.push_back(point);
    m_layoutDirty = true;
}

void AggGraphControl::updatePoints(const RealPointArray& points)
{
    // The number of points never changes here: three entries on five points move the first three
    // and leave the others. Selection and marks stay with their index.
    for (size_t i = 0; i < points.size() && i < m_points.size(); ++i)
    {
        m_points[i].x = points[i].x;
        m_points[i].y = points[i].y;
    }
    m_pointsDirty = true;
    requestRepaint();
}

void AggGraphControl::updatePoints(const std::vector<wxRealPoint>& points)
{
    for (size_t i = 0; i < points.size() && i < m_points.size(); ++i)
    {
        m_points[i].x = points[i].x;
        m_points[i].y = points[i].y;
    }
    m_pointsDirty = true;
    requestRepaint();
}

void AggGraphControl::setPoint(unsigned int index, const wxRealPoint& position)
{
    // An index past the end is ignored. The position is taken as given; the limits and steps apply
    // to dragging only.
    if (index >= m_points.size())
        return;
    m_points[index].x = position.x;
    m_points[index].y = position.y;
    m_pointsDirty = true;
    requestRepaint();
}

void AggGraphControl::markPoint(unsigned int index, bool marked)
{
    // An unchanged mark returns early, so a host may report every point on each refresh without
    // having the plot drawn again. A real change needs m_pointsDirty because the ring is part of
    // the cached plot.
    if (index >= m_points.size() || m_points[index].marked == marked)
        return;
    m_points[index].marked = marked;
    m_pointsDirty = true;
    requestRepaint();
}

// Needs no dirty flag, because PaintFrame draws the selection frames fresh each time. The receiver
// is not called, so a selection made by the program does not come back to it as a user action.
void AggGraphControl::selectPoint(unsigned int index)
{
    if (index < m_points.size())
        m_points[index].selected = true;
    requestRepaint();
}

void AggGraphControl::deselectPoint(unsigned int index)
{
    if (index < m_points.size())
        m_points[index].selected = false;
    requestRepaint();
}

void AggGraphControl::setSelectionStartIdx(unsigned int index)
{
    // The start is the fixed end of a later shift-click range. An index past the last point leaves
    // the former start in place.
    if (index < m_points.size())
        m_selectionStartIdx = static_cast<int>(index);
}

double AggGraphControl::interpolate(double x) const
{
    if (m_points.empty())
        return m_yMin;
    const Point& first = m_points.front();
    const Point& last = m_points.back();
    if (x < first.x || x == first.x)
        return first.y;
    if (x > last.x)
        return last.y;
    // Takes the first segment whose right end reaches x; the checks above have already handled x
    // at or outside the ends. Between (0, 10) and (10, 30), x = 5 gives 10 + 5 * 20 / 10 = 20.
    for (size_t j = 1; j < m_points.size(); ++j)
    {
        const Point& a = m_points[j - 1];
        const Point& b = m_points[j];
        if (b.x >= x)
        {
            if (b.x == a.x)
                return a.y;
            return a.y + (x - a.x) * (b.y - a.y) / (b.x - a.x);
        }
    }
    return last.y;
}

// dx and dy are distances from the axis minima, not world values, so callers subtract m_xMin and
// m_yMin first. Screen y grows downwards, hence the subtraction from m_plotBottom.
wxRealPoint AggGraphControl::transformFromWorldToScreen(double dx, double dy, bool snap) const
{
    double px = m_plotLeft + dx * m_xScale;
    double py = m_plotBottom - dy * m_yScale;
    if (snap)
    {
        // Moves the position to a pixel centre, so that a line one pixel wide fills one row
        // instead of blending over two. With the plot's left edge at 50 and 4 pixels per unit, dx
        // = 10 gives 90 and then 90.5.
        px = nearest(px) + 0.5;
        py = nearest(py) + 0.5;
    }
    return wxRealPoint(px, py);
}

wxRealPoint AggGraphControl::transformFromWorldToScreen(const wxRealPoint& offset, bool snap) const
{
    return transformFromWorldToScreen(offset.x, offset.y, snap);
}

wxRealPoint AggGraphControl::transformFromScreenToWorld(int sx, int sy) const
{
    // Returns absolute world values with the minima added, so a result must have them subtracted
    // again before it goes into transformFromWorldToScreen.
    return wxRealPoint((sx - m_plotLeft) / m_xScale + m_xMin, m_yMin + (m_plotBottom - sy) / m_yScale);
}

wxRealPoint AggGraphControl::transformFromScreenToWorld(const wxPoint& position) const
{
    return transformFromScreenToWorld(position.x, position.y);
}

void AggGraphControl::finishMovingPoint(int, int)
{
    // Only reports the drop; the drag state and the cursor are left to endDrag.
    if (m_handler)
        m_handler->onPointDropped();
}

// ---- layout and painting ----

void AggGraphControl::updateSize()
{
    // Works from the outside inwards: control size, font, label size, plot area and finally the
    // scales. Each step uses the results of the ones before, so the order matters.
    const wxSize size = GetSize();
    m_width = size.x;
    m_height = size.y;
    // The width one x label may take, with half a column to spare: 400 pixels, a margin of 5 and
    // 11 lines give 385 / 11.5, so 33. The extra half also keeps the divisor above zero for an
    // axis without lines.
    const double maxLabel = std::floor((m_width - 3 * m_margin) / (m_xGridLines + 0.5));

    wxClientDC dc(this);
    wxFont font(10, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL);
    dc.SetFont(font);
    wxSize sample = dc.GetTextExtent("00000");
    if (sample.x > 0 && sample.x != maxLabel)
    {
        // Scales the size by the measured width of five digits: a sample 40 pixels wide at size 10
        // with 33 available gives 8.25, so 8. The sample is then measured again, because the plot
        // area below depends on the final label size.
        int fitted = static_cast<int>(std::trunc(maxLabel * 10 / sample.x));
        // A very narrow control would give a size of 0 or less, which no font has; 6 stays readable.
        fitted = std::max(6, std::min(10, fitted));
        font.SetPointSize(fitted);
        dc.SetFont(font);
        sample = dc.GetTextExtent("00000");
        m_fontSize = fitted;
    }
    m_labelWidth = sample.x;
    m_labelHeight = sample.y;

    // One label width is kept on the left for the y labels and half a one on the right for the
    // last x label. With width 400, label 35 and margin 5 the plot starts at 45, is 332.5 wide and
    // ends at 377.5.
    m_plotWidth = m_width - 1.5 * m_labelWidth - 3 * m_margin;
    m_plotLeft = m_labelWidth + 2 * m_margin;
    m_xRange = m_xMax - m_xMin;
    m_plotHeight = m_height - m_labelHeight - 3 * m_margin;
    m_yRange = m_yMax - m_yMin;
    // The plot's top comes out at one margin: height 400 and label height 16 give a bottom of 374
    // and a plot height of 369.
    m_plotBottom = m_height - 2 * m_margin - m_labelHeight;
    // An empty or broken axis range would give infinite positions; one pixel per unit keeps the points
    // drawable and draggable.
    m_xScale = (m_xRange != 0 && std::isfinite(m_plotWidth / m_xRange)) ? m_plotWidth / m_xRange : 1.0;
    m_yScale = (m_yRange != 0 && std::isfinite(m_plotHeight / m_yRange)) ? m_plotHeight / m_yRange : 1.0;
    // Below two grid lines there is no step between them: that axis gets no grid and no labels.
    m_xLabelStep = m_xGridLines >= 2 ? m_xRange / (m_xGridLines - 1) : 0.0;
    // Lines enclose one interval fewer than their number: 11 lines over a range of 100 are 10
    // apart.
    m_yLabelStep = m_yGridLines >= 2 ? m_yRange / (m_yGridLines - 1) : 0.0;
    m_xUsedFormat = LabelFormat::checked(m_xLabelFormat, "AggGraphControl x labels");
    m_yUsedFormat = LabelFormat::checked(m_yLabelFormat, "AggGraphControl y labels");
}

void AggGraphControl::drawGrids(wxAgg2& canvas)
{
    usePen(canvas, GridGreen, 0.5);
    if (m_xGridLines >= 2)
        for (int i = 0; i < m_xGridLines; ++i)
        {
            // Each line is rounded from its own exact position, so rounding errors do not add up
            // across the grid. The line runs one margin below the baseline and so forms a tick at
            // its label.
            const double x = nearest(m_plotLeft + i * m_xLabelStep * m_xScale) + 0.5;
            canvas.drawLine(x, m_margin, x, 2 * m_margin + m_plotHeight);
        }
    if (m_yGridLines >= 2)
        for (int j = 0; j < m_yGridLines; ++j)
        {
            const double y = nearest(m_plotBottom - j * m_yLabelStep * m_yScale) + 0.5;
            canvas.drawLine(m_plotLeft - m_margin, y, m_plotLeft + m_plotWidth, y);
        }
}

void AggGraphControl::drawLabels(wxAgg2& canvas)
{
    // Without the font the grid stays unlabelled, but the rest of the plot is still drawn.
    if (!canvas.loadTTFont(DirHelper::GetPath(DH_FONTS, true) + "arial.ttf", m_fontSize, 0, 0))
        return;
    // drawGrids left a thin green pen and a transparent brush on this canvas, so both are set anew
    // for the text.
    canvas.setPen(wxAggPen(White, 1.0, SolidStyle));
    canvas.setBrush(White);
    if (m_xGridLines >= 2)
        for (int i = 0; i < m_xGridLines; ++i)
        {
            const wxString text = wxString::Format(m_xUsedFormat, m_xMin + i * m_xLabelStep);
            const double w = wxAgg2::getTextWidth(text, m_fontSize);
            // The text starts a quarter of its measured width left of its grid line, for instance
            // 8 pixels for a width of 32.
            canvas.drawTTFText(m_plotLeft + m_xScale * i * m_xLabelStep - 0.25 * w,
                               m_plotBottom + m_margin + m_fontSize, text);
        }
    if (m_yGridLines >= 2)
        for (int j = 0; j < m_yGridLines; ++j)
        {
            const wxString text = wxString::Format(m_yUsedFormat, m_yMin + j * m_yLabelStep);
            const wxRealRect box = canvas.getTTFTextBound(text, 0, 0);
            // Right-aligns the text at m_labelWidth, so numbers of different length end at the
            // same x: a text 20 pixels wide in a column of 35 starts at 15.
            canvas.drawTTFText(m_labelWidth - box.width,
                               m_plotBottom - m_yScale * j * m_yLabelStep - 0.5 * box.height + m_fontSize,
                               text);
        }
}

void AggGraphControl::drawLines(wxAgg2& canvas)
{
    if (m_points.empty())
        return;
    usePen(canvas, White, 1.0);
    auto screen = [this](const Point& p) {
        return transformFromWorldToScreen(p.x - m_xMin, p.y - m_yMin, true);
    };
    for (size_t i = 1; i < m_points.size(); ++i)
        canvas.drawLine(screen(m_points[i - 1]), screen(m_points[i]));
    const wxRealPoint first = screen(m_points.front());
    const wxRealPoint last = screen(m_points.back());
    // Extends the curve flat to the edge of the axis, as interpolate reads it beyond its ends. A
    // first point left of the axis minimum gets no such line, and the right end is handled alike.
    if (m_xMin <= m_points.front().x)
        canvas.drawLine(transformFromWorldToScreen(0, m_points.front().y - m_yMin, true), first);
    if (m_xMax >= m_points.back().x)
        canvas.drawLine(last, transformFromWorldToScreen(m_xMax - m_xMin, m_points.back().y - m_yMin, true));
}

void AggGraphControl::drawPoints(wxAgg2& canvas)
{
    canvas.setTransparentPen();
    canvas.setBrush(PointRed);
    for (const Point& p : m_points)
    {
        // Takes the unsnapped position because the corner is rounded below. A snapped one would be
        // rounded twice and move the square: 90 - 4 gives 86, but 90.5 - 4 gives 87.
        const wxRealPoint s = transformFromWorldToScreen(p.x - m_xMin, p.y - m_yMin, false);
        canvas.drawRectangle(nearest(s.x - m_pointSize / 2) + 0.5, nearest(s.y - m_pointSize / 2) + 0.5,
                             m_pointSize, m_pointSize);
    }
    // A ring outside the selection frame: a point whose label would read as another value stays visible
    // as such while selected.
    usePen(canvas, MarkedCyan, 1.5);
    // A pass of its own after all squares, so that no neighbour's square covers a ring. The change
    // of pen has also removed the red brush, which would otherwise fill it.
    for (const Point& p : m_points)
    {
        if (!p.marked)
            continue;
        const wxRealPoint s = transformFromWorldToScreen(p.x - m_xMin, p.y - m_yMin, false);
        canvas.drawCircle(nearest(s.x) + 0.5, nearest(s.y) + 0.5, m_pointSize + 4);
    }
}

void AggGraphControl::drawSelected(wxAgg2& canvas)
{
    usePen(canvas, MarkerYellow, 2.0);
    for (const Point& p : m_points)
    {
        if (!p.selected)
            continue;
        const wxRealPoint s = transformFromWorldToScreen(p.x - m_xMin, p.y - m_yMin, false);
        canvas.drawRectangle(nearest(s.x - 6) + 0.5, nearest(s.y - 6) + 0.5, m_pointSize + 4,
                             m_pointSize + 4);
    }
}

// The argument is one of the two canvas members and is replaced when it is empty or of another
// size. Either way the result is opaque black, and the reference holds until the member is
// replaced.
wxAgg2& AggGraphControl::reusedCanvas(std::unique_ptr<wxAgg2>& canvas)
{
    // A canvas of the control's size is cleared and drawn again: no fresh pixels for every paint.
    if (canvas && canvas->GetWidth() == static_cast<unsigned>(m_width) &&
        canvas->GetHeight() == static_cast<unsigned>(m_height))
        canvas->clear(Black);
    else
        canvas = std::make_unique<wxAgg2>(m_width, m_height, Black);
    return *canvas;
}

void AggGraphControl::rebuildCaches()
{
    if (m_layoutDirty)
    {
        // Both caches go first, so that a control too small to draw shows no plot of its former
        // size. The early return below leaves the dirty flags set, and the next paint tries again.
        m_plotBitmap.reset();
        m_gridImage.reset();
        updateSize();
        if (m_width < 1 || m_height < 1)
            return;
        wxAgg2& grid = reusedCanvas(m_gridCanvas);
        drawGrids(grid);
        drawLabels(grid);
        m_gridImage.reset(grid.renderToImage(false));
    }
    // The plot is drawn over the grid image, so new grid pixels always require a new plot, while
    // moved points reuse the grid as it is.
    if ((m_layoutDirty || m_pointsDirty || !m_plotBitmap) && m_gridImage)
    {
        wxAgg2& plot = reusedCanvas(m_plotCanvas);
        plot.drawImage(m_gridImage.get(), wxPoint(0, 0));
        drawLines(plot);
        drawPoints(plot);
        m_plotBitmap.reset(plot.renderToBitmap(false));
    }
    m_layoutDirty = false;
    m_pointsDirty = false;
}

void AggGraphControl::EnsureLayout()
{
    // Tests the layout flag alone, because only the layout changes the origin and scales that
    // conversions need. Moved points can wait for the paint.
    if (m_layoutDirty)
        rebuildCaches();
}

wxBitmap AggGraphControl::PaintFrame()
{
    const wxSize size = GetClientSize();
    // A bitmap without width or height cannot be drawn on, so a collapsed control still yields a
    // frame of one pixel.
    wxBitmap frame(std::max(1, size.x), std::max(1, size.y), 24);
    wxMemoryDC dc(frame);
    dc.SetBackground(*wxBLACK_BRUSH);
    dc.Clear();
    rebuildCaches();
    if (m_plotBitmap)
        dc.DrawBitmap(*m_plotBitmap, 0, 0, true);

    // The small layers are drawn fresh on every paint, each on a canvas of its own extent.
    for (const Point& p : m_points)
    {
        if (!p.selected)
            continue;
        const wxRealPoint s = transformFromWorldToScreen(p.x - m_xMin, p.y - m_yMin, false);
        // The frame is 12 pixels wide and starts half a pixel inside its rounded corner; with the
        // pen it spans -0.5 to 13.5 from there. The area covers -2 to 15, and a larger point or
        // pen would need a larger one.
        const wxRect area(int(nearest(s.x - 6)) - 2, int(nearest(s.y - 6)) - 2, 17, 17);
        overlay(dc, area, [&](wxAgg2& canvas, double ox, double oy) {
            usePen(canvas, MarkerYellow, 2.0);
            canvas.drawRectangle(nearest(s.x - 6) + 0.5 + ox, nearest(s.y - 6) + 0.5 + oy, m_pointSize + 4,
                                 m_pointSize + 4);
        });
    }
    if (m_showCrosshair)
    {
        const wxRealPoint c = transformFromWorldToScreen(m_crosshairX - m_xMin, m_crosshairY - m_yMin, false);
        const double hx = nearest(c.x) + 0.5;
        const double hy = nearest(c.y) + 0.5;
        // The rectangle is built from two corners, and wxRect orders them itself, so a crosshair
        // left of the plot still gives a valid area.
        if (m_showHorizontalHelpLine)
            overlay(dc, wxRect(wxPoint(int(m_plotLeft) - 1, int(hy) - 2), wxPoint(int(hx) + 1, int(hy) + 2)),
                    [&](wxAgg2& canvas, double ox, double oy) {
                        usePen(canvas, MarkerYellow, 1.0);
                        canvas.drawLine(m_plotLeft + ox, hy + oy, hx + ox, hy + oy);
                    });
        if (m_showVerticalHelpLine)
            overlay(dc,
                    wxRect(wxPoint(int(hx) - 2, int(hy) - 1), wxPoint(int(hx) + 2, int(m_plotBottom) + 1)),
                    [&](wxAgg2& canvas, double ox, double oy) {
                        usePen(canvas, MarkerYellow, 1.0);
                        canvas.drawLine(hx + ox, hy + oy, hx + ox, m_plotBottom + oy);
                    });
        const double left = nearest(c.x - m_crosshairHalfSize);
        const double top = nearest(c.y - m_crosshairHalfSize);
        const double side = 2 * m_crosshairHalfSize;
        overlay(dc, wxRect(int(left), int(top), int(side) + 1, int(side) + 1),
                [&](wxAgg2& canvas, double ox, double oy) {
                    usePen(canvas, CrosshairYellow, 2.0);
                    canvas.drawLine(left + ox, top + oy, left + side + ox, top + side + oy);
                    canvas.drawLine(left + side + ox, top + oy, left + ox, top + side + oy);
                });
    }
    if (m_showValueLine)
    {
        // The line ends at the right edge of the plot: with width 400, margin 5 and label 35, x2
        // is 377.5, the same edge that updateSize leaves.
        const double y = nearest(transformFromWorldToScreen(0, m_valueLineY - m_yMin, false).y) + 0.5;
        const double x1 = m_plotLeft - m_margin;
        const double x2 = m_width - m_margin - 0.5 * m_labelWidth;
        overlay(dc, wxRect(wxPoint(int(x1) - 1, int(y) - 2), wxPoint(int(x2) + 1, int(y) + 2)),
                [&](wxAgg2& canvas, double ox, double oy) {
                    usePen(canvas, PointRed, 2.0);
                    canvas.drawLine(x1 + ox, y + oy, x2 + ox, y + oy);
                });
    }
    // The bitmap must be released from the DC before it is handed out, since a bitmap still
    // selected there may not be used elsewhere.
    dc.SelectObject(wxNullBitmap);
    ++m_paintCount;
    return frame;
}

void AggGraphControl::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    const wxBitmap frame = PaintFrame();
    dc.DrawBitmap(frame, 0, 0, false);
}

void AggGraphControl::OnSize(wxSizeEvent& event)
{
    // Only marks the layout, so several size events before a paint cost one layout. Skip passes
    // the event on to the base class.
    m_layoutDirty = true;
    requestRepaint();
    event.Skip();
}

void AggGraphControl::onSetFocus(wxFocusEvent&)
{
    m_hasFocus = true;
    requestRepaint();
}

void AggGraphControl::onKillFocus(wxFocusEvent&)
{
    m_hasFocus = false;
    requestRepaint();
}

// ---- mouse ----

void AggGraphControl::OnMouse(wxMouseEvent& event)
{
    if (m_dragging)
    {
        if (event.Dragging() || event.Moving())
            doMouseMove(event);
        else if (event.LeftUp())
            doMouseLeftUp();
        else if (event.Leaving())
        {
            // The mouse is not captured, so a release outside the window would not arrive here.
            // Leaving therefore counts as dropping the points where they are.
            if (m_handler)
                m_handler->onPointDropped();
            endDrag();
        }
        return;
    }
    // The second press of a quick pair arrives as a double click instead of a button down, so both
    // have to start a selection.
    if (event.LeftDown() || event.LeftDClick())
        doMouseLeftDown(event);
    else if (event.LeftUp())
        doMouseLeftUp();
}

// Intersects the mouse's pixel with a box of 10 by 10 around each point. For a point at 90 the box
// spans 85.5 to 95.5, so mouse columns 85 to 95 hit it. Where boxes overlap the lowest index wins;
// -1 means no hit.
int AggGraphControl::getPointIdxUnderMouse(const wxPoint& position) const
{
    for (size_t i = 0; i < m_points.size(); ++i)
    {
        const wxRealPoint s =
            transformFromWorldToScreen(m_points[i].x - m_xMin, m_points[i].y - m_yMin, false);
        const double left = std::max(nearest(s.x - 5) + 0.5, double(position.x));
        const double right = std::min(nearest(s.x - 5) + 0.5 + 10, position.x + 1.0);
        const double top = std::max(nearest(s.y - 5) + 0.5, double(position.y));
        const double bottom = std::min(nearest(s.y - 5) + 0.5 + 10, position.y + 1.0);
        if (bottom - top > 0 && right - left >= 0.001)
            return static_cast<int>(i);
    }
    return -1;
}

void AggGraphControl::doMouseLeftDown(const wxMouseEvent& event)
{
    // A resize since the last paint would leave old scales, and the hit test would look for the
    // points in the wrong places.
    EnsureLayout();
    const int hit = getPointIdxUnderMouse(event.GetPosition());
    if (hit < 0)
        doMouseLeftDownOnEmptyArea();
    else
        doMouseLeftDownOnPoint(hit, event.ShiftDown(), event.GetPosition());
    requestRepaint();
}

void AggGraphControl::doMouseLeftDownOnEmptyArea()
{
    SetFocus();
    SetCursor(wxCursor(wxCURSOR_ARROW));
    for (Point& p : m_points)
        p.selected = false;
    // The receiver is not told yet: with no drag running, the following release reports the empty
    // area.
    m_selectionStartIdx = -1;
    m_dragging = false;
}

void AggGraphControl::doMouseLeftDownOnPoint(int index, bool shift, const wxPoint& position)
{
    // Shift selects the range between the start and this point, in either direction: start 5 and a
    // click on 2 select 2 to 5. The start stays, so another shift-click spans from the same point.
    if (shift && m_selectionStartIdx >= 0)
    {
        for (Point& p : m_points)
            p.selected = false;
        const int from = std::min(m_selectionStartIdx, index);
        const int to = std::max(m_selectionStartIdx, index);
        for (int i = from; i <= to; ++i)
            m_points[i].selected = true;
        if (m_handler)
            m_handler->onPointsSelected(index);
    }
    else if (!m_points[index].selected)
    {
        // Every index is reported as deselected, selected before or not, and only then is the new
        // point reported. A point already selected skips this branch, so a group can be dragged by
        // any of its members.
        for (size_t i = 0; i < m_points.size(); ++i)
        {
            m_points[i].selected = false;
            if (m_handler)
                m_handler->onPointDeselected(static_cast<int>(i));
        }
        m_points[index].selected = true;
        m_selectionStartIdx = index;
        if (m_handler)
            m_handler->onPointSelected(index);
    }
    SetCursor(wxCursor(wxCURSOR_HAND));
    m_dragging = true;
    // The first accepted move measures its distance from here. A press without movement still ends
    // in onPointDropped.
    m_lastMousePos = position;
}

void AggGraphControl::doMouseLeftUp()
{
    if (m_dragging)
    {
        if (m_handler)
            m_handler->onPointDropped();
        endDrag();
    }
    else if (m_handler)
        m_handler->onEmptyAreaSelected();
}

void AggGraphControl::endDrag()
{
    SetCursor(wxCursor(wxCURSOR_ARROW));
    m_dragging = false;
}

namespace {
double snapAndClamp(double value, double step, double lo, double hi)
{
    const double s = step > 0 ? step * std::floor(value / step + 0.5) : value;
    if (s > hi)
        return hi;
    if (s < lo)
        return lo;
    return s;
}
} // namespace

void AggGraphControl::doMouseMove(const wxMouseEvent& event)
{
    const long stamp = event.GetTimestamp();
    // Moves within 100 milliseconds of the last accepted one are dropped. m_lastMousePos stays as
    // it was, so the next accepted move covers the whole distance since then.
    if (stamp - m_lastMoveTime <= 100)
        return;
    m_lastMoveTime = stamp;
    const wxPoint mouse = event.GetPosition();
    for (Point& p : m_points)
    {
        if (!p.selected)
            continue;
        // A step of 0 (an axis without resolution) leaves that coordinate where it is.
        const double x = m_xStep > 0 ? snapAndClamp(p.x + (mouse.x - m_lastMousePos.x) / m_xScale, m_xStep,
                                                    m_xLimitMin, m_xLimitMax)
                                     : p.x;
        // The difference is reversed against x because screen y grows downwards: 10 pixels up at 5
        // pixels per unit add 2.
        const double y = m_yStep > 0 ? snapAndClamp(p.y + (m_lastMousePos.y - mouse.y) / m_yScale, m_yStep,
                                                    m_yLimitMin, m_yLimitMax)
                                     : p.y;
        p.x = x;
        p.y = y;
        if (m_handler)
        {
            // The point is already stored when the receiver gets this copy, so it may read or set
            // the graph's points. It must not add any, because that could move the vector under
            // the running loop.
            Point moved;
            moved.index = static_cast<int>(&p - m_points.data());
            moved.x = x;
            moved.y = y;
            moved.selected = false;
            m_handler->onPointMoved(moved);
        }
    }
    m_lastMousePos = mouse;
    m_pointsDirty = true;
    requestRepaint();
}
