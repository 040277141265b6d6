/*
 * Defines the event types for link and logging states and words two of them, the ECU state and the
 * UDP event, as text. A sender sets the state on a new event and posts it; Clone() gives the queue
 * its copy.
 */
#include "common/LinkStateEvents.h"

wxDEFINE_EVENT(wxEVT_GPS, GPSEvent);
wxIMPLEMENT_DYNAMIC_CLASS(GPSEvent, wxEvent);

wxDEFINE_EVENT(wxEVT_GPS_COMM, GPSCommEvent);
wxIMPLEMENT_DYNAMIC_CLASS(GPSCommEvent, wxEvent);

wxDEFINE_EVENT(wxEVT_AIM, AIMEvent);
wxIMPLEMENT_DYNAMIC_CLASS(AIMEvent, wxEvent);

wxDEFINE_EVENT(wxEVT_ECU, ECUEvent);
wxIMPLEMENT_DYNAMIC_CLASS(ECUEvent, wxEvent);

wxDEFINE_EVENT(wxEVT_ECU_COMM, ECUCommEvent);
wxIMPLEMENT_DYNAMIC_CLASS(ECUCommEvent, wxEvent);

wxDEFINE_EVENT(wxEVT_ECU_LOG, ECULogEvent);
wxIMPLEMENT_DYNAMIC_CLASS(ECULogEvent, wxEvent);

wxDEFINE_EVENT(wxEVT_SELECT_INPUT, SelectInputEvent);
wxIMPLEMENT_DYNAMIC_CLASS(SelectInputEvent, wxEvent);

wxDEFINE_EVENT(wxEVT_UDP, UDPEvent);
wxIMPLEMENT_DYNAMIC_CLASS(UDPEvent, wxEvent);

GPSEvent::GPSEvent(int id) : wxEvent(id, wxEVT_GPS) {}

GPSCommEvent::GPSCommEvent(int id) : wxEvent(id, wxEVT_GPS_COMM) {}

AIMEvent::AIMEvent(int id) : wxEvent(id, wxEVT_AIM) {}

ECUEvent::ECUEvent(int id) : wxEvent(id, wxEVT_ECU) {}

// A new event holds state 0, which falls to the default and reads as not connected.
wxString ECUEvent::getStateAsString() const
{
    switch (m_state)
    {
    case ECU_CONNECTED:
        return "ECU connected!";
    case ECU_BOOT_MODE:
        return "ECU in boot mode!";
    case ECU_AIM_MODE:
        return "ECU in AIM mode!";
    default:
        return "ECU not connected!";
    }
}

ECUCommEvent::ECUCommEvent(int id, State state) : wxEvent(id, wxEVT_ECU_COMM), m_state(state) {}

ECULogEvent::ECULogEvent(int id) : wxEvent(id, wxEVT_ECU_LOG) {}

SelectInputEvent::SelectInputEvent(int id) : wxEvent(id, wxEVT_SELECT_INPUT) {}

UDPEvent::UDPEvent(int id) : wxEvent(id, wxEVT_UDP) {}

wxString UDPEvent::getEventAsString() const
{
    // The first operand must be a wxString, since two plain literals cannot be added. The count
    // follows SetData() until SetCount() overrides it; a time-out without data gives "Type =
    // TIMEOUT, received bytes: 0".
    return wxString("Type = ") + (m_kind == UDP_TIMEOUT ? "TIMEOUT" : "UNKNOWN") +
           wxString::Format(", received bytes: %d", m_count);
}
