// The log graph gauge as the program makes it: the real widget factory over a generated log history,
// a real window under Xvfb, driven by key, mouse and wheel events and by its toolbar's commands.
#include "loghistory/graph/MultiValueGraph.h"
#include "canvas/bcButton.h"
#include "comm/packets/QuorLogReader.h"
#include "comm/packets/VEZAFileLogger.h"
#include "common/ui/HelpUtil.h"
#include "config/ConfigHelper2.h"
#include "config/DeviceSettings.h"
#include "descriptors/FlagDescStore.h"
#include "hotkeys/HotKeyManager.h"
#include "loghistory/FilePlayCommander.h"
#include "loghistory/LogHistoryMgr.h"
#include "loghistory/LogHistoryMultigraph.h"
#include "loghistory/graph/MVG_ToolbarPanel.h"
#include "loghistory/graph/TimeRulerLayout.h"
#include "loghistory/ui/SearchDialog.h"
#include "loghistory/ui/SearchResultDialog.h"
#include "tests/drawing/GoldenImage.h"
#include "tests/support/DisplayInputLock.h"
#include "tests/support/EventLoop.h"
#include "tests/support/LogCapture.h"
#include "tests/widgets/RealtimeTestSupport.h"
#include "widgets/GaugeType.h"

#include <gtest/gtest.h>

#include <set>

#include <wx/app.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/dcmemory.h>
#include <wx/ffile.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <cmath>
#include <iostream>

namespace {

constexpr int kGraphWidth = 640;
constexpr int kGraphHeight = 480;

// Profile 1: two lanes (ramp ch0 over 0..1000, ch1 constant at 500 over 0..1000, red); theme 1 with
// plain far-apart colours and 20-pixel bars.
void AddProfiles(MultiGraphDescManager& profiles)
{
    auto desc = std::make_unique<MultiGraphDesc>();
    desc->m_id = 1;
    MultiGraphDescNode ramp, flat;
    wxVariantHash ch0;
    ch0["id"] = 10L;
    ch0["name"] = "ch0";
    ch0["min"] = 0.0;
    ch0["max"] = 1000.0;
    ch0["color"] = "rgb(0, 255, 0)";
    ramp.m_symbols.push_back(ch0);
    wxVariantHash ch1;
    ch1["id"] = 11L;
    ch1["name"] = "ch1";
    ch1["min"] = 0.0;
    ch1["max"] = 1000.0;
    ch1["color"] = "rgb(255, 0, 0)";
    flat.m_symbols.push_back(ch1);
    desc->m_nodes = {ramp, flat};
    profiles.AddDesc(std::move(desc));

    auto theme = std::make_unique<MultiGraphTheme>();
    theme->m_values["id"] = static_cast<long>(1);
    for (const char* key :
         {"captionsize", "timerulerbarsize", "statusbarsize", "summarybarsize", "scrollbarsize"})
        theme->m_values[key] = 20L;
    theme->m_values["cellseparator"] = 1L;
    theme->m_values["maxmagnify"] = 8L;
    theme->m_values["mindatasize"] = 1L;
    theme->m_values["magnifysteps"] = 1L;
    theme->m_values["cursorsmallstep"] = 1L;
    theme->m_values["cursoraccel"] = 10L;
    theme->m_values["cursorwidth"] = 2.0;
    theme->m_values["linewidth"] = 1.0;
    theme->m_values["bgcolor"] = "rgb(0, 0, 0)";
    theme->m_values["cursorcolor"] = "rgb(255, 255, 0)";
    theme->m_values["textcolor"] = "rgb(255, 255, 255)";
    profiles.AddTheme(std::move(theme));
}

class GraphWorld
{
public:
    /// `bound`: the live history keeps at most that many records (0: the default bound); `log`: the
    /// ECU log each packet is also written to, as the program's controller does; `spillFolder`: where
    /// the history's spill file goes (empty: none can be made; not given: the system's temporary folder).
    explicit GraphWorld(int records, bool withProfiles = true, std::vector<int> userMarkers = {},
                        unsigned bound = 0, VEZAFileLogger* log = nullptr,
                        const wxString* spillFolder = nullptr)
    {
        for (int i = 0; i < 2; ++i)
        {
            auto* s = new Symbol;
            s->setBasic(wxString::Format("ch%d", i), "", false, 0, i * 2);
            s->setType(false, 2, false);
            s->setFormat(1, 0, 0, 0, 0);
            s->m_source = 1;
            symbols.addSymbol(s);
        }
        input = std::make_unique<RTDataInputVEZA>(&symbols, nullptr);
        rt.SetInput(input.get());
        history = std::make_unique<LogHistoryMgr>(&rt, nullptr, &symbols);
        if (bound)
            history->setLiveRecordLimit(bound);
        history->setSessionLogWriter(log);
        if (spillFolder)
            history->setSpillFolder(*spillFolder);
        VezaPacketGenerator generator(&symbols);
        for (int r = 0; r < records; ++r)
        {
            if (std::find(userMarkers.begin(), userMarkers.end(), r) != userMarkers.end())
            {
                const unsigned char code = 1;
                history->process(VEZAPacket(0, VezaTypesHelper::VEZA_LOG_MARKER, 1, &code, 0), -1);
            }
            generator.setScalarValue(symbols.getSymbol("ch0"), r % 1000);
            generator.setScalarValue(symbols.getSymbol("ch1"), 500);
            const VEZAPacket record = generator.createVezaPacket();
            if (log)
                log->process(record);
            history->process(record, -1);
        }
        graphHistory = std::make_unique<LogHistoryMultigraph>(history.get());
        if (withProfiles)
            AddProfiles(profiles);

        wxFileName::Mkdir(temp.file("config"));
        DirHelper::SetPath(DH_CONFIG, temp.file("config"));
        ConfigHelper2::init();
        for (const char* name : {"symbol_not_found_1", "gdesc_not_found_1", "gdesc_not_found_2"})
            messages[name] = new QuorMessage(MSG_WARNING, name, name, name);
        context().setObject("QuorMessageHashClass", &messages);
        context().setObject("GaugeDescManager", &store);
        context().setObject("GaugeGroupManager", &groups);
        context().setObject("RTDataMgrBase", &rt);
        context().setObject("LogHistoryBase", history.get());
        context().setObject("LogHistoryMultigraph", graphHistory.get());
        registry.SetFactory(&factory);
        context().setObject("WidgetFactoryManager", &registry);
        saved = QuorWidgetBaseFactory::Creators().count(GaugeType::MultiGraph)
                    ? QuorWidgetBaseFactory::Creators()[GaugeType::MultiGraph]
                    : RealtimeGaugeCreator{};
        MultiValueGraph::Register(&profiles);

        frame = new wxFrame(nullptr, wxID_ANY, "log graph", wxPoint(0, 0), wxSize(800, 600));
        page = new wxPanel(frame, wxID_ANY);
        carrier.m_parent = page;
        carrier.m_showAtInit = true;
        carrier.m_floating = false;
        groups.carrier = &carrier;
        frame->Show();
    }
    ~GraphWorld()
    {
        delete frame;
        QuorWidgetBaseFactory::SetCreator(GaugeType::MultiGraph, saved);
        rt.UnregisterAll();
        graphHistory.reset();
        history->setSessionLogWriter(nullptr);
        history.reset();
        rt.SetInput(nullptr);
        symbols.clear();
    }

    QuorContext& context() { return scope.context(); }

    /// One more live record `r` as the program's link hands it on: into the history, then the main
    /// manager tells its viewers which record it shows.
    void appendLive(int r)
    {
        VezaPacketGenerator generator(&symbols);
        generator.setScalarValue(symbols.getSymbol("ch0"), r % 1000);
        generator.setScalarValue(symbols.getSymbol("ch1"), 500);
        history->process(generator.createVezaPacket(), -1);
        rt.getValueTable()["rtidx"] = static_cast<double>(history->getHistoryCount(1) - 1);
        rt.notifyViewers();
    }

    MultiValueGraph* make(const wxString& desc = "1", const wxString& theme = "1")
    {
        GaugeProperties record;
        record.m_type = GaugeType::MultiGraph;
        record.m_descName = desc;
        record.m_themeName = theme;
        record.m_width = kGraphWidth;
        record.m_height = kGraphHeight;
        record.m_groupName = "page1";
        record.m_id = 9;
        record.m_properties["showBorder"] = false;
        auto* graph = dynamic_cast<MultiValueGraph*>(
            WidgetFactoryManager::CreateWidgetFor(&context(), record, &carrier));
        if (graph)
            graph->SetClock([this] { return now; });
        return graph;
    }

    void remove(MultiValueGraph* graph)
    {
        for (auto it = carrier.m_widgets.begin(); it != carrier.m_widgets.end(); ++it)
            if (it->second == graph)
            {
                carrier.m_widgets.erase(it);
                break;
            }
        graph->Destroy();
        wxTheApp->ProcessPendingEvents();
    }

    QuorContextHelper::Scope scope;
    QuorMessageHashClass messages;
    TempDir temp;
    DirHelper::Scope dirs;
    ConfigHelper2::Scope settings;
    SymbolMgr symbols;
    RTDataMgrFacade rt{&symbols};
    std::unique_ptr<RTDataInputVEZA> input;
    std::unique_ptr<LogHistoryMgr> history;
    std::unique_ptr<LogHistoryMultigraph> graphHistory;
    MultiGraphDescManager profiles;
    widgetstest::FakeDescStore store;
    widgetstest::DispatchingGroupManager groups;
    QuorWidgetBaseFactory factory{&scope.context()};
    WidgetFactoryManager registry;
    GaugeCarrierBaseDesc carrier;
    RealtimeGaugeCreator saved;
    wxFrame* frame = nullptr;
    wxPanel* page = nullptr;
    int64_t now = 100000;
};

void Key(MultiValueGraph* g, int code, int modifiers = wxMOD_NONE, wxEventType type = wxEVT_KEY_DOWN)
{
    wxKeyEvent e(type);
    e.m_keyCode = code;
    e.m_shiftDown = (modifiers & wxMOD_SHIFT) != 0;
    e.m_controlDown = (modifiers & wxMOD_CONTROL) != 0;
    e.m_altDown = (modifiers & wxMOD_ALT) != 0;
    e.SetEventObject(g);
    g->GetEventHandler()->ProcessEvent(e);
}

void Mouse(MultiValueGraph* g, wxEventType type, int x, int y, int modifiers = wxMOD_NONE,
           bool leftDown = false, int wheel = 0)
{
    wxMouseEvent e(type);
    e.m_x = x;
    e.m_y = y;
    e.m_leftDown = leftDown;
    e.m_shiftDown = (modifiers & wxMOD_SHIFT) != 0;
    e.m_controlDown = (modifiers & wxMOD_CONTROL) != 0;
    e.m_wheelRotation = wheel;
    e.m_wheelDelta = 120;
    e.SetEventObject(g);
    g->GetEventHandler()->ProcessEvent(e);
}

wxImage Snapshot(MultiValueGraph* g)
{
    const wxSize size = g->GetClientSize();
    wxBitmap bitmap(size.x, size.y, 24);
    {
        wxMemoryDC dc(bitmap);
        g->PaintTo(dc);
    }
    return bitmap.ConvertToImage();
}

bool Near(const wxImage& image, int x, int y, const wxColour& c, int tolerance = 60)
{
    if (x < 0 || y < 0 || x >= image.GetWidth() || y >= image.GetHeight())
        return false;
    return std::abs(image.GetRed(x, y) - c.Red()) <= tolerance &&
           std::abs(image.GetGreen(x, y) - c.Green()) <= tolerance &&
           std::abs(image.GetBlue(x, y) - c.Blue()) <= tolerance;
}

// The left and right ends of the light pixels (a white text on the black face) in the band of rows 20
// above and below the middle, clear of the toolbar's windows; -1, -1 without one.
std::pair<int, int> LightSpan(const wxImage& shot)
{
    int left = -1, right = -1;
    for (int y = shot.GetHeight() / 2 - 20; y < shot.GetHeight() / 2 + 20; ++y)
        for (int x = 0; x < shot.GetWidth(); ++x)
            if (shot.GetRed(x, y) > 128 && shot.GetGreen(x, y) > 128 && shot.GetBlue(x, y) > 128)
            {
                left = left < 0 ? x : std::min(left, x);
                right = std::max(right, x);
            }
    return {left, right};
}

// A column whose record and screen position the tests aim at.
int MidLaneY(MultiValueGraph* g)
{
    return g->GetLanesArea().y + g->GetLanesArea().height / 4;
}

} // namespace

