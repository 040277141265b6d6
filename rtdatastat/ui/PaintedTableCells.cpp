/*
 * Computes the cell geometry of a painted table and draws its frame, labels and grid lines. The
 * functions share one convention: a pitch is the cell size plus 2 pixels, and pitch 0 in both
 * directions belongs to the labels. A caller gets the cell size first, checks that it is positive,
 * draws the frame and then puts its data texts into the rectangles from dataCellRect().
 */
#include "rtdatastat/ui/PaintedTableCells.h"

#include <wx/settings.h>

#include <algorithm>

namespace paintedtable {

namespace {
/// A text that does not grow with the font would make the search run for ever.
const int MaxFontSize = 200;
} // namespace

void cellSize(int width, int height, int cols, int rows, int& cellWidth, int& cellHeight)
{
    // The label column counts as one more column. A width of 500 with 16 columns gives (500 - 34)
    // / 17 = 27, so 17 pitches of 29 take 493 pixels and the remainder stays unused. A panel
    // narrower than its gaps yields 0 or a negative size.
    cellWidth = (width - 2 * (cols + 1)) / (cols + 1);
    cellHeight = (height - 2 * (rows + 1)) / (rows + 1);
}

wxRect dataCellRect(int row, int col, int cellWidth, int cellHeight)
{
    const int pw = cellWidth + 2, ph = cellHeight + 2;
    return wxRect((col + 1) * pw + 1, (row + 1) * ph + 1, cellWidth, cellHeight);
}

void draw3DBorder(wxDC& dc, const wxRect& r)
{
    const wxPen saved = dc.GetPen();
    dc.SetPen(wxPen(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW), 1, wxPENSTYLE_SOLID));
    dc.DrawLine(r.x, r.y, r.x + r.width, r.y);
    dc.DrawLine(r.x, r.y, r.x, r.y + r.height);
    dc.DrawLine(r.x + r.width - 1, r.y + r.height - 1, r.x + r.width - 1, r.y);
    dc.DrawLine(r.x + r.width - 1, r.y + r.height - 1, r.x, r.y + r.height - 1);
    dc.SetPen(*wxWHITE_PEN);
    dc.DrawLine(r.x + 1, r.y + 1, r.x + r.width - 1, r.y + 1);
    dc.DrawLine(r.x + 1, r.y + 1, r.x + 1, r.y + r.height - 1);
    // Callers go on drawing with their own pen after a bevel, as the grid lines in
    // drawFrameAndLabels() do.
    dc.SetPen(saved);
}

int calcFontSize(wxDC& dc, wxRect rect, const wxString& text, wxFont font)
{
    // Sizes grow the text, so halving the range finds the largest fitting one in a few measurements.
    auto fits = [&](int n) {
        font.SetPointSize(n);
        dc.SetFont(font);
        const wxSize s = dc.GetTextExtent(text);
        return rect.width > s.GetWidth() && rect.height > s.GetHeight();
    };
    // lo is a size that fits, or 0, and hi one that does not or was never tried. If 12 is the
    // largest fit, the tries run 100, 50, 25, 12, 18, 15, 13 and leave lo at 12. The device
    // context keeps the last size tried, so the caller must set its font afterwards.
    int lo = 0, hi = MaxFontSize + 1;
    while (hi - lo > 1)
    {
        const int mid = (lo + hi) / 2;
        if (fits(mid))
            lo = mid;
        else
            hi = mid;
    }
    return lo;
}

void drawFrameAndLabels(wxDC& dc, const wxArrayString& colLabels, const wxArrayString& rowLabels,
                        int cellWidth, int cellHeight)
{
    const int cols = int(colLabels.size()), rows = int(rowLabels.size());
    const int pw = cellWidth + 2, ph = cellHeight + 2;
    dc.SetBrush(*wxWHITE_BRUSH);
    dc.SetPen(*wxWHITE_PEN);
    draw3DBorder(dc, wxRect(0, 0, (cols + 1) * pw, (rows + 1) * ph));
    dc.DrawRectangle(cellWidth + 3, cellHeight + 3, cols * pw - 2, rows * ph - 2);

    dc.SetPen(wxPen(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE), 1, wxPENSTYLE_SOLID));
    wxFont font(10, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_BOLD);
    const wxRect cellRect(0, 0, cellWidth, cellHeight);
    int size = MaxFontSize;
    if (cols > 0)
        size = std::min(size, calcFontSize(dc, cellRect, colLabels.Last(), font));
    if (rows > 0)
        size = std::min(size, calcFontSize(dc, cellRect, rowLabels[0], font));
    // calcFontSize() gives 0 when nothing fits, which is no usable point size.
    font.SetPointSize(std::max(1, size));
    dc.SetFont(font);
    dc.SetTextForeground(*wxBLACK);
    for (int i = 0; i <= cols; ++i)
    {
        const int x = i * pw;
        draw3DBorder(dc, wxRect(x, 0, pw, ph));
        if (i >= 1)
        {
            const wxSize t = dc.GetTextExtent(colLabels[i - 1]);
            dc.DrawText(colLabels[i - 1], x + (cellWidth - t.GetWidth()) / 2,
                        (cellHeight - t.GetHeight()) / 2);
            if (i < cols)
                dc.DrawLine((i + 1) * pw, ph, (i + 1) * pw, (rows + 1) * ph - 1);
        }
    }
    for (int j = 1; j <= rows; ++j)
    {
        const int y = j * ph;
        draw3DBorder(dc, wxRect(0, y, pw, ph));
        const wxSize t = dc.GetTextExtent(rowLabels[j - 1]);
        dc.DrawText(rowLabels[j - 1], (cellWidth - t.GetWidth()) / 2, y + (cellHeight - t.GetHeight()) / 2);
        if (j < rows)
            dc.DrawLine(pw, (j + 1) * ph, (cols + 1) * pw - 1, (j + 1) * ph);
    }
}

} // namespace paintedtable
