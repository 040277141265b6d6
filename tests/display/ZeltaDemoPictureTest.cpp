// The demo picture of the Zelta device: what it paints for masks and LED states, and which clicks become
// which events; the wiring between the device's bits and the picture's segments.
#include "display/LEDDisplay.h"
#include "display/ZeltaDemoModeLedDisplay.h"
#include "display/ZeltaDemoModeSettings.h"
#include "tests/display/CanvasProbe.h"
#include "tests/support/EventLoop.h"

#include <gtest/gtest.h>
#include <wx/frame.h>

#include <vector>

namespace {

// A plain copy of one received event, kept so that a test can look at it after the event object is
// gone.
struct Click
{
    int id;
    int index;
    int segment;
    // 999 marks an event whose value was null. It cannot be mistaken for an LED state, as -1 is a
    // real one.
    long value;
};

// Painting comes first in these tests: paint() makes the picture record where its segments and
// LEDs lie, middle() and ledCentre() read those places, and clickAt() tests a point against them.
// A hit is reported by an event that the frame's handler appends to clicks.
class DemoPicture : public ::testing::Test
{
protected:
    DemoPicture() : frame(new wxFrame(nullptr, wxID_ANY, "demo", wxPoint(0, 0), wxSize(420, 400)))
    {
        // The frame is the parent and owns the picture, so destroying the frame in the destructor
        // removes both.
        picture = new ZeltaDemoModeLedDisplay(frame, wxID_ANY, wxPoint(0, 0), wxSize(420, 400), 1, 0);
        // The handler sits on the frame, not on the picture, so the tests also show that the event
        // reaches the parent window.
        frame->Bind(wxEVT_LEDCLICK, [this](LedClickEvent& e) {
            clicks.push_back(
                {e.GetId(), e.m_index, e.m_segment, e.m_value.IsNull() ? 999 : e.m_value.GetLong()});
        });
    }
    ~DemoPicture() override { frame->Destroy(); }
    void paint()
    {
        // The canvas is made anew for each painting in the picture's current client size, so a
        // resize is picked up. It starts as transparent black, which is what a probe finds
        // wherever nothing was painted.
        canvas = std::make_unique<wxAgg2>(picture->GetClientSize(), wxColour(0, 0, 0, 0));
        picture->drawOn(*canvas);
    }
    wxPoint middle(int digit, int segment) const
    {
        // The points are those of the last painting. After a change of size or segments, call
        // paint() before asking for a middle.
        const wxPoint* points = picture->region(digit, segment);
        double x = 0, y = 0;
        for (int k = 0; k < LEDDisplay::REGION_POINTS[segment]; ++k)
        {
            x += points[k].x;
            y += points[k].y;
        }
        const int n = LEDDisplay::REGION_POINTS[segment];
        return wxPoint(static_cast<int>(x / n), static_cast<int>(y / n));
    }
    wxPoint ledCentre(int led) const
    {
        const wxRealRect& r = picture->led(led)->m_rect;
        return wxPoint(static_cast<int>(r.x + r.width / 2), static_cast<int>(r.y + r.height / 2));
    }
    void clickAndWait(const wxPoint& at)
    {
        // The event arrives through the event loop, later than clickAt() returns, so the count is
        // taken before the click. A miss sends nothing and returns at once, without waiting. A
        // failed ASSERT leaves only this function, so callers check the size of clicks before they
        // index it.
        const size_t before = clicks.size();
        if (picture->clickAt(at))
        {
            ASSERT_TRUE(runEventLoopUntil([&] { return clicks.size() > before; }, 5000));
        }
    }

    wxFrame* frame;
    ZeltaDemoModeLedDisplay* picture;
    std::unique_ptr<wxAgg2> canvas;
    std::vector<Click> clicks;
};

} // namespace

