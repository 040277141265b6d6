// The plainest dashboard gauge: the symbol's title top left, its value and unit bottom right, as text
// on a sunken panel. The face is drawn off-screen by the first paint after a change; other paints only copy
// it.
#pragma once

#include "widgets/QuorWidgetBase.h"
#include "widgets/gauges/GaugeText.h"

#include <memory>

class QuorTextWidget : public QuorWidgetBase
{
public:
    QuorTextWidget(wxWindow* parent, int id, GaugeGroupManagerIF* groups, GaugeDescManager* descs,
                   GaugeProperties& record);
    ~QuorTextWidget() override;

    void SetNewTheme(WidgetThemeTable* theme) override;
    void UpdateSize() override;
    void setSize(int, int) override {}
    wxRegion GetShape() override;
    wxRegion GetBorderRegion() override { return wxRegion(); }
    void SetValue(double value) override;

    void DrawFace();
    /// "N/A" while the value is not valid, else the value in the descriptor's number format.
    wxString FormatValue() const;
    /// The point size of the face's one font for a client area.
    static int FontPointSize(int width, int height);

    const wxString& GetLastValueText() const { return m_lastValueText; }
    /// How many faces were drawn since creation (a measure of the work a value costs).
    unsigned long GetFaceCount() const { return m_faceCount; }
    /// The face of the current value (drawn now when a value changed it since the last paint).
    const wxBitmap* GetFace();

    /// Everything a paint draws, on any device context (the paint handler gives it its buffered one).
    void PaintTo(wxDC& dc);
    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);

private:
    wxString m_lastValueText;
    std::unique_ptr<wxBitmap> m_face;
    /// A value changed the text since the face was drawn.
    bool m_faceStale = false;
    unsigned long m_faceCount = 0;
    gaugetext::ExtentMemo m_extents;
};
