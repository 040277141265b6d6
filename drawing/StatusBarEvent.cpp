/*
 * Defines the status bar's three event types and a constructor that uses window id -1 and copies
 * the descriptor.
 */
#include "drawing/StatusBarEvent.h"

wxDEFINE_EVENT(wxEVT_STATUSBAR_CLICK, StatusBarEvent);
wxDEFINE_EVENT(wxEVT_STATUSBAR_HOVER, StatusBarEvent);
wxDEFINE_EVENT(wxEVT_STATUSBAR_CHANGED, StatusBarEvent);
wxIMPLEMENT_DYNAMIC_CLASS(StatusBarEvent, wxEvent);

StatusBarEvent::StatusBarEvent(const StatusTextDesc& desc, wxEventType type) : wxEvent(-1, type), m_desc(desc)
{
}
