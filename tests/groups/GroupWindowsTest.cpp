// Groups in real windows through the real store: the edit-mode notice (GUI command 100) with the pages
// turning to the checkerboard, a floating group's table editor reached by Alt+W and Alt+B, and a layout
// that survives the program's restart (a new store over the same files).
#include "common/EditorEvents.h"
#include "data/STDataMgr.h"
#include "tests/groups/GroupsTestSupport.h"
#include "tests/support/EventLoop.h"
#include "tests/widgets/RealtimeTestSupport.h"
#include "widgets/groups/GaugeCarrierAuiMDIChildFrame.h"
#include "widgets/groups/GaugeCarrierFrame.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/dcmemory.h>

namespace {

/// A table editor that records the data commands it gets.
class RecordingTableEditor : public QuorControlBase
{
public:
    RecordingTableEditor(wxWindow* parent, int id, GaugeProperties& record)
    {
        // The base is default-constructed and the real window is made here, so the inner panel, a
        // child of this window, has to come after it.
        Create(parent, id, wxPoint(record.m_x, record.m_y), wxSize(record.m_width, record.m_height));
        m_gaugeProperties = record;
        // The editor owns this panel as its wx parent. The key tests aim at it to show that a key
        // pressed in a child window still reaches the editor's commands.
        inner = new wxPanel(this, wxID_ANY, wxPoint(5, 5), wxSize(20, 20));
    }
    void SetNewTheme(WidgetThemeTable*) override {}
    using QuorControlBase::SetNewTheme;
    void SaveNewTheme(const wxString&) override {}
    wxRegion GetShape() override { return wxRegion(GetClientRect()); }
    wxRegion GetBorderRegion() override { return wxRegion(); }
    void ProcessWidgetCommand(wxVariantHash&) override {}
    // These three overrides append to one list, so a test can check the order of the commands as
    // well as their number.
    void b_writeData() override { calls.push_back("write"); }
    void b_burnData() override { calls.push_back("burn"); }
    void b_refreshData() override { calls.push_back("read"); }

