// Value operations of the grid: steps, interpolation, multiply and divide, typed values through the real
// modal dialog, label edit, move and insert, and the events each route posts.
#include "tests/support/GtkLogTrap.h"
#include "tests/tableeditor/GridTestSupport.h"

#include <gtest/gtest.h>

#include <wx/menu.h>

#include <cmath>
#include <dlfcn.h>
#include <string>
#include <vector>

using gridtest::GridFixture;

namespace {

// Sends the command straight to the grid, so its handler has run when this returns, with no menu
// popped up. Events the grid posts in answer still wait in the queue until drain().
void menu(GridFixture& f, int id)
{
    wxCommandEvent event(wxEVT_MENU, id);
    event.SetEventObject(f.grid);
    f.grid->GetEventHandler()->ProcessEvent(event);
}

} // namespace

// Steps from the value the cell holds, to the field's step (the fixture's tenths): a step smaller than
// half of it changes nothing.
TEST(GridValues, StepsStopAtTheLimitsAndKeepTheFieldsStep)
{
    // An empty `kinds` means that the step must post nothing, not merely leave the value as it
    // was. From 10.0, a step of 0.04 reaches 10.04, which is nearer 10.0 than 10.1, so nothing
    // happens; 0.06 reaches 10.06, which goes to 10.1 and posts.
    struct Case
    {
        double start, delta;
        // The digits shown vary between the rows to prove that they play no part in the rounding:
        // with 0 decimals, 10.06 still becomes 10.1, not 10.
        int decimals;
        double after;
        std::vector<int> kinds;
    } cases[] = {
        {200.0, 0.1, 1, 200.0, {}},
        {199.95, 0.1, 2, 200.0, {TableEditorEvent::CELL_CHANGED}},
        {10.0, 0.04, 1, 10.0, {}},
        {10.0, 0.06, 0, 10.1, {TableEditorEvent::CELL_CHANGED}},
        {0.05, -0.1, 2, 0.0, {TableEditorEvent::CELL_CHANGED}},
        {0.0, -0.1, 1, 0.0, {}},
    };
    for (const Case& c : cases)
    {
        // A new grid for each row, so that neither recorded events nor a cell's earlier value
        // reach the next one.
        GridFixture f(2, 2);
        f.grid->SetValuePrecision(6, c.decimals);
        f.grid->SetCellValue(0, 0, c.start);
        f.grid->AcceptAllModifiedCells();
        // Nothing is highlighted, so the step falls on the cursor's cell, (0, 0) in a new grid,
        // and is reported as CELL_CHANGED rather than as a block.
        f.grid->ChangeSelectedCells(c.delta, false);
        f.drain();
        EXPECT_DOUBLE_EQ(f.grid->GetCellValue(0, 0), c.after) << c.start << " " << c.delta;
        EXPECT_EQ(f.parent->kinds(), c.kinds) << c.start << " " << c.delta;
    }
}

TEST(GridValues, ACellKeepsItsValueAtTheFieldsStepWhateverDigitsItShows)
{
    GridFixture f(2, 2);
    // The range has to take in the negative rows of the table, -0.04 and -1.5.
    f.grid->SetCellsMinValue(-100);
    f.grid->SetCellsMaxValue(100);
    // The digits shown change nothing of what a cell keeps; the field's step does, and the sign of a
    // zero stays. A grid given no step keeps each value whole.
    const struct
    {
        // A scale of 0 stands for no step: the loop then hands the grid a default-constructed
        // Step.
        double scale;
        int decimals;
        // The kept value is the nearest multiple of the step. At 0.25, 10.3 is 41.2 steps, so 41
        // steps are kept, which is 10.25; at 0.1, 1.26 is 12.6 steps, so 13 are kept, which is
        // 1.3.
        double value, kept;
    } steps[] = {{0.01, 1, 1.26, 1.26},           {0.01, 0, 1.26, 1.26},
                 {0.01, 2, 1.264, 1.26},          {0.25, 0, 10.3, 10.25},
                 {0.25, 2, 10.75, 10.75},         {0.1, 1, 1.26, 1.3},
                 {0.01, 1, -0.04, -0.04},         {0.1, 0, 0.04, 0.0},
                 {0.01, 1, -1.5, -1.5},           {0.0, 0, 1.264, 1.264},
                 {0.0, 1, 0.00390625, 0.00390625}};
    for (const auto& s : steps)
    {
        // One grid serves all the rows, so the step and the digits have to be in place before the
        // value is set under them.
        f.grid->SetCellStep(s.scale > 0 ? gridtest::fieldStep(s.scale) : CellRules::Step());
        f.grid->SetValuePrecision(6, s.decimals);
        // A refused value would leave the previous row's in the cell, and the checks below would
        // then judge the wrong one. Setting the value already held counts as success too: the
        // first two rows both set 1.26.
        ASSERT_TRUE(f.grid->SetCellValue(0, 1, s.value));
        const double kept = f.grid->GetCellValue(0, 1);
        EXPECT_DOUBLE_EQ(kept, s.kept) << s.value << " at a step of " << s.scale;
        // Whether a cell counts as cut is judged from the value kept, not the one passed in: 1.264
        // at a step of 0.01 is kept as 1.26, which two decimals show whole.
        EXPECT_EQ(f.grid->IsCellCut(0, 1), !CellRules::shows(s.kept, s.decimals)) << s.value;
    }
}

