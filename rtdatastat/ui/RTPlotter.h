// RTPlotter: the small plot engine of the statistics' distribution window and the trigger-log graph. It
// paints axes, curves, histograms, a selection band and a value box into an off-screen canvas of its
// viewport size and copies the picture onto a device context. Members are public: the trigger-log
// plotter derived from it writes them.
#pragma once

#include "common/Containers.h"
#include "common/Geometry.h"

#include <wx/colour.h>
#include <wx/gdicmn.h>
#include <wx/string.h>

#include <vector>

class wxAgg2;
class wxDC;
class wxWindow;

/// One plotted curve.
class Curve
{
public:
    std::vector<double> m_x, m_y;
    double m_xMin = 0, m_xMax = 0, m_yMin = 0, m_yMax = 0;
    double m_lineWidth = 1.0;
    wxString m_name, m_label;
    bool m_filled = false;
    wxColour m_colour{0, 0, 0, 255};
    wxColour m_fillColour{255, 0, 0, 128};
    unsigned count() const { return static_cast<unsigned>(m_x.size()); }
};

class RTPlotter
{
public:
    RTPlotter(wxDC* dc, wxWindow* window);
    ~RTPlotter();
    RTPlotter(const RTPlotter&) = delete;
    RTPlotter& operator=(const RTPlotter&) = delete;

    void SetViewPortSize(unsigned width, unsigned height);
    void SetViewPortPosition(unsigned x, unsigned y);
    void SetViewPortLimits(float xMin, float xMax, float yMin, float yMax);
    /// A count below 1 becomes 1.
    void SetAxisDivision(int y, int x);
    void SetAxisLabels(const wxString& x, const wxString& y);
    void SetAxisUnits(const wxString& x, const wxString& y);
    void SetPlotTitle(const wxString& title) { m_title = title; }
    void SetExtraText(const wxString& text) { m_extraText = text; }
    /// The band between two x values in any order; -1, -1 removes it.
    void SetSelection(double a, double b);
    void SetMousePos(wxPoint position);

    void GetRectSize();
    /// A new transparent canvas of the viewport size; a negative size is a twentieth of the height.
    void CreateCanvas(double fontSize);
    void DeleteCanvas();
    void DrawAxes();
    void Render();
    void RenderToMemoryDC(wxDC* dc);
    void DrawText(const wxString& text, unsigned x, unsigned y, double size);
    /// Window pixel to plotted values; false outside the plot area or before anything was drawn.
    bool GetXYValue(unsigned px, unsigned py, double& x, double& y);
    /// Plotted values to canvas pixels; false outside the limits or for a plot that is not Cartesian.
    bool GetXYPos(double x, double y, double& px, double& py);

    void AddCurve(const Curve& curve) { m_curves.push_back(curve); }
    void AddCurve(unsigned count, const double* x, const double* y, wxColour colour, const wxString& label,
                  bool filled, wxColour fill);
    void AddCurve(const RealPointArray& points, wxColour colour, const wxString& label, bool filled,
                  wxColour fill);
    void ClearCurves() { m_curves.clear(); }
    void DrawCurves(bool newCanvas, bool fit);
    /// Counts the values into equal bins over [min, max] (a value less than a bin width outside counts in
    /// the end bin) and draws the bars; nothing without values, bins or a range.
    void DrawHistogram(const DoubleArray& values, double min, double max, unsigned bins, bool normalise,
                       bool unitScale);
    void DrawHistogram(unsigned count, const double* values, double min, double max, unsigned bins,
                       bool normalise, bool unitScale);
    /// The bin counts DrawHistogram draws.
    static std::vector<unsigned> Bin(unsigned count, const double* values, double min, double max,
                                     unsigned bins);
    void DrawSelection();
    /// The value box's text for the pointer; empty when none is shown.
    wxString ValueText();
    void RenderValues();
    void DrawCursor(double x, const wxColour& colour);

    wxDC* m_dc;
    wxWindow* m_window;
    unsigned m_vpWidth = 0, m_vpHeight = 0;
    unsigned m_vpX = 0, m_vpY = 0;
    float m_xMin = 0, m_yMin = 0, m_xMax = 0, m_yMax = 0;
    std::vector<Curve> m_curves;
    int m_yDivisions = 8;
    int m_xDivisions = 10;
    bool m_showXLabels = true;
    bool m_showYLabels = true;
    double m_zeroEpsilon = 0.00001;
    wxColour m_fgColour{0, 0, 0, 255};
    wxColour m_barColour{255, 255, 255, 255};
    wxColour m_bgColour{255, 255, 255, 255};
    wxColour m_selectionColour{217, 228, 241, 128};
    wxColour m_gridColour{200, 200, 200, 255};
    wxRealRect m_plotRect{-1, -1, 0, 0};
    float m_fontSize = 0;
    double m_lineWidth = 1.0;
    wxAgg2* m_canvas = nullptr;
    bool m_showValues = true;
    int m_mouseX = -1, m_mouseY = -1;
    wxString m_xLabel, m_yLabel, m_title, m_xUnit, m_yUnit;
    int m_plotKind = 0;
    double m_cameraX = 0, m_cameraY = 0, m_cameraZ = 0;
    wxString m_xFormat = "%.3g", m_yFormat = "%.3g";
    wxString m_extraText;
    double m_selStart = -1, m_selEnd = -1;

private:
    wxString tick(const wxString& format, double value) const;
    void renderTo(wxDC& dc, unsigned x, unsigned y);
};
