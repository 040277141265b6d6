#include "common/RefreshRateLimiter.h"

#include <wx/time.h>

#include <algorithm>
#include <climits>

RefreshRateLimiter::RefreshRateLimiter(std::function<void()> repaint, uint32_t intervalMs)
    : m_repaint(std::move(repaint)), m_interval(intervalMs), m_timer(this)
{
    Bind(wxEVT_TIMER, &RefreshRateLimiter::onTimer, this, m_timer.GetId());
}

RefreshRateLimiter::~RefreshRateLimiter()
{
    m_timer.Stop();
}

void RefreshRateLimiter::start()
{
    m_timer.Start(static_cast<int>(std::min<uint32_t>(m_interval, INT_MAX)), wxTIMER_CONTINUOUS);
}

void RefreshRateLimiter::stop()
{
    m_timer.Stop();
}

void RefreshRateLimiter::refresh()
{
    m_pending = true;
}

void RefreshRateLimiter::tick(wxLongLong nowMs)
{
    // A tick already queued when the timer was stopped must not repaint.
    if (!m_timer.IsRunning())
        return;
    const wxLongLong elapsed = nowMs - m_previousTick;
    m_previousTick = nowMs;
    if (m_pending && elapsed >= wxLongLong(m_interval))
    {
        m_pending = false;
        m_repaint();
    }
}

void RefreshRateLimiter::onTimer(wxTimerEvent&)
{
    tick(wxGetLocalTimeMillis());
}
