// An owner-drawn progress bar whose value may be set from any thread, and its observer form that
// progress reports drive.
#pragma once

#include "common/Observable.h"

#include <wx/window.h>

#include <atomic>

class ProgressBar : public wxWindow
{
public:
    enum
    {
        /// Draws the value text centred on the bar.
        PB_TEXT_CENTRE = 32
    };

    ProgressBar(wxWindow* parent, int id, const wxPoint& pos, const wxSize& size, long style,
                const wxString& name);

    /// The range and the smallest change worth a repaint.
    void SetValueLimits(double minimum, double maximum, double step);
    void SetProgressStyle(long style) { m_progressStyle = style; }
    /// The printf format of the centred value text (the value itself, "%.1f"); empty: the whole percent.
    void SetValueFormat(const wxString& format) { m_valueFormat = format; }
    /// Shows a value; values outside the range are ignored, and with `skipSmall` so is a change smaller
    /// than the step. Callable from any thread: the repaint is requested by an event to the bar.
    void Update(double value, bool skipSmall);
    using wxWindow::Update;
    double GetValue() const { return m_value; }

private:
    void OnPaint(wxPaintEvent& event);
    void OnValueChanged(wxThreadEvent& event);

    std::atomic<double> m_minimum{0};
    std::atomic<double> m_maximum{100};
    std::atomic<double> m_step{0};
    std::atomic<double> m_value{0};
    long m_progressStyle = 0;
    wxString m_valueFormat;
};

/// The bar as an observer: a progress number is shown as the bar's value.
class ProgressBarObserverWidget : public ObserverBase, public ProgressBar
{
public:
    ProgressBarObserverWidget(wxWindow* parent, int id, wxPoint pos, wxSize size, long style,
                              const wxValidator& validator, const wxString& name);
    void notify(int progress) override { ProgressBar::Update(progress, true); }
    void notify(int current, int total) override
    {
        if (total > 0)
            ProgressBar::Update(100.0 * current / total, true);
    }
};
