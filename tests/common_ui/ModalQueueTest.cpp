// The modal dialogs the queue counts are raised and given the keys as they come up; the toolkit's own file
// chooser holds no widget of the framework's, and asked to focus it the framework handed the toolkit none.
#include "common/ui/ModalQueue.h"
#include "tests/support/EventLoop.h"
#include "tests/support/GtkLogTrap.h"

#include <gtest/gtest.h>

#include <wx/dialog.h>
#include <wx/filedlg.h>
#include <wx/frame.h>
#include <wx/weakref.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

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
    wxWeakRef<wxFrame> owner(frame);
    frame->Destroy();
    runEventLoopUntil([&] { return !owner; }, 10000);
    return quor_test::GtkComplaintsSince(before);
}

} // namespace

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
