// The GPS route gauge from the real widget factory: fitting the log history's track, the tiles it asks
// for and how they come (web test server, then the disk cache), the route drawn over them, zooming,
// dragging, keys, the clipboard, the live position, the info panel's worker, and its tile budget.
#include "gps/ui/GPSRouteGauge.h"

#include "canvas/BitmapCanvasSystemSettings.h"
#include "canvas/bcLabel.h"
#include "config/QDPreferences.h"
#include "gps/Mercator.h"
#include "gps/ui/MapTileManager.h"
#include "hotkeys/HotKeyManager.h"
#include "tests/comm_packets/LogFixtures.h"
#include "tests/gauges/GaugesTestSupport.h"
#include "tests/support/EventLoop.h"
#include "tests/support/WebTestServer.h"
#include "widgets/GaugeType.h"

#include <gtest/gtest.h>

#include <wx/dcmemory.h>
#include <wx/imagpng.h>

#include <wx/menu.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

using namespace gaugestest;

namespace {
/// The GPS packet's coordinates: degrees and minutes × 10000 (4730.0000 for 47° 30').
int packed(double degrees)
{
    // Worked through for 47.5: whole is 47 and minutes is 30, so the value is 47 × 1000000 +
    // 300000 = 47300000, which reads as 4730.0000.
    const double whole = std::floor(std::fabs(degrees));
    const double minutes = (std::fabs(degrees) - whole) * 60;
    const int value = static_cast<int>(whole * 1000000 + std::lround(minutes * 10000));
    // The sign goes on last because floor works on the magnitude. Flooring -47.5 directly would
    // give -48 and the wrong minutes, and a value such as -0.5 would lose its sign in the degrees
    // part.
    return degrees < 0 ? -value : value;
}

// Makes one record in plain decimal degrees, for tests that call BuildGPS directly and skip the
// packed form that logTrack goes through. The caller owns the record until it releases it.
std::unique_ptr<DoubleHash> fix(double longitude, double latitude)
{
    auto values = std::make_unique<DoubleHash>();
    (*values)["longitudeDec"] = longitude;
    (*values)["latitudeDec"] = latitude;
    return values;
}

// Gives each test a gauge built by the widget world, with tile servers on a local web server and
// caches in a temporary folder. A test logs its track or sets its preferences first and then calls
// make, because the first view depends on both.
class RouteGauge : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Image handlers are registered for the whole process, so the lookup keeps a second test
        // from adding another one. AddHandler takes ownership of the pointer.
        if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
            wxImage::AddHandler(new wxPNGHandler);
        // A fatal failure here makes GoogleTest skip the test body, so no test waits for tiles
        // from a server that never started.
        ASSERT_TRUE(m_server.ok());
        RegisterGPSRouteGauge();
        DirHelper::SetPath(DH_ICONS, RepoDir() + "/resources/graphics/icons");
        DirHelper::SetPath(DH_FONTS, m_world.temp.file("fonts"));
        BitmapCanvasSystemSettings::Init(-1);
        serve("map", "Server A", "Server B");
    }
    // The source set by serve is shared by the whole process. It is cleared here so that the next
    // test does not see this test's addresses and cache folders.
    void TearDown() override { MapDesc::SetSource(nullptr); }
    /// Two servers of one PNG layer each, tiles of the test server's mode, cached in the world's folder.
    void serve(const wxString& mode, const wxString& first, const wxString& second)
    {
        std::vector<MapServerDesc> servers;
        // The counter is raised before use, so the two servers get ids 41 and 42, the numbers the
        // server switch test relies on. The last letter of the title names the cache folder:
        // "Server A" caches in cache-A.
        int id = 40;
        for (const wxString& title : {first, second})
        {
            MapServerDesc server;
            server.m_id = ++id;
            server.m_title = title;
            MapLayerDesc layer;
            layer.m_id = id;
            layer.m_title = "streets";
            layer.m_cacheDir = m_world.temp.file("cache-" + title.Right(1));
            layer.m_urlTemplate =
                m_server.base() + "/tiles/" + mode + "/%zoom/%x/%y.png?server=" + title.Right(1);
            server.m_layers.push_back(layer);
            servers.push_back(server);
        }
        // The lambda holds its own copy of the list, as the local vector is gone by the time the
        // source is asked again. A later call of serve replaces the source, so tests that need
        // another mode call it before they make the gauge.
        MapDesc::SetSource([servers] { return servers; });
        MapDesc::GetServers(true);
    }
    GPSRouteGauge* make(const wxSize& size)
    {
        return m_world.make<GPSRouteGauge>(GaugeType::GpsRoute, "rpm", wxRect(wxPoint(0, 0), size));
    }
    /// A track through the log history, as the GPS link logs it.
    void logTrack(const std::vector<wxRealPoint>& points)
    {
        // A point holds longitude in x and latitude in y, while the packet takes latitude first,
        // hence the swapped order.
        for (const wxRealPoint& p : points)
            m_world.history.process(logfixtures::gpsPacket(packed(p.y), packed(p.x)), 0);
    }
    static wxImage snapshot(GPSRouteGauge* gauge)
    {
        const wxSize size = gauge->GetClientSize();
        wxBitmap bitmap(size.x, size.y, 24);
        {
            // The device context lives in its own block so that it lets go of the bitmap before
            // the conversion below. A bitmap still selected into a memory DC must not be read by
            // other code.
            wxMemoryDC dc(bitmap);
            gauge->PaintTo(dc);
        }
        return bitmap.ConvertToImage();
    }
    int webRequests(GPSRouteGauge* gauge) { return gauge->GetTileManager()->GetWebManager()->StartedCount(); }

    // Members are destroyed in reverse order, so the world goes first and the server still answers
    // while the world is torn down. Swapping these two lines would lose that.
    WebTestServer m_server;
    GaugesWorld m_world;
};
} // namespace