// The block event is posted although no value moves, so an owner can't take CELLS_CHANGED as proof
// that a cell differs. The test highlights nothing itself, yet with the cells locked the step is
// reported as a block starting at (0, 0), not as a single cell.
TEST(GridValues, BlockStepOnLockedCellsStillReportsTheBlock)
{
    GridFixture f(3, 3);
    f.fill(10);
    f.grid->LockAllCells();
    f.grid->ChangeSelectedCells(1.0, false);
    f.drain();
    ASSERT_EQ(f.parent->events.size(), 1u);
    EXPECT_EQ(f.parent->events[0].kind, TableEditorEvent::CELLS_CHANGED);
    EXPECT_EQ(f.parent->events[0].row, 0);
    EXPECT_EQ(f.parent->events[0].col, 0);
    EXPECT_EQ(f.grid->GetCellValue(1, 1), 10.0);
}

// A result beyond the limits is dropped for that cell alone: 120 doubled would be 240, over 200,
// so the cell stays 120 and isn't set to 200, while its neighbours 50 and 30 still double.
TEST(GridValues, MultiplyAndDivideLeaveResultsOutsideTheLimitsAlone)
{
    GridFixture f(2, 2);
    f.grid->SetCellValue(0, 0, 50);
    f.grid->SetCellValue(0, 1, 120);
    f.grid->SetCellValue(1, 0, 30);
    f.grid->HighlightAllCells();
    f.grid->MultiplySelection(2);
    EXPECT_EQ(f.grid->GetCellValue(0, 0), 100.0);
    EXPECT_EQ(f.grid->GetCellValue(0, 1), 120.0);
    EXPECT_EQ(f.grid->GetCellValue(1, 0), 60.0);
    // Dividing by zero must change nothing. The selection outlives these direct calls, so the
    // division by 4 below works on the same cells: 100 / 4 = 25.
    f.grid->DivideSelection(0);
    EXPECT_EQ(f.grid->GetCellValue(0, 0), 100.0);
    f.grid->DivideSelection(4);
    EXPECT_EQ(f.grid->GetCellValue(0, 0), 25.0);
}

TEST(GridValues, SelectionInterpolationFollowsTheAxisValues)
{
    GridFixture f(3, 3);
    // Uneven spacing tells interpolation by axis value from interpolation by position. 1500 lies a
    // quarter of the way from 1000 to 3000, so the middle cell gets 20 + 0.25 * 80 = 40; by
    // position it would get 60.
    const double cols[] = {1000, 1500, 3000};
    for (int i = 0; i < 3; ++i)
        f.grid->SetColLabelValue(i, cols[i]);
    // The row axis descends, and both outer columns are the same in all three rows, so the rows
    // can't shift the expected 40.
    const double rows[] = {300, 200, 100};
    for (int i = 0; i < 3; ++i)
        f.grid->SetRowLabelValue(i, rows[i]);
    for (int r = 0; r < 3; ++r)
    {
        f.grid->SetCellValue(r, 0, 20);
        f.grid->SetCellValue(r, 2, 100);
    }
    f.grid->HighlightAllCells();
    f.grid->InterpolateSelection();
    for (int r = 0; r < 3; ++r)
        EXPECT_DOUBLE_EQ(f.grid->GetCellValue(r, 1), 40.0) << r;
    f.drain();
    // One event covers the whole selection, and the direct setters above post none of their own.
    EXPECT_EQ(f.parent->kinds(), std::vector<int>{TableEditorEvent::SELECTION_INTERPOLATED});
}

