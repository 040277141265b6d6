// The modal dialogs the queue counts are raised and given the keys as they come up; the toolkit's own file
// chooser holds no widget of the framework's, and asked to focus it the framework handed the toolkit none.
// A menu entry of another window picked while a dialog is open is refused, and keeps the mark the program
// holds once the dialog's loop has ended. A user's command's scope (the ECU it was given for) holds not in
// the loop of a dialog it shows, and holds again once the dialog is answered.
#include "common/ui/ModalQueue.h"
#include "data/QuorCommand.h"
#include "tests/support/EventLoop.h"
#include "tests/support/GtkLogTrap.h"

#include <gtest/gtest.h>

#include <wx/dialog.h>
#include <wx/filedlg.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/timer.h>
#include <wx/weakref.h>

#include <dlfcn.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

/// Destroys the frame and runs the idle turn that deletes it.
void destroyNow(wxFrame* frame)
{
    wxWeakRef<wxFrame> owner(frame);
    frame->Destroy();
    EXPECT_TRUE(runEventLoopUntil(
        [&] {
            wxTheApp->ProcessIdle();
            return !owner;
        },
        10000));
}

/// Shows `dialog` modally over a shown frame and ends it from its own loop once the queue's turn for the
/// dialog that came up has passed (what is posted to the dialog after it comes up runs after that turn);
/// gives what the toolkit complained of meanwhile, and in `ended` whether the loop was ended by the test.
std::vector<std::string> complaintsWhileShown(const std::function<wxDialog*(wxWindow*)>& make, bool& ended)
{
    ModalQueue::Install();
    auto* frame = new wxFrame(nullptr, wxID_ANY, "owner", wxDefaultPosition, wxSize(400, 300));
    frame->Show();
    EXPECT_TRUE(runEventLoopUntil([&] { return frame->IsShownOnScreen(); }, 20000));
    std::unique_ptr<wxDialog> dialog(make(frame));
    const size_t before = quor_test::GtkComplaints().size();
    ended = false;
    wxDialog* shown = dialog.get();
    // The dialog's loop runs the idle turns: the end is posted from the first one inside it.
    auto endOnce = [shown, &ended](wxIdleEvent& event) {
        event.Skip();
        if (shown->IsModal() && !ended)
        {
            ended = true;
            shown->CallAfter([shown] { shown->EndModal(wxID_CANCEL); });
        }
    };
    wxTheApp->Bind(wxEVT_IDLE, endOnce);
    shown->ShowModal();
    wxTheApp->Unbind(wxEVT_IDLE, endOnce);
    dialog.reset();
    runEventLoopFor(100);
    destroyNow(frame);
    return quor_test::GtkComplaintsSince(before);
}

/// Picks the entry as the toolkit does for a click, a key or the accessibility bus: its widget activated.
bool pickInToolkit(wxMenuItem* item)
{
    using Activate = int (*)(void*);
    static const auto activate = reinterpret_cast<Activate>(::dlsym(RTLD_DEFAULT, "gtk_widget_activate"));
    if (!activate || !item->GetMenuItem())
        return false;
    activate(item->GetMenuItem());
    return true;
}

} // namespace

TEST(ModalQueue, AnEntryPickedInAnotherWindowWhileADialogIsOpenKeepsTheMarkOfWhatTheProgramHolds)
{
    ModalQueue::Install();
    auto* frame = new wxFrame(nullptr, wxID_ANY, "owner", wxDefaultPosition, wxSize(400, 300));
    auto* view = new wxMenu;
    wxMenuItem* group = view->AppendCheckItem(wxID_HIGHEST + 1, "Main");
    wxMenuItem* logGraph = view->AppendCheckItem(wxID_HIGHEST + 2, "Log graph");
    auto* bar = new wxMenuBar;
    bar->Append(view, "View");
    frame->SetMenuBar(bar);
    group->Check(true);
    std::vector<int> commands;
    frame->Bind(wxEVT_MENU, [&](wxCommandEvent& event) { commands.push_back(event.GetId()); });
    frame->Show();
    ASSERT_TRUE(runEventLoopUntil([&] { return frame->IsShownOnScreen(); }, 20000));

    bool picked = false, turnedWhileOpen = false;
    {
        wxDialog box(frame, wxID_ANY, "box");
        auto pickOnce = [&](wxIdleEvent& event) {
            event.Skip();
            if (!box.IsModal() || picked)
                return;
            picked = true;
            box.CallAfter([&] {
                pickInToolkit(group);
                pickInToolkit(logGraph);
                turnedWhileOpen = !group->IsChecked() && logGraph->IsChecked();
                box.EndModal(wxID_CANCEL);
            });
        };
        wxTheApp->Bind(wxEVT_IDLE, pickOnce);
        box.ShowModal();
        wxTheApp->Unbind(wxEVT_IDLE, pickOnce);
    }
    EXPECT_TRUE(picked) << "the dialog's loop never ran";
    EXPECT_TRUE(turnedWhileOpen) << "the toolkit did not turn the marks of the picks it was given";
    EXPECT_TRUE(commands.empty()) << "a pick was carried out while the dialog was open";
    EXPECT_TRUE(group->IsChecked()) << "the entry's mark shows what did not happen";
    EXPECT_FALSE(logGraph->IsChecked()) << "the entry's mark shows what did not happen";

    // With no dialog open the entry does what its mark shows, and no more.
    ASSERT_TRUE(pickInToolkit(group));
    runEventLoopFor(50);
    EXPECT_EQ(commands, std::vector<int>{wxID_HIGHEST + 1});
    EXPECT_FALSE(group->IsChecked());

    destroyNow(frame);
}

