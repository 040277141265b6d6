#include "loghistory/graph/LaneComposer.h"

#include "tests/drawing/GoldenImage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using namespace loggraph;

namespace {

// Two lanes: a curve with an upper limit beside a second curve, and a lane of two flags.
std::vector<Lane> SmallProfile()
{
    Lane engine;
    engine.symbols.push_back(
        {"rpm", false, 0, 8000, 1.0, std::nullopt, 6000.0, wxColour(40, 120, 255), wxColour(255, 40, 40)});
    engine.symbols.push_back({"map", false, 0, 250, 1.0, std::nullopt, std::nullopt, wxColour(40, 220, 40),
                              wxColour(255, 40, 40)});
    Lane flags;
    flags.symbols.push_back(
        {"idle", true, 0, 1, 1.0, std::nullopt, std::nullopt, wxColour(255, 200, 0), wxColour()});
    flags.symbols.push_back(
        {"knock", true, 0, 1, 1.0, std::nullopt, std::nullopt, wxColour(255, 0, 255), wxColour()});
    return {engine, flags};
}

std::vector<std::unique_ptr<DoubleHash>> Records(int from, int to)
{
    std::vector<std::unique_ptr<DoubleHash>> out;
    for (int i = from; i <= to; ++i)
    {
        auto r = std::make_unique<DoubleHash>();
        (*r)["rtidx"] = i;
        (*r)["time"] = i * 0.1;
        (*r)["rpm"] = 3500 + 3000 * std::sin(i * 0.25);
        (*r)["map"] = 100 + 80 * std::cos(i * 0.4);
        (*r)["idle"] = (i / 5) % 2;
        (*r)["knock"] = i % 7 == 0 || i % 7 == 1;
        out.push_back(std::move(r));
    }
    return out;
}

LaneTheme Theme()
{
    LaneTheme t;
    t.lineWidth = 1.5;
    t.flagLineWidth = 4;
    t.cellSeparator = 2;
    t.minDataSize = 4;
    return t;
}

} // namespace

TEST(LaneComposer, SmallProfileMatchesItsReference)
{
    LaneComposer composer;
    composer.Configure(SmallProfile(), Theme(), 160, 100);
    composer.SetColumnWidth(4);
    composer.DrawGraph(Records(0, 40));
    ASSERT_EQ(composer.Columns().size(), 40u); // a batch of m records makes m - 1 columns
    const wxImage& layer = composer.MakeGraphBitmap(true);
    ASSERT_TRUE(layer.IsOk());
    EXPECT_EQ(composer.Columns().front()->x, 0);
    EXPECT_EQ(composer.Columns().back()->x, 156);
    EXPECT_TRUE(golden::MatchesGolden(layer, "lanes_small_profile"));
}

TEST(LaneComposer, ScrollingKeepsDrawnColumnsAndDropsThoseOffScreen)
{
    LaneComposer composer;
    composer.Configure(SmallProfile(), Theme(), 80, 100);
    composer.SetColumnWidth(4);
    composer.DrawGraph(Records(0, 20));
    composer.MakeGraphBitmap(true);
    const GraphDataDescriptor* kept = composer.Columns().back().get();
    GraphDataDescriptorArray more;
    composer.DrawGraph(Records(20, 30), &more);
    ASSERT_EQ(more.size(), 10u);
    for (auto& c : more)
        composer.Columns().push_back(std::move(c));
    composer.MakeGraphBitmap(true);
    // 80 px of 4 px columns hold 21 columns (the leftmost partly hidden at x 0 - 4 would be dropped).
    EXPECT_EQ(composer.Columns().size(), 20u);
    EXPECT_EQ(composer.GetRightIdx(), 30);
    EXPECT_EQ(composer.GetLeftIdx(), 11);
    bool found = false;
    for (const auto& c : composer.Columns())
        found = found || c.get() == kept;
    EXPECT_TRUE(found) << "a column already drawn is moved, not redrawn";
}

