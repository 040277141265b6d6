/*
 * Binds three event types to handlers that all end in `fanOut`, which passes the event on
 * synchronously, so the sender continues only after the last registered handler has returned.
 */
#include "app/QuorDeskEventDispatcher.h"

#include "comm/device/DeviceControllerEvents.h"
#include "common/GeneralEvent.h"
#include "common/LinkEvents.h"

#include <algorithm>

QuorDeskEventDispatcher::QuorDeskEventDispatcher()
{
    Bind(wxEVT_QUOR_DEVICE_CONTROLLER, &QuorDeskEventDispatcher::OnDeviceControllerEvent, this);
    Bind(wxEVT_COMMUNICATION, &QuorDeskEventDispatcher::OnCommunicationEvent, this);
    Bind(wxEVT_GENERAL, &QuorDeskEventDispatcher::OnGeneralEvent, this);
}

void QuorDeskEventDispatcher::addEventHandler(wxEvtHandler* handler)
{
    m_handlers.push_back(handler);
}

void QuorDeskEventDispatcher::removeEventHandler(wxEvtHandler* handler)
{
    const auto it = std::find(m_handlers.begin(), m_handlers.end(), handler);
    if (it != m_handlers.end())
        m_handlers.erase(it);
}

void QuorDeskEventDispatcher::OnDeviceControllerEvent(QuorDeviceControllerEvent& event)
{
    fanOut(event);
}

void QuorDeskEventDispatcher::OnCommunicationEvent(CommunicationEvent& event)
{
    fanOut(event);
}

void QuorDeskEventDispatcher::OnGeneralEvent(GeneralEvent& event)
{
    fanOut(event);
}

void QuorDeskEventDispatcher::fanOut(wxEvent& event)
{
    // A handler may register or remove handlers while it handles the event; this event still goes to
    // the handlers registered when it arrived.
    const std::vector<wxEvtHandler*> handlers = m_handlers;
    // The result of `ProcessEvent` is ignored, so a handler that consumes the event does not keep
    // it from later ones. A handler removed during the loop is still called if its turn is to
    // come, so it must stay alive until the loop ends.
    for (wxEvtHandler* h : handlers)
        h->ProcessEvent(event);
}
