/*
 * Draws a gauge with a title bar and a text rendered from live values. Settings and record are
 * loaded first, because the record's text yields the symbol names to register and the settings
 * shape the bitmaps. On a manager pass require() registers those names; refresh() then renders the
 * text and, when it differs, rebuilds the value bitmap, which PaintTo() puts over the two other
 * cached layers. The settings dialog works on the same settings map and posts an event, on which
 * the gauge rebuilds its bitmaps and parses the text again.
 */
#include "widgets/multi/CustomValueGauge.h"

#include "common/DirHelper.h"
#include "common/ui/ModalQueue.h"
#include "drawing/DrawHelper.h"
#include "parsers/MTConfigHelper.h"
#include "widgets/multi/CustomValueGaugeSettings.h"
#include "widgets/multi/MultiGaugeShared.h"

#include <wx/dcbuffer.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>

#include <algorithm>
#include <cmath>

wxIMPLEMENT_DYNAMIC_CLASS(CustomValueGauge, QuorWidgetBase);

// Both hooks are empty unless set; parseText() then falls back to a message box and OnChgDescr()
// to ShowModal().
std::function<void(const wxString&, bool)> CustomValueGauge::s_showCheck;
std::function<int(CustomValueGaugeSettings&)> CustomValueGauge::s_runDialog;

CustomValueGauge::CustomValueGauge() = default;

CustomValueGauge::CustomValueGauge(wxWindow* parent, int id, GaugeGroupManagerIF* groupManager,
                                   GaugeDescManager* descStore, GaugeProperties& record)
    : QuorWidgetBase(parent, id, groupManager, descStore, record)
{
    // wxAutoBufferedPaintDC in OnPaint() requires this background style.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    m_noDesc = true;
    m_symbolMenuFlag = false;
    CustomValueSettingsSQL::Init();
    InitTheme(record);
    loadSettings();
    // The bitmaps come after the theme and the settings, since they read the colours, the font
    // sizes and the record's title. The value text is still empty here.
    m_backgroundBitmap.reset(GetBackgroundBitmap(record.m_width, record.m_height));
    m_titleBarBitmap.reset(GetTitleBarBitmap(wxSize(record.m_width, record.m_height)));
    m_valueBitmap.reset(GetValueBitmap(wxSize(record.m_width, record.m_height)));
    Bind(wxEVT_PAINT, &CustomValueGauge::OnPaint, this);
    Bind(wxEVT_SIZE, &CustomValueGauge::OnSize, this);
    Bind(wxEVT_GENERAL, &CustomValueGauge::OnGeneralEvent, this);
    Bind(wxEVT_MENU, &CustomValueGauge::OnChgDescr, this, m_menuId);
    getRequiredSymbols();
    // Lets the first refresh through without waiting for the interval that starts on the next
    // line.
    m_forceRefresh = true;
    m_refreshWatch.Start();
}

// Gives back the registered names before telling the manager that the requirements changed.
CustomValueGauge::~CustomValueGauge()
{
    unregisterSymbols();
    if (m_mgr)
        m_mgr->requireChanged();
}

// An absent or null setting gives the fallback; a fraction is cut off, so 12.9 reads as 12.
long CustomValueGauge::SettingLong(const wxString& key, long fallback) const
{
    const auto it = m_settings.find(key);
    if (it == m_settings.end() || it->second.IsNull())
        return fallback;
    return static_cast<long>(multigauge::AsDouble(it->second));
}

// The setting may hold a wxColour variant, as loadSettings() and the dialog write it, or a text to
// be parsed. A missing, null or unreadable colour gives white.
wxColour CustomValueGauge::TextColour() const
{
    const auto it = m_settings.find("textcolor");
    if (it == m_settings.end() || it->second.IsNull())
        return *wxWHITE;
    if (it->second.GetType() == "wxColour")
    {
        wxColour colour;
        colour << it->second;
        return colour;
    }
    const wxColour parsed = DrawHelper::ParseExtColorStr(it->second.MakeString());
    return parsed.IsOk() ? parsed : *wxWHITE;
}

