// The circular needle gauge: a bevelled ring, coloured ranges, ticks, scale numbers, unit, title and value
// texts, the needle with markers at the lowest and highest value seen, a hub and a glass highlight. At
// drawing quality 2 the dial is drawn anti-aliased and cached in two layers; otherwise it is drawn plainly,
// its ticks and fixed texts kept as one picture.
#pragma once

#include "common/Containers.h"
#include "widgets/QuorWidgetBase.h"
#include "widgets/gauges/GaugeText.h"

#include <array>
#include <memory>
#include <vector>

class wxAgg;
class wxAgg2;

class QuorGaugeAgg : public QuorWidgetBase
{
public:
    QuorGaugeAgg(wxWindow* parent, int id, GaugeGroupManagerIF* groups, GaugeDescManager* descs,
                 GaugeProperties& record);
    ~QuorGaugeAgg() override;

    bool UseBackgroundImage() override { return true; }
    void SetNewTheme(WidgetThemeTable* theme) override;
    void UpdateSize() override;
    void setSize(int, int) override {}
    wxRegion GetShape() override;
    wxRegion GetBorderRegion() override;
    void SetValue(double value) override;

    void calculateSize();
    void drawResizedGauge(wxDC& dc);
    wxString getValueString();
    /// The needle's triangle for the value, clamped to the scale.
    void calculatePointerCord(double value, RealPointArray& points, double halfWidth);
    /// The angle in radians of a value on the scale (clamped); the start angle for a scale without range.
    double valueAngle(double value) const;

    /// Everything a paint draws, on any device context (the paint handler gives it its buffered one).
    void PaintTo(wxDC& dc);
    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);

    // Geometry after the last calculateSize, for the owner's layout and for probes.
    int GetCentreX() const { return m_centreX; }
    int GetCentreY() const { return m_centreY; }
    double GetOuterRadius() const { return m_outerRadius; }
    double GetInnerRadius() const { return m_innerRadius; }
    double GetTickInnerRadius() const { return m_tickInnerRadius; }
    double GetTickOuterRadius() const { return m_tickOuterRadius; }
    double GetPointerHalfWidth() const { return m_pointerHalfWidth; }
    double GetHighest() const { return m_max; }
    double GetLowest() const { return m_min; }
    /// How many paints ran (a value that does not repaint leaves it alone).
    unsigned long GetPaintCount() const { return m_paintCount; }

