// The flag-state gauge made by the real factory and fed through the real realtime manager: value to
// state, the invalid state, flashing by timer events, sizing, the flag menu and a store reload.
#include "tests/drawing/GoldenImage.h"
#include "tests/gauges/FlagGraphTestSupport.h"
#include "widgets/gauges/QuorFlagWidget.h"

#include <wx/dcmemory.h>
#include <wx/menu.h>

using namespace gaugestest;

namespace {
// Drives a flag gauge from a fed value to the text and colour it shows. The fixture fills a flag
// manager with descriptors built from variant hashes and hands the world's store a pointer to it,
// which has to happen before a gauge is made. Values then arrive either as packets through the
// realtime world or straight through refresh(). Results are read from the gauge's current state
// and from pixels of an off-screen drawing, so no test depends on what is painted on the screen.
QuorFlagStateDesc state(long value, const wxString& text, const wxString& bg, const wxString& fg,
                        const wxString& bg2 = wxString(), long flashMs = 0)
{
    wxVariantHash props;
    props["value"] = value;
    props["text"] = text;
    props["bgcolor"] = bg;
    props["fgcolor"] = fg;
    // Optional keys are left out instead of being stored empty or zero. "alarm" is given a second
    // colour but no flash time, so the 500 ms the flashing test expects come from the gauge's
    // side.
    if (!bg2.empty())
        props["bgcolor2"] = bg2;
    if (flashMs > 0)
        props["flash_time_ms"] = flashMs;
    return QuorFlagStateDesc(props);
}

QuorFlagDesc flag(long id, const wxString& name, const wxString& title, const wxString& group,
                  long autosize = 0)
{
    QuorFlagDesc desc;
    desc["id"] = id;
    desc["name"] = name;
    desc["title"] = title;
    desc["group_title"] = group;
    desc["autosize"] = autosize;
    return desc;
}

// Draws the gauge off screen at the given size and returns one pixel. The tests probe (2, 2), near
// the corner, where they expect the state's background colour.
wxColour pixel(QuorFlagWidget* gauge, const wxSize& size, int x, int y)
{
    wxBitmap bitmap(size);
    {
        // The inner block destroys the DC first, which releases the bitmap before ConvertToImage()
        // reads it.
        wxMemoryDC dc(bitmap);
        gauge->Draw(dc, size);
    }
    const wxImage image = bitmap.ConvertToImage();
    return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
}

class FlagWidgetTest : public ::testing::Test
{
protected:
    FlagWidgetTest()
    {
        flags.AddGroup("Engine");
        flags.AddGroup("Alarms");
        // The values 0, 2 and 5 leave gaps on purpose: a 3 finds no entry and has to fall back to
        // the default state.
        QuorFlagDesc map = flag(1, "map", "Pressure state", "Engine");
        map.m_states[0] = state(0, "off", "#000080", "#FFFFFF");
        map.m_states[2] = state(2, "two", "#008000", "#FFFFFF");
        map.m_states[5] = state(5, "alarm", "#FF0000", "#FFFFFF", "#0000FF");
        flags.AddFlag(map);
        QuorFlagDesc rpm = flag(2, "rpm", "Engine running", "Engine");
        rpm.m_states[0] = state(0, "stopped", "#000000", "#FFFFFF");
        flags.AddFlag(rpm);
        // The only flag with autosize on; its second text is much longer than "ok" and so decides
        // the width in the sizing test.
        QuorFlagDesc coolant = flag(3, "coolant", "Coolant alarm", "Alarms", 1);
        coolant.m_states[0] = state(0, "ok", "#000000", "#FFFFFF");
        coolant.m_states[1] = state(1, "much too hot to run", "#FF0000", "#FFFFFF");
        flags.AddFlag(coolant);
        page.world.store.m_flagDescs = &flags;
    }

    // The result is null when the factory makes no gauge or one of another type, hence the
    // ASSERT_NE after the calls.
    QuorFlagWidget* makeFlag(const wxString& symbol, const wxRect& rect = wxRect(0, 0, 160, 40))
    {
        return page.make<QuorFlagWidget>(GaugeType::Flag, symbol, rect);
    }
    // Skips packets and the realtime manager, so fractions and negative numbers reach the gauge
    // without the symbol's scaling and take effect before the call returns.
    void feedTable(QuorFlagWidget* gauge, const wxString& symbol, double value)
    {
        DoubleHash values;
        values[symbol] = value;
        gauge->refresh(&values);
    }

    // Declared before the page, so it is destroyed after it: the store keeps a pointer to this
    // manager for as long as the page's world lives.
    QuorFlagDescManager flags;
    GaugePage page;
};
} // namespace

