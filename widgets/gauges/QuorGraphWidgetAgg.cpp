/*
 * Plots recent values as a curve that moves in from the right. SetValue clamps a value into the
 * history, and renderGraph turns the newest pair of values into one narrow image segment. Draw
 * lays the curve over a cached background, joining the segments into larger bitmaps through
 * curveOf, and puts the texts on top. The segment width follows from historyLength, so
 * CalcHistoryLen has to run before a full renderGraph. Changes are marked in m_dirty and
 * m_backgroundDirty; a timer turns the first into repaints, and Draw renders the background anew
 * for the second.
 */
#include "widgets/gauges/QuorGraphWidgetAgg.h"

#include "common/Logger.h"
#include "drawing/wxAgg2.h"
#include "widgets/FontSizePanel.h"

#include <wx/dcbuffer.h>
#include <wx/dcmemory.h>
#include <wx/numdlg.h>
#include <wx/textdlg.h>

#include <algorithm>
#include <cmath>

wxIMPLEMENT_DYNAMIC_CLASS(QuorGraphWidgetAgg, QuorWidgetBase);

// ---------------------------------------------------------------------------------------------------
// Shared history rules

void GraphHistory::FillFontSizes(wxVariantHashHash& sizes)
{
    // setDcFontSize looks the sizes up by these keys, and the settings are stored under the same
    // names, so a renamed key loses its stored size.
    const std::pair<const char*, const char*> elements[] = {
        {"unit", "Unit"},   {"value", "Value"}, {"minval", "Minimum value"}, {"maxval", "Maximum value"},
        {"title", "Title"}, {"ticks", "Ticks"}};
    for (const auto& element : elements)
    {
        wxVariantHash entry;
        entry["value"] = 10L;
        entry["title"] = wxString(element.second);
        sizes[element.first] = entry;
    }
}

// Spreads the pixels left over by whole steps of the base. Width 250 with base 100 gives k = 2 and
// 100 + 50 / 2 = 125 values, which is 2 pixels each with nothing left. A width below the base uses
// k = 1: 60 gives 160, more than fits, and the oldest segments then fall off the left side. The
// result stays below twice the base.
unsigned GraphHistory::CalcHistoryLen(unsigned width, unsigned base)
{
    if (base == 0)
        base = 100;
    unsigned k = width / base;
    if (k == 0)
        k = 1;
    return base + (width % base) / k;
}

void GraphHistory::Append(double v, double min, double max)
{
    const double unclamped = v;
    if (v > max)
        v = max;
    if (unclamped < min)
        v = min;
    // Keeps at most twice the base, 200 values for a base of 100. CalcHistoryLen stays below that
    // number, so a full redraw finds enough values. It is a loop because the base may have been
    // lowered since the last value, which can make several values surplus at once.
    while (values.size() >= 2u * historyLengthBase && !values.empty())
        values.erase(values.begin());
    values.push_back(v);
    // The value just added makes sure that there is an element to point at. The extremes cover the
    // kept, clamped values and so forget a peak once it drops out.
    const auto extremes = std::minmax_element(values.begin(), values.end());
    historyMin = *extremes.first;
    historyMax = *extremes.second;
}

namespace {
// A missing or null entry reads as false, and a number counts as true when it is not zero.
bool readBool(const wxVariantHash& bag, const wxString& key)
{
    const auto it = bag.find(key);
    if (it == bag.end() || it->second.IsNull())
        return false;
    if (it->second.GetType() == "bool")
        return it->second.GetBool();
    long number = 0;
    if (it->second.Convert(&number))
        return number != 0;
    return it->second.MakeString() == "true";
}

double readDouble(const wxVariantHash& bag, const wxString& key)
{
    const auto it = bag.find(key);
    double value = 0;
    if (it == bag.end() || it->second.IsNull() || !it->second.Convert(&value))
        return 0;
    return value;
}

long readLong(const wxVariantHash& bag, const wxString& key)
{
    const auto it = bag.find(key);
    long value = 0;
    if (it == bag.end() || it->second.IsNull())
        return 0;
    // A value that does not convert to a whole number is tried as a real one and cut toward zero.
    // Zero is also the answer for a missing entry, which ApplySettings treats as no usable size.
    if (!it->second.Convert(&value))
    {
        double real = 0;
        if (!it->second.Convert(&real))
            return 0;
        value = static_cast<long>(real);
    }
    return value;
}
} // namespace

