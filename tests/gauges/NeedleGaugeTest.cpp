// The needle gauge made by the real factory and fed through the real realtime pipeline: where the needle
// points, the value text, the markers of the lowest and highest value, repaint requests, degenerate
// descriptors and the reference picture.
#include "tests/drawing/GoldenImage.h"
#include "tests/gauges/GaugesTestSupport.h"
#include "tests/support/EventLoop.h"
#include "widgets/gauges/QuorGaugeAgg.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace gaugestest;

namespace {
/// Counts the repaint requests the gauge makes.
class CountingNeedle : public QuorGaugeAgg
{
public:
    using QuorGaugeAgg::QuorGaugeAgg;
    void Refresh(bool erase = true, const wxRect* rect = nullptr) override
    {
        ++refreshes;
        QuorGaugeAgg::Refresh(erase, rect);
    }
    int refreshes = 0;
};

class NeedleGaugeTest : public ::testing::Test
{
protected:
    NeedleGaugeTest()
    {
        RealtimeGaugeCreator counting;
        counting.create = [](wxWindow* parent, int id, GaugeProperties& record, const WidgetServices& s) {
            return static_cast<QuorWidgetBase*>(new CountingNeedle(parent, id, s.groups, s.descs, record));
        };
        QuorWidgetBaseFactory::SetCreator(0, counting);
    }

    /// Pixels along the value's angle from just outside the hub to 70 % of the needle's length that do
    /// not show the needle's colour.
    static int offNeedle(CountingNeedle* g, const wxImage& image, double value)
    {
        const double a = g->valueAngle(value);
        int missing = 0;
        const double from = 0.2 * g->GetOuterRadius();
        const double to = 0.7 * g->GetTickOuterRadius();
        for (double r = from; r <= to; r += 1.0)
        {
            const int x = static_cast<int>(std::lround(g->GetCentreX() + r * std::cos(a)));
            const int y = static_cast<int>(std::lround(g->GetCentreY() + r * std::sin(a)));
            // Red, or red blended with white number text; not the darker markers.
            const bool needle = image.GetRed(x, y) >= 180 && image.GetGreen(x, y) <= 150 &&
                                std::abs(image.GetGreen(x, y) - image.GetBlue(x, y)) <= 40;
            if (!needle)
                ++missing;
        }
        return missing;
    }

    GaugesWorld world;
};
} // namespace

TEST_F(NeedleGaugeTest, NeedleFollowsTheGeneratedValuesAlongTheScale)
{
    auto* g = world.make<CountingNeedle>(0, "rpm", wxRect(10, 10, 200, 200));
    ASSERT_TRUE(g);
    ASSERT_EQ(200, g->GetClientSize().x);
    EXPECT_EQ(100, g->GetCentreX());
    EXPECT_DOUBLE_EQ(98, g->GetOuterRadius());
    EXPECT_NEAR(88.2, g->GetInnerRadius(), 1e-9);
    EXPECT_NEAR(83.79, g->GetTickOuterRadius(), 1e-9);
    EXPECT_NEAR(4.8804, g->GetPointerHalfWidth(), 1e-9);

    struct Case
    {
        double fed;
        double shownAt; // where the needle must point: the value clamped to the scale
        const char* text;
    };
    const Case cases[] = {
        {0, 0, "0"},
        {4000, 4000, "4000"},
        {8000, 8000, "8000"},
        {9000, 8000, "9000"},
        {-1e6, 0, "N/A"}, // no value: the text says so while the needle goes to the
                          // scale's start
        {2000, 2000, "2000"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.fed);
        world.feed({{"rpm", c.fed}});
        EXPECT_EQ(c.text, g->getValueString());
        const wxImage image = Snapshot(g);
        EXPECT_EQ(0, offNeedle(g, image, c.shownAt)) << "needle along its angle";
        // Half a scale away (the other side of the dial) there is no needle.
        const double away = c.shownAt < 4000 ? c.shownAt + 4000 : c.shownAt - 4000;
        EXPECT_GT(offNeedle(g, image, away), 20);
    }
    // Tip at Hi and at Lo: the triangle's first corner on the tick ring at the scale's ends.
    RealPointArray points;
    g->calculatePointerCord(8000, points, 1);
    EXPECT_NEAR(100 + 83.79 * std::cos(405 * 0.01745329), points[0].x, 1e-6);
    g->calculatePointerCord(-50, points, 1);
    EXPECT_NEAR(100 + 83.79 * std::cos(135 * 0.01745329), points[0].x, 1e-6);
}

TEST_F(NeedleGaugeTest, ValuesThatAreNoNumbersDrawAndTheNextNumberShowsAtItsPlace)
{
    auto* g = world.make<CountingNeedle>(0, "rpm", wxRect(10, 10, 200, 200));
    ASSERT_TRUE(g);
    // The first value sets the held minimum and maximum too, so all three needles have such corners.
    for (double fed : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                       -std::numeric_limits<double>::infinity(), 1e300})
    {
        SCOPED_TRACE(fed);
        world.feed({{"rpm", fed}});
        EXPECT_TRUE(Snapshot(g).IsOk());
    }
    world.feed({{"rpm", 2000}});
    EXPECT_EQ(0, offNeedle(g, Snapshot(g), 2000));
}

