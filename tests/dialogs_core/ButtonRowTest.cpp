#include "dialogs/core/DialogLook.h"
#include "tests/dialogs_core/ViewerRig.h"

#include <wx/button.h>

#include <gtest/gtest.h>

using namespace dlgtest;

TEST(DialogButtons, EachHostsMaskBuildsItsRow)
{
    struct Case
    {
        int mask;
        const char* labels;
    } cases[] = {
        {DialogLook::DIALOG_BUTTONS, "Refresh|Send|Burn|Import|<|>|Close|"},
        {DialogLook::PANEL_BUTTONS, "Refresh|Send|Burn|<|>|Close|"},
        {DialogLook::MAPPER_BUTTONS, "Refresh|Send|Burn|Remap|<|>|Close|"},
        {DialogLook::CARRIER_BUTTONS, "Send|Burn|Start Cal.|Stop Cal.|"},
    };
    ViewerRig rig;
    for (const Case& c : cases)
    {
        StaticViewersController client(rig.host, "fuel");
        auto* row = new StaticControlPanel(rig.host, &client, nullptr, c.mask);
        wxString labels;
        for (wxWindow* child : row->GetChildren())
            if (auto* b = dynamic_cast<wxButton*>(child))
                labels += b->GetLabel() + "|";
        EXPECT_EQ(labels, c.labels) << c.mask;
        // Without a dialog manager there is no neighbour to step to.
        wxButton* next = row->findButton(StaticControlPanel::NEXT);
        EXPECT_TRUE(next == nullptr || !next->IsEnabled()) << c.mask;
        row->Destroy();
    }
}
