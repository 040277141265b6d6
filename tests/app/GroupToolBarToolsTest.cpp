// The gauge-group toolbar tools on a real toolbar over the real group store with recording carriers: the
// edit-mode tool follows and inverts the one edit mode, blinks while it is on, saves from its menu and
// tells a failed save; a group's tool carries the group's short name in its picture, shows and hides its
// group by the store's notices, takes another group from its menu, and adds and removes group buttons
// with their layout rows.
#include "app/toolbar/GroupToolBarTools.h"
#include "config/ErrorPresenter.h"
#include "drawing/DrawHelper.h"
#include "tests/app/ToolbarTestSupport.h"
#include "tests/config/ConfigTestSupport.h"
#include "tests/groups/GroupsTestSupport.h"

#include <wx/menu.h>

namespace {

/// A store whose save can be made to fail, as one whose file went read-only.
struct SaveFailStore : groupstest::TestStore
{
    using TestStore::TestStore;
    bool saveAllGroup(const wxString& group) override { return !failSave && TestStore::saveAllGroup(group); }
    bool failSave = false;
};

struct GroupTools : groupstest::StoreFixture, toolbartest::ToolbarFixture
{
    GroupTools()
    {
        makeGroupsFile();
        dash = addGroup("Dash", 0, "F2");
        addGauge(dash, "Digital", "rpm", 10, 10, 50, 50);
        other = addGroup("Other");
        addGauge(other, "Text", "map", 10, 10, 50, 50);
        exec(groupsFile, "UPDATE groups SET short_name='TWO WORDS' WHERE name='Dash';");
        QDPreferences::SetValue("/gauges/gauge_groups_float_behav", 1L);
        failing = &openAs<SaveFailStore>();
        failing->m_objectSender = handler;
    }
    ~GroupTools() override
    {
        if (store)
            store->m_objectSender = nullptr;
    }
    TbTbGaugeGroup* addGroupTool(long id)
    {
        return dynamic_cast<TbTbGaugeGroup*>(handler->AddNewToolBarTool(
            bar("Gauge Groups"), "Gauge Groups", "GaugeGroup", -1, wxString::Format("%ld", id)));
    }
    bool shown(const wxString& group)
    {
        GaugeCarrierBaseArray* carriers = store->GetGroupCarriers(group);
        return carriers && !carriers->IsEmpty();
    }
    int rows(const wxString& type)
    {
        wxSQLite3Database db;
        db.Open(layout);
        const int count = db.ExecuteScalar("select count(*) from items where name = '" + type + "'");
        db.Close();
        return count;
    }
    static void menu(QuorToolBarToolBase* tool, wxMenu* menu, int id)
    {
        wxCommandEvent event(wxEVT_MENU, id);
        menu->ProcessEvent(event);
    }

