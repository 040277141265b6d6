// The help book in the started program: the build puts it beside the program, Help > Help Topics opens it
// with its contents listed and its first page shown, and F1 in the window of a table opens the page of the
// table editor's keys beside that window.
#include "app/FileCommandServices.h"
#include "app/MainFrameIds.h"
#include "app/WindowRegistry.h"
#include "common/ui/HelpUtil.h"
#include "common/ui/WindowPlace.h"
#include "dialogs/core/UserDialogFrameBase.h"
#include "loghistory/graph/MultiValueGraph.h"
#include "tests/app/MainFrameTestSupport.h"
#include "tests/support/GtkLogTrap.h"
#include "widgets/groups/GaugeCarrierAuiMDIChildFrame.h"
#include "widgets/groups/GaugeGroupManagerSQL.h"
#include "widgets/table/StaticViewersController.h"
#include "widgets/table/TableEditor.h"

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/dir.h>
#include <wx/html/helpctrl.h>
#include <wx/html/helpwnd.h>
#include <wx/html/htmlwin.h>
#include <wx/time.h>
#include <wx/timer.h>
#include <wx/treectrl.h>

#include <dlfcn.h>

#include <functional>
#include <set>

namespace {

using mainframetest::findIn;
using mainframetest::MainFrameStart;
using mainframetest::shownTableFrame;

/// The shown top-level window titled `title`, or null.
wxWindow* shownTitled(const wxString& title)
{
    for (wxWindow* top : wxTopLevelWindows)
        if (top->IsShown() && top->GetLabel() == title)
            return top;
    return nullptr;
}

/// True once the toolkit has mapped `window`: it has been realized and laid out on the screen.
bool mapped(wxWindow* window)
{
    using GetMapped = int (*)(void*);
    static const auto getMapped = reinterpret_cast<GetMapped>(::dlsym(RTLD_DEFAULT, "gtk_widget_get_mapped"));
    return getMapped && window && window->GetHandle() && getMapped(window->GetHandle());
}

class HelpBookStart : public MainFrameStart
{
};

} // namespace

