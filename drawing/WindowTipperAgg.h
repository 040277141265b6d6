// The small borderless tip window of the canvas widgets: the message drawn once into a bitmap (a light
// gradient box, a black border, black text with a white shadow), shown near the mouse after a delay for
// a while, hidden when the mouse leaves the widget or touches the tip.
#pragma once

#include <wx/bitmap.h>
#include <wx/frame.h>
#include <wx/string.h>
#include <wx/timer.h>

class WindowTipperAgg : public wxFrame
{
public:
    /// Made hidden, with no message and no label.
    WindowTipperAgg(wxWindow* parent, int id, const wxPoint& pos);
    ~WindowTipperAgg() override;

    /// Renders the label for the message and sizes the window to it; the position stays.
    void SetMessage(const wxString& message);
    /// Renders the label when the message differs from the current one; the label size, or (-1, -1)
    /// before any label exists.
    wxSize DrawLabel(const wxString& message);
    /// Shows the tip at `pos` for showTime ms at once, or, with a delay, after `delay` ms below the mouse
    /// of that moment.
    void ShowWindow(const wxPoint& pos, int showTime, int delay);
    /// Shows the tip at once for `time` ms, at the owner's screen position when asked, and gives the owner
    /// the keyboard focus back.
    void ShowWindow(int time, bool atOwner);
    void HideWin();

    void OnTimer(wxTimerEvent& event);
    void OnPaint(wxPaintEvent& event);
    void OnLeave(wxMouseEvent& event);

    static const int m_timerId = 42;
    /// How far below the mouse a delayed tip appears.
    static const int m_mouseOffsetY = 18;

protected:
    wxWindow* m_owner;
    wxTimer m_timer;
    wxBitmap* m_bitmap = nullptr;
    wxString m_message;
    int m_showTime = 100;
    bool m_delayedShow = false;

    wxDECLARE_EVENT_TABLE();
};
