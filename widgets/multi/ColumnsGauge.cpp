/*
 * Draws one vertical bar per symbol of the chosen profile, with its title, limits, current value
 * and, if a history is kept, a marker stick. RedrawWidget renders the parts into bitmaps ahead of
 * time, and painting only puts them together, cutting each bar to its value. New values enter
 * through refresh(), which asks for a repaint when something visible has changed. The maps keyed
 * by symbol name, above all m_symbolProps, link these steps: they hold limits, formats, averages,
 * positions and bitmaps. The face must be drawn before the bars, because it sets the plot
 * rectangle that they are measured by.
 */
#include "widgets/multi/ColumnsGauge.h"

#include "widgets/multi/MultiGaugeShared.h"

#include "common/DirHelper.h"
#include "common/Logger.h"
#include "config/ConfigHelper2.h"
#include "data/CylinderOrders.h"
#include "descriptors/GaugeDescManagerSQL.h"
#include "descriptors/MultiSymbolGaugeDesc.h"
#include "drawing/DrawHelper.h"
#include "drawing/FontFiles.h"
#include "drawing/wxAgg2.h"

#include <wx/dcbuffer.h>
#include <wx/menu.h>
#include <wx/regex.h>

#include <algorithm>
#include <cmath>
#include <memory>

wxIMPLEMENT_DYNAMIC_CLASS(ColumnsGauge, QuorWidgetBase);

const int ColumnsGauge::ID_TEST_FEED = wxNewId();

wxBEGIN_EVENT_TABLE(ColumnsGauge, QuorWidgetBase)
    EVT_PAINT(ColumnsGauge::OnPaint)
wxEND_EVENT_TABLE()

namespace {
constexpr int TestTimerId = 4;

// Without a theme the result is an invalid wxColour, which DrawSymbolStick tests with IsOk before
// it changes the alpha.
wxColour namedColour(WidgetThemeTable* theme, const wxString& name)
{
    if (!theme)
        return wxColour();
    return theme->definedColors[name];
}

// An absent key and a null variant both give an empty string. The lookup uses find, so asking for
// a key doesn't add it.
wxString asText(const wxVariantIntHash& props, int key)
{
    const auto it = props.find(key);
    if (it == props.end() || it->second.IsNull())
        return wxString();
    return it->second.MakeString();
}

// A tenth of the font height, kept between 1 and 4 pixels: height 5 gives 1, 25 gives 2 and 60
// gives 4.
int shadowOffset(double fontHeight)
{
    return std::clamp(static_cast<int>(std::floor(fontHeight / 10)), 1, 4);
}
} // namespace

// The history length of 0 set here turns averages and sticks off, as the other methods test it
// before they touch either.
ColumnsGauge::ColumnsGauge() : m_testTimer(this, TestTimerId)
{
    m_isUseAgg = false;
    m_avgHistoryLength = 0;
    m_border = m_colGap = m_shadeLuminance = 0;
    m_plotRect = wxRealRect(0, 0, 0, 0);
}

ColumnsGauge::ColumnsGauge(wxWindow* parent, int id, GaugeGroupManagerIF* groupManager,
                           GaugeDescManager* descStore, GaugeProperties& record)
    : m_testTimer(this, TestTimerId)
{
    // A negative id from the record's text becomes 0.
    m_choice.id = std::max(0, multigauge::ProfileIdFromText(record.m_descName));
    if (ConfigBase* settings = ConfigHelper2::getConfig(0))
    {
        m_isUseAgg = settings->read("/ColumnsGauge/AdvancedGraphics", 1L) != 0;
        // A negative or huge count would keep every value ever seen.
        m_avgHistoryLength = static_cast<unsigned long>(
            std::clamp(settings->read("/ColumnsGauge/AvgHistoryLength", 16L), 0L, MaxAvgHistoryLength));
        // Swaps the roles of bar and stick: when set, the bar shows the average and the stick the
        // current value. ColumnValue and StickValue make the choice.
        m_useColumnsForAvg = settings->read("/ColumnsGauge/UseColumnsForAvg", 0L) != 0;
    }
    Logger::logf(LOG_MESSAGE, "m_isUseAgg=%i", m_isUseAgg ? 1 : 0);
    // OnPaint uses wxAutoBufferedPaintDC, which requires this style. The system then doesn't erase
    // the background, and PaintTo has to cover the whole area itself.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    CreateWidget(parent, id, groupManager, descStore, record);
    // The record's descriptor name holds a profile id, not a descriptor name.
    m_noDesc = true;
    Bind(wxEVT_TIMER, &ColumnsGauge::OnTestTimer, this, TestTimerId);
    Bind(wxEVT_MENU, &ColumnsGauge::OnMenu, this, ID_TEST_FEED);
    Bind(wxEVT_MENU, &ColumnsGauge::OnMenu, this, multigauge::EditShownProfileId);
    Bind(wxEVT_MENU, &ColumnsGauge::OnMenu, this, multigauge::OpenProfileEditorId);
}

ColumnsGauge::~ColumnsGauge()
{
    // The timer is stopped first so that no test tick reaches a gauge being torn down. clearAll is
    // needed because the bitmaps sit in variants as raw pointers, which the variants don't delete.
    m_testTimer.Stop();
    unregisterViewer();
    clearAll();
}