// A negative status selects the defaults and leaves the font sizes as FillFontSizes set them. With
// any other status a missing switch reads as false, although the default of the lines and their
// values is true.
void GraphHistory::ApplySettings(int status, const wxVariantHash& settings, wxVariantHashHash& sizes)
{
    if (status < 0)
    {
        showLines = true;
        showLineValues = true;
        showMarker = false;
        markerValue = 0;
        historyLengthBase = 100;
        return;
    }
    showLines = readBool(settings, "ShowLines");
    showLineValues = readBool(settings, "ShowLinesValues");
    showMarker = readBool(settings, "ShowMarker");
    // MakeSettings writes the marker under this same spelling; changing it in one place would lose
    // the stored marker.
    markerValue = readDouble(settings, "MakerValue");
    const long base =
        settings.find("HistoryLengthBase") == settings.end() ? 100 : readLong(settings, "HistoryLengthBase");
    // A base below 10 (a negative one included) gives a graph too coarse to read; the default serves.
    historyLengthBase = base < 10 ? 100 : static_cast<unsigned>(base);
    // Runs over the known elements, so the map has to be filled beforehand. An element without a
    // positive stored size keeps its default.
    for (auto& element : sizes)
    {
        const long size = readLong(settings, element.first);
        if (size > 0)
            element.second["value"] = size;
    }
}

wxVariantHash GraphHistory::MakeSettings(const wxVariantHashHash& sizes) const
{
    wxVariantHash settings;
    settings["ShowLines"] = showLines;
    settings["ShowLinesValues"] = showLineValues;
    settings["ShowMarker"] = showMarker;
    settings["MakerValue"] = markerValue;
    settings["HistoryLengthBase"] = static_cast<long>(historyLengthBase);
    for (const auto& element : sizes)
    {
        const auto it = element.second.find("value");
        if (it != element.second.end())
            settings[element.first] = it->second;
    }
    return settings;
}

// ---------------------------------------------------------------------------------------------------
// The gauge

namespace {
// Stands in while no theme is set, so that the drawing code always has colours. It is built once,
// and the reference stays valid.
const WidgetThemeTable& fallbackTheme()
{
    static const WidgetThemeTable theme = [] {
        WidgetThemeTable t;
        t.background = wxColour(0, 0, 0);
        t.border = wxColour(128, 128, 128);
        t.scaleDivisions = wxColour(160, 160, 160);
        t.pointer = wxColour(255, 200, 0);
        t.titleText = wxColour(255, 255, 255);
        t.divisionText = wxColour(200, 200, 200);
        t.valueText = wxColour(255, 255, 255);
        return t;
    }();
    return theme;
}

wxColour opaque(const wxColour& colour)
{
    return wxColour(colour.Red(), colour.Green(), colour.Blue(), 255);
}
} // namespace

QuorGraphWidgetAgg::QuorGraphWidgetAgg() = default;

