// Value operations of the map grid: steps, interpolation, multiply and divide, typed values, label edit,
// move and insert, the value dialog, and the events that tell the owner what changed.
#include "common/EditorEvents.h"
#include "common/Math.h"
#include "common/QuorMatrixHelper.h"
#include "widgets/table/QUORTableEditor.h"

#include <wx/button.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>
#include <wx/valtext.h>

#include <algorithm>
#include <cmath>

// Tells whether a write really took effect. Callers read the cell, write it, then pass the first
// reading here, so a value that was refused, or that ends as the same number, is not reported to
// the owner as a change. Both numbers come from the grid, which is why an exact comparison works.
bool QUORTableEditor::CellChangedFrom(int row, int col, double before)
{
    return GetCellValue(row, col) != before;
}

// Moves one cell by a signed delta and returns true only when the grid took a different value. It
// sends no event itself: ChangeSelectedCells uses the result to decide on one, and ChangeCells
// sends one for its whole block.
bool QUORTableEditor::ChangeCellValue(int row, int col, double delta)
{
    double value = 0.0;
    // The held value is compared with the stepped one so that a step ending on the same number
    // counts as no change.
    if (IsCellLocked(row, col) || !m_rules.stepped(GetCellValue(row, col), delta, &value) ||
        value == GetCellValue(row, col))
        return false;
    return SetCellValue(row, col, value);
}

// Steps each unlocked cell in the rectangle between two corners, both included. If either corner
// lies outside the grid, nothing is changed and no event goes out.
void QUORTableEditor::ChangeCells(int row1, int col1, int row2, int col2, double delta)
{
    if (!InGrid(row1, col1) || !InGrid(row2, col2))
        return;
    // The corners may come in either order, since a selection can be dragged upwards or to the
    // left: rows 5 and 2 become 2 and 5. Without the swap the loops would not run at all.
    if (row1 > row2)
        std::swap(row1, row2);
    if (col1 > col2)
        std::swap(col1, col2);
    for (int r = row1; r <= row2; ++r)
        for (int c = col1; c <= col2; ++c)
            if (!IsCellLocked(r, c))
                ChangeCellValue(r, c, delta);
    // One event stands for the whole block, so the owner does not get one per cell. It goes out
    // even if every cell was locked or stayed as it was, and its zeros point to no particular
    // cell.
    Send(TableEditorEvent::CELLS_CHANGED, 0, 0, 0.0);
}

// Picks what a step key acts on: the whole grid, the rectangle from the highlight's origin to the
// cursor, or the cursor cell alone. A highlight that does not include the cursor is left out of
// the step. The readAfterWrite flag travels only with the single-cell event; block changes do not
// carry it.
void QUORTableEditor::ChangeSelectedCells(double delta, bool readAfterWrite)
{
    if (AreAllCellsHighlighted())
    {
        ChangeCells(0, 0, m_numberRows - 1, m_numberCols - 1, delta);
        RefreshPending();
    }
    else if (IsCellHighlighted(m_cursorRow, m_cursorCol))
    {
        ChangeCells(m_highlightOriginRow, m_highlightOriginCol, m_cursorRow, m_cursorCol, delta);
        RefreshPending();
    }
    else if (ChangeCellValue(m_cursorRow, m_cursorCol, delta))
    {
        // The value is read back from the grid, so the owner gets what the cell now holds and not
        // the sum of old value and delta.
        Send(TableEditorEvent::CELL_CHANGED, m_cursorRow, m_cursorCol, GetCellValue(m_cursorRow, m_cursorCol),
             readAfterWrite);
        RefreshPending();
    }
}

// Steps the cursor cell only, even when other cells are highlighted. The step is given without
// direction; the up flag sets its sign. A locked cell gives a beep and no event.
void QUORTableEditor::ChangeCursorCellByMenu(double step, bool up)
{
    if (!isCursorPositionValid())
        return;
    if (IsCellLocked(m_cursorRow, m_cursorCol))
    {
        wxBell();
        return;
    }
    // From the value the cell holds, not from its digits: a degree up from 41.25 is 42.25.
    const double before = GetCellValue(m_cursorRow, m_cursorCol);
    double next = before;
    // When the rules refuse the step, the cell keeps its value and the owner hears nothing.
    if (!m_rules.stepped(before, up ? step : -step, &next))
        return;
    // Painting is held back while the cell is written, and Thaw must follow on the same path,
    // because wxWidgets counts these calls and a window left frozen stays unpainted.
    Freeze();
    SetCellValue(m_cursorRow, m_cursorCol, next);
    Thaw();
    // The same report as the increment keys, so the owner copies the change.
    if (CellChangedFrom(m_cursorRow, m_cursorCol, before))
        Send(TableEditorEvent::CELL_CHANGED, m_cursorRow, m_cursorCol,
             GetCellValue(m_cursorRow, m_cursorCol));
    RefreshPending();
}

