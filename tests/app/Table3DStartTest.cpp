// The 3-D view of a table in the started program on the shipped sample description: G on the grid of the
// "VE Table" frame that the description's menu opens brings up the frame of its 3-D view "veTable3D" with
// its button row, and the "add" menu item "Table 3D" of a page's item adds an editor that shows a 3-D view
// and is stored as a table of that view.
#include "dialogs/core/UserDialogFrameBase.h"
#include "tests/app/MainFrameTestSupport.h"
#include "widgets/GroupMember.h"
#include "widgets/table/StaticViewersController.h"
#include "widgets/table/TableEditor.h"
#include "widgets/table3d/TableEditor3D.h"

#include <wx/menu.h>

#include <gtest/gtest.h>

namespace {

using mainframetest::findIn;
using mainframetest::MainFrameStart;
using mainframetest::shownTableFrame;

/// Every table editor in `window` and its descendants (frames opened from them included).
void editorsIn(wxWindow* window, std::vector<TableEditor*>& found)
{
    if (auto* editor = dynamic_cast<TableEditor*>(window))
        found.push_back(editor);
    for (wxWindow* child : window->GetChildren())
        editorsIn(child, found);
}

TableEditor* editorOf(MainFrame* frame, const wxString& table)
{
    std::vector<TableEditor*> editors;
    editorsIn(frame, editors);
    for (TableEditor* editor : editors)
        if (editor->GetTableName() == table && editor->GetTable())
            return editor;
    return nullptr;
}

class Table3DStart : public MainFrameStart
{
protected:
    /// The program on the sample drive, whose description has a menu entry for the VE table, with a
    /// "VE Table" editor on the Main page; null on failure.
    MainFrame* startWithTableOnThePage()
    {
        const wxString log = writeSampleDrive();
        if (log.empty())
            return nullptr;
        const wxString ini = temp.file("config/quorDesk-k7-1.1.90.ini");
        temp.write("config/quorDesk-k7-1.1.90.ini",
                   TempDir::read(ini) + "\n[Menu]\nmenu = \"Tables\"\nsubMenu = veTable, \"VE Table\"\n");
        MainFrame* frame = start();
        if (!frame)
            return nullptr;
        openLog(frame, log);
        groups = loadShippedGroups(frame, "(1, 'veTable', 'table', 10, 300, 400, 300, '')");
        if (!groups)
            return nullptr;
        groups->showGroup("Main", false);
        return frame;
    }

    GaugeGroupManagerSQL* groups = nullptr;
};

} // namespace