TEST(LaneComposer, ShiftedLanesAndTinyAreas)
{
    LaneComposer composer;
    composer.Configure(SmallProfile(), Theme(), 40, 100);
    composer.SetColumnWidth(4);
    composer.SetOffset("rpm", -200); // far above the layer: clipped, not wrapped elsewhere
    composer.DrawGraph(Records(0, 12));
    const wxImage& layer = composer.MakeGraphBitmap(true);
    ASSERT_TRUE(layer.IsOk());
    for (int y = 0; y < layer.GetHeight(); ++y)
        for (int x = 0; x < layer.GetWidth(); ++x)
        {
            const bool rpmColour =
                layer.GetAlpha(x, y) > 128 && layer.GetRed(x, y) < 100 && layer.GetBlue(x, y) > 200;
            ASSERT_FALSE(rpmColour) << "rpm curve found at " << x << "," << y;
        }

    LaneComposer tiny;
    tiny.Configure(SmallProfile(), Theme(), 40, 9);
    tiny.DrawGraph(Records(0, 12));
    EXPECT_TRUE(tiny.Columns().empty());
}

// A scroll to the right along the cached columns moves the layer and composes only the new columns: the
// picture is the one a full composition of the new range gives, pixel for pixel, for steps of one column,
// of several, and of a width that is no whole number of columns (the leftmost column partly shown).
TEST(LaneComposer, AScrolledLayerEqualsAFreshlyComposedOne)
{
    struct Case
    {
        int width;
        int step;
    };
    for (const Case& c : std::vector<Case>{{160, 1}, {160, 8}, {158, 5}, {158, 39}})
    {
        LaneComposer scrolled;
        scrolled.Configure(SmallProfile(), Theme(), c.width, 100);
        scrolled.SetColumnWidth(4);
        scrolled.DrawGraph(Records(0, 40));
        scrolled.MakeGraphBitmap(true);
        const int left = scrolled.GetLeftIdx();
        const int right = scrolled.GetRightIdx();
        const int oldCount = static_cast<int>(scrolled.Columns().size());
        std::vector<std::unique_ptr<DoubleHash>> fresh = Records(right, right + c.step);
        ASSERT_TRUE(scrolled.ScrollGraph(left + c.step, std::move(fresh))) << c.width << "/" << c.step;
        EXPECT_EQ(scrolled.GetLeftIdx(), left + c.step);
        EXPECT_EQ(scrolled.GetRightIdx(), right + c.step);
        EXPECT_EQ(static_cast<int>(scrolled.Columns().size()), oldCount);

        LaneComposer full;
        full.Configure(SmallProfile(), Theme(), c.width, 100);
        full.SetColumnWidth(4);
        full.DrawGraph(Records(left + c.step - 1, right + c.step));
        const wxImage& expected = full.MakeGraphBitmap(true);
        const wxImage& actual = scrolled.Layer();
        ASSERT_EQ(actual.GetWidth(), expected.GetWidth());
        ASSERT_EQ(actual.GetHeight(), expected.GetHeight());
        const size_t px = static_cast<size_t>(actual.GetWidth()) * actual.GetHeight();
        EXPECT_EQ(std::memcmp(actual.GetAlpha(), expected.GetAlpha(), px), 0) << c.width << "/" << c.step;
        EXPECT_EQ(std::memcmp(actual.GetData(), expected.GetData(), px * 3), 0) << c.width << "/" << c.step;
    }

    // A record no cached column holds (or the first one): nothing changes.
    LaneComposer composer;
    composer.Configure(SmallProfile(), Theme(), 160, 100);
    composer.SetColumnWidth(4);
    composer.DrawGraph(Records(0, 40));
    composer.MakeGraphBitmap(true);
    EXPECT_FALSE(composer.ScrollGraph(composer.GetLeftIdx(), Records(40, 41)));
    EXPECT_FALSE(composer.ScrollGraph(500, Records(40, 41)));
    EXPECT_EQ(composer.GetRightIdx(), 40);
}