void QUORTableEditor::IncCellSmall()
{
    ChangeCursorCellByMenu(m_smallStepValue, true);
}

void QUORTableEditor::IncCellLarge()
{
    ChangeCursorCellByMenu(m_largeStepValue, true);
}

void QUORTableEditor::DecCellSmall()
{
    ChangeCursorCellByMenu(m_smallStepValue, false);
}

void QUORTableEditor::DecCellLarge()
{
    ChangeCursorCellByMenu(m_largeStepValue, false);
}

// Fills a cell from its four diagonal neighbours, not from the cells beside it. The caller must
// pass an inner cell, as the rows and columns on both sides are read. No event is sent from here.
void QUORTableEditor::InterpolateCell(int row, int col)
{
    SetCellValue(row, col,
                 m_rules.between(GetCellValue(row - 1, col - 1), GetCellValue(row - 1, col + 1),
                                 GetCellValue(row + 1, col - 1), GetCellValue(row + 1, col + 1)));
}

// Fills the highlighted cells from the four corners of their bounding box. Positions are the axis
// labels, not the indexes, so uneven bins are weighted by their distance: with columns at 1000,
// 2000 and 4000 the middle cell lies one third of the way across, not half.
void QUORTableEditor::InterpolateSelection()
{
    // The bounds start inside out, so the first highlighted cell sets all four. If r2 is still -1
    // after the scan, nothing is highlighted and no cell is written.
    int r1 = m_numberRows, r2 = -1, c1 = m_numberCols, c2 = -1;
    for (int r = 0; r < m_numberRows; ++r)
        for (int c = 0; c < m_numberCols; ++c)
            if (m_highlightedCells[r][c])
            {
                r1 = std::min(r1, r);
                r2 = std::max(r2, r);
                c1 = std::min(c1, c);
                c2 = std::max(c2, c);
            }
    if (r2 >= 0)
    {
        auto corner = [this](int r, int c) {
            Math::Point3D p;
            p.x = GetColLabelValue(c);
            p.y = GetRowLabelValue(r);
            p.z = GetCellValue(r, c);
            return p;
        };
        // The corners are read before the first write. The loop writes to the corner cells too,
        // and reading them later would let new results feed into the remaining cells.
        const Math::Point3D a = corner(r1, c1), b = corner(r1, c2), c = corner(r2, c1), d = corner(r2, c2);
        for (int r = r1; r <= r2; ++r)
            for (int col = c1; col <= c2; ++col)
            {
                // The highlight need not fill its bounding box; cells inside the box that are not
                // highlighted keep their values.
                if (!m_highlightedCells[r][col])
                    continue;
                Math::Point3D p;
                p.x = GetColLabelValue(col);
                p.y = GetRowLabelValue(r);
                // A false result means no value could be worked out for this point, and the cell
                // is left as it is.
                if (Math::linearInterpolation3D(a, b, c, d, p))
                    SetCellValue(r, col, p.z);
            }
    }
    Send(TableEditorEvent::SELECTION_INTERPOLATED, -1, -1, 0.0);
}

// Writes the product only if the rules accept it; otherwise the cell keeps its old value. The lock
// is not looked at here, so callers check it first.
void QUORTableEditor::MultiplyCell(int row, int col, double factor)
{
    double value = 0.0;
    if (m_rules.scaled(GetCellValue(row, col), factor, false, &value))
        SetCellValue(row, col, value);
}

// The same path as MultiplyCell with the divide flag set, so a quotient the rules refuse also
// leaves the cell alone.
void QUORTableEditor::DivideCell(int row, int col, double divisor)
{
    double value = 0.0;
    if (m_rules.scaled(GetCellValue(row, col), divisor, true, &value))
        SetCellValue(row, col, value);
}