private:
    void drawPointer(wxDC& dc, double value, const wxColour& colour, double halfWidth);
    void drawGaugeFrame(wxAgg2& canvas);
    void drawColoredArea(wxAgg2& canvas);
    void drawTickMarks(wxAgg2& canvas);
    void drawGaugeCover(wxAgg2& canvas);
    void drawGaugeGlass(wxAgg2& canvas);
    void drawGaugeFrame(wxDC& dc);
    void drawTickMarks(wxDC& dc);
    // The fixed texts add where they were drawn to `boxes` when it is given.
    void drawGaugeNumbers(wxDC& dc, std::vector<wxRect>* boxes = nullptr);
    void drawUnitText(wxDC& dc, std::vector<wxRect>* boxes = nullptr);
    /// False, with nothing drawn, when the text would come near one of `keepOff`.
    bool drawValueText(wxDC& dc, const std::vector<wxRect>* keepOff = nullptr);
    void drawMultiLineTitleText(wxDC& dc, std::vector<wxRect>* boxes = nullptr);
    void drawPointers(wxDC& dc);
    /// The parts of the dial that change with neither the value nor its extremes (background, or the
    /// plain drawing's ticks with `ticks`, scale numbers, unit, title), kept in one bitmap and made again
    /// when anything drawn in it changes. False when the context cannot take the bitmap; the caller then
    /// draws those parts itself.
    bool drawFace(wxDC& dc, bool ticks = false);
    /// What the face bitmap was drawn from; any difference makes it again. Compared as values, field by
    /// field: a paint that formats all of it as text costs more than drawing the needles.
    struct FaceKey
    {
        wxSize size;
        unsigned long layerBuilds = 0;
        const void* theme = nullptr;
        const void* desc = nullptr;
        const void* background = nullptr;
        std::array<wxUint32, 4> colours{};
        std::array<double, 5> radii{};
        int titleHeight = 0;
        int squareWidth = 0;
        int quality = 0;
        bool ticks = false;
        wxUint32 tickColour = 0;
        std::array<double, 2> tickRadii{};
        std::array<long, 2> divisions{};
        wxString font;
        wxString title;
        std::array<double, 9> scale{};
        wxString unit;
        std::vector<wxString> numbers;
        bool operator==(const FaceKey& o) const
        {
            return size == o.size && layerBuilds == o.layerBuilds && theme == o.theme && desc == o.desc &&
                   background == o.background && colours == o.colours && radii == o.radii &&
                   titleHeight == o.titleHeight && squareWidth == o.squareWidth && quality == o.quality &&
                   ticks == o.ticks && tickColour == o.tickColour && tickRadii == o.tickRadii &&
                   divisions == o.divisions && scale == o.scale && font == o.font && title == o.title &&
                   unit == o.unit && numbers == o.numbers;
        }
    };
    FaceKey faceKey(const wxDC& dc);
    /// Top left corner of a text placed by angle (degrees, 0 below the centre) and position (percent).
    wxPoint placeText(long angle, long position, const wxSize& extent) const;
    bool hasRange() const;
    /// The corners of the three needles (value, highest, lowest) as the drawing places them.
    using NeedleCorners = std::array<long, 18>;
    /// The six coordinates of a needle's corners as the drawing places them.
    void placeNeedle(double value, double halfWidth, long* corners);

    int m_squareWidth = 0;
    int m_squareHeight = 0;
    int m_centreX = 0;
    int m_centreY = 0;
    double m_gradientAngle = 135.0;
    double m_outerRadius = 0;
    double m_innerRadius = 0;
    double m_middleRadius = 0;
    double m_hubRadius = 0;
    double m_capRadius = 0;
    double m_hubLeft = 0;
    double m_hubTop = 0;
    double m_tickInnerRadius = 0;
    double m_tickOuterRadius = 0;
    double m_numberRadius = 0;
    double m_numberHeight = 0;
    double m_unitHeight = 0;
    double m_valueHeight = 0;
    int m_titleHeight = 0;
    wxFont m_titleFont;
    double m_pointerHalfWidth = 0;
    bool m_layersOutOfDate = true;
    std::unique_ptr<wxBitmap> m_background;
    std::unique_ptr<wxBitmap> m_overlay;
    // The face bitmap, what it was drawn from, and how often the layers were drawn (a part of its key).
    std::unique_ptr<wxBitmap> m_face;
    FaceKey m_faceKey;
    wxFont m_faceFont;                   // the context's font the face was drawn in
    std::vector<wxRect> m_faceTextBoxes; // where the face's texts are, which the value text must not touch
    unsigned long m_layerBuilds = 0;
    /// Where the anti-aliased needles were, in what colours, when they were last converted to m_needles.
    struct NeedlePicture
    {
        std::array<double, 18> corners{};
        std::array<wxUint32, 2> colours{};
        wxSize square;
        bool operator==(const NeedlePicture& o) const
        {
            return corners == o.corners && colours == o.colours && square == o.square;
        }
    };
    std::unique_ptr<wxBitmap> m_needles;
    NeedlePicture m_needleKey;
    gaugetext::ExtentMemo m_extents;
    RealPointArray m_pointer;
    double m_lastValue = 0.0;
    bool m_firstValuePending = true;
    unsigned long m_paintCount = 0;
    /// What the last repaint request showed.
    NeedleCorners m_shownCorners{};
    wxString m_shownText;
};

/// A realtime widget with no face of its own; nothing creates it on a dashboard.
class QuorDynamicBar : public QuorWidgetBase
{
public:
    QuorDynamicBar(wxWindow* parent, int id, GaugeGroupManagerIF* groups, GaugeDescManager* descs,
                   GaugeProperties& record);

    void SetValue(double) override {}
    void setSize(int, int) override {}
    void UpdateSize() override {}
    void SetNewTheme(WidgetThemeTable*) override {}
    wxRegion GetShape() override { return wxRegion(0, 0, GetSize().x, GetSize().y); }
    wxRegion GetBorderRegion() override { return wxRegion(); }

private:
    void OnPaint(wxPaintEvent& event);
};
