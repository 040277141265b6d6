/*
 * Draws a value as a two-colour bar and feeds it from progress notifications. Update filters and
 * stores a value, then queues an event whose handler invalidates the control, and the paint
 * handler passes its device context to Render. The observer widget turns notifications into such
 * updates. ProgressBarObserver drives a wxProgressDialog instead: an Init method creates it, the
 * notify methods act on it and Destroy deletes it.
 */
#include "controls/ProgressBar.h"

#include "common/GeneralEvent.h"
#include "common/Logger.h"

#include <wx/dcbuffer.h>
#include <wx/dcmemory.h>
#include <wx/progdlg.h>

#include <cmath>

wxBEGIN_EVENT_TABLE(ProgressBar, wxControl)
    EVT_SIZE(ProgressBar::OnSize)
    EVT_PAINT(ProgressBar::OnPaint)
wxEND_EVENT_TABLE()

ProgressBar::ProgressBar(wxWindow* parent, int id, const wxPoint& pos, const wxSize& size, long style,
                         const wxValidator& validator, const wxString& name)
{
    wxControl::Create(parent, id, pos, size, style, validator, name);
    SetInitialSize(size);
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    SetBarForegroundColour(wxColour(0, 102, 151));
    SetBarBackgroundColour(wxColour(255, 255, 255));
    // A default size gives -1 here; the font size and Render both guard against values below 1
    // until OnSize brings the real client size.
    m_width = size.GetWidth();
    m_height = size.GetHeight();
    m_parentBgColour = parent ? parent->GetBackgroundColour() : wxColour();
    m_font = wxFont(std::max(1, int(0.4 * m_height)), wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL,
                    wxFONTWEIGHT_BOLD, false, "Arial");
    Bind(EVT_UPDATE_VIEWER, &ProgressBar::OnUpdateValue, this);
}

void ProgressBar::SetValueLimits(double minimum, double maximum, double step)
{
    // Neither checks the current value against the new limits nor repaints.
    m_min = minimum;
    m_max = maximum;
    m_step = step;
}

void ProgressBar::Update(double value, bool useStep)
{
    // Values out of range are dropped, not clamped, and the old one stays. NaN needs its own test
    // because every comparison with it is false.
    if (std::isnan(value) || value < m_min || value > m_max)
        return;
    // The difference is taken from the last accepted value, so small changes add up: with step 1
    // after 10, 10.4 and 10.8 are dropped and 11 is shown. The two limits always pass, so the bar
    // can reach its ends.
    if (useStep && std::fabs(value - m_value) < m_step && value != m_min && value != m_max)
        return;
    m_value = value;
    Update();
}

void ProgressBar::Update()
{
    // Queued rather than refreshed directly, so the repaint is requested from the event loop even
    // if the caller runs on another thread.
    UpdateViewerEvent event(0);
    AddPendingEvent(event);
}

void ProgressBar::OnUpdateValue(UpdateViewerEvent&)
{
    Refresh(false);
}

void ProgressBar::OnSize(wxSizeEvent&)
{
    const wxSize client = GetClientSize();
    if (client.y != m_height)
        m_font.SetPointSize(std::max(1, int(0.6 * client.y)));
    m_width = client.x;
    m_height = client.y;
    Refresh(false);
}

int ProgressBar::FillWidth(double value, double minimum, double maximum, int width)
{
    // Written as a negation so that NaN limits are caught along with empty or reversed ranges,
    // before the division.
    if (!(maximum > minimum))
        return 0;
    // 25 in 0..100 over 200 pixels gives 50. Truncation keeps 99.9 at 199, so the bar looks full
    // only at the maximum.
    const double fill = (value - minimum) * width / (maximum - minimum);
    return std::max(0, std::min(width, int(fill)));
}

void ProgressBar::OnPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    Render(dc);
}

