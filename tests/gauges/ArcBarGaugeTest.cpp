// The arc-bar gauge made by the real factory and fed through the real realtime pipeline: the segments
// from 118 to 65 degrees, the lit count, the colours of the ranges, one mapping for scales that start
// above 0, repaints, the geometry and the reference picture.
#include "widgets/gauges/ArcBarGauge.h"
#include "tests/drawing/GoldenImage.h"
#include "tests/gauges/GaugesTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace gaugestest;

namespace {
class ArcBarGaugeTest : public ::testing::Test
{
protected:
    GaugesWorld world;
};

double distance(const wxRealPoint& a, const wxRealPoint& b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}
} // namespace

TEST_F(ArcBarGaugeTest, LitCountOverFiftyThreeSegments)
{
    auto* g = world.make<ArcBarGauge>(5, "rpm", wxRect(10, 10, 300, 100));
    ASSERT_TRUE(g);
    ASSERT_EQ(53, g->GetSegmentCount());
    // Segment 0 begins at 65 degrees (high end), segment 52 at 117 (low end): one degree each.
    for (int i = 0; i < 53; ++i)
        EXPECT_NEAR(65.0 + i, g->GetSegment(i)->m_angle, 1e-9) << i;

    const struct
    {
        double value;
        int lit;
    } cases[] = {{0, 0}, {150, 0}, {151, 1}, {4000, 26}, {7999, 52}, {8000, 52}, {9000, 52}, {-300, 0}};
    for (const auto& c : cases)
    {
        g->SetValue(c.value);
        EXPECT_EQ(c.lit, g->GetLitCount()) << c.value;
    }
    // Through the pipeline.
    world.feed({{"rpm", 4000}});
    EXPECT_EQ(26, g->GetLitCount());
    EXPECT_EQ("4000", g->GetValueText());
    ASSERT_TRUE(g->GetStateBitmap(52));
}

TEST_F(ArcBarGaugeTest, RangeColoursAndTheSharedBoundary)
{
    auto* g = world.make<ArcBarGauge>(5, "rpm", wxRect(10, 10, 300, 100));
    ASSERT_TRUE(g);
    const int n = g->GetSegmentCount();
    // Ranges yellow 0..6000, red 6000..8000: position 39 keeps yellow, 40..52 are red.
    for (int p = 0; p < n; ++p)
    {
        const wxColour expected = p <= 39 ? wxColour(230, 230, 0) : wxColour(220, 0, 0);
        EXPECT_EQ(expected, g->GetSegment(n - 1 - p)->m_lit) << p;
        EXPECT_EQ(wxColour(128, 128, 128), g->GetSegment(n - 1 - p)->m_unlit) << p;
    }
}

TEST_F(ArcBarGaugeTest, ScalesAboveZeroMapBarAndRangesAlike)
{
    QUORGaugeDesc& d = world.store.desc("rpmdial", "speed");
    d["Lo"] = 1000.0;
    d["Hi"] = 9000.0;
    d.m_coloredAreas.Clear();
    d.m_coloredAreas.Add(ColoredArea(1, 5000, 9000, "red"));
    d.SetGaugeNumbers();
    auto* g = world.make<ArcBarGauge>(5, "rpm", wxRect(10, 10, 300, 100));
    ASSERT_TRUE(g);
    const int n = g->GetSegmentCount();
    g->SetValue(1000);
    EXPECT_EQ(0, g->GetLitCount()) << "the minimum lights nothing";
    g->SetValue(5000);
    const int lit = g->GetLitCount();
    EXPECT_EQ(26, lit) << "halfway up the scale";
    // The bar reaches the red range exactly where the value enters it.
    EXPECT_EQ(wxColour(220, 0, 0), g->GetSegment(n - 1 - lit)->m_lit);
    EXPECT_NE(wxColour(220, 0, 0), g->GetSegment(n - lit)->m_lit);
}

TEST_F(ArcBarGaugeTest, SameStepRepaintsTheTextOnly)
{
    auto* g = world.make<ArcBarGauge>(5, "rpm", wxRect(10, 10, 300, 100));
    ASSERT_TRUE(g);
    world.feed({{"rpm", 4000}});
    const unsigned long full = g->GetFullRepaints();
    world.feed({{"rpm", 4060}}); // still 26 segments
    EXPECT_EQ(full, g->GetFullRepaints());
    EXPECT_EQ("4060", g->GetValueText());
    world.feed({{"rpm", 4200}}); // 27
    EXPECT_EQ(full + 1, g->GetFullRepaints());
}

TEST_F(ArcBarGaugeTest, ValueTextComesBackToItsPlaceAndIsMeasuredAnewInANewSize)
{
    auto* g = world.make<ArcBarGauge>(5, "rpm", wxRect(10, 10, 300, 100));
    ASSERT_TRUE(g);
    const auto placeOf = [&](double rpm) {
        world.feed({{"rpm", rpm}});
        return g->GetValueTextRect();
    };
    const wxRect four = placeOf(8000), three = placeOf(800);
    // Texts that come back take the place they were measured to the first time.
    EXPECT_EQ(four, placeOf(8000));
    EXPECT_EQ(three, placeOf(800));

    g->SetSize(600, 200);
    g->UpdateSize();
    const wxRect larger = placeOf(8000);
    EXPECT_GT(larger.GetHeight(), four.GetHeight()) << "measured in the larger font, not kept from before";
    placeOf(800);
    EXPECT_EQ(larger, placeOf(8000));
}

