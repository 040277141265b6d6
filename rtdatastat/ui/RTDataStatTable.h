// RTDataStatTable: the painted grid of the log statistics window. It shows one statistic of every cell
// of an AccSetMatrix, coloured along a value scale, greys out cells with too few values or too large a
// spread, marks the cells written into the ECU table ("OK"), and tells its observers about clicks,
// selections and fix requests; it computes and writes nothing itself.
#pragma once

#include "common/Containers.h"
#include "common/Observable.h"
#include "data/STDataMgr.h"
#include "rtdatastat/AccSetMatrix.h"
#include "rtdatastat/RTDataStatModel.h"
#include "widgets/table/QUORTableEditor.h"

#include <wx/panel.h>

class GaugeDescManager;
class wxMenu;

/// The text of a cell without values.
extern const wxString strNA;

class RTDataStatTable : public wxPanel, public Observable, public STDataViewerBase
{
public:
    enum Feature : unsigned char
    {
        FeatureCount = 0,
        FeatureMin = 1,
        FeatureMax = 2,
        FeatureMean = 3,
        FeatureVariance = 4
    };
    /// Notification codes to the observers (notify(int, int)); 1 goes through notify(int, void*).
    enum Code
    {
        CodeCell = 21,
        CodeRange = 31,
        CodeFix = 33,
        CodeFeature = 42,
        CodeHistogram = 1
    };

    RTDataStatTable(wxWindow* parent, int width, int height, const wxArrayString& colLabels,
                    const wxArrayString& rowLabels, const wxString& symbolName, bool fixEnabled);

    void update() override {}
    void updateTable(const wxString& table, wxPoint cell) override;
    void requestRead() override {}
    void updateModel() override {}
    void requestWrite() override {}

    void setMatrix(AccSetMatrix* matrix);
    void selectStatisticalFeature(unsigned char feature);
    void setMinCount(unsigned count, bool redraw);
    void setMaxVariance(double variance, bool redraw);
    void checkCell(int row, int col);
    bool isChecked(int row, int col) const;
    void setSelection(cell first, cell second);
    void getSelectionCells(cell& topLeft, cell& bottomRight) const;
    bool isInSelection(int row, int col) const;
    void setCustomColors(DoubleArray values, DoubleArray colours);
    void resetColorGradients();
    wxColour GetCellColor(double value) const;
    wxColour calcCustomColorCellVal(double value) const;
    static wxColour dbl2Color(double value);
    void setBgColor(wxColour colour);
    void resizeTo(int width, int height);
    wxRect GetCellRect(int row, int col) const;
    /// The cell under a panel point; false over the labels or beside the table.
    bool HitTest(wxPoint point, int& row, int& col) const;
    /// The value the shown feature gives a cell, and whether the cell counts as masked.
    double CellValue(const AccSet& acc) const;
    /// The whole panel as painted, into any device context.
    void PaintOn(wxDC& dc);
    static int CalcFontSize(wxDC& dc, wxRect rect, const wxString& text, wxFont font);
    void GetTblMinMax();
    /// GetTblMinMax unless the scale is up to date: a colour asked for before the next paint needs it.
    void refreshMinMax()
    {
        if (!m_minMaxValid)
            GetTblMinMax();
    }

    int cellWidth() const { return m_cellWidth; }
    int cellHeight() const { return m_cellHeight; }
    cell currentCell() const { return m_currentCell; }
    unsigned maxVariance() const { return m_maxVariance; }
    unsigned char feature() const { return m_feature; }
    const AccSetMatrix* matrix() const { return m_matrix; }

    /// A number format that wins over the gauge descriptor's.
    wxString m_formatOverride;
    /// The format of the value cells in use.
    wxString m_numFormat = "%.1f";

private:
    void Draw3DCells(wxDC& dc);
    int CalcCellFontSize(wxDC& dc);
    void DrawData(wxDC& dc);
    void SelectCell(wxDC& dc);
    void notifyCell();
    void notifyRange();
    bool inside(int row, int col) const { return row >= 0 && col >= 0 && row < m_rows && col < m_cols; }

    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnMouse(wxMouseEvent& event);
    void OnRClick(wxMouseEvent& event);
    void OnLeftButton(wxMouseEvent& event);
    void OnKeyDown(wxKeyEvent& event);
    void OnFocusEvent(wxFocusEvent& event);

    bool m_returnFocus = false;
    bool m_useCustomColours = false;
    bool m_fixEnabled;
    unsigned m_minCount = 0;
    unsigned m_maxCount = 9000000;
    unsigned m_maxVariance = 5;
    int m_cols, m_rows;
    int m_width, m_height;
    wxArrayString m_colLabels, m_rowLabels;
    wxColour m_bgColour;
    AccSetMatrix* m_matrix = nullptr;
    SimpleIntMatrix m_checked;
    unsigned char m_feature = FeatureMean;
    int m_cellWidth = 0, m_cellHeight = 0;
    wxRect m_cellRect;
    bool m_minMaxValid = false;
    double m_tblMin = 9e9, m_tblMax = -9e9;
    GaugeDescManager* m_gaugeDescMgr;
    wxString m_symbolName;
    GradientColorArray m_gradient;
    wxMenu* m_popupMenu = nullptr;
    cell m_currentCell;
    bool m_extending = false;
    bool m_dragging = false;
    cell m_selStart, m_selEnd;
    DoubleArray m_customValues, m_customColours;
};