QuorGraphWidgetAgg::QuorGraphWidgetAgg(wxWindow* parent, int id, GaugeGroupManagerIF* groups,
                                       GaugeDescManager* descs, GaugeProperties& record)
{
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    CreateWidget(parent, id, groups, descs, record);
    RegisterGraphHotKeys();
    m_hotKeys = std::make_unique<wxHotKeyManager>(this);
    m_descMenuFlag = true;
    // The timer has its own id, so the handler bound below gets the ticks of this timer and no
    // others.
    m_timer.SetOwner(this, wxNewId());
    Bind(wxEVT_TIMER, &QuorGraphWidgetAgg::OnTimer, this, m_timer.GetId());
    Bind(wxEVT_PAINT, &QuorGraphWidgetAgg::OnPaint, this);
    Bind(wxEVT_SIZE, &QuorGraphWidgetAgg::OnSize, this);
    Bind(wxEVT_KEY_DOWN, &QuorGraphWidgetAgg::OnGraphChar, this);
    LoadSettings();
    m_helpPanel.reset(HotkeyHelper::DrawHotkeyHelp(m_hotKeys.get(), wxVariantHash()));
    if (m_helpPanel)
        Logger::logf(LOG_MESSAGE, "m_helpPanel w=%i h=%i", m_helpPanel->GetWidth(), m_helpPanel->GetHeight());
    // Values mark the graph dirty without asking for a paint; these ticks do that, so a fast
    // stream of values causes about 20 repaints a second at most.
    m_timer.Start(50);
}

QuorGraphWidgetAgg::~QuorGraphWidgetAgg()
{
    // Stopped first, so that no tick arrives while the gauge is being taken down.
    m_timer.Stop();
    Unbind(wxEVT_TIMER, &QuorGraphWidgetAgg::OnTimer, this, m_timer.GetId());
    Logger::log(LOG_MESSAGE, "-----QuorGraphWidgetAgg()::Destructor()");
    // A gauge that never loaded its settings must not write its defaults over the stored ones.
    if (m_settingsLoaded)
        SaveSettings();
}

void QuorGraphWidgetAgg::LoadSettings()
{
    m_fontSizes.clear();
    GraphHistory::FillFontSizes(m_fontSizes);
    wxVariantHash settings;
    const int status = LoadSettingsBase(settings);
    m_history.ApplySettings(status, settings, m_fontSizes);
    m_settingsLoaded = true;
}

void QuorGraphWidgetAgg::SaveSettings()
{
    wxVariantHash settings = m_history.MakeSettings(m_fontSizes);
    SaveSettingsBase(settings);
}

void QuorGraphWidgetAgg::CalcHistoryLen()
{
    // A negative width would turn into a huge unsigned number, hence the floor of zero.
    m_history.historyLength = GraphHistory::CalcHistoryLen(static_cast<unsigned>(std::max(0, GetSize().x)),
                                                           m_history.historyLengthBase);
}

void QuorGraphWidgetAgg::SetNewTheme(WidgetThemeTable* theme)
{
    m_theme = theme;
    m_backgroundDirty = true;
    m_dirty = true;
    // Segments drawn in the old line colour would scroll through the new face otherwise.
    renderGraph(true);
    Refresh(false);
}

void QuorGraphWidgetAgg::UpdateSize()
{
    m_backgroundDirty = true;
    m_dirty = true;
    // Has to come before renderGraph, which takes both the number and the width of the segments
    // from the new length.
    CalcHistoryLen();
    renderGraph(true);
}

void QuorGraphWidgetAgg::RedrawWidget()
{
    renderBackground();
    renderGraph(true);
    Refresh(false);
}

wxRegion QuorGraphWidgetAgg::GetShape()
{
    wxRect rect(wxPoint(0, 0), GetSize());
    rect.Inflate(1, 1);
    rect.Offset(-1, -2);
    return wxRegion(rect);
}

// Needs a descriptor; the callers check for one. With a height of 220, a margin of 10 and limits 0
// to 100, the plot is 200 high and the scale 2, so a value of 75 lies at 10 + 2 * 25 = 60. Larger
// values lie higher.
double QuorGraphWidgetAgg::yOf(double v) const
{
    const double max = m_desc->GetMaxValue();
    const double min = m_desc->GetMinValue();
    const int H = GetSize().y;
    const double plot = H - 2 * m_history.plotMargin;
    // An empty range would put every point at infinity; the line then lies on the top frame line.
    const double scale = max > min ? plot / (max - min) : 0.0;
    return m_history.plotMargin + scale * (max - v);
}