    wxPanel* inner;
    std::vector<wxString> calls;
};

// StoreFixture is the first base, so the store is destroyed after the members declared here. The
// destructor therefore closes the groups itself, while the world, the editors and the window maker
// still exist.
struct GroupWindowsFixture : groupstest::StoreFixture, ::testing::Test
{
    GroupWindowsFixture() : editors(&world.context())
    {
        world.context().setObject("STDataMgrBase", &st);
        world.registry.SetFactory(&editors);
        // SetCreator returns the creator it replaces. The setting is made on the class, not on the
        // editors object, and the lambda holds this fixture's address, so the destructor has to
        // put the old creator back.
        savedEditor =
            UserConfigGaugeFactory::SetCreator(6, [this](wxWindow* parent, int id, GaugeProperties& record,
                                                         const WidgetServices&, GaugeCarrierBaseDesc*) {
                lastEditor = new RecordingTableEditor(parent, id, record);
                return lastEditor;
            });
        QDPreferences::SetValue("/gauges/gauge_groups_float_behav", 2L);
        // With 0 a page in edit mode paints the checkerboard instead of its background image.
        QDPreferences::SetValue("/gauges/show_bgimage_editmode", 0L);
        // This first store creates the groups tables that addGroup inserts into. The open() at the
        // end replaces it with a store that loads the finished rows.
        makeGroupsFile();
        dash = addGroup("Dash", 0);
        first = addGauge(dash, "QuorGauge", "rpm", 8, 16, 80, 40);
        second = addGauge(dash, "Digital", "map", 108, 56, 80, 40);
        floating = addGroup("VE", 1);
        // The name has to be a key of m_tableEditors, which StoreFixture fills with veTableTbl.
        table = addGauge(floating, "table", "veTableTbl", 300, 200, 240, 160);
        mdi = new wxAuiMDIParentFrame(nullptr, wxID_ANY, "main", wxPoint(0, 0), wxSize(1000, 800));
        mdi->Show();
        attach(open());
    }
    ~GroupWindowsFixture() override
    {
        // Edit mode ends first because leaving it stores the layout. The idle passes then delete
        // windows whose deletion was only scheduled, so the groups' windows go before the main
        // frame.
        store->SetEditMode(false);
        store->hideAllGroup();
        wxTheApp->ProcessIdle();
        // The context must not keep pointing at this store, so the world's own manager goes back
        // in.
        world.context().setObject("GaugeGroupManager", &world.groups);
        mdi->Destroy();
        wxTheApp->ProcessIdle();
        UserConfigGaugeFactory::SetCreator(6, savedEditor);
    }
    // open() installs the fake maker, so this has to run after it, once for each new store, to
    // switch to real windows.
    void attach(groupstest::TestStore& s)
    {
        s.SetCarrierMaker(&windows);
        s.m_mdiParent = mdi;
        s.SetQuorContext(&world.context());
        world.context().setObject("GaugeGroupManager", &s);
    }
    GaugeCarrierAuiMDIChildFrame* page()
    {
        return dynamic_cast<GaugeCarrierAuiMDIChildFrame*>(store->GetGroupCarrier("Dash"));
    }
    // Keyed by the database id, which stays the same when another store opens the files, so
    // rectangles from before and after a restart can be matched.
    std::map<long, wxRect> itemRects()
    {
        std::map<long, wxRect> byDbId;
        for (auto& entry : page()->GetIDControlHash())
            if (auto* item = dynamic_cast<QuorControlBase*>(entry.second))
                byDbId[item->m_gaugeProperties.m_id] = item->GetRect();
        return byDbId;
    }
    // Paints into a bitmap of its own, so the result does not depend on what is visible on the
    // screen. The point has to lie inside the 60 by 60 pixels.
    static wxColour probe(GaugeCarrierAuiMDIChildFrame* target, const wxPoint& at)
    {
        wxBitmap bitmap(60, 60);
        wxMemoryDC dc(bitmap);
        target->PaintBackground(dc, bitmap.GetSize());
        wxColour colour;
        dc.GetPixel(at.x, at.y, &colour);
        return colour;
    }

    // The editors member is built from world.context(), so world has to be declared before it.
    widgetstest::RealtimeWorld world;
    STDataMgrFacade st;
    UserConfigGaugeFactory editors;
    ConfigEditorCreate savedEditor;
    RecordingTableEditor* lastEditor = nullptr;
    GaugeCarrierWindowMaker windows;
    wxAuiMDIParentFrame* mdi;
    // Row ids in the database files, not window ids.
    long dash, first, second, floating, table;
};

// Returns true when a handler took the key and did not skip it. A key-down event does not climb to
// parent windows by itself, so the target has to be the window that would hold the focus.
bool sendAltKey(wxWindow* target, int code)
{
    wxKeyEvent event(wxEVT_KEY_DOWN);
    event.m_keyCode = code;
    event.m_altDown = true;
    event.SetEventObject(target);
    return target->GetEventHandler()->ProcessEvent(event);
}

} // namespace

TEST_F(GroupWindowsFixture, EditModeNoticeAndTheCheckerboard)
{
    ASSERT_EQ(1, store->showGroup("Dash", false));
    // Hides the fixture's member of the same name, which is the group's row id.
    GaugeCarrierAuiMDIChildFrame* dash = page();
    ASSERT_TRUE(dash);
    std::vector<std::pair<bool, bool>> notices;
    store->Bind(wxEVT_QUOR_GUI_COMMAND, [&](QuorGUICommandEvent& event) {
        // The defaults are the reverse of the first expected pair, so a notice without its values
        // fails that check.
        if (event.GetCommand() == QuorGUICommandEvent::CMD_EDIT_MODE_CHANGED)
            notices.emplace_back(event.GetValue("old_value", wxVariant(true)).GetBool(),
                                 event.GetValue("new_value", wxVariant(false)).GetBool());
    });
    const wxColour view = probe(dash, wxPoint(5, 5));

    store->SetEditMode(true);
    ASSERT_TRUE(runEventLoopUntil([&] { return notices.size() == 1; }, 20000)) << "command 100 is posted";
    EXPECT_EQ(std::make_pair(false, true), notices[0]);
    // Cells of ten pixels: the first row starts grey, then light.
    const wxColour light = probe(dash, wxPoint(15, 5));
    // x = 5 falls in cell 5 / 10 = 0 and x = 15 in cell 1, both in row 0.
    const wxColour grey = probe(dash, wxPoint(5, 5));
    EXPECT_EQ(wxColour(230, 230, 230), light);
    EXPECT_EQ(wxColour(128, 128, 128), grey);
    // The last check probes the light cell again. If the two colours were equal, it could not tell
    // the view background from the checkerboard.
    EXPECT_NE(view, light);

    store->SetEditMode(false);
    ASSERT_TRUE(runEventLoopUntil([&] { return notices.size() == 2; }, 20000));
    EXPECT_EQ(std::make_pair(true, false), notices[1]);
    EXPECT_EQ(view, probe(dash, wxPoint(15, 5))) << "the view background is back";
}