// The gauge is 532 pixels wide: 10 pixels of frame on each side leave 512, two tiles of 256. At
// zoom 12 a tile spans 360 / 4096 = 0.088°, so the 0.1° track takes about 1.14 tiles and fits. At
// zoom 13 it would take 2.28 and not fit, which makes 12 the expected zoom.
TEST_F(RouteGauge, TheFactoryBuildsTypeTwelveAndFitsTheLoggedTrack)
{
    // A route from 19.00° E, 47.00° N to 19.10° E, 47.05° N in small steps.
    std::vector<wxRealPoint> track;
    for (int i = 0; i <= 20; ++i)
        track.emplace_back(19.0 + 0.005 * i, 47.0 + 0.0025 * i);
    logTrack(track);
    GPSRouteGauge* gauge = make(wxSize(532, 532));
    ASSERT_NE(gauge, nullptr);
    EXPECT_TRUE(gauge->IsInitialized());
    EXPECT_EQ(gauge->GetZoom(), 12);
    // The rectangle is in degrees, with x and y at the western and southern ends of the track. The
    // tolerance of 1e-3 leaves room for the rounding of the packed packet values.
    const wxRealRect route = gauge->GetRouteRect();
    EXPECT_NEAR(route.x, 19.0, 1e-3);
    EXPECT_NEAR(route.y, 47.0, 1e-3);
    EXPECT_NEAR(route.width, 0.1, 1e-3);
    EXPECT_NEAR(route.height, 0.05, 1e-3);
    // The view is centred on the route's middle and two tiles wide.
    const wxRealRect ref = Mercator::GetTileRealRect(gauge->GetMapRect(), 12);
    // Tile units make the centring exact to check: the projection stretches latitude, so the
    // middle in degrees is not the middle on the screen.
    const wxRealRect routeRef = Mercator::GetTileRealRect(route, 12);
    EXPECT_NEAR(ref.width, 2.0, 1e-9);
    EXPECT_NEAR(ref.x + ref.width / 2, routeRef.x + routeRef.width / 2, 1e-9);
    EXPECT_NEAR(ref.y + ref.height / 2, routeRef.y + routeRef.height / 2, 1e-9);

    // The tiles of the view arrive and land in the cache as zoom/column/row.
    const wxRealRect view = Mercator::GetTileRealRect(gauge->GetMapRect(), 12);
    // The view runs from about column 2263.75 to 2265.75, so this gives 2266 - 2263 + 1 = 4
    // columns, one more than the three it touches. The rows are counted the same way, so the wait
    // also covers tiles just outside the view.
    const size_t expected = size_t(std::ceil(view.x + view.width) - std::floor(view.x) + 1) *
                            size_t(std::ceil(view.y + view.height) - std::floor(view.y) + 1);
    // Tiles come in through the event loop, so the test has to keep it running while it waits. The
    // message below tells a slow server from a gauge that asked for too few tiles.
    const bool arrived = runEventLoopUntil([&] { return gauge->GetTileStore().Count() >= expected; }, 30000);
    ASSERT_TRUE(arrived) << gauge->GetTileStore().Count() << " of " << expected << " requested "
                         << gauge->GetTileManager()->RequestedCount();
    // The floor of a tile position is the tile's number. Longitude 19.0° lies at (19 + 180) / 360
    // × 4096 = 2264.18, so the file is looked for in column folder 2264.
    const int column = int(std::floor(routeRef.x)), row = int(std::floor(routeRef.y));
    EXPECT_TRUE(
        wxFileName::FileExists(m_world.temp.file(wxString::Format("cache-A/12/%d/%d.png", column, row))));

    // The route: blue on the white halo at the projected points; the map around shows the tiles' colour.
    const wxImage image = snapshot(gauge);
    int blue = 0;
    for (const wxRealPoint& p : track)
    {
        // Turns a fix into a pixel: its distance from the view's corner in tiles, times 256, plus
        // the 10 pixels of frame. The first point lies 0.43 tiles in from the left, which gives x
        // = 10 + 110 = 120.
        const wxRealPoint r = Mercator::deg2tileRef(p, 12);
        const int x = 10 + int((r.x - ref.x) * 256), y = 10 + int((r.y - ref.y) * 256);
        // The line is smoothed and the position above is cut to whole pixels, so any of the nine
        // pixels around the point may carry the blue.
        bool found = false;
        for (int dy = -1; dy <= 1 && !found; ++dy)
            for (int dx = -1; dx <= 1 && !found; ++dx)
                found = IsColour(image, x + dx, y + dy, wxColour(0, 0, 255), 120);
        blue += found;
        // Three pixels aside lies the white halo.
        EXPECT_TRUE(IsColour(image, x, y + 3, *wxWHITE, 60) || IsColour(image, x + 3, y, *wxWHITE, 60) ||
                    IsColour(image, x - 3, y, *wxWHITE, 60))
            << x << "," << y;
    }
    // At least 19 of the 21 points must show blue. The halo check in the loop has no such
    // allowance and must hold at each point.
    EXPECT_GE(blue, int(track.size()) - 2);
    // The frame: a translucent white margin, the black outline 10 pixels in, a shade inside its top.
    auto brightness = [&](int x, int y) {
        // The sum of the three channels runs from 0 to 765, so the differences of 30 and 10 below
        // are small steps in shade.
        return image.GetRed(x, y) + image.GetGreen(x, y) + image.GetBlue(x, y);
    };
    // Row and column 266 are the middle of the gauge, away from the corners of the frame. The
    // route covers about x 120 to 411, so none of these probes near the edge falls on it.
    EXPECT_GT(brightness(4, 266), brightness(30, 266) + 30);
    EXPECT_TRUE(IsColour(image, 10, 266, *wxBLACK, 60));
    EXPECT_TRUE(IsColour(image, 266, 10, *wxBLACK, 60));
    EXPECT_LT(brightness(266, 13), brightness(266, 30) - 10);
    // The probe lies half a tile right and 40 pixels down from the map's corner, above the route.
    // The test server paints a tile in the colour (zoom, column, row), the last two modulo 256, so
    // column 2264 shows as green 216. Grey is accepted too.
    const wxPoint corner(10 + 128, 10 + 40);
    const wxRealPoint at = gauge->GetTileRefPosByClientPos(corner);
    const int tx = int(std::floor(at.x));
    EXPECT_TRUE(IsColour(image, corner.x + 5, corner.y + 5,
                         wxColour(12, tx % 256, int(std::floor(at.y)) % 256), 30) ||
                IsColour(image, corner.x + 5, corner.y + 5, wxColour(90, 90, 90), 30));

    // A second gauge of the same view is served from the disk: no download.
    GPSRouteGauge* second = make(wxSize(532, 532));
    ASSERT_NE(second, nullptr);
    ASSERT_TRUE(runEventLoopUntil([&] { return second->GetTileStore().Count() >= expected; }, 30000));
    EXPECT_EQ(webRequests(second), 0);
    EXPECT_GT(second->GetTileManager()->GetFileManager()->StartedCount(), 0);
}

