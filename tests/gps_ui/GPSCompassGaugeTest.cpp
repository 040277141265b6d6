// The compass gauge made by the real factory for gauge type 11 and fed through the realtime pipeline: where
// the arrow points for a heading, the side ratio it keeps, the text under the rose, an invalid value drawn
// as no heading, and the reference picture.
#include "gps/ui/GPSCompassGauge.h"

#include "tests/drawing/GoldenImage.h"
#include "tests/gauges/GaugesTestSupport.h"
#include "widgets/GaugeType.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace gaugestest;

namespace {
class CompassGauge : public ::testing::Test
{
protected:
    CompassGauge()
    {
        saved = QuorWidgetBaseFactory::Creators().count(GaugeType::Compass)
                    ? QuorWidgetBaseFactory::Creators()[GaugeType::Compass]
                    : RealtimeGaugeCreator{};
        RegisterGPSGauges();
    }
    ~CompassGauge() override { QuorWidgetBaseFactory::SetCreator(GaugeType::Compass, saved); }
    GPSCompassGauge* make(const wxRect& rect)
    {
        return world.make<GPSCompassGauge>(GaugeType::Compass, "rpm", rect);
    }
    static int greenPixels(const wxImage& image)
    {
        int count = 0;
        for (int y = 0; y < image.GetHeight(); ++y)
            for (int x = 0; x < image.GetWidth(); ++x)
                count += IsColour(image, x, y, wxColour(88, 160, 32), 12) ? 1 : 0;
        return count;
    }
    GaugesWorld world;
    RealtimeGaugeCreator saved;
};
} // namespace

TEST(CompassArrow, TheArrowPointsAtTheWholeDegreeOfTheHeading)
{
    struct Row
    {
        double heading;
        double bearing; // of the tip, degrees clockwise from north
    };
    // 200 x 240: the centre at (100, 99.6), r = 59; the tip 64.9 from it, the tail 47.2.
    for (const Row row : {Row{0, 0}, Row{90, 90}, Row{370, 10}, Row{45.9, 45}, Row{-0.5, 359}, Row{180, 180}})
    {
        SCOPED_TRACE(row.heading);
        wxRealPoint tip, tail;
        ASSERT_TRUE(GPSCompassGauge::ArrowPoints(row.heading, 200, 240, tip, tail));
        const double b = row.bearing * M_PI / 180;
        EXPECT_NEAR(tip.x, 100 + 64.9 * std::sin(b), 1e-6);
        EXPECT_NEAR(tip.y, 99.6 - 64.9 * std::cos(b), 1e-6);
        EXPECT_NEAR(tail.x, 100 - 47.2 * std::sin(b), 1e-6);
        EXPECT_NEAR(tail.y, 99.6 + 47.2 * std::cos(b), 1e-6);
    }
    wxRealPoint tip, tail;
    EXPECT_FALSE(GPSCompassGauge::ArrowPoints(-1e6, 200, 240, tip, tail));
    EXPECT_FALSE(GPSCompassGauge::ArrowPoints(NAN, 200, 240, tip, tail));
    EXPECT_EQ(GPSCompassGauge::HeadingText(370), "Heading: 370.0");
    EXPECT_EQ(GPSCompassGauge::HeadingText(45.9), "Heading: 45.9");
    EXPECT_EQ(GPSCompassGauge::HeadingText(-1e6), "Heading: N/A");
}

TEST_F(CompassGauge, TheFactoryMakesItTallerThanWideAndTheRealtimeValueTurnsTheArrow)
{
    GPSCompassGauge* compass = make(wxRect(10, 10, 200, 200));
    ASSERT_NE(compass, nullptr);
    EXPECT_EQ(compass->GetSize(), wxSize(200, 240));
    GPSCompassGauge* narrow = make(wxRect(300, 10, 100, 250));
    ASSERT_NE(narrow, nullptr);
    EXPECT_EQ(narrow->GetSize(), wxSize(207, 250));

    world.feed({{"rpm", 3000}});
    EXPECT_DOUBLE_EQ(compass->GetHeading(), 3000);
    compass->SetValue(90);
    wxImage picture = Snapshot(compass);
    // Right of the centre is the arrow's green; below and above it the white centre disk.
    EXPECT_TRUE(IsColour(picture, 150, 100, wxColour(88, 160, 32), 12));
    EXPECT_TRUE(IsColour(picture, 100, 130, *wxWHITE, 12));
    EXPECT_TRUE(IsColour(picture, 130, 70, *wxWHITE, 12));
    compass->SetValue(0);
    picture = Snapshot(compass);
    EXPECT_TRUE(IsColour(picture, 100, 50, wxColour(88, 160, 32), 12));
    EXPECT_FALSE(IsColour(picture, 150, 100, wxColour(88, 160, 32), 12));

    // No value: no arrow at all, and the text says so.
    compass->SetValue(-1e6);
    const wxImage noValue = Snapshot(compass);
    EXPECT_EQ(greenPixels(noValue), 0);

    // Bound to no symbol (a description without a course): its text says that instead.
    auto* unbound = world.make<GPSCompassGauge>(GaugeType::Compass, "", wxRect(10, 300, 200, 200));
    ASSERT_NE(unbound, nullptr);
    ASSERT_EQ(unbound->m_gaugeProperties.m_symbolName, "");
    unbound->SetValue(-1e6);
    const wxImage noSymbol = Snapshot(unbound);
    ASSERT_EQ(noSymbol.GetSize(), noValue.GetSize());
    int differing = 0;
    for (int y = 0; y < noValue.GetHeight(); ++y)
        for (int x = 0; x < noValue.GetWidth(); ++x)
        {
            const bool same = noSymbol.GetRed(x, y) == noValue.GetRed(x, y) &&
                              noSymbol.GetGreen(x, y) == noValue.GetGreen(x, y) &&
                              noSymbol.GetBlue(x, y) == noValue.GetBlue(x, y);
            differing += same ? 0 : 1;
        }
    EXPECT_GT(differing, 50) << "the text reads the same as the heading's N/A";
    EXPECT_EQ(GPSCompassGauge::NoHeadingText(), "No course in the ECU data");
}

TEST_F(CompassGauge, TheRoseAndArrowMatchTheReference)
{
    GPSCompassGauge* compass = make(wxRect(10, 10, 200, 200));
    ASSERT_NE(compass, nullptr);
    compass->SetValue(45.9);
    const wxImage picture = Snapshot(compass);
    EXPECT_TRUE(golden::MatchesGolden(picture, "compass-45_9"));
    // A theme change rebuilds the rose at the next paint.
    EXPECT_FALSE(compass->IsBgRedrawPending());
    compass->SetNewTheme(&world.themes[1]);
    EXPECT_TRUE(compass->IsBgRedrawPending());
    Snapshot(compass);
    EXPECT_FALSE(compass->IsBgRedrawPending());
}
