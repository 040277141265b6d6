/*
 * Paints a grid of statistics and turns mouse, keyboard and menu input into notifications. A paint
 * runs from PaintOn through the labels to DrawData, which brings the value scale up to date, picks
 * font and number format, draws the cells and finally frames the selection. The setters change
 * what is shown and mark the scale stale where it depends on them. Input handlers share the
 * current cell and the two selection ends, update these first and then notify, so observers that
 * ask back see the new state. Fixes, feature changes and histograms are only requested here;
 * observers carry them out.
 */
#include "rtdatastat/ui/RTDataStatTable.h"

#include "descriptors/GaugeDescManagerSQL.h"
#include "rtdatastat/AccSet.h"
#include "rtdatastat/ui/PaintedTableCells.h"
#include "widgets/GaugeProperties.h"

#include <wx/dcbuffer.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/settings.h>

#include <cmath>
#include <map>

// The extern declaration in the header gives this const external linkage; without it the name
// would be local to this source.
const wxString strNA = "N/A";

namespace {
// The five feature ids must stay consecutive and in this order, because OnRClick binds one handler
// to the range from idStatMenuCount to idStatMenuVar.
const int idStatMenuCount = wxNewId();
const int idStatMenuMin = wxNewId();
const int idStatMenuMax = wxNewId();
const int idStatMenuMean = wxNewId();
const int idStatMenuVar = wxNewId();
const int idShowHistogram = wxNewId();
const int idFixCells = wxNewId();

const wxColour SelectionColour(128, 128, 255);
const wxColour Grey(160, 160, 160);
} // namespace

// Rows and columns are capped at 255 each, and labels beyond that get no data cells. Members are
// initialised in the order the header declares them, so m_cols and m_rows must stay declared
// before m_checked, which is sized from them.
RTDataStatTable::RTDataStatTable(wxWindow* parent, int width, int height, const wxArrayString& colLabels,
                                 const wxArrayString& rowLabels, const wxString& symbolName, bool fixEnabled)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxSize(width, height), 0), m_fixEnabled(fixEnabled),
      m_cols(static_cast<int>(std::min<size_t>(colLabels.size(), 255))),
      m_rows(static_cast<int>(std::min<size_t>(rowLabels.size(), 255))), m_width(width), m_height(height),
      m_colLabels(colLabels), m_rowLabels(rowLabels), m_checked(m_rows, m_cols),
      m_gaugeDescMgr(GaugeDescHelper::GetGDMgr()), m_symbolName(symbolName)
{
    // wxAutoBufferedPaintDC in OnPaint requires this style; it also stops the system from erasing
    // the background first, which would flicker.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    resetColorGradients();
    resizeTo(width, height);
    Bind(wxEVT_PAINT, &RTDataStatTable::OnPaint, this);
    Bind(wxEVT_SIZE, &RTDataStatTable::OnSize, this);
    // Press, release and motion share one handler, since a drag selection is followed across all
    // three.
    Bind(wxEVT_LEFT_DOWN, &RTDataStatTable::OnMouse, this);
    Bind(wxEVT_LEFT_UP, &RTDataStatTable::OnMouse, this);
    Bind(wxEVT_MOTION, &RTDataStatTable::OnMouse, this);
    Bind(wxEVT_RIGHT_DOWN, &RTDataStatTable::OnRClick, this);
    Bind(wxEVT_KEY_DOWN, &RTDataStatTable::OnKeyDown, this);
    Bind(wxEVT_SET_FOCUS, &RTDataStatTable::OnFocusEvent, this);
}

// The cell size derived here is the base of both drawing and hit testing, so each size change has
// to come through this method.
void RTDataStatTable::resizeTo(int width, int height)
{
    m_width = width;
    m_height = height;
    paintedtable::cellSize(m_width, m_height, m_cols, m_rows, m_cellWidth, m_cellHeight);
    m_cellRect = wxRect(0, 0, m_cellWidth, m_cellHeight);
    Refresh(false);
}

void RTDataStatTable::OnSize(wxSizeEvent& event)
{
    resizeTo(event.GetSize().GetWidth(), event.GetSize().GetHeight());
    event.Skip();
}

void RTDataStatTable::setBgColor(wxColour colour)
{
    m_bgColour = colour;
    Refresh(true);
}