TEST_F(HelpBookStart, HelpTopicsOpensTheShippedBookAndF1InATableWindowOpensTheTableEditorPage)
{
    // The book as the build left it beside the program, in the program folder of this start.
    const wxString built = wxFileName(QUORDESK_SAMPLE_LOG_TOOL).GetPath() + "/help2";
    ASSERT_TRUE(wxFileName::FileExists(built + "/quordesk.hhp"))
        << "the build put no help book beside the program";
    ASSERT_TRUE(TempDir::copyTree(built, temp.file("help2")));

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
    ASSERT_TRUE(
        runEventLoopUntil([&] { return window->GetHtmlWindow()->GetOpenedPageTitle() == "QuorDesk"; }, 20000))
        << "the help window shows \"" << window->GetHtmlWindow()->GetOpenedPageTitle()
        << "\", not its first page";
    help.GetFrame()->Close(true);

    const int entry = frame->GetMenuBar()->FindMenuItem("Tables", "VE Table");
    ASSERT_NE(entry, wxNOT_FOUND);
    wxCommandEvent choose(wxEVT_MENU, entry);
    choose.SetEventObject(frame);
    frame->ProcessWindowEvent(choose);
    UserDialogFrameBase* table = nullptr;
    ASSERT_TRUE(runEventLoopUntil([&] { return (table = shownTableFrame("veTable")) != nullptr; }, 20000));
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
    ASSERT_TRUE(TempDir::copyTree(built, temp.file("help2")));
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

namespace {

/// F1 pressed in `target` as the window system hands it on: the key hook first, from the control up to its
/// top-level window, then, when no hook took it, the key itself to the control.
void pressF1(wxWindow* target)
{
    wxKeyEvent hook(wxEVT_CHAR_HOOK);
    hook.m_keyCode = WXK_F1;
    hook.SetEventObject(target);
    if (target->GetEventHandler()->ProcessEvent(hook))
        return;
    wxKeyEvent down(wxEVT_KEY_DOWN);
    down.m_keyCode = WXK_F1;
    down.SetEventObject(target);
    target->GetEventHandler()->ProcessEvent(down);
}

/// The deepest first child of `window`: where the focus sits when the window opens.
wxWindow* innermost(wxWindow* window)
{
    while (!window->GetChildren().empty() && !window->GetChildren().front()->IsTopLevel())
        window = window->GetChildren().front();
    return window;
}

/// The window of the main help while it is shown, else null: a frame, or a modal dialog over a modal window.
wxWindow* mainHelpShown()
{
    wxHtmlHelpWindow* page = HelpUtil::mainController().GetHelpWindow();
    wxWindow* top = page ? wxGetTopLevelParent(page) : nullptr;
    return top && top->IsShown() && !top->IsBeingDeleted() ? top : nullptr;
}

/// The title of the page the main help shows, empty while it shows none.
wxString mainHelpPage()
{
    return mainHelpShown() ? HelpUtil::mainController().GetHelpWindow()->GetHtmlWindow()->GetOpenedPageTitle()
                           : wxString();
}

void closeMainHelp()
{
    wxWindow* top = mainHelpShown();
    if (auto* dialog = dynamic_cast<wxDialog*>(top); dialog && dialog->IsModal())
        dialog->EndModal(wxID_OK);
    else if (top)
        top->Close(true);
    runEventLoopUntil([&] { return mainHelpShown() == nullptr; }, 20000);
}

/// Presses F1 in `control` and gives the page the main help showed for it (empty: none within the bound).
/// Over a modal window the help is modal as well: it is read and closed from within its own loop.
wxString pageForF1(wxWindow* control, const wxString& expected)
{
    wxString seen;
    bool done = false;
    const wxLongLong until = wxGetLocalTimeMillis() + 20000;
    wxTimer look;
    look.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        const wxString now = mainHelpPage();
        if (!now.empty())
            seen = now;
        if (done || (seen != expected && wxGetLocalTimeMillis() < until))
            return;
        done = true;
        look.Stop();
        closeMainHelp();
    });
    look.Start(50);
    pressF1(control);
    runEventLoopUntil([&] { return done; }, 30000);
    look.Stop();
    return seen;
}

/// The window that `open` shows and that was not there before, found while it is shown, modal or not;
/// `inside` runs on it, then a modal one is ended and any other closed.
void withOpened(const std::function<void()>& open, const std::function<void(wxWindow*)>& inside)
{
    const std::set<wxWindow*> before(wxTopLevelWindows.begin(), wxTopLevelWindows.end());
    auto opened = [&]() -> wxWindow* {
        for (wxWindow* top : wxTopLevelWindows)
            if (!before.count(top) && top->IsShown() && top->GetLabel() != "QuorDesk Help")
                return top;
        return nullptr;
    };
    bool ran = false;
    // A modal window runs its own loop inside `open`: the timer looks for it from within that loop.
    wxTimer look;
    look.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        wxWindow* window = opened();
        if (!window || ran)
            return;
        look.Stop();
        ran = true;
        inside(window);
        if (auto* dialog = dynamic_cast<wxDialog*>(window); dialog && dialog->IsModal())
            dialog->EndModal(wxID_CANCEL);
        else
            window->Close(true);
    });
    look.Start(50);
    open();
    EXPECT_TRUE(runEventLoopUntil([&] { return ran; }, 30000)) << "no window opened";
    look.Stop();
    runEventLoopFor(100);
}

} // namespace

