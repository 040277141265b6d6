/*
 * Checks the dialog that asks whether queued changes are written or dropped. The selected radio
 * button sets the choice and the header picture (0 write, 1 drop), and GetAnswer combines that
 * choice with the code the dialog was closed with. SetChanges fills in the names of the changed
 * tables and the preselection, so the second test calls it before it reads text, layout or answer.
 */
#include "dialogs/core/DifferentConfigDialog.h"
#include "canvas/bcStaticBitmap.h"
#include "tests/support/EventLoop.h"

#include <wx/app.h>
#include <wx/display.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>

#include <gtest/gtest.h>

namespace {
// Setting a radio button from code raises no event, so the dialog is handed one that carries the
// button's id and the button itself.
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
    // A target past the two choices has no picture: the name is empty.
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
    // Writing is still selected here, so CANCELLED can come only from the code that ShowModal
    // returns.
    EXPECT_EQ(dlg.GetAnswer(dlg.ShowModal()), DifferentConfigDialog::CANCELLED);
}

TEST(DifferentConfigDialog, NamesEveryTableAndPreselectsWritingOnlyForTheUsersOwnChanges)
{
    struct Case
    {
        const char* what;
        std::vector<const char*> user, other;
        // Passed to SetChanges and expected back in the answer, the label and the picture. It is
        // true only in the row where all the changes are the user's.
        bool writePreselected;
        // Headings and names the text must contain; the heading of an empty group is not listed.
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
        // More than the box names at a glance: every one is named (it named twelve and "... and 18 more").
        {"thirty of each", {"user_"}, {"other_"}, false, {"Changed by you", "without a change of yours"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        DifferentConfigDialog dlg(nullptr, wxID_ANY, "Config");
        wxArrayString user, other;
        // A name ending in "_" stands for thirty: user_01 to user_30.
        const auto add = [](wxArrayString& names, const char* name) {
            // Numbers are padded to two digits: "user_" gives user_01, user_02 and so on to
            // user_30.
            if (!wxString(name).EndsWith("_"))
                names.Add(name);
            else
                for (int i = 1; i <= 30; ++i)
                    names.Add(wxString::Format("%s%02d", name, i));
        };
        for (const char* name : c.user)
            add(user, name);
        for (const char* name : c.other)
            add(other, name);
        dlg.SetChanges(user, other, c.writePreselected);
        for (const char* part : c.named)
            EXPECT_TRUE(dlg.GetChangesText().Contains(part)) << dlg.GetChangesText();
        // A name counts only as a whole line, indented by four spaces and closed by a line break
        // or the end of the text. Finding it inside a longer name would not do.
        for (const wxArrayString* names : {&user, &other})
            for (const wxString& name : *names)
                EXPECT_TRUE(dlg.GetChangesText().Contains("    " + name + "\n") ||
                            dlg.GetChangesText().EndsWith("    " + name))
                    << name << " not named in:\n"
                    << dlg.GetChangesText();
        // Catches a list cut short with a count of the rest. No table name in the cases may
        // contain "more", or this would fail for the wrong reason.
        EXPECT_FALSE(dlg.GetChangesText().Contains("more")) << dlg.GetChangesText();
        // The box fits the screen, the names in it, the choices under them.
        const wxRect area = wxDisplay(0u).GetClientArea();
        // The rows with thirty names per group are the hard ones: the dialog must stay within the
        // screen's client area, however long the text gets.
        EXPECT_LE(dlg.GetSize().y, area.height);
        EXPECT_LE(dlg.GetSize().x, area.width);
        EXPECT_LE(dlg.GetChangesWindow()->GetRect().GetBottom(), dlg.GetWriteChoice()->GetRect().GetTop());
        // No button has been touched since SetChanges, so OK returns the preselected choice.
        EXPECT_EQ(dlg.GetAnswer(wxID_OK), c.writePreselected ? DifferentConfigDialog::WRITE_CHANGES
                                                             : DifferentConfigDialog::DROP_CHANGES);
        // The word goes with the preselection: when dropping is preselected, the write button must
        // lose it.
        EXPECT_EQ(dlg.GetWriteChoice()->GetLabel().Contains("recommended"), c.writePreselected);
        EXPECT_EQ(dlg.GetHeader()->GetTarget(), c.writePreselected ? 0 : 1);
        // The user's tables come before the others: the last of the first group must stand ahead
        // of the first of the second. Both lists need an entry, since Last() and [0] are not valid
        // on an empty array.
        if (!user.empty() && !other.empty())
            EXPECT_LT(dlg.GetChangesText().Find(user.Last()), dlg.GetChangesText().Find(other[0]));
    }
}