TEST_F(GroupWindowsFixture, FloatingTableEditorTakesAltWAndAltB)
{
    ASSERT_EQ(1, store->showGroup("VE", false));
    GaugeCarrierBaseArray* carriers = store->GetGroupCarriers("VE");
    ASSERT_TRUE(carriers && carriers->size() == 1u);
    ASSERT_TRUE(dynamic_cast<GaugeCarrierFrame*>(carriers->Item(0))) << "a floated gauge shows in a frame";
    ASSERT_TRUE(lastEditor);
    EXPECT_TRUE(sendAltKey(lastEditor->inner, 'W'));
    EXPECT_TRUE(sendAltKey(lastEditor->inner, 'B'));
    EXPECT_TRUE(sendAltKey(lastEditor->inner, 'R'));
    EXPECT_EQ((std::vector<wxString>{"write", "burn", "read"}), lastEditor->calls);
    EXPECT_FALSE(sendAltKey(lastEditor->inner, 'X')) << "other Alt keys are passed on";
}

TEST_F(GroupWindowsFixture, LayoutSurvivesARestart)
{
    // StoreFixture sets "all". With "current", Dash is made the active group before edit mode
    // starts.
    QDPreferences::SetValue("/gauges/editmode_savepolicy", "current");
    ASSERT_EQ(1, store->showGroup("Dash", false));
    store->SetActiveGroup("Dash");
    store->SetEditMode(true);
    // Moved in edit mode, stored when edit mode ends.
    for (auto& entry : page()->GetIDControlHash())
        if (dynamic_cast<QuorControlBase*>(entry.second)->m_gaugeProperties.m_id == second)
            entry.second->Move(151, 73);
    store->SetEditMode(false);
    const std::map<long, wxRect> before = itemRects();
    ASSERT_EQ(2u, before.size());
    // The move is in screen pixels, but the size comes from the row: 80 by 40 on the 1024 wide
    // reference display becomes 100 by 50 on the 1280 wide one, a factor of 1.25 for both sides.
    EXPECT_EQ(wxRect(151, 73, 100, 50), before.at(second));

    // The program ends: the store saves and closes everything; a new one opens the same files.
    store.reset();
    // Lets the old store's windows be deleted before the new store makes its own in the same main
    // frame.
    wxTheApp->ProcessIdle();
    attach(open());
    ASSERT_EQ(1, store->showGroup("Dash", false));
    const std::map<long, wxRect> after = itemRects();
    ASSERT_EQ(2u, after.size());
    for (const auto& entry : before)
    {
        const wxRect& a = after.at(entry.first);
        // Positions are stored in whole reference units, so one pixel can be lost: 151 / 1.25 =
        // 120.8 is kept as 121 or 120, which comes back as about 151 or 150.
        EXPECT_NEAR(entry.second.x, a.x, 1) << entry.first;
        EXPECT_NEAR(entry.second.y, a.y, 1) << entry.first;
        EXPECT_NEAR(entry.second.width, a.width, 1) << entry.first;
        EXPECT_NEAR(entry.second.height, a.height, 1) << entry.first;
    }
}
