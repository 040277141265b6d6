// The slider widget: sizes and the value model (tables on a host without a window), layout and ticks,
// a slider too narrow for a track, mouse, wheel and keys routed through a real host panel with the scroll
// events they post, and a reference image of a slider with coloured sections, ticks and labels.
#include "tests/canvas/CanvasTestSupport.h"

#include "canvas/bcSlider.h"
#include "common/DirHelper.h"
#include "tests/drawing/GoldenImage.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <wx/app.h>

using namespace canvastest;

namespace {

// Exercises a slider from its value model up to its drawn picture. Mouse, wheel and key events
// enter through the host panel, which routes them to the slider; the scroll events that come back
// are recorded as type and position pairs and compared in order. Tests that check events call
// listen before acting and clear the record between steps where needed. Layout and drawing are
// checked through the slider's own rectangles and image, whose coordinates start at the slider's
// corner and not the panel's.
struct Posted
{
    wxEventType type;
    int position;
    bool operator==(const Posted& o) const { return type == o.type && position == o.position; }
};
using PostedList = std::vector<Posted>;

// GoogleTest finds this by argument lookup, so it must stay in the namespace of Posted. Failed
// comparisons then print the event type's number and the position.
void PrintTo(const Posted& p, std::ostream* os)
{
    *os << "(" << p.type << ", " << p.position << ")";
}

class SliderWidget : public ::testing::Test
{
protected:
    void SetUp() override
    {
        BitmapCanvasSystemSettings::Init(-1);
        // An empty fonts folder: "arial.ttf" is the drawing layer's fixed substitute on every machine.
        DirHelper::SetPath(DH_FONTS, fonts.path());
    }

    // Binds to the slider itself and not to the panel. The loop holds plain event types, so each
    // is wrapped in a tag that tells Bind the event class its handler takes.
    void listen(bcSlider* slider)
    {
        for (wxEventType type :
             {wxEVT_SCROLL_CHANGED, wxEVT_SCROLL_TOP, wxEVT_SCROLL_BOTTOM, wxEVT_SCROLL_LINEUP,
              wxEVT_SCROLL_LINEDOWN, wxEVT_SCROLL_PAGEUP, wxEVT_SCROLL_PAGEDOWN})
            slider->Bind(wxEventTypeTag<wxScrollEvent>(type), [this](wxScrollEvent& e) {
                posted.push_back({e.GetEventType(), e.GetPosition()});
                ids.push_back(e.GetId());
            });
    }
    // Goes through the panel's event processing, so the host's routing is tested too, and pumps so
    // that posted events are recorded before the caller looks.
    void feed(wxEvent& event)
    {
        f.panel->ProcessWindowEvent(event);
        f.pump();
    }
    // Takes panel coordinates: a slider at (10, 10) sees x and y less 10. Set leftDown on a motion
    // event to make it a drag.
    void send(wxEventType type, int x, int y, bool leftDown = false)
    {
        wxMouseEvent e = mouse(type, x, y);
        e.m_leftDown = leftDown;
        feed(e);
    }
    // The host hands keys to its focused widget, so a test must give the slider the focus first.
    void key(int code)
    {
        wxKeyEvent e(wxEVT_KEY_DOWN);
        e.m_keyCode = code;
        feed(e);
    }
    // The delta is 120, so a rotation of 120 is one notch up and -120 one notch down.
    void wheel(int x, int y, int rotation)
    {
        wxMouseEvent e = mouse(wxEVT_MOUSEWHEEL, x, y);
        e.m_wheelRotation = rotation;
        e.m_wheelDelta = 120;
        feed(e);
    }