// Gives null when the manager is null or not of the SQL kind; dynamic_cast covers both cases.
MultiSymbolGaugeDescMgr* ColumnsGauge::ProfileStore(GaugeDescManager* descStore)
{
    auto* sql = dynamic_cast<GaugeDescManagerSQL*>(descStore);
    return sql ? sql->m_colsGaugeDescMgr : nullptr;
}

// May give null, so callers test the result before they use the symbols. The profile is looked up
// on each call and not kept, so a changed choice takes effect at the next call.
MultiSymbolGaugeDesc* ColumnsGauge::GetProfile()
{
    return m_choice.profile(ProfileStore(m_descMgr));
}

void ColumnsGauge::SetNewTheme(WidgetThemeTable* theme)
{
    m_theme = theme;
    GaugeRefresh();
}

// The size handler is bound last, so OnSize isn't called before the symbols are registered and the
// first bitmaps are drawn.
void ColumnsGauge::InitGauge()
{
    RegisterSymbols();
    RedrawWidget();
    Bind(wxEVT_SIZE, &ColumnsGauge::OnSize, this);
}

void ColumnsGauge::OnSize(wxSizeEvent& event)
{
    UpdateSize();
    event.Skip();
}

void ColumnsGauge::RegisterSymbols()
{
    m_choice.registerSymbols(ProfileStore(m_descMgr), m_mgr, m_prevValues);
}

void ColumnsGauge::UnRegisterSymbols()
{
    m_choice.unregisterSymbols(ProfileStore(m_descMgr), m_mgr, m_prevValues);
}

// Takes the new values for the profile's symbols out of the table. A symbol that the table lacks
// keeps its last value and flag, and table entries that the profile doesn't name are ignored.
void ColumnsGauge::refresh(DoubleHash* table)
{
    MultiSymbolGaugeDesc* profile = GetProfile();
    if (!profile || profile->m_symbols.IsEmpty() || !table)
        return;
    bool anyChanged = false;
    for (size_t i = 0; i < profile->m_symbols.GetCount(); ++i)
    {
        const wxString name = profile->m_symbols[i]["symbol_name"].MakeString();
        const auto entry = table->find(name);
        if (entry == table->end())
            continue;
        const double value = entry->second;
        m_curValues[name] = value;
        wxVariantIntHash& props = m_symbolProps[name];
        // Has to run before the next line stores the new value as the previous one, or the two
        // would always compare equal. With a history in use, CacheAVGValue then sets the flag
        // again from the change in the average.
        props[CGP_CHANGED] = IsChangedValue(name);
        m_prevValues[name] = value;
        if (m_avgHistoryLength != 0)
            CacheAVGValue(name, value);
        if (!anyChanged)
            anyChanged = props[CGP_CHANGED].GetBool();
    }
    if (!anyChanged)
        return;
    // Only the wxAgg2 way of painting shows the value bitmaps. The plain way formats its text at
    // paint time and needs no work here.
    if (m_isUseAgg)
        DrawNumberValuesAgg();
    ++m_refreshRequests;
    GaugeRefresh();
}

// Compares the formatted texts, not the numbers, so a change too small to see causes no redraw:
// with two decimals, 1.001 and 1.002 both read 1.00.
bool ColumnsGauge::IsChangedValue(const wxString& name)
{
    const wxString format = asText(m_symbolProps[name], CGP_NUMFORMAT);
    return FormatNumber(format, m_prevValues[name]) != FormatNumber(format, m_curValues[name]);
}

// Keeps a sliding window of the latest values. With a length of 16, the 17th value pushes out the
// first. Values 10 and 20 average 15; adding 30 makes it 20, which is more than 0.001 away and so
// counts as changed.
void ColumnsGauge::CacheAVGValue(const wxString& name, double value)
{
    if (m_avgHistoryLength == 0)
        return;
    DoubleArray& history = m_avgHistory[name];
    history.Add(value);
    if (history.GetCount() > m_avgHistoryLength)
        history.RemoveAt(0);
    wxVariantIntHash& props = m_symbolProps[name];
    const auto old = props.find(CGP_AVERAGE);
    // Must be read before CalcAVG overwrites the stored average. A symbol without one counts as 0.
    const double before = old == props.end() ? 0.0 : multigauge::AsDouble(old->second);
    CalcAVG(name);
    props[CGP_CHANGED] = std::fabs(multigauge::AsDouble(props[CGP_AVERAGE]) - before) > 0.001;
}

// Adds the whole window up afresh each time, so no rounding error builds up as values come and go.
// An empty history leaves the property unset, which ColumnValue and StickValue read as 0.
void ColumnsGauge::CalcAVG(const wxString& name)
{
    const DoubleArray& history = m_avgHistory[name];
    if (history.IsEmpty())
        return;
    double sum = 0.0;
    for (size_t i = 0; i < history.GetCount(); ++i)
        sum += history[i];
    m_symbolProps[name][CGP_AVERAGE] = sum / history.GetCount();
}

void ColumnsGauge::CacheCustomProps()
{
    MultiSymbolGaugeDesc* profile = GetProfile();
    if (!profile)
        return;
    for (size_t i = 0; i < profile->m_symbols.GetCount(); ++i)
        CacheCustomProps(profile->m_symbols[i]);
}

