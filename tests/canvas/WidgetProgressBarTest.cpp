// The progress bar: the rules that take or ignore values, the two-value mode, the fill with its empty-range
// and below-minimum cases, the busy stripes on a real timer, and a reference image of a bar with text.
#include "tests/canvas/CanvasTestSupport.h"

#include "canvas/bcProgressBar.h"
#include "common/DirHelper.h"
#include "tests/drawing/GoldenImage.h"
#include "tests/support/EventLoop.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

using namespace canvastest;

namespace {

// Bars are drawn on a real host panel, which the timer test needs for its event loop. The other
// tests read pixels or compare image pointers, where a new pointer means that the bar was drawn
// again.
class ProgressBarWidget : public ::testing::Test
{
protected:
    void SetUp() override
    {
        BitmapCanvasSystemSettings::Init(-1);
        DirHelper::SetPath(DH_FONTS, fonts.path());
    }
    // Whether the pixel in the middle row at x shows the fill colour (171, 8, 8) rather than the trough.
    static bool filledAt(const wxImage& image, int x)
    {
        const int y = image.GetHeight() / 2;
        // The fill has 171 red against 8 green, far beyond the margin of 60, while a grey trough
        // has nearly equal channels and never passes.
        return image.GetRed(x, y) > image.GetGreen(x, y) + 60;
    }