// Applies one factor or divisor to the cells that are both highlighted and unlocked. It sends no
// event: ShowScaleDialog does that afterwards, and another caller has to report the change itself.
void QUORTableEditor::ScaleSelection(double factor, bool divide)
{
    for (int r = 0; r < m_numberRows; ++r)
        for (int c = 0; c < m_numberCols; ++c)
            if (m_highlightedCells[r][c] && !m_lockedCells[r][c])
            {
                if (divide)
                    DivideCell(r, c, factor);
                else
                    MultiplyCell(r, c, factor);
            }
}

void QUORTableEditor::MultiplySelection(double factor)
{
    ScaleSelection(factor, false);
}

void QUORTableEditor::DivideSelection(double divisor)
{
    ScaleSelection(divisor, true);
}

// Only the corner needs translating, since a rectangle has the same size in client and screen
// coordinates. The dialog places itself in screen coordinates, so a client rectangle would put it
// in the wrong spot.
wxRect QUORTableEditor::ScreenRectOf(const wxRect& clientRect) const
{
    return wxRect(ClientToScreen(clientRect.GetPosition()), clientRect.GetSize());
}

namespace {

/// The editor's own window: the active one may be a notice or a tip that goes while the box is open.
wxWindow* dialogParent(wxWindow* grid)
{
    return wxGetTopLevelParent(grid);
}

} // namespace

// Asks for a factor or divisor between -1000 and 1000, starting at 1.00, and applies it to the
// highlighted cells or, without a highlight, to the cursor cell. The highlight is cleared at the
// end on every path past the cursor check, also after a cancel or when the cursor cell is locked.
void QUORTableEditor::ShowScaleDialog(bool divide)
{
    if (!isCursorPositionValid())
        return;
    if (!IsCellLocked(m_cursorRow, m_cursorCol))
    {
        // The cell's place in the window counts from the first visible column and row, behind the
        // label strips. With cells 40 wide, labels 50 wide, cursor column 5 and first visible
        // column 2, the left edge is 40 * 3 + 50 = 170.
        const wxRect cell(int(m_cellWidth * (m_cursorCol - m_firstVisibleCol) + m_rowLabelWidth),
                          int(m_cellHeight * (m_cursorRow - m_firstVisibleRow) + m_colLabelHeight),
                          int(m_cellWidth), int(m_cellHeight));
        QUORCellEditorDialog dialog(dialogParent(this), 1.0, -1000.0, 1000.0, ScreenRectOf(cell),
                                    m_zoomboxFont, m_zoomboxTextColor, "%.2f", wxString());
        dialog.SetTitle(divide ? "Divide" : "Multiply");
        // The dialog also closes with OkId when the text was not a usable number, so both tests
        // are needed before the result is read.
        if (dialog.ShowModal() == QUORCellEditorDialog::OkId && dialog.IsValueAccepted())
        {
            const double value = dialog.GetResultValue();
            if (AreCellsHighlighted())
            {
                ScaleSelection(value, divide);
                // The indexes are -1 because the change belongs to the selection and to no single
                // cell.
                Send(TableEditorEvent::CELLS_CHANGED, -1, -1, 0.0);
            }
            else
            {
                if (divide)
                    DivideCell(m_cursorRow, m_cursorCol, value);
                else
                    MultiplyCell(m_cursorRow, m_cursorCol, value);
                Send(TableEditorEvent::CELL_CHANGED, m_cursorRow, m_cursorCol,
                     GetCellValue(m_cursorRow, m_cursorCol));
            }
        }
    }
    ResetHighlightOrigin();
    UnhighlightAllCells();
    RefreshPending();
}

void QUORTableEditor::ShowMultiplyDialog()
{
    ShowScaleDialog(false);
}

void QUORTableEditor::ShowDivideDialog()
{
    ShowScaleDialog(true);
}

// Gives one value to the cells that are highlighted and unlocked. The caller sends the event, once
// for the whole set.
void QUORTableEditor::changeSelection(double value)
{
    for (int r = 0; r < m_numberRows; ++r)
        for (int c = 0; c < m_numberCols; ++c)
            if (m_highlightedCells[r][c] && !m_lockedCells[r][c])
                SetCellValue(r, c, value);
}

