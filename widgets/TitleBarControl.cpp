/*
 * Paints a caption strip and turns left-button drags on it into moves of the parent window. The
 * label is a separate child window, so its mouse events are bound to the strip's own handlers, and
 * positions are converted from whichever of the two windows the event came from. A press in edit
 * mode captures the mouse and stores a grab offset, moves reuse that offset, and a release or a
 * lost capture clears it. In edit mode, moves and releases outside a drag go on to the grandparent
 * window.
 */
#include "widgets/TitleBarControl.h"
#include "widgets/GaugeGroupManagerIF.h"
#include "widgets/WindowTipper.h"

#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

wxBEGIN_EVENT_TABLE(TitleBarControl, wxPanel)
    EVT_LEFT_DOWN(TitleBarControl::OnLeftDown)
    EVT_LEFT_UP(TitleBarControl::OnLeftUp)
    EVT_MOTION(TitleBarControl::OnMouseMove)
    EVT_MOUSE_CAPTURE_LOST(TitleBarControl::OnCaptureLost)
wxEND_EVENT_TABLE()

TitleBarControl::TitleBarControl(wxWindow* parent, int id, const wxString& text)
    : wxPanel(parent, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxBORDER_NONE)
{
    SetWindowStyle(0);
    const wxColour inactive = wxSystemSettings::GetColour(wxSYS_COLOUR_INACTIVECAPTION);
    SetBackgroundColour(inactive);
    ClearBackground();
    m_text = new wxStaticText(this, wxID_ANY, text, wxDefaultPosition, wxDefaultSize, 0);
    m_text->SetForegroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_CAPTIONTEXT));
    wxFont bold = m_text->GetFont();
    bold.SetWeight(wxFONTWEIGHT_BOLD);
    m_text->SetFont(bold);
    m_text->SetBackgroundColour(inactive);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_text, 0, wxALL, 3);
    SetSizer(sizer);
    sizer->Fit(this);
    sizer->SetSizeHints(this);
    // After the sizer: fitting would shrink the strip to its caption's height.
    SetInitialSize(wxSize(-1, 30));

    // Mouse events do not climb from a child window to its parent, so without these bindings a
    // press on the caption text would neither take the focus nor start a drag.
    m_text->Bind(wxEVT_RIGHT_DOWN, &TitleBarControl::OnTextMouse, this);
    m_text->Bind(wxEVT_MIDDLE_DOWN, &TitleBarControl::OnTextMouse, this);
    m_text->Bind(wxEVT_LEFT_DOWN, &TitleBarControl::OnLeftDown, this);
    m_text->Bind(wxEVT_MOTION, &TitleBarControl::OnMouseMove, this);
    m_text->Bind(wxEVT_LEFT_UP, &TitleBarControl::OnLeftUp, this);
    m_text->Bind(wxEVT_MOUSE_CAPTURE_LOST, &TitleBarControl::OnCaptureLost, this);
}

TitleBarControl::~TitleBarControl()
{
    // The caption still exists here, because child windows are destroyed later by the base class,
    // so both windows can be asked for the capture.
    endDrag();
}

void TitleBarControl::SetActive(bool active)
{
    const wxColour background =
        wxSystemSettings::GetColour(active ? wxSYS_COLOUR_ACTIVECAPTION : wxSYS_COLOUR_INACTIVECAPTION);
    const wxColour text =
        wxSystemSettings::GetColour(active ? wxSYS_COLOUR_CAPTIONTEXT : wxSYS_COLOUR_INACTIVECAPTIONTEXT);
    SetBackgroundColour(background);
    ClearBackground();
    m_text->SetBackgroundColour(background);
    m_text->SetForegroundColour(text);
    m_text->ClearBackground();
    m_text->Refresh(true);
}

void TitleBarControl::SetText(const wxString& text)
{
    m_text->SetLabel(text);
}

wxString TitleBarControl::GetText() const
{
    return m_text->GetLabel();
}

bool TitleBarControl::editMode() const
{
    return m_groupManager && m_groupManager->IsEditMode();
}

wxWindow* TitleBarControl::eventWindow(wxMouseEvent& event)
{
    auto* window = wxDynamicCast(event.GetEventObject(), wxWindow);
    return window ? window : this;
}

void TitleBarControl::passToCarrier(wxMouseEvent& event)
{
    // The carrier is the strip's grandparent. It gets a queued copy of the event, handled after
    // the current handler has returned; without a grandparent the event is dropped.
    wxWindow* carrier = GetParent() ? GetParent()->GetParent() : nullptr;
    if (carrier)
        carrier->GetEventHandler()->AddPendingEvent(event);
}

void TitleBarControl::endDrag()
{
    for (wxWindow* window : {static_cast<wxWindow*>(this), static_cast<wxWindow*>(m_text)})
        if (window && window->HasCapture())
            window->ReleaseMouse();
    m_dragOffset = wxDefaultPosition;
}

void TitleBarControl::OnTextMouse(wxMouseEvent&)
{
    SetActive(true);
}

void TitleBarControl::OnLeftDown(wxMouseEvent& event)
{
    SetFocus();
    if (!editMode() || !GetParent())
        return;
    wxWindow* window = eventWindow(event);
    if (!window->HasCapture())
        window->CaptureMouse();
    const wxPoint screen = window->ClientToScreen(event.GetPosition());
    // The offset mixes screen and parent coordinates, but the fixed difference cancels out in
    // OnMouseMove. With the editor at (100,50) and a grab at screen (640,400) the offset is
    // (540,350); moving the mouse to (650,405) puts the editor at (110,55).
    m_dragOffset = screen - GetParent()->GetPosition();
}

void TitleBarControl::OnMouseMove(wxMouseEvent& event)
{
    if (!editMode())
        return;
    if (!IsDragging())
    {
        passToCarrier(event);
        return;
    }
    if (!event.Dragging() || !event.LeftIsDown() || !GetParent())
        return;
    const wxPoint screen = eventWindow(event)->ClientToScreen(event.GetPosition());
    GetParent()->Move(screen - m_dragOffset);
    if (m_tipper)
    {
        const wxPoint at = GetParent()->GetPosition();
        m_tipper->ShowMsg(wxString::Format("xpos=%i\nypos=%i", at.x, at.y), 1000, true);
    }
}

void TitleBarControl::OnLeftUp(wxMouseEvent& event)
{
    SetFocus();
    // The capture goes on every release: one left behind (edit mode switched off during a drag, a
    // release that arrives elsewhere) would keep the mouse and stop the window being destroyed.
    const bool wasDragging = IsDragging();
    // This resets the offset that IsDragging reads, so the answer had to be taken first. A release
    // that ends a drag is not passed to the carrier.
    endDrag();
    if (editMode() && !wasDragging)
        passToCarrier(event);
}

void TitleBarControl::OnCaptureLost(wxMouseCaptureLostEvent&)
{
    // The capture is already gone at this point, so only the offset is reset and ReleaseMouse is
    // not called.
    m_dragOffset = wxDefaultPosition;
}

void TitleBarControl::OnFocus(wxFocusEvent&)
{
    SetActive(true);
}

void TitleBarControl::OutFocus(wxFocusEvent&)
{
    SetActive(false);
}