TEST(MultiValueGraph, FactoryMakesALiveGraphOverTheLogAndDrawsItsLanes)
{
    GraphWorld world(2000);
    MultiValueGraph* g = world.make();
    ASSERT_NE(g, nullptr);
    EXPECT_TRUE(g->IsInitialised());
    EXPECT_EQ(g->getHistoryLen(), 2000);
    // First start: zoom 1:1, the screen from the log's start, the cursor on a column of it.
    EXPECT_EQ(g->GetZoom(), (loggraph::Zoom{1, 1}));
    EXPECT_GE(g->GetLeftIdx(), 0);
    EXPECT_GT(g->GetRightIdx(), g->GetLeftIdx());
    EXPECT_GE(g->GetCursorIdx(), g->GetLeftIdx());
    EXPECT_LE(g->GetCursorIdx(), g->GetRightIdx());
    EXPECT_TRUE(g->Toolbar().IsShown());
    EXPECT_FALSE(g->Toolbar().RefreshGauges());
    EXPECT_EQ(g->GetLanesArea().y, 20 + 20 + MultiValueGraph::kToolbarHeight);

    // The flat red curve of lane 2 at its middle row; the cursor bar in yellow at its column's right edge.
    const wxImage shot = Snapshot(g);
    const wxRect area = g->GetLanesArea();
    const loggraph::LaneSpan lane2 = loggraph::LaneBounds(area.height, 2, 1, 1);
    const int row =
        area.y + static_cast<int>(std::lround(loggraph::ValueRow(500, 0, 1000, lane2.top, lane2.bottom)));
    int red = 0;
    for (int x = 100; x < 500; x += 10)
        for (int dy = -1; dy <= 1; ++dy)
            if (Near(shot, x, row + dy, wxColour(255, 0, 0)))
            {
                ++red;
                break;
            }
    EXPECT_GE(red, 38) << "row " << row;

    const int cx = g->RecordX(g->GetCursorIdx());
    ASSERT_GT(cx, 0);
    EXPECT_TRUE(Near(shot, cx - 1, area.y + 5, wxColour(255, 255, 0), 10));
    world.remove(g);
}

// A profile entry without a range of its own (as the profile database stores it) is drawn on the scale of
// its symbol's gauge descriptor: the flat red curve at 500 of the descriptor's 0..2000 sits a quarter up.
TEST(MultiValueGraph, AnEntryWithoutItsOwnRangeDrawsOnItsGaugeDescriptorsScale)
{
    GraphWorld world(2000);
    auto desc = std::make_unique<MultiGraphDesc>(*world.profiles.GetMultiGraphDesc(1));
    for (MultiGraphDescNode& node : desc->m_nodes)
        for (wxVariantHash& entry : node.m_symbols)
        {
            entry.erase("min");
            entry.erase("max");
        }
    world.profiles.AddDesc(std::move(desc));
    for (const char* symbol : {"ch0", "ch1"})
        world.store.fields[symbol] = {{"Lo", wxVariant(0.0)}, {"Hi", wxVariant(2000.0)}};
    MultiValueGraph* g = world.make();
    ASSERT_NE(g, nullptr);
    const wxImage shot = Snapshot(g);
    const wxRect area = g->GetLanesArea();
    const loggraph::LaneSpan lane2 = loggraph::LaneBounds(area.height, 2, 1, 1);
    const int row =
        area.y + static_cast<int>(std::lround(loggraph::ValueRow(500, 0, 2000, lane2.top, lane2.bottom)));
    ASSERT_GT(row, area.y + (lane2.top + lane2.bottom) / 2 + 5) << "the row tells the scales apart";
    // The curve may fall between two pixel rows, each then drawn in a darker red.
    const auto reddish = [&](int x, int y) {
        return shot.GetRed(x, y) > 100 && shot.GetGreen(x, y) < 40 && shot.GetBlue(x, y) < 40;
    };
    int red = 0;
    for (int x = 100; x < 500; x += 10)
        for (int dy = -1; dy <= 1; ++dy)
            if (reddish(x, row + dy))
            {
                ++red;
                break;
            }
    EXPECT_GE(red, 38) << "row " << row;
    world.remove(g);
}

// The lanes of a generated log (a ramp lane, a flat red lane) at the gauge's fixed size and first zoom,
// as the reference keeps them.
TEST(MultiValueGraph, LanesOfAGeneratedLogMatchTheirReference)
{
    GraphWorld world(300);
    MultiValueGraph* g = world.make();
    ASSERT_NE(g, nullptr);
    Snapshot(g);
    const wxImage& layer = g->Lanes().Layer();
    ASSERT_TRUE(layer.IsOk());
    EXPECT_TRUE(golden::MatchesGolden(layer, "lanes_generated_log"));
    world.remove(g);
}