TEST(ModalQueue, TheToolkitsFileChooserComesUpWithoutTheToolkitHandedAMissingWidget)
{
    // The chooser of File > Open Log file: the framework keeps no widget of it to focus.
    bool ended = false;
    const std::vector<std::string> complaints = complaintsWhileShown(
        [](wxWindow* owner) {
            return new wxFileDialog(owner, "Choose", wxString(), wxString(), "Any files (*.*)|*.*",
                                    wxFD_OPEN | wxFD_FILE_MUST_EXIST);
        },
        ended);
    EXPECT_TRUE(ended) << "the chooser's loop never ran";
    for (const std::string& complaint : complaints)
        ADD_FAILURE() << complaint;
}

namespace {

struct ScopeCase
{
    const char* name;
    std::function<wxDialog*(wxWindow*)> make;
};

class ScopeOfACommand : public ::testing::TestWithParam<ScopeCase>
{
};

} // namespace

// A user's command given for an ECU (its GivenForUnit scope open) that shows a modal dialog or the toolkit's
// file chooser: what the dialog's loop delivers meanwhile (the link's reads, another window's edits) was
// given by nobody in the command and carries no unit; once the dialog is answered the command's own requests
// carry its unit again.
TEST_P(ScopeOfACommand, HoldsNotInTheLoopOfItsDialogAndAgainOnceItIsAnswered)
{
    ModalQueue::Install();
    auto* frame = new wxFrame(nullptr, wxID_ANY, "owner", wxDefaultPosition, wxSize(400, 300));
    frame->Show();
    ASSERT_TRUE(runEventLoopUntil([&] { return frame->IsShownOnScreen(); }, 20000));
    std::unique_ptr<wxDialog> dialog(GetParam().make(frame));
    wxDialog* shown = dialog.get();
    bool ran = false;
    const GivenForUnit* inTheDialog = nullptr;
    const GivenForUnit* afterwards = nullptr;
    const GivenForUnit* opened = nullptr;
    // The command runs as its menu pick is dispatched.
    frame->CallAfter([&] {
        const GivenForUnit given("v1.1_u482913", "Tools > Firmware > K7 reboot");
        opened = &given;
        auto within = [&](wxIdleEvent& event) {
            event.Skip();
            if (!shown->IsModal() || ran)
                return;
            ran = true;
            // Another part of the program makes its request as the dialog's loop delivers it.
            shown->CallAfter([&] {
                inTheDialog = GivenForUnit::current();
                shown->EndModal(wxID_CANCEL);
            });
        };
        wxTheApp->Bind(wxEVT_IDLE, within);
        shown->ShowModal();
        wxTheApp->Unbind(wxEVT_IDLE, within);
        afterwards = GivenForUnit::current();
    });
    EXPECT_TRUE(runEventLoopUntil([&] { return opened != nullptr; }, 30000)) << "the command never ran";
    EXPECT_TRUE(ran) << "the dialog's loop never ran";
    EXPECT_EQ(inTheDialog, nullptr) << "the command's scope holds in its dialog's loop";
    EXPECT_EQ(afterwards, opened) << "the command's scope does not hold once its dialog is answered";
    dialog.reset();
    runEventLoopFor(100);
    destroyNow(frame);
}

INSTANTIATE_TEST_SUITE_P(
    Dialogs, ScopeOfACommand,
    ::testing::Values(ScopeCase{"ItsQuestion",
                                [](wxWindow* owner) {
                                    return new wxDialog(owner, wxID_ANY, "Confirm", wxDefaultPosition,
                                                        wxSize(200, 100));
                                }},
                      ScopeCase{"TheToolkitsFileChooser",
                                [](wxWindow* owner) {
                                    return new wxFileDialog(owner, "Choose", wxString(), wxString(),
                                                            "Any files (*.*)|*.*",
                                                            wxFD_OPEN | wxFD_FILE_MUST_EXIST);
                                }}),
    [](const ::testing::TestParamInfo<ScopeCase>& info) { return std::string(info.param.name); });

