#include "common/ui/wxGaugeEx.h"

wxBEGIN_EVENT_TABLE(wxGaugeEx, wxGauge)
    EVT_TIMER(0, wxGaugeEx::OnTimer)
wxEND_EVENT_TABLE()

wxGaugeEx::wxGaugeEx(wxWindow* parent, wxWindowID id, int range, const wxPoint& pos, const wxSize& size,
                     long style, const wxValidator& validator, const wxString& name)
    : wxGauge(parent, id, range, pos, size, style, validator, name), m_timer(this, 0)
{
}

wxGaugeEx::~wxGaugeEx()
{
    m_timer.Stop();
}

void wxGaugeEx::StartContinuouslyPulse(int periodMs)
{
    m_timer.Start(periodMs, wxTIMER_CONTINUOUS);
}

void wxGaugeEx::StopContinuouslyPulse()
{
    m_timer.Stop();
}

void wxGaugeEx::OnTimer(wxTimerEvent& event)
{
    Pulse();
}
