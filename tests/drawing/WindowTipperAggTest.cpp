// The tip window for real under the X server: its label drawn with the canvas, the delayed show below the
// mouse, the display time, and hiding when the mouse touches it. Waits are on the window's state with
// generous bounds; elapsed times are only checked from below (a timer never fires early).
#include "drawing/WindowTipperAgg.h"

#include "common/DirHelper.h"
#include "tests/support/DisplayInputLock.h"
#include "tests/support/EventLoop.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include <chrono>

namespace {

using Clock = std::chrono::steady_clock;

long msSince(Clock::time_point start)
{
    return static_cast<long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

// Opens the label and the timer state to the tests.
class ProbedTip : public WindowTipperAgg
{
public:
    using WindowTipperAgg::WindowTipperAgg;
    const wxBitmap* label() const { return m_bitmap; }
    bool timerRunning() const { return m_timer.IsRunning(); }
    int showTime() const { return m_showTime; }
};

class TipWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // An empty fonts folder: the label's "arial.ttf" is the fixed substitute, as on every test machine.
        DirHelper::SetPath(DH_FONTS, fonts.path());
        owner = new wxFrame(nullptr, wxID_ANY, "owner", wxPoint(50, 50), wxSize(200, 100));
        tip = new ProbedTip(owner, wxID_ANY, wxPoint(0, 0));
    }
    void TearDown() override
    {
        tip->Destroy();
        owner->Destroy();
        runEventLoopFor(50);
    }

    static const int bound = 20000;

    DirHelper::Scope scope;
    TempDir fonts;
    wxFrame* owner = nullptr;
    ProbedTip* tip = nullptr;
};

TEST_F(TipWindow, LabelIsDrawnOncePerMessageAndSizesTheWindow)
{
    EXPECT_FALSE(tip->IsShown());
    EXPECT_EQ(tip->label(), nullptr);
    EXPECT_EQ(tip->DrawLabel(wxString()), wxSize(-1, -1)) << "nothing rendered before the first message";

    tip->SetMessage("Boost pressure");
    const wxBitmap* first = tip->label();
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(first->IsOk());
    const wxSize size = first->GetSize();
    EXPECT_EQ(tip->GetSize(), size);
    EXPECT_GT(size.GetWidth(), 60);
    EXPECT_GE(size.GetHeight(), 14);
    EXPECT_LE(size.GetHeight(), 24);

    const wxImage image = first->ConvertToImage();
    ASSERT_TRUE(image.HasAlpha());
    const int w = image.GetWidth(), h = image.GetHeight();
    // The border is black, the box a gradient from white at the top to (216, 216, 216) at the bottom.
    for (const wxPoint& p : {wxPoint(0, 0), wxPoint(w - 1, h / 2), wxPoint(w / 2, h - 1), wxPoint(0, h - 1)})
    {
        SCOPED_TRACE(testing::Message() << p.x << "," << p.y);
        EXPECT_LE(image.GetRed(p.x, p.y), 1);
        EXPECT_GE(image.GetAlpha(p.x, p.y), 254);
    }
    EXPECT_GE(image.GetRed(w - 3, 1), 250);
    EXPECT_NEAR(image.GetRed(w - 3, h - 2), 216, 6);
    EXPECT_EQ(image.GetAlpha(w - 3, h - 2), 255);
    // The text: dark pixels inside the box, and white shadow pixels beside them.
    int dark = 0;
    for (int y = 1; y < h - 1; ++y)
        for (int x = 1; x < w - 1; ++x)
            dark += image.GetRed(x, y) < 60 ? 1 : 0;
    EXPECT_GT(dark, 20);

    // The same text again costs nothing: the same label is kept.
    tip->SetMessage("Boost pressure");
    EXPECT_EQ(tip->label(), first);
    EXPECT_EQ(tip->DrawLabel("Boost pressure"), size);

    tip->SetMessage("Boost pressure, Boost pressure");
    ASSERT_NE(tip->label(), nullptr);
    EXPECT_GT(tip->GetSize().GetWidth(), size.GetWidth());
    EXPECT_EQ(tip->GetSize().GetHeight(), size.GetHeight());
    EXPECT_EQ(tip->GetSize(), tip->label()->GetSize());
}

TEST_F(TipWindow, ShownAtOnceAtThePositionForTheDisplayTime)
{
    tip->SetMessage("Lambda");
    const wxPoint pos(120, 140);
    const auto start = Clock::now();
    tip->ShowWindow(pos, 2000, 0);
    EXPECT_TRUE(tip->IsShown());
    EXPECT_EQ(tip->GetPosition(), pos);
    EXPECT_TRUE(tip->timerRunning());
    ASSERT_TRUE(runEventLoopUntil([&] { return !tip->IsShown(); }, bound));
    EXPECT_GE(msSince(start), 2000);
    EXPECT_FALSE(tip->timerRunning());
}

TEST_F(TipWindow, PointerHasTheDelayedTipBelowItThenTheTipHides)
{
    // Put the pointer somewhere known when the server lets us; the tip follows wherever it is, so no other
    // test may move it meanwhile.
    DisplayInputLock turn;
    owner->Show();
    wxUIActionSimulator mouse;
    const wxPoint target(300, 250);
    if (mouse.MouseMove(target))
        runEventLoopUntil([&] { return wxGetMousePosition() == target; }, bound);
    const wxPoint pointer = wxGetMousePosition();

    tip->SetMessage("Ignition advance");
    const wxPoint pos = pointer + wxPoint(200, 200);
    const auto start = Clock::now();
    tip->ShowWindow(pos, 5000, 500);
    EXPECT_FALSE(tip->IsShown());
    EXPECT_EQ(tip->showTime(), 5000);

    ASSERT_TRUE(runEventLoopUntil([&] { return tip->IsShown(); }, bound));
    EXPECT_GE(msSince(start), 500);
    EXPECT_EQ(tip->GetPosition(), pointer + wxPoint(0, 18)) << "below the mouse, not at the given position";
    EXPECT_TRUE(tip->timerRunning());

    ASSERT_TRUE(runEventLoopUntil([&] { return !tip->IsShown(); }, bound + 5000));
    EXPECT_GE(msSince(start), 5500);
}

TEST_F(TipWindow, TheMouseTouchingTheTipHidesIt)
{
    tip->SetMessage("Idle target");
    for (wxEventType type : {wxEVT_ENTER_WINDOW, wxEVT_LEAVE_WINDOW})
    {
        tip->ShowWindow(wxPoint(10, 10), 5000, 0);
        ASSERT_TRUE(tip->IsShown());
        wxMouseEvent touch(type);
        touch.SetEventObject(tip);
        tip->GetEventHandler()->ProcessEvent(touch);
        EXPECT_FALSE(tip->IsShown());
        EXPECT_FALSE(tip->timerRunning());
    }

    // Hiding while the delay runs means the tip never shows.
    tip->ShowWindow(wxPoint(10, 10), 5000, 500);
    EXPECT_TRUE(tip->timerRunning());
    tip->HideWin();
    EXPECT_FALSE(tip->timerRunning());
    EXPECT_FALSE(tip->IsShown());
}

TEST_F(TipWindow, ShowAtTheOwner)
{
    owner->Show();
    tip->SetMessage("Owner");
    tip->ShowWindow(3000, true);
    EXPECT_TRUE(tip->IsShown());
    EXPECT_TRUE(tip->timerRunning());
    EXPECT_EQ(tip->GetPosition(), owner->GetScreenPosition());
    tip->HideWin();
}

} // namespace
