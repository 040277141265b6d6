// Layout and painting of the map grid: geometry from the client size, fonts, hit tests, colours, and the
// paint that keeps its picture between paints and redraws only the queued cells and labels.
#include "widgets/QuorControlBase.h"
#include "widgets/table/QUORTableEditor.h"

#include <wx/dcbuffer.h>
#include <wx/dcmemory.h>
#include <wx/panel.h>
#include <wx/settings.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

void QUORTableEditor::RecalcSizes()
{
    if (m_numberRows <= 0 || m_numberCols <= 0)
        return;
    const wxSize client = GetClientSize();
    const double cw = double(client.x) / (m_numberCols + 1);
    const double ch = double(client.y) / (m_numberRows + 1);
    m_cellWidth = m_rowLabelWidth = cw;
    m_cellHeight = m_colLabelHeight = ch;
    m_cellsRect = wxRect(int(cw), int(ch), int(cw * m_numberCols), int(ch * m_numberRows));
    m_cursorRow = m_cursorCol = 0;
    m_bestSize = wxSize(int(cw + m_cellsRect.width) + 2, int(ch + m_cellsRect.height) + 2);
    SetLoadMarkerRadius((std::min(cw, ch) - 2) * 0.5);
}

double QUORTableEditor::GetSideRatio() const
{
    if (m_numberRows == 0 || m_numberCols == 0)
        return 0.0;
    return double(m_numberCols) / m_numberRows;
}

void QUORTableEditor::NormalizeFont(wxFont& font, int smallLimit, int largeLimit)
{
    const int size = font.GetPointSize();
    if (size < smallLimit)
        font.SetWeight(wxFONTWEIGHT_BOLD);
    else if (size < largeLimit)
        font.SetWeight(wxFONTWEIGHT_NORMAL);
    else
        font.SetWeight(wxFONTWEIGHT_LIGHT);
}

void QUORTableEditor::CalcWidgetSize(const wxSize& size)
{
    if (m_numberCols <= 0 || m_numberRows <= 0)
        return;
    if (size == wxDefaultSize)
    {
        m_cellFontSize = 16;
        m_labelFontSize = 11;
    }
    else
    {
        const double w = size.x;
        const double h = size.y;
        const bool wide = h > 0 && w / h > GetSideRatio() * 24.0 / 11.0;
        const int s0 =
            wide ? int(h / 350.0 * 15.5 * 15.0 / m_numberCols) : int(w / 780.0 * 15.5 * 15.0 / m_numberCols);
        const int d = wide ? int(m_cellHeight) : int(m_cellWidth);
        m_labelFontSize = int(0.75 * s0);
        // A font of no size cannot be measured; the smallest size keeps the texts visible.
        const int sample = std::max(s0, 1);
        m_cellFont.SetPointSize(sample);
        const wxString text = wxString('9', m_valueWidth) + "." + wxString('9', m_valueDecimals);
        int tw = 0;
        int th = 0;
        GetTextExtent(text, &tw, &th, nullptr, nullptr, &m_cellFont);
        const int measure = wide ? th : int(1.2 * tw);
        m_cellFontSize = measure > 0 ? int(double(d) / measure * sample) : sample;
    }
    m_cellFont.SetPointSize(std::max(m_cellFontSize, 1));
    m_zoomboxFont.SetPointSize(std::max(m_cellFontSize, 1));
    m_labelFont.SetPointSize(std::max(m_labelFontSize, 1));
    NormalizeFont(m_cellFont, 10, 20);
    NormalizeFont(m_labelFont, 10, 20);
}

void QUORTableEditor::UpdateSize()
{
    m_helpPanelStale = true;
    const wxSize size = GetSize();
    if (size.x <= 149)
        return;
    m_sizeChanged = true;
    // A new size is no move of the user's: a relayout of the window around the grid (a status line, a
    // button row changing after a copy or a burn) keeps the cursor on the cell the user put it on.
    const int row = m_cursorRow;
    const int col = m_cursorCol;
    RecalcSizes();
    if (InGrid(row, col))
    {
        m_cursorRow = row;
        m_cursorCol = col;
    }
    CalcWidgetSize(size);
    m_redrawAll = true;
    m_bufferBitmap.reset();
    if (SelectableWidgetBase* selectable = GetSelectableWidgetBase())
        selectable->DrawSelectionBitmap(this);
    Refresh(false, nullptr);
    m_sizeChanged = false;
}

void QUORTableEditor::OnSize(wxSizeEvent&)
{
    m_loadTrail.clear();
    UpdateSize();
}

bool QUORTableEditor::SetCellFont(const wxFont& font)
{
    if (!font.IsOk())
        return false;
    m_cellFont = font;
    RecalcSizes();
    return true;
}

bool QUORTableEditor::SetLabelFont(const wxFont& font)
{
    if (!font.IsOk())
        return false;
    m_labelFont = font;
    RecalcSizes();
    return true;
}

