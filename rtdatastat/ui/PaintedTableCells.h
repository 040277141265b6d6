// The drawing of the painted tables' frames: the bevelled header cells with their fitted labels, shared
// by the statistics table and the knock table.
#pragma once
#include <wx/arrstr.h>
#include <wx/dc.h>
#include <wx/font.h>
#include <wx/gdicmn.h>

namespace paintedtable {

/// Cell size of a panel of width x height with one label row and column beside the data cells.
void cellSize(int width, int height, int cols, int rows, int& cellWidth, int& cellHeight);
/// The drawing area of data cell (row, col): one pitch (cell + 2) right of and below the labels.
wxRect dataCellRect(int row, int col, int cellWidth, int cellHeight);
/// A raised rim: shadow colour on the outer edges, white inside on the top and left.
void draw3DBorder(wxDC& dc, const wxRect& rect);
/// The largest point size below which the text fits the rectangle (0 when not even 1 point does); the
/// search is bounded, so a text that does not grow ends it too.
int calcFontSize(wxDC& dc, wxRect rect, const wxString& text, wxFont font);
/// The white data area inside a raised rim, then the bevelled label row and column with labels in a
/// bold font fitted from the last column label and the first row label, and the grid lines.
void drawFrameAndLabels(wxDC& dc, const wxArrayString& colLabels, const wxArrayString& rowLabels,
                        int cellWidth, int cellHeight);

} // namespace paintedtable
