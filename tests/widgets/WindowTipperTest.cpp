// The tip window's timing, placement and focus, and the keyboard move and resize with the widget
// command that lets the other selected gauges follow.
#include "widgets/WindowTipper.h"
#include "common/Geometry.h"
#include "tests/support/EventLoop.h"
#include "tests/widgets/WidgetsTestSupport.h"
#include "widgets/GaugeGroupManagerIF.h"
#include "widgets/WindowHelper.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/panel.h>

#include <chrono>

using Clock = std::chrono::steady_clock;

namespace {
long msSince(Clock::time_point t)
{
    return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count());
}

class TipperTest : public ::testing::Test
{
protected:
    TipperTest()
    {
        frame = new wxFrame(nullptr, wxID_ANY, "tipper", wxPoint(50, 50), wxSize(400, 300));
        target = new wxPanel(frame, 1234, wxPoint(20, 30), wxSize(100, 80));
        frame->Show();
        runEventLoopUntil([this] { return frame->IsShownOnScreen(); }, 20000);
        tip = new WindowTipper(target, wxID_ANY, wxDefaultPosition);
    }
    ~TipperTest() override { frame->Destroy(); }

    wxFrame* frame;
    wxPanel* target;
    WindowTipper* tip;
};
} // namespace

TEST_F(TipperTest, RepeatedMessagesStayUntilTheLastOnesTimeIsOver)
{
    EXPECT_FALSE(tip->IsShown());
    Clock::time_point last;
    for (int i = 0; i < 3; ++i)
    {
        if (i > 0)
        {
            // Between two messages the tip must never hide while the previous one's time is not over.
            const Clock::time_point previous = last;
            runEventLoopUntil(
                [&] {
                    if (msSince(previous) < 950)
                    {
                        EXPECT_TRUE(tip->IsShown()) << "hidden " << msSince(previous) << " ms after message";
                    }
                    return msSince(previous) >= 400;
                },
                20000);
        }
        // Taken before the call: the timer starts inside it.
        last = Clock::now();
        tip->ShowMsg(wxString::Format("message %d", i), 1000, true);
        EXPECT_TRUE(tip->IsShown());
        EXPECT_EQ(tip->GetText(), wxString::Format("message %d", i));
    }
    ASSERT_TRUE(runEventLoopUntil([&] { return !tip->IsShown(); }, 20000));
    // The window system's timers may round to the millisecond; the first message's time would end
    // 800 ms before this.
    EXPECT_GE(msSince(last), 950);
}

TEST_F(TipperTest, PlacesOnTheMovedTargetAndGivesTheFocusBack)
{
    target->Move(60, 70);
    tip->ShowMsg("x", 1000, true);
    runEventLoopUntil([&] { return tip->GetPosition() == target->GetScreenPosition(); }, 20000);
    EXPECT_EQ(tip->GetPosition(), target->GetScreenPosition());
    runEventLoopUntil([&] { return wxWindow::FindFocus() == target; }, 20000);
    EXPECT_EQ(wxWindow::FindFocus(), target);
}

TEST_F(TipperTest, HideWinStopsTheTimer)
{
    tip->ShowMsg("x", 300, false);
    ASSERT_TRUE(runEventLoopUntil([&] { return tip->IsShownOnScreen(); }, 20000));
    tip->HideWin();
    EXPECT_FALSE(tip->IsShown());
    // A stopped timer fires no more: nothing shows the tip again.
    runEventLoopFor(600);
    EXPECT_FALSE(tip->IsShown());
}

TEST_F(TipperTest, ArrowKeysMoveAndResizeAndTheGroupFollows)
{
    struct Case
    {
        int key;
        bool shift, ctrl, alt;
        int result;
        wxPoint pos;
        wxSize size;
    };
    const Case cases[] = {
        {WXK_LEFT, false, false, false, WindowHelper::NotUsed, {20, 30}, {100, 80}},
        {WXK_LEFT, true, false, false, WindowHelper::Moved, {19, 30}, {100, 80}},
        {WXK_DOWN, false, false, true, WindowHelper::Moved, {20, 40}, {100, 80}},
        {WXK_RIGHT, true, true, false, WindowHelper::Resized, {20, 30}, {101, 80}},
        {WXK_UP, true, false, true, WindowHelper::Resized, {20, 30}, {100, 70}},
        {'A', true, false, false, WindowHelper::NotUsed, {20, 30}, {100, 80}},
    };
    for (const Case& c : cases)
    {
        target->SetSize(20, 30, 100, 80);
        WindowHelper helper(target, tip);
        wxKeyEvent key(wxEVT_KEY_DOWN);
        key.m_keyCode = c.key;
        key.m_shiftDown = c.shift;
        key.m_controlDown = c.ctrl;
        key.m_altDown = c.alt;
        widgetstest::RecordingGroupManager manager;
        const int result = helper.Action(key);
        helper.GroupAction(&manager, result, "page", true);
        SCOPED_TRACE(c.key);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(target->GetPosition(), c.pos);
        EXPECT_EQ(target->GetSize(), c.size);
        if (result == WindowHelper::NotUsed)
        {
            EXPECT_TRUE(manager.commands.empty());
            continue;
        }
        ASSERT_EQ(manager.commands.size(), 1u);
        wxVariantHash& cmd = manager.commands[0];
        EXPECT_EQ(cmd["groupname"].GetString(), "page");
        EXPECT_EQ(cmd["sender_id"].GetLong(), 1234);
        EXPECT_EQ(cmd["target_id"].GetString(), "0");
        if (result == WindowHelper::Moved)
        {
            wxPointEx delta;
            delta << cmd["deltapos"];
            EXPECT_EQ(cmd["cmd"].GetString(), "gauge_move");
            EXPECT_EQ(wxPoint(delta), c.pos - wxPoint(20, 30));
        }
        else
        {
            wxSizeEx delta;
            delta << cmd["deltasize"];
            EXPECT_EQ(cmd["cmd"].GetString(), "gauge_size");
            EXPECT_EQ(wxSize(delta), c.size - wxSize(100, 80));
        }
    }
}

