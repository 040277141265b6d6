/*
 * Lays out an HTML page and an opacity slider in a frame, then lets mouse and slider events drive
 * the frame's transparency. Every slider event stores its position in m_alpha, OnLeave applies
 * that value and OnEnter overrides it with full opacity. The pin point and the page height taken
 * in the constructor give OnButton its two positions. The registry is a static map of plain
 * pointers, apart from the panels' own lifetime.
 */
#include "controls/InfoPanel.h"

#include "common/ui/ProgramIcon.h"

#include <wx/html/htmlwin.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/slider.h>

InfoPanelHash InfoPanelHelper::m_panels;

namespace {
constexpr int kSliderId = 1;
}

wxBEGIN_EVENT_TABLE(InfoPanel, wxFrame)
    EVT_ENTER_WINDOW(InfoPanel::OnEnter)
    EVT_LEAVE_WINDOW(InfoPanel::OnLeave)
    EVT_COMMAND_SCROLL_THUMBTRACK(kSliderId, InfoPanel::OnSlider)
    EVT_COMMAND_SCROLL_THUMBRELEASE(kSliderId, InfoPanel::OnSlider)
    EVT_COMMAND_SCROLL_TOP(kSliderId, InfoPanel::OnSlider)
    EVT_COMMAND_SCROLL_BOTTOM(kSliderId, InfoPanel::OnSlider)
    EVT_COMMAND_SCROLL_LINEUP(kSliderId, InfoPanel::OnSlider)
    EVT_COMMAND_SCROLL_LINEDOWN(kSliderId, InfoPanel::OnSlider)
    EVT_COMMAND_SCROLL_PAGEUP(kSliderId, InfoPanel::OnSlider)
    EVT_COMMAND_SCROLL_PAGEDOWN(kSliderId, InfoPanel::OnSlider)
wxEND_EVENT_TABLE()

InfoPanel::InfoPanel(wxWindow* parent, const wxString& html, const wxString& title, int id,
                     const wxPoint& pinPoint, bool)
    : wxFrame(parent, id, title, pinPoint, wxDefaultSize, wxCAPTION | wxFRAME_FLOAT_ON_PARENT)
{
    setProgramIcon(this);
    m_pinPoint = pinPoint;
    m_html = new wxHtmlWindow(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxHW_SCROLLBAR_NEVER,
                              "htmlWindow");
    m_html->SetBorders(2);
    m_html->SetPage(html);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_html, 1, wxEXPAND);
    const wxColour face = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
    SetBackgroundColour(face);
    m_html->SetBackgroundColour(face);
    SetSizer(sizer);
    // The page must be set before this, since its laid-out size gives both the sizer minimum and
    // m_height.
    const wxSize page = m_html->GetVirtualSize();
    sizer->SetItemMinSize(m_html, page.x + 20, page.y + 5);
    sizer->Layout();
    m_height = page.y + 3;
    Refresh();
    // Enter and leave events do not propagate to a parent, so the page window needs its own
    // bindings to the same handlers.
    m_html->Bind(wxEVT_ENTER_WINDOW, &InfoPanel::OnEnter, this);
    m_html->Bind(wxEVT_LEAVE_WINDOW, &InfoPanel::OnLeave, this);
    // The start value 180 equals m_alpha's initial value; change both together.
    auto* slider =
        new wxSlider(this, kSliderId, 180, 0, 255, wxDefaultPosition, wxDefaultSize, wxSL_HORIZONTAL);
    sizer->Add(slider, 0, wxEXPAND | wxALL, 5);
    sizer->Layout();
}

void InfoPanel::SetPinPoint(const wxPoint& point)
{
    m_pinPoint = point;
    Move(point);
}

void InfoPanel::OnEnter(wxMouseEvent&)
{
    SetTransparent(255);
}

void InfoPanel::OnLeave(wxMouseEvent&)
{
    SetTransparent(wxByte(m_alpha & 0xFF));
}

void InfoPanel::OnSlider(wxScrollEvent& event)
{
    m_alpha = event.GetPosition();
    SetTransparent(wxByte(m_alpha & 0xFF));
}

void InfoPanel::OnButton(wxCommandEvent&)
{
    const wxPoint at = GetPosition();
    // With the pin at (100, 400) and m_height 203, the first call moves to (100, 197) and the next
    // returns to the pin. A panel dragged elsewhere also goes back to the pin first.
    const bool pinned = at == m_pinPoint;
    Move(pinned ? wxPoint(at.x, at.y - m_height) : m_pinPoint);
    if (m_button)
        m_button->SetLabel(pinned ? "Open" : "Close");
}

InfoPanel* InfoPanelHelper::GetPanel(const wxString& name)
{
    // Looked up with find because operator[] would insert a null entry for an unknown name.
    const auto found = m_panels.find(name);
    return found == m_panels.end() ? nullptr : found->second;
}

void InfoPanelHelper::SetPanel(InfoPanel* panel, const wxString& name)
{
    m_panels[name] = panel;
}