bool QUORTableEditor::SetZoomboxFont(const wxFont& font)
{
    if (!font.IsOk())
        return false;
    m_zoomboxFont = font;
    RecalcSizes();
    return true;
}

wxRect QUORTableEditor::GetCellRectPix(int row, int col) const
{
    return wxRect(int(m_cellWidth * (col - m_firstVisibleCol) + m_rowLabelWidth),
                  int(m_cellHeight * (row - m_firstVisibleRow) + m_colLabelHeight), int(m_cellWidth),
                  int(m_cellHeight));
}

wxRect QUORTableEditor::GetLabelRowRect(int row) const
{
    return wxRect(0, int(m_cellHeight * (row - m_firstVisibleRow) + m_colLabelHeight), int(m_rowLabelWidth),
                  int(m_cellHeight));
}

wxRect QUORTableEditor::GetLabelColRect(int col) const
{
    return wxRect(int(m_cellWidth * (col - m_firstVisibleCol) + m_rowLabelWidth), 0, int(m_cellWidth),
                  int(m_colLabelHeight));
}

bool QUORTableEditor::HitTestCell(const wxPoint& p, int* row, int* col) const
{
    for (int r = 0; r < m_numberRows; ++r)
        for (int c = 0; c < m_numberCols; ++c)
        {
            const double x = m_cellWidth * (c - m_firstVisibleCol) + m_rowLabelWidth;
            const double y = m_cellHeight * (r - m_firstVisibleRow) + m_colLabelHeight;
            wxRect rect{int(x), int(y), int(m_cellWidth), int(m_cellHeight)};
            if (m_rowLabelWidth > int(x))
            {
                rect.width = int(int(m_cellWidth) - (m_rowLabelWidth - int(x)));
                rect.x = int(m_rowLabelWidth);
            }
            if (m_colLabelHeight > int(y))
            {
                rect.height = int(int(m_cellHeight) - (m_colLabelHeight - int(y)));
                rect.y = int(m_colLabelHeight);
            }
            if (rect.Contains(p))
            {
                if (row)
                    *row = r;
                if (col)
                    *col = c;
                return true;
            }
        }
    return false;
}

bool QUORTableEditor::HitTestLabelRow(const wxPoint& p, int* row) const
{
    for (int r = 0; r < m_numberRows; ++r)
        if (GetLabelRowRect(r).Contains(p))
        {
            if (row)
                *row = r;
            return true;
        }
    return false;
}

bool QUORTableEditor::HitTestLabelCol(const wxPoint& p, int* col) const
{
    for (int c = 0; c < m_numberCols; ++c)
        if (GetLabelColRect(c).Contains(p))
        {
            if (col)
                *col = c;
            return true;
        }
    return false;
}

bool QUORTableEditor::HitTestLeftTopCorner(const wxPoint& p) const
{
    return wxRect(0, 0, int(m_rowLabelWidth), int(m_colLabelHeight)).Contains(p);
}

namespace {

// The first cell index that shows `index` on one axis, or the current one when it is already visible.
int firstVisibleFor(int index, int count, int first, double cell, double label, int origin, int free)
{
    if (index == 0)
        return 0;
    if (index == count - 1)
    {
        const double v = count - free / cell;
        return v < 0 ? 0 : int(v);
    }
    const int start = int(cell * (index - first) + label);
    const int visibleStart = int(label + origin);
    const int end = start + int(cell);
    const int visibleEnd = visibleStart + free;
    if (start >= visibleStart)
    {
        if (end <= visibleEnd)
            return first;
        const double d = end - visibleEnd;
        const double candidate = first + std::ceil(d / cell);
        const double limit = count - free / cell;
        return candidate > limit ? int(limit) : int(candidate);
    }
    const double d = visibleStart - start;
    const double v = first - std::ceil(d / cell);
    return v < 0 ? 0 : int(v);
}

} // namespace

wxRect QUORTableEditor::VisibleClientRect() const
{
    const wxRect client(wxPoint(0, 0), GetClientSize());
    const wxPoint origin = ClientToScreen(wxPoint(0, 0));
    wxRect shown(origin, client.GetSize());
    for (const wxWindow* around = GetParent(); around; around = around->GetParent())
    {
        shown.Intersect(wxRect(around->ClientToScreen(wxPoint(0, 0)), around->GetClientSize()));
        if (around->IsTopLevel())
            break;
    }
    if (shown.IsEmpty())
        return client;
    shown.Offset(-origin.x, -origin.y);
    return shown;
}