TEST(MultiValueGraph, ThreeRecordsStaySlimFourGoLive)
{
    for (const auto& [records, live] : std::vector<std::pair<int, bool>>{{3, false}, {4, true}})
    {
        GraphWorld world(records);
        MultiValueGraph* g = world.make();
        ASSERT_NE(g, nullptr) << records;
        EXPECT_EQ(g->IsInitialised(), live) << records;
        EXPECT_EQ(g->IsSlimData(), !live) << records;
        // Both bubbles say so while the log is too short.
        EXPECT_EQ(g->GetBubble("time_selected"), live ? "No selection" : "ERROR") << records;
        EXPECT_EQ(g->GetBubble("magnify") == "ERROR", !live) << records;
        // Keys do nothing on a slim graph; a paint shows the error text, centred, on the background and
        // nothing else.
        Key(g, WXK_RIGHT);
        const wxImage shot = Snapshot(g);
        const wxPoint centre(shot.GetWidth() / 2, shot.GetHeight() / 2);
        int light = 0, elsewhere = 0, left = shot.GetWidth(), right = -1, top = shot.GetHeight(), bottom = -1;
        for (int y = 0; y < shot.GetHeight(); ++y)
            for (int x = 0; x < shot.GetWidth(); ++x)
            {
                if (shot.GetRed(x, y) <= 128 || shot.GetGreen(x, y) <= 128 || shot.GetBlue(x, y) <= 128)
                    continue;
                ++light;
                if (std::abs(x - centre.x) > 130 || std::abs(y - centre.y) > 12)
                    ++elsewhere;
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        if (!live)
        {
            EXPECT_GT(light, 100) << "the error text in the theme's white";
            EXPECT_EQ(elsewhere, 0);
            EXPECT_NEAR((left + right) / 2, centre.x, 4);
            EXPECT_NEAR((top + bottom) / 2, centre.y, 5);
            EXPECT_GT(right - left, 80);
        }
        else
        {
            EXPECT_GT(light, 0) << "the live graph's picture";
        }
        world.remove(g);
    }
}

// Online the graph is laid out before the ECU's first records and keeps the length it took until Update.
// While records arrive its face says so as soon as there are enough to draw, on the screen and without a
// key or the refresh toggle; Update then draws them.
TEST(MultiValueGraph, OnlineItsFaceTellsWhenUpdateHasRecordsToDrawAndUpdateDrawsThem)
{
    GraphWorld world(0);
    MultiValueGraph* g = world.make();
    ASSERT_NE(g, nullptr);
    ASSERT_FALSE(g->Toolbar().RefreshGauges());
    // The window paints the text itself: only what the program asked to repaint is painted by Update.
    const auto shows = [&](const wxString& text) {
        const bool painted = runEventLoopUntil(
            [&] {
                g->Update();
                return g->GetSlimTextPainted() == text;
            },
            20000);
        EXPECT_EQ(g->GetSlimText(), text);
        EXPECT_TRUE(painted) << "the window still shows \"" << g->GetSlimTextPainted() << "\"";
        return LightSpan(Snapshot(g));
    };
    // The window's first paint, before the ECU's first record.
    int paints = 0;
    g->Bind(wxEVT_PAINT, [&](wxPaintEvent& event) {
        ++paints;
        event.Skip();
    });
    ASSERT_TRUE(runEventLoopUntil(
        [&] {
            g->Update();
            return paints > 0;
        },
        20000));
    for (int r = 0; r < 3; ++r)
        world.appendLive(r);
    wxTheApp->ProcessPendingEvents();
    EXPECT_TRUE(g->IsSlimData());
    const std::pair<int, int> tooShort = shows("Error: not enough data!");

    world.appendLive(3);
    EXPECT_EQ(g->getHistoryLen(), 0) << "the length moved without Update";
    const std::pair<int, int> enough = shows("Press Update to show the records logged so far");
    EXPECT_GT(enough.second - enough.first, tooShort.second - tooShort.first + 40);

    for (int r = 4; r < 300; ++r)
        world.appendLive(r);
    ASSERT_TRUE(g->SendToolBarCommand("refreshlockedlen", wxVariant(0L)));
    EXPECT_TRUE(g->IsInitialised());
    EXPECT_EQ(g->getHistoryLen(), 300);
    EXPECT_EQ(g->GetSlimText(), "");
    ASSERT_TRUE(runEventLoopUntil([&] { return !g->IsStatRunning(); }, 30000));
    EXPECT_FALSE(const_cast<loggraph::LaneComposer&>(g->Lanes()).Columns().empty());
    world.remove(g);
}

TEST(MultiValueGraph, AProfileOrThemeIdNamingNoLoadedProfileFallsBackToOneThenDefaults)
{
    {
        GraphWorld world(500);
        MultiValueGraph* g = world.make("12", "");
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(g->GetDescProfileId(), 12u);
        EXPECT_EQ(g->GetThemeProfileId(), 1u);
        EXPECT_EQ(g->Desc().m_id, 1u);
        EXPECT_EQ(g->Desc().m_nodes.size(), 2u);
        EXPECT_EQ(g->Theme().GetId(), 1u);
        world.remove(g);
    }
    {
        // Nothing loaded at all: the built-in empty profile and theme; the graph lives and paints.
        GraphWorld world(500, false);
        MultiValueGraph* g = world.make("3", "4");
        ASSERT_NE(g, nullptr);
        EXPECT_TRUE(g->Desc().m_nodes.empty());
        EXPECT_TRUE(g->IsInitialised());
        Key(g, WXK_RIGHT);
        EXPECT_TRUE(Snapshot(g).IsOk());
        world.remove(g);
    }
}

TEST(MultiValueGraph, StepKeysMoveTheCursorAndTheSelectModifierGrowsASelection)
{
    GraphWorld world(2000);
    MultiValueGraph* g = world.make();
    ASSERT_NE(g, nullptr);
    Key(g, WXK_HOME, wxMOD_CONTROL);
    const int start = g->GetCursorIdx();
    Key(g, WXK_RIGHT);
    Key(g, WXK_RIGHT, wxMOD_NONE, wxEVT_KEY_UP);
    EXPECT_EQ(g->GetCursorIdx(), start + 1);
    EXPECT_EQ(g->GetSelection(), std::make_pair(-1, -1));

    // Shift held: the anchor takes the old cursor.
    Key(g, WXK_RIGHT, wxMOD_SHIFT);
    Key(g, WXK_RIGHT, wxMOD_SHIFT);
    EXPECT_EQ(g->GetAnchor(), start + 1);
    EXPECT_EQ(g->GetSelection(), std::make_pair(start + 1, start + 3));
    EXPECT_FALSE(g->GetBubble("time_selected").empty());
    // Without the modifier the same key clears it.
    Key(g, WXK_LEFT);
    EXPECT_EQ(g->GetAnchor(), -1);
    EXPECT_EQ(g->GetCursorIdx(), start + 2);

    // A step into the screen's last twentieth scrolls the screen by a fifth of it; the cursor goes on.
    const int left = g->GetLeftIdx(), right = g->GetRightIdx();
    Key(g, WXK_END);
    EXPECT_EQ(g->GetCursorIdx(), right - 1);
    EXPECT_NEAR(g->GetLeftIdx() - left, (right - left) / 5, 2);
    const int before = g->GetLeftIdx();
    Key(g, WXK_RIGHT);
    EXPECT_EQ(g->GetCursorIdx(), right);
    EXPECT_EQ(g->GetLeftIdx(), before);

    // The log's end and beyond: the cursor stops at N-1.
    Key(g, WXK_END, wxMOD_CONTROL);
    EXPECT_EQ(g->GetCursorIdx(), 1999);
    EXPECT_EQ(g->GetRightIdx(), 1999);
    Key(g, WXK_RIGHT);
    EXPECT_EQ(g->GetCursorIdx(), 1999);

    // Locked cursor keys are taken without effect.
    Key(g, 'L');
    Key(g, WXK_LEFT);
    EXPECT_EQ(g->GetCursorIdx(), 1999);
    Key(g, 'L');
    Key(g, WXK_LEFT);
    EXPECT_EQ(g->GetCursorIdx(), 1998);
    world.remove(g);
}

TEST(MultiValueGraph, AHeldStepKeyAcceleratesAfterTwoSecondsAndReleaseEndsIt)
{
    GraphWorld world(4000);
    MultiValueGraph* g = world.make();
    ASSERT_NE(g, nullptr);
    Key(g, WXK_HOME, wxMOD_CONTROL);
    Key(g, WXK_RIGHT, wxMOD_NONE, wxEVT_KEY_UP);
    struct Step
    {
        int64_t advanceMs;
        bool release;
        int moved;
    };
    const Step steps[] = {{0, false, 1},   {1000, false, 1}, {1000, false, 1}, {1, false, 10},
                          {10, false, 10}, {0, true, 0},     {0, false, 1}};
    for (const Step& s : steps)
    {
        world.now += s.advanceMs;
        if (s.release)
        {
            Key(g, WXK_RIGHT, wxMOD_NONE, wxEVT_KEY_UP);
            continue;
        }
        const int before = g->GetCursorIdx();
        Key(g, WXK_RIGHT);
        EXPECT_EQ(g->GetCursorIdx() - before, s.moved) << "after " << world.now;
    }
    world.remove(g);
}

TEST(MultiValueGraph, ZoomKeysWholeLogAndPreviousZoom)
{
    GraphWorld world(2000);
    MultiValueGraph* g = world.make();
    ASSERT_NE(g, nullptr);
    const size_t base = g->GetZoomHistory().size();
    Key(g, '+');
    EXPECT_EQ(g->GetZoom(), (loggraph::Zoom{2, 1}));
    Key(g, '+', wxMOD_CONTROL);
    EXPECT_EQ(g->GetZoom(), (loggraph::Zoom{4, 1}));
    EXPECT_EQ(g->getStep(), 4);

    // The whole log on one screen: from the lowest index r to N-1.
    Key(g, 'A');
    const loggraph::Zoom all = g->GetZoom();
    EXPECT_EQ(all.magnify, 1);
    EXPECT_GT(all.resolution, 1);
    EXPECT_LE(g->GetLeftIdx(), 2 * all.resolution);
    EXPECT_GT(g->GetRightIdx(), 1999 - all.resolution);
    EXPECT_EQ(g->GetZoomHistory().size(), base + 3);

    Key(g, WXK_BACK);
    EXPECT_EQ(g->GetZoom(), (loggraph::Zoom{4, 1}));
    Key(g, WXK_BACK);
    EXPECT_EQ(g->GetZoom(), (loggraph::Zoom{2, 1}));
    EXPECT_EQ(g->GetZoomHistory().size(), base + 1);

    // A long session of zooms keeps a bounded history.
    for (int i = 0; i < 200; ++i)
        Key(g, i % 2 ? '+' : '-');
    EXPECT_LE(g->GetZoomHistory().size(), loggraph::ZoomHistory::kMaxEntries);
    world.remove(g);
}

TEST(MultiValueGraph, ToolbarCommands)
{
    GraphWorld world(2000);
    MultiValueGraph* g = world.make();
    ASSERT_NE(g, nullptr);
    struct Row
    {
        const char* name;
        wxVariant value;
        bool handled;
        loggraph::Zoom zoom;
    };
    const Row rows[] = {
        {"setzoom", wxVariant("300%"), true, {3, 1}},  {"setzoom", wxVariant("1/4"), true, {1, 4}},
        {"setzoom", wxVariant("100"), true, {1, 1}},   {"setzoom", wxVariant("50%"), true, {1, 1}},
        {"deltazoom", wxVariant(2L), true, {3, 1}},    {"fittosel", wxVariant(), false, {3, 1}},
        {"nosuchcommand", wxVariant(), false, {3, 1}},
    };
    for (const Row& row : rows)
    {
        EXPECT_EQ(g->SendToolBarCommand(row.name, row.value), row.handled) << row.name;
        EXPECT_EQ(g->GetZoom(), row.zoom) << row.name << " " << row.value.MakeString();
    }
    EXPECT_EQ(g->Toolbar().ZoomText(), "300%");
    EXPECT_FALSE(g->Toolbar().ZoomEntries().empty());

    // The toolbar folds away: the lanes area moves up by its height.
    const int y = g->GetLanesArea().y;
    Key(g, 'T');
    EXPECT_FALSE(g->Toolbar().IsShown());
    EXPECT_EQ(g->GetLanesArea().y, y - MultiValueGraph::kToolbarHeight);
    world.remove(g);
}

TEST(MultiValueGraph, ClickDragShiftClickPanAndSummaryBar)
{
    GraphWorld world(2000);
    MultiValueGraph* g = world.make();
    ASSERT_NE(g, nullptr);
    const int y = MidLaneY(g);

    // A click puts the cursor on the column under the mouse.
    const int target = g->RecordAtX(200);
    Mouse(g, wxEVT_LEFT_DOWN, 200, y, wxMOD_NONE, true);
    Mouse(g, wxEVT_LEFT_UP, 200, y);
    EXPECT_EQ(g->GetCursorIdx(), target);
    EXPECT_EQ(g->GetSelection(), std::make_pair(-1, -1));

    // A drag selects from the press to the release.
    Mouse(g, wxEVT_LEFT_DOWN, 100, y, wxMOD_NONE, true);
    Mouse(g, wxEVT_MOTION, 180, y, wxMOD_NONE, true);
    Mouse(g, wxEVT_MOTION, 300, y, wxMOD_NONE, true);
    Mouse(g, wxEVT_LEFT_UP, 300, y);
    EXPECT_EQ(g->GetSelection(), std::make_pair(g->RecordAtX(100), g->RecordAtX(300)));
    EXPECT_EQ(g->GetCursorStateFlags(), 0);

    // Shift-click extends from the anchor.
    Mouse(g, wxEVT_LEFT_DOWN, 400, y, wxMOD_SHIFT, true);
    Mouse(g, wxEVT_LEFT_UP, 400, y, wxMOD_SHIFT);
    EXPECT_EQ(g->GetSelection(), std::make_pair(g->RecordAtX(100), g->RecordAtX(400)));

    // Zoom to the selection fills the screen with it.
    const auto sel = g->GetSelection();
    Key(g, 'S');
    EXPECT_LE(g->GetLeftIdx(), sel.first);
    EXPECT_GE(g->GetRightIdx(), sel.second);
    EXPECT_GT(g->GetZoom().magnify, 1);

    // A click on the middle of the summary bar: the cursor at trunc(N/2).
    Key(g, 'A');
    Key(g, '+', wxMOD_CONTROL);
    const wxRect bar = g->GetSummaryBarRect();
    Mouse(g, wxEVT_LEFT_DOWN, bar.width / 2, bar.y + bar.height / 2, wxMOD_NONE, true);
    Mouse(g, wxEVT_LEFT_UP, bar.width / 2, bar.y + bar.height / 2);
    EXPECT_NEAR(g->GetCursorIdx(), 1000, g->GetZoom().resolution);
    EXPECT_LE(g->GetLeftIdx(), g->GetCursorIdx());
    EXPECT_GE(g->GetRightIdx(), g->GetCursorIdx());

    // Ctrl-drag pans: dragging right shows earlier records.
    g->SendToolBarCommand("setzoom", "100");
    Key(g, WXK_END, wxMOD_CONTROL);
    const int left = g->GetLeftIdx();
    Mouse(g, wxEVT_LEFT_DOWN, 300, y, wxMOD_CONTROL, true);
    Mouse(g, wxEVT_MOTION, 400, y, wxMOD_CONTROL, true);
    Mouse(g, wxEVT_LEFT_UP, 400, y, wxMOD_CONTROL);
    EXPECT_EQ(g->GetLeftIdx(), left - 100);
    world.remove(g);
}

TEST(MultiValueGraph, TheToolbarPanelTurnsItsButtonsIntoGraphCommands)
{
    GraphWorld world(2000);
    MultiValueGraph* g = world.make();
    ASSERT_NE(g, nullptr);
    MVG_ToolbarPanel& bar = g->Toolbar();
    // Below the caption across the whole width.
    EXPECT_EQ(bar.GetRect(), wxRect(0, 20, g->GetClientSize().x, MultiValueGraph::kToolbarHeight));
    auto click = [&](int id) {
        wxCommandEvent event(wxEVT_BUTTON, id);
        event.SetEventObject(&bar);
        bar.GetEventHandler()->ProcessEvent(event);
    };
    click(MVG_ToolbarPanel::ID_ZOOM_IN);
    EXPECT_EQ(g->GetZoom(), (loggraph::Zoom{2, 1}));
    EXPECT_EQ(bar.ZoomText(), "200%") << "the graph sets the box after every zoom change";
    click(MVG_ToolbarPanel::ID_ZOOM_OUT);
    click(MVG_ToolbarPanel::ID_ZOOM_OUT);
    EXPECT_EQ(g->GetZoom(), (loggraph::Zoom{1, 2}));
    click(MVG_ToolbarPanel::ID_ZOOM_ORIGINAL);
    EXPECT_EQ(g->GetZoom(), (loggraph::Zoom{1, 1}));
    click(MVG_ToolbarPanel::ID_ZOOM_SELECTION);
    EXPECT_EQ(g->GetZoom(), (loggraph::Zoom{1, 1})) << "no selection, nothing to fit";

    // A choice of the user in the zoom box zooms; the graph's own "setzoom" sends nothing back.
    wxComboBox* box = bar.GetZoomBox();
    const int entry = box->FindString("300%", true);
    ASSERT_NE(entry, wxNOT_FOUND);
    box->SetSelection(entry);
    wxCommandEvent chosen(wxEVT_COMBOBOX, MVG_ToolbarPanel::ID_ZOOM_BOX);
    chosen.SetEventObject(box);
    box->GetEventHandler()->ProcessEvent(chosen);
    EXPECT_EQ(g->GetZoom(), (loggraph::Zoom{3, 1}));
    EXPECT_TRUE(bar.SendCommand("setzoom", wxVariant("nosuchlevel")));
    EXPECT_EQ(bar.ZoomText(), "300%") << "an unknown level keeps the selection";
    EXPECT_TRUE(bar.SendCommand("zoomboxinit", wxVariant(wxArrayString())));
    EXPECT_TRUE(bar.ZoomEntries().empty());
    EXPECT_EQ(bar.ZoomText(), "");

    EXPECT_FALSE(bar.SendCommand("nosuchcommand", wxVariant(1L)));
    EXPECT_EQ(bar.GetValue("").GetType(), "long");
    EXPECT_EQ(bar.GetValue("refreshgauges").GetType(), "bool");

    // A press on the switch flips it and sends nothing; disabled, it keeps its state and takes no press.
    bcButton* refresh = bar.GetRefreshButton();
    const wxRect r = refresh->GetRect();
    auto press = [&] {
        for (auto type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP})
        {
            wxMouseEvent mouse(type);
            mouse.SetPosition(wxPoint(r.x + r.width / 2, r.y + r.height / 2));
            mouse.SetEventObject(&bar);
            bar.GetEventHandler()->ProcessEvent(mouse);
        }
        wxTheApp->ProcessPendingEvents();
    };
    const loggraph::Zoom before = g->GetZoom();
    press();
    EXPECT_TRUE(bar.GetValue("refreshgauges").GetBool());
    EXPECT_EQ(g->GetZoom(), before);
    EXPECT_TRUE(bar.SendCommand("enable_refresh_button", wxVariant(false)));
    press();
    EXPECT_TRUE(bar.RefreshGauges()) << "a disabled switch keeps its state";

    // "Update" is as high as the markers button.
    BitmapCanvasWidgetBase* markers = bar.SearchWidget(MVG_ToolbarPanel::ID_MARKERS);
    BitmapCanvasWidgetBase* update = bar.SearchWidget(MVG_ToolbarPanel::ID_UPDATE);
    ASSERT_TRUE(markers && update);
    EXPECT_EQ(update->GetRect().height, markers->GetRect().height);
    world.remove(g);
}

TEST(MultiValueGraph, WheelZoomsInAndOut)
{
    GraphWorld world(2000);
    MultiValueGraph* g = world.make();
    ASSERT_NE(g, nullptr);
    const int y = MidLaneY(g);
    Mouse(g, wxEVT_MOUSEWHEEL, 200, y, wxMOD_NONE, false, 120);
    EXPECT_EQ(g->GetZoom(), (loggraph::Zoom{2, 1}));
    Mouse(g, wxEVT_MOUSEWHEEL, 200, y, wxMOD_CONTROL, false, 120);
    EXPECT_EQ(g->GetZoom(), (loggraph::Zoom{4, 1}));
    Mouse(g, wxEVT_MOUSEWHEEL, 200, y, wxMOD_NONE, false, -120);
    EXPECT_EQ(g->GetZoom(), (loggraph::Zoom{3, 1}));
    world.remove(g);
}

TEST(MultiValueGraph, SettingsSurviveRecreation)
{
    GraphWorld world(2000);
    MultiValueGraph* g = world.make();
    ASSERT_NE(g, nullptr);
    g->SendToolBarCommand("setzoom", "300%");
    Key(g, WXK_RIGHT);
    Key(g, WXK_RIGHT);
    Key(g, 'T');
    const int cursor = g->GetCursorIdx();
    world.remove(g);

    g = world.make();
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->GetZoom(), (loggraph::Zoom{3, 1}));
    EXPECT_EQ(g->GetCursorIdx(), cursor);
    EXPECT_FALSE(g->Toolbar().IsShown());
    world.remove(g);
}

