// The demo mode as the user opens it from the description's menu ("ledDisplayDemo") through the dialog
// manager with the program's own creator, over the real device controller on a pseudo-terminal to the
// simulated ECU: ticks and clicks on the picture reach the ECU's page RAM, Burn its flash.
#include "display/LEDDisplay.h"
#include "display/ZeltaDemoModeLedDisplay.h"
#include "display/ZeltaDemoModeSettings.h"
#include "tests/display/DisplayLinkRig.h"
#include "widgets/table/StaticViewersController.h"

#include <wx/checkbox.h>

namespace {

/// "display_mask" at offset 0, "segment0".."segment10" at 1..11.
constexpr int kDemoMask = 0;
int segmentOffset(int n)
{
    return 1 + n;
}

class ZeltaDemoOverTheLink : public DisplayLinkRig
{
protected:
    /// Display mask and segment symbols as given; connects, and opens the demo from the menu.
    void open(int mask, const std::vector<int>& segments)
    {
        setting("display_mask", kDemoMask, mask);
        for (int n = 0; n <= 10; ++n)
            setting(wxString::Format("segment%d", n), segmentOffset(n),
                    n < static_cast<int>(segments.size()) ? segments[static_cast<size_t>(n)] : 0);
        frame = connectAndChoose("ledDisplayDemo");
        ASSERT_NE(frame, nullptr);
        panel = findPanel<ZeltaDemoModeSettings>(frame);
        ASSERT_NE(panel, nullptr);
        picture = panel->picture();
        ASSERT_TRUE(runEventLoopUntil([&] { return picture->region(0, 0) != nullptr; }, 20000))
            << "the picture was painted on the screen";
    }
    /// A left press at the middle of a digit's segment outline as last painted, as the window gets it.
    void clickSegment(int digit, int segment)
    {
        const wxPoint* points = picture->region(digit, segment);
        ASSERT_NE(points, nullptr);
        double x = 0, y = 0;
        const int n = LEDDisplay::REGION_POINTS[segment];
        for (int k = 0; k < n; ++k)
        {
            x += points[k].x;
            y += points[k].y;
        }
        press(wxPoint(static_cast<int>(x / n), static_cast<int>(y / n)));
    }
    void clickLed(int led)
    {
        const wxRealRect& r = picture->led(led)->m_rect;
        press(wxPoint(static_cast<int>(r.x + r.width / 2), static_cast<int>(r.y + r.height / 2)));
    }
    void press(const wxPoint& at)
    {
        wxMouseEvent down(wxEVT_LEFT_DOWN);
        down.SetPosition(at);
        down.SetEventObject(picture);
        picture->GetEventHandler()->ProcessEvent(down);
    }
    /// The picture shows the configuration's answer to the last change (the panel's refresh ran).
    bool pictureShows(int digit, int mask)
    {
        return runEventLoopUntil([&] { return picture->segments(digit) == mask; }, 20000);
    }

    ZeltaDemoModeSettings* panel = nullptr;
    ZeltaDemoModeLedDisplay* picture = nullptr;
};

} // namespace

