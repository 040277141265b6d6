// Toolbar tools and controls on a real AUI frame, loaded from a real SQLite layout file: each tool made
// from its stored type with the needs it asked for, the broker reaching exactly the tools that asked,
// clicks and device events reaching the tools, tools added and removed with their rows, and the replay
// slider linked to the main log history both ways.
#include "app/ToolBarTools.h"
#include "app/FrameLayoutHandler.h"
#include "canvas/BitmapCanvasWidgetBase.h"
#include "common/LinkEvents.h"
#include "common/Observable.h"
#include "common/QuorContext.h"
#include "config/wxSqliteHelper.h"
#include "data/RTDataMgr.h"
#include "tests/support/EventLoop.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <wx/aui/tabmdi.h>
#include <wx/wxsqlite3.h>

#include <map>
#include <vector>

namespace {

/// The needs each tool type asks for in its Init.
const std::map<wxString, std::vector<int>> kNeeds = {{"ConfigValidate", {21, 22, 23}},
                                                     {"Devices", {13}},
                                                     {"ECUState", {13}},
                                                     {"EditMode", {15}},
                                                     {"GaugeGroup", {15, 17, 16}},
                                                     {"GPS", {13, 26, 27}},
                                                     {"InputSource", {0, 1, 2, 3, 4}},
                                                     {"isAdvLogging", {13}},
                                                     {"isLogging", {13, 25}},
                                                     {"PlaySpeed", {28}},
                                                     {"Repeat", {28}},
                                                     {"Pause", {9}},
                                                     {"Play", {28}},
                                                     {"SerialMode", {7, 8, 18, 19}},
                                                     {"StaticControl", {24}},
                                                     {"Stop", {28}}};

/// What the tools saw, in order: "<type>#<group> <what> <need>".
std::vector<wxString> g_seen;

// Stands in for the real tools: it asks for the needs of its type and writes each call it gets to
// g_seen, which the tests compare as text.
class RecordingTool : public QuorToolBarToolBase
{
public:
    // The group tells tools of one type apart, so a GaugeGroup tool made for group 3 shows up as
    // "GaugeGroup#3".
    RecordingTool(int id, const wxString& type, const ToolBarToolArgs& args)
        : QuorToolBarToolBase(id), m_type(type), m_group(args.gaugeGroup)
    {
    }
    void Init() override
    {
        // A type without an entry in kNeeds makes at() throw, so a newly known type needs its
        // entry there before a layout can use it.
        for (int need : kNeeds.at(m_type))
            AddRequest(need);
        // Every second kind brings its own picture; the others show the missing-image art.
        if (m_type.length() % 2 == 0)
            m_bitmap1 = std::make_unique<wxBitmap>(wxImage(16, 16));
        // The type doubles as the tooltip, which lets a test check that the button on the bar
        // belongs to this tool.
        m_shortHelp = m_type;
    }
    bool SendObject(int need, wxObject*, const wxString& text) override
    {
        // The text follows the need without a space: need 16 with "Dash" reads "GaugeGroup#3
        // object 16Dash". The object itself isn't recorded, so tests may send null.
        g_seen.push_back(wxString::Format("%s#%d object %d", m_type, m_group, need) + text);
        return true;
    }
    void SendEvent(ToolBarToolsNeedId need, int value) override
    {
        g_seen.push_back(
            wxString::Format("%s#%d event %d=%d", m_type, m_group, static_cast<int>(need), value));
    }
    void OnTool(wxCommandEvent&) override
    {
        g_seen.push_back(wxString::Format("%s#%d tool", m_type, m_group));
    }
    void OnToolR(wxCommandEvent&) override
    {
        g_seen.push_back(wxString::Format("%s#%d right", m_type, m_group));
    }
    // Overrides nothing; it gets events only after a test has bound it to wxEVT_COMMUNICATION.
    void OnLink(CommunicationEvent&) { g_seen.push_back(wxString::Format("%s#%d link", m_type, m_group)); }

