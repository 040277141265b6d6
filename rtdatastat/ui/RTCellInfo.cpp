/*
 * Paints a summary card for one table cell and feeds the window with that cell's histogram and
 * curves. Three value sets are kept apart: the filtered cell values, the correction values and the
 * unfiltered values. The card prints the first or the second, depending on the ratio switch; the
 * curves compare the first with the third. The setters store a set and request a repaint, but
 * drawGraphs() has to be called by hand once both of its sets are in place.
 */
#include "rtdatastat/ui/RTCellInfo.h"

#include "rtdatastat/RTDataStatMath.h"
#include "rtdatastat/ui/RTDataStatDistributionWin.h"
#include "rtdatastat/ui/RTDataStatTable.h"

#include <wx/dcbuffer.h>
#include <wx/settings.h>

#include <algorithm>

RTCellInfo::RTCellInfo(wxWindow* parent, int id, wxPoint pos, wxSize size)
    : wxPanel(parent, id, pos, size, wxTAB_TRAVERSAL | wxNO_BORDER), m_width(size.GetWidth()),
      m_height(size.GetHeight())
{
    // OnPaint() uses wxAutoBufferedPaintDC, which requires this style.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    SetToolTip("Top-left: min. value in the cell\nTop-right: max. value in the cell\nCenter: mean\n"
               "Bottom-left: # of values (# of filtered out values)\nBottom-right: variance\n\n"
               "RIGHT CLICK: Display histogram");
    m_distribution = new RTDataStatDistributionWin(parent, wxDefaultPosition, wxSize(400, 400));
    Bind(wxEVT_PAINT, &RTCellInfo::OnPaint, this);
    Bind(wxEVT_RIGHT_DOWN, &RTCellInfo::OnRightClick, this);
}

void RTCellInfo::setCellInfo(int count, int dropped, int outliers, double min, double max, double mean,
                             double table, double spread)
{
    m_cell = Set{count, dropped, outliers, min, max, mean, table, spread};
    Refresh(true);
}

void RTCellInfo::setCellInfo(int count, int dropped, int outliers, double min, double max, double mean,
                             double spread)
{
    // Seven arguments select this overload and eight the one with a table value. The 0 stored for
    // the table value is not printed, since the ratio view shows the mean alone.
    m_corr = Set{count, dropped, outliers, min, max, mean, 0, spread};
    Refresh(true);
}

void RTCellInfo::setUnfilteredInfo(int count, double min, double max, double mean, double spread)
{
    m_raw = Set{count, 0, 0, min, max, mean, 0, spread};
    Refresh(true);
}

void RTCellInfo::setVECorrShown(bool shown)
{
    if (shown == m_veCorr)
        return;
    m_veCorr = shown;
    Refresh(false);
}

void RTCellInfo::setCellBgColor(wxColour colour)
{
    m_cellColour = colour;
    Refresh(true);
}

void RTCellInfo::setCellTextColor(wxColour colour)
{
    m_textColour = colour;
    Refresh(true);
}

void RTCellInfo::setHistogram(double min, double max, const DoubleArray& values)
{
    if (m_distribution)
        m_distribution->SetHistogram(min, max, values);
}

void RTCellInfo::drawGraphs()
{
    if (!m_distribution)
        return;
    // Both curves are computed over the union of the two ranges, so they can share one x axis.
    // Filtered values from 12 to 14 and unfiltered ones from 10 to 16 are both drawn from 10 to
    // 16.
    const double lo = std::min(m_cell.min, m_raw.min);
    const double hi = std::max(m_cell.max, m_raw.max);
    std::vector<double> filtered, unfiltered;
    const double p1 = RTDataStatMath::NormalDistribution(m_cell.mean, m_cell.spread, lo, hi, 300, filtered);
    const double p2 = RTDataStatMath::NormalDistribution(m_raw.mean, m_raw.spread, lo, hi, 300, unfiltered);
    m_distribution->ClearCurves();
    if (p1 == 0 && p2 == 0)
    {
        m_distribution->DrawEmpty();
        return;
    }
    // For a range of 10 to 16 the step is 0.02, so the first point lies at 10 and the 51st at 11.
    // The divisor has to match the 300 passed to NormalDistribution() above.
    const double step = (hi - lo) / 300;
    auto curve = [&](const std::vector<double>& d) {
        RealPointArray points;
        double x = lo;
        for (double y : d)
        {
            points.Add(wxRealPoint(x, y));
            x += step;
        }
        return points;
    };
    if (!filtered.empty())
        m_distribution->AddCurve(curve(filtered), "With filtering", wxColour(0, 102, 153));
    if (!unfiltered.empty())
        m_distribution->AddCurve(curve(unfiltered), "Without filtering", wxColour(255, 0, 0));
    m_distribution->m_xMin = lo;
    m_distribution->m_xMax = hi;
    m_distribution->DrawGraphs();
}

