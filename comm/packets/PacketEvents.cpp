/*
 * Defines four event types with their run-time class information; each constructor passes its own
 * type to wxEvent, so handlers bound to that type get the matching class.
 */
#include "comm/packets/PacketEvents.h"

wxDEFINE_EVENT(wxEVT_INPUT, InputEvent);
// Creating an event by class name needs a default constructor, which the default id supplies.
wxIMPLEMENT_DYNAMIC_CLASS(InputEvent, wxEvent);

wxDEFINE_EVENT(wxEVT_TRIGGERFRAME, TriggerFrameEvent);
wxIMPLEMENT_DYNAMIC_CLASS(TriggerFrameEvent, wxEvent);

wxDEFINE_EVENT(wxEVT_TRIGGER_FRAME_SYNCING, TriggerFrameSyncingEvent);
wxIMPLEMENT_DYNAMIC_CLASS(TriggerFrameSyncingEvent, wxEvent);

wxDEFINE_EVENT(wxEVT_TRIGGERLOG, TriggerLogEvent);
wxIMPLEMENT_DYNAMIC_CLASS(TriggerLogEvent, wxEvent);

InputEvent::InputEvent(int id) : wxEvent(id, wxEVT_INPUT) {}

TriggerFrameEvent::TriggerFrameEvent(int id) : wxEvent(id, wxEVT_TRIGGERFRAME) {}

TriggerFrameSyncingEvent::TriggerFrameSyncingEvent(int id) : wxEvent(id, wxEVT_TRIGGER_FRAME_SYNCING) {}

TriggerLogEvent::TriggerLogEvent(int id) : wxEvent(id, wxEVT_TRIGGERLOG) {}
