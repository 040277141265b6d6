// The modal dialogs the queue counts are raised and given the keys as they come up; the toolkit's own file
// chooser holds no widget of the framework's, and asked to focus it the framework handed the toolkit none.
// A menu entry of another window picked while a dialog is open is refused, and keeps the mark the program
// holds once the dialog's loop has ended.
#include "common/ui/ModalQueue.h"
#include "tests/support/EventLoop.h"
#include "tests/support/GtkLogTrap.h"

#include <gtest/gtest.h>

#include <wx/dialog.h>
#include <wx/filedlg.h>
#include <wx/frame.h>
#include <wx/menu.h>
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
