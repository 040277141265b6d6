// The window tests' event loop on a loaded machine: a window destroyed goes at the application's idle
// processing, which the toolkit runs only when no timer or window event is due.
#include "tests/support/EventLoop.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/timer.h>
#include <wx/utils.h>

// Every pass of the loop outlasts the interval of a timer here, as every pass of a loaded machine's loop
// may: the destroyed window still goes, so a wait for its end ends.
TEST(WindowTestLoop, ADestroyedWindowGoesWhileATimerIsAlwaysDue)
{
    wxTimer busy;
    busy.Bind(wxEVT_TIMER, [](wxTimerEvent&) { wxMilliSleep(8); });
    busy.Start(1);
    auto* frame = new wxFrame(nullptr, wxID_ANY, "doomed");
    frame->Show();
    frame->Destroy();
    EXPECT_TRUE(runEventLoopUntil([&] { return !wxTopLevelWindows.Find(frame); }, 20000));
    busy.Stop();
}
