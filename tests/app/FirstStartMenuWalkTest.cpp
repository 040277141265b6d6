// A new user's first start: on a root just filled by scripts/first-run.sh every command of the main menus
// that is not greyed shows the user something (a window, a box, a question, a change of the main window)
// without an error box; a window it opens fits its content and the screen, and a file it writes is told;
// none names a window nothing registered, and the toolkit complains of nothing handed to it.
#include "app/MainFrame.h"
#include "app/MainFrameIds.h"
#include "app/MyApp.h"
#include "tests/app/MainFrameTestSupport.h"
#include "tests/support/EventLoop.h"
#include "tests/support/GtkLogTrap.h"
#include "tests/support/ToolkitWindows.h"
#include "widgets/groups/GaugeCarrierBase.h"
#include "widgets/groups/GaugeGroupManagerSQL.h"

#include <gtest/gtest.h>

#include <wx/aui/aui.h>
#include <wx/aui/auibook.h>
#include <wx/dialog.h>
#include <wx/dir.h>
#include <wx/display.h>
#include <wx/filename.h>
#include <wx/menu.h>
#include <wx/modalhook.h>
#include <wx/toplevel.h>
#include <wx/weakref.h>

#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <set>

namespace {

using mainframetest::MainFrameStart;

/// One command of the menus: its id and its place ("File > Open log").
struct Command
{
    int id;
    wxString place;
};

void collect(wxMenu* menu, const wxString& place, std::vector<Command>& out)
{
    for (wxMenuItem* item : menu->GetMenuItems())
    {
        if (item->IsSeparator())
            continue;
        const wxString label = place + " > " + item->GetItemLabelText();
        if (item->GetSubMenu())
            collect(item->GetSubMenu(), label, out);
        else
            out.push_back({item->GetId(), label});
    }
}

wxString misfit(wxWindow* window);

/// Every modal dialog (the program's own and the desktop's file and message dialogs) is answered with
/// Cancel before it shows, as the user's Cancel would; its title is kept.
class ModalCanceller : public wxModalDialogHook
{
public:
    ModalCanceller() { Register(); }
    ~ModalCanceller() override { Unregister(); }
    std::vector<wxString> titles;
    /// What is wrong with the place or size of each dialog as it was about to show.
    std::vector<wxString> misfits;

protected:
    int Enter(wxDialog* dialog) override
    {
        titles.push_back(dialog->GetTitle());
        // The framework's own file and message dialogs are sized by the desktop when they show.
        if (dialog->GetSizer())
        {
            const wxString why = misfit(dialog);
            if (!why.empty())
                misfits.push_back("dialog \"" + dialog->GetTitle() + "\" " + why);
        }
        return wxID_CANCEL;
    }
    void Exit(wxDialog*) override {}
};

/// Why the window does not fit: smaller than its content (the minimum its sizer needs) or not wholly on
/// the screen; empty when it fits. A window not placed yet (a dialog before it shows) is judged by size.
wxString misfit(wxWindow* window)
{
    const wxRect rect = window->GetRect();
    const wxSize client = window->GetClientSize();
    wxString why;
    if (wxSizer* sizer = window->GetSizer())
    {
        const wxSize need = sizer->GetMinSize();
        if (client.x + 1 < need.x || client.y + 1 < need.y)
            why += wxString::Format("is %dx%d inside, its content needs %dx%d; ", client.x, client.y, need.x,
                                    need.y);
    }
    const wxRect screen = wxDisplay(0u).GetGeometry();
    const bool placed = rect.x != -1 || rect.y != -1;
    if (window->IsShown() && placed && !screen.Contains(rect))
        why += wxString::Format("lies at %d,%d %dx%d, beyond the screen %dx%d; ", rect.x, rect.y, rect.width,
                                rect.height, screen.width, screen.height);
    return why;
}

/// What the user sees of the main window, as a text: its title, size, panes, status fields, the windows
/// shown inside it and the check marks of its menus. Two equal texts: the command changed nothing in it.
wxString visibleState(wxFrame* frame, wxAuiManager* aui)
{
    wxString state = frame->GetTitle() + wxString::Format("|%dx%d|%d|", frame->GetSize().x,
                                                          frame->GetSize().y, int(frame->IsFullScreen()));
    if (aui)
        for (size_t p = 0; p < aui->GetAllPanes().GetCount(); ++p)
        {
            const wxAuiPaneInfo& pane = aui->GetAllPanes()[p];
            state += pane.name + (pane.IsShown() ? "+" : "-") +
                     wxString::Format("%d,%d;", pane.rect.width, pane.rect.height);
        }
    if (wxStatusBar* bar = frame->GetStatusBar())
        for (int f = 0; f < bar->GetFieldsCount(); ++f)
            state += "|" + bar->GetStatusText(f);
    // The pages of the main window's notebooks (the fixed tabs, the gauge groups).
    std::function<void(wxWindow*)> pages = [&](wxWindow* window) {
        if (auto* book = dynamic_cast<wxAuiNotebook*>(window))
            for (size_t p = 0; p < book->GetPageCount(); ++p)
                state += book->GetPageText(p) + (book->GetPage(p)->IsShown() ? "+" : "-") + ",";
        for (wxWindow* child : window->GetChildren())
            if (!child->IsTopLevel())
                pages(child);
    };
    pages(frame);
    int shown = 0;
    std::function<void(wxWindow*)> count = [&](wxWindow* window) {
        for (wxWindow* child : window->GetChildren())
            if (!child->IsTopLevel() && child->IsShown())
            {
                ++shown;
                count(child);
            }
    };
    count(frame);
    state += wxString::Format("|%d|", shown);
    if (wxMenuBar* bar = frame->GetMenuBar())
        for (size_t m = 0; m < bar->GetMenuCount(); ++m)
        {
            std::function<void(wxMenu*)> marks = [&](wxMenu* menu) {
                for (wxMenuItem* item : menu->GetMenuItems())
                {
                    if (item->GetSubMenu())
                        marks(item->GetSubMenu());
                    else if (item->IsCheckable())
                        state += item->IsChecked() ? "x" : "o";
                }
            };
            marks(bar->GetMenu(m));
        }
    return state;
}

/// Every file below `folder` with its size and time, but the program's own logs (written all the time).
std::map<wxString, wxString> filesBelow(const wxString& folder)
{
    std::map<wxString, wxString> files;
    wxArrayString all;
    wxDir::GetAllFiles(folder, &all, wxEmptyString, wxDIR_FILES | wxDIR_DIRS | wxDIR_HIDDEN);
    for (const wxString& path : all)
    {
        const wxString name = wxFileName(path).GetFullName();
        if (path.StartsWith(folder + "/logs/") || name.StartsWith("filelog-") ||
            name.StartsWith("resourcelog-"))
            continue;
        std::error_code error;
        const std::string native = path.utf8_string();
        const auto size =
            std::filesystem::is_regular_file(native, error) ? std::filesystem::file_size(native, error) : 0;
        const auto time = std::filesystem::last_write_time(native, error).time_since_epoch().count();
        files[path] = wxString::Format("%llu@%lld", static_cast<unsigned long long>(size),
                                       static_cast<long long>(time));
    }
    return files;
}

} // namespace