TEST_F(NeedleGaugeTest, MarkersAndRepaintRequests)
{
    auto* g = world.make<CountingNeedle>(0, "rpm", wxRect(10, 10, 120, 120));
    ASSERT_TRUE(g);
    // Until a value repeats, each new value resets both markers to itself.
    const struct
    {
        double value;
        double high, low;
    } steps[] = {{5, 5, 5}, {7, 7, 7}, {3, 3, 3}, {3, 3, 3}, {9, 9, 3}, {1, 9, 1}};
    for (const auto& s : steps)
    {
        g->SetValue(s.value);
        EXPECT_EQ(s.high, g->GetHighest()) << s.value;
        EXPECT_EQ(s.low, g->GetLowest()) << s.value;
    }
    const int before = g->refreshes;
    g->SetValue(1);
    EXPECT_EQ(before, g->refreshes) << "a repeated value asks for no repaint";
    g->SetValue(2);
    EXPECT_EQ(before + 1, g->refreshes);
}

TEST_F(NeedleGaugeTest, OnlyAChangeOfItsPixelsAsksForARepaint)
{
    auto* g = world.make<CountingNeedle>(0, "rpm", wxRect(10, 10, 200, 200));
    ASSERT_TRUE(g);
    world.feed({{"rpm", 2100}});
    world.feed({{"rpm", 2000}});
    // What the packet carried, as decoded.
    const double shownValue = g->m_value;
    const wxImage shown = Snapshot(g);
    const struct
    {
        double offset;
        bool repaints;
        const char* what;
    } steps[] = {
        {1e-7, false, "a change far below a needle's placing and the text's last digit"},
        {-1e-7, false, "the lowest marker moves as little"},
        {0.2, true, "the needle turns by about a hundredth of a pixel"},
        {0.2, false, "the same value again"},
        {100, true, "the needle turns and the text changes"},
    };
    for (const auto& s : steps)
    {
        const int before = g->refreshes;
        g->SetValue(shownValue + s.offset);
        EXPECT_EQ(s.repaints ? before + 1 : before, g->refreshes) << s.what;
        if (!s.repaints && s.offset < 0.1)
            EXPECT_EQ(golden::DifferingPixels(Snapshot(g), shown), 0u)
                << s.what << ": a paint shows what the skipped repaint would have";
    }
    EXPECT_GT(golden::DifferingPixels(Snapshot(g), shown), 0u) << "100 more shows";
}

TEST_F(NeedleGaugeTest, DegenerateDescriptorsDrawWithoutFailing)
{
    struct Case
    {
        const char* what;
        double lo, hi;
        long major, minor;
    } cases[] = {
        {"Hi = Lo", 100, 100, 10, 5},           {"Hi below Lo", 100, 50, 10, 5},
        {"no major divisions", 0, 8000, 0, 5},  {"no minor divisions", 0, 8000, 10, 0},
        {"negative divisions", 0, 8000, -3, 5},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        QUORGaugeDesc& d = world.store.desc("rpmdial", "speed");
        FillRpmDesc(d);
        d["Lo"] = c.lo;
        d["Hi"] = c.hi;
        d["MajorDiv"] = c.major;
        d["MinorDiv"] = c.minor;
        d.SetGaugeNumbers();
        auto* g = world.make<CountingNeedle>(0, "rpm", wxRect(10, 10, 150, 150));
        ASSERT_TRUE(g);
        world.feed({{"rpm", 60}});
        const double a = g->valueAngle(60);
        EXPECT_TRUE(std::isfinite(a));
        if (c.hi <= c.lo)
        {
            EXPECT_DOUBLE_EQ(d.GetStartAngleRad(), a) << "no range: the needle rests at the start";
        }
        const wxImage image = Snapshot(g);
        EXPECT_TRUE(image.IsOk());
        delete g;
    }
}

TEST_F(NeedleGaugeTest, PlainDrawingAndTheReferencePicture)
{
    auto* g = world.make<CountingNeedle>(0, "rpm", wxRect(10, 10, 200, 200));
    ASSERT_TRUE(g);
    world.feed({{"rpm", 3000}});
    EXPECT_TRUE(golden::MatchesGolden(Snapshot(g), "needle-3000", {16, 400}));
}

TEST(NeedleGaugeQuality, PlainPathPointsTheSameWay)
{
    GaugesWorld world(0);
    auto* g = world.make<QuorGaugeAgg>(0, "rpm", wxRect(10, 10, 160, 160));
    ASSERT_TRUE(g);
    world.feed({{"rpm", 6000}});
    const wxImage image = Snapshot(g);
    const double a = g->valueAngle(6000);
    const double r = 0.5 * g->GetTickOuterRadius();
    EXPECT_TRUE(IsColour(image, static_cast<int>(g->GetCentreX() + r * std::cos(a)),
                         static_cast<int>(g->GetCentreY() + r * std::sin(a)), wxColour(255, 0, 0), 70));
}