    DirHelper::Scope scope;
    TempDir fonts;
    HostFixture f;
    PostedList posted;
    std::vector<int> ids;
};

TEST_F(SliderWidget, DefaultSizesFollowTheStyle)
{
    BitmapCanvasParentBase host;
    struct Case
    {
        long style;
        wxSize size;
        double width, height;
    };
    // The height grows by part: 24 for the body, 8 for ticks and 12 for labels, so both together
    // give 44. Only a fully default size is filled in; a size with one side given is kept as it
    // is, including the -1.
    for (const Case c :
         {Case{0, wxDefaultSize, 100, 24}, Case{bcSL_TICKS, wxDefaultSize, 100, 32},
          Case{bcSL_TICKS | bcSL_LABELS, wxDefaultSize, 100, 44}, Case{bcSL_LABELS, wxDefaultSize, 100, 36},
          Case{0, wxSize(-1, 30), -1, 30}, Case{0, wxSize(150, -1), 150, -1}})
    {
        bcSlider slider(&host, 1, 0, 10, 0, c.style, wxPoint(0, 0), c.size);
        // The slider is a local object that ends with this pass, while the host lives on, so the
        // host must let go of it first.
        host.RemoveWidget(&slider);
        EXPECT_EQ(slider.GetSize().width, c.width) << c.style;
        EXPECT_EQ(slider.GetSize().height, c.height) << c.style;
    }
}

TEST_F(SliderWidget, StepsOfTheRangeAndTheWheel)
{
    struct Case
    {
        long range, page, wheel;
    };
    // The page step is a tenth of the range and a wheel notch a twentieth, both cut to whole
    // numbers: 359 gives 35 and 17. Below 20 a notch therefore moves nothing, and below 10 the
    // page step is 0.
    for (const Case c : {Case{100, 10, 5}, Case{359, 35, 17}, Case{15, 1, 0}, Case{9, 0, 0}, Case{0, 0, 0}})
    {
        auto* slider = new bcSlider(f.panel, 3, c.range, 0, c.range / 2, 0, wxPoint(10, 10));
        EXPECT_EQ(slider->GetMin(), 0) << "bounds in either order";
        EXPECT_EQ(slider->GetMax(), c.range);
        EXPECT_EQ(slider->GetPageStep(), c.page) << c.range;
        wheel(50, 20, 120);
        EXPECT_EQ(slider->GetValue(), c.range / 2 + c.wheel) << c.range;
        // The first notch returns to the start and the second goes below it. For 359 the value
        // runs 179, 196, 179, 162.
        wheel(50, 20, -120);
        wheel(50, 20, -120);
        EXPECT_EQ(slider->GetValue(), c.range / 2 - c.wheel) << c.range;
        // The next pass puts its slider at the same place, so this one must be gone before the
        // wheel is turned there.
        delete slider;
    }
}

TEST_F(SliderWidget, SetValueClampsAndPostsOnlyChanges)
{
    auto* slider = new bcSlider(f.panel, 7, 0, 50, 80, 0, wxPoint(10, 10));
    listen(slider);
    EXPECT_EQ(slider->GetValue(), 80) << "the constructor stores the value as given";
    // From 80, setting 200 clamps to 50 and posts; setting 50 again changes nothing and is silent;
    // 20 posts; ChangeValue moves to 30 without an event; -5 clamps to 0 and posts. That leaves
    // three events.
    slider->SetValue(200);
    slider->SetValue(50);
    slider->SetValue(20);
    slider->ChangeValue(30);
    slider->SetValue(-5);
    f.pump();
    EXPECT_EQ(
        posted,
        (PostedList{{wxEVT_SCROLL_CHANGED, 50}, {wxEVT_SCROLL_CHANGED, 20}, {wxEVT_SCROLL_CHANGED, 0}}));
    EXPECT_EQ(ids, (std::vector<int>{7, 7, 7}));
    // The new maximum lies below the minimum of 0, so the two bounds change places and the range
    // becomes -10 to 0.
    slider->SetMaxValue(-10);
    EXPECT_EQ(slider->GetValue(), 0) << "a new range leaves the value alone";
    EXPECT_EQ(slider->GetMin(), -10);
    EXPECT_EQ(slider->GetMax(), 0);
}

TEST_F(SliderWidget, LayoutAndTicks)
{
    auto* slider = new bcSlider(f.panel, 1, 0, 1000, 0, bcSL_TICKS | bcSL_LABELS, wxPoint(0, 0));
    double body, track, ticks, labels;
    slider->GetHeights(body, track, ticks, labels);
    // The track's 4 pixels lie within the body's 24, so the total is 24 + 8 + 12 = 44.
    EXPECT_EQ(std::vector<double>({body, track, ticks, labels}), std::vector<double>({24, 4, 8, 12}));
    EXPECT_DOUBLE_EQ(slider->GetTrackRect().x, 5.5);
    EXPECT_DOUBLE_EQ(slider->GetTrackRect().width, 89);
    EXPECT_DOUBLE_EQ(slider->GetThumbRect().width, 8);
    EXPECT_DOUBLE_EQ(slider->GetThumbRect().height, 16);
    EXPECT_DOUBLE_EQ(slider->GetThumbRect().x, 2.5) << "value at the minimum";
    slider->SetValue(1000);
    EXPECT_NEAR(slider->GetThumbRect().x + slider->GetThumbRect().width, 100 - 2 + 0.5, 1.0);

    struct Case
    {
        long range;
        double width;
        long step;
    };
    // At one pixel or more per unit each unit gets a tick, as with 89 on 89. One unit more already
    // gives a step of 3, and 1000 on 89 gives 29, which puts ticks about 2.6 pixels apart. A width
    // of 0 must still give a usable step of 1.
    for (const Case c :
         {Case{1000, 89, 29}, Case{10, 89, 1}, Case{89, 89, 1}, Case{90, 89, 3}, Case{50, 0, 1}})
        EXPECT_EQ(bcSlider::TickStep(c.range, c.width), c.step) << c.range << " on " << c.width;
}

TEST_F(SliderWidget, TooNarrowForATrackDrawsAndMapsNothing)
{
    // The layout test loses 11 of 100 pixels beside the track, so a width of 10 leaves no room for
    // one.
    auto* slider = new bcSlider(f.panel, 1, 0, 100, 10, 0, wxPoint(10, 10), wxSize(10, 24));
    listen(slider);
    EXPECT_EQ(slider->GetImage(), nullptr);
    EXPECT_EQ(slider->GetTrackRect().width, 0);
    long value = -1;
    EXPECT_FALSE(slider->ValueAt(5, value));
    send(wxEVT_LEFT_DOWN, 15, 20);
    send(wxEVT_MOTION, 16, 20, true);
    EXPECT_EQ(slider->GetValue(), 10);
    EXPECT_TRUE(posted.empty());

    // Widened, it lays out and maps; narrowed again, the pointer no longer maps.
    slider->SetSize(100, 24);
    EXPECT_NE(slider->GetImage(), nullptr);
    EXPECT_TRUE(slider->ValueAt(50, value));
    slider->SetSize(8, 24);
    EXPECT_FALSE(slider->ValueAt(5, value));
}

TEST_F(SliderWidget, MouseInAHostPanel)
{
    auto* slider = new bcSlider(f.panel, 4, 0, 100, 0, 0, wxPoint(10, 10));
    listen(slider);
    const wxRealRect box = slider->GetHitBox();
    const int y = 10 + int(box.y + box.height / 2);

    // At the minimum the thumb starts about 2.5 pixels in and is 8 wide, so 4 pixels from the
    // slider's left edge is on it.
    send(wxEVT_MOTION, 10 + 4, y);
    EXPECT_EQ(slider->GetStateBits(), BCSL_HOVER) << "over the thumb at the minimum";
    send(wxEVT_MOTION, 10 + int(box.x + box.width / 2), y);
    EXPECT_EQ(slider->GetStateBits(), 0) << "off the thumb";
    send(wxEVT_LEFT_DOWN, 10 + int(box.x + box.width / 2), y);
    EXPECT_EQ(slider->GetStateBits(), 0) << "a press away from the thumb sets no pressed bit";
    // A pixel stands for slightly more than one unit, so the value is only near 50. It is read
    // back here so that the event can be compared exactly.
    const long jumped = slider->GetValue();
    EXPECT_NEAR(jumped, 50, 3);
    send(wxEVT_MOTION, 10 + int(box.x + box.width * 0.75), y, true);
    EXPECT_EQ(slider->GetStateBits(), BCSL_HOVER | BCSL_PRESSED);
    const long dragged = slider->GetValue();
    EXPECT_NEAR(dragged, 75, 3);
    // The release posts nothing of its own: the list below holds just the jump and the drag.
    send(wxEVT_LEFT_UP, 10 + int(box.x + box.width * 0.75), y);
    EXPECT_FALSE(slider->GetStateBits() & BCSL_PRESSED);
    EXPECT_EQ(posted,
              (PostedList{{wxEVT_SCROLL_CHANGED, int(jumped)}, {wxEVT_SCROLL_CHANGED, int(dragged)}}));

    posted.clear();
    send(wxEVT_LEFT_DOWN, 10 + 50, 11);
    EXPECT_EQ(slider->GetValue(), dragged) << "a press above the track band changes nothing";
    send(wxEVT_MOTION, 300, 200);
    EXPECT_EQ(slider->GetStateBits(), 0) << "leaving clears the state";
    wheel(50, y, -120);
    EXPECT_EQ(posted, (PostedList{{wxEVT_SCROLL_CHANGED, int(dragged - 5)}}));
}

TEST_F(SliderWidget, KeysStepAndPostTheirOwnEvents)
{
    struct Step
    {
        int code;
        Posted expected;
    };
    struct Case
    {
        long style;
        long min, max, value;
        std::vector<Step> steps;
    };
    // Steps run on from each other, so the first slider goes 0, 1, 2, 1, 11, 1, 100, 100, 0, 0.
    // Arrow keys post even when the value is stuck at a bound. The inverse style turns the
    // direction but keeps the event type: End posts the bottom event with position 0. With an
    // empty range of 5 to 5, Right still posts, while End and Page Up post nothing, written as
    // type 0.
    const std::vector<Case> cases = {
        {0,
         0,
         100,
         0,
         {{WXK_RIGHT, {wxEVT_SCROLL_LINEUP, 1}},
          {WXK_UP, {wxEVT_SCROLL_LINEUP, 2}},
          {WXK_LEFT, {wxEVT_SCROLL_LINEDOWN, 1}},
          {WXK_PAGEUP, {wxEVT_SCROLL_PAGEUP, 11}},
          {WXK_PAGEDOWN, {wxEVT_SCROLL_PAGEDOWN, 1}},
          {WXK_END, {wxEVT_SCROLL_BOTTOM, 100}},
          {WXK_RIGHT, {wxEVT_SCROLL_LINEUP, 100}},
          {WXK_HOME, {wxEVT_SCROLL_TOP, 0}},
          {WXK_DOWN, {wxEVT_SCROLL_LINEDOWN, 0}}}},
        {bcSL_INVERSE,
         0,
         100,
         50,
         {{WXK_END, {wxEVT_SCROLL_BOTTOM, 0}},
          {WXK_RIGHT, {wxEVT_SCROLL_LINEUP, 0}},
          {WXK_LEFT, {wxEVT_SCROLL_LINEDOWN, 1}}}},
        {0, 5, 5, 5, {{WXK_RIGHT, {wxEVT_SCROLL_LINEUP, 5}}, {WXK_END, {0, 0}}, {WXK_PAGEUP, {0, 0}}}},
    };
    for (const Case& c : cases)
    {
        auto* slider = new bcSlider(f.panel, 9, c.min, c.max, c.value, c.style, wxPoint(10, 10));
        listen(slider);
        f.panel->SetWidgetFocus(slider);
        f.pump();
        for (const Step& s : c.steps)
        {
            posted.clear();
            key(s.code);
            const PostedList want = s.expected.type ? PostedList{s.expected} : PostedList{};
            EXPECT_EQ(posted, want) << "style " << c.style << " key " << s.code;
        }
        posted.clear();
        key('a');
        EXPECT_TRUE(posted.empty());
        delete slider;
    }
}

TEST_F(SliderWidget, SectionsTicksAndLabelsMatchTheirReference)
{
    auto* slider = new bcSlider(f.panel, 1, 0, 100, 40,
                                bcSL_TICKS | bcSL_LABELS | bcSL_COLORED_SECTIONS | bcSL_FOCUS_FRAME,
                                wxPoint(10, 10), wxSize(160, 44));
    ColorSectionObjArray sections;
    sections.Add(ColorSection(wxColour(0, 160, 0), Section(0, 60)));
    sections.Add(ColorSection(wxColour(220, 180, 0), Section(60, 85)));
    sections.Add(ColorSection(wxColour(200, 0, 0), Section(85, 100)));
    slider->SetColoredSections(sections);
    ASSERT_NE(slider->GetImage(), nullptr);
    const wxImage& image = *slider->GetImage();
    const wxRealRect track = slider->GetTrackRect();
    const int ty = int(track.y + track.height / 2);
    // A tenth of the way along lies in the green section from 0 to 60, and 95 percent in the red
    // one from 85 to 100.
    EXPECT_GT(image.GetGreen(int(track.x + track.width * 0.1), ty),
              image.GetRed(int(track.x + track.width * 0.1), ty));
    EXPECT_GT(image.GetRed(int(track.x + track.width * 0.95), ty),
              image.GetGreen(int(track.x + track.width * 0.95), ty));
    EXPECT_TRUE(golden::MatchesGolden(image, "slider_sections", {8, 40}));

    // Without the sections style the value fill in the accent colour shows instead.
    slider->DelStyleFlag(bcSL_COLORED_SECTIONS);
    // The image is fetched again after the style change, since the earlier reference belongs to
    // the look with sections. The sample at 10 percent lies below the value of 40, inside the
    // fill.
    const wxImage& plain = *slider->GetImage();
    const int fx = int(track.x + track.width * 0.1);
    EXPECT_GT(plain.GetRed(fx, ty), plain.GetGreen(fx, ty) + 60);
}

} // namespace
