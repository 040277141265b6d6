// The drawn crank trigger wheel of the trigger settings: every tooth position with its missing teeth, the
// first trigger tooth at the top, the other trigger teeth, the TDC mark, tooth labels, the ring of trigger
// events over one engine cycle and the direction of rotation. Its owner pushes the settings through the
// setters, then calls validateValues() and repaints.
#pragma once

#include <wx/panel.h>

class wxAgg2;
class wxDC;

class TriggerGearPanel : public wxPanel
{
public:
    TriggerGearPanel(wxWindow* parent, const wxPoint& pos, const wxSize& size);

    void setTriggerType(bool missingTooth, bool missingOne)
    {
        m_missingTooth = missingTooth;
        m_missingOne = missingOne;
    }
    void setSpecialTriggerType(int type) { m_specialTriggerType = type; }
    void setTDC(double tdc) { m_tdc = tdc; }
    void setNoOfTeeth(int teeth) { m_teeth = teeth; }
    void setFirstTTooth(int tooth) { m_firstTooth = tooth; }
    void setCylinders(int cylinders) { m_cylinders = cylinders; }
    void setAudiDivider(int divider) { m_audiDivider = divider; }

    /// Checks the settings (a modal box names the first bad TDC or tooth value) and sets the valid flag.
    void validateValues();
    bool isValid() const { return m_valid; }
    bool isEliseTrigger() const { return m_missingTooth && m_missingOne && m_teeth == 32; }
    bool isDivByN() const { return m_specialTriggerType == 6; }
    bool isDivBy3() const { return m_specialTriggerType == 2; }

    /// Tooth positions drawn on one revolution.
    int effectiveTeeth() const;
    /// The wheel (or the error picture) as painted on a white window of `size`.
    void paint(wxDC& dc, const wxSize& size);

private:
    void OnSize(wxSizeEvent& event);
    void OnPaint(wxPaintEvent& event);
    void drawGear(wxDC& dc, int w, int h, double hubRadius, double radius, double toothHeight);
    void renderError(wxDC& dc, int w, int h);
    void drawUpText(const wxString& text, wxAgg2& canvas);

    bool m_missingTooth = false;
    bool m_missingOne = false;
    int m_specialTriggerType = -1;
    double m_tdc = -1.0;
    int m_teeth = -1;
    int m_firstTooth = -1;
    int m_cylinders = -1;
    bool m_valid = false;
    int m_audiDivider = 1;

    wxDECLARE_EVENT_TABLE();
};
