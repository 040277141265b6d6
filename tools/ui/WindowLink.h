// Where a worker's reports go while its window lives: the window cuts the link when it goes, so a report
// posted afterwards is dropped instead of reaching a destroyed window.
#pragma once

#include <wx/event.h>

#include <mutex>

class WindowLink
{
public:
    explicit WindowLink(wxEvtHandler* target) : m_target(target) {}
    /// Queues the event to the window, or drops it once the window is gone. Any thread.
    void post(wxEvent* event)
    {
        std::lock_guard<std::mutex> hold(m_lock);
        if (m_target)
            wxQueueEvent(m_target, event);
        else
            delete event;
    }
    void cut()
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_target = nullptr;
    }

private:
    std::mutex m_lock;
    wxEvtHandler* m_target;
};
