// The differential gauge made by the real factory over the real descriptor store and fed through the
// real realtime pipeline: marker places and the pins at the scale ends, the reference T on the first row,
// the 40 ms pacing of repaints, registrations across profile switches, the hot key, the guards of a flat
// scale and of crowded rows, and the reference picture.
#include "widgets/multi/DifferentialGauge.h"

#include "descriptors/MultiSymbolGaugeDesc.h"
#include "hotkeys/HotKeyManager.h"
#include "hotkeys/HotKeyStore.h"
#include "tests/drawing/GoldenImage.h"
#include "tests/widgets_multi/MultiTestSupport.h"

#include <gtest/gtest.h>
#include <wx/menu.h>

using namespace multitest;

namespace {

class DifferentialGaugeTest : public ::testing::Test
{
protected:
    DifferentialGauge* make(int profile, const wxRect& rect = wxRect(10, 10, 300, 120))
    {
        return world.make<DifferentialGauge>(8, wxString::Format("%d", profile), rect);
    }
    int count(const wxString& name)
    {
        const auto it = world.rt.getCounts().find(name);
        return it == world.rt.getCounts().end() ? 0 : it->second;
    }
    /// Paints off-screen, for the markers and the picture.
    wxImage paint(DifferentialGauge* g) { return Snapshot(g); }

    MultiWorld world;
};

/// The share of the marker's box painted in the colour.
double shareOf(const wxImage& image, const DifferentialGauge::Marker& marker, const wxColour& colour)
{
    wxRect box(marker.outline[0], marker.outline[0]);
    for (const wxPoint& p : marker.outline)
        box.Union(wxRect(p, p));
    int hits = 0, all = 0;
    for (int y = box.GetTop(); y < box.GetBottom(); ++y)
        for (int x = box.GetLeft(); x < box.GetRight(); ++x, ++all)
            hits += IsColour(image, x, y, colour);
    return all ? static_cast<double>(hits) / all : 0.0;
}

int centreOf(const DifferentialGauge::Marker& marker)
{
    int lo = marker.outline[0].x, hi = marker.outline[0].x;
    for (const wxPoint& p : marker.outline)
    {
        lo = std::min(lo, p.x);
        hi = std::max(hi, p.x);
    }
    return (lo + hi) / 2;
}

} // namespace

TEST_F(DifferentialGaugeTest, MarkersSitOnTheSharedScaleAndArePinnedAtItsEnds)
{
    const int id = world.addDiffProfile("Map pair", {{"map", "Target"}, {"coolant", ""}}, "0, 100");
    DifferentialGauge* g = make(id);
    ASSERT_TRUE(g);
    // Width 300: the value column holds "250" of map's "%.0f" and "120.0" of coolant's "%.1f".
    const struct
    {
        double value;
        bool pinned;
    } cases[] = {{50, false}, {-30, true}, {0, true}, {100, true}, {250, true}, {20, false}};
    for (const auto& c : cases)
    {
        DoubleHash table;
        table["map"] = c.value;
        table["coolant"] = c.value;
        g->refresh(&table);
        const wxImage image = paint(g);
        const auto& markers = g->GetLastMarkers();
        ASSERT_EQ(2u, markers.size()) << c.value;
        EXPECT_EQ(c.pinned, markers[0].pinned) << c.value;
        EXPECT_EQ(c.pinned, markers[1].pinned) << c.value;
        // The block is filled in the marker's colour (the title at the left may cross a pinned one).
        EXPECT_GT(shareOf(image, markers[1], c.pinned ? wxColour(255, 0, 255) : wxColour(0, 255, 255)), 0.5)
            << c.value;
    }
    // Unpinned markers keep their order on the scale.
    DoubleHash apart;
    apart["map"] = 30;
    apart["coolant"] = 70;
    g->refresh(&apart);
    paint(g);
    EXPECT_LT(centreOf(g->GetLastMarkers()[0]), centreOf(g->GetLastMarkers()[1]));
    // Only the reference row has the T.
    EXPECT_EQ(8u, g->GetLastMarkers()[0].outline.size());
    EXPECT_EQ(4u, g->GetLastMarkers()[1].outline.size());
}

TEST_F(DifferentialGaugeTest, ValuesArrivingWithinOneTickGiveOnePaint)
{
    const int id = world.addDiffProfile("Map pair", {{"map", ""}, {"coolant", ""}}, "0, 250");
    DifferentialGauge* g = make(id);
    ASSERT_TRUE(g);
    wxTimer timer;
    wxTimerEvent tick(timer);
    g->OnTimer(tick); // the construction's own request
    const unsigned long before = g->GetPaintRequests();
    for (double v : {10.0, 20.0, 30.0, 40.0})
        world.feed({{"map", v}});
    EXPECT_DOUBLE_EQ(40, g->GetCurValues().find("map")->second);
    g->OnTimer(tick);
    g->OnTimer(tick);
    EXPECT_EQ(before + 1, g->GetPaintRequests());

    // A change of exactly 0.0001 asks for nothing, a larger one does.
    DoubleHash table;
    table["map"] = 0;
    g->refresh(&table);
    g->OnTimer(tick);
    table["map"] = 0.0001;
    g->refresh(&table);
    EXPECT_FALSE(g->IsRedrawRequested());
    table["map"] = 0.0003;
    g->refresh(&table);
    EXPECT_TRUE(g->IsRedrawRequested());
    // A table without a symbol keeps its value.
    DoubleHash other;
    other["coolant"] = 5;
    g->refresh(&other);
    EXPECT_DOUBLE_EQ(0.0003, g->GetCurValues().find("map")->second);
}