wxString CustomValueGauge::FontFile() const
{
    return DirHelper::GetPath(DH_FONTS, true) + "arial.ttf";
}

// Fills the gaps in the loaded settings so that the drawing code finds usable sizes, positions and
// a colour. A missing or null "db_id" looks up the empty id.
void CustomValueGauge::loadSettings()
{
    LoadSettingsBase(m_settings);
    const auto id = m_settings.find("db_id");
    m_descr = CustomValueSettingsSQL::findDescriptorById(
        id == m_settings.end() || id->second.IsNull() ? wxString() : id->second.MakeString());
    // A missing size reads as 0 here, so it ends up at 8 just like one that is too small.
    for (const char* key : {"fontsize", "titlesize"})
        if (SettingLong(key, 0) < 8)
            m_settings[key] = 8L;
    // Must follow the size loop, because a missing position takes the corrected title size: with
    // "titlesize" 12 and no positions, both become 12.
    for (const char* key : {"titlexpos", "titleypos"})
        if (m_settings.find(key) == m_settings.end())
            m_settings[key] = SettingLong("titlesize", 8);
    if (m_settings.find("textcolor") == m_settings.end())
    {
        // Kept as a wxColour variant, the type that TextColour() and the dialog's colour picker
        // check for.
        wxVariant colour;
        colour << (m_theme ? m_theme->valueText : *wxWHITE);
        m_settings["textcolor"] = colour;
    }
}

void CustomValueGauge::clearArrays()
{
    m_text.clear();
}

// A text that parses may still carry a warning, while one that fails carries an error. Without a
// message nothing is shown.
void CustomValueGauge::parseText()
{
    const bool shown = m_text.parse(m_descr.m_gaugeText);
    const wxString message = shown ? m_text.warning : m_text.error;
    if (message.empty())
        return;
    if (s_showCheck)
        s_showCheck(message, !shown);
    else
        wxMessageBox(message, shown ? "Warning" : "Error", wxOK | (shown ? wxICON_EXCLAMATION : wxICON_ERROR),
                     ModalQueue::OwnerFor(nullptr));
}

// The old names have to go first: require() does nothing while any name is still held, so the new
// ones would not be registered.
void CustomValueGauge::getRequiredSymbols()
{
    unregisterSymbols();
    parseText();
    if (m_mgr)
        m_mgr->requireChanged();
}

// Names already held make this a no-op, so repeated manager passes don't register them twice.
void CustomValueGauge::require()
{
    if (!m_mgr || !m_registeredNames.empty())
        return;
    for (const wxString& name : m_text.names)
    {
        m_mgr->registerSymbol(name);
        m_registeredNames.insert(name);
    }
}

// Goes by the names recorded at registration and not by those of the parsed text, so each release
// matches a registration.
void CustomValueGauge::unregisterSymbols()
{
    if (!m_mgr)
        return;
    for (const wxString& name : m_registeredNames)
        m_mgr->unregisterSymbol(name);
    m_registeredNames.clear();
}

// The interval counts from the last change of the text, not from the last call. After a change at
// 0 ms, a call at 30 ms is dropped; one at 60 ms renders, and if the text is the same the watch
// runs on, so a call at 70 ms renders too.
void CustomValueGauge::refresh(DoubleHash* values)
{
    if (!m_forceRefresh && m_refreshWatch.Time() < RefreshIntervalMs)
        return;
    m_forceRefresh = false;
    const wxString result = values ? m_text.render(*values) : m_text.render(DoubleHash());
    // An empty result leaves the previous text on the gauge, and an equal one saves rebuilding the
    // bitmap.
    if (result.empty() || result == m_valueText)
        return;
    m_valueText = result;
    ++m_textChanges;
    m_valueBitmap.reset(GetValueBitmap(GetClientSize()));
    Refresh(false);
    m_refreshWatch.Start();
}

void CustomValueGauge::createWidgetMenu(wxMenu& menu)
{
    menu.Append(m_menuId, "Change gauge text and format", wxString());
}

