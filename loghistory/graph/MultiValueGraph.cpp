/*
 * Draws a recorded log as lanes of curves over columns of records and moves a screen, a cursor and
 * a zoom along it. The constructor reads the stored settings, InitGauge lays out the window and
 * configures the lanes, and BecomeLive starts the timer and the keys once the log is long enough.
 * Moves and zooms work out a range of records, pass it to ShowRange, which fills the column cache,
 * and end in AfterCursorMove, which marks what has to be refreshed. The record shown by the rest
 * of the program arrives through an observer on the main data manager. Register ties both to their
 * managers.
 */
#include "loghistory/graph/MultiValueGraph.h"
#include "loghistory/graph/MVG_ToolbarPanel.h"
#include "loghistory/graph/MultiValueGraphParts.h"

#include "canvas/BitmapCanvasSystemSettings.h"
#include "canvas/bcLabel.h"
#include "common/Logger.h"
#include "common/QuorContext.h"
#include "common/ui/HelpUtil.h"
#include "config/ConfigHelper2.h"
#include "config/DeviceSettings.h"
#include "descriptors/FlagDescStore.h"
#include "hotkeys/HotKeyManager.h"
#include "hotkeys/KeyBind.h"
#include "loghistory/FilePlayCommander.h"
#include "loghistory/LogHistoryBase.h"
#include "loghistory/graph/HelpPanelText.h"
#include "loghistory/graph/LaneGeometry.h"
#include "loghistory/graph/LogGraphNavigation.h"
#include "loghistory/graph/NumValueBoxes.h"
#include "loghistory/graph/SelectionSaver.h"
#include "loghistory/graph/SummaryBar.h"
#include "loghistory/graph/TimeRulerLayout.h"
#include "loghistory/ui/SearchDialog.h"
#include "loghistory/ui/SearchResultDialog.h"
#include "widgets/GaugeType.h"
#include "widgets/QUORGaugeDesc.h"
#include "widgets/WidgetFactory.h"

#include <memory>
#include <wx/arrstr.h>
#include <wx/dcbuffer.h>
#include <wx/dcmemory.h>
#include <wx/dialog.h>
#include <wx/filedlg.h>
#include <wx/gauge.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/time.h>

#include <algorithm>
#include <cmath>
#include <wx/checkbox.h>
#include <wx/sizer.h>

namespace {

// A field of the gauge descriptor that draws an entry: the descriptor the entry names, else the one of its
// symbol; null without a descriptor store or a descriptor.
wxVariant mvgDescField(GaugeDescManager* descs, const wxVariantHash& entry, const wxString& field)
{
    if (!descs)
        return wxVariant();
    const auto id = entry.find("gaugedesc_id");
    // The entry's own descriptor is final: whatever this lookup gives is returned, and the
    // symbol's descriptor is not asked as a second choice.
    if (id != entry.end() && !id->second.IsNull())
        return descs->GetGaugeDescFieldByAnyField("id", id->second, field);
    const auto name = entry.find("name");
    return name == entry.end() ? wxVariant()
                               : descs->GetGaugeDescFieldBySymbolName(name->second.MakeString(), field);
}

// The entry with what its gauge descriptor gives where the entry has nothing of its own: the curve's
// range ("min", "max" from the scale's "Lo" and "Hi"), the number format and the unit.
wxVariantHash mvgWithDescFields(GaugeDescManager* descs, const wxVariantHash& entry)
{
    // The copy keeps the filled-in values out of the profile's stored entry.
    wxVariantHash filled(entry);
    const std::pair<const char*, const char*> fields[] = {
        {"min", "Lo"}, {"max", "Hi"}, {"numformat", "numformat"}, {"unit", "unit"}};
    for (const auto& [key, field] : fields)
        if (filled.find(key) == filled.end())
        {
            const wxVariant value = mvgDescField(descs, entry, field);
            if (!value.IsNull())
                filled[key] = value;
        }
    return filled;
}

// An integer theme value kept inside a range; a value outside it is outside data and is said once.
int mvgThemeInt(const MultiGraphTheme& theme, const char* name, int fallback, int lo, int hi)
{
    const long v = theme.GetInt(name, fallback);
    // The test runs on the long before it is narrowed, so a huge value cannot wrap into the range.
    // A "cellseparator" of 80 with the range 0 to 50 gives 50.
    if (v < lo || v > hi)
    {
        const int clamped = static_cast<int>(std::max<long>(lo, std::min<long>(v, hi)));
        Logger::logf(LOG_MESSAGE, "MultiValueGraph: theme value %s=%ld out of range, using %d", name, v,
                     clamped);
        return clamped;
    }
    return static_cast<int>(v);
}

// The profile id from its text: "7" gives 7, while an empty text, "abc", "7a" and "0" give 1, the
// id that the profile manager also falls back to.
unsigned mvgProfileId(const wxString& text)
{
    unsigned long id = 0;
    return text.ToULong(&id) && id > 0 ? static_cast<unsigned>(id) : 1u;
}

// Calls `use` with the name of every symbol the description's nodes show.
template <class Use> void forEachSymbolName(const MultiGraphDesc& desc, Use use)
{
    // A symbol shown in two lanes is passed twice. Registering and unregistering both walk through
    // here, so their calls pair up as long as the drawn description stays the same in between.
    for (const MultiGraphDescNode& node : desc.m_nodes)
        for (const wxVariantHash& entry : node.m_symbols)
        {
            const auto name = entry.find("name");
            if (name != entry.end())
                use(name->second.MakeString());
        }
}
} // namespace

namespace mvgpart {

// One record of the history, owned by the caller; null unless the history gives exactly that record.
std::unique_ptr<DoubleHash> fetchRecord(LogHistoryBase& history, int index)
{
    IntArray wanted;
    wanted.push_back(index);
    DoubleHashArray fetched;
    history.getHistory(wanted, fetched, true);
    std::vector<std::unique_ptr<DoubleHash>> owned;
    // Every returned pointer gets an owner before the count is checked, so records beyond the
    // wanted one are freed as well.
    for (DoubleHash* d : fetched)
        owned.emplace_back(d);
    if (owned.size() != 1)
        return nullptr;
    return std::move(owned.front());
}

bool mvgReadDouble(const wxVariantHash& bag, const wxString& key, double& out)
{
    // A missing or null key leaves `out` as it was. ConfigureLanes relies on this when it passes
    // fields that already hold their defaults.
    const auto it = bag.find(key);
    if (it == bag.end() || it->second.IsNull())
        return false;
    // ToCDouble reads the dot as decimal point in any locale, so "0.5" from a database gives the
    // same number on every system.
    if (it->second.GetType() == "string")
        return it->second.GetString().ToCDouble(&out);
    if (!it->second.Convert(&out))
        return false;
    return std::isfinite(out);
}

wxColour mvgReadColour(const wxVariantHash& bag, const wxString& key)
{
    // A missing, null or unreadable colour comes back as one that is not ok, and the callers
    // choose their own default after testing IsOk.
    const auto it = bag.find(key);
    if (it == bag.end() || it->second.IsNull())
        return wxNullColour;
    if (it->second.GetType() == "wxColour")
    {
        wxColour c;
        c << it->second;
        return c;
    }
    const wxColour c(it->second.MakeString());
    return c.IsOk() ? c : wxNullColour;
}

// One pointer shared by all graphs and null until SetEditors installs something. It is returned by
// reference so that SetEditors can assign through the call.
MVG_EditorsIF*& editors()
{
    static MVG_EditorsIF* installed = nullptr;
    return installed;
}

} // namespace mvgpart

