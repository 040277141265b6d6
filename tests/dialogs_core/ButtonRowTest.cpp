/*
 * Checks the button row that hosts put under their dialogs: which buttons a mask gives, when they
 * are enabled or marked, what a press does and where the buttons lie. Real StaticControlPanel
 * windows are built on a test host, and the manager's link flags and queues are set by hand. State
 * reaches the row through the manager's refresh, so the tests change the manager, send the
 * refresh, let the rig settle and only then look at the buttons. Presses go the other way, from a
 * click event through the row to a client that records the call.
 */
#include "dialogs/core/DialogLook.h"
#include "tests/dialogs_core/ViewerRig.h"

#include <wx/button.h>
#include <wx/sizer.h>

#include <gtest/gtest.h>

using namespace dlgtest;

TEST(DialogButtons, EachHostsMaskBuildsItsRow)
{
    struct Case
    {
        // The labels are joined in child order with a bar after each, so one comparison covers
        // which buttons exist, their texts and their order.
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
        // The carrier row has no > button, so findButton gives null there; the null test must come
        // first.
        EXPECT_TRUE(next == nullptr || !next->IsEnabled()) << c.mask;
        // The row holds a pointer to client, which lives on this iteration's stack, so the row
        // goes first.
        row->Destroy();
    }
}

namespace {

/// Presses a button of the row as a click does.
void press(StaticControlPanel* row, int bit)
{
    // A failed ASSERT leaves only this function, not the test that called it.
    wxButton* button = row->findButton(bit);
    ASSERT_NE(button, nullptr) << bit;
    wxCommandEvent click(wxEVT_BUTTON, button->GetId());
    click.SetEventObject(button);
    // ProcessEvent runs the handlers before it returns, so the caller can check the effect
    // straight away.
    button->GetEventHandler()->ProcessEvent(click);
}

bool isBold(wxButton* button)
{
    return button->GetFont().GetWeight() == wxFONTWEIGHT_BOLD;
}

/// A dialog that keeps what the row asked of it.
class RecordingClient : public StaticViewersController
{
public:
    explicit RecordingClient(wxWindow* host) : StaticViewersController(host, "fuel") {}
    void importFromFile(const wxString& path) override { imported.push_back(path); }
    void refreshData() override { ++refreshes; }
    std::vector<wxString> imported;
    int refreshes = 0;
};

} // namespace

TEST(DialogButtons, SendAndBurnWorkOnlyOnlineAndTurnRedAndBoldWhileEditsWait)
{
    struct Case
    {
        const char* name;
        // The cases run in order on one row, so a case after a marked one also proves that the
        // mark is taken off again.
        bool connected, online, unsent, unburnt;
        // One flag covers Send and Burn, which are enabled together. An unsent edit marks Burn
        // too, even with an empty burning queue, while edits that wait offline mark nothing.
        bool enabled, sendMarked, burnMarked;
    } cases[] = {
        {"offline with edits", false, false, true, true, false, false, false},
        {"connected, not yet online", true, false, true, false, false, false, false},
        {"online, nothing waits", true, true, false, false, true, false, false},
        {"online, an edit not sent", true, true, true, false, true, true, true},
        {"online, sent but not burnt", true, true, false, true, true, false, true},
        {"online again, nothing waits", true, true, false, false, true, false, false},
        {"cable out with an unsent edit", false, false, true, false, false, false, false},
    };
    ViewerRig rig;
    RecordingClient client(rig.host);
    auto* row = new StaticControlPanel(rig.host, &client, &rig.mgr, DialogLook::DIALOG_BUTTONS);
    wxButton* send = row->findButton(StaticControlPanel::SEND);
    wxButton* burn = row->findButton(StaticControlPanel::BURN);
    ASSERT_TRUE(send && burn);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        rig.mgr.m_connected = c.connected;
        rig.mgr.m_online = c.online;
        // The manager is shared by the cases, so entries left from the previous one would mark the
        // buttons again.
        rig.mgr.m_writingQueue.clear();
        rig.mgr.m_burningQueue.clear();
        if (c.unsent)
            rig.mgr.m_writingQueue["fuel"].insert(0);
        // The entry is under another name than the client's "fuel", so Burn's mark cannot depend
        // on the edit being the client's own.
        if (c.unburnt)
            rig.mgr.m_burningQueue["boost"].insert(0);
        // The row hears of it as every viewer does: through the manager's refresh.
        rig.mgr.updateRegisteredViewers();
        rig.settle();
        EXPECT_EQ(send->IsEnabled(), c.enabled);
        EXPECT_EQ(burn->IsEnabled(), c.enabled);
        EXPECT_TRUE(row->findButton(StaticControlPanel::REFRESH)->IsEnabled());
        EXPECT_EQ(row->isButtonHighlighted(StaticControlPanel::SEND), c.sendMarked);
        EXPECT_EQ(row->isButtonHighlighted(StaticControlPanel::BURN), c.burnMarked);
        // Comparing with the flag tests both directions: an unmarked button must not be red
        // either.
        EXPECT_EQ(send->GetBackgroundColour() == *wxRED, c.sendMarked);
        EXPECT_EQ(isBold(send), c.sendMarked);
        EXPECT_EQ(burn->GetBackgroundColour() == *wxRED, c.burnMarked);
        EXPECT_EQ(isBold(burn), c.burnMarked);
    }
    // Buttons the row does not have are left alone.
    row->setButtonHighlighted(StaticControlPanel::REMAP, true);
    row->enableButton(StaticControlPanel::REMAP, true);
    // Marking a missing button is not remembered, so the query still answers false.
    EXPECT_FALSE(row->isButtonHighlighted(StaticControlPanel::REMAP));
    row->Destroy();
}

