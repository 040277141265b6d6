// The live load marker on the map grid: the cell of the operating point, the marker placed inside it, the
// cells and labels it covers, and the trail of its last positions.
#include "drawing/DrawHelper.h"
#include "widgets/table/QUORTableEditor.h"

#include <wx/dc.h>

#include <cmath>

// Ends in one of three ways: no paint, a paint after the timer's tick, or a paint at once. The
// earlier state is copied first because CalculateLoadCellPoints overwrites it.
void QUORTableEditor::SetCurrentLoad(double rowValue, double colValue)
{
    if (std::fabs(rowValue - m_currentLoadRowValue) < 1e-6 &&
        std::fabs(colValue - m_currentLoadColValue) < 1e-6)
        return;
    const bool wasSet = m_currentLoadSet;
    const wxPoint cell = m_loadCell;
    const wxPoint pos = m_loadMarkerPos;
    const wxColour colour = m_currentLoadMarkerColor;
    // Length alone can miss a change: a full trail drops its oldest point as it gains a new one,
    // so the front is kept too.
    const size_t trailPoints = m_loadTrail.size();
    const wxPoint trailFront = m_loadTrail.empty() ? wxPoint() : m_loadTrail.front();
    m_currentLoadRowValue = rowValue;
    m_currentLoadColValue = colValue;
    m_currentLoadSet = true;
    CalculateLoadCellPoints();
    if (m_trailEnabled)
        addCurrentLoadToTrail();
    // Most records move the operating point by less than a pixel: the picture would be the same. The
    // cells the marker covers stay queued for the next paint.
    const bool trailSame =
        m_loadTrail.size() == trailPoints && (m_loadTrail.empty() || m_loadTrail.front() == trailFront);
    if (wasSet && cell == m_loadCell && pos == m_loadMarkerPos && colour == m_currentLoadMarkerColor &&
        trailSame)
        return;
    // A marker that stays in its cell moves with nearly every record: its moves and its trail's are shown
    // a tick apart, together; one that crosses into another cell is shown at once.
    if (wasSet && cell == m_loadCell && colour == m_currentLoadMarkerColor)
    {
        // A running timer is not restarted; otherwise records arriving faster than the tick would
        // put off the paint for ever.
        if (!m_loadRepaintTimer.IsRunning())
            m_loadRepaintTimer.StartOnce(LoadRepaintMs);
        return;
    }
    m_loadRepaintTimer.Stop();
    RefreshPending();
}

void QUORTableEditor::ClearCurrentLoad()
{
    // The cell and marker position keep their last values, so m_currentLoadSet is what says that
    // no load is present.
    m_currentLoadRowValue = m_currentLoadColValue = 0.0;
    m_currentLoadSet = false;
    // The picture still holds the marker; its cells are repainted so that it goes.
    for (size_t i = 0; i < m_oldRefreshLoadCells.GetCount(); ++i)
        AddNewRefreshCell(m_oldRefreshLoadCells[i]);
    m_redrawAll = true;
    RefreshPending();
}

void QUORTableEditor::AutoFollowLoad()
{
    if (m_autoFollowLoad)
        SelectLoad();
}

// While the marker's centre lies in the deflated rectangle, it touches no label. The rectangle
// follows m_cellsRect as it is at this call, not later changes.
void QUORTableEditor::SetLoadMarkerRadius(double r)
{
    m_loadMarkerRadius = r;
    m_loadMarkerRect = m_cellsRect;
    m_loadMarkerRect.Deflate(int(r));
}

// Cells outside the grid are refused, so CalculateLoadCellPoints can name neighbours such as l - 1
// without border tests. True is also returned for a cell already queued. Points hold the row in x.
bool QUORTableEditor::AddNewRefreshCellforLoad(short row, short col)
{
    if (row < 0 || col < 0 || row >= m_numberRows || col >= m_numberCols)
        return false;
    if (!SearchInPointArray(m_newRefreshLoadCells, wxPoint(row, col)))
        m_newRefreshLoadCells.Add(wxPoint(row, col));
    m_refreshLoadCellsPending = true;
    return true;
}

namespace {

// An index of -1 means no label was hit. For values beyond the axis ends only the index is set,
// and lo and hi are not read.
struct AxisHit
{
    int index = -1;
    double lo = 0.0;
    double hi = 0.0;
};

// The first label whose half-way interval holds v; the labels at both ends are mirrored outwards.
AxisHit findInterval(const QuorMatrix<double>& labels, int n, double v)
{
    AxisHit hit;
    auto at = [&labels](int i) { return labels.get(0, unsigned(i)); };
    for (int i = 0; i < n; ++i)
    {
        const double c = at(i);
        // Labels 500, 1000, 2000 give intervals 250 to 750, 750 to 1500 and 1500 to 2500, the
        // outer ones from mirrored neighbours 0 and 3000. Both bounds count as inside, so 750 goes
        // to the first label. A single label reaches 0.5 to each side.
        const double p = i > 0 ? at(i - 1) : (n > 1 ? 2 * c - at(1) : c - 1);
        const double q = i < n - 1 ? at(i + 1) : (n > 1 ? 2 * c - at(n - 2) : c + 1);
        const double a = (p + c) / 2;
        const double b = (q + c) / 2;
        const double lo = std::min(a, b);
        const double hi = std::max(a, b);
        if (lo <= v && v <= hi)
        {
            hit.index = i;
            hit.lo = lo;
            hit.hi = hi;
            return hit;
        }
    }
    return hit;
}

// Share of the half-cell for v between from and to; an interval of no width puts v on the label.
double share(double v, double from, double to)
{
    const double span = to - from;
    return span != 0 ? (v - from) / span : 0.0;
}

} // namespace