// The numbering of the segments starts again at zero, so old tiles could match new segments by
// number alone. The stale mark makes curveOf drop them.
void QuorGraphWidgetAgg::clearSegments()
{
    m_segments.clear();
    m_appended = 0;
    m_curveStale = true;
}

// Joins the segments into tiles so that a paint draws a few bitmaps instead of one per segment.
// Segments are numbered by m_appended, and tiles begin at fixed multiples of TileSegments. If that
// were 16, with 40 appended and 30 held, the tiles would span 10 to 15, 16 to 31 and 32 to 39; one
// more value changes the first and the last, and the middle one is reused. Returns false when the
// segments cannot be joined, and Draw then draws them one by one.
bool QuorGraphWidgetAgg::curveOf(int width)
{
    if (m_segments.empty() || !m_segments.front())
        return false;
    const int height = m_segments.front()->GetHeight();
    // The rows are copied as raw bytes below, so the segments must share one size and have an
    // alpha channel.
    for (const auto& segment : m_segments)
        if (!segment || !segment->IsOk() || !segment->HasAlpha() || segment->GetWidth() != width ||
            segment->GetHeight() != height)
            return false;
    if (m_curveStale)
        m_tiles.clear();
    m_curveStale = false;
    const long first = m_appended - static_cast<long>(m_segments.size());
    const long firstTile = first / TileSegments;
    const long lastTile = (m_appended - 1) / TileSegments;
    m_tiles.erase(m_tiles.begin(), m_tiles.lower_bound(firstTile));
    m_tiles.erase(m_tiles.upper_bound(lastTile), m_tiles.end());
    for (long t = firstTile; t <= lastTile; ++t)
    {
        const long from = std::max(first, t * TileSegments);
        const long to = std::min(m_appended, (t + 1) * TileSegments);
        CurveTile& tile = m_tiles[t];
        if (tile.bitmap && tile.from == from && tile.to == to && tile.bitmap->GetHeight() == height &&
            tile.bitmap->GetWidth() == width * static_cast<int>(to - from))
            continue;
        // The segments lie side by side without overlapping, so a tile holds each one's pixels as they are
        // and composes onto the face exactly as the segments did one by one.
        const int tileWidth = width * static_cast<int>(to - from);
        // The pixels start out unset; the segments from..to fill the full width, so none stays
        // that way.
        wxImage strip(tileWidth, height, false);
        strip.InitAlpha();
        unsigned char* rgb = strip.GetData();
        unsigned char* alpha = strip.GetAlpha();
        for (long k = from; k < to; ++k)
        {
            const wxImage& segment = *m_segments[static_cast<size_t>(k - first)];
            const unsigned char* segmentRgb = segment.GetData();
            const unsigned char* segmentAlpha = segment.GetAlpha();
            const int x = width * static_cast<int>(k - from);
            for (int y = 0; y < height; ++y)
            {
                const size_t at = static_cast<size_t>(y) * tileWidth + x;
                const size_t of = static_cast<size_t>(y) * width;
                std::copy_n(segmentRgb + of * 3, static_cast<size_t>(width) * 3, rgb + at * 3);
                std::copy_n(segmentAlpha + of, static_cast<size_t>(width), alpha + at);
            }
        }
        tile.from = from;
        tile.to = to;
        tile.bitmap = std::make_unique<wxBitmap>(strip, 32);
        if (!tile.bitmap->IsOk())
        {
            // Makes the next call start with no tiles, so that the failed bitmap is not taken for
            // a finished one.
            m_curveStale = true;
            return false;
        }
    }
    return true;
}