TEST(MultiValueGraph, TheRefreshTimerRepaintsOnlyWhenPaced)
{
    GraphWorld world(2000);
    MultiValueGraph* g = world.make();
    ASSERT_NE(g, nullptr);
    world.now += 1000;
    g->RefreshTick();
    Key(g, WXK_RIGHT);
    ASSERT_TRUE(g->IsRepaintNeeded());
    world.now += 50;
    EXPECT_FALSE(g->RefreshTick());
    EXPECT_TRUE(g->IsRepaintNeeded());
    world.now += 150; // the cursor moved: repaint although the last one was 200 ms ago
    EXPECT_TRUE(g->RefreshTick());
    EXPECT_FALSE(g->IsRepaintNeeded());
    world.remove(g);
}

TEST(MultiValueGraph, PopupMenuSwitchesProfileThemeAndScrollBarWithOneHandler)
{
    GraphWorld world(2000);
    auto second = std::make_unique<MultiGraphDesc>();
    second->m_id = 2;
    second->m_title = "B single lane";
    second->m_nodes.resize(1);
    wxVariantHash ch1;
    ch1["id"] = 20L;
    ch1["name"] = "ch1";
    second->m_nodes[0].m_symbols.push_back(ch1);
    world.profiles.AddDesc(std::move(second));
    MultiValueGraph* g = world.make();
    ASSERT_NE(g, nullptr);

    auto itemFor = [](wxMenu& menu, const wxString& sub, const wxString& label) {
        const int subId = menu.FindItem(sub);
        wxMenuItem* subItem = menu.FindItem(subId);
        if (!subItem || !subItem->GetSubMenu())
            return wxNOT_FOUND;
        return subItem->GetSubMenu()->FindItem(label);
    };
    auto choose = [g](int id) {
        wxCommandEvent e(wxEVT_MENU, id);
        e.SetEventObject(g);
        g->GetEventHandler()->ProcessEvent(e);
    };

    // Menus built several times before a choice: the choice still runs once.
    int staleId = wxNOT_FOUND;
    for (int build = 0; build < 3; ++build)
    {
        wxMenu menu;
        g->CreatePopupMenu(menu);
        if (build == 0)
            staleId = itemFor(menu, "Profiles", "B single lane");
        if (build == 2)
        {
            ASSERT_NE(itemFor(menu, "Profiles", "B single lane"), wxNOT_FOUND);
            // An id of an older build is no longer mapped: nothing changes.
            choose(staleId);
            EXPECT_EQ(g->GetDescProfileId(), 1u);
            choose(itemFor(menu, "Profiles", "B single lane"));
        }
    }
    EXPECT_EQ(g->GetDescProfileId(), 2u);
    EXPECT_EQ(g->Desc().m_nodes.size(), 1u);
    EXPECT_TRUE(g->IsRepaintNeeded());

    const int bottom = g->GetLanesArea().GetBottom();
    wxMenu menu;
    g->CreatePopupMenu(menu);
    choose(itemFor(menu, "Scrollbar position", "Footer"));
    EXPECT_EQ(g->GetLanesArea().GetBottom(), bottom - 20);
    choose(123456); // an id no menu gave: nothing
    EXPECT_EQ(g->GetDescProfileId(), 2u);
    world.remove(g);
}

TEST(MultiValueGraph, StatisticsShowAndAlwaysHideTheProgressWindowAndTheBoxesGainMaxMin)
{
    GraphWorld world(3000);
    MultiValueGraph* g = world.make();
    ASSERT_NE(g, nullptr);
    ASSERT_TRUE(g->startOverallStatisticsCalculationProcess());
    ASSERT_NE(g->GetStatProgressWindow(), nullptr);
    EXPECT_TRUE(g->GetStatProgressWindow()->IsShown());
    // A second request while the first runs is dropped, not stacked; keys wait for the end (the worker
    // reads the graph's history).
    EXPECT_FALSE(g->CalcStat(0, 10, "ch0", "In selected:"));
    const int cursor = g->GetCursorIdx();
    Key(g, WXK_RIGHT);
    EXPECT_EQ(g->GetCursorIdx(), cursor);
    ASSERT_TRUE(runEventLoopUntil([g] { return !g->IsStatRunning(); }, 60000));
    EXPECT_FALSE(g->GetStatProgressWindow()->IsShown());
    const auto ch0 = g->GetOverallStats().find("ch0");
    ASSERT_NE(ch0, g->GetOverallStats().end());
    EXPECT_DOUBLE_EQ(ch0->second.find("max")->second.GetDouble(), 999.0);
    EXPECT_DOUBLE_EQ(ch0->second.find("min")->second.GetDouble(), 0.0);

    ASSERT_TRUE(g->CalcStat(100, 199, "ch0", "In selected:"));
    EXPECT_TRUE(g->GetStatProgressWindow()->IsShown());
    ASSERT_TRUE(runEventLoopUntil([g] { return !g->IsStatRunning(); }, 60000));
    EXPECT_FALSE(g->GetStatProgressWindow()->IsShown());
    EXPECT_DOUBLE_EQ(g->GetRangeStat().find("max")->second.GetDouble(), 199.0);
    EXPECT_DOUBLE_EQ(g->GetRangeStat().find("min")->second.GetDouble(), 100.0);
    world.remove(g);
}

TEST(MultiValueGraph, SavingTheSelectedAreaAsksOnceOnTheFinalNameAndWritesExactlyTheRange)
{
    GraphWorld world(2000);
    MultiValueGraph* g = world.make();
    ASSERT_NE(g, nullptr);
    Key(g, WXK_HOME, wxMOD_CONTROL);
    for (int i = 0; i < 10; ++i)
        Key(g, WXK_RIGHT);
    for (int i = 0; i < 20; ++i)
        Key(g, WXK_RIGHT, wxMOD_SHIFT);
    const auto sel = g->GetSelection();
    ASSERT_EQ(sel.second - sel.first, 20);

    const wxString existing = world.temp.file("cut.quorlog");
    {
        wxFFile f(existing, "wb");
        f.Write(wxString("keep me"));
    }
    std::vector<wxString> asked;
    bool answer = false;
    g->SetSaveHooks({[&] { return world.temp.file("cut.txt"); },
                     [&](const wxString& path) {
                         asked.push_back(path);
                         return answer;
                     },
                     [](const wxString&) {}});
    EXPECT_FALSE(g->SaveSelectedArea());
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], existing);
    wxString text;
    wxFFile(existing, "rb").ReadAll(&text);
    EXPECT_EQ(text, "keep me");

    answer = true;
    Key(g, 'S', wxMOD_CONTROL);
    EXPECT_EQ(asked.size(), 2u);
    QuorLogReader reader;
    reader.SetInputFile(existing);
    ASSERT_EQ(reader.ParseHeader(), QuorLogReader::HEADER_OK);
    VEZAPacket p;
    int packets = 0;
    while (reader.getNext(p) == QuorLogReader::NEXT_OK)
        ++packets;
    EXPECT_EQ(packets, sel.second - sel.first + 1);
    world.remove(g);
}

// User markers written into the log at records 10, 50 and 90: the jump keys go from marker to marker and
// wrap round the log, hidden markers are neither jumped to nor drawn, and the visibility is kept.
TEST(MultiValueGraph, MarkerJumpsWrapAndHiddenMarkersAreNeitherJumpedToNorDrawn)
{
    GraphWorld world(200, true, {10, 50, 90});
    MultiValueGraph* g = world.make();
    ASSERT_NE(g, nullptr);
    ASSERT_EQ(g->Markers().at(MultiValueGraph::kUserMarker).indices, (std::vector<int>{10, 50, 90}));
    // Stored settings without the visibility keys: both kinds start hidden and are not jumped to.
    EXPECT_FALSE(g->Markers().at(MultiValueGraph::kUserMarker).show);
    EXPECT_FALSE(g->Markers().at(MultiValueGraph::kStaticMarker).show);
    g->MoveCursorTo(30);
    EXPECT_TRUE(g->RunHotKeySymbol("MG_JUMP_NEXT_MARKER", false));
    EXPECT_EQ(g->GetCursorIdx(), 30);
    world.remove(g);
    world.store.stored["MultiGraph/9"]["showusermarker"] = true;
    world.store.stored["MultiGraph/9"]["showstaticmarker"] = true;
    g = world.make();
    ASSERT_NE(g, nullptr);
    ASSERT_TRUE(g->Markers().at(MultiValueGraph::kUserMarker).show);

    struct Jump
    {
        int from;
        const char* symbol;
        int to;
    };
    for (const Jump& j : {Jump{50, "MG_JUMP_NEXT_MARKER", 90}, Jump{50, "MG_JUMP_PREV_MARKER", 10},
                          Jump{95, "MG_JUMP_NEXT_MARKER", 10}, Jump{5, "MG_JUMP_PREV_MARKER", 90},
                          Jump{10, "MG_JUMP_PREV_MARKER", 90}})
    {
        g->MoveCursorTo(j.from);
        ASSERT_EQ(g->GetCursorIdx(), j.from);
        EXPECT_TRUE(g->RunHotKeySymbol(j.symbol, false));
        EXPECT_EQ(g->GetCursorIdx(), j.to) << j.from << " " << j.symbol;
        EXPECT_EQ(g->GetAnchor(), -1);
    }

    // The default keys: '.' next, ',' previous.
    g->MoveCursorTo(20);
    Key(g, '.');
    EXPECT_EQ(g->GetCursorIdx(), 50);
    Key(g, ',');
    EXPECT_EQ(g->GetCursorIdx(), 10);

    // The line of a marker on screen stands at its column's right edge across the lanes.
    g->MoveCursorTo(10);
    ASSERT_LE(g->GetLeftIdx(), 50);
    ASSERT_GE(g->GetRightIdx(), 50);
    const int lx = g->RecordX(50) - 1;
    const int ly = g->GetLanesArea().y + g->GetLanesArea().height - 3;
    const wxColour line(0, 200, 255);
    EXPECT_TRUE(Near(Snapshot(g), lx, ly, line, 40));

    // Unchecking the user markers' item of the popup menu hides their lines; static ones stay shown.
    {
        wxMenu menu;
        g->CreatePopupMenu(menu);
        wxMenuItem* sub = menu.FindItem(menu.FindItem("Markers"));
        ASSERT_TRUE(sub && sub->GetSubMenu());
        const int item = sub->GetSubMenu()->FindItem("User marker");
        ASSERT_NE(item, wxNOT_FOUND);
        EXPECT_TRUE(sub->GetSubMenu()->IsChecked(item));
        wxCommandEvent e(wxEVT_MENU, item);
        e.SetInt(0);
        e.SetEventObject(g);
        g->GetEventHandler()->ProcessEvent(e);
    }
    EXPECT_FALSE(g->Markers().at(MultiValueGraph::kUserMarker).show);
    EXPECT_TRUE(g->Markers().at(MultiValueGraph::kStaticMarker).show);
    EXPECT_FALSE(Near(Snapshot(g), lx, ly, line, 40));
    g->MoveCursorTo(30);
    EXPECT_TRUE(g->RunHotKeySymbol("MG_JUMP_NEXT_MARKER", false));
    EXPECT_EQ(g->GetCursorIdx(), 30);

    // The settings dialog: boxes toggled then Cancel change nothing; OK writes them back.
    for (const int answer : {wxID_CANCEL, wxID_OK})
    {
        g->SetMarkerDialogAnswer([answer](wxDialog& d) {
            for (wxWindow* child : d.GetChildren())
                if (auto* box = dynamic_cast<wxCheckBox*>(child); box && box->GetLabel() == "User marker")
                    box->SetValue(true);
            return answer;
        });
        EXPECT_TRUE(g->RunHotKeySymbol("MG_MARKER_SETTINGS_DIALOG", false));
        EXPECT_EQ(g->Markers().at(MultiValueGraph::kUserMarker).show, answer == wxID_OK);
    }
    g->ShowMarkers(MultiValueGraph::kUserMarker, false);
    EXPECT_TRUE(g->SendToolBarCommand("openmarkersdlg", wxVariant()));
    EXPECT_TRUE(g->Markers().at(MultiValueGraph::kUserMarker).show);
    g->ShowMarkers(MultiValueGraph::kUserMarker, false);

    // Each kind's visibility survives recreation.
    world.remove(g);
    g = world.make();
    ASSERT_NE(g, nullptr);
    EXPECT_FALSE(g->Markers().at(MultiValueGraph::kUserMarker).show);
    EXPECT_TRUE(g->Markers().at(MultiValueGraph::kStaticMarker).show);
    world.remove(g);
}