// Puts back the built-in five-stop scale, running from the lowest to the highest value of the
// table, and switches custom colours off.
void RTDataStatTable::resetColorGradients()
{
    m_gradient.Clear();
    for (const wxColour& c : {wxColour(32, 64, 255), wxColour(32, 128, 32), wxColour(224, 224, 32),
                              wxColour(128, 64, 0), wxColour(224, 128, 64)})
        m_gradient.Add(c);
    m_useCustomColours = false;
    if (m_matrix)
        Refresh(false);
}

// The two arrays are read as pairs: a value and the packed colour that belongs to it. The values
// have to ascend, because the lookup walks up to the first one above the cell's value. If the
// lengths differ, the surplus entries are ignored.
void RTDataStatTable::setCustomColors(DoubleArray values, DoubleArray colours)
{
    m_customValues = values;
    m_customColours = colours;
    m_useCustomColours = true;
    Refresh(true);
}

// Unpacks a colour stored as a number, with red in the highest of three bytes: 16711680 is
// 0xFF0000 and gives pure red, 255 gives pure blue.
wxColour RTDataStatTable::dbl2Color(double value)
{
    // A stored step that is no number or out of every range still gives a colour.
    long long v = 0;
    // Casting a double outside the range of long long is undefined, hence the limit just below 2
    // to the power of 63. Rejected values stay 0 and give black.
    if (std::isfinite(value) && std::fabs(value) < 9e18)
        v = static_cast<long long>(value);
    return wxColour((v >> 16) & 255, (v >> 8) & 255, v & 255, 255);
}

wxColour RTDataStatTable::calcCustomColorCellVal(double value) const
{
    const size_t n = std::min(m_customValues.size(), m_customColours.size());
    if (n == 0)
        return wxColour(255, 255, 255);
    // Written as a negated comparison so that NaN also ends here and takes the first colour.
    if (!(value > m_customValues[0]))
        return dbl2Color(m_customColours[0]);
    if (value >= m_customValues[n - 1])
        return dbl2Color(m_customColours[n - 1]);
    // Finds the first stop above the value; the colour is then mixed from that stop and the one
    // before it. The bound keeps k on a valid index.
    size_t k = 1;
    while (k < n - 1 && !(m_customValues[k] > value))
        ++k;
    const double span = m_customValues[k] - m_customValues[k - 1];
    // Two equal stops would divide by zero, so they give the lower stop's colour. Otherwise t is
    // the share of the way: with stops 0 and 10, a value of 2.5 gives 0.25, and a channel going
    // from 0 to 200 becomes 50.
    const double t = span != 0 && std::isfinite(span) ? (value - m_customValues[k - 1]) / span : 0;
    const wxColour a = dbl2Color(m_customColours[k - 1]), b = dbl2Color(m_customColours[k]);
    auto channel = [t](int ca, int cb) { return ca - static_cast<int>(std::trunc(t * (ca - cb))); };
    return wxColour(channel(a.Red(), b.Red()), channel(a.Green(), b.Green()), channel(a.Blue(), b.Blue()),
                    255);
}

// Relies on m_tblMin and m_tblMax being current. A caller outside the paint should run
// refreshMinMax first. Red marks values below the scale and, with the built-in gradient, values
// that are not finite.
wxColour RTDataStatTable::GetCellColor(double value) const
{
    if (m_useCustomColours)
        return calcCustomColorCellVal(value);
    if (m_gradient.IsEmpty() || !std::isfinite(value))
        return *wxRED;
    const double span = m_tblMax - m_tblMin;
    // A scale of one value puts everything on the first stop.
    if (!(span > 0) || !std::isfinite(span))
        return value < m_tblMin ? *wxRED : m_gradient[0];
    const float t = static_cast<float>((value - m_tblMin) / span);
    if (t < 0)
        return *wxRED;
    // Spreads the scale evenly over the stops. With five stops and a scale of 0 to 100, the value
    // 30 gives p = 1.2, so stop 1 is mixed with a fifth of stop 2: red goes from 32 towards 224
    // and becomes 70.
    const int m = static_cast<int>(m_gradient.size()) - 1;
    const float p = t * m;
    const int i = static_cast<int>(p);
    if (i > m)
        return m_gradient[m];
    // At the top of the scale i is already the last stop; clamping j keeps the index valid and
    // yields that stop's colour.
    const int j = std::min(i + 1, m);
    const float f = p - i;
    const wxColour& a = m_gradient[i];
    const wxColour& b = m_gradient[j];
    auto channel = [f](int ca, int cb) { return ca - static_cast<int>(std::trunc(f * (ca - cb))); };
    return wxColour(channel(a.Red(), b.Red()), channel(a.Green(), b.Green()), channel(a.Blue(), b.Blue()),
                    255);
}

