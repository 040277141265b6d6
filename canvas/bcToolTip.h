// The canvas tooltip: a framed label that lies above the other widgets of its host, stays transparent
// until shown, fades in after a delay next to the pointer, stays inside the host's client area and fades
// out after its display time or when the pointer leaves the explained widget or touches the tip.
#pragma once

#include "canvas/bcLabel.h"

#include <wx/timer.h>

class bcToolTip : public bcLabel
{
public:
    static constexpr int kTimerId = 0;

    bcToolTip(BitmapCanvasParentBase* parent, const wxString& message);
    ~bcToolTip() override;

    /// Sets the text in the tip's look; an empty message removes the text level.
    void SetTipMessage(const wxString& message);
    /// Places the tip at the point (kept inside the host) and shows it after the delay (0: at once)
    /// for the display time.
    void ShowTip(const wxPoint& point, int displayTime, int delay);
    void HideTip();
    void DoShowTip();
    void DoHideTip();

    bool IsTimerRunning() const { return m_timer.IsRunning(); }
    bool IsShowPending() const { return m_showPending; }

private:
    void OnTimer(wxTimerEvent& event);
    void OnLeave(wxMouseEvent& event);

    wxTimer m_timer;
    int m_displayTime = 0;
    bool m_showPending = true;

    wxDECLARE_EVENT_TABLE();
};