// The first half has no logged track, so the view comes from the preferences. They must be set
// before the gauge is made. The second half feeds records by hand and fits again.
TEST_F(RouteGauge, OneFixZoomsInFullyAndNoFixShowsTheStartView)
{
    QDPreferences::SetValue("/gauges/maps_longitude", 19.05);
    QDPreferences::SetValue("/gauges/maps_latitude", 47.5);
    // The fraction is dropped and not rounded: 12.7 gives zoom 12 below.
    QDPreferences::SetValue("/gauges/maps_zoom", 12.7);
    GPSRouteGauge* empty = make(wxSize(400, 300));
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->GetZoom(), 12);
    const wxRealRect view = empty->GetMapRect();
    EXPECT_NEAR(view.x + view.width / 2, 19.05, 1e-6);

    std::vector<std::unique_ptr<DoubleHash>> records;
    records.push_back(fix(19.0, 47.0));
    // A latitude this close to zero counts as a missing fix. If it were kept, the route would
    // stretch over 47 degrees and the zoom of 18 expected below could not hold.
    records.push_back(fix(19.0, 0.0005)); // no fix
    std::vector<DoubleHash*> raw;
    // release() gives up the ownership of each record, so from here on the test must not free
    // them.
    for (auto& r : records)
        raw.push_back(r.release());
    empty->BuildGPS(raw);
    // BuildGPS only takes the records in; the view is fitted by this second call. A route of one
    // point has no extent and fits at every zoom, so the largest, 18, is chosen.
    empty->InitRoute();
    EXPECT_EQ(empty->GetZoom(), 18);
    EXPECT_NEAR(empty->GetRouteRect().x, 19.0, 1e-9);
    EXPECT_NEAR(empty->GetRouteRect().width, 0, 1e-9);
}