// The graph's companion viewer on the main realtime data manager: it learns the record the rest of the
// program shows and hands it to the graph.
class MultiValueGraphTimeObserver : public RTDataViewerBase
{
public:
    explicit MultiValueGraphTimeObserver(MultiValueGraph* graph) : m_graph(graph) {}
    void SetValue(double) override {}
    void refresh(DoubleHash* values) override { m_graph->refreshFromMainLogHistory(values); }
    void require() override
    {
        // Without a manager nothing is registered and the flag stays false, so a later call can
        // still do it. With the flag set, repeated calls do not register the symbols twice.
        if (m_registered || !m_mgr)
            return;
        m_mgr->registerSymbol("time");
        m_mgr->registerSymbol("rtidx");
        m_registered = true;
    }
    void unregisterSymbols() override
    {
        if (!m_registered || !m_mgr)
            return;
        m_mgr->unregisterSymbol("time");
        m_mgr->unregisterSymbol("rtidx");
        m_registered = false;
    }
    void SetValueIdx(int) override {}

private:
    MultiValueGraph* m_graph;
};

void MultiValueGraph::SetEditors(MVG_EditorsIF* editors)
{
    mvgpart::editors() = editors;
}

MultiValueGraph::MultiValueGraph(wxWindow* parent, int id, GaugeGroupManagerIF* groups,
                                 GaugeDescManager* descs, GaugeProperties& record, LogHistoryBase* history,
                                 MultiGraphDescManager* profiles)
    : QuorWidgetBase(parent, id, groups, descs, record), m_history(history), m_profiles(profiles),
      m_timer(this, 2)
{
    // With this style wxWidgets does not erase the background before a paint event, which avoids
    // flicker and is what a buffered paint DC needs.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    // The record's descriptor names the graph's profile; its lanes have no single symbol whose gauge
    // descriptor could be missing.
    m_noDesc = true;
    // The record's name fields carry the profile ids as text.
    m_descId = mvgProfileId(record.m_descName);
    m_themeId = mvgProfileId(record.m_themeName);
    ResolveProfiles();
    m_clock = [] { return static_cast<int64_t>(wxGetLocalTimeMillis().GetValue()); };
    // The pacer asks through m_clock at each call, so a clock put there later is used by the pacer
    // too.
    m_pacer = std::make_unique<loggraph::RepaintPacer>([this] { return m_clock(); });
    m_hotKeys = std::make_unique<wxHotKeyManager>(wxString("MultiValueGraph"));
    // The toolbar and the scroll bar are child windows and are destroyed with the graph as their
    // parent; the raw pointers own nothing.
    m_toolbar = new MVG_ToolbarPanel(this);
    m_scrollBar = new wxScrollBar(this, 0, wxDefaultPosition, wxDefaultSize, wxSB_HORIZONTAL);
    m_scrollBar->Hide();
    m_timeObserver = std::make_unique<MultiValueGraphTimeObserver>(this);
    m_ask = [this](const wxString& text, const wxString& caption) {
        return wxMessageBox(text, caption, wxYES_NO | wxICON_QUESTION, this) == wxYES;
    };

    Bind(wxEVT_PAINT, &MultiValueGraph::OnPaint, this);
    Bind(wxEVT_SIZE, &MultiValueGraph::OnSize, this);
    Bind(wxEVT_KEY_UP, &MultiValueGraph::OnKeyUp, this);
    Bind(wxEVT_LEFT_DOWN, &MultiValueGraph::OnLeftDown, this);
    Bind(wxEVT_LEFT_UP, &MultiValueGraph::OnLeftUp, this);
    Bind(wxEVT_MOTION, &MultiValueGraph::OnMouseMove, this);
    Bind(wxEVT_MOUSEWHEEL, &MultiValueGraph::OnMouseWheel, this);
    Bind(wxEVT_ENTER_WINDOW, &MultiValueGraph::OnMouseEnterLeave, this);
    Bind(wxEVT_LEAVE_WINDOW, &MultiValueGraph::OnMouseEnterLeave, this);
    // The id 2 is the one m_timer was created with; the two have to match for the ticks to arrive.
    Bind(wxEVT_TIMER, &MultiValueGraph::OnTimer, this, 2);
    Bind(wxEVT_RIGHT_DOWN, &MultiValueGraph::OnMouseRightDown, this);
    Bind(wxEVT_MENU, &MultiValueGraph::OnPopupMenu, this);
    Bind(wxEVT_GENERAL, &MultiValueGraph::OnStatEvent, this);
    m_scrollBar->Bind(wxEVT_SCROLL_CHANGED, &MultiValueGraph::OnScrollBar, this);
    m_scrollBar->Bind(wxEVT_SCROLL_THUMBTRACK, &MultiValueGraph::OnScrollBar, this);

    // Needs the toolbar to exist, because it shows or hides it and sets its switch.
    SetVariables();
    DrawHelpPanel();
    // Set last: refreshFromMainLogHistory does nothing before this, so a record that comes in
    // early cannot meet a half-built graph.
    m_constructed = true;
}

MultiValueGraph::~MultiValueGraph()
{
    m_timer.Stop();
    // The main manager keeps calling its viewers: the observer leaves it before the graph goes.
    if (m_timeObserver->m_mgr)
    {
        m_timeObserver->unregisterSymbols();
        m_timeObserver->m_mgr->UnRegisterViewer(m_timeObserver.get());
        m_timeObserver->m_mgr = nullptr;
    }
    // The toolbar's switch and visibility are read here. The toolbar still exists, since child
    // windows go in the base class's destructor, after this body.
    SaveSettings();
    // The worker ends before the graph it reports to goes.
    m_statJob.reset();
}

void MultiValueGraph::ResolveProfiles()
{
    // The id asked for and the id drawn are kept apart. If the record names 7 and only profile 1
    // is loaded, m_drawnDescId is 1 while m_descId stays 7, so the next RedrawWidget takes 7 once
    // it is there. Resolving here and not at every use also limits the fallback's log line to one
    // for each resolve.
    m_drawnDescId = m_profiles ? m_profiles->ResolveDesc(m_descId).m_id : 0;
    m_drawnThemeId = m_profiles ? m_profiles->ResolveTheme(m_themeId).GetId() : 0;
}

const MultiGraphDesc& MultiValueGraph::Desc() const
{
    static const MultiGraphDesc builtIn;
    // The profile is looked up by id at each call, so one replaced in the manager is seen and no
    // stale pointer is kept. The empty static one serves when there is no manager or no profile
    // under the id.
    const MultiGraphDesc* d = m_profiles ? m_profiles->FindMultiGraphDesc(m_drawnDescId) : nullptr;
    return d ? *d : builtIn;
}

const MultiGraphTheme& MultiValueGraph::Theme() const
{
    static const MultiGraphTheme builtIn;
    const MultiGraphTheme* t = m_profiles ? m_profiles->FindMultiGraphTheme(m_drawnThemeId) : nullptr;
    return t ? *t : builtIn;
}

// ---------------------------------------------------------------------------------------------------
// Settings and theme