// F1 anywhere in a tool window of the started program opens that window's page of the help book, in the
// dashboard's log graph the graph's page, and in the dashboard's edit mode the page of its keys; in view
// mode the dashboard leaves F1 to its gauges.
TEST_F(HelpBookStart, F1InEachToolWindowOpensItsOwnPage)
{
    const wxString sample = fillFirstRunRoot();
    ASSERT_FALSE(sample.empty());
    const wxString built = wxFileName(QUORDESK_SAMPLE_LOG_TOOL).GetPath() + "/help2";
    ASSERT_TRUE(wxFileName::FileExists(built + "/quordesk.hhp"))
        << "the build put no help book beside the program";
    ASSERT_TRUE(TempDir::copyTree(built, temp.file("help2")));
    MainFrame* frame = startOnDashboard(sample);
    ASSERT_TRUE(frame);
    ASSERT_TRUE(runEventLoopUntil([&] { return frame->GetController()->getLogHistory() != nullptr; }, 30000));
    GaugeGroupManagerSQL* groups = frame->GetGaugeGroupManager();

    auto menu = [frame](int id) {
        return [frame, id] {
            wxCommandEvent pick(wxEVT_MENU, id);
            pick.SetEventObject(frame);
            frame->ProcessWindowEvent(pick);
        };
    };
    auto window = [frame](const char* name) {
        return [frame, name] { WindowRegistry::OpenWindow(name, frame, wxVariantHash()); };
    };
    const struct
    {
        const char* what;
        std::function<void()> open;
        const char* page;
    } cases[] = {
        {"the live VE analyzer", menu(idToolsLiveAnalyze), "Live VE analyzer"},
        {"VE Tune by statistics", menu(idMenuToolsVETune), "Log statistics"},
        {"the ECU setup wizard", window("ECU Setup Wizard"), "Engine setup"},
        {"the ECU link settings", window("ECU Communication"), "ECU Communication Dialog"},
        {"the preferences", menu(idMenuPreferencesDlg), "Preferences"},
        {"the block log viewer", menu(idQuorLogViewer), "Log viewers"},
        {"a log in a frame of its own", menu(MENU_ID_OPEN_QUORLOG_SEPARATED), "Log viewers"},
    };
    // File > Open Log file to separated frame opens the sample, as the user picks it in the file dialog.
    FileCommandServices services;
    services.chooseFile = [&sample](wxWindow*, const wxString&, const wxString&, const wxString&,
                                    const wxString&, bool, wxString& path) {
        path = sample;
        return true;
    };
    FileCommandServices::Scope chosen(services);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        closeMainHelp();
        withOpened(c.open, [&](wxWindow* opened) {
            wxWindow* control = innermost(opened);
            const wxString seen = pageForF1(control, c.page);
            EXPECT_EQ(seen.ToStdString(), c.page) << "F1 in " << control->GetClassInfo()->GetClassName()
                                                  << " of \"" << opened->GetLabel() << "\"";
            EXPECT_TRUE(opened->IsShown()) << "F1 closed the window";
        });
    }

    // The setup wizard's Help button opens its page as F1 does.
    closeMainHelp();
    withOpened(window("ECU Setup Wizard"), [&](wxWindow* opened) {
        auto* button = dynamic_cast<wxButton*>(opened->FindWindow(wxID_HELP));
        ASSERT_TRUE(button) << "the wizard shows no Help button";
        wxString seen;
        wxTimer look;
        look.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            if ((seen = mainHelpPage()) == "Engine setup")
            {
                look.Stop();
                closeMainHelp();
            }
        });
        look.Start(50);
        wxCommandEvent click(wxEVT_BUTTON, wxID_HELP);
        click.SetEventObject(button);
        button->GetEventHandler()->ProcessEvent(click);
        runEventLoopUntil([&] { return seen == "Engine setup"; }, 20000);
        look.Stop();
        EXPECT_EQ(seen.ToStdString(), "Engine setup");
    });

    // The dashboard's log graph opens its own page, and the main help opens beside the main window or, where
    // the maximized window leaves no room, below its menus and toolbars; wholly on the screen.
    std::function<MultiValueGraph*(wxWindow*)> graphIn = [&](wxWindow* window) -> MultiValueGraph* {
        if (auto* graph = dynamic_cast<MultiValueGraph*>(window); graph && graph->IsShownOnScreen())
            return graph;
        for (wxWindow* child : window->GetChildren())
            if (MultiValueGraph* found = child->IsTopLevel() ? nullptr : graphIn(child))
                return found;
        return nullptr;
    };
    MultiValueGraph* graph = nullptr;
    ASSERT_TRUE(runEventLoopUntil([&] { return (graph = graphIn(frame)) != nullptr; }, 30000))
        << "the shipped dashboard shows no log graph";
    closeMainHelp();
    const wxRect mainRect = frame->GetScreenRect();
    const int menusEnd = frame->ClientToScreen(wxPoint(0, 0)).y;
    wxRect helpRect;
    wxTimer place;
    place.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        if (wxWindow* help = mainHelpShown(); help && helpRect.IsEmpty())
            helpRect = help->GetScreenRect();
    });
    place.Start(20);
    EXPECT_EQ(pageForF1(innermost(graph), MultiValueGraph::HelpPage).ToStdString(), MultiValueGraph::HelpPage)
        << "F1 in the log graph";
    place.Stop();
    ASSERT_FALSE(helpRect.IsEmpty()) << "no main help window was seen";
    const wxRect screen = WindowPlace::ScreenArea(frame);
    EXPECT_TRUE(screen.Contains(helpRect)) << "the help lies beyond the screen";
    const bool beside = helpRect.x >= mainRect.GetRight() || helpRect.GetRight() <= mainRect.x;
    EXPECT_TRUE(beside || helpRect.y >= menusEnd)
        << "the help at " << helpRect.x << "," << helpRect.y
        << " lies over the main window's menus (they end at " << menusEnd << ")";
    EXPECT_TRUE(graph->IsShownOnScreen()) << "F1 closed the graph";

    // The dashboard: a gauge of its page in edit mode, then in view mode.
    GaugeCarrierAuiMDIChildFrame* page = mainframetest::dashboardPage(groups);
    ASSERT_TRUE(page);
    wxWindow* gauge = nullptr;
    for (auto& entry : page->GetIDControlHash())
        if (entry.second && entry.second->IsShown())
            gauge = entry.second;
    ASSERT_TRUE(gauge);
    for (const bool edit : {true, false})
    {
        SCOPED_TRACE(edit ? "edit mode" : "view mode");
        closeMainHelp();
        groups->SetEditMode(edit);
        runEventLoopFor(200);
        if (edit)
            EXPECT_EQ(pageForF1(innermost(gauge), "Dashboard edit mode").ToStdString(),
                      "Dashboard edit mode");
        else
        {
            pressF1(innermost(gauge));
            runEventLoopFor(300);
            EXPECT_NE(mainHelpPage().ToStdString(), "Dashboard edit mode");
        }
    }
    closeMainHelp();
}