TEST_F(Table3DStart, GOnTheTableGridOpensTheFrameOfItsThreeDView)
{
    MainFrame* frame = startWithTableOnThePage();
    ASSERT_TRUE(frame);
    const int entry = frame->GetMenuBar()->FindMenuItem("Tables", "VE Table");
    ASSERT_NE(entry, wxNOT_FOUND) << "the description's menu has no VE Table";
    wxCommandEvent choose(wxEVT_MENU, entry);
    choose.SetEventObject(frame);
    frame->ProcessWindowEvent(choose);
    UserDialogFrameBase* table = nullptr;
    ASSERT_TRUE(runEventLoopUntil([&] { return (table = shownTableFrame("veTable")) != nullptr; }, 20000))
        << "the menu opened no frame of the VE table";
    auto* editor = dynamic_cast<TableEditor*>(table->getStaticViewersController());
    ASSERT_TRUE(editor && editor->GetTable());
    ASSERT_FALSE(editor->is3D());

    wxWindow* grid = editor->GetTable();
    wxKeyEvent g(wxEVT_KEY_DOWN);
    g.m_keyCode = 'G';
    g.SetEventObject(grid);
    grid->GetEventHandler()->ProcessEvent(g);

    UserDialogFrameBase* view = nullptr;
    ASSERT_TRUE(runEventLoopUntil([&] { return (view = shownTableFrame("veTable3D")) != nullptr; }, 20000))
        << "G opened no frame of the 3-D view";
    auto* shown = dynamic_cast<TableEditor*>(view->getStaticViewersController());
    EXPECT_TRUE(shown->is3D());
    EXPECT_NE(dynamic_cast<TableEditor3D*>(shown->GetTable()), nullptr) << "the frame shows no 3-D view";
    EXPECT_EQ(view->GetTitle(), "VE Table");
    EXPECT_EQ(view->GetParent(), editor) << "the frame belongs to the editor it was opened from";

    // The button row of a 3-D view: read, send, burn, close and the steps, but no import and no remap.
    StaticControlPanel* panel = view->getControlPanel();
    ASSERT_TRUE(panel);
    for (int button : {StaticControlPanel::REFRESH, StaticControlPanel::SEND, StaticControlPanel::BURN,
                       StaticControlPanel::CLOSE})
        EXPECT_TRUE(panel->findButton(button)) << button;
    for (int button : {StaticControlPanel::IMPORT, StaticControlPanel::REMAP_DIALOG})
        EXPECT_FALSE(panel->findButton(button)) << button;

    // A fixed square frame: 600 x 600 and not resizable.
    EXPECT_EQ(view->GetSize(), wxSize(600, 600));
    EXPECT_EQ(view->GetMinSize(), wxSize(600, 600));
    EXPECT_EQ(view->GetMaxSize(), wxSize(600, 600));
    EXPECT_FALSE(view->GetWindowStyleFlag() & wxRESIZE_BORDER);

    // G in the 3-D view opens nothing more: a 3-D view has no 3-D view of its own.
    const size_t before = wxTopLevelWindows.GetCount();
    wxKeyEvent again(wxEVT_KEY_DOWN);
    again.m_keyCode = 'G';
    again.SetEventObject(shown->GetTable());
    shown->GetTable()->GetEventHandler()->ProcessEvent(again);
    EXPECT_EQ(wxTopLevelWindows.GetCount(), before);
    view->Close(true);
}

TEST_F(Table3DStart, TheTable3DItemOfTheAddMenuAddsAnEditorOfAThreeDView)
{
    MainFrame* frame = startWithTableOnThePage();
    ASSERT_TRUE(frame);
    TableEditor* editor = nullptr;
    ASSERT_TRUE(runEventLoopUntil(
        [&] {
            editor = editorOf(frame, "veTable");
            return editor && editor->IsShownOnScreen();
        },
        20000));

    // The item's "add" submenu, chosen as the user picks "Table 3D" in it.
    std::unique_ptr<wxMenu> add(editor->createAddSubMenu());
    const int id = add->FindItem("Table 3D");
    ASSERT_NE(id, wxNOT_FOUND);
    wxCommandEvent pick(wxEVT_MENU, id);
    pick.SetEventObject(add.get());
    editor->m_parentWindow->GetEventHandler()->ProcessEvent(pick);

    TableEditor* added = nullptr;
    ASSERT_TRUE(runEventLoopUntil(
        [&] {
            added = editorOf(frame, "veTable3D");
            return added != nullptr;
        },
        20000))
        << "\"Table 3D\" added no editor";
    EXPECT_TRUE(added->is3D());
    EXPECT_NE(dynamic_cast<TableEditor3D*>(added->GetTable()), nullptr);
    EXPECT_EQ(added->m_gaugeProperties.m_symbolName, "veTable3D");

    // The row holds it as a table editor of the 3-D view, as a later start shows it.
    wxSQLite3Database db;
    db.Open(temp.file("gauges-1024x768.db"));
    wxSQLite3ResultSet rows = db.ExecuteQuery("select type from gauges where name = 'veTable3D';");
    ASSERT_TRUE(rows.NextRow()) << "no row was stored for the new item";
    EXPECT_EQ(rows.GetAsString(0), "table");
    EXPECT_FALSE(rows.NextRow());
}