TEST_F(RouteGauge, ZoomDragKeysAndClipboardText)
{
    // The start view needs no real pictures here. The tiles for failed answers fill the store just
    // as well, and the test checks positions and not colours.
    serve("404", "Server A", "Server B");
    GPSRouteGauge* gauge = make(wxSize(532, 276));
    ASSERT_NE(gauge, nullptr);
    ASSERT_TRUE(runEventLoopUntil([&] { return gauge->GetTileStore().Count() > 0; }, 30000));
    gauge->Refresh();
    snapshot(gauge);
    // A zoom beyond the range is held at 18, and wxDefaultPosition means about the middle. The map
    // area is 512 × 256 pixels, and a view two tiles wide and one high can touch three columns and
    // two rows, as checked next.
    gauge->ZoomTo(25, wxDefaultPosition);
    EXPECT_EQ(gauge->GetZoom(), 18);
    EXPECT_EQ(gauge->GetViewTiles().width, 3);
    EXPECT_EQ(gauge->GetViewTiles().height, 2);
    // Zooming out by one about the middle keeps the middle and doubles the span.
    const wxRealRect before = gauge->GetMapRect();
    gauge->ZoomTo(17, wxDefaultPosition);
    const wxRealRect after = gauge->GetMapRect();
    // Only the width in degrees doubles exactly. Longitude is linear in tile units but latitude is
    // not, so the height is left out of the comparison.
    EXPECT_NEAR(after.width, before.width * 2, 1e-9);
    EXPECT_NEAR(after.x + after.width / 2, before.x + before.width / 2, 1e-9);

    // A drag of 128 pixels to the right moves the view half a tile west.
    const double x0 = Mercator::GetTileRealRect(gauge->GetMapRect(), 17).x;
    wxMouseEvent down(wxEVT_LEFT_DOWN);
    down.SetPosition(wxPoint(200, 100));
    gauge->GetEventHandler()->ProcessEvent(down);
    wxMouseEvent move(wxEVT_MOTION);
    move.SetPosition(wxPoint(328, 100));
    // An event built by hand reports no pressed button, so the motion would not count as a drag
    // without this.
    move.SetLeftDown(true);
    gauge->GetEventHandler()->ProcessEvent(move);
    wxMouseEvent up(wxEVT_LEFT_UP);
    up.SetPosition(wxPoint(328, 100));
    gauge->GetEventHandler()->ProcessEvent(up);
    EXPECT_NEAR(Mercator::GetTileRealRect(gauge->GetMapRect(), 17).x, x0 - 0.5, 1e-9);

    // A wheel step without rotation zooms out.
    wxMouseEvent wheel(wxEVT_MOUSEWHEEL);
    wheel.SetPosition(wxPoint(266, 138));
    gauge->GetEventHandler()->ProcessEvent(wheel);
    EXPECT_EQ(gauge->GetZoom(), 16);

    // Keys: west then east restores the view; the drawing aids toggle off again.
    const wxRealRect still = gauge->GetMapRect();
    ASSERT_TRUE(gauge->RunKeySymbol("MOVE_LEFT"));
    EXPECT_LT(gauge->GetMapRect().x, still.x);
    ASSERT_TRUE(gauge->RunKeySymbol("MOVE_RIGHT"));
    EXPECT_NEAR(gauge->GetMapRect().x, still.x, 1e-9);
    EXPECT_NEAR(gauge->GetMapRect().y, still.y, 1e-9);
    ASSERT_TRUE(gauge->RunKeySymbol("DRAW_ALL_DEBUG_INFO"));
    // 255 has all eight flag bits set, and the same key clears them all again. The snapshot in
    // between runs the drawing code with every aid on; its image is not looked at.
    EXPECT_EQ(gauge->GetDebugFlags(), 255);
    snapshot(gauge);
    ASSERT_TRUE(gauge->RunKeySymbol("DRAW_ALL_DEBUG_INFO"));
    EXPECT_EQ(gauge->GetDebugFlags(), 0);
    // A symbol the gauge does not know is reported as false, which is how callers can tell that
    // nothing was done.
    EXPECT_FALSE(gauge->RunKeySymbol("NOTHING"));

    // The world at zoom 0 on 532 × 532: its north-western corner lies at (138, 138).
    QDPreferences::SetValue("/gauges/maps_longitude", 0.0);
    QDPreferences::SetValue("/gauges/maps_latitude", 0.0);
    QDPreferences::SetValue("/gauges/maps_zoom", 0L);
    GPSRouteGauge* world = make(wxSize(532, 532));
    ASSERT_NE(world, nullptr);
    ASSERT_EQ(world->GetZoom(), 0);
    // At zoom 0 the world is one tile and the view is two tiles wide, centred on 0.5, so it runs
    // from -0.5 to 1.5. The map's first pixel therefore lies west of the world and has a negative
    // x.
    const wxRealPoint corner = world->GetTileRefPosByClientPos(wxPoint(10, 10));
    const wxRealRect worldRef = Mercator::GetTileRealRect(world->GetMapRect(), 0);
    // The edge of the world lies 0.5 of 2 tiles in from the left: 0.5 / 2 × 512 = 128, plus 10 for
    // the frame, gives 138. Latitude 85.051129 in the text is where the Web Mercator square ends.
    const int px = 10 + int(std::lround((0 - worldRef.x) / worldRef.width * 512));
    const int py = 10 + int(std::lround((0 - worldRef.y) / worldRef.height * 512));
    EXPECT_LT(corner.x, 0);
    EXPECT_EQ(world->PositionText(wxPoint(px, py)), "-180.000000,85.051129");
}