bool QUORTableEditor::IsScrollNeededToViewCell(int row, int col, int* firstRow, int* firstCol) const
{
    // A grid laid out taller or wider than the window that holds it (a panel whose other fields need
    // the room) shows only part of its cells: the cursor's cell must come into the part that is shown.
    const wxRect shown = VisibleClientRect();
    const wxSize client(std::min(GetClientSize().x, shown.GetRight() + 1),
                        std::min(GetClientSize().y, shown.GetBottom() + 1));
    const wxPoint origin = GetClientAreaOrigin();
    int freeWidth = int(client.x - m_rowLabelWidth);
    int freeHeight = int(client.y - m_colLabelHeight);
    if (int(m_cellWidth) <= 0 || int(m_cellHeight) <= 0 || freeWidth <= 0 || freeHeight <= 0)
        return false;
    // Where the window cuts the grid, only whole cells count as shown.
    if (client.x < GetClientSize().x && freeWidth >= m_cellWidth)
        freeWidth = int(std::floor(freeWidth / m_cellWidth) * m_cellWidth);
    if (client.y < GetClientSize().y && freeHeight >= m_cellHeight)
        freeHeight = int(std::floor(freeHeight / m_cellHeight) * m_cellHeight);
    const int nc = firstVisibleFor(col, m_numberCols, m_firstVisibleCol, m_cellWidth, m_rowLabelWidth,
                                   origin.x, freeWidth);
    const int nr = firstVisibleFor(row, m_numberRows, m_firstVisibleRow, m_cellHeight, m_colLabelHeight,
                                   origin.y, freeHeight);
    if (firstRow)
        *firstRow = nr;
    if (firstCol)
        *firstCol = nc;
    return nr != m_firstVisibleRow || nc != m_firstVisibleCol;
}

bool QUORTableEditor::EnsureCellVisible(int row, int col)
{
    int firstRow = 0;
    int firstCol = 0;
    if (!IsScrollNeededToViewCell(row, col, &firstRow, &firstCol))
        return false;
    m_firstVisibleRow = firstRow;
    m_firstVisibleCol = firstCol;
    // Every cell moved: the partial repaint of the cursor's cells would leave the old picture around.
    FullRepaint();
    return true;
}

bool QUORTableEditor::EnsureCellVisible(int direction)
{
    int row = m_cursorRow;
    int col = m_cursorCol;
    if (direction == 0 && m_cursorCol > 0)
        --col;
    else if (direction == 1 && m_cursorCol < m_numberCols - 1)
        ++col;
    else if (direction == 2 && m_cursorRow > 0)
        --row;
    else if (direction == 3 && m_cursorRow < m_numberRows - 1)
        ++row;
    // The cell ahead when there is room for it; the cursor's own cell in any case.
    const bool ahead = EnsureCellVisible(row, col);
    return EnsureCellVisible(m_cursorRow, m_cursorCol) || ahead;
}

wxColour QUORTableEditor::CalculateCellBgColor(const wxPoint& cell)
{
    const size_t n = m_cellBackgroundGradient.GetCount();
    if (n == 0)
        return wxColour(255, 0, 0);
    const double range = m_rules.hi() - m_rules.lo();
    const double value = GetCellValue(cell.x, cell.y);
    // An empty range has no position to grade; it shows the first colour. A value above the maximum
    // shows the last colour rather than reading past the gradient.
    const float t = range > 0 ? float((value - m_rules.lo()) / range) : 0.0f;
    if (t < 0 || std::isnan(t))
        return wxColour(255, 0, 0);
    const int k = int(n) - 1;
    const double x = std::min(double(t), 1.0) * k;
    const int i = std::min(int(x), k);
    const int j = std::min(i + 1, k);
    const double f = x - i;
    const wxColour& ci = m_cellBackgroundGradient[i];
    const wxColour& cj = m_cellBackgroundGradient[j];
    auto channel = [f](int a, int b) { return (unsigned char)((a - int(f * (a - b))) & 0xFF); };
    return wxColour(channel(ci.Red(), cj.Red()), channel(ci.Green(), cj.Green()),
                    channel(ci.Blue(), cj.Blue()), 255);
}

bool QUORTableEditor::SearchInPointArray(const PointArray& array, const wxPoint& p)
{
    for (size_t i = 0; i < array.GetCount(); ++i)
        if (array[i].x == p.x && array[i].y == p.y)
            return true;
    return false;
}

bool QUORTableEditor::AddNewRefreshCell(short row, short col)
{
    if (row < 0 || col < 0 || row >= m_numberRows || col >= m_numberCols)
        return false;
    // Queued once: keys held down or many loads between two paints repeat the same cells.
    if (!m_newQueued[row][col])
        m_newRefreshCells.Add(wxPoint(row, col));
    m_newQueued[row][col] = true;
    m_refreshCellsPending = true;
    return true;
}

bool QUORTableEditor::AddOldRefreshCell(short row, short col)
{
    if (row < 0 || col < 0 || row >= m_numberRows || col >= m_numberCols)
        return false;
    if (!m_oldQueued[row][col])
        m_oldRefreshCells.Add(wxPoint(row, col));
    m_oldQueued[row][col] = true;
    m_refreshCellsPending = true;
    return true;
}