// Resting the mouse on a marker tick of the summary bar shows a tooltip with the record and its time,
// its pointer on the tick; moving off removes it.
TEST(MultiValueGraph, SummaryBarMarkerShowsItsRecordAndTimeInATooltip)
{
    GraphWorld world(200, true, {10, 50, 90});
    world.store.stored["MultiGraph/9"]["showusermarker"] = true;
    MultiValueGraph* g = world.make();
    ASSERT_NE(g, nullptr);
    Snapshot(g); // the ticks' hit rectangles come from a paint
    const wxRect bar = g->GetSummaryBarRect();
    const int tickX = bar.x + static_cast<int>(50.0 / 200 * bar.width);
    Mouse(g, wxEVT_MOTION, tickX, bar.y + bar.height / 2);
    EXPECT_EQ(g->GetHoverMarker(), 50);
    ASSERT_TRUE(g->HasMarkerToolTip());

    IntArray wanted;
    wanted.push_back(50);
    DoubleHashArray fetched;
    world.graphHistory->getHistory(wanted, fetched, true);
    ASSERT_EQ(fetched.size(), 1u);
    const double seconds = (*fetched[0])["time"];
    for (DoubleHash* d : fetched)
        delete d;
    EXPECT_EQ(g->MarkerToolTip().GetProperty(TTP_TEXT, wxString()).MakeString(),
              "Idx: 50\nTime: " +
                  loggraph::FormatTimeSpan(static_cast<int>(std::lround(seconds * 1000)), true));

    // The box in the theme's colours (filled with the background, bordered and written in the text
    // colour, which nothing else above the bar uses) over the tick, the pointer's tip at the bar's top.
    auto whiteAboveTick = [&](const wxImage& shot) {
        int white = 0;
        for (int y = std::max(0, bar.y - 40); y < bar.y; ++y)
            for (int x = tickX - 30; x <= tickX + 30; ++x)
                white += Near(shot, x, y, wxColour(255, 255, 255), 40) ? 1 : 0;
        return white;
    };
    const wxImage shot = Snapshot(g);
    EXPECT_GT(whiteAboveTick(shot), 20);
    bool tipAtBar = false;
    for (int x = tickX - 2; x <= tickX + 2; ++x)
        for (int y = bar.y - 3; y < bar.y; ++y)
            tipAtBar = tipAtBar || Near(shot, x, y, wxColour(255, 255, 255), 100);
    EXPECT_TRUE(tipAtBar);

    // Off the tick: no tooltip.
    Mouse(g, wxEVT_MOTION, bar.x + bar.width - 5, bar.y - 40);
    EXPECT_EQ(g->GetHoverMarker(), -1);
    EXPECT_FALSE(g->HasMarkerToolTip());
    EXPECT_EQ(whiteAboveTick(Snapshot(g)), 0);
    world.remove(g);
}

namespace {

struct RecordingEditors : MVG_EditorsIF
{
    std::vector<std::vector<long>> opened; // desc: {profile, node, entry}; theme: {theme}
    void OpenDescEditor(MultiValueGraph&, unsigned profileId, long nodeId, long entryId) override
    {
        opened.push_back({static_cast<long>(profileId), nodeId, entryId});
    }
    void OpenThemeEditor(MultiValueGraph&, unsigned themeId) override
    {
        opened.push_back({static_cast<long>(themeId)});
    }
};

wxMenu* SubMenu(wxMenu& menu, const wxString& label)
{
    for (wxMenuItem* item : menu.GetMenuItems())
        if (item->GetItemLabelText() == label)
            return item->GetSubMenu();
    return nullptr;
}

std::vector<wxString> Labels(wxMenu& menu)
{
    std::vector<wxString> out;
    for (wxMenuItem* item : menu.GetMenuItems())
        out.push_back(item->IsSeparator() ? wxString("-") : item->GetItemLabelText());
    return out;
}

void Choose(MultiValueGraph* g, int id)
{
    wxCommandEvent e(wxEVT_MENU, id);
    e.SetEventObject(g);
    g->GetEventHandler()->ProcessEvent(e);
}

wxVariantHash StoredEntry(GraphWorld& world, long id)
{
    for (const MultiGraphDescNode& node : world.profiles.GetMultiGraphDesc(1)->m_nodes)
        for (const wxVariantHash& e : node.m_symbols)
            if (e.find("id") != e.end() && e.find("id")->second.GetLong() == id)
                return e;
    return {};
}

} // namespace

// A right click on a symbol title offers the symbol's choosers, search and statistics; elsewhere the menu
// starts at the profiles. Choosing a symbol swaps the lane's entry (asking first when another entry shows
// it), choosing a gauge descriptor sets the entry's; the editors open at the entry's lane and symbol.
TEST(MultiValueGraph, PopupChoosersSwapTheSymbolAndItsDescriptorAndOpenTheEditorsThere)
{
    GraphWorld world(300);
    wxVariantHash ch0 = StoredEntry(world, 10);
    ch0["node_id"] = 3L;
    ch0["gaugedesc_id"] = 4L;
    ASSERT_TRUE(world.profiles.UpdateSymbol(1, ch0));
    for (int i = 0; i < 45; ++i)
        world.store.index(wxString::Format("sym%02d", i), "temp", wxString::Format("Symbol %02d", i),
                          "Engine");
    world.store.index("ch0", "rpm", "Channel zero", "Inputs");
    world.store.index("ch1", "rpm", "Channel one", "Inputs");
    for (long id : {4L, 5L})
    {
        world.store.addDesc(wxString::Format("rpm look %ld", id), "rpm");
        (*world.store.m_gaugeDescs.Last())["id"] = id;
    }
    world.store.addDesc("temp look", "temp");
    (*world.store.m_gaugeDescs.Last())["id"] = 6L;
    // Flags by group; a flag of a group the store does not hold is left out.
    QuorFlagDescManager flags;
    flags.AddGroup("Engine flags");
    for (const auto& [name, group] : std::vector<std::pair<const char*, const char*>>{
             {"knock", "Engine flags"}, {"idle", "Engine flags"}, {"orphan", "No such group"}})
    {
        QuorFlagDesc flag;
        flag["name"] = name;
        flag["group_title"] = group;
        flags.AddFlag(flag);
    }
    world.store.m_flagDescs = &flags;

    MultiValueGraph* g = world.make();
    ASSERT_NE(g, nullptr);
    Snapshot(g); // the titles' rectangles come from a paint
    const wxPoint outside(g->GetLanesArea().x + g->GetLanesArea().width / 2,
                          g->GetLanesArea().GetBottom() - 5);
    ASSERT_TRUE(g->GetHoverSymbolByPos(outside).empty());
    {
        wxMenu menu;
        g->CreatePopupMenu(menu, outside);
        const std::vector<wxString> labels = Labels(menu);
        ASSERT_FALSE(labels.empty());
        EXPECT_EQ(labels.front(), "Profiles");
        EXPECT_EQ(std::count(labels.begin(), labels.end(), "Select symbol"), 0);
    }

    // Over ch0's title, no selection: statistics of the screen and of the whole log only.
    wxPoint title = wxDefaultPosition;
    for (int x = 0; x < 200 && title == wxDefaultPosition; ++x)
        for (int y = g->GetLanesArea().y; y < g->GetLanesArea().y + 30; ++y)
            if (g->GetHoverSymbolByPos(wxPoint(x, y)) == "ch0")
            {
                title = wxPoint(x + 2, y + 2);
                break;
            }
    ASSERT_NE(title, wxDefaultPosition);
    Key(g, WXK_RIGHT);
    {
        wxMenu menu;
        g->CreatePopupMenu(menu, title);
        EXPECT_EQ(g->GetPopupSymbol(), "ch0");
        const std::vector<wxString> labels = Labels(menu);
        ASSERT_GE(labels.size(), 3u);
        EXPECT_EQ(labels[0], "Select symbol");
        EXPECT_EQ(labels[1], "Select symbol descriptor");
        EXPECT_EQ(labels[2], "-");
        EXPECT_NE(std::find(labels.begin(), labels.end(), "Search for ch0"), labels.end());
        wxMenu* stats = SubMenu(menu, "Statistics for ch0");
        ASSERT_NE(stats, nullptr);
        EXPECT_EQ(Labels(*stats), (std::vector<wxString>{"In visible screen", "In whole log"}));

        // The symbol chooser: a submenu per group, the lane's symbol checked.
        wxMenu* symbols = SubMenu(menu, "Select symbol");
        ASSERT_NE(symbols, nullptr);
        wxMenu* engine = SubMenu(*symbols, "Engine");
        wxMenu* inputs = SubMenu(*symbols, "Inputs");
        ASSERT_TRUE(engine && inputs);
        EXPECT_EQ(engine->GetMenuItemCount(), 45u);
        EXPECT_TRUE(inputs->IsChecked(inputs->FindItem("Channel zero")));
        EXPECT_FALSE(inputs->IsChecked(inputs->FindItem("Channel one")));
        EXPECT_EQ(Labels(*symbols).back(), "Flags");
        wxMenu* engineFlags = SubMenu(*SubMenu(*symbols, "Flags"), "Engine flags");
        ASSERT_NE(engineFlags, nullptr);
        EXPECT_EQ(Labels(*engineFlags), (std::vector<wxString>{"idle", "knock"}));

        // The descriptor chooser: the descriptors of the symbol's type, the entry's one checked.
        wxMenu* descs = SubMenu(menu, "Select symbol descriptor");
        ASSERT_NE(descs, nullptr);
        EXPECT_EQ(Labels(*descs), (std::vector<wxString>{"rpm look 4", "rpm look 5"}));
        EXPECT_TRUE(descs->IsChecked(descs->FindItem("rpm look 4")));
        Choose(g, descs->FindItem("rpm look 5"));
        EXPECT_EQ(StoredEntry(world, 10)["gaugedesc_id"].GetLong(), 5L);

        // The editors, at the entry's lane and symbol as each item says.
        RecordingEditors editors;
        MultiValueGraph::SetEditors(&editors);
        for (int id : {MultiValueGraph::ID_DESC_EDITOR_PROFILE, MultiValueGraph::ID_DESC_EDITOR_NODE,
                       MultiValueGraph::ID_DESC_EDITOR_SYMBOL, MultiValueGraph::ID_THEME_EDITOR})
            Choose(g, id);
        MultiValueGraph::SetEditors(nullptr);
        EXPECT_EQ(editors.opened, (std::vector<std::vector<long>>{{1, 0, 0}, {1, 3, 0}, {1, 3, 10}, {1}}));
        Choose(g, MultiValueGraph::ID_DESC_EDITOR_SYMBOL); // none installed: nothing opens, nothing breaks
    }

    // Another entry shows ch1: the collision question; No keeps the profile, Yes swaps and drops the
    // entry's gauge descriptor.
    std::vector<wxString> asked;
    for (const bool yes : {false, true})
    {
        g->SetQuestionHook([&asked, yes](const wxString& text, const wxString& caption) {
            asked.push_back(caption + ": " + text);
            return yes;
        });
        wxMenu menu;
        g->CreatePopupMenu(menu, title);
        wxMenu* inputs = SubMenu(*SubMenu(menu, "Select symbol"), "Inputs");
        ASSERT_NE(inputs, nullptr);
        Choose(g, inputs->FindItem("Channel one"));
        EXPECT_EQ(StoredEntry(world, 10)["name"].GetString(), yes ? "ch1" : "ch0");
        EXPECT_EQ(StoredEntry(world, 10).count("gaugedesc_id"), yes ? 0u : 1u);
    }
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0], "Symbolname collision: The selected symbolname is alredy used.\n"
                        "Do you really want to use for this item?");

    // A symbol no entry shows: swapped without a question; the lane's own symbol changes nothing.
    asked.clear();
    Snapshot(g);
    wxPoint title1 = wxDefaultPosition;
    for (int x = 0; x < 200 && title1 == wxDefaultPosition; ++x)
        for (int y = g->GetLanesArea().y; y < g->GetLanesArea().y + 30; ++y)
            if (!g->GetHoverSymbolByPos(wxPoint(x, y)).empty())
            {
                title1 = wxPoint(x + 2, y + 2);
                break;
            }
    ASSERT_NE(title1, wxDefaultPosition);
    {
        wxMenu menu;
        g->CreatePopupMenu(menu, title1);
        ASSERT_EQ(g->GetPopupSymbol(), "ch1");
        wxMenu* symbols = SubMenu(menu, "Select symbol");
        Choose(g, SubMenu(*symbols, "Inputs")->FindItem("Channel one"));
        EXPECT_EQ(StoredEntry(world, 10)["name"].GetString(), "ch1");
        Choose(g, SubMenu(*symbols, "Engine")->FindItem("Symbol 07"));
    }
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(StoredEntry(world, 10)["name"].GetString(), "sym07");
    world.remove(g);
}

