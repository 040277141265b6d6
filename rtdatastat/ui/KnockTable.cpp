/*
 * Keeps a grid of texts and paints it under a label row and beside a label column. Setting the
 * colour or size stores the value and asks for a repaint, while storing a cell text does not, so
 * whoever fills the grid has to refresh it afterwards. The paint handler redraws the whole panel
 * from the members through PaintOn(), with geometry and frame taken from the paintedtable helpers.
 */
#include "rtdatastat/ui/KnockTable.h"
#include "rtdatastat/ui/PaintedTableCells.h"

#include <wx/dcbuffer.h>
#include <wx/settings.h>

#include <algorithm>

KnockTable::KnockTable(wxWindow* parent, int width, int height, const wxArrayString& columnLabels,
                       const wxArrayString& rowLabels, const wxString&, bool)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxSize(width, height), 0),
      m_cols(int(std::min<size_t>(columnLabels.size(), 255))),
      m_rows(int(std::min<size_t>(rowLabels.size(), 255))), m_width(width), m_height(height)
{
    // Labels past the cap are dropped here too, because drawFrameAndLabels() takes its grid size
    // from the label arrays and must agree with m_cols and m_rows. The cap of 255 suits the
    // unsigned char indexes of the cell accessors.
    for (int c = 0; c < m_cols; ++c)
        m_colLabels.Add(columnLabels[size_t(c)]);
    for (int r = 0; r < m_rows; ++r)
        m_rowLabels.Add(rowLabels[size_t(r)]);
    m_cellValues.assign(size_t(m_rows), std::vector<wxString>(size_t(m_cols)));
    // wxAutoBufferedPaintDC in OnPaint() requires this background style.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    resizeTo(width, height);
    Bind(wxEVT_PAINT, &KnockTable::OnPaint, this);
    Bind(wxEVT_SIZE, &KnockTable::OnSize, this);
}

void KnockTable::SetCellValue(unsigned char row, unsigned char column, const wxString& value)
{
    if (row < m_rows && column < m_cols)
        m_cellValues[row][column] = value;
}

wxString KnockTable::GetCellValue(unsigned char row, unsigned char column) const
{
    return row < m_rows && column < m_cols ? m_cellValues[row][column] : wxString();
}

void KnockTable::setBgColor(const wxColour& colour)
{
    m_bgColour = colour;
    Refresh(true);
}

void KnockTable::resizeTo(int width, int height)
{
    m_width = width;
    m_height = height;
    paintedtable::cellSize(m_width, m_height, m_cols, m_rows, m_cellWidth, m_cellHeight);
    Refresh(false);
}

void KnockTable::OnSize(wxSizeEvent& event)
{
    resizeTo(event.GetSize().GetWidth(), event.GetSize().GetHeight());
    event.Skip();
}

void KnockTable::DrawData(wxDC& dc)
{
    // A fixed size: the texts are not fitted to the cells.
    dc.SetFont(wxFont(15, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL));
    for (int r = 0; r < m_rows; ++r)
        for (int c = 0; c < m_cols; ++c)
        {
            const wxString& text = m_cellValues[size_t(r)][size_t(c)];
            const wxSize t = dc.GetTextExtent(text);
            const wxRect box = paintedtable::dataCellRect(r, c, m_cellWidth, m_cellHeight);
            // A text wider than its cell gets a negative offset and overhangs both sides alike: 60
            // pixels in a 40 pixel cell start 10 to the left.
            dc.DrawText(text, box.x + (m_cellWidth - t.GetWidth()) / 2,
                        box.y + (m_cellHeight - t.GetHeight()) / 2);
            dc.SetTextForeground(*wxBLACK);
        }
}

void KnockTable::PaintOn(wxDC& dc)
{
    dc.SetBackground(
        wxBrush(m_bgColour.IsOk() ? m_bgColour : wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE)));
    dc.Clear();
    if (m_cellWidth < 1 || m_cellHeight < 1)
        return;
    // The frame fills the data area with white, so the texts have to come after it.
    paintedtable::drawFrameAndLabels(dc, m_colLabels, m_rowLabels, m_cellWidth, m_cellHeight);
    DrawData(dc);
}

void KnockTable::OnPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    PaintOn(dc);
}
