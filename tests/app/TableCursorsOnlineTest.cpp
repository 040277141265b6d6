// Two editors of one table in the started program online: the VE table of the dashboard's Main page and the
// "VE Table" frame that the description's menu opens beside it. Each keeps its own cursor: a copy key or a
// burn in the frame changes the ECU's data that both show, and neither cursor moves but by its own keys.
#include "dialogs/core/UserDialogFrameBase.h"
#include "parsers/MTConfigData.h"
#include "parsers/MTConfigHelper.h"
#include "tests/app/OnlineStart.h"
#include "tests/support/SampleEcu.h"
#include "widgets/groups/GaugeGroupManagerSQL.h"
#include "widgets/table/QUORTableEditor.h"
#include "widgets/table/StaticViewersController.h"
#include "widgets/table/TableEditor.h"

#include <wx/button.h>

#include <vector>

using namespace mainframetest;

namespace {

/// Every table editor of `table` in `window` and its descendants.
void editorsOf(wxWindow* window, const wxString& table, std::vector<TableEditor*>& found)
{
    if (auto* editor = dynamic_cast<TableEditor*>(window))
        if (editor->GetTableName() == table && editor->GetTable())
            found.push_back(editor);
    for (wxWindow* child : window->GetChildren())
        editorsOf(child, table, found);
}

/// A key pressed on `grid` as the keyboard sends it.
void pressKey(wxWindow* grid, int key, bool shift = false)
{
    wxKeyEvent down(wxEVT_KEY_DOWN);
    down.m_keyCode = key;
    down.m_shiftDown = shift;
    down.SetEventObject(grid);
    grid->GetEventHandler()->ProcessEvent(down);
}

/// Puts the cursor of `grid` on (row, col) with the arrow keys from where it stands.
void walkTo(QUORTableEditor* grid, int row, int col)
{
    for (int guard = 0; guard < 64 && grid->GetCursor() != wxPoint(row, col); ++guard)
    {
        const wxPoint at = grid->GetCursor();
        if (at.x != row)
            pressKey(grid, at.x < row ? WXK_DOWN : WXK_UP);
        else
            pressKey(grid, at.y < col ? WXK_RIGHT : WXK_LEFT);
    }
}

class TableCursorsOnline : public OnlineStart
{
protected:
    TableCursorsOnline() : OnlineStart("sim_car") { loadK7Pages1223(ecu); }
};

} // namespace

TEST_F(TableCursorsOnline, ACopyOrABurnInOneEditorMovesNoCursorOfEitherEditorOfTheTable)
{
    ASSERT_FALSE(fillFirstRunRoot().empty());
    MainFrame* frame = startUntilOnline([](STDataMgrFacade& st) { return st.m_deviceModel && st.m_online; });
    ASSERT_NE(frame, nullptr);

    // The shipped dashboard, whose Main page holds the VE table, then the frame of the description's menu.
    GaugeGroupManagerSQL* groups = frame->GetGaugeGroupManager();
    ASSERT_TRUE(groups);
    for (const char* store : {"groups.db", "gauges-1024x768.db"})
        ASSERT_TRUE(wxCopyFile(QUOR_SOURCE_DIR "/resources/config/" + wxString(store), temp.file(store)));
    ASSERT_TRUE(groups->load(temp.file("gauges-1024x768.db"), temp.file("groups.db")));
    groups->showGroup("Main", false);
    std::vector<TableEditor*> onPage;
    ASSERT_TRUE(runEventLoopUntil(
        [&] {
            onPage.clear();
            editorsOf(frame, "veTable", onPage);
            return !onPage.empty() && onPage.front()->IsShownOnScreen();
        },
        30000))
        << "the dashboard shows no VE table";
    auto* page = dynamic_cast<QUORTableEditor*>(onPage.front()->GetTable());
    ASSERT_NE(page, nullptr);
    const int entry = frame->GetMenuBar()->FindMenuItem("Tables", "VE Table");
    ASSERT_NE(entry, wxNOT_FOUND) << "the description's menu has no VE Table";
    wxCommandEvent choose(wxEVT_MENU, entry);
    choose.SetEventObject(frame);
    frame->ProcessWindowEvent(choose);
    UserDialogFrameBase* dialog = nullptr;
    ASSERT_TRUE(runEventLoopUntil([&] { return (dialog = shownTableFrame("veTable")) != nullptr; }, 30000));
    auto* editor = dynamic_cast<TableEditor*>(dialog->getStaticViewersController());
    ASSERT_TRUE(editor);
    auto* grid = dynamic_cast<QUORTableEditor*>(editor->GetTable());
    ASSERT_NE(grid, nullptr);
    ASSERT_NE(grid, page);
    runEventLoopFor(300);

    // Each editor's cursor put where its user put it: the page's on (2, 3), the frame's on (5, 6).
    walkTo(page, 2, 3);
    walkTo(grid, 5, 6);
    ASSERT_EQ(page->GetCursor(), wxPoint(2, 3));
    ASSERT_EQ(grid->GetCursor(), wxPoint(5, 6));
    const double source = grid->GetCellValue(5, 6);

    // Shift+Down in the frame copies (5, 6) into (6, 6) and leaves the cursor there.
    grid->SetCellValue(6, 6, source == 0 ? 1 : 0);
    grid->SetFocus();
    pressKey(grid, WXK_DOWN, true);
    ASSERT_EQ(grid->GetCursor(), wxPoint(6, 6));
    runEventLoopFor(1500);
    EXPECT_EQ(grid->GetCursor(), wxPoint(6, 6)) << "the frame's cursor moved after the copy";
    EXPECT_EQ(page->GetCursor(), wxPoint(2, 3)) << "the page's cursor moved after the copy";
    EXPECT_EQ(page->GetCellValue(6, 6), source) << "the copy reached the other editor";

    // The frame's Burn button, clicked: the focus leaves the grid for the button.
    StaticControlPanel* panel = dialog->getControlPanel();
    ASSERT_TRUE(panel);
    wxButton* burn = panel->findButton(StaticControlPanel::BURN);
    ASSERT_TRUE(burn);
    burn->SetFocus();
    const int burns = ecu.burns();
    wxCommandEvent click(wxEVT_BUTTON, burn->GetId());
    click.SetEventObject(burn);
    burn->GetEventHandler()->ProcessEvent(click);
    ASSERT_TRUE(runEventLoopUntil([&] { return ecu.burns() > burns; }, 30000));
    runEventLoopFor(1500);
    EXPECT_EQ(grid->GetCursor(), wxPoint(6, 6)) << "the frame's cursor moved after the burn";
    EXPECT_EQ(page->GetCursor(), wxPoint(2, 3)) << "the page's cursor moved after the burn";

    // The next key edits the cell the user chose: Up in the frame goes to (5, 6).
    grid->SetFocus();
    pressKey(grid, WXK_UP);
    EXPECT_EQ(grid->GetCursor(), wxPoint(5, 6));
    dialog->Close(true);
}
