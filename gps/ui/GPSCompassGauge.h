// The compass gauge (gauge type 11): a fixed rose with the cardinal letters, a tick every 10 degrees and
// a number every 30, a green arrow that turns to the heading (degrees clockwise from north) and the text
// "Heading: …" under the rose. The rose is rendered once per size and theme; arrow and text every paint.
#pragma once

#include "widgets/QuorWidgetBase.h"

#include <wx/geometry.h>

#include <memory>

class GPSCompassGauge : public QuorWidgetBase
{
public:
    /// Width over height: the window is taller than wide, the text strip under the rose.
    static constexpr double SideRatio = 0.83;
    /// Values at or below this are the realtime table's mark of an invalid value.
    static constexpr double InvalidValue = -1e6;

    GPSCompassGauge();
    GPSCompassGauge(wxWindow* parent, int id, GaugeGroupManagerIF* groups, GaugeDescManager* descriptors,
                    GaugeProperties& record);
    ~GPSCompassGauge() override;

    bool UseBackgroundImage() override { return true; }
    void SetNewTheme(WidgetThemeTable* theme) override;
    void UpdateSize() override;
    void setSize(int, int) override {}
    void InitGauge() override;
    wxRegion GetShape() override;
    wxRegion GetBorderRegion() override { return wxRegion(0, 0, 1, 1); }
    void SetValue(double value) override;

    /// Renders the rose into `m_compassBg` at that size.
    void getCompassBg(int width, int height);
    /// A new bitmap of that size with arrow, hub and heading text on transparency.
    std::unique_ptr<wxBitmap> getArrow(int width, int height) const;
    /// Everything a paint draws, on any device context of the window's size.
    void PaintTo(wxDC& dc);

    /// The heading text for a value: "Heading: %.1f", or "Heading: N/A" for an invalid value.
    static wxString HeadingText(double value);
    /// What the compass shows in place of the heading when it is bound to no symbol.
    static wxString NoHeadingText() { return "No course in the ECU data"; }
    /// Tip and tail of the arrow for a heading on a window of that size; false for an invalid value.
    static bool ArrowPoints(double heading, int width, int height, wxRealPoint& tip, wxRealPoint& tail);

    double GetHeading() const { return m_heading; }
    const wxBitmap* GetCompassBg() const { return m_compassBg.get(); }
    bool IsBgRedrawPending() const { return m_redrawBg; }

private:
    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);
    void setUp();

    double m_heading = 0;
    std::unique_ptr<wxBitmap> m_compassBg;
    bool m_redrawBg = false;

    wxDECLARE_DYNAMIC_CLASS(GPSCompassGauge);
};

/// Makes the realtime gauge factory build the compass for gauge type 11.
void RegisterGPSGauges();
