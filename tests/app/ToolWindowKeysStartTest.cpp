// The tool windows the menus open, through the program's real start-up on a first start's root: each
// opens over the window it belongs to and wholly on the screen with none of its controls cut, Escape
// closes it as its Cancel or Close does, and F1 opens the window's own help page. CTest runs it on the
// smallest screen under a window manager (tests/CMakeLists.txt).
#include "common/ui/HelpUtil.h"
#include "common/ui/WindowPlace.h"
#include "tests/app/MainFrameTestSupport.h"

#include <gtest/gtest.h>

#include <wx/anybutton.h>
#include <wx/control.h>
#include <wx/dialog.h>
#include <wx/dir.h>
#include <wx/display.h>
#include <wx/eventfilter.h>
#include <wx/filename.h>
#include <wx/html/helpctrl.h>
#include <wx/html/helpwnd.h>
#include <wx/html/htmlwin.h>
#include <wx/menu.h>
#include <wx/modalhook.h>
#include <wx/timer.h>
#include <wx/weakref.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <map>
#include <set>

namespace {
using mainframetest::MainFrameStart;

/// The menu item at `path` ("Setup > Trigger settings"), or null.
wxMenuItem* itemAt(wxMenuBar* bar, const wxString& path)
{
    wxArrayString labels = wxSplit(path, '>');
    for (wxString& label : labels)
        label.Trim().Trim(false);
    const int top = bar->FindMenu(labels[0]);
    if (top == wxNOT_FOUND)
        return nullptr;
    wxMenu* menu = bar->GetMenu(size_t(top));
    wxMenuItem* found = nullptr;
    for (size_t i = 1; i < labels.size() && menu; ++i)
    {
        found = nullptr;
        for (wxMenuItem* item : menu->GetMenuItems())
            if (!item->IsSeparator() && item->GetItemLabelText() == labels[i])
                found = item;
        if (!found)
            return nullptr;
        menu = found->GetSubMenu();
    }
    return found;
}

/// The window a shown window belongs over: its parent's window, the main window for one without.
wxWindow* ownerOf(wxWindow* window, wxWindow* mainWindow)
{
    wxWindow* owner = window->GetParent() ? wxGetTopLevelParent(window->GetParent()) : nullptr;
    return owner && owner->IsShownOnScreen() ? owner : mainWindow;
}

void collectButtons(wxWindow* window, std::vector<wxAnyButton*>& out)
{
    for (wxWindow* child : window->GetChildren())
    {
        if (child->IsTopLevel() || !child->IsShown())
            continue;
        if (auto* button = dynamic_cast<wxAnyButton*>(child))
            out.push_back(button);
        collectButtons(child, out);
    }
}

/// True for the buttons that end or send what a window holds (OK, Cancel, Close, Send, Burn and their
/// kin), which the user must reach without scrolling: they stand below or beside what they act on.
bool isActionButton(const wxAnyButton* button)
{
    static const std::set<int> ids = {wxID_OK, wxID_CANCEL, wxID_CLOSE, wxID_APPLY, wxID_SAVE};
    static const std::set<wxString> labels = {"ok", "cancel", "close", "send", "burn", "apply", "save"};
    const wxString label = wxControl::RemoveMnemonics(button->GetLabel()).Trim().Trim(false).Lower();
    return ids.count(button->GetId()) || labels.count(label);
}

/// The part of `control` the screen shows: its rectangle in screen coordinates, cut by the inside of each
/// window it lies in up to its top-level window.
wxRect shownPart(wxWindow* control)
{
    wxRect shown = control->GetScreenRect();
    for (wxWindow* parent = control->GetParent(); parent; parent = parent->GetParent())
    {
        shown.Intersect(wxRect(parent->ClientToScreen(wxPoint(0, 0)), parent->GetClientSize()));
        if (parent->IsTopLevel())
            break;
    }
    return shown;
}

/// Why the window does not open where it belongs or cuts its controls; empty when it does not.
wxString misplaced(wxTopLevelWindow* window, wxWindow* mainWindow, bool judgeCut)
{
    const wxRect area = wxDisplay(0u).GetClientArea();
    const wxRect rect = window->GetScreenRect();
    wxString why;
    if (!area.Contains(rect))
        why += wxString::Format("lies at %d,%d %dx%d, not wholly on the screen %dx%d; ", rect.x, rect.y,
                                rect.width, rect.height, area.width, area.height);
    // Over its parent: its middle lies inside the parent where the window is the smaller, the parent's
    // middle inside it where the window is the larger; never at the screen's corner over the menus.
    wxWindow* owner = ownerOf(window, mainWindow);
    const wxRect around = owner->GetScreenRect();
    const wxPoint middle(rect.x + rect.width / 2, rect.y + rect.height / 2);
    const wxPoint ownerMiddle(around.x + around.width / 2, around.y + around.height / 2);
    // A window nothing placed stands centred on its owner, as far as the screen lets it.
    const wxRect centred = WindowPlace::FitInside(
        wxRect(ownerMiddle.x - rect.width / 2, ownerMiddle.y - rect.height / 2, rect.width, rect.height),
        area);
    constexpr int kSlack = 40; // the window manager's frame, a layout in the first moments
    // The main help opens beside the main window.
    const bool placedElsewhere = window == HelpUtil::mainController().GetFrame();
    const bool offOwner = (!around.Contains(middle) && !rect.Contains(ownerMiddle)) ||
                          std::abs(rect.x - centred.x) > kSlack || std::abs(rect.y - centred.y) > kSlack;
    if (placedElsewhere ? !area.Contains(rect) : offOwner)
        why += wxString::Format("lies at %d,%d %dx%d, not centred over its owner \"%s\" at %d,%d %dx%d; ",
                                rect.x, rect.y, rect.width, rect.height, owner->GetLabel(), around.x,
                                around.y, around.width, around.height);
    if (!judgeCut)
        return why;
    // A window sized while it had no size yet keeps a sliver of an inside, whatever its layout asks for.
    const wxSize inside = window->GetClientSize();
    if (inside.x < 150 || inside.y < 60)
        why += wxString::Format("is shrunk to %dx%d inside; ", inside.x, inside.y);
    if (wxSizer* sizer = window->GetSizer())
    {
        const wxSize need = sizer->GetMinSize();
        const wxSize client = window->GetClientSize();
        if (client.x + 1 < need.x || client.y + 1 < need.y)
            why += wxString::Format("is %dx%d inside, its controls need %dx%d; ", client.x, client.y, need.x,
                                    need.y);
    }
    std::vector<wxAnyButton*> buttons;
    collectButtons(window, buttons);
    for (wxAnyButton* button : buttons)
    {
        const wxSize size = button->GetSize();
        const wxSize best = button->GetBestSize();
        // A description may make a button lower than the theme would; a narrowed one loses its text.
        if (size.x + 2 < best.x)
            why += wxString::Format("its button \"%s\" is cut to %dx%d of %dx%d; ", button->GetLabelText(),
                                    size.x, size.y, best.x, best.y);
        // The window's own buttons show whole on the screen, inside the window, without a scroll first.
        const wxRect shown = shownPart(button);
        if (isActionButton(button) && (shown.GetSize() != button->GetSize() || !area.Contains(shown)))
            why += wxString::Format("its button \"%s\" at %d,%d %dx%d shows only %dx%d of it on the screen; ",
                                    button->GetLabelText(), button->GetScreenRect().x,
                                    button->GetScreenRect().y, size.x, size.y,
                                    shown.IsEmpty() ? 0 : shown.width, shown.IsEmpty() ? 0 : shown.height);
    }
    return why;
}

/// The window of a help that is shown (a frame, a dialog over a modal window, a page beside its window).
wxWindow* helpShown(wxHtmlHelpController& controller)
{
    wxHtmlHelpWindow* page = controller.GetHelpWindow();
    wxWindow* top = page ? wxGetTopLevelParent(page) : nullptr;
    return top && top->IsShown() && !top->IsBeingDeleted() ? top : nullptr;
}

/// The title of the help page shown in a help window, empty when none shows or its page is blank.
wxString helpPageTitle()
{
    for (wxHtmlHelpController* controller : {&HelpUtil::mainController(), &HelpUtil::dialogController()})
        if (helpShown(*controller))
        {
            wxHtmlWindow* html = controller->GetHelpWindow()->GetHtmlWindow();
            wxString text = html ? html->ToText() : wxString();
            if (html && !html->GetOpenedPage().empty() && !text.Trim().Trim(false).empty())
                return html->GetOpenedPageTitle().empty() ? wxString("(untitled)")
                                                          : html->GetOpenedPageTitle();
        }
    return wxString();
}

/// Closes the help windows F1 opened, so that the next window's F1 is judged on its own. The main help
/// opened from a modal dialog is a modal window itself; this runs from within its loop.
std::vector<wxWeakRef<wxWindow>> closeHelp(const std::set<wxWindow*>& keep)
{
    std::vector<wxWeakRef<wxWindow>> closing;
    wxWindow* top = helpShown(HelpUtil::mainController());
    if (top)
        closing.emplace_back(top);
    if (auto* dialog = dynamic_cast<wxDialog*>(top); dialog && dialog->IsModal())
        dialog->EndModal(wxID_OK);
    else if (top)
        top->Close(true);
    for (wxWindow* top : std::vector<wxWindow*>(wxTopLevelWindows.begin(), wxTopLevelWindows.end()))
        if (!keep.count(top) && top->GetLabel().EndsWith(" Help"))
        {
            // Closed as its user closes it: a help closed so opens no more beside each new window.
            closing.emplace_back(top);
            top->Close(true);
        }
    return closing;
}

/// A key pressed as the keyboard delivers it: the key hook of the focused control of `window` (the
/// window itself where none of its controls has the focus), passed up to the window.
void press(wxTopLevelWindow* window, int key)
{
    wxWindow* focus = wxWindow::FindFocus();
    if (!focus || wxGetTopLevelParent(focus) != window)
        focus = window;
    wxKeyEvent hook(wxEVT_CHAR_HOOK);
    hook.m_keyCode = key;
    hook.SetEventObject(focus);
    if (focus->GetEventHandler()->ProcessEvent(hook))
        return;
    // A key its hook leaves comes to the focused control as a key press.
    wxKeyEvent down(wxEVT_KEY_DOWN);
    down.m_keyCode = key;
    down.SetEventObject(focus);
    focus->GetEventHandler()->ProcessEvent(down);
}

/// What a window did wrong: the row it belongs to and why.
struct Fault
{
    wxString path;
    wxString why;
};

/// The top-level windows whose show has reached the program's event handling. A window manager that
/// tells a frame the size of its border first maps a window some moments after it is shown: until then it
/// is not on the screen, no key can be pressed in it, and the program has not yet placed it and given it
/// its keys.
class ShowsSeen : public wxEventFilter
{
public:
    ShowsSeen() { wxEvtHandler::AddFilter(this); }
    ~ShowsSeen() override { wxEvtHandler::RemoveFilter(this); }
    int FilterEvent(wxEvent& event) override
    {
        if (event.GetEventType() == wxEVT_SHOW && static_cast<wxShowEvent&>(event).IsShown())
            if (auto* window = wxDynamicCast(event.GetEventObject(), wxTopLevelWindow))
                m_seen[window] = window;
        return Event_Skip;
    }
    /// True once `window` has really shown (a window gone since leaves a null reference at its address).
    bool seen(const wxWindow* window) const
    {
        const auto found = m_seen.find(window);
        return found != m_seen.end() && found->second;
    }

private:
    std::map<const wxWindow*, wxWeakRef<wxWindow>> m_seen;
};

/// Judges a shown window and presses F1 and then Escape in it. `closed` says whether Escape closed it.
class ToolWindowJudge
{
public:
    ToolWindowJudge(wxWindow* mainWindow) : m_main(mainWindow) {}