// A real right click on a lane title (the display's pointer through XTest) builds the title's menu; the
// descriptor chooser takes its own items: an id it never mapped is logged and changes nothing, a mapped
// one sets the entry's gauge descriptor.
TEST(MultiValueGraph, PointerRightClickOnALaneTitleOffersItsChoosersAndTheDescriptorChooserLogsAMiss)
{
    DisplayInputLock turn;
    GraphWorld world(300);
    wxVariantHash ch0 = StoredEntry(world, 10);
    ch0["gaugedesc_id"] = 4L;
    ASSERT_TRUE(world.profiles.UpdateSymbol(1, ch0));
    world.store.index("ch0", "rpm", "Channel zero", "Inputs");
    for (long id : {4L, 5L})
    {
        world.store.addDesc(wxString::Format("rpm look %ld", id), "rpm");
        (*world.store.m_gaugeDescs.Last())["id"] = id;
    }
    MultiValueGraph* g = world.make();
    ASSERT_NE(g, nullptr);
    world.frame->Raise();
    ASSERT_TRUE(runEventLoopUntil([g] { return g->IsShownOnScreen(); }, 20000));
    Snapshot(g); // the titles' rectangles come from a paint
    wxPoint title = wxDefaultPosition;
    for (int x = 0; x < 200 && title == wxDefaultPosition; ++x)
        for (int y = g->GetLanesArea().y; y < g->GetLanesArea().y + 30; ++y)
            if (g->GetHoverSymbolByPos(wxPoint(x, y)) == "ch0")
            {
                title = wxPoint(x + 2, y + 2);
                break;
            }
    ASSERT_NE(title, wxDefaultPosition);

    LogCapture log;
    constexpr int kUnmapped = 31987;
    std::vector<wxString> labels;
    long storedAfterMiss = -1;
    g->SetPopupHook([&](wxMenu& menu) {
        labels = Labels(menu);
        wxMenu* descs = SubMenu(menu, "Select symbol descriptor");
        if (!descs)
            return;
        descs->SendEvent(kUnmapped);
        storedAfterMiss = StoredEntry(world, 10)["gaugedesc_id"].GetLong();
        descs->SendEvent(descs->FindItem("rpm look 5"));
    });
    wxUIActionSimulator sim;
    const wxPoint target = g->ClientToScreen(title);
    sim.MouseMove(target);
    ASSERT_TRUE(runEventLoopUntil([&] { return wxGetMousePosition() == target; }, 20000));
    sim.MouseClick(wxMOUSE_BTN_RIGHT);
    ASSERT_TRUE(runEventLoopUntil([&] { return !labels.empty(); }, 20000));
    g->SetPopupHook(nullptr);

    ASSERT_GE(labels.size(), 2u);
    EXPECT_EQ(labels[0], "Select symbol");
    EXPECT_EQ(labels[1], "Select symbol descriptor");
    EXPECT_EQ(g->GetPopupSymbol(), "ch0");
    EXPECT_EQ(log.count(wxString::Format("symbol id not found. menuid=%i", kUnmapped).ToStdString()), 1);
    EXPECT_EQ(storedAfterMiss, 4L);
    EXPECT_EQ(StoredEntry(world, 10)["gaugedesc_id"].GetLong(), 5L);
    world.remove(g);
}

// The expression search from the graph: preset with the symbol and the selection, its hits marked red on
// the summary bar, the expression kept in the search history, and a line of the result window selecting
// and zooming to its stretch.
TEST(MultiValueGraph, SearchMarksHitsAndAResultLineSelectsAndZoomsToItsStretch)
{
    GraphWorld world(300);
    MultiValueGraph* g = world.make();
    ASSERT_NE(g, nullptr);
    g->MoveCursorTo(20);
    Key(g, WXK_RIGHT, wxMOD_SHIFT);
    Key(g, WXK_RIGHT, wxMOD_SHIFT);
    const auto sel = g->GetSelection();
    ASSERT_NE(sel.first, sel.second);

    // Cancelled: nothing found, nothing kept, the selection preset into the range fields.
    wxString presetText, presetStart;
    g->SetSearchDialogHook([&](SearchDialog& d) {
        presetText = d.m_searchBox->GetValue();
        presetStart = d.m_startCtrl->GetValue();
        return static_cast<int>(wxID_CANCEL);
    });
    g->SearchDlg("ch0");
    EXPECT_EQ(presetText, "ch0");
    EXPECT_EQ(presetStart, wxString::Format("%d", sel.first));
    EXPECT_TRUE(g->GetSearchResults().IsEmpty());
    EXPECT_EQ(g->GetLastSearchResultWindow(), nullptr);

    // ch0 = record % 1000: above 250 from record 251 to the end. The dialog closes itself with OK once
    // its search found something.
    // Without a selection the dialog keeps its own range (the whole log).
    Key(g, WXK_LEFT);
    ASSERT_EQ(g->GetSelection().first, -1);
    g->SetSearchDialogHook([](SearchDialog& d) {
        EXPECT_FALSE(d.m_rangeCheck->GetValue());
        d.SetSearchString("ch0 > 250");
        wxTheApp->CallAfter([&d] { d.Search(); });
        return d.ShowModal();
    });
    EXPECT_TRUE(g->RunHotKeySymbol("MG_OPEN_SEARCH_DLG", false));
    ASSERT_EQ(g->GetSearchResults().GetCount(), 1u);
    EXPECT_EQ(g->GetSearchResults()[0].begin, 251);
    EXPECT_EQ(g->GetSearchResults()[0].end, 299);
    wxArrayString kept;
    LogSearchHistoryHelper::Load("/MultiGraph", kept, ConfigHelper2::getConfig(0));
    EXPECT_NE(kept.Index("ch0 > 250"), wxNOT_FOUND);

    // Red over the stretch on the summary bar, not before it.
    const wxRect bar = g->GetSummaryBarRect();
    const wxImage shot = Snapshot(g);
    const int hitX = bar.x + static_cast<int>(275.0 / 300 * bar.width);
    const int clearX = bar.x + static_cast<int>(100.0 / 300 * bar.width);
    // The hit colour is translucent over the bar's black background: a dark red.
    const int midY = bar.y + bar.height / 2;
    const wxColour hitRed(140, 0, 0);
    EXPECT_TRUE(Near(shot, hitX, midY, hitRed, 45))
        << int(shot.GetRed(hitX, midY)) << "," << int(shot.GetGreen(hitX, midY)) << ","
        << int(shot.GetBlue(hitX, midY));
    EXPECT_FALSE(Near(shot, clearX, midY, hitRed, 45));

    // A result line: its stretch becomes the selection and fills the screen.
    auto* results = dynamic_cast<SearchResultDialog*>(g->GetLastSearchResultWindow());
    ASSERT_NE(results, nullptr);
    EXPECT_TRUE(results->IsShown());
    wxListEvent activate(wxEVT_LIST_ITEM_ACTIVATED, results->m_list->GetId());
    activate.m_itemIndex = 0;
    results->OnListActivated(activate);
    ASSERT_TRUE(runEventLoopUntil([g] { return g->GetAnchor() == 251; }, 20000));
    EXPECT_EQ(g->GetCursorIdx(), 299);
    EXPECT_LE(g->GetLeftIdx(), 251);
    EXPECT_GE(g->GetRightIdx(), 299);
    EXPECT_LT(g->GetRightIdx() - g->GetLeftIdx(), 120);

    // A result event without its end changes nothing; clearing the results unmarks the bar.
    GeneralEvent partial(results->GetId());
    wxVariantHash onlyStart;
    onlyStart["start_idx"] = 10L;
    partial.SetValues(onlyStart);
    g->GetEventHandler()->ProcessEvent(partial);
    EXPECT_EQ(g->GetAnchor(), 251);
    EXPECT_TRUE(g->RunHotKeySymbol("MG_CLEAR_SEARCH_RESULT", false));
    EXPECT_FALSE(Near(Snapshot(g), hitX, midY, hitRed, 45));
    world.remove(g);
}

namespace {

struct CountingPlayer : FilePlayCommander
{
    int stops = 0;
    void Stop() override { ++stops; }
};

} // namespace

// The graph follows the record the rest of the program shows (through the main manager) while its
// refresh toggle is on; indices outside the log are not followed; a statistics job stops the replay first.
TEST(MultiValueGraph, FollowsTheProgramsRecordWhenRefreshIsOnAndStatisticsStopTheReplay)
{
    GraphWorld world(400);
    CountingPlayer player;
    world.context().setObject("FilePlayCommander", &player);
    MultiValueGraph* g = world.make();
    ASSERT_NE(g, nullptr);
    g->MoveCursorTo(40);
    auto show = [&](double index) {
        world.rt.getValueTable()["rtidx"] = index;
        world.rt.notifyViewers();
        wxTheApp->ProcessPendingEvents();
    };
    show(120);
    EXPECT_EQ(g->GetCursorIdx(), 40) << "refresh toggle off";

    g->Toolbar().SendCommand("refreshgauges", true);
    show(120);
    EXPECT_EQ(g->GetCursorIdx(), 120);
    for (const double outside : {400.0, 5000.0, -3.0})
    {
        show(outside);
        EXPECT_EQ(g->GetCursorIdx(), 120) << outside;
    }
    show(77.9);
    EXPECT_EQ(g->GetCursorIdx(), 77);

    // Releasing a key hands the graph's own record to the program through the main manager, whose
    // viewers are told at once. That echo is not followed: a move made before the event loop runs again
    // stays where it went. The next record the program shows is followed.
    g->MoveCursorTo(100);
    Key(g, WXK_RIGHT, wxMOD_NONE, wxEVT_KEY_UP);
    g->MoveCursorTo(130);
    wxTheApp->ProcessPendingEvents();
    EXPECT_EQ(g->GetCursorIdx(), 130);
    show(150);
    EXPECT_EQ(g->GetCursorIdx(), 150);

    ASSERT_TRUE(g->CalcStat(10, 20, "ch0", "In selected:"));
    EXPECT_EQ(player.stops, 1);
    ASSERT_TRUE(runEventLoopUntil([g] { return !g->IsStatRunning(); }, 60000));
    world.remove(g);
    // The observer left the main manager with its graph: a later record reaches no one.
    show(150);
}

TEST(MultiValueGraph, AThousandQueuedRecordsOfTheProgramCostOneDrawing)
{
    // Online the program's records come at the line rate; a window thread behind them finds a backlog of
    // cursor events, each of which would draw a range of its own.
    GraphWorld world(5000);
    MultiValueGraph* g = world.make();
    ASSERT_NE(g, nullptr);
    g->Toolbar().SendCommand("refreshgauges", true);
    g->MoveCursorTo(40);
    wxTheApp->ProcessPendingEvents();
    const unsigned before = g->Lanes().Draws();
    int last = 0;
    for (int i = 0; i < 1000; ++i)
    {
        // Far apart, so that every one alone would need another range drawn.
        last = (i % 2 ? 3500 : 200) + i;
        world.rt.getValueTable()["rtidx"] = last;
        world.rt.notifyViewers();
    }
    wxTheApp->ProcessPendingEvents();
    EXPECT_EQ(g->Lanes().Draws() - before, 1u);
    EXPECT_EQ(g->GetCursorIdx(), last);
    EXPECT_TRUE(g->IsRepaintNeeded());
    EXPECT_LE(g->GetLeftIdx(), last);
    EXPECT_GE(g->GetRightIdx(), last);
    world.remove(g);
}

// The help key shows the profile's key list over the middle of the graph and hides it again.
TEST(MultiValueGraph, HelpKeyTogglesTheKeyListInTheMiddle)
{
    GraphWorld world(300);
    MultiValueGraph* g = world.make();
    ASSERT_NE(g, nullptr);
    const wxArrayString titles = wxSplit(g->HelpText().titles, '\n');
    const wxArrayString keys = wxSplit(g->HelpText().keys, '\n');
    ASSERT_GT(titles.size(), 10u);
    EXPECT_EQ(titles.size(), keys.size());
    EXPECT_NE(titles.Index("Help"), wxNOT_FOUND);
    EXPECT_TRUE(std::is_sorted(titles.begin(), titles.end()));

    auto panelShare = [&](const wxImage& shot) {
        // A long key list may be taller than the graph: only its visible part counts.
        const wxRect box = g->GetHelpPanelRect().Intersect(wxRect(g->GetClientSize()));
        int light = 0;
        for (int y = box.y + 3; y < box.GetBottom() - 3; ++y)
            for (int x = box.x + 3; x < box.GetRight() - 3; ++x)
                light += Near(shot, x, y, wxColour(240, 240, 240), 20) ? 1 : 0;
        return static_cast<double>(light) / std::max(1, (box.width - 6) * (box.height - 6));
    };
    const wxRect box = g->GetHelpPanelRect();
    const wxSize client = g->GetClientSize();
    EXPECT_NEAR(box.x + box.width / 2, client.x / 2, 1);
    EXPECT_NEAR(box.y + box.height / 2, client.y / 2, 1);
    EXPECT_LT(panelShare(Snapshot(g)), 0.05);
    Key(g, WXK_F1);
    EXPECT_TRUE(g->IsHelpShown());
    EXPECT_GT(panelShare(Snapshot(g)), 0.5);
    Key(g, WXK_F1);
    EXPECT_FALSE(g->IsHelpShown());
    EXPECT_LT(panelShare(Snapshot(g)), 0.05);
    world.remove(g);
}

