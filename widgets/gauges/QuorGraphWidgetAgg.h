// The value-history graph: a scrolling line of the recent values of one symbol, the newest at the right
// edge, with title, value, history minimum and maximum, unit, grid lines with labels, an optional marker
// line and a hot-key help box. A new value costs one small segment bitmap; a 50 ms timer repaints only
// when something changed.
#pragma once

#include "common/Containers.h"
#include "widgets/QuorWidgetBase.h"
#include "widgets/gauges/GaugeText.h"
#include "widgets/gauges/HotKeyDefaults.h"

#include <wx/image.h>
#include <wx/timer.h>

#include <deque>
#include <map>
#include <memory>
#include <vector>

/// The options, history rules and geometry both value-history graphs share.
struct GraphHistory
{
    /// The six text elements of the font-size table with their captions.
    static void FillFontSizes(wxVariantHashHash& sizes);
    /// Segments across `width` for a base of `base` samples.
    static unsigned CalcHistoryLen(unsigned width, unsigned base);
    /// Appends `v` clamped into min..max, keeping at most 2 × base values; recomputes the extremes.
    void Append(double v, double min, double max);
    /// Reads the stored options; `status` is LoadSettingsBase's result (negative: nothing stored).
    void ApplySettings(int status, const wxVariantHash& settings, wxVariantHashHash& sizes);
    wxVariantHash MakeSettings(const wxVariantHashHash& sizes) const;

    std::vector<double> values;
    unsigned historyLength = 100;
    unsigned historyLengthBase = 100;
    int plotMargin = 20;
    wxString lastDescName;
    double historyMax = 0;
    double historyMin = 0;
    bool showLines = true;
    bool showLineValues = true;
    bool showMarker = false;
    double markerValue = 0;
};

class QuorGraphWidgetAgg : public QuorWidgetBase
{
public:
    QuorGraphWidgetAgg();
    QuorGraphWidgetAgg(wxWindow* parent, int id, GaugeGroupManagerIF* groups, GaugeDescManager* descs,
                       GaugeProperties& record);
    ~QuorGraphWidgetAgg() override;

    bool UseBackgroundImage() override { return true; }
    void SetNewTheme(WidgetThemeTable* theme) override;
    void UpdateSize() override;
    void setSize(int, int) override {}
    void RedrawWidget() override;
    wxRegion GetShape() override;
    wxRegion GetBorderRegion() override { return wxRegion(); }
    void SetValue(double value) override;

    void CalcHistoryLen();
    void renderBackground();
    void renderGraph(bool all);
    /// The whole face into `dc` (the paint handler's body).
    void Draw(wxDC& dc);

    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnGraphChar(wxKeyEvent& event);
    void OnTimer(wxTimerEvent& event);

    const GraphHistory& GetHistory() const { return m_history; }
    size_t GetSegmentCount() const { return m_segments.size(); }
    bool IsDirty() const { return m_dirty; }
    bool IsHelpShown() const { return m_help; }
    wxVariantHashHash& GetFontSizes() { return m_fontSizes; }
    wxHotKeyManager* GetHotKeyManager() const { return m_hotKeys.get(); }
    /// Paints since creation, for tests and benchmarks that wait on the repaint timer.
    int GetPaintCount() const { return m_paints; }

private:
    void LoadSettings();
    void SaveSettings();
    void drawTitle(wxDC& dc);
    void drawValue(wxDC& dc);
    void drawDivisionsText(wxDC& dc);
    void drawUnitText(wxDC& dc);
    void setDcFontSize(wxDC& dc, const wxString& element);
    /// The extent of a text of the face in the font `dc` holds, measured once while font and DC stay alike.
    wxSize fixedTextExtent(wxDC& dc, const wxString& text);
    double yOf(double v) const;
    void clearSegments();
    /// The segments side by side in tiles of TileSegments each, a tile made again only when its segments
    /// changed; false when they are not all `width` wide and of one height (a size not yet laid out),
    /// which are then drawn one by one.
    bool curveOf(int width);

    wxTimer m_timer;
    bool m_backgroundDirty = true;
    GraphHistory m_history;
    std::deque<std::unique_ptr<wxImage>> m_segments;
    // The curve is handed to the context in tiles of consecutive segments: a segment at a time cost a
    // conversion and a composition for each of up to 300 segments every paint, and the whole curve in one
    // piece a conversion of all of it, though a new value changes only the newest tile and the oldest.
    // Tiles are numbered by their first segment's number over the whole history, so that they keep their
    // number as the curve scrolls.
    struct CurveTile
    {
        long from = 0;
        long to = 0;
        std::unique_ptr<wxBitmap> bitmap;
    };
    static constexpr long TileSegments = 16;
    std::map<long, CurveTile> m_tiles;
    // Segments made since the history was last drawn afresh; the newest has the number m_appended - 1.
    long m_appended = 0;
    bool m_curveStale = true;
    std::unique_ptr<wxHotKeyManager> m_hotKeys;
    std::unique_ptr<wxBitmap> m_background;
    std::unique_ptr<wxBitmap> m_helpPanel;
    bool m_help = false;
    bool m_dirty = true;
    bool m_settingsLoaded = false;
    wxVariantHashHash m_fontSizes;
    int m_paints = 0;
    gaugetext::ExtentMemo m_extents;

    wxDECLARE_DYNAMIC_CLASS(QuorGraphWidgetAgg);
};