// Fills in only the properties that are missing, so repeated calls don't query the descriptor
// manager again. A field that came back null counts as present too. To have the values read anew,
// clearAll must empty the map first, as RedrawWidget does.
void ColumnsGauge::CacheCustomProps(wxVariantHash& row)
{
    const wxString name = row["symbol_name"].MakeString();
    wxVariantIntHash& props = m_symbolProps[name];
    const std::pair<int, const char*> fields[] = {
        {CGP_HI, "Hi"}, {CGP_LO, "Lo"}, {CGP_NUMFORMAT, "numformat"}, {CGP_UNIT, "unit"}};
    for (const auto& field : fields)
        if (props.find(field.first) == props.end())
            props[field.first] =
                m_descMgr ? m_descMgr->GetGaugeDescFieldBySymbolName(name, field.second) : wxVariant();
    if (props.find(CGP_TITLE) == props.end())
    {
        const wxString custom =
            row["custom_symbol_title"].IsNull() ? wxString() : row["custom_symbol_title"].MakeString();
        // The profile row's own title wins, then the descriptor's title; the bare symbol name
        // serves when there is no descriptor manager.
        props[CGP_TITLE] =
            !custom.empty() ? custom : (m_descMgr ? m_descMgr->GetGaugeSymbolTitle(name) : name);
    }
    if (m_coloredAreas.find(name) == m_coloredAreas.end())
    {
        // operator[] creates the entry even if no areas are found, so a symbol without areas isn't
        // looked up again. clearAll doesn't touch this map.
        ColoredAreaRefArray& areas = m_coloredAreas[name];
        if (m_descMgr)
            m_descMgr->GetColoredAreasBySymbolName(name, areas);
    }
}

void ColumnsGauge::DeleteBitmap(wxVariantIntHash& props, int key)
{
    const auto it = props.find(key);
    if (it == props.end())
        return;
    // The bitmap has to go before the entry, which holds the only pointer to it. GetBitmap gives
    // null for a variant of another type, and deleting null does nothing.
    delete GetBitmap(props, key);
    props.erase(it);
}

// Frees the bitmaps before the map is emptied, since clearing alone would lose the pointers. The
// stored averages go as well, but the histories in m_avgHistory stay, so the next value restores a
// symbol's average.
void ColumnsGauge::clearAll()
{
    for (auto& entry : m_symbolProps)
    {
        DeleteBitmap(entry.second, CGP_COLUMN_BITMAP);
        DeleteBitmap(entry.second, CGP_VALUE_BITMAP);
    }
    m_symbolProps.clear();
}

// The order matters: the cached limits and formats feed the face, the face sets m_plotRect, and
// the columns take their height from it. The value texts are all drawn, whatever their flags,
// because clearAll has just deleted their bitmaps.
void ColumnsGauge::RedrawWidget()
{
    clearAll();
    CacheCustomProps();
    DrawWidgetMainFace();
    DrawSymbolColumns();
    if (m_avgHistoryLength != 0)
        DrawSymbolStick();
    DrawNumberValuesAgg(true);
    ++m_refreshRequests;
    GaugeRefresh();
}

wxString ColumnsGauge::FormatNumber(const wxString& format, double value)
{
    return multigauge::FormatNumber(format, value);
}

// For two profiles, a symbol name ending in a cylinder digit gets its title from the cylinder
// order instead. "rpmdiff3" passes 3 on, while "rpmdiff8" keeps its ordinary title because the
// pattern takes only 0 to 7.
wxString ColumnsGauge::ColumnTitle(const wxString& name)
{
    const wxString title = asText(m_symbolProps[name], CGP_TITLE);
    MultiSymbolGaugeDesc* profile = GetProfile();
    if (!profile || !CylinderOrders::isCylinderOrderAvailable())
        return title;
    const wxString profileName = profile->GetName();
    if (profileName.CmpNoCase("Individual Power") == 0)
    {
        wxRegEx expr("rpmdiff([0-7]{1}$)", wxRE_ADVANCED);
        // A match count of 2 means the whole match plus the one group that holds the digit.
        if (expr.Matches(name) && expr.GetMatchCount() == 2)
            return CylinderOrders::getCylinderAsStrToIndividualPower(wxAtoi(expr.GetMatch(name, 1)));
    }
    else if (profileName.CmpNoCase("Knock ") == 0)
    {
        wxRegEx expr("knockval([0-7]{1}$)", wxRE_ADVANCED);
        if (expr.Matches(name) && expr.GetMatchCount() == 2)
            return CylinderOrders::getCylinderAsStrToKnockValue(wxAtoi(expr.GetMatch(name, 1)));
    }
    return title;
}

wxString ColumnsGauge::NumberValueText(const wxString& name)
{
    const wxVariantIntHash& props = m_symbolProps[name];
    return FormatNumber(asText(props, CGP_NUMFORMAT), m_curValues[name]) + " " + asText(props, CGP_UNIT);
}

// ---------------------------------------------------------------------------------------------------
// Drawing

wxString ColumnsGauge::FontFile() const
{
    return DirHelper::GetPath(DH_FONTS, true) + "arial.ttf";
}

