// Windows open where they belong, through the program's real start-up: the main window where the user left
// it (the place and size kept in "gui.cfg"), the tool windows centred over it and wholly on the screen, the
// edit-mode help at the dashboard page's corner; the dashboard scrolls to every gauge a small window cuts.
#include "app/FrameLayoutHandler.h"
#include "app/MainFrameIds.h"
#include "app/toolbar/ConfigToolBarTools.h"
#include "canvas/bcMessageDialog.h"
#include "common/ui/HelpUtil.h"
#include "config/DeviceConfigHelper.h"
#include "controls/InfoPanel.h"
#include "controls/InfoWindow.h"
#include "data/symbols/SymbolMgr.h"
#include "gps/ui/GPSCompassGauge.h"
#include "gps/ui/GPSRouteGauge.h"
#include "parsers/MTConfigData.h"
#include "parsers/MTConfigHelper.h"
#include "tests/app/MainFrameTestSupport.h"
#include "widgets/groups/GaugeCarrierAuiMDIChildFrame.h"
#include "widgets/groups/GaugeGroupManagerSQL.h"

#include <gtest/gtest.h>

#include <wx/anybutton.h>
#include <wx/bookctrl.h>
#include <wx/checkbox.h>
#include <wx/dcmemory.h>
#include <wx/dialog.h>
#include <wx/display.h>
#include <wx/frame.h>
#include <wx/html/helpctrl.h>
#include <wx/menu.h>
#include <wx/modalhook.h>
#include <wx/radiobut.h>
#include <wx/scrolwin.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/weakref.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <memory>
#include <set>

namespace {
using mainframetest::dashboardPage;
using mainframetest::MainFrameStart;
} // namespace

TEST_F(MainFrameStart, TheMainWindowOpensAtThePlaceAndSizeKeptInTheGuiSettings)
{
    const wxRect screen = wxDisplay(0u).GetClientArea();
    ASSERT_GE(screen.width, 1000);
    ASSERT_GE(screen.height, 700);
    temp.write("config/gui.cfg", "[layout/maingui]\nx=300\ny=150\nwidth=900\nheight=600\nmaximized=0\n");
    MainFrame* frame = start();
    ASSERT_TRUE(frame);
    runEventLoopFor(200);
    EXPECT_EQ(frame->GetSize(), wxSize(900, 600));
    EXPECT_EQ(frame->GetPosition(), wxPoint(300, 150));
    // A window manager that puts the new window at the screen's corner as it maps it: the window goes
    // back to its place.
    frame->SetSize(0, 0, 900, 600);
    EXPECT_TRUE(runEventLoopUntil([&] { return frame->GetPosition() == wxPoint(300, 150); }, 20000))
        << frame->GetPosition().x << "," << frame->GetPosition().y;
    EXPECT_EQ(frame->GetSize(), wxSize(900, 600));
}