void QuorGraphWidgetAgg::SetValue(double value)
{
    if (!m_desc)
    {
        Logger::log(LOG_MESSAGE, "QuorGraphWidgetAgg::SetValue() - m_gd is NULL!!!");
        m_value = 0;
        return;
    }
    // Values of another descriptor belong to another scale, so the history starts over when the
    // name changes.
    if (m_desc->GetName() != m_history.lastDescName)
    {
        m_history.values.clear();
        m_history.lastDescName = m_desc->GetName();
        // Segments of the previous descriptor's values must not stay on the face.
        clearSegments();
    }
    m_value = value;
    m_history.Append(value, m_desc->GetMinValue(), m_desc->GetMaxValue());
    m_dirty = true;
    renderGraph(false);
}

void QuorGraphWidgetAgg::renderGraph(bool all)
{
    if (!m_desc)
        return;
    const wxSize size = GetSize();
    const unsigned L = m_history.historyLength;
    // Draw works out the same width again for placing the segments, so the two formulas have to
    // stay alike.
    const int sw = std::max(1, L ? size.x / static_cast<int>(L) : 1);
    if (size.y < 1)
        return;
    const size_t n = m_history.values.size();
    // Comes before the check for two values, so that a full redraw of a short history also removes
    // the old curve.
    if (all)
        clearSegments();
    if (n < 2)
        return;
    const WidgetThemeTable& theme = m_theme ? *m_theme : fallbackTheme();
    // Without pointerAA the alpha of the theme colour is dropped and the line is fully opaque.
    const wxColour line = theme.pointerAA ? theme.pointer : opaque(theme.pointer);
    wxAgg2 canvas(static_cast<unsigned>(sw), static_cast<unsigned>(size.y), wxColour(0, 0, 0, 0));
    canvas.setPen(line);
    canvas.setPenWidth(2);
    // A full redraw of 200 values with a length of 116 runs from 84 to 198. With fewer values than
    // the length, first is negative and the loop starts at 0. Otherwise just the newest pair is
    // drawn.
    long first = all ? static_cast<long>(n) - static_cast<long>(L) : static_cast<long>(n) - 2;
    if (L != 0 && m_segments.size() == L)
        m_segments.pop_front();
    for (long i = std::max(first, 0L); i <= static_cast<long>(n) - 2; ++i)
    {
        canvas.clear(wxColour(0, 0, 0, 0));
        // A segment ends at the height where the next one begins, so the pieces join to one line
        // when laid side by side.
        canvas.drawLine(0, yOf(m_history.values[i]), sw, yOf(m_history.values[i + 1]));
        m_segments.emplace_back(canvas.renderToImage(true));
        // Counts on even when old segments are dropped; m_appended minus the number held is
        // therefore the number of the oldest one.
        ++m_appended;
        if (L != 0 && m_segments.size() > L)
            m_segments.pop_front();
    }
}

