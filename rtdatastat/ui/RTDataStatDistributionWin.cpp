/*
 * Keeps a set of named, coloured curves and one array of histogram values, and paints them
 * together when the frame is repainted. The calls that hand in data only store it; DrawGraphs then
 * asks for a repaint, which reaches PaintOn through OnPaint. One flag chooses between the plot and
 * a "No data" text. The caller also sets m_xMin and m_xMax, the horizontal range of both bars and
 * curves.
 */
#include "rtdatastat/ui/RTDataStatDistributionWin.h"

#include "common/ui/ProgramIcon.h"

#include <wx/artprov.h>
#include <wx/dcbuffer.h>
#include <wx/iconbndl.h>

RTDataStatDistributionWin::RTDataStatDistributionWin(wxWindow* parent, const wxPoint& pos, const wxSize& size)
    : wxFrame(parent, wxID_ANY, "Real-time data - Histogram & distributions", pos, size,
              wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER | wxFRAME_FLOAT_ON_PARENT),
      m_plotter(nullptr, this)
{
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    SetBackgroundColour(*wxBLACK);
    setProgramIcon(this);
    Bind(wxEVT_PAINT, &RTDataStatDistributionWin::OnPaint, this);
    Bind(wxEVT_CLOSE_WINDOW, &RTDataStatDistributionWin::OnClose, this);
    Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        Refresh(false);
        event.Skip();
    });
}

void RTDataStatDistributionWin::AddCurve(const RealPointArray& points, const wxString& name, wxColour colour)
{
    // The three lists run in parallel: PaintOn reads curve, colour and name by one index, so they
    // must grow and shrink together.
    m_curves.push_back(points);
    m_names.Add(name);
    m_colours.push_back(colour);
    m_hasData = true;
}

void RTDataStatDistributionWin::ClearCurves()
{
    m_curves.clear();
    m_names.clear();
    m_colours.clear();
    Refresh(false);
}

void RTDataStatDistributionWin::SetHistogram(double min, double max, const DoubleArray& values)
{
    m_histMin = min;
    m_histMax = max;
    m_values = values;
    m_hasData = true;
}

void RTDataStatDistributionWin::DrawGraphs()
{
    Refresh(false);
}

void RTDataStatDistributionWin::DrawEmpty()
{
    // Only the flag drops; the stored curves and values stay until they are cleared or replaced.
    m_hasData = false;
    Refresh();
}

void RTDataStatDistributionWin::PaintOn(wxDC& dc, const wxSize& size)
{
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    const int height = std::max(0, size.GetHeight() - 20);
    if (!m_hasData)
    {
        dc.SetFont(wxFont(24, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_BOLD));
        dc.SetTextForeground(wxColour(160, 160, 160));
        const wxSize t = dc.GetTextExtent("No data");
        dc.DrawText("No data", (size.GetWidth() - t.GetWidth()) / 2, (height - t.GetHeight()) / 2);
        return;
    }
    m_plotter.m_dc = &dc;
    m_plotter.SetViewPortSize(size.GetWidth(), height);
    m_plotter.CreateCanvas(-1);
    m_plotter.GetRectSize();
    m_plotter.m_barColour = wxColour(102, 153, 204, 208);
    // The plotter outlives the paint, so its curves are dropped before the stored ones are added
    // again.
    m_plotter.ClearCurves();
    m_plotter.SetViewPortLimits(m_xMin, m_xMax, 0, 1);
    if (!m_values.empty())
        m_plotter.DrawHistogram(m_values, m_xMin, m_xMax, 15, true, true);
    for (size_t i = 0; i < m_curves.size(); ++i)
        m_plotter.AddCurve(m_curves[i], m_colours[i], m_names[i], false, wxNullColour);
    m_plotter.DrawCurves(false, false);
    // The device context belongs to the caller, so no pointer to it is kept after the paint.
    m_plotter.m_dc = nullptr;
}

void RTDataStatDistributionWin::OnPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    PaintOn(dc, GetSize());
}

void RTDataStatDistributionWin::OnClose(wxCloseEvent&)
{
    // Without Skip or Destroy the frame lives on with its data and can be shown again.
    Hide();
}
