/*
 * Moves table values and axis labels between the data manager's models and an editor grid. An
 * update loads the grid and remembers what each cell then held; updateModel later compares against
 * that memory and writes back only what the user changed, and requestWrite queues the elements for
 * sending. The grid shows data row 0 at the bottom, so row indexes are flipped on the way in and
 * out. The label classes follow the same cycle along one axis and share their base's write-back
 * code.
 */
#include "widgets/table/STViewerTable.h"

#include "widgets/table/QUORTableEditor.h"
#include "widgets/table/TableEditorIF.h"

#include <algorithm>

// ---- cells

namespace {
/// Puts a value into a cell even when it lies outside the cell limits (the ECU's value is what the grid
/// must show); false when it does.
bool showValue(TableEditorControlBase* grid, int row, int col, double value)
{
    // The usual case: the value is within the limits and the grid takes it at once.
    if (grid->SetCellValue(row, col, value))
        return true;
    const double lo = grid->GetCellsMinValue();
    const double hi = grid->GetCellsMaxValue();
    // The limits are widened just enough for one write. With limits 0 to 100 and a value of 120
    // the maximum is 120 during the write and 100 again afterwards, so the user's own edits stay
    // bound by the real limits.
    grid->SetCellsMinValue(std::min(lo, value));
    grid->SetCellsMaxValue(std::max(hi, value));
    grid->SetCellValue(row, col, value);
    grid->SetCellsMinValue(lo);
    grid->SetCellsMaxValue(hi);
    return false;
}
} // namespace

// Loads each cell three times, and the order matters: first the value an undo returns to, then the
// ECU's value, last the edited one, which stays on show. Does nothing without a grid or a data
// manager.
void STViewerTable::update()
{
    if (!m_grid || !m_dataMgr)
        return;
    const int rows = m_grid->GetNumberRows();
    const int cols = m_grid->GetNumberCols();
    auto* grid2D = dynamic_cast<QUORTableEditor*>(m_grid);
    // The old marks are copied before they are cleared, because the loop needs them to know which
    // locks came from the last update.
    std::vector<char> wasRefused = m_refused;
    const int oldCols = m_shownCols;
    // A negative count is taken as zero, since its conversion to size_t would ask for an enormous
    // size.
    m_held.reset(size_t(rows > 0 ? rows : 0) * size_t(cols > 0 ? cols : 0));
    m_refused.assign(size_t(rows > 0 ? rows : 0) * size_t(cols > 0 ? cols : 0), 0);
    m_shownCols = cols;
    for (int i = 0; i < rows; ++i)
    {
        // Data row 0 goes to the bottom: with 16 rows it is shown in grid row 15.
        const int shown = rows - 1 - i;
        for (int j = 0; j < cols; ++j)
        {
            // The accepted value, to which an undo goes back, is the flash's; the RAM's tells an unsent
            // value from one that is only unburnt.
            const double edited = m_dataMgr->getDataFromViewerModel(m_symbol, unsigned(i), unsigned(j));
            const double device = m_dataMgr->getDataFromDeviceModel(m_symbol, unsigned(i), unsigned(j));
            const double burnt = m_dataMgr->getDataFromBurntModel(m_symbol, unsigned(i), unsigned(j));
            const Accepted* accepted = acceptedOver(unsigned(i), unsigned(j), burnt);
            showValue(m_grid, shown, j, accepted ? accepted->value : burnt);
            // The accept call must come between the first and second write, while the cell still
            // holds the undo value.
            m_grid->AcceptSingleModifiedCell(shown, j);
            showValue(m_grid, shown, j, device);
            // The value is read back from the grid, so it has the same rounding as the values it
            // is later compared with.
            m_grid->SetCellDeviceValue(shown, j, m_grid->GetCellValue(shown, j));
            const bool taken = showValue(m_grid, shown, j, edited);
            // Refused marks and held values are indexed by grid row, while the accepted list uses
            // the data row.
            const size_t at = size_t(shown) * size_t(cols) + size_t(j);
            m_refused[at] = taken ? 0 : 1;
            // A value outside the limits is shown locked, so that no block edit starts from it; the
            // lock goes when the value is back within the limits.
            if (grid2D)
            {
                // Only locks set by an earlier update are taken off, so cells locked for other
                // reasons stay locked. The column count must be unchanged, because the index means
                // another cell otherwise: row 2, column 3 is 19 with 8 columns but 23 with 10.
                const bool lockedBefore = oldCols == cols && at < wasRefused.size() && wasRefused[at];
                if (!taken)
                    grid2D->LockCell(shown, j);
                else if (lockedBefore)
                    grid2D->UnlockCell(shown, j);
            }
            // Taken after the last write and from the grid itself, so an untouched cell compares
            // equal later.
            m_held.hold(*m_dataMgr, m_symbol, at, unsigned(i), unsigned(j), m_grid->GetCellValue(shown, j));
        }
    }
    m_grid->Refresh();
}

