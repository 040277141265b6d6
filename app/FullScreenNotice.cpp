/*
 * Puts a small frame near the lower right corner of its parent and removes it when a one-shot
 * timer fires. Display is the only way in: it destroys an earlier notice found by name, then the
 * constructor builds, places and shows the new one. The frame destroys itself, so callers must not
 * delete the returned pointer or keep it beyond the given time.
 */
#include "app/FullScreenNotice.h"

#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

FullScreenNotice* FullScreenNotice::Display(wxWindow* parent, const wxString& title, const wxString& message,
                                            int ms)
{
    // One notice at a time: a quick second toggle must not stack them.
    if (wxWindow* old = wxWindow::FindWindowByName(NAME, parent))
        old->Destroy();
    return new FullScreenNotice(parent, title, message, ms);
}

FullScreenNotice::FullScreenNotice(wxWindow* parent, const wxString& title, const wxString& message, int ms)
    : wxFrame(parent, wxID_ANY, title, wxDefaultPosition, wxDefaultSize,
              wxFRAME_TOOL_WINDOW | wxFRAME_NO_TASKBAR | wxSTAY_ON_TOP | wxBORDER_SIMPLE |
                  wxFRAME_FLOAT_ON_PARENT,
              NAME),
      m_message(message), m_timer(this)
{
    auto* panel = new wxPanel(this);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* heading = new wxStaticText(panel, wxID_ANY, title);
    heading->SetFont(heading->GetFont().Bold());
    sizer->Add(heading, 0, wxALL, 8);
    sizer->Add(new wxStaticText(panel, wxID_ANY, message), 0, wxLEFT | wxRIGHT | wxBOTTOM, 8);
    panel->SetSizer(sizer);
    sizer->SetSizeHints(this);
    if (parent)
    {
        // Needs the final size, so it follows SetSizeHints. With the parent's edges at 1919 and
        // 1079, a 300 by 80 notice goes to 1599, 979.
        const wxRect area = parent->GetScreenRect();
        SetPosition(wxPoint(area.GetRight() - GetSize().x - 20, area.GetBottom() - GetSize().y - 20));
    }
    Bind(wxEVT_TIMER, &FullScreenNotice::OnTimer, this);
    m_timer.StartOnce(ms);
    Show();
}

void FullScreenNotice::OnTimer(wxTimerEvent&)
{
    Destroy();
}
