// The preview of the Zelta display and its status strip: readout texts, repaint decisions, the slot
// button's notification, and what the strip and the discs paint.
#include "common/Observable.h"
#include "display/AIMFlagsPanel.h"
#include "display/AIMValuesPanel.h"
#include "tests/display/CanvasProbe.h"
#include "tests/support/EventLoop.h"

#include <gtest/gtest.h>
#include <wx/frame.h>

#include <vector>

namespace {

// Keeps the string messages in the order they arrive, so a test can compare the whole sequence at
// once. The using-declaration keeps the base's other notify overloads visible, which the override
// below would otherwise hide.
class Recorder : public ObserverBase
{
public:
    using ObserverBase::notify;
    void notify(const wxString& message) override { messages.push_back(message); }
    std::vector<wxString> messages;
};

// Gives each test a frame of its own. The tests create their panels with new and never delete
// them: as children of the frame they go when it is destroyed. The frame stays hidden unless a
// test shows it.
class AIMPanels : public ::testing::Test
{
protected:
    AIMPanels() : frame(new wxFrame(nullptr, wxID_ANY, "preview", wxPoint(0, 0), wxSize(600, 600))) {}
    ~AIMPanels() override { frame->Destroy(); }
    wxFrame* frame;
};

/// How many pixels of the rectangle are close to the colour, painted with alpha 224 over the black face.
int countNear(const wxAgg2& canvas, const wxRect& area, const wxColour& opaque)
{
    // Each channel is scaled by 224/255 and truncated, the black face adding nothing: the red
    // (226, 73, 61) is looked for as (198, 64, 53).
    auto over = [](int channel) { return static_cast<unsigned char>(channel * 224 / 255); };
    const wxColour colour(over(opaque.Red()), over(opaque.Green()), over(opaque.Blue()));
    int count = 0;
    for (int y = area.y; y < area.GetBottom(); ++y)
        for (int x = area.x; x < area.GetRight(); ++x)
            if (near(probe(canvas, x, y), colour, 30))
                ++count;
    return count;
}

} // namespace

TEST(AIMValuesFormat, ReadoutsByFormat)
{
    // Digits are truncated, not rounded, and the sign takes up room: 1234 gives "123" at the top,
    // 12345 gives "1234" at the bottom, and -5 gives "-05". 1.15 gives "1.14" because the nearest
    // double lies just below 1.15.
    const struct
    {
        double value;
        const char* format;
        bool top;
        const char* text;
    } cases[] = {
        {12.05, "XX.XX", false, "12.05"},
        {123.4, "XXX.X", false, "123.4"},
        {1234, "No Dot", true, "123"},
        {12345, "No Dot", false, "1234"},
        {1.15, "X.XX", true, "1.14"},
        {7, "No Dot", true, "007"},
        {5.5, "XX.X", true, "05.5"},
        {1.2345, "X.XXX", false, "1.234"},
        {999, "No Dot", true, "999"},
        // One sign in front, never one per part; a value beyond an int is held, not undefined.
        {-1.5, "X.XX", true, "-1.5"},
        {-1.5, "XX.XX", false, "-1.50"},
        {-0.25, "X.XXX", false, "-0.25"},
        {-5, "No Dot", true, "-05"},
        {1e20, "No Dot", false, "2147"},
        {-1e20, "No Dot", true, "-21"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AIMValuesPanel::formatReadout(c.value, c.format, c.top, "old"), c.text)
            << c.value << " " << c.format;
    // A format that does not belong to the disc's half leaves the previous text standing, cut to
    // the room there: four characters at the top, five at the bottom, a dot included.
    EXPECT_EQ(AIMValuesPanel::formatReadout(1, "XXX.X", true, "previous"), "prev") << "not a top format";
    EXPECT_EQ(AIMValuesPanel::formatReadout(1, "XX.X", false, "previous"), "previ") << "not a bottom format";
}

TEST_F(AIMPanels, RedrawFormatsBothDiscsAndRepaintsOnlyOnChange)
{
    auto* panel = new AIMValuesPanel(frame, -1);
    EXPECT_TRUE(panel->digitText(AIMValuesPanel::SEL_TOP).empty()) << "no digits before the first redraw";
    // The digit texts are made by redraw, not by the constructor or the setters, so every check of
    // a text below comes after a redraw.
    EXPECT_TRUE(panel->redraw());
    EXPECT_EQ(panel->digitText(AIMValuesPanel::SEL_TOP), "999");
    EXPECT_EQ(panel->digitText(AIMValuesPanel::DISP_BOTTOM), "9999");
    wxAgg2 canvas(panel->GetClientSize(), wxColour(200, 200, 200, 255));
    panel->drawOn(canvas);
    EXPECT_FALSE(panel->redraw()) << "nothing changed since the paint";

    // The last argument picks the disc: true reaches the DISP_ readouts, false the SEL_ ones.
    panel->setTopValue("LONGTEXT", true);
    panel->setBottomDisplayFormat("XX.XX", false);
    panel->setBottomValue(12.05, false);
    EXPECT_TRUE(panel->redraw());
    EXPECT_EQ(panel->digitText(AIMValuesPanel::DISP_TOP), "LONGTEXT") << "a text is shown uncut";
    EXPECT_EQ(panel->digitText(AIMValuesPanel::SEL_BOTTOM), "12.05");
    // A number after a text is formatted and padded again, here to three digits.
    panel->setTopValue(42, true);
    panel->redraw();
    EXPECT_EQ(panel->digitText(AIMValuesPanel::DISP_TOP), "042");

    panel->setSelectedValues(1, 2, -1, 3);
    EXPECT_EQ(panel->labelMode(AIMValuesPanel::DISP_TOP), 0) << "-1 keeps the lower disc's label";
    EXPECT_EQ(panel->labelMode(AIMValuesPanel::DISP_BOTTOM), 3);
    // The rightmost character of a bitset string is LED 0. The first mask counts 2 and the second
    // 1, so LED 1, set in both, reads 3.
    panel->setSmallLedState(std::bitset<6>("000011"), std::bitset<6>("000110"), false);
    EXPECT_EQ(panel->ledState(0), 2);
    EXPECT_EQ(panel->ledState(1), 3);
    EXPECT_EQ(panel->ledState(2), 1);
    EXPECT_EQ(panel->ledState(3), 0);
}

TEST_F(AIMPanels, DiscsShowTheDigitsAndTheLeds)
{
    auto* panel = new AIMValuesPanel(frame, -1);
    panel->setSmallLedState(std::bitset<6>("000001"), std::bitset<6>("100000"), false);
    panel->setSlots(2, 5);
    wxAgg2 empty(panel->GetClientSize(), wxColour(200, 200, 200, 255));
    // Painted before any redraw, this canvas has no digits yet. Its zero count of red pixels shows
    // that those counted on the second canvas come from the digits.
    panel->drawOn(empty);
    panel->redraw();
    wxAgg2 canvas(panel->GetClientSize(), wxColour(200, 200, 200, 255));
    panel->drawOn(canvas);

    // The upper disc's top readout (red, around y 113) and bottom readout (green, around y 159).
    const wxRect topArea(40, 60, 145, 60), bottomArea(40, 115, 145, 50);
    EXPECT_EQ(countNear(empty, topArea, wxColour(226, 73, 61)), 0);
    EXPECT_GT(countNear(canvas, topArea, wxColour(226, 73, 61)), 200);
    EXPECT_GT(countNear(canvas, bottomArea, wxColour(173, 252, 56)), 200);
    // The same area as the upper disc's top readout, 225 pixels further down.
    EXPECT_GT(countNear(canvas, wxRect(40, 285, 145, 60), wxColour(226, 73, 61)), 200) << "lower disc";
    EXPECT_TRUE(near(probe(canvas, 111, 205), wxColour(0, 0, 0))) << "the black face";
    EXPECT_TRUE(near(probe(canvas, 111.75, 124.5 - 95), wxColour(130, 130, 130))) << "the grey rim";
    EXPECT_TRUE(near(probe(canvas, 49.5, 312), wxColour(255, 0, 0))) << "LED 0 red";
    EXPECT_TRUE(near(probe(canvas, 171, 312), wxColour(173, 252, 56))) << "LED 5 green";
    EXPECT_EQ(panel->buttonCentre(), wxRealPoint(111.75, 404.5));
}

TEST_F(AIMPanels, TheLowerButtonNotifiesItsObservers)
{
    auto* panel = new AIMValuesPanel(frame, -1);
    Recorder recorder;
    panel->m_observers.Add(&recorder);
    // The event goes straight to the panel's handler, so the click is handled before the call
    // returns and needs neither a real pointer nor a visible window.
    auto click = [&](int x, int y) {
        wxMouseEvent down(wxEVT_LEFT_DOWN);
        down.SetPosition(wxPoint(x, y));
        panel->GetEventHandler()->ProcessEvent(down);
    };
    click(3, 3);
    EXPECT_EQ(recorder.messages.size(), 1u) << "before the first paint the centre is (0, 0)";
    wxAgg2 canvas(panel->GetClientSize(), wxColour(200, 200, 200, 255));
    // Painting sets the button's centre to (111.75, 404.5); the clicks below are measured from
    // there.
    panel->drawOn(canvas);
    click(111, 404);
    click(111, 415); // 10.5 away
    click(121, 404); // 9.25 away
    // Three messages from four clicks: (3, 3) lay about 4.2 from the initial centre, (111, 404)
    // and (121, 404) are within reach of the painted one, and (111, 415) is too far out.
    EXPECT_EQ(recorder.messages, (std::vector<wxString>{"button", "button", "button"}));
    // The recorder lives on the stack and the panel lasts until the fixture destroys the frame, so
    // the pointer must leave the list before this test returns.
    panel->m_observers.RemoveAt(panel->m_observers.Index(&recorder));
}

TEST(AIMFlagsText, AimAndDemoTexts)
{
    EXPECT_EQ(AIMFlagsPanel::aimText(1), "AIM Version ON");
    EXPECT_EQ(AIMFlagsPanel::aimText(2), "AIM Version OFF");
    EXPECT_EQ(AIMFlagsPanel::aimText(0), "AIM Version OFF");
    const struct
    {
        // Bits 0 to 6 stand for the segments, and a cleared bit forces its segment: 124 is 1111100
        // in binary, which gives "0,1". Bit 7 changes nothing, so 255 reads like 127, and 128 like
        // 0.
        int mask;
        const char* text;
        wxColour fill;
    } cases[] = {
        {255, "Demo mode OFF", {0, 0, 0}},
        {127, "Demo mode OFF", {0, 0, 0}},
        {128, "Demo mode ON (all outputs forced)", {255, 201, 14}},
        {0, "Demo mode ON (all outputs forced)", {255, 201, 14}},
        {126, "Demo mode ON (forcing segments: 0)", {255, 201, 14}},
        {63, "Demo mode ON (forcing segments: 6)", {255, 201, 14}},
        {124, "Demo mode ON (forcing segments: 0,1)", {255, 201, 14}},
    };
    for (const auto& c : cases)
    {
        // Filled in through the pointer by the same call that returns the text, so it is compared
        // only afterwards.
        wxColour fill;
        EXPECT_EQ(AIMFlagsPanel::demoText(c.mask, &fill), c.text) << c.mask;
        EXPECT_EQ(fill, c.fill) << c.mask;
    }
}

TEST_F(AIMPanels, StripPaintsItsBoxesInTheFlagColours)
{
    auto* strip = new AIMFlagsPanel(frame);
    // 515 pixels, or wider when the help hint at its end would be cut in the strip's font.
    EXPECT_EQ(strip->GetSize().y, 25);
    EXPECT_GE(strip->GetSize().x, 515);
    // With the initial mask of 255 no segment is forced, which is why the box at x 390 is black on
    // the first canvas.
    EXPECT_EQ(strip->flag(AIMFlagsPanel::FLAG_DISPLAY_MASK), 255);
    wxAgg2 off(515, 25, wxColour(200, 200, 200, 255));
    strip->drawOn(off);
    EXPECT_TRUE(near(probe(off, 7, 7), wxColour(0, 0, 0), 10));
    EXPECT_TRUE(near(probe(off, 390, 7), wxColour(0, 0, 0), 10));

    strip->setFlags(AIMFlagsPanel::FLAG_AIM_TYPE, 1);
    // 126 clears bit 0, so the demo box turns to the amber that demoText gives for a forced
    // segment.
    strip->setFlags(AIMFlagsPanel::FLAG_DISPLAY_MASK, 126);
    strip->setFlags(7, 3);
    EXPECT_EQ(strip->flag(7), 3);
    wxAgg2 on(515, 25, wxColour(200, 200, 200, 255));
    strip->drawOn(on);
    EXPECT_TRUE(near(probe(on, 7, 7), wxColour(0, 160, 0), 10));
    EXPECT_TRUE(near(probe(on, 390, 7), wxColour(255, 201, 14), 10));
    // The canvases above were painted by direct calls; showing the frame and running the event
    // loop lets the strip go through the toolkit's own painting as well.
    frame->Show();
    runEventLoopFor(50);
}
