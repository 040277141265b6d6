/*
 * Drives the combo box viewers as a user would, on a ViewerRig that supplies the symbols, the host
 * panel, the viewer manager and the edited values. Raw values go in through the manager and must
 * come out as items and a selection; choices and typed text must come out as edited values. Each
 * box is registered with the manager before a value or a choice reaches it, and results are read
 * after rig.settle().
 */
#include "common/EditorEvents.h"
#include "dialogs/core/STViewerComboBox.h"
#include "tests/dialogs_core/ViewerRig.h"

#include <gtest/gtest.h>

using namespace dlgtest;

namespace {
wxArrayString names(std::initializer_list<const char*> list)
{
    wxArrayString out;
    for (const char* n : list)
        out.Add(n);
    return out;
}
// Ends each item with a bar, so an empty list gives "" and the items A and B give "A|B|".
wxString items(const wxComboBox* box)
{
    wxString all;
    for (unsigned i = 0; i < box->GetCount(); ++i)
        all += box->GetString(i) + "|";
    return all;
}
void setRaw(ViewerRig& rig, const Symbol& s, double raw)
{
    rig.mgr.setModelData(s, 0, 0, raw);
    rig.mgr.updateRegisteredViewers();
    rig.settle();
}
} // namespace

TEST(STViewerComboBox, InvalidEntryOtherAndRepeats)
{
    ViewerRig rig;
    // Bits 0 to 1 give the raw values 0 to 3, one per name. INVALID (1) and Other (3) get no item
    // at first.
    rig.mode->setBit(0, 1, 0, names({"A", "INVALID", "B", "Other"}));
    auto* box = new STViewerComboBox(rig.host, *rig.mode, "", "");
    rig.mgr.RegisterViewer(box);
    EXPECT_EQ(items(box), "A|B|");

    // INVALID is listed only while it is the current value: raw 1 appends it, and choosing A takes
    // it out again.
    setRaw(rig, *rig.mode, 1);
    EXPECT_EQ(items(box), "A|B|INVALID|");
    EXPECT_EQ(box->GetStringSelection(), "INVALID");

    box->choose("A");
    rig.settle();
    EXPECT_EQ(items(box), "A|B|");
    EXPECT_EQ(rig.edit(*rig.mode), 0);
    EXPECT_EQ(rig.host->revalidations, 1);

    setRaw(rig, *rig.mode, 3); // "Other" has no item: the selection stays
    EXPECT_EQ(box->GetStringSelection(), "A");

    rig.mode->setBit(0, 1, 0, names({"a", "same", "b", "same"}));
    auto* twice = new STViewerComboBox(rig.host, *rig.mode, "", "");
    rig.mgr.RegisterViewer(twice);
    EXPECT_EQ(items(twice), "a|same|b|");
    // The name stands for raw 1 and raw 3 but is listed once; choosing it writes the lower value,
    // 1.
    twice->choose("same");
    rig.settle();
    EXPECT_EQ(rig.edit(*rig.mode), 1);
    EXPECT_EQ(twice->GetForegroundColour(), *wxRED); // the device still holds 0
}

TEST(STViewerComboBox, EveryChoicePostsOneMenuRefreshToTheMainWindow)
{
    ViewerRig rig;
    int refreshes = 0;
    rig.frame->Bind(RefreshUserMenuEvent, [&](wxCommandEvent&) { ++refreshes; });
    // Template, frame panel, main window: the refresh goes three levels up.
    auto* middle = new wxPanel(rig.frame);
    auto* deep = new HostPanel(middle);
    auto* box = new STViewerComboBox(deep, *rig.mode, "", "");
    auto* shallow = new STViewerComboBox(rig.host, *rig.mode, "", "");
    rig.mgr.RegisterViewer(box);
    rig.mgr.RegisterViewer(shallow);
    box->choose("2");
    shallow->choose("3");
    rig.settle();
    EXPECT_EQ(refreshes, 1);
    // Both boxes edit the same symbol, so the later choice, 3, is the one left.
    EXPECT_EQ(rig.edit(*rig.mode), 3);
}

TEST(STViewerComboBoxSpec, ListChoiceOrTypedNumber)
{
    ViewerRig rig;
    rig.mode->setBit(0, 1, 0, names({"off", "on"}));
    auto* box = new STViewerComboBoxSpec(rig.host, *rig.mode, *rig.fuel, "", "");
    rig.mgr.RegisterViewer(box);
    box->update();
    // Two names for a two-bit field: the values 2 and 3 are listed as plain numbers.
    EXPECT_EQ(items(box), "off|on|2|3|");
    EXPECT_EQ(box->GetValue(), "1.50");

    box->choose("on");
    rig.settle();
    EXPECT_EQ(rig.edit(*rig.mode), 1);
    EXPECT_TRUE(rig.queued("mode"));

    struct Case
    {
        const char* typed;
        double fuel;
    } cases[] = {{"2.25", 2.25}, {"abc", 2.25}, {"nan", 2.25}, {"9", 2.25}, {"0.5", 0.5}};
    // The rows share one rig, so their order matters: a refused entry must leave the 2.25 of the
    // first row, and 0.5 shows that a good number is still taken afterwards.
    for (const Case& c : cases)
    {
        box->update();
        const int before = rig.host->revalidations;
        // ChangeValue sends no text event, so the entry is taken over by leave() alone.
        box->ChangeValue(c.typed);
        box->leave();
        rig.settle();
        EXPECT_NEAR(rig.edit(*rig.fuel), c.fuel, 1e-9) << c.typed;
        // A refused entry revalidates the host once too.
        EXPECT_EQ(rig.host->revalidations, before + 1) << c.typed;
    }
}