// Shares out what is left after both borders and the gaps, which number one more than the columns.
// A width of 430 with border 5, gap 4 and 4 columns gives (430 - 10 - 20) / 4 = 100. A very narrow
// window can make the result negative, so the drawing methods check their canvas size.
double ColumnsGauge::CalcColWidth(unsigned count) const
{
    if (count == 0)
        return 0.0;
    const double w = GetClientSize().x;
    return (w - 2 * m_border - (count + 1) * m_colGap) / count;
}

// A maximum set on the profile applies to all its columns and hides the symbol's own limit;
// ColumnLo does the same for the minimum.
double ColumnsGauge::ColumnHi(const wxString& name)
{
    MultiSymbolGaugeDesc* profile = GetProfile();
    const wxVariant common = profile ? profile->GetPropW("max_value", wxVariant()) : wxVariant();
    return common.IsNull() ? multigauge::AsDouble(m_symbolProps[name][CGP_HI]) : multigauge::AsDouble(common);
}

double ColumnsGauge::ColumnLo(const wxString& name)
{
    MultiSymbolGaugeDesc* profile = GetProfile();
    const wxVariant common = profile ? profile->GetPropW("min_value", wxVariant()) : wxVariant();
    return common.IsNull() ? multigauge::AsDouble(m_symbolProps[name][CGP_LO]) : multigauge::AsDouble(common);
}

double ColumnsGauge::ColumnValue(const wxString& name)
{
    if (m_useColumnsForAvg)
    {
        const wxVariantIntHash& props = m_symbolProps[name];
        const auto it = props.find(CGP_AVERAGE);
        return it == props.end() ? 0.0 : multigauge::AsDouble(it->second);
    }
    return m_curValues[name];
}

double ColumnsGauge::StickValue(const wxString& name)
{
    if (m_useColumnsForAvg)
        return m_curValues[name];
    const wxVariantIntHash& props = m_symbolProps[name];
    const auto it = props.find(CGP_AVERAGE);
    return it == props.end() ? 0.0 : multigauge::AsDouble(it->second);
}

// Finds the largest font height at which the widest limit text still fits a column, on the basis
// that width grows in step with height. A text 80 wide at height 30 in a column of 40 gives 40 /
// 80 * 30 = 15. The canvas must already have its font loaded, and the result never exceeds 200.
double ColumnsGauge::CalcLimitsSize(int key, double colWidth, wxAgg2& canvas)
{
    const double fh = canvas.getFontHeight();
    double result = 200;
    MultiSymbolGaugeDesc* profile = GetProfile();
    if (!profile)
        return result;
    for (size_t i = 0; i < profile->m_symbols.GetCount(); ++i)
    {
        const wxString name = profile->m_symbols[i]["symbol_name"].MakeString();
        wxVariantIntHash& props = m_symbolProps[name];
        const wxString t = FormatNumber(asText(props, CGP_NUMFORMAT), multigauge::AsDouble(props[key]));
        const double tw = canvas.getTTFTextBound(t, 0, 0, 0).GetWidth();
        // An empty text has no width; skipping it avoids a division by zero.
        if (tw > 0)
            result = std::min(result, colWidth / tw * fh);
    }
    return result;
}