TEST_F(FlagWidgetTest, WholeNumberOfTheValueChoosesTheState)
{
    QuorFlagWidget* gauge = makeFlag("map");
    ASSERT_NE(gauge, nullptr);
    // After creation the gauge shows the state for 0 at once, though no value has come yet (not valid).
    ASSERT_NE(gauge->GetCurrentState(), nullptr);
    EXPECT_EQ(gauge->GetCurrentState()->GetText(), "N/A");

    struct Case
    {
        double value;
        const char* text;
    };
    // Fractions are cut, not rounded: 2.9 gives 2 and "two", 5.4 gives 5 and "alarm", -0.5 gives 0
    // and "off". A whole -1 shows the state for 0 as well, while 3 has no state and shows
    // "default".
    const Case cases[] = {{2.9, "two"},   {2.1, "two"},   {-0.5, "off"}, {-1, "off"},
                          {3, "default"}, {5.4, "alarm"}, {0, "off"}};
    for (const Case& c : cases)
    {
        feedTable(gauge, "map", c.value);
        EXPECT_EQ(gauge->GetCurrentState()->GetText(), c.text) << c.value;
    }
}

TEST_F(FlagWidgetTest, GeneratedPacketsShowTheirStateAndInvalidValuesShowNotAvailable)
{
    QuorFlagWidget* mapFlag = makeFlag("map");
    QuorFlagWidget* rpmFlag = makeFlag("rpm", wxRect(0, 50, 160, 40));
    ASSERT_NE(mapFlag, nullptr);
    ASSERT_NE(rpmFlag, nullptr);
    page.world.feed({{"map", 2}, {"rpm", 0}});
    EXPECT_EQ(page.world.count("map"), 1);
    EXPECT_EQ(mapFlag->GetCurrentState()->GetText(), "two");
    EXPECT_EQ(pixel(mapFlag, wxSize(160, 40), 2, 2), wxColour("#008000"));
    // rpm's fixture scaling turns raw 0 into -1e6, the missing value.
    page.world.feed({{"map", 2}, {"rpm", -1e6}});
    EXPECT_EQ(rpmFlag->GetCurrentState()->GetText(), "N/A");
    EXPECT_EQ(pixel(rpmFlag, wxSize(160, 40), 2, 2), wxColour("#808080"));
    // The first valid value after an invalid period is shown again, though equal to the last one.
    feedTable(mapFlag, "map", -1e6);
    EXPECT_EQ(mapFlag->GetCurrentState()->GetText(), "N/A");
    feedTable(mapFlag, "map", 2);
    EXPECT_EQ(mapFlag->GetCurrentState()->GetText(), "two");
}

TEST_F(FlagWidgetTest, AnUnknownFlagShowsTheBuiltInStates)
{
    // The symbol is known to the realtime world, but the fixture adds no flag of that name.
    QuorFlagWidget* gauge = makeFlag("aimRpm");
    ASSERT_NE(gauge, nullptr);
    feedTable(gauge, "aimRpm", 1);
    EXPECT_EQ(gauge->GetCurrentState()->GetText(), "nulltext:1");
    feedTable(gauge, "aimRpm", 0);
    EXPECT_EQ(gauge->GetCurrentState()->GetText(), "nulltext:0");
}

TEST_F(FlagWidgetTest, AFlashingStateAlternatesItsColoursByTimerEventsAndStopsAfterwards)
{
    QuorFlagWidget* gauge = makeFlag("map");
    ASSERT_NE(gauge, nullptr);
    feedTable(gauge, "map", 5);
    ASSERT_TRUE(gauge->IsFlashTimerRunning());
    EXPECT_EQ(gauge->GetFlashTimerInterval(), 500);
    const wxSize size(160, 40);
    std::vector<wxColour> seen;
    seen.push_back(pixel(gauge, size, 2, 2));
    // Each round notes the phase first and then waits for it to change, so a probe follows a real
    // flip and not a guessed delay. Two flips lead from red to blue and back to red.
    for (int flip = 0; flip < 2; ++flip)
    {
        const int phase = gauge->GetFlashPhase();
        ASSERT_TRUE(runEventLoopUntil([&] { return gauge->GetFlashPhase() != phase; }, 20000));
        seen.push_back(pixel(gauge, size, 2, 2));
    }
    EXPECT_EQ(seen[0], wxColour("#FF0000"));
    EXPECT_EQ(seen[1], wxColour("#0000FF"));
    EXPECT_EQ(seen[2], wxColour("#FF0000"));

    // A state that does not flash leaves the timer to stop itself at its next tick, in the first pair.
    feedTable(gauge, "map", 2);
    ASSERT_TRUE(runEventLoopUntil([&] { return !gauge->IsFlashTimerRunning(); }, 20000));
    EXPECT_EQ(pixel(gauge, size, 2, 2), wxColour("#008000"));
}

