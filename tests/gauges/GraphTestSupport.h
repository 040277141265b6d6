// Pieces of the history-graph tests: the fixture theme and descriptor range, pixel probes, key presses
// and an answerer for the graphs' real modal dialogs.
#pragma once

#include "tests/widgets/RealtimeTestSupport.h"

#include <wx/dialog.h>
#include <wx/image.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

namespace gaugestest {

/// Black face, grey divisions, an opaque green curve.
inline WidgetThemeTable fixtureTheme()
{
    WidgetThemeTable theme;
    theme.name = "fixture";
    theme.background = wxColour(0, 0, 0);
    theme.border = wxColour(90, 90, 90);
    theme.scaleDivisions = wxColour(128, 128, 128);
    theme.pointer = wxColour(0, 255, 0);
    theme.pointerAA = false;
    theme.titleText = wxColour(255, 255, 255);
    theme.divisionText = wxColour(200, 200, 200);
    theme.valueText = wxColour(255, 255, 0);
    return theme;
}

/// The pressure descriptors cover 0 .. 100 kPa in five divisions.
inline void prepareGraphWorld(widgetstest::RealtimeWorld& world, WidgetThemeTable&)
{
    world.store.addDesc("pressure2", "press");
    for (QUORGaugeDesc* desc : world.store.m_gaugeDescs)
    {
        if (desc->GetType() != "press")
            continue;
        desc->SetMinValue(0);
        desc->SetMaxValue(100);
        desc->SetMajorDivisions(5);
        desc->SetGaugeNumberFormat("%.1f");
        desc->SetUnitsScaleFactor(1);
        desc->SetUnit("kPa");
    }
}

/// The curve's green dominates the pixel.
inline bool isCurve(const wxImage& image, int x, int y)
{
    return image.GetGreen(x, y) > 150 && image.GetRed(x, y) < 100 && image.GetBlue(x, y) < 100;
}

/// A key press on the window; true when the window passed it on.
inline bool press(wxWindow* window, int keyCode)
{
    wxKeyEvent key(wxEVT_KEY_DOWN);
    key.m_keyCode = keyCode;
    key.SetEventObject(window);
    return !window->GetEventHandler()->ProcessEvent(key);
}

/// Answers the next modal dialog that opens while it lives: a number dialog with the number (-1
/// cancels), a text dialog with the text.
class DialogAnswer : public wxTimer
{
public:
    explicit DialogAnswer(long number) : m_number(number) { Start(20); }
    explicit DialogAnswer(const wxString& text) : m_text(text), m_isText(true) { Start(20); }
    ~DialogAnswer() override { Stop(); }
    bool answered() const { return m_answered; }

    void Notify() override
    {
        for (wxWindow* top : wxTopLevelWindows)
        {
            auto* dialog = dynamic_cast<wxDialog*>(top);
            if (!dialog || !dialog->IsModal() || m_answered)
                continue;
            m_answered = true;
            Stop();
            if (!m_isText && m_number < 0)
            {
                dialog->EndModal(wxID_CANCEL);
                return;
            }
            fill(dialog);
            wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
            ok.SetEventObject(dialog);
            dialog->GetEventHandler()->ProcessEvent(ok);
            return;
        }
    }

private:
    void fill(wxWindow* window)
    {
        for (wxWindow* child : window->GetChildren())
        {
            if (auto* spin = dynamic_cast<wxSpinCtrl*>(child))
                spin->SetValue(static_cast<int>(m_number));
            else if (auto* text = dynamic_cast<wxTextCtrl*>(child))
                text->SetValue(m_text);
            fill(child);
        }
    }

    long m_number = 0;
    wxString m_text;
    bool m_isText = false;
    bool m_answered = false;
};

} // namespace gaugestest
