// The small notice that tells how to leave full screen: a frameless window on top of its parent that
// closes itself after a while.
#pragma once

#include <wx/frame.h>
#include <wx/timer.h>

class FullScreenNotice : public wxFrame
{
public:
    static constexpr const char* NAME = "FullScreenNotice";

    /// Shows the notice over `parent` for `ms` milliseconds.
    static FullScreenNotice* Display(wxWindow* parent, const wxString& title, const wxString& message,
                                     int ms);

    const wxString& GetMessage() const { return m_message; }

private:
    FullScreenNotice(wxWindow* parent, const wxString& title, const wxString& message, int ms);
    void OnTimer(wxTimerEvent& event);

    wxString m_message;
    wxTimer m_timer;
};
