// The gauge-group toolbar tools over the real group store with recording carriers: the edit-mode tool
// follows and inverts the one edit mode; a group's tool shows and hides its group and stays pressed
// exactly while the group is shown, by the store's notices.
#include "app/GroupToolBarTools.h"
#include "tests/groups/GroupsTestSupport.h"
#include "tests/support/EventLoop.h"

#include <gtest/gtest.h>

namespace {

/// Hands the store's shown and hidden notices to the tools, as the layout handler does.
class ToolSender : public SendObjectBase
{
public:
    bool SendObject(int need, wxObject* object, const wxString& text) override
    {
        bool taken = false;
        for (QuorToolBarToolBase* tool : tools)
            for (int asked : tool->m_needs)
                if (asked == need)
                    taken = tool->SendObject(need, object, text) || taken;
        return taken;
    }
    std::vector<QuorToolBarToolBase*> tools;
};

struct GroupToolsFixture : groupstest::StoreFixture, ::testing::Test
{
    GroupToolsFixture()
    {
        makeGroupsFile();
        dash = addGroup("Dash");
        addGauge(dash, "Digital", "rpm", 10, 10, 50, 50);
        other = addGroup("Other");
        addGauge(other, "Text", "map", 10, 10, 50, 50);
        QDPreferences::SetValue("/gauges/gauge_groups_float_behav", 1L);
        groupstest::TestStore& s = open();
        s.m_objectSender = &sender;
        RegisterGroupToolBarTools();
    }
    ~GroupToolsFixture() override
    {
        // The store outlives this fixture's sender and closes its groups when it goes.
        if (store)
            store->m_objectSender = nullptr;
    }
    std::unique_ptr<QuorToolBarToolBase> make(const wxString& type, const wxString& param)
    {
        ToolBarToolArgs args;
        args.param = param;
        args.gaugeGroup = ToolBarToolFactory::LeadingNumber(param);
        std::unique_ptr<QuorToolBarToolBase> tool(ToolBarToolFactory::Create(type, wxNewId(), args));
        if (tool)
        {
            tool->Init();
            sender.tools.push_back(tool.get());
        }
        return tool;
    }

    bool shown(const wxString& group)
    {
        GaugeCarrierBaseArray* carriers = store->GetGroupCarriers(group);
        return carriers && !carriers->IsEmpty();
    }

    ToolSender sender;
    long dash = 0, other = 0;
};

} // namespace

TEST_F(GroupToolsFixture, EditModeToolFollowsAndInvertsTheOneMode)
{
    auto made = make("EditMode", "");
    auto* tool = dynamic_cast<TbTbEditMode*>(made.get());
    ASSERT_TRUE(tool);
    EXPECT_EQ(std::vector<int>{TBN_GAUGE_GROUP_MANAGER}, tool->m_needs);
    EXPECT_FALSE(tool->SendObject(TBN_GAUGE_GROUP_16, store.get(), "Dash"));

    store->SetEditMode(true);
    EXPECT_TRUE(sender.SendObject(TBN_GAUGE_GROUP_MANAGER, store.get(), ""));
    EXPECT_TRUE(tool->IsPressed()) << "the button starts from the manager's mode";

    wxCommandEvent click(wxEVT_MENU, tool->m_winId);
    tool->OnTool(click);
    EXPECT_FALSE(store->IsEditMode());
    // The change notice is posted to the manager: the button follows once it is handled.
    EXPECT_TRUE(runEventLoopUntil([&] { return !tool->IsPressed(); }, 20000));
    store->SetEditMode(true);
    EXPECT_TRUE(runEventLoopUntil([&] { return tool->IsPressed(); }, 20000));
    store->SetEditMode(false);
    EXPECT_TRUE(runEventLoopUntil([&] { return !tool->IsPressed(); }, 20000));

    // A tool that is gone is no longer called by the manager.
    sender.tools.clear();
    made.reset();
    store->SetEditMode(true);
    runEventLoopFor(0);
    store->SetEditMode(false);
    runEventLoopFor(0);
}

TEST_F(GroupToolsFixture, GroupToolShowsHidesAndFollowsItsGroupOnly)
{
    auto madeDash = make("GaugeGroup", wxString::Format("%ld", dash));
    auto madeOther = make("GaugeGroup", wxString::Format("%ld;x", other));
    auto* dashTool = dynamic_cast<TbTbGaugeGroup*>(madeDash.get());
    auto* otherTool = dynamic_cast<TbTbGaugeGroup*>(madeOther.get());
    ASSERT_TRUE(dashTool && otherTool);
    EXPECT_EQ("", dashTool->GroupName()) << "no manager yet";
    sender.SendObject(TBN_GAUGE_GROUP_MANAGER, store.get(), "");
    EXPECT_EQ("Dash", dashTool->GroupName());
    EXPECT_EQ("Other", otherTool->GroupName());
    EXPECT_EQ("Dash", dashTool->m_shortHelp);
    EXPECT_FALSE(dashTool->IsPressed());

    wxCommandEvent click(wxEVT_MENU);
    store->forgetLastShow();
    dashTool->OnTool(click);
    ASSERT_TRUE(shown("Dash"));
    EXPECT_TRUE(dashTool->IsPressed()) << "the store's shown notice";
    EXPECT_FALSE(otherTool->IsPressed()) << "another group's notice is not its own";

    dashTool->OnTool(click);
    EXPECT_FALSE(shown("Dash"));
    EXPECT_FALSE(dashTool->IsPressed()) << "the store's hidden notice";

    // Renamed in the store: the tool follows the row, not the name it saw first.
    exec(groupsFile, "UPDATE groups SET name='Renamed' WHERE name='Dash';");
    store->forgetLastShow();
    dashTool->OnTool(click);
    EXPECT_TRUE(shown("Renamed"));
    EXPECT_TRUE(dashTool->IsPressed());

    // A tool of a group that does not exist does nothing.
    auto madeNone = make("GaugeGroup", "999");
    sender.SendObject(TBN_GAUGE_GROUP_MANAGER, store.get(), "");
    madeNone->OnTool(click);
    EXPECT_FALSE(dynamic_cast<TbTbGaugeGroup*>(madeNone.get())->IsPressed());
}
