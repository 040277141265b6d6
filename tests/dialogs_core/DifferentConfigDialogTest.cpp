#include "dialogs/core/DifferentConfigDialog.h"
#include "canvas/bcStaticBitmap.h"
#include "tests/support/EventLoop.h"

#include <wx/app.h>
#include <wx/radiobut.h>

#include <gtest/gtest.h>

namespace {
void choose(DifferentConfigDialog& dlg, wxRadioButton* button)
{
    button->SetValue(true);
    wxCommandEvent event(wxEVT_RADIOBUTTON, button->GetId());
    event.SetEventObject(button);
    dlg.GetEventHandler()->ProcessEvent(event);
}
} // namespace

TEST(DifferentConfigDialog, ChoicePictureAndCancelAsItsOwnAnswer)
{
    EXPECT_EQ(DcHeadPanel::GetTargetIconFile(0), "laptop2ecu-a.png");
    EXPECT_EQ(DcHeadPanel::GetTargetIconFile(1), "laptop2ecu-b.png");
    EXPECT_EQ(DcHeadPanel::GetTargetIconFile(2), "");

    DifferentConfigDialog dlg(nullptr, wxID_ANY, "Config");
    EXPECT_EQ(dlg.GetChoosed(), 0);
    EXPECT_EQ(dlg.GetHeader()->GetTarget(), 0);
    EXPECT_EQ(dlg.GetWriteChoice()->GetLabel(), "Write changes to ECU(recommended) ");

    choose(dlg, dlg.GetDropChoice());
    EXPECT_EQ(dlg.GetChoosed(), 1);
    EXPECT_EQ(dlg.GetHeader()->GetTarget(), 1);
    EXPECT_EQ(dlg.GetAnswer(wxID_OK), DifferentConfigDialog::DROP_CHANGES);
    // Cancel never means "drop": it keeps the edits queued whatever is selected.
    EXPECT_EQ(dlg.GetAnswer(wxID_CANCEL), DifferentConfigDialog::CANCELLED);

    choose(dlg, dlg.GetWriteChoice());
    EXPECT_EQ(dlg.GetHeader()->GetTarget(), 0);
    EXPECT_EQ(dlg.GetAnswer(wxID_OK), DifferentConfigDialog::WRITE_CHANGES);

    // Shown modally and ended with Cancel from the event loop, as the user would.
    wxTheApp->CallAfter([&] { dlg.EndModal(wxID_CANCEL); });
    EXPECT_EQ(dlg.GetAnswer(dlg.ShowModal()), DifferentConfigDialog::CANCELLED);
}

TEST(DifferentConfigDialog, NamesTheTablesAndPreselectsWritingOnlyForTheUsersOwnChanges)
{
    struct Case
    {
        const char* what;
        std::vector<const char*> user, other;
        bool writePreselected;
        std::vector<const char*> named;
    };
    const Case cases[] = {
        {"only the user's", {"veTable"}, {}, true, {"Changed by you", "veTable"}},
        {"only others",
         {},
         {"sparkTable", "lambdaTable"},
         false,
         {"without a change of yours", "sparkTable"}},
        {"both", {"veTable"}, {"sparkTable"}, false, {"Changed by you", "veTable", "sparkTable"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        DifferentConfigDialog dlg(nullptr, wxID_ANY, "Config");
        wxArrayString user, other;
        for (const char* name : c.user)
            user.Add(name);
        for (const char* name : c.other)
            other.Add(name);
        dlg.SetChanges(user, other, c.writePreselected);
        for (const char* part : c.named)
            EXPECT_TRUE(dlg.GetChangesText().Contains(part)) << dlg.GetChangesText();
        EXPECT_EQ(dlg.GetAnswer(wxID_OK), c.writePreselected ? DifferentConfigDialog::WRITE_CHANGES
                                                             : DifferentConfigDialog::DROP_CHANGES);
        EXPECT_EQ(dlg.GetWriteChoice()->GetLabel().Contains("recommended"), c.writePreselected);
        EXPECT_EQ(dlg.GetHeader()->GetTarget(), c.writePreselected ? 0 : 1);
        if (!c.user.empty() && !c.other.empty())
            EXPECT_LT(dlg.GetChangesText().Find("veTable"), dlg.GetChangesText().Find("sparkTable"));
    }
}