bool QUORTableEditor::AddNewRefreshRowLabelIndex(short row)
{
    if (row < m_firstVisibleRow || row >= m_numberRows)
        return false;
    if (m_newRefreshRowLabels.Index(row) == wxNOT_FOUND)
        m_newRefreshRowLabels.Add(row);
    return true;
}

bool QUORTableEditor::AddNewRefreshColLabelIndex(short col)
{
    if (col < m_firstVisibleCol || col >= m_numberCols)
        return false;
    if (m_newRefreshColLabels.Index(col) == wxNOT_FOUND)
        m_newRefreshColLabels.Add(col);
    return true;
}

void QUORTableEditor::ClearQueuedCells(bool fresh, bool old)
{
    if (fresh)
    {
        m_newRefreshCells.Clear();
        std::memset(m_newQueued, 0, sizeof m_newQueued);
    }
    if (old)
    {
        m_oldRefreshCells.Clear();
        std::memset(m_oldQueued, 0, sizeof m_oldQueued);
    }
}

void QUORTableEditor::ClearRefreshArrays()
{
    // The load cell lists stay: the old one names the cells under the marker on the picture, which the
    // next partial paint must repaint to take that marker away.
    ClearQueuedCells(true, true);
    m_newRefreshRowLabels.Clear();
    m_oldRefreshRowLabels.Clear();
    m_newRefreshColLabels.Clear();
    m_oldRefreshColLabels.Clear();
}

wxRect QUORTableEditor::CellBackgroundRect(int row, int col) const
{
    // A cell's background starts a pixel early on the sides it shares with an earlier cell, so the
    // grid lines drawn between cells always lie on a background.
    int x = int(m_cellWidth * (col - m_firstVisibleCol) + m_rowLabelWidth);
    int y = int(m_cellHeight * (row - m_firstVisibleRow) + m_colLabelHeight);
    if (col > 0)
        --x;
    if (row > 0)
        --y;
    return wxRect(x, y, int(m_cellWidth), int(m_cellHeight));
}

wxColour QUORTableEditor::CellBackgroundColour(int row, int col)
{
    if (IsCellHighlighted(row, col))
        return m_highlightedCellBackgroundColor;
    if (IsCellLocked(row, col))
        return m_lockedCellBackgroundColor;
    if (m_cellBackgroundGradient.IsEmpty())
        m_cellBackgroundGradient.Add(*wxWHITE);
    return CalculateCellBgColor(wxPoint(row, col));
}

void QUORTableEditor::DrawBackgroundCustomCells(wxDC& dc, const wxPoint& cell)
{
    // Filled without an outline: an outline of the fill's own colour covers the same pixels and costs a
    // second pass over every cell.
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(CellBackgroundColour(cell.x, cell.y), wxBRUSHSTYLE_SOLID));
    dc.DrawRectangle(CellBackgroundRect(cell.x, cell.y));
}

void QUORTableEditor::PrepareCellTextDC(wxDC& dc)
{
    dc.SetFont(m_cellFont);
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
}

wxRect QUORTableEditor::CellTextRect(wxDC& dc, int row, int col)
{
    const wxRect rect = GetCellRectPix(row, col);
    const wxSize extent = CellTextFor(dc, GetCellValue(row, col)).extent;
    const wxPoint at(rect.x + (rect.width - extent.x) / 2, rect.y + (rect.height - extent.y) / 2);
    return rect.Union(wxRect(at, extent));
}

void QUORTableEditor::DrawCellLabel(wxDC& dc, const wxPoint& cell)
{
    const int row = cell.x;
    const int col = cell.y;
    CellText& text = CellTextFor(dc, GetCellValue(row, col));
    const wxRect rect = GetCellRectPix(row, col);
    const wxColour& colour = IsCellUnsent(row, col)        ? m_modifiedCellTextColor
                             : WasCellModified(row, col)   ? m_unburntCellTextColor
                             : IsCellHighlighted(row, col) ? m_highlightedCellTextColor
                                                           : m_cellTextColor;
    const wxPoint at(rect.x + (rect.width - text.extent.x) / 2, rect.y + (rect.height - text.extent.y) / 2);
    const wxBitmap& drawn = CellTextBitmap(text, colour, m_cellFont);
    if (drawn.IsOk())
        dc.DrawBitmap(drawn, at, true);
    else
    {
        dc.SetTextForeground(colour);
        dc.DrawText(text.text, at);
    }
    // A value the digits cannot show (10.25 in whole degrees) gets a corner mark: the cell and its
    // neighbour may read alike and hold different values.
    if (text.cut)
    {
        const int side = std::max(3, rect.height / 4);
        const wxPoint corner[] = {wxPoint(rect.GetRight() - side, rect.y + 1),
                                  wxPoint(rect.GetRight(), rect.y + 1),
                                  wxPoint(rect.GetRight(), rect.y + 1 + side)};
        const wxPen oldPen = dc.GetPen();
        const wxBrush oldBrush = dc.GetBrush();
        dc.SetPen(wxPen(colour));
        dc.SetBrush(wxBrush(colour));
        dc.DrawPolygon(3, corner);
        dc.SetPen(oldPen);
        dc.SetBrush(oldBrush);
    }
    if (row == m_cursorRow && col == m_cursorCol)
    {
        const wxPen old = dc.GetPen();
        dc.SetPen(wxPen(m_cursorColor, 1, wxPENSTYLE_SOLID));
        dc.DrawRectangle(rect.x, rect.y, rect.width - 1, rect.height - 1);
        dc.DrawRectangle(rect.x + 1, rect.y + 1, rect.width - 3, rect.height - 3);
        dc.SetPen(old);
    }
}

