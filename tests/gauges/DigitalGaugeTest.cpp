// The digital gauge made by the real factory and fed through the real realtime pipeline: the layout of
// both faces, the edge of the inactive cover on the bar, repaints only for a changed text, degenerate
// descriptors, the face picture's shape and the reference picture.
#include "tests/drawing/GoldenImage.h"
#include "tests/gauges/GaugesTestSupport.h"
#include "widgets/gauges/GaugeText.h"
#include "widgets/gauges/QuorGaugeDigital.h"

#include <gtest/gtest.h>

using namespace gaugestest;

namespace {
class CountingDigital : public QuorGaugeDigital
{
public:
    using QuorGaugeDigital::QuorGaugeDigital;
    void Refresh(bool erase = true, const wxRect* rect = nullptr) override
    {
        ++refreshes;
        QuorGaugeDigital::Refresh(erase, rect);
    }
    int refreshes = 0;
};

class DigitalGaugeTest : public ::testing::Test
{
protected:
    DigitalGaugeTest()
    {
        RealtimeGaugeCreator counting;
        counting.create = [](wxWindow* parent, int id, GaugeProperties& record, const WidgetServices& s) {
            return static_cast<QuorWidgetBase*>(new CountingDigital(parent, id, s.groups, s.descs, record));
        };
        QuorWidgetBaseFactory::SetCreator(1, counting);
    }
    GaugesWorld world;
};
} // namespace

TEST_F(DigitalGaugeTest, LayoutOfBothFaces)
{
    auto* drawn = world.make<CountingDigital>(1, "rpm", wxRect(10, 10, 200, 100));
    ASSERT_TRUE(drawn);
    EXPECT_NEAR(10.0 / 3, drawn->GetUnitSize(), 1e-9);
    EXPECT_EQ(wxRect(13, 5, 173, 20), drawn->GetBarRect());
    EXPECT_EQ(61, drawn->GetValueFont().GetPointSize());

    // The picture face keeps half the width as height, from the record on.
    auto* image = world.make<CountingDigital>(1, "rpm", wxRect(10, 150, 300, 200), "FixtureImage");
    ASSERT_TRUE(image);
    EXPECT_EQ(wxSize(300, 150), image->GetSize());
    EXPECT_DOUBLE_EQ(9, image->GetUnitSize());
    EXPECT_EQ(wxRect(36, 13, 228, 30), image->GetBarRect());
    EXPECT_EQ(71, image->GetValueFont().GetPointSize());
    // Outside the picture's rounded outline the face is not part of the shape.
    const wxRegion shape = image->GetShape();
    EXPECT_FALSE(shape.Contains(-2, -2) == wxInRegion) << "corner";
    EXPECT_EQ(wxInRegion, shape.Contains(148, 73)) << "middle";
}

TEST_F(DigitalGaugeTest, InactiveCoverEdgeOnTheBar)
{
    auto* g = world.make<CountingDigital>(1, "rpm", wxRect(10, 10, 200, 100));
    ASSERT_TRUE(g);
    const wxRect bar = g->GetBarRect();
    // The title is written over the bar, so a column counts as covered when some of its bar pixels show
    // the cover and none shows a range colour.
    const auto column = [&](const wxImage& image, int x, const wxColour& colour) {
        int hits = 0;
        for (int y = bar.y + 1; y < bar.GetBottom(); ++y)
            hits += IsColour(image, x, y, colour, 10) ? 1 : 0;
        return hits;
    };
    const wxColour yellow(230, 230, 0);
    const wxColour inactive(128, 128, 128);
    struct Case
    {
        double value;
        int edge; // first covered column
    } cases[] = {
        {2000, static_cast<int>(bar.x + bar.width - (8000 - 2000) * bar.width / 8000.0 + 1)},
        {4000, static_cast<int>(bar.x + bar.width - (8000 - 4000) * bar.width / 8000.0 + 1)},
        {0, bar.x + 1},
        {-500, bar.x}, // below the minimum: the cover stops at the bar's left edge
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.value);
        g->SetValue(c.value);
        const wxImage image = Snapshot(g);
        EXPECT_GT(column(image, c.edge + 1, inactive), 0);
        EXPECT_EQ(0, column(image, c.edge + 1, yellow));
        if (c.edge - 2 >= bar.x)
        {
            EXPECT_EQ(0, column(image, c.edge - 2, inactive));
            EXPECT_GT(column(image, c.edge - 2, yellow), 0);
        }
        // Left of the bar the face stays as drawn.
        EXPECT_EQ(0, column(image, bar.x - 3, inactive));
    }
    // At the maximum and beyond no cover: the bar's last columns show their range colour (red).
    world.feed({{"rpm", 8000}});
    const wxImage full = Snapshot(g);
    EXPECT_GT(column(full, bar.GetRight() - 2, wxColour(220, 0, 0)), 0);
    EXPECT_EQ(0, column(full, bar.GetRight() - 2, inactive));
}