void RTDataStatTable::setMatrix(AccSetMatrix* matrix)
{
    // The pointer is only stored, so the matrix must outlive its use here. Check marks and scale
    // describe the previous matrix and are dropped with it.
    m_matrix = matrix;
    m_checked.clear();
    m_minMaxValid = false;
    Refresh(true);
}

void RTDataStatTable::selectStatisticalFeature(unsigned char feature)
{
    // Each feature has its own range of values, so the colour scale has to be found anew.
    m_feature = feature;
    m_minMaxValid = false;
    Refresh(true);
}

void RTDataStatTable::setMinCount(unsigned count, bool redraw)
{
    // The count limit decides which cells take part in the scale, which is why a redraw also
    // invalidates it. With redraw false the new limit is only stored.
    m_minCount = count;
    if (redraw)
    {
        m_minMaxValid = false;
        Refresh(true);
    }
}

void RTDataStatTable::setMaxVariance(double variance, bool redraw)
{
    // The limit is kept as a whole number: 5.9 becomes 5. Zero, negative and non-finite input all
    // become 0, which greys every cell that has any spread.
    m_maxVariance = std::isfinite(variance) && variance > 0 ? static_cast<unsigned>(std::trunc(variance)) : 0;
    if (redraw)
    {
        m_minMaxValid = false;
        Refresh(true);
    }
}

void RTDataStatTable::checkCell(int row, int col)
{
    if (!inside(row, col))
        return;
    // The mark lasts until setMatrix; it makes DrawData show "OK" on green instead of the value.
    m_checked[row * m_cols + col] = 1;
    Refresh(true);
}

bool RTDataStatTable::isChecked(int row, int col) const
{
    return inside(row, col) && m_checked.get(row * m_cols + col) != 0;
}

void RTDataStatTable::setSelection(cell first, cell second)
{
    // Both ends must lie in the grid, otherwise the old selection stays. Observers are not told
    // about a selection set this way.
    if (!inside(first.row, first.col) || !inside(second.row, second.col))
        return;
    m_selStart = first;
    m_selEnd = second;
    Refresh(true);
}

void RTDataStatTable::getSelectionCells(cell& topLeft, cell& bottomRight) const
{
    // The ends are stored in the order they were picked, so a drag up or to the left has its start
    // below or right of its end. Ends (3,1) and (1,4) give the corners (1,1) and (3,4).
    topLeft = cell{std::min(m_selStart.row, m_selEnd.row), std::min(m_selStart.col, m_selEnd.col)};
    bottomRight = cell{std::max(m_selStart.row, m_selEnd.row), std::max(m_selStart.col, m_selEnd.col)};
}

bool RTDataStatTable::isInSelection(int row, int col) const
{
    // A single cell does not count as a selection, so it keeps its value colour and gets only the
    // frame from SelectCell.
    if (m_selStart == m_selEnd)
        return false;
    cell a, b;
    getSelectionCells(a, b);
    return row >= a.row && row <= b.row && col >= a.col && col <= b.col;
}

wxRect RTDataStatTable::GetCellRect(int row, int col) const
{
    return paintedtable::dataCellRect(row, col, m_cellWidth, m_cellHeight);
}

bool RTDataStatTable::HitTest(wxPoint point, int& row, int& col) const
{
    // Cells repeat every width + 2 pixels, and the first column and row hold labels. With a width
    // of 30, x = 100 leaves 68 after the label column, and 68 / 32 is column 2.
    const int x = point.x - (m_cellWidth + 2), y = point.y - (m_cellHeight + 2);
    // Also rules out a division by zero. On this return row and col are left unset, so callers may
    // use them only after true.
    if (x < 0 || y < 0 || m_cellWidth + 2 <= 0 || m_cellHeight + 2 <= 0)
        return false;
    col = x / (m_cellWidth + 2);
    row = y / (m_cellHeight + 2);
    return col < m_cols && row < m_rows;
}