// The grid can't grow, so an insert pushes the rows above it up by one and the first falls out.
// Labels 100, 90, 80, 70 with 75 inserted at row 3 become 90, 80, 75, 70, and the rows from 3 down
// stay where they were.
TEST(GridValues, RowInsertKeepsTheSizeAndDropsTheTopRow)
{
    GridFixture f(16, 2);
    for (int r = 0; r < 16; ++r)
    {
        f.grid->SetRowLabelValue(r, 100 - 10 * r);
        // The first column repeats its row's label, so a cell interpolated for the new row must
        // equal the new label: halfway between 80 and 70 is 75.
        f.grid->SetCellValue(r, 0, 100 - 10 * r);
        f.grid->SetCellValue(r, 1, 50);
    }
    ASSERT_TRUE(f.grid->ApplyRowHeader(2013, 3, 75));
    EXPECT_EQ(f.grid->GetNumberRows(), 16);
    const int expected[] = {90, 80, 75, 70, 60};
    for (int r = 0; r < 5; ++r)
        EXPECT_EQ(f.grid->GetRowLabelValue(r), expected[r]) << r;
    EXPECT_EQ(f.grid->GetRowLabelValue(15), -50);
    EXPECT_DOUBLE_EQ(f.grid->GetCellValue(2, 0), 75.0);
    EXPECT_DOUBLE_EQ(f.grid->GetCellValue(3, 0), 70.0);
    f.drain();
    ASSERT_EQ(f.parent->events.size(), 1u);
    EXPECT_EQ(f.parent->events[0].kind, TableEditorEvent::ROW_INSERTED);
    // The event carries the row the insert was asked for, 3, though the new row ends up at index 2
    // after the shift.
    EXPECT_EQ(f.parent->events[0].row, 3);
    // Row 0 has no row above it to insert between, so the call is refused. The label menu disables
    // the same command there.
    EXPECT_FALSE(f.grid->ApplyRowHeader(2013, 0, 75));
}

// A grid given no bin step (a float's bins) keeps each bin as given, neither rounded nor cut to a whole
// number; the event carries the bin kept.
TEST(GridValues, LabelEditsWithoutAStepKeepTheBinAsGiven)
{
    // The command id passed to the header calls picks the operation: 2011 replaces the label, and
    // 2012 below also recomputes the cells that belong to it.
    GridFixture f(3, 3);
    ASSERT_TRUE(f.grid->ApplyColHeader(2011, 1, 2500.9));
    // Compared exactly, not within a tolerance, because the bin must come back untouched.
    EXPECT_EQ(f.grid->GetColLabelValue(1), 2500.9);
    ASSERT_TRUE(f.grid->ApplyRowHeader(2011, 1, 60.5));
    EXPECT_EQ(f.grid->GetRowLabelValue(1), 60.5);
    f.drain();
    ASSERT_EQ(f.parent->events.size(), 2u);
    EXPECT_EQ(f.parent->events[0].kind, TableEditorEvent::COL_AXIS_EDITED);
    EXPECT_EQ(f.parent->events[0].value, 2500.9);
    EXPECT_EQ(f.parent->events[1].kind, TableEditorEvent::ROW_AXIS_EDITED);
    EXPECT_EQ(f.parent->events[1].value, 60.5);

    // Moving the middle column label re-interpolates its cells between the neighbours.
    f.grid->SetColLabelValue(0, 1000);
    f.grid->SetColLabelValue(2, 2000);
    for (int r = 0; r < 3; ++r)
    {
        f.grid->SetCellValue(r, 0, 10);
        f.grid->SetCellValue(r, 2, 30);
    }
    // 1250 lies a quarter of the way from 1000 to 2000, so the cell becomes 10 + 0.25 * 20 = 15.
    ASSERT_TRUE(f.grid->ApplyColHeader(2012, 1, 1250));
    EXPECT_DOUBLE_EQ(f.grid->GetCellValue(0, 1), 15.0);
}