    wxString m_type;
    int m_group;
};

// Being a realtime viewer as well as a tool, it lets a test see that the handler gives such a tool
// its data manager. The viewer's own methods do nothing.
class StaticControlTool : public RecordingTool, public RTDataViewerBase
{
public:
    using RecordingTool::RecordingTool;
    void SetValue(double) override {}
    void refresh(DoubleHash*) override {}
    void require() override {}
    void unregisterSymbols() override {}
    void SetValueIdx(int) override {}
};

// Both observable and observer, like History below, because the link between the two runs in both
// directions.
class Slider : public BitmapCanvasWidgetBase, public Observable, public ObserverBase
{
public:
    Slider(BitmapCanvasParentBase* parent, int id, const wxSize& size)
        : BitmapCanvasWidgetBase(parent, id, wxDefaultPosition, size, 0, 20)
    {
    }
    void DrawWidget() override {}
    void Create(BitmapCanvasParentBase*, wxVariantIntHash&) override {}
};

// Derives from wxObject so that it can be put into the context under a name.
class History : public wxObject, public Observable, public ObserverBase
{
};

class ToolBarTools : public ::testing::Test
{
protected:
    ToolBarTools()
    {
        // Each maker is replaced before the handler exists, and the one it displaces is kept by
        // type for the destructor. The lambda captures the name by value, because it is called
        // long after the loop has ended.
        for (const wxString& type : ToolBarToolFactory::TypeNames())
            m_saved[type] = ToolBarToolFactory::SetCreator(type, [type](int id, const ToolBarToolArgs& args) {
                // Both branches cast to the base pointer, since a lambda without a stated return
                // type must return the same type everywhere.
                if (type == "StaticControl")
                    return static_cast<QuorToolBarToolBase*>(new StaticControlTool(id, type, args));
                return static_cast<QuorToolBarToolBase*>(new RecordingTool(id, type, args));
            });
        m_savedSlider = ToolBarControlFactory::SetCreator(
            "FilePosSlider",
            [](bcToolBar* bar, int id, const wxSize& size) { return new Slider(bar, id, size); });
        // The history has to be in the context before Init, which links the slider to it.
        context.setObject("LogHistoryBase", &history);
        // The log is global and outlives a fixture, so each test starts by emptying it.
        g_seen.clear();
        frame = new wxAuiMDIParentFrame(nullptr, wxID_ANY, "main", wxPoint(0, 0), wxSize(900, 600));
        handler = new FrameLayoutHandler(frame, &context, &realtime);
        frame->Show();
        wxSQLite3Database db;
        db.Open(layout);
        for (const char* script : {"schema.sql", "tools.sql"})
            EXPECT_TRUE(
                wxSqliteHelper::ExecuteFromFile(&db, QUOR_TEST_DATA_DIR "/layout/" + wxString(script)));
        db.Close();
    }
    ~ToolBarTools() override
    {
        // The handler is deleted while its frame, the context and the history still exist. The
        // loop then runs to finish the frame's deferred deletion.
        delete handler;
        frame->Close(true);
        runEventLoopFor(0);
        // `history` is declared after `context` and so is destroyed before it; its entry is taken
        // out first to leave no dangling pointer there.
        context.removeObject("LogHistoryBase");
        for (const auto& entry : m_saved)
            ToolBarToolFactory::SetCreator(entry.first, entry.second);
        ToolBarControlFactory::SetCreator("FilePosSlider", m_savedSlider);
    }

    // Picks the lines that contain `part` and keeps their order, so a test can ignore calls it
    // isn't about.
    std::vector<wxString> seen(const wxString& part)
    {
        std::vector<wxString> out;
        for (const wxString& line : g_seen)
            if (line.Contains(part))
                out.push_back(line);
        return out;
    }
    // Only for a toolbar that Init has made: an unknown name isn't checked for.
    bcToolBar* bar(const wxString& name) { return handler->GetToolBars().find(name)->second->m_toolBar; }
    // Returns the first tool of that type and group, or null. The cast holds because the fixture's
    // makers create nothing but RecordingTool and its subclass.
    QuorToolBarToolBase* tool(const wxString& type, int group = 0)
    {
        for (const auto& entry : handler->GetTools())
        {
            auto* t = static_cast<RecordingTool*>(entry.second);
            if (t->m_type == type && t->m_group == group)
                return t;
        }
        return nullptr;
    }
    // `where` goes into the SQL as it stands. The count comes from a fresh connection, so it shows
    // what is stored in the file.
    int rows(const wxString& where)
    {
        wxSQLite3Database db;
        db.Open(layout);
        return db.ExecuteScalar("select count(*) from items where " + where + ";");
    }