    DirHelper::Scope scope;
    TempDir fonts;
    HostFixture f;
};

TEST_F(ProgressBarWidget, ValuesAreTakenUnderTheDirectionRules)
{
    struct Case
    {
        long style;
        double from, to;
        bool taken;
    };
    // A change of 0.00005 is too small to count. A bar that may only grow ignores 50 to 10 but
    // takes 95 to 2, a fall from near the end to near the start that reads as a new run; the
    // shrinking bar mirrors this with 2 to 95. A value of 150 is stored as it is, without
    // clamping.
    for (const Case c :
         {Case{0, 50, 50.00005, false}, Case{0, 50, 10, true}, Case{bcPB_GROW_ONLY, 50, 10, false},
          Case{bcPB_GROW_ONLY, 50, 60, true}, Case{bcPB_GROW_ONLY, 95, 2, true},
          Case{bcPB_SHRINK_ONLY, 10, 50, false}, Case{bcPB_SHRINK_ONLY, 2, 95, true},
          Case{bcPB_SHRINK_ONLY, 50, 10, true}, Case{0, 50, 150, true}})
    {
        bcProgressBar bar(&f.panel[0], 1, wxPoint(0, 0), wxDefaultSize, c.style);
        // The bar lives on the stack, so the panel must let go of it before the round ends and the
        // bar is destroyed.
        f.panel->RemoveWidget(&bar);
        // The property sets the starting value directly, so the direction rules apply only to the
        // SetValue call under test.
        bar.SetProperty(BCPB_VALUE, c.from, true);
        ASSERT_DOUBLE_EQ(bar.GetValue(), c.from);
        const wxImage* before = bar.GetImage();
        bar.SetValue(c.to);
        EXPECT_DOUBLE_EQ(bar.GetValue(), c.taken ? c.to : c.from)
            << c.style << ": " << c.from << " -> " << c.to;
        EXPECT_EQ(bar.GetImage() != before, c.taken) << "redrawn only when taken";
    }
}

TEST_F(ProgressBarWidget, TwoValues)
{
    auto* single = new bcProgressBar(f.panel, 1, wxPoint(0, 0), wxDefaultSize, bcPB_VALUE_TEXT);
    // The odd starting value of -7 shows that a failed two-value query leaves its output
    // untouched.
    double second = -7, value = -7;
    EXPECT_FALSE(single->GetValue(second, value));
    EXPECT_EQ(second, -7);

    auto* bar = new bcProgressBar(f.panel, 2, wxPoint(0, 30), wxSize(200, 18), bcPB_TWO_VALUES);
    EXPECT_EQ(bar->GetSize().width, 200.0);
    // A second value of -1 lies below the minimum and comes back as 0.
    bar->SetValue(-1.0, 20.0);
    ASSERT_TRUE(bar->GetValue(second, value));
    EXPECT_EQ(second, 0.0);
    EXPECT_EQ(value, 20.0);
    bar->SetValue(5.0, 60.0);
    ASSERT_TRUE(bar->GetValue(second, value));
    EXPECT_EQ(second, 5.0);
    EXPECT_EQ(value, 60.0);
    // The solid second value in front, the lighter main value behind it.
    const wxImage& image = *bar->GetImage();
    const int y = 9;
    EXPECT_TRUE(filledAt(image, 4));
    EXPECT_GT(image.GetGreen(80, y), image.GetGreen(4, y)) << "the main value is lighter";
    EXPECT_GT(image.GetRed(80, y), image.GetGreen(80, y));
    EXPECT_FALSE(filledAt(image, 160));

    auto* grow =
        new bcProgressBar(f.panel, 3, wxPoint(0, 60), wxDefaultSize, bcPB_TWO_VALUES | bcPB_GROW_ONLY);
    grow->SetValue(5.0, 50.0);
    grow->SetValue(4.0, 49.0);
    ASSERT_TRUE(grow->GetValue(second, value));
    EXPECT_EQ(second, 5.0) << "no fraction rule here: every decrease is ignored";
    EXPECT_EQ(value, 50.0);
}

TEST_F(ProgressBarWidget, FillFollowsTheValueAndEmptyRangesDrawNone)
{
    struct Case
    {
        double min, max, value;
        std::vector<bool>
            filled; // at x = 10, 45, 55, 90 of a 100 pixel bar; an inverted range counts from the minimum
    };
    // The filled share is (value - min) / (max - min). The inverted range gives (25 - 100) / (0 -
    // 100) = 0.75, so pixel 55 is filled and 90 is not. A value below the minimum gives a negative
    // share, and equal ends allow no division; both draw no fill.
    const std::vector<Case> cases = {
        {0, 100, 50, {true, true, false, false}},    {0, 100, 0, {false, false, false, false}},
        {0, 100, 150, {true, true, true, true}},     {20, 20, 50, {false, false, false, false}},
        {20, 100, 10, {false, false, false, false}}, {100, 0, 25, {true, true, true, false}},
    };
    for (const Case& c : cases)
    {
        auto* bar = new bcProgressBar(f.panel, 1, wxPoint(0, 0), wxDefaultSize, 0);
        bar->SetMinValue(c.min);
        bar->SetMaxValue(c.max);
        bar->SetValue(c.value);
        // Forces a drawing even when the value equals the one the bar already has, a change that
        // SetValue would ignore.
        bar->Refresh(true);
        ASSERT_NE(bar->GetImage(), nullptr);
        std::vector<bool> got;
        for (int x : {10, 45, 55, 90})
            got.push_back(filledAt(*bar->GetImage(), x));
        EXPECT_EQ(got, c.filled) << c.min << ".." << c.max << " value " << c.value;
        bar->Reset();
        // Reset goes back to the minimum and not to zero, which the ranges starting at 20 and 100
        // tell apart.
        EXPECT_EQ(bar->GetValue(), c.min);
        delete bar;
    }
}

TEST_F(ProgressBarWidget, BusyStripesMoveOnTheTimer)
{
    auto* still = new bcProgressBar(f.panel, 1, wxPoint(0, 0), wxDefaultSize, bcPB_VALUE_TEXT);
    // A bar without moving stripes ignores both calls: the interval stays at 30 and nothing starts
    // to play.
    still->SetAnimInterval(100);
    EXPECT_EQ(still->GetPropLong(BCPB_INTERVAL, 0), 30);
    still->StartAnim();
    EXPECT_FALSE(still->IsPlay());

    auto* busy = new bcProgressBar(f.panel, 2, wxPoint(0, 30), wxDefaultSize, 0x41);
    wxTimer probe;
    // OnTimer is called by hand with a made-up event, so the number of ticks does not depend on
    // the clock.
    wxTimerEvent tick(probe);
    busy->OnTimer(tick);
    EXPECT_DOUBLE_EQ(busy->GetAnimOffset(), 18.0 / 13);
    int ticks = 1;
    double highest = busy->GetAnimOffset();
    // The offset grows by 18 / 13 and returns to 0 when it reaches 36, which takes 26 steps.
    // Rounding in the sum may cost one more, so the count is checked as at least 26; the limit of
    // 40 ends the loop if the offset never wraps.
    while (busy->GetAnimOffset() != 0 && ticks < 40)
    {
        busy->OnTimer(tick);
        highest = std::max(highest, busy->GetAnimOffset());
        ++ticks;
    }
    EXPECT_EQ(busy->GetAnimOffset(), 0.0);
    EXPECT_LT(highest, 36.0);
    EXPECT_GE(ticks, 26);

    busy->SetStepPx(4);
    busy->SetAnimInterval(5);
    EXPECT_TRUE(busy->IsPlay());
    // Here the real timer does the work. At 4 pixels a tick, 8 cannot be reached from 0 by a
    // single tick, so the timer has to repeat.
    EXPECT_TRUE(runEventLoopUntil([&] { return busy->GetAnimOffset() >= 8; }, 20000));
    busy->StopAnim();
    EXPECT_FALSE(busy->IsPlay());
}

TEST_F(ProgressBarWidget, TextBarMatchesItsReference)
{
    auto* bar =
        new bcProgressBar(f.panel, 1, wxPoint(0, 0), wxSize(160, 20), bcPB_VALUE_TEXT | bcPB_PREFIX_TEXT);
    // Set without drawing; the SetValue that follows draws the prefix and the number together.
    bar->SetProperty(BCPB_PREFIX, "Load ", false);
    bar->SetValue(42.5);
    ASSERT_NE(bar->GetImage(), nullptr);
    EXPECT_TRUE(golden::MatchesGolden(*bar->GetImage(), "progress_text", {8, 40}));

    // A text font that does not load keeps the previous image.
    const wxImage* before = bar->GetImage();
    bar->SetProperty(2009, "missing-font.ttf", false);
    // The step from 42.5 to 60 is large enough to be taken, so the unchanged pointer comes from
    // the failed font and not from an ignored value.
    bar->SetValue(60);
    EXPECT_EQ(bar->GetImage(), before);
}

} // namespace