// Every route that changes a value tells the owner, so that nothing the user sees is lost at its reload.
TEST(GridValues, MenuRoutesPostTheEventsOfTheirKeys)
{
    // `prepare` may be null and runs after the grid is filled with 50 and those values are
    // accepted. That accepted 50 is what undo returns to, as in the rows that set 70 first.
    // Undoing one cell, a highlighted block and the whole grid post three different kinds. A step
    // at the limit of 200 posts nothing.
    struct Case
    {
        int id;
        std::function<void(GridFixture&)> prepare;
        std::vector<int> kinds;
        double cursorValue;
    } cases[] = {
        {2000, nullptr, {TableEditorEvent::CELL_CHANGED}, 55.0},
        {2001, nullptr, {TableEditorEvent::CELL_CHANGED}, 45.0},
        {2002, nullptr, {TableEditorEvent::CELL_CHANGED}, 50.1},
        {2003, nullptr, {TableEditorEvent::CELL_CHANGED}, 49.9},
        {2000, [](GridFixture& f) { f.grid->SetCellValue(0, 0, 200); }, {}, 200.0},
        {2006,
         [](GridFixture& f) { f.grid->SetCellValue(0, 0, 70); },
         {TableEditorEvent::CELL_CHANGED},
         50.0},
        {2006,
         [](GridFixture& f) {
             f.grid->SetCellValue(0, 0, 70);
             f.grid->HighlightAllCells();
         },
         {TableEditorEvent::CELLS_CHANGED},
         50.0},
        {2007, [](GridFixture& f) { f.grid->SetCellValue(0, 0, 70); }, {TableEditorEvent::ALL_UNDONE}, 50.0},
        {2016, nullptr, {TableEditorEvent::IMPORT_REQUESTED}, 50.0},
        {2017, nullptr, {TableEditorEvent::REMAP_REQUESTED}, 50.0},
        {2008, nullptr, {}, 50.0},
    };
    for (const Case& c : cases)
    {
        GridFixture f(3, 3);
        f.fill(50);
        // Sets the large step behind 2000 and 2001, which take 50 to 55 and 45. The small one,
        // 2002 and 2003, follows the fixture's field step of 0.1.
        f.grid->SetLargeStepValue(5);
        if (c.prepare)
            c.prepare(f);
        // Whatever `prepare` caused has to be delivered before the list is cleared; left in the
        // queue, it would arrive after the command and be counted as its doing.
        f.drain();
        f.parent->events.clear();
        menu(f, c.id);
        f.drain();
        EXPECT_EQ(f.parent->kinds(), c.kinds) << c.id;
        EXPECT_DOUBLE_EQ(f.grid->GetCellValue(0, 0), c.cursorValue) << c.id;
    }
}

TEST(GridValues, CellMenuOffersWhatTheCellAllows)
{
    GridFixture f(3, 3);
    f.grid->SetLargeStepValue(5);
    // Returns the ids in menu order, without separators, so the comparisons below fix the order of
    // the entries as well as their presence.
    auto labels = [](wxMenu* m) {
        std::vector<int> ids;
        for (wxMenuItem* item : m->GetMenuItems())
            if (!item->IsSeparator())
                ids.push_back(item->GetId());
        return ids;
    };
    // The menu is built but not popped up, and the test owns it and deletes it.
    std::unique_ptr<wxMenu> open(f.grid->BuildCellMenu(1, 1));
    EXPECT_EQ(labels(open.get()), (std::vector<int>{2014, 2015, 2001, 2003, 2002, 2000, 2004, 2008, 2009,
                                                    2007, 2010, 2016, 2017}));
    EXPECT_TRUE(open->FindItem(2000)->GetItemLabel().StartsWith("Increase value (large step)5.0\tR"));
    EXPECT_TRUE(open->FindItem(2002)->GetItemLabel().StartsWith("Increase value (small step)0.1\tE"));
    // Building the menu gives the owner one chance to add entries of its own, through
    // AppendPopupMenu.
    EXPECT_EQ(f.parent->menusExtended, 1);

    f.grid->LockCell(1, 1);
    std::unique_ptr<wxMenu> locked(f.grid->BuildCellMenu(1, 1));
    // A locked cell loses the four step entries, and 2005 takes the place of 2004.
    EXPECT_EQ(labels(locked.get()), (std::vector<int>{2014, 2015, 2005, 2008, 2009, 2007, 2010, 2016, 2017}));
    f.grid->HighlightCell(0, 0);
    // With another cell highlighted, 2004 is offered even though the cell clicked is locked, and
    // building the menu leaves that highlight alone.
    std::unique_ptr<wxMenu> selected(f.grid->BuildCellMenu(1, 1));
    EXPECT_NE(selected->FindItem(2004), nullptr);
    EXPECT_TRUE(f.grid->IsCellHighlighted(0, 0));

    // Building a label menu also selects the label. The first argument tells a row (true) from a
    // column, and choosing a column clears the selected row, which then reads -1. Insertion is
    // disabled on the first row and on the last column.
    std::unique_ptr<wxMenu> top(f.grid->BuildLabelMenu(true, 0));
    EXPECT_FALSE(top->IsEnabled(2013));
    EXPECT_EQ(f.grid->GetSelectedRowLabel(), 0);
    std::unique_ptr<wxMenu> last(f.grid->BuildLabelMenu(false, 2));
    EXPECT_FALSE(last->IsEnabled(2013));
    EXPECT_EQ(f.grid->GetSelectedRowLabel(), -1);
    EXPECT_EQ(f.grid->GetSelectedColLabel(), 2);
}

