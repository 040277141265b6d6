// The digital gauge: the value in seven-segment digits, the title over a bar that shows the coloured
// ranges with the part beyond the value covered, and the unit at the lower right. Its face is either the
// stored picture "vgdBG.png" (theme flag bmpborder; the gauge then keeps half its width as height) or a
// drawn rounded rectangle over the page background.
#pragma once

#include "widgets/QuorWidgetBase.h"
#include "widgets/gauges/GaugeText.h"

#include <memory>

#include <wx/image.h>
#include <wx/stopwatch.h>

class QuorGaugeDigital : public QuorWidgetBase
{
public:
    QuorGaugeDigital(wxWindow* parent, int id, GaugeGroupManagerIF* groups, GaugeDescManager* descs,
                     GaugeProperties& record);
    ~QuorGaugeDigital() override;

    bool UseBackgroundImage() override { return true; }
    void SetNewTheme(WidgetThemeTable* theme) override;
    void UpdateSize() override;
    void setSize(int, int) override {}
    void SetValue(double value) override;
    wxRegion GetShape() override;
    wxRegion GetBorderRegion() override { return wxRegion(); }

    void Creator(wxWindow* parent, const wxString& name, wxPoint pos, wxSize size);
    /// A new face drawn at that size (the caller owns it); sets the unit size.
    wxBitmap* GetBackgroundBitmap(int width, int height);
    bool DrawBarBackGround();

    /// The left edge of the inactive cover for the current value, limited to the bar.
    int InactiveCoverX() const;
    wxRect GetBarRect() const { return wxRect(m_barX, m_barY, m_barWidth, m_barHeight); }
    double GetUnitSize() const { return m_unit; }
    const wxString& GetValueText() const { return m_valueText; }
    const wxFont& GetValueFont() const { return m_valueFont; }
    unsigned long GetPaintCount() const { return m_paintCount; }
    bool UsesImageFace() const { return m_theme && m_theme->bmpBorder; }

    /// Everything a paint draws, on any device context (the paint handler gives it its buffered one).
    void PaintTo(wxDC& dc);
    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);

private:
    wxImage m_faceImage;
    wxString m_valueText;
    std::unique_ptr<wxBitmap> m_bar;
    std::unique_ptr<wxBitmap> m_face;
    int m_barX = 0;
    int m_barY = 0;
    int m_barWidth = 0;
    int m_barHeight = 0;
    bool m_barDirty = true;
    double m_range = 0;
    double m_faceAspect = 0.5;
    double m_unit = 1.0;
    wxFont m_valueFont;
    /// `kept` as the plain face at `points`, made again only when the size differs.
    static const wxFont& plainFont(wxFont& kept, int points);
    wxFont m_titleFont;
    wxFont m_unitFont;
    gaugetext::ExtentMemo m_extents;
    wxStopWatch m_sinceLayout;
    unsigned long m_paintCount = 0;
};
