// InfoWindow: a small notification window that shows a message for a while and closes by itself,
// without taking the focus from the window the user works in.
#pragma once

#include <wx/frame.h>
#include <wx/timer.h>

class InfoWindow : public wxFrame
{
public:
    enum Flags : unsigned
    {
        FLAG_WARNING = 0x40, ///< the warning icon instead of the information icon
    };

    /// Shows `message` under `title` for `showMs` milliseconds, unless a window with the same message is
    /// already shown (that one is returned). `parent` may be null. `repeat` is kept with the window for
    /// the callers that pass it; the least window shows the message once.
    static InfoWindow* Display(wxWindow* parent, const wxString& title, const wxString& message,
                               unsigned flags, unsigned showMs, unsigned repeat);
    /// The shown window with this message, or null.
    static InfoWindow* FindShown(const wxString& message);

    const wxString& GetMessage() const { return m_message; }
    unsigned GetFlags() const { return m_flags; }

private:
    InfoWindow(wxWindow* parent, const wxString& title, const wxString& message, unsigned flags,
               unsigned showMs, unsigned repeat);
    ~InfoWindow() override;
    void OnTimer(wxTimerEvent& event);
    void OnClick(wxMouseEvent& event);

    wxString m_message;
    unsigned m_flags;
    unsigned m_repeat;
    wxTimer m_timer;
};