TEST(GridValues, TypedDigitsOpenTheValueDialogAndEnterTheValue)
{
    GridFixture f(3, 3, wxSize(500, 300), true);
    f.fill(50);
    wxString seen;
    long insertion = -1;
    // Must be queued before the key is sent: the key opens a modal dialog and doesn't return until
    // it closes. For the same reason the locals captured by reference are still alive when the
    // check runs.
    gridtest::answerDialog("5", true, [&](wxTextCtrl* text) {
        seen = text->GetValue();
        insertion = text->GetInsertionPoint();
    });
    f.key('7');
    f.drain();
    EXPECT_EQ(seen, "7");
    // The caret has to stand behind the digit that opened the dialog, or the 5 typed next would
    // give 57 instead of 75.
    EXPECT_EQ(insertion, 1);
    EXPECT_DOUBLE_EQ(f.grid->GetCellValue(0, 0), 75.0);
    ASSERT_EQ(f.parent->events.size(), 1u);
    EXPECT_EQ(f.parent->events[0].kind, TableEditorEvent::CELL_CHANGED);
    EXPECT_EQ(f.parent->events[0].value, 75.0);

    // A long typed value fits the field; cancelling changes nothing.
    f.parent->events.clear();
    // ChangeValue replaces the text and the empty string adds nothing to it. The grid then rounds
    // to its step of tenths, so 123.456789 is kept as 123.5.
    gridtest::answerDialog("", true, [](wxTextCtrl* text) { text->ChangeValue("123.456789"); });
    f.key(WXK_RETURN);
    f.drain();
    EXPECT_DOUBLE_EQ(f.grid->GetCellValue(0, 0), 123.5);
    gridtest::answerDialog("9", false);
    f.key(WXK_NUMPAD1);
    EXPECT_DOUBLE_EQ(f.grid->GetCellValue(0, 0), 123.5);
}

// Both limits are themselves accepted, 0 and 200, while 200.01 and -1 are not. The dialog doesn't
// round: 123.456789 comes back whole, and fitting it to the field is left to the grid.
TEST(GridValues, DialogAcceptsOnlyNumbersWithinItsLimits)
{
    struct Case
    {
        const char* text;
        bool accepted;
        double value;
    } cases[] = {
        {"12.5", true, 12.5}, {"200", true, 200.0}, {"200.01", false, 0.0}, {"-1", false, 0.0},
        {"abc", false, 0.0},  {"", false, 0.0},     {"0", true, 0.0},       {"123.456789", true, 123.456789}};
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "dialog");
    for (const Case& c : cases)
    {
        QUORCellEditorDialog dialog(frame, 5.0, 0.0, 200.0, wxRect(10, 10, 40, 20), *wxNORMAL_FONT, *wxBLACK,
                                    "%.1f", wxString());
        EXPECT_EQ(dialog.GetTitle(), "0.0 and 200.0");
        EXPECT_EQ(dialog.GetTextBox()->GetValue(), "5.0");
        gridtest::answerDialog("", true, [&](wxTextCtrl* text) { text->ChangeValue(c.text); });
        // OK closes the dialog with OkId even when the text is refused, so a caller has to ask
        // IsValueAccepted before using the result, which reads 0 after a refusal.
        EXPECT_EQ(dialog.ShowModal(), QUORCellEditorDialog::OkId);
        EXPECT_EQ(dialog.IsValueAccepted(), c.accepted) << c.text;
        EXPECT_DOUBLE_EQ(dialog.GetResultValue(), c.value) << c.text;
    }
    frame->Destroy();
}