// Returns the value accepted for a data cell as long as the burnt value is still the one seen at
// that time, otherwise null. The pointer leads into m_accepted and is lost when that list is
// cleared or refilled.
const STViewerTable::Accepted* STViewerTable::acceptedOver(unsigned row, unsigned col, double burnt)
{
    // A grid of another shape holds other cells: what was accepted says nothing of them.
    const int cols = m_grid->GetNumberCols();
    if (cols != m_acceptedCols ||
        m_accepted.size() != size_t(std::max(0, m_grid->GetNumberRows())) * size_t(cols))
        m_accepted.clear();
    const size_t at = size_t(row) * size_t(m_acceptedCols) + size_t(col);
    // The size test also covers an empty list, as it is before the first acceptAll or after a
    // change of shape.
    if (at >= m_accepted.size() || !m_accepted[at].kept)
        return nullptr;
    if (m_accepted[at].burnt != burnt)
    {
        // The record is dropped for good: it does not come back even if the burnt value later
        // returns to the old number.
        m_accepted[at].kept = false;
        return nullptr;
    }
    return &m_accepted[at];
}

// Makes the grid's present values the ones an undo returns to. The model must be updated before
// the write is requested, so that the edits are in it when its cells are queued. The grid's own
// accepted marks are not touched here; the next update sets them.
void STViewerTable::acceptAll()
{
    if (!m_grid || !m_dataMgr)
        return;
    updateModel();
    requestWrite();
    const int rows = m_grid->GetNumberRows();
    const int cols = m_grid->GetNumberCols();
    m_acceptedCols = cols;
    m_accepted.assign(size_t(rows > 0 ? rows : 0) * size_t(cols > 0 ? cols : 0), Accepted());
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < cols; ++j)
        {
            Accepted& cell = m_accepted[size_t(i) * size_t(cols) + size_t(j)];
            cell.kept = true;
            // The list runs by data row, so the grid row is flipped when its value is read.
            cell.value = m_grid->GetCellValue(rows - 1 - i, j);
            cell.burnt = m_dataMgr->getDataFromBurntModel(m_symbol, unsigned(i), unsigned(j));
        }
}

// Brings the model in line with an undo of one grid cell. If an accepted value stands, the cell's
// present content is copied, so the grid must already show that value; otherwise the model goes
// back to its burnt value.
void STViewerTable::takeAcceptedValue(int row, int col)
{
    if (!m_grid || !m_dataMgr)
        return;
    const int rows = m_grid->GetNumberRows();
    if (row < 0 || row >= rows || col < 0 || col >= m_grid->GetNumberCols())
        return;
    const unsigned dataRow = unsigned(rows - 1 - row);
    const double burnt = m_dataMgr->getDataFromBurntModel(m_symbol, dataRow, unsigned(col));
    if (acceptedOver(dataRow, unsigned(col), burnt))
        updateSingleData(row, col);
    else
        m_dataMgr->updateFromBurntModel(m_symbol, dataRow, unsigned(col));
}

// Answers for the grid as the last update left it, which is why it uses the stored column count.
// The column test is needed because column 8 of an 8-column table would land on the next row's
// first cell.
bool STViewerTable::wasRefused(int row, int col) const
{
    if (row < 0 || col < 0 || col >= m_shownCols)
        return false;
    const size_t at = size_t(row) * size_t(m_shownCols) + size_t(col);
    return at < m_refused.size() && m_refused[at] != 0;
}

void STViewerTable::updateTable(const wxString&, wxPoint cell)
{
    if (m_grid)
        m_grid->MoveCursorToPosition(cell);
}

// Marks the symbol's whole page for reading; nothing is read at this point.
void STViewerTable::requestRead()
{
    if (m_dataMgr)
        m_dataMgr->m_pagesToRead.insert(m_symbol.m_pageNo);
}

void STViewerTable::updateSingleData(int row, int col)
{
    if (!m_grid || !m_dataMgr)
        return;
    const int rows = m_grid->GetNumberRows();
    if (row < 0 || row >= rows || col < 0 || col >= m_grid->GetNumberCols())
        return;
    m_dataMgr->setModelData(m_symbol, unsigned(rows - 1 - row), unsigned(col),
                            m_grid->GetCellValue(row, col));
}