// Renders what stays the same between value changes: background, frame, titles and limits. It also
// sets m_plotRect, which later drawing and painting depend on. With an empty client area it
// returns early and leaves the previous face and rectangle in place.
void ColumnsGauge::DrawWidgetMainFace()
{
    MultiSymbolGaugeDesc* profile = GetProfile();
    const size_t n = profile ? profile->m_symbols.GetCount() : 0;
    const wxVariant maxP = profile ? profile->GetPropW("max_value", wxVariant()) : wxVariant();
    const wxVariant minP = profile ? profile->GetPropW("min_value", wxVariant()) : wxVariant();
    const wxSize client = GetClientSize();
    if (client.x < 1 || client.y < 1)
        return;
    wxAgg2 canvas(client, wxColour(0, 0, 0, 0));
    if (!canvas.IsCreated())
        return;
    const double W = client.x;
    const double H = client.y;

    wxBitmapPos slice = GetBackgroundImageSlice();
    if (slice.IsOk())
    {
        canvas.drawBitmap(&slice, wxPoint(slice.m_x, slice.m_y));
        canvas.setBrush(m_theme ? m_theme->background : *wxBLACK);
        canvas.setTransparentPen();
        canvas.drawRoundedRectangle(0, 0, W, H, 5);
        canvas.setTransparentBrush();
    }
    canvas.getPen()->SetStyle(0);
    const double w = CalcColWidth(static_cast<unsigned>(n));
    // Titles run along the bar, so their height is tied to its width: 60 percent of it, or 10 when
    // that would come out below 1.
    const double titleH = 0.6 * w < 1 ? 10 : 0.6 * w;
    canvas.loadTTFont(FontFile(), titleH, 1.0, 0);
    const double limitH = w > 1 ? CalcLimitsSize(CGP_HI, w, canvas) : 15;
    const double L = std::ceil(limitH);
    // Leaves a strip of height L above and below the plot for the limit texts. With H = 200, L =
    // 20 and a border of 4, the plot starts at 22 and is 156 high, ending at 178.
    m_plotRect = wxRealRect(m_border / 2, L + m_border / 2, W - m_border, H - m_border - 2 * L);

    canvas.setTransparentBrush();
    canvas.setPen(m_theme ? m_theme->border : wxColour(90, 90, 90));
    canvas.drawRectangle(m_plotRect.x, m_plotRect.y, m_plotRect.width, m_plotRect.height);

    const wxColour div = m_theme ? m_theme->divisionText : *wxWHITE;
    wxColour titleColour = div;
    DrawHelper::SetColorA(titleColour, 180);

    for (size_t i = 0; i < n; ++i)
    {
        const wxString name = profile->m_symbols[i]["symbol_name"].MakeString();
        wxVariantIntHash& props = m_symbolProps[name];
        const wxString title = ColumnTitle(name);
        const wxString fmt = asText(props, CGP_NUMFORMAT);
        const double hi = ColumnHi(name);
        const double lo = ColumnLo(name);
        // The same left edge that DrawSymbolColumn stores rounded down in CGP_COLUMN_X. The two
        // formulas must stay in step, or titles and limits would drift away from their bars.
        const double xi = m_border + m_colGap + i * (w + m_colGap);

        canvas.setPen(titleColour);
        canvas.setFontHeight(titleH);
        const wxRealRect tb = canvas.getTTFTextBound(title, 0, 0, 270);
        canvas.drawTTFText(xi + (w + std::fabs(tb.width)) / 2,
                           m_plotRect.y + m_colGap + m_border + 5 + std::fabs(tb.height), title, 270);

        canvas.setPen(div);
        canvas.setFontHeight(limitH);
        // Columns carry their own limit text only when the profile sets no common one; a common
        // limit is written once, centred, after the loop.
        if (maxP.IsNull())
        {
            const wxString t = FormatNumber(fmt, hi);
            const wxRealRect b = canvas.getTTFTextBound(t, 0, 0, 0);
            canvas.drawTTFText(xi + (w - b.width) / 2, limitH - 1, t, 0);
        }
        if (minP.IsNull())
        {
            const wxString t = FormatNumber(fmt, lo);
            const wxRealRect b = canvas.getTTFTextBound(t, 0, 0, 0);
            canvas.drawTTFText(xi + (w - b.width) / 2, m_plotRect.y + m_plotRect.height + limitH - 1, t, 0);
        }
    }
    canvas.setPen(div);
    canvas.setFontHeight(limitH);
    if (!maxP.IsNull())
    {
        const wxString t = wxString::Format("%.2f", multigauge::AsDouble(maxP));
        const wxRealRect b = canvas.getTTFTextBound(t, 0, 0, 0);
        canvas.drawTTFText((W - b.width) / 2 + m_border, limitH - 1, t, 0);
    }
    if (!minP.IsNull())
    {
        const wxString t = wxString::Format("%.2f", multigauge::AsDouble(minP));
        const wxRealRect b = canvas.getTTFTextBound(t, 0, 0, 0);
        canvas.drawTTFText((W - b.width) / 2 + m_border, m_plotRect.y + m_plotRect.height + limitH - 1, t, 0);
    }
    // The smart pointer takes over the new bitmap and frees the old one. PaintWidget tests it
    // before use, so a null result just leaves the face out.
    m_faceBitmap.reset(canvas.renderToBitmap());
}

std::unique_ptr<wxAgg2> ColumnsGauge::MakeColumnCanvas(double colWidth) const
{
    // One canvas of a column's size serves every row of a pass; none when a side would be empty.
    const double cw = std::ceil(colWidth);
    // The height comes from m_plotRect, so DrawWidgetMainFace must have run for the current size.
    const double ch = std::ceil(m_plotRect.height - 2 * m_colGap);
    if (cw < 1 || ch < 1)
        return nullptr;
    auto canvas =
        std::make_unique<wxAgg2>(static_cast<unsigned>(cw), static_cast<unsigned>(ch), wxColour(0, 0, 0, 0));
    if (!canvas->IsCreated())
        return nullptr;
    canvas->loadTTFont(FontFile(), 0.6 * colWidth, 1.0, 0);
    return canvas;
}

// Calls draw for the profile's symbols in order, with their index and the common column width. All
// calls share one canvas, so draw has to clear it first or the previous symbol's picture would
// show through. Nothing is called when there are no symbols or no canvas can be made.
void ColumnsGauge::ForEachColumn(
    const std::function<void(const wxString& name, int index, wxAgg2& canvas, double colWidth)>& draw)
{
    MultiSymbolGaugeDesc* profile = GetProfile();
    const size_t n = profile ? profile->m_symbols.GetCount() : 0;
    if (n == 0)
        return;
    const double w = CalcColWidth(static_cast<unsigned>(n));
    std::unique_ptr<wxAgg2> made = MakeColumnCanvas(w);
    if (!made)
        return;
    for (size_t i = 0; i < n; ++i)
        draw(profile->m_symbols[i]["symbol_name"].MakeString(), static_cast<int>(i), *made, w);
}

void ColumnsGauge::DrawSymbolColumns()
{
    ForEachColumn([this](const wxString& name, int index, wxAgg2& canvas, double colWidth) {
        DrawSymbolColumn(name, canvas, colWidth, index);
    });
}