// Renders what does not depend on the current value: frame lines, divisions, marker and help hint.
// A change to one of these shows only after m_backgroundDirty has been set.
void QuorGraphWidgetAgg::renderBackground()
{
    if (!m_desc)
        return;
    const wxSize size = GetSize();
    const wxSize client = GetClientSize();
    if (size.x < 1 || size.y < 1)
        return;
    const WidgetThemeTable& theme = m_theme ? *m_theme : fallbackTheme();
    const int W = size.x, H = size.y, m = m_history.plotMargin;
    wxAgg2 canvas(static_cast<unsigned>(W), static_cast<unsigned>(H), wxColour(0, 0, 0, 0));
    wxBitmapPos slice = GetBackgroundImageSlice();
    // Without a slice the canvas stays transparent here, and the colour that Draw clears with
    // shows through.
    if (slice.IsOk())
    {
        canvas.drawBitmap(&slice, wxPoint(slice.m_x, slice.m_y));
        canvas.setBrush(theme.background);
        canvas.setPen(theme.border);
        canvas.drawRoundedRectangle(0.5, 0.5, W - 1, H - 1, 5);
        canvas.setTransparentBrush();
    }
    canvas.setPen(theme.scaleDivisions);
    canvas.setPenWidth(1);
    canvas.drawLine(0, m, W, m);
    canvas.drawLine(0, H - m, W, H - m);
    canvas.setPenWidth(0.5);
    const double plot = H - 2 * m;
    if (m_history.showLines)
    {
        const long d = m_desc->GetMajorDivisions();
        // Four divisions give three lines, since the two outer ones are the frame lines drawn
        // above.
        for (long i = 1; i < d; ++i)
        {
            // Rounding and then adding 0.5 puts the line in the middle of a pixel row instead of
            // across two.
            const double y = std::floor(m + i * plot / d + 0.5);
            canvas.drawLine(0, y + 0.5, W, y + 0.5);
        }
    }
    if (m_history.showMarker)
    {
        canvas.setPen(*wxRED);
        canvas.setPenWidth(2);
        const double y = std::floor(yOf(m_history.markerValue) + 0.5);
        canvas.drawLine(0, y + 0.5, W, y + 0.5);
    }
    if (m_hotKeys)
    {
        const wxString hint = "Toggle help: " + m_hotKeys->GetHotKeyStringBySymbol("TOGGLE_HELP");
        const double tw = wxAgg2::getTextWidth(hint, 8);
        // The title, centred above, comes first: on a narrow gauge the hint that would run into it is left
        // out rather than printed over it.
        wxMemoryDC measure;
        measure.SetFont(GetFont());
        setDcFontSize(measure, "title");
        const int titleRight = client.x / 2 + measure.GetTextExtent(GetSymbolTitle()).x / 2;
        // With a client width of 300 and a title of 80 the title ends at 190. A hint of 90 starts
        // at 205 and is drawn; one of 110 would start at 185 and is left out.
        if (client.x - tw - 5 > titleRight + 6)
        {
            canvas.setPen(theme.titleText);
            canvas.drawText(hint, client.x - tw - 5, 12, 0, 8, 1);
        }
    }
    m_background.reset(canvas.renderToBitmap(true));
}

// Changes just the size of the context's current font. An unknown element leaves the font as it
// is, and a size that does not convert counts as 10.
void QuorGraphWidgetAgg::setDcFontSize(wxDC& dc, const wxString& element)
{
    const auto it = m_fontSizes.find(element);
    if (it == m_fontSizes.end())
        return;
    long size = 10;
    it->second["value"].Convert(&size);
    wxFont font = dc.GetFont().IsOk() ? dc.GetFont() : *wxNORMAL_FONT;
    font.SetPointSize(std::max(1L, size));
    dc.SetFont(font);
}

wxSize QuorGraphWidgetAgg::fixedTextExtent(wxDC& dc, const wxString& text)
{
    return m_extents.Of(dc, text);
}

void QuorGraphWidgetAgg::drawTitle(wxDC& dc)
{
    const WidgetThemeTable& theme = m_theme ? *m_theme : fallbackTheme();
    setDcFontSize(dc, "title");
    const wxString title = GetSymbolTitle();
    const wxSize extent = fixedTextExtent(dc, title);
    dc.SetTextForeground(theme.titleText);
    gaugetext::DrawText(dc, title, GetClientSize().x / 2 - extent.x / 2, 0);
}