namespace {

/// How the box of a case comes and what it is given as its owner.
enum class BoxKind
{
    Dialog,  ///< a dialog of the program's
    Toolkit, ///< the toolkit's own message box
};
enum class Given
{
    Nothing,      ///< no owner: the box is raised from the owner window
    Owner,        ///< the owner window, which is destroyed while the box is open
    GoesByItself, ///< a notice-like window that goes while the box is open
};

struct OwnerCase
{
    const char* name;
    BoxKind kind;
    Given given;
};

/// Answers the toolkit's message box as its No button does; false while it is not on screen.
bool answerToolkitBox(wxDialog& box)
{
    using Respond = void (*)(void*, int);
    using Visible = int (*)(void*);
    static const auto respond = reinterpret_cast<Respond>(::dlsym(RTLD_DEFAULT, "gtk_dialog_response"));
    static const auto visible = reinterpret_cast<Visible>(::dlsym(RTLD_DEFAULT, "gtk_widget_get_visible"));
    if (!respond || !visible || !box.GetHandle() || !visible(box.GetHandle()))
        return false;
    constexpr int No = -9; // GTK_RESPONSE_NO
    respond(box.GetHandle(), No);
    return true;
}

class BoxOwner : public ::testing::TestWithParam<OwnerCase>
{
};

} // namespace

// Every box is owned by a window that outlives it: a box given no owner is owned by the window it is raised
// from, one given a window that goes by itself (a notice, a tip) is not left with it, and an owner destroyed
// while its box is open lets go of the box, which is neither deleted inside its own loop nor left pointing at
// the gone window.
TEST_P(BoxOwner, IsAWindowThatOutlivesTheBox)
{
    const OwnerCase& c = GetParam();
    ModalQueue::Install();
    auto* main = new wxFrame(nullptr, wxID_ANY, "main", wxPoint(40, 40), wxSize(400, 300));
    main->Show();
    wxWeakRef<wxFrame> transient;
    if (c.given == Given::GoesByItself)
    {
        transient = new wxFrame(main, wxID_ANY, "notice", wxPoint(500, 400), wxSize(188, 68),
                                wxBORDER_SIMPLE | wxFRAME_TOOL_WINDOW | wxFRAME_NO_TASKBAR);
        transient->SetExtraStyle(transient->GetExtraStyle() | wxWS_EX_TRANSIENT);
        transient->Show();
    }
    ASSERT_TRUE(runEventLoopUntil(
        [&] { return main->IsShownOnScreen() && (!transient || transient->IsShownOnScreen()); }, 20000));
    wxWeakRef<wxFrame> owner(main);
    wxWindow* const given = c.given == Given::Owner          ? main
                            : c.given == Given::GoesByItself ? transient.get()
                                                             : nullptr;

    std::unique_ptr<wxDialog> made(c.kind == BoxKind::Toolkit ? static_cast<wxDialog*>(new wxMessageDialog(
                                                                    given, "Go on?", "Question", wxYES_NO))
                                                              : new wxDialog(given, wxID_ANY, "Question"));
    wxWeakRef<wxDialog> box(made.get());
    // Its own window, once the box is open, is the one that goes in the case.
    wxWindow* const goes = c.given == Given::GoesByItself ? static_cast<wxWindow*>(transient.get())
                           : c.given == Given::Owner      ? main
                                                          : nullptr;
    wxWeakRef<wxWindow> going(goes);
    wxWindow* ownerOnScreen = nullptr;
    bool sawOpen = false, ended = false, parentLetGo = false;
    int step = 0;
    wxTimer driver;
    driver.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        if (!box || ended)
            return;
        const bool onScreen =
            c.kind == BoxKind::Toolkit ? box->GetHandle() != nullptr : box->IsShownOnScreen();
        if (!onScreen)
            return;
        if (step == 0)
        {
            sawOpen = true;
            ownerOnScreen = box->GetParent();
            if (goes)
                goes->Destroy();
            step = 1;
            return;
        }
        if (going)
            return;
        parentLetGo = c.given != Given::Owner || box->GetParent() == nullptr;
        if (c.kind == BoxKind::Toolkit ? answerToolkitBox(*box) : (box->EndModal(wxID_CANCEL), true))
            ended = true;
    });
    driver.Start(20);
    {
        const ModalQueue::RaisedBy from(main);
        made->ShowModal();
    }
    driver.Stop();
    EXPECT_TRUE(box) << "the box was deleted inside its own loop";
    if (!box)
        made.release();
    made.reset();
    EXPECT_TRUE(sawOpen && ended) << "the box never came up or was never answered";
    EXPECT_FALSE(going) << "the window that goes did not go";
    if (c.given == Given::Owner)
    {
        EXPECT_EQ(ownerOnScreen, main);
        EXPECT_TRUE(parentLetGo) << "the box still points at its gone owner";
    }
    else
        EXPECT_EQ(ownerOnScreen, main) << "not owned by the window it was raised from";
    if (owner)
        destroyNow(owner.get());
}

INSTANTIATE_TEST_SUITE_P(
    Boxes, BoxOwner,
    ::testing::Values(OwnerCase{"DialogGivenNoOwner", BoxKind::Dialog, Given::Nothing},
                      OwnerCase{"DialogOfAWindowThatGoesByItself", BoxKind::Dialog, Given::GoesByItself},
                      OwnerCase{"DialogWhoseOwnerIsDestroyed", BoxKind::Dialog, Given::Owner},
                      OwnerCase{"ToolkitBoxWhoseOwnerIsDestroyed", BoxKind::Toolkit, Given::Owner}),
    [](const ::testing::TestParamInfo<OwnerCase>& info) { return std::string(info.param.name); });