// Renders the full-height bar, as if the value stood at its upper limit; CalcColumn later picks
// the part to show. A new value therefore needs no new bar bitmap, but changed limits, colours or
// sizes do.
void ColumnsGauge::DrawSymbolColumn(const wxString& name, wxAgg2& canvas, double colWidth, int index)
{
    const wxColour normal = namedColour(m_theme, "normal");
    canvas.clear(wxColour(0, 0, 0, 0));
    const double hi = ColumnHi(name);
    const double lo = ColumnLo(name);
    const double range = hi - lo;
    const double Hc = canvas.GetHeight();
    wxVariantIntHash& props = m_symbolProps[name];
    // With border 5, gap 4 and width 100, the column at index 2 starts at 5 + 4 + 104 * 2 = 217.
    // The painting methods place bar, value and stick by this number.
    props[CGP_COLUMN_X] = static_cast<long>(std::floor(m_border + m_colGap + (colWidth + m_colGap) * index));

    canvas.setTransparentPen();
    wxAggBrush brush(normal, wxAggBrush::GRADIENT);
    brush.SetGradientOrientation(0);
    wxRealRectArray bands;
    // An empty span has no place for a band; the whole column keeps the normal colour.
    if (range != 0)
    {
        const ColoredAreaRefArray& areas = m_coloredAreas[name];
        for (size_t a = 0; a < areas.GetCount(); ++a)
        {
            const wxColour colour = namedColour(m_theme, areas[a].m_colorName);
            // Turns an area's values into pixels counted from the top. With limits 0 to 100 and a
            // height of 200, an area from 60 to 80 starts at 200 - 160 = 40 and is 40 high.
            const wxRealRect band(0, Hc - Hc * (areas[a].m_max - lo) / range, colWidth,
                                  Hc * (areas[a].m_max - areas[a].m_min) / range);
            brush.SetColor(colour);
            brush.SetEndColor(DrawHelper::ModLuminance(colour, m_shadeLuminance));
            canvas.setBrush(brush);
            canvas.drawRectangle(band.x, band.y, band.width, band.height);
            bands.Add(band);
        }
    }
    brush.SetColor(normal);
    brush.SetEndColor(DrawHelper::ModLuminance(normal, m_shadeLuminance));
    canvas.setBrush(brush);
    // The normal colour fills only what the bands leave free, so it doesn't paint over them.
    const wxRealRectArray rest = wxRealRect(0, 0, colWidth, Hc).Subtract(bands, true);
    for (size_t r = 0; r < rest.GetCount(); ++r)
        canvas.drawRectangle(rest[r].x, rest[r].y, rest[r].width, rest[r].height);

    // The old bitmap is freed before its pointer is replaced. If rendering fails, the key stays
    // absent and PaintWidget passes over the symbol.
    DeleteBitmap(props, CGP_COLUMN_BITMAP);
    if (wxBitmap* bitmap = canvas.renderToBitmap())
        props[CGP_COLUMN_BITMAP] = static_cast<void*>(bitmap);
}

// One stick bitmap serves all columns, since they are equally wide; PaintStick only moves it.
// Without symbols the width is 0 and the method returns before it makes a canvas.
void ColumnsGauge::DrawSymbolStick()
{
    MultiSymbolGaugeDesc* profile = GetProfile();
    const size_t n = profile ? profile->m_symbols.GetCount() : 0;
    const double w = CalcColWidth(static_cast<unsigned>(n));
    const wxSize size = wxRealSize(w, 4).Ceil();
    if (size.x < 1 || size.y < 1)
        return;
    wxAgg2 canvas(size, wxColour(0, 0, 0, 0));
    if (!canvas.IsCreated())
        return;
    // Over bars that show the average, the stick for the current value is drawn translucent; in
    // the other case it is opaque.
    const unsigned char alpha = m_useColumnsForAvg ? 90 : 255;
    canvas.setPen(wxColour(255, 255, 255, alpha));
    wxColour colour = namedColour(m_theme, "normal");
    if (colour.IsOk())
        DrawHelper::SetColorA(colour, alpha);
    wxAggBrush brush(colour, wxAggBrush::GRADIENT);
    brush.SetEndColor(DrawHelper::ModLuminance(colour, m_shadeLuminance));
    canvas.setBrush(brush);
    // Starting at 0.5 and ending at 3.5 leaves half a pixel on each side for the outline within
    // the 4-pixel height.
    canvas.drawRectangle(0.5, 0.5, w - 1, 3);
    m_stickBitmap.reset(canvas.renderToBitmap());
}

// Draws the value texts again for the symbols whose changed flag is set, or for all of them on
// request. A symbol without the flag counts as unchanged.
void ColumnsGauge::DrawNumberValuesAgg(bool all)
{
    ForEachColumn([this, all](const wxString& name, int, wxAgg2& canvas, double colWidth) {
        const wxVariantIntHash& props = m_symbolProps[name];
        const auto changed = props.find(CGP_CHANGED);
        if (all || (changed != props.end() && changed->second.GetBool()))
            DrawNumberValue(name, canvas, colWidth);
    });
}