TEST(DemoWiring, DeviceBitsAndPictureSegments)
{
    // Device bit b lights these picture segments (a..g = 0..6, the point 7).
    const int even[8] = {6, 5, 0, 1, 7, 2, 3, 4};
    // The second argument of the mappers chooses the table, true for the even one. The same device
    // bit means different segments in the two: bit 0 lights segment 6 in the even wiring and
    // segment 1 in the odd one.
    const int odd[8] = {1, 0, 5, 6, 4, 3, 2, 7};
    for (int b = 0; b < 8; ++b)
    {
        EXPECT_EQ(ZeltaDemoModeSettings::segmentMapper(1 << b, true), 1 << even[b]) << b;
        EXPECT_EQ(ZeltaDemoModeSettings::segmentMapper(1 << b, false), 1 << odd[b]) << b;
    }
    // The reverse mapper takes a segment number and returns a device mask, not a bit number. Even
    // bit 2 lights segment 0, so segment 0 gives 1 << 2 = 4.
    const int reverseEven[8] = {4, 8, 32, 64, 128, 2, 1, 16};
    const int reverseOdd[8] = {2, 1, 64, 32, 16, 4, 8, 128};
    for (int j = 0; j < 8; ++j)
    {
        EXPECT_EQ(ZeltaDemoModeSettings::reverseSegmentMapper(j, true), reverseEven[j]) << j;
        EXPECT_EQ(ZeltaDemoModeSettings::reverseSegmentMapper(j, false), reverseOdd[j]) << j;
        // Going from segment to device and back must give the same segment, otherwise a click
        // would light a different one from the one under the mouse.
        EXPECT_EQ(ZeltaDemoModeSettings::segmentMapper(reverseEven[j], true), 1 << j);
        EXPECT_EQ(ZeltaDemoModeSettings::segmentMapper(reverseOdd[j], false), 1 << j);
    }
    EXPECT_EQ(ZeltaDemoModeSettings::segmentMapper(0x1FF, true), 0xFF) << "bits above 7 are ignored";
}

TEST_F(DemoPicture, NothingIsHitBeforeTheFirstPaintAndAllStartsUnlit)
{
    // This has to stand before paint(), since the hit areas do not exist until the picture has
    // been painted.
    EXPECT_FALSE(picture->clickAt(wxPoint(150, 140)));
    paint();
    EXPECT_TRUE(near(probe(*canvas, middle(0, 0).x, middle(0, 0).y), wxColour(20, 20, 20)));
    EXPECT_TRUE(near(probe(*canvas, middle(3, 6).x, middle(3, 6).y), wxColour(35, 35, 35)));
    EXPECT_TRUE(near(probe(*canvas, ledCentre(1).x, ledCentre(1).y), wxColour(20, 20, 20)));
    // The geometry at 400 pixels: top digits from y 100, bottom ones from y 205, LEDs 0 and 5 at 125.
    EXPECT_NEAR(picture->led(0)->m_rect.y, 125, 1e-9);
    // LED 1 sits 52/3 above the top row, at 100 - 17.33 = 82.67. The top row itself starts at 100
    // and is 80 high, hence the 180 below.
    EXPECT_NEAR(picture->led(1)->m_rect.y, 100 - 52.0 / 3, 1e-9);
    EXPECT_EQ(picture->region(0, 3)[3].y, 180) << "bottom of the top row";
}