TEST_F(RouteGauge, ServerSwitchFetchesTheOtherServersTilesAndErrorTilesShow)
{
    serve("404", "Server A", "Server B");
    GPSRouteGauge* gauge = make(wxSize(300, 300));
    ASSERT_NE(gauge, nullptr);
    ASSERT_EQ(gauge->GetServerButtons().size(), 2u);
    EXPECT_EQ(gauge->GetServerId(), 41);
    ASSERT_TRUE(runEventLoopUntil([&] { return gauge->GetTileStore().Count() > 0; }, 30000));
    // The 404 substitute: a light tile with dark red text.
    const wxImage image = snapshot(gauge);
    // Counts pixels close to dark red over the map area only, leaving out the 10 pixels of frame.
    // More than 20 are asked for, so a stray pixel cannot pass for text.
    int red = 0;
    for (int y = 10; y < 290; ++y)
        for (int x = 10; x < 290; ++x)
            red += IsColour(image, x, y, wxColour(180, 0, 0), 60);
    EXPECT_GT(red, 20);
    const size_t before = gauge->GetTileStore().Count();
    gauge->SelectServer(42);
    EXPECT_EQ(gauge->GetServerId(), 42);
    // The store's keys include the layer, so the second server's tiles are added to the first's
    // and the count doubles. Waiting for any tile at all would pass at once with the old ones.
    ASSERT_TRUE(runEventLoopUntil([&] { return gauge->GetTileStore().Count() >= 2 * before; }, 30000));
    // The picture shown for a 404 is kept in memory only. If it reached the disk, later gauges
    // would take it for a real tile.
    EXPECT_FALSE(
        wxFileName::DirExists(m_world.temp.file("cache-B/" + wxString::Format("%d", gauge->GetZoom()))));
}

TEST_F(RouteGauge, LivePositionFindsTheNearestFixAndHidesWithoutARoute)
{
    logTrack({{19.0, 47.0}, {19.001, 47.001}, {19.002, 47.002}});
    GPSRouteGauge* gauge = make(wxSize(300, 300));
    ASSERT_NE(gauge, nullptr);
    DoubleHash values;
    values["latitudeDec"] = 47.0011;
    values["longitudeDec"] = 19.0011;
    gauge->refresh(&values);
    // The new position is taken over while the event loop runs and not inside refresh, so the test
    // waits for it. The marker needs a further wait until no repaint is due.
    ASSERT_TRUE(runEventLoopUntil([&] { return gauge->GetLocation().x > 19; }, 20000));
    EXPECT_NEAR(gauge->GetLocation().y, 47.0011, 1e-9);
    // The marker: a red disc with a green ring about a red centre, on the projected point.
    {
        ASSERT_TRUE(runEventLoopUntil([&] { return !gauge->NeedsRefresh(); }, 20000));
        const wxImage image = snapshot(gauge);
        const wxRealRect ref = Mercator::GetTileRealRect(gauge->GetMapRect(), gauge->GetZoom());
        const wxRealPoint p = Mercator::deg2tileRef(wxRealPoint(19.0011, 47.0011), gauge->GetZoom());
        // The map area is 300 - 2 × 10 = 280 pixels, so the share of the view the point lies at is
        // scaled by 280 and moved in by the frame.
        const int x = 10 + int((p.x - ref.x) / ref.width * 280),
                  y = 10 + int((p.y - ref.y) / ref.height * 280);
        // The ring is translucent: its green leads over what lies below.
        auto leads = [&](int px, int py, int channel) {
            // The remainder picks the two other channels: for green (1) these are blue (2) and red
            // (0). The channel must lead both by more than 80, which holds for a tinted pixel
            // whatever its brightness.
            const int c[3] = {image.GetRed(px, py), image.GetGreen(px, py), image.GetBlue(px, py)};
            return c[channel] > c[(channel + 1) % 3] + 80 && c[channel] > c[(channel + 2) % 3] + 80;
        };
        // The probes go outwards from the point: red at the centre, green 3 pixels away to the
        // right and above, red again at 6 pixels.
        EXPECT_TRUE(leads(x, y, 0)) << x << "," << y;
        EXPECT_TRUE(leads(x + 3, y, 1));
        EXPECT_TRUE(leads(x, y - 3, 1));
        EXPECT_TRUE(leads(x + 6, y, 0));
    }
    const DoubleHash* nearest = gauge->SearchByData(19.0011, 47.0011);
    ASSERT_NE(nearest, nullptr);
    // The second fix is 0.0001° away on each axis and the third 0.0009°. The tolerance of 1e-4 is
    // a tenth of the spacing between fixes, so no other fix can pass.
    EXPECT_NEAR(nearest->find("latitudeDec")->second, 47.001, 1e-4);
    // Without a route the same position must be hidden: x becomes exactly -1, the value that
    // stands for no location.
    gauge->BuildGPS({});
    gauge->refresh(&values);
    ASSERT_TRUE(runEventLoopUntil([&] { return gauge->GetLocation().x == -1; }, 20000));
}