void MultiValueGraph::SetVariables()
{
    wxVariantHash settings;
    settings["refreshgauges"] = false;
    settings["showtoolbar"] = true;
    const int failed = LoadSettingsBase(settings);
    // A missing, null or unconvertible value reads as 0, so a stored 0 and an absent key look the
    // same to the code below.
    auto readInt = [&settings](const char* key) {
        const auto it = settings.find(key);
        long v = 0;
        if (it != settings.end() && !it->second.IsNull() && it->second.Convert(&v))
            return static_cast<int>(v);
        return 0;
    };
    if (failed)
    {
        // The -1 marks that nothing was stored; Init tests for it.
        m_zoom = {-1, -1};
        m_cursor = -1;
    }
    else
    {
        m_zoom = {readInt("magnifyratio"), readInt("resolution")};
        m_cursor = readInt("cursoridx");
        if (m_cursor < 0)
            m_cursor = -1;
    }
    // The locals repeat the defaults for a stored value that cannot be converted to a bool.
    bool showToolbar = true, refreshGauges = false;
    settings["showtoolbar"].Convert(&showToolbar);
    settings["refreshgauges"].Convert(&refreshGauges);
    m_toolbar->Show(showToolbar);
    m_toolbar->SendCommand("refreshgauges", refreshGauges);
    m_scrollBarPos = readInt("scrollbarpos") == 1 ? 1 : 0;
    InitMarkerDesc(settings, failed != 0);
    SetThemeVars();
    // Has to follow SetThemeVars, which sets m_maxMagnify. After a failed load the magnification
    // goes from -1 to 1 in these lines, while the resolution keeps its -1, and that alone makes
    // Init start with zoom 1 and 1.
    m_zoom.magnify = std::min(m_zoom.magnify, m_maxMagnify);
    if (m_zoom.magnify <= 0)
        m_zoom.magnify = 1;
}

void MultiValueGraph::SaveSettings()
{
    // The keys have to stay the same as those SetVariables reads, or a setting is lost at the next
    // start.
    wxVariantHash settings;
    settings["magnifyratio"] = static_cast<long>(m_zoom.magnify);
    settings["resolution"] = static_cast<long>(m_zoom.resolution);
    // A cursor the user never put anywhere is not one to come back to.
    settings["cursoridx"] = static_cast<long>(m_cursorChosen ? m_cursor : -1);
    settings["refreshgauges"] = m_toolbar->RefreshGauges();
    settings["showtoolbar"] = m_toolbar->IsShown();
    settings["scrollbarpos"] = static_cast<long>(m_scrollBarPos);
    settings["showusermarker"] = m_markers[kUserMarker].show;
    settings["showstaticmarker"] = m_markers[kStaticMarker].show;
    SaveSettingsBase(settings);
}

void MultiValueGraph::SetThemeVars()
{
    const MultiGraphTheme& t = Theme();
    // The separator and the bar sizes may be 0, which takes the bar out of the layout. The steps,
    // the magnification and the data size start at 1.
    m_cellSeparator = mvgThemeInt(t, "cellseparator", 1, 0, 50);
    m_cursorSmallStep = mvgThemeInt(t, "cursorsmallstep", 1, 1, 10000);
    m_cursorAccel = mvgThemeInt(t, "cursoraccel", 10, 1, 1000);
    m_captionSize = mvgThemeInt(t, "captionsize", 20, 0, 400);
    m_timeRulerSize = mvgThemeInt(t, "timerulerbarsize", 20, 0, 400);
    m_scrollBarSize = mvgThemeInt(t, "scrollbarsize", 16, 0, 400);
    m_statusBarSize = mvgThemeInt(t, "statusbarsize", 20, 0, 400);
    m_summaryBarSize = mvgThemeInt(t, "summarybarsize", 20, 0, 400);
    // This one is clamped to 1 to 50 without a log line, unlike the integers around it.
    m_cursorWidth = std::max(1.0, std::min(t.GetDouble("cursorwidth", 1.0), 50.0));
    m_maxMagnify = mvgThemeInt(t, "maxmagnify", 10, 1, 1000);
    m_minDataSize = mvgThemeInt(t, "mindatasize", 1, 1, 1000);
    m_magnifySteps = mvgThemeInt(t, "magnifysteps", 1, 1, 1000);
}

// Rebuilds the lanes, the titles and the entry texts from the drawn profile. The lanes get the
// size of m_lanesArea, so RefreshGUILayout has to run first, as InitGauge, UpdateSize and
// RedrawWidget do.
void MultiValueGraph::ConfigureLanes()
{
    const MultiGraphDesc& desc = Desc();
    std::vector<loggraph::Lane> lanes;
    m_titles.clear();
    m_entryTexts.clear();
    for (const MultiGraphDescNode& node : desc.m_nodes)
    {
        loggraph::Lane lane;
        mvgpart::mvgReadDouble(node.m_props, "flagdisplayratio", lane.flagDisplayRatio);
        for (const wxVariantHash& stored : node.m_symbols)
        {
            const wxVariantHash entry = mvgWithDescFields(GetDescManager(), stored);
            loggraph::LaneSymbol s;
            for (const char* key : {"numformat", "unit"})
            {
                const auto name = entry.find("name");
                const auto value = entry.find(key);
                // The texts are kept by symbol name, not by lane. When a symbol appears in two
                // lanes, the later entry's format or unit overwrites the earlier one's.
                if (name != entry.end() && value != entry.end())
                    m_entryTexts[name->second.MakeString()][key] = value->second;
            }
            const auto name = entry.find("name");
            // An entry without a name gets neither a curve nor a title.
            if (name == entry.end())
                continue;
            s.name = name->second.MakeString();
            const auto type = entry.find("type");
            s.flag = type != entry.end() && type->second.MakeString() == "flag";
            mvgpart::mvgReadDouble(entry, "min", s.min);
            mvgpart::mvgReadDouble(entry, "max", s.max);
            mvgpart::mvgReadDouble(entry, "scale", s.scale);
            // A limit is set only when one was read, so a missing limit is not taken for a limit
            // of 0.
            double limit = 0;
            if (mvgpart::mvgReadDouble(entry, "limit_min", limit))
                s.limitMin = limit;
            if (mvgpart::mvgReadDouble(entry, "limit_max", limit))
                s.limitMax = limit;
            s.colour = mvgpart::mvgReadColour(entry, "color");
            if (!s.colour.IsOk())
                s.colour = wxColour(0, 0, 0, 255);
            s.overColour = mvgpart::mvgReadColour(entry, "overlimitcolor");
            // Without a colour of its own the part over the limit gets the inverse of the curve's
            // colour with the same alpha: 200, 50, 0 becomes 55, 205, 255.
            if (!s.overColour.IsOk())
                s.overColour = wxColour(255 - s.colour.Red(), 255 - s.colour.Green(), 255 - s.colour.Blue(),
                                        s.colour.Alpha());
            m_titles.push_back(s.name);
            lane.symbols.push_back(s);
        }
        // A lane without usable entries is added as well and keeps its place among the others.
        lanes.push_back(std::move(lane));
    }
    loggraph::LaneTheme theme;
    const MultiGraphTheme& t = Theme();
    theme.lineWidth = std::max(0.1, std::min(t.GetDouble("linewidth", 1.0), 20.0));
    theme.flagLineWidth = std::max(0.1, std::min(t.GetDouble("flaglinewidth", 3.0), 20.0));
    theme.cellSeparator = m_cellSeparator;
    theme.minDataSize = m_minDataSize;
    m_lanes.Configure(std::move(lanes), theme, m_lanesArea.width, m_lanesArea.height);
    m_lanesPictureStale = true;
    // The user's offsets live in m_offsets, outside the lanes, and are applied again to the new
    // ones. The same goes for the column width below.
    for (const auto& offset : m_offsets)
        m_lanes.SetOffset(offset.first, offset.second);
    m_lanes.SetColumnWidth(std::max(1, m_zoom.magnify));
}

// ---------------------------------------------------------------------------------------------------
// Binding

void MultiValueGraph::require()
{
    if (m_symbolsRegistered || !m_mgr)
        return;
    // The flag is set after this loop, and unregisterSymbols goes by it to give back the same
    // names plus "secl".
    forEachSymbolName(Desc(), [this](const wxString& name) { m_mgr->registerSymbol(name); });
    m_mgr->registerSymbol("secl");
    m_symbolsRegistered = true;
}

