// End to end: a shown frame with a host panel, driven by the window system's own pointer and keyboard
// (XTest through wxUIActionSimulator), so the events come the real way into the host's routing.
#include "tests/canvas/CanvasTestSupport.h"
#include "tests/support/DisplayInputLock.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/uiaction.h>

using namespace canvastest;

namespace {

using Names = std::vector<std::string>;

// Whether `wanted` occurs in `seen` in this order, other events allowed in between: the window system
// may add motions and focus changes of its own.
bool inOrder(const Names& seen, const Names& wanted)
{
    size_t at = 0;
    for (const std::string& name : seen)
    {
        if (at < wanted.size() && name == wanted[at])
            ++at;
    }
    return at == wanted.size();
}

TEST(SimulatedInput, PointerAndKeysReachTheWidgetUnderThem)
{
    DisplayInputLock turn;
    BitmapCanvasSystemSettings::Init(-1);
    HostFixture f;
    // Clear of the other test that shows a window (top-left), also on a 640 x 480 screen, since tests of
    // this program may run side by side on one display.
    f.frame->SetSize(420, 300, 200, 150);
    f.panel->SetSize(0, 0, 200, 150);
    auto* w = new TestWidget(f.panel, "w", wxPoint(100, 60), wxSize(60, 40), &f.log);
    f.frame->Show();
    f.frame->Raise();
    ASSERT_TRUE(runEventLoopUntil([&] { return f.panel->IsShownOnScreen(); }, 20000));
    // Mapping is asynchronous; the first pointer move may still meet the window in flight, so the pointer
    // goes to bare area until the host reports the motion.
    wxUIActionSimulator sim;
    const wxPoint bare = f.panel->ClientToScreen(wxPoint(20, 120));
    ASSERT_TRUE(runEventLoopUntil(
        [&] {
            sim.MouseMove(bare);
            return !f.log.of("host").empty();
        },
        20000));
    f.log.clear();

    sim.MouseMove(f.panel->ClientToScreen(wxPoint(130, 80)));
    ASSERT_TRUE(runEventLoopUntil(
        [&] {
            return inOrder(f.log.of("w"), {"enter", "motion"});
        },
        20000))
        << testing::PrintToString(f.log.names());
    EXPECT_EQ(f.panel->GetHoveredWidget(), w);

    sim.MouseClick();
    ASSERT_TRUE(runEventLoopUntil(
        [&] {
            return inOrder(f.log.of("w"), {"setfocus", "ldown", "lup"});
        },
        20000))
        << testing::PrintToString(f.log.names());
    EXPECT_TRUE(w->IsFocused());
    // The press was consumed by the widget; the host's handler never saw it.
    EXPECT_FALSE(inOrder(f.log.of("host"), {"ldown"}));

    f.panel->SetFocus();
    f.log.clear();
    sim.Char('k');
    // The focused widget consumes the key-down, so the window system makes no character event of it.
    ASSERT_TRUE(runEventLoopUntil(
        [&] {
            return inOrder(f.log.of("w"), {"keydown", "keyup"});
        },
        20000))
        << testing::PrintToString(f.log.names());

    f.log.clear();
    sim.MouseMove(bare);
    ASSERT_TRUE(runEventLoopUntil([&] { return inOrder(f.log.of("w"), {"leave"}); }, 20000))
        << testing::PrintToString(f.log.names());
    ASSERT_TRUE(runEventLoopUntil([&] { return inOrder(f.log.of("host"), {"enter"}); }, 20000));
    EXPECT_EQ(f.panel->GetHoveredWidget(), nullptr);

    // A click on bare area takes the focus back to the host.
    f.log.clear();
    sim.MouseClick();
    ASSERT_TRUE(runEventLoopUntil([&] { return inOrder(f.log.of("w"), {"killfocus"}); }, 20000));
    EXPECT_EQ(f.panel->GetFocusedWidget(), nullptr);
}

} // namespace