void RTDataStatTable::updateTable(const wxString&, wxPoint pt)
{
    // A position from another table's viewer may lie outside this grid.
    if (!inside(pt.y, pt.x))
        return;
    // The point carries the column in x and the row in y. The position is not passed on to other
    // viewers from here.
    m_currentCell = cell{pt.y, pt.x};
    m_selStart = m_selEnd = m_currentCell;
    m_extending = false;
    notifyObservers(CodeCell, pt.y * m_cols + pt.x);
    // The next focus event hands the focus back to the window that had it, so following another
    // viewer does not take the keyboard away from it.
    m_returnFocus = true;
    Refresh(false);
}

double RTDataStatTable::CellValue(const AccSet& acc) const
{
    switch (m_feature)
    {
    // Cells without values have no minimum or maximum, so 0 stands in; DrawData shows strNA for
    // them instead.
    case FeatureMin:
        return accset::count(acc) ? accset::min(acc) : 0;
    case FeatureMax:
        return accset::count(acc) ? accset::max(acc) : 0;
    case FeatureMean:
        return accset::mean(acc);
    case FeatureVariance:
        return accset::spread(acc);
    default:
        return accset::count(acc);
    }
}

int RTDataStatTable::CalcFontSize(wxDC& dc, wxRect rect, const wxString& text, wxFont font)
{
    return paintedtable::calcFontSize(dc, rect, text, font);
}

void RTDataStatTable::Draw3DCells(wxDC& dc)
{
    paintedtable::drawFrameAndLabels(dc, m_colLabels, m_rowLabels, m_cellWidth, m_cellHeight);
}

void RTDataStatTable::GetTblMinMax()
{
    if (!m_matrix)
        return;
    // The start values are reversed so that the first cell accepted replaces both. If none is
    // accepted they stay, and CalcCellFontSize recognises that by m_tblMax.
    m_tblMin = 9e9;
    m_tblMax = -9e9;
    for (int r = 0; r < m_rows; ++r)
        for (int c = 0; c < m_cols; ++c)
        {
            const AccSet* acc = m_matrix->getData(r * m_cols + c);
            if (!acc)
                continue;
            const unsigned n = accset::count(*acc);
            // Empty cells matter only when counts are shown, and cells outside the count limits
            // must not stretch the scale. The spread limit is not applied here, so cells greyed
            // for their spread still take part.
            if ((n == 0 && m_feature != FeatureCount) || n < m_minCount || n > m_maxCount)
                continue;
            const double v = CellValue(*acc);
            if (v < m_tblMin)
                m_tblMin = v;
            if (v > m_tblMax)
                m_tblMax = v;
        }
    m_minMaxValid = true;
}

// Returns the largest size at which the sample texts all fit a cell. It also settles m_numFormat
// as a side effect, so it must run before DrawData formats any value.
int RTDataStatTable::CalcCellFontSize(wxDC& dc)
{
    const wxFont font(10, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL);
    int s = CalcFontSize(dc, m_cellRect, strNA, font);
    if (m_feature == FeatureCount)
    {
        if (m_tblMax > -9e9)
            s = std::min(s, CalcFontSize(dc, m_cellRect, wxString::Format("%.0f", m_tblMax), font));
        return s;
    }
    wxString format = m_formatOverride;
    double lo = 0, hi = 0;
    if (m_gaugeDescMgr)
    {
        // The override wins, then the gauge descriptor's format; if both are empty, m_numFormat
        // stays as it was.
        if (format.empty())
        {
            const wxVariant f = m_gaugeDescMgr->GetGaugeDescFieldBySymbolName(m_symbolName, "numformat");
            if (!f.IsNull())
                format = f.GetString();
        }
        const wxVariant l = m_gaugeDescMgr->GetGaugeDescFieldBySymbolName(m_symbolName, "Lo");
        const wxVariant h = m_gaugeDescMgr->GetGaugeDescFieldBySymbolName(m_symbolName, "Hi");
        if (!l.IsNull())
            l.GetString().ToCDouble(&lo);
        if (!h.IsNull())
            h.GetString().ToCDouble(&hi);
    }
    if (!format.empty())
        m_numFormat = format;
    // The ends of the gauge's range stand in for the cell values, which spares measuring each one;
    // a missing end counts as 0.
    s = std::min(s, CalcFontSize(dc, m_cellRect, wxString::Format(m_numFormat, lo), font));
    s = std::min(s, CalcFontSize(dc, m_cellRect, wxString::Format(m_numFormat, hi), font));
    return s;
}

