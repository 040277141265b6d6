// The grid's model: cell store, labels, modified / accept / undo, locks, selection and cursor moves.
#include "common/EditorEvents.h"
#include "common/Logger.h"
#include "common/QuorMatrixHelper.h"
#include "widgets/table/QUORTableEditor.h"

#include <wx/log.h>
#include <wx/utils.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Negative counts become 0 and counts above QUORTableEditor::MaxSize become MaxSize, so -3 gives
// an empty dimension instead of a huge one once it is cast to unsigned.
int clampSize(int n)
{
    return std::max(0, std::min(n, QUORTableEditor::MaxSize));
}

} // namespace

// Tests against the current counts, not the MaxSize capacity of the flag arrays. m_lockedCells and
// m_highlightedCells are indexed directly, so a position from outside has to pass here before it
// reaches them.
bool QUORTableEditor::InGrid(int row, int col) const
{
    return row >= 0 && col >= 0 && row < m_numberRows && col < m_numberCols;
}

// The mask is cached and rebuilt only when the width or decimals differ from those it was built
// with. The reference is to the member itself, so its text changes on the first call after a
// precision change.
const wxString& QUORTableEditor::GetValueFormatMask() const
{
    if (m_valueMaskWidth != m_valueWidth || m_valueMaskDecimals != m_valueDecimals)
    {
        // The doubled percent sign yields a literal one: width 6 and decimals 2 give "%6.2f".
        m_valueMask = wxString::Format("%%%d.%df", m_valueWidth, m_valueDecimals);
        m_valueMaskWidth = m_valueWidth;
        m_valueMaskDecimals = m_valueDecimals;
    }
    return m_valueMask;
}

void QUORTableEditor::GetValuePrecision(int* width, int* decimals) const
{
    if (width)
        *width = m_valueWidth;
    if (decimals)
        *decimals = m_valueDecimals;
}

// Zero decimals are accepted, a zero width is not. A refused pair leaves both settings as they
// were. The mask needs no reset here because GetValueFormatMask compares the numbers itself.
bool QUORTableEditor::SetValuePrecision(int width, int decimals)
{
    if (width <= 0 || decimals < 0)
        return false;
    m_valueWidth = width;
    m_valueDecimals = decimals;
    RecalcSizes();
    return true;
}

bool QUORTableEditor::SetSmallStepValue(double step)
{
    // Written as a negated comparison so that NaN is refused too; a test for step <= 0 would let
    // it through.
    if (!(step > 0))
        return false;
    m_smallStepValue = step;
    return true;
}

bool QUORTableEditor::SetLargeStepValue(double step)
{
    if (!(step > 0))
        return false;
    m_largeStepValue = step;
    return true;
}

// Brings counts, matrices, flags, labels and scroll position to a blank state together. The counts
// must be set first, since every matrix below is sized from them. CreateCells and ResizeCells both
// start here and differ only in how they then size and repaint the widget.
void QUORTableEditor::ResetCellStore(int rows, int cols)
{
    m_currentLoadRowValue = m_currentLoadColValue = 0.0;
    m_currentLoadSet = false;
    // The flags and the value matrices hold no more than MaxSize; a larger count would read and write
    // past them in every per-cell loop.
    m_numberRows = clampSize(rows);
    m_numberCols = clampSize(cols);
    m_cellValues.init(m_numberRows, m_numberCols, 0.0);
    m_cellValuesOriginal.init(m_numberRows, m_numberCols, 0.0);
    m_cellValuesDevice.init(m_numberRows, m_numberCols, 0.0);
    for (auto& row : m_lockedCells)
        std::fill(std::begin(row), std::end(row), false);
    for (auto& row : m_highlightedCells)
        std::fill(std::begin(row), std::end(row), false);
    // Both label sets are stored as one row with a column per label, row labels included, which is
    // why label reads and writes use row 0 and put the index second.
    m_rowLabels.setSize(1, m_numberRows);
    m_rowLabelsOriginal.setSize(1, m_numberRows);
    m_colLabels.setSize(1, m_numberCols);
    m_colLabelsOriginal.setSize(1, m_numberCols);
    m_firstVisibleRow = m_firstVisibleCol = 0;
    // An origin of -1 lies outside any grid, which HighlightFrom takes to mean that no selection
    // has been started.
    m_highlightOriginRow = m_highlightOriginCol = -1;
    RecalcSizes();
}

