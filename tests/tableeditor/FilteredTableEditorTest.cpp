// The filtered grid around a real grid in a real frame: unused bins hidden from the view, model and view
// indices kept apart, the view's edits folded back into the whole table, and the hide settings stored in
// the program's settings file.
#include "widgets/table/FilteredTableEditor.h"
#include "config/ConfigFile.h"
#include "tests/config/ConfigTestSupport.h"
#include "tests/tableeditor/GridTestSupport.h"

#include <gtest/gtest.h>
#include <wx/menu.h>

#include <algorithm>
#include <vector>

using namespace gridtest;

namespace {

class FilteredTableEditorTest : public ::testing::Test
{
protected:
    /// A filtered grid with the given settings file flags, sized rows x cols.
    void make(int rows, int cols, bool hideRows, bool hideCols)
    {
        folders.temp().write("config/v7azu.cfg", wxString::Format("[table_editor]\nHideUnusedRows=%d\n"
                                                                  "HideUnusedColumns=%d\n",
                                                                  int(hideRows), int(hideCols))
                                                     .ToStdString());
        frame = new wxFrame(nullptr, wxID_ANY, "filtered", wxPoint(0, 0), wxSize(500, 300));
        parent = new RecordingParent(frame);
        view = new QUORTableEditor();
        grid = new FilteredTableEditor(parent, parent, wxID_ANY, view);
        grid->SetSize(500, 300);
        grid->SetRowHeaderMinValue(-100000);
        grid->SetRowHeaderMaxValue(100000);
        grid->SetColHeaderMinValue(-100000);
        grid->SetColHeaderMaxValue(100000);
        grid->CreateCells(rows, cols);
    }
    ~FilteredTableEditorTest() override
    {
        if (frame)
            frame->Destroy();
        wxTheApp->ProcessIdle();
    }

    void loadRowLabels(std::vector<double> const& labels)
    {
        TableEditorBatchUpdater batch(grid, 4);
        for (size_t i = 0; i < labels.size(); ++i)
            grid->SetRowLabelValue(int(i), labels[i]);
    }
    void loadColLabels(std::vector<double> const& labels)
    {
        TableEditorBatchUpdater batch(grid, 8);
        for (size_t i = 0; i < labels.size(); ++i)
            grid->SetColLabelValue(int(i), labels[i]);
    }
    /// An event of the view as the view sends it.
    void fromView(int kind, int row, int col, double value)
    {
        TableEditorEvent event(kind, row, col, value);
        event.SetEventObject(view);
        grid->GetEventHandler()->ProcessEvent(event);
        wxTheApp->ProcessPendingEvents();
    }
    int resizedNotices() const
    {
        return int(std::count_if(parent->events.begin(), parent->events.end(),
                                 [](const Posted& p) { return p.kind == TableEditorEvent::CELLS_RESIZED; }));
    }
    std::vector<int> viewRowLabels() const
    {
        std::vector<int> labels;
        for (int i = 0; i < view->GetNumberRows(); ++i)
            labels.push_back(view->GetRowLabelValue(i));
        return labels;
    }

    ConfigFolders folders;
    wxFrame* frame = nullptr;
    RecordingParent* parent = nullptr;
    QUORTableEditor* view = nullptr;
    FilteredTableEditor* grid = nullptr;
};

TEST_F(FilteredTableEditorTest, HidesTheRepeatedTopRowsWithOneRelayoutPerBatch)
{
    make(5, 3, true, false);
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 3; ++c)
            grid->SetCellValue(r, c, 10 * r + c);
    loadRowLabels({7, 7, 7, 5, 3});
    EXPECT_EQ(resizedNotices(), 1);
    EXPECT_EQ(grid->GetNumVisibleRows(), 3);
    EXPECT_EQ(grid->GetNumInvisibleRows(), 2);
    EXPECT_EQ(view->GetNumberRows(), 3);
    EXPECT_EQ(grid->GetModelRow(0), 2);
    EXPECT_EQ(grid->GetViewRow(1), -1);
    EXPECT_EQ(viewRowLabels(), (std::vector<int>{7, 5, 3}));
    // The view shows the model's rows with no modification marks; the owner still sees all five rows.
    EXPECT_EQ(view->GetCellValue(0, 1), 21);
    EXPECT_FALSE(view->AreCellsModified());
    EXPECT_EQ(grid->GetNumberRows(), 5);
    EXPECT_EQ(grid->GetCellValue(0, 2), 2);
    // A hidden cell takes the value but is not shown.
    EXPECT_FALSE(grid->SetCellValue(1, 0, 99));
    EXPECT_EQ(grid->GetCellValue(1, 0), 99);
}

