// The clickable picture of the Zelta device in the demo-mode settings: three red digits on top, four green
// ones below, six small two-colour LEDs and the push button. A click on a segment of a shown digit or on a
// small LED is queued to the owner as a LedClickEvent; the owner changes the configuration and hands the
// new masks and states back.
#pragma once

#include <wx/event.h>
#include <wx/panel.h>
#include <wx/variant.h>

#include <memory>

class LEDDisplay;
class SmallDoubleLED;
class wxAgg2;

class LedClickEvent;
wxDECLARE_EVENT(wxEVT_LEDCLICK, LedClickEvent);

class LedClickEvent : public wxEvent
{
public:
    explicit LedClickEvent(int id = 0, wxEventType type = wxEVT_LEDCLICK);
    wxEvent* Clone() const override { return new LedClickEvent(*this); }

    /// Digit 0..6 for a segment click, LED 0..5 for an LED click.
    int m_index = 0;
    /// Segment 0..7 (a..g, the point) of a segment click.
    int m_segment = 0;
    /// The LED's state at the click, as a long; empty for a segment click.
    wxVariant m_value;

    wxDECLARE_DYNAMIC_CLASS(LedClickEvent);
};

extern const int idLEDClick;
extern const int idSmallLedClick;
extern const int idDisableDemoMode;

class ZeltaDemoModeLedDisplay : public wxPanel
{
public:
    static constexpr int DIGITS = 7;
    static constexpr int LEDS = 6;

    ZeltaDemoModeLedDisplay(wxWindow* parent, int id, const wxPoint& pos, const wxSize& size, int topScheme,
                            int bottomScheme);
    ~ZeltaDemoModeLedDisplay() override;

    /// The segment mask of digit 0..6; -1: not forced, drawn invisible and never hit.
    void setSegments(int digit, int mask);
    /// The state of LED 0..5: -1 not forced, 0 off, 1 green, 2 red, 3 both.
    void setLedValue(int led, int state);
    void redraw() { Refresh(false); }

    int segments(int digit) const { return m_digitMasks[digit]; }
    int ledValue(int led) const { return m_ledStates[led]; }
    /// The hit areas of the last paint: digit's segment outline, null before the first paint.
    const wxPoint* region(int digit, int segment) const;
    const SmallDoubleLED* led(int index) const { return m_leds[index].get(); }

    /// Builds the picture anew on the canvas (of the panel's client size) and keeps its hit areas.
    void drawOn(wxAgg2& canvas);
    /// The click test of a left press at the point; true when an event was queued.
    bool clickAt(const wxPoint& at);

private:
    void OnPaint(wxPaintEvent& event);
    void OnClick(wxMouseEvent& event);
    void deletePieces();

    std::unique_ptr<LEDDisplay> m_digits[DIGITS];
    int m_topScheme;
    int m_bottomScheme;
    int m_digitMasks[DIGITS] = {};
    wxPoint** m_digitRegions[DIGITS] = {};
    wxWindow* m_eventTarget;
    std::unique_ptr<SmallDoubleLED> m_leds[LEDS];
    int m_ledStates[LEDS] = {};

    wxDECLARE_EVENT_TABLE();
};