// Help Topics opens the help window with its contents list at the room of its page from the first show on:
// the toolkit, which lays the window out as it shows it, is handed no scroll bar without a length.
TEST_F(HelpBookStart, HelpTopicsOpensWithItsContentsListAtItsRoomAndTheToolkitSilent)
{
    const wxString built = wxFileName(QUORDESK_SAMPLE_LOG_TOOL).GetPath() + "/help2";
    ASSERT_TRUE(wxFileName::FileExists(built + "/quordesk.hhp"))
        << "the build put no help book beside the program";
    ASSERT_TRUE(TempDir::copyTree(built, temp.file("help2")));
    MainFrame* frame = start();
    ASSERT_TRUE(frame);

    const size_t complaints = quor_test::GtkComplaints().size();
    wxCommandEvent topics(wxEVT_MENU, idMenuHelpTopics);
    topics.SetEventObject(frame);
    frame->ProcessWindowEvent(topics);
    wxHtmlHelpController& help = HelpUtil::mainController();
    wxTreeCtrl* contents = nullptr;
    ASSERT_TRUE(runEventLoopUntil(
        [&] {
            contents = help.GetHelpWindow() ? help.GetHelpWindow()->GetTreeCtrl() : nullptr;
            return help.GetFrame() && mapped(help.GetFrame()) && mapped(contents);
        },
        20000))
        << "Help Topics showed no help window with its contents list";
    // The list fills its page's width but for the page's margins.
    EXPECT_GE(contents->GetSize().x, contents->GetParent()->GetClientSize().x - 20);
    for (const std::string& complaint : quor_test::GtkComplaintsSince(complaints))
        ADD_FAILURE() << "Help Topics: the toolkit says " << complaint;
    help.GetFrame()->Close(true);
}