TEST_F(TipperTest, ResizeKeepsTheAspectRatioAndNeverReachesZero)
{
    target->SetSize(20, 30, 100, 50);
    WindowHelper helper(target, nullptr);
    helper.m_aspectRatio = 2.0;
    wxKeyEvent key(wxEVT_KEY_DOWN);
    key.m_keyCode = WXK_RIGHT;
    key.m_shiftDown = true;
    key.m_altDown = true;
    EXPECT_EQ(helper.Action(key), WindowHelper::Resized);
    EXPECT_EQ(target->GetSize(), wxSize(110, 55));

    target->SetSize(20, 30, 5, 5);
    helper.m_aspectRatio = -1;
    key.m_keyCode = WXK_LEFT;
    EXPECT_EQ(helper.Action(key), WindowHelper::NotUsed);
    EXPECT_EQ(target->GetSize(), wxSize(5, 5));
}

TEST_F(TipperTest, ResizeFitsTheSideThatMovedLessToTheRatio)
{
    const struct
    {
        double ratio;
        wxSize from;
        int key;
        bool ctrl, alt;
        wxSize to;
    } cases[] = {
        {2.0, {100, 50}, WXK_RIGHT, false, true, {110, 55}},
        {2.0, {100, 51}, WXK_RIGHT, false, true, {110, 55}},
        {2.0, {100, 50}, WXK_DOWN, true, false, {102, 51}},
        {2.0, {100, 50}, WXK_LEFT, true, false, {99, 49}},
        // Truncated, not rounded: 103 / 1.5 is 68.67.
        {1.5, {102, 68}, WXK_RIGHT, true, false, {103, 68}},
        {1.5, {102, 68}, WXK_UP, false, true, {87, 58}},
        {0.0, {100, 50}, WXK_DOWN, true, false, {100, 51}},
    };
    for (const auto& c : cases)
    {
        target->SetSize(20, 30, c.from.x, c.from.y);
        WindowHelper helper(target, nullptr);
        helper.m_aspectRatio = c.ratio;
        wxKeyEvent key(wxEVT_KEY_DOWN);
        key.m_keyCode = c.key;
        key.m_shiftDown = true;
        key.m_controlDown = c.ctrl;
        key.m_altDown = c.alt;
        EXPECT_EQ(helper.Action(key), WindowHelper::Resized);
        EXPECT_EQ(target->GetSize(), c.to)
            << c.ratio << " " << c.from.x << "x" << c.from.y << " key " << c.key;
    }
}

TEST_F(TipperTest, AnUnusedKeyGoesToTheGroupsCarrier)
{
    auto* carrier = new wxPanel(frame, wxID_ANY);
    std::vector<int> keys;
    carrier->Bind(wxEVT_KEY_DOWN, [&](wxKeyEvent& e) { keys.push_back(e.GetKeyCode()); });
    widgetstest::RecordingGroupManager manager;
    manager.carrier = carrier;
    const struct
    {
        int key;
        bool shift;
        bool forward;
        bool sent;
        bool reposted;
    } cases[] = {
        {WXK_LEFT, false, true, false, true},
        {'Q', true, true, false, true},
        {WXK_LEFT, false, false, false, false},
        {WXK_LEFT, true, true, true, false},
    };
    for (const auto& c : cases)
    {
        keys.clear();
        manager.commands.clear();
        WindowHelper helper(target, nullptr);
        wxKeyEvent key(wxEVT_KEY_DOWN);
        key.m_keyCode = c.key;
        key.m_shiftDown = c.shift;
        EXPECT_EQ(helper.GroupAction(&manager, helper.Action(key), "page", c.forward), c.sent);
        EXPECT_EQ(manager.commands.size(), c.sent ? 1u : 0u);
        if (c.reposted)
        {
            EXPECT_TRUE(keys.empty()) << "posted, not processed at once";
            EXPECT_TRUE(runEventLoopUntil([&] { return !keys.empty(); }, 20000));
            EXPECT_EQ(keys, (std::vector<int>{c.key}));
            EXPECT_EQ(manager.carrierAskedFor.back(), "page");
        }
        else
        {
            wxTheApp->ProcessPendingEvents();
            EXPECT_TRUE(keys.empty());
        }
    }
}
