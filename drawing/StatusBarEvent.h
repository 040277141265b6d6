// Events of the canvas status bar: a click on, hovering over or change of one of its fields, carrying the
// field's descriptor (and, for a change, the one it replaced).
#pragma once

#include "drawing/TextDesc.h"

#include <wx/event.h>

class StatusBarEvent;

wxDECLARE_EVENT(wxEVT_STATUSBAR_CLICK, StatusBarEvent);
wxDECLARE_EVENT(wxEVT_STATUSBAR_HOVER, StatusBarEvent);
wxDECLARE_EVENT(wxEVT_STATUSBAR_CHANGED, StatusBarEvent);

class StatusBarEvent : public wxEvent
{
public:
    explicit StatusBarEvent(const StatusTextDesc& desc = DefaultStatusTextDesc,
                            wxEventType type = wxEVT_STATUSBAR_CLICK);

    /// The descriptors are copied deeply, so the clone may be queued to another thread.
    wxEvent* Clone() const override { return new StatusBarEvent(*this); }

    StatusTextDesc GetDesc() const { return m_desc; }
    void SetDesc(const StatusTextDesc& desc) { m_desc = desc; }
    StatusTextDesc GetOldDesc() const { return m_oldDesc; }
    void SetOldDesc(const StatusTextDesc& desc) { m_oldDesc = desc; }
    bool IsClickDown() const { return m_isClickDown; }
    void SetIsClickDown(bool down) { m_isClickDown = down; }
    bool IsEntered() const { return m_isEntered; }
    void SetIsEntered(bool entered) { m_isEntered = entered; }

private:
    bool m_isClickDown = false;
    bool m_isEntered = false;
    StatusTextDesc m_desc;
    StatusTextDesc m_oldDesc;

    wxDECLARE_DYNAMIC_CLASS(StatusBarEvent);
};