void RTCellInfo::showHistogramWindow()
{
    if (!m_distribution || (m_distribution->IsShown() && m_distribution->IsShownOnScreen()))
        return;
    m_distribution->Show(true);
}

void RTCellInfo::PaintOn(wxDC& dc)
{
    const int W = m_width, H = m_height;
    dc.SetBackground(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE)));
    dc.Clear();
    dc.SetPen(wxPen(wxColour(160, 160, 160), 1, wxPENSTYLE_SOLID));
    auto centred = [&](const wxString& text) {
        const wxSize t = dc.GetTextExtent(text);
        dc.DrawText(text, (W - t.GetWidth()) / 2, (H - t.GetHeight()) / 2);
    };
    // An empty cell wins over the fixed mark. Both early returns use the same tests in the same
    // order as cardTexts(), which is what guarantees nine texts for the indexes used further down.
    if (m_cell.count == 0)
    {
        dc.SetBrush(*wxWHITE_BRUSH);
        dc.DrawRectangle(0, 0, W, H);
        dc.SetFont(wxFont(48, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_BOLD));
        dc.SetTextForeground(wxColour(160, 160, 160));
        centred(strNA);
        return;
    }
    if (m_fixed)
    {
        dc.SetBrush(wxBrush(wxColour(0, 128, 0)));
        dc.DrawRectangle(0, 0, W, H);
        dc.SetFont(wxFont(36, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_BOLD));
        dc.SetTextForeground(m_textColour);
        centred("Fixed");
        return;
    }
    dc.SetBrush(wxBrush(m_cellColour));
    dc.DrawRectangle(0, 0, W, H);
    dc.SetTextForeground(m_textColour);
    wxFont value(12, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_BOLD);
    const wxFont label(8, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL);
    const std::vector<wxString> t = cardTexts();
    auto at = [&](const wxString& text, const wxFont& font, int x, int y) {
        dc.SetFont(font);
        dc.DrawText(text, x, y);
    };
    auto size = [&](const wxString& text, const wxFont& font) {
        dc.SetFont(font);
        return dc.GetTextExtent(text);
    };
    at(t[0], value, 5, 5);
    at(t[1], label, 5, 18);
    at(t[2], value, W - 5 - size(t[2], value).GetWidth(), 5);
    at(t[3], label, W - 24, 18);
    // The bottom texts are placed upwards from the lower edge by their measured height. With H at
    // 100 and a text 20 high, the value starts at y = 75 and its label 11 pixels above, at 64.
    const int ch = size(t[4], value).GetHeight();
    at(t[4], value, 5, H - 5 - ch);
    at(t[5], label, 5, H - 16 - ch);
    const wxSize st = size(t[6], value);
    at(t[6], value, W - 5 - st.GetWidth(), H - 5 - st.GetHeight());
    at(t[7], label, W - 24, H - 16 - st.GetHeight());
    // The one font object is enlarged for the centre text, so the corner values have to be drawn
    // before this.
    value.SetPointSize(32);
    dc.SetFont(value);
    centred(t[8]);
}

std::vector<wxString> RTCellInfo::cardTexts() const
{
    if (m_cell.count == 0)
        return {strNA};
    if (m_fixed)
        return {"Fixed"};
    const Set& s = m_veCorr ? m_corr : m_cell;
    // PaintOn() picks these texts by position, so a new entry or another order must be matched
    // there. The centre shows the mean with the table value behind it: a mean of 87.6 over a table
    // value of 85 reads "88 (85)", while the ratio view keeps two decimals.
    return {wxString::Format("%.2f", s.min),
            "min",
            wxString::Format("%.2f", s.max),
            "max",
            wxString::Format("%d (%d / %d)", s.count, s.dropped, s.outliers),
            "# (dropped / outliers)",
            wxString::Format("%.2f", s.spread),
            "var",
            m_veCorr ? wxString::Format("%.2f", m_corr.mean)
                     : wxString::Format("%.0f (%.0f)", m_cell.mean, m_cell.table)};
}

void RTCellInfo::OnPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    PaintOn(dc);
}

void RTCellInfo::OnRightClick(wxMouseEvent& event)
{
    // The unfiltered count decides, so a cell whose values were all filtered out still opens its
    // histogram. Without values the event is passed on to other handlers.
    if (m_raw.count != 0)
        showHistogramWindow();
    else
        event.Skip();
}