void MultiValueGraph::unregisterSymbols()
{
    if (!m_symbolsRegistered || !m_mgr)
        return;
    forEachSymbolName(Desc(), [this](const wxString& name) { m_mgr->unregisterSymbol(name); });
    m_mgr->unregisterSymbol("secl");
    m_symbolsRegistered = false;
    // Reached only when symbols were really given back; the early return above leaves the cache
    // alone.
    if (m_history)
        m_history->purgeCache();
}

void MultiValueGraph::RegisterSymbols()
{
    // While the flag is set require returns at once, so it is cleared before the manager is told
    // that the requirements changed.
    m_symbolsRegistered = false;
    if (!m_mgr)
        return;
    m_mgr->requireChanged();
    m_mgr->getRequiredSymbols();
}

void MultiValueGraph::RefreshRTSymbols()
{
    // This has to come first. RegisterSymbols clears the flag, and with the flag cleared
    // unregisterSymbols would return at once and leave the old registrations standing.
    unregisterSymbols();
    RegisterSymbols();
}

int MultiValueGraph::getHistoryLen()
{
    if (!m_history)
        return 0;
    // Once taken, the length is a snapshot, so records added to a growing log do not shift the
    // screen and cursor sums in the middle of the work. A negative m_historyLen means none was
    // taken, and the live count is used.
    return m_historyLen >= 0 ? m_historyLen : static_cast<int>(m_history->getHistoryCount(1));
}

bool MultiValueGraph::IsSlimData()
{
    return !m_history || loggraph::IsSlimData(getHistoryLen());
}

// ---------------------------------------------------------------------------------------------------
// Life cycle and layout
void MultiValueGraph::InitGauge()
{
    // The length is taken first because the status bar and the test for a short log below go by
    // it.
    if (m_history)
        m_historyLen = static_cast<int>(m_history->getHistoryCount(1));
    ReadMarkers();
    InitToolTipper();
    InitStatusBar();
    RefreshGUILayout();
    ConfigureLanes();
    RegisterSymbols();
    // A log too short to draw stops here with one repaint, without timer, keys or cursor.
    // BecomeLive can still be called later, when the log has grown.
    if (IsSlimData())
    {
        m_needRepaint = true;
        Refresh(false);
        return;
    }
    BecomeLive();
    Logger::log(LOG_MESSAGE, "initgauge end");
}

void MultiValueGraph::BecomeLive()
{
    // Keeps a second call from binding the key handlers twice.
    if (m_initialised)
        return;
    // The screen, the cursor and the zoom are set before the first timer tick can come.
    Init();
    m_timer.Start(100);
    m_initialised = true;
    Bind(wxEVT_KEY_DOWN, &MultiValueGraph::OnKeyDown, this);
    // The help key reaches the graph before the main window's menus take it for their Help Topics.
    Bind(wxEVT_CHAR_HOOK, &MultiValueGraph::OnCharHook, this);
    SetFocus();
}

void MultiValueGraph::Init()
{
    if (IsSlimData())
        return;
    // Kept aside because the zoom and move calls below change m_cursor.
    const int stored = m_cursor;
    const loggraph::Zoom z = m_zoom.magnify == -1 || m_zoom.resolution == -1 ? loggraph::Zoom{1, 1} : m_zoom;
    const int n = getHistoryLen();
    // No cursor lies below the first column's record: a stored 0 is a bag without the key.
    m_cursorChosen = stored > 0 && stored < n;
    // A usable stored cursor decides the screen: MagnifyGraphTo picks the range around it.
    if (stored >= 0 && stored < n)
        MagnifyGraphTo(z, true);
    else
    {
        // With a stored cursor of 5000 in a log of 3000 records, the cursor becomes -1 and the
        // screen goes to the start. MoveScreenTo then puts the cursor on the left record, and
        // m_cursorChosen stays false.
        m_cursor = -1;
        m_zoom = loggraph::LimitZoom(z, m_maxMagnify,
                                     loggraph::getMaxResolution(n, m_lanesArea.width, m_minDataSize));
        // The column width comes before MoveScreenTo, which works out from it how many records
        // fit.
        m_lanes.SetColumnWidth(m_zoom.magnify);
        m_zoomHistory.Add(m_zoom);
        MoveScreenTo(0);
    }
    m_needRepaint = true;
}

int MultiValueGraph::GetHeaderSize() const
{
    return m_timeRulerSize + m_captionSize + ToolbarHeight();
}

int MultiValueGraph::ToolbarHeight() const
{
    // A hidden toolbar takes no height. In a narrow window it wraps to two rows, and the lanes
    // start one kToolbarHeight lower.
    return m_toolbar->IsShown() ? kToolbarHeight * m_toolbar->RowsFor(GetClientSize().x) : 0;
}

int MultiValueGraph::GetFooterSize() const
{
    // The scroll bar counts only in position 1, at the bottom; in position 0 it sits in the
    // caption row.
    return m_statusBarSize + m_summaryBarSize + (m_scrollBarPos == 1 ? m_scrollBarSize : 0);
}

wxRect MultiValueGraph::GetSummaryBarRect() const
{
    const wxSize c = GetClientSize();
    // The summary bar tops the footer. In a window 600 high with a summary bar of 20, a bottom
    // scroll bar of 16 and a status bar of 20, they start at 544, 564 and 580.
    return wxRect(0, c.y - GetFooterSize(), c.x, m_summaryBarSize);
}

void MultiValueGraph::RefreshGUILayout()
{
    const wxSize c = GetClientSize();
    const int header = GetHeaderSize();
    // The height stops at 0 when the window is lower than its bars together.
    m_lanesArea = wxRect(0, header, c.x, std::max(0, c.y - header - GetFooterSize() - m_cellSeparator));
    // The toolbar lies below the caption across the whole width.
    if (m_toolbar->IsShown())
        m_toolbar->SetSize(0, m_captionSize, c.x, ToolbarHeight());
    if (m_scrollBarPos == 1)
        m_scrollBar->SetSize(0, c.y - m_statusBarSize - m_scrollBarSize, c.x, m_scrollBarSize);
    else
    {
        // The caption's right end holds the info label.
        const int label = m_graphText.Measure(loggraph::CurrentTimeText(9 * 60000 + 59999, 99999)).x + 10;
        // The label is measured with a long sample text, so the bar does not move as the text
        // changes. A window 900 wide with a label of 200 gives a bar of 300, a third of the width;
        // at 600 with a label of 250 only 150 are left for it.
        m_scrollBar->SetSize(c.x / 3, 0, std::max(1, std::min(c.x / 3, c.x - c.x / 3 - label)),
                             std::max(1, m_captionSize));
    }
}

void MultiValueGraph::UpdateSize()
{
    // Before BecomeLive there is no screen to keep; InitGauge does the first layout itself.
    if (IsSlimData() || !m_initialised)
        return;
    const wxSize c = GetClientSize();
    RefreshGUILayout();
    if (c != m_lastClientSize)
    {
        // The lanes start afresh at the new size, but the screen keeps its first record and the cursor
        // stays on it: the first size after a log opened threw the screen to the log's end and put the
        // cursor on that screen's first column, so the titles showed a value of a moment no one had
        // chosen while the replay stood at its start.
        const int left = GetLeftIdx();
        ConfigureLanes();
        const int r = std::max(1, m_zoom.resolution);
        const int cw = std::max(1, getStep());
        // The records from the first column to the last, a partly shown one included. A width of
        // 1000 with columns of 3 gives 334 columns, and 333 steps at resolution 2 reach 666
        // records.
        const int reach = ((m_lanesArea.width + cw - 1) / cw - 1) * r;
        // Without columns the screen starts at the first column's record, which is the resolution.
        int from = left >= 0 ? left : r;
        // When the new screen would end before the cursor, it shifts so that the cursor stands on
        // its last column: left 100, reach 666 and cursor 900 give 234.
        if (m_cursor > from + reach)
            from = m_cursor - reach;
        MoveScreenTo(from);
    }
    m_lastClientSize = c;
    SetScrollBar();
    m_needRepaint = true;
}

