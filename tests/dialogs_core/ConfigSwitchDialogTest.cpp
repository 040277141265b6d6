/*
 * Checks that the upload dialog's answer and the picture in its header follow the selected radio
 * button, for targets 0 (A), 1 (B) and 2 (both). The set passed as active decides which buttons
 * can be used: with -1, 0 or 1 the single targets are open, with 2 they are disabled.
 */
#include "dialogs/core/ConfigSwitchAdvancedUploadDialog.h"

#include <wx/app.h>
#include <wx/radiobut.h>

#include <gtest/gtest.h>

namespace {
// SetValue sends no event, so the radio event is built here and processed at once; the header can
// be checked as soon as this returns.
void pick(ConfigSwitchAdvancedUploadDialog& dlg, int target)
{
    wxRadioButton* button = dlg.GetChoice(target);
    button->SetValue(true);
    wxCommandEvent event(wxEVT_RADIOBUTTON, button->GetId());
    event.SetEventObject(button);
    dlg.GetEventHandler()->ProcessEvent(event);
}
} // namespace

TEST(ConfigSwitchAdvancedUploadDialog, ChoicesIconsAndTheActiveSet)
{
    EXPECT_EQ(CFGSW_HeadPanel::GetTargetIconFile(0), "cfg_switch_a.png");
    EXPECT_EQ(CFGSW_HeadPanel::GetTargetIconFile(1), "cfg_switch_b.png");
    EXPECT_EQ(CFGSW_HeadPanel::GetTargetIconFile(2), "cfg_switch_both.png");
    EXPECT_EQ(CFGSW_HeadPanel::GetTargetIconFile(3), "");

    for (int active : {-1, 0, 1})
    {
        ConfigSwitchAdvancedUploadDialog dlg(nullptr, active, wxID_ANY, "Upload Advanced");
        // Both sets are preselected whichever one is active.
        EXPECT_EQ(dlg.GetChoosed(), 2);
        EXPECT_EQ(dlg.GetHeader()->GetTarget(), 2);
        EXPECT_EQ(dlg.GetChoice(2)->GetLabel(), "Upload to A and B (recommended) ");
        EXPECT_TRUE(dlg.GetChoice(0)->IsEnabled()) << active;
        EXPECT_TRUE(dlg.GetChoice(1)->IsEnabled()) << active;
        pick(dlg, 1);
        EXPECT_EQ(dlg.GetHeader()->GetTarget(), 1);
        EXPECT_EQ(dlg.GetChoosed(), 1);
        pick(dlg, 0);
        EXPECT_EQ(dlg.GetChoosed(), 0);
        EXPECT_EQ(dlg.GetHeader()->GetTarget(), 0);
    }

    ConfigSwitchAdvancedUploadDialog both(nullptr, 2, wxID_ANY, "Upload Advanced");
    EXPECT_FALSE(both.GetChoice(0)->IsEnabled());
    EXPECT_FALSE(both.GetChoice(1)->IsEnabled());
    EXPECT_EQ(both.GetChoosed(), 2);
    // Queued before ShowModal, which blocks: the call runs inside the modal loop and ends it.
    wxTheApp->CallAfter([&] { both.EndModal(wxID_CANCEL); });
    EXPECT_EQ(both.ShowModal(), wxID_CANCEL);
}