bool QUORTableEditor::CreateCells(int rows, int cols)
{
    ResetCellStore(rows, cols);
    SetInitialSize(m_bestSize);
    Refresh(true, nullptr);
    return true;
}

void QUORTableEditor::ResizeCells(int rows, int cols)
{
    LOG_HERE(wxString::Format("numrows: %d, numcols: %d", rows, cols));
    ResetCellStore(rows, cols);
    CalcWidgetSize(GetSize());
    m_redrawAll = true;
}

void QUORTableEditor::DeleteAllCells()
{
    // With both counts at zero InGrid rejects every position, and the loops that run over the
    // counts end at once.
    m_numberRows = m_numberCols = 0;
    m_cellValues.fill(0.0);
    m_cellValuesOriginal.fill(0.0);
    m_cellValuesDevice.fill(0.0);
}

// A value the rules refuse leaves the cell untouched and returns false. An accepted one is stored
// as KeptValue returns it, so the cell may hold a slightly different number from the one passed
// in. The original and device matrices are not changed, which is what makes the edit show as
// modified and unsent.
bool QUORTableEditor::SetCellValue(int row, int col, double value)
{
    if (!m_rules.within(value))
        return false;
    m_cellValues.set(unsigned(row), unsigned(col), KeptValue(value));
    AddNewRefreshCell(row, col);
    return true;
}

void QUORTableEditor::SetCellStep(CellRules::Step step)
{
    m_rules.setStep(std::move(step));
    // The cached results were worked out with the former step and would be wrong for the new one.
    m_keptValues.clear();
}

// Applies the step rule to a value and remembers the result, so repeated values skip the
// calculation. Without a step the value passes through unchanged and the cache is not used.
double QUORTableEditor::KeptValue(double value)
{
    if (!m_rules.hasStep())
        return value;
    // Bounds the cache by emptying it whole. Entries are only a shortcut, so losing them costs a
    // recalculation and nothing else.
    if (m_keptValues.size() > 4096)
        m_keptValues.clear();
    // The key is the bit pattern, not the number. A NaN can then be found again although it never
    // equals itself, and 0.0 and -0.0 get separate entries. Copying the bytes with memcpy is the
    // well-defined way to read a double's bits.
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    const auto found = m_keptValues.find(bits);
    if (found != m_keptValues.end())
        return found->second;
    const double stored = m_rules.kept(value);
    m_keptValues.emplace(bits, stored);
    return stored;
}

// Rewrites the given matrix in place and takes its extent from that matrix, not from the grid's
// counts.
void QUORTableEditor::KeepCells(QuorMatrix<double>& cells)
{
    for (unsigned r = 0; r < cells.getRowCount(); ++r)
        for (unsigned c = 0; c < cells.getColCount(); ++c)
            cells.set(r, c, KeptValue(cells.get(r, c)));
}

double QUORTableEditor::GetCellValue(int row, int col)
{
    // Negative indexes are turned away before the cast, where -1 would become 4294967295.
    if (row < 0 || col < 0)
        return 0.0;
    return m_cellValues.get(unsigned(row), unsigned(col));
}

bool QUORTableEditor::WasCellModified(int row, int col) const
{
    // Told apart by value, not by the digits shown: 10.25 typed over 10.0 is a change though both read 10.
    return row >= 0 && col >= 0 &&
           m_cellValues.get(unsigned(row), unsigned(col)) !=
               m_cellValuesOriginal.get(unsigned(row), unsigned(col));
}