TEST_F(MainFrameStart, OnAFreshRootEveryMenuCommandShowsWhatItDid)
{
    // The root a first `make run` makes; the program starts offline on it, as the user's first start.
    const size_t complaintsBefore = quor_test::GtkComplaints().size();
    const wxString sample = fillFirstRunRoot();
    ASSERT_FALSE(sample.empty());
    // Every question is answered with Cancel, from the start on.
    ModalCanceller closer;
    boxes.answer(wxID_CANCEL);
    // As `make run` starts it: on the sample log, which brings the sample's description.
    MainFrame* frame = startAsItIs({"-play", sample});
    ASSERT_TRUE(frame);
    // The start-up group of the shipped dashboard is shown once the sample's description is loaded.
    GaugeGroupManagerSQL* groups = frame->GetGaugeGroupManager();
    ASSERT_TRUE(groups);
    ASSERT_TRUE(runEventLoopUntil([&] { return !groups->m_groupCarriers.empty(); }, 30000));
    runEventLoopFor(500);
    // The toolkit refuses nothing the start handed it (a window that is none, one already gone).
    for (const std::string& complaint : quor_test::GtkComplaintsSince(complaintsBefore))
        ADD_FAILURE() << "the start: " << complaint;
    wxMenuBar* bar = frame->GetMenuBar();
    ASSERT_TRUE(bar);

    std::vector<Command> commands;
    for (size_t i = 0; i < bar->GetMenuCount(); ++i)
        collect(bar->GetMenu(i), bar->GetMenuLabelText(i), commands);
    ASSERT_GT(commands.size(), 50u);

    // Commands that end the program or give the window to the whole screen are left out of the walk.
    const std::set<wxString> skipped = {"Exit", "Quit", "Full screen"};
    // Offline, a command for the ECU says that it needs one: that is its whole job on a first start.
    const std::set<wxString> offlineAnswers = {"ECU is not detected!",
                                               "Config has NOT been saved.\nNo ECU is connected."};
    // On a fresh root the job is already done: the toolbars stand where they are shipped, the Log tab of
    // a start that wrote nothing into it is empty. Nothing to change is nothing to show.
    const std::set<wxString> alreadyDone = {
        "View > Reset Toolbar Layout",
        "View > Clear log window",
    };
    wxAuiManager* aui = wxAuiManager::GetManager(frame);
    std::vector<wxString> faults, working, nothing;
    std::vector<wxString> greyed;
    std::map<wxString, std::vector<wxString>> dialogs;
    for (const Command& command : commands)
    {
        const wxString label = command.place.AfterLast('>').Trim(false);
        if (std::any_of(skipped.begin(), skipped.end(),
                        [&](const wxString& s) { return label.StartsWith(s); }))
            continue;
        SCOPED_TRACE(command.place);
        presenter.lines.clear();
        presenter.errors.clear();
        presenter.infos.clear();
        boxes.texts.clear();
        boxes.styles.clear();
        closer.titles.clear();
        closer.misfits.clear();
        const std::set<wxWindow*> before(wxTopLevelWindows.begin(), wxTopLevelWindows.end());
        const size_t complaints = quor_test::GtkComplaints().size();
        // Loading a file builds some menus again: the item is looked up as it stands now.
        wxMenu* menu = nullptr;
        wxMenuItem* item = bar->FindItem(command.id, &menu);
        if (!item || !menu)
            continue;
        // A greyed command cannot be picked: offline, that is what a command for the ECU or a running log
        // rightly does.
        if (!item->IsEnabled())
        {
            greyed.push_back(command.place);
            continue;
        }
        const std::map<wxString, wxString> filesBefore = filesBelow(temp.path());
        // A check item is turned over, and back again afterwards; its own mark is no sign of its work.
        const bool checkable = item->IsCheckable();
        const bool wasChecked = checkable && item->IsChecked();
        if (checkable)
            item->Check(!wasChecked);
        const wxString stateBefore = visibleState(frame, aui);
        menu->SendEvent(command.id, checkable ? !wasChecked : -1);
        // What the command opens may come on the next idle passes.
        std::vector<wxWindow*> opened;
        auto look = [&] {
            opened.clear();
            for (wxWindow* top : wxTopLevelWindows)
                if (!before.count(top) && top != frame && top->IsShown())
                    opened.push_back(top);
            return !opened.empty() || !boxes.texts.empty() || !closer.titles.empty() ||
                   !presenter.errors.empty() || !presenter.infos.empty();
        };
        runEventLoopUntil(look, 250);
        runEventLoopFor(30);
        look();

        dialogs[command.place] = closer.titles;
        for (size_t b = 0; b < boxes.texts.size(); ++b)
            if ((boxes.styles[b] & wxICON_ERROR) && !offlineAnswers.count(boxes.texts[b]))
                faults.push_back(command.place + ": error box \"" + boxes.texts[b] + "\"");
        // The boxes the program's modules show through the presenter ("caption|text").
        for (const wxString& error : presenter.errors)
            if (!offlineAnswers.count(error.AfterFirst('|')))
                faults.push_back(command.place + ": error box \"" + error + "\"");
        for (const wxString& line : presenter.lines)
            if (line.Contains("QuorDesk has no window"))
                faults.push_back(command.place + ": \"" + line + "\" opens a window nothing registered");
        for (const wxString& why : closer.misfits)
            faults.push_back(command.place + ": " + why);
        for (wxWindow* top : opened)
        {
            const wxString why = misfit(top);
            if (!why.empty())
                faults.push_back(command.place + ": window \"" + top->GetLabel() + "\" " + why);
        }
        const bool told = !opened.empty() || !boxes.texts.empty() || !closer.titles.empty() ||
                          !presenter.errors.empty() || !presenter.infos.empty();
        const bool changed = visibleState(frame, aui) != stateBefore;
        const std::map<wxString, wxString> filesAfter = filesBelow(temp.path());
        // The program keeps its own state in the config folder (settings, recent files, layouts) as it
        // goes; a file anywhere else is the user's, and he is told where it went.
        if (!told)
            for (const auto& file : filesAfter)
            {
                if (file.first.StartsWith(temp.file("config") + "/"))
                    continue;
                const auto was = filesBefore.find(file.first);
                if (was == filesBefore.end() || was->second != file.second)
                    faults.push_back(command.place + ": writes " + file.first + " without telling");
            }
        if (told || changed)
            working.push_back(command.place);
        else if (alreadyDone.count(command.place))
            nothing.push_back(command.place + " (already so on a fresh root)");
        else
        {
            nothing.push_back(command.place);
            faults.push_back(command.place + ": shows nothing" +
                             (presenter.lines.empty()
                                  ? wxString()
                                  : " but the Log tab's \"" + presenter.lines.front() + "\""));
        }
        // What the command opened is closed again as the user closes it, so the next command starts from
        // the same screen.
        for (wxWindow* top : std::vector<wxWindow*>(wxTopLevelWindows.begin(), wxTopLevelWindows.end()))
            if (!before.count(top) && top != frame && top->IsShown() && !dynamic_cast<GaugeCarrierBase*>(top))
                top->Close(true);
        runEventLoopFor(10);
        item = bar->FindItem(command.id, &menu);
        if (checkable && item && menu && item->IsChecked() != wasChecked)
        {
            item->Check(wasChecked);
            menu->SendEvent(command.id, wasChecked);
            runEventLoopFor(10);
        }
        // Neither opening nor closing what the command showed handed the toolkit a window that is none.
        for (const std::string& complaint : quor_test::GtkComplaintsSince(complaints))
            faults.push_back(command.place + ": the toolkit says " + wxString::FromUTF8(complaint));
    }
    // The counts a newcomer's walk gives, for the record of the run.
    std::cout << "menu walk: " << working.size() << " working, " << greyed.size() << " greyed offline, "
              << nothing.size() << " showing nothing\n";
    for (const wxString& place : greyed)
        std::cout << "  greyed: " << place << "\n";
    for (const wxString& place : nothing)
        std::cout << "  nothing: " << place << "\n";
    for (const wxString& fault : faults)
        ADD_FAILURE() << fault;
    // The preferences are read from the shipped description: the dialog comes up.
    EXPECT_EQ(dialogs["Preferences > Preferences"], std::vector<wxString>{"QuorDesk Preferences"});
}