void MultiValueGraph::RedrawWidget()
{
    // Each step builds on the one before: the theme's numbers come from the resolved profile, the
    // layout from those numbers and the lanes from the layout.
    ResolveProfiles();
    SetThemeVars();
    RefreshGUILayout();
    ConfigureLanes();
    if (!IsSlimData() && m_initialised)
    {
        const int left = GetLeftIdx() >= 0 ? GetLeftIdx() : 0;
        // ShowRange scrolls only over cached columns. Emptying the cache makes it fetch and draw
        // the whole screen again, so nothing drawn with the old profile stays.
        m_lanes.ClearGraphDataArray();
        MoveScreenTo(left);
    }
    m_needRepaint = true;
}

void MultiValueGraph::OnSize(wxSizeEvent& event)
{
    UpdateSize();
    event.Skip();
}

// ---------------------------------------------------------------------------------------------------
// Screen, cursor and zoom

int MultiValueGraph::getScreenDataCount() const
{
    return loggraph::ScreenColumnCount(m_lanesArea.width, m_lanes.GetStep());
}

// Brings the records from `from` to `to` into the column cache, one for each column at the current
// resolution. It either scrolls the cache to the right or builds it again; it leaves the cursor
// alone, so callers finish with AfterCursorMove.
void MultiValueGraph::ShowRange(int from, int to)
{
    const int n = getHistoryLen();
    if (loggraph::IsSlimData(n))
        return;
    // Each request overwrites the one before, so the last range asked for is the one that waits.
    if (m_statJob)
    {
        // A statistics worker is reading this history: the records wait for its end.
        m_pendingRange = {from, to};
        return;
    }
    // The history may be another log's by now: the program's record is read again at the next paint.
    m_programValuesIndex = -1;
    int r = std::max(1, m_zoom.resolution);
    // The right end is clipped first and then bounds the left one, so `from` cannot pass `to`: 950
    // to 1200 in a log of 1000 records becomes 950 to 999.
    to = std::max(0, std::min(to, n - 1));
    from = std::max(0, std::min(from, to));
    std::vector<int> needed = loggraph::ColumnRecordIdxs(from, to, r);
    // A move to the right along the cached columns (a cursor step past the screen's edge): only the new
    // records are fetched and drawn, and the lane picture moves instead of being composed again.
    const auto& columns = m_lanes.Columns();
    const int cachedRight = GetRightIdx();
    // The new left column, needed[1], has to lie right of the old one but still among the cached
    // columns, and the new right end beyond them. Other moves take the full rebuild below.
    if (needed.size() >= 2 && !columns.empty() && columns.back()->GetValues() && needed[1] > GetLeftIdx() &&
        needed[1] <= cachedRight && needed.back() > cachedRight)
    {
        // The conditions above keep `next` off both ends of the list, so it and the element before
        // it can be read.
        const auto next = std::upper_bound(needed.begin(), needed.end(), cachedRight);
        // The new columns have to continue the cached grid. With a right column of 600 and
        // resolution 2 the list must hold 600 followed by 602; after a change of resolution this
        // fails and everything is fetched again.
        if (*next - cachedRight == r && *(next - 1) == cachedRight)
        {
            IntArray fresh;
            for (auto it = next; it != needed.end(); ++it)
                fresh.push_back(*it);
            DoubleHashArray fetched;
            m_history->getHistory(fresh, fetched, true);
            std::vector<std::unique_ptr<DoubleHash>> records;
            // The last cached record goes in front of the fresh ones as a copy, because its column
            // still owns the original.
            records.push_back(std::make_unique<DoubleHash>(*columns.back()->GetValues()));
            for (DoubleHash* d : fetched)
                records.emplace_back(d);
            // When the lanes refuse to scroll, the code below starts over with its own fetch; the
            // records moved into the call are not needed again.
            if (m_lanes.ScrollGraph(needed[1], std::move(records)))
            {
                m_lanesPictureStale = true;
                m_needRepaint = true;
                return;
            }
        }
    }
    IntArray indices;
    // The list can begin with an index below 0, which is no record of the log.
    for (int i : needed)
        if (i >= 0)
            indices.push_back(i);
    DoubleHashArray fetched;
    m_history->getHistory(indices, fetched, true);
    std::vector<std::unique_ptr<DoubleHash>> records;
    // The fetched records belong to the caller and get their owners here.
    for (DoubleHash* d : fetched)
        records.emplace_back(d);
    m_lanes.ClearGraphDataArray();
    m_lanes.DrawGraph(std::move(records));
    m_lanes.MakeGraphBitmap(true);
    m_lanesPictureStale = true;
    m_needRepaint = true;
}

void MultiValueGraph::NormalizeCursor()
{
    auto& columns = m_lanes.Columns();
    // Without columns there is nothing to align with, and the cursor keeps its value.
    if (columns.empty())
        return;
    if (m_cursor < GetLeftIdx() || m_cursor > GetRightIdx())
        m_cursor = std::max(GetLeftIdx(), std::min(m_cursor, GetRightIdx()));
    // The binary search needs the columns in ascending order of their records. The cursor then
    // goes to the nearer neighbour, and a tie goes to the right: between 100 and 110, 104 gives
    // 100 and 105 gives 110.
    const auto it = std::lower_bound(columns.begin(), columns.end(), m_cursor,
                                     [](const auto& c, int idx) { return c->recordIndex < idx; });
    if (it == columns.end())
        m_cursor = columns.back()->recordIndex;
    else if (it != columns.begin() && m_cursor - (*(it - 1))->recordIndex < (*it)->recordIndex - m_cursor)
        m_cursor = (*(it - 1))->recordIndex;
    else
        m_cursor = (*it)->recordIndex;
}

// The common end of every move and zoom. The cursor is aligned first, since the selection text
// below is worked out from it; the other gauges are not refreshed here but only marked as pending.
void MultiValueGraph::AfterCursorMove()
{
    NormalizeCursor();
    m_changeFlags |= CHANGED_CURSOR;
    m_pendingGaugeRefresh = true;
    RefreshSelectedTimeInfoBar();
    SetScrollBar();
    m_needRepaint = true;
}

// Moves the screen so that it starts near record `left`. False means that nothing moved, because
// the log is too short or MoveScreenLeft found no move to make.
bool MultiValueGraph::MoveScreenTo(int left)
{
    const int n = getHistoryLen();
    if (loggraph::IsSlimData(n))
        return false;
    const int r = std::max(1, m_zoom.resolution);
    const int span = getScreenDataMaxLen();
    const int curLeft = GetLeftIdx(), curRight = GetRightIdx();
    int wanted;
    // On an empty cache the wish is only held inside the log: with 1000 records, a span of 300 and
    // resolution 1, a `left` of 900 becomes 699.
    if (curLeft < 0)
        wanted = std::max(r, std::min(left, n - 1 - span));
    else
    {
        wanted = loggraph::MoveScreenLeft(n, r, curLeft, curRight, left);
        if (wanted < 0)
            return false;
    }
    wanted = std::max(std::min(wanted, n - 1), std::min(r, n - 1));
    // Exactly the columns that show (a partly shown one counts) from the wanted left, unless the log
    // ends first.
    const int cw = std::max(1, getStep());
    const int reach = ((m_lanesArea.width + cw - 1) / cw - 1) * r;
    int to = wanted + reach;
    // Past the end the screen is pushed back to stay full. With 1000 records, a wanted left of 800
    // and a reach of 333, the right end becomes 999 and the left 666.
    if (to > n - 1)
    {
        to = n - 1;
        wanted = std::max(std::min(r, n - 1), to - reach);
    }
    ShowRange(wanted, to);
    // A first cursor goes to the left record, but m_cursorChosen is not set, so the titles go on
    // following the program's record.
    if (m_cursor < 0)
        m_cursor = GetLeftIdx();
    // A cursor that the screen has left behind is pulled to the nearest visible column in here.
    AfterCursorMove();
    return true;
}

