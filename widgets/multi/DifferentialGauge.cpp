/*
 * Shows the symbols of a profile as rows in one box, each with a marker on a common scale from
 * min_value to max_value and its number to the right. refresh stores incoming values and raises
 * m_redrawRequested when one has moved; the timer turns that flag into a repaint, and OnPaint
 * leaves the drawing to PaintTo. The profile is looked up through m_choice at each use instead of
 * being held as a pointer. Titles, formats and maxima are cached per symbol until RedrawWidget
 * clears them, and the backdrop is a bitmap that UpdateSize prepares.
 */
#include "widgets/multi/DifferentialGauge.h"

#include "descriptors/GaugeDescManagerSQL.h"
#include "descriptors/MultiSymbolGaugeDesc.h"
#include "drawing/DrawHelper.h"
#include "drawing/wxAgg2.h"
#include "hotkeys/HotKeyManager.h"
#include "parsers/MTConfigData.h"
#include "parsers/MTConfigHelper.h"
#include "widgets/multi/MultiGaugeShared.h"

#include <wx/dcbuffer.h>
#include <wx/menu.h>

#include <algorithm>
#include <cmath>

wxIMPLEMENT_DYNAMIC_CLASS(DifferentialGauge, QuorWidgetBase);

namespace {
const int RedrawTimerId = wxNewId();
// Caps repainting at about 25 times a second, however often values arrive.
constexpr int RedrawPeriodMs = 40;

// Rounds both coordinates up, so 17.2 becomes 18 and equal edges of an outline land on the same
// pixel.
wxPoint ceilPoint(double x, double y)
{
    return wxPoint(static_cast<int>(std::ceil(x)), static_cast<int>(std::ceil(y)));
}
} // namespace

// Needed by the dynamic class macro. It binds no handlers and leaves the timer stopped.
DifferentialGauge::DifferentialGauge() : m_redrawTimer(this, RedrawTimerId) {}

DifferentialGauge::DifferentialGauge(wxWindow* parent, int id, GaugeGroupManagerIF* groupManager,
                                     GaugeDescManager* gaugeDescManager, GaugeProperties& record)
    : m_redrawTimer(this, RedrawTimerId)
{
    // Set before CreateWidget, so any profile look-up from there on already uses the record's
    // choice.
    m_choice.id = multigauge::ProfileIdFromText(record.m_descName);
    // wxAutoBufferedPaintDC in OnPaint requires this background style.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    CreateWidget(parent, id, groupManager, gaugeDescManager, record);
    // The record's descriptor name holds a profile id; the gauge offers no symbol choice.
    m_noDesc = true;
    m_symbolMenuFlag = false;
    Bind(wxEVT_PAINT, &DifferentialGauge::OnPaint, this);
    Bind(wxEVT_KEY_DOWN, &DifferentialGauge::OnKeyDown, this);
    Bind(wxEVT_TIMER, &DifferentialGauge::OnTimer, this, RedrawTimerId);
    // Both menu items share one handler; the flag passed on tells whether the item was
    // OpenProfileEditorId.
    for (int item : {multigauge::EditShownProfileId, multigauge::OpenProfileEditorId})
        Bind(
            wxEVT_MENU,
            [this](wxCommandEvent& event) {
                multigauge::OpenProfileEditor(this, "Differential gauge descriptor editor",
                                              ProfileStore(m_descMgr),
                                              event.GetId() == multigauge::OpenProfileEditorId, m_choice.id);
            },
            item);
    // Started after the timer handler is bound, so no tick goes unhandled.
    m_redrawTimer.Start(RedrawPeriodMs);
    m_hotKeys = std::make_unique<wxHotKeyManager>(this);
}

DifferentialGauge::~DifferentialGauge()
{
    m_redrawTimer.Stop();
}

// The action name must stay equal to the string OnKeyDown compares with, or the key does nothing.
void DifferentialGauge::RegisterHotKeys()
{
    static const std::vector<HotKeyBinding> keys = {
        {"DF_TOGGLE_LAMBDA_POSITION", "Toggle lambda position", 'L', wxMOD_NONE},
    };
    wxHotKeyManager::RegisterDefaultProfile("DifferentialGauge", keys, "Differential gauge");
}

// The cast gives null for any other kind of store and for a null pointer. GetProfile and the
// registration methods hand that null on to m_choice.
MultiSymbolGaugeDescMgr* DifferentialGauge::ProfileStore(GaugeDescManager* descStore)
{
    auto* sql = dynamic_cast<GaugeDescManagerSQL*>(descStore);
    return sql ? sql->m_diffGaugeDescMgr : nullptr;
}

