#include "tests/support/EventLoop.h"

#include <wx/app.h>
#include <wx/apptrait.h>
#include <wx/evtloop.h>
#include <wx/stopwatch.h>

#include <vector>

namespace {

/// The longest stretch of the loop without the application's idle processing, in milliseconds.
constexpr long IdleGapMs = 100;

/// When the application last ran its idle processing (the idle events and the deletion of the windows
/// and objects destroyed since), on the stopwatch of the whole process.
class IdleWatch
{
public:
    /// Runs the idle processing when the toolkit has not run it for `IdleGapMs`.
    void keepUp()
    {
        wxAppConsole* app = wxAppConsole::GetInstance();
        if (!app)
            return;
        if (app != m_app)
        {
            // The handler goes on to the application's own ones: it only notes the time.
            app->Bind(wxEVT_IDLE, [this](wxIdleEvent& event) {
                m_last = m_clock.Time();
                event.Skip();
            });
            m_app = app;
            m_last = m_clock.Time();
        }
        if (m_clock.Time() - m_last < IdleGapMs)
            return;
        app->ProcessIdle();
        m_last = m_clock.Time();
    }

private:
    wxAppConsole* m_app = nullptr;
    wxStopWatch m_clock;
    long m_last = 0;
};

} // namespace

bool runEventLoopUntil(const std::function<bool()>& done, int timeoutMs)
{
    // One loop for each depth of nesting for the whole test process: a worker thread that wakes the loop
    // just as a test ends must never find it destroyed. A wait inside a stand-in for a modal box runs a loop
    // of its own, as the box's does. The traits give the loop that fits the running application: console in
    // the headless tests, GTK in the window tests.
    static std::vector<wxEventLoopBase*> loops;
    static size_t depth = 0;
    if (loops.size() <= depth)
        loops.push_back(wxApp::GetTraitsIfExists()->CreateEventLoop());
    wxEventLoopBase* const loop = loops[depth];
    struct Nested
    {
        Nested() { ++depth; }
        ~Nested() { --depth; }
    } nested;
    // The toolkit runs the idle processing only when no timer or window event is ready: on a loaded
    // machine a loop whose every pass outlasts a timer's interval would otherwise never delete a
    // destroyed window, and a wait for its end would run out.
    static IdleWatch idle;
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
        idle.keepUp();
    }
}

void runEventLoopFor(int ms)
{
    runEventLoopUntil([] { return false; }, ms);
}