// The value dialog shown and laid out by the toolkit (under a window manager too, in
// tableeditor_value_dialog_window_manager) gives every button of its own a room the button's look fits in:
// the toolkit says nothing of a button with less room than its border. Escape still cancels it.
TEST(GridValues, TheValueDialogShowsWithTheToolkitSilentAndEscapeCancelsIt)
{
    using Allocated = int (*)(void*);
    // Looked up by name among the libraries already loaded, so the test needs no GTK header. The
    // result can be null and is checked before the first call.
    static const auto allocatedWidth =
        reinterpret_cast<Allocated>(::dlsym(RTLD_DEFAULT, "gtk_widget_get_allocated_width"));
    ASSERT_NE(allocatedWidth, nullptr);
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "dialog", wxDefaultPosition, wxSize(400, 300));
    frame->Show();
    // Complaints gathered earlier in the process don't count; the checks below look at those added
    // after this point.
    const size_t before = quor_test::GtkComplaints().size();
    {
        QUORCellEditorDialog dialog(frame, 5.0, 0.0, 200.0, wxRect(10, 10, 40, 20), *wxNORMAL_FONT, *wxBLACK,
                                    "%.1f", wxString());
        wxWindow* ok = dialog.FindWindow(QUORCellEditorDialog::OkId);
        ASSERT_NE(ok, nullptr);
        // Shown without a modal loop, so the test can run the event loop itself and look at the
        // finished layout.
        dialog.Show();
        // The toolkit lays out every child of the dialog in one pass: the OK button's room is there once
        // the others' is.
        EXPECT_TRUE(runEventLoopUntil(
            [&] { return dialog.IsShownOnScreen() && allocatedWidth(ok->GetHandle()) >= ok->GetSize().x; },
            20000));
        EXPECT_EQ(quor_test::GtkComplaintsSince(before), std::vector<std::string>{});
        // Cancel lies where the dialog shows nothing.
        wxWindow* cancel = dialog.FindWindow(QUORCellEditorDialog::CancelId);
        ASSERT_NE(cancel, nullptr);
        EXPECT_FALSE(wxRect(dialog.GetClientSize()).Intersects(cancel->GetRect()));
        dialog.Hide();

        // Queued first because ShowModal blocks until something ends it. The key goes to the text
        // box, where the focus would be, and a wxEVT_CHAR_HOOK travels up from there to the
        // dialog.
        wxTheApp->CallAfter([&dialog] {
            wxKeyEvent escape(wxEVT_CHAR_HOOK);
            escape.m_keyCode = WXK_ESCAPE;
            escape.SetEventObject(dialog.GetTextBox());
            dialog.GetTextBox()->GetEventHandler()->ProcessEvent(escape);
        });
        EXPECT_EQ(dialog.ShowModal(), QUORCellEditorDialog::CancelId);
    }
    // Asked again after the inner scope has closed, so that the modal showing and the dialog's
    // destruction are covered too.
    EXPECT_EQ(quor_test::GtkComplaintsSince(before), std::vector<std::string>{});
    frame->Destroy();
}

// Through the key, the selection is cleared once the factor is applied, whereas a direct
// MultiplySelection keeps it. 60 * 3 = 180 stays under the limit of 200, so the cells do change.
TEST(GridValues, MultiplyDialogScalesTheSelection)
{
    GridFixture f(2, 2, wxSize(400, 300), true);
    f.fill(60);
    f.grid->HighlightAllCells();
    gridtest::answerDialog("", true, [](wxTextCtrl* text) { text->ChangeValue("3"); });
    f.key(WXK_NUMPAD_MULTIPLY);
    f.drain();
    EXPECT_DOUBLE_EQ(f.grid->GetCellValue(1, 1), 180.0);
    EXPECT_FALSE(f.grid->AreCellsHighlighted());
    EXPECT_EQ(f.parent->kinds(), std::vector<int>{TableEditorEvent::CELLS_CHANGED});
}