MultiSymbolGaugeDesc* DifferentialGauge::GetProfile()
{
    return m_choice.profile(ProfileStore(m_descMgr));
}

// Only the pointer is kept and PaintTo reads through it, so the table must outlive its use here.
void DifferentialGauge::SetNewTheme(WidgetThemeTable* theme)
{
    m_theme = theme;
    m_redrawRequested = true;
}

// Emptying the cache makes the next paint fetch titles, formats and maxima again, which is how
// edited descriptions reach the gauge.
void DifferentialGauge::RedrawWidget()
{
    m_symbolCache.clear();
    m_redrawRequested = true;
    UpdateSize();
}

// Composes the backdrop once per call, so painting only copies a bitmap. With an empty client area
// or no canvas the previous bitmap stays.
void DifferentialGauge::UpdateSize()
{
    const wxSize client = GetClientSize();
    if (client.x < 1 || client.y < 1)
        return;
    wxAgg2 canvas(client, wxColour(0, 0, 0, 0));
    if (!canvas.IsCreated())
        return;
    wxBitmapPos slice = GetBackgroundImageSlice();
    if (slice.IsOk())
        canvas.drawBitmap(&slice, wxPoint(slice.m_x, slice.m_y));
    canvas.setTransparentPen();
    // Black at about half opacity (128 of 255) darkens the background slice beneath the rows.
    canvas.setBrush(wxColour(0, 0, 0, 128));
    canvas.drawRoundedRectangle(0, 0, client.x, client.y, 5.0);
    // The returned bitmap belongs to this method: it is assigned to the member and then deleted.
    if (wxBitmap* bitmap = canvas.renderToBitmap())
    {
        m_background = *bitmap;
        delete bitmap;
    }
}

void DifferentialGauge::RegisterSymbols()
{
    m_choice.registerSymbols(ProfileStore(m_descMgr), m_mgr, m_remembered);
}

void DifferentialGauge::UnRegisterSymbols()
{
    m_choice.unregisterSymbols(ProfileStore(m_descMgr), m_mgr, m_remembered);
}

// Walks the profile's symbols, not the table, so values the gauge does not show cause no repaint.
void DifferentialGauge::refresh(DoubleHash* values)
{
    MultiSymbolGaugeDesc* profile = GetProfile();
    if (!profile || !values)
        return;
    bool changed = false;
    for (size_t i = 0; i < profile->m_symbols.GetCount(); ++i)
    {
        const wxString name = profile->m_symbols[i]["symbol_name"].MakeString();
        const auto entry = values->find(name);
        // A symbol missing from this table keeps the value it had.
        if (entry == values->end())
            continue;
        m_curValues[name] = entry->second;
        const auto remembered = m_remembered.find(name);
        // A symbol without a remembered value counts as 0, the number PaintTo shows for it, so a
        // first value of 0 needs no repaint.
        const double before = remembered == m_remembered.end() ? 0.0 : remembered->second;
        if (!changed && std::fabs(before - entry->second) > 0.0001)
            changed = true;
        // Compared with the value of the last refresh, so a value that settles stops repainting.
        m_remembered[name] = entry->second;
    }
    if (changed)
        m_redrawRequested = true;
}

void DifferentialGauge::OnTimer(wxTimerEvent&)
{
    if (!m_redrawRequested)
        return;
    // Requests raised since the last tick collapse into this one repaint. Refresh(false) skips
    // erasing, because PaintTo clears the whole area itself.
    m_redrawRequested = false;
    ++m_paintRequests;
    Refresh(false);
}

// Each key press asks for a repaint, and Skip passes the event on so that other handlers still see
// it.
void DifferentialGauge::OnKeyDown(wxKeyEvent& event)
{
    if (m_hotKeys && m_hotKeys->GetEvent(event, wxString()) == "DF_TOGGLE_LAMBDA_POSITION")
        m_lambdaPosition = !m_lambdaPosition;
    m_redrawRequested = true;
    event.Skip();
}

void DifferentialGauge::createWidgetMenu(wxMenu& menu)
{
    CreateProfileChooserMenu(&menu);
}

void DifferentialGauge::CreateProfileChooserMenu(wxMenu* menu)
{
    // The items take the same ids on every build and are bound once each.
    static std::vector<int> itemIds;
    m_choice.appendMenu(menu, ProfileStore(m_descMgr), itemIds, [this](int item) {
        Bind(wxEVT_MENU, &DifferentialGauge::OnProfileMenu, this, item);
    });
}