    TempDir temp;
    wxString layout = temp.file("layout.db");
    QuorContext context;
    History history;
    RTDataMgrFacade realtime;
    wxAuiMDIParentFrame* frame = nullptr;
    FrameLayoutHandler* handler = nullptr;

private:
    std::map<wxString, ToolBarToolFactory::Creator> m_saved;
    ToolBarControlFactory::Creator m_savedSlider;
};

TEST_F(ToolBarTools, ObjectsReachExactlyTheToolsThatAskedInCreationOrder)
{
    ASSERT_TRUE(handler->Init("", layout));
    // 9 is sent after each loaded toolbar; the pause tool sits on the last one.
    EXPECT_EQ(seen("object 9"), std::vector<wxString>{"Pause#0 object 9"});
    // Loading sends objects of its own; without this the exact comparison below would include
    // them.
    g_seen.clear();

    wxObject controller;
    EXPECT_TRUE(handler->SendObject(13, &controller, ""));
    EXPECT_EQ(g_seen,
              (std::vector<wxString>{"ECUState#0 object 13", "isLogging#0 object 13",
                                     "isAdvLogging#0 object 13", "GPS#0 object 13", "Devices#0 object 13"}));
    g_seen.clear();
    // Need 16 reaches the two GaugeGroup tools in the order they were made, group 3 before group
    // 0. The event reaches GPS alone, and need 11, which no type in kNeeds asks for, leaves no
    // line.
    handler->SendObject(16, nullptr, "Dash");
    handler->SendEvent(TBN_GPS_ONLINE, 1);
    handler->SendObject(11, nullptr, "");
    EXPECT_EQ(g_seen, (std::vector<wxString>{"GaugeGroup#3 object 16Dash", "GaugeGroup#0 object 16Dash",
                                             "GPS#0 event 27=1"}));

    // One record per need; the unknown type made nothing.
    EXPECT_EQ(handler->GetTools().size(), 11u);
    // Records count needs, not tools: the two GaugeGroup tools alone account for six of these.
    EXPECT_EQ(handler->GetRequests().size(), 22u);
    EXPECT_EQ(bar("Main")->GetToolsCount(), 7);
    for (const auto& entry : handler->GetTools())
    {
        auto* t = entry.second;
        // The window id is at once the key in the map, the id of the button on the bar and the id
        // in its commands. The item id is a separate number, that of the row in the file.
        EXPECT_EQ(t->m_winId, entry.first);
        EXPECT_NE(t->m_toolBar->GetToolPos(entry.first), -1) << static_cast<RecordingTool*>(t)->m_type;
        EXPECT_EQ(t->m_toolBar->GetToolShortHelp(entry.first), static_cast<RecordingTool*>(t)->m_type);
        EXPECT_GT(t->m_itemId, 0);
        EXPECT_EQ(t->m_auiManager, handler->GetAuiManager());
    }
    auto* burn = dynamic_cast<StaticControlTool*>(tool("StaticControl"));
    ASSERT_TRUE(burn);
    EXPECT_EQ(burn->m_mgr, &realtime);
}

TEST_F(ToolBarTools, ClicksAndDeviceEventsReachTheirTools)
{
    ASSERT_TRUE(handler->Init("", layout));
    QuorToolBarToolBase* gps = tool("GPS");
    ASSERT_TRUE(gps);
    // The handler has to pass the frame's event on to the tool. OnLink belongs to RecordingTool,
    // hence the cast of the receiving object.
    gps->Bind(wxEVT_COMMUNICATION, &RecordingTool::OnLink, static_cast<RecordingTool*>(gps));
    g_seen.clear();
    // AddPendingEvent queues a copy, so passing a temporary is fine. These two events are handled
    // only when the loop runs, while the link event below is processed at once.
    bar("Main")->GetEventHandler()->AddPendingEvent(wxCommandEvent(wxEVT_MENU, gps->m_winId));
    bar("Main")->GetEventHandler()->AddPendingEvent(wxCommandEvent(wxEVT_TOOL_RCLICKED, gps->m_winId));
    CommunicationEvent link;
    frame->GetEventHandler()->ProcessEvent(link);
    EXPECT_TRUE(runEventLoopUntil([] { return g_seen.size() >= 3; }, 20000));
    // The queued and the direct events arrive at different times; sorting makes the comparison
    // independent of that.
    std::sort(g_seen.begin(), g_seen.end());
    EXPECT_EQ(g_seen, (std::vector<wxString>{"GPS#0 link", "GPS#0 right", "GPS#0 tool"}));
}

TEST_F(ToolBarTools, AGaugeGroupToolAddedAndRemovedAtRunTimeKeepsItsRowAndRecordsInStep)
{
    ASSERT_TRUE(handler->Init("", layout));
    bcToolBar* groups = bar("Gauge Groups");
    const int before = rows("type='Icon' and name='GaugeGroup'");

    // A pane name that doesn't exist gives null, and the call must not leave a row behind for a
    // tool that was never made.
    EXPECT_FALSE(handler->AddNewToolBarTool(groups, "No such pane", "GaugeGroup", -1, "5"));
    EXPECT_EQ(rows("type='Icon' and name='GaugeGroup'"), before);

    g_seen.clear();
    // The text "5" is stored as param1 and also becomes the tool's group, which the last send in
    // this test shows as "GaugeGroup#5".
    QuorToolBarToolBase* added = handler->AddNewToolBarTool(groups, "Gauge Groups", "GaugeGroup", -1, "5");
    ASSERT_TRUE(added);
    // Adding a tool sends need 9 again, as loading a toolbar does, and it goes to the tool that
    // asked for it, not to the new one.
    EXPECT_EQ(seen("object 9"), std::vector<wxString>{"Pause#0 object 9"});
    EXPECT_EQ(rows(wxString::Format("id=%d and param1='5' and toolbar_id=2 and size=0", added->m_itemId)), 1);
    EXPECT_EQ(groups->GetToolsCount(), 3);
    // The 22 records after loading plus the three needs of the new GaugeGroup tool.
    EXPECT_EQ(handler->GetRequests().size(), 25u);

    // Removing the tool of group 3 takes its button, its three records and its row.
    QuorToolBarToolBase* three = tool("GaugeGroup", 3);
    ASSERT_TRUE(three);
    // Read beforehand, because the tool must not be touched after its removal.
    const int item = three->m_itemId;
    handler->RemoveToolBarTool(groups, "Gauge Groups", three->m_winId, item);
    EXPECT_EQ(groups->GetToolsCount(), 2);
    EXPECT_EQ(handler->GetRequests().size(), 22u);
    EXPECT_EQ(rows(wxString::Format("id=%d", item)), 0);
    // Lets anything the removal left queued run first, so that the next send meets the final
    // state.
    runEventLoopFor(0);
    g_seen.clear();
    handler->SendObject(17, nullptr, "G");
    // Group 3 is missing from the line-up, and the remaining tools keep their order of creation,
    // so the added one comes last.
    EXPECT_EQ(g_seen, (std::vector<wxString>{"GaugeGroup#0 object 17G", "GaugeGroup#5 object 17G"}));

    // An id that is no tool changes nothing.
    handler->RemoveToolBarTool(groups, "Gauge Groups", 999999);
    // Eleven loaded, one added and one removed makes eleven, and the unknown id took none away.
    EXPECT_EQ(handler->GetTools().size(), 11u);
}

TEST_F(ToolBarTools, TheReplaySliderFollowsTheLogHistoryUntilCleared)
{
    ASSERT_TRUE(handler->Init("", layout));
    ASSERT_EQ(handler->GetControls().size(), 1u);
    auto* slider = dynamic_cast<Slider*>(*handler->GetControls().begin());
    ASSERT_TRUE(slider);
    EXPECT_FALSE(slider->IsEnabled());
    EXPECT_EQ(slider->GetSize(), wxRealSize(200, 16)) << "icon height 18 gives controls 16 high";
    // Index 0 means that each is the first entry in the other's list, so the link exists in both
    // directions.
    EXPECT_EQ(history.m_observers.Index(slider), 0);
    EXPECT_EQ(slider->m_observers.Index(&history), 0);

    // The history outlives the toolbar's controls, so Clear has to take the slider out of its
    // observers; otherwise a later notification would go to a deleted object. `slider` isn't used
    // after this line.
    handler->Clear();
    EXPECT_TRUE(handler->GetControls().empty());
    EXPECT_TRUE(handler->GetTools().empty());
    EXPECT_TRUE(handler->GetRequests().empty());
    EXPECT_TRUE(history.m_observers.IsEmpty());
    g_seen.clear();
    // With no records left, a send finds no receiver and must simply do nothing.
    handler->SendObject(13, nullptr, "");
    EXPECT_TRUE(g_seen.empty());
}

// Runs without the fixture, so none of the recording makers are installed here.
TEST(ToolBarToolFactoryTest, OnlyTheKnownNamesTakeAMakerAndTheGroupIsTheLeadingNumber)
{
    // A name outside the factory's list yields an empty maker, which counts as false.
    EXPECT_FALSE(ToolBarToolFactory::SetCreator(
        "OpenLog", [](int, const ToolBarToolArgs&) { return static_cast<QuorToolBarToolBase*>(nullptr); }));
    EXPECT_EQ(ToolBarToolFactory::Create("OpenLog", 1, ToolBarToolArgs()), nullptr);
    // Names are compared with their case: "ECUState" is a known type, "ecustate" makes nothing.
    EXPECT_EQ(ToolBarToolFactory::Create("ecustate", 1, ToolBarToolArgs()), nullptr);
    // Only digits from the first character on count: "12ab" gives 12, while the space in " 4" and
    // the minus in "-2" stop the reading at once and give 0. A number that is too long ends at
    // 999999999, which still fits an int.
    const struct
    {
        const char* param;
        int group;
    } cases[] = {{"3", 3}, {"x", 0}, {"", 0}, {"12ab", 12}, {" 4", 0}, {"-2", 0}, {"99999999999", 999999999}};
    for (const auto& c : cases)
    {
        // Adds the parameter to a failure message, since all cases share one assertion.
        SCOPED_TRACE(c.param);
        EXPECT_EQ(ToolBarToolFactory::LeadingNumber(c.param), c.group);
    }
}

} // namespace