// At the sizes the dashboards give the graph (400 x 370 at 1024 x 768, 500 x 462 at 1280 x 1024) and
// others, the key list lies wholly below the toolbar and inside the graph: every line of it in a text of
// 9 pixels or more, or, where the graph is too small for that, an 11-pixel text whose lines the wheel
// scrolls to the last. F1 again takes it off the screen at the next tick however lately the graph was
// painted.
TEST(MultiValueGraph, TheKeyListFitsBelowTheToolbarAndF1AgainTakesItOffTheScreenAtOnce)
{
    GraphWorld world(300);
    std::vector<wxString> pages;
    const HelpUtil::ShowHelpHook previous =
        HelpUtil::setShowHelpHook([&](const wxString& topic) { pages.push_back(topic); });
    MultiValueGraph* g = world.make();
    ASSERT_NE(g, nullptr);
    int paints = 0;
    g->Bind(wxEVT_PAINT, [&](wxPaintEvent& event) {
        ++paints;
        event.Skip();
    });
    const size_t lines = wxSplit(g->HelpText().titles, '\n').size();
    ASSERT_GT(lines, 30u) << "a list taller than the dashboard's graph at one 13-pixel column";
    const auto whiteShare = [&](const wxImage& shot) {
        const wxRect box = g->GetHelpPanelRect().Deflate(4);
        int white = 0;
        for (int y = box.y; y <= box.GetBottom(); ++y)
            for (int x = box.x; x <= box.GetRight(); ++x)
                white += Near(shot, x, y, wxColour(240, 240, 240), 20) ? 1 : 0;
        return static_cast<double>(white) / std::max(1, box.width * box.height);
    };
    for (const wxSize size : {wxSize(400, 370), wxSize(500, 462), wxSize(640, 480), wxSize(330, 300)})
    {
        SCOPED_TRACE(wxString::Format("%dx%d", size.x, size.y).ToStdString());
        g->SetSize(size);
        wxTheApp->ProcessIdle();
        Key(g, WXK_F1);
        ASSERT_TRUE(g->IsHelpShown());
        const wxRect box = g->GetHelpPanelRect();
        const wxRect room = g->GetHelpPanelRoom();
        EXPECT_GE(room.y, g->Toolbar().GetRect().GetBottom() + 1) << "the toolbar would draw over it";
        EXPECT_TRUE(room.Contains(box))
            << box.x << "," << box.y << " " << box.width << "x" << box.height << " in " << room.x << ","
            << room.y << " " << room.width << "x" << room.height;
        EXPECT_GE(g->GetHelpTextHeight(), g->IsHelpScrolled() ? 11.0 : 9.0);
        std::cout << size.x << "x" << size.y << ": " << g->GetHelpColumns() << " column(s) of "
                  << g->GetHelpTextHeight() << " px, " << box.width << "x" << box.height << ", lines "
                  << g->GetHelpFirstLine() + 1 << "-" << g->GetHelpFirstLine() + g->GetHelpVisibleLines()
                  << " of " << lines << "\n";
        EXPECT_GT(whiteShare(Snapshot(g)), 0.5);
        if (g->IsHelpScrolled())
        {
            // The wheel over the list brings every line in, down to the last, and back to the first.
            const wxPoint over = box.GetPosition() + wxPoint(box.width / 2, box.height / 2);
            for (int turn = 0; turn < 40; ++turn)
                Mouse(g, wxEVT_MOUSEWHEEL, over.x, over.y, wxMOD_NONE, false, -120);
            EXPECT_EQ(g->GetHelpFirstLine() + g->GetHelpVisibleLines(), static_cast<int>(lines));
            EXPECT_TRUE(room.Contains(g->GetHelpPanelRect()));
            for (int turn = 0; turn < 40; ++turn)
                Mouse(g, wxEVT_MOUSEWHEEL, over.x, over.y, wxMOD_NONE, false, 120);
            EXPECT_EQ(g->GetHelpFirstLine(), 0);
        }

        // Painted in the window, then gone from it: one tick 100 ms after the last paint repaints.
        const auto painted = [&] {
            const int before = paints;
            return runEventLoopUntil(
                [&] {
                    world.now += 100;
                    g->RefreshTick();
                    g->Update();
                    return paints > before;
                },
                20000);
        };
        EXPECT_TRUE(painted());
        Key(g, WXK_F1);
        EXPECT_FALSE(g->IsHelpShown());
        world.now += 100;
        EXPECT_TRUE(g->RefreshTick()) << "the hidden list waits for another reason to repaint";
        const int before = paints;
        EXPECT_TRUE(runEventLoopUntil(
            [&] {
                g->Update();
                return paints > before;
            },
            20000));
        EXPECT_LT(whiteShare(Snapshot(g)), 0.05);
    }
    EXPECT_EQ(pages, std::vector<wxString>(4, MultiValueGraph::HelpPage));
    HelpUtil::setShowHelpHook(previous);
    world.remove(g);
}

namespace {
int HistoryTimeMs(GraphWorld& world, int index)
{
    IntArray wanted;
    wanted.push_back(index);
    DoubleHashArray fetched;
    world.graphHistory->getHistory(wanted, fetched, true);
    int ms = -1;
    if (fetched.size() == 1 && fetched[0]->find("time") != fetched[0]->end())
        ms = static_cast<int>(std::lround((*fetched[0])["time"] * 1000));
    for (DoubleHash* d : fetched)
        delete d;
    return ms;
}
} // namespace

// The status bar's bubbles: the selected time span in the light state, "No selection" in grey without
// one; a selection end scrolled off the screen still gives its own time.
TEST(MultiValueGraph, StatusBarBubblesShowTheSelectedSpan)
{
    GraphWorld world(3000);
    MultiValueGraph* g = world.make();
    ASSERT_NE(g, nullptr);
    const BubbleStatusBar& bar = g->StatusBar();
    EXPECT_EQ(bar.GetRect(), wxRect(0, g->GetClientSize().y - 20, g->GetClientSize().x, 20));
    EXPECT_EQ(bar.GetBubbleHeight(), 16);
    EXPECT_EQ(g->GetBubble("time_selected"), "No selection");
    EXPECT_EQ(bar.GetBubbleState("time_selected"), "disabled");
    EXPECT_FALSE(g->GetBubble("magnify").empty());

    g->MoveCursorTo(10);
    for (int i = 0; i < 10; ++i)
        Key(g, WXK_RIGHT, wxMOD_SHIFT);
    ASSERT_EQ(g->GetSelection(), std::make_pair(10, 20));
    EXPECT_EQ(bar.GetBubbleState("time_selected"), "enabled");
    EXPECT_EQ(g->GetBubble("time_selected"),
              loggraph::SelectedTimeText(HistoryTimeMs(world, 10), HistoryTimeMs(world, 20)));
    const wxImage shot = Snapshot(g);
    const wxRect bubble = bar.GetBubbleRect("time_selected");
    ASSERT_FALSE(bubble.IsEmpty());
    EXPECT_TRUE(Near(shot, bubble.x + 2, bubble.y + bubble.height / 2, DefaultBubbleState.m_fillColour, 30));

    // The screen far to the right: the anchor's record is no longer cached, its time comes from the log.
    ASSERT_TRUE(g->MoveScreenTo(2000));
    ASSERT_GT(g->GetLeftIdx(), 10);
    EXPECT_EQ(g->GetAnchor(), 10);
    EXPECT_EQ(g->GetBubble("time_selected"),
              loggraph::SelectedTimeText(HistoryTimeMs(world, 10), HistoryTimeMs(world, g->GetCursorIdx())));

    Key(g, WXK_LEFT);
    EXPECT_EQ(g->GetBubble("time_selected"), "No selection");
    EXPECT_TRUE(Near(Snapshot(g), bar.GetBubbleRect("time_selected").x + 2, bubble.y + bubble.height / 2,
                     wxColour(128, 128, 128), 30));
    world.remove(g);
}

TEST(MultiValueGraph, EveryToolbarButtonStaysWithinTheGraphWhateverItsWidth)
{
    // As wide as the dashboard's graph at 1024 x 768 (400 px), where the zoom once ran off the right, and
    // wider; the zoom goes below the tools where the row is too short and the lanes move down with it.
    GraphWorld world(2000);
    MultiValueGraph* g = world.make();
    ASSERT_NE(g, nullptr);
    MVG_ToolbarPanel& bar = g->Toolbar();
    for (int width : {1000, 600, 400, 330})
    {
        SCOPED_TRACE(width);
        g->SetSize(width, 400);
        wxTheApp->ProcessIdle();
        const int rows = bar.RowsFor(width);
        EXPECT_EQ(bar.GetRect(), wxRect(0, 20, g->GetClientSize().x, MultiValueGraph::kToolbarHeight * rows));
        EXPECT_EQ(g->GetLanesArea().y, 20 + 20 + MultiValueGraph::kToolbarHeight * rows);
        const wxRect inside(wxPoint(0, 0), bar.GetClientSize());
        int buttons = 0;
        for (wxWindow* child : bar.GetChildren())
        {
            if (!child->IsShown() || child->GetSize().x <= 2)
                continue; // the separators' lines
            ++buttons;
            EXPECT_TRUE(inside.Contains(child->GetRect()))
                << child->GetClassInfo()->GetClassName() << " at " << child->GetRect().x << ","
                << child->GetRect().y << " " << child->GetRect().width << "x" << child->GetRect().height
                << " in a strip of " << inside.width << "x" << inside.height;
        }
        EXPECT_GE(buttons, 5); // the zoom's four buttons and its box, at least
        const wxRect box = bar.GetZoomBox()->GetRect();
        EXPECT_NEAR(box.GetRight(), inside.GetRight(), 4) << "the zoom stands at the right";
    }
    EXPECT_EQ(bar.RowsFor(1000), 1);
    EXPECT_EQ(bar.RowsFor(400), 2);
    world.remove(g);
}