TEST_F(DigitalGaugeTest, RepaintsOnlyForAChangedText)
{
    auto* g = world.make<CountingDigital>(1, "rpm", wxRect(10, 10, 200, 100));
    ASSERT_TRUE(g);
    world.feed({{"rpm", 4000}});
    EXPECT_EQ("4000", g->GetValueText());
    const struct
    {
        double value;
        bool repaint;
    } steps[] = {{4000.2, false}, {4000.4, false}, {4020, true}, {4020, false}, {-1e6, true}};
    for (const auto& s : steps)
    {
        const int before = g->refreshes;
        g->SetValue(s.value);
        EXPECT_EQ(s.repaint ? before + 1 : before, g->refreshes) << s.value;
    }
    // Through the pipeline an invalid value reads "N/A " on the face.
    world.feed({{"rpm", -1e6}});
    EXPECT_FALSE(g->IsValueValid());
}

TEST_F(DigitalGaugeTest, DegenerateDescriptorsDrawWithoutFailing)
{
    QUORGaugeDesc& d = world.store.desc("rpmdial", "speed");
    d["Hi"] = 0.0; // Hi = Lo
    auto* g = world.make<CountingDigital>(1, "rpm", wxRect(10, 10, 200, 100));
    ASSERT_TRUE(g);
    g->SetValue(50);
    EXPECT_TRUE(Snapshot(g).IsOk());
    EXPECT_EQ(g->GetBarRect().x, g->InactiveCoverX());
}

TEST_F(DigitalGaugeTest, ReferencePicture)
{
    auto* g = world.make<CountingDigital>(1, "rpm", wxRect(10, 10, 300, 150));
    ASSERT_TRUE(g);
    world.feed({{"rpm", 2500}});
    EXPECT_TRUE(golden::MatchesGolden(Snapshot(g), "digital-2500", {16, 500}));
}

TEST_F(DigitalGaugeTest, WideReadingsAreShownWhole)
{
    // The face left of the bar shows no digit: compared column by column with a one-digit reading.
    auto leftMarginOf = [](const wxImage& image, int width) {
        std::vector<unsigned char> pixels;
        for (int y = 0; y < image.GetHeight(); ++y)
            for (int x = 0; x < width; ++x)
                pixels.insert(pixels.end(), {image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y)});
        return pixels;
    };
    for (const wxRect& rect : {wxRect(10, 10, 300, 150), wxRect(10, 10, 200, 100), wxRect(10, 10, 120, 200)})
    {
        auto* g = world.make<CountingDigital>(1, "rpm", rect);
        ASSERT_TRUE(g);
        world.feed({{"rpm", 1}});
        const auto margin = leftMarginOf(Snapshot(g), g->GetBarRect().x);
        for (double reading : {2500.0, 80000.0})
        {
            world.feed({{"rpm", reading}});
            ASSERT_EQ(wxString::Format("%g", reading), g->GetValueText());
            EXPECT_TRUE(margin == leftMarginOf(Snapshot(g), g->GetBarRect().x))
                << reading << " at " << rect.width;
        }
    }
}

