#include "widgets/ProgressBar.h"

#include <wx/dcbuffer.h>
#include <wx/settings.h>

#include <cmath>

ProgressBar::ProgressBar(wxWindow* parent, int id, const wxPoint& pos, const wxSize& size, long style,
                         const wxString& name)
    : wxWindow(parent, id, pos, size, style, name)
{
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &ProgressBar::OnPaint, this);
    Bind(wxEVT_THREAD, &ProgressBar::OnValueChanged, this);
}

void ProgressBar::SetValueLimits(double minimum, double maximum, double step)
{
    m_minimum = minimum;
    m_maximum = maximum;
    m_step = step;
}

void ProgressBar::Update(double value, bool skipSmall)
{
    if (!(value >= m_minimum && value <= m_maximum))
        return;
    if (skipSmall && std::fabs(value - m_value) < m_step)
        return;
    m_value = value;
    wxQueueEvent(this, new wxThreadEvent());
}

void ProgressBar::OnValueChanged(wxThreadEvent&)
{
    Refresh(false);
}

void ProgressBar::OnPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    const wxSize size = GetClientSize();
    dc.SetBackground(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE)));
    dc.Clear();
    const double range = m_maximum - m_minimum;
    const double part = range > 0 ? (m_value - m_minimum) / range : 0.0;
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT)));
    dc.DrawRectangle(0, 0, static_cast<int>(size.x * part), size.y);
    if (m_progressStyle & PB_TEXT_CENTRE)
    {
        const wxString text = m_valueFormat.empty()
                                  ? wxString::Format("%d%%", static_cast<int>(std::lround(part * 100)))
                                  : wxString::Format(m_valueFormat, double(m_value));
        const wxSize extent = dc.GetTextExtent(text);
        dc.DrawText(text, (size.x - extent.x) / 2, (size.y - extent.y) / 2);
    }
}

ProgressBarObserverWidget::ProgressBarObserverWidget(wxWindow* parent, int id, wxPoint pos, wxSize size,
                                                     long style, const wxValidator& validator,
                                                     const wxString& name)
    : ProgressBar(parent, id, pos, size, style, name)
{
    SetValidator(validator);
}