    /// Places, F1 and Escape; the faults of the window. Runs from within a dialog's modal loop too.
    std::vector<wxString> judge(wxTopLevelWindow* window, const std::function<bool()>& closed,
                                const std::function<bool()>& dialogOpened)
    {
        std::vector<wxString> faults;
        wxWeakRef<wxTopLevelWindow> shown(window);
        runEventLoopUntil([&] { return !shown || (shown->IsShownOnScreen() && m_shows.seen(shown)); }, 60000);
        if (!shown)
            return {"closed by itself"};
        if (!m_shows.seen(shown))
            return {"never really shows"};
        // A window may lay itself out again and be placed again in its first moments on the screen: it is
        // judged by the look that ended the wait, as one taken while the window manager still moves it
        // mixes its places before and after.
        wxString why;
        runEventLoopUntil(
            [&] {
                why = shown ? misplaced(shown, m_main, judgeCut(shown)) : wxString();
                return shown && why.empty();
            },
            30000);
        if (!shown)
            return {"closed by itself"};
        if (!why.empty())
            faults.push_back(why);
        const std::set<wxWindow*> before(wxTopLevelWindows.begin(), wxTopLevelWindows.end());
        // The help is looked at, and closed, from a timer: opened from a modal dialog, the help runs a
        // modal loop of its own until it closes.
        wxString page;
        std::vector<wxWeakRef<wxWindow>> closing;
        wxTimer poll;
        wxStopWatch clock;
        poll.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            page = helpPageTitle();
            if (!page.empty() || clock.Time() > 30000)
            {
                poll.Stop();
                closing = closeHelp(before);
            }
        });
        poll.Start(50);
        press(shown, WXK_F1);
        runEventLoopUntil([&] { return !poll.IsRunning(); }, 60000);
        poll.Stop();
        pageShown = page;
        if (page.empty())
            faults.push_back(dialogOpened() ? "F1 opens a box, not a help page" : "F1 opens no help page");
        for (const wxWeakRef<wxWindow>& top : closeHelp(before))
            closing.push_back(top);
        // Gone, not only closing: the next F1 must not find the help in a window about to go.
        runEventLoopUntil(
            [&] {
                return std::none_of(closing.begin(), closing.end(),
                                    [](const wxWeakRef<wxWindow>& top) { return bool(top); });
            },
            30000);
        if (!shown)
            return faults;
        shown->Raise();
        press(shown, WXK_ESCAPE);
        if (!runEventLoopUntil(closed, 30000))
        {
            faults.push_back("Escape does not close it");
            if (shown)
                shown->Close(true);
        }
        return faults;
    }

    /// The title of the help page the last judged window's F1 opened, empty where it opened none.
    wxString pageShown;