TEST_F(DemoPicture, LitSegmentsHiddenDigitsAndLedsAsSet)
{
    // Only the low byte counts: 0x101 is read as 0x01, so segment 0 is lit and segment 3 stays
    // dark.
    picture->setSegments(0, 0x01 | 0x100);
    picture->setSegments(1, -1);
    // Digits run from 0 to 6, so 7 is one past the last. The LED numbers -1 and 6 below lie just
    // outside 0 to 5 in the same way, and LEDs 0 and 5 must still read 0 afterwards.
    picture->setSegments(7, 5);
    picture->setLedValue(2, 2);
    picture->setLedValue(-1, 3);
    picture->setLedValue(6, 3);
    paint();
    EXPECT_TRUE(near(probe(*canvas, middle(0, 0).x, middle(0, 0).y), wxColour(226, 73, 61)))
        << "low byte only";
    EXPECT_TRUE(near(probe(*canvas, middle(0, 3).x, middle(0, 3).y), wxColour(20, 20, 20)));
    EXPECT_TRUE(near(probe(*canvas, middle(1, 0).x, middle(1, 0).y), wxColour(0, 0, 0))) << "hidden on black";
    EXPECT_TRUE(near(probe(*canvas, ledCentre(2).x, ledCentre(2).y), wxColour(255, 0, 0)));
    EXPECT_EQ(picture->ledValue(0), 0);
    EXPECT_EQ(picture->ledValue(5), 0);
}

TEST_F(DemoPicture, ClicksBecomeSegmentAndLedEvents)
{
    picture->setSegments(1, -1);
    picture->setLedValue(4, -1);
    paint();
    // Each click waits for its event, so clicks holds them in the order they were made. Seven
    // clicks are tried and two miss, which leaves the five entries checked by index below.
    clickAndWait(middle(0, 0));
    clickAndWait(middle(2, 7));
    clickAndWait(middle(6, 6));
    EXPECT_FALSE(picture->clickAt(middle(1, 6))) << "a hidden digit takes no clicks";
    // LED 4 is set to -1 and still takes clicks, unlike a digit set to -1. The event carries that
    // -1 as its value.
    clickAndWait(ledCentre(4));
    clickAndWait(ledCentre(0));
    EXPECT_FALSE(picture->clickAt(wxPoint(2, 2)));
    ASSERT_EQ(clicks.size(), 5u);
    EXPECT_EQ(clicks[0].id, idLEDClick);
    EXPECT_EQ(clicks[0].index, 0);
    EXPECT_EQ(clicks[0].segment, 0);
    EXPECT_EQ(clicks[1].index, 2);
    EXPECT_EQ(clicks[1].segment, 7);
    EXPECT_EQ(clicks[2].index, 6);
    EXPECT_EQ(clicks[2].segment, 6);
    EXPECT_EQ(clicks[3].id, idSmallLedClick);
    EXPECT_EQ(clicks[3].index, 4);
    EXPECT_EQ(clicks[3].value, -1);
    EXPECT_EQ(clicks[4].index, 0);
    EXPECT_EQ(clicks[4].value, 0);

    // wxWidgets copies a queued event through Clone(), so a field that the copy loses would never
    // reach a handler. The cast checks that the copy has the full derived type.
    LedClickEvent original(idSmallLedClick);
    original.m_index = 3;
    original.m_value = 2L;
    std::unique_ptr<wxEvent> copy(original.Clone());
    auto* clone = dynamic_cast<LedClickEvent*>(copy.get());
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->GetEventType(), wxEVT_LEDCLICK);
    EXPECT_EQ(clone->m_index, 3);
    EXPECT_EQ(clone->m_value.GetLong(), 2);
}

TEST_F(DemoPicture, AWindowTooSmallLeavesAnLedAtTheCorner)
{
    picture->SetSize(wxSize(150, 150));
    // Hidden digits take no clicks, so the click near the corner can only be answered by an LED.
    for (int digit = 0; digit < 7; ++digit)
        picture->setSegments(digit, -1);
    picture->setLedValue(0, 1);
    paint();
    // x of LED 0 is 75 - 109 < 0: not painted, its hit area the corner square reporting state 0.
    EXPECT_NEAR(picture->led(0)->m_rect.x, 0, 1e-9);
    // The LED was set to 1, but a click reports the state last painted, and this one was never
    // painted, so the value is 0.
    clickAndWait(wxPoint(1, 1));
    ASSERT_FALSE(clicks.empty());
    EXPECT_EQ(clicks.back().id, idSmallLedClick);
    EXPECT_EQ(clicks.back().value, 0);
}
