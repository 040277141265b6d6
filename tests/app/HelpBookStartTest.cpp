// The help book in the started program: the build puts it beside the program, Help > Help Topics opens it
// with its contents listed and its first page shown, and F1 in the window of a table opens the page of the
// table editor's keys beside that window.
#include "common/ui/HelpUtil.h"
#include "dialogs/core/UserDialogFrameBase.h"
#include "tests/app/MainFrameTestSupport.h"
#include "widgets/table/StaticViewersController.h"
#include "widgets/table/TableEditor.h"

#include <gtest/gtest.h>

#include <wx/dir.h>
#include <wx/html/helpctrl.h>
#include <wx/html/helpwnd.h>
#include <wx/html/htmlwin.h>
#include <wx/treectrl.h>

namespace {

using mainframetest::findIn;
using mainframetest::MainFrameStart;

/// Copies the folder `from` with its subfolders into `to`; false when a file could not be copied.
bool copyTree(const wxString& from, const wxString& to)
{
    wxArrayString files;
    if (wxDir::GetAllFiles(from, &files) == 0)
        return false;
    for (const wxString& file : files)
    {
        wxFileName target(file);
        target.MakeRelativeTo(from);
        target.MakeAbsolute(to);
        if (!wxFileName::Mkdir(target.GetPath(), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL) ||
            !wxCopyFile(file, target.GetFullPath()))
            return false;
    }
    return true;
}

/// The shown frame of the table `table`, or null.
UserDialogFrameBase* tableFrame(const wxString& table)
{
    for (wxWindow* top : wxTopLevelWindows)
        if (auto* frame = dynamic_cast<UserDialogFrameBase*>(top))
            if (auto* editor = dynamic_cast<TableEditor*>(frame->getStaticViewersController()))
                if (editor->GetTableName() == table && frame->IsShown())
                    return frame;
    return nullptr;
}

/// The shown top-level window titled `title`, or null.
wxWindow* shownTitled(const wxString& title)
{
    for (wxWindow* top : wxTopLevelWindows)
        if (top->IsShown() && top->GetLabel() == title)
            return top;
    return nullptr;
}

class HelpBookStart : public MainFrameStart
{
};

} // namespace

TEST_F(HelpBookStart, HelpTopicsOpensTheShippedBookAndF1InATableWindowOpensTheTableEditorPage)
{
    // The book as the build left it beside the program, in the program folder of this start.
    const wxString built = wxFileName(QUORDESK_SAMPLE_LOG_TOOL).GetPath() + "/help2";
    ASSERT_TRUE(wxFileName::FileExists(built + "/quordesk.hhp")) << "the build put no help book beside the program";
    ASSERT_TRUE(copyTree(built, temp.file("help2")));

    const wxString log = writeSampleDrive();
    ASSERT_FALSE(log.empty());
    const wxString ini = temp.file("config/quorDesk-k7-1.1.90.ini");
    temp.write("config/quorDesk-k7-1.1.90.ini",
               TempDir::read(ini) + "\n[Menu]\nmenu = \"Tables\"\nsubMenu = veTable, \"VE Table\"\n");
    MainFrame* frame = start();
    ASSERT_TRUE(frame);
    openLog(frame, log);

    wxCommandEvent topics(wxEVT_MENU, idMenuHelpTopics);
    topics.SetEventObject(frame);
    frame->ProcessWindowEvent(topics);
    wxHtmlHelpController& help = HelpUtil::mainController();
    ASSERT_TRUE(runEventLoopUntil([&] { return help.GetFrame() && help.GetFrame()->IsShown(); }, 20000))
        << "Help Topics opened no help window";
    wxHtmlHelpWindow* window = help.GetHelpWindow();
    ASSERT_TRUE(window);
    auto* contents = findIn<wxTreeCtrl>(window);
    ASSERT_TRUE(contents) << "the help window has no contents list";
    EXPECT_GE(contents->GetCount(), 10u) << "the contents list holds no page of the program";
    ASSERT_TRUE(runEventLoopUntil(
        [&] { return window->GetHtmlWindow()->GetOpenedPageTitle() == "QuorDesk"; }, 20000))
        << "the help window shows \"" << window->GetHtmlWindow()->GetOpenedPageTitle() << "\", not its first page";
    help.GetFrame()->Close(true);

    const int entry = frame->GetMenuBar()->FindMenuItem("Tables", "VE Table");
    ASSERT_NE(entry, wxNOT_FOUND);
    wxCommandEvent choose(wxEVT_MENU, entry);
    choose.SetEventObject(frame);
    frame->ProcessWindowEvent(choose);
    UserDialogFrameBase* table = nullptr;
    ASSERT_TRUE(runEventLoopUntil([&] { return (table = tableFrame("veTable")) != nullptr; }, 20000));
    auto* editor = dynamic_cast<TableEditor*>(table->getStaticViewersController());
    ASSERT_TRUE(editor && editor->GetTable());

    wxKeyEvent f1(wxEVT_KEY_DOWN);
    f1.m_keyCode = WXK_F1;
    f1.SetEventObject(editor->GetTable());
    editor->GetTable()->GetEventHandler()->ProcessEvent(f1);
    wxWindow* beside = nullptr;
    ASSERT_TRUE(runEventLoopUntil(
        [&] { return (beside = shownTitled(table->GetLabel() + " Help")) != nullptr; }, 20000))
        << "F1 in the table's window opened no help beside it";
    wxHtmlHelpWindow* page = HelpUtil::dialogController().GetHelpWindow();
    ASSERT_TRUE(page);
    ASSERT_TRUE(runEventLoopUntil(
        [&] { return page->GetHtmlWindow()->GetOpenedPageTitle() == "Table editor"; }, 20000))
        << "the help shows \"" << page->GetHtmlWindow()->GetOpenedPageTitle() << "\"";
    // The page lists the keys the grid ships with.
    const wxString text = page->GetHtmlWindow()->ToText();
    for (const char* key : {"interpolate the selection", "Ctrl+L", "NumPad", "Alt+W"})
        EXPECT_TRUE(text.Contains(key)) << key;
    beside->Close(true);
    table->Close(true);
}