private:
    bool judgeCut(wxTopLevelWindow*) const { return true; }

    wxWindow* m_main;
    ShowsSeen m_shows;
};

/// Lets each modal dialog show and judges it from within its loop; a box opened inside a judged dialog
/// (a question, a box instead of a help page) is counted and answered with Cancel.
class ModalJudge : public wxModalDialogHook
{
public:
    explicit ModalJudge(ToolWindowJudge& judge) : m_judge(judge) { Register(); }
    ~ModalJudge() override { Unregister(); }
    std::vector<wxString> titles;
    std::vector<wxString> faults;
    int boxesInside = 0;

protected:
    int Enter(wxDialog* dialog) override
    {
        if (m_inside || !dialog->GetSizer())
        {
            ++boxesInside;
            if (!m_inside)
                titles.push_back(dialog->GetTitle());
            return wxID_CANCEL;
        }
        titles.push_back(dialog->GetTitle());
        wxWeakRef<wxDialog> shown(dialog);
        wxTheApp->CallAfter([this, shown] {
            if (!shown)
                return;
            m_inside = true;
            const int boxes = boxesInside;
            const std::vector<wxString> found = m_judge.judge(
                shown, [shown] { return !shown || !shown->IsModal(); },
                [this, boxes] { return boxesInside > boxes; });
            m_inside = false;
            for (const wxString& why : found)
                faults.push_back("dialog \"" + titles.back() + "\": " + why);
            if (shown && shown->IsModal())
                shown->EndModal(wxID_CANCEL);
        });
        return wxID_NONE;
    }
    void Exit(wxDialog*) override {}

private:
    ToolWindowJudge& m_judge;
    bool m_inside = false;
};
} // namespace