// Writes the user's edits to the model and leaves untouched cells on their raw number, so a trip
// through the grid's rounding and limits cannot shift them.
void STViewerTable::updateModel()
{
    if (!m_grid || !m_dataMgr)
        return;
    const int rows = m_grid->GetNumberRows();
    const int cols = m_grid->GetNumberCols();
    // After a resize the last update no longer describes the grid: every cell is the user's.
    const bool known = m_shownCols == cols && m_held.size() == size_t(rows) * size_t(cols) &&
                       m_refused.size() == m_held.size();
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
        {
            const double value = m_grid->GetCellValue(r, c);
            const size_t at = size_t(r) * size_t(cols) + size_t(c);
            const unsigned row = unsigned(rows - 1 - r);
            // Untouched: the grid holds what the last update gave it (a value outside the limits among
            // them), so the edited copy keeps the raw number itself.
            if (known && m_held.untouched(at, value))
                m_held.keep(*m_dataMgr, m_symbol, at, row, unsigned(c));
            else
                m_dataMgr->setModelData(m_symbol, row, unsigned(c), value);
        }
}

// Takes a whole matrix whose rows run in grid order, top row first. If its size differs from the
// grid's, only the part both have in common is used.
void STViewerTable::takeValues(const QuorMatrix<double>& values)
{
    if (!m_grid || !m_dataMgr)
        return;
    const int rows = m_grid->GetNumberRows();
    const int cols = m_grid->GetNumberCols();
    const bool known = m_shownCols == cols && m_held.size() == size_t(rows) * size_t(cols);
    for (int r = 0; r < rows && unsigned(r) < values.getRowCount(); ++r)
        for (int c = 0; c < cols && unsigned(c) < values.getColCount(); ++c)
        {
            // As the grid takes them: to a float's digits.
            const double value = double(float(values.get(unsigned(r), unsigned(c))));
            const unsigned row = unsigned(rows - 1 - r);
            // Both sides are compared at float precision. 0.1 as a double is not equal to 0.1 that
            // went through a float, so without the casts unchanged cells would be written as
            // edits.
            if (double(float(m_dataMgr->getDataFromViewerModel(m_symbol, row, unsigned(c)))) == value)
                continue;
            m_dataMgr->setModelData(m_symbol, row, unsigned(c), value);
            // The cell now stands for the file's number, whatever the grid shows of it.
            if (known)
                m_held.hold(*m_dataMgr, m_symbol, size_t(r) * size_t(cols) + size_t(c), row, unsigned(c),
                            m_grid->GetCellValue(r, c));
        }
}

// Hands a given value to the manager's edit call; unlike updateSingleData it does not read the
// grid's cell.
void STViewerTable::editCell(int row, int col, double value)
{
    if (!m_grid || !m_dataMgr)
        return;
    const int rows = m_grid->GetNumberRows();
    if (row < 0 || row >= rows || col < 0 || col >= m_grid->GetNumberCols())
        return;
    m_dataMgr->editData(m_symbol, unsigned(rows - 1 - row), unsigned(col), value);
}

void STViewerTable::requestWrite()
{
    if (!m_grid || !m_dataMgr)
        return;
    // Indexes are passed unflipped, which is fine because every cell of the table is queued.
    for (int i = 0; i < m_grid->GetNumberRows(); ++i)
        for (int j = 0; j < m_grid->GetNumberCols(); ++j)
            m_dataMgr->requestWrite(m_symbol, unsigned(i), unsigned(j));
}

wxString STViewerTable::toString()
{
    return "STViewerTable - " + m_symbol.getName();
}

// ---- labels

void STViewerTableHeaderBase::requestRead()
{
    if (m_dataMgr)
        m_dataMgr->m_pagesToRead.insert(m_symbol.m_pageNo);
}

// Writes changed labels back through element(), which turns a grid position into the bin's index.
// If the label count no longer fits the last update, each label is compared with the model
// instead, and only those that differ are written.
void STViewerTableHeaderBase::updateModel()
{
    if (!m_grid || !m_dataMgr)
        return;
    const bool known = m_held.size() == size_t(count());
    for (int p = 0; p < count(); ++p)
    {
        const double label = gridLabel(p);
        const unsigned at = unsigned(element(p));
        // A label the grid still holds as the last update gave it keeps the bin's raw number.
        if (known && m_held.untouched(size_t(p), label))
            m_held.keep(*m_dataMgr, m_symbol, size_t(p), 0, at);
        else if (known || m_dataMgr->getDataFromViewerModel(m_symbol, 0, at) != label)
            m_dataMgr->setModelData(m_symbol, 0, at, label);
    }
}