bool MultiValueGraph::MoveCursor(int steps, bool keepSelection)
{
    const int n = getHistoryLen();
    if (loggraph::IsSlimData(n) || m_lanes.Columns().empty())
        return false;
    // Dropping the anchor ends the selection. When it is kept, the selection stretches from the
    // anchor to the new cursor.
    if (!keepSelection)
        m_anchor = -1;
    const int r = std::max(1, m_zoom.resolution);
    const loggraph::CursorStepPlan plan =
        loggraph::MoveCursorPlan(n, r, getScreenDataMaxLen(), GetLeftIdx(), GetRightIdx(), m_cursor, steps);
    // A step inside the screen needs no records, so they are fetched only when the plan moves the
    // screen.
    if (plan.kind != loggraph::CursorStepPlan::Stay)
        ShowRange(plan.screen.from, plan.screen.to);
    m_cursor = plan.cursor;
    // From here on the cursor counts as the user's: it is stored with the settings and sent to the
    // other gauges.
    m_cursorChosen = true;
    AfterCursorMove();
    return true;
}

void MultiValueGraph::MoveCursorTo(int index)
{
    const int n = getHistoryLen();
    if (loggraph::IsSlimData(n) || m_lanes.Columns().empty())
        return;
    const int r = std::max(1, m_zoom.resolution);
    const loggraph::CursorToPlan plan =
        loggraph::MoveCursorToPlan(n, r, getScreenDataMaxLen(), GetLeftIdx(), GetRightIdx(), m_cursor, index);
    // Unlike MoveCursor this keeps the anchor, so a selection can grow with the jump. Records are
    // fetched only when the range differs from the one shown.
    if (plan.screen.from != GetLeftIdx() || plan.screen.to != GetRightIdx())
        ShowRange(plan.screen.from, plan.screen.to);
    m_cursor = plan.cursor;
    m_cursorChosen = true;
    AfterCursorMove();
}

bool MultiValueGraph::MagnifyGraphTo(int magnify, int resolution, bool remember)
{
    const int n = getHistoryLen();
    if (loggraph::IsSlimData(n))
        return false;
    const int maxRes = loggraph::getMaxResolution(n, m_lanesArea.width, m_minDataSize);
    // The wish is cut to the theme's largest magnification and to the resolution that this log and
    // width allow, so the zoom in use may differ from the one asked for.
    m_zoom = loggraph::LimitZoom({magnify, resolution}, m_maxMagnify, maxRes);
    // Comes before getScreenDataCount, which counts columns of the new width.
    m_lanes.SetColumnWidth(m_zoom.magnify);
    // Without a cursor the zoom centres its sums on the first column's record, whose index equals
    // the resolution.
    const int cursor = m_cursor < 0 ? m_zoom.resolution : m_cursor;
    const auto range =
        loggraph::ZoomRange(n, m_zoom.resolution, getScreenDataCount(), cursor, m_anchor, cursor);
    ShowRange(range.from, range.to);
    if (m_cursor < 0)
        m_cursor = GetLeftIdx();
    // A caller passes false to go to a zoom without adding it to the history, as stepping back
    // through that history needs.
    if (remember)
        m_zoomHistory.Add(m_zoom);
    SetZoomBox();
    AfterCursorMove();
    return true;
}

bool MultiValueGraph::MagnifyGraph(double factor)
{
    return MagnifyGraphTo(loggraph::MagnifyByFactor(m_zoom, factor), true);
}

bool MultiValueGraph::MagnifyGraph(long delta)
{
    return MagnifyGraphTo(loggraph::MagnifyByDelta(m_zoom, delta), true);
}

// The two records give only the zoom. Which records show is decided in MagnifyGraphTo from the
// cursor and the anchor.
bool MultiValueGraph::MagnifyGraphBetween(int a, int b)
{
    if (IsSlimData())
        return false;
    const int span = std::abs(b - a) + 1;
    const int columns = std::max(1, getScreenDataCount() - 1);
    loggraph::Zoom z;
    // A short span gets wide columns: 50 records on a width of 1000 give magnification 20. A long
    // one skips records, rounded up so that all of it fits: 5000 records on 999 columns give
    // resolution 6.
    if (span <= columns)
        z = {std::max(1, m_lanesArea.width / span), 1};
    else
        z = {1, (span + columns - 1) / columns};
    return MagnifyGraphTo(z, true);
}

loggraph::Zoom MultiValueGraph::GetMaxZoom()
{
    return loggraph::MaxZoom(getHistoryLen(), loggraph::ScreenColumnCount(m_lanesArea.width, m_minDataSize));
}

std::pair<int, int> MultiValueGraph::GetSelection() const
{
    // An anchor on the cursor counts as no selection. Otherwise the smaller record comes first,
    // whichever way the user moved: anchor 80 and cursor 20 give 20 and 80.
    if (m_anchor == -1 || m_anchor == m_cursor)
        return {-1, -1};
    return {std::min(m_anchor, m_cursor), std::max(m_anchor, m_cursor)};
}

int MultiValueGraph::RecordX(int index) const
{
    // The result is the column's right edge in window coordinates, and -1 when the record has no
    // column on the screen. The cast only serves to call Columns(); the columns are just read.
    for (const auto& c : const_cast<loggraph::LaneComposer&>(m_lanes).Columns())
        if (c->recordIndex == index)
            return m_lanesArea.x + c->x + c->width;
    return -1;
}

int MultiValueGraph::RecordAtX(int x) const
{
    const auto& columns = const_cast<loggraph::LaneComposer&>(m_lanes).Columns();
    if (columns.empty())
        return -1;
    const int local = x - m_lanesArea.x;
    for (const auto& c : columns)
        if (local >= c->x && local < c->x + c->width)
            return c->recordIndex;
    // A point outside the columns gives the first or the last record, so dragging past an edge
    // still hits one.
    return local < columns.front()->x ? columns.front()->recordIndex : columns.back()->recordIndex;
}

// From the column cache when the record is on screen, else from the history; none when the record has
// no time (or cannot be fetched).
std::optional<int> MultiValueGraph::RecordTimeMs(int index) const
{
    auto fromValues = [](const DoubleHash& values) -> std::optional<int> {
        const auto t = values.find("time");
        if (t == values.end())
            return std::nullopt;
        // The log's time is in seconds and is rounded, not cut: 12.3456 gives 12346.
        return static_cast<int>(std::lround(t->second * 1000.0));
    };
    for (const auto& c : const_cast<loggraph::LaneComposer&>(m_lanes).Columns())
        if (c->recordIndex == index && c->GetValues())
            return fromValues(*c->GetValues());
    if (!m_history || index < 0)
        return std::nullopt;
    const std::unique_ptr<DoubleHash> record = mvgpart::fetchRecord(*m_history, index);
    if (!record)
        return std::nullopt;
    return fromValues(*record);
}