void RTDataStatTable::DrawData(wxDC& dc)
{
    // Must come first: both the font size for counts and the cell colours read the scale.
    if (!m_minMaxValid)
        GetTblMinMax();
    wxFont font(10, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL);
    font.SetPointSize(std::max(1, CalcCellFontSize(dc) - 1));
    dc.SetFont(font);
    const int pw = m_cellWidth + 2, ph = m_cellHeight + 2;
    // Many cells show the same text; measuring each text once keeps a 32 x 32 paint quick.
    std::map<wxString, wxSize> extents;
    for (int r = 0; r < m_rows; ++r)
        for (int c = 0; c < m_cols; ++c)
        {
            // A cell for which the matrix has no set stays blank, unlike an empty set, which shows
            // strNA.
            const AccSet* acc = m_matrix->getData(r * m_cols + c);
            if (!acc)
                continue;
            const unsigned n = accset::count(*acc);
            const bool selected = isInSelection(r, c);
            wxString text;
            if (n == 0 && m_feature != FeatureCount)
            {
                dc.SetTextForeground(Grey);
                dc.SetBrush(wxBrush(selected ? SelectionColour : *wxWHITE));
                dc.SetPen(*wxWHITE_PEN);
                dc.DrawRectangle(GetCellRect(r, c));
                text = strNA;
            }
            else
            {
                const double v = CellValue(*acc);
                const double sd = accset::spread(*acc);
                if (m_feature == FeatureCount)
                {
                    text = wxString::Format("%.0f", v);
                }
                else
                {
                    wxColour fill = GetCellColor(v);
                    if (m_checked.get(r * m_cols + c))
                    {
                        text = "OK";
                        fill = wxColour(0, 128, 0);
                    }
                    else
                    {
                        text = wxString::Format(m_numFormat, v);
                    }
                    // The selection colour overrides both the value colour and the green of a
                    // checked cell.
                    if (selected)
                        fill = SelectionColour;
                    dc.SetBrush(wxBrush(fill));
                    dc.SetPen(wxPen(fill, 1, wxPENSTYLE_SOLID));
                    dc.DrawRectangle(GetCellRect(r, c));
                }
                // Painted over the fill drawn just before, so a masked cell ends up white, or in
                // the selection colour, with its text in grey. The text itself is kept, including
                // "OK".
                if (n < m_minCount || n > m_maxCount || sd > m_maxVariance)
                {
                    dc.SetTextForeground(Grey);
                    dc.SetBrush(wxBrush(selected ? SelectionColour : *wxWHITE));
                    dc.SetPen(*wxWHITE_PEN);
                    dc.DrawRectangle(GetCellRect(r, c));
                }
            }
            auto known = extents.find(text);
            if (known == extents.end())
                known = extents.emplace(text, dc.GetTextExtent(text)).first;
            const wxSize t = known->second;
            // Centres the text in its cell, past the label column and row: in column 0 with a
            // width of 30, a text 20 pixels wide starts at 32 + 1 + 5 = 38.
            dc.DrawText(text, (c + 1) * pw + 1 + (m_cellWidth - t.GetWidth()) / 2,
                        (r + 1) * ph + 1 + (m_cellHeight - t.GetHeight()) / 2);
            // Grey from an empty or masked cell would otherwise carry over to the next one.
            dc.SetTextForeground(*wxBLACK);
        }
    // Drawn last, as the cell fills would cover parts of the frame.
    SelectCell(dc);
}

void RTDataStatTable::SelectCell(wxDC& dc)
{
    if (!inside(m_selStart.row, m_selStart.col))
        return;
    cell a, b;
    getSelectionCells(a, b);
    const int pw = m_cellWidth + 2, ph = m_cellHeight + 2;
    const wxPen pen = dc.GetPen();
    const wxBrush brush = dc.GetBrush();
    dc.SetPen(wxPen(*wxBLACK, 2, wxPENSTYLE_SOLID));
    // A filled rectangle would hide the values inside the frame. The caller's pen and brush are
    // put back afterwards.
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.DrawRectangle((a.col + 1) * pw, (a.row + 1) * ph, (b.col - a.col + 1) * pw, (b.row - a.row + 1) * ph);
    dc.SetPen(pen);
    dc.SetBrush(brush);
}

void RTDataStatTable::PaintOn(wxDC& dc)
{
    dc.SetBackground(
        wxBrush(m_bgColour.IsOk() ? m_bgColour : wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE)));
    dc.Clear();
    // Cells of less than a pixel leave nothing to draw.
    if (m_cellWidth < 1 || m_cellHeight < 1)
        return;
    Draw3DCells(dc);
    if (m_matrix)
        DrawData(dc);
}

