// The grid's model on a real grid window: values and their limits and precision, labels, modified /
// accept / undo, locks and selection, cursor moves and the events they post.
#include "tests/tableeditor/GridTestSupport.h"
#include "widgets/QuorControlBase.h"

#include <gtest/gtest.h>

#include <memory>

namespace grid_model_tests {

using gridtest::GridFixture;

// A grid given no bin step (a float's bins) stores each label as given, neither rounded nor cut.
TEST(GridModel, LabelsWithoutAStepAreStoredAsGiven)
{
    // Valid indices here are 0 to 3 on both axes.
    GridFixture f(4, 4);
    // The last value of this list stays in row 0 and is read again through the label matrix below.
    for (double given : {2.5, 2.4, -2.5, -2.7, -0.7, 6000.49, 1e6 + 0.5})
    {
        ASSERT_TRUE(f.grid->SetRowLabelValue(0, given));
        ASSERT_TRUE(f.grid->SetColLabelValue(3, given));
        EXPECT_EQ(f.grid->GetRowLabelValue(0), given) << given;
        EXPECT_EQ(f.grid->GetColLabelValue(3), given) << given;
    }
    EXPECT_FALSE(f.grid->SetRowLabelValue(4, 1.0));
    EXPECT_FALSE(f.grid->SetRowLabelValue(-1, 1.0));
    EXPECT_FALSE(f.grid->SetColLabelValue(4, 1.0));
    // The caller owns the returned matrix, hence the unique_ptr. Row labels come as one matrix row
    // with a column for each grid row, not as a column vector.
    std::unique_ptr<QuorMatrix<double>> rows(f.grid->GetRowLabels());
    EXPECT_EQ(rows->getRowCount(), 1u);
    EXPECT_EQ(rows->getColCount(), 4u);
    EXPECT_EQ(rows->get(0, 0), 1e6 + 0.5);
}

// The fixture's field keeps tenths: a value is kept at that step, whatever digits the grid shows.
TEST(GridModel, ValuesAreKeptAtTheFieldsStepAndWithinTheLimits)
{
    // The limits are checked on the value as given, before it is rounded to the step: 200.01 would
    // round to 200.0, yet it is refused and the cell keeps 7.0. The digits shown play no part in
    // storing: 12.345 with two decimals is kept as 12.3, and 12.5 with none stays 12.5.
    struct Case
    {
        int width, decimals;
        double min, max, value;
        bool accepted;
        double stored;
    } cases[] = {
        {3, 1, 0, 200, 200.0, true, 200.0},   {3, 1, 0, 200, 200.01, false, 7.0},
        {3, 1, 0, 200, 12.34, true, 12.3},    {3, 1, 0, 200, -0.01, false, 7.0},
        {5, 2, 0, 200, 12.345, true, 12.3},   {3, 0, 0, 200, 12.5, true, 12.5},
        {3, 1, -40, 40, -12.36, true, -12.4}, {3, 1, 0, 200, 0.1, true, 0.1},
    };
    for (const Case& c : cases)
    {
        GridFixture f(2, 2);
        ASSERT_TRUE(f.grid->SetValuePrecision(c.width, c.decimals));
        f.grid->SetCellsMinValue(c.min);
        f.grid->SetCellsMaxValue(c.max);
        ASSERT_TRUE(f.grid->SetCellValue(0, 0, 7.0));
        // Accepting makes 7.0 the value that later changes are compared with, so a refused write
        // has to leave the cell unmodified.
        f.grid->AcceptAllModifiedCells();
        EXPECT_EQ(f.grid->SetCellValue(0, 0, c.value), c.accepted) << c.value;
        EXPECT_DOUBLE_EQ(f.grid->GetCellValue(0, 0), c.stored) << c.value;
        EXPECT_EQ(f.grid->WasCellModified(0, 0), c.stored != 7.0) << c.value;
    }
}

TEST(GridModel, RefusedSettingsChangeNothing)
{
    // A width of zero, negative decimals and steps of zero or less are refused, and the mask and
    // small step read back below keep their defaults.
    GridFixture f(2, 2);
    EXPECT_FALSE(f.grid->SetValuePrecision(0, 2));
    EXPECT_FALSE(f.grid->SetValuePrecision(3, -1));
    EXPECT_FALSE(f.grid->SetSmallStepValue(0));
    EXPECT_FALSE(f.grid->SetLargeStepValue(-1));
    EXPECT_EQ(f.grid->GetValueFormatMask(), "%3.1f");
    EXPECT_FLOAT_EQ(f.grid->GetSmallStepValue(), 0.1f);
    // Reading outside the grid gives 0.0, the same as an empty cell, so a caller cannot tell the
    // two apart by the value.
    EXPECT_EQ(f.grid->GetCellValue(-1, 0), 0.0);
    EXPECT_EQ(f.grid->GetCellValue(2, 0), 0.0);
}

// 1.23 over 1.20 is a change though one decimal shows both as 1.2; the cell is then marked as cut.
TEST(GridModel, ModifiedFollowsTheValueNotItsDigits)
{
    GridFixture f(2, 2);
    // With the fixture's step of a tenth 1.23 would be stored as 1.2 and no change would be left
    // to see.
    f.grid->SetCellStep(gridtest::fieldStep(0.01));
    f.grid->SetValuePrecision(5, 2);
    f.grid->SetCellValue(0, 0, 1.20);
    f.grid->AcceptAllModifiedCells();
    f.grid->SetCellValue(0, 0, 1.23);
    EXPECT_TRUE(f.grid->WasCellModified(0, 0));
    EXPECT_TRUE(f.grid->AreCellsModified());
    EXPECT_FALSE(f.grid->IsCellCut(0, 0));
    f.grid->SetValuePrecision(3, 1);
    EXPECT_TRUE(f.grid->WasCellModified(0, 0));
    EXPECT_TRUE(f.grid->AreCellsModified());
    EXPECT_TRUE(f.grid->IsCellCut(0, 0));
    // Writing the accepted value back clears the modified state without an undo, since the state
    // comes from comparing values and not from having been written.
    f.grid->SetCellValue(0, 0, 1.20);
    EXPECT_FALSE(f.grid->AreCellsModified());

    f.grid->SetCellValue(1, 1, 50);
    // The lock comes after the write, so the cell is both locked and modified when the undo runs.
    f.grid->LockCell(1, 1);
    f.grid->SetCellValue(0, 1, 60);
    f.grid->UndoAllCellsModification();
    EXPECT_EQ(f.grid->GetCellValue(0, 1), 0.0);
    EXPECT_EQ(f.grid->GetCellValue(1, 1), 50.0) << "a locked cell keeps its change";
    f.grid->UndoHighlightedCellsModification();
    EXPECT_EQ(f.grid->GetCellValue(1, 1), 50.0);
    // Unlike undo, accepting does reach a locked cell: 50 becomes its accepted value.
    f.grid->AcceptSingleModifiedCell(1, 1);
    EXPECT_FALSE(f.grid->WasCellModified(1, 1));
}

TEST(GridModel, FullSizeGridsKeepEveryCellsFlagsApart)
{
    // The flags are probed at the far corner and in the first row and column, where flags shared
    // between two positions would show up as a lock on a cell nobody locked.
    GridFixture f(32, 32);
    ASSERT_EQ(f.grid->GetNumberRows(), 32);
    f.grid->LockCell(31, 31);
    f.grid->HighlightCell(31, 30);
    f.grid->HighlightCell(25, 0);
    EXPECT_TRUE(f.grid->IsCellLocked(31, 31));
    EXPECT_FALSE(f.grid->IsCellLocked(0, 31));
    EXPECT_FALSE(f.grid->IsCellLocked(31, 0));
    EXPECT_TRUE(f.grid->IsCellHighlighted(31, 30));
    EXPECT_TRUE(f.grid->IsCellHighlighted(25, 0));
    EXPECT_FALSE(f.grid->IsCellHighlighted(24, 24));
    f.grid->LockAllCells();
    EXPECT_TRUE(f.grid->IsCellLocked(31, 0));
    EXPECT_TRUE(f.grid->IsCellLocked(0, 31));

    // Outside positions are refused, never written next to the flags.
    f.grid->UnlockAllCells();
    // A refused position also reads as unlocked. Cell (0, 0) is checked as well, to see that the
    // refused calls did not land on a real cell.
    f.grid->LockCell(32, 0);
    f.grid->LockCell(-1, 5);
    EXPECT_FALSE(f.grid->IsCellLocked(32, 0));
    EXPECT_FALSE(f.grid->IsCellLocked(0, 0));
    EXPECT_FALSE(f.grid->IsCellLocked(-1, 5));

    f.grid->CreateCells(40, 50);
    EXPECT_EQ(f.grid->GetNumberRows(), 32);
    EXPECT_EQ(f.grid->GetNumberCols(), 32);
}

TEST(GridModel, CreateCellsKeepsLabelsAndEmptyGridsAreSafe)
{
    GridFixture f(4, 4);
    f.grid->SetRowLabelValue(2, 77);
    f.grid->SetCellValue(1, 1, 5);
    // Creating cells of the same size resets the values to 0.0 but leaves the row labels alone, so
    // a caller has to fill the cells again afterwards.
    f.grid->CreateCells(4, 4);
    EXPECT_EQ(f.grid->GetRowLabelValue(2), 77);
    EXPECT_EQ(f.grid->GetCellValue(1, 1), 0.0);

    // With no rows, "all highlighted" is true because no cell contradicts it, and "modified" is
    // false for the same reason. Code that acts on a full selection must allow for there being no
    // cells.
    f.grid->CreateCells(0, 5);
    EXPECT_EQ(f.grid->GetNumberRows(), 0);
    EXPECT_FALSE(f.grid->AreCellsModified());
    EXPECT_TRUE(f.grid->AreAllCellsHighlighted());
}

TEST(GridModel, SelectionSkipsLockedCells)
{
    GridFixture f(4, 4);
    f.grid->LockCell(1, 2);
    f.grid->HighlightRow(1);
    EXPECT_FALSE(f.grid->IsCellHighlighted(1, 2));
    EXPECT_TRUE(f.grid->IsCellHighlighted(1, 3));
    // A row counts as highlighted although its locked cell is not. Passing -1 asks about the grid
    // as a whole: it is true here while row 0 is not highlighted.
    EXPECT_TRUE(f.grid->IsRowHighlighted(1));
    EXPECT_TRUE(f.grid->IsRowHighlighted(-1));
    EXPECT_FALSE(f.grid->IsRowHighlighted(0));
    f.grid->UnhighlightAllCells();
    // The arguments are row and column of two opposite corners. Row 4 is outside, so the call is
    // refused. The corners may come in either order: (2, 3) and (0, 1) select rows 0 to 2 and
    // columns 1 to 3.
    EXPECT_FALSE(f.grid->HighlightRectangularAreaOfCells(0, 0, 4, 0));
    EXPECT_TRUE(f.grid->HighlightRectangularAreaOfCells(2, 3, 0, 1));
    EXPECT_TRUE(f.grid->IsCellHighlighted(0, 1));
    EXPECT_TRUE(f.grid->IsCellHighlighted(2, 3));
    EXPECT_FALSE(f.grid->IsCellHighlighted(1, 2));
    // Locking the selection also drops it, which keeps locked cells out of the selection.
    f.grid->LockHighlightedCells();
    EXPECT_FALSE(f.grid->AreCellsHighlighted());
    EXPECT_TRUE(f.grid->IsCellLocked(0, 1));
}

TEST(GridModel, CursorMovesSelectAndCopyAndReportPlainMoves)
{
    GridFixture f(4, 4);
    f.grid->SetCellValue(0, 0, 42);
    f.grid->AcceptAllModifiedCells();
    // The cursor is already at the top left cell and cannot go further this way, so no event is
    // posted.
    f.grid->MoveCursor(0, 0);
    EXPECT_TRUE(f.drain().empty());

    // The first argument is the direction, here down, and the second the kind of move: 0 is plain,
    // 1 copies and 2 selects. Two selecting moves from (0, 0) cover rows 0 to 2 and keep the
    // starting cell as origin.
    f.grid->MoveCursor(3, 2);
    f.grid->MoveCursor(3, 2);
    EXPECT_EQ(f.grid->GetCursor(), wxPoint(2, 0));
    for (int r = 0; r < 3; ++r)
        EXPECT_TRUE(f.grid->IsCellHighlighted(r, 0)) << r;
    EXPECT_EQ(f.grid->GetHighlightOrigin(), wxPoint(0, 0));
    EXPECT_TRUE(f.drain().empty());
    // A plain move drops the selection, sets the origin back to (-1, -1) and posts one event with
    // the new position.
    f.grid->MoveCursor(3, 0);
    EXPECT_FALSE(f.grid->AreCellsHighlighted());
    EXPECT_EQ(f.grid->GetHighlightOrigin(), wxPoint(-1, -1));
    ASSERT_EQ(f.drain().size(), 1u);
    EXPECT_EQ(f.parent->events[0].kind, TableEditorEvent::CURSOR_MOVED);
    EXPECT_EQ(f.parent->events[0].row, 3);
    EXPECT_EQ(f.parent->events[0].col, 0);

    // Move and copy: a locked target keeps its value and nothing is posted.
    f.parent->events.clear();
    f.grid->MoveCursorToPosition(wxPoint(0, 0));
    f.grid->LockCell(0, 1);
    f.grid->MoveCursor(1, 1);
    EXPECT_EQ(f.grid->GetCursor(), wxPoint(0, 1));
    EXPECT_EQ(f.grid->GetCellValue(0, 1), 0.0);
    EXPECT_TRUE(f.drain().empty());
    // This copies the 0.0 of (0, 1) onto a cell that already holds 0.0 and posts nothing: the one
    // event drained at the end is that of the later copy of 42.
    f.grid->MoveCursor(3, 1);
    EXPECT_EQ(f.grid->GetCellValue(1, 1), 0.0);
    f.grid->MoveCursorToPosition(wxPoint(0, 0));
    f.grid->MoveCursor(3, 1);
    EXPECT_EQ(f.grid->GetCellValue(1, 0), 42.0);
    ASSERT_EQ(f.drain().size(), 1u);
    EXPECT_EQ(f.parent->events[0].kind, TableEditorEvent::CELLS_COPIED);
    EXPECT_EQ(f.parent->events[0].value, 42.0);
}

TEST(GridModel, AxisEdgesReachHalfAStepBeyondTheLabels)
{
    GridFixture f(3, 4);
    const double cols[] = {500, 1000, 1500, 2500};
    const double rows[] = {6000, 4000, 2000};
    for (int i = 0; i < 4; ++i)
        f.grid->SetColLabelValue(i, cols[i]);
    for (int i = 0; i < 3; ++i)
        f.grid->SetRowLabelValue(i, rows[i]);
    f.grid->CalculateGridValueLimits();
    // Each end lies half of its neighbouring label step outside: 500 - 500 / 2 = 250 and 2500 +
    // 1000 / 2 = 3000. The row pair follows the index, not the size: the labels fall, so "min" is
    // 7000 beside row 0 and is larger than "max".
    double colMin, colMax, rowMin, rowMax;
    f.grid->GetGridValueLimits(&colMin, &colMax, &rowMin, &rowMax);
    EXPECT_EQ(colMin, 250);
    EXPECT_EQ(colMax, 3000);
    EXPECT_EQ(rowMin, 7000);
    EXPECT_EQ(rowMax, 1000);
}

TEST(GridModel, BatchBracketsDoNotNestAndToleratesNoControl)
{
    GridFixture f(2, 2);
    {
        // A null control is allowed and makes the bracket do nothing.
        TableEditorBatchUpdater none(nullptr, 4);
    }
    {
        TableEditorBatchUpdater outer(f.grid, 4);
        EXPECT_EQ(f.grid->GetBatchKind(), 4);
        {
            TableEditorBatchUpdater inner(f.grid, 8);
            EXPECT_EQ(f.grid->GetBatchKind(), 8);
        }
        // The inner bracket does not restore the outer one's 4: its end sets the kind to 1, so
        // whatever follows in the outer scope already runs outside a batch.
        EXPECT_EQ(f.grid->GetBatchKind(), 1);
    }
    EXPECT_EQ(f.grid->GetBatchKind(), 1);
}

TEST(GridModel, EventTextNamesItsFields)
{
    // The value is printed with six decimals and the flags as 0 or 1; -1 is printed as it is for
    // an event without a cell.
    struct Case
    {
        int kind, row, col;
        double value;
        bool readAfterWrite;
        const char* text;
    } cases[] = {
        {0, 3, 4, 12.5, false, "\trow: 3, col: 4, value: 12.500000, readAfterWrite: 0, fast: 0"},
        {13, -1, -1, 0, true, "\trow: -1, col: -1, value: 0.000000, readAfterWrite: 1, fast: 0"},
    };
    for (const Case& c : cases)
    {
        TableEditorEvent event(c.kind, c.row, c.col, c.value);
        event.SetIsReadAfterWrite(c.readAfterWrite);
        event.SetName("ve");
        EXPECT_EQ(event.GetId(), c.kind);
        EXPECT_EQ(event.ToString(), wxString("TableEditorEvent:\n\tname = ve\n") + c.text);
    }
}

namespace {

class FocusRecorder : public FocusParentSinkerBase
{
public:
    void OnFocusMsg(int message) override { messages.push_back(message); }
    std::vector<int> messages;
};

} // namespace

TEST(GridModel, DefaultsAndAppearance)
{
    GridFixture f(2, 2);
    const wxColour expected[] = {wxColour(32, 64, 255), wxColour(32, 128, 32), wxColour(224, 224, 32),
                                 wxColour(128, 64, 0), wxColour(224, 128, 64)};
    ASSERT_EQ(f.grid->GetGradient().GetCount(), 5u);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(f.grid->GetGradient()[i], expected[i]);
    // Setting two colours replaces the ends of the gradient and keeps those between, so the count
    // stays 5. Setting a single background colour afterwards makes it grow to 6.
    f.grid->SetCellBackgroundColorGradient(*wxBLACK, *wxWHITE);
    ASSERT_EQ(f.grid->GetGradient().GetCount(), 5u);
    EXPECT_EQ(f.grid->GetGradient()[0], *wxBLACK);
    EXPECT_EQ(f.grid->GetGradient()[2], expected[2]);
    EXPECT_EQ(f.grid->GetGradient()[4], *wxWHITE);
    f.grid->SetCellBackgroundColor(*wxRED);
    EXPECT_EQ(f.grid->GetGradient().GetCount(), 6u);
    EXPECT_EQ(f.grid->GetCellBackgroundColor(), *wxRED);
    wxColour light, dark;
    // The 3D label colours are invalid until they are set, so a caller has to test them with IsOk
    // before use.
    f.grid->GetLabel3DColors(&light, &dark);
    EXPECT_FALSE(light.IsOk());
    EXPECT_FALSE(dark.IsOk());
    // Without this flag wxWidgets may keep keys such as Tab and Enter for dialog navigation, and
    // the grid would not see them.
    EXPECT_TRUE(f.grid->HasFlag(wxWANTS_CHARS));
    EXPECT_EQ(QUORTableEditor().GetClassInfo()->GetClassName(), wxString("QUORTableEditor"));
}

} // namespace grid_model_tests