// Compares with the device matrix, while WasCellModified compares with the original. The two
// answers are independent: a cell can match its original and still be unsent.
bool QUORTableEditor::IsCellUnsent(int row, int col) const
{
    return row >= 0 && col >= 0 &&
           m_cellValues.get(unsigned(row), unsigned(col)) !=
               m_cellValuesDevice.get(unsigned(row), unsigned(col));
}

// The answer depends on m_valueDecimals as well as on the value, so SetValuePrecision can change
// it without any cell being edited.
bool QUORTableEditor::IsCellCut(int row, int col) const
{
    return InGrid(row, col) &&
           !CellRules::shows(m_cellValues.get(unsigned(row), unsigned(col)), m_valueDecimals);
}

// True when the device matrix already holds the current value but the original does not. With 10
// in all three matrices, storing 12 makes the cell modified and unsent; SetCellDeviceValue with 12
// then makes it unburnt; AcceptSingleModifiedCell copies 12 into the original and ends that state.
bool QUORTableEditor::IsCellUnburnt(int row, int col) const
{
    return !IsCellUnsent(row, col) && WasCellModified(row, col);
}

void QUORTableEditor::SetCellDeviceValue(int row, int col, double value)
{
    if (row < 0 || col < 0)
        return;
    m_cellValuesDevice.set(unsigned(row), unsigned(col), value);
    AddNewRefreshCell(row, col);
}

bool QUORTableEditor::AreCellsModified() const
{
    for (int r = 0; r < m_numberRows; ++r)
        for (int c = 0; c < m_numberCols; ++c)
            if (WasCellModified(r, c))
                return true;
    return false;
}

// Both reference matrices take the current value, so afterwards the cell is neither modified nor
// unsent.
void QUORTableEditor::AcceptSingleModifiedCell(int row, int col)
{
    if (row < 0 || col < 0)
        return;
    m_cellValuesOriginal.set(unsigned(row), unsigned(col), m_cellValues.get(unsigned(row), unsigned(col)));
    m_cellValuesDevice.set(unsigned(row), unsigned(col), m_cellValues.get(unsigned(row), unsigned(col)));
}

void QUORTableEditor::AcceptAllModifiedCells()
{
    QuorMatrixHelper::resize(m_cellValues, m_cellValuesOriginal);
    QuorMatrixHelper::resize(m_cellValues, m_cellValuesDevice);
    m_redrawAll = true;
}

// Only the current value goes back; the device matrix keeps what it had. If the original is 10 and
// 12 was recorded as the device value, undoing gives 10 and IsCellUnsent becomes true.
void QUORTableEditor::UndoCellModification(int row, int col)
{
    if (row < 0 || col < 0)
        return;
    m_cellValues.set(unsigned(row), unsigned(col), m_cellValuesOriginal.get(unsigned(row), unsigned(col)));
}

void QUORTableEditor::UndoAllCellsModification()
{
    for (int r = 0; r < m_numberRows; ++r)
        for (int c = 0; c < m_numberCols; ++c)
            if (!IsCellLocked(r, c))
                UndoCellModification(r, c);
}

void QUORTableEditor::UndoHighlightedCellsModification()
{
    for (int r = 0; r < m_numberRows; ++r)
        for (int c = 0; c < m_numberCols; ++c)
            if (IsCellHighlighted(r, c))
                UndoCellModification(r, c);
}

// Each value goes through SetCellValue, so one the rules refuse is skipped and that cell keeps its
// former content while the rest still load. The originals stay as they are, so loaded values that
// differ from them count as modified until accepted.
void QUORTableEditor::LoadFromQuorMatrix(QuorMatrix<double> const& matrix)
{
    for (unsigned i = 0; i < matrix.getRowCount(); ++i)
        for (unsigned j = 0; j < matrix.getColCount(); ++j)
            SetCellValue(int(i), int(j), matrix.get(i, j));
}

void QUORTableEditor::LoadRowHeaderFromQuorMatrix(QuorMatrix<double> const& matrix)
{
    // Row labels arrive as one matrix row with a column per label. Surplus columns do no harm,
    // because SetRowLabelValue refuses an index beyond the grid.
    for (unsigned i = 0; i < matrix.getColCount(); ++i)
        SetRowLabelValue(int(i), matrix.get(0, i));
    Refresh(true, nullptr);
    m_redrawAll = true;
}

