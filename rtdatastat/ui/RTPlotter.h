// RTPlotter: the small plot engine of the statistics' distribution window and the trigger-log graph. It
// paints axes, curves, histograms, a selection band and a value box into an off-screen canvas of its
// viewport size and copies the picture onto a device context. Members are public: the trigger-log
// plotter derived from it writes them.
#pragma once

#include "common/Containers.h"
#include "common/Geometry.h"
#include "common/QuorMatrix.h"

#include <wx/colour.h>
#include <wx/gdicmn.h>
#include <wx/string.h>

#include <wx/hashmap.h>

#include <memory>
#include <unordered_map>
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

/// A 3D surface in perspective from a camera looking at the origin: a function z = f(x, y) on a regular
/// grid or a table over its axes, as filled cells from red to yellow with height.
class SurfaceRenderer
{
public:
    SurfaceRenderer(double ex, double ey, double ez, int left, int top, int width, int height);
    void SetLimits(double xMin, double yMin, double xMax, double yMax);
    void SetFunction(double (*f)(double, double)) { m_function = f; }
    void SetDensity(double step) { m_density = step; }
    void calcTransfCoeff(double ex, double ey, double ez, int left, int top, int width, int height);
    wxRealPoint projectPoint(double x, double y, double z) const;
    /// Cells drawn by the last render.
    unsigned RenderSurface(wxAgg2* canvas);
    unsigned Render3DTable(wxAgg2* canvas, QuorMatrix<double>& table, const wxArrayInt& rowAxis,
                           const wxArrayInt& colAxis, double low, double high);
    static wxColour Ramp(unsigned index);

    double m_xMin = 0, m_yMin = 0, m_xMax = 0, m_yMax = 0;
    wxColour m_edgeColour{0, 0, 0, 255};
    double m_density = 0.5;
    double m_screenDistance = 0.5;
    double m_sinTheta = 0, m_cosTheta = 1, m_sinPhi = 0, m_cosPhi = 1, m_rho = 0;
    double m_xScale = 72 / 0.0257, m_xCentre = 0, m_yScale = -72 / 0.0257, m_yCentre = 0;
    double (*m_function)(double, double) = nullptr;
};

/// Functions of one value by name, shared by every plotter (AddFunction fills it, AddCurve samples it).
using FunctionA = std::unordered_map<wxString, double (*)(double), wxStringHash, wxStringEqual>;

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

    /// Registers the function under the name in the table every plotter shares, replacing one of that name.
    static void AddFunction(const wxString& name, double (*function)(double));
    void AddCurve(const Curve& curve) { m_curves.push_back(curve); }
    /// Samples the named function over [from, to] one point per pixel column of the plot area (nothing for
    /// an unknown name or an area under 2 pixels wide) and sets the limits to the curve.
    void AddCurve(const wxString& function, double from, double to, wxColour colour, const wxString& label,
                  bool filled, wxColour fill);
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

    /// A pie with a 3D side and a legend; nothing with fewer colours than values or a sum that is not
    /// positive.
    void DrawPiechart(const DoubleArray& values, const std::vector<wxColour>& colours,
                      const wxArrayString& labels);
    /// The legend lines DrawPiechart writes: each label (or "Data n") with value and share.
    static wxArrayString PieLegend(const DoubleArray& values, const wxArrayString& labels);
    /// Radius as a function of the angle in radians over [from, to]; nothing with fewer than 2 samples.
    void DrawPolarPlot(double (*radius)(double), double from, double to, unsigned samples);
    /// Adds the curve (x(t), y(t)) and fits the limits to it; draws nothing.
    void DrawParametricPlot(double (*fx)(double), double (*fy)(double), double from, double to,
                            unsigned samples, wxColour colour, const wxString& label, bool filled,
                            wxColour fill);
    void Render3DFunc(double (*f)(double, double), double xMin, double xMax, double yMin, double yMax);
    void Render3DTable(QuorMatrix<double>& table, wxArrayInt& rowAxis, wxArrayInt& colAxis, double low,
                       double high);
    void SetCameraPos(double x, double y, double z);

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
    std::unique_ptr<wxAgg2> m_canvas;
    bool m_showValues = true;
    int m_mouseX = -1, m_mouseY = -1;
    wxString m_xLabel, m_yLabel, m_title, m_xUnit, m_yUnit;
    int m_plotKind = 0;
    double m_cameraX = 0, m_cameraY = 0, m_cameraZ = 0;
    wxString m_xFormat = "%.3g", m_yFormat = "%.3g";
    wxString m_extraText;
    double m_selStart = -1, m_selEnd = -1;
    static FunctionA m_functions;

private:
    wxString tick(const wxString& format, double value) const;
    void renderTo(wxDC& dc, unsigned x, unsigned y);
};