void RTDataStatTable::OnPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    PaintOn(dc);
}

void RTDataStatTable::notifyCell()
{
    notifyObservers(CodeCell, m_currentCell.row * m_cols + m_currentCell.col);
}

void RTDataStatTable::notifyRange()
{
    cell a, b;
    getSelectionCells(a, b);
    const int n = m_rows * m_cols;
    // Packs both corners into one int, each as row * columns + column. With 4 rows and 5 columns n
    // is 20, and (1,2) to (3,4) gives 7 * 20 + 19 = 159; dividing by 20 returns 7, and the
    // remainder is 19. A receiver needs the same grid size to unpack it.
    notifyObservers(CodeRange, (a.row * m_cols + a.col) * n + (b.row * m_cols + b.col));
}

void RTDataStatTable::OnMouse(wxMouseEvent& event)
{
    int r, c;
    if (HitTest(event.GetPosition(), r, c))
    {
        if (event.LeftIsDown())
        {
            // The first event with the button down sets the anchor, and later ones over a cell
            // move the other end and report the range. A drag released outside the cells ends at
            // the next event over a cell with the button up.
            if (!m_dragging)
            {
                m_dragging = true;
                m_selStart = cell{r, c};
            }
            else
            {
                m_selEnd = cell{r, c};
                notifyRange();
            }
            Refresh(false);
        }
        else
        {
            m_dragging = false;
        }
    }
    // OnLeftButton skips the event itself, so only the other kinds are skipped here.
    if (event.GetEventType() == wxEVT_LEFT_DOWN)
        OnLeftButton(event);
    else
        event.Skip();
}

void RTDataStatTable::OnLeftButton(wxMouseEvent& event)
{
    // Key events arrive only while the panel has the focus.
    SetFocus();
    int r, c;
    if (!HitTest(event.GetPosition(), r, c))
    {
        event.Skip();
        return;
    }
    if (event.ControlDown())
    {
        m_currentCell = m_selEnd = cell{r, c};
        if (m_selStart == invalid_cell)
            m_selStart = cell{0, 0};
        notifyRange();
    }
    else
    {
        m_currentCell = m_selStart = m_selEnd = cell{r, c};
        notifyCell();
        // Other viewers take the position as column in x and row in y, the order updateTable
        // expects.
        if (m_dataMgr)
            m_dataMgr->updateTableViewers(this, "RTDataStatTable", wxPoint(c, r));
    }
    Refresh(false);
    event.Skip();
}

void RTDataStatTable::OnRClick(wxMouseEvent& event)
{
    // m_fixEnabled is set at construction only, so the panel builds one of the two menus, on first
    // use, and keeps it.
    if (m_fixEnabled)
    {
        if (!m_popupMenu)
        {
            m_popupMenu = new wxMenu;
            m_popupMenu->Append(idFixCells, "Fix selected cells\tT", "");
            m_popupMenu->Bind(
                wxEVT_MENU,
                [this](wxCommandEvent&) {
                    notifyObservers(CodeFix, 0);
                    Refresh(false);
                },
                idFixCells);
        }
        int r, c;
        if (!HitTest(event.GetPosition(), r, c))
        {
            event.Skip();
            return;
        }
        // An existing selection survives the right click, since it is what the fix applies to;
        // only without one is the cell under the pointer taken.
        if (m_selStart == invalid_cell)
        {
            m_currentCell = m_selStart = m_selEnd = cell{r, c};
            notifyCell();
            Refresh(false);
        }
        PopupMenu(m_popupMenu, event.GetPosition());
        return;
    }
    if (!m_popupMenu)
    {
        m_popupMenu = new wxMenu;
        const std::pair<int, const char*> items[] = {{idStatMenuCount, "Count"},
                                                     {idStatMenuMin, "Min"},
                                                     {idStatMenuMax, "Max"},
                                                     {idStatMenuMean, "Mean"},
                                                     {idStatMenuVar, "Variance"}};
        for (const auto& item : items)
            m_popupMenu->AppendRadioItem(item.first, item.second, item.second);
        // Matches the initial m_feature. The menu is reused, so its radio items remember the last
        // choice.
        m_popupMenu->Check(idStatMenuMean, true);
        m_popupMenu->AppendSeparator();
        m_popupMenu->Append(idShowHistogram, "Show Histogram", "Show Histogram");
        m_popupMenu->Bind(
            wxEVT_MENU,
            [this](wxCommandEvent& e) {
                const int id = e.GetId();
                // The numbers equal the Feature values. The shown feature changes only when an
                // observer answers with selectStatisticalFeature.
                const int code = id == idStatMenuCount  ? 0
                                 : id == idStatMenuMin  ? 1
                                 : id == idStatMenuMax  ? 2
                                 : id == idStatMenuMean ? 3
                                 : id == idStatMenuVar  ? 4
                                                        : -1;
                if (code < 0)
                    e.Skip();
                else
                    notifyObservers(CodeFeature, code);
            },
            idStatMenuCount, idStatMenuVar);
        m_popupMenu->Bind(
            wxEVT_MENU,
            [this](wxCommandEvent& e) {
                if (inside(m_currentCell.row, m_currentCell.col))
                    notifyObservers(CodeHistogram, static_cast<void*>(this));
                else
                {
                    wxMessageBox("Select a cell first", "Error", wxOK | wxICON_ERROR, this);
                    e.Skip();
                }
            },
            idShowHistogram);
    }
    PopupMenu(m_popupMenu, event.GetPosition());
}

