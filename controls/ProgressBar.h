// An owner-drawn progress bar whose value may be offered from any thread, the observer form of it that
// progress reports drive, and an observer that drives a framework progress dialog.
#pragma once

#include "common/Observable.h"

#include <wx/control.h>
#include <wx/font.h>

#include <atomic>

class UpdateViewerEvent;
class wxProgressDialog;

typedef int ProgressBarStyle;

class ProgressBar : public wxControl
{
public:
    enum
    {
        /// Prints the value text centred on the bar.
        PBSTYLE_SHOW_VALUE = 0x20
    };

    ProgressBar(wxWindow* parent, int id, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = 0,
                const wxValidator& validator = wxDefaultValidator, const wxString& name = "progressBar");

    /// The printf format of the value text (one double).
    void SetValueFormat(const wxString& format) { m_valueFormat = format; }
    /// The range and the smallest change shown when the caller asks for step filtering.
    void SetValueLimits(double minimum, double maximum, double step);
    void SetProgressStyle(ProgressBarStyle style) { m_style = style; }
    void SetProgressStyleFlag(ProgressBarStyle) {}
    void SetBarBackgroundColour(const wxColour& colour) { m_barBgColour = colour; }
    void SetBarForegroundColour(const wxColour& colour) { m_barFgColour = colour; }

    /// Offers a value: outside the range or not a number it is dropped; with `useStep` a change smaller
    /// than the step is dropped unless the value is a limit. Safe from any thread.
    void Update(double value, bool useStep);
    /// Asks for a repaint through the control's own event queue.
    void Update() override;

    double GetValue() const { return m_value; }
    const wxFont& GetValueFont() const { return m_font; }
    /// Where the filled part ends on a bar of that width; an empty range shows an empty bar.
    static int FillWidth(double value, double minimum, double maximum, int width);
    /// Draws the bar as it is now on any device context: the window's own, or a bitmap's.
    void Render(wxDC& dc) const;

private:
    void OnUpdateValue(UpdateViewerEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnPaint(wxPaintEvent& event);

    wxColour m_parentBgColour;
    std::atomic<double> m_value{0.0};
    double m_min = 0.0;
    double m_max = 100.0;
    double m_step = 0.1;
    wxString m_title = "Title";
    wxString m_valueFormat = "%.1f %%";
    int m_width;
    int m_height;
    wxColour m_barBgColour;
    wxColour m_barFgColour;
    ProgressBarStyle m_style = 0;
    wxFont m_font;

    wxDECLARE_EVENT_TABLE();
};

/// A progress bar that workers notify with a percentage or a count of a total.
class ProgressBarObserverWidget : public ObserverBase, public ProgressBar
{
public:
    ProgressBarObserverWidget(wxWindow* parent, int id, const wxPoint& pos = wxDefaultPosition,
                              const wxSize& size = wxDefaultSize, long style = 0,
                              const wxValidator& validator = wxDefaultValidator,
                              const wxString& name = "progressBar");

    void notify(int percent) override;
    void notify(int done, int total) override;
    void notify(const wxString&) override {}
    void Init(const wxString&, const wxString&, int) override {}
};

/// Drives a framework progress dialog, as a gauge over a range or as a pulsing display; a cancel in pulse
/// mode reaches this object's observers as notify(0). GUI thread only.
class ProgressBarObserver : public ObserverBase, public Observable
{
public:
    ProgressBarObserver() = default;

    void setWindow(wxWindow* window) { m_window = window; }
    void Init(const wxString& title, const wxString& message, int range) override;
    void InitPulse(const wxString& title, const wxString& message);
    void notify(int value) override;
    void notify(int value, int count) override;
    void notify(const wxString& text) override;
    void Close();
    void Destroy();

private:
    void pulse(const wxString& text);

    wxProgressDialog* m_dialog = nullptr;
    wxWindow* m_window = nullptr;
    wxString m_message;
    wxString m_pulseMessage;
};