void QUORTableEditor::LoadColHeaderFromQuorMatrix(QuorMatrix<double> const& matrix)
{
    for (unsigned i = 0; i < matrix.getColCount(); ++i)
        SetColLabelValue(int(i), matrix.get(0, i));
    Refresh(true, nullptr);
    m_redrawAll = true;
}

// The label passes through the row labels' own rules, separate from those for cells and column
// labels. Only the current label changes; AcceptModifiedRowLabelValue is what moves it into the
// original.
bool QUORTableEditor::SetRowLabelValue(int index, double value)
{
    if (index < 0 || index >= GetNumberRows())
        return false;
    m_rowLabels.set(0, unsigned(index), m_rowLabelRules.kept(value));
    AddNewRefreshRowLabelIndex(index);
    return true;
}

bool QUORTableEditor::SetColLabelValue(int index, double value)
{
    if (index < 0 || index >= GetNumberCols())
        return false;
    m_colLabels.set(0, unsigned(index), m_colLabelRules.kept(value));
    AddNewRefreshColLabelIndex(index);
    return true;
}

double QUORTableEditor::GetRowLabelValue(int index)
{
    return index < 0 ? 0.0 : m_rowLabels.get(0, unsigned(index));
}

double QUORTableEditor::GetColLabelValue(int index)
{
    return index < 0 ? 0.0 : m_colLabels.get(0, unsigned(index));
}

bool QUORTableEditor::WasRowLabelModified(int index)
{
    return index >= 0 && m_rowLabels.get(0, unsigned(index)) != m_rowLabelsOriginal.get(0, unsigned(index));
}

bool QUORTableEditor::WasColLabelModified(int index)
{
    return index >= 0 && m_colLabels.get(0, unsigned(index)) != m_colLabelsOriginal.get(0, unsigned(index));
}

void QUORTableEditor::AcceptModifiedRowLabelValue(int index)
{
    if (index >= 0)
        m_rowLabelsOriginal.set(0, unsigned(index), m_rowLabels.get(0, unsigned(index)));
}

void QUORTableEditor::AcceptModifiedColLabelValue(int index)
{
    if (index >= 0)
        m_colLabelsOriginal.set(0, unsigned(index), m_colLabels.get(0, unsigned(index)));
}

// Returns a newly allocated copy that the caller owns and must delete. Changing it does not affect
// the grid's labels.
QuorMatrix<double>* QUORTableEditor::GetRowLabels()
{
    auto* labels = new QuorMatrix<double>(1, m_rowLabels.getColCount(), 0.0);
    for (unsigned i = 0; i < m_rowLabels.getColCount(); ++i)
        labels->set(0, i, m_rowLabels.get(0, i));
    return labels;
}

QuorMatrix<double>* QUORTableEditor::GetColLabels()
{
    auto* labels = new QuorMatrix<double>(1, m_colLabels.getColCount(), 0.0);
    for (unsigned i = 0; i < m_colLabels.getColCount(); ++i)
        labels->set(0, i, m_colLabels.get(0, i));
    return labels;
}

void QUORTableEditor::LockCell(int row, int col)
{
    if (InGrid(row, col))
        m_lockedCells[row][col] = true;
}

void QUORTableEditor::UnlockCell(int row, int col)
{
    if (InGrid(row, col))
        m_lockedCells[row][col] = false;
}

bool QUORTableEditor::IsCellLocked(int row, int col) const
{
    return InGrid(row, col) && m_lockedCells[row][col];
}

void QUORTableEditor::LockAllCells()
{
    for (int r = 0; r < m_numberRows; ++r)
        for (int c = 0; c < m_numberCols; ++c)
            m_lockedCells[r][c] = true;
}

void QUORTableEditor::UnlockAllCells()
{
    for (int r = 0; r < m_numberRows; ++r)
        for (int c = 0; c < m_numberCols; ++c)
            m_lockedCells[r][c] = false;
}