// The windows a user opens and closes besides the menu's, each step as a table row: a log in a frame of its
// own (File > Open log separated), kept above the main window, closed again, and the program's end through
// File > Exit. The toolkit
// complains of nothing handed to it in any step (a frame clock or a signal of a window already gone, a
// widget made sensitive while its window is destroyed).
TEST_F(MainFrameStart, OnAFreshRootASeparatedLogFrameAndTheExitHandTheToolkitNothingGone)
{
    const wxString sample = fillFirstRunRoot();
    ASSERT_FALSE(sample.empty());
    // The exit's question is answered Yes, as the user ends the program.
    boxes.answer(wxYES);
    MainFrame* frame = startPlaying(sample);
    ASSERT_TRUE(frame);
    wxWeakRef<wxWindow> alive(frame);
    wxWeakRef<wxFrame> separated;
    auto separatedFrame = [&]() -> wxFrame* {
        for (wxWindow* top : wxTopLevelWindows)
            if (auto* f = dynamic_cast<wxFrame*>(top); f && f != frame && f->GetTitle() == sample)
                return f;
        return nullptr;
    };
    struct Step
    {
        const char* what;
        std::function<void()> act;
        std::function<bool()> done;
        std::function<void()> check = [] {};
    };
    const std::vector<Step> steps = {
        {"the log opened in a frame of its own",
         [&] {
             openLog(frame, sample, MENU_ID_OPEN_QUORLOG_SEPARATED);
             separated = separatedFrame();
         },
         [&] { return separated && separated->IsShown(); },
         [&] {
             // The menu opens it over the main window; a click there must not bury it.
             EXPECT_TRUE(quor_test::keptAbove(*separated, *frame));
         }},
        {"the log's frame closed", [&] { separated->Close(); }, [&] { return !separated; }},
        {"File > Exit",
         [&] {
             wxCommandEvent exit(wxEVT_MENU, idMenuExit);
             frame->ProcessWindowEvent(exit);
         },
         [&] { return !alive; }},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.what);
        const size_t complaints = quor_test::GtkComplaints().size();
        step.act();
        ASSERT_TRUE(runEventLoopUntil(step.done, 30000));
        step.check();
        // What GTK does with the windows after they went (a frame clock's last tick, a pending redraw).
        runEventLoopFor(300);
        for (const std::string& complaint : quor_test::GtkComplaintsSince(complaints))
            ADD_FAILURE() << step.what << ": the toolkit says " << complaint;
    }
}