TEST_F(RouteGauge, TheHelpPanelListsTitlesAndTheirKeysInTwoColumns)
{
    GPSRouteGauge* gauge = make(wxSize(400, 300));
    ASSERT_NE(gauge, nullptr);
    bcLabel* help = gauge->GetHelpPanel();
    wxHotKeyManager keys{wxString(GPSRouteGauge::KeyProfile)};
    HotKeyDescArray list;
    keys.GetHotKeyList(list);
    // The list comes from the hot key manager for the gauge's own profile, so the panel is
    // compared with the real key settings. A new key in that profile changes this number.
    ASSERT_EQ(list.size(), 9u);
    // Titles in one column, keys in the other, each key on the line of its title; no break at the end.
    const wxArrayString titles = wxSplit(help->GetLabel(0), '\n', 0);
    const wxArrayString strokes = wxSplit(help->GetLabel(1), '\n', 0);
    ASSERT_EQ(titles.size(), list.size()) << help->GetLabel(0);
    ASSERT_EQ(strokes.size(), list.size()) << help->GetLabel(1);
    for (size_t i = 0; i < list.size(); ++i)
    {
        EXPECT_EQ(titles[i], list[i].m_title);
        EXPECT_EQ(strokes[i], list[i].m_keystring);
        EXPECT_FALSE(strokes[i].empty());
    }
    EXPECT_EQ(help->GetLabelDesc(0).m_height, 13);
    EXPECT_EQ(help->GetLabelDesc(1).m_height, 13);
    // The keys start 5 pixels right of the widest title, and the panel holds both columns.
    const wxRect titleBox = help->GetTextBox(0);
    // The first column starts at 0, so its box width plus 5 is where the keys begin. The panel
    // must be at least as wide as both columns with that gap.
    EXPECT_EQ(help->GetLabelDesc(1).m_position, wxRealPoint(titleBox.width + 5, 0));
    EXPECT_GE(help->GetRect().width, titleBox.width + 5 + help->GetTextBox(1).width);
    EXPECT_GE(help->GetRect().height, titleBox.height);

    // The help key shows it: it rises into the middle; hidden again it sinks 150 pixels below.
    const wxSize size = help->GetRect().GetSize();
    const wxPoint middle((400 - size.x) / 2, (300 - size.y) / 2);
    // Even before its first showing the panel waits at its lower place, so that it has a way to
    // rise.
    EXPECT_EQ(help->GetRect().GetPosition(), middle + wxPoint(0, 150));
    wxKeyEvent key(wxEVT_KEY_DOWN);
    key.m_keyCode = 'H';
    key.SetEventObject(gauge);
    gauge->GetEventHandler()->ProcessEvent(key);
    // The state changes with the key press at once, while the panel's position follows step by
    // step in the event loop. That is why only the position is waited for.
    EXPECT_TRUE(gauge->IsHelpShown());
    EXPECT_TRUE(runEventLoopUntil([&] { return help->GetRect().GetPosition() == middle; }, 10000))
        << help->GetRect().x << "," << help->GetRect().y;
    gauge->ToggleHelpPanel();
    EXPECT_FALSE(gauge->IsHelpShown());
    EXPECT_TRUE(
        runEventLoopUntil([&] { return help->GetRect().GetPosition() == middle + wxPoint(0, 150); }, 10000))
        << help->GetRect().x << "," << help->GetRect().y;
}

TEST_F(RouteGauge, InfoKeyStartsAndStopsTheCacheWorker)
{
    GPSRouteGauge* gauge = make(wxSize(400, 300));
    ASSERT_NE(gauge, nullptr);
    gauge->ToggleInfoPanel();
    EXPECT_EQ(gauge->GetInfoPanel()->GetLabel(), "Calculating the size of directories...");
    gauge->ToggleInfoPanel();
    // Hiding only asks the worker to stop. The test waits until it has ended, so that the next
    // showing starts a fresh one.
    ASSERT_TRUE(runEventLoopUntil([&] { return !gauge->IsCacheWorkerRunning(); }, 20000));
    // Shown again, the worker runs to its end and the summary tells the size.
    EXPECT_FALSE(gauge->IsInfoShown());
    gauge->ToggleInfoPanel();
    // The label changes from the waiting text to the summary once the worker has finished, and its
    // first line is "Cache".
    ASSERT_TRUE(
        runEventLoopUntil([&] { return gauge->GetInfoPanel()->GetLabel().StartsWith("Cache\n"); }, 10000));
    EXPECT_TRUE(gauge->GetInfoPanel()->GetLabel().Contains("Memory usage: ~"));
}

TEST_F(RouteGauge, DestroyingTheGaugeDuringAStalledDownloadReturnsSoon)
{
    serve("stall", "Server A", "Server B");
    // The count is taken before the gauge exists, so it is the number to which the process must
    // return after the gauge has gone.
    const int threads = ProcessBase::s_threadCount;
    GPSRouteGauge* gauge = make(wxSize(300, 300));
    ASSERT_NE(gauge, nullptr);
    // The gauge must be destroyed while a transfer hangs. Deleting it before a worker exists would
    // prove nothing.
    ASSERT_TRUE(runEventLoopUntil([&] { return gauge->GetTileManager()->GetWebManager()->WorkerCount() > 0; },
                                  10000));
    const auto start = std::chrono::steady_clock::now();
    // The carrier's list still holds a pointer to the gauge. It is emptied before the delete so
    // that nothing reaches the freed widget later.
    m_world.carrier.m_widgets.clear();
    delete gauge;
    // The limit shows that the destructor breaks off the stalled transfer and does not wait for an
    // answer.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4));
    // The worker has left the job's code; its thread's own teardown follows at once.
    EXPECT_TRUE(runEventLoopUntil([&] { return ProcessBase::s_threadCount == threads; }, 20000));
}