// The plain drawing keeps its ticks and fixed texts as a picture: what it shows, after the value moved
// away and back, is what drawing every part anew shows, with the value text clear of the fixed texts and
// with it over the title (ValuePos 25 puts it there) or over a scale number (angle 220 at 62 %).
TEST(NeedleGaugeQuality, PlainDrawingAndTheReferencePictures)
{
    const struct
    {
        const char* golden;
        long valueAngle;
        long valuePos;
    } cases[] = {{"needle-plain-3000", 0, 50},
                 {"needle-plain-over-title", 0, 25},
                 {"needle-plain-over-number", 220, 62}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.golden);
        GaugesWorld world(0);
        QUORGaugeDesc& d = world.store.desc("rpmdial", "speed");
        d["ValueAngle"] = c.valueAngle;
        d["ValuePos"] = c.valuePos;
        auto* g = world.make<QuorGaugeAgg>(0, "rpm", wxRect(10, 10, 200, 200));
        ASSERT_TRUE(g);
        world.feed({{"rpm", 5000}});
        EXPECT_TRUE(Snapshot(g).IsOk());
        world.feed({{"rpm", 3000}});
        EXPECT_TRUE(golden::MatchesGolden(Snapshot(g), c.golden));
    }
}

TEST_F(NeedleGaugeTest, WindowStaysSquare)
{
    auto* g = world.make<CountingNeedle>(0, "rpm", wxRect(10, 10, 200, 200));
    ASSERT_TRUE(g);
    g->SetSize(300, 200);
    EXPECT_TRUE(runEventLoopUntil([&] { return g->GetSize() == wxSize(200, 200); }, 20000)) << g->GetSize().x;
    EXPECT_EQ(wxPoint(10, 10), g->GetPosition());
}

namespace {
/// A gauge's kept face against gauges drawn afresh: after a theme, a size and a scale change.
template <class Gauge> void KeptFaceFollowsTheThemeTheSizeAndTheScale(GaugesWorld& world)
{
    auto* g = world.make<Gauge>(0, "rpm", wxRect(10, 10, 200, 200));
    ASSERT_TRUE(g);
    world.feed({{"rpm", 3000}});
    const wxImage first = Snapshot(g);
    EXPECT_EQ(golden::DifferingPixels(Snapshot(g), first), 0u) << "a paint from the kept face";

    // Other text colours: the scale numbers and the title take them, as on a gauge made with them.
    WidgetThemeTable other = FixtureTheme();
    other.name = "Other";
    other.divisionText = wxColour(0, 255, 0);
    other.titleText = wxColour(255, 128, 0);
    g->SetNewTheme(&other);
    const wxImage themed = Snapshot(g);
    EXPECT_GT(golden::DifferingPixels(themed, first), 20u);
    auto* fresh = world.make<Gauge>(0, "rpm", wxRect(220, 10, 200, 200));
    ASSERT_TRUE(fresh);
    fresh->SetNewTheme(&other);
    world.feed({{"rpm", 3000}});
    EXPECT_EQ(golden::DifferingPixels(Snapshot(fresh), themed), 0u);

    // A smaller window: the face is drawn again at the new size.
    g->SetSize(160, 160);
    ASSERT_TRUE(runEventLoopUntil([&] { return g->GetClientSize() == wxSize(160, 160); }, 20000));
    auto* small = world.make<Gauge>(0, "rpm", wxRect(430, 10, 160, 160));
    ASSERT_TRUE(small);
    small->SetNewTheme(&other);
    world.feed({{"rpm", 3000}});
    EXPECT_EQ(golden::DifferingPixels(Snapshot(small), Snapshot(g)), 0u);

    // A new range on the descriptor in use: its scale numbers show at the next paint.
    const wxImage before = Snapshot(g);
    QUORGaugeDesc& d = world.store.desc("rpmdial", "speed");
    d["Hi"] = 4000.0;
    d.SetGaugeNumbers();
    EXPECT_GT(golden::DifferingPixels(Snapshot(g), before), 20u);
}
} // namespace

TEST_F(NeedleGaugeTest, TheKeptFaceFollowsTheThemeTheSizeAndTheScale)
{
    KeptFaceFollowsTheThemeTheSizeAndTheScale<CountingNeedle>(world);
}

TEST(NeedleGaugeQuality, TheKeptPlainFaceFollowsTheThemeTheSizeAndTheScale)
{
    GaugesWorld world(0);
    KeptFaceFollowsTheThemeTheSizeAndTheScale<QuorGaugeAgg>(world);
    // The plain face holds the ticks too: other divisions show at the next paint.
    auto* g = world.make<QuorGaugeAgg>(0, "rpm", wxRect(10, 220, 200, 200));
    ASSERT_TRUE(g);
    world.feed({{"rpm", 2000}});
    const wxImage before = Snapshot(g);
    world.store.desc("rpmdial", "speed")["MinorDiv"] = 2L;
    EXPECT_GT(golden::DifferingPixels(Snapshot(g), before), 20u);
}