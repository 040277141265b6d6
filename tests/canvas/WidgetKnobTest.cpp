// The knob: its value model and steps (tables), the angle of a point, drags and keys routed through a
// real host panel with the knob events they post, the faces and pointers it draws, the tooltip, the cases
// without a size or a usable maximum, and a reference image of a knob with numbers.
#include "tests/canvas/CanvasTestSupport.h"

#include "canvas/bcEvents.h"
#include "canvas/bcKnobControl.h"
#include "canvas/bcToolTip.h"
#include "common/DirHelper.h"
#include "tests/drawing/GoldenImage.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace canvastest;

namespace {

// The knob's value tip is a tooltip widget on its host.
wxString tipText(bcKnobControl* knob)
{
    // A knob without a tip gives an empty string, so a comparison with an expected text fails in a
    // readable way and no null pointer is followed.
    return knob->GetBcToolTip() ? knob->GetBcToolTip()->GetLabel(0) : wxString();
}

// Tests act on the knob only through the panel: send() and key() build an event, feed() hands it
// to the panel, and the handler bound in make() records what comes back. Setters are called on the
// knob directly, which is how a test can tell a user's action from a change made by the program.
class KnobWidget : public ::testing::Test
{
protected:
    void SetUp() override
    {
        BitmapCanvasSystemSettings::Init(-1);
        DirHelper::SetPath(DH_FONTS, fonts.path());
    }
    // The default size and position matter: at() and the centre pixel (50, 50) used by the tests
    // hold only for a 100 x 100 knob whose corner lies at the panel's origin. A knob made with
    // other values needs its own coordinates.
    bcKnobControl* make(int style = 0x44, const wxSize& size = wxSize(100, 100),
                        const wxPoint& pos = wxPoint(0, 0))
    {
        auto* knob = new bcKnobControl(f.panel, 12, pos, size, style);
        // Both vectors grow in the same handler, so values[i] and ids[i] describe the same event.
        // Every knob made here shares them; a test that goes through several phases clears values
        // in between.
        knob->Bind(wxEVT_BCKNOB, [this](bcKnobEvent& e) {
            values.push_back(e.GetValue());
            ids.push_back(e.GetId());
        });
        return knob;
    }
    // Pumping after the dispatch lets knob events that were posted, not handled in place, reach
    // the vectors before the test looks at them.
    void feed(wxEvent& event)
    {
        f.panel->ProcessWindowEvent(event);
        f.pump();
    }
    void key(int code)
    {
        wxKeyEvent e(wxEVT_KEY_DOWN);
        e.m_keyCode = code;
        feed(e);
    }
    // A point of the 100 x 100 knob at the angle (degrees) and the distance from its centre.
    static wxPoint at(double degrees, double distance = 30)
    {
        // Angles run counter-clockwise from the right, while pixel rows grow downwards, hence the
        // minus for y. at(90) is (50, 20) and at(135) is (29, 29). Multiples of 45 degrees stay
        // exact after rounding, because both offsets round alike or one is zero; other angles
        // shift slightly.
        const double a = degrees * M_PI / 180;
        return wxPoint(int(std::lround(50 + distance * std::cos(a))),
                       int(std::lround(50 - distance * std::sin(a))));
    }
    // The button state is separate from the event type: a motion that stands for a drag must pass
    // true, otherwise it reads as a move with no button held.
    void send(wxEventType type, const wxPoint& p, bool leftDown = false)
    {
        wxMouseEvent e = mouse(type, p.x, p.y);
        e.m_leftDown = leftDown;
        feed(e);
    }

    // Members are destroyed in reverse order, so the host goes before the fonts folder and the
    // path scope. Keep f below them, as widgets may still need the folder while the host lives.
    DirHelper::Scope scope;
    TempDir fonts;
    HostFixture f;
    std::vector<double> values;
    std::vector<int> ids;
};

TEST_F(KnobWidget, RangeAndStepSetters)
{
    bcKnobControl* knob = make();
    EXPECT_EQ(knob->GetValue(), 0);
    EXPECT_EQ(knob->GetSweep(), 270);
    // The value grows clockwise, so its angle falls: 225 - 50 * 270 / 100 = 90. The far end is
    // reported as -45 and is not wrapped to 315.
    EXPECT_EQ(knob->ValueAngle(0), 225);
    EXPECT_EQ(knob->ValueAngle(50), 90);
    EXPECT_EQ(knob->ValueAngle(100), -45);
    knob->SetValue(500);
    EXPECT_EQ(knob->GetValue(), 100);

    knob->SetValue(40);
    // A minimum above the maximum pushes the maximum to one above itself: 150 gives the range 150
    // to 151, and the value of 40 is lifted to 150.
    knob->SetMin(150);
    EXPECT_EQ(std::vector<double>({knob->GetMin(), knob->GetValue(), knob->GetMax()}),
              std::vector<double>({150, 150, 151}));
    bcKnobControl* other = make(0x44, wxSize(100, 100), wxPoint(150, 0));
    other->SetValue(40);
    other->SetMax(-5);
    EXPECT_EQ(std::vector<double>({other->GetMin(), other->GetValue(), other->GetMax()}),
              std::vector<double>({0, -5, 1}));

    // The current steps are read first because the check is that zero and negative steps are
    // ignored, whatever the defaults are.
    const double minor = other->GetMinorStep(), keyStep = other->GetKeyStep(), major = other->GetMajorStep();
    other->SetMinorStep(0);
    other->SetKeyStep(-1);
    other->SetMajorStep(-3);
    EXPECT_EQ(other->GetMinorStep(), minor);
    EXPECT_EQ(other->GetKeyStep(), keyStep);
    EXPECT_EQ(other->GetMajorStep(), major);
    // Without this pump an event could still be waiting in the queue, and the empty vector would
    // prove nothing.
    f.pump();
    EXPECT_TRUE(values.empty()) << "setters post nothing";
}

TEST_F(KnobWidget, StepNormalisation)
{
    struct Case
    {
        double max, major, minor;
        double wantMajor, wantMinor;
    };
    // Major steps must divide the range evenly, and minor steps the major one. With 100 and 30,
    // three parts fit, so the major step becomes 33.33; a minor step of 10 fits three times into
    // that and becomes 11.11, which is 100 / 9. A major step beyond the range is cut to the range,
    // and a minor step beyond the major is cut to the major (25 to 20).
    for (const Case& c :
         {Case{100, 20, 10, 20, 10}, Case{100, 30, 10, 100.0 / 3, 100.0 / 9}, Case{100, 150, 10, 100, 10},
          Case{100, 20, 25, 20, 20}, Case{10, 1000, 1000, 10, 10}})
    {
        bcKnobControl* knob = make();
        knob->SetMax(c.max);
        knob->SetMajorStep(c.major);
        knob->SetMinorStep(c.minor);
        knob->NormalizeSteps();
        EXPECT_NEAR(knob->GetMajorStep(), c.wantMajor, 1e-9) << c.major;
        EXPECT_NEAR(knob->GetMinorStep(), c.wantMinor, 1e-9) << c.major;
        // The second pass guards against drift. A third of 100 has no exact binary form, so a
        // careless division could come out just below 3, be truncated to 2 parts and jump to a
        // step of 50.
        knob->NormalizeSteps();
        EXPECT_NEAR(knob->GetMajorStep(), c.wantMajor, 1e-9) << "stable at every drawing";
        delete knob;
    }
}

TEST_F(KnobWidget, InterlockedStepsSnapToTheMinorGrid)
{
    struct Case
    {
        double min, max, value;
        bool inc;
        double step, want;
    };
    // With interlocking the result lies on a multiple of the minor step, 10 here. From 14, Inc(2)
    // and Inc(1) both reach 20 and Dec(2) reaches 10. From 95, Inc(10) would pass the end and
    // stops at 100.
    for (const Case& c :
         {Case{0, 100, 14, true, 2, 20}, Case{0, 100, 14, false, 2, 10}, Case{0, 100, 14, true, 1, 20},
          Case{-50, 50, 0, true, 10, 10}, Case{0, 100, 95, true, 10, 100}})
    {
        bcKnobControl* knob = make();
        // Each minimum here is below the maximum a new knob has, so setting it first does not push
        // the maximum. The value comes after both, since it is clamped to the range in force at
        // that moment.
        knob->SetMin(c.min);
        knob->SetMax(c.max);
        knob->SetValue(c.value);
        // Every drawing rewrites the steps from the range they meet, so they are set after the range.
        knob->SetMajorStep(20);
        knob->SetMinorStep(10);
        knob->SetInterlocking(true);
        c.inc ? knob->Inc(c.step) : knob->Dec(c.step);
        EXPECT_DOUBLE_EQ(knob->GetValue(), c.want) << c.value << (c.inc ? " + " : " - ") << c.step;
        delete knob;
    }
}

TEST_F(KnobWidget, AngleOfAPoint)
{
    bcKnobControl* knob = make();
    struct Case
    {
        wxPoint p;
        double angle;
    };
    // Zero has two meanings: straight right, and no angle at all. The centre gives it, and so does
    // a point too far out: (95, 95) is 63.6 pixels away and yields 0, while (80, 80), at 42.4
    // pixels, yields 315.
    for (const Case& c : {Case{wxPoint(50, 50), 0}, Case{wxPoint(90, 50), 0}, Case{wxPoint(50, 10), 90},
                          Case{wxPoint(10, 50), 180}, Case{wxPoint(50, 90), 270}, Case{wxPoint(80, 20), 45},
                          Case{wxPoint(20, 80), 225}, Case{wxPoint(80, 80), 315}, Case{wxPoint(150, 50), 0},
                          Case{wxPoint(95, 95), 0}})
        EXPECT_NEAR(knob->SliderToClient(c.p), c.angle, 1e-9) << c.p.x << "," << c.p.y;
}

TEST_F(KnobWidget, DraggingAroundTheCentre)
{
    bcKnobControl* knob = make();
    // The press only fixes the starting angle. Taken as an absolute position, 135 degrees would
    // mean a value of 33.3, yet the knob stays at 0 and later motion is measured from here.
    send(wxEVT_LEFT_DOWN, at(135));
    EXPECT_TRUE(knob->IsDragging());
    EXPECT_TRUE(knob->IsFocused());
    send(wxEVT_MOTION, at(90), true);
    EXPECT_NEAR(knob->GetValue(), 45 * 100 / 270.0, 1e-9) << "clockwise through 45 degrees";
    send(wxEVT_LEFT_UP, at(90));
    EXPECT_FALSE(knob->IsDragging());
    // Two events, one from the press and one from the motion: the release ends the drag and posts
    // nothing.
    ASSERT_EQ(values.size(), 2u);
    EXPECT_EQ(values[0], 0) << "the press posts the unchanged value";
    EXPECT_NEAR(values[1], 16.6667, 1e-3);
    EXPECT_EQ(ids, (std::vector<int>{12, 12}));

    // Across the 0/360 line, clockwise from 10 to 350 degrees: 20 degrees.
    values.clear();
    const double before = knob->GetValue();
    send(wxEVT_LEFT_DOWN, at(10));
    send(wxEVT_MOTION, at(350), true);
    // The expected turn is computed from the rounded pixels, which lie at about 9.46 and 350.54
    // degrees, so it is 18.9 and not 20. Without the added 360 the difference would be -341 and
    // the knob would swing the wrong way.
    const double turned = knob->SliderToClient(at(10)) + 360 - knob->SliderToClient(at(350));
    EXPECT_NEAR(turned, 20, 2) << "whole pixels bend the angles a little";
    EXPECT_NEAR(knob->GetValue() - before, turned * 100 / 270.0, 1e-9);
    send(wxEVT_LEFT_UP, at(350));

    // Presses at the centre or straight right of it do not start a drag.
    send(wxEVT_LEFT_DOWN, wxPoint(50, 50));
    // Both points have the angle 0, which the knob cannot tell from a point that has no angle.
    EXPECT_FALSE(knob->IsDragging());
    send(wxEVT_LEFT_DOWN, wxPoint(60, 50));
    EXPECT_FALSE(knob->IsDragging());

    // A sweep of nothing makes dragging do nothing.
    knob->SetAngleEnd(225 - 360);
    const double still = knob->GetValue();
    send(wxEVT_LEFT_DOWN, at(135));
    send(wxEVT_MOTION, at(90), true);
    EXPECT_EQ(knob->GetValue(), still);
}

TEST_F(KnobWidget, KeysStepAndPostEvenAtTheEnds)
{
    bcKnobControl* knob = make();
    // Keys sent to the panel go on to the widget that has the focus, so it must be set before the
    // first key.
    f.panel->SetWidgetFocus(knob);
    f.pump();
    // Arrows move by 1 and the page keys by 10. The letter is last and adds no entry: seven keys,
    // six values.
    for (int code : std::vector<int>{WXK_UP, WXK_PAGEUP, WXK_RIGHT, WXK_LEFT, WXK_PAGEDOWN, WXK_DOWN, 'x'})
        key(code);
    EXPECT_EQ(values, (std::vector<double>{1, 11, 12, 11, 1, 0}));
    EXPECT_EQ(tipText(knob), "0");
    key(WXK_PAGEUP);
    EXPECT_EQ(tipText(knob), "10");
    // The setter posts nothing, but clearing afterwards also drops the earlier key events, so the
    // single 100 below can only come from the key pressed at the maximum.
    knob->SetValue(100);
    values.clear();
    key(WXK_UP);
    EXPECT_EQ(values, (std::vector<double>{100}));
}

TEST_F(KnobWidget, FacesPointersAndTheTip)
{
    struct Case
    {
        int type;
        wxColour centre;
    };
    // Centre pixel of the face; the shaded faces lie between their two colours.
    for (const Case& c :
         {Case{1, wxColour(255, 255, 255)}, Case{2, wxColour(20, 20, 20)}, Case{3, wxColour(128, 128, 128)}})
    {
        bcKnobControl* knob = make(0x44);
        knob->SetColorType(c.type);
        const wxImage& image = *knob->GetImage();
        EXPECT_EQ(wxColour(image.GetRed(50, 50), image.GetGreen(50, 50), image.GetBlue(50, 50)), c.centre)
            << c.type;
        delete knob;
    }
    bcKnobControl* shaded = make(0x44);
    const int grey = shaded->GetImage()->GetRed(50, 50);
    EXPECT_GT(grey, 160);
    EXPECT_LT(grey, 255);

    // The dot of a white face sits at 225 degrees for the minimum; no mark leaves the face plain there.
    bcKnobControl* white = make(0x21);
    // The spot is 24.4 pixels from the centre, which rounds to the pixel (33, 67).
    const wxPoint lineAt = at(225, 0.75 * 32.5);
    // Takes the darkest red value of a 3 x 3 block, because a thin smoothed line may miss any
    // single pixel. It starts at 255, so a result of 255 means that all nine pixels have full red.
    auto darkest = [&](const wxImage& image) {
        int red = 255;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                red = std::min<int>(red, image.GetRed(lineAt.x + dx, lineAt.y + dy));
        return red;
    };
    EXPECT_LT(darkest(*white->GetImage()), 120) << "dark line pointer";
    white->SetMark(0x10);
    EXPECT_EQ(darkest(*white->GetImage()), 255);

    bcKnobControl* wide = make(0x44, wxSize(200, 100));
    // The position is the centre (100, 50) plus 32.5 both ways. Without numbers the offset grows
    // to 45, giving x = 145.
    EXPECT_DOUBLE_EQ(wide->GetToolTipPosition().x, 132.5);
    EXPECT_DOUBLE_EQ(wide->GetToolTipPosition().y, 82.5);
    wide->SetNumber(false);
    EXPECT_DOUBLE_EQ(wide->GetToolTipPosition().x, 145);
}

TEST_F(KnobWidget, NoSizeAndNoUsableMaximum)
{
    bcKnobControl* sizeless = make(0x44, wxDefaultSize);
    EXPECT_EQ(sizeless->GetImage(), nullptr);
    EXPECT_EQ(sizeless->GetScaleImage(), nullptr);
    // A value change on a knob without a size must not try to draw; the image first appears once
    // SetSize gives it an area.
    sizeless->SetValue(30);
    EXPECT_EQ(sizeless->GetImage(), nullptr);
    sizeless->SetSize(60, 60);
    EXPECT_NE(sizeless->GetImage(), nullptr);

    bcKnobControl* knob = make();
    struct Case
    {
        double min, max, value;
        const char* tip;
    };
    // How many digits the tip shows depends on the maximum. The first three texts are what one
    // significant digit leaves: -50 becomes -5e+01, and 0.25, an exact tie, becomes 0.2. A maximum
    // of 1000 leaves room for 12.5.
    for (const Case& c : {Case{-100, 0, -50, "-5e+01"}, Case{-100, -10, -50, "-5e+01"},
                          Case{0, 0.5, 0.25, "0.2"}, Case{0, 1000, 12.5, "12.5"}})
    {
        // One knob serves all cases, so the minimum is first moved far down. Otherwise a maximum
        // such as -10 could fall below the minimum left by the previous case and be replaced by
        // one above it.
        knob->SetMin(-1000);
        knob->SetMax(c.max);
        knob->SetMin(c.min);
        knob->SetValue(c.value);
        knob->Refresh(true);
        EXPECT_EQ(tipText(knob), c.tip) << c.max;
    }
}

TEST_F(KnobWidget, NumberedKnobMatchesItsReference)
{
    bcKnobControl* knob = make(0x44);
    knob->SetValue(40);
    // An ASSERT and not an EXPECT, since the next line dereferences the pointer and the test has
    // to stop if it is null.
    ASSERT_NE(knob->GetImage(), nullptr);
    EXPECT_TRUE(golden::MatchesGolden(*knob->GetImage(), "knob_numbers", {8, 40}));
}

} // namespace
