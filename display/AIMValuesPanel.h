// The on-screen preview of the Zelta display: two pictures of the device's face, the upper one with the
// values of the slot chosen for editing, the lower one with the slot the device shows now, its six small
// LEDs and the slot selector button, whose clicks go to the observers as "button".
#pragma once

#include "common/Observable.h"

#include <wx/arrstr.h>
#include <wx/colour.h>
#include <wx/panel.h>

#include <bitset>

class SmallDoubleLED;
class wxAgg2;

class AIMValuesPanel : public wxPanel, public Observable
{
public:
    /// A readout whose number is at or below this shows its text instead.
    static constexpr double TEXT_VALUE = -999999999.0;
    /// The order of m_labelModes and m_digitTexts.
    enum Readout
    {
        SEL_TOP = 0,
        SEL_BOTTOM = 1,
        DISP_TOP = 2,
        DISP_BOTTOM = 3
    };

    AIMValuesPanel(wxWindow* parent, int id);
    ~AIMValuesPanel() override;

    void setSlots(int selectedSlot, int displayedSlot);
    void setTopDisplayFormat(const wxString& format, bool displayed);
    void setBottomDisplayFormat(const wxString& format, bool displayed);
    void setTopValue(double value, bool displayed);
    void setBottomValue(double value, bool displayed);
    void setTopValue(const wxString& text, bool displayed);
    void setBottomValue(const wxString& text, bool displayed);
    /// The mode indexes that label the arrows; a lower-disc index of -1 keeps the previous one.
    void setSelectedValues(int selTop, int selBottom, int dispTop, int dispBottom);
    void setSmallLedState(const std::bitset<6>& red, const std::bitset<6>& green, bool refresh);
    /// Formats both discs and repaints when a text changed; true when it asked for a repaint.
    bool redraw();

    /// One readout's text for a number in a dot format; `previous` stays (cut) for an unknown format.
    static wxString formatReadout(double value, const wxString& format, bool top, const wxString& previous);

    const wxString& digitText(Readout readout) const { return m_digitTexts[readout]; }
    int ledState(int led) const { return m_ledStates[led]; }
    int labelMode(Readout readout) const { return m_labelModes[readout]; }
    int selectedSlot() const { return m_selectedSlot; }
    int displayedSlot() const { return m_displayedSlot; }
    wxRealPoint buttonCentre() const { return m_buttonCentre; }

    /// Draws the preview on a canvas of the panel's size.
    void drawOn(wxAgg2& canvas);

    wxArrayString m_topModeNames;
    wxArrayString m_bottomModeNames;

private:
    void formatDisc(bool displayed);
    void OnPaint(wxPaintEvent& event);
    void OnLeftDown(wxMouseEvent& event);

    int m_panelHeight = 500;
    int m_selectedSlot = -1;
    int m_displayedSlot = -1;
    wxColour m_topColor;
    wxColour m_bottomColor;
    wxString m_selTopFormat = "No Dot";
    wxString m_selBottomFormat = "No Dot";
    wxString m_dispTopFormat = "No Dot";
    wxString m_dispBottomFormat = "No Dot";
    double m_selTopValue = 999;
    double m_selBottomValue = 9999;
    double m_dispTopValue = 999;
    double m_dispBottomValue = 9999;
    wxString m_selTopText;
    wxString m_selBottomText;
    wxString m_dispTopText;
    wxString m_dispBottomText;
    wxRealPoint m_buttonCentre{0, 0};
    double m_buttonRadius = 0;
    int m_labelModes[4] = {0, 0, 0, 0};
    /// Upper top, lower top, upper bottom, lower bottom.
    wxString m_paintedTexts[4];
    /// Upper top, upper bottom, lower top, lower bottom.
    wxString m_digitTexts[4];
    SmallDoubleLED* m_leds[6];
    int m_ledStates[6] = {0, 0, 0, 0, 0, 0};

    wxDECLARE_EVENT_TABLE();
};