void QUORTableEditor::CalculateLoadCellPoints()
{
    if (m_gridColValueMax == 0.0 || m_numberCols < 1 || m_numberRows < 1)
        return;
    const double cv = m_currentLoadColValue;
    const double rv = m_currentLoadRowValue;
    const int n = m_numberCols;
    const int m = m_numberRows;

    AxisHit colHit;
    if (cv < m_gridColValueMin)
        colHit.index = 0;
    else if (cv > m_gridColValueMax)
        colHit.index = n - 1;
    else
        colHit = findInterval(m_colLabels, n, cv);
    AxisHit rowHit;
    // The row limits read the other way round: m_gridRowValueMax is the lower bound and leads to
    // the bottom row, m_gridRowValueMin the upper one and leads to the top.
    if (rv < m_gridRowValueMax)
        rowHit.index = m - 1;
    else if (rv > m_gridRowValueMin)
        rowHit.index = 0;
    else
        rowHit = findInterval(m_rowLabels, m, rv);
    // Labels out of order can leave a value in no interval: there is no cell to mark.
    if (colHit.index < 0 || rowHit.index < 0)
    {
        m_loadCell = wxPoint(-1, -1);
        return;
    }
    const int f = colHit.index;
    const int l = rowHit.index;
    m_loadCell = wxPoint(l, f);
    m_currentLoadMarkerColor = DrawHelper::InvertColor(CalculateCellBgColor(m_loadCell), 0, 2);

    // The product is truncated, not the cell width, so lost fractions do not add up: at a width of
    // 40.6, three columns take 121 pixels, not 120.
    const int x0 = int(m_cellWidth * (f - m_firstVisibleCol) + m_rowLabelWidth);
    const int y0 = int(m_cellHeight * (l - m_firstVisibleRow) + m_colLabelHeight);
    const int w = int(m_cellWidth);
    const int h = int(m_cellHeight);

    int x;
    if (cv < m_gridColValueMin)
        x = m_cellsRect.x;
    else if (cv > m_gridColValueMax)
        x = m_cellsRect.x + m_cellsRect.width - 1;
    else
    {
        // The label's value sits in the middle of the cell and each half has its own scale. With w
        // = 40, label 1000 and interval 750 to 1500, 875 lands at x0 + 10 and 1250 at x0 + 30.
        const double e = m_colLabels.get(0, unsigned(f));
        const int half = w / 2;
        x = cv < e ? int(x0 + half * share(cv, colHit.lo, e))
                   : int(x0 + half + half * share(cv, e, colHit.hi));
    }
    int y;
    if (rv < m_gridRowValueMax)
        y = m_cellsRect.y + m_cellsRect.height - 1;
    else if (rv > m_gridRowValueMin)
        y = m_cellsRect.y;
    else
    {
        // Pixels grow downwards but row values grow upwards, so a value below the label lands in
        // the lower half.
        const double e = m_rowLabels.get(0, unsigned(l));
        const int half = h / 2;
        y = rv < e ? int(y0 + half + half * share(e - rv, 0.0, e - rowHit.lo))
                   : int(y0 + half - half * share(rv, e, rowHit.hi));
    }
    m_loadMarkerPos = wxPoint(x, y);

    const int rad = int(m_loadMarkerRadius);
    // The marker reaches a neighbour when its centre is within rad of the edge. Left wins over
    // right and top over bottom, so a very small cell never sets both of a pair.
    const bool left = x <= x0 + rad;
    const bool right = !left && x >= x0 + w - rad;
    const bool top = y <= y0 + rad;
    const bool bottom = !top && y >= y0 + h - rad;
    const bool inRowLabels = x < m_loadMarkerRect.x;
    const bool inColLabels = y < m_loadMarkerRect.y;
    // At a corner the marker overlaps three neighbours, at an edge one. Each is queued along with
    // the marker's own cell, or parts of the marker would stay unpainted.
    if (top && left)
    {
        AddNewRefreshCellforLoad(l - 1, f);
        AddNewRefreshCellforLoad(l - 1, f - 1);
        AddNewRefreshCellforLoad(l, f - 1);
        if (inRowLabels)
        {
            AddNewRefreshRowLabelIndex(l);
            AddNewRefreshRowLabelIndex(l - 1);
        }
        if (inColLabels)
        {
            AddNewRefreshColLabelIndex(f);
            AddNewRefreshColLabelIndex(f - 1);
        }
    }
    else if (top && !right)
    {
        AddNewRefreshCellforLoad(l - 1, f);
        if (inColLabels)
            AddNewRefreshColLabelIndex(f);
    }
    else if (top && right)
    {
        AddNewRefreshCellforLoad(l - 1, f);
        AddNewRefreshCellforLoad(l - 1, f + 1);
        AddNewRefreshCellforLoad(l, f + 1);
        if (inColLabels)
        {
            AddNewRefreshColLabelIndex(f + 1);
            AddNewRefreshColLabelIndex(f);
        }
    }
    else if (left && !bottom)
    {
        AddNewRefreshCellforLoad(l, f - 1);
        if (inRowLabels)
            AddNewRefreshRowLabelIndex(l);
    }
    else if (right && !bottom)
        AddNewRefreshCellforLoad(l, f + 1);
    else if (bottom && left)
    {
        AddNewRefreshCellforLoad(l + 1, f);
        AddNewRefreshCellforLoad(l + 1, f - 1);
        AddNewRefreshCellforLoad(l, f - 1);
        if (inRowLabels)
        {
            AddNewRefreshRowLabelIndex(l);
            AddNewRefreshRowLabelIndex(l + 1);
        }
    }
    else if (bottom && !right)
        AddNewRefreshCellforLoad(l + 1, f);
    else if (bottom && right)
    {
        AddNewRefreshCellforLoad(l + 1, f);
        AddNewRefreshCellforLoad(l + 1, f + 1);
        AddNewRefreshCellforLoad(l, f + 1);
    }
    AddNewRefreshCellforLoad(l, f);
}