TEST_F(RouteGauge, ATinyGaugeRequestsAndDrawsNothing)
{
    // The frame takes 10 pixels on each side, so 20 - 2 × 10 leaves a map of no size at all. Code
    // that divides by the map's size or counts its tiles must cope with that.
    GPSRouteGauge* gauge = make(wxSize(20, 20));
    ASSERT_NE(gauge, nullptr);
    ASSERT_TRUE(gauge->RunKeySymbol("DRAW_ALL_DEBUG_INFO"));
    DoubleHash values;
    values["latitudeDec"] = 47.5;
    values["longitudeDec"] = 19.05;
    gauge->refresh(&values);
    // The condition is never true, so this simply runs the event loop for the given time and lets
    // any queued request show itself.
    runEventLoopUntil([] { return false; }, 100);
    snapshot(gauge);
    gauge->ZoomTo(5, wxDefaultPosition);
    EXPECT_EQ(gauge->GetTileManager()->RequestedCount(), 0u);
}

// An entry costs 8 bytes for its bookkeeping plus 4 bytes a pixel, 262152 for a full tile. The
// budget is three such entries, so the fourth Put has to push one out.
TEST(TileBitmapStoreTest, EvictsTheLeastRecentlyUsedWithinItsBudget)
{
    const wxBitmap tile(256, 256, 32);
    EXPECT_EQ(TileBitmapStore::EntryBytes(tile), 8u + 256u * 256u * 4u);
    EXPECT_EQ(TileBitmapStore::EntryBytes(wxNullBitmap), 8u);
    TileBitmapStore store(3 * TileBitmapStore::EntryBytes(tile));
    const int layer = 0;
    // The layer takes part only through its address, so any object that stays in place will do as
    // a layer here.
    auto key = [&](int x) { return TileBitmapStore::Key(&layer, 12, x, 1); };
    EXPECT_TRUE(store.Put(key(1), tile).empty());
    EXPECT_TRUE(store.Put(key(2), tile).empty());
    EXPECT_TRUE(store.Put(key(3), tile).empty());
    // Reading counts as use. After the three puts the order from oldest is 1, 2, 3; this Get makes
    // it 2, 3, 1, so the next Put evicts 2 and not 1.
    ASSERT_NE(store.Get(key(1)), nullptr); // 2 is now the oldest
    const auto evicted = store.Put(key(4), tile);
    ASSERT_EQ(evicted.size(), 1u);
    // Put returns the keys it threw out, and the third part of a key is the tile's column.
    EXPECT_EQ(std::get<2>(evicted[0]), 2);
    EXPECT_LE(store.Bytes(), store.Budget());
    // A pan over 2,000 tiles stays within the budget.
    for (int x = 0; x < 2000; ++x)
        store.Put(key(100 + x), tile);
    EXPECT_LE(store.Bytes(), store.Budget());
    EXPECT_EQ(store.Count(), 3u);
}

namespace {
// The red limit of 200 keeps out the dark red (180, 0, 0) of the text on error tiles, so only the
// lines of the drawing aids count.
bool isRed(const wxImage& image, int x, int y)
{
    return image.GetRed(x, y) > 200 && image.GetGreen(x, y) < 60 && image.GetBlue(x, y) < 60;
}
} // namespace

TEST_F(RouteGauge, ThePositionAidDrawsItsCrossCircleReadOutAndTheViewsEdges)
{
    serve("404", "Server A", "Server B");
    GPSRouteGauge* gauge = make(wxSize(500, 300));
    ASSERT_NE(gauge, nullptr);
    ASSERT_TRUE(runEventLoopUntil([&] { return gauge->GetTileStore().Count() > 0; }, 30000));
    wxMouseEvent move(wxEVT_MOTION);
    move.SetPosition(wxPoint(100, 80));
    // The mouse is placed before both snapshots, so the two images differ by the drawing aids and
    // not by the mouse position.
    gauge->GetEventHandler()->ProcessEvent(move);
    const wxImage plain = snapshot(gauge);
    ASSERT_TRUE(gauge->RunKeySymbol("DRAW_ALL_DEBUG_INFO"));
    const wxImage aided = snapshot(gauge);

    // The circle of 32 pixels about the mouse, where the cross does not pass.
    int circle = 0;
    // The four points lie 16 pixels from the mouse at (100, 80), the radius of a circle 32 pixels
    // across. Each is sampled with its neighbours along the circle's tangent: up and down for the
    // left and right points, sideways for the other two. Three red samples of twelve are enough.
    for (const wxPoint& p : {wxPoint(116, 80), wxPoint(84, 80), wxPoint(100, 64), wxPoint(100, 96)})
        for (int d = -1; d <= 1; ++d)
            circle += isRed(aided, p.x + (p.x == 100 ? d : 0), p.y + (p.x == 100 ? 0 : d));
    EXPECT_GE(circle, 3) << "the circle crosses the four axes about the mouse";
    EXPECT_FALSE(isRed(plain, 116, 80));

    // The view's edges: a box in the middle above the bottom border, outlined in red.
    int outline = 0, before = 0, top = -1, bottom = -1;
    // Walks down the middle column, from 60 pixels above the bottom frame to 4 pixels into it, and
    // notes the first and last red row. These are the box's edges, and the search for text below
    // stays between them.
    for (int y = 300 - 10 - 60; y < 300 - 10 + 4; ++y)
    {
        if (isRed(aided, 250, y))
        {
            ++outline;
            top = top < 0 ? y : top;
            bottom = y;
        }
        before += isRed(plain, 250, y);
    }
    EXPECT_GE(outline, 2) << "the top and bottom edge of the view box";
    EXPECT_EQ(before, 0);
    // Inside the white box only the view text is dark.
    int textPixels = 0;
    // If no edge was found, top and bottom are both -1 and the loop does not run, so the text
    // check fails as well.
    for (int y = top + 1; y < bottom; ++y)
        for (int x = 150; x < 350; ++x)
            textPixels += aided.GetRed(x, y) < 80 && aided.GetGreen(x, y) < 80 && aided.GetBlue(x, y) < 80;
    EXPECT_GT(textPixels, 20) << "the view text is written in the box";
}

