// The replay position slider on the replay toolbar: its range is the opened log's realtime records, it
// follows the log history's reports and moves the history and the replay worker when the user moves it;
// hovering shows the approximate record and time under the mouse, and the main window's status bar shows
// the time, the total and the position.
#pragma once

#include "canvas/bcSlider.h"
#include "common/Observable.h"
#include "controls/AggToolTipFrame.h"

#include <wx/frame.h>
#include <wx/weakref.h>

class GeneralEvent;

class FilePosSlider : public bcSlider, public ObserverBase, public Observable
{
public:
    FilePosSlider(BitmapCanvasParentBase* parent, int id, int value, int minValue, int maxValue,
                  const wxPoint& position = wxDefaultPosition, const wxSize& size = wxDefaultSize);
    ~FilePosSlider() override;

    /// Slider range 0 … n, and the record count every position-to-time mapping uses.
    void SetSensibility(unsigned n);
    unsigned GetSensibility() const { return m_sensibility; }

    // From the log history: range (-1, n), no log (-2, 0), or a refresh to record i of n; the total time
    // as "%.2f" seconds; the elapsed whole seconds of the record just reported.
    void notify(int current, int total) override;
    void notify(const wxString& message) override;
    void notify(int code, void* data) override;

    /// "m:ss" of whole seconds (minutes without limit).
    static wxString TimeText(int seconds);
    /// Whole seconds of a slider position.
    static int PositionTime(int position, unsigned sensibility, double totalSeconds);
    /// The hover text at x in a slider of `width` pixels.
    static wxString HoverText(int x, int width, unsigned sensibility, double totalSeconds,
                              const wxString& totalText);

    double GetTotalSeconds() const { return m_totalSeconds; }
    const wxString& GetTotalText() const { return m_totalText; }
    /// What the slider last wrote (or would have written) into the status bar.
    const wxString& GetStatusText() const { return m_statusText; }
    AggToolTipFrame* GetHoverWindow() const { return m_hover; }
    bool IsMouseDown() const { return m_mouseDown; }

private:
    void OnScroll(wxScrollEvent& event);
    void OnMouseDown(wxMouseEvent& event);
    void OnMouse(wxMouseEvent& event);
    void OnGeneralEvent(GeneralEvent& event);
    void WriteStatus(const wxString& text);
    void PostPosition(int position);

    int m_elapsed = 0;
    unsigned m_sensibility = 1000;
    bool m_mouseDown = false;
    double m_totalSeconds = 0;
    /// Its top-level window may destroy it first.
    wxWeakRef<AggToolTipFrame> m_hover;
    wxString m_totalText;
    wxString m_statusText;

    wxDECLARE_EVENT_TABLE();
};