void MultiValueGraph::InitStatusBar()
{
    // The bubbles get their place first, then their texts.
    SetStatusBarLayout();
    m_statusBar.m_owner = this;
    m_statusBar.AddBubble("magnify", wxALIGN_RIGHT, BubbleStateDescHash());
    BubbleStateDescHash states;
    states["disabled"] =
        BubbleStateDesc(wxColour(255, 255, 255), wxColour(128, 128, 128), wxColour(128, 128, 128), 1.0, 2.0);
    states["enabled"] = DefaultBubbleState;
    m_statusBar.AddBubble("time_selected", wxALIGN_LEFT, states);
    // These texts stay as they are, because RefreshSelectedTimeInfoBar returns at once while the
    // log is too short.
    if (IsSlimData())
    {
        m_statusBar.SetBubbleStateAndText("time_selected", "disabled", "ERROR");
        m_statusBar.SetBubbleText("magnify", "ERROR");
    }
}

void MultiValueGraph::SetStatusBarLayout()
{
    const wxSize c = GetClientSize();
    const wxRect rect(0, c.y - m_statusBarSize, c.x, m_statusBarSize);
    // The bubbles are drawn again only when the bar has really moved or changed its size.
    if (rect == m_statusBar.GetRect())
        return;
    m_statusBar.m_rect = rect;
    m_statusBar.m_margin = 2;
    m_statusBar.ReDrawBubbles();
}

void MultiValueGraph::RefreshSelectedTimeInfoBar()
{
    if (IsSlimData())
        return;
    m_statusBar.SetBubbleText("magnify", loggraph::MagnifyBubbleText(m_zoom));
    const auto sel = GetSelection();
    if (sel.first < 0 || sel.first == sel.second)
    {
        // The cursor alone is no selection, so the bubble turns grey instead of showing a time of
        // 0.
        m_statusBar.SetBubbleStateAndText("time_selected", "disabled", "No selection");
        return;
    }
    const std::optional<int> t1 = RecordTimeMs(sel.first);
    const std::optional<int> t2 = RecordTimeMs(sel.second);
    // A selection end without a time keeps what the bubble said.
    if (!t1 || !t2)
        return;
    m_statusBar.SetBubbleStateAndText("time_selected", "enabled", loggraph::SelectedTimeText(*t1, *t2));
}

const wxString& MultiValueGraph::GetBubble(const wxString& name) const
{
    return m_statusBar.GetBubbleText(name);
}

void MultiValueGraph::SetZoomBox()
{
    // The choice of resolutions depends on the log's length and the width of the lanes, so the
    // list is built anew with each zoom. It goes to the box before the text that is to be selected
    // in it.
    const int maxRes = loggraph::getMaxResolution(getHistoryLen(), m_lanesArea.width, m_minDataSize);
    wxArrayString entries;
    for (const wxString& e : loggraph::ZoomBoxEntries(m_maxMagnify, maxRes))
        entries.Add(e);
    m_toolbar->SendCommand("zoomboxinit", wxVariant(entries));
    m_toolbar->SendCommand("setzoom", loggraph::ZoomText(m_zoom));
}

void MultiValueGraph::SetScrollBar()
{
    const int n = getHistoryLen();
    if (loggraph::IsSlimData(n) || GetLeftIdx() < 0)
        return;
    // The bar counts in records: the thumb stands at the left record and is as long as the screen.
    // Both minimums keep the page at 1 or more and the range no shorter than the page.
    const int page = std::max(1, GetRightIdx() - GetLeftIdx());
    m_scrollBar->SetScrollbar(GetLeftIdx(), page, std::max(n, page), page);
}

void MultiValueGraph::OnScrollBar(wxScrollEvent& event)
{
    // While the statistics worker reads the history, ShowRange would only note the range and the
    // cursor would be moved without its records.
    if (m_statJob)
        return;
    // The position is a record index, since SetScrollBar gives the bar its range in records.
    if (MoveScreenTo(event.GetPosition()))
        m_needRepaint = true;
}

// ---------------------------------------------------------------------------------------------------
// Following the program's record

wxString MultiValueGraph::GetSlimText()
{
    // The first number may be the snapshot and the second is the live count. As the log grows the
    // text changes, and that is how refreshFromMainLogHistory notices that a short graph has to be
    // painted again.
    return loggraph::SlimDataText(m_history ? getHistoryLen() : 0,
                                  m_history ? static_cast<int>(m_history->getHistoryCount(1)) : 0);
}

void MultiValueGraph::refreshFromMainLogHistory(DoubleHash* values)
{
    // A graph too short to draw has no timer of its own; the program's records tell it when its log has
    // grown enough for Update to draw, whatever its refresh toggle.
    if (m_constructed && !m_initialised && GetSlimText() != m_slimTextShown)
        Refresh(false);
    if (!m_constructed || !values)
        return;
    // Until the user chooses a record in the graph, its titles show the one the program shows (the
    // replay's, the newest live one), as the other gauges do, whether or not the cursor follows.
    const auto shown = values->find("rtidx");
    // The values come from the main manager, so their index is checked against this graph's own
    // history before it is used.
    if (shown != values->end() && m_history && shown->second >= 0 &&
        shown->second < static_cast<double>(m_history->getHistoryCount(1)))
    {
        const int index = static_cast<int>(std::trunc(shown->second));
        if (index != m_programIndex)
        {
            m_programIndex = index;
            // A change the refresh timer must not drop as a repeat of the last paint: the last record of
            // a paused replay stayed unpainted, the titles one record behind the gauges.
            if (!m_cursorChosen)
            {
                m_changeFlags |= CHANGED_SHOWN_RECORD;
                m_needRepaint = true;
            }
        }
    }
    // The part above runs whatever the switch says; moving the cursor along with the program needs
    // it on.
    if (!m_toolbar->RefreshGauges())
        return;
    // RefreshHistory sets this flag when the graph itself sends its record out. The next record
    // that comes in is then taken as the echo and skipped once, so the graph does not follow its
    // own cursor.
    if (m_followSkip)
    {
        m_followSkip = false;
        return;
    }
    const auto idx = values->find("rtidx");
    if (idx == values->end() || !m_history)
        return;
    const double index = std::trunc(idx->second);
    if (index < 0 || index >= static_cast<double>(m_history->getHistoryCount(1)))
        return;
    // Posted and not called, so the cursor moves later from the event loop and not inside the
    // manager's refresh.
    GeneralEvent event(kCursorPositionEventId);
    event.SetInt(static_cast<int>(index));
    wxPostEvent(this, event);
}

void MultiValueGraph::RefreshHistory()
{
    // A cursor the user did not place is no record to send the other gauges to.
    if (!m_history || m_cursor < 0 || !m_cursorChosen)
        return;
    // Set before the call, because the echo may arrive while refresh is still running.
    m_followSkip = true;
    m_history->refresh(static_cast<unsigned>(m_cursor), m_toolbar->RefreshGauges());
}

void MultiValueGraph::DisableLogPlay()
{
    // The cast gives null when no such object is registered or it has another type, and then
    // nothing happens.
    if (auto* player = dynamic_cast<FilePlayCommander*>(QuorContextHelper::getObject("FilePlayCommander")))
        player->Stop();
}

// ---------------------------------------------------------------------------------------------------
// Registration