void ColumnsGauge::DrawNumberValue(const wxString& name, wxAgg2& canvas, double colWidth)
{
    canvas.clear(wxColour(0, 0, 0, 0));
    const double fh = canvas.getFontHeight();
    canvas.getPen()->SetStyle(0);
    wxVariantIntHash& props = m_symbolProps[name];
    const wxString text = NumberValueText(name);
    const wxRealRect b = canvas.getTTFTextBound(text, 0, 0, 270);
    const double Hc = canvas.GetHeight();
    const int s = shadowOffset(fh);
    // Centres the rotated text by its right-hand edge: in a column of 100, a text 60 across gets
    // 100 - 20 = 80. fabs makes the sign of the rotated bounds irrelevant.
    const double ax = colWidth - (colWidth - std::fabs(b.width)) / 2;
    const double ay = Hc - 5;
    canvas.setPen(wxColour(0, 0, 0, 250));
    // The dark copy goes first, shifted by s, so that the white text lies on top of its shadow.
    canvas.drawTTFText(ax + s, ay + s, text, 270);
    canvas.setPen(wxColour(255, 255, 255));
    canvas.drawTTFText(ax, ay, text, 270);
    DeleteBitmap(props, CGP_VALUE_BITMAP);
    if (wxBitmap* bitmap = canvas.renderToBitmap())
        props[CGP_VALUE_BITMAP] = static_cast<void*>(bitmap);
}

// The type check keeps a number or string stored under the key from being read as a pointer. The
// property map keeps ownership, so callers must not delete the result; DeleteBitmap does that.
wxBitmap* ColumnsGauge::GetBitmap(const wxVariantIntHash& props, int key)
{
    const auto it = props.find(key);
    if (it == props.end() || it->second.IsNull() || it->second.GetType() != "void*")
        return nullptr;
    return static_cast<wxBitmap*>(it->second.GetVoidPtr());
}

// Gives the part of the bar bitmap to show, measured up from its foot. With limits 0 to 100, a
// height of 200 and the value 25, the rectangle starts at 150 and is 50 high. A missing bitmap or
// equal limits give a height of 0.
wxRect ColumnsGauge::CalcColumn(const wxString& name)
{
    wxBitmap* bmp = GetBitmap(m_symbolProps[name], CGP_COLUMN_BITMAP);
    if (!bmp)
        return wxRect(0, 0, 0, 0);
    const double v = ColumnValue(name);
    const double hi = ColumnHi(name);
    const double lo = ColumnLo(name);
    double f = hi == lo ? 0.0 : (v - lo) / (hi - lo);
    // Written as a negation so that NaN, which fails every comparison, also ends up as 0.
    if (!(f >= 0))
        f = 0;
    f = std::min(f, 1.0);
    const int e = static_cast<int>(std::ceil(f * bmp->GetHeight()));
    return wxRect(0, bmp->GetHeight() - e, bmp->GetWidth(), e);
}

// ---------------------------------------------------------------------------------------------------
// Paint

void ColumnsGauge::OnPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    PaintTo(dc);
}

// Works on whichever DC it is given; OnPaint passes the buffered one. The background must be
// cleared first, because the bitmaps drawn over it are partly transparent.
void ColumnsGauge::PaintTo(wxDC& dc)
{
    dc.SetBackground(wxBrush(GetBgColor(m_theme ? m_theme->background : *wxBLACK)));
    dc.Clear();
    PaintWidget(dc);
    DrawExtraLayer(dc);
}

// Within a column the bar comes first, then the value and then the stick, so the stick stays
// visible over both. A symbol without a bar bitmap is left out altogether, value and stick
// included.
void ColumnsGauge::PaintWidget(wxDC& dc)
{
    if (m_faceBitmap && m_faceBitmap->IsOk())
        dc.DrawBitmap(*m_faceBitmap, 0, 0, true);
    MultiSymbolGaugeDesc* profile = GetProfile();
    const size_t n = profile ? profile->m_symbols.GetCount() : 0;
    const double w = CalcColWidth(static_cast<unsigned>(n));
    for (size_t i = 0; i < n; ++i)
    {
        const wxString name = profile->m_symbols[i]["symbol_name"].MakeString();
        wxVariantIntHash& props = m_symbolProps[name];
        wxBitmap* column = GetBitmap(props, CGP_COLUMN_BITMAP);
        if (!column)
            continue;
        const int x = static_cast<int>(multigauge::AsDouble(props[CGP_COLUMN_X]));
        const wxRect r = CalcColumn(name);
        // An empty rectangle is not a valid part of a bitmap, so a bar at or below its lower limit
        // is not drawn, though its value text still is.
        if (r.height > 0)
            dc.DrawBitmap(column->GetSubBitmap(r), x, static_cast<int>(std::ceil(r.y + m_plotRect.y)), true);
        if (m_isUseAgg)
            PaintNumberValueAgg(name, dc);
        else
            PaintNumberValueDC(name, dc, w);
        if (m_avgHistoryLength != 0)
            PaintStick(name, dc);
    }
}

void ColumnsGauge::PaintNumberValueAgg(const wxString& name, wxDC& dc)
{
    wxVariantIntHash& props = m_symbolProps[name];
    wxBitmap* bmp = GetBitmap(props, CGP_VALUE_BITMAP);
    if (!bmp)
        return;
    // The value bitmap is lined up with the foot of the plot, so the text starts at the bottom of
    // the bar.
    dc.DrawBitmap(*bmp, static_cast<int>(multigauge::AsDouble(props[CGP_COLUMN_X])),
                  static_cast<int>(std::ceil(m_plotRect.y + m_plotRect.height - bmp->GetHeight())), true);
}