void ProgressBar::Render(wxDC& dc) const
{
    // One copy serves both the text and the fill, so they agree within a paint.
    const double value = m_value;
    const wxString text = wxString::Format(m_valueFormat, value);
    // A bitmap needs at least one pixel each way.
    const int w = std::max(1, m_width), h = std::max(1, m_height);
    dc.Clear();
    // The two pictures of the bar: filled (text in the background colour) and empty (text in the fill).
    wxBitmap filled(w, h), empty(w, h);
    wxMemoryDC filledDc(filled), emptyDc(empty);
    const struct
    {
        wxMemoryDC& dc;
        wxColour back, text;
    } parts[] = {{filledDc, m_barFgColour, m_barBgColour}, {emptyDc, m_barBgColour, m_barFgColour}};
    for (const auto& p : parts)
    {
        p.dc.SetFont(m_font);
        p.dc.SetBackgroundMode(wxTRANSPARENT);
        p.dc.SetBackground(wxBrush(p.back));
        p.dc.Clear();
        p.dc.SetTextForeground(p.text);
    }
    if (m_style & PBSTYLE_SHOW_VALUE)
    {
        // Both pictures use the same font and text position, so a letter crossing the fill's edge
        // continues unbroken and only changes colour.
        const wxSize extent = filledDc.GetTextExtent(text);
        for (const auto& p : parts)
            p.dc.DrawText(text, (w - extent.x) / 2, (h - extent.y) / 2);
    }
    // With w = 200 and a fill of 50, columns 0 to 49 come from the filled picture and 50 to 199
    // from the empty one.
    const int fill = FillWidth(value, m_min, m_max, w);
    // A blit of no width scales by zero on GTK: the drawing of the whole window fails with it.
    if (fill > 0)
        dc.Blit(0, 0, fill, h, &filledDc, 0, 0);
    if (w - fill > 0)
        dc.Blit(fill, 0, w - fill, h, &emptyDc, fill, 0);
}

ProgressBarObserverWidget::ProgressBarObserverWidget(wxWindow* parent, int id, const wxPoint& pos,
                                                     const wxSize& size, long style,
                                                     const wxValidator& validator, const wxString& name)
    : ObserverBase(), ProgressBar(parent, id, pos, size, style, validator, name)
{
}

void ProgressBarObserverWidget::notify(int percent)
{
    Update(percent, true);
    if (percent == 100)
        Logger::logf(LOG_MESSAGE, "ProgressBarObserverWidget::notify(int i) end");
}

void ProgressBarObserverWidget::notify(int done, int total)
{
    // A zero total gives no share of anything: nothing to show.
    if (total != 0)
        Update(double(done) / total * 100, true);
    if (done == total)
        Logger::logf(LOG_MESSAGE, "ProgressBarObserverWidget::notify end");
}

void ProgressBarObserver::Init(const wxString& title, const wxString& message, int range)
{
    // The dialog opens with an empty message; m_message appears with the first notify(value,
    // count).
    m_dialog = new wxProgressDialog(title, wxString(), range, m_window,
                                    wxPD_CAN_ABORT | wxPD_APP_MODAL | wxPD_AUTO_HIDE | wxPD_ELAPSED_TIME |
                                        wxPD_ESTIMATED_TIME | wxPD_SMOOTH | wxPD_REMAINING_TIME);
    m_message = message;
}

void ProgressBarObserver::InitPulse(const wxString& title, const wxString& message)
{
    m_dialog = new wxProgressDialog(title, message, 1000, m_window,
                                    wxPD_CAN_ABORT | wxPD_APP_MODAL | wxPD_AUTO_HIDE);
    m_pulseMessage = message;
}

void ProgressBarObserver::notify(int value, int count)
{
    if (m_dialog)
        m_dialog->Update(value, m_message + " " + wxString::Format("%d", count));
}

void ProgressBarObserver::notify(int value)
{
    // No space is added before the number, so the message must bring its own.
    pulse(m_pulseMessage + wxString::Format("%d", value));
}

void ProgressBarObserver::notify(const wxString& text)
{
    pulse(text);
}

void ProgressBarObserver::pulse(const wxString& text)
{
    // Pulse returns false once the user has cancelled; observers are then notified with 0.
    if (m_dialog && !m_dialog->Pulse(text))
        notifyObservers(0);
}

void ProgressBarObserver::Close()
{
    if (!m_dialog)
        return;
    // Resume lifts a cancelled state before closing. The pointer stays set until Destroy.
    m_dialog->Resume();
    m_dialog->Close(false);
}

void ProgressBarObserver::Destroy()
{
    delete m_dialog;
    // Cleared so that later notify or Close calls do nothing.
    m_dialog = nullptr;
}