// A negative m_loadCell means there is no cell to mark. DrawEllipse takes the corner of the
// bounding box, hence the subtracted radius.
void QUORTableEditor::DrawCurrentLoadMarker(wxDC& dc, const wxRect&)
{
    if (m_loadCell.x < 0 || m_loadCell.y < 0)
        return;
    dc.SetPen(wxPen(m_currentLoadMarkerColor, 1, wxPENSTYLE_SOLID));
    dc.SetBrush(wxBrush(m_currentLoadMarkerColor, wxBRUSHSTYLE_SOLID));
    const int rad = int(m_loadMarkerRadius);
    dc.DrawEllipse(m_loadMarkerPos.x - rad, m_loadMarkerPos.y - rad, 2 * rad, 2 * rad);
}

void QUORTableEditor::addCurrentLoadToTrail()
{
    // A trail that may hold no point records none.
    if (m_trailLength < 1)
    {
        m_loadTrail.clear();
        return;
    }
    // Makes room before the push: a limit of 5 cuts the trail to 4 points, even if the new
    // position is then not recorded.
    while (int(m_loadTrail.size()) >= m_trailLength)
        m_loadTrail.pop_back();
    // Each axis is tested alone and must exceed the limit: with a sensitivity of 3, a move of 3
    // pixels is ignored.
    const bool moved = m_loadTrail.empty() ||
                       std::abs(m_loadTrail.front().x - m_loadMarkerPos.x) > m_trailSensitivity ||
                       std::abs(m_loadTrail.front().y - m_loadMarkerPos.y) > m_trailSensitivity;
    if (moved && m_cellsRect.Contains(m_loadMarkerPos))
        m_loadTrail.push_front(m_loadMarkerPos);
}

// Points are pixels, newest first, and a single point draws no line. Pen and brush are restored
// for the caller.
void QUORTableEditor::drawLoadTrail(wxDC& dc)
{
    const wxPen oldPen = dc.GetPen();
    const wxBrush oldBrush = dc.GetBrush();
    dc.SetPen(wxPen(m_trailColor, m_trailLineWidth, wxPENSTYLE_SOLID));
    dc.SetBrush(wxBrush(m_trailColor, wxBRUSHSTYLE_SOLID));
    for (size_t i = 1; i < m_loadTrail.size(); ++i)
        dc.DrawLine(m_loadTrail[i - 1], m_loadTrail[i]);
    dc.SetPen(oldPen);
    dc.SetBrush(oldBrush);
}

void QUORTableEditor::SelectLoad()
{
    int row = -1;
    int col = -1;
    if (!HitTestCell(m_loadMarkerPos, &row, &col))
        return;
    // Leaving before UnhighlightAllCells keeps the user's selection while the load stays in the
    // cursor cell.
    if (row == m_cursorRow && col == m_cursorCol)
        return;
    AddNewRefreshCell(m_cursorRow, m_cursorCol);
    m_cursorRow = row;
    m_cursorCol = col;
    UnhighlightAllCells();
    RefreshPending();
}
