// A group shown as a real dashboard page of the main window by the real store: items at the display
// ratio, a layout change stored at the reference size, the layout back after hide and show, the tab's
// close hiding the group.
#include "tests/groups/GroupsTestSupport.h"
#include "tests/support/DisplayInputLock.h"
#include "tests/support/EventLoop.h"
#include "tests/widgets/RealtimeTestSupport.h"
#include "widgets/groups/GaugeCarrierAuiMDIChildFrame.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/uiaction.h>
#include <wx/weakref.h>

namespace {

// Each test starts with the group "Dash" and its two gauges in a groups file, a shown main frame,
// and a real store opened on that file. The store gets its window maker, parent frame and Quor
// context before a test's first showGroup(). Tests then reach the windows through page() and the
// stored rows through row().
struct PageStoreFixture : groupstest::StoreFixture, ::testing::Test
{
    PageStoreFixture()
    {
        QDPreferences::SetValue("/gauges/gauge_groups_float_behav", 1L);
        makeGroupsFile();
        groupId = addGroup("Dash");
        // The smallest x and y of the two gauges, (8, 16), form the group's corner. The second
        // gauge lies 108 - 8 = 100 right and 56 - 16 = 40 below it, which the 1.25 ratio turns
        // into (125, 50) on the page.
        first = addGauge(groupId, "QuorGauge", "rpm", 8, 16, 80, 40);
        second = addGauge(groupId, "Digital", "map", 108, 56, 80, 40);
        mdi = new wxAuiMDIParentFrame(nullptr, wxID_ANY, "main", wxPoint(0, 0), wxSize(1000, 800));
        mdi->Show();
        groupstest::TestStore& s = open();
        s.SetCarrierMaker(&windows);
        s.m_mdiParent = mdi;
        s.SetQuorContext(&world.context());
        // This name otherwise refers to world.groups in the context. The gauges' scripts have to
        // find the store under test there, so the destructor puts world.groups back.
        world.context().setObject("GaugeGroupManager", &s);
    }
    ~PageStoreFixture() override
    {
        // The groups are hidden while the frame and the context still exist, and the idle pass
        // deletes windows waiting for deletion. Only then are the context object and the frame
        // taken away. Destroy() on a frame is deferred too, hence the second idle pass before the
        // members go.
        store->hideAllGroup();
        wxTheApp->ProcessIdle();
        world.context().setObject("GaugeGroupManager", &world.groups);
        mdi->Destroy();
        wxTheApp->ProcessIdle();
    }
    GaugeCarrierAuiMDIChildFrame* page()
    {
        // The carrier is looked up on every call, so the result follows hiding and showing. It is
        // null when the group has no carrier or one of another type.
        return dynamic_cast<GaugeCarrierAuiMDIChildFrame*>(store->GetGroupCarrier("Dash"));
    }
    std::vector<wxRect> itemRects()
    {
        // The control hash has no useful order, so rectangles are gathered by row id and returned
        // as first, then second. A missing item comes back as an empty rectangle. The page must be
        // open.
        std::map<int, wxRect> byDbId;
        for (auto& entry : page()->GetIDControlHash())
            if (auto* item = dynamic_cast<QuorControlBase*>(entry.second))
                byDbId[item->m_gaugeProperties.m_id] = item->GetRect();
        return {byDbId[first], byDbId[second]};
    }

    widgetstest::RealtimeWorld world;
    GaugeCarrierWindowMaker windows;
    wxAuiMDIParentFrame* mdi;
    long groupId, first, second;
};

} // namespace

TEST_F(PageStoreFixture, ShowMoveHideAndShowAgain)
{
    ASSERT_EQ(1, store->showGroup("Dash", false));
    ASSERT_TRUE(page());
    EXPECT_EQ(mdi, page()->GetMDIParentFrame());
    EXPECT_EQ("Dash", mdi->GetNotebook()->GetPageText(0));
    // Relative to the group's corner (8, 16), at 1280 / 1024.
    EXPECT_EQ((std::vector<wxRect>{{0, 0, 100, 50}, {125, 50, 100, 50}}), itemRects());
    // The items end at 225 x 100: rounded up to whole units of 10 pixels, so the last ones can be reached.
    EXPECT_EQ(wxSize(230, 100), page()->GetVirtualScrollSize());

    // Move the second item by 20 pixels and store the layout with the page closed.
    for (auto& entry : page()->GetIDControlHash())
        if (dynamic_cast<QuorControlBase*>(entry.second)->m_gaugeProperties.m_id == second)
            entry.second->Move(145, 70);
    // The second argument asks for the layout to be stored; the row read below has to hold the
    // moved position.
    ASSERT_EQ(1, store->hideGroup("Dash", true));
    EXPECT_FALSE(store->GetGroupCarrier("Dash"));
    const auto moved = row(second);
    EXPECT_EQ(124, moved.x) << "145 / 1.25 + 8";
    EXPECT_EQ(72, moved.y) << "70 / 1.25 + 16";
    // The width makes the same round trip: 80 * 1.25 = 100 on the page, and 100 / 1.25 = 80 in the
    // row.
    EXPECT_EQ(80, moved.width);

    store->forgetLastShow();
    wxTheApp->ProcessIdle();
    ASSERT_EQ(1, store->showGroup("Dash", false));
    // The first item did not move, so the corner is still (8, 16) and the second returns to (124 -
    // 8) * 1.25 = 145 and (72 - 16) * 1.25 = 70. One pixel is allowed for rounding.
    const std::vector<wxRect> again = itemRects();
    EXPECT_EQ(wxRect(0, 0, 100, 50), again[0]);
    EXPECT_NEAR(145, again[1].x, 1);
    EXPECT_NEAR(70, again[1].y, 1);

    // Closing the tab hides the group through the manager and the page goes.
    wxWeakRef<wxWindow> shown = page();
    page()->Close();
    // The store lets go of the carrier at once, but the window is deleted later. The weak
    // reference turns null on deletion, and the loop runs idle processing to bring that about.
    EXPECT_FALSE(store->GetGroupCarrier("Dash"));
    EXPECT_TRUE(runEventLoopUntil(
        [&] {
            wxTheApp->ProcessIdle();
            return !shown;
        },
        20000));
}