TEST_F(MainFrameStart, EveryToolWindowOpensOverItsOwnerUncutAndAnswersEscapeAndF1)
{
    // The menu path, the title of the window it opens on a first start, offline, on the sample, and the
    // title of the window's own help page, which F1 in it opens (one page for the windows of one kind).
    const struct
    {
        const char* path;
        const char* title;
        const char* page;
    } windows[] = {
        {"File > Open Quor files advanced", "Open QUOR related files", "Opening QUOR files"},
        {"File > Upload Advanced (to table A and B)", "Upload Advanced", "Advanced configuration upload"},
        {"File > Add ECUs from directories to database...", "Add directories to ECU database manually",
         "Adding ECUs to the database"},
        {"File > Select ECU from database...", "Select ECU from database",
         "Selecting an ECU from the database"},
        {"File > Firmware Info", "Firmware Info", "Firmware info"},
        {"File > Firmware Parameters", "Parameters Config", "Firmware parameters"},
        {"File > Password Protection", "Password Protection Dialog", "Password protection"},
        {"View > Editors > Gauge Groups Editor", "GaugeGroups Editor", "Gauge groups editor"},
        {"View > Editors > Add new symbol descriptor", "Create symbol descriptor",
         "Add new symbol descriptor"},
        {"View > Editors > Multi Graph profiles", "Multi Graph descriptor and theme profiles editor",
         "Log graph profiles editor"},
        {"View > Editors > Quor Flags descriptor editor", "QuorFlagDescEditor", "Flag descriptor editor"},
        {"View > Editors > Set global group background image", "Background settings",
         "Gauge group background"},
        {"Tables > VE Table", "VE Table", "Table editor"},
        {"Tables > Lambda Table", "Lambda Table", "Table editor"},
        {"Tables > Ignition Table", "Ignition Table", "Table editor"},
        {"Setup > Trigger settings", "Trigger Settings Visual", "Trigger settings"},
        {"Setup > Zelta display", "Main Display Settings", "Zelta display settings"},
        {"Setup > LED display demo", "Zelta Display Demo Settings", "Zelta display demo"},
        {"Tools > QuorLog to csv Converter", "Convert quorlog to csv!", "QuorLog to CSV converter"},
        {"Tools > Convert QuorDisplay(Android) log", "Convert QuorDisplay(Android) log to QuorDesk log",
         "QuorDisplay log converter"},
        {"Tools > VE Tune by statistics", "VE Tune by statistics", "Log statistics"},
        {"Tools > AnalogInputCalibrationWizard", "AnalogInputCalibrationWizard", "Analog input calibration"},
        {"Tools > ECU Setup Wizard", "ECU Setup Wizard", "Engine setup"},
        {"Tools > SD Card log > SD Card Reader", "SD Card - Save image", "SD card reader"},
        {"Tools > Play Trigger", "Trigger play", "Trigger play"},
        {"Tools > Spark Tester", "Spark Tester", "Spark tester"},
        {"Tools > Generate trigger WAV dialog", "Generate trigger WAV", "Trigger play"},
        {"Tools > Validate trigger settings", "Trigger Settings Validation Result", "Trigger settings check"},
        {"Tools > Play signal", "Play signal", "Trigger play"},
        {"Tools > Projects > New project...", "New project", "Projects"},
        {"Tools > Projects > Choose project...", "Projects", "Projects"},
        // A first start names no serial port: the revival asks for the one the display is on first.
        {"Tools > Firmware > Zelta emergency revival", "Serial Port Setup", "Zelta emergency revival"},
        {"Preferences > Preferences", "QuorDesk Preferences", "Preferences"},
        {"Preferences > ECU Communication...", "ECU Communication", "ECU Communication Dialog"},
        {"Preferences > Hotkey config > 2D table editor", "HotKey managing for 2D table editor",
         "Hot-key editors"},
        {"Preferences > Hotkey config > Curve editor", "HotKey managing for Curve editor", "Hot-key editors"},
        {"Preferences > Hotkey config > Differential gauge", "HotKey managing for Differential gauge",
         "Hot-key editors"},
        {"Preferences > Hotkey config > GPS route", "HotKey managing for GPS route", "Hot-key editors"},
        {"Preferences > Hotkey config > Log graph", "HotKey managing for Log graph", "Hot-key editors"},
        {"Preferences > Hotkey config > Value history graph", "HotKey managing for Value history graph",
         "Hot-key editors"},
        {"Preferences > Automatic updates...", "Automatic updates",
         "Automatic file updates (description and settings)"},
        {"Dev > QuorLogViewer", "QuorLogViewer", "Log viewers"},
        {"Dev > Knock Tune", "Knock Tune", "Knock tune"},
        {"Dev > Read data from SRAM", "SRAM reader", "SRAM reader"},
        {"Dev > VirtualDevicesDialog", "VirtualDevices", "Virtual devices"},
        {"Dev > Triggerframe creator", "Enter hexadecimal values", "Trigger frame creator"},
        {"Dev > Triggercalc Test", "Trigger frame", "Trigger calculation test"},
        {"Dev > Spark statistics", "Spark statistics", "Log statistics"},
        {"Dev > AIM test", "AIM Test", "AIM display test"},
        {"Dev > Torque config", "Torque Config", "Torque and drive train settings"},
        {"Dev > IAC Control", "IAC Control", "IAC control"},
        {"Help > Help Topics", "Help", "QuorDesk"},
        {"Help > Error reporting", "Error reporting", "Error reporting"},
        {"Help > Quor Sharing Center", "Sharing center", "Sharing center"},
        {"Help > Previously sent reports", "Latest reports", "Previously sent error reports"},
        {"Help > About", "About QuorDesk", "About QuorDesk"},
    };
    const wxString sample = fillFirstRunRoot();
    ASSERT_FALSE(sample.empty());
    // The help book as the build left it beside the program.
    ASSERT_TRUE(
        TempDir::copyTree(wxFileName(QUORDESK_SAMPLE_LOG_TOOL).GetPath() + "/help2", temp.file("help2")));
    boxes.answer(wxID_CANCEL);
    MainFrame* frame = startOnDashboard(sample);
    ASSERT_TRUE(frame);
    runEventLoopFor(200);
    wxMenuBar* bar = frame->GetMenuBar();
    ASSERT_TRUE(bar);
    ToolWindowJudge judge(frame);
    ModalJudge modals(judge);
    for (const auto& row : windows)
    {
        SCOPED_TRACE(row.path);
        wxMenuItem* item = itemAt(bar, row.path);
        if (!item)
        {
            ADD_FAILURE() << row.path << ": no such menu item";
            continue;
        }
        if (!item->IsEnabled())
        {
            ADD_FAILURE() << row.path << ": greyed";
            continue;
        }
        const std::set<wxWindow*> before(wxTopLevelWindows.begin(), wxTopLevelWindows.end());
        modals.titles.clear();
        modals.faults.clear();
        boxes.texts.clear();
        judge.pageShown.clear();
        item->GetMenu()->SendEvent(item->GetId());
        wxTopLevelWindow* opened = nullptr;
        auto look = [&] {
            for (wxWindow* top : wxTopLevelWindows)
                if (!before.count(top) && top != frame && top->IsShown() &&
                    top->GetLabel().StartsWith(row.title))
                    opened = dynamic_cast<wxTopLevelWindow*>(top);
            return opened || !modals.titles.empty();
        };
        if (!runEventLoopUntil(look, 60000))
        {
            ADD_FAILURE() << row.path << ": opens no window (boxes: " << boxes.texts.size() << ")";
            continue;
        }
        if (opened)
        {
            wxWeakRef<wxTopLevelWindow> shown(opened);
            const int boxesBefore = int(boxes.texts.size()) + modals.boxesInside;
            for (const wxString& why : judge.judge(
                     opened, [&] { return !shown || !shown->IsShownOnScreen(); },
                     [&] { return int(boxes.texts.size()) + modals.boxesInside > boxesBefore; }))
                ADD_FAILURE() << row.path << ": window \"" << row.title << "\" " << why;
        }
        else
        {
            EXPECT_EQ(modals.titles.front(), row.title) << row.path;
        }
        for (const wxString& why : modals.faults)
            ADD_FAILURE() << row.path << ": " << why;
        // F1 says what this window does: its own page, not the book's overview of the tools or another
        // window's page.
        if (!judge.pageShown.empty())
            EXPECT_EQ(judge.pageShown.ToStdString(), row.page)
                << row.path << ": F1 in \"" << row.title << "\"";
        for (wxWindow* top : std::vector<wxWindow*>(wxTopLevelWindows.begin(), wxTopLevelWindows.end()))
            if (!before.count(top) && top != frame && top->IsShown() && !dynamic_cast<GaugeCarrierBase*>(top))
                top->Close(true);
        runEventLoopFor(20);
    }
}

