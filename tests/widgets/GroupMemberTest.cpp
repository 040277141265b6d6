// Group membership: the copied record, the menu entries with their labels and order, and the routing of
// each entry's command from the carrier window to the group manager with the entry's record.
#include "widgets/GroupMember.h"
#include "tests/widgets/WidgetsTestSupport.h"
#include "widgets/GaugeType.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/menu.h>

namespace {
// A carrier frame, a record with id 12 in group "page 1", and a manager that notes each handler
// call. Menu entries are tested without opening a menu: their command event is sent to the frame,
// where GroupMember binds its handlers.
class GroupMemberTest : public ::testing::Test
{
protected:
    GroupMemberTest()
    {
        frame = new wxFrame(nullptr, wxID_ANY, "carrier");
        record.m_id = 12;
        record.m_groupName = "page 1";
        record.m_properties["windowStyle"] = 8L;
    }
    ~GroupMemberTest() override { frame->Destroy(); }

    /// Sends the menu command `id` up from the carrier as a popup menu's selection arrives there.
    const GroupMemberObject* select(int id)
    {
        wxCommandEvent event(wxEVT_COMMAND_MENU_SELECTED, id);
        event.SetEventObject(frame);
        const size_t before = manager.handled.size();
        frame->GetEventHandler()->ProcessEvent(event);
        // Exactly one handler call must result. An entry that is not bound, or one that reaches
        // the manager twice, both give null here.
        if (manager.handled.size() != before + 1)
            return nullptr;
        // Null also comes back when the call carried no data or data of another class, so this
        // helper cannot serve the save entry, whose data is null.
        return dynamic_cast<const GroupMemberObject*>(manager.handled.back().userData);
    }

    wxFrame* frame;
    GaugeProperties record;
    widgetstest::RecordingGroupManager manager;
};
} // namespace

TEST_F(GroupMemberTest, CopiesTheWholeRecordAndKeepsTheHotKey)
{
    GroupMember member(frame, record, &manager, 77);
    EXPECT_EQ(member.m_gaugeProperties.m_id, 12);
    EXPECT_EQ(member.m_gaugeProperties.m_groupName, "page 1");
    EXPECT_EQ(member.m_gaugeProperties.GetLongProperty("windowStyle"), 8);
    // Changing the original afterwards shows that the property map was copied as well and not just
    // the plain fields.
    record.m_properties["windowStyle"] = 9L;
    EXPECT_EQ(member.m_gaugeProperties.GetLongProperty("windowStyle"), 8) << "a copy, not shared";
    member.m_hotKey = "F3";
    GaugeProperties other;
    other.m_id = 5;
    // Initialising again replaces the record and the window id, but the hot key is not part of
    // what it resets.
    member.initGroupMember(frame, other, &manager, 78);
    EXPECT_EQ(member.m_hotKey, "F3");
    EXPECT_EQ(member.m_memberWinId, 78);
    EXPECT_EQ(member.m_gaugeProperties.m_id, 5);
    // Neither record sets a symbol, so this is the default one.
    EXPECT_EQ(member.m_gaugeProperties.m_symbolName, "rpm");
}

