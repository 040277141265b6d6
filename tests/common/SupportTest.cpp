// Checks the test harness itself: temporary folders and the console event loop.
#include "tests/support/EventLoop.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/event.h>
#include <wx/filename.h>
#include <wx/timer.h>

TEST(TestSupport, TempDirWritesReadsAndCleansUp)
{
    wxString root;
    {
        TempDir dir;
        root = dir.path();
        wxString p = dir.write("a/b.txt", "hello");
        EXPECT_EQ(TempDir::read(p), "hello");
    }
    EXPECT_FALSE(wxFileName::DirExists(root));
}

TEST(TestSupport, EventLoopDeliversPostedEventsAndTimers)
{
    wxEvtHandler handler;
    int calls = 0;
    handler.Bind(wxEVT_THREAD, [&](wxThreadEvent&) { ++calls; });
    handler.QueueEvent(new wxThreadEvent());
    EXPECT_TRUE(runEventLoopUntil([&] { return calls == 1; }, 2000));

    wxTimer timer;
    bool fired = false;
    timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) { fired = true; });
    timer.StartOnce(10);
    EXPECT_TRUE(runEventLoopUntil([&] { return fired; }, 2000));
}