TEST_F(MainFrameStart, AToolWindowOpenedAgainOpensOverItsOwnerAgain)
{
    // A window closed and opened again is often made where the closed one was in memory: taken for the
    // same window, it was left where the framework puts a new one, at the screen's corner over the menus.
    const wxString sample = fillFirstRunRoot();
    ASSERT_FALSE(sample.empty());
    boxes.answer(wxID_CANCEL);
    MainFrame* frame = startOnDashboard(sample);
    ASSERT_TRUE(frame);
    runEventLoopFor(200);
    wxMenuBar* bar = frame->GetMenuBar();
    ASSERT_TRUE(bar);
    for (const char* path :
         {"Tools > Spark Tester", "Preferences > Hotkey config > Log graph", "Dev > AIM test"})
    {
        SCOPED_TRACE(path);
        wxMenuItem* item = itemAt(bar, path);
        ASSERT_TRUE(item && item->IsEnabled());
        for (int time = 1; time <= 4; ++time)
        {
            SCOPED_TRACE(time);
            const std::set<wxWindow*> before(wxTopLevelWindows.begin(), wxTopLevelWindows.end());
            item->GetMenu()->SendEvent(item->GetId());
            wxTopLevelWindow* opened = nullptr;
            ASSERT_TRUE(runEventLoopUntil(
                [&] {
                    for (wxWindow* top : wxTopLevelWindows)
                        if (!before.count(top) && top != frame && top->IsShownOnScreen())
                            opened = dynamic_cast<wxTopLevelWindow*>(top);
                    return opened != nullptr;
                },
                20000));
            wxWeakRef<wxTopLevelWindow> shown(opened);
            runEventLoopUntil([&] { return shown && misplaced(shown, frame, false).empty(); }, 30000);
            ASSERT_TRUE(shown);
            EXPECT_EQ(misplaced(shown, frame, false), "");
            shown->Close(true);
            ASSERT_TRUE(runEventLoopUntil([&] { return !shown; }, 60000)) << "the window is not gone";
        }
    }
}