TEST_F(ArcBarGaugeTest, GeometryAndDegenerateDescriptors)
{
    auto* g = world.make<ArcBarGauge>(5, "rpm", wxRect(10, 10, 300, 150));
    ASSERT_TRUE(g);
    // The thickest bar follows the height up to the width / 3 the face is drawn for.
    for (const auto& [height, thickest] :
         std::vector<std::pair<int, double>>{{100, 100}, {150, 100}, {80, 80}})
    {
        SCOPED_TRACE(height);
        g->SetSize(300, height);
        g->UpdateSize();
        EXPECT_EQ(wxPoint(150, 330), g->GetCentre());
        EXPECT_EQ(300, g->GetArcWidth());
        const auto& high = g->GetSegment(0)->m_points;
        const auto& low = g->GetSegment(52)->m_points;
        EXPECT_NEAR(thickest / 2.37 - (thickest / 2.37 - 2.6) / 53, distance(high[0], high[1]), 1e-6);
        EXPECT_NEAR(2.6, distance(low[0], low[1]), 1e-6);
    }

    const struct
    {
        const char* what;
        double lo, hi;
        long major;
        int lit; // for the value 300
    } cases[] = {{"Hi = Lo", 500, 500, 8, 0}, {"no divisions", 0, 8000, 0, 1}, {"maximum 0", -100, 0, 4, 0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        QUORGaugeDesc& d = world.store.desc("rpmdial", "speed");
        FillRpmDesc(d);
        d["Lo"] = c.lo;
        d["Hi"] = c.hi;
        d["MajorDiv"] = c.major;
        d.SetGaugeNumbers();
        auto* degenerate = world.make<ArcBarGauge>(5, "rpm", wxRect(10, 200, 240, 80));
        ASSERT_TRUE(degenerate);
        degenerate->SetValue(300);
        EXPECT_EQ(c.lit, degenerate->GetLitCount());
        EXPECT_TRUE(Snapshot(degenerate).IsOk());
        delete degenerate;
    }
}

TEST_F(ArcBarGaugeTest, ReferencePicture)
{
    auto* g = world.make<ArcBarGauge>(5, "rpm", wxRect(10, 10, 300, 100));
    ASSERT_TRUE(g);
    world.feed({{"rpm", 5000}});
    EXPECT_TRUE(golden::MatchesGolden(Snapshot(g), "arcbar-5000", {16, 500}));
}

// The dashboards give the gauge a square or taller window (230 x 230, 240 x 240, 287 x 287 at 1280 x 1024)
// where it is drawn for width / 3: at full scale every bar, lit or not, lies wholly inside the window.
TEST_F(ArcBarGaugeTest, ATallWindowKeepsEveryBarOfAFullScaleValueInsideIt)
{
    auto* g = world.make<ArcBarGauge>(5, "rpm", wxRect(10, 10, 300, 100));
    ASSERT_TRUE(g);
    for (const wxSize size : {wxSize(287, 287), wxSize(240, 240), wxSize(230, 230), wxSize(300, 150),
                              wxSize(300, 100), wxSize(120, 400)})
    {
        SCOPED_TRACE(wxString::Format("%dx%d", size.x, size.y).ToStdString());
        g->SetSize(size);
        g->UpdateSize();
        world.feed({{"rpm", 8000}});
        ASSERT_EQ(52, g->GetLitCount());
        for (int i = 0; i < g->GetSegmentCount(); ++i)
            for (size_t k = 0; k < g->GetSegment(i)->m_points.GetCount(); ++k)
            {
                const wxRealPoint& p = g->GetSegment(i)->m_points[k];
                EXPECT_GE(p.y, 1.0) << "segment " << i;
                EXPECT_LE(p.y, size.y - 1.0) << "segment " << i;
                EXPECT_GE(p.x, 1.0) << "segment " << i;
                EXPECT_LE(p.x, size.x - 1.0) << "segment " << i;
            }
        // The picture: the lit bars in the ranges' red and yellow, none of them touching an edge, where a
        // bar cut by the window would end.
        const wxImage shot = Snapshot(g);
        ASSERT_EQ(size, shot.GetSize());
        const auto lit = [&](int x, int y) {
            return shot.GetRed(x, y) > 150 && shot.GetBlue(x, y) < 60 &&
                   (shot.GetGreen(x, y) < 60 || shot.GetGreen(x, y) > 150);
        };
        int inside = 0, onEdge = 0;
        for (int y = 0; y < size.y; ++y)
            for (int x = 0; x < size.x; ++x)
                if (lit(x, y))
                    (x == 0 || y == 0 || x == size.x - 1 || y == size.y - 1 ? onEdge : inside) += 1;
        EXPECT_EQ(0, onEdge);
        EXPECT_GT(inside, size.x * size.x / 100) << "the bars are drawn";
    }
}