// Opens the value box for the cursor cell. The typed text is what the box starts with, such as the
// digit that opened it; empty text makes it start with the held value.
void QUORTableEditor::RequestValueForCursorCell(const wxString& typed)
{
    if (!isCursorPositionValid())
        return;
    if (IsCellLocked(m_cursorRow, m_cursorCol))
        wxBell();
    else
        showChangeValueDialog(typed);
    // The modal box takes the keyboard focus, so it is handed back here for the next key to reach
    // the grid.
    SetFocus();
}

// Asks for a value and writes it to the highlighted cells or to the cursor cell. A cancel or a bad
// entry returns early and keeps the highlight, so the user can try again on the same selection.
void QUORTableEditor::showChangeValueDialog(const wxString& typed)
{
    // The doubled percent sign survives the first formatting: with two decimals the result is
    // "%.2f", which the dialog then uses for its numbers.
    const wxString format = wxString::Format("%%.%df", m_valueDecimals);
    const wxRect cell(int(m_cellWidth * (m_cursorCol - m_firstVisibleCol) + m_rowLabelWidth),
                      int(m_cellHeight * (m_cursorRow - m_firstVisibleRow) + m_colLabelHeight),
                      int(m_cellWidth), int(m_cellHeight));
    const double held = GetCellValue(m_cursorRow, m_cursorCol);
    QUORCellEditorDialog dialog(dialogParent(this), held, m_rules.lo(), m_rules.hi(), ScreenRectOf(cell),
                                m_zoomboxFont, m_zoomboxTextColor, format, typed);
    // The box shows the value whole where the cell's digits cannot (10.25 in a grid of whole degrees).
    if (typed.empty())
    {
        // This replaces the text the constructor put in at the grid's digits. ChangeValue sends no
        // text event, unlike SetValue.
        dialog.GetTextBox()->ChangeValue(CellRules::wholeText(held, m_valueDecimals));
        dialog.GetTextBox()->SelectAll();
    }
    // The limits alone ("0 and 255") do not say what is typed; the box names the table it edits.
    if (!m_valueName.empty())
        dialog.SetTitle(m_valueName + ": " + dialog.GetTitle());
    if (dialog.ShowModal() != QUORCellEditorDialog::OkId)
        return;
    if (!dialog.IsValueAccepted())
    {
        wxMessageBox("Value is incorrect or out of range", "Error", wxOK | wxICON_ERROR, this);
        return;
    }
    // The typed value to the field's step, not to the digits the grid shows.
    double value = 0.0;
    // The text is read again through the cell rules, so their answer, and not the dialog's parsed
    // number, goes into the grid. The text box can still be read here because the dialog object
    // lives until this method returns.
    if (!m_rules.typed(dialog.GetTextBox()->GetValue(), &value))
    {
        wxMessageBox("Value is incorrect or out of range", "Error", wxOK | wxICON_ERROR, this);
        return;
    }
    if (AreCellsHighlighted())
    {
        changeSelection(value);
        Send(TableEditorEvent::CELLS_CHANGED, -1, -1, 0.0);
    }
    else
    {
        // Typing the accepted value back is a change too when the ECU's RAM holds another one.
        const double before = GetCellValue(m_cursorRow, m_cursorCol);
        SetCellValue(m_cursorRow, m_cursorCol, value);
        // No event follows when the cell ends with the number it had, for example when 41.5 is
        // typed over 41.5.
        if (!CellChangedFrom(m_cursorRow, m_cursorCol, before))
            return;
        // The event carries the value as the grid keeps it (at the field's step).
        Send(TableEditorEvent::CELL_CHANGED, m_cursorRow, m_cursorCol,
             GetCellValue(m_cursorRow, m_cursorCol));
    }
    ResetHighlightOrigin();
    UnhighlightAllCells();
    RefreshPending();
}

namespace {

// Gives the range a label may take and returns false for an unknown mode. 2011 allows the full
// limits, 2012 the space between both neighbours, 2013 the space from the selected label to the
// next higher one. With columns 1000, 2000, 3000 and index 1 these are the limits, 1000 to 3000,
// and 2000 to 3000.
bool headerRange(int mode, int index, int count, bool rows, QuorMatrix<double> const& labels, double limitMin,
                 double limitMax, double* minimum, double* maximum)
{
    // An axis is stored as a matrix with one row, so bin i is column i of row 0.
    auto at = [&labels](int i) { return labels.get(0, unsigned(i)); };
    *minimum = limitMin;
    *maximum = limitMax;
    if (mode == 2012)
    {
        // Row labels fall from top to bottom, so the row below gives the minimum and the row above
        // the maximum. Columns rise from left to right and use their neighbours the other way
        // round. An outermost bin keeps the general limit on its open side.
        if (rows)
        {
            if (index < count - 1)
                *minimum = at(index + 1);
            if (index > 0)
                *maximum = at(index - 1);
        }
        else
        {
            if (index > 0)
                *minimum = at(index - 1);
            if (index < count - 1)
                *maximum = at(index + 1);
        }
    }
    else if (mode == 2013)
    {
        *minimum = at(index);
        // The highest bin has no higher neighbour, so the general maximum closes the range. That
        // bin is the first row but the last column.
        if (rows)
            *maximum = index > 0 ? at(index - 1) : limitMax;
        else
            *maximum = index < count - 1 ? at(index + 1) : limitMax;
    }
    else if (mode != 2011)
        return false;
    return true;
}

} // namespace

// Asks for a new label for the selected row and passes it to ApplyRowHeader, which makes the
// change and reports it. A cancel or a bad entry changes nothing.
void QUORTableEditor::ShowRowHeaderDialog(int mode)
{
    const int r = m_selectedRowLabel;
    double minimum = 0;
    double maximum = 0;
    // The index is tested before headerRange runs, because that function reads the labels at and
    // around it.
    if (r < 0 || r >= m_numberRows ||
        !headerRange(mode, r, m_numberRows, true, m_rowLabels, m_rowHeaderMinValue, m_rowHeaderMaxValue,
                     &minimum, &maximum))
        return;
    const wxRect rect(0, int(m_cellHeight * (r - m_firstVisibleRow) + m_colLabelHeight), int(m_rowLabelWidth),
                      int(m_cellHeight));
    const double held = GetRowLabelValue(r);
    QUORCellEditorDialog dialog(dialogParent(this), held, minimum, maximum, ScreenRectOf(rect), m_zoomboxFont,
                                m_zoomboxTextColor, wxString::Format("%%.%df", m_rowDigits), wxString());
    // The box starts with the label in full rather than at the shown digits, so confirming it does
    // not shorten the bin.
    dialog.GetTextBox()->ChangeValue(CellRules::wholeText(held, m_rowDigits));
    dialog.GetTextBox()->SelectAll();
    if (dialog.ShowModal() != QUORCellEditorDialog::OkId)
        return;
    if (!dialog.IsValueAccepted())
    {
        wxMessageBox("Value is incorrect or out of range!", "Error", wxOK | wxICON_ERROR, this);
        return;
    }
    ApplyRowHeader(mode, r, dialog.GetResultValue());
}

// The column counterpart of ShowRowHeaderDialog; the range differs because column labels rise with
// the index.
void QUORTableEditor::ShowColHeaderDialog(int mode)
{
    const int c = m_selectedColLabel;
    double minimum = 0;
    double maximum = 0;
    if (c < 0 || c >= m_numberCols ||
        !headerRange(mode, c, m_numberCols, false, m_colLabels, m_colHeaderMinValue, m_colHeaderMaxValue,
                     &minimum, &maximum))
        return;
    // The box is placed under the label strip at the top, so only the horizontal position depends
    // on scrolling.
    const wxRect rect(int(m_cellWidth * (c - m_firstVisibleCol) + m_rowLabelWidth), 0, int(m_cellWidth),
                      int(m_colLabelHeight));
    const double held = GetColLabelValue(c);
    QUORCellEditorDialog dialog(dialogParent(this), held, minimum, maximum, ScreenRectOf(rect), m_zoomboxFont,
                                m_zoomboxTextColor, wxString::Format("%%.%df", m_colDigits), wxString());
    dialog.GetTextBox()->ChangeValue(CellRules::wholeText(held, m_colDigits));
    dialog.GetTextBox()->SelectAll();
    if (dialog.ShowModal() != QUORCellEditorDialog::OkId)
        return;
    if (!dialog.IsValueAccepted())
    {
        wxMessageBox("Value is incorrect or out of range!", "Error", wxOK | wxICON_ERROR, this);
        return;
    }
    ApplyColHeader(mode, c, dialog.GetResultValue());
}

// Carries out a row label change: 2011 sets the label alone, 2012 also recalculates that row's
// cells, 2013 inserts a row. Returns false without an event or repaint when the index, the mode or
// the insertion is refused.
bool QUORTableEditor::ApplyRowHeader(int mode, int r, double value)
{
    if (r < 0 || r >= m_numberRows)
        return false;
    // A typed bin is taken to its field's step, as the ECU will hold it; a float's is kept as typed.
    value = m_rowLabelRules.kept(value);
    if (mode == 2011)
    {
        SetRowLabelValue(r, value);
        Send(TableEditorEvent::ROW_AXIS_EDITED, r, -1, value);
    }
    else if (mode == 2012)
    {
        // The label has to be in place first, since the interpolation works from the row labels.
        SetRowLabelValue(r, value);
        QuorMatrixHelper::interpolate_row(&m_cellValues, m_rowLabels, unsigned(r));
        KeepCells(m_cellValues);
        Send(TableEditorEvent::ROW_AXIS_MOVED, r, -1, value);
    }
    else if (mode == 2013)
    {
        // The insertion index is r - 1, which for the top row would wrap round to a huge unsigned
        // number.
        if (r < 1)
            return false;
        // The insertion works on copies, so a refusal by either matrix leaves the grid as it was,
        // with cells and labels still matching.
        QuorMatrix<double> cells(m_cellValues);
        QuorMatrix<double> labels(m_rowLabels);
        if (!cells.insert_row(unsigned(r - 1)) || !labels.insert_col(unsigned(r - 1)))
            return false;
        // The new row sits at r, between the old rows r - 1 and r. With labels 4000, 3000, 2000,
        // 1000, r = 2 and value 2500 the list becomes 4000, 3000, 2500, 2000, 1000.
        labels.set(0, unsigned(r), value);
        QuorMatrixHelper::interpolate_row(&cells, labels, unsigned(r));
        // The table has a fixed number of rows, so one must go: shifting up drops the top row,
        // which has the highest label. The example ends as 3000, 2500, 2000, 1000. Cells and
        // labels must shift together or the rows would belong to the wrong bins.
        cells.shift_up();
        labels.shift_left();
        cells.resize(unsigned(m_numberRows), unsigned(m_numberCols));
        labels.setSize(1, unsigned(m_numberRows));
        KeepCells(cells);
        m_cellValues = cells;
        m_rowLabels = labels;
        Send(TableEditorEvent::ROW_INSERTED, r, -1, value);
    }
    else
        return false;
    FullRepaint();
    return true;
}

// Works like ApplyRowHeader, but a new column goes in after c and no shift is needed: the highest
// bin is at the end, where the resize cuts it off.
bool QUORTableEditor::ApplyColHeader(int mode, int c, double value)
{
    if (c < 0 || c >= m_numberCols)
        return false;
    // A typed bin is taken to its field's step, as the ECU will hold it; a float's is kept as typed.
    const double label = m_colLabelRules.kept(value);
    if (mode == 2011)
    {
        SetColLabelValue(c, label);
        Send(TableEditorEvent::COL_AXIS_EDITED, -1, c, label);
    }
    else if (mode == 2012)
    {
        SetColLabelValue(c, label);
        QuorMatrixHelper::interpolate_col(&m_cellValues, m_colLabels, unsigned(c));
        KeepCells(m_cellValues);
        Send(TableEditorEvent::COL_AXIS_MOVED, -1, c, label);
    }
    else if (mode == 2013)
    {
        QuorMatrix<double> cells(m_cellValues);
        QuorMatrix<double> labels(m_colLabels);
        if (!cells.insert_col(unsigned(c)) || !labels.insert_col(unsigned(c)))
            return false;
        // With labels 1000, 2000, 3000, 4000, c = 1 and value 2500 the list is 1000, 2000, 2500,
        // 3000, 4000, and the cut to four columns leaves 1000, 2000, 2500, 3000.
        labels.set(0, unsigned(c + 1), label);
        QuorMatrixHelper::interpolate_col(&cells, labels, unsigned(c + 1));
        cells.resize(unsigned(m_numberRows), unsigned(m_numberCols));
        labels.setSize(1, unsigned(m_numberCols));
        KeepCells(cells);
        m_cellValues = cells;
        m_colLabels = labels;
        Send(TableEditorEvent::COL_INSERTED, -1, c, label);
    }
    else
        return false;
    FullRepaint();
    return true;
}