void MultiValueGraph::RegisterHotKeys()
{
    // A command may stand here more than once, as zooming in does for '+' and the numeric pad's
    // plus. One key may serve several commands when the modifiers differ: 'S' zooms to the
    // selection, with Ctrl it saves it.
    static const std::vector<HotKeyBinding> keys = {
        {"MG_SELECT_GLOBAL_MODIFIER", "Select while moving", WXK_SHIFT, wxMOD_SHIFT},
        {"MG_MOVE_CURSOR_SIMPLE_LEFT", "Cursor left", WXK_LEFT, wxMOD_NONE},
        {"MG_MOVE_CURSOR_SIMPLE_RIGHT", "Cursor right", WXK_RIGHT, wxMOD_NONE},
        {"MG_MOVE_CURSOR_FAST_LEFT", "Cursor fast left", WXK_LEFT, wxMOD_CONTROL},
        {"MG_MOVE_CURSOR_FAST_RIGHT", "Cursor fast right", WXK_RIGHT, wxMOD_CONTROL},
        {"MG_MOVE_CURSOR_START", "Cursor to screen start", WXK_HOME, wxMOD_NONE},
        {"MG_MOVE_CURSOR_END", "Cursor to screen end", WXK_END, wxMOD_NONE},
        {"MG_MOVE_CURSOR_PAGE_LEFT", "Page left", WXK_PAGEUP, wxMOD_NONE},
        {"MG_MOVE_CURSOR_PAGE_RIGHT", "Page right", WXK_PAGEDOWN, wxMOD_NONE},
        {"MG_MOVE_CURSOR_GRAPH_START", "Cursor to log start", WXK_HOME, wxMOD_CONTROL},
        {"MG_MOVE_CURSOR_GRAPH_END", "Cursor to log end", WXK_END, wxMOD_CONTROL},
        {"MG_MAGNIFY_PLUS", "Zoom in", '+', wxMOD_NONE},
        {"MG_MAGNIFY_PLUS", "Zoom in", WXK_NUMPAD_ADD, wxMOD_NONE},
        {"MG_MAGNIFY_MINUS", "Zoom out", '-', wxMOD_NONE},
        {"MG_MAGNIFY_MINUS", "Zoom out", WXK_NUMPAD_SUBTRACT, wxMOD_NONE},
        {"MG_MAGNIFY_PLUS_FAST", "Zoom in fast", '+', wxMOD_CONTROL},
        {"MG_MAGNIFY_MINUS_FAST", "Zoom out fast", '-', wxMOD_CONTROL},
        {"MG_SHOW_MAGNIFY_BOX", "Show zoom", 'B', wxMOD_NONE},
        {"MG_MAGNIFY_ALL", "Whole log", 'A', wxMOD_NONE},
        {"MG_MAGNIFY_PREVIOUS", "Previous zoom", WXK_BACK, wxMOD_NONE},
        {"MG_MAGNIFY_SELECTION", "Zoom to selection", 'S', wxMOD_NONE},
        {"MG_JUMP_TO_ZOOM_BOX", "Zoom box", 'Z', wxMOD_NONE},
        {"MG_SYMBOL_MAGNIFY_PLUS", "Lane magnify up", WXK_UP, wxMOD_NONE},
        {"MG_SYMBOL_MAGNIFY_MINUS", "Lane magnify down", WXK_DOWN, wxMOD_NONE},
        {"MG_SYMBOL_MAGNIFY_RESET", "Lane magnify reset", 'R', wxMOD_NONE},
        {"MG_SYMBOL_MAGNIFY_RESET_ALL", "All lanes magnify reset", 'R', wxMOD_CONTROL},
        {"MG_SYMBOL_OFFSET_PLUS", "Lane up", WXK_UP, wxMOD_ALT},
        {"MG_SYMBOL_OFFSET_MINUS", "Lane down", WXK_DOWN, wxMOD_ALT},
        {"MG_SYMBOL_OFFSET_RESET", "Lane offset reset", 'O', wxMOD_NONE},
        {"MG_SYMBOL_OFFSET_RESET_ALL", "All lane offsets reset", 'O', wxMOD_CONTROL},
        {"MG_HELP", "Help", WXK_F1, wxMOD_NONE},
        {"MG_PLAY_PAUSE_LOG", "Play or pause", WXK_SPACE, wxMOD_NONE},
        {"MG_SHOW_HIDE_TOOLBAR", "Show or hide the toolbar", 'T', wxMOD_NONE},
        {"MG_TAB_SELECT_SYMBOLS", "Next symbol", WXK_TAB, wxMOD_NONE},
        {"MG_TAB_SELECT_SYMBOLS_PREV", "Previous symbol", WXK_TAB, wxMOD_CONTROL},
        {"MG_JUMP_PREV_MARKER", "Previous marker", ',', wxMOD_NONE},
        {"MG_JUMP_NEXT_MARKER", "Next marker", '.', wxMOD_NONE},
        {"MG_OPEN_DESC_EDITOR_ALL", "Profile editor", 'E', wxMOD_NONE},
        {"MG_OPEN_DESC_EDITOR_SELECTED_NODE", "Lane editor", 'E', wxMOD_CONTROL},
        {"MG_OPEN_DESC_EDITOR_SELECTED_SYMBOL", "Symbol editor", 'E', wxMOD_ALT},
        {"MG_MARKER_SETTINGS_DIALOG", "Marker settings", 'K', wxMOD_NONE},
        {"MG_OPEN_SEARCH_DLG", "Search", 'F', wxMOD_CONTROL},
        {"MG_CLEAR_SEARCH_RESULT", "Clear search results", 'C', wxMOD_NONE},
        {"MG_LOCK_UNLOCK", "Lock or unlock the cursor keys", 'L', wxMOD_NONE},
        {"MG_SAVE_SELECTED_AREA", "Save the selected area", 'S', wxMOD_CONTROL},
    };
    // The profile name has to equal the one the constructor gives its wxHotKeyManager, or the
    // graph would not find these keys.
    wxHotKeyManager::RegisterDefaultProfile("MultiValueGraph", keys, "Log graph");
}

void MultiValueGraph::Register(MultiGraphDescManager* profiles)
{
    RegisterHotKeys();
    // The creator keeps the `profiles` pointer itself, so that manager has to live as long as
    // graphs can be created.
    QuorWidgetBaseFactory::SetCreator(
        GaugeType::MultiGraph,
        RealtimeGaugeCreator{
            [profiles](wxWindow* parent, int id, GaugeProperties& record, const WidgetServices& s) {
                // A graph draws from the profiles of its own descriptor store (the main window's, or a
                // separated log frame's); without one from the program's.
                MultiGraphDescManager* own = s.descs ? s.descs->m_multiGraphDescs : nullptr;
                return new MultiValueGraph(parent, id, s.groups, s.descs, record, s.multigraphHistory,
                                           own ? own : profiles);
            },
            {},
            [](QuorWidgetBase* widget, const WidgetServices& s) {
                // The graph's symbols are decoded by its own history's manager.
                RTDataMgrBase* mgr = s.multigraphHistory ? s.multigraphHistory->GetRTDataMgr() : nullptr;
                // A graph without a history, or with one that has no manager, is served by the
                // main manager.
                if (!mgr)
                    mgr = s.rtData;
                mgr->RegisterViewer(widget);
                // The manager is set before requireChanged, since require registers nothing while
                // m_mgr is null.
                widget->m_mgr = mgr;
                mgr->requireChanged();
                // The record the rest of the program shows comes from the main manager.
                auto* graph = static_cast<MultiValueGraph*>(widget);
                if (s.rtData && graph->m_timeObserver)
                {
                    s.rtData->RegisterViewer(graph->m_timeObserver.get());
                    // The observer follows the same order. The graph's destructor also goes by
                    // this pointer to take the observer off the main manager.
                    graph->m_timeObserver->m_mgr = s.rtData;
                    s.rtData->requireChanged();
                }
            }});
}