TEST_F(RouteGauge, TheContextMenuWorksInTheDashboardsEditMode)
{
    GPSRouteGauge* gauge = make(wxSize(400, 300));
    ASSERT_NE(gauge, nullptr);
    for (const bool edit : {false, true})
    {
        m_world.groups.editMode = edit;
        std::vector<wxString> items;
        // The hook gets the menu the gauge has built, and the labels are copied out while the menu
        // still exists. It is set anew in each round because it refers to that round's list.
        gauge->SetPopupHook([&](wxMenu& menu) {
            for (const wxMenuItem* item : menu.GetMenuItems())
                items.push_back(item->GetItemLabelText());
        });
        wxMouseEvent right(wxEVT_RIGHT_DOWN);
        right.SetPosition(wxPoint(120, 90));
        right.SetEventObject(gauge);
        gauge->GetEventHandler()->ProcessEvent(right);
        EXPECT_EQ(items, (std::vector<wxString>{"Copy position to clipboard",
                                                "Open map cache dialog with the current area"}))
            << "edit mode " << edit;
        EXPECT_EQ(gauge->GetMenuPos(), wxPoint(120, 90));
        // The gauge must consume the click. A skipped event would travel on to the dashboard,
        // which matters most in edit mode.
        EXPECT_FALSE(right.GetSkipped()) << "edit mode " << edit;
    }
    m_world.groups.editMode = false;
}

TEST_F(RouteGauge, HidingTheInfoPanelStopsTheCacheMeasuringInTheMiddleOfTheTree)
{
    // A cache of many folders; the measuring is held in the first one until the panel is hidden.
    const wxString cache = m_world.temp.file("cache-A");
    wxMkdir(cache);
    const int folders = 40;
    for (int i = 0; i < folders; ++i)
    {
        const wxString folder = cache + wxString::Format("/%d", i);
        wxMkdir(folder);
        // Each folder gets one small file, so the walk has 40 places where it can notice the stop.
        m_world.temp.write(wxString::Format("cache-A/%d/0.png", i), std::string(100, 'x'));
    }
    GPSRouteGauge* gauge = make(wxSize(400, 300));
    ASSERT_NE(gauge, nullptr);
    // The hook runs on the worker's thread while the test reads the counter on the main thread, so
    // it has to be atomic.
    std::atomic<int> entered{0};
    // Set before the panel is shown, so that the worker cannot pass the first folder unseen.
    GPSRouteGauge::s_cacheFolderHook = [&](const wxString&) {
        // Only the first call waits. Later calls just count, which shows how far the walk went on
        // after the stop.
        if (entered++ == 0)
        {
            // The deadline keeps a stop that never arrives from hanging the test for good; the
            // checks below then fail instead.
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (!gauge->IsCacheWorkerStopping() && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    };
    gauge->ToggleInfoPanel();
    ASSERT_TRUE(runEventLoopUntil([&] { return entered > 0; }, 20000));
    gauge->ToggleInfoPanel();
    EXPECT_FALSE(gauge->IsInfoShown());
    ASSERT_TRUE(runEventLoopUntil([&] { return !gauge->IsCacheWorkerRunning(); }, 20000));
    // The hook is static and refers to locals of this test, so it must be cleared before they go.
    // That is done only after the worker has ended, as it might still be calling it.
    GPSRouteGauge::s_cacheFolderHook = nullptr;
    EXPECT_LT(entered.load(), folders) << "the walk ends at the stop, not after every folder";
    // Gives a summary that was already on its way time to arrive, so that the check below can
    // catch it.
    runEventLoopUntil([] { return false; }, 200);
    EXPECT_FALSE(gauge->GetInfoPanel()->GetLabel().StartsWith("Cache\n")) << "no summary of a stopped walk";
}
