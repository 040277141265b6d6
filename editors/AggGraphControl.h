// The editable point graph of the curve editor and of the interpolation widget: points joined by straight
// lines over a grid with axis labels, a selection, a realtime crosshair with help lines and a value line.
// The user selects and drags points with the left button; every step goes to the receiver, which decides
// what it means for the data. Grid and labels are cached in one bitmap, lines and points in a second, so
// a crosshair move repaints only the small layers.
#pragma once

#include "common/Containers.h"

#include <wx/bitmap.h>
#include <wx/control.h>
#include <wx/image.h>

#include <memory>
#include <vector>

class RefreshRateLimiter;
class wxAgg2;

namespace agg_graph_control {

struct Point
{
    int index = 0;
    double x = 0;
    double y = 0;
    bool selected = false;
    /// The point holds a value its axis format cannot show; it is drawn ringed.
    bool marked = false;
};

/// The receiver of the graph's selection and drag steps; the graph never deletes it.
class EventHandler
{
public:
    virtual void onEmptyAreaSelected() = 0;
    virtual void onPointSelected(int index) = 0;
    virtual void onPointsSelected(int index) = 0;
    virtual void onPointDeselected(int index) = 0;
    virtual void onPointMoved(const Point& point) = 0;
    virtual void onPointDropped() = 0;

protected:
    ~EventHandler() = default;
};

} // namespace agg_graph_control

class AggGraphControl : public wxControl
{
public:
    /// A null receiver gets no callbacks; selection, dragging and painting work all the same.
    AggGraphControl(wxWindow* parent, agg_graph_control::EventHandler* handler);
    ~AggGraphControl() override;

    bool AcceptsFocus() const override { return false; }

    void addPoint(double x, double y);
    /// Copies x and y of the first entries onto the points; extra entries are ignored.
    void updatePoints(const RealPointArray& points);
    void updatePoints(const std::vector<wxRealPoint>& points);
    void setPoint(unsigned int index, const wxRealPoint& position);
    /// Rings the point (or takes the ring away): its value is more than its axis format shows.
    void markPoint(unsigned int index, bool marked);
    bool isPointMarked(unsigned int index) const { return index < m_points.size() && m_points[index].marked; }
    void selectPoint(unsigned int index);
    void deselectPoint(unsigned int index);
    void setSelectionStartIdx(unsigned int index);
    int getSelectionStartIdx() const { return m_selectionStartIdx; }
    /// The curve's y at x: flat beyond the ends, linear between neighbours, the y minimum without points.
    double interpolate(double x) const;
    void GaugeRefresh();
    void leaveWindow() { GaugeRefresh(); }

    wxRealPoint transformFromWorldToScreen(double dx, double dy, bool snap) const;
    wxRealPoint transformFromWorldToScreen(const wxRealPoint& offset, bool snap) const;
    wxRealPoint transformFromScreenToWorld(int sx, int sy) const;
    wxRealPoint transformFromScreenToWorld(const wxPoint& position) const;
    void onMoveFinished() {}
    void finishMovingPoint(int, int);

    /// The whole frame as a paint draws it, at the control's size (also what OnPaint shows).
    wxBitmap PaintFrame();
    /// Paints counted since construction; tests wait on it.
    unsigned GetPaintCount() const { return m_paintCount; }
    int GetFontSize() const { return m_fontSize; }
    double GetXScale() const { return m_xScale; }
    double GetYScale() const { return m_yScale; }
    /// The next paint lays out and renders grid, labels, lines and points anew.
    void RequestFullRedraw() { m_layoutDirty = true; }
    /// Runs the layout now when it is due (a paint does it otherwise).
    void EnsureLayout();

    // Settings written by the host after construction; ranges, grid counts and formats take effect at
    // the next layout (a new point or a resize).
    std::vector<agg_graph_control::Point> m_points;
    double m_xMin = 0, m_xMax = 100;
    double m_xGridLines = 11;
    double m_yMin = 0, m_yMax = 100;
    double m_yGridLines = 11;
    wxString m_xLabelFormat = "%.0f";
    wxString m_yLabelFormat = "%.0f";
    double m_xLimitMin = 0, m_xLimitMax = 100;
    double m_yLimitMin = 0, m_yLimitMax = 100;
    double m_xStep = 1, m_yStep = 1;
    bool m_showCrosshair = false;
    double m_crosshairX = 0, m_crosshairY = 0;
    bool m_showHorizontalHelpLine = false;
    bool m_showVerticalHelpLine = false;
    bool m_showValueLine = false;
    double m_valueLineY = 0;

private:
    void OnSize(wxSizeEvent& event);
    void OnPaint(wxPaintEvent& event);
    void OnMouse(wxMouseEvent& event);
    void onKeyDown(wxKeyEvent& event) {}
    void onSetFocus(wxFocusEvent& event);
    void onKillFocus(wxFocusEvent& event);

    void updateSize();
    void drawGrids(wxAgg2& canvas);
    void drawLabels(wxAgg2& canvas);
    void drawLines(wxAgg2& canvas);
    void drawPoints(wxAgg2& canvas);
    void drawSelected(wxAgg2& canvas);
    void drawCrosshairs(wxAgg2& canvas);
    void showLine(wxAgg2& canvas);
    void rebuildCaches();
    wxAgg2& reusedCanvas(std::unique_ptr<wxAgg2>& canvas);

    void doMouseLeftDown(const wxMouseEvent& event);
    int getPointIdxUnderMouse(const wxPoint& position) const;
    void doMouseLeftDownOnPoint(int index, bool shift, const wxPoint& position);
    void doMouseLeftDownOnEmptyArea();
    void doMouseLeftUp();
    void doMouseMove(const wxMouseEvent& event);
    void endDrag();
    void requestRepaint();

    agg_graph_control::EventHandler* m_handler;
    int m_selectionStartIdx = -1;
    bool m_dragging = false;
    wxPoint m_lastMousePos{0, 0};
    long m_lastMoveTime = 0;
    bool m_hasFocus = false;
    bool m_layoutDirty = true;
    bool m_pointsDirty = false;
    /// Grid and labels as plain pixels: copying them under the plot costs no conversion through the toolkit.
    std::unique_ptr<wxImage> m_gridImage;
    std::unique_ptr<wxBitmap> m_plotBitmap;
    /// The canvases the two caches are drawn on, kept while the size holds.
    std::unique_ptr<wxAgg2> m_gridCanvas;
    std::unique_ptr<wxAgg2> m_plotCanvas;
    std::unique_ptr<RefreshRateLimiter> m_refreshLimiter;
    int m_width = 0, m_height = 0;
    double m_labelWidth = 0, m_labelHeight = 0;
    int m_fontSize = 10;
    double m_pointSize = 8;
    double m_margin = 5;
    double m_crosshairHalfSize = 5;
    double m_plotLeft = 0, m_plotBottom = 0, m_plotWidth = 0, m_plotHeight = 0;
    double m_xRange = 100, m_yRange = 100;
    double m_xScale = 1, m_yScale = 1;
    double m_xLabelStep = 0, m_yLabelStep = 0;
    wxString m_xUsedFormat = "%.0f", m_yUsedFormat = "%.0f";
    unsigned m_paintCount = 0;

    wxDECLARE_EVENT_TABLE();
};
