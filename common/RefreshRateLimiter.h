// Turns many repaint requests of one window into at most one repaint per interval.
#pragma once

#include <wx/event.h>
#include <wx/longlong.h>
#include <wx/timer.h>

#include <cstdint>
#include <functional>

/// Lives on the GUI thread. `refresh()` only marks a repaint as wanted; the limiter's own repeating
/// timer performs it, at most once per tick and never on a tick that comes sooner than the interval
/// after the previous tick.
class RefreshRateLimiter : public wxEvtHandler
{
public:
    /// Repaints the whole window without erasing it first. A template so that this headless module
    /// never needs the window classes; only the caller's code does.
    template <class Window>
    RefreshRateLimiter(Window* window, uint32_t intervalMs)
        : RefreshRateLimiter(std::function<void()>([window] { window->Refresh(false, nullptr); }), intervalMs)
    {
    }
    /// Calls `repaint` in place of a window's repaint.
    RefreshRateLimiter(std::function<void()> repaint, uint32_t intervalMs);
    ~RefreshRateLimiter() override;

    RefreshRateLimiter(const RefreshRateLimiter&) = delete;
    RefreshRateLimiter& operator=(const RefreshRateLimiter&) = delete;

    void start();
    void stop();
    /// Marks a repaint as pending; never repaints by itself.
    void refresh();

    /// One timer tick at the local-clock time `nowMs`; the timer calls it with `wxGetLocalTimeMillis()`.
    void tick(wxLongLong nowMs);

private:
    void onTimer(wxTimerEvent& event);

    std::function<void()> m_repaint;
    uint32_t m_interval;
    bool m_pending = false;
    wxTimer m_timer;
    wxLongLong m_previousTick = 0;
};