TEST_F(FlagWidgetTest, TheRecordSizesTheField)
{
    struct Case
    {
        const char* symbol;
        int width, height;
        int expectWidth, expectHeight;
    };
    // Both sizes follow a ratio of 4 to 1. Without a height, 200 / 4 gives 50; with a height of 20
    // the width becomes 4 x 20 = 80 and the 300 asked for is dropped.
    const Case cases[] = {{"map", 200, -1, 200, 50}, {"map", 300, 20, 80, 20}};
    for (const Case& c : cases)
    {
        GaugeProperties record;
        record.m_symbolName = c.symbol;
        record.m_width = c.width;
        record.m_height = c.height;
        record.m_type = GaugeType::Flag;
        // The constructor writes the final size and window style back into the record, so the
        // expectations read the record after this line.
        QuorFlagWidget gauge(page.page, wxID_ANY, &page.world.groups, &page.world.store, record);
        EXPECT_EQ(record.m_width, c.expectWidth) << c.width << "x" << c.height;
        EXPECT_EQ(record.m_height, c.expectHeight);
        EXPECT_EQ(gauge.GetSize(), wxSize(c.expectWidth, c.expectHeight));
        EXPECT_EQ(record.GetLongProperty("windowStyle"), 0x8000000);
    }
    // With "autosize" the widest state text at 13 points (trunc(0.85 * 20 - 3.2)) decides the width.
    GaugeProperties record;
    record.m_symbolName = "coolant";
    record.m_width = 300;
    record.m_height = 20;
    QuorFlagWidget gauge(page.page, wxID_ANY, &page.world.groups, &page.world.store, record);
    // A memory DC needs a bitmap selected before it can measure text; one pixel is enough.
    wxBitmap scratch(1, 1);
    wxMemoryDC dc(scratch);
    wxFont font = *wxNORMAL_FONT;
    font.SetPointSize(13);
    dc.SetFont(font);
    // The 6 are pixels added to the bare text width. The 4 to 1 ratio would have given 80 here.
    EXPECT_EQ(record.m_width, dc.GetTextExtent("much too hot to run").x + 6);
}

TEST_F(FlagWidgetTest, ChoosingAnotherFlagMovesTheRegistrationAndSavesTheSymbol)
{
    QuorFlagWidget* gauge = makeFlag("map");
    ASSERT_NE(gauge, nullptr);
    page.world.feed({{"map", 2}});
    ASSERT_EQ(page.world.count("map"), 1);

    wxMenu menu;
    gauge->createMenu(&menu);
    // One item for each of the three flags, over both groups. The map leads from menu id to flag
    // id, so the search below looks for 2, the id of "rpm".
    ASSERT_EQ(gauge->GetFlagMenuMap().size(), 3u);
    int rpmItem = -1;
    for (const auto& entry : gauge->GetFlagMenuMap())
        if (entry.second == 2)
            rpmItem = entry.first;
    ASSERT_NE(rpmItem, -1);
    EXPECT_TRUE(menu.FindItem(rpmItem) && !menu.FindItem(rpmItem)->IsChecked());

    // An id that is not in the map does nothing.
    wxCommandEvent stray(wxEVT_MENU, rpmItem + 100000);
    gauge->OnPopupMenuSelectFlag(stray);
    EXPECT_EQ(gauge->GetSelectedSymbol(), "map");

    wxCommandEvent pick(wxEVT_MENU, rpmItem);
    gauge->OnPopupMenuSelectFlag(pick);
    EXPECT_EQ(gauge->GetSelectedSymbol(), "rpm");
    ASSERT_FALSE(page.world.groups.saved.empty());
    EXPECT_EQ(page.world.groups.saved.back(), std::make_pair(wxString("symbol"), wxString("rpm")));
    // The new flag's state for 0 shows at once; the next collection moves the registration.
    EXPECT_EQ(gauge->GetCurrentState()->GetText(), "stopped");
    page.world.feed({{"map", 2}, {"rpm", 0}});
    EXPECT_EQ(page.world.count("map"), 0);
    EXPECT_EQ(page.world.count("rpm"), 1);
}

TEST_F(FlagWidgetTest, TheShownStateOutlivesAReloadOfTheStore)
{
    QuorFlagWidget* gauge = makeFlag("map");
    ASSERT_NE(gauge, nullptr);
    feedTable(gauge, "map", 2);
    // From here the manager no longer holds the descriptor, so the text and colour checked below
    // must come from something the gauge itself keeps alive.
    flags.Clear();
    EXPECT_EQ(gauge->GetCurrentState()->GetText(), "two");
    EXPECT_EQ(pixel(gauge, wxSize(160, 40), 2, 2), wxColour("#008000"));
}

TEST_F(FlagWidgetTest, GoldenImage)
{
    QuorFlagWidget* gauge = makeFlag("map");
    ASSERT_NE(gauge, nullptr);
    feedTable(gauge, "map", 2);
    wxBitmap bitmap(160, 40);
    {
        wxMemoryDC dc(bitmap);
        gauge->Draw(dc, wxSize(160, 40));
    }
    // The budget of 120 is just under 2 percent of the 160 x 40 = 6400 pixels.
    golden::Options options;
    options.tolerance = 48;
    options.pixelBudget = 120;
    EXPECT_TRUE(golden::MatchesGolden(bitmap.ConvertToImage(), "flag_state", options));
}
