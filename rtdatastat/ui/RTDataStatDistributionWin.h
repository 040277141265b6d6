// RTDataStatDistributionWin: a cell's values as a histogram with fitted distribution curves, in a small
// window of its own that closing only hides.
#pragma once

#include "common/Containers.h"
#include "rtdatastat/ui/RTPlotter.h"

#include <wx/frame.h>

#include <vector>

class RTDataStatDistributionWin : public wxFrame
{
public:
    RTDataStatDistributionWin(wxWindow* parent, const wxPoint& pos, const wxSize& size);

    void AddCurve(const RealPointArray& points, const wxString& name, wxColour colour);
    void ClearCurves();
    void SetHistogram(double min, double max, const DoubleArray& values);
    void DrawGraphs();
    void DrawEmpty();
    /// Paints what the window shows into the device context (the window's own paint uses it).
    void PaintOn(wxDC& dc, const wxSize& size);
    bool HasData() const { return m_hasData; }
    size_t CurveCount() const { return m_curves.size(); }

    double m_xMin = 0;
    double m_xMax = 0;

private:
    void OnPaint(wxPaintEvent& event);
    void OnClose(wxCloseEvent& event);

    bool m_hasData = false;
    std::vector<wxColour> m_colours;
    std::vector<RealPointArray> m_curves;
    wxArrayString m_names;
    double m_histMin = 0, m_histMax = 0;
    DoubleArray m_values;
    RTPlotter m_plotter;
};
