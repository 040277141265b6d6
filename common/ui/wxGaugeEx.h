// wxGaugeEx: a gauge that pulses by itself on its own timer, for work whose progress cannot be measured
// (the upgrade steps' busy indicator, the dialogs of long jobs).
#pragma once

#include <wx/gauge.h>
#include <wx/timer.h>

/// A gauge that shows indeterminate progress on its own while its timer runs.
class wxGaugeEx : public wxGauge
{
public:
    wxGaugeEx(wxWindow* parent, wxWindowID id, int range, const wxPoint& pos = wxDefaultPosition,
              const wxSize& size = wxDefaultSize, long style = wxGA_HORIZONTAL,
              const wxValidator& validator = wxDefaultValidator, const wxString& name = wxGaugeNameStr);
    ~wxGaugeEx() override;

    void StartContinuouslyPulse(int periodMs);
    void StopContinuouslyPulse();
    bool IsPulsing() const { return m_timer.IsRunning(); }

private:
    void OnTimer(wxTimerEvent& event);

    wxTimer m_timer;

    wxDECLARE_EVENT_TABLE();
};
