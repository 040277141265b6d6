// End to end: a shown frame with a host panel holding a slider and a knob, driven by the window system's
// own pointer and keyboard (XTest through wxUIActionSimulator); the values and the events they post.
#include "tests/canvas/CanvasTestSupport.h"

#include "canvas/bcEvents.h"
#include "canvas/bcKnobControl.h"
#include "canvas/bcSlider.h"
#include "common/DirHelper.h"
#include "tests/support/DisplayInputLock.h"
#include "tests/support/EventLoop.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <wx/uiaction.h>

#include <cmath>

using namespace canvastest;

namespace {

TEST(SliderKnobInput, PointerAndKeysTurnTheSliderAndTheKnob)
{
    DisplayInputLock turn;
    BitmapCanvasSystemSettings::Init(-1);
    DirHelper::Scope scope;
    TempDir fonts;
    DirHelper::SetPath(DH_FONTS, fonts.path());
    HostFixture f;
    // Bottom-left of a 640 x 480 screen, clear of the other tests that show windows.
    f.frame->SetSize(0, 300, 200, 170);
    f.panel->SetSize(0, 0, 200, 170);
    auto* slider = new bcSlider(f.panel, 21, 0, 100, 0, 0, wxPoint(10, 10), wxSize(150, 24));
    std::vector<std::pair<wxEventType, int>> scrolls;
    for (wxEventType type : {wxEVT_SCROLL_CHANGED, wxEVT_SCROLL_LINEUP})
        slider->Bind(wxEventTypeTag<wxScrollEvent>(type),
                     [&](wxScrollEvent& e) { scrolls.emplace_back(e.GetEventType(), e.GetPosition()); });
    std::vector<double> turns;

    f.frame->Show();
    f.frame->Raise();
    ASSERT_TRUE(runEventLoopUntil([&] { return f.panel->IsShownOnScreen(); }, 20000));
    wxUIActionSimulator sim;
    const wxPoint bare = f.panel->ClientToScreen(wxPoint(180, 160));
    ASSERT_TRUE(runEventLoopUntil(
        [&] {
            sim.MouseMove(bare);
            return !f.log.of("host").empty();
        },
        20000));

    // A click on the middle of the track jumps there; the arrow key then steps by one.
    const wxRealRect box = slider->GetHitBox();
    sim.MouseMove(
        f.panel->ClientToScreen(wxPoint(10 + int(box.x + box.width / 2), 10 + int(box.y + box.height / 2))));
    sim.MouseClick();
    ASSERT_TRUE(runEventLoopUntil([&] { return !scrolls.empty(); }, 20000));
    EXPECT_EQ(scrolls[0].first, wxEVT_SCROLL_CHANGED);
    EXPECT_NEAR(scrolls[0].second, 50, 3);
    EXPECT_EQ(slider->GetValue(), scrolls[0].second);
    ASSERT_TRUE(runEventLoopUntil([&] { return slider->IsFocused(); }, 20000));
    const long clicked = slider->GetValue();
    // Keys go to the window with the keyboard focus, which the host hands on to its focused widget.
    f.panel->SetFocus();
    sim.Char(WXK_RIGHT);
    ASSERT_TRUE(runEventLoopUntil([&] { return scrolls.size() >= 2; }, 20000))
        << testing::PrintToString(f.log.names());
    EXPECT_EQ(scrolls.back().first, wxEVT_SCROLL_LINEUP);
    EXPECT_EQ(scrolls.back().second, clicked + 1);

    // The knob comes once the frame is shown: its first drawing makes its tip window, and a tip window
    // made before the frame is shown keeps the keyboard focus from reaching the frame here.
    auto* knob = new bcKnobControl(f.panel, 22, wxPoint(10, 50), wxSize(100, 100), 0x44);
    knob->Bind(wxEVT_BCKNOB, [&](bcKnobEvent& e) { turns.push_back(e.GetValue()); });
    // The knob is turned clockwise from its upper left to its top: 45 degrees of 270.
    auto onKnob = [&](double degrees) {
        const double a = degrees * M_PI / 180;
        return f.panel->ClientToScreen(wxPoint(10 + 50 + int(std::lround(30 * std::cos(a))),
                                               50 + 50 - int(std::lround(30 * std::sin(a)))));
    };
    sim.MouseMove(onKnob(135));
    sim.MouseDown();
    ASSERT_TRUE(runEventLoopUntil([&] { return knob->IsDragging(); }, 20000));
    sim.MouseMove(onKnob(112));
    sim.MouseMove(onKnob(90));
    ASSERT_TRUE(runEventLoopUntil([&] { return !turns.empty() && turns.back() > 15; }, 20000));
    sim.MouseUp();
    ASSERT_TRUE(runEventLoopUntil([&] { return !knob->IsDragging(); }, 20000));
    EXPECT_NEAR(knob->GetValue(), 45 * 100 / 270.0, 1.0);
    EXPECT_EQ(turns.back(), knob->GetValue());
    EXPECT_TRUE(knob->IsFocused());

    const double turned = knob->GetValue();
    f.panel->SetFocus();
    sim.Char(WXK_UP);
    ASSERT_TRUE(runEventLoopUntil([&] { return turns.back() == turned + 1; }, 20000))
        << testing::PrintToString(f.log.names());
    EXPECT_EQ(knob->GetValue(), turned + 1);
}

} // namespace
