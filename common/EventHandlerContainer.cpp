#include "common/EventHandlerContainer.h"

#include <wx/event.h>

bool EventHandlerContainer::AddEvtHandler(wxEvtHandler* handler)
{
    m_handlers.insert(handler);
    return true;
}

bool EventHandlerContainer::RemoveEvtHandler(wxEvtHandler* handler)
{
    return m_handlers.erase(handler) > 0;
}

void EventHandlerContainer::SendEvent(wxEvent& event)
{
    for (wxEvtHandler* handler : m_handlers)
        handler->AddPendingEvent(event);
}