TEST_F(DigitalGaugeTest, MeasuredTextsFollowTheUnit)
{
    auto* g = world.make<CountingDigital>(1, "rpm", wxRect(10, 10, 300, 150));
    ASSERT_TRUE(g);
    world.feed({{"rpm", 2500}});
    const wxImage first = Snapshot(g);
    // A longer unit on the descriptor in use: it is measured again, and the reading moves left of it.
    world.store.desc("rpmdial", "speed")["unit"] = wxString("rpm x1000");
    const wxImage longer = Snapshot(g);
    EXPECT_GT(golden::DifferingPixels(longer, first), 20u);
    auto* fresh = world.make<CountingDigital>(1, "rpm", wxRect(10, 170, 300, 150));
    ASSERT_TRUE(fresh);
    world.feed({{"rpm", 2500}});
    EXPECT_EQ(golden::DifferingPixels(Snapshot(fresh), longer), 0u);
}

TEST(GaugeTextExtents, AKeptExtentFollowsTheTextTheFontAndTheScale)
{
    wxBitmap bitmap(200, 60, 24);
    wxMemoryDC dc(bitmap);
    gaugetext::ExtentMemo memo;
    dc.SetFont(wxFont(wxFontInfo(10).Family(wxFONTFAMILY_SWISS)));
    const wxSize small = dc.GetTextExtent("8000 rpm");
    EXPECT_EQ(memo.Of(dc, "8000 rpm"), small);
    EXPECT_EQ(memo.Of(dc, "8000 rpm"), small);
    EXPECT_EQ(memo.Of(dc, "80 rpm"), dc.GetTextExtent("80 rpm"));
    dc.SetFont(wxFont(wxFontInfo(20).Family(wxFONTFAMILY_SWISS)));
    const wxSize large = memo.Of(dc, "8000 rpm");
    EXPECT_EQ(large, dc.GetTextExtent("8000 rpm"));
    EXPECT_GT(large.x, small.x * 3 / 2);
    dc.SetUserScale(2, 2);
    EXPECT_EQ(memo.Of(dc, "8000 rpm"), dc.GetTextExtent("8000 rpm"));
    // More texts than it keeps: the first ones are measured again, still right.
    for (int i = 0; i < 600; ++i)
        EXPECT_EQ(memo.Of(dc, wxString::Format("%d", i)), dc.GetTextExtent(wxString::Format("%d", i)));
    EXPECT_EQ(memo.Of(dc, "8000 rpm"), dc.GetTextExtent("8000 rpm"));
    // The same text in fonts that differ in one respect each, made anew every time as a gauge's paint makes
    // them: each gets its own extent, however often asked.
    const auto fontOf = [](int kind) {
        switch (kind)
        {
        case 0:
            return wxFont(wxFontInfo(9).Family(wxFONTFAMILY_SWISS));
        case 1:
            return wxFont(wxFontInfo(18).Family(wxFONTFAMILY_SWISS));
        case 2:
            return wxFont(wxFontInfo(18).Family(wxFONTFAMILY_SWISS).Bold());
        default:
            return wxFont(wxFontInfo(18).Family(wxFONTFAMILY_TELETYPE).Bold());
        }
    };
    dc.SetUserScale(1, 1);
    std::vector<wxSize> seen;
    for (int round = 0; round < 3; ++round)
        for (int kind = 0; kind < 4; ++kind)
        {
            dc.SetFont(fontOf(kind));
            const wxSize extent = memo.Of(dc, "Wimp 1234");
            EXPECT_EQ(extent, dc.GetTextExtent("Wimp 1234")) << "font " << kind;
            if (round == 0)
                seen.push_back(extent);
        }
    for (size_t i = 1; i < seen.size(); ++i)
        EXPECT_NE(seen[i], seen[i - 1]) << "font " << i;
}
