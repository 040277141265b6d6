// The arc-bar gauge: 53 segments along a flat arc across the top, thickening from the low end (left) to
// the high end (right), lit up to the value in the colours of the descriptor's ranges, with a scale under
// the arc and the value in seven-segment digits at the bottom centre. Every lit state is rendered once per
// layout, so a paint is one blit and one text.
#pragma once

#include "common/Containers.h"
#include "widgets/QuorWidgetBase.h"

#include <wx/timer.h>

#include <unordered_map>
#include <vector>

class SegmentDesc
{
public:
    SegmentDesc(double angle, double scaleStart, double scaleEnd, int quality)
        : m_angle(angle), m_scaleStart(scaleStart), m_scaleEnd(scaleEnd), m_quality(quality)
    {
    }
    virtual ~SegmentDesc() = default;

    /// The four corners for an arc of inner radius `radius` around `centre` (angles counter-clockwise
    /// from the right, y growing downwards), the segment `thickness` thick and `span` degrees wide.
    void CalculatePoints(wxPoint centre, double radius, double thickness, double span);

    double m_angle;
    double m_scaleStart;
    double m_scaleEnd;
    int m_quality;
    RealPointArray m_points;
    wxColour m_unlit;
    wxColour m_lit;
};

class ArcBarGauge : public QuorWidgetBase
{
public:
    /// The value text while the data is not live.
    static constexpr const char* NotLiveText = "----";

    ArcBarGauge(wxWindow* parent, int id, GaugeGroupManagerIF* groups, GaugeDescManager* descs,
                GaugeProperties& record);
    ~ArcBarGauge() override;

    void SetNewTheme(WidgetThemeTable* theme) override;
    void UpdateSize() override;
    void setSize(int, int) override {}
    void SetValue(double value) override;
    wxRegion GetShape() override { return wxRegion(0, 0, GetSize().x, GetSize().y); }
    wxRegion GetBorderRegion() override { return wxRegion(); }

    /// Segments lit for a value on the descriptor's scale (0 without a usable scale).
    int LitCountFor(double clamped) const;
    /// The low end of the scale the bar, the colours and the numbers share: the minimum, or 0 when the
    /// minimum lies below 0 (negative numbers are not shown).
    double ScaleLow() const;

    int GetSegmentCount() const { return m_segmentCount; }
    int GetLitCount() const { return m_litCount; }
    const SegmentDesc* GetSegment(int i) const { return m_segments[i]; }
    const wxBitmap* GetStateBitmap(int m) const
    {
        return m < static_cast<int>(m_states.size()) ? m_states[m] : nullptr;
    }
    wxPoint GetCentre() const { return wxPoint(m_centreX, m_centreY); }
    int GetArcWidth() const { return m_arcWidth; }
    const wxString& GetValueText() const { return m_valueText; }
    wxRect GetValueTextRect() const { return m_valueRect; }
    const wxFont& GetValueFont() const { return m_valueFont; }
    unsigned long GetFullRepaints() const { return m_fullRepaints; }

    /// Everything a paint draws, on any device context (the paint handler gives it its buffered one).
    void PaintTo(wxDC& dc);
    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);

private:
    void SegmentInit();
    void CreateSegments();
    void CalcSegments();
    void CalculateColors();
    void CreateBmpStates();
    void PaintGaugeNumbers(wxDC& dc);
    void PaintTickMarks(wxDC& dc);
    void UpdateBarValue();
    void UpdateGaugeValue();
    void ClearStates();

    std::vector<wxBitmap*> m_states;
    int m_arcWidth = 0;
    int m_centreX = 0;
    int m_centreY = 0;
    double m_clamped = 0;
    int m_scaleStart = 118;
    int m_scaleEnd = 65;
    int m_litCount = 0;
    int m_shownCount = 0;
    wxFont m_valueFont;
    int m_anchorX = 0;
    int m_anchorY = 0;
    wxRect m_valueRect;
    wxString m_valueText;
    // Where and how large the value text was measured, so that an unchanged text costs nothing.
    wxPoint m_valueAnchor;
    int m_valueFontSize = 0;
    // The extents of the value texts measured in the value font at m_measuredFontSize: a value's texts come
    // back as it moves over its range, and measuring one through the text layout costs more than the rest
    // of a value's update. Emptied when the size changes, and when it holds kMeasuredKept texts.
    static constexpr size_t kMeasuredKept = 512;
    std::unordered_map<wxString, wxSize, wxStringHash, wxStringEqual> m_measured;
    int m_measuredFontSize = 0;
    int m_segmentCount = 53;
    double m_angleStep = 1.0;
    std::vector<SegmentDesc*> m_segments;
    wxTimer m_resizeTimer;
    unsigned long m_fullRepaints = 0;
};