// Only the OK button needs a handler; wxDialog itself ends the dialog for the button set as escape
// id.
wxBEGIN_EVENT_TABLE(QUORCellEditorDialog, wxDialog)
    EVT_BUTTON(QUORCellEditorDialog::OkId, QUORCellEditorDialog::OnButton)
wxEND_EVENT_TABLE()

QUORCellEditorDialog::QUORCellEditorDialog(wxWindow* parent, double value, double minimum, double maximum,
                                           const wxRect& cellRect, const wxFont& font, const wxColour& colour,
                                           const wxString& format, const wxString& typed)
    : wxDialog(parent, wxID_ANY, wxString(), cellRect.GetPosition(), cellRect.GetSize(),
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX),
      m_minimum(minimum), m_maximum(maximum)
{
    // The title shows the allowed range, such as "0.00 and 255.00". The format is used once per
    // limit, so it must hold exactly one conversion for a double.
    SetTitle(wxString::Format(format + " and " + format, minimum, maximum));
    const wxString text = typed.empty() ? wxString::Format(format, value) : typed;
    wxTextValidator validator(wxFILTER_NUMERIC);
    m_text = new wxTextCtrl(this, wxID_ANY, wxString(), wxDefaultPosition, wxSize(140, -1), wxTE_CENTRE,
                            validator);
    m_text->SetMaxLength(MaxTextLength);
    m_text->ChangeValue(text);
    if (font.IsOk())
        m_text->SetFont(font);
    m_text->SetForegroundColour(colour);
    auto* ok = new wxButton(this, OkId, "&OK", wxDefaultPosition, wxSize(60, -1));
    ok->SetDefault();
    // The Cancel button gives Escape (and the close box) its cancel meaning and is never seen: it lies far
    // outside the dialog's room. It keeps its own size there, since a button squeezed below its border and
    // padding makes the toolkit complain each time the dialog is laid out.
    new wxButton(this, CancelId, "&Cancel", wxPoint(1024, 1024));
    SetEscapeId(CancelId);
    auto* sizer = new wxBoxSizer(wxHORIZONTAL);
    sizer->Add(m_text, 0, wxALIGN_CENTER | wxALL, 10);
    sizer->Add(ok, 0, wxALIGN_CENTER | wxALL, 10);
    // Fitting comes before GetSize below, as the window first has the size of the cell and not the
    // size it needs.
    SetSizerAndFit(sizer);
    m_text->SetFocus();
    // A preset value is selected so that the first key replaces it. Typed text gets the caret at
    // its end instead, so the next key continues the number.
    if (typed.empty())
        m_text->SelectAll();
    else
        m_text->SetInsertionPointEnd();

    const wxSize size = GetSize();
    // Centres the box under the cell: a cell at 100 with width 40 and a box 220 wide give 100 + 20
    // - 110 = 10.
    int x = cellRect.x + cellRect.width / 2 - size.x / 2;
    int y = cellRect.y + cellRect.height;
    // Keeps the box within the parent's window. With a parent from 0 to 800 and a box 220 wide, a
    // start at 700 moves back to 800 - 220 - 1 = 579.
    if (parent)
    {
        const wxRect area = parent->GetScreenRect();
        if (x < area.x)
            x = area.x;
        if (x + size.x >= area.x + area.width)
            x = area.x + area.width - size.x - 1;
        if (y < area.y)
            y = area.y;
        if (y + size.y >= area.y + area.height)
            y = area.y + area.height - size.y - 1;
    }
    Move(x, y);
}

// Reads the text and closes the dialog in either case. Bad text, infinity or a number outside the
// limits leaves the accepted flag unset, so callers must test IsValueAccepted before they use the
// result. Both limits themselves are allowed.
void QUORCellEditorDialog::OnButton(wxCommandEvent& event)
{
    double value = 0.0;
    wxString text = m_text->GetValue();
    text.Trim(true).Trim(false);
    // Typed text may use the user's decimal separator; both spellings are read.
    if ((text.ToCDouble(&value) || text.ToDouble(&value)) && std::isfinite(value) && value >= m_minimum &&
        value <= m_maximum)
    {
        m_result = value;
        m_accepted = true;
    }
    EndModal(OkId);
    event.Skip(false);
}