    long dash = 0, other = 0;
    SaveFailStore* failing = nullptr;
};

TEST_F(GroupTools, EditModeFollowsTheManagerBlinksAndSavesFromItsMenu)
{
    auto* tool = handler->AddNewToolBarTool(bar("Main"), "Main", "EditMode", -1, "");
    auto* edit = dynamic_cast<TbTbEditMode*>(tool);
    ASSERT_TRUE(edit);
    EXPECT_EQ(shownPicture(edit), "tbEditMode48-off.png");
    EXPECT_EQ(shortHelp(edit), "Edit mode");
    click(edit);
    EXPECT_FALSE(edit->IsBlinking()) << "no manager yet";

    handler->SendObject(TBN_GAUGE_GROUP_MANAGER, store.get(), "");
    click(edit);
    EXPECT_TRUE(store->IsEditMode());
    EXPECT_TRUE(edit->IsBlinking());
    EXPECT_EQ(shownPicture(edit), "tbEditMode48-on.png");
    // The blink alternates between the two edit pictures once a second.
    EXPECT_TRUE(runEventLoopUntil([&] { return shownPicture(edit) == "tbEditMode48-on-w.png"; }, 20000));
    EXPECT_TRUE(runEventLoopUntil([&] { return shownPicture(edit) == "tbEditMode48-on.png"; }, 20000));

    // Switched elsewhere: the manager's posted notice reaches the tool.
    store->SetEditMode(false);
    EXPECT_TRUE(runEventLoopUntil([&] { return !edit->IsBlinking(); }, 20000));
    EXPECT_EQ(shownPicture(edit), "tbEditMode48-off.png");
    store->SetEditMode(true);
    EXPECT_TRUE(runEventLoopUntil([&] { return edit->IsBlinking(); }, 20000));

    // A save that fails is told; "save and view" still returns to view mode.
    RecordingPresenter presenter;
    ErrorPresenter::Scoped scoped(presenter);
    failing->failSave = true;
    menu(edit, edit->GetPopupMenu(), edit->GetSaveId());
    EXPECT_TRUE(edit->IsBlinking()) << "save alone stays in edit mode";
    menu(edit, edit->GetPopupMenu(), edit->GetSaveAndViewId());
    EXPECT_FALSE(store->IsEditMode());
    EXPECT_FALSE(edit->IsBlinking());
    EXPECT_EQ(shownPicture(edit), "tbEditMode48-off.png");
    EXPECT_FALSE(presenter.errors.empty());
}

TEST_F(GroupTools, TheIconCarriesTheShortNameAndTheTooltipTheHotKey)
{
    TbTbGaugeGroup* tool = addGroupTool(dash);
    ASSERT_TRUE(tool);
    handler->SendObject(TBN_GAUGE_GROUP_MANAGER, store.get(), "");
    EXPECT_EQ(tool->GetRecord().GetName(), "Dash");
    EXPECT_EQ(shortHelp(tool), "Dash\nHotkey: F2");
    EXPECT_EQ(tool->m_longHelp, "Show/hide Dash");
    EXPECT_EQ(TbTbGaugeGroup::ShortHelpOf(GaugeGroupDesc(5, "Plain")), "Plain\nHotkey: None");

    // The text is centred; a text wider than the picture starts at x = 1.
    EXPECT_EQ(TbTbGaugeGroup::TextOrigin(wxSize(10, 6), wxSize(24, 24)), wxPoint(7, 9));
    EXPECT_EQ(TbTbGaugeGroup::TextOrigin(wxSize(30, 11), wxSize(24, 24)), wxPoint(1, 7));

    // Hidden: white text with a black shadow on the hidden picture; shown: the other way round.
    const wxSize side = bar("Gauge Groups")->GetToolBitmapSize();
    const wxString text = "TWO\nWORDS";
    const wxPoint at = TbTbGaugeGroup::TextOrigin(DrawHelper::GetTinyTextExtent(text), side);
    wxBitmap hidden(*tool->GetIcon(TbTbGaugeGroup::HIDDEN)), shownIcon(*tool->GetIcon(TbTbGaugeGroup::SHOWN));
    auto count = [](const wxImage& image, const wxColour& colour) {
        int n = 0;
        for (int y = 0; y < image.GetHeight(); ++y)
            for (int x = 0; x < image.GetWidth(); ++x)
                n += image.GetRed(x, y) == colour.Red() && image.GetGreen(x, y) == colour.Green() &&
                     image.GetBlue(x, y) == colour.Blue();
        return n;
    };
    const wxImage hiddenImage = hidden.ConvertToImage(), shownImage = shownIcon.ConvertToImage();
    EXPECT_GT(count(hiddenImage, *wxWHITE), 0);
    EXPECT_GT(count(hiddenImage, *wxBLACK), 0);
    EXPECT_GT(count(shownImage, *wxBLACK), 0);
    EXPECT_GT(count(shownImage, *wxWHITE), 0);
    EXPECT_GE(at.x, 0);
    EXPECT_EQ(pictureOf(hiddenImage.GetSubImage(wxRect(0, 0, 1, 1))), "tbGaugeGroup48-off.png")
        << "the corner keeps the picture";
}

TEST_F(GroupTools, ClicksAndNoticesShowAndHideOnlyItsGroup)
{
    TbTbGaugeGroup* dashTool = addGroupTool(dash);
    TbTbGaugeGroup* otherTool = addGroupTool(other);
    ASSERT_TRUE(dashTool && otherTool);
    handler->SendObject(TBN_GAUGE_GROUP_MANAGER, store.get(), "");
    EXPECT_EQ(dashTool->GetCurrentIcon(), TbTbGaugeGroup::HIDDEN);

    store->forgetLastShow();
    click(dashTool);
    ASSERT_TRUE(shown("Dash"));
    EXPECT_EQ(dashTool->GetCurrentIcon(), TbTbGaugeGroup::SHOWN);
    EXPECT_EQ(otherTool->GetCurrentIcon(), TbTbGaugeGroup::HIDDEN) << "another group's notice is not its own";
    store->forgetLastShow();
    click(dashTool);
    EXPECT_FALSE(shown("Dash"));
    EXPECT_EQ(dashTool->GetCurrentIcon(), TbTbGaugeGroup::HIDDEN);

    // Shown from elsewhere: the store's notice sets the icon.
    store->forgetLastShow();
    store->showGroup("Other", true);
    EXPECT_EQ(otherTool->GetCurrentIcon(), TbTbGaugeGroup::SHOWN);

    // Another group chosen while the icon's group is shown: the old one hides, the new one shows.
    wxMenu* groups = otherTool->GetGroupSubmenu();
    ASSERT_TRUE(groups);
    ASSERT_EQ(groups->GetMenuItemCount(), 2u);
    EXPECT_TRUE(groups->FindItemByPosition(1)->IsChecked()) << "its own group is checked";
    store->forgetLastShow();
    menu(otherTool, groups, groups->FindItemByPosition(0)->GetId());
    EXPECT_EQ(otherTool->GetRecord().GetName(), "Dash");
    EXPECT_FALSE(shown("Other"));
    EXPECT_TRUE(shown("Dash"));
    wxSQLite3Database db;
    db.Open(layout);
    EXPECT_EQ(db.ExecuteScalar(wxString::Format("select count(*) from items where id = %d and param1 = '%ld'",
                                                otherTool->m_itemId, dash)),
              1)
        << "the icon stands for the new group after a restart";
    db.Close();

    // An icon of a group that does not exist works on an empty record.
    TbTbGaugeGroup* none = addGroupTool(999);
    none->InitGaugeGroupMgr(store.get());
    EXPECT_EQ(none->GetRecord().GetName(), "");
    click(none);
}

TEST_F(GroupTools, AddAndRemoveIconKeepTheLayoutRows)
{
    TbTbGaugeGroup* tool = addGroupTool(dash);
    ASSERT_TRUE(tool);
    handler->SendObject(TBN_GAUGE_GROUP_MANAGER, store.get(), "");
    const int before = rows("GaugeGroup");
    const size_t tools = handler->GetTools().size();
    menu(tool, tool->GetPopupMenu(), tool->GetAddId());
    EXPECT_EQ(rows("GaugeGroup"), before + 1);
    ASSERT_EQ(handler->GetTools().size(), tools + 1);
    TbTbGaugeGroup* added = nullptr;
    for (const auto& entry : handler->GetTools())
        if (auto* g = dynamic_cast<TbTbGaugeGroup*>(entry.second);
            g && g != tool && g->GetRecord().GetName() == "Dash")
            added = g;
    ASSERT_TRUE(added) << "the new icon stands for the same group";
    EXPECT_EQ(added->GetCurrentIcon(), TbTbGaugeGroup::HIDDEN);

    menu(added, added->GetPopupMenu(), added->GetRemoveId());
    runEventLoopFor(0);
    EXPECT_EQ(rows("GaugeGroup"), before);
    EXPECT_EQ(handler->GetTools().size(), tools);
    for (const auto& request : handler->GetRequests())
        EXPECT_NE(request->m_tool, added);

    // Without a "Gauge Groups" toolbar nothing comes back: the user is told, nothing is touched.
    RecordingPresenter presenter;
    ErrorPresenter::Scoped scoped(presenter);
    FrameLayoutHandler alone(frame, &context, &realtime);
    TbTbGaugeGroup lonely(wxWindow::NewControlId(), &alone);
    lonely.m_toolBar = bar("Main");
    lonely.SetGroupId(dash);
    lonely.Init();
    lonely.InitGaugeGroupMgr(store.get());
    menu(&lonely, lonely.GetPopupMenu(), lonely.GetAddId());
    EXPECT_EQ(presenter.errors.size(), 1u);
}

} // namespace