void QUORTableEditor::LockHighlightedCells()
{
    for (int r = 0; r < m_numberRows; ++r)
        for (int c = 0; c < m_numberCols; ++c)
            if (m_highlightedCells[r][c])
                m_lockedCells[r][c] = true;
    // Must come after the loop, which reads the highlight flags to decide what to lock. Clearing
    // them also keeps locked cells out of the selection.
    UnhighlightAllCells();
}

// A selection is only ever locked by this call, never unlocked. The toggle applies to the cursor
// cell alone, and only when nothing is highlighted.
void QUORTableEditor::LockUnlockCells()
{
    Freeze();
    if (AreCellsHighlighted())
        LockHighlightedCells();
    else if (isCursorPositionValid())
    {
        // Indexes the flags directly, so it relies on the cursor check in the branch above.
        m_lockedCells[m_cursorRow][m_cursorCol] = !m_lockedCells[m_cursorRow][m_cursorCol];
        AddNewRefreshCell(m_cursorRow, m_cursorCol);
    }
    Thaw();
    RefreshPending();
}

void QUORTableEditor::HighlightCell(int row, int col)
{
    // A locked cell cannot be highlighted, which keeps it out of everything that acts on the
    // selection.
    if (InGrid(row, col) && !m_lockedCells[row][col])
        m_highlightedCells[row][col] = true;
    AddNewRefreshCell(row, col);
}

void QUORTableEditor::UnhighlightCell(int row, int col)
{
    if (InGrid(row, col))
        m_highlightedCells[row][col] = false;
    AddNewRefreshCell(row, col);
}

bool QUORTableEditor::IsCellHighlighted(int row, int col) const
{
    return InGrid(row, col) && m_highlightedCells[row][col];
}

// Sets flags only; unlike HighlightCell, it does not pass the changed cells to AddNewRefreshCell.
void QUORTableEditor::HighlightRow(int row)
{
    if (row < 0 || row >= m_numberRows)
        return;
    for (int c = 0; c < m_numberCols; ++c)
        if (!m_lockedCells[row][c])
            m_highlightedCells[row][c] = true;
}

void QUORTableEditor::HighlightColumn(int col)
{
    if (col < 0 || col >= m_numberCols)
        return;
    for (int r = 0; r < m_numberRows; ++r)
        if (!m_lockedCells[r][col])
            m_highlightedCells[r][col] = true;
}

void QUORTableEditor::UnhighlightRow(int row)
{
    if (row < 0 || row >= m_numberRows)
        return;
    for (int c = 0; c < m_numberCols; ++c)
        m_highlightedCells[row][c] = false;
}

void QUORTableEditor::UnhighlightColumn(int col)
{
    if (col < 0 || col >= m_numberCols)
        return;
    for (int r = 0; r < m_numberRows; ++r)
        m_highlightedCells[r][col] = false;
}

// Locked cells count as highlighted because HighlightRow skips them; otherwise a row with one
// locked cell could never read as fully selected. A wholly locked row therefore gives true, and so
// does an index outside the grid.
bool QUORTableEditor::IsRowHighlighted(int row) const
{
    if (row < 0 || row >= m_numberRows)
        return true;
    for (int c = 0; c < m_numberCols; ++c)
        if (!m_highlightedCells[row][c] && !m_lockedCells[row][c])
            return false;
    return true;
}

bool QUORTableEditor::IsColumnHighlighted(int col) const
{
    if (col < 0 || col >= m_numberCols)
        return true;
    for (int r = 0; r < m_numberRows; ++r)
        if (!m_highlightedCells[r][col] && !m_lockedCells[r][col])
            return false;
    return true;
}