QUORTableEditor::CellText& QUORTableEditor::CellTextFor(wxDC& dc, double value)
{
    // A 32 x 32 map repeats few values; typing through many does not grow the cache without end.
    constexpr size_t maxCellTexts = 4096;
    const wxString& mask = GetValueFormatMask();
    if (!m_cellTextsFont.IsSameAs(m_cellFont) || m_cellTextsMask != mask ||
        m_cellTexts.size() >= maxCellTexts)
    {
        m_cellTexts.clear();
        m_cellTextsFont = m_cellFont;
        m_cellTextsMask = mask;
    }
    std::uint64_t key = 0;
    static_assert(sizeof key == sizeof value, "a value is keyed by its bits");
    std::memcpy(&key, &value, sizeof key);
    const auto found = m_cellTexts.find(key);
    if (found != m_cellTexts.end())
        return found->second;
    CellText text;
    text.text = wxString::Format(mask, value);
    text.extent = dc.GetTextExtent(text.text);
    text.cut = !CellRules::shows(value, m_valueDecimals);
    return m_cellTexts.emplace(key, std::move(text)).first->second;
}

void QUORTableEditor::Draw3DBorder(wxDC& dc, const wxRect& rect)
{
    const wxPen old = dc.GetPen();
    const int x = rect.x;
    const int y = rect.y;
    const int w = rect.width;
    const int h = rect.height;
    dc.SetPen(m_labelShadowPen);
    dc.DrawLine(x, y, x + w, y);
    dc.DrawLine(x, y, x, y + h);
    dc.DrawLine(x + w - 1, y + h - 1, x + w - 1, y);
    dc.DrawLine(x + w - 1, y + h - 1, x, y + h - 1);
    dc.SetPen(*wxWHITE_PEN);
    dc.DrawLine(x + 1, y + 1, x + w - 1, y + 1);
    dc.DrawLine(x + 1, y + 1, x + 1, y + h - 1);
    dc.SetPen(old);
}

void QUORTableEditor::DrawLabelText(wxDC& dc, double value, int digits, const wxColour& colour,
                                    const wxRect& rect)
{
    // Placed as a centred label places its one line, from sizes measured once per text.
    if (!m_labelTextsFont.IsSameAs(m_labelFont) || m_labelTexts.size() >= 4096)
    {
        m_labelTexts.clear();
        m_labelTextsFont = m_labelFont;
    }
    const wxString shown = wxString::Format("%.*f", std::max(0, digits), value);
    const std::string key = shown.ToStdString();
    auto found = m_labelTexts.find(key);
    if (found == m_labelTexts.end())
    {
        LabelText text;
        text.line.text = shown;
        dc.GetMultiLineTextExtent(text.line.text, &text.block.x, &text.block.y);
        text.line.extent = dc.GetTextExtent(text.line.text);
        found = m_labelTexts.emplace(key, std::move(text)).first;
    }
    LabelText& text = found->second;
    const int x =
        (rect.GetLeft() + rect.GetRight() + 1 - text.block.x) / 2 + (text.block.x - text.line.extent.x) / 2;
    const int y = (rect.GetTop() + rect.GetBottom() + 1 - text.block.y) / 2;
    const wxBitmap& drawn = CellTextBitmap(text.line, colour, m_labelFont);
    if (drawn.IsOk())
        dc.DrawBitmap(drawn, x, y, true);
    else
    {
        dc.SetTextForeground(colour);
        dc.DrawText(text.line.text, x, y);
    }
}

void QUORTableEditor::DrawColLabel(wxDC& dc, int col)
{
    const wxRect rect = GetLabelColRect(col);
    dc.DrawRectangle(rect);
    Draw3DBorder(dc, rect);
    DrawLabelText(dc, GetColLabelValue(col), m_colDigits,
                  WasColLabelModified(col) ? m_modifiedCellTextColor : m_cellTextColor, rect);
}

void QUORTableEditor::DrawRowLabel(wxDC& dc, int row)
{
    const wxRect rect = GetLabelRowRect(row);
    dc.DrawRectangle(rect);
    Draw3DBorder(dc, rect);
    DrawLabelText(dc, GetRowLabelValue(row), m_rowDigits,
                  WasRowLabelModified(row) ? m_modifiedCellTextColor : m_cellTextColor, rect);
}

