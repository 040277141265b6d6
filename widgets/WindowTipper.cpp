/*
 * Shows one text for a limited time and gives the focus back to the target. ShowMsg sets m_wanted,
 * shows the frame and starts a one-shot timer; the timer or HideWin ends in Conceal, which clears
 * the flag and hides the frame. OnShow uses that flag to undo a show event that arrives after the
 * tip was concealed.
 */
#include "widgets/WindowTipper.h"

#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

wxBEGIN_EVENT_TABLE(WindowTipper, wxFrame)
    EVT_TIMER(0, WindowTipper::OnTimer)
    EVT_SHOW(WindowTipper::OnShow)
wxEND_EVENT_TABLE()

WindowTipper::WindowTipper(wxWindow* parent, int id, const wxPoint& position)
    : wxFrame(parent, id, wxEmptyString, position, wxDefaultSize,
              wxSIMPLE_BORDER | wxFRAME_FLOAT_ON_PARENT | wxFRAME_NO_TASKBAR),
      m_target(parent), m_timer(this, 0)
{
    const wxColour background = wxSystemSettings::GetColour(wxSYS_COLOUR_INFOBK);
    SetBackgroundColour(background);
    ClearBackground();
    m_sizer = new wxBoxSizer(wxVERTICAL);
    m_text = new wxStaticText(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0);
    m_text->SetBackgroundColour(background);
    m_sizer->Add(m_text, 1, wxEXPAND | wxALL, 2);
    SetSizer(m_sizer);
    m_sizer->Fit(this);
    m_sizer->SetSizeHints(this);
}

WindowTipper::~WindowTipper()
{
    m_timer.Stop();
}

void WindowTipper::ShowMsg(const wxString& text, int ms, bool place)
{
    m_wanted = true;
    Show(true);
    // Starting a running wxTimer restarts it, so a second message after 600 of 1000 ms stays for
    // its own full time.
    m_timer.Start(ms, wxTIMER_ONE_SHOT);
    m_text->SetLabel(text);
    m_sizer->Fit(this);
    if (m_target)
    {
        if (place)
            Move(m_target->GetScreenPosition());
        m_target->SetFocus();
    }
}

void WindowTipper::HideWin()
{
    m_timer.Stop();
    Conceal();
}

void WindowTipper::OnTimer(wxTimerEvent&)
{
    Conceal();
}

void WindowTipper::Conceal()
{
    m_wanted = false;
    Show(false);
}

void WindowTipper::OnShow(wxShowEvent& event)
{
    event.Skip();
    // The window system may map a tip that was shown and hidden again before it appeared.
    if (event.IsShown() && !m_wanted)
        CallAfter([this] {
            // The flag is tested again because a new ShowMsg can run before this deferred call.
            if (!m_wanted)
                Show(false);
        });
}

wxString WindowTipper::GetText() const
{
    return m_text->GetLabel();
}
