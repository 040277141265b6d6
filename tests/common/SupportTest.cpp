// Checks the test harness itself: temporary folders and the console event loop.
#include "common/DirHelper.h"
#include "tests/support/EventLoop.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/event.h>
#include <wx/filename.h>
#include <wx/timer.h>

#include <cstdlib>

#include <sys/wait.h>
#include <unistd.h>

TEST(TestSupport, TempDirWritesReadsAndCleansUp)
{
    // The path is kept outside the inner block because the check on it comes after TempDir's
    // destructor has run.
    wxString root;
    {
        TempDir dir;
        root = dir.path();
        wxString p = dir.write("a/b.txt", "hello");
        EXPECT_EQ(TempDir::read(p), "hello");
    }
    EXPECT_FALSE(wxFileName::DirExists(root));
}

// A folder setting left pointing into a test's folder is restored by a later test, and restoring a folder
// setting makes the folder again: the test program removes it when it ends.
TEST(TestSupport, ATempFolderMadeAgainAfterItsTestIsRemovedWhenTheProgramEnds)
{
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    // Removal at program end can only be observed from outside, so a child process plays the test
    // program and the parent looks at the disk after it has gone.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        ::close(pipeEnds[0]);
        DirHelper::Scope paths;
        std::string made;
        {
            TempDir dir;
            made = dir.path().utf8_string();
            DirHelper::SetPath(DH_CONFIG, dir.path());
        }
        // This must be recorded before the next SetPath, which creates the folder again.
        const bool removed = !wxFileName::DirExists(wxString::FromUTF8(made));
        DirHelper::SetPath(DH_CONFIG, wxString::FromUTF8(made));
        const bool madeAgain = wxFileName::DirExists(wxString::FromUTF8(made));
        // The report is the path, a tab and a verdict; the parent splits it at the first tab.
        const std::string report = made + (removed && madeAgain ? "\tok" : "\tnot made again");
        const bool sent = ::write(pipeEnds[1], report.data(), report.size()) == ssize_t(report.size());
        ::close(pipeEnds[1]);
        // std::exit runs exit handlers and static destructors, which _exit would skip. It does not
        // unwind the stack, so the destructor of paths does not run here.
        std::exit(sent ? 0 : 1);
    }
    ::close(pipeEnds[1]);
    std::string report;
    char buffer[512];
    // read returns 0 only when no write end remains open, so the parent had to close its own copy
    // first or this loop would never finish.
    for (ssize_t n; (n = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
        report.append(buffer, size_t(n));
    ::close(pipeEnds[0]);
    int status = 0;
    // Waiting for the child ensures its exit work is over before the folder is checked.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const wxString folder = wxString::FromUTF8(report).BeforeFirst('\t');
    ASSERT_EQ(wxString::FromUTF8(report).AfterFirst('\t'), "ok") << report;
    EXPECT_TRUE(folder.Contains("quortest-"));
    EXPECT_FALSE(wxFileName::DirExists(folder));
}

TEST(TestSupport, EventLoopDeliversPostedEventsAndTimers)
{
    wxEvtHandler handler;
    int calls = 0;
    handler.Bind(wxEVT_THREAD, [&](wxThreadEvent&) { ++calls; });
    // The handler takes ownership of the queued event, and nothing is delivered until the loop
    // runs.
    handler.QueueEvent(new wxThreadEvent());
    EXPECT_TRUE(runEventLoopUntil([&] { return calls == 1; }, 20000));

    wxTimer timer;
    bool fired = false;
    timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) { fired = true; });
    timer.StartOnce(10);
    EXPECT_TRUE(runEventLoopUntil([&] { return fired; }, 20000));
}
