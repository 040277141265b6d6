// RTCellInfo: the card of the statistics window's current cell - minimum, maximum, mean, counts and
// spread in its corners and centre, "N/A" for an empty cell, "Fixed" once written - with the cell's
// distribution window behind a right click.
#pragma once

#include "common/Containers.h"

#include <wx/panel.h>

#include <vector>

class RTDataStatDistributionWin;

class RTCellInfo : public wxPanel
{
public:
    RTCellInfo(wxWindow* parent, int id, wxPoint pos, wxSize size);

    /// The cell set: count, dropped, outliers, minimum, maximum, mean, table value, spread.
    void setCellInfo(int count, int dropped, int outliers, double min, double max, double mean, double table,
                     double spread);
    /// The correction set (VE ratio view).
    void setCellInfo(int count, int dropped, int outliers, double min, double max, double mean,
                     double spread);
    void setUnfilteredInfo(int count, double min, double max, double mean, double spread);
    void setVECorrShown(bool shown);
    void setCellBgColor(wxColour colour);
    void setCellTextColor(wxColour colour);
    void setHistogram(double min, double max, const DoubleArray& values);
    /// The normal curves of the filtered and the unfiltered values over their common range.
    void drawGraphs();
    void showHistogramWindow();
    /// The texts of the card in painting order: "N/A", "Fixed", or the minimum, maximum, counts, spread
    /// and centre with their labels.
    std::vector<wxString> cardTexts() const;
    /// The card as painted, into any device context.
    void PaintOn(wxDC& dc);
    RTDataStatDistributionWin* distributionWindow() const { return m_distribution; }

    bool m_fixed = false;

private:
    struct Set
    {
        int count = 0, dropped = 0, outliers = 0;
        double min = 0, max = 0, mean = 0, table = 0, spread = 0;
    };

    void OnPaint(wxPaintEvent& event);
    void OnRightClick(wxMouseEvent& event);

    int m_width, m_height;
    wxColour m_cellColour{255, 255, 255};
    wxColour m_textColour{0, 0, 0};
    bool m_veCorr = false;
    Set m_cell, m_corr, m_raw;
    RTDataStatDistributionWin* m_distribution;
};