void RTDataStatTable::OnKeyDown(wxKeyEvent& event)
{
    // The keys act relative to the current cell, so without one they are passed on.
    if (!inside(m_currentCell.row, m_currentCell.col))
    {
        event.Skip();
        return;
    }
    const int key = event.GetKeyCode();
    if (key == 'T')
    {
        if (m_fixEnabled)
            notifyObservers(CodeFix, 0);
        else
            event.Skip();
        return;
    }
    if (key == 'A')
    {
        if (event.ControlDown())
        {
            cell a, b;
            getSelectionCells(a, b);
            // Ctrl+A toggles: if the whole grid is already selected, the selection shrinks back to
            // the current cell.
            if (a == cell{0, 0} && b == cell{m_rows - 1, m_cols - 1})
            {
                m_selStart = m_selEnd = m_currentCell;
                m_extending = false;
                notifyCell();
            }
            else
            {
                m_selStart = cell{0, 0};
                m_selEnd = cell{m_rows - 1, m_cols - 1};
                // Keeps (0,0) as the anchor, so a following Shift+arrow resizes this selection
                // instead of starting a new one.
                m_extending = true;
                notifyRange();
            }
            Refresh(false);
        }
        event.Skip();
        return;
    }
    cell next = m_currentCell;
    switch (key)
    {
    case WXK_LEFT:
        next.col = std::max(0, next.col - 1);
        break;
    case WXK_RIGHT:
        next.col = std::min(m_cols - 1, next.col + 1);
        break;
    case WXK_UP:
        next.row = std::max(0, next.row - 1);
        break;
    case WXK_DOWN:
        next.row = std::min(m_rows - 1, next.row + 1);
        break;
    case WXK_HOME:
        next = cell{0, 0};
        break;
    case WXK_END:
        next = cell{m_rows - 1, m_cols - 1};
        break;
    default:
        event.Skip();
        return;
    }
    const bool moved = next != m_currentCell;
    // The cell left behind becomes the fixed end when Shift starts a selection: from (2,2),
    // Shift+Right selects (2,2) to (2,3), and a second press extends it to (2,4).
    const cell anchor = m_currentCell;
    m_currentCell = next;
    if (event.ShiftDown())
    {
        if (!m_extending)
        {
            m_extending = true;
            m_selStart = anchor;
        }
        if (moved)
        {
            m_selEnd = m_currentCell;
            notifyRange();
            Refresh(false);
        }
    }
    else
    {
        m_selStart = m_selEnd = m_currentCell;
        m_extending = false;
        // At the edge of the grid the clamped move changes nothing, so neither viewers nor
        // observers are told.
        if (moved)
        {
            if (m_dataMgr)
                m_dataMgr->updateTableViewers(this, "RTDataStatTable", wxPoint(next.col, next.row));
            notifyCell();
            Refresh(false);
        }
    }
    event.Skip();
}

void RTDataStatTable::OnFocusEvent(wxFocusEvent& event)
{
    wxWindow* from = event.GetWindow();
    const bool back = from && m_returnFocus;
    // Cleared before SetFocus so that the request is used once; otherwise later clicks into the
    // panel would lose the focus again.
    m_returnFocus = false;
    if (back)
        from->SetFocus();
    else
        event.Skip();
}