void QuorGraphWidgetAgg::drawValue(wxDC& dc)
{
    const WidgetThemeTable& theme = m_theme ? *m_theme : fallbackTheme();
    const wxString& symbol = m_gaugeProperties.m_symbolName;
    // An unset symbol, or one that m_mgr does not know, shows dashes. The format has to take
    // exactly one double, here and for the extremes.
    const wxString text = !symbol.empty() && m_mgr && m_mgr->isExist(symbol)
                              ? wxString::Format(m_desc->GetGaugeNumberFormat(), m_value)
                              : wxString("---");
    const wxSize size = GetSize();
    dc.SetTextForeground(theme.valueText);
    setDcFontSize(dc, "value");
    // The value's texts come back as it moves over its range: their extents are kept as the fixed ones.
    wxSize extent = m_extents.Of(dc, text);
    gaugetext::DrawText(dc, text, size.x / 2 - extent.x / 2, size.y - extent.y);
    setDcFontSize(dc, "minval");
    const wxString minText =
        wxString::Format("min = " + m_desc->GetGaugeNumberFormat(), m_history.historyMin);
    extent = m_extents.Of(dc, minText);
    gaugetext::DrawText(dc, minText, 2, size.y - extent.y);
    setDcFontSize(dc, "maxval");
    gaugetext::DrawText(dc, wxString::Format("max = " + m_desc->GetGaugeNumberFormat(), m_history.historyMax),
                        2, 0);
}

void QuorGraphWidgetAgg::drawDivisionsText(wxDC& dc)
{
    const WidgetThemeTable& theme = m_theme ? *m_theme : fallbackTheme();
    setDcFontSize(dc, "ticks");
    dc.SetTextForeground(theme.divisionText);
    const long d = m_desc->GetMajorDivisions();
    const double max = m_desc->GetMaxValue(), min = m_desc->GetMinValue();
    const long factor = m_desc->GetUnitsScaleFactor();
    const double plot = GetSize().y - 2 * m_history.plotMargin;
    for (long i = 1; i <= d; ++i)
    {
        // The labels go downwards from the first line below the top: limits 0 to 200 with four
        // divisions give 150, 100, 50 and 0. A scale factor of 10 turns 150 into 15, and zero is
        // skipped as a divisor. With no divisions the loop does not run.
        double label = max - i * (max - min) / d;
        if (factor != 0)
            label /= factor;
        const wxString text = wxString::Format(m_desc->GetGaugeNumberFormat(), label);
        const int th = fixedTextExtent(dc, text).y;
        gaugetext::DrawText(dc, text, 2, static_cast<int>(m_history.plotMargin + i * plot / d - th));
    }
}

void QuorGraphWidgetAgg::drawUnitText(wxDC& dc)
{
    const WidgetThemeTable& theme = m_theme ? *m_theme : fallbackTheme();
    setDcFontSize(dc, "unit");
    dc.SetTextForeground(theme.valueText);
    wxString unit = m_desc->GetUnit();
    // Tells the reader the factor by which drawDivisionsText has divided the labels.
    if (m_desc->GetUnitsScaleFactor() != 1)
        unit += wxString::Format(" x %i", static_cast<int>(m_desc->GetUnitsScaleFactor()));
    const wxSize extent = fixedTextExtent(dc, unit);
    const wxSize size = GetSize();
    gaugetext::DrawText(dc, unit, (size.x / 4) * 3 - extent.x / 2, size.y - extent.y);
}

void QuorGraphWidgetAgg::Draw(wxDC& dc)
{
    const WidgetThemeTable& theme = m_theme ? *m_theme : fallbackTheme();
    dc.SetBackground(wxBrush(GetBgColor(theme.background)));
    dc.Clear();
    if (!m_desc)
    {
        Logger::log(LOG_MESSAGE, "QuorGraphWidgetAgg::OnPaint() - m_gd is NULL!!!");
        return;
    }
    if (m_backgroundDirty || !m_background)
    {
        renderBackground();
        m_backgroundDirty = false;
    }
    if (m_background)
        dc.DrawBitmap(*m_background, 0, 0, true);
    const wxSize size = GetSize();
    const int sw =
        std::max(1, m_history.historyLength ? size.x / static_cast<int>(m_history.historyLength) : 1);
    // The curve is aligned to the right: 20 segments of 3 pixels in a width of 350 start at 290.
    // When there are more than fit, x is negative and the oldest are cut off.
    int x = size.x - static_cast<int>(m_segments.size()) * sw;
    if (curveOf(sw))
    {
        const long first = m_appended - static_cast<long>(m_segments.size());
        for (const auto& tile : m_tiles)
            dc.DrawBitmap(*tile.second.bitmap, x + static_cast<int>(tile.second.from - first) * sw, 0, true);
    }
    else
        for (const auto& segment : m_segments)
        {
            if (segment && segment->IsOk())
                dc.DrawBitmap(wxBitmap(*segment, 32), x, 0, true);
            x += sw;
        }
    drawTitle(dc);
    drawValue(dc);
    if (m_history.showLineValues)
        drawDivisionsText(dc);
    drawUnitText(dc);
    if (m_help && m_helpPanel)
    {
        const wxSize client = GetClientSize();
        dc.DrawBitmap(*m_helpPanel, (client.x - m_helpPanel->GetWidth()) / 2,
                      (client.y - m_helpPanel->GetHeight()) / 2, false);
    }
}