// Online with a small bound: memory holds the newest 1000 of 3000 records. With the ECU log written, or
// the records it dropped in the history's spill file, the graph still spans the whole session, and
// scrolled to its start shows the oldest records, read back; with neither the graph begins at memory's
// first record, and its first column says why.
TEST(MultiValueGraph, OnlineScrolledBackPastMemoryTheGraphShowsTheOlderRecordsOrSaysWhereTheyWent)
{
    TempDir folder;
    VEZAFileLogger log;
    log.setFile(folder.file("session.quorlog"));
    log.setHeader("# Quor Log Header, 512 byte\nBlockSize=512\nLogVersion=2\n");
    log.enableLog(true);
    const wxString spillHere = folder.path(), noSpill;
    const struct
    {
        const char* what;
        VEZAFileLogger* writer;
        const wxString* spill;
        bool whole;
    } cases[] = {{"logged", &log, &noSpill, true},
                 {"not logged, spilled", nullptr, &spillHere, true},
                 {"neither logged nor spilled", nullptr, &noSpill, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        GraphWorld world(3000, true, {}, 1000, c.writer, c.spill);
        ASSERT_GE(world.history->getDroppedLiveRecords(), 2000u);
        MultiValueGraph* g = world.make();
        ASSERT_NE(g, nullptr);
        const int shown = c.whole ? 3000 : static_cast<int>(3000 - world.history->getDroppedLiveRecords());
        EXPECT_EQ(g->getHistoryLen(), shown);
        ASSERT_TRUE(g->MoveScreenTo(0) || g->GetLeftIdx() == 0);
        const wxImage shot = Snapshot(g);
        ASSERT_LE(g->GetLeftIdx(), 1);
        // Every column on screen holds its own record's values (ch0 counts the records modulo 1000).
        const unsigned long first = c.whole ? 0 : world.history->getDroppedLiveRecords();
        int columns = 0;
        for (const auto& column : const_cast<loggraph::LaneComposer&>(g->Lanes()).Columns())
        {
            const DoubleHash* values = column->GetValues();
            ASSERT_NE(values, nullptr) << column->recordIndex;
            const auto ch0 = values->find("ch0");
            ASSERT_NE(ch0, values->end()) << column->recordIndex;
            EXPECT_EQ(ch0->second, static_cast<double>((first + column->recordIndex) % 1000))
                << column->recordIndex;
            ++columns;
        }
        EXPECT_GT(columns, 100);
        // The note in orange beside a dashed line at the lanes' start, only where records could not be kept.
        const wxRect area = g->GetLanesArea();
        int line = 0, text = 0;
        for (int y = area.y; y < area.GetBottom(); ++y)
        {
            line += Near(shot, area.x + 4, y, wxColour(255, 160, 0), 40) ? 1 : 0;
            for (int x = area.x + 6; x < area.x + area.width / 2; ++x)
                text += Near(shot, x, y, wxColour(255, 160, 0), 40) ? 1 : 0;
        }
        if (c.whole)
            EXPECT_EQ(line + text, 0);
        else
        {
            EXPECT_GT(line, area.height / 4);
            EXPECT_GT(text, 500);
        }
        world.remove(g);
    }
    log.enableLog(false);
}

// Every symbol of the graph's key profile names an action of the graph (or is listed here as not the
// graph's own), every action is in the profile, and running a symbol does what its name says.
TEST(MultiValueGraph, EveryProfileSymbolRunsTheActionItNames)
{
    const std::set<wxString> notTheGraphs = {"MG_SELECT_GLOBAL_MODIFIER", "MG_SYMBOL_MAGNIFY_PLUS",
                                             "MG_SYMBOL_MAGNIFY_MINUS", "MG_SYMBOL_MAGNIFY_RESET",
                                             "MG_SYMBOL_MAGNIFY_RESET_ALL"};
    GraphWorld world(2000); // registers the graph and its key profile
    const auto& actions = MultiValueGraph::KeyActions();
    std::set<wxString> profile;
    for (const HotKeyBinding& b : wxHotKeyManager::DefaultBindings("MultiValueGraph"))
    {
        profile.insert(b.symbol);
        EXPECT_NE(actions.count(b.symbol) == 1, notTheGraphs.count(b.symbol) == 1) << b.symbol;
    }
    for (const auto& a : actions)
        EXPECT_EQ(profile.count(a.first), 1u) << a.first << " is not in the profile";
    ASSERT_FALSE(profile.empty());

    struct Case
    {
        const char* symbol;
        std::function<void(MultiValueGraph&)> prepare;
        std::function<bool(MultiValueGraph&, int cursorBefore, loggraph::Zoom zoomBefore)> done;
    };
    const auto cursorBy = [](int by) {
        return
            [by](MultiValueGraph& g, int before, loggraph::Zoom) { return g.GetCursorIdx() == before + by; };
    };
    const auto middle = [](MultiValueGraph& g) { g.MoveCursorTo((g.GetLeftIdx() + g.GetRightIdx()) / 2); };
    const auto zoomedIn = [](MultiValueGraph& g, int, loggraph::Zoom z) {
        return g.GetZoom().magnify > z.magnify;
    };
    const auto zoomedOut = [](MultiValueGraph& g, int, loggraph::Zoom z) {
        return g.GetZoom().magnify < z.magnify || g.GetZoom().resolution > z.resolution;
    };
    const auto zoomIn = [](MultiValueGraph& g) { g.MagnifyGraph(2L); };
    const std::vector<Case> cases = {
        {"MG_MOVE_CURSOR_SIMPLE_LEFT", middle, cursorBy(-1)},
        {"MG_MOVE_CURSOR_SIMPLE_RIGHT", middle, cursorBy(+1)},
        {"MG_MOVE_CURSOR_FAST_LEFT", middle,
         [](MultiValueGraph& g, int before, loggraph::Zoom) { return g.GetCursorIdx() < before - 1; }},
        {"MG_MOVE_CURSOR_FAST_RIGHT", middle,
         [](MultiValueGraph& g, int before, loggraph::Zoom) { return g.GetCursorIdx() > before + 1; }},
        {"MG_MOVE_CURSOR_START", middle,
         [](MultiValueGraph& g, int before, loggraph::Zoom) { return g.GetCursorIdx() < before; }},
        {"MG_MOVE_CURSOR_END", middle,
         [](MultiValueGraph& g, int before, loggraph::Zoom) {
             return g.GetCursorIdx() > before && g.GetCursorIdx() <= g.GetRightIdx();
         }},
        {"MG_MOVE_CURSOR_PAGE_LEFT", [](MultiValueGraph& g) { g.MoveCursorTo(1500); },
         [](MultiValueGraph& g, int before, loggraph::Zoom) { return g.GetCursorIdx() < before; }},
        {"MG_MOVE_CURSOR_PAGE_RIGHT", middle,
         [](MultiValueGraph& g, int before, loggraph::Zoom) { return g.GetCursorIdx() > before; }},
        {"MG_MOVE_CURSOR_GRAPH_START", middle,
         [](MultiValueGraph& g, int, loggraph::Zoom) { return g.GetCursorIdx() < 10; }},
        {"MG_MOVE_CURSOR_GRAPH_END", middle,
         [](MultiValueGraph& g, int, loggraph::Zoom) { return g.GetCursorIdx() == 1999; }},
        {"MG_MAGNIFY_PLUS", nullptr, zoomedIn},
        {"MG_MAGNIFY_PLUS_FAST", nullptr, zoomedIn},
        {"MG_MAGNIFY_MINUS", zoomIn, zoomedOut},
        {"MG_MAGNIFY_MINUS_FAST", zoomIn, zoomedOut},
        {"MG_MAGNIFY_ALL", nullptr,
         [](MultiValueGraph& g, int, loggraph::Zoom) {
             return g.GetZoom().magnify == 1 && g.GetZoom().resolution > 1 && g.GetRightIdx() > 1990;
         }},
        {"MG_MAGNIFY_PREVIOUS", zoomIn,
         [](MultiValueGraph& g, int, loggraph::Zoom z) { return !(g.GetZoom() == z); }},
        {"MG_MAGNIFY_SELECTION",
         [](MultiValueGraph& g) {
             g.MagnifyGraphTo(g.GetMaxZoom(), false);
             g.MoveCursorTo(100);
             g.RunHotKeySymbol("MG_MOVE_CURSOR_FAST_RIGHT", true); // the anchor stays at 100
             g.RunHotKeySymbol("MG_MOVE_CURSOR_FAST_RIGHT", true);
         },
         [](MultiValueGraph& g, int, loggraph::Zoom z) {
             return !(g.GetZoom() == z) && g.GetLeftIdx() >= 90;
         }},
        {"MG_LOCK_UNLOCK", nullptr,
         [](MultiValueGraph& g, int, loggraph::Zoom) { return !g.IsCursorKeysEnabled(); }},
        {"MG_HELP", nullptr, [](MultiValueGraph& g, int, loggraph::Zoom) { return g.IsHelpShown(); }},
        {"MG_SHOW_HIDE_TOOLBAR", nullptr,
         [](MultiValueGraph&, int, loggraph::Zoom) { return true; }}, // its header is compared below
        {"MG_CLEAR_SEARCH_RESULT", nullptr,
         [](MultiValueGraph& g, int, loggraph::Zoom) { return g.GetSearchResults().IsEmpty(); }},
    };
    for (const Case& c : cases)
    {
        MultiValueGraph* g = world.make();
        ASSERT_NE(g, nullptr);
        // Settings survive the graph's recreation: each case starts from one record a column.
        g->MagnifyGraphTo(1, 1, false);
        if (c.prepare)
            c.prepare(*g);
        const int cursor = g->GetCursorIdx();
        const loggraph::Zoom zoom = g->GetZoom();
        const int header = g->GetHeaderSize();
        EXPECT_TRUE(g->RunHotKeySymbol(c.symbol, false)) << c.symbol;
        EXPECT_TRUE(c.done(*g, cursor, zoom))
            << c.symbol << ": cursor " << cursor << " -> " << g->GetCursorIdx() << ", zoom " << zoom.magnify
            << "/" << zoom.resolution << " -> " << g->GetZoom().magnify << "/" << g->GetZoom().resolution;
        if (wxString(c.symbol) == "MG_SHOW_HIDE_TOOLBAR")
            EXPECT_NE(g->GetHeaderSize(), header) << "the toolbar went";
        world.remove(g);
    }
    MultiValueGraph* g = world.make();
    ASSERT_NE(g, nullptr);
    for (const wxString& symbol : notTheGraphs)
        EXPECT_FALSE(g->RunHotKeySymbol(symbol, false)) << symbol;
    world.remove(g);
}

// Which record the titles show, and the caption naming it: the program's record until the user chooses
// one in the graph (whether or not the cursor follows), the chosen one from then on, the program's again
// once the cursor follows it there; a cursor nobody chose is not stored.
TEST(MultiValueGraph, TheTitlesShowTheProgramsRecordUntilTheUserChoosesOneAndTheCaptionNamesIt)
{
    GraphWorld world(400);
    MultiValueGraph* g = world.make();
    ASSERT_NE(g, nullptr);
    auto show = [&](double index) {
        world.rt.getValueTable()["rtidx"] = index;
        world.rt.notifyViewers();
        wxTheApp->ProcessPendingEvents();
    };
    auto painted = [&] {
        Snapshot(g);
        const auto idx = g->GetTitleValuesPainted().find("rtidx");
        return idx == g->GetTitleValuesPainted().end() ? -1 : static_cast<int>(idx->second);
    };
    auto named = [&](int index) {
        IntArray one;
        one.push_back(index);
        DoubleHashArray fetched;
        world.history->getHistory(one, fetched, true);
        std::unique_ptr<DoubleHash> record(fetched.empty() ? nullptr : fetched.front());
        const auto time = record ? record->find("time") : DoubleHash::iterator();
        if (!record || time == record->end())
            return wxString("no time");
        return loggraph::CurrentTimeText(static_cast<int>(std::lround(time->second * 1000.0)), index);
    };
    EXPECT_FALSE(g->IsCursorChosen());
    EXPECT_EQ(painted(), -1) << "the program showed no record yet";
    EXPECT_EQ(g->GetInfoTextPainted(), "");

    struct Step
    {
        const char* what;
        std::function<void()> act;
        int titles;   // the record the titles show
        int cursor;   // where the cursor is, -1: anywhere
        bool chosen;  // the user's choice
        bool repaint; // the refresh timer repaints
    };
    const Step steps[] = {
        {"the program shows record 0, the graph's first column being later", [&] { show(0); }, 0, -1, false,
         true},
        {"the replay goes on, the cursor not following", [&] { show(120); }, 120, -1, false, true},
        {"the user puts the cursor on record 40", [&] { g->MoveCursorTo(40); }, 40, 40, true, true},
        {"the replay goes on: the user's record stays", [&] { show(150); }, 40, 40, true, false},
        {"the cursor follows the program",
         [&] {
             g->Toolbar().SendCommand("refreshgauges", true);
             show(77.9);
         },
         77, 77, false, true},
        {"a step key: the user's choice", [&] { Key(g, WXK_RIGHT); }, -2, -2, true, true},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.what);
        step.act();
        const int titles = step.titles == -2 ? g->GetCursorIdx() : step.titles;
        // The refresh timer paints another record at its next tick, however soon after its last paint.
        world.now += 100;
        EXPECT_EQ(g->RefreshTick(), step.repaint);
        EXPECT_EQ(painted(), titles);
        EXPECT_EQ(g->GetInfoTextPainted(), named(titles));
        if (step.cursor >= 0)
            EXPECT_EQ(g->GetCursorIdx(), step.cursor);
        EXPECT_EQ(g->IsCursorChosen(), step.chosen);
    }
    world.remove(g);
}

// A new size keeps the screen's first record, and the cursor on the screen where it was: the first size
// after a log opened no longer throws the screen to the log's end.
TEST(MultiValueGraph, ANewSizeKeepsTheScreensFirstRecordAndTheCursor)
{
    GraphWorld world(2000);
    MultiValueGraph* g = world.make();
    ASSERT_NE(g, nullptr);
    struct Case
    {
        const char* what;
        int cursor; // -1: left where it is
        int width;
    };
    const Case cases[] = {{"wider", -1, kGraphWidth + 120},
                          {"narrower", -1, kGraphWidth - 200},
                          {"narrower with the cursor at the screen's right end", -2, kGraphWidth - 320},
                          {"as it was", -1, kGraphWidth}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        if (c.cursor == -2)
            g->MoveCursorTo(g->GetRightIdx());
        const int left = g->GetLeftIdx();
        const int cursor = g->GetCursorIdx();
        g->SetSize(c.width, kGraphHeight);
        ASSERT_TRUE(runEventLoopUntil(
            [&] {
                return g->GetLanesArea().width == g->GetClientSize().x && g->GetClientSize().x == c.width;
            },
            20000));
        EXPECT_EQ(g->GetCursorIdx(), cursor);
        EXPECT_GE(g->GetCursorIdx(), g->GetLeftIdx());
        EXPECT_LE(g->GetCursorIdx(), g->GetRightIdx());
        if (c.cursor != -2)
            EXPECT_EQ(g->GetLeftIdx(), left);
        EXPECT_LT(g->GetRightIdx(), 1999) << "not the log's end";
    }
    world.remove(g);
}
