#include "tests/support/EventLoop.h"

#include <wx/app.h>
#include <wx/apptrait.h>
#include <wx/evtloop.h>
#include <wx/stopwatch.h>

#include <memory>

bool runEventLoopUntil(const std::function<bool()>& done, int timeoutMs)
{
    // The traits give the loop that fits the running application: console in the headless
    // tests, GTK in the window tests.
    std::unique_ptr<wxEventLoopBase> loop(wxApp::GetTraitsIfExists()->CreateEventLoop());
    wxEventLoopActivator activate(loop.get());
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
