/*
 * Keeps a list of the live notification windows so that a message already on screen is not shown
 * twice. Display returns the listed match or creates a window, whose constructor registers, places
 * and shows it and starts its timer. The timer or a click calls Destroy, and the destructor takes
 * the window off the list.
 */
#include "common/ui/InfoWindow.h"

#include <wx/artprov.h>
#include <wx/display.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

#include <algorithm>
#include <vector>

namespace {
// The pointers are not owned: each stays valid because a window removes itself on destruction.
std::vector<InfoWindow*>& shownInfoWindows()
{
    static std::vector<InfoWindow*> windows;
    return windows;
}
} // namespace

InfoWindow* InfoWindow::Display(wxWindow* parent, const wxString& title, const wxString& message,
                                unsigned flags, unsigned showMs, unsigned repeat)
{
    // The match is by message text alone: the shown window keeps its own title, flags and
    // remaining time.
    if (InfoWindow* shown = FindShown(message))
        return shown;
    return new InfoWindow(parent, title, message, flags, showMs, repeat);
}

InfoWindow* InfoWindow::FindShown(const wxString& message)
{
    for (InfoWindow* window : shownInfoWindows())
        if (window->m_message == message && !window->IsBeingDeleted())
            return window;
    return nullptr;
}

InfoWindow::InfoWindow(wxWindow* parent, const wxString& title, const wxString& message, unsigned flags,
                       unsigned showMs, unsigned repeat)
    : wxFrame(parent, wxID_ANY, title, wxDefaultPosition, wxDefaultSize,
              wxCAPTION | wxSTAY_ON_TOP | wxFRAME_TOOL_WINDOW | wxFRAME_NO_TASKBAR | wxBORDER_SIMPLE),
      m_message(message), m_flags(flags), m_repeat(repeat), m_timer(this)
{
    shownInfoWindows().push_back(this);
    auto* panel = new wxPanel(this);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    const wxArtID icon = (flags & FLAG_WARNING) ? wxART_WARNING : wxART_INFORMATION;
    row->Add(new wxStaticBitmap(panel, wxID_ANY, wxArtProvider::GetBitmap(icon, wxART_MESSAGE_BOX)), 0,
             wxALL | wxALIGN_CENTER_VERTICAL, 10);
    row->Add(new wxStaticText(panel, wxID_ANY, message), 1, wxALL | wxALIGN_CENTER_VERTICAL, 10);
    panel->SetSizer(row);
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(panel, 1, wxEXPAND);
    // The fit must come before the placement below, which subtracts the window's final size.
    SetSizerAndFit(top);
    // Bottom right of the screen the parent is on, clear of the work area's edge.
    const int screen = wxDisplay::GetFromWindow(parent ? parent : this);
    const wxRect area = wxDisplay(screen == wxNOT_FOUND ? 0u : unsigned(screen)).GetClientArea();
    const wxSize size = GetSize();
    // On a work area of 1920 x 1040 at (0, 0), GetRight() is 1919 and GetBottom() 1039, so a 300 x
    // 80 window goes to (1603, 943).
    SetPosition(wxPoint(area.GetRight() - size.x - 16, area.GetBottom() - size.y - 16));
    panel->Bind(wxEVT_LEFT_DOWN, &InfoWindow::OnClick, this);
    Bind(wxEVT_TIMER, &InfoWindow::OnTimer, this);
    ShowWithoutActivating();
    // A showMs of 0 becomes 1 ms, so the window still closes by itself.
    m_timer.StartOnce(int(std::max(1u, showMs)));
}

InfoWindow::~InfoWindow()
{
    auto& windows = shownInfoWindows();
    windows.erase(std::remove(windows.begin(), windows.end(), this), windows.end());
}

void InfoWindow::OnTimer(wxTimerEvent&)
{
    Destroy();
}

void InfoWindow::OnClick(wxMouseEvent&)
{
    // A frame is deleted only at idle time after Destroy, so the timer could otherwise still fire
    // in between.
    m_timer.Stop();
    Destroy();
}