TEST_F(ZeltaDemoOverTheLink, TickingABoxAndClickingSegmentsReachPageRamAndBurnReachesFlash)
{
    open(255, {});
    EXPECT_EQ(frame->GetTitle(), "Zelta Display Demo Settings");
    for (int digit = 0; digit < 7; ++digit)
    {
        EXPECT_FALSE(panel->forceBox(digit)->GetValue());
        EXPECT_EQ(picture->segments(digit), -1) << "demo mode off: every digit hidden";
    }
    EXPECT_EQ(picture->ledValue(0), -1);

    // Top 0 ticked: digit 0 and the small LEDs become forced.
    wxCheckBox* top0 = panel->forceBox(0);
    top0->SetValue(true);
    wxCommandEvent tick(wxEVT_CHECKBOX, top0->GetId());
    tick.SetEventObject(top0);
    tick.SetInt(1);
    top0->GetEventHandler()->ProcessEvent(tick);
    ASSERT_TRUE(ramBecomes(kDemoMask, 126));
    ASSERT_TRUE(pictureShows(0, 0));
    ASSERT_TRUE(runEventLoopUntil([&] { return picture->ledValue(4) == 0; }, 20000));
    // The picture repaints on the screen with digit 0 shown: its hit areas are there.
    ASSERT_TRUE(runEventLoopUntil([&] { return picture->region(0, 0)[1].x > 0; }, 20000));

    clickSegment(0, 0);
    ASSERT_TRUE(ramBecomes(segmentOffset(0), 4));
    ASSERT_TRUE(pictureShows(0, 1));
    clickSegment(0, 0);
    ASSERT_TRUE(ramBecomes(segmentOffset(0), 0));
    ASSERT_TRUE(pictureShows(0, 0));

    // LED 4 (segment9 green bit 1, red bit 0) steps green, red, both, off. A click carries the state the
    // picture last painted, so the first waits until the LED is painted forced and off (on a loaded machine
    // the value comes well before the paint that shows it).
    ASSERT_TRUE(runEventLoopUntil([&] { return picture->led(4) && picture->led(4)->m_state == 0; }, 20000));
    const int steps[4] = {2, 1, 3, 0};
    const int states[4] = {1, 2, 3, 0};
    for (int i = 0; i < 4; ++i)
    {
        const int painted = picture->led(4)->m_state;
        clickLed(4);
        ASSERT_TRUE(ramBecomes(segmentOffset(9), steps[i]))
            << "click " << i << " on the LED painted in state " << painted << ": RAM holds "
            << ram(segmentOffset(9)) << ", " << ecu.writesApplied() << " writes reached it";
        // The click carries the state the picture last painted: the next click waits for that paint.
        ASSERT_TRUE(runEventLoopUntil(
            [&] { return picture->led(4) && picture->led(4)->m_state == states[i]; }, 20000))
            << i;
    }

    const int burnsBefore = ecu.burns();
    panel->controller()->burnData();
    ASSERT_TRUE(runEventLoopUntil([&] { return ecu.burns() > burnsBefore; }, 20000));
    ASSERT_TRUE(runEventLoopUntil([&] { return ecu.pageFlash(0)[kDemoMask] == 126; }, 20000));
}

TEST_F(ZeltaDemoOverTheLink, AnOddDigitsSegmentsAndTheResetButton)
{
    // All digits forced, LEDs not (128); segment9 holds 0x30 beyond its LED bits.
    open(128, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0x33, 0});
    EXPECT_TRUE(panel->forceBox(1)->GetValue());
    EXPECT_EQ(picture->ledValue(3), -1) << "LEDs not forced";
    clickSegment(1, 0);
    ASSERT_TRUE(ramBecomes(segmentOffset(1), 2));
    ASSERT_TRUE(pictureShows(1, 1));
    ASSERT_TRUE(runEventLoopUntil([&] { return picture->region(1, 7)[1].x > 0; }, 20000));
    clickSegment(1, 7);
    ASSERT_TRUE(ramBecomes(segmentOffset(1), 130));
    // An LED clicked while not forced: its two bits cleared, the others kept.
    clickLed(4);
    ASSERT_TRUE(ramBecomes(segmentOffset(9), 0x30));

    wxCommandEvent reset(wxEVT_BUTTON, idDisableDemoMode);
    reset.SetEventObject(panel->resetButton());
    panel->resetButton()->GetEventHandler()->ProcessEvent(reset);
    ASSERT_TRUE(ramBecomes(kDemoMask, 255));
    for (int n = 0; n < 7; ++n)
        ASSERT_TRUE(ramBecomes(segmentOffset(n), 255)) << n;
    EXPECT_EQ(ram(segmentOffset(9)), 0x30) << "the LED symbols keep their bits";
    ASSERT_TRUE(pictureShows(3, -1));
}