void ColumnsGauge::PaintNumberValueDC(const wxString& name, wxDC& dc, double colWidth)
{
    // A narrow window can bring the width to 0 or below, and a font needs a positive size.
    const int pt = std::max(1, static_cast<int>(0.6 * colWidth));
    wxFont font = dc.GetFont().IsOk() ? dc.GetFont() : *wxNORMAL_FONT;
    font.SetPointSize(pt);
    dc.SetFont(font);
    wxVariantIntHash& props = m_symbolProps[name];
    const int x = static_cast<int>(multigauge::AsDouble(props[CGP_COLUMN_X]));
    const int y = static_cast<int>(std::ceil(m_plotRect.y + m_plotRect.height - 5));
    const int s = shadowOffset(pt);
    const wxString text = NumberValueText(name);
    dc.SetTextForeground(*wxBLACK);
    // wxDC counts angles counter-clockwise, so 90 makes the text read upwards. As in the bitmap
    // version, the shadow is drawn before the white text.
    dc.DrawRotatedText(text, x + s, y + s, 90);
    dc.SetTextForeground(*wxWHITE);
    dc.DrawRotatedText(text, x, y, 90);
}

// Places the stick at its value's height on the column's scale. With the plot at 20, a height of
// 208, a gap of 4 and limits 0 to 100, the value 75 gives 20 + 4 + 200 - 150 = 74. Equal limits
// leave it at the top of the plot.
void ColumnsGauge::PaintStick(const wxString& name, wxDC& dc)
{
    if (!m_stickBitmap || !m_stickBitmap->IsOk())
        return;
    const double sv = StickValue(name);
    const double hi = ColumnHi(name);
    const double lo = ColumnLo(name);
    const double top = m_plotRect.y;
    const double h = m_plotRect.height;
    const double g = m_colGap;
    const double span = h - 2 * g;
    int y = static_cast<int>(top);
    if (hi != lo)
    {
        const double raw = std::ceil(top + g + span - span * (sv - lo) / (hi - lo));
        const double lowest = std::floor(top + h - m_stickBitmap->GetHeight());
        // Keeps the whole stick inside the plot, with NaN treated as the top. The upper bound is
        // applied last, so it wins when the plot is lower than the stick.
        const double clamped = std::max(std::min(std::isnan(raw) ? top : raw, lowest), std::floor(top));
        y = static_cast<int>(clamped);
    }
    wxVariantIntHash& props = m_symbolProps[name];
    dc.DrawBitmap(*m_stickBitmap, static_cast<int>(multigauge::AsDouble(props[CGP_COLUMN_X])), y, true);
}

// ---------------------------------------------------------------------------------------------------
// Context menu and test feed

void ColumnsGauge::createWidgetMenu(wxMenu& menu)
{
    CreateProfileChooserMenu(&menu);
}

void ColumnsGauge::CreateProfileChooserMenu(wxMenu* menu)
{
    // The items take the same ids on every build and are bound once each.
    static std::vector<int> itemIds;
    m_choice.appendMenu(menu, ProfileStore(m_descMgr), itemIds,
                        [this](int item) { Bind(wxEVT_MENU, &ColumnsGauge::OnProfileMenu, this, item); });
    menu->AppendSeparator();
    menu->Append(ID_TEST_FEED, "Test1");
}

void ColumnsGauge::OnMenu(wxCommandEvent& event)
{
    if (event.GetId() == multigauge::OpenProfileEditorId || event.GetId() == multigauge::EditShownProfileId)
    {
        multigauge::OpenProfileEditor(this, "Columns gauge descriptor editor", ProfileStore(m_descMgr),
                                      event.GetId() == multigauge::OpenProfileEditorId, m_choice.id);
        return;
    }
    if (event.GetId() != ID_TEST_FEED)
        return;
    // The fixed seed makes each run of the test feed produce the same sequence. The menu item
    // works as a switch: it stops a running feed or starts one that ticks every 100 milliseconds.
    m_testRandom.seed(42);
    if (m_testTimer.IsRunning())
        m_testTimer.Stop();
    else
        m_testTimer.Start(100);
}

void ColumnsGauge::OnProfileMenu(wxCommandEvent& event)
{
    int profileId = 0;
    // profileId is used only if the menu id belongs to a profile; otherwise the choice stays as it
    // is.
    if (m_choice.chosenBy(event.GetId(), profileId))
        ChooseProfile(profileId);
}

void ColumnsGauge::ChooseProfile(int profileId)
{
    m_choice.choose(profileId, this, ProfileStore(m_descMgr), m_mgr, m_prevValues);
    // The new profile may have other symbols, limits and column widths, so all the bitmaps are
    // built again.
    RedrawWidget();
}

void ColumnsGauge::OnTestTimer(wxTimerEvent&)
{
    // Values 0 to 32767, as the feed's numbers always were.
    std::uniform_int_distribution<int> draw(0, 32767);
    // The two draws are separate statements, which fixes their order and keeps the seeded sequence
    // repeatable.
    const int r1 = draw(m_testRandom);
    const int r2 = draw(m_testRandom);
    DoubleHash table;
    // Integer division gives rpm from 1000 to 5681 and, on the next line, throttle from 0 to 4095.
    // The values go through refresh() like any others, so only profiles that hold these symbol
    // names react.
    table["rpm"] = static_cast<double>(r1 / 7 + 1000);
    table["throttle"] = static_cast<double>(r2 / 8);
    refresh(&table);
}