struct VisibleCase
{
    std::vector<double> rowLabels;
    std::vector<double> colLabels;
    int visibleRows;
    int visibleCols;
};

class FilteredVisible : public FilteredTableEditorTest, public ::testing::WithParamInterface<VisibleCase>
{
};

TEST_P(FilteredVisible, KeepsTheLastBinOfTheRepeatedRun)
{
    const VisibleCase& c = GetParam();
    make(int(c.rowLabels.size()), int(c.colLabels.size()), true, true);
    loadRowLabels(c.rowLabels);
    loadColLabels(c.colLabels);
    EXPECT_EQ(grid->GetNumVisibleRows(), c.visibleRows);
    EXPECT_EQ(grid->GetNumVisibleCols(), c.visibleCols);
    EXPECT_EQ(view->GetNumberRows(), c.visibleRows);
    EXPECT_EQ(view->GetNumberCols(), c.visibleCols);
}

INSTANTIATE_TEST_SUITE_P(Cases, FilteredVisible,
                         ::testing::Values(VisibleCase{{7, 7, 7, 5, 3}, {500, 1000, 2000, 2000, 2000}, 3, 3},
                                           VisibleCase{{4, 4, 4}, {1, 1, 1, 1}, 1, 1},
                                           // One row or one column never hides anything.
                                           VisibleCase{{4}, {9}, 1, 1},
                                           VisibleCase{{9, 8, 7}, {1, 2, 2}, 3, 2},
                                           // Repeats inside the axis are not unused bins.
                                           VisibleCase{{9, 8, 8, 7}, {1, 1, 2, 3}, 4, 4}));

// Without a step (a float's bins) a label is kept as given, in the table and from the view alike.
TEST_F(FilteredTableEditorTest, LabelsWithoutAStepAreKeptAsGiven)
{
    make(4, 4, false, false);
    for (double value : {2.5, -2.5, -2.7, 2.49, 0.0})
    {
        grid->SetRowLabelValue(1, value);
        grid->SetColLabelValue(2, value);
        EXPECT_EQ(grid->GetRowLabelValue(1), value) << value;
        EXPECT_EQ(grid->GetColLabelValue(2), value) << value;
    }
    // An edit typed into the view keeps its fraction too.
    fromView(TableEditorEvent::ROW_AXIS_EDITED, 1, 0, 2.7);
    EXPECT_EQ(grid->GetRowLabelValue(1), 2.7);
    EXPECT_EQ(grid->GetRowLabelValue(9), 0);
    EXPECT_EQ(grid->GetCellValue(7, 0), 0.0);
}

TEST_F(FilteredTableEditorTest, AViewEditThatExtendsTheRunShrinksTheViewAndNamesTheModelRow)
{
    make(5, 2, true, false);
    loadRowLabels({9, 9, 8, 6, 4});
    ASSERT_EQ(grid->GetNumVisibleRows(), 4);
    parent->events.clear();

    // View row 1 is model row 2; typing 9 there makes three equal labels at the top.
    fromView(TableEditorEvent::ROW_AXIS_EDITED, 1, 0, 9);
    EXPECT_EQ(grid->GetNumVisibleRows(), 3);
    EXPECT_EQ(view->GetNumberRows(), 3);
    EXPECT_EQ(resizedNotices(), 0);
    ASSERT_EQ(parent->events.size(), 1u);
    EXPECT_EQ(parent->events[0].kind, TableEditorEvent::ROW_AXIS_EDITED);
    EXPECT_EQ(parent->events[0].row, 2);
    EXPECT_EQ(viewRowLabels(), (std::vector<int>{9, 6, 4}));

    // A cell edit in the view lands in the model row under it.
    fromView(TableEditorEvent::CELL_CHANGED, 0, 1, 42);
    EXPECT_EQ(grid->GetCellValue(2, 1), 42);
    EXPECT_EQ(parent->events.back().row, 2);
}

TEST_F(FilteredTableEditorTest, ModificationMarksOfAModelCellAreThoseOfItsViewCell)
{
    make(4, 3, true, false);
    loadRowLabels({5, 5, 3, 1});
    ASSERT_EQ(grid->GetNumVisibleRows(), 3);
    view->SetCellValue(0, 2, 17);
    EXPECT_TRUE(view->WasCellModified(0, 2));
    EXPECT_TRUE(grid->WasCellModified(1, 2));
    EXPECT_FALSE(grid->WasCellModified(0, 2));
    grid->AcceptSingleModifiedCell(0, 2);
    EXPECT_TRUE(view->WasCellModified(0, 2));
    grid->AcceptSingleModifiedCell(1, 2);
    EXPECT_FALSE(view->WasCellModified(0, 2));
}