TEST_F(GroupMemberTest, AddSubMenuListsTheKindsInOrderAndRoutesTheirNames)
{
    GroupMember member(frame, record, &manager, 77);
    // The menu is not attached to anything, so the test owns it and has to free it.
    std::unique_ptr<wxMenu> menu(member.createAddSubMenu());
    // Each pair is the label shown and the type name sent. They differ in places: "Graph (GL)"
    // sends "GraphHWA" and "Table" sends "table". The order is that of the menu.
    const std::vector<std::pair<wxString, wxString>> expected = {{"QuorGauge", "QuorGauge"},
                                                                 {"Digital", "Digital"},
                                                                 {"Text", "Text"},
                                                                 {"Flag", "Flag"},
                                                                 {"Graph", "Graph"},
                                                                 {"Graph (GL)", "GraphHWA"},
                                                                 {"ArcBar", "ArcBar"},
                                                                 {"ColumnsGauge", "ColumnsGauge"},
                                                                 {"Differ", "Differ"},
                                                                 {"Multi Graph", "MultiGraph"},
                                                                 {"Table", "table"},
                                                                 {"Table 3D", "table3d"},
                                                                 {"SuperTable", "SuperTable"},
                                                                 {"SuperTable3D", "SuperTable3D"},
                                                                 {"Expression Grid", "ExpressionGrid"},
                                                                 {"Compass", "Compass"},
                                                                 {"GPS route", "GPS route"},
                                                                 {"Custom expression", "CustomValue"},
                                                                 {"Curve", "Curve"}};
    // The count is asserted first because the loop fetches items by position and would get a null
    // item past the end.
    ASSERT_EQ(menu->GetMenuItemCount(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        const wxMenuItem* item = menu->FindItemByPosition(i);
        EXPECT_EQ(item->GetItemLabelText(), expected[i].first);
        // The name sent has to be one GaugeType knows, since an unknown name maps to -1.
        EXPECT_GE(GaugeType::fromString(expected[i].second), 0) << expected[i].second;
        const GroupMemberObject* data = select(item->GetId());
        ASSERT_NE(data, nullptr) << i;
        EXPECT_EQ(manager.handled.back().handler, "add");
        EXPECT_EQ(data->m_name, expected[i].second);
        EXPECT_EQ(data->m_groupName, "page 1");
        // Each entry carries the id and window of the gauge whose menu was opened, along with the
        // name of the kind to add.
        EXPECT_EQ(data->m_gaugeId, 12);
        EXPECT_EQ(data->m_windowId, 77);
        EXPECT_EQ(data->m_window, frame);
        EXPECT_EQ(data->m_position, nullptr);
    }
}

TEST_F(GroupMemberTest, SingleEntriesCarryTheirRecords)
{
    GroupMember member(frame, record, &manager, 77);
    wxMenu menu;
    // The items are created but not appended to a menu, so no menu deletes them and the test holds
    // them itself.
    std::unique_ptr<wxMenuItem> focus(member.createFocusMenu());
    std::unique_ptr<wxMenuItem> add(member.createAddMenu());
    std::unique_ptr<wxMenuItem> remove(member.createRemoveMenu(&menu));
    std::unique_ptr<wxMenuItem> save(member.createSaveMenu(&menu));

    EXPECT_EQ(focus->GetItemLabelText(), "Set focus after show group");
    EXPECT_TRUE(focus->IsCheckable());
    EXPECT_EQ(add->GetItemLabelText(), "add");
    EXPECT_EQ(remove->GetItemLabelText(), "remove (id=12)");
    // The item knows its parent menu although it has not been appended to it.
    EXPECT_EQ(remove->GetMenu(), &menu);
    EXPECT_EQ(save->GetItemLabelText(), "save gauges layout");

    struct Case
    {
        wxMenuItem* item;
        const char* handler;
        int gaugeId;
        int windowId;
    };
    // The single "add" entry refers to no existing gauge, so its ids are -1 and -1, unlike the
    // submenu entries, which carry 12 and 77. The group name is filled in for all three, and the
    // type name stays empty.
    const Case cases[] = {
        {focus.get(), "focus", 12, 77}, {add.get(), "add", -1, -1}, {remove.get(), "remove", 12, 77}};
    for (const Case& c : cases)
    {
        const GroupMemberObject* data = select(c.item->GetId());
        ASSERT_NE(data, nullptr) << c.handler;
        EXPECT_EQ(manager.handled.back().handler, c.handler);
        EXPECT_EQ(data->m_gaugeId, c.gaugeId);
        EXPECT_EQ(data->m_windowId, c.windowId);
        EXPECT_EQ(data->m_name, "");
        EXPECT_EQ(data->m_groupName, "page 1");
    }
    // The save entry is sent by hand because it carries no record: select() would return null even
    // when the handler ran.
    wxCommandEvent event(wxEVT_COMMAND_MENU_SELECTED, save->GetId());
    frame->GetEventHandler()->ProcessEvent(event);
    ASSERT_EQ(manager.handled.back().handler, "save");
    EXPECT_EQ(manager.handled.back().userData, nullptr);
}

TEST_F(GroupMemberTest, MenusBuiltTwiceBothReachTheManager)
{
    GroupMember member(frame, record, &manager, 77);
    wxMenu menu;
    std::unique_ptr<wxMenuItem> first(member.createRemoveMenu(&menu));
    std::unique_ptr<wxMenuItem> second(member.createRemoveMenu(&menu));
    // Every item takes a fresh id, even for the same entry on the same menu. That keeps the two
    // bindings on the frame apart, so each command reaches the manager exactly once and the
    // earlier item goes on working.
    EXPECT_NE(first->GetId(), second->GetId());
    EXPECT_NE(select(first->GetId()), nullptr);
    EXPECT_NE(select(second->GetId()), nullptr);
}

TEST_F(GroupMemberTest, AnUninitialisedItemShowsIdMinusOneAndBindsNothing)
{
    // With no carrier window and no manager there is nothing to bind to, yet building the menus
    // must still succeed.
    GroupMember member(nullptr, DefaultGaugeProperties, nullptr, -1);
    wxMenu menu;
    std::unique_ptr<wxMenuItem> remove(member.createRemoveMenu(&menu));
    // The label takes its number from the record, and the default record has id -1.
    EXPECT_EQ(remove->GetItemLabelText(), "remove (id=-1)");
    std::unique_ptr<wxMenu> add(member.createAddSubMenu());
    // The same 19 kinds as in the ordered list above; the submenu is complete even without a
    // carrier.
    EXPECT_EQ(add->GetMenuItemCount(), 19u);
}
