// The fan-out of device-controller, communication and general events (the ECU's answers to writes): the
// device controller has one event handler, and this hands each of its events to every registered handler
// in registration order.
#pragma once

#include <vector>
#include <wx/event.h>

class QuorDeviceControllerEvent;
class CommunicationEvent;
class GeneralEvent;

class QuorDeskEventDispatcher : public wxEvtHandler
{
public:
    QuorDeskEventDispatcher();

    /// Not owned. No duplicate check: a handler added twice sees every event twice.
    void addEventHandler(wxEvtHandler* handler);
    /// Removes the first registration of `handler`, if any.
    void removeEventHandler(wxEvtHandler* handler);
    size_t handlerCount() const { return m_handlers.size(); }

private:
    void OnDeviceControllerEvent(QuorDeviceControllerEvent& event);
    void OnCommunicationEvent(CommunicationEvent& event);
    void OnGeneralEvent(GeneralEvent& event);
    void fanOut(wxEvent& event);

    std::vector<wxEvtHandler*> m_handlers;
};