// The corners may come in any order, since rows and columns are swapped independently: (4,1) and
// (2,3) cover rows 2 to 4 and columns 1 to 3. The result tells only whether both corners were in
// the grid, not whether locked cells were skipped.
bool QUORTableEditor::HighlightRectangularAreaOfCells(int row1, int col1, int row2, int col2)
{
    if (!InGrid(row1, col1) || !InGrid(row2, col2))
        return false;
    if (row1 > row2)
        std::swap(row1, row2);
    if (col1 > col2)
        std::swap(col1, col2);
    for (int r = row1; r <= row2; ++r)
        for (int c = col1; c <= col2; ++c)
            if (!m_lockedCells[r][c])
                HighlightCell(r, c);
    return true;
}

// The position passed in is used only when no origin is set; after that the rectangle always runs
// from the remembered origin to the cursor.
void QUORTableEditor::HighlightFrom(int row, int col)
{
    if (!InGrid(m_highlightOriginRow, m_highlightOriginCol))
    {
        m_highlightOriginRow = row;
        m_highlightOriginCol = col;
    }
    HighlightRectangularAreaOfCells(m_highlightOriginRow, m_highlightOriginCol, m_cursorRow, m_cursorCol);
}

void QUORTableEditor::HighlightAllCells()
{
    for (int r = 0; r < m_numberRows; ++r)
        for (int c = 0; c < m_numberCols; ++c)
            if (!m_lockedCells[r][c])
                HighlightCell(r, c);
}

void QUORTableEditor::UnhighlightAllCells()
{
    for (int r = 0; r < m_numberRows; ++r)
        for (int c = 0; c < m_numberCols; ++c)
            UnhighlightCell(r, c);
}

bool QUORTableEditor::AreCellsHighlighted() const
{
    for (int r = 0; r < m_numberRows; ++r)
        for (int c = 0; c < m_numberCols; ++c)
            if (m_highlightedCells[r][c])
                return true;
    return false;
}

// Locked cells are ignored, as in IsRowHighlighted. An empty grid gives true here, while
// AreCellsHighlighted gives false for it.
bool QUORTableEditor::AreAllCellsHighlighted() const
{
    for (int r = 0; r < m_numberRows; ++r)
        for (int c = 0; c < m_numberCols; ++c)
            if (!m_highlightedCells[r][c] && !m_lockedCells[r][c])
                return false;
    return true;
}

void QUORTableEditor::ResetHighlightOrigin()
{
    m_highlightOriginRow = m_highlightOriginCol = -1;
}

bool QUORTableEditor::isCursorPositionValid() const
{
    return InGrid(m_cursorRow, m_cursorCol);
}

// Directions 0 and 1 step the column down and up, 2 and 3 do the same for the row. Any other
// number is refused, so MoveCursor can treat its default case as direction 3.
bool QUORTableEditor::MoveCursorIsPossible(int direction)
{
    switch (direction)
    {
    case 0:
        return m_cursorCol > 0;
    case 1:
        return m_cursorCol < m_numberCols - 1;
    case 2:
        return m_cursorRow > 0;
    case 3:
        return m_cursorRow < m_numberRows - 1;
    default:
        return false;
    }
}

// Moves one cell and stops at the grid's edge without wrapping. Mode 1 carries the value of the
// cell being left into the new one, mode 2 extends the selection, and any other mode just moves
// and announces it.
void QUORTableEditor::MoveCursor(int direction, int mode)
{
    if (!MoveCursorIsPossible(direction))
        return;
    // The position being left is saved before the step, because it is the source for a copy and
    // the possible origin of a selection.
    const int r0 = m_cursorRow;
    const int c0 = m_cursorCol;
    Freeze();
    // The selection is cleared on each move and mode 2 builds it again, which lets it shrink as
    // well as grow. From origin (2,2), moving to column 4 selects columns 2 to 4, and one step
    // back leaves 2 to 3.
    UnhighlightAllCells();
    switch (direction)
    {
    case 0:
        --m_cursorCol;
        break;
    case 1:
        ++m_cursorCol;
        break;
    case 2:
        --m_cursorRow;
        break;
    default:
        ++m_cursorRow;
        break;
    }
    if (mode == 1)
    {
        ResetHighlightOrigin();
        CopyFrom(r0, c0);
    }
    else if (mode == 2)
        HighlightFrom(r0, c0);
    else
    {
        // Sent after the cursor fields change, so the event carries the new position. Modes 1 and
        // 2 do not send it.
        Send(TableEditorEvent::CURSOR_MOVED, m_cursorRow, m_cursorCol, 0.0);
        ResetHighlightOrigin();
    }
    AddNewRefreshCell(m_cursorRow, m_cursorCol);
    EnsureCellVisible(direction);
    Thaw();
    RefreshPending();
}

