// Fan-out of one event to a set of framework event handlers.
#pragma once

#include <set>

class wxEvent;
class wxEvtHandler;

/// A set of event handlers that each receive a queued copy of an event. Used on the GUI thread only:
/// windows register while they wait for a result and unregister when they close. Owns no handler.
class EventHandlerContainer
{
public:
    EventHandlerContainer() = default;
    virtual ~EventHandlerContainer() = default;

    /// Adds the handler unless it is already there; true either way.
    bool AddEvtHandler(wxEvtHandler* handler);
    /// Removes the handler; true when it was there.
    bool RemoveEvtHandler(wxEvtHandler* handler);
    /// Queues a copy of the event to every handler, in ascending order of the handlers' addresses.
    void SendEvent(wxEvent& event);

private:
    std::set<wxEvtHandler*> m_handlers;
};