void QUORTableEditor::DrawLabelBackgrounds(wxDC& dc)
{
    const wxRect& c = m_cellsRect;
    dc.DrawRectangle(0, c.y + c.height, c.x + c.width + 4, 5);
    dc.DrawRectangle(c.x + c.width, 0, 5, c.y + c.height + 4);
    dc.DrawRectangle(0, 0, int(m_rowLabelWidth), int(m_colLabelHeight));
}

const wxBitmap& QUORTableEditor::CellTextBitmap(CellText& text, const wxColour& colour, const wxFont& font)
{
    const wxUint32 rgba = colour.GetRGBA();
    for (const auto& drawn : text.drawn)
        if (drawn.first == rgba)
            return drawn.second;
    wxBitmap bitmap;
    const wxSize& extent = text.extent;
    if (extent.x > 0 && extent.y > 0)
    {
        wxImage clear(extent.x, extent.y);
        clear.InitAlpha();
        std::fill_n(clear.GetAlpha(), size_t(extent.x) * extent.y, static_cast<unsigned char>(0));
        bitmap = wxBitmap(clear, 32);
        wxMemoryDC dc(bitmap);
        dc.SetFont(font);
        dc.SetTextForeground(colour);
        dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
        dc.DrawText(text.text, 0, 0);
        dc.SelectObject(wxNullBitmap);
    }
    text.drawn.emplace_back(rgba, bitmap);
    return text.drawn.back().second;
}

wxRegion QUORTableEditor::PendingDamage() const
{
    // Many cells (a row, a selection) are taken as the rectangle around them: a region of hundreds of
    // pieces costs more to build than the pixels it spares.
    constexpr size_t manyCells = 64;
    size_t cells = 0;
    for (const PointArray* list :
         {&m_newRefreshCells, &m_oldRefreshCells, &m_newRefreshLoadCells, &m_oldRefreshLoadCells})
        cells += list->GetCount();
    wxRegion damage;
    wxRect around;
    for (const PointArray* list :
         {&m_newRefreshCells, &m_oldRefreshCells, &m_newRefreshLoadCells, &m_oldRefreshLoadCells})
        for (size_t i = 0; i < list->GetCount(); ++i)
        {
            const wxPoint& cell = (*list)[i];
            const wxRect rect = CellBackgroundRect(cell.x, cell.y).Union(GetCellRectPix(cell.x, cell.y));
            if (cells > manyCells)
                around = around.IsEmpty() ? rect : around.Union(rect);
            else
                damage.Union(rect);
        }
    if (!around.IsEmpty())
        damage.Union(around);
    // A label's raised border reaches a pixel past its right and lower edges.
    auto label = [&damage](wxRect rect) {
        rect.width += 1;
        rect.height += 1;
        damage.Union(rect);
    };
    for (const wxArrayInt* list : {&m_newRefreshColLabels, &m_oldRefreshColLabels})
        for (int col : *list)
            label(GetLabelColRect(col));
    for (const wxArrayInt* list : {&m_newRefreshRowLabels, &m_oldRefreshRowLabels})
        for (int row : *list)
            label(GetLabelRowRect(row));
    if (m_currentLoadSet && m_loadCell.x >= 0 && m_loadCell.y >= 0)
    {
        const int reach = int(m_loadMarkerRadius) + 2;
        damage.Union(wxRect(m_loadMarkerPos.x - reach, m_loadMarkerPos.y - reach, 2 * reach, 2 * reach));
    }
    if (!m_markerBox.IsEmpty())
        damage.Union(m_markerBox);
    return damage;
}

bool QUORTableEditor::RepaintsEverything() const
{
    return m_redrawAll || m_eraseTrailPending || !m_bufferBitmap || m_showHelp;
}

void QUORTableEditor::RefreshPending()
{
    // The window shows the kept picture; only the part the next paint changes needs showing again.
    // With nothing queued the whole window is shown again, as a change the queues do not name may
    // have been made.
    wxRegion damage = RepaintsEverything() ? wxRegion() : PendingDamage();
    if (!damage.IsEmpty() && m_trailEnabled)
    {
        const wxRect trail = TrailBox();
        if (!trail.IsEmpty())
            damage.Union(trail);
        if (!m_shownTrailBox.IsEmpty())
            damage.Union(m_shownTrailBox);
    }
    if (damage.IsEmpty())
    {
        Refresh(true, nullptr);
        return;
    }
    for (wxRegionIterator it(damage); it; ++it)
        RefreshRect(it.GetRect(), false);
}