namespace {
// Hands the key straight to the target's event handler, so neither keyboard focus nor the system
// pointer matters. The result tells whether a handler took the event.
bool sendKey(wxWindow* target, int code, bool ctrl, bool shift)
{
    wxKeyEvent event(wxEVT_KEY_DOWN);
    event.m_keyCode = code;
    event.m_controlDown = ctrl;
    event.m_shiftDown = shift;
    event.SetEventObject(target);
    return target->GetEventHandler()->ProcessEvent(event);
}
} // namespace

TEST_F(PageStoreFixture, SelectCopyPasteIntoAnotherGroupAndDeleteWithoutAsking)
{
    // This group starts without gauges, so the two items and two rows counted after the paste can
    // only be the pasted ones.
    const long otherId = addGroup("Other");
    ASSERT_EQ(1, store->showGroup("Dash", false));
    GaugeCarrierAuiMDIChildFrame* dash = page();
    store->forgetLastShow();
    ASSERT_EQ(1, store->showGroup("Other", false));
    auto* other = dynamic_cast<GaugeCarrierAuiMDIChildFrame*>(store->GetGroupCarrier("Other"));
    ASSERT_TRUE(dash && other);

    // View mode: Ctrl+A selects nothing.
    sendKey(dash->GetCanvas(), 'A', true, false);
    EXPECT_FALSE(dash->HasSelectedItem());
    store->SetEditMode(true);
    // One call on the store has to switch both open pages.
    ASSERT_TRUE(dash->IsEditing() && other->IsEditing());
    sendKey(dash->GetCanvas(), 'A', true, false);
    EXPECT_TRUE(dash->HasSelectedItem());
    EXPECT_FALSE(other->HasSelectedItem()) << "another group's items stay unselected";

    sendKey(dash->GetCanvas(), 'C', true, false);
    EXPECT_TRUE(other->IsValidPaste());
    sendKey(other->GetCanvas(), 'V', true, false);
    // The paste must show up twice: as controls on the page and, below, as rows stored under the
    // other group's id.
    EXPECT_EQ(2u, other->GetIDControlHash().size());
    wxVariantHashArrayHash rows;
    ASSERT_TRUE(store->GetGroupDataByField(rows, "group_id", otherId));
    EXPECT_EQ(2u, rows["Other"].size());

    // Shift+Delete removes the selected rows at once.
    sendKey(dash->GetCanvas(), WXK_DELETE, false, true);
    EXPECT_FALSE(row(first).found);
    EXPECT_FALSE(row(second).found);
    EXPECT_FALSE(dash->HasSelectedItem());
    store->SetEditMode(false);
}

TEST_F(PageStoreFixture, PointerRubberBandSelectsTheItemsItTouches)
{
    // The simulator moves the real pointer, so the lock is held for the whole test.
    DisplayInputLock turn;
    ASSERT_EQ(1, store->showGroup("Dash", false));
    GaugeCarrierAuiMDIChildFrame* dash = page();
    store->SetEditMode(true);
    mdi->Raise();
    wxScrolled<wxPanel>* canvas = dash->GetCanvas();
    // The canvas fills the tab.
    ASSERT_TRUE(runEventLoopUntil(
        [&] { return canvas->IsShownOnScreen() && canvas->GetSize() == dash->GetClientSize(); }, 20000));
    EXPECT_GT(canvas->GetSize().x, 300);
    // The second item covers x 125 to 224 and y 50 to 99, so the band crosses it. The first ends
    // at x 99, left of the band's edge at 110, although their y ranges overlap.
    QuorControlBase* touched = nullptr;
    QuorControlBase* outside = nullptr;
    for (auto& entry : dash->GetIDControlHash())
    {
        auto* item = dynamic_cast<QuorControlBase*>(entry.second);
        (item->m_gaugeProperties.m_id == second ? touched : outside) = item;
    }
    ASSERT_TRUE(touched && outside);

    // From the background at (200, 150) up and left to (110, 40): x 110 to 199, y 40 to 149.
    wxUIActionSimulator sim;
    // The whole drag is repeated until the item is selected or 20 seconds pass. Each round waits
    // for the press to register before moving, and releases the button even when that wait runs
    // out, so the next round starts with it up.
    ASSERT_TRUE(runEventLoopUntil(
        [&] {
            sim.MouseMove(canvas->ClientToScreen(wxPoint(200, 150)));
            sim.MouseDown();
            runEventLoopUntil([&] { return dash->m_selectionStart != wxDefaultPosition; }, 500);
            sim.MouseMove(canvas->ClientToScreen(wxPoint(110, 40)));
            runEventLoopFor(50);
            sim.MouseUp();
            return runEventLoopUntil([&] { return touched->IsSelected(); }, 1000);
        },
        20000));
    EXPECT_FALSE(outside->IsSelected());
    // The default position means that no drag is under way; the release must restore it.
    EXPECT_EQ(wxDefaultPosition, dash->m_selectionStart);
    store->SetEditMode(false);
    EXPECT_FALSE(touched->IsSelected()) << "leaving edit mode deselects";
}