// F1 on the grid of a table editor that sits on the dashboard opens the table editor's page beside that
// editor and takes the key, so the main window's Help Topics (F1 as well) does not open over it; a second
// F1 closes the page again.
TEST_F(HelpBookStart, F1OnATableEditorOfTheDashboardOpensTheTableEditorPageNotTheMainHelp)
{
    const wxString built = wxFileName(QUORDESK_SAMPLE_LOG_TOOL).GetPath() + "/help2";
    ASSERT_TRUE(wxFileName::FileExists(built + "/quordesk.hhp"))
        << "the build put no help book beside the program";
    ASSERT_TRUE(copyTree(built, temp.file("help2")));
    const wxString log = writeSampleDrive();
    ASSERT_FALSE(log.empty());
    MainFrame* frame = start();
    ASSERT_TRUE(frame);
    openLog(frame, log);
    GaugeGroupManagerSQL* groups = loadShippedGroups(frame, "(1, 'veTable', 'table', 10, 300, 400, 300, '')");
    ASSERT_TRUE(groups);
    groups->showGroup("Main", false);

    std::function<TableEditor*(wxWindow*)> onDashboard = [&](wxWindow* window) -> TableEditor* {
        if (auto* editor = dynamic_cast<TableEditor*>(window))
            if (editor->GetTableName() == "veTable" && editor->GetTable() &&
                wxGetTopLevelParent(editor) == frame)
                return editor;
        for (wxWindow* child : window->GetChildren())
            if (TableEditor* found = onDashboard(child))
                return found;
        return nullptr;
    };
    TableEditor* editor = nullptr;
    ASSERT_TRUE(runEventLoopUntil([&] { return (editor = onDashboard(frame)) != nullptr; }, 20000))
        << "no VE table editor on the dashboard";
    const wxString title = editor->GetLabel() + " Help";
    ASSERT_EQ(shownTitled(title), nullptr);

    wxKeyEvent f1(wxEVT_KEY_DOWN);
    f1.m_keyCode = WXK_F1;
    f1.SetEventObject(editor->GetTable());
    EXPECT_TRUE(editor->GetTable()->GetEventHandler()->ProcessEvent(f1))
        << "F1 went on from the grid, to the main window's Help Topics";
    wxWindow* beside = nullptr;
    ASSERT_TRUE(runEventLoopUntil([&] { return (beside = shownTitled(title)) != nullptr; }, 20000))
        << "F1 on the dashboard's table opened no help beside it";
    wxHtmlHelpWindow* page = HelpUtil::dialogController().GetHelpWindow();
    ASSERT_TRUE(page);
    ASSERT_TRUE(runEventLoopUntil(
        [&] { return page->GetHtmlWindow()->GetOpenedPageTitle() == "Table editor"; }, 20000))
        << "the help shows \"" << page->GetHtmlWindow()->GetOpenedPageTitle() << "\"";
    wxHtmlHelpController& main = HelpUtil::mainController();
    EXPECT_FALSE(main.GetFrame() && main.GetFrame()->IsShown()) << "the main help opened as well";
    // Beside the editor where it is on the screen, not where it lies inside the main window.
    EXPECT_EQ(beside->GetPosition(),
              HelpUtil::calculateHelpWindowRect(editor->GetScreenRect()).GetPosition());

    wxKeyEvent again(wxEVT_KEY_DOWN);
    again.m_keyCode = WXK_F1;
    again.SetEventObject(editor->GetTable());
    editor->GetTable()->GetEventHandler()->ProcessEvent(again);
    EXPECT_TRUE(runEventLoopUntil([&] { return shownTitled(title) == nullptr; }, 20000))
        << "a second F1 left the page open";
}
