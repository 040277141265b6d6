// Fan-out of one event to a set of framework event handlers, and the interface of objects that add
// entries to a context menu built for another object.
#pragma once

#include <set>

class wxEvent;
class wxEvtHandler;
class wxMenu;
class wxObject;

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

/// Adds its own entries to a context menu that is being built for another object.
class MenuExtendsHandlerBase
{
public:
    virtual ~MenuExtendsHandlerBase() = default;
    virtual void ExtendMenu(wxMenu* menu, wxObject* object) = 0;
};
