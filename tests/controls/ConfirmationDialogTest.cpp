// The confirmation dialog: its buttons end it with their ids, the check box is there only when asked
// for, and F1 opens the help topic while the dialog stays.
#include "controls/ConfirmationDialog.h"
#include "common/ui/HelpUtil.h"
#include "tests/support/EventLoop.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/timer.h>

#include <vector>

namespace {
// Runs the dialog modally and clicks the button of that id once it is shown.
int ClickWhenShown(ConfirmationDialog& dialog, int id)
{
    // ShowModal() blocks the test but runs an event loop of its own, and a timer still fires in
    // there.
    wxTimer timer;
    timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        // A tick that comes before the modal loop is up does nothing; the next one tries again 20
        // ms later.
        if (!dialog.IsModal())
            return;
        // Stopped before the click, so no later tick can press the button a second time while the
        // dialog closes.
        timer.Stop();
        wxWindow* button = dialog.FindWindow(id);
        ASSERT_TRUE(button);
        wxCommandEvent click(wxEVT_BUTTON, id);
        click.SetEventObject(button);
        button->GetEventHandler()->ProcessEvent(click);
    });
    timer.Start(20);
    return dialog.ShowModal();
}
} // namespace

TEST(ConfirmationDialog, ButtonsEndItWithTheirIdsAndTheCheckBoxIsThereWhenAskedFor)
{
    // In these rows the check box follows bit 2 of dialogFlags: 3 and 2 have it, 1 and 0 do not,
    // though a label is passed every time.
    const struct
    {
        int buttons, dialogFlags, click;
        bool checkBox;
    } cases[] = {
        {wxYES_NO, 3, wxID_YES, true},
        {wxYES_NO, 3, wxID_NO, true},
        {wxYES_NO | wxHELP, 1, wxID_HELP, false},
        {wxOK | wxCANCEL, 0, wxID_CANCEL, false},
        {wxOK, 2, wxID_OK, true},
    };
    EXPECT_EQ(int(wxID_YES), 5103);
    EXPECT_EQ(int(wxID_NO), 5104);
    EXPECT_EQ(int(wxID_HELP), 5009);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.click);
        ConfirmationDialog dialog(nullptr, "New data files are there. Download them?", "Update",
                                  wxDefaultPosition, wxDefaultSize, c.buttons, c.dialogFlags,
                                  "Do not ask again");
        EXPECT_EQ(ClickWhenShown(dialog, c.click), c.click);
        // Starts as true, so a false afterwards proves that the call wrote it, also in the rows
        // where it returns false.
        bool ticked = true;
        EXPECT_EQ(dialog.getCheckBoxState(ticked), c.checkBox);
        EXPECT_FALSE(ticked);
    }
}

TEST(ConfirmationDialog, F1OpensTheHelpTopicAndLeavesTheDialogOpen)
{
    std::vector<wxString> shown;
    // The hook refers to the local `shown`, so the earlier hook is kept here and put back before
    // the test ends.
    const HelpUtil::ShowHelpHook previous =
        HelpUtil::setShowHelpHook([&](const wxString& t) { shown.push_back(t); });
    ConfirmationDialog dialog(nullptr, "Download?", "Update", wxDefaultPosition, wxDefaultSize, wxYES_NO, 3,
                              "Never");
    wxKeyEvent f1(wxEVT_CHAR_HOOK);
    f1.m_keyCode = WXK_F1;
    dialog.GetEventHandler()->ProcessEvent(f1);
    EXPECT_TRUE(shown.empty()) << "no help page: nothing of its own";
    dialog.setHelpPage("auto_update.html");
    dialog.GetEventHandler()->ProcessEvent(f1);
    // The same key event was processed twice, and only the pass after setHelpPage() may add an
    // entry.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], "auto_update.html");
    HelpUtil::setShowHelpHook(previous);
}
