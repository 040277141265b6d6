#include "firstwindows/ControlExtensions.h"

#include "common/Logger.h"

#include <wx/filename.h>

wxBitmapLayer::wxBitmapLayer(signed char depth, const wxString& file, wxBitmapType type)
    : wxBitmap(file, type), m_depth(depth)
{
}

wxBitmapLayer::wxBitmapLayer(signed char depth, const wxString& file, const wxString& name, wxBitmapType type)
    : wxBitmap(file, type), m_depth(depth), m_name(name)
{
}

wxBEGIN_EVENT_TABLE(wxStaticTextEx, wxStaticText)
    EVT_MOUSE_EVENTS(wxStaticTextEx::OnMouse)
wxEND_EVENT_TABLE()

wxStaticTextEx::wxStaticTextEx(wxWindow* parent, wxWindowID id, const wxString& label, const wxPoint& pos,
                               const wxSize& size, long style, const wxString& name)
    : wxStaticText(parent, id, label, pos, size, style, name), m_parent(parent)
{
}

void wxStaticTextEx::OnMouse(wxMouseEvent& event)
{
    if (!m_parent)
        return;
    wxMouseEvent forwarded(event);
    const wxPoint offset = GetPosition();
    forwarded.m_x += offset.x;
    forwarded.m_y += offset.y;
    m_parent->GetEventHandler()->ProcessEvent(forwarded);
}