TEST_F(DifferentialGaugeTest, ProfileSwitchesMoveTheRegistrationsOnce)
{
    const int first = world.addDiffProfile("First", {{"map", ""}}, "0, 250");
    const int second = world.addDiffProfile("Second", {{"coolant", ""}, {"rpm", ""}}, "0, 100");
    DifferentialGauge* g = make(first);
    ASSERT_TRUE(g);
    world.feed({{"map", 1}});
    EXPECT_EQ(1, count("map"));
    for (int i = 0; i < 3; ++i)
        g->require();
    EXPECT_EQ(1, count("map"));

    int item = -1;
    for (int build = 0; build < 2; ++build)
    {
        wxMenu menu;
        g->createWidgetMenu(menu);
        wxMenu* profiles = menu.FindItem(menu.FindItem("Profiles..."))->GetSubMenu();
        ASSERT_TRUE(profiles);
        item = profiles->FindItem("Second");
        ASSERT_NE(wxNOT_FOUND, item);
        EXPECT_TRUE(profiles->FindItem(profiles->FindItem("First"))->IsChecked());
    }
    world.groups.saved.clear();
    wxCommandEvent pick(wxEVT_MENU, item);
    g->ProcessWindowEvent(pick);
    EXPECT_EQ(second, g->GetProfileId());
    ASSERT_EQ(1u, world.groups.saved.size()) << "one handler for two builds";
    EXPECT_EQ(wxString::Format("%d", second), world.groups.saved[0].second);
    EXPECT_EQ(0, count("map"));
    world.feed({{"coolant", 60}});
    EXPECT_EQ(1, count("coolant"));
    EXPECT_EQ(1, count("rpm"));
    EXPECT_DOUBLE_EQ(60, g->GetCurValues().find("coolant")->second);

    g->unregisterSymbols();
    EXPECT_EQ(0, count("coolant"));
    g->require();
    world.rt.requireChanged();
    world.feed({{"coolant", 61}});
    EXPECT_EQ(1, count("coolant"));
}

TEST_F(DifferentialGaugeTest, TheHotKeyTogglesTheLambdaPositionAndEveryKeyRedraws)
{
    // The hot-keys folder of an installation that holds the gauge's shipped profile.
    wxFileName::Mkdir(world.temp.file("hotkeys"));
    DirHelper::SetPath(DH_HOTKEYS, world.temp.file("hotkeys"));
    HotKeyStore::InstallAll();
    DifferentialGauge* g = make(0);
    ASSERT_TRUE(g);
    wxTimer timer;
    wxTimerEvent tick(timer);
    const struct
    {
        int key;
        bool lambda;
    } presses[] = {{'L', true}, {'Q', true}, {'L', false}};
    for (const auto& press : presses)
    {
        g->OnTimer(tick);
        ASSERT_FALSE(g->IsRedrawRequested());
        wxKeyEvent key(wxEVT_KEY_DOWN);
        key.m_keyCode = press.key;
        g->ProcessWindowEvent(key);
        EXPECT_TRUE(g->IsRedrawRequested()) << press.key;
        EXPECT_EQ(press.lambda, g->IsLambdaPosition()) << press.key;
    }
}

TEST_F(DifferentialGaugeTest, AFlatScaleAndCrowdedRowsDrawNoBrokenMarkers)
{
    const int flat = world.addDiffProfile("Flat", {{"map", ""}, {"coolant", ""}}, "1, 1");
    DifferentialGauge* g = make(flat);
    ASSERT_TRUE(g);
    paint(g);
    EXPECT_TRUE(g->GetLastMarkers().empty()) << "no marker places on an empty span";

    std::vector<std::pair<wxString, wxString>> many;
    for (int i = 0; i < 40; ++i)
        many.emplace_back(i % 2 ? "map" : "coolant", "");
    const int crowded = world.addDiffProfile("Crowded", many, "0, 100");
    DifferentialGauge* c = make(crowded, wxRect(320, 10, 200, 40));
    ASSERT_TRUE(c);
    paint(c);
    EXPECT_EQ(DifferentialGauge::MinPointSize, c->GetLastPointSize());
    EXPECT_TRUE(c->GetLastMarkers().empty()) << "rows under a pixel are skipped";
}

TEST_F(DifferentialGaugeTest, ReferencePicture)
{
    const int id = world.addDiffProfile("Map pair", {{"map", "Target"}, {"coolant", ""}}, "0, 200");
    DifferentialGauge* g = make(id, wxRect(10, 10, 320, 120));
    ASSERT_TRUE(g);
    world.feed({{"map", 120}, {"coolant", 87}});
    EXPECT_TRUE(golden::MatchesGolden(paint(g), "differential-map", {16, 500}));
}