TEST(DialogButtons, ImportHandsTheChosenFileToTheDialogAndRefreshWaitsForTheData)
{
    ViewerRig rig;
    RecordingClient client(rig.host);
    auto* row = new StaticControlPanel(rig.host, &client, &rig.mgr, DialogLook::DIALOG_BUTTONS);
    std::vector<wxString> answers = {"/cfg/track.quorcfg", ""};
    int asked = 0;
    auto previous = StaticControlPanel::s_chooseImportFile;
    // The chooser is static and this lambda refers to locals of the test, so it must be put back
    // before they go out of scope. A third press would index past the two answers.
    StaticControlPanel::s_chooseImportFile = [&](wxWindow* parent, wxString& path) {
        EXPECT_EQ(parent, row);
        path = answers[asked++];
        return !path.empty();
    };
    press(row, StaticControlPanel::IMPORT);
    EXPECT_EQ(client.imported, std::vector<wxString>{"/cfg/track.quorcfg"});
    // Cancelled: the dialog is not asked to import anything.
    press(row, StaticControlPanel::IMPORT);
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(client.imported.size(), 1u);
    StaticControlPanel::s_chooseImportFile = previous;

    // Refresh is pressed once until the manager has new data for its viewers.
    press(row, StaticControlPanel::REFRESH);
    EXPECT_EQ(client.refreshes, 1);
    EXPECT_FALSE(row->findButton(StaticControlPanel::REFRESH)->IsEnabled());
    rig.mgr.updateRegisteredViewers();
    rig.settle();
    EXPECT_TRUE(row->findButton(StaticControlPanel::REFRESH)->IsEnabled());
    row->Destroy();
}

TEST(DialogButtons, TheRowKeepsDataButtonsLeftNeighboursTogetherAndCloseAtTheRightEdge)
{
    ViewerRig rig;
    StaticViewersController client(rig.host, "fuel");
    auto* row = new StaticControlPanel(rig.host, &client, nullptr, DialogLook::MAPPER_BUTTONS);
    // Wider than it needs: the stretches take the room.
    row->SetSize(wxSize(row->GetBestSize().x + 300, row->GetBestSize().y));
    // Places the buttons now, without relying on a size event being handled first.
    row->Layout();
    const auto rect = [&](int bit) { return row->findButton(bit)->GetRect(); };
    using P = StaticControlPanel;
    // GetRight is the last pixel inside the button: one at 0 and 60 wide ends at 59, and its
    // neighbour starts at 60.
    EXPECT_EQ(rect(P::SEND).GetLeft(), rect(P::REFRESH).GetRight() + 1) << "no border between buttons";
    // The 300 spare pixels are shared by two stretches; equal shares give 150 each, well over the
    // 100 asked for.
    EXPECT_GT(rect(P::PREV).GetLeft(), rect(P::REMAP).GetRight() + 100) << "a stretch before <";
    EXPECT_EQ(rect(P::NEXT).GetLeft(), rect(P::PREV).GetRight() + 1);
    EXPECT_GT(rect(P::CLOSE).GetLeft(), rect(P::NEXT).GetRight() + 100) << "a stretch before Close";
    // With a client width of 700, Close ends at pixel 689, and 689 + 1 + 10 = 700.
    EXPECT_EQ(rect(P::CLOSE).GetRight() + 1 + 10, row->GetClientSize().x) << "a 10 px spacer ends the row";
    // Exact-fit buttons are as wide as their labels; Remap keeps the standard width.
    EXPECT_LT(rect(P::SEND).GetWidth(), wxButton::GetDefaultSize().x);
    EXPECT_GE(rect(P::REMAP).GetWidth(), wxButton::GetDefaultSize().x);
    EXPECT_TRUE(row->findButton(P::SEND)->HasFlag(wxBU_EXACTFIT));
    EXPECT_FALSE(row->findButton(P::REMAP)->HasFlag(wxBU_EXACTFIT));
    row->Destroy();

    // No buttons: only the spacer.
    auto* empty = new StaticControlPanel(rig.host, &client, nullptr, 0);
    // A count of one shows that the stretches are left out along with the buttons.
    EXPECT_EQ(empty->GetSizer()->GetItemCount(), 1u);
    EXPECT_EQ(empty->GetBestSize(), wxSize(10, 10));
    empty->Destroy();
}