// Ids that chosenBy does not recognise leave the profile unchanged.
void DifferentialGauge::OnProfileMenu(wxCommandEvent& event)
{
    int profileId = 0;
    if (m_choice.chosenBy(event.GetId(), profileId))
        ChooseProfile(profileId);
}

void DifferentialGauge::ChooseProfile(int profileId)
{
    m_choice.choose(profileId, this, ProfileStore(m_descMgr), m_mgr, m_remembered);
    m_redrawRequested = true;
}

// Fills the missing fields of the symbol's entry and returns a reference to it, so the description
// store is asked only on the first paint after the cache was emptied.
wxVariantHash& DifferentialGauge::SymbolCache(wxVariantHash& row)
{
    const wxString name = row["symbol_name"].MakeString();
    wxVariantHash& cache = m_symbolCache[name];
    if (cache.find("symbol_title") == cache.end())
    {
        const wxString custom =
            row["custom_symbol_title"].IsNull() ? wxString() : row["custom_symbol_title"].MakeString();
        // The profile's own title wins, then the title from the description store; without a store
        // the symbol name serves.
        cache["symbol_title"] =
            !custom.empty() ? custom : (m_descMgr ? m_descMgr->GetGaugeSymbolTitle(name) : name);
    }
    if (cache.find("symbol_format") == cache.end())
    {
        const wxVariant format =
            m_descMgr ? m_descMgr->GetGaugeDescFieldBySymbolName(name, "numformat") : wxVariant();
        cache["symbol_format"] = format.IsNull() ? wxString() : format.MakeString();
    }
    // PaintTo formats this upper bound to measure the column of numbers.
    if (cache.find("symbol_maxv") == cache.end())
        cache["symbol_maxv"] = multigauge::AsDouble(
            m_descMgr ? m_descMgr->GetGaugeDescFieldBySymbolName(name, "Hi") : wxVariant());
    return cache;
}

void DifferentialGauge::OnPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    PaintTo(dc);
}

