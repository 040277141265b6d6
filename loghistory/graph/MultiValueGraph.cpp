#include "loghistory/graph/MultiValueGraph.h"
#include "loghistory/graph/MVG_ToolbarPanel.h"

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

// One record of the history, owned by the caller; null unless the history gives exactly that record.
std::unique_ptr<DoubleHash> fetchRecord(LogHistoryBase& history, int index)
{
    IntArray wanted;
    wanted.push_back(index);
    DoubleHashArray fetched;
    history.getHistory(wanted, fetched, true);
    std::vector<std::unique_ptr<DoubleHash>> owned;
    for (DoubleHash* d : fetched)
        owned.emplace_back(d);
    if (owned.size() != 1)
        return nullptr;
    return std::move(owned.front());
}

bool mvgReadDouble(const wxVariantHash& bag, const wxString& key, double& out)
{
    const auto it = bag.find(key);
    if (it == bag.end() || it->second.IsNull())
        return false;
    if (it->second.GetType() == "string")
        return it->second.GetString().ToCDouble(&out);
    if (!it->second.Convert(&out))
        return false;
    return std::isfinite(out);
}

// A field of the gauge descriptor that draws an entry: the descriptor the entry names, else the one of its
// symbol; null without a descriptor store or a descriptor.
wxVariant mvgDescField(GaugeDescManager* descs, const wxVariantHash& entry, const wxString& field)
{
    if (!descs)
        return wxVariant();
    const auto id = entry.find("gaugedesc_id");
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

wxColour mvgReadColour(const wxVariantHash& bag, const wxString& key)
{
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

// An integer theme value kept inside a range; a value outside it is outside data and is said once.
int mvgThemeInt(const MultiGraphTheme& theme, const char* name, int fallback, int lo, int hi)
{
    const long v = theme.GetInt(name, fallback);
    if (v < lo || v > hi)
    {
        const int clamped = static_cast<int>(std::max<long>(lo, std::min<long>(v, hi)));
        Logger::logf(LOG_MESSAGE, "MultiValueGraph: theme value %s=%ld out of range, using %d", name, v,
                     clamped);
        return clamped;
    }
    return static_cast<int>(v);
}

// The lane layer over the background as an opaque picture: one integer blend per pixel here is far
// cheaper than handing a bitmap with alpha to the window system on every paint.
wxBitmap mvgOpaqueLanes(const wxImage& layer, const wxColour& bg)
{
    const int w = layer.GetWidth(), h = layer.GetHeight();
    wxImage out(w, h, false);
    unsigned char* d = out.GetData();
    const unsigned char* src = layer.GetData();
    const unsigned char* alpha = layer.HasAlpha() ? layer.GetAlpha() : nullptr;
    const unsigned back[3] = {bg.Red(), bg.Green(), bg.Blue()};
    const size_t count = static_cast<size_t>(w) * h;
    for (size_t i = 0; i < count; ++i)
    {
        const unsigned a = alpha ? alpha[i] : 255u;
        for (int c = 0; c < 3; ++c)
            d[i * 3 + c] =
                static_cast<unsigned char>((src[i * 3 + c] * a + back[c] * (255u - a) + 127u) / 255u);
    }
    return wxBitmap(out, 24);
}

unsigned mvgProfileId(const wxString& text)
{
    unsigned long id = 0;
    return text.ToULong(&id) && id > 0 ? static_cast<unsigned>(id) : 1u;
}

// Calls `use` with the name of every symbol the description's nodes show.
template <class Use> void forEachSymbolName(const MultiGraphDesc& desc, Use use)
{
    for (const MultiGraphDescNode& node : desc.m_nodes)
        for (const wxVariantHash& entry : node.m_symbols)
        {
            const auto name = entry.find("name");
            if (name != entry.end())
                use(name->second.MakeString());
        }
}
} // namespace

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

namespace {
MVG_EditorsIF* g_mvgEditors = nullptr;
} // namespace

void MultiValueGraph::SetEditors(MVG_EditorsIF* editors)
{
    g_mvgEditors = editors;
}

MultiValueGraph::MultiValueGraph(wxWindow* parent, int id, GaugeGroupManagerIF* groups,
                                 GaugeDescManager* descs, GaugeProperties& record, LogHistoryBase* history,
                                 MultiGraphDescManager* profiles)
    : QuorWidgetBase(parent, id, groups, descs, record), m_history(history), m_profiles(profiles),
      m_timer(this, 2)
{
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    // The record's descriptor names the graph's profile; its lanes have no single symbol whose gauge
    // descriptor could be missing.
    m_noDesc = true;
    m_descId = mvgProfileId(record.m_descName);
    m_themeId = mvgProfileId(record.m_themeName);
    ResolveProfiles();
    m_clock = [] { return static_cast<int64_t>(wxGetLocalTimeMillis().GetValue()); };
    m_pacer = std::make_unique<loggraph::RepaintPacer>([this] { return m_clock(); });
    m_hotKeys = std::make_unique<wxHotKeyManager>(wxString("MultiValueGraph"));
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
    Bind(wxEVT_TIMER, &MultiValueGraph::OnTimer, this, 2);
    Bind(wxEVT_RIGHT_DOWN, &MultiValueGraph::OnMouseRightDown, this);
    Bind(wxEVT_MENU, &MultiValueGraph::OnPopupMenu, this);
    Bind(wxEVT_GENERAL, &MultiValueGraph::OnStatEvent, this);
    m_scrollBar->Bind(wxEVT_SCROLL_CHANGED, &MultiValueGraph::OnScrollBar, this);
    m_scrollBar->Bind(wxEVT_SCROLL_THUMBTRACK, &MultiValueGraph::OnScrollBar, this);

    SetVariables();
    DrawHelpPanel();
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
    SaveSettings();
    // The worker ends before the graph it reports to goes.
    m_statJob.reset();
}

void MultiValueGraph::ResolveProfiles()
{
    m_drawnDescId = m_profiles ? m_profiles->ResolveDesc(m_descId).m_id : 0;
    m_drawnThemeId = m_profiles ? m_profiles->ResolveTheme(m_themeId).GetId() : 0;
}

const MultiGraphDesc& MultiValueGraph::Desc() const
{
    static const MultiGraphDesc builtIn;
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
    auto readInt = [&settings](const char* key) {
        const auto it = settings.find(key);
        long v = 0;
        if (it != settings.end() && !it->second.IsNull() && it->second.Convert(&v))
            return static_cast<int>(v);
        return 0;
    };
    if (failed)
    {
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
    bool showToolbar = true, refreshGauges = false;
    settings["showtoolbar"].Convert(&showToolbar);
    settings["refreshgauges"].Convert(&refreshGauges);
    m_toolbar->Show(showToolbar);
    m_toolbar->SendCommand("refreshgauges", refreshGauges);
    m_scrollBarPos = readInt("scrollbarpos") == 1 ? 1 : 0;
    InitMarkerDesc(settings, failed != 0);
    SetThemeVars();
    m_zoom.magnify = std::min(m_zoom.magnify, m_maxMagnify);
    if (m_zoom.magnify <= 0)
        m_zoom.magnify = 1;
}

void MultiValueGraph::SaveSettings()
{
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
    m_cellSeparator = mvgThemeInt(t, "cellseparator", 1, 0, 50);
    m_cursorSmallStep = mvgThemeInt(t, "cursorsmallstep", 1, 1, 10000);
    m_cursorAccel = mvgThemeInt(t, "cursoraccel", 10, 1, 1000);
    m_captionSize = mvgThemeInt(t, "captionsize", 20, 0, 400);
    m_timeRulerSize = mvgThemeInt(t, "timerulerbarsize", 20, 0, 400);
    m_scrollBarSize = mvgThemeInt(t, "scrollbarsize", 16, 0, 400);
    m_statusBarSize = mvgThemeInt(t, "statusbarsize", 20, 0, 400);
    m_summaryBarSize = mvgThemeInt(t, "summarybarsize", 20, 0, 400);
    m_cursorWidth = std::max(1.0, std::min(t.GetDouble("cursorwidth", 1.0), 50.0));
    m_maxMagnify = mvgThemeInt(t, "maxmagnify", 10, 1, 1000);
    m_minDataSize = mvgThemeInt(t, "mindatasize", 1, 1, 1000);
    m_magnifySteps = mvgThemeInt(t, "magnifysteps", 1, 1, 1000);
}

void MultiValueGraph::ConfigureLanes()
{
    const MultiGraphDesc& desc = Desc();
    std::vector<loggraph::Lane> lanes;
    m_titles.clear();
    m_entryTexts.clear();
    for (const MultiGraphDescNode& node : desc.m_nodes)
    {
        loggraph::Lane lane;
        mvgReadDouble(node.m_props, "flagdisplayratio", lane.flagDisplayRatio);
        for (const wxVariantHash& stored : node.m_symbols)
        {
            const wxVariantHash entry = mvgWithDescFields(GetDescManager(), stored);
            loggraph::LaneSymbol s;
            for (const char* key : {"numformat", "unit"})
            {
                const auto name = entry.find("name");
                const auto value = entry.find(key);
                if (name != entry.end() && value != entry.end())
                    m_entryTexts[name->second.MakeString()][key] = value->second;
            }
            const auto name = entry.find("name");
            if (name == entry.end())
                continue;
            s.name = name->second.MakeString();
            const auto type = entry.find("type");
            s.flag = type != entry.end() && type->second.MakeString() == "flag";
            mvgReadDouble(entry, "min", s.min);
            mvgReadDouble(entry, "max", s.max);
            mvgReadDouble(entry, "scale", s.scale);
            double limit = 0;
            if (mvgReadDouble(entry, "limit_min", limit))
                s.limitMin = limit;
            if (mvgReadDouble(entry, "limit_max", limit))
                s.limitMax = limit;
            s.colour = mvgReadColour(entry, "color");
            if (!s.colour.IsOk())
                s.colour = wxColour(0, 0, 0, 255);
            s.overColour = mvgReadColour(entry, "overlimitcolor");
            if (!s.overColour.IsOk())
                s.overColour = wxColour(255 - s.colour.Red(), 255 - s.colour.Green(), 255 - s.colour.Blue(),
                                        s.colour.Alpha());
            m_titles.push_back(s.name);
            lane.symbols.push_back(s);
        }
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
    if (m_history)
        m_history->purgeCache();
}

void MultiValueGraph::RegisterSymbols()
{
    m_symbolsRegistered = false;
    if (!m_mgr)
        return;
    m_mgr->requireChanged();
    m_mgr->getRequiredSymbols();
}

void MultiValueGraph::RefreshRTSymbols()
{
    unregisterSymbols();
    RegisterSymbols();
}

int MultiValueGraph::getHistoryLen()
{
    if (!m_history)
        return 0;
    return m_historyLen >= 0 ? m_historyLen : static_cast<int>(m_history->getHistoryCount(1));
}

bool MultiValueGraph::IsSlimData()
{
    return !m_history || loggraph::IsSlimData(getHistoryLen());
}

// ---------------------------------------------------------------------------------------------------
// Life cycle and layout

// ---------------------------------------------------------------------------------------------------
// Markers

void MultiValueGraph::InitMarkerDesc(const wxVariantHash& stored, bool loadFailed)
{
    struct Names
    {
        int kind;
        const char* title;
        const char* prefix;
        const char* key;
    };
    for (const Names& n :
         {Names{kUserMarker, "User marker", "summarybar_usermarker_", "showusermarker"},
          Names{kStaticMarker, "Static marker", "summarybar_staticmarker_", "showstaticmarker"}})
    {
        MarkerKind& m = m_markers[n.kind];
        m.title = n.title;
        m.color = wxString(n.prefix) + "color";
        m.width = wxString(n.prefix) + "width";
        m.graphColor = wxString(n.prefix) + "graphcolor";
        m.graphWidth = wxString(n.prefix) + "graphwidth";
        bool show = loadFailed;
        const auto it = stored.find(n.key);
        if (!loadFailed && it != stored.end() && !it->second.IsNull())
            it->second.Convert(&show);
        m.show = show;
    }
}

void MultiValueGraph::ReadMarkers()
{
    for (auto& kind : m_markers)
    {
        kind.second.indices.clear();
        if (!m_history)
            continue;
        IntArray list;
        m_history->getMarkers(list, static_cast<unsigned char>(kind.first));
        for (size_t i = 0; i < list.GetCount(); ++i)
            kind.second.indices.push_back(list[i]);
    }
}

void MultiValueGraph::ShowMarkers(int kind, bool show)
{
    const auto it = m_markers.find(kind);
    if (it == m_markers.end())
        return;
    it->second.show = show;
    m_needRepaint = true;
}

void MultiValueGraph::OpenMarkerSettingsDialog()
{
    wxDialog dialog(this, wxID_ANY, "Show or hide markers:", wxDefaultPosition, wxDefaultSize,
                    wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER, "dialogBox");
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    std::map<int, wxCheckBox*> boxes;
    for (const auto& kind : m_markers)
    {
        auto* box = new wxCheckBox(&dialog, wxID_ANY, kind.second.title);
        box->SetValue(kind.second.show);
        sizer->Add(box, 0, wxALL, 5);
        boxes[kind.first] = box;
    }
    sizer->Add(dialog.CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxALL, 5);
    dialog.SetSizerAndFit(sizer);
    const int answer = m_markerDialogAnswer ? m_markerDialogAnswer(dialog) : dialog.ShowModal();
    if (answer != wxID_OK)
        return;
    for (const auto& box : boxes)
        m_markers[box.first].show = box.second->GetValue();
    m_needRepaint = true;
}

void MultiValueGraph::JumpCursorToMarker(bool next)
{
    if (IsSlimData())
        return;
    std::vector<int> all;
    for (const auto& kind : m_markers)
        if (kind.second.show)
            all.insert(all.end(), kind.second.indices.begin(), kind.second.indices.end());
    const int target = loggraph::MarkerJumpTarget(all, m_cursor, next);
    if (target < 0)
        return;
    m_anchor = -1;
    MoveCursorTo(target);
    m_needRepaint = true;
}

// The tooltip takes the theme's colours: the graph's background inside, its text colour for text and
// border. A theme without them keeps the tooltip's own, so that the text never vanishes.
void MultiValueGraph::InitToolTipper()
{
    const MultiGraphTheme& theme = Theme();
    wxVariantIntHash table;
    // The pointer hangs from the box's lower side down to the summary bar.
    table[TTP_ARROW_SIDE] = 2L;
    table[TTP_ARROW_SIZE] = 6.0;
    table[TTP_CORNER_STYLE] = 0L;
    table[TTP_ARROW_POSITION] = 0.5;
    table[TTP_BORDER_WIDTH] = 1.5;
    table[TTP_FONT_SIZE] = 11.0;
    table[TTP_CORNER_RADIUS] = 3.5;
    const wxColour fill = theme.GetColor("bgcolor", wxNullColour);
    const wxColour text = theme.GetColor("textcolor", wxNullColour);
    table[TTP_FILL_COLOR] = TTPColour(fill.IsOk() ? fill : wxColour(255, 255, 225));
    table[TTP_BORDER_COLOR] = TTPColour(text.IsOk() ? text : wxColour(60, 60, 60));
    table[TTP_TEXT_COLOR] = TTPColour(text.IsOk() ? text : wxColour(0, 0, 0));
    m_toolTip.SetProperties(table);
}

// The key list of the graph's hot-key profile, as it was when the graph was made: a label with a
// translucent white rounded box, titles on the left, their keys 5 pixels after the widest title.
void MultiValueGraph::DrawHelpPanel()
{
    HotKeyDescArray list;
    m_hotKeys->GetHotKeyList(list, nullptr);
    std::vector<std::pair<wxString, wxString>> bindings;
    for (size_t i = 0; i < list.GetCount(); ++i)
        bindings.emplace_back(list[i].m_title, list[i].m_keystring);
    m_helpText = loggraph::BuildHelpPanelText(std::move(bindings));

    if (!m_helpPanel)
        m_helpPanel = new bcLabel(&m_canvasHost, wxID_ANY, wxString(), wxPoint(0, 0), wxDefaultSize,
                                  BCL_AUTOSIZE | BCL_CURVED, false);
    m_helpPanel->SetProperty(BCS_BACKGROUND_COLOR, wxColour(255, 255, 255, 240), false);
    m_helpPanel->SetProperty(BCS_BORDER_COLOR, *wxBLACK, false);
    m_helpPanel->SetProperty(BCS_BORDER_WIDTH, 2.0, false);
    m_helpPanel->SetProperty(BCS_CORNER_RADIUS, 3.0, false);
    m_helpPanel->SetProperty(BCS_PADDING, 3.0, false);
    FitHelpPanel();
}

wxRect MultiValueGraph::GetHelpPanelRoom() const
{
    const wxSize c = GetClientSize();
    const int top = m_captionSize + (m_toolbar ? ToolbarHeight() : 0);
    const int bottom = m_scrollBarPos == 1 ? c.y - m_statusBarSize - m_scrollBarSize : c.y;
    return wxRect(2, top + 2, std::max(0, c.x - 4), std::max(0, bottom - top - 4));
}

wxSize MultiValueGraph::LayOutHelpPanel(double textHeight, int columns, int first, int count)
{
    constexpr int kColumnGap = 12;
    for (int level = 0; level < 2 * kHelpColumnsMax; ++level)
        m_helpPanel->ChangeLabel(wxString(), static_cast<unsigned char>(level));
    const int total = static_cast<int>(wxSplit(m_helpText.titles, '\n', '\0').size());
    loggraph::HelpPanelText shown = loggraph::HelpLines(m_helpText, first, count);
    if (count < total)
    {
        // The list goes on above or below: the last line says which lines these are and how to see more.
        shown.titles << "\n"
                     << wxString::Format("Lines %d-%d of %d: the wheel scrolls", first + 1,
                                         std::min(total, first + count), total);
        shown.keys << "\n";
    }
    TextDesc text;
    text.m_height = textHeight;
    text.m_colour = *wxBLACK;
    text.m_fontFile = "arial.ttf";
    double x = 0;
    int level = 0;
    for (const loggraph::HelpPanelText& column : loggraph::SplitHelpColumns(shown, columns))
    {
        TextDesc titles = text;
        titles.m_text = column.titles;
        titles.m_level = static_cast<std::uint8_t>(level++);
        titles.m_position.x = x;
        TextDesc keys = text;
        keys.m_text = column.keys;
        keys.m_level = static_cast<std::uint8_t>(level++);
        keys.m_position.x = x + m_helpPanel->GetTextBox(titles).width + 5;
        m_helpPanel->ChangeLabel(titles);
        m_helpPanel->ChangeLabel(keys);
        x = keys.m_position.x + m_helpPanel->GetTextBox(keys).width + kColumnGap;
    }
    // As the label sizes itself: the texts, the padding and the frame on both sides.
    const wxRect box = m_helpPanel->GetTextBox(-1);
    return wxSize(box.width + 10, box.height + 10);
}

// The largest text (13 down to 9 pixels) in the fewest columns that fits the room below the toolbar,
// where the graph paints alone: no line is cut and no child window draws over the list. Where even the
// smallest does not fit, the list keeps an 11-pixel text in as many columns as the width takes and shows
// the lines that fit, which the wheel scrolls.
void MultiValueGraph::FitHelpPanel()
{
    const wxRect room = GetHelpPanelRoom();
    m_helpPanelRoom = room.GetSize();
    const int total = static_cast<int>(wxSplit(m_helpText.titles, '\n', '\0').size());
    bool fitted = false;
    for (double height = 13; height >= 9 && !fitted; --height)
        for (int columns = 1; columns <= kHelpColumnsMax && !fitted; ++columns)
        {
            const wxSize size = LayOutHelpPanel(height, columns, 0, total);
            fitted = size.x <= room.width && size.y <= room.height;
            m_helpTextHeight = height;
            m_helpColumns = columns;
        }
    m_helpVisibleLines = total;
    if (!fitted)
    {
        constexpr double kScrolledHeight = 11;
        int columns = kHelpColumnsMax;
        while (columns > 1 && LayOutHelpPanel(kScrolledHeight, columns, 0, total).x > room.width)
            --columns;
        // One column's line pitch, from the whole list laid out in it; one line is kept for the hint.
        const int perColumn = (total + columns - 1) / std::max(1, columns);
        const wxSize whole = LayOutHelpPanel(kScrolledHeight, columns, 0, total);
        const double pitch = static_cast<double>(whole.y - 10) / std::max(1, perColumn);
        const int rows = std::max(1, static_cast<int>((room.height - 10) / std::max(1.0, pitch)) - 1);
        m_helpVisibleLines = std::min(total, rows * columns);
        m_helpTextHeight = kScrolledHeight;
        m_helpColumns = columns;
    }
    m_helpFirstLine = std::clamp(m_helpFirstLine, 0, std::max(0, total - m_helpVisibleLines));
    LayOutHelpPanel(m_helpTextHeight, m_helpColumns, m_helpFirstLine, m_helpVisibleLines);
    m_helpPanel->DrawWidget();
    m_helpPanel->Show(m_helpShown);
}

bool MultiValueGraph::ScrollHelpPanel(int lines)
{
    const int total = static_cast<int>(wxSplit(m_helpText.titles, '\n', '\0').size());
    const int first = std::clamp(m_helpFirstLine + lines, 0, std::max(0, total - m_helpVisibleLines));
    if (first == m_helpFirstLine)
        return false;
    m_helpFirstLine = first;
    LayOutHelpPanel(m_helpTextHeight, m_helpColumns, m_helpFirstLine, m_helpVisibleLines);
    m_helpPanel->DrawWidget();
    m_changeFlags |= CHANGED_HELP_PANEL;
    m_needRepaint = true;
    return true;
}

wxRect MultiValueGraph::GetHelpPanelRect() const
{
    if (!m_helpPanel)
        return wxRect();
    const wxSize size = m_helpPanel->GetSize().Ceil();
    const wxSize c = GetClientSize();
    // In the middle of the graph, moved only as far as it takes to stay in the room below the toolbar.
    const wxRect room = GetHelpPanelRoom();
    const int x = std::max(room.x, std::min((c.x - size.x) / 2, room.GetRight() + 1 - size.x));
    const int y = std::max(room.y, std::min((c.y - size.y) / 2, room.GetBottom() + 1 - size.y));
    return wxRect(x, y, size.x, size.y);
}

void MultiValueGraph::PaintHelpPanel(wxDC& dc)
{
    if (!m_helpPanel)
        return;
    if (m_helpShown && GetHelpPanelRoom().GetSize() != m_helpPanelRoom)
        FitHelpPanel();
    m_helpPanel->Show(m_helpShown);
    m_helpPanel->SetPosition(GetHelpPanelRect().GetPosition());
    m_canvasHost.PaintWidgets(dc, wxRect(GetClientSize()));
}

void MultiValueGraph::DrawMarkerToolTip(int index)
{
    if (index < 0)
    {
        m_toolTipLayer = wxBitmap();
        return;
    }
    if (!m_history || index >= getHistoryLen())
        return;
    const std::unique_ptr<DoubleHash> record = fetchRecord(*m_history, index);
    if (!record)
        return;
    const auto time = record->find("time");
    if (time == record->end())
        return;
    const int ms = static_cast<int>(std::lround(time->second * 1000.0));
    m_toolTip.SetProperty(TTP_TEXT,
                          wxString::Format("Idx: %i\nTime: ", index) + loggraph::FormatTimeSpan(ms, true));
    const double x = m_toolTip.GetProperty(TTP_GRAPH_ANCHOR_X, -2000.0).GetDouble();
    m_toolTip.SetProperty(TTP_ARROW_POSITION,
                          loggraph::TooltipPointerFraction(x, m_toolTip.CalcSize().x, GetClientSize().x));
    std::unique_ptr<wxBitmap> box(m_toolTip.DrawBox(wxVariant(), 0));
    m_toolTipLayer = box ? *box : wxBitmap();
}

// Each shown marker on screen is a line at its record's column right edge, across the lanes.
void MultiValueGraph::PaintMarkers(wxDC& dc, int first, int last)
{
    const MultiGraphTheme& theme = Theme();
    dc.SetPen(*wxTRANSPARENT_PEN);
    for (const auto& kind : m_markers)
    {
        if (!kind.second.show)
            continue;
        const int w = static_cast<int>(std::ceil(theme.GetDouble(kind.second.graphWidth, 1.0)));
        const wxColour fallback = kind.first == kUserMarker ? wxColour(0, 200, 255) : wxColour(255, 0, 255);
        const wxColour colour = theme.GetColor(kind.second.graphColor, fallback);
        if (w < 1 || !colour.IsOk())
            continue; // a theme width below one pixel hides this kind's lines
        dc.SetBrush(wxBrush(colour));
        for (const int i : kind.second.indices)
        {
            if (i < first || i > last)
                continue;
            const int x = RecordX(i);
            if (x < 0)
                continue;
            dc.DrawRectangle(x - w, m_lanesArea.y, w, m_lanesArea.height + m_cellSeparator);
        }
    }
}

// Online, when the session's older records are gone (memory dropped them and no log file has them),
// the graph's first column says so rather than the graph beginning there unexplained.
void MultiValueGraph::PaintOlderNote(wxDC& dc)
{
    // The screen at the start: its first column is the first record's (or the first of its own records
    // at a resolution above one).
    if (!m_history || GetLeftIdx() > std::max(1, m_zoom.resolution))
        return;
    const wxString note = m_history->olderRecordsNote();
    if (note.empty())
        return;
    const wxColour colour(255, 160, 0);
    dc.SetPen(wxPen(colour, 2, wxPENSTYLE_SHORT_DASH));
    dc.DrawLine(m_lanesArea.x + 4, m_lanesArea.y, m_lanesArea.x + 4, m_lanesArea.GetBottom());
    dc.SetTextForeground(colour);
    dc.SetTextBackground(*wxBLACK);
    dc.SetBackgroundMode(wxBRUSHSTYLE_SOLID);
    int y = m_lanesArea.y + m_lanesArea.height / 3;
    for (const wxString& line : wxSplit(note, '\n'))
    {
        dc.DrawText(line, m_lanesArea.x + 8, y);
        y += dc.GetCharHeight() + 1;
    }
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
}

void MultiValueGraph::InitGauge()
{
    if (m_history)
        m_historyLen = static_cast<int>(m_history->getHistoryCount(1));
    ReadMarkers();
    InitToolTipper();
    InitStatusBar();
    RefreshGUILayout();
    ConfigureLanes();
    RegisterSymbols();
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
    if (m_initialised)
        return;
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
    const int stored = m_cursor;
    const loggraph::Zoom z = m_zoom.magnify == -1 || m_zoom.resolution == -1 ? loggraph::Zoom{1, 1} : m_zoom;
    const int n = getHistoryLen();
    // No cursor lies below the first column's record: a stored 0 is a bag without the key.
    m_cursorChosen = stored > 0 && stored < n;
    if (stored >= 0 && stored < n)
        MagnifyGraphTo(z, true);
    else
    {
        m_cursor = -1;
        m_zoom = loggraph::LimitZoom(z, m_maxMagnify,
                                     loggraph::getMaxResolution(n, m_lanesArea.width, m_minDataSize));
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
    return m_toolbar->IsShown() ? kToolbarHeight * m_toolbar->RowsFor(GetClientSize().x) : 0;
}

int MultiValueGraph::GetFooterSize() const
{
    return m_statusBarSize + m_summaryBarSize + (m_scrollBarPos == 1 ? m_scrollBarSize : 0);
}

wxRect MultiValueGraph::GetSummaryBarRect() const
{
    const wxSize c = GetClientSize();
    return wxRect(0, c.y - GetFooterSize(), c.x, m_summaryBarSize);
}

void MultiValueGraph::RefreshGUILayout()
{
    const wxSize c = GetClientSize();
    const int header = GetHeaderSize();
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
        m_scrollBar->SetSize(c.x / 3, 0, std::max(1, std::min(c.x / 3, c.x - c.x / 3 - label)),
                             std::max(1, m_captionSize));
    }
}

void MultiValueGraph::UpdateSize()
{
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
        const int reach = ((m_lanesArea.width + cw - 1) / cw - 1) * r;
        int from = left >= 0 ? left : r;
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
    ResolveProfiles();
    SetThemeVars();
    RefreshGUILayout();
    ConfigureLanes();
    if (!IsSlimData() && m_initialised)
    {
        const int left = GetLeftIdx() >= 0 ? GetLeftIdx() : 0;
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

void MultiValueGraph::ShowRange(int from, int to)
{
    const int n = getHistoryLen();
    if (loggraph::IsSlimData(n))
        return;
    if (m_statJob)
    {
        // A statistics worker is reading this history: the records wait for its end.
        m_pendingRange = {from, to};
        return;
    }
    // The history may be another log's by now: the program's record is read again at the next paint.
    m_programValuesIndex = -1;
    int r = std::max(1, m_zoom.resolution);
    to = std::max(0, std::min(to, n - 1));
    from = std::max(0, std::min(from, to));
    std::vector<int> needed = loggraph::ColumnRecordIdxs(from, to, r);
    // A move to the right along the cached columns (a cursor step past the screen's edge): only the new
    // records are fetched and drawn, and the lane picture moves instead of being composed again.
    const auto& columns = m_lanes.Columns();
    const int cachedRight = GetRightIdx();
    if (needed.size() >= 2 && !columns.empty() && columns.back()->GetValues() && needed[1] > GetLeftIdx() &&
        needed[1] <= cachedRight && needed.back() > cachedRight)
    {
        const auto next = std::upper_bound(needed.begin(), needed.end(), cachedRight);
        if (*next - cachedRight == r && *(next - 1) == cachedRight)
        {
            IntArray fresh;
            for (auto it = next; it != needed.end(); ++it)
                fresh.push_back(*it);
            DoubleHashArray fetched;
            m_history->getHistory(fresh, fetched, true);
            std::vector<std::unique_ptr<DoubleHash>> records;
            records.push_back(std::make_unique<DoubleHash>(*columns.back()->GetValues()));
            for (DoubleHash* d : fetched)
                records.emplace_back(d);
            if (m_lanes.ScrollGraph(needed[1], std::move(records)))
            {
                m_lanesPictureStale = true;
                m_needRepaint = true;
                return;
            }
        }
    }
    IntArray indices;
    for (int i : needed)
        if (i >= 0)
            indices.push_back(i);
    DoubleHashArray fetched;
    m_history->getHistory(indices, fetched, true);
    std::vector<std::unique_ptr<DoubleHash>> records;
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
    if (columns.empty())
        return;
    if (m_cursor < GetLeftIdx() || m_cursor > GetRightIdx())
        m_cursor = std::max(GetLeftIdx(), std::min(m_cursor, GetRightIdx()));
    const auto it = std::lower_bound(columns.begin(), columns.end(), m_cursor,
                                     [](const auto& c, int idx) { return c->recordIndex < idx; });
    if (it == columns.end())
        m_cursor = columns.back()->recordIndex;
    else if (it != columns.begin() && m_cursor - (*(it - 1))->recordIndex < (*it)->recordIndex - m_cursor)
        m_cursor = (*(it - 1))->recordIndex;
    else
        m_cursor = (*it)->recordIndex;
}

void MultiValueGraph::AfterCursorMove()
{
    NormalizeCursor();
    m_changeFlags |= CHANGED_CURSOR;
    m_pendingGaugeRefresh = true;
    RefreshSelectedTimeInfoBar();
    SetScrollBar();
    m_needRepaint = true;
}

bool MultiValueGraph::MoveScreenTo(int left)
{
    const int n = getHistoryLen();
    if (loggraph::IsSlimData(n))
        return false;
    const int r = std::max(1, m_zoom.resolution);
    const int span = getScreenDataMaxLen();
    const int curLeft = GetLeftIdx(), curRight = GetRightIdx();
    int wanted;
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
    if (to > n - 1)
    {
        to = n - 1;
        wanted = std::max(std::min(r, n - 1), to - reach);
    }
    ShowRange(wanted, to);
    if (m_cursor < 0)
        m_cursor = GetLeftIdx();
    AfterCursorMove();
    return true;
}

bool MultiValueGraph::MoveCursor(int steps, bool keepSelection)
{
    const int n = getHistoryLen();
    if (loggraph::IsSlimData(n) || m_lanes.Columns().empty())
        return false;
    if (!keepSelection)
        m_anchor = -1;
    const int r = std::max(1, m_zoom.resolution);
    const loggraph::CursorStepPlan plan =
        loggraph::MoveCursorPlan(n, r, getScreenDataMaxLen(), GetLeftIdx(), GetRightIdx(), m_cursor, steps);
    if (plan.kind != loggraph::CursorStepPlan::Stay)
        ShowRange(plan.screen.from, plan.screen.to);
    m_cursor = plan.cursor;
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
    m_zoom = loggraph::LimitZoom({magnify, resolution}, m_maxMagnify, maxRes);
    m_lanes.SetColumnWidth(m_zoom.magnify);
    const int cursor = m_cursor < 0 ? m_zoom.resolution : m_cursor;
    const auto range =
        loggraph::ZoomRange(n, m_zoom.resolution, getScreenDataCount(), cursor, m_anchor, cursor);
    ShowRange(range.from, range.to);
    if (m_cursor < 0)
        m_cursor = GetLeftIdx();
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

bool MultiValueGraph::MagnifyGraphBetween(int a, int b)
{
    if (IsSlimData())
        return false;
    const int span = std::abs(b - a) + 1;
    const int columns = std::max(1, getScreenDataCount() - 1);
    loggraph::Zoom z;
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
    if (m_anchor == -1 || m_anchor == m_cursor)
        return {-1, -1};
    return {std::min(m_anchor, m_cursor), std::max(m_anchor, m_cursor)};
}

int MultiValueGraph::RecordX(int index) const
{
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
        return static_cast<int>(std::lround(t->second * 1000.0));
    };
    for (const auto& c : const_cast<loggraph::LaneComposer&>(m_lanes).Columns())
        if (c->recordIndex == index && c->GetValues())
            return fromValues(*c->GetValues());
    if (!m_history || index < 0)
        return std::nullopt;
    const std::unique_ptr<DoubleHash> record = fetchRecord(*m_history, index);
    if (!record)
        return std::nullopt;
    return fromValues(*record);
}

void MultiValueGraph::InitStatusBar()
{
    SetStatusBarLayout();
    m_statusBar.m_owner = this;
    m_statusBar.AddBubble("magnify", wxALIGN_RIGHT, BubbleStateDescHash());
    BubbleStateDescHash states;
    states["disabled"] =
        BubbleStateDesc(wxColour(255, 255, 255), wxColour(128, 128, 128), wxColour(128, 128, 128), 1.0, 2.0);
    states["enabled"] = DefaultBubbleState;
    m_statusBar.AddBubble("time_selected", wxALIGN_LEFT, states);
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
    const int page = std::max(1, GetRightIdx() - GetLeftIdx());
    m_scrollBar->SetScrollbar(GetLeftIdx(), page, std::max(n, page), page);
}

void MultiValueGraph::OnScrollBar(wxScrollEvent& event)
{
    if (m_statJob)
        return;
    if (MoveScreenTo(event.GetPosition()))
        m_needRepaint = true;
}

// ---------------------------------------------------------------------------------------------------
// Keys and commands

int MultiValueGraph::getCursorDelta(int dir)
{
    const int s = m_cursorSmallStep;
    if (m_keyAccelerated)
        return m_cursorAccel * s * dir;
    if (!m_keyWatchRunning)
    {
        m_keyWatchStart = m_clock();
        m_keyWatchRunning = true;
        return s * dir;
    }
    if (static_cast<double>(m_clock() - m_keyWatchStart) > SCROLL_KEY_SPEED_UP_HOLDING_TIME_IN_MS)
    {
        m_keyAccelerated = true;
        return m_cursorAccel * s * dir;
    }
    return s * dir;
}

const std::unordered_map<wxString, MultiValueGraph::KeyAction, wxStringHash, wxStringEqual>&
MultiValueGraph::KeyActions()
{
    // One line a hot-key symbol: what its key does, and whether the graph is painted again after it.
    using K = const KeyState&;
    using G = MultiValueGraph&;
    static const std::unordered_map<wxString, KeyAction, wxStringHash, wxStringEqual> actions = {
        {"MG_MOVE_CURSOR_SIMPLE_LEFT",
         [](G g, K k) { return g.MoveCursor(g.getCursorDelta(-1), k.selecting), true; }},
        {"MG_MOVE_CURSOR_SIMPLE_RIGHT",
         [](G g, K k) { return g.MoveCursor(g.getCursorDelta(+1), k.selecting), true; }},
        {"MG_MOVE_CURSOR_FAST_LEFT",
         [](G g, K k) { return g.MoveCursor(-g.m_cursorSmallStep * g.m_cursorAccel, k.selecting), true; }},
        {"MG_MOVE_CURSOR_FAST_RIGHT",
         [](G g, K k) { return g.MoveCursor(g.m_cursorSmallStep * g.m_cursorAccel, k.selecting), true; }},
        {"MG_MOVE_CURSOR_END",
         [](G g, K k) { return g.MoveCursor((k.R - k.r - k.C) / k.r, k.selecting), true; }},
        {"MG_MOVE_CURSOR_START", [](G g, K k) { return g.MoveCursor((k.L - k.C) / k.r, k.selecting), true; }},
        {"MG_MOVE_CURSOR_PAGE_LEFT", [](G g, K k) { return g.MoveCursorTo(k.C - (k.R - k.L)), true; }},
        {"MG_MOVE_CURSOR_PAGE_RIGHT", [](G g, K k) { return g.MoveCursorTo(k.C + (k.R - k.L)), true; }},
        {"MG_MOVE_CURSOR_GRAPH_START", [](G g, K k) { return g.MoveCursorTo(k.r), true; }},
        {"MG_MOVE_CURSOR_GRAPH_END", [](G g, K k) { return g.MoveCursorTo(k.n - 1), true; }},
        {"MG_MAGNIFY_PLUS", [](G g, K) { return g.MagnifyGraph(static_cast<long>(g.m_magnifySteps)); }},
        {"MG_MAGNIFY_MINUS", [](G g, K) { return g.MagnifyGraph(-static_cast<long>(g.m_magnifySteps)); }},
        {"MG_MAGNIFY_ALL", [](G g, K) { return g.MagnifyGraphTo(g.GetMaxZoom(), true), true; }},
        {"MG_MAGNIFY_PREVIOUS",
         [](G g, K) {
             loggraph::Zoom previous;
             if (!g.m_zoomHistory.Previous(previous))
                 return false;
             g.MagnifyGraphTo(previous, false);
             return true;
         }},
        {"MG_MAGNIFY_SELECTION",
         [](G g, K) {
             if (g.m_anchor == -1)
                 return false;
             g.MagnifyGraphBetween(g.m_anchor, g.m_cursor);
             return true;
         }},
        {"MG_JUMP_TO_ZOOM_BOX",
         [](G g, K) { return g.m_toolbar->SendCommand("setfocus_to_zoombox", true), true; }},
        {"MG_MAGNIFY_PLUS_FAST", [](G g, K) { return g.MagnifyGraph(MAGNIFY_PLUS_FAST), true; }},
        {"MG_MAGNIFY_MINUS_FAST", [](G g, K) { return g.MagnifyGraph(MAGNIFY_MINUS_FAST), true; }},
        {"MG_SHOW_HIDE_TOOLBAR", [](G g, K) { return g.KlappeToolbar(), true; }},
        {"MG_TAB_SELECT_SYMBOLS", [](G g, K) { return g.SelectSymbolStep(+1), true; }},
        {"MG_TAB_SELECT_SYMBOLS_PREV", [](G g, K) { return g.SelectSymbolStep(-1), true; }},
        {"MG_SYMBOL_OFFSET_PLUS", [](G g, K k) { return g.ShiftSelectedLane(-10, k); }},
        {"MG_SYMBOL_OFFSET_MINUS", [](G g, K k) { return g.ShiftSelectedLane(+10, k); }},
        {"MG_SYMBOL_OFFSET_RESET", [](G g, K k) { return g.ResetLaneOffsets(false, k), true; }},
        {"MG_SYMBOL_OFFSET_RESET_ALL", [](G g, K k) { return g.ResetLaneOffsets(true, k), true; }},
        {"MG_JUMP_NEXT_MARKER", [](G g, K) { return g.JumpCursorToMarker(true), true; }},
        {"MG_JUMP_PREV_MARKER", [](G g, K) { return g.JumpCursorToMarker(false), true; }},
        {"MG_MARKER_SETTINGS_DIALOG", [](G g, K) { return g.OpenMarkerSettingsDialog(), true; }},
        {"MG_SAVE_SELECTED_AREA", [](G g, K) { return g.SaveSelectedArea(), true; }},
        {"MG_OPEN_SEARCH_DLG", [](G g, K) { return g.SearchDlg(wxString()), true; }},
        {"MG_CLEAR_SEARCH_RESULT", [](G g, K) { return g.m_searchResults.Clear(), true; }},
        {"MG_OPEN_DESC_EDITOR_ALL", [](G g, K) { return g.OpenDescEditor(0), true; }},
        {"MG_OPEN_DESC_EDITOR_SELECTED_NODE", [](G g, K) { return g.OpenDescEditor(1), true; }},
        {"MG_OPEN_DESC_EDITOR_SELECTED_SYMBOL", [](G g, K) { return g.OpenDescEditor(2), true; }},
        {"MG_LOCK_UNLOCK", [](G g, K) { return g.m_cursorKeysEnabled = !g.m_cursorKeysEnabled, true; }},
        {"MG_HELP", [](G g, K) { return g.ToggleHelpPanel(), true; }},
        // Taken by the dashboard's own keys (the zoom box, the replay): the graph only keeps them.
        {"MG_SHOW_MAGNIFY_BOX", [](G, K) { return true; }},
        {"MG_PLAY_PAUSE_LOG", [](G, K) { return true; }},
    };
    return actions;
}

bool MultiValueGraph::RunHotKeySymbol(const wxString& symbol, bool selecting)
{
    const auto& actions = KeyActions();
    const auto action = actions.find(symbol);
    if (action == actions.end())
        return false;
    const bool cursorKey = symbol.StartsWith("MG_MOVE_CURSOR");
    if (selecting && m_anchor == -1 && cursorKey)
        m_anchor = m_cursor;
    if (cursorKey && !m_cursorKeysEnabled)
        return true;
    const KeyState state{
        selecting, std::max(1, m_zoom.resolution), getHistoryLen(), GetLeftIdx(), GetRightIdx(), m_cursor};
    if (action->second(*this, state))
        m_needRepaint = true;
    return true;
}

bool MultiValueGraph::ShiftSelectedLane(int by, const KeyState& state)
{
    if (m_selectedSymbol.empty() || IsSlimData())
        return false;
    int& offset = m_offsets[m_selectedSymbol];
    offset += by;
    m_lanes.SetOffset(m_selectedSymbol, offset);
    ShowRange(state.L, state.R);
    return true;
}

void MultiValueGraph::ResetLaneOffsets(bool all, const KeyState& state)
{
    for (auto& o : m_offsets)
        if (all || o.first == m_selectedSymbol)
        {
            o.second = 0;
            m_lanes.SetOffset(o.first, 0);
        }
    ShowRange(state.L, state.R);
}

void MultiValueGraph::ToggleHelpPanel()
{
    // The graph's panel lists the keys as they are bound now; the book's page tells the rest.
    m_helpShown = !m_helpShown;
    // Shown or taken away at the next tick, however lately the graph was painted.
    m_changeFlags |= CHANGED_HELP_PANEL;
    if (m_helpShown)
    {
        FitHelpPanel();
        HelpUtil::showHelp(HelpPage);
    }
}

void MultiValueGraph::SelectSymbolStep(int dir)
{
    if (m_titles.empty())
        return;
    const auto it = std::find(m_titles.begin(), m_titles.end(), m_selectedSymbol);
    int i = it == m_titles.end() ? (dir > 0 ? -1 : 0) : static_cast<int>(it - m_titles.begin());
    const int count = static_cast<int>(m_titles.size());
    i = ((i + dir) % count + count) % count;
    m_selectedSymbol = m_titles[i];
}

void MultiValueGraph::OnKeyDown(wxKeyEvent& event)
{
    // While statistics run the graph takes no input, as behind a modal progress window.
    if (m_statJob)
        return;
    if (IsEditMode())
    {
        event.Skip();
        return;
    }
    // The select modifier is bound as a modifier text alone ("Shift+"): held, it selects while the key
    // without it moves.
    const wxString sel = m_hotKeys->GetHotKeyStringBySymbol("MG_SELECT_GLOBAL_MODIFIER");
    const bool selecting =
        !sel.empty() && wxKeyBind::KeyModifierToString(wxKeyBind::GetKeyModifier(event)).Contains(sel);
    const wxString symbol = m_hotKeys->GetEvent(event, sel);
    if (!RunHotKeySymbol(symbol, selecting))
        event.Skip();
}

void MultiValueGraph::OnCharHook(wxKeyEvent& event)
{
    // In edit mode the keys are the dashboard's, and so is its help page.
    if (!m_statJob && !IsEditMode())
    {
        const wxString sel = m_hotKeys->GetHotKeyStringBySymbol("MG_SELECT_GLOBAL_MODIFIER");
        if (m_hotKeys->GetEvent(event, sel) == "MG_HELP")
        {
            RunHotKeySymbol("MG_HELP", false);
            return;
        }
    }
    event.Skip();
}

void MultiValueGraph::OnKeyUp(wxKeyEvent& event)
{
    const wxString sel = m_hotKeys->GetHotKeyStringBySymbol("MG_SELECT_GLOBAL_MODIFIER");
    const wxString symbol = m_hotKeys->GetEvent(event, sel);
    if (symbol == "MG_MOVE_CURSOR_SIMPLE_LEFT" || symbol == "MG_MOVE_CURSOR_SIMPLE_RIGHT")
    {
        m_keyWatchRunning = false;
        m_keyAccelerated = false;
    }
    if (m_pendingGaugeRefresh)
    {
        if (m_constructed && m_toolbar->RefreshGauges() && m_history && m_cursor >= 0)
            RefreshHistory();
        m_pendingGaugeRefresh = false;
    }
}

bool MultiValueGraph::SendToolBarCommand(const wxString& name, const wxVariant& value)
{
    if (m_statJob)
        return false;
    if (name == "setzoom")
    {
        loggraph::Zoom z;
        if (!loggraph::ParseZoomText(value.MakeString(), z))
            return false;
        MagnifyGraphTo(z, true);
    }
    else if (name == "openmarkersdlg")
        OpenMarkerSettingsDialog();
    else if (name == "deltazoom")
    {
        long d = 0;
        if (!value.Convert(&d))
            return false;
        MagnifyGraph(d);
    }
    else if (name == "fittosel")
    {
        if (m_anchor == -1)
            return false;
        MagnifyGraphBetween(m_anchor, m_cursor);
    }
    else if (name == "refreshlockedlen")
    {
        if (m_history)
            m_historyLen = static_cast<int>(m_history->getHistoryCount(1));
        // A graph laid out before its log had records (online, the ECU's first records still to come)
        // stayed without its zoom, timer and keys: it becomes live once there are enough of them.
        if (!IsSlimData())
            BecomeLive();
        RedrawWidget();
        startOverallStatisticsCalculationProcess();
        return true;
    }
    else if (name == "save_selected_area")
        SaveSelectedArea();
    else if (name == "startsearch")
        SearchDlg(wxString());
    else if (name == "opendesceditor")
        OpenDescEditor(0);
    else if (name == "openthemeeditor")
        OpenThemeEditor();
    else if (name == "openprofileeditor")
        OpenProfilesEditor();
    else
        return false;
    m_needRepaint = true;
    return true;
}

void MultiValueGraph::KlappeToolbar()
{
    m_toolbar->Show(!m_toolbar->IsShown());
    RefreshGUILayout();
    ConfigureLanes();
    if (!IsSlimData() && GetLeftIdx() >= 0)
        ShowRange(GetLeftIdx(), GetRightIdx());
    else if (!IsSlimData() && m_initialised)
        MoveScreenTo(0);
    m_needRepaint = true;
}

// ---------------------------------------------------------------------------------------------------
// Mouse

void MultiValueGraph::OnLeftDown(wxMouseEvent& event)
{
    if (m_statJob)
        return;
    if (IsEditMode() || IsSlimData() || !m_initialised)
    {
        event.Skip();
        return;
    }
    SetFocus();
    const wxPoint p = event.GetPosition();
    m_mouseDown = p;
    if (GetSummaryBarRect().Contains(p))
    {
        const int n = getHistoryLen();
        const int width = std::max(1, GetSummaryBarRect().width);
        const int index = static_cast<int>(static_cast<double>(p.x) / width * n);
        m_anchor = -1;
        MoveCursorTo(std::max(0, std::min(index, n - 1)));
        m_pendingGaugeRefresh = true;
        return;
    }
    if (!m_lanesArea.Contains(p))
        return;
    if (event.ControlDown())
    {
        m_cursorState = loggraph::MGCS_IN_PAN;
        m_panLeft = GetLeftIdx();
        CaptureMouse();
        return;
    }
    const int index = RecordAtX(p.x);
    if (index < 0)
        return;
    if (event.ShiftDown())
    {
        if (m_anchor == -1)
            m_anchor = m_cursor;
    }
    else
        m_anchor = -1;
    m_cursor = index;
    m_cursorChosen = true;
    m_cursorState = event.ShiftDown() ? 0 : loggraph::MGCS_IN_SELECT;
    m_changeFlags |= CHANGED_SELECTION;
    AfterCursorMove();
    if (m_cursorState)
        CaptureMouse();
}

void MultiValueGraph::OnMouseMove(wxMouseEvent& event)
{
    const wxPoint p = event.GetPosition();
    if ((m_cursorState & loggraph::MGCS_IN_SELECT) && event.LeftIsDown())
    {
        const int index = RecordAtX(p.x);
        if (index >= 0 && index != m_cursor)
        {
            if (m_anchor == -1)
                m_anchor = m_cursor;
            m_cursor = index;
            m_cursorChosen = true;
            m_changeFlags |= CHANGED_SELECTION;
            AfterCursorMove();
        }
        return;
    }
    if ((m_cursorState & loggraph::MGCS_IN_PAN) && event.LeftIsDown())
    {
        const int columns = (p.x - m_mouseDown.x) / std::max(1, getStep());
        if (columns != 0)
            MoveScreenTo(m_panLeft - columns * std::max(1, m_zoom.resolution));
        return;
    }
    // Resting on a marker tick of the summary bar shows its tooltip; moving off removes it.
    int over = -1;
    for (const auto& [index, rect] : m_summaryHits)
        if (rect.Contains(p))
        {
            over = index;
            break;
        }
    if (over != m_hoverMarker)
    {
        m_hoverMarker = over;
        if (over >= 0)
        {
            m_cursorState |= loggraph::MGCS_OVER_MARKER;
            const int n = getHistoryLen();
            const wxRect bar = GetSummaryBarRect();
            m_toolTip.SetProperty(TTP_GRAPH_ANCHOR_X,
                                  n > 0 ? bar.x + static_cast<double>(over) / n * bar.width : -2000.0);
        }
        else
        {
            m_cursorState &= ~loggraph::MGCS_OVER_MARKER;
            m_toolTip.SetProperty(TTP_GRAPH_ANCHOR_X, -2000.0);
        }
        DrawMarkerToolTip(over);
        m_needRepaint = true;
    }
    event.Skip();
}

void MultiValueGraph::OnLeftUp(wxMouseEvent& event)
{
    if (HasCapture())
        ReleaseMouse();
    if (m_cursorState & (loggraph::MGCS_IN_SELECT | loggraph::MGCS_IN_PAN))
        m_cursorState = 0;
    m_mouseDown = wxDefaultPosition;
    if (m_pendingGaugeRefresh && m_toolbar->RefreshGauges() && m_history && m_cursor >= 0)
        RefreshHistory();
    m_pendingGaugeRefresh = false;
    event.Skip();
}

void MultiValueGraph::OnMouseEnterLeave(wxMouseEvent& event)
{
    if (!event.LeftIsDown() && HasCapture())
        ReleaseMouse();
    if (!HasCapture())
        m_cursorState = 0;
    event.Skip();
}

void MultiValueGraph::OnMouseWheel(wxMouseEvent& event)
{
    if (IsSlimData() || !m_initialised || m_statJob)
        return;
    const bool up = event.GetWheelRotation() > 0;
    // Over a key list longer than the graph the wheel scrolls the list, not the zoom.
    if (m_helpShown && IsHelpScrolled() && GetHelpPanelRect().Contains(event.GetPosition()))
    {
        ScrollHelpPanel(up ? -3 : 3);
        return;
    }
    if (event.ControlDown())
        MagnifyGraph(up ? MAGNIFY_PLUS_FAST : MAGNIFY_MINUS_FAST);
    else
        MagnifyGraph(static_cast<long>(up ? m_magnifySteps : -m_magnifySteps));
    m_needRepaint = true;
}

// ---------------------------------------------------------------------------------------------------
// Popup menu

wxString MultiValueGraph::GetHoverSymbolByPos(const wxPoint& p) const
{
    for (const auto& [name, rect] : m_titleRects)
        if (rect.Contains(p))
            return name;
    return wxString();
}

bool MultiValueGraph::SearchSymbolByName(const wxString& name, wxVariantHash& entry) const
{
    for (const MultiGraphDescNode& node : Desc().m_nodes)
        for (const wxVariantHash& e : node.m_symbols)
        {
            const auto n = e.find("name");
            if (n != e.end() && n->second.MakeString() == name)
            {
                entry = e;
                return true;
            }
        }
    return false;
}

void MultiValueGraph::OpenDescEditor(long mode)
{
    long nodeId = 0, entryId = 0;
    wxVariantHash entry;
    if (SearchSymbolByName(m_popupSymbol.empty() ? m_selectedSymbol : m_popupSymbol, entry))
    {
        long value = 0;
        const auto node = entry.find("node_id");
        if ((mode & 3) && node != entry.end() && node->second.Convert(&value))
            nodeId = value;
        const auto id = entry.find("id");
        if ((mode & 2) && id != entry.end() && id->second.Convert(&value))
            entryId = value;
    }
    if (!g_mvgEditors)
    {
        Logger::log(LOG_MESSAGE, "MultiValueGraph: no profile editor in this program");
        return;
    }
    g_mvgEditors->OpenDescEditor(*this, m_descId, nodeId, entryId);
}

void MultiValueGraph::OpenThemeEditor()
{
    if (!g_mvgEditors)
    {
        Logger::log(LOG_MESSAGE, "MultiValueGraph: no theme editor in this program");
        return;
    }
    g_mvgEditors->OpenThemeEditor(*this, m_themeId);
}

void MultiValueGraph::OpenProfilesEditor()
{
    if (!g_mvgEditors)
    {
        Logger::log(LOG_MESSAGE, "MultiValueGraph: no profiles editor in this program");
        return;
    }
    g_mvgEditors->OpenProfilesEditor(*this);
}

// Every indexed symbol by its group, 20 to a column, then the flags by their group; the symbol the lane
// shows is checked.
wxMenu* MultiValueGraph::GetSymbolChooserMenu()
{
    auto* menu = new wxMenu;
    m_symbolMenu.clear();
    std::vector<wxMenuItem*> items;
    auto add = [&](wxMenu* sub, const wxString& label, const wxString& name) {
        if (sub->GetMenuItemCount() > 0 && sub->GetMenuItemCount() % 20 == 0)
            sub->Break();
        const int id = wxNewId();
        m_symbolMenu[id] = name;
        wxMenuItem* item = sub->AppendCheckItem(id, label);
        if (name == m_popupSymbol)
            items.push_back(item);
    };
    if (GaugeDescManager* descs = GetDescManager())
    {
        wxSortedArrayString groups;
        descs->GetSymbolGroupListM(groups);
        for (const wxString& group : groups)
        {
            auto* sub = new wxMenu;
            SymbolGaugeDescArray list;
            descs->GetSymbolDescs(group, list);
            for (size_t j = 0; j < list.GetCount(); ++j)
                add(sub, list[j].m_title, list[j].m_symbolName);
            menu->AppendSubMenu(sub, group);
        }
        if (const QuorFlagDescManager* flags = descs->m_flagDescs)
        {
            auto* flagMenu = new wxMenu;
            std::map<wxString, wxMenu*> byGroup;
            for (size_t g = 0; g < flags->m_flagGroups.GetCount(); ++g)
            {
                const wxVariantHash& group = flags->m_flagGroups[g];
                const auto title = group.find("title");
                if (title == group.end() || byGroup.count(title->second.MakeString()))
                    continue;
                auto* sub = new wxMenu;
                byGroup[title->second.MakeString()] = sub;
                flagMenu->AppendSubMenu(sub, title->second.MakeString());
            }
            QuorFlagDescArray all;
            flags->GetAllDesc(all);
            std::vector<std::pair<wxString, wxString>> named; // name, group
            for (const QuorFlagDesc* f : all)
                named.emplace_back(f->GetText("name"), f->GetText("group_title"));
            std::sort(named.begin(), named.end());
            for (const auto& [name, group] : named)
            {
                const auto sub = byGroup.find(group);
                if (sub != byGroup.end())
                    add(sub->second, name, name);
            }
            menu->AppendSubMenu(flagMenu, "Flags");
        }
    }
    if (!items.empty())
        items.back()->Check(true);
    return menu;
}

wxMenu* MultiValueGraph::GetSymbolDescChooserMenu()
{
    auto* menu = new wxMenu;
    GaugeDescManager* descs = GetDescManager();
    if (!descs)
        return menu;
    const wxString type = descs->GetGaugeSymbolType(m_popupSymbol);
    wxVariantHash entry;
    long current = -1;
    if (SearchSymbolByName(m_popupSymbol, entry))
    {
        const auto id = entry.find("gaugedesc_id");
        if (id == entry.end() || !id->second.Convert(&current))
            current = -1;
    }
    for (QUORGaugeDesc* desc : descs->m_gaugeDescs)
    {
        if (!desc || desc->GetType() != type)
            continue;
        long descId = -1;
        const auto id = desc->find("id");
        if (id == desc->end() || !id->second.Convert(&descId))
            continue;
        const int item = wxNewId();
        m_gaugeDescMenu[item] = descId;
        menu->AppendRadioItem(item, desc->GetName())->Check(descId == current);
    }
    // Bound on the chooser itself, so a miss is known to be the chooser's; the menu goes with its popup.
    menu->Bind(wxEVT_MENU, &MultiValueGraph::OnPopupMenuSelectSymbolDesc, this);
    return menu;
}

void MultiValueGraph::SelectSymbol(const wxString& name)
{
    if (name == m_popupSymbol || !m_profiles)
        return;
    wxVariantHash entry;
    if (!SearchSymbolByName(m_popupSymbol, entry))
        return;
    wxVariantHash other;
    if (SearchSymbolByName(name, other) &&
        !(m_ask && m_ask("The selected symbolname is alredy used.\nDo you really want to use for this item?",
                         "Symbolname collision")))
        return;
    unregisterSymbols();
    entry["name"] = name;
    // The new symbol starts with its own default gauge descriptor.
    entry.erase("gaugedesc_id");
    m_profiles->UpdateSymbol(m_drawnDescId, entry);
    m_popupSymbol = name;
    RegisterSymbols();
    m_changeFlags |= CHANGED_SYMBOL;
    RedrawWidget();
}

void MultiValueGraph::SelectSymbolDesc(long descId)
{
    wxVariantHash entry;
    if (!m_profiles || !SearchSymbolByName(m_popupSymbol, entry))
        return;
    entry["gaugedesc_id"] = descId;
    m_profiles->UpdateSymbol(m_drawnDescId, entry);
    m_changeFlags |= CHANGED_SYMBOL_DESC;
    RedrawWidget();
}

void MultiValueGraph::CreatePopupMenu(wxMenu& menu, wxPoint at)
{
    m_profileMenu.clear();
    m_themeMenu.clear();
    m_markerMenu.clear();
    if (at == wxDefaultPosition)
        at = ScreenToClient(wxGetMousePosition());
    m_popupSymbol = GetHoverSymbolByPos(at);
    const bool overTitle = !m_popupSymbol.empty();
    if (overTitle)
        m_cursorState |= loggraph::MGCS_OVER_SYMBOL_TITLE;
    else
        m_cursorState &= ~loggraph::MGCS_OVER_SYMBOL_TITLE;
    if (overTitle)
    {
        menu.AppendSubMenu(GetSymbolChooserMenu(), "Select symbol");
        menu.AppendSubMenu(GetSymbolDescChooserMenu(), "Select symbol descriptor");
        menu.AppendSeparator();
    }
    auto* profiles = new wxMenu;
    auto* themes = new wxMenu;
    if (m_profiles)
    {
        for (const auto& [id, title] : m_profiles->GetMultiGraphDescProfiles())
        {
            const int item = wxNewId();
            m_profileMenu[item] = id;
            profiles->AppendRadioItem(item, title.empty() ? wxString::Format("Profile %u", id) : title)
                ->Check(id == m_drawnDescId);
        }
        for (const auto& [id, title] : m_profiles->GetMultiGraphThemeProfiles())
        {
            const int item = wxNewId();
            m_themeMenu[item] = id;
            themes->AppendRadioItem(item, title.empty() ? wxString::Format("Theme %u", id) : title)
                ->Check(id == m_drawnThemeId);
        }
    }
    menu.AppendSubMenu(profiles, "Profiles");
    menu.AppendSubMenu(themes, "Themes");
    auto* editors = new wxMenu;
    editors->Append(ID_DESC_EDITOR_PROFILE, "Open descriptor editor with the current profile");
    editors->Append(ID_DESC_EDITOR_NODE, "Open descriptor editor with the selected node");
    editors->Append(ID_DESC_EDITOR_SYMBOL, "Open descriptor editor with the selected symbol");
    editors->AppendSeparator();
    editors->Append(ID_THEME_EDITOR, "Open theme editor with the current profile");
    menu.AppendSubMenu(editors, "Editors");
    if (overTitle)
    {
        wxVariantHash entry;
        wxString title = m_popupSymbol;
        if (SearchSymbolByName(m_popupSymbol, entry))
        {
            const auto t = entry.find("e_title");
            if (t != entry.end() && !t->second.MakeString().empty())
                title = t->second.MakeString();
        }
        menu.AppendSeparator();
        menu.Append(ID_SEARCH_SYMBOL, "Search for " + title);
        auto* stats = new wxMenu;
        if (m_anchor != -1 && m_anchor != m_cursor)
            stats->Append(ID_STAT_SELECTED, "In selected");
        stats->Append(ID_STAT_SCREEN, "In visible screen");
        stats->Append(ID_STAT_WHOLE, "In whole log");
        menu.AppendSubMenu(stats, "Statistics for " + title);
    }
    menu.Append(ID_STAT_ALL, "Stat for all symbols in whole log");
    menu.AppendSeparator();
    auto* markers = new wxMenu;
    for (const auto& kind : m_markers)
    {
        const int item = wxNewId();
        m_markerMenu[item] = kind.first;
        markers->AppendCheckItem(item, kind.second.title)->Check(kind.second.show);
    }
    menu.AppendSubMenu(markers, "Markers");
    menu.AppendSeparator();
    auto* scroll = new wxMenu;
    scroll->AppendRadioItem(ID_SCROLLBAR_CAPTION, "Caption")->Check(m_scrollBarPos == 0);
    scroll->AppendRadioItem(ID_SCROLLBAR_FOOTER, "Footer")->Check(m_scrollBarPos == 1);
    menu.AppendSubMenu(scroll, "Scrollbar position");
}

void MultiValueGraph::OnMouseRightDown(wxMouseEvent& event)
{
    if (m_statJob)
        return;
    if (IsEditMode())
    {
        event.Skip();
        return;
    }
    wxMenu menu;
    CreatePopupMenu(menu, event.GetPosition());
    if (m_popupRun)
        m_popupRun(menu);
    else
        PopupMenu(&menu);
}

void MultiValueGraph::OnPopupMenuSelectSymbolDesc(wxCommandEvent& event)
{
    const auto found = m_gaugeDescMenu.find(event.GetId());
    if (found == m_gaugeDescMenu.end())
    {
        Logger::logf(LOG_MESSAGE, "symbol id not found. menuid=%i", event.GetId());
        return;
    }
    SelectSymbolDesc(found->second);
}

void MultiValueGraph::OnPopupMenu(wxCommandEvent& event)
{
    const int id = event.GetId();
    switch (id)
    {
    case ID_DESC_EDITOR_PROFILE:
    case ID_DESC_EDITOR_NODE:
    case ID_DESC_EDITOR_SYMBOL:
        OpenDescEditor(id - ID_DESC_EDITOR_PROFILE);
        return;
    case ID_THEME_EDITOR:
        OpenThemeEditor();
        return;
    case ID_SEARCH_SYMBOL:
        SearchDlg(m_popupSymbol);
        return;
    case ID_STAT_SELECTED:
        if (m_anchor != -1 && m_anchor != m_cursor)
            CalcStat(std::min(m_anchor, m_cursor), std::max(m_anchor, m_cursor), m_popupSymbol,
                     "In selected:");
        return;
    case ID_STAT_SCREEN:
        if (GetLeftIdx() >= 0)
            CalcStat(GetLeftIdx(), GetRightIdx(), m_popupSymbol, "In visible screen:");
        return;
    case ID_STAT_WHOLE:
        CalcStat(0, getHistoryLen() - 1, m_popupSymbol, "In whole log:");
        return;
    case ID_STAT_ALL:
        startOverallStatisticsCalculationProcess();
        return;
    default:
        break;
    }
    const auto symbol = m_symbolMenu.find(id);
    if (symbol != m_symbolMenu.end())
    {
        SelectSymbol(symbol->second);
        return;
    }
    const auto gaugeDesc = m_gaugeDescMenu.find(id);
    if (gaugeDesc != m_gaugeDescMenu.end())
    {
        SelectSymbolDesc(gaugeDesc->second);
        return;
    }
    if (id == ID_SCROLLBAR_CAPTION || id == ID_SCROLLBAR_FOOTER)
    {
        m_scrollBarPos = id == ID_SCROLLBAR_FOOTER ? 1 : 0;
        RedrawWidget();
        return;
    }
    const auto profile = m_profileMenu.find(id);
    if (profile != m_profileMenu.end())
    {
        if (profile->second == m_descId)
            return;
        unregisterSymbols();
        m_descId = profile->second;
        ResolveProfiles();
        RegisterSymbols();
        m_gaugeProperties.m_descName = wxString::Format("%u", m_descId);
        if (m_groupManager)
            m_groupManager->SaveDesc(m_gaugeProperties.m_id, m_gaugeProperties.m_descName);
        m_changeFlags |= CHANGED_DESC_PROFILE;
        RedrawWidget();
        return;
    }
    const auto marker = m_markerMenu.find(id);
    if (marker != m_markerMenu.end())
    {
        ShowMarkers(marker->second, event.IsChecked());
        return;
    }
    const auto theme = m_themeMenu.find(id);
    if (theme != m_themeMenu.end())
    {
        if (theme->second == m_themeId)
            return;
        m_themeId = theme->second;
        ResolveProfiles();
        m_gaugeProperties.m_themeName = wxString::Format("%u", m_themeId);
        if (m_groupManager)
            m_groupManager->SaveTheme(m_gaugeProperties.m_id, m_gaugeProperties.m_themeName);
        m_changeFlags |= CHANGED_THEME;
        RedrawWidget();
        return;
    }
    // Not one of this graph's items (the base's own menus, or an id of an older build).
    event.Skip();
}

// ---------------------------------------------------------------------------------------------------
// Search

void MultiValueGraph::SearchDlg(const wxString& symbol)
{
    if (!m_history || m_statJob || m_searching)
        return;
    ConfigBase* settings = ConfigHelper2::getConfig(0);
    wxArrayString past;
    LogSearchHistoryHelper::Load("/MultiGraph", past, settings);
    wxArrayString symbols;
    for (const MultiGraphDescNode& node : Desc().m_nodes)
        for (const wxVariantHash& entry : node.m_symbols)
        {
            const auto name = entry.find("name");
            if (name != entry.end())
                symbols.Add(name->second.MakeString());
        }
    // The search's worker reads the graph's history: the graph fetches nothing until the dialog is gone.
    m_searching = true;
    m_timer.Stop();
    int code = wxID_CANCEL;
    {
        SearchDialog dialog(this, m_history, "Search in log with expression...", past, symbols);
        if (!symbol.empty())
            dialog.SetSearchString(symbol);
        const auto sel = GetSelection();
        if (sel.first >= 0 && sel.first != sel.second)
            dialog.SetSearchSection(Section(sel.first, sel.second));
        code = m_searchRun ? m_searchRun(dialog) : dialog.ShowModal();
        if (code == wxID_OK)
        {
            m_searchResults = dialog.m_results;
            past = dialog.m_pastSearches;
        }
    }
    m_searching = false;
    if (m_initialised)
        m_timer.Start(100);
    if (code != wxID_OK)
    {
        SetFocus();
        return;
    }
    LogSearchHistoryHelper::Save("/MultiGraph", past, settings);
    m_needRepaint = true;
    if (m_searchResults.IsEmpty())
        return;
    const int id = wxNewId();
    auto* results = new SearchResultDialog(this, id, m_searchResults, "Search result");
    Bind(wxEVT_GENERAL, &MultiValueGraph::OnSearchResultBox, this, id);
    results->m_graph = this;
    results->Show();
    m_lastResultWindow = results;
}

void MultiValueGraph::OnSearchResultBox(GeneralEvent& event)
{
    const wxVariantHash values = event.GetValues();
    const auto start = values.find("start_idx");
    const auto end = values.find("end_idx");
    long a = 0, b = 0;
    if (start == values.end() || end == values.end() || !start->second.Convert(&a) ||
        !end->second.Convert(&b))
        return;
    const int n = getHistoryLen();
    if (m_statJob || m_searching || a < 0 || b < 0 || a >= n || b >= n)
        return;
    m_anchor = static_cast<int>(a);
    m_cursor = static_cast<int>(b);
    m_cursorChosen = true;
    m_changeFlags |= CHANGED_SELECTION;
    MagnifyGraphBetween(m_anchor, m_cursor);
    RefreshSelectedTimeInfoBar();
    m_needRepaint = true;
}

// ---------------------------------------------------------------------------------------------------
// Following the program's record

wxString MultiValueGraph::GetSlimText()
{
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
    if (!m_toolbar->RefreshGauges())
        return;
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
    GeneralEvent event(kCursorPositionEventId);
    event.SetInt(static_cast<int>(index));
    wxPostEvent(this, event);
}

void MultiValueGraph::RefreshHistory()
{
    // A cursor the user did not place is no record to send the other gauges to.
    if (!m_history || m_cursor < 0 || !m_cursorChosen)
        return;
    m_followSkip = true;
    m_history->refresh(static_cast<unsigned>(m_cursor), m_toolbar->RefreshGauges());
}

void MultiValueGraph::DisableLogPlay()
{
    if (auto* player = dynamic_cast<FilePlayCommander*>(QuorContextHelper::getObject("FilePlayCommander")))
        player->Stop();
}

// ---------------------------------------------------------------------------------------------------
// Statistics and saving

void MultiValueGraph::ShowStatProgress(bool show)
{
    if (show && !m_statProgress)
    {
        auto* window =
            new wxDialog(this, wxID_ANY, "Statistics", wxDefaultPosition, wxSize(260, 70), wxCAPTION);
        auto* gauge = new wxGauge(window, wxID_ANY, 100, wxPoint(10, 10), wxSize(230, 20));
        gauge->Pulse();
        m_statProgress = window;
    }
    if (m_statProgress)
        m_statProgress->Show(show);
}

bool MultiValueGraph::startOverallStatisticsCalculationProcess()
{
    if (m_statJob)
    {
        Logger::log(LOG_MESSAGE, "MultiValueGraph: statistics already running");
        return false;
    }
    DisableLogPlay();
    ShowStatProgress(true);
    m_statJob.reset(loggraph::StatisticsJob::StartOverall(this, m_history, m_historyLen));
    return true;
}

bool MultiValueGraph::CalcStat(int start, int end, const wxString& symbol, const wxString& title)
{
    if (m_statJob)
    {
        Logger::log(LOG_MESSAGE, "MultiValueGraph: statistics already running");
        return false;
    }
    wxVariantHash params;
    params["startidx"] = static_cast<long>(std::min(start, end));
    params["endidx"] = static_cast<long>(std::max(start, end));
    params["target_symbol"] = symbol;
    params["title"] = title;
    DisableLogPlay();
    ShowStatProgress(true);
    m_statJob.reset(loggraph::StatisticsJob::StartRange(this, m_history, params, wxString2Int2DoubleHash()));
    return true;
}

void MultiValueGraph::OnStatEvent(GeneralEvent& event)
{
    const int id = event.GetId();
    if (id == kCursorPositionEventId)
    {
        // The record the rest of the program shows. Online these come at the line rate, faster than a
        // range is drawn: only the newest is kept, and the cursor goes there once, after the events
        // already queued, so a backlog costs one drawing and never holds the window thread.
        m_followTarget = event.GetInt();
        if (!m_followPending)
        {
            m_followPending = true;
            CallAfter(&MultiValueGraph::FollowProgramRecord);
        }
        return;
    }
    if (id != loggraph::StatisticsJob::kRangeEventId && id != loggraph::StatisticsJob::kOverallEventId)
    {
        event.Skip();
        return;
    }
    // Whatever the job found, the progress window goes.
    ShowStatProgress(false);
    if (!m_statJob || event.GetClientData() != m_statJob.get())
        return;
    // The worker wrote its tables before it posted this end: they are complete and no longer written.
    std::unique_ptr<loggraph::StatisticsJob> job = std::move(m_statJob);
    if (id == loggraph::StatisticsJob::kOverallEventId)
        m_overallStats = std::move(job->Overall());
    job.reset();
    if (m_pendingRange.first >= 0)
    {
        const auto range = m_pendingRange;
        m_pendingRange = {-1, -1};
        ShowRange(range.first, range.second);
        NormalizeCursor();
    }
    if (id == loggraph::StatisticsJob::kRangeEventId)
    {
        const wxVariantHash values = event.GetValues();
        if (values.find("startidx") == values.end() || values.find("endidx") == values.end())
            return;
        m_rangeStat = values;
    }
    m_needRepaint = true;
}

const DoubleHash* MultiValueGraph::ProgramValues()
{
    if (m_programIndex < 0 || !m_history)
        return nullptr;
    if (m_programValuesIndex == m_programIndex)
        return &m_programValues;
    for (const auto& col : m_lanes.Columns())
        if (col->recordIndex == m_programIndex && col->GetValues())
        {
            m_programValues = *col->GetValues();
            m_programValuesIndex = m_programIndex;
            return &m_programValues;
        }
    // Not while a worker reads the history.
    if (m_statJob || m_searching)
        return nullptr;
    const std::unique_ptr<DoubleHash> record = fetchRecord(*m_history, m_programIndex);
    if (!record)
        return nullptr;
    m_programValues = *record;
    m_programValuesIndex = m_programIndex;
    return &m_programValues;
}

void MultiValueGraph::FollowProgramRecord()
{
    m_followPending = false;
    // Not while a worker reads the history.
    if (!m_initialised || m_statJob || m_searching || IsSlimData())
        return;
    const int r = std::max(1, m_zoom.resolution);
    MoveCursor((m_followTarget - m_cursor) / r, false);
    // The cursor went where the program is (to the column nearest it): the titles show the program's
    // record itself again.
    m_cursorChosen = false;
    m_needRepaint = true;
}

bool MultiValueGraph::SaveSelectedArea()
{
    if (!m_history || !loggraph::IsSavableSelection(m_anchor, m_cursor))
        return false;
    const wxString chosen = m_saveHooks.choose
                                ? m_saveHooks.choose()
                                : wxFileSelector("Save the selected area", wxEmptyString, wxEmptyString,
                                                 "quorlog", "Logs (*.quorlog)|*.quorlog", wxFD_SAVE, this);
    if (chosen.empty())
        return false;
    const auto ask = m_saveHooks.askOverwrite ? m_saveHooks.askOverwrite : [this](const wxString& path) {
        return wxMessageBox(wxString::Format("%s already exists.\nDo you want to replace it?", path),
                            "Save the selected area", wxYES_NO | wxICON_QUESTION, this) == wxYES;
    };
    wxString error;
    const bool saved =
        loggraph::SaveSelectedRange(*m_history, m_firmwareInfo, chosen, m_anchor, m_cursor, ask, error);
    if (!saved && !error.empty())
    {
        if (m_saveHooks.report)
            m_saveHooks.report(error);
        else
            wxMessageBox(error, "Save the selected area", wxOK | wxICON_ERROR, this);
    }
    return saved;
}

// ---------------------------------------------------------------------------------------------------
// Painting and pacing

void MultiValueGraph::SetClock(std::function<int64_t()> clock)
{
    m_clock = std::move(clock);
    m_pacer = std::make_unique<loggraph::RepaintPacer>([this] { return m_clock(); });
}

bool MultiValueGraph::RefreshTick()
{
    const wxSize c = GetClientSize();
    const loggraph::RepaintPacer::Painted now{c.x, c.y, GetLeftIdx(), GetRightIdx()};
    if (m_pacer->Tick(m_needRepaint, m_changeFlags, now) != loggraph::RepaintPacer::Action::Repaint)
        return false;
    Refresh(false);
    return true;
}

void MultiValueGraph::OnTimer(wxTimerEvent& event)
{
    if (event.GetId() == 2)
        RefreshTick();
}

void MultiValueGraph::OnPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    PaintTo(dc);
}

void MultiValueGraph::PaintTo(wxDC& dc)
{
    const MultiGraphTheme& theme = Theme();
    const wxSize c = GetClientSize();
    const wxColour bg = theme.GetColor("bgcolor", wxColour(0, 0, 0));
    const wxColour fg = theme.GetColor("fgcolor", wxColour(255, 255, 255));
    dc.SetBackground(wxBrush(bg));
    dc.Clear();
    if (IsSlimData())
    {
        const wxString text = GetSlimText();
        m_slimTextShown = text;
        const wxSize t = m_graphText.Measure(text);
        m_graphText.Draw(dc, text, (c.x - t.x) / 2, (c.y - t.y) / 2, fg);
        return;
    }

    // The lanes layer, then the lane separators over it.
    const wxImage& layer = m_lanes.Layer();
    if (layer.IsOk())
    {
        if (!m_lanesPicture.IsOk() || m_lanesPictureStale)
        {
            m_lanesPicture = mvgOpaqueLanes(layer, bg);
            m_lanesPictureStale = false;
        }
        dc.DrawBitmap(m_lanesPicture, c.x - layer.GetWidth(), m_lanesArea.y, false);
    }

    const int lanes = static_cast<int>(Desc().m_nodes.size());
    dc.SetPen(wxPen(theme.GetColor("separatorcolor", wxColour(80, 80, 80))));
    for (int i = 1; i <= lanes; ++i)
    {
        const loggraph::LaneSpan span =
            loggraph::LaneBounds(m_lanesArea.height, lanes, i - 1, m_cellSeparator);
        dc.DrawLine(0, m_lanesArea.y + span.bottom + 1, c.x, m_lanesArea.y + span.bottom + 1);
    }
    // Titles with the values of the cursor's record once the user chose one, else of the record the
    // program shows.
    const DoubleHash* atCursor = nullptr;
    int shownIndex = m_cursor;
    if (m_cursorChosen)
    {
        for (const auto& col : m_lanes.Columns())
            if (col->recordIndex == m_cursor)
                atCursor = col->GetValues();
    }
    else
    {
        atCursor = ProgramValues();
        shownIndex = m_programIndex;
    }
    m_titleValuesShown = atCursor ? *atCursor : DoubleHash();
    // The caption names the moment of those values at its right end, so that a title beside a gauge
    // showing another record (the replay going on while the graph keeps its cursor) says which it shows.
    m_infoTextShown.clear();
    if (atCursor)
    {
        const auto t = atCursor->find("time");
        if (t != atCursor->end())
        {
            m_infoTextShown =
                loggraph::CurrentTimeText(static_cast<int>(std::lround(t->second * 1000.0)), shownIndex);
            const wxSize size = m_graphText.Measure(m_infoTextShown);
            m_graphText.Draw(dc, m_infoTextShown, c.x - size.x - 5, std::max(0, (m_captionSize - size.y) / 2),
                             fg);
        }
    }
    int lane = 0;
    m_titleRects.clear();
    for (const MultiGraphDescNode& node : Desc().m_nodes)
    {
        const loggraph::LaneSpan span =
            loggraph::LaneBounds(m_lanesArea.height, lanes, lane++, m_cellSeparator);
        int x = 5;
        for (const wxVariantHash& stored : node.m_symbols)
        {
            const auto nameIt = stored.find("name");
            if (nameIt == stored.end())
                continue;
            const wxString name = nameIt->second.MakeString();
            // The number format and unit of the symbol's gauge descriptor, as the lanes were configured.
            wxVariantHash entry(stored);
            for (const auto& [key, value] : m_entryTexts[name])
                if (entry.find(key) == entry.end())
                    entry[key] = value;
            const wxColour colour = mvgReadColour(entry, "color");
            wxString text = name;
            if (atCursor)
            {
                const auto v = atCursor->find(name);
                const auto fmt = entry.find("numformat");
                const auto unit = entry.find("unit");
                if (v != atCursor->end())
                {
                    double scale = 1.0;
                    const bool scaled = mvgReadDouble(entry, "scale", scale);
                    const auto off = m_offsets.find(name);
                    text +=
                        " " + loggraph::ValueBoxText(
                                  v->second, fmt == entry.end() ? wxString("%g") : fmt->second.MakeString(),
                                  unit == entry.end() ? wxString() : unit->second.MakeString(),
                                  scaled ? std::optional<double>(scale) : std::nullopt,
                                  off == m_offsets.end() ? 0 : off->second);
                }
            }
            const auto stat = m_overallStats.find(name);
            if (stat != m_overallStats.end())
            {
                double max = 0, min = 0;
                if (mvgReadDouble(stat->second, "max", max) && mvgReadDouble(stat->second, "min", min))
                {
                    const auto fmt = entry.find("numformat");
                    text +=
                        " " + loggraph::ValueBoxStatText(
                                  max, min, fmt == entry.end() ? wxString("%g") : fmt->second.MakeString());
                }
            }
            text.Replace("\n", " ");
            if (name == m_selectedSymbol)
                text = "> " + text;
            const wxRect drawn =
                m_graphText.Draw(dc, text, x, m_lanesArea.y + span.top + 2, colour.IsOk() ? colour : fg);
            m_titleRects.emplace_back(name, drawn);
            x += drawn.width + 12;
        }
    }

    // Selected area, then the cursor at its column's right edge.
    const auto sel = GetSelection();
    if (sel.first >= 0)
    {
        int x1 = RecordX(sel.first), x2 = RecordX(sel.second);
        if (x1 < 0)
            x1 = sel.first < GetLeftIdx() ? m_lanesArea.x : -1;
        if (x2 < 0)
            x2 = sel.second > GetRightIdx() ? m_lanesArea.GetRight() : -1;
        if (x1 >= 0 && x2 >= x1)
        {
            wxImage shade(std::max(1, x2 - x1), std::max(1, m_lanesArea.height));
            const wxColour sc = theme.GetColor("selectcolor", wxColour(60, 120, 255));
            shade.SetRGB(wxRect(0, 0, shade.GetWidth(), shade.GetHeight()), sc.Red(), sc.Green(), sc.Blue());
            shade.InitAlpha();
            std::fill(shade.GetAlpha(), shade.GetAlpha() + shade.GetWidth() * shade.GetHeight(),
                      static_cast<unsigned char>(80));
            dc.DrawBitmap(wxBitmap(shade, 32), x1, m_lanesArea.y, true);
        }
    }
    PaintMarkers(dc, GetLeftIdx(), GetRightIdx());
    PaintOlderNote(dc);
    const int cx = RecordX(m_cursor);
    if (cx >= 0)
    {
        const int w = static_cast<int>(m_cursorWidth);
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(wxBrush(theme.GetColor("cursorcolor", wxColour(255, 255, 0))));
        dc.DrawRectangle(cx - w, m_lanesArea.y, w, m_lanesArea.height + m_cellSeparator);
    }

    // Time ruler.
    std::vector<int> times;
    for (const auto& col : m_lanes.Columns())
    {
        const DoubleHash* values = col->GetValues();
        int ms = 0;
        if (values)
        {
            const auto t = values->find("time");
            if (t != values->end())
                ms = static_cast<int>(std::lround(t->second * 1000));
        }
        times.push_back(ms);
    }
    if (!m_lanes.Columns().empty())
    {
        const int rulerY = m_captionSize + ToolbarHeight();
        dc.SetPen(wxPen(fg));
        for (const loggraph::RulerTick& tick : loggraph::LayoutRulerTicks(
                 times, m_lanes.Columns().front()->x, c.x, theme.GetInt("timeruler_majordiv", 5)))
        {
            dc.DrawLine(static_cast<int>(tick.x), rulerY + m_timeRulerSize - 4, static_cast<int>(tick.x),
                        rulerY + m_timeRulerSize);
            m_graphText.Draw(dc, tick.label, static_cast<int>(tick.x) + 2, rulerY, fg);
        }
    }

    // Summary bar.
    loggraph::SummaryBarState s;
    const wxRect bar = GetSummaryBarRect();
    s.width = bar.width;
    s.height = bar.height;
    s.barTop = bar.y;
    s.records = getHistoryLen();
    s.cursor = std::max(0, m_cursor);
    s.anchor = m_anchor;
    s.cursorColour = theme.GetColor("cursorcolor", wxColour(255, 255, 0));
    s.frameColour = fg;
    s.selectColour = theme.GetColor("selectcolor", wxColour(60, 120, 255));
    s.hoverIndex = m_hoverMarker;
    for (size_t i = 0; i < m_searchResults.GetCount(); ++i)
        s.searchHits.emplace_back(m_searchResults[i].begin, m_searchResults[i].end);
    for (const auto& kind : m_markers)
        if (kind.second.show)
            s.markers.push_back(
                {theme.GetColor(kind.second.color,
                                kind.first == kUserMarker ? wxColour(0, 200, 255) : wxColour(255, 0, 255)),
                 theme.GetDouble(kind.second.width, 1.0), kind.second.indices});
    const loggraph::SummaryBarImage summary = loggraph::DrawSummaryBar(s);
    if (summary.image.IsOk())
        dc.DrawBitmap(wxBitmap(summary.image, 32), bar.x, bar.y, true);
    m_summaryHits = summary.hitRects;
    for (auto& hit : m_summaryHits)
        hit.second.x += bar.x;

    // Status bar.
    SetStatusBarLayout();
    m_statusBar.DrawStatusBar(dc);

    PaintHelpPanel(dc);

    // The marker tooltip last, over everything, its pointer on the marker's tick.
    if (m_toolTipLayer.IsOk())
    {
        const double ax = m_toolTip.GetProperty(TTP_GRAPH_ANCHOR_X, -2000.0).GetDouble();
        const wxPoint tip = m_toolTip.GetArrowPoint();
        const int x = ax == -2000.0 ? (c.x - m_toolTipLayer.GetWidth()) / 2 : static_cast<int>(ax) - tip.x;
        dc.DrawBitmap(m_toolTipLayer, x, std::max(0, bar.y - m_toolTipLayer.GetHeight()), true);
    }
}

// ---------------------------------------------------------------------------------------------------
// Registration

void MultiValueGraph::RegisterHotKeys()
{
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
    wxHotKeyManager::RegisterDefaultProfile("MultiValueGraph", keys, "Log graph");
}

void MultiValueGraph::Register(MultiGraphDescManager* profiles)
{
    RegisterHotKeys();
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
                if (!mgr)
                    mgr = s.rtData;
                mgr->RegisterViewer(widget);
                widget->m_mgr = mgr;
                mgr->requireChanged();
                // The record the rest of the program shows comes from the main manager.
                auto* graph = static_cast<MultiValueGraph*>(widget);
                if (s.rtData && graph->m_timeObserver)
                {
                    s.rtData->RegisterViewer(graph->m_timeObserver.get());
                    graph->m_timeObserver->m_mgr = s.rtData;
                    s.rtData->requireChanged();
                }
            }});
}