void QuorGraphWidgetAgg::OnPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    Draw(dc);
    DrawExtraLayer(dc);
    // Cleared here and not in Draw, so drawing on another context does not cancel a repaint that
    // is still due.
    m_dirty = false;
    ++m_paints;
}

void QuorGraphWidgetAgg::OnTimer(wxTimerEvent&)
{
    if (m_dirty)
        Refresh(false);
}

void QuorGraphWidgetAgg::OnSize(wxSizeEvent& event)
{
    UpdateSize();
    Refresh(false);
    event.Skip();
}

void QuorGraphWidgetAgg::OnGraphChar(wxKeyEvent& event)
{
    if (IsEditMode())
    {
        event.Skip();
        return;
    }
    const wxString symbol = m_hotKeys ? m_hotKeys->GetEvent(event, "") : wxString();
    if (symbol == "SET_MARKER_LINE_POS")
    {
        const wxString answer = wxGetTextFromUser(wxString(), "Set marker line position!", wxString(), this,
                                                  wxDefaultCoord, wxDefaultCoord, true);
        Logger::log(LOG_MESSAGE, "marker str: " + answer);
        double v = 0;
        // The marker has to lie strictly between the limits. A cancelled dialog gives an empty
        // text, which does not convert, so the old marker stays.
        if (m_desc && answer.ToDouble(&v) && v > m_desc->GetMinValue() && v < m_desc->GetMaxValue())
        {
            m_history.markerValue = v;
            Logger::logf(LOG_MESSAGE, "marker: %f", v);
            m_backgroundDirty = true;
        }
    }
    else if (symbol == "TOGGLE_LINES")
    {
        m_history.showLines = !m_history.showLines;
        // The lines are part of the cached background; the line values below are drawn at each
        // paint and need no such mark.
        m_backgroundDirty = true;
    }
    else if (symbol == "TOGGLE_LINEVALUES")
        m_history.showLineValues = !m_history.showLineValues;
    else if (symbol == "TOGGLE_MARKER")
    {
        m_history.showMarker = !m_history.showMarker;
        m_backgroundDirty = true;
    }
    else if (symbol == "SET_HISTORY_LENGTH")
    {
        const long answer = wxGetNumberFromUser(wxString(), "Value:", "Set the lenght of the hystory!",
                                                m_history.historyLengthBase, 10, 300, this);
        // Cancelling returns -1 and keeps the old length. The lower limit of 10 matches the
        // smallest base that ApplySettings accepts.
        if (answer > 0)
            m_history.historyLengthBase = static_cast<unsigned>(answer);
        UpdateSize();
    }
    else if (symbol == "SET_FONT_SIZES")
    {
        auto* panel = new FontSizePanel(this, &m_fontSizes, 10);
        panel->Show();
    }
    else if (symbol == "TOGGLE_HELP")
        m_help = !m_help;
    else
    {
        // Keys that are not hot keys go on to other handlers and cause no repaint.
        event.Skip();
        return;
    }
    m_dirty = true;
    Refresh(false);
}