// Draws on any DC, so the picture can be made without a paint event. The number column is measured
// first, because its width decides the box, the scale and the marker size.
void DifferentialGauge::PaintTo(wxDC& dc)
{
    const wxColour background = m_theme ? m_theme->background : *wxBLACK;
    const wxColour valueColour = m_theme ? m_theme->valueText : *wxWHITE;
    wxColour titleColour = m_theme ? m_theme->titleText : *wxWHITE;
    // Works on a copy of the colour, so the theme keeps its own opacity.
    DrawHelper::SetColorA(titleColour, 128);
    wxColour danger;
    if (m_theme)
    {
        // Uses find, so a theme without a "danger" colour gains no entry; plain red then takes its
        // place.
        const auto found = m_theme->definedColors.find("danger");
        if (found != m_theme->definedColors.end())
            danger = found->second;
    }
    if (!danger.IsOk())
        danger = *wxRED;

    dc.SetBackground(wxBrush(background));
    dc.Clear();
    if (m_background.IsOk())
        dc.DrawBitmap(m_background, 0, 0, false);
    // Cleared before the early return below, so the list describes this paint alone.
    m_lastMarkers.clear();

    const wxSize size = GetClientSize();
    const int w = size.x;
    const int h = size.y;
    MultiSymbolGaugeDesc* profile = GetProfile();
    const size_t n = profile ? profile->m_symbols.GetCount() : 0;
    const double min = profile ? multigauge::AsDouble(profile->GetPropW("min_value", wxVariant())) : 0.0;
    const double max = profile ? multigauge::AsDouble(profile->GetPropW("max_value", wxVariant())) : 0.0;

    // Many rows in a low window still give readable texts.
    const int pt = n == 0 ? MinPointSize
                          : std::max(MinPointSize,
                                     static_cast<int>(std::trunc((h - 4) / static_cast<double>(n) * 0.55)));
    // The size is 55 percent of a row's height: 4 rows in a 204 pixel high window give 50 * 0.55,
    // cut to 27, unless MinPointSize is larger.
    m_lastPointSize = pt;
    wxFont font = dc.GetFont().IsOk() ? dc.GetFont() : *wxNORMAL_FONT;
    font.SetPointSize(pt);
    dc.SetFont(font);

    // Measured from the symbols' maxima and not the current values, so the box keeps its width
    // while the numbers change.
    int W = 0;
    for (size_t i = 0; i < n; ++i)
    {
        wxVariantHash& cache = SymbolCache(profile->m_symbols[i]);
        const wxString text =
            multigauge::FormatNumber(cache["symbol_format"].GetString(), cache["symbol_maxv"].GetDouble());
        W = std::max(W, dc.GetTextExtent(text).x);
    }

    // A 300 pixel wide window with W = 46 gives a box of a = 250, so L = 248, m = 37 and half =
    // 18.
    const int a = w - 4 - W;
    dc.SetPen(wxPen(valueColour, 2));
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.DrawRectangle(1, 1, a, h - 2);

    const double L = a - 2;
    const int m = static_cast<int>(std::trunc(L * 0.15));
    const int half = m / 2;
    // Limits for the marker's centre that keep its full width inside the box. With a = 250 they
    // are 20 and 231.
    const double low = half + 2;
    const double high = (a - 1) - half;
    // Row height less one pixel: 49 for 4 rows at a height of 204. Without rows it is 0, which
    // avoids the division and leads to the early return.
    const int r = n == 0 ? 0 : (h - 4) / static_cast<int>(n) - 1;
    // Rows thinner than a pixel have no place to be drawn; an empty span has no marker places.
    if (r < 1)
    {
        DrawExtraLayer(dc);
        return;
    }
    // Equal limits would divide by zero below; the rows then show their texts without markers.
    const bool span = max != min;
    wxFont titleFont = font;
    titleFont.SetPointSize(std::max(1, static_cast<int>(std::trunc(pt * 0.7))));
    for (size_t i = 0; i < n; ++i)
    {
        wxVariantHash& cache = SymbolCache(profile->m_symbols[i]);
        const wxString name = profile->m_symbols[i]["symbol_name"].MakeString();
        const auto current = m_curValues.find(name);
        const double v = current == m_curValues.end() ? 0.0 : current->second;
        if (span)
        {
            // On a scale of 0 to 100 with L = 248, a value of 50 lands at 126. Limits in reverse
            // order work too, as both differences change sign.
            double p = L * (v - min) / (max - min) + 2;
            wxColour colour = valueColour;
            bool pinned = false;
            // Written as a negation so that a NaN position is also pinned at the low end. Pinning
            // starts a little inside the scale: with the numbers above, a value of 5 gives 14.4,
            // which is below 20.
            if (!(p >= low))
            {
                colour = danger;
                p = low;
                pinned = true;
            }
            if (p > high)
            {
                colour = danger;
                p = high;
                pinned = true;
            }
            Marker marker;
            marker.pinned = pinned;
            // The first row's marker has a narrow stem on top of a full-width body. With m = 37
            // and r = 49 the stem reaches 2.775 to each side and widens at 27.5.
            if (i == 0)
            {
                const double s = 0.15 * m * 0.5;
                const double mid = r * 0.5 + 3;
                marker.outline = {ceilPoint(p - s, 4),        ceilPoint(p + s, 4),
                                  ceilPoint(p + s, mid),      ceilPoint(p + half, mid),
                                  ceilPoint(p + half, r + 2), ceilPoint(p - half, r + 2),
                                  ceilPoint(p - half, mid),   ceilPoint(p - s, mid)};
            }
            else
            {
                // Leaves two pixels between neighbouring rows: with r = 49 the first marker ends
                // at 51 and the second runs from 53 to 100.
                const double top = static_cast<double>(i) * r + 4;
                const double bottom = static_cast<double>(i + 1) * r + 2;
                marker.outline = {ceilPoint(p - half, top), ceilPoint(p + half, top),
                                  ceilPoint(p + half, bottom), ceilPoint(p - half, bottom)};
            }
            dc.SetPen(*wxTRANSPARENT_PEN);
            dc.SetBrush(wxBrush(colour));
            dc.DrawPolygon(static_cast<int>(marker.outline.size()), marker.outline.data(), 0, 0,
                           wxODDEVEN_RULE);
            m_lastMarkers.push_back(marker);
        }
        // Upper edge of both texts in the row. With r = 49 and pt = 27 the first row starts at 49
        // - 39 = 10 and the second at 59.
        const int y = static_cast<int>((i + 1) * r - std::trunc((r - pt) * 1.8));
        dc.SetFont(font);
        dc.SetTextForeground(valueColour);
        dc.DrawText(multigauge::FormatNumber(cache["symbol_format"].GetString(), v), a + 2, y);
        dc.SetFont(titleFont);
        dc.SetTextForeground(titleColour);
        // A profile symbol the loaded description does not have never gets a value: its row says so.
        const MTConfigData* description = MTConfigHelper::getMTConfigData();
        // Without a loaded description nothing can be called missing, so the mark is left out.
        const bool missing = description && !description->getSymbol(name);
        dc.DrawText(cache["symbol_title"].GetString() + (missing ? MissingSymbolText() : wxString()), 12, y);
    }
    // Drawn last, so it lies on top of the rows; the early return above calls it as well.
    DrawExtraLayer(dc);
}