void CustomValueGauge::OnChgDescr(wxCommandEvent& event)
{
    // The dialog gets the address of the live settings map, so its sliders act on the gauge while
    // it is open. Only wxID_OK leads to saving the map.
    CustomValueGaugeSettings dialog(this, m_descr, &m_settings, MTConfigHelper::getAvailableSymbolNames(),
                                    m_theme ? m_theme->valueText : *wxWHITE);
    const int result = s_runDialog ? s_runDialog(dialog) : dialog.ShowModal();
    if (result == wxID_OK)
    {
        SaveSettingsBase(m_settings);
        UpdateSize();
    }
    event.Skip();
}

// Reacts to the event the dialog posts. Bitmaps are rebuilt from the changed settings, then the
// names are renewed in case the record's text is another one.
void CustomValueGauge::OnGeneralEvent(GeneralEvent& event)
{
    if (event.GetString() != "SETTINGS_APPLIED")
        return;
    ++m_settingsApplied;
    UpdateSize();
    getRequiredSymbols();
    QuorWidgetBase::RedrawWidget();
}

void CustomValueGauge::SetNewTheme(WidgetThemeTable* theme)
{
    m_theme = theme;
    UpdateSize();
}

void CustomValueGauge::OnSize(wxSizeEvent& event)
{
    UpdateSize();
    event.Skip();
}

// All three bitmaps depend on the client size, so they are replaced together. A window too small
// for one leaves its pointer null, which PaintTo() skips.
void CustomValueGauge::UpdateSize()
{
    const wxSize size = GetClientSize();
    m_aspectRatio = -1;
    m_backgroundBitmap.reset(GetBackgroundBitmap(size.x, size.y));
    m_titleBarBitmap.reset(GetTitleBarBitmap(size));
    m_valueBitmap.reset(GetValueBitmap(size));
    Refresh(false);
}

// Returns a new bitmap that the caller owns, or null without room or canvas.
wxBitmap* CustomValueGauge::GetBackgroundBitmap(int w, int h)
{
    if (w < 1 || h < 1)
        return nullptr;
    wxAgg2 canvas(static_cast<unsigned>(w), static_cast<unsigned>(h), wxColour(0, 0, 0, 0));
    if (!canvas.IsCreated())
        return nullptr;
    wxBitmapPos slice = GetBackgroundImageSlice();
    if (slice.IsOk())
        canvas.drawBitmap(&slice, wxPoint(slice.m_x, slice.m_y));
    // The border scales with the shorter side: 300 x 150 gives b = 5, so the rectangle starts at
    // 2.5 to keep the whole stroke on the canvas. PaintTo() uses the stored width to place the
    // title bar.
    const double b = std::min(w, h) / 30.0;
    m_borderWidth = b;
    canvas.setPen(m_theme ? m_theme->border : wxColour(90, 90, 90));
    canvas.setPenWidth(b);
    canvas.setBrush(m_theme ? m_theme->background : *wxBLACK);
    canvas.drawRoundedRectangle(b / 2, b / 2, w - b, h - b, 3 * b);
    return canvas.renderToBitmap();
}