void QUORTableEditor::PaintPicture(const wxSize& client)
{
    if (!m_bufferBitmap)
        m_bufferBitmap = std::make_unique<wxBitmap>(std::max(client.x, 1), std::max(client.y, 1));
    wxMemoryDC dc(*m_bufferBitmap);
    if (m_eraseTrailPending)
    {
        m_eraseTrailPending = false;
        m_redrawAll = true;
    }
    const bool cellsPending = m_refreshCellsPending;
    const bool loadPending = m_refreshLoadCellsPending;
    const bool pending = cellsPending || loadPending;
    ++m_paintCount;
    // A partial paint draws, clipped to the cells and labels it repaints, whatever a full paint draws that
    // reaches into them, in the same order: that part comes out as a full paint would draw it, the rest of
    // the picture stays as it is, and the window needs to show only that part again.
    m_paintedAll = m_redrawAll;
    m_paintedDamage = wxRegion();
    if (!m_redrawAll && pending)
    {
        m_paintedDamage = PendingDamage();
        if (!m_paintedDamage.IsEmpty())
            dc.SetDeviceClippingRegion(m_paintedDamage);
    }
    const bool draws = m_redrawAll || !m_paintedDamage.IsEmpty();
    const wxRegion& damage = m_paintedDamage;
    auto reaches = [this, &damage](const wxRect& rect) {
        return m_redrawAll || damage.Contains(rect) != wxOutRegion;
    };
    if (m_redrawAll)
    {
        ++m_fullPaintCount;
        CalculateGridValueLimits();
    }
    if (draws)
    {
        ++m_drawCount;
        dc.SetBrush(wxBrush(m_widgetBackgroundColor));
        dc.SetPen(wxPen(m_widgetBackgroundColor, 1));
        dc.DrawRectangle(0, 0, client.x, client.y);
        if (m_redrawAll)
            ClearRefreshArrays();
        for (int r = m_firstVisibleRow; r < m_numberRows; ++r)
            for (int c = m_firstVisibleCol; c < m_numberCols; ++c)
                if (reaches(CellBackgroundRect(r, c)))
                    DrawBackgroundCustomCells(dc, wxPoint(r, c));
    }

    if (draws && m_numberRows > 0 && m_numberCols > 0)
    {
        dc.SetPen(wxPen(m_gridLinesColor, 1, wxPENSTYLE_SOLID));
        const double cw = m_cellWidth;
        const double ch = m_cellHeight;
        const int x0 = int(m_rowLabelWidth - m_firstVisibleCol * cw);
        const int y0 = int(m_colLabelHeight - m_firstVisibleRow * ch);
        const int xEnd = int(m_rowLabelWidth + (m_numberCols - 1 - m_firstVisibleCol) * cw) + int(cw);
        const int yEnd = int(m_colLabelHeight + (m_numberRows - 1 - m_firstVisibleRow) * ch) + int(ch) - 1;
        for (int r = m_firstVisibleRow + 1; r <= m_numberRows; ++r)
        {
            const int y = int(r * ch - 1) + y0;
            dc.DrawLine(x0, y, xEnd, y);
        }
        for (int c = m_firstVisibleCol + 1; c <= m_numberCols; ++c)
        {
            const int x = int(c * cw - 1) + x0;
            dc.DrawLine(x, y0, x, yEnd);
        }
    }
    if (m_currentLoadSet && draws)
    {
        m_markerBox = wxRect();
        DrawCurrentLoadMarker(dc, wxRect(client));
        if (m_loadCell.x >= 0 && m_loadCell.y >= 0)
        {
            const int reach = int(m_loadMarkerRadius) + 2;
            m_markerBox = wxRect(m_loadMarkerPos.x - reach, m_loadMarkerPos.y - reach, 2 * reach, 2 * reach);
        }
    }
    else if (draws)
        m_markerBox = wxRect();

    dc.SetFont(m_labelFont);
    m_labelShadowPen = wxPen(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW), 1, wxPENSTYLE_SOLID);
    dc.SetBrush(wxBrush(m_labelBackgroundColor, wxBRUSHSTYLE_SOLID));
    dc.SetPen(wxPen(m_labelBackgroundColor, 1));
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    // A label's raised border reaches a pixel past its right and lower edges.
    auto labelReaches = [&reaches](wxRect rect) {
        rect.width += 1;
        rect.height += 1;
        return reaches(rect);
    };
    if (draws)
    {
        DrawLabelBackgrounds(dc);
        for (int c = m_firstVisibleCol; c < m_numberCols; ++c)
            if (labelReaches(GetLabelColRect(c)))
                DrawColLabel(dc, c);
        for (int r = m_firstVisibleRow; r < m_numberRows; ++r)
            if (labelReaches(GetLabelRowRect(r)))
                DrawRowLabel(dc, r);
    }
    if (draws && pending)
        DrawLabelBackgrounds(dc);

    if (draws)
    {
        PrepareCellTextDC(dc);
        for (int r = m_firstVisibleRow; r < m_numberRows; ++r)
            for (int c = m_firstVisibleCol; c < m_numberCols; ++c)
                if (m_redrawAll || reaches(CellTextRect(dc, r, c)))
                    DrawCellLabel(dc, wxPoint(r, c));
    }

    // With the trail running, the help panel lies over the trail on the shown picture.
    if (m_showHelp && !m_trailEnabled)
        drawHelpPanel(dc);
    dc.DestroyClippingRegion();
    dc.SelectObject(wxNullBitmap);
    m_redrawAll = false;
    if (m_trailEnabled)
        PaintTrailOver();

    if (pending)
    {
        m_oldRefreshRowLabels = m_newRefreshRowLabels;
        m_oldRefreshColLabels = m_newRefreshColLabels;
        m_newRefreshRowLabels.Clear();
        m_newRefreshColLabels.Clear();
    }
    if (cellsPending)
        ClearQueuedCells(true, false);
    if (loadPending)
    {
        m_oldRefreshLoadCells = m_newRefreshLoadCells;
        m_newRefreshLoadCells.Clear();
    }
    m_refreshCellsPending = m_refreshLoadCellsPending = false;
    ClearQueuedCells(false, true);
}

