// The knock tuning window's table: a read-only painted grid of one text per cell under a label row and
// beside a label column. It only paints and follows its size; the window fills the texts and repaints.
#pragma once
#include <wx/arrstr.h>
#include <wx/panel.h>

#include <vector>

class KnockTable : public wxPanel
{
public:
    /// At most 255 columns and rows are kept. `text` and `flag` change nothing on this panel.
    KnockTable(wxWindow* parent, int width, int height, const wxArrayString& columnLabels,
               const wxArrayString& rowLabels, const wxString& text, bool flag);

    /// Stores a cell's text (ignored outside the table); no repaint of its own.
    void SetCellValue(unsigned char row, unsigned char column, const wxString& value);
    /// The cell's text; empty outside the table.
    wxString GetCellValue(unsigned char row, unsigned char column) const;
    void setBgColor(const wxColour& colour);
    void resizeTo(int width, int height);
    int rows() const { return m_rows; }
    int cols() const { return m_cols; }
    int cellWidth() const { return m_cellWidth; }
    int cellHeight() const { return m_cellHeight; }
    /// The whole panel as painted, into any device context.
    void PaintOn(wxDC& dc);

private:
    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);
    void DrawData(wxDC& dc);

    int m_cols, m_rows;
    int m_width, m_height;
    wxArrayString m_colLabels, m_rowLabels;
    wxColour m_bgColour;
    std::vector<std::vector<wxString>> m_cellValues;
    int m_cellWidth = 0, m_cellHeight = 0;
};