TEST_F(MainFrameStart, TheMainWindowComesBackAfterARestartWhereItWasClosed)
{
    // The suite runs this at 1280 x 1024; CTest runs it again on a 1920 x 1080 screen with a window manager,
    // whose frame and title bar the saved place and size must count as the restored ones do.
    const wxString sample = fillFirstRunRoot();
    ASSERT_FALSE(sample.empty());
    const wxRect area = wxDisplay(0u).GetClientArea();
    const struct
    {
        const char* what;
        wxString kept; // the main window's place in the gui settings before the first start
    } cases[] = {
        {"a first start", ""},
        {"a place of the user's",
         wxString::Format("[layout/maingui]\nx=%d\ny=%d\nwidth=%d\nheight=%d\n"
                          "maximized=0\n",
                          area.x + 100, area.y + 80, area.width / 2, area.height / 2)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        wxRemoveFile(temp.file("config/gui.cfg"));
        if (!c.kept.empty())
            temp.write("config/gui.cfg", c.kept.ToStdString());
        MainFrame* frame = startOnDashboard(sample);
        ASSERT_TRUE(frame);
        // The window manager puts its frame around the window in its first moments: the place counts once
        // it has stood still for half a second.
        wxRect closed = frame->GetRect();
        wxStopWatch still;
        runEventLoopUntil(
            [&] {
                if (frame->GetRect() != closed)
                {
                    closed = frame->GetRect();
                    still.Start();
                }
                return still.Time() > 500;
            },
            10000);
        closed = frame->GetRect();
        closeWindow();
        for (int restart = 1; restart <= 2; ++restart)
        {
            SCOPED_TRACE(restart);
            frame = startOnDashboard(sample);
            ASSERT_TRUE(frame);
            EXPECT_TRUE(runEventLoopUntil([&] { return frame->GetRect() == closed; }, 20000))
                << "at " << frame->GetRect().x << "," << frame->GetRect().y << " " << frame->GetRect().width
                << "x" << frame->GetRect().height << ", closed at " << closed.x << "," << closed.y << " "
                << closed.width << "x" << closed.height
                << "; saved: " << TempDir::read(temp.file("config/gui.cfg"));
            runEventLoopFor(500);
            EXPECT_EQ(frame->GetRect(), closed) << "it moved in its first moments";
            closeWindow();
        }
    }
}

TEST_F(MainFrameStart, AWindowShownPartlyBeyondTheScreenIsBroughtWhollyOntoIt)
{
    MainFrame* frame = start();
    ASSERT_TRUE(frame);
    const wxRect screen = wxDisplay(0u).GetClientArea();
    struct Case
    {
        const char* what;
        wxRect asked;
    };
    const Case cases[] = {
        {"its bottom 15 px below the screen", wxRect(200, screen.GetBottom() + 16 - 300, 400, 300)},
        {"over the right edge", wxRect(screen.GetRight() - 100, 200, 400, 300)},
        {"above and left of the screen", wxRect(-50, -40, 400, 300)},
        {"larger than the screen", wxRect(10, 10, screen.width + 200, screen.height + 200)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        auto* window = new wxFrame(frame, wxID_ANY, "Tool", c.asked.GetPosition(), c.asked.GetSize());
        window->Show();
        EXPECT_TRUE(runEventLoopUntil([&] { return screen.Contains(window->GetRect()); }, 20000))
            << window->GetRect().x << "," << window->GetRect().y << " " << window->GetRect().width << "x"
            << window->GetRect().height;
        // Only as far as the screen asks: a window inside it keeps its place.
        if (c.asked.width <= screen.width)
            EXPECT_EQ(window->GetSize(), c.asked.GetSize());
        window->Destroy();
        runEventLoopFor(20);
    }
    auto* inside = new wxFrame(frame, wxID_ANY, "Tool", wxPoint(120, 130), wxSize(400, 300));
    inside->Show();
    runEventLoopFor(100);
    EXPECT_EQ(inside->GetRect(), wxRect(120, 130, 400, 300));
    inside->Destroy();
}

namespace {
/// What of the page's gauges its scrolled canvas cannot bring into view: each gauge's right and bottom
/// edge must lie within the canvas's scrollable size.
wxString unreachable(GaugeCarrierAuiMDIChildFrame* page)
{
    wxScrolled<wxPanel>* canvas = page->GetCanvas();
    int startX = 0, startY = 0, unitX = 0, unitY = 0;
    canvas->GetViewStart(&startX, &startY);
    canvas->GetScrollPixelsPerUnit(&unitX, &unitY);
    const wxSize client = canvas->GetClientSize();
    const wxSize virt = canvas->GetVirtualSize();
    // Up to where the view can be scrolled, in the canvas's unscrolled pixels.
    const int reachX = std::max(client.x, virt.x), reachY = std::max(client.y, virt.y);
    wxString why;
    for (auto& entry : page->GetIDControlHash())
    {
        if (!entry.second || !entry.second->IsShown())
            continue;
        wxRect rect = entry.second->GetRect();
        rect.Offset(startX * unitX, startY * unitY);
        if (rect.GetRight() + 1 > reachX || rect.GetBottom() + 1 > reachY)
            why +=
                wxString::Format("gauge at %d,%d %dx%d beyond the %dx%d the page scrolls to (client %dx%d); ",
                                 rect.x, rect.y, rect.width, rect.height, reachX, reachY, client.x, client.y);
    }
    return why;
}

/// Picks "Add new gauge" > `label` in the page's menu, right-clicked at `at`; the item it added, or null.
wxWindow* addFromPageMenu(GaugeCarrierAuiMDIChildFrame* page, const wxString& label, const wxPoint& at)
{
    std::set<wxWindow*> before;
    for (auto& entry : page->GetIDControlHash())
        before.insert(entry.second);
    std::unique_ptr<wxMenu> menu(page->CreateContextMenu(at));
    wxMenuItem* add = menu->FindItem(menu->FindItem("Add new gauge"));
    if (!add || !add->GetSubMenu())
        return nullptr;
    const int id = add->GetSubMenu()->FindItem(label);
    if (id == wxNOT_FOUND)
        return nullptr;
    wxCommandEvent choose(wxEVT_MENU, id);
    choose.SetEventObject(menu.get());
    page->ProcessWindowEvent(choose);
    runEventLoopFor(100);
    for (auto& entry : page->GetIDControlHash())
        if (!before.count(entry.second))
            return entry.second;
    return nullptr;
}
} // namespace

TEST_F(MainFrameStart, TheDashboardScrollsToEveryGaugeInASmallWindowAndAfterResetLayout)
{
    const wxString sample = fillFirstRunRoot();
    ASSERT_FALSE(sample.empty());
    temp.write("config/gui.cfg", "[layout/maingui]\nx=20\ny=20\nwidth=1200\nheight=800\nmaximized=0\n");
    MainFrame* frame = startOnDashboard(sample);
    ASSERT_TRUE(frame);
    GaugeGroupManagerSQL* groups = frame->GetGaugeGroupManager();
    GaugeCarrierAuiMDIChildFrame* page = dashboardPage(groups);
    ASSERT_TRUE(page);
    ASSERT_GE(page->GetIDControlHash().size(), 3u);
    EXPECT_EQ(unreachable(page).ToStdString(), "") << "in a 1200x800 window";

    wxCommandEvent reset(wxEVT_MENU, idMenuResetGuiLayout);
    frame->ProcessWindowEvent(reset);
    runEventLoopFor(300);
    EXPECT_EQ(unreachable(page).ToStdString(), "") << "after Reset Layout";
    const wxRect screen = wxDisplay(0u).GetClientArea();
    EXPECT_TRUE(screen.Contains(frame->GetRect()));

    // Smaller than any dashboard: the page scrolls both ways.
    frame->SetSize(640, 480);
    runEventLoopFor(300);
    EXPECT_EQ(unreachable(page).ToStdString(), "") << "in a 640x480 window";
    int rangeX = page->GetCanvas()->GetScrollRange(wxHORIZONTAL),
        rangeY = page->GetCanvas()->GetScrollRange(wxVERTICAL);
    EXPECT_GT(rangeY, 0);
    EXPECT_GT(rangeX, 0);
}

namespace {
/// Why `window` is not where a window opened over `parent` belongs: wholly on the screen and centred on
/// its parent, as far as the screen lets it; empty when it is.
wxString offPlace(wxWindow* window, wxWindow* parent)
{
    const wxRect screen = wxDisplay(0u).GetClientArea();
    const wxRect rect = window->GetScreenRect();
    const wxRect around = parent->GetScreenRect();
    wxString why;
    if (!screen.Contains(rect))
        why += "not wholly on the screen; ";
    // Centred on the parent, then held back by the screen's edges where it would cross them.
    const auto expect = [](int middle, int size, int low, int high) {
        return std::max(low, std::min(middle - size / 2, high + 1 - size));
    };
    const int x = expect(around.x + around.width / 2, rect.width, screen.x, screen.GetRight());
    const int y = expect(around.y + around.height / 2, rect.height, screen.y, screen.GetBottom());
    if (std::abs(rect.x - x) > 3 || std::abs(rect.y - y) > 3)
        why += wxString::Format("not centred on the main window (%d,%d expected); ", x, y);
    if (!why.empty())
        why += wxString::Format("at %d,%d %dx%d over \"%s\" at %d,%d %dx%d", rect.x, rect.y, rect.width,
                                rect.height, parent->GetLabel(), around.x, around.y, around.width,
                                around.height);
    return why;
}
} // namespace

TEST_F(MainFrameStart, TheTriggerLoggerTheVeAnalyzerAndTheEditModeHelpOpenOverTheMainWindowOnTheScreen)
{
    const wxString sample = fillFirstRunRoot();
    ASSERT_FALSE(sample.empty());
    temp.write("config/gui.cfg", "[layout/maingui]\nx=200\ny=120\nwidth=900\nheight=700\nmaximized=0\n");
    MainFrame* frame = startOnDashboard(sample);
    ASSERT_TRUE(frame);
    GaugeGroupManagerSQL* groups = frame->GetGaugeGroupManager();
    ASSERT_EQ(frame->GetPosition(), wxPoint(200, 120));

    for (int command : {idToolsTriggerLogK7, idToolsLiveAnalyze})
    {
        const std::set<wxWindow*> before(wxTopLevelWindows.begin(), wxTopLevelWindows.end());
        wxCommandEvent open(wxEVT_MENU, command);
        frame->GetEventHandler()->ProcessEvent(open);
        runEventLoopFor(200);
        wxWindow* opened = nullptr;
        for (wxWindow* top : wxTopLevelWindows)
            if (!before.count(top) && top->IsShown())
                opened = top;
        ASSERT_TRUE(opened) << "command " << command << " opened no window";
        SCOPED_TRACE(opened->GetName().ToStdString());
        EXPECT_EQ(offPlace(opened, frame).ToStdString(), "");
        opened->Close(true);
        runEventLoopFor(100);
    }

    // The edit-mode help sits at the top right of the dashboard page, below the menu bar and the toolbars.
    GaugeCarrierAuiMDIChildFrame* page = dashboardPage(groups);
    ASSERT_TRUE(page);
    groups->SetEditMode(true);
    runEventLoopFor(200);
    InfoPanel* help = InfoPanelHelper::GetPanel("GaugeCarrierAuiMDIChildFramePanel");
    ASSERT_TRUE(help);
    ASSERT_TRUE(help->IsShown());
    const wxRect pageRect = page->GetCanvas()->GetScreenRect();
    const wxRect helpRect = help->GetScreenRect();
    EXPECT_TRUE(wxDisplay(0u).GetClientArea().Contains(helpRect));
    EXPECT_GE(helpRect.y, pageRect.y)
        << "over the menu bar: " << helpRect.y << " above the page's " << pageRect.y;
    EXPECT_NEAR(helpRect.GetRight(), pageRect.GetRight(), 3);
    groups->SetEditMode(false);
    runEventLoopFor(100);
    EXPECT_FALSE(help->IsShown());
}

TEST_F(MainFrameStart, TheConfigSanityCheckOpensAtLeastAtItsContentsSizeOnTheScreenOverTheMainWindow)
{
    const wxString sample = fillFirstRunRoot();
    ASSERT_FALSE(sample.empty());
    const struct
    {
        const char* what;
        const char* kept; // the window's layout kept from an earlier run
    } cases[] = {
        {"a first opening", ""},
        {"a kept place shrunk to a strip", "[layout/quormsgctrl]\nx=0\ny=0\nwidth=48\nheight=29\n"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        temp.write("config/gui.cfg", std::string("[layout/maingui]\nx=200\ny=120\nwidth=900\nheight=700\n"
                                                 "maximized=0\n") +
                                         c.kept);
        MainFrame* frame = startOnDashboard(sample);
        ASSERT_TRUE(frame);
        TbTbConfigValidate* tool = nullptr;
        for (const auto& entry : frame->GetLayoutHandler()->GetTools())
            if (auto* found = dynamic_cast<TbTbConfigValidate*>(entry.second))
                tool = found;
        ASSERT_TRUE(tool) << "the shipped toolbars have no Validate config button";
        wxCommandEvent click(wxEVT_MENU, tool->m_winId);
        tool->m_toolBar->ProcessWindowEvent(click);
        wxTopLevelWindow* window = nullptr;
        ASSERT_TRUE(runEventLoopUntil(
            [&] {
                for (wxWindow* top : wxTopLevelWindows)
                    if (auto* found = dynamic_cast<wxTopLevelWindow*>(top))
                        if (found->GetTitle() == "Config Sanity check" && found->IsShown())
                            window = found;
                return window != nullptr;
            },
            30000))
            << "the button opened no sanity check; told: "
            << (boxes.texts.empty() ? std::string() : boxes.texts.back().ToStdString());
        runEventLoopFor(300);
        ASSERT_TRUE(window->GetSizer());
        const wxSize need = window->GetSizer()->GetMinSize();
        const wxSize inside = window->GetClientSize();
        EXPECT_GE(inside.x + 1, need.x) << inside.x << "x" << inside.y << " inside";
        EXPECT_GE(inside.y + 1, need.y) << inside.x << "x" << inside.y << " inside";
        EXPECT_GE(window->GetSize().x, 320);
        EXPECT_GE(window->GetSize().y, 200);
        if (!*c.kept)
            EXPECT_EQ(offPlace(window, frame).ToStdString(), "");
        else
            EXPECT_TRUE(wxDisplay(0u).GetClientArea().Contains(window->GetScreenRect()));
        window->Close(true);
        runEventLoopFor(100);
        closeWindow();
    }
}

TEST_F(MainFrameStart, EachNewGaugeLandsOnAFreeSpotOfTheDashboard)
{
    const wxString sample = fillFirstRunRoot();
    ASSERT_FALSE(sample.empty());
    temp.write("config/gui.cfg", "[layout/maingui]\nx=20\ny=20\nwidth=1200\nheight=900\nmaximized=0\n");
    MainFrame* frame = startOnDashboard(sample);
    ASSERT_TRUE(frame);
    GaugeGroupManagerSQL* groups = frame->GetGaugeGroupManager();
    GaugeCarrierAuiMDIChildFrame* page = dashboardPage(groups);
    ASSERT_TRUE(page);
    groups->SetEditMode(true);
    runEventLoopFor(100);

    // Three times "Add new gauge" > "Digital" from the page's menu, right-clicked over the tachometer at
    // the page's corner.
    for (int n = 0; n < 3; ++n)
    {
        SCOPED_TRACE(n);
        wxWindow* added = addFromPageMenu(page, "Digital", wxPoint(5, 5));
        ASSERT_TRUE(added) << "no gauge was added";
        for (auto& entry : page->GetIDControlHash())
            if (entry.second && entry.second != added && entry.second->IsShown())
                EXPECT_FALSE(entry.second->GetRect().Intersects(added->GetRect()))
                    << "the new gauge at " << added->GetRect().x << "," << added->GetRect().y
                    << " lies over one at " << entry.second->GetRect().x << "," << entry.second->GetRect().y;
    }
    EXPECT_EQ(unreachable(page).ToStdString(), "");

    // A new compass shows the description's course, a new route its position, a new differential gauge
    // its lambda; a description without them leaves the gauge bound to no symbol (and saying so on its
    // face) instead of waiting for a value that never comes. First over the first start's description,
    // then over one without GPS (the drive of the sample firmware), whose lambda both have.
    const struct
    {
        const char* item;
        const char* symbol;
        bool gps; // a value of the GPS receiver, which only the first description has
    } located[] = {
        {"GPS Compass", "course", true}, {"GPS route", "latitudeDec", true}, {"Differ", "lambda", false}};
    for (const bool withGps : {true, false})
    {
        SCOPED_TRACE(withGps ? "a description with GPS" : "a description without GPS");
        if (!withGps)
        {
            groups->SetEditMode(false);
            openLog(frame, writeSampleDrive());
            ASSERT_TRUE(runEventLoopUntil(
                [&] {
                    MTConfigData* now = MTConfigHelper::getMTConfigData();
                    return now && !now->getSymbolMgr().getSymbol("latitudeDec") && dashboardPage(groups);
                },
                30000));
            runEventLoopFor(300);
            page = dashboardPage(groups);
            ASSERT_TRUE(page);
            groups->SetEditMode(true);
            runEventLoopFor(100);
        }
        MTConfigData* description = MTConfigHelper::getMTConfigData();
        ASSERT_TRUE(description);
        for (const auto& gauge : located)
        {
            SCOPED_TRACE(gauge.item);
            const bool has = description->getSymbolMgr().getSymbol(gauge.symbol) != nullptr;
            EXPECT_EQ(has, gauge.gps ? withGps : true);
            auto* added = dynamic_cast<QuorWidgetBase*>(addFromPageMenu(page, gauge.item, wxPoint(5, 5)));
            ASSERT_TRUE(added);
            EXPECT_EQ(added->m_gaugeProperties.m_symbolName.ToStdString(), has ? gauge.symbol : "");
            auto* route = dynamic_cast<GPSRouteGauge*>(added);
            if (!route || has)
                continue;
            // The drive has no track either: the empty map says why, where a bound gauge shows the map
            // alone.
            const wxSize size = route->GetClientSize();
            auto paint = [&] {
                wxBitmap picture(size);
                {
                    wxMemoryDC dc(picture);
                    route->PaintTo(dc);
                }
                return picture.ConvertToImage();
            };
            const wxImage unbound = paint();
            route->m_gaugeProperties.m_symbolName = gauge.symbol;
            const wxImage bound = paint();
            route->m_gaugeProperties.m_symbolName.clear();
            int differing = 0;
            for (int y = size.y / 2 - 10; y < size.y / 2 + 10; ++y)
                for (int x = 0; x < size.x; ++x)
                    differing += unbound.GetRed(x, y) != bound.GetRed(x, y) ? 1 : 0;
            EXPECT_GT(differing, 20) << "no note in the middle of the route gauge";
        }
    }
    groups->SetEditMode(false);
}

TEST_F(MainFrameStart, AFirstStartShowsTheWholeDashboardSoTheHistoryGraphEndsAtItsValue)
{
    // The suite runs at 1280 x 1024; CTest runs this test again on a 4:3 screen of the reference size and on
    // screens of 16:10 and 16:9 of their own (tests/CMakeLists.txt), naming the size in QUOR_SCREEN. The
    // positions scale with the display's width alone, so each shape needs a dashboard laid out for it: the
    // 4:3 one reached 180 px below a 1600 x 1000 screen. On the smallest screen of a shape the rows have no
    // room to spare: the 4:3 one's table editor and log graph once ran 37 px below a 1024 x 768 screen.
    const wxRect screen = wxDisplay(0u).GetGeometry();
    if (const char* asked = std::getenv("QUOR_SCREEN"))
        ASSERT_EQ(wxString::Format("%dx%d", screen.width, screen.height), wxString(asked))
            << "the virtual display has another size than its test entry names";
    const struct
    {
        wxSize screen;
        wxSize reference;
    } shapes[] = {
        {{1024, 768}, {1024, 768}},  // 4:3
        {{1280, 1024}, {1024, 768}}, // 5:4, nearest to 4:3
        {{1600, 1000}, {1280, 800}}, // 16:10
        {{1920, 1080}, {1366, 768}}, // 16:9
    };
    // A first start: no window place is kept yet.
    const wxString sample = fillFirstRunRoot();
    ASSERT_FALSE(sample.empty());
    MainFrame* frame = startOnDashboard(sample);
    ASSERT_TRUE(frame);
    GaugeGroupManagerSQL* groups = frame->GetGaugeGroupManager();
    for (const auto& shape : shapes)
        if (shape.screen == screen.GetSize())
        {
            // The settings' entry of the screen's shape chose its gauges file.
            EXPECT_EQ(DeviceConfigHelper::m_refDisplaySize, shape.reference)
                << DeviceConfigHelper::m_refDisplaySize.x << "x" << DeviceConfigHelper::m_refDisplaySize.y;
            EXPECT_DOUBLE_EQ(groups->GetDisplayRefRatio(), double(screen.width) / shape.reference.x);
        }
    GaugeCarrierAuiMDIChildFrame* page = dashboardPage(groups);
    ASSERT_TRUE(page);
    const wxRect view(wxPoint(0, 0), page->GetCanvas()->GetClientSize());
    bool graph = false;
    int shown = 0;
    for (auto& entry : page->GetIDControlHash())
    {
        wxWindow* item = entry.second;
        if (!item || !item->IsShown())
            continue;
        ++shown;
        graph = graph || wxString(item->GetClassInfo()->GetClassName()) == "QuorGraphWidgetAgg";
        // A gauge cut by the window's edge hides its newest part: the history graph's trace then ended
        // seconds before the value it shows.
        EXPECT_TRUE(view.Contains(item->GetRect()))
            << item->GetClassInfo()->GetClassName() << " at " << item->GetRect().x << "," << item->GetRect().y
            << " " << item->GetRect().width << "x" << item->GetRect().height << " in a view of " << view.width
            << "x" << view.height << " on a screen of " << screen.width << "x" << screen.height;
    }
    EXPECT_TRUE(graph) << "the shipped dashboard holds a value-history graph";
    EXPECT_EQ(shown, 7) << "the shipped start-up group's gauges, the VE table and the log graph";
    // No gauge lies over another: a digital gauge makes itself half as high as wide whatever its row says,
    // and one laid out lower ran over the text gauge below it.
    std::vector<wxWindow*> items;
    for (auto& entry : page->GetIDControlHash())
        if (entry.second && entry.second->IsShown())
            items.push_back(entry.second);
    for (size_t i = 0; i < items.size(); ++i)
        for (size_t j = i + 1; j < items.size(); ++j)
            EXPECT_FALSE(items[i]->GetRect().Intersects(items[j]->GetRect()))
                << items[i]->GetClassInfo()->GetClassName() << " at " << items[i]->GetRect().y << "+"
                << items[i]->GetRect().height << " over " << items[j]->GetClassInfo()->GetClassName()
                << " at " << items[j]->GetRect().y;
}

namespace {
/// Every command of the menus with its place ("Tools > Lambda table").
void collectCommands(wxMenu* menu, const wxString& place, std::vector<std::pair<int, wxString>>& out)
{
    for (wxMenuItem* item : menu->GetMenuItems())
    {
        if (item->IsSeparator())
            continue;
        const wxString label = place + " > " + item->GetItemLabelText();
        if (item->GetSubMenu())
            collectCommands(item->GetSubMenu(), label, out);
        else
            out.push_back({item->GetId(), label});
    }
}

/// The window a shown window belongs over: its parent's window, the main window for one without.
wxWindow* ownerOf(wxWindow* window, wxWindow* mainWindow)
{
    wxWindow* owner = window->GetParent() ? wxGetTopLevelParent(window->GetParent()) : nullptr;
    return owner && owner->IsShownOnScreen() ? owner : mainWindow;
}

/// Why a shown window is at fault; empty when it is not.
using WindowJudge = std::function<wxString(wxTopLevelWindow* window)>;

/// Lets each modal dialog show, judges it from within its loop and then ends it with Cancel, as the user's
/// Cancel.
class ModalJudge : public wxModalDialogHook
{
public:
    explicit ModalJudge(WindowJudge judge) : m_judge(std::move(judge)) { Register(); }
    ~ModalJudge() override { Unregister(); }
    /// "title: why" of each dialog at fault.
    std::vector<wxString> faults;
    std::vector<wxString> titles;

protected:
    int Enter(wxDialog* dialog) override
    {
        titles.push_back(dialog->GetTitle());
        // The framework's file and message dialogs are placed by the desktop: answered before they show.
        if (!dialog->GetSizer())
            return wxID_CANCEL;
        wxWeakRef<wxDialog> shown(dialog);
        check(shown, wxStopWatch());
        return wxID_NONE;
    }
    void Exit(wxDialog*) override {}

private:
    /// Looks at the shown dialog from within its loop until it is as it should be or its first moments
    /// on the screen (when it may still lay itself out and be placed again) are well over.
    void check(wxWeakRef<wxDialog> shown, wxStopWatch clock)
    {
        wxTheApp->CallAfter([this, shown, clock] {
            if (!shown || !shown->IsModal())
                return;
            const wxString why = m_judge(shown.get());
            if (!why.empty() && clock.Time() < 5000)
            {
                check(shown, clock);
                return;
            }
            if (!why.empty())
                faults.push_back("dialog \"" + shown->GetTitle() + "\": " + why);
            shown->EndModal(wxID_CANCEL);
        });
    }

    WindowJudge m_judge;
};

/// What a walk through the menus found.
struct MenuWalk
{
    std::vector<wxString> faults; ///< "Menu > Item: why" of each window at fault
    int windows = 0;              ///< the windows and dialogs judged
};

/// Activates every enabled command of the main window's menus in turn, from a started program, and judges
/// each window it opens (a modal dialog from within its loop), then closes it. A window may lay itself out
/// again in its first moments, so a fault counts only when it lasts.
MenuWalk walkTheMenus(MainFrame* frame, const WindowJudge& judge)
{
    MenuWalk walk;
    ModalJudge modals(judge);
    wxMenuBar* bar = frame->GetMenuBar();
    EXPECT_TRUE(bar);
    if (!bar)
        return walk;
    std::vector<std::pair<int, wxString>> commands;
    for (size_t i = 0; i < bar->GetMenuCount(); ++i)
        collectCommands(bar->GetMenu(i), bar->GetMenuLabelText(i), commands);
    EXPECT_GT(commands.size(), 50u);
    // Commands that end the program, give the window to the whole screen or rebuild its layout.
    const std::set<wxString> skipped = {"Exit", "Quit", "Full screen"};
    for (const auto& [id, place] : commands)
    {
        const wxString label = place.AfterLast('>').Trim(false);
        if (std::any_of(skipped.begin(), skipped.end(),
                        [&](const wxString& s) { return label.StartsWith(s); }))
            continue;
        wxMenu* menu = nullptr;
        wxMenuItem* item = bar->FindItem(id, &menu);
        if (!item || !menu || !item->IsEnabled() || item->IsCheckable())
            continue;
        const std::set<wxWindow*> before(wxTopLevelWindows.begin(), wxTopLevelWindows.end());
        modals.faults.clear();
        const size_t dialogsBefore = modals.titles.size();
        menu->SendEvent(id);
        std::vector<wxTopLevelWindow*> opened;
        auto look = [&] {
            opened.clear();
            for (wxWindow* top : wxTopLevelWindows)
                if (!before.count(top) && top != frame && top->IsShown() &&
                    !dynamic_cast<GaugeCarrierBase*>(top) && !dynamic_cast<InfoWindow*>(top))
                    if (auto* window = dynamic_cast<wxTopLevelWindow*>(top))
                        opened.push_back(window);
            return !opened.empty();
        };
        runEventLoopUntil(look, 250);
        runEventLoopFor(20);
        look();
        walk.windows += int(modals.titles.size() - dialogsBefore);
        for (const wxString& why : modals.faults)
            walk.faults.push_back(place + ": " + why);
        for (wxTopLevelWindow* window : opened)
        {
            ++walk.windows;
            runEventLoopUntil([&] { return judge(window).empty(); }, 5000);
            const wxString why = judge(window);
            if (!why.empty())
                walk.faults.push_back(place + ": window \"" + window->GetTitle() + "\" " + why);
        }
        for (wxTopLevelWindow* window : opened)
            window->Close(true);
        runEventLoopFor(20);
    }
    return walk;
}
} // namespace

TEST_F(MainFrameStart, EveryWindowTheMenusOpenShowsCentredOnItsOwnerWhollyOnTheScreen)
{
    // The suite runs this at 1280 x 1024; CTest runs it again on a 1024 x 768 and a 1920 x 1080 screen of
    // their own (tests/CMakeLists.txt). On a fresh root no window has a kept place: each one the menus open
    // shows over the window it belongs to, never at the screen's corner over the main window's menus.
    const wxString sample = fillFirstRunRoot();
    ASSERT_FALSE(sample.empty());
    boxes.answer(wxID_CANCEL);
    // On a screen with room to spare the main window stands off the screen's corner and middle, where a
    // window nobody placed would show; on the smallest screen it takes the screen, as on a first start.
    const wxRect screen = wxDisplay(0u).GetClientArea();
    if (screen.width > 1100)
        temp.write("config/gui.cfg",
                   wxString::Format("[layout/maingui]\nx=%d\ny=%d\nwidth=%d\nheight=%d\n"
                                    "maximized=0\n",
                                    screen.x + 60, screen.y + 40, screen.width * 3 / 4, screen.height * 3 / 4)
                       .ToStdString());
    MainFrame* frame = startOnDashboard(sample);
    ASSERT_TRUE(frame);
    runEventLoopFor(200);
    const wxRect area = wxDisplay(0u).GetClientArea();
    const MenuWalk walk = walkTheMenus(frame, [&](wxTopLevelWindow* window) -> wxString {
        // The program's message box stands in the middle of the screen by design.
        if (dynamic_cast<bcMessageDialog*>(window))
            return area.Contains(window->GetScreenRect()) ? wxString() : wxString("not wholly on the screen");
        // The main help opens beside the main window, or where there is no room below its menus and
        // toolbars, wholly on the screen.
        if (window == HelpUtil::mainController().GetFrame())
        {
            const wxRect rect = window->GetScreenRect();
            const wxRect main = frame->GetScreenRect();
            const bool beside = rect.x >= main.GetRight() || rect.GetRight() <= main.x;
            if (!area.Contains(rect))
                return "the help is not wholly on the screen";
            if (!beside && rect.y < frame->ClientToScreen(wxPoint(0, 0)).y)
                return "the help lies over the main window's menus";
            return wxString();
        }
        return offPlace(window, ownerOf(window, frame));
    });
    EXPECT_GE(walk.windows, 20) << "the menus opened too few windows to judge";
    for (const wxString& fault : walk.faults)
        ADD_FAILURE() << fault;
}

namespace {
/// The scroll helper that scrolls `window`'s own children, or null.
wxScrollHelperBase* scrollingItsChildren(wxWindow* window)
{
    auto* helper = dynamic_cast<wxScrollHelperBase*>(window);
    return helper && helper->GetTargetWindow() == window ? helper : nullptr;
}

/// Why `leaf` cannot be reached inside `top`: at each step up to the window, its rectangle must lie in its
/// parent's client area, or, in a scrolled window, within the size the window scrolls to. Empty when it can.
wxString outOfReach(wxWindow* leaf, wxTopLevelWindow* top)
{
    constexpr int kSlack = 1; // a border's pixel
    for (wxWindow* window = leaf; window && window != top; window = window->GetParent())
    {
        wxWindow* parent = window->GetParent();
        if (!parent)
            break;
        wxRect rect = window->GetRect();
        wxSize reach = parent->GetClientSize();
        auto* frame = dynamic_cast<wxFrame*>(parent);
        if (frame && (window == frame->GetStatusBar() || window == frame->GetToolBar()))
        {
            // The frame's own bars lie outside its client area, inside the window.
            rect = window->GetScreenRect();
            rect.SetPosition(rect.GetPosition() - frame->GetScreenPosition());
            reach = frame->GetSize();
        }
        else if (dynamic_cast<wxBookCtrlBase*>(parent))
            // The toolkit tells a notebook page's place in the coordinates of the notebook's parent; the
            // page fills the book's page area, and only its size tells.
            rect = wxRect(wxPoint(0, 0), window->GetSize());
        else if (wxScrollHelperBase* scroller = scrollingItsChildren(parent))
        {
            int startX = 0, startY = 0, unitX = 0, unitY = 0;
            scroller->GetViewStart(&startX, &startY);
            scroller->GetScrollPixelsPerUnit(&unitX, &unitY);
            rect.Offset(startX * unitX, startY * unitY);
            reach.IncTo(parent->GetVirtualSize());
        }
        else if (dynamic_cast<wxStaticBox*>(parent))
            reach = parent->GetSize();
        if (rect.x < -kSlack || rect.y < -kSlack || rect.GetRight() + 1 > reach.x + kSlack ||
            rect.GetBottom() + 1 > reach.y + kSlack)
            return wxString::Format(
                "%sat %d,%d %dx%d beyond the %dx%d of its %s%s",
                window == leaf ? "" : "inside a " + wxString(window->GetClassInfo()->GetClassName()) + " ",
                rect.x, rect.y, rect.width, rect.height, reach.x, reach.y,
                parent->GetClassInfo()->GetClassName(), scrollingItsChildren(parent) ? " (scrolled)" : "");
    }
    return wxString();
}

/// Whether `control` is squeezed below the size it needs: lower than it needs, or, for a control whose
/// label is its content, narrower (an entry field may be narrower than its nominal width and still work).
bool squeezed(wxWindow* control)
{
    if (!dynamic_cast<wxControl*>(control))
        return false;
    const wxSize need = control->GetEffectiveMinSize();
    const wxSize size = control->GetSize();
    const bool labelled = dynamic_cast<wxAnyButton*>(control) || dynamic_cast<wxCheckBox*>(control) ||
                          dynamic_cast<wxRadioButton*>(control) || dynamic_cast<wxStaticText*>(control);
    return size.y + 2 < need.y || (labelled && size.x + 2 < need.x);
}

/// The controls of `window` a user sees: shown (of a book, the page shown: the toolkit places the others
/// only as they come up), no top-level window below it; a control's own parts are its own.
void collectControls(wxWindow* window, std::vector<wxWindow*>& out)
{
    for (wxWindow* child : window->GetChildren())
    {
        if (child->IsTopLevel())
            continue;
        if (!child->IsShownOnScreen())
            continue;
        const bool container = !dynamic_cast<wxControl*>(child) || dynamic_cast<wxBookCtrlBase*>(child) ||
                               dynamic_cast<wxStaticBox*>(child);
        const size_t before = out.size();
        if (container)
            collectControls(child, out);
        if (!container || (out.size() == before && child->GetChildren().empty()))
            out.push_back(child);
    }
}

/// What of `window`'s controls the user cannot reach: beyond the screen, outside the client area, or
/// outside what their scrolled window scrolls to; or squeezed below the size they need.
wxString unreachableControls(wxTopLevelWindow* window)
{
    const wxRect area = wxDisplay(0u).GetClientArea();
    if (!area.Contains(window->GetScreenRect()))
        return "not wholly on the screen";
    std::vector<wxWindow*> controls;
    collectControls(window, controls);
    wxString why;
    int faults = 0;
    for (wxWindow* control : controls)
    {
        wxString fault = outOfReach(control, window);
        if (fault.empty() && squeezed(control))
            fault = wxString::Format("squeezed to %dx%d of the %dx%d it needs", control->GetSize().x,
                                     control->GetSize().y, control->GetEffectiveMinSize().x,
                                     control->GetEffectiveMinSize().y);
        if (fault.empty())
            continue;
        // The first few name the window's trouble well enough.
        if (++faults <= 4)
        {
            const wxString label = control->GetLabel().Left(30);
            why += wxString::Format("%s \"%s\" %s; ", control->GetClassInfo()->GetClassName(), label, fault);
        }
    }
    if (faults > 4)
        why += wxString::Format("and %d more", faults - 4);
    if (!why.empty())
        why += wxString::Format(" (window %dx%d, client %dx%d)", window->GetSize().x, window->GetSize().y,
                                window->GetClientSize().x, window->GetClientSize().y);
    return why;
}
} // namespace

TEST_F(MainFrameStart, EveryControlOfEveryWindowTheMenusOpenCanBeReachedOnTheScreen)
{
    // CTest runs this on a 1024 x 768 screen of its own (tests/CMakeLists.txt), where the tallest windows
    // are shrunk to the screen: each one either holds all its controls in its client area or scrolls them
    // into view, never cuts them off.
    const wxString sample = fillFirstRunRoot();
    ASSERT_FALSE(sample.empty());
    boxes.answer(wxID_CANCEL);
    MainFrame* frame = startOnDashboard(sample);
    ASSERT_TRUE(frame);
    runEventLoopFor(200);
    const MenuWalk walk = walkTheMenus(frame, unreachableControls);
    EXPECT_GE(walk.windows, 20) << "the menus opened too few windows to judge";
    for (const wxString& fault : walk.faults)
        ADD_FAILURE() << fault;
}