// The rounded rectangle covers nearly the full height, but clipping leaves only its top fifth,
// hence round corners above and a straight lower edge. At 300 x 150 the canvas is 295 wide and the
// clip 30 high.
wxBitmap* CustomValueGauge::GetTitleBarBitmap(const wxSize& size)
{
    const int w = size.x;
    const int h = size.y;
    const double b = std::min(w, h) / 30.0;
    const int cw = static_cast<int>(w - b);
    if (cw < 1 || h < 1)
        return nullptr;
    wxAgg2 canvas(static_cast<unsigned>(cw), static_cast<unsigned>(h), wxColour(0, 0, 0, 0));
    if (!canvas.IsCreated())
        return nullptr;
    wxAggBrush brush(m_theme ? m_theme->borderStart : *wxLIGHT_GREY, wxAggBrush::GRADIENT);
    brush.SetEndColor(m_theme ? m_theme->borderEnd : *wxBLACK);
    brush.SetGradientOrientation(270);
    canvas.setBrush(brush);
    canvas.setTransparentPen();
    canvas.setPenWidth(b);
    // Title size and vertical position may take 90% of the bar's height: 27 at a height of 150, so
    // a size of 40 becomes 27. The cut value goes into the settings themselves, where the dialog
    // and a later save find it.
    const double limit = (h * 0.2) * 0.9;
    if (SettingLong("titlesize", 8) > limit)
        m_settings["titlesize"] = static_cast<long>(limit);
    if (SettingLong("titleypos", 8) > limit)
        m_settings["titleypos"] = static_cast<long>(limit);
    canvas.m_clipRect = wxRealRect(0, 0, cw, static_cast<int>(0.2 * h));
    canvas.drawRoundedRectangle(b / 2, 0, cw - b, h - b, 2 * b);
    canvas.getPen()->SetStyle(0);
    canvas.setPen(m_theme ? m_theme->titleText : *wxWHITE);
    canvas.loadTTFont(FontFile(), SettingLong("titlesize", 8), 1.0, 0);
    canvas.drawTTFText(SettingLong("titlexpos", 8), SettingLong("titleypos", 8), m_descr.m_title, 0);
    canvas.m_clipRect = wxRealRect(-1, -1, 0, 0);
    return canvas.renderToBitmap();
}

// Leaves the upper fifth to the title: 300 x 150 gives a bitmap of 290 x 120. The canvas is a
// member and is reused between calls.
wxBitmap* CustomValueGauge::GetValueBitmap(const wxSize& size)
{
    const double b = std::min(size.x, size.y) / 30.0;
    const int w = static_cast<int>(size.x - 2 * b);
    const int h = static_cast<int>(0.8 * size.y);
    if (w < 1 || h < 1)
        return nullptr;
    if (m_valueCanvas.IsCreated())
        m_valueCanvas.Recreate(w, h, wxColour(0, 0, 0, 0));
    else if (!m_valueCanvas.Create(w, h, wxColour(0, 0, 0, 0)))
        return nullptr;
    const long fontSize = SettingLong("fontsize", 8);
    // The font is loaded once and tried again on the next call if that failed. The height is
    // therefore set separately below, or a changed "fontsize" would have no effect.
    if (!m_valueFontLoaded)
        m_valueFontLoaded = m_valueCanvas.loadTTFont(FontFile(), fontSize, 0, 0);
    m_valueCanvas.setFontHeight(fontSize);
    m_valueCanvas.setPen(TextColour());
    m_valueCanvas.drawTTFText(0, fontSize, m_valueText, 0);
    return m_valueCanvas.renderToBitmap();
}

void CustomValueGauge::OnPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    PaintTo(dc);
}

// Paints from the cached bitmaps, lowest layer first; the extra layer goes on top.
void CustomValueGauge::PaintTo(wxDC& dc)
{
    // The bitmaps have transparent areas and the gauge refreshes without erasing, so the old
    // picture must be cleared here.
    dc.SetBackground(wxBrush(GetBgColor(m_theme ? m_theme->background : *wxBLACK)));
    dc.Clear();
    const wxSize size = GetClientSize();
    const auto widthOf = [](const wxBitmap* bitmap) {
        return bitmap && bitmap->IsOk() ? bitmap->GetWidth() : 0;
    };
    if (m_backgroundBitmap && m_backgroundBitmap->IsOk())
        dc.DrawBitmap(*m_backgroundBitmap, 0, 0, true);
    if (m_titleBarBitmap && m_titleBarBitmap->IsOk())
        dc.DrawBitmap(*m_titleBarBitmap, (size.x - widthOf(m_titleBarBitmap.get())) / 2,
                      static_cast<int>(m_borderWidth), true);
    // At 300 x 150 the 290 wide text bitmap lands at x = 5, y = 33.
    if (m_valueBitmap && m_valueBitmap->IsOk())
        dc.DrawBitmap(*m_valueBitmap, (size.x - widthOf(m_valueBitmap.get())) / 2,
                      static_cast<int>(0.22 * size.y), true);
    DrawExtraLayer(dc);
}