TEST_F(FilteredTableEditorTest, AnInsertionPastThirtyTwoRowsIsDropped)
{
    make(32, 2, false, false);
    for (int r = 0; r < 32; ++r)
        grid->SetCellValue(r, 0, r);
    parent->events.clear();
    fromView(TableEditorEvent::ROW_INSERTED, 3, 0, 75);
    EXPECT_TRUE(parent->events.empty());
    EXPECT_EQ(grid->GetNumberRows(), 32);
    for (int r = 0; r < 32; ++r)
        EXPECT_EQ(grid->GetCellValue(r, 0), r);
}

TEST_F(FilteredTableEditorTest, HideItemsOfTheViewsMenuStoreTheSettingAndRelayoutOnlyOnAChange)
{
    make(4, 4, false, false);
    loadRowLabels({8, 6, 4, 2});
    loadColLabels({1, 2, 2, 2});
    parent->events.clear();

    std::unique_ptr<wxMenu> menu(view->BuildCellMenu(0, 0));
    ASSERT_NE(menu->FindItem(FilteredTableEditor::IdMenuHideUnusedRows), nullptr);
    EXPECT_EQ(menu->FindItem(FilteredTableEditor::IdMenuHideUnusedRows)->GetItemLabelText(),
              "Hide Unused Rows");
    EXPECT_FALSE(menu->IsChecked(FilteredTableEditor::IdMenuHideUnusedRows));
    EXPECT_EQ(parent->menusExtended, 1);

    auto choose = [&](int id) {
        wxCommandEvent event(wxEVT_MENU, id);
        event.SetInt(1);
        event.SetEventObject(menu.get());
        menu->ProcessEvent(event);
    };
    // No row label repeats the top one: stored, nothing re-laid out.
    choose(FilteredTableEditor::IdMenuHideUnusedRows);
    EXPECT_TRUE(grid->IsHidingUnusedRows());
    EXPECT_EQ(resizedNotices(), 0);
    EXPECT_EQ(ConfigFile(folders.config("v7azu.cfg")).getValue("/table_editor", "HideUnusedRows", ""), "1");

    choose(FilteredTableEditor::IdMenuHideUnusedCols);
    EXPECT_EQ(resizedNotices(), 1);
    EXPECT_EQ(view->GetNumberCols(), 2);
    EXPECT_EQ(ConfigFile(folders.config("v7azu.cfg")).getValue("/table_editor", "HideUnusedColumns", ""),
              "1");
}

} // namespace

// A block edit, a paste or an interpolation in the view folds back only the cells the view holds otherwise
// than it was given: the others keep their numbers, which the view holds whole (14.25 shown as 14).
class FilteredUntouched : public FilteredTableEditorTest, public ::testing::WithParamInterface<int>
{
};

TEST_P(FilteredUntouched, CellsTheViewShowsAsGivenKeepTheirNumbers)
{
    make(3, 3, false, false);
    grid->SetValuePrecision(6, 0);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            grid->SetCellValue(r, c, 14.25 + r * 3 + c * 0.75);
    ASSERT_EQ(view->GetCellValue(0, 0), 14.25);
    EXPECT_TRUE(dynamic_cast<QUORTableEditor*>(view)->IsCellCut(0, 0));
    const int modelRow = grid->GetModelRow(1);
    view->SetCellValue(1, 1, 40);
    fromView(GetParam(), 1, 1, 40);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            if (r == modelRow && c == 1)
                EXPECT_EQ(grid->GetCellValue(r, c), 40);
            else
                EXPECT_EQ(grid->GetCellValue(r, c), 14.25 + r * 3 + c * 0.75)
                    << "model cell " << r << ", " << c;
}

INSTANTIATE_TEST_SUITE_P(ViewEvents, FilteredUntouched,
                         ::testing::Values(TableEditorEvent::CELLS_CHANGED, TableEditorEvent::CELLS_COPIED,
                                           TableEditorEvent::SELECTION_INTERPOLATED),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return info.param == TableEditorEvent::CELLS_CHANGED ? std::string("BlockEdit")
                                    : info.param == TableEditorEvent::CELLS_COPIED
                                        ? std::string("Paste")
                                        : std::string("Interpolation");
                         });
