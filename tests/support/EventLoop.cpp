#include "tests/support/EventLoop.h"

#include <wx/app.h>
#include <wx/apptrait.h>
#include <wx/evtloop.h>
#include <wx/stopwatch.h>

bool runEventLoopUntil(const std::function<bool()>& done, int timeoutMs)
{
    // One loop for the whole test process: a worker thread that wakes the loop just as a test
    // ends must never find it destroyed. The traits give the loop that fits the running
    // application: console in the headless tests, GTK in the window tests.
    static wxEventLoopBase* const loop = wxApp::GetTraitsIfExists()->CreateEventLoop();
    wxEventLoopActivator activate(loop);
    wxStopWatch sw;
    while (true)
    {
        if (wxAppConsole* app = wxAppConsole::GetInstance())
            app->ProcessPendingEvents();
        if (done())
            return true;
        if (sw.Time() >= timeoutMs)
            return false;
        loop->DispatchTimeout(5);
    }
}

void runEventLoopFor(int ms)
{
    runEventLoopUntil([] { return false; }, ms);
}