void QUORTableEditor::CopyFrom(int row, int col)
{
    // The cursor has already moved onto the target by now, so a locked cell refuses the value with
    // a bell but the move itself stands.
    if (IsCellLocked(m_cursorRow, m_cursorCol))
    {
        wxBell();
        return;
    }
    const double source = GetCellValue(row, col);
    SetCellValue(m_cursorRow, m_cursorCol, source);
    if (WasCellModified(m_cursorRow, m_cursorCol))
        Send(TableEditorEvent::CELLS_COPIED, m_cursorRow, m_cursorCol, source);
}

// The point holds grid indexes, x for the column and y for the row, not pixels. Nothing happens
// while this widget has the focus, and no CURSOR_MOVED event is sent.
void QUORTableEditor::MoveCursorToPosition(wxPoint const& p)
{
    if (HasFocus())
        return;
    if (!InGrid(p.y, p.x) || (p.y == m_cursorRow && p.x == m_cursorCol))
        return;
    Freeze();
    // Has to run before the cursor fields are overwritten, while they still name the cell being
    // left.
    AddOldRefreshCell(m_cursorRow, m_cursorCol);
    m_cursorRow = p.y;
    m_cursorCol = p.x;
    UnhighlightAllCells();
    ResetHighlightOrigin();
    AddNewRefreshCell(m_cursorRow, m_cursorCol);
    Thaw();
    RefreshPending();
}

// Puts the outer edges half a step beyond the first and last labels, using the spacing at each end
// separately. Column labels 10, 20, 40 have a first step of 10 and a last step of 20, so the
// limits are 5 and 50.
void QUORTableEditor::CalculateGridValueLimits()
{
    const int n = m_numberCols;
    const int m = m_numberRows;
    // An empty grid asks for index n - 1, which is -1; clamping it to 0 keeps the cast from
    // turning it into a huge index.
    auto col = [this](int i) { return m_colLabels.get(0, unsigned(std::max(i, 0))); };
    auto row = [this](int i) { return m_rowLabels.get(0, unsigned(std::max(i, 0))); };
    // A single label has no step to reach beyond it; half a unit keeps the edges apart.
    const double colFirstStep = n > 1 ? col(1) - col(0) : 1.0;
    const double colLastStep = n > 1 ? col(n - 1) - col(n - 2) : 1.0;
    // A lone row label gets a step of -1, so the row minimum lies above the maximum: label 5 gives
    // 5.5 and 4.5. Descending row labels give the same order, so the row limits must not be
    // assumed to be ascending.
    const double rowFirstStep = m > 1 ? row(1) - row(0) : -1.0;
    const double rowLastStep = m > 1 ? row(m - 1) - row(m - 2) : -1.0;
    m_gridColValueMin = col(0) - 0.5 * colFirstStep;
    m_gridColValueMax = col(n - 1) + 0.5 * colLastStep;
    m_gridRowValueMin = row(0) - 0.5 * rowFirstStep;
    m_gridRowValueMax = row(m - 1) + 0.5 * rowLastStep;
}

// Returns the limits stored by the last CalculateGridValueLimits call and does not recompute them
// after a label change. Null pointers are allowed for limits the caller does not need.
void QUORTableEditor::GetGridValueLimits(double* colMin, double* colMax, double* rowMin, double* rowMax) const
{
    if (colMin)
        *colMin = m_gridColValueMin;
    if (colMax)
        *colMax = m_gridColValueMax;
    if (rowMin)
        *rowMin = m_gridRowValueMin;
    if (rowMax)
        *rowMax = m_gridRowValueMax;
}