// Remembers the labels as the grid gives them back, so it must run after the last label is set.
// The caller has already checked the grid and the data manager.
void STViewerTableHeaderBase::holdLabels()
{
    const int n = count();
    m_held.reset(size_t(n > 0 ? n : 0));
    for (int p = 0; p < n; ++p)
        m_held.hold(*m_dataMgr, m_symbol, size_t(p), 0, unsigned(element(p)), gridLabel(p));
}

void STViewerTableHeaderBase::requestWrite()
{
    if (!m_grid || !m_dataMgr)
        return;
    for (int i = 0; i < count(); ++i)
        m_dataMgr->requestWrite(m_symbol, 0, unsigned(i));
}

// Stores a label given by grid position as model data, while editLabel sends it through the
// manager's edit call. Both ignore a position outside the axis.
void STViewerTableHeaderBase::takeLabel(int position, double value)
{
    if (!m_grid || !m_dataMgr || position < 0 || position >= count())
        return;
    m_dataMgr->setModelData(m_symbol, 0, unsigned(element(position)), value);
}

void STViewerTableHeaderBase::editLabel(int position, double value)
{
    if (!m_grid || !m_dataMgr || position < 0 || position >= count())
        return;
    m_dataMgr->editData(m_symbol, 0, unsigned(element(position)), value);
}

// Zero without a grid makes the loops and range checks in the base class do nothing.
int STViewerTableRowHeader::count() const
{
    return m_grid ? m_grid->GetNumberRows() : 0;
}

// Flips the axis the way the cells are flipped: with 16 rows, position 0 is bin 15 and position 15
// is bin 0.
int STViewerTableRowHeader::element(int position) const
{
    return count() - 1 - position;
}

double STViewerTableRowHeader::gridLabel(int position)
{
    return m_grid->GetRowLabelValue(position);
}

// Each label is set to the ECU's value and accepted, then set to the edited one, so the grid can
// tell an edit from the accepted label. The batch ends with its inner block, before the labels are
// read back.
void STViewerTableRowHeader::update()
{
    if (!m_grid || !m_dataMgr)
        return;
    const int n = count();
    {
        TableEditorBatchUpdater batch(m_grid, 4);
        for (int i = 0; i < n; ++i)
        {
            const int shown = n - 1 - i;
            m_grid->SetRowLabelValue(shown, m_dataMgr->getDataFromDeviceModel(m_symbol, 0, unsigned(i)));
            m_grid->AcceptModifiedRowLabelValue(shown);
            m_grid->SetRowLabelValue(shown, m_dataMgr->getDataFromViewerModel(m_symbol, 0, unsigned(i)));
        }
    }
    holdLabels();
    m_grid->Refresh();
}

wxString STViewerTableRowHeader::toString()
{
    return "STViewerTableRowHeader - " + m_symbol.getName();
}

int STViewerTableColHeader::count() const
{
    return m_grid ? m_grid->GetNumberCols() : 0;
}

double STViewerTableColHeader::gridLabel(int position)
{
    return m_grid->GetColLabelValue(position);
}

// Columns run in data order, so no index is flipped. Unlike the row labels, a bin already written
// counts as accepted with its edited value.
void STViewerTableColHeader::update()
{
    if (!m_grid || !m_dataMgr)
        return;
    const int m = count();
    {
        TableEditorBatchUpdater batch(m_grid, 8);
        for (int i = 0; i < m; ++i)
        {
            const double edited = m_dataMgr->getDataFromViewerModel(m_symbol, 0, unsigned(i));
            if (m_dataMgr->wasDataWritten(m_symbol, 0, unsigned(i)))
            {
                m_grid->SetColLabelValue(i, edited);
                m_grid->AcceptModifiedColLabelValue(i);
            }
            else
            {
                // For an unwritten bin the ECU's value is accepted first and the edited one set
                // last, so it stays on show as an open change.
                m_grid->SetColLabelValue(i, m_dataMgr->getDataFromDeviceModel(m_symbol, 0, unsigned(i)));
                m_grid->AcceptModifiedColLabelValue(i);
                m_grid->SetColLabelValue(i, edited);
            }
        }
    }
    holdLabels();
    m_grid->Refresh();
}

wxString STViewerTableColHeader::toString()
{
    return "STViewerTableColHeader - " + m_symbol.getName();
}