wxRect QUORTableEditor::TrailBox() const
{
    if (m_loadTrail.size() < 2)
        return wxRect();
    int left = m_loadTrail.front().x;
    int right = left;
    int top = m_loadTrail.front().y;
    int bottom = top;
    for (const wxPoint& p : m_loadTrail)
    {
        left = std::min(left, p.x);
        right = std::max(right, p.x);
        top = std::min(top, p.y);
        bottom = std::max(bottom, p.y);
    }
    // A wide pen reaches half its width past the points, its anti-aliased edge a pixel more.
    const int reach = m_trailLineWidth / 2 + 2;
    return wxRect(wxPoint(left - reach, top - reach), wxPoint(right + reach, bottom + reach));
}

void QUORTableEditor::PaintTrailOver()
{
    const wxSize size = m_bufferBitmap->GetSize();
    const bool whole =
        !m_shownPicture.IsOk() || m_shownPicture.GetSize() != size || m_paintedAll || m_showHelp;
    if (!m_shownPicture.IsOk() || m_shownPicture.GetSize() != size)
        m_shownPicture = wxBitmap(size, m_bufferBitmap->GetDepth());
    const wxRect trail = TrailBox();
    // What the grid's paint changed, where the trail was and where it is now; elsewhere the shown
    // picture already holds the grid's pixels with the same lines over them.
    wxRegion damage = whole ? wxRegion(wxRect(size)) : m_paintedDamage;
    if (!whole)
    {
        if (!m_shownTrailBox.IsEmpty())
            damage.Union(m_shownTrailBox);
        if (!trail.IsEmpty())
            damage.Union(trail);
        damage.Intersect(wxRect(size));
    }
    m_shownTrailBox = trail;
    if (damage.IsEmpty())
        return;
    wxMemoryDC grid;
    grid.SelectObjectAsSource(*m_bufferBitmap);
    wxMemoryDC dc(m_shownPicture);
    for (wxRegionIterator it(damage); it; ++it)
    {
        const wxRect r = it.GetRect();
        dc.Blit(r.x, r.y, r.width, r.height, &grid, r.x, r.y);
    }
    grid.SelectObject(wxNullBitmap);
    dc.SetDeviceClippingRegion(damage);
    drawLoadTrail(dc);
    if (m_showHelp)
        drawHelpPanel(dc);
    dc.DestroyClippingRegion();
    dc.SelectObject(wxNullBitmap);
    if (!m_paintedAll)
        m_paintedDamage = damage;
}

void QUORTableEditor::ShowPicture(wxDC& paintDc, const wxSize& client)
{
    const wxBitmap& shown = *GetBufferBitmap();
    if (shown.GetSize() != client || shown.HasAlpha())
        paintDc.Clear();
    paintDc.DrawBitmap(shown, 0, 0);
    SelectableWidgetBase* selectable = GetSelectableWidgetBase();
    if (selectable && selectable->IsSelected() && selectable->GetSelectionBitmap())
        paintDc.DrawBitmap(*selectable->GetSelectionBitmap(), 0, 0, true);
}

void QUORTableEditor::OnPaint(wxPaintEvent&)
{
    const wxSize client = GetClientSize();
    PaintPicture(client);
    // Where the window system keeps its own back buffer (GTK does), the picture goes straight to it.
    if (IsDoubleBuffered())
    {
        wxPaintDC paintDc(this);
        ShowPicture(paintDc, client);
    }
    else
    {
        wxBufferedPaintDC paintDc(this);
        ShowPicture(paintDc, client);
    }
    m_helpPanelStale = false;
    // What this paint changed outside the part the window asked for (cells queued by a caller that
    // refreshed less) is shown by one more paint.
    wxRegion unseen = m_paintedAll ? wxRegion(wxRect(client)) : m_paintedDamage;
    if (!unseen.IsEmpty())
    {
        unseen.Subtract(GetUpdateRegion());
        for (wxRegionIterator it(unseen); it; ++it)
            RefreshRect(it.GetRect(), false);
    }
}
