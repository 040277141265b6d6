/*
 * Draws a recorded GPS route and the current position over map tiles that the user can pan and
 * zoom. The view is held as m_mapRect in degrees plus m_zoom; code that moves it works in tile
 * units, converts back and calls RequestView() for missing tiles. Images arrive through notify()
 * into m_tiles, while route overlays are drawn on demand into m_routeTiles. Changes set
 * m_needRefresh, and the timer turns it into one repaint through PaintTo(). setUp() must run
 * before InitGauge(), which loads the records and sets m_initialized; until then resizing and new
 * positions are ignored.
 */
#include "gps/ui/GPSRouteGauge.h"

#include "canvas/bcBarSlider.h"
#include "canvas/bcLabel.h"
#include "canvas/bcRadioButton.h"
#include "common/DirHelper.h"
#include "common/Logger.h"
#include "config/QDPreferences.h"
#include "drawing/DrawHelper.h"
#include "drawing/wxAgg.h"
#include "drawing/wxAgg2.h"
#include "gps/Mercator.h"
#include "gps/ui/MapCacheDialog.h"
#include "gps/ui/MapTileManager.h"
#include "hotkeys/HotKeyManager.h"
#include "loghistory/LogHistoryBase.h"
#include "widgets/GaugeGroupManagerIF.h"
#include "widgets/GaugeType.h"
#include "widgets/WidgetFactory.h"

#include <wx/clipbrd.h>
#include <wx/dcbuffer.h>
#include <wx/dcmemory.h>
#include <wx/dir.h>
#include <wx/filename.h>
#include <wx/menu.h>

#include <algorithm>
#include <cmath>

wxIMPLEMENT_DYNAMIC_CLASS(GPSRouteGauge, QuorWidgetBase);

const char* const GPSRouteGauge::KeyProfile = "GPSRouteGauge";

namespace {
// ID_CACHE_RESULT and ID_CACHE_PROGRESS have to stay neighbours in this order, since
// OnCalcCacheSize() is bound to them as an id range.
enum
{
    ID_ZOOM_SLIDER = 0,
    ID_REFRESH_TIMER = 1,
    ID_CACHE_RESULT = 2,
    ID_CACHE_PROGRESS = 3,
};
// A bit in m_mouseState, as the three values below are bits in m_debugFlags; the hotkey switches
// the aids on together by setting 255.
constexpr int DRAGGING = 2;
constexpr int DEBUG_TILES = 1;
constexpr int DEBUG_POSITION = 2;
constexpr int DEBUG_POINTS = 4;

const wxColour RouteColour(0, 0, 255, 200);
const wxColour HaloColour(255, 255, 255, 255);
const wxColour PointerOuter(255, 0, 0, 255);
const wxColour PointerRing(0, 255, 0, 200);
const wxColour BorderColour(0, 0, 0, 255);
constexpr double RouteWidth = 2.0;
constexpr double HaloWidth = 6.0;
constexpr double PointerSize = 14.0;

// Accepts a record when both coordinates exist, are finite and lie at least 0.001 degrees from
// zero. This drops the 0/0 of a receiver without a fix, but also a position with just one
// coordinate near zero, such as longitude 0.0005 at latitude 51.5. After a refusal the outputs may
// hold the refused values, so callers use them only on true.
bool usableFix(const DoubleHash* values, double& longitude, double& latitude)
{
    if (!values)
        return false;
    auto lat = values->find("latitudeDec");
    auto lon = values->find("longitudeDec");
    if (lat == values->end() || lon == values->end())
        return false;
    latitude = lat->second;
    longitude = lon->second;
    return std::isfinite(latitude) && std::isfinite(longitude) && std::fabs(latitude) >= 0.001 &&
           std::fabs(longitude) >= 0.001;
}

// The Mercator projection grows without bound towards the poles, so the latitude is limited before
// it is turned into tile units.
wxRealPoint clampedDegrees(double longitude, double latitude)
{
    return wxRealPoint(longitude, Mercator::ClampLatitude(latitude));
}

/// Liang-Barsky: the part of the segment a-b inside the rectangle; false when none.
bool clipSegment(wxRealPoint& a, wxRealPoint& b, double left, double top, double right, double bottom)
{
    // t0 and t1 bound the visible part as shares of the way from a to b. From (-1, 0.5) to (1,
    // 0.5) against the square 0 to 1, the left edge raises t0 to 0.5 and the right edge leaves t1
    // at 1, so the result runs from (0, 0.5) to (1, 0.5).
    double t0 = 0, t1 = 1;
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {a.x - left, right - a.x, a.y - top, bottom - a.y};
    for (int i = 0; i < 4; ++i)
    {
        // The segment runs parallel to this edge: it is either wholly outside, or the edge does
        // not limit it. This also avoids dividing by zero.
        if (p[i] == 0)
        {
            if (q[i] < 0)
                return false;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        if (t0 > t1)
            return false;
    }
    // Both new ends are computed from the old a, so it is overwritten last. The points are left
    // untouched when the result is false.
    const wxRealPoint start(a.x + t0 * dx, a.y + t0 * dy);
    b = wxRealPoint(a.x + t1 * dx, a.y + t1 * dy);
    a = start;
    return true;
}

// One decimal is shown. wxWidgets gives the text passed here for a size of zero as well, so an
// empty cache reads "Not available".
wxString humanSize(unsigned long long bytes)
{
    return wxFileName::GetHumanReadableSize(wxULongLong(bytes), _("Not available"), 1);
}

// The first text of a binding is the symbol that RunKeySymbol() compares, so a new action needs an
// entry here and a branch there. The second text is the title shown in the help panel.
const std::vector<HotKeyBinding>& routeKeyProfile()
{
    static const std::vector<HotKeyBinding> profile = {
        {"ZOOM_PLUS", "Zoom in", WXK_PAGEUP, 0},
        {"ZOOM_MINUS", "Zoom out", WXK_PAGEDOWN, 0},
        {"MOVE_LEFT", "Move west", WXK_LEFT, 0},
        {"MOVE_RIGHT", "Move east", WXK_RIGHT, 0},
        {"MOVE_UP", "Move north", WXK_UP, 0},
        {"MOVE_DOWN", "Move south", WXK_DOWN, 0},
        {"HELP", "Show or hide this help", 'H', 0},
        {"INFO", "Show or hide the cache information", 'I', 0},
        {"DRAW_ALL_DEBUG_INFO", "Show or hide the drawing aids", 'D', 0},
    };
    return profile;
}
} // namespace

// Stores a bitmap as the most recently used and drops the least recently used ones until the
// budget holds. With a budget of 600,000 and 32-bit tiles of 256 by 256, at 262,152 bytes each,
// the third tile makes 786,456, so the oldest goes and 524,304 remain. The evicted keys are
// returned; a bitmap replaced under the same key is not among them.
std::vector<TileBitmapStore::Key> TileBitmapStore::Put(const Key& key, const wxBitmap& bitmap)
{
    auto found = m_entries.find(key);
    if (found != m_entries.end())
    {
        // The old entry is taken out completely, so its bytes are not counted twice and the key
        // does not appear twice in the use list. The list node goes before the map entry that
        // holds its iterator.
        m_bytes -= EntryBytes(found->second.bitmap);
        m_uses.erase(found->second.use);
        m_entries.erase(found);
    }
    m_uses.push_front(key);
    m_entries[key] = Entry{bitmap, m_uses.begin()};
    m_bytes += EntryBytes(bitmap);
    std::vector<Key> evicted;
    // The newest entry stays even when it alone exceeds the budget. PaintTiles() relies on this
    // when it reads back an overlay it has just stored.
    while (m_bytes > m_budget && m_uses.size() > 1)
    {
        const Key oldest = m_uses.back();
        m_uses.pop_back();
        auto entry = m_entries.find(oldest);
        m_bytes -= EntryBytes(entry->second.bitmap);
        m_entries.erase(entry);
        evicted.push_back(oldest);
    }
    return evicted;
}

// A hit counts as a use and moves the key to the front. Null means that nothing is stored, while a
// stored invalid bitmap comes back as a pointer to it. The pointer holds until that entry is
// evicted or replaced by Put().
const wxBitmap* TileBitmapStore::Get(const Key& key)
{
    auto found = m_entries.find(key);
    if (found == m_entries.end())
        return nullptr;
    // splice() moves the list node without copying it, so the iterator kept in the entry stays
    // valid.
    m_uses.splice(m_uses.begin(), m_uses, found->second.use);
    return &found->second.bitmap;
}

// The cost charged to the budget. An invalid bitmap still costs 8, so a long row of empty overlays
// is bounded too. Put() adds and subtracts with this function, so the result for a stored bitmap
// must not change.
size_t TileBitmapStore::EntryBytes(const wxBitmap& bitmap)
{
    if (!bitmap.IsOk())
        return 8;
    return 8 + size_t(bitmap.GetWidth()) * size_t(bitmap.GetHeight()) * size_t(bitmap.GetDepth()) / 8;
}

// Registers the default keys only where none exist, since both the program's registration and each
// gauge call this.
void GPSRouteGauge::RegisterKeyProfile()
{
    if (wxHotKeyManager::DefaultBindings(KeyProfile).empty())
        wxHotKeyManager::RegisterDefaultProfile(KeyProfile, routeKeyProfile(), "GPS route");
}

// The default constructor that wxIMPLEMENT_DYNAMIC_CLASS needs. setUp() has not run in such an
// object, which is why the destructor checks m_cacheWorker.
GPSRouteGauge::GPSRouteGauge() : m_refreshTimer(this, ID_REFRESH_TIMER) {}

GPSRouteGauge::GPSRouteGauge(wxWindow* parent, int id, GaugeGroupManagerIF* groupManager,
                             GaugeDescManager* descManager, GaugeProperties& properties,
                             LogHistoryBase* logHistory)
    : m_refreshTimer(this, ID_REFRESH_TIMER)
{
    CreateWidget(parent, id, groupManager, descManager, properties);
    setUp(logHistory);
}

// Creates what lasts for the gauge's whole life: cursors, keys, servers, tile manager, canvas
// widgets and worker. The event handlers are bound last, when the members they use exist.
void GPSRouteGauge::setUp(LogHistoryBase* logHistory)
{
    CreateBcParent(this);
    m_dataMgr = logHistory;
    Logger::log(LOG_MESSAGE, wxString::Format("m_dataMgr=%p", static_cast<void*>(logHistory)));
    m_symbolMenuFlag = false;
    m_descMenuFlag = false;
    m_routeRect = wxRealRect(-1, -1, 0, 0);
    m_mapRect = wxRealRect(-1, -1, 0, 0);
    m_viewTiles = wxRect(-1, -1, 0, 0);
    // This pair stands for no known position; PaintTo() draws no marker while it is set.
    m_locationPos = wxRealPoint(-1, -1);
    // The paint handler covers the whole client area itself; this style keeps the background from
    // being erased beforehand, which would flicker.
    SetBackgroundStyle(wxBG_STYLE_PAINT);

    const wxString icons = DirHelper::GetPath(DH_ICONS, true);
    wxImage open, closed;
    if (wxFileName::FileExists(icons + "drag.png"))
        open.LoadFile(icons + "drag.png", wxBITMAP_TYPE_PNG);
    if (wxFileName::FileExists(icons + "drag-down.png"))
        closed.LoadFile(icons + "drag-down.png", wxBITMAP_TYPE_PNG);
    for (wxImage* image : {&open, &closed})
        if (image->IsOk())
        {
            // The middle of the image becomes the point that counts as the mouse position. The
            // options must be set before the cursor is built from the image.
            image->SetOption(wxIMAGE_OPTION_CUR_HOTSPOT_X, image->GetWidth() / 2);
            image->SetOption(wxIMAGE_OPTION_CUR_HOTSPOT_Y, image->GetHeight() / 2);
        }
    m_cursorDrag = open.IsOk() ? wxCursor(open) : wxCursor(wxCURSOR_HAND);
    m_cursorDragDown = closed.IsOk() ? wxCursor(closed) : wxCursor(wxCURSOR_SIZING);

    RegisterKeyProfile();
    m_hotKeys = std::make_unique<wxHotKeyManager>(wxString(KeyProfile));
    // Filled once here. The addresses of its layers serve as map keys and process() walks the
    // list, so the servers must not be added to, removed or moved afterwards.
    m_servers = MapDesc::GetServers(false);
    for (const MapServerDesc& server : m_servers)
        for (const MapLayerDesc& layer : server.m_layers)
        {
            // Tile requests carry a shared copy of the layer, so it outlives its request.
            // m_layerByPtr leads from a layer in m_servers to that copy; m_layerKeys leads from
            // the copy's address, which is used in tile keys, back to its owner.
            auto shared = std::make_shared<const MapLayerDesc>(layer);
            m_layerByPtr[&layer] = shared;
            m_layerKeys[shared.get()] = shared;
        }

    m_tileManager = std::make_unique<MapTileManager>();
    m_tileManager->m_observers.Add(this);
    // Pictures shown in place of a tile when the server answers with one of these codes, so that
    // the map itself displays the reason.
    m_tileManager->SetErrorImage(404, DrawErrorTile("Error 404\nFile not found").ConvertToImage());
    m_tileManager->SetErrorImage(403, DrawErrorTile("Error 403\nPermission denied").ConvertToImage());

    // The stored start view, used by InitRoute() when no record holds a usable position.
    m_startCenter.x = QDPreferences::GetValueDouble("/gauges/maps_longitude");
    m_startCenter.y = Mercator::ClampLatitude(QDPreferences::GetValueDouble("/gauges/maps_latitude"));
    const double zoom = QDPreferences::GetValueDouble("/gauges/maps_zoom");
    // A value that is not finite cannot be converted to int, so it is checked first; the rest is
    // limited to the valid zoom levels. For example, 25.7 becomes 25 and then at most
    // TileDesc::MaxZoom.
    m_startZoom = std::isfinite(zoom) ? std::max(0, std::min(TileDesc::MaxZoom, static_cast<int>(zoom))) : 0;

    m_zoomSlider = new bcBarSlider(this, ID_ZOOM_SLIDER, 1, TileDesc::MaxZoom, 1, 0,
                                   wxPoint(m_border + 5, m_border + 5), wxSize(35, 120));
    m_zoomSlider->SetProperty(2000, wxColour(255, 255, 255, 190), false);
    m_zoomSlider->SetProperty(3, 2L, true);
    m_helpPanel =
        new bcLabel(this, -1, wxString(), wxPoint(20, GetClientSize().y + 20), wxSize(10, 10), 17, true);
    m_helpPanel->SetProperty(2000, wxColour(255, 255, 255, 200), false);
    m_helpPanel->Hide();
    m_infoPanel = new bcLabel(this, -1, wxString(), wxDefaultPosition, wxDefaultSize, 17, true);
    m_infoPanel->SetProperty(2000, wxColour(255, 255, 255, 200), false);
    m_infoPanel->Hide();
    CreateServerSelector();
    m_cacheWorker = std::make_unique<ThreadProcess<GPSRouteGauge>>(this);

    Bind(wxEVT_PAINT, &GPSRouteGauge::OnPaint, this);
    Bind(wxEVT_SIZE, &GPSRouteGauge::OnSize, this);
    Bind(wxEVT_LEFT_DOWN, &GPSRouteGauge::OnLeftDown, this);
    Bind(wxEVT_LEFT_UP, &GPSRouteGauge::OnLeftUp, this);
    Bind(wxEVT_MOTION, &GPSRouteGauge::OnMouseMove, this);
    Bind(wxEVT_ENTER_WINDOW, &GPSRouteGauge::OnEnter, this);
    Bind(wxEVT_LEAVE_WINDOW, &GPSRouteGauge::OnLeave, this);
    Bind(wxEVT_MOUSEWHEEL, &GPSRouteGauge::OnWheel, this);
    Bind(wxEVT_KEY_DOWN, &GPSRouteGauge::OnKeyDown, this);
    Bind(wxEVT_SCROLL_CHANGED, &GPSRouteGauge::OnSliderZoom, this, ID_ZOOM_SLIDER);
    Bind(wxEVT_RIGHT_DOWN, &GPSRouteGauge::OnMouseRightDown, this);
    // Bound as a range from the first menu id to the last, so a new menu entry needs an id between
    // them to reach the handler.
    Bind(wxEVT_MENU, &GPSRouteGauge::OnPopupMenu, this, ID_COPY_POSITION, ID_OPEN_MAP_CACHE);
    Bind(EVT_UPDATE_VIEWER, &GPSRouteGauge::OnPosition, this);
    Bind(wxEVT_TIMER, &GPSRouteGauge::OnRefreshTimer, this, ID_REFRESH_TIMER);
    Bind(wxEVT_TEXT_ENTER, &GPSRouteGauge::OnCalcCacheSize, this, ID_CACHE_RESULT, ID_CACHE_PROGRESS);
}

GPSRouteGauge::~GPSRouteGauge()
{
    // The flag is raised first so that the directory walk ends early, and the worker goes before
    // the members that process() reads.
    if (m_cacheWorker)
    {
        m_stopCacheWorker = true;
        m_cacheWorker.reset();
    }
    m_refreshTimer.Stop();
    // Released explicitly, so that the manager is gone before the stores and maps that notify()
    // writes to are destroyed.
    m_tileManager.reset();
}

// Draws a text centred on a tile of the map's size. If the font cannot be loaded, the plain white
// tile is returned. With 256-pixel tiles and two lines of 20, the block starts at 108 and its
// first base line lies at 128.
wxBitmap GPSRouteGauge::DrawErrorTile(const wxString& text) const
{
    wxAgg2 canvas(m_tileSize, m_tileSize, wxColour(255, 255, 255, 200));
    canvas.setPen(wxColour(180, 0, 0, 255));
    if (canvas.loadTTFont(DirHelper::GetPath(DH_FONTS, true) + "HFutura2.ttf", 20))
    {
        // The canvas measures a text of several lines by its last line: the widest line counts.
        const wxArrayString lines = wxSplit(text, '\n', 0);
        double width = 0;
        for (const wxString& line : lines)
            width = std::max(width, canvas.getTTFTextBound(line, 0, 0).width);
        const double lineHeight = canvas.getTTFTextBound(lines.empty() ? wxString() : lines[0], 0, 0).height;
        const double left = (m_tileSize - width) / 2;
        const double top = (m_tileSize - lineHeight * lines.size()) / 2;
        // Text is placed by its first base line, one line height below the top edge.
        canvas.drawTTFText(left, top + lineHeight, text, 0);
    }
    std::unique_ptr<wxBitmap> tile(canvas.renderToBitmap(true));
    return tile ? *tile : wxBitmap();
}

// -1 asks for the selected server. An id that matches none gives the first server, so null means
// that there are no servers at all.
const MapServerDesc* GPSRouteGauge::GetMapServer(int id) const
{
    if (m_servers.empty())
        return nullptr;
    if (id == -1)
        id = m_serverId;
    for (const MapServerDesc& server : m_servers)
        if (server.m_id == id)
            return &server;
    return &m_servers.front();
}

// Stacks one radio button per server and lays a panel around them. The buttons carry the servers'
// ids, and OnServerChange() and SelectServer() depend on that.
void GPSRouteGauge::CreateServerSelector()
{
    wxRect united;
    int y = 20;
    for (const MapServerDesc& server : m_servers)
    {
        if (m_serverId == -1)
            m_serverId = server.m_id;
        auto* button = new bcRadioButton(this, server.m_id, server.m_title, 1, wxPoint(57, y + 2));
        if (server.m_id == m_serverId)
            button->SetValue(true);
        Bind(wxEVT_RADIOBUTTON, &GPSRouteGauge::OnServerChange, this, server.m_id);
        // The first rectangle is taken as it is, because a union starting from the empty one must
        // not pull in the origin.
        united = united.IsEmpty() ? button->GetRect() : united.Union(button->GetRect());
        y += button->GetRect().height + 2;
        m_serverButtons.push_back(button);
    }
    wxRect panel = united.IsEmpty() ? wxRect(55, 20, 0, 0) : united;
    panel.Inflate(2, 2);
    m_serverPanel = new bcLabel(this, -1, wxString(), panel.GetPosition(), panel.GetSize(), 16, true);
    m_serverPanel->SetProperty(2000, wxColour(255, 255, 255, 190), false);
    m_serverPanel->SetProperty(2003, wxColour(0, 0, 0, 200), true);
    m_serverPanel->SetZindex(0, false);
    if (m_servers.empty())
        m_serverPanel->Hide();
}

// Asks once for the position symbols; the flag is also set when there was nothing to register, so
// later calls return at once.
void GPSRouteGauge::require()
{
    if (m_symbolsRegistered)
        return;
    // A gauge bound to no position (the description has none) would wait for values that never come.
    if (m_mgr && !m_gaugeProperties.m_symbolName.empty())
    {
        m_mgr->registerSymbol("latitudeDec");
        m_mgr->registerSymbol("longitudeDec");
    }
    m_symbolsRegistered = true;
}

// Loads the route and brings up the first view. The records must be in place before InitRoute(),
// which derives centre and zoom from them.
void GPSRouteGauge::InitGauge()
{
    const wxLongLong started = wxGetUTCTimeMillis();
    DoubleHashArray records;
    if (m_dataMgr)
        m_dataMgr->getGPSData(records);
    Logger::log(LOG_MESSAGE, wxString::Format("!!!!!! gpsdata c=%i", static_cast<int>(records.size())));
    BuildGPS(std::vector<DoubleHash*>(records.begin(), records.end()));
    InitRoute();
    DrawBorders();
    DrawLocationPoint();
    m_refreshTimer.Start(m_refreshInterval);
    InitHelpPanel();
    wxString keys = m_hotKeys->GetHotKeyStringBySymbol("HELP");
    m_helpHint =
        new bcLabel(this, -1, "Help: press " + keys, wxPoint(m_border + 5, GetClientSize().y - m_border - 25),
                    wxDefaultSize, 17, false);
    m_helpHint->SetProperty(2000, wxColour(255, 255, 255, 180), false);
    m_helpHint->SetProperty(2003, wxColour(0, 0, 0, 255), true);
    // From here on UpdateSize() and refresh() act. The first drawing follows at the next timer
    // tick.
    m_initialized = true;
    m_needRefresh = true;
    Logger::log(LOG_MESSAGE, wxString::Format("GPSRouteGauge::InitGauge() %lld ms",
                                              (wxGetUTCTimeMillis() - started).GetValue()));
}

// Lays out titles and keys as two text levels of one label. The titles go in first, because the
// measured width of their box gives the keys their horizontal position.
void GPSRouteGauge::InitHelpPanel()
{
    m_helpPanel->SetProperty(2005, 3.0, false);
    m_helpPanel->SetProperty(2004, 2.0, false);
    HotKeyDescArray list;
    m_hotKeys->GetHotKeyList(list);
    // Two columns, line by line: the titles, and beside them the keys of each.
    TextDesc titles, keys;
    for (size_t i = 0; i < list.size(); ++i)
    {
        titles.m_text += list[i].m_title + "\n";
        keys.m_text += list[i].m_keystring + "\n";
    }
    titles.m_text.RemoveLast();
    keys.m_text.RemoveLast();
    titles.m_height = keys.m_height = 13;
    titles.m_level = 0;
    m_helpPanel->ChangeLabel(titles);
    const wxRect titleBox = m_helpPanel->GetTextBox(0);
    keys.m_level = 1;
    keys.m_position = wxRealPoint(titleBox.width + 5, 0);
    m_helpPanel->ChangeLabel(keys);
    // The label sizes itself to both columns.
    m_helpPanel->DrawWidget();
    const wxSize client = GetClientSize();
    const wxRect r = m_helpPanel->GetRect();
    m_helpPanel->SetPosition(wxPoint((client.x - r.width) / 2, (client.y - r.height) / 2 + 150));
}

// Shows a panel fully transparent, so that the SlideAlpha() call that follows fades it in instead
// of letting it appear at once.
void GPSRouteGauge::showFaded(bcLabel* panel)
{
    panel->Show(true);
    panel->SetAlpha(0, false);
}

// Slides the panel to the centre while fading in, or 150 pixels down while fading out. The target
// uses the current window size, so a resize between two calls is taken into account.
void GPSRouteGauge::ToggleHelpPanel()
{
    const wxSize client = GetClientSize();
    const wxRect r = m_helpPanel->GetRect();
    wxPoint target((client.x - r.width) / 2, (client.y - r.height) / 2);
    if (m_helpShown)
        target.y += 150;
    else
        showFaded(m_helpPanel);
    // Flipped between the two uses: the branch above needs the old state, SlideAlpha() the new
    // one.
    m_helpShown = !m_helpShown;
    m_helpPanel->SlidePosition(target);
    m_helpPanel->SlideAlpha(m_helpShown);
}

void GPSRouteGauge::SetInfoPanelStr(const wxString& text)
{
    // The text goes in first, since the width of the label depends on it and is needed for
    // centring.
    m_infoPanel->SetLabel(text, 0);
    const int w = m_infoPanel->GetRect().width;
    m_infoPanel->SetPosition(wxPoint((GetClientSize().x - w) / 2, m_border + 10));
    // Only a hidden panel starts from transparent; otherwise each progress text would make it
    // blink.
    if (!m_infoShown)
        showFaded(m_infoPanel);
    m_infoShown = true;
    m_infoPanel->SlideAlpha(true);
    m_needRefresh = true;
}

// Hides the panel and stops the measuring, or shows it and starts a new one. The run number lets
// OnCalcCacheSize() tell current messages from those of an earlier run still waiting in the queue.
void GPSRouteGauge::ToggleInfoPanel()
{
    if (m_infoShown)
    {
        m_infoShown = false;
        // What the measuring posted before it stopped no longer shows the panel again.
        ++m_cacheRun;
        m_infoPanel->SlideAlpha(false);
        if (m_cacheWorker->isRunning())
        {
            m_stopCacheWorker = true;
            m_cacheWorker->stop();
        }
        return;
    }
    if (m_cacheWorker->isRunning())
    {
        showFaded(m_infoPanel);
        m_infoShown = true;
        m_infoPanel->SlideAlpha(true);
        return;
    }
    // The flag is cleared and the run counted before the start, because process() reads both as
    // soon as it begins.
    m_stopCacheWorker = false;
    ++m_cacheRun;
    m_cacheWorker->start(50);
    SetInfoPanelStr("Calculating the size of directories...");
}

// When set, it is called with each folder the size walk enters, from inside process(). An empty
// function is skipped.
std::function<void(const wxString&)> GPSRouteGauge::s_cacheFolderHook;

namespace {
// Adds file sizes to a total that belongs to the caller and looks at the stop flag at each entry.
// Both are held by reference and must outlive the walk.
class CacheSizeWalk : public wxDirTraverser
{
public:
    CacheSizeWalk(const std::atomic<bool>& stop, unsigned long long& total) : m_stop(stop), m_total(total) {}
    wxDirTraverseResult OnFile(const wxString& file) override
    {
        if (m_stop)
            return wxDIR_STOP;
        const wxULongLong size = wxFileName::GetSize(file);
        // A file whose size cannot be read, for instance because it has just been deleted, adds
        // nothing.
        if (size != wxInvalidSize)
            m_total += size.GetValue();
        return wxDIR_CONTINUE;
    }
    wxDirTraverseResult OnDir(const wxString& folder) override
    {
        if (m_stop)
            return wxDIR_STOP;
        if (GPSRouteGauge::s_cacheFolderHook)
            GPSRouteGauge::s_cacheFolderHook(folder);
        // Looked at again because the flag may have been raised while the hook ran.
        return m_stop ? wxDIR_STOP : wxDIR_CONTINUE;
    }

private:
    const std::atomic<bool>& m_stop;
    unsigned long long& m_total;
};
} // namespace

// Run by m_cacheWorker: sums the cache folders of all servers and reports through events carrying
// the run number, without touching a widget. A stop ends it without a result. It returns false on
// every path.
bool GPSRouteGauge::process()
{
    const int run = m_cacheRun;
    unsigned long long total = 0;
    for (const MapServerDesc& server : m_servers)
        for (const MapLayerDesc& layer : server.m_layers)
        {
            if (m_stopCacheWorker)
                return false;
            Logger::log(LOG_MESSAGE, "layer: " + server.m_title + " / " + layer.m_title);
            wxCommandEvent progress(wxEVT_TEXT_ENTER, ID_CACHE_PROGRESS);
            // Clone() gives the event its own character buffer, so that no string data is shared
            // between the worker and the receiving side.
            progress.SetString(wxString("Prepare information: getting dir size for " + server.m_title +
                                        "\nPath: " + layer.m_cacheDir + "\nFetching...")
                                   .Clone());
            progress.SetInt(run);
            AddPendingEvent(progress);
            // A layer whose folder does not exist yet counts as zero and the sum goes on.
            if (!wxDir::Exists(layer.m_cacheDir))
                continue;
            // A tile cache holds many thousands of files: walking it entry by entry lets a hidden
            // panel stop the measuring at once instead of after the whole tree has been listed.
            CacheSizeWalk walk(m_stopCacheWorker, total);
            wxDir dir(layer.m_cacheDir);
            if (dir.IsOpened())
                dir.Traverse(walk);
            if (m_stopCacheWorker)
                return false;
        }
    wxCommandEvent result(wxEVT_TEXT_ENTER, ID_CACHE_RESULT);
    result.SetString(humanSize(total).Clone());
    result.SetInt(run);
    AddPendingEvent(result);
    return false;
}

void GPSRouteGauge::OnCalcCacheSize(wxCommandEvent& event)
{
    // The message belongs to a measuring that was hidden or replaced meanwhile; showing it would
    // bring the panel back.
    if (event.GetInt() != m_cacheRun)
        return;
    if (event.GetId() == ID_CACHE_PROGRESS)
        SetInfoPanelStr(event.GetString());
    else if (event.GetId() == ID_CACHE_RESULT)
    {
        wxString location;
        if (const MapServerDesc* server = GetMapServer())
            for (const MapLayerDesc& layer : server->m_layers)
                location += (location.empty() ? "" : ", ") + layer.m_cacheDir;
        SetInfoPanelStr("Cache\n - location: " + location + "\n - size: " + event.GetString() +
                        "\n\nMemory usage: ~" + humanSize(GetModelSize() + GetRouteModelSize()));
    }
}

// Replaces the route; the smart pointers in m_route take over the records. The cached tile
// positions are derived from the old route, so they are cleared with it.
void GPSRouteGauge::BuildGPS(const std::vector<DoubleHash*>& records)
{
    m_route.clear();
    m_routeRefs.clear();
    for (DoubleHash* record : records)
        m_route.emplace_back(record);
}

// Gives the bounds of the usable fixes in degrees, with y as the southern edge. Fixes at (11.5,
// 48.1) and (11.7, 48.0) give x 11.5, y 48.0, width 0.2 and height 0.1. Four zeros mean no fix; a
// single fix cannot be confused with that, since usableFix() refuses coordinates near zero.
wxRealRect GPSRouteGauge::SearchBorder() const
{
    double north = -100, south = 100, west = 200, east = -200;
    bool any = false;
    for (const auto& values : m_route)
    {
        double lon = 0, lat = 0;
        if (!usableFix(values.get(), lon, lat))
            continue;
        lat = Mercator::ClampLatitude(lat);
        any = true;
        north = std::max(north, lat);
        south = std::min(south, lat);
        west = std::min(west, lon);
        east = std::max(east, lon);
    }
    if (!any)
        return wxRealRect(0, 0, 0, 0);
    return wxRealRect(west, south, east - west, north - south);
}

// Measures the map area inside the border in tiles, fractions included: 788 by 532 pixels with a
// border of 10 and 256-pixel tiles give 3 by 2. False means that the border leaves no room, and
// callers then skip their work, which also spares them a division by zero.
bool GPSRouteGauge::MapAreaTiles(double& width, double& height) const
{
    const wxSize client = GetClientSize();
    const int aw = client.x - 2 * m_border;
    const int ah = client.y - 2 * m_border;
    width = double(aw) / m_tileSize;
    height = double(ah) / m_tileSize;
    return aw > 0 && ah > 0;
}

// Fits the view to the route, or to the stored start position when there is none, then requests
// the tiles and sets the slider.
void GPSRouteGauge::InitRoute()
{
    double W = 0, H = 0;
    if (!MapAreaTiles(W, H))
        return;
    const wxRealRect R = SearchBorder();
    Logger::log(LOG_MESSAGE, "route rect: " + R.GetAsStringBorders(6));
    if (R.width == 0 && R.height == 0 && R.x == 0 && R.y == 0)
    {
        m_zoom = m_startZoom;
        const wxRealPoint c = Mercator::deg2tileRef(m_startCenter, m_zoom);
        m_mapRect = Mercator::GetDegFromTileRef(wxRealRect(c.x - W / 2, c.y - H / 2, W, H), m_zoom);
    }
    else
    {
        m_routeRect = R;
        // Each axis looks for the last zoom at which the route still fits. In an area 3 tiles
        // wide, a route of 1.6 tiles at zoom 13 has 3.2 at zoom 14, so zoomX becomes 13. If zoomY
        // is 15, the smaller value 13 fits both; if the height never outgrows the area, zoomY
        // stays -1 and the larger value picks 13.
        int zoomX = -1, zoomY = -1;
        for (int a = 1; a <= TileDesc::MaxZoom && (zoomX == -1 || zoomY == -1); ++a)
        {
            const wxRealRect T = Mercator::GetTileRealRect(m_routeRect, a);
            if (T.width > W && zoomX == -1)
                zoomX = a - 1;
            if (T.height > H && zoomY == -1)
                zoomY = a - 1;
        }
        int z = 0;
        if (zoomX == 0 || zoomY == 0 || (zoomX == -1 && zoomY == -1))
        {
            Logger::log(LOG_MESSAGE, "zoom_level fail");
            z = TileDesc::MaxZoom;
        }
        else if (zoomX == -1 || zoomY == -1)
            z = std::max(zoomX, zoomY);
        else
            z = std::min(zoomX, zoomY);
        Logger::log(LOG_MESSAGE, wxString::Format("valid zoomlevel: %i", z));
        const wxRealRect T = Mercator::GetTileRealRect(m_routeRect, z);
        // The centre is taken in tile units, not in degrees, because latitude is not linear on a
        // Mercator map and the route would sit off the middle.
        const double cx = T.x + T.width / 2, cy = T.y + T.height / 2;
        m_mapRect = Mercator::GetDegFromTileRef(wxRealRect(cx - W / 2, cy - H / 2, W, H), z);
        m_zoom = z;
    }
    // Requests noted for another zoom level are no longer needed. With the zoom unchanged, as
    // after many resizes, they stay.
    if (m_zoom != m_tileZoomSeen)
    {
        m_tileManager->ClearRequested();
        m_tileZoomSeen = m_zoom;
    }
    RequestView();
    m_zoomSlider->ChangeValue(m_zoom);
}

// Gives the tile range of the view, both ends included and limited to the 2^zoom columns and rows
// of the world. At zoom 3, a view from 2.4 that is 3 tiles wide gives 2 to 6, one column more than
// is visible. False means no room or a view wholly off the map.
bool GPSRouteGauge::ViewTileRange(int& x0, int& y0, int& x1, int& y1) const
{
    double W = 0, H = 0;
    if (!MapAreaTiles(W, H))
        return false;
    const wxRealRect ref = Mercator::GetTileRealRect(m_mapRect, m_zoom);
    const int maxTile = (1 << m_zoom) - 1;
    x0 = std::max(0, int(std::floor(ref.x)));
    x1 = std::min(maxTile, int(std::ceil(ref.x + ref.width)));
    y0 = std::max(0, int(std::floor(ref.y)));
    y1 = std::min(maxTile, int(std::ceil(ref.y + ref.height)));
    return x0 <= x1 && y0 <= y1;
}

// Asks the manager for the tiles in view that m_tiles does not hold, for the visible layers of the
// selected server. It reads m_mapRect and m_zoom, so both must be up to date before the call.
void GPSRouteGauge::RequestView()
{
    int x0 = 0, y0 = 0, x1 = -1, y1 = -1;
    const MapServerDesc* server = GetMapServer();
    if (!server || !ViewTileRange(x0, y0, x1, y1))
        return;
    for (size_t i = 0; i < server->m_layers.size(); ++i)
    {
        const MapLayerDesc& layer = server->m_layers[i];
        if (!layer.m_show)
            continue;
        auto shared = LayerOf(*server, i);
        for (int x = x0; x <= x1; ++x)
            for (int y = y0; y <= y1; ++y)
                if (!m_tiles.Has(TileBitmapStore::Key(shared.get(), m_zoom, x, y)))
                    m_tileManager->Request(TileDesc(x, y, m_zoom, shared), true);
    }
}

void GPSRouteGauge::CheckMapTiles()
{
    RequestView();
}

// Redoes what depends on the window size. InitRoute() fits the view again, so a resize gives up
// the user's own pan and zoom.
void GPSRouteGauge::UpdateSize()
{
    if (!m_initialized)
        return;
    InitRoute();
    DrawBorders();
    DrawLocationPoint();
    m_needRefresh = true;
}

// Renders shadow, border line and margin once per size into a bitmap that PaintTo() lays over the
// map. If the canvas cannot be made, the bitmap stays invalid and no frame is drawn.
void GPSRouteGauge::DrawBorders()
{
    const wxSize size = GetClientSize();
    m_frameBitmap = wxBitmap();
    wxAgg2 canvas(size, wxColour(0, 0, 0, 0));
    if (!canvas.IsCreated())
        return;
    const int b = m_border, iw = size.x - 2 * b, ih = size.y - 2 * b, t = b - 1;
    if (iw > 0 && ih > 0)
    {
        canvas.drawInnerRectShadow(6, 150, wxRect(b + 1, b + 1, iw - 2, ih - 2), *wxBLACK);
        canvas.setPen(wxAggPen(BorderColour, 2.0, 0));
        canvas.setTransparentBrush();
        canvas.drawRoundedRectangle(b, b, iw, ih, 2.0);
    }
    // The map shows through a translucent white margin.
    canvas.getBrush()->SetStyle(wxAggBrush::SOLID);
    canvas.setBrush(wxColour(255, 255, 255, 180));
    canvas.setTransparentPen();
    // The four strips meet without overlapping: the side ones start below the top strip and end
    // above the bottom one. Overlapping corners would be painted twice and come out less
    // transparent.
    canvas.drawRectangle(0, 0, size.x, t);
    canvas.drawRectangle(0, size.y - t, size.x, t);
    canvas.drawRectangle(0, t, t, size.y - 2 * t);
    canvas.drawRectangle(size.x - t, t, t, size.y - 2 * t);
    std::unique_ptr<wxBitmap> frame(canvas.renderToBitmap(true));
    if (frame)
        m_frameBitmap = *frame;
}

void GPSRouteGauge::DrawLocationPoint()
{
    const double s = PointerSize;
    const int n = static_cast<int>(std::ceil(s));
    m_locationBitmap = wxBitmap();
    wxAgg canvas(n, n);
    if (!canvas.IsCreated())
        return;
    canvas.clear(wxColour(0, 0, 0, 0));
    // Radii of 7, 4.9 and 1.4 pixels for a marker of 14. They are drawn from large to small, so
    // each smaller disc lies on the one before.
    const struct
    {
        double radius;
        wxColour colour;
    } rings[] = {{s / 2, PointerOuter}, {s * 0.7 / 2, PointerRing}, {s * 0.2 / 2, PointerOuter}};
    for (const auto& ring : rings)
    {
        canvas.setBrush(ring.colour);
        canvas.drawFilledCircle(s / 2, s / 2, ring.radius);
    }
    std::unique_ptr<wxBitmap> marker(canvas.renderToBitmap());
    if (marker)
        m_locationBitmap = *marker;
}

// Looks the layer up by its address, so `server` must be the element in m_servers itself; a copy
// gives null. The index is not checked here, GetLayer() does that.
std::shared_ptr<const MapLayerDesc> GPSRouteGauge::LayerOf(const MapServerDesc& server, size_t index) const
{
    auto found = m_layerByPtr.find(&server.m_layers[index]);
    return found == m_layerByPtr.end() ? nullptr : found->second;
}

// A fresh store with the same budget takes the place of the old one. PaintTiles() then misses the
// overlays and draws them again from the route.
void GPSRouteGauge::DropRouteOverlays()
{
    m_routeTiles = TileBitmapStore(RouteBudgetBytes);
}

std::shared_ptr<const MapLayerDesc> GPSRouteGauge::GetLayer(size_t server, size_t layer) const
{
    if (server >= m_servers.size() || layer >= m_servers[server].m_layers.size())
        return nullptr;
    return LayerOf(m_servers[server], layer);
}

// Receives a loaded tile from the tile manager as a bag with the entries "tile" and "image"; an
// incomplete bag is logged and ignored. Tiles of other zoom levels are stored as well and serve
// when the user returns there.
void GPSRouteGauge::notify(wxVariantHash& bag)
{
    auto tileEntry = bag.find("tile");
    if (tileEntry == bag.end())
    {
        Logger::log(LOG_MESSAGE, wxString::Format("no tile, hash size=%i", static_cast<int>(bag.size())));
        return;
    }
    auto imageEntry = bag.find("image");
    if (imageEntry == bag.end())
    {
        Logger::log(LOG_MESSAGE, wxString::Format("no image, hash size=%i", static_cast<int>(bag.size())));
        return;
    }
    TileDesc tile;
    tile << tileEntry->second;
    // The key uses the layer's address, so a layer that is not one of this gauge's shared copies
    // is refused.
    if (!tile.m_layer || !m_layerKeys.count(tile.m_layer.get()))
        return;
    wxImage image;
    image << imageEntry->second;
    if (!image.IsOk())
        return;
    const auto evicted = m_tiles.Put(
        TileBitmapStore::Key(tile.m_layer.get(), tile.m_zoom, tile.m_x, tile.m_y), wxBitmap(image));
    // The manager is told of evicted tiles so that it does not go on treating them as delivered;
    // RequestView() asks for them again when they come back into view. The key is ordered layer,
    // zoom, x, y, while TileDesc takes x, y, zoom, layer.
    for (const TileBitmapStore::Key& key : evicted)
    {
        auto layer = m_layerKeys.find(std::get<0>(key));
        if (layer != m_layerKeys.end())
            m_tileManager->Forget(
                TileDesc(std::get<2>(key), std::get<3>(key), std::get<1>(key), layer->second));
    }
    // Many tiles arriving between two timer ticks lead to a single repaint.
    m_needRefresh = true;
}

// Converts a tile position to client pixels. With the view starting at 2.4, tiles of 256 and a
// border of 10, column 2 gives -102.4, rounded to -102, and thus -92; column 3 gives 154 and thus
// 164, exactly one tile further.
wxPoint GPSRouteGauge::TilePixel(double column, double row, const wxRealRect& ref) const
{
    return wxPoint(static_cast<int>(std::lround((column - ref.x) * m_tileSize)) + m_border,
                   static_cast<int>(std::lround((row - ref.y) * m_tileSize)) + m_border);
}

// Projects the route once per zoom level and keeps the result, since drawing overlays asks for it
// repeatedly. Unusable fixes are left out, so their neighbours are joined directly. The reference
// is valid until BuildGPS() clears the cache.
const std::vector<wxRealPoint>& GPSRouteGauge::RouteRefs(int zoom)
{
    auto found = m_routeRefs.find(zoom);
    if (found != m_routeRefs.end())
        return found->second;
    std::vector<wxRealPoint>& refs = m_routeRefs[zoom];
    for (const auto& values : m_route)
    {
        double lon = 0, lat = 0;
        if (usableFix(values.get(), lon, lat))
            refs.push_back(Mercator::deg2tileRef(clampedDegrees(lon, lat), zoom));
    }
    return refs;
}

// Draws the part of the route that crosses one tile on a transparent ground. An invalid bitmap
// means that the route does not touch it; PaintTiles() stores that answer too, so the test is not
// repeated at each paint.
wxBitmap GPSRouteGauge::DrawRouteTile(int zoom, int x, int y)
{
    const wxRealRect degrees = Mercator::tile2DegRect(x, y, zoom);
    // Inflated by the halo, so that a route along a tile edge is not cut off.
    const double margin = HaloWidth / m_tileSize;
    wxRealRect route = m_routeRect;
    // The small constant gives the rectangle some size even where a route runs exactly north-south
    // or east-west.
    route.Inflate(std::fabs(degrees.width) * margin + 1e-9, std::fabs(degrees.height) * margin + 1e-9);
    if (!degrees.Intersects(route))
        return wxNullBitmap;
    const std::vector<wxRealPoint>& refs = RouteRefs(zoom);
    if (refs.size() < 2)
        return wxNullBitmap;
    // The route can enter and leave a tile several times, so it is cut into runs. Joining them in
    // one line would draw false connections across the tile.
    std::vector<RealPointArray> runs(1);
    for (size_t i = 1; i < refs.size(); ++i)
    {
        wxRealPoint a = refs[i - 1], b = refs[i];
        // Repeated positions, as recorded while standing still, add no line.
        if (a == b)
            continue;
        if (!clipSegment(a, b, x - margin, y - margin, x + 1 + margin, y + 1 + margin))
        {
            if (!runs.back().IsEmpty())
                runs.emplace_back();
            continue;
        }
        const RealPointArray& run = runs.back();
        // Tile units become pixels within this tile: at column 5 with 256 pixels, 5.5 becomes 128.
        const wxRealPoint pa((a.x - x) * m_tileSize, (a.y - y) * m_tileSize);
        const wxRealPoint pb((b.x - x) * m_tileSize, (b.y - y) * m_tileSize);
        // A segment continues the run when it starts exactly where the last one ended. A start
        // moved by clipping does not match, which opens a new run.
        if (run.IsEmpty() || run.Last() != pa)
        {
            if (!run.IsEmpty())
                runs.emplace_back();
            runs.back().Add(pa);
        }
        runs.back().Add(pb);
    }
    bool any = false;
    for (const auto& run : runs)
        any = any || run.GetCount() >= 2;
    if (!any)
        return wxNullBitmap;
    // One pixel larger than the tile, so it reaches over the seam to the next one.
    const unsigned side = unsigned(m_tileSize + 1);
    wxAgg2 canvas(side, side, wxColour(0, 0, 0, 0));
    if (!canvas.IsCreated())
        return wxNullBitmap;
    // The white halo first, then the route over it.
    for (const auto& [colour, width] :
         {std::make_pair(HaloColour, HaloWidth), std::make_pair(RouteColour, RouteWidth)})
    {
        wxAggPen pen(colour, width, 0);
        pen.SetCap(wxAGG_CAP_SQUARE);
        canvas.setPen(pen);
        // All runs get their halo before the first route line is drawn; otherwise the halo of one
        // run could cover the line of another where they cross.
        for (const auto& run : runs)
            canvas.drawLine(run, false);
    }
    std::unique_ptr<wxImage> image(canvas.renderToImage(true));
    return image && image->IsOk() ? wxBitmap(*image) : wxNullBitmap;
}

// Paints the tiles at hand, layer by layer, then the route. A tile still missing leaves the white
// ground, and its arrival triggers another paint.
void GPSRouteGauge::PaintTiles(wxDC& dc)
{
    int x0 = 0, y0 = 0, x1 = -1, y1 = -1;
    if (!ViewTileRange(x0, y0, x1, y1))
        return;
    const wxRealRect ref = Mercator::GetTileRealRect(m_mapRect, m_zoom);
    if (const MapServerDesc* server = GetMapServer())
        for (size_t i = 0; i < server->m_layers.size(); ++i)
        {
            if (!server->m_layers[i].m_show)
                continue;
            auto layer = LayerOf(*server, i);
            for (int x = x0; x <= x1; ++x)
                for (int y = y0; y <= y1; ++y)
                    if (const wxBitmap* tile = m_tiles.Get(TileBitmapStore::Key(layer.get(), m_zoom, x, y)))
                        dc.DrawBitmap(*tile, TilePixel(x, y, ref), true);
        }
    // The route lies over every layer.
    for (int x = x0; x <= x1; ++x)
        for (int y = y0; y <= y1; ++y)
        {
            // The address of the store takes the layer's place in the key. The overlays have their
            // own store and budget, so they and the map tiles do not push each other out.
            const TileBitmapStore::Key key(&m_routeTiles, m_zoom, x, y);
            const wxBitmap* overlay = m_routeTiles.Get(key);
            if (!overlay)
            {
                m_routeTiles.Put(key, DrawRouteTile(m_zoom, x, y));
                overlay = m_routeTiles.Get(key);
            }
            // An invalid bitmap here records that this tile has no route, so there is nothing to
            // draw.
            if (overlay && overlay->IsOk())
                dc.DrawBitmap(*overlay, TilePixel(x, y, ref), true);
            if (m_debugFlags & DEBUG_TILES)
                PaintTileAid(dc, x, y, TilePixel(x, y, ref));
        }
    m_viewTiles = wxRect(wxPoint(x0, y0), wxPoint(x1, y1));
}

// Draws the left and top edge of a tile and its limits in degrees. The neighbours contribute the
// other two edges.
void GPSRouteGauge::PaintTileAid(wxDC& dc, int x, int y, const wxPoint& p)
{
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.SetPen(*wxBLACK_PEN);
    dc.DrawLine(p, p + wxPoint(m_tileSize, 0));
    dc.DrawLine(p, p + wxPoint(0, m_tileSize));
    const wxString text =
        wxString::Format("left = %.5f\nright = %.5f\ntop = %.5f\nbottom = %.5f",
                         Mercator::tileX2long(x, m_zoom), Mercator::tileX2long(x + 1, m_zoom),
                         Mercator::tileY2lat(y, m_zoom), Mercator::tileY2lat(y + 1, m_zoom)) +
        wxString::Format("\ntileX = %i\ntileY = %i", x, y);
    wxCoord tw = 0, th = 0;
    dc.GetMultiLineTextExtent(text, &tw, &th);
    const wxPoint at(p.x + (m_tileSize - tw) / 2, p.y + (m_tileSize - th) / 2);
    // The box is 4 pixels larger than the text and is drawn 2 pixels up and left of it, which
    // leaves an even margin.
    wxAgg2 box(unsigned(tw + 4), unsigned(th + 4), wxColour(0, 0, 0, 0));
    box.getBrush()->SetStyle(wxAggBrush::SOLID);
    box.setBrush(wxColour(255, 255, 255, 180));
    box.drawRectangle(0, 0, tw + 4, th + 4);
    std::unique_ptr<wxBitmap> boxBitmap(box.renderToBitmap(true));
    if (boxBitmap)
        dc.DrawBitmap(*boxBitmap, at - wxPoint(2, 2), false);
    DrawHelper::DrawMultiLineText(&dc, text, at, wxALIGN_CENTER_HORIZONTAL | wxALIGN_CENTER_VERTICAL);
}

// Maps a tile position to a client pixel by its share of the view; GetTileRefPosByClientPos() is
// the reverse. The view must have a size, so callers check MapAreaTiles() first.
wxPoint GPSRouteGauge::PointPixel(const wxRealPoint& p, const wxSize& size) const
{
    const wxRealRect ref = Mercator::GetTileRealRect(m_mapRect, m_zoom);
    return wxPoint(m_border + static_cast<int>((p.x - ref.x) / ref.width * (size.x - 2 * m_border)),
                   m_border + static_cast<int>((p.y - ref.y) / ref.height * (size.y - 2 * m_border)));
}

void GPSRouteGauge::PaintLocPos(wxDC& dc)
{
    double W = 0, H = 0;
    if (!m_locationBitmap.IsOk() || !MapAreaTiles(W, H))
        return;
    const wxRealPoint p = Mercator::deg2tileRef(clampedDegrees(m_locationPos.x, m_locationPos.y), m_zoom);
    wxRealRect ref = Mercator::GetTileRealRect(m_mapRect, m_zoom);
    // A position outside the view is left out; otherwise the marker would appear on the margin or
    // beyond it.
    if (!(p.x >= ref.x && p.x <= ref.x + ref.width && p.y >= ref.y && p.y <= ref.y + ref.height))
        return;
    // Half the marker's size, 7 pixels, so that its centre and not its corner lies on the
    // position.
    const int half = static_cast<int>(std::ceil(PointerSize * 0.5));
    dc.DrawBitmap(m_locationBitmap, PointPixel(p, GetClientSize()) - wxPoint(half, half), true);
}

void GPSRouteGauge::PaintDebug(wxDC& dc)
{
    double W = 0, H = 0;
    if (!MapAreaTiles(W, H))
        return;
    if (m_debugFlags & DEBUG_POINTS)
    {
        dc.SetPen(*wxRED_PEN);
        // A square of 5 by 5 pixels, shifted by 2, has its middle pixel on the recorded point.
        for (const wxRealPoint& p : RouteRefs(m_zoom))
            dc.DrawRectangle(PointPixel(p, GetClientSize()) - wxPoint(2, 2), wxSize(5, 5));
    }
    if (m_debugFlags & DEBUG_POSITION)
        PaintDebugPos(dc);
}

void GPSRouteGauge::PaintDebugPos(wxDC& dc)
{
    const wxRealPoint p = GetTileRefPosByClientPos(m_mousePos);
    const wxRealPoint d = Mercator::tileRef2deg(p, m_zoom);
    const wxString readout =
        wxString::Format("deg.x=%.5f\ndeg.y=%.5f\nmerc.x=%.2f\nmerc.y=%.2f", d.x, d.y, p.x, p.y);
    dc.SetPen(*wxRED_PEN);
    const wxPoint m = m_mousePos;
    dc.DrawLine(m - wxPoint(20, 20), m + wxPoint(20, 20));
    dc.DrawLine(m + wxPoint(20, -20), m + wxPoint(-20, 20));
    // The view's edges, in the middle above the bottom border, tell where the whole window lies.
    const wxString view = m_mapRect.GetAsStringBorders(5);
    wxCoord vw = 0, vh = 0;
    dc.GetMultiLineTextExtent(view, &vw, &vh);
    // Drawn before the white brush is chosen; a white filling would cover the cross just drawn.
    dc.DrawEllipse(m.x - 16, m.y - 16, 32, 32);
    dc.SetBrush(*wxWHITE_BRUSH);
    const wxSize client = GetClientSize();
    const wxRect viewBox((client.x - vw) / 2, client.y - vh - 2 * m_border, vw, vh);
    dc.DrawRectangle(wxRect(viewBox).Inflate(2));
    dc.DrawText(view, viewBox.x, viewBox.y + 1);
    wxCoord rw = 0, rh = 0;
    dc.GetMultiLineTextExtent(readout, &rw, &rh);
    dc.DrawRectangle(m.x + 15, m.y + 15, rw + 4, rh + 4);
    DrawHelper::DrawMultiLineText(&dc, readout, wxPoint(m.x + 17, m.y + 17), 0);
}

// The order is the stacking: map and route, position marker, drawing aids, widgets, frame, and on
// top the texts that must stay readable.
void GPSRouteGauge::PaintTo(wxDC& dc)
{
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    PaintTiles(dc);
    if (m_locationPos != wxRealPoint(-1, -1))
        PaintLocPos(dc);
    PaintDebug(dc);
    // Every paint draws the whole client area.
    PaintWidgets(dc, wxRect(GetClientSize()));
    if (m_frameBitmap.IsOk())
        dc.DrawBitmap(m_frameBitmap, 0, 0, true);
    PaintAttribution(dc);
    PaintUnbound(dc);
}

void GPSRouteGauge::PaintUnbound(wxDC& dc)
{
    // The notice appears when the gauge is bound to no position and there are fewer than two
    // records, so a loaded route is enough to suppress it.
    if (!m_gaugeProperties.m_symbolName.empty() || m_route.size() >= 2)
        return;
    const wxString text = NoPositionText();
    const wxSize size = GetClientSize();
    const wxSize extent = dc.GetTextExtent(text);
    // A text wider than the window starts at the border instead of left of it.
    const int x = std::max(m_border, (size.x - extent.x) / 2), y = (size.y - extent.y) / 2;
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(wxColour(255, 255, 255)));
    dc.DrawRectangle(x - 4, y - 2, extent.x + 8, extent.y + 4);
    dc.SetTextForeground(wxColour(0, 0, 0));
    dc.DrawText(text, x, y);
}

// Prints the selected server's credit in the lower right corner of the map area, on white so that
// it can be read over any tile. The font is set before measuring, as the box is sized from the
// text.
void GPSRouteGauge::PaintAttribution(wxDC& dc)
{
    const MapServerDesc* server = GetMapServer(-1);
    if (!server || server->m_attribution.empty())
        return;
    wxFont font = dc.GetFont().IsOk() ? dc.GetFont() : *wxNORMAL_FONT;
    font.SetPointSize(7);
    dc.SetFont(font);
    const wxSize text = dc.GetTextExtent(server->m_attribution);
    const wxSize size = GetClientSize();
    const int x = size.x - m_border - text.x - 4, y = size.y - m_border - text.y - 2;
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(wxColour(255, 255, 255)));
    dc.DrawRectangle(x - 3, y - 1, text.x + 6, text.y + 2);
    dc.SetTextForeground(wxColour(0, 0, 0));
    dc.DrawText(server->m_attribution, x, y);
}

void GPSRouteGauge::OnPaint(wxPaintEvent&)
{
    wxBufferedPaintDC dc(this);
    PaintTo(dc);
    DrawExtraLayer(dc);
}

void GPSRouteGauge::OnSize(wxSizeEvent& event)
{
    UpdateSize();
    event.Skip();
}

// The one place that turns m_needRefresh into a repaint, so a burst of changes within one interval
// costs a single drawing.
void GPSRouteGauge::OnRefreshTimer(wxTimerEvent&)
{
    if (m_needRefresh)
        Refresh(false);
    m_needRefresh = false;
}

// Changes the zoom so that the spot at the anchor's share of the view keeps that share. With a
// share of 0.25, a view from 8 and a width of 4 tiles, the spot is 9; one level deeper it is 18,
// so the new view starts at 17. The width in tiles stays the same, as the window does.
void GPSRouteGauge::ZoomTo(int zoom, const wxPoint& anchor)
{
    zoom = std::max(0, std::min(TileDesc::MaxZoom, zoom));
    if (zoom == m_zoom)
        return;
    double W = 0, H = 0;
    if (!MapAreaTiles(W, H))
        return;
    const wxSize client = GetClientSize();
    const wxPoint a = anchor == wxDefaultPosition ? wxPoint(client.x / 2, client.y / 2) : anchor;
    const wxRealRect ref = Mercator::GetTileRealRect(m_mapRect, m_zoom);
    const double fx = double(a.x) / client.x, fy = double(a.y) / client.y;
    const wxRealPoint at(fx * ref.width + ref.x, fy * ref.height + ref.y);
    const wxRealPoint n = Mercator::deg2tileRef(Mercator::tileRef2deg(at, m_zoom), zoom);
    const wxRealRect moved(n.x - ref.width * fx, n.y - ref.height * fy, ref.width, ref.height);
    const wxRealRect area = Mercator::GetDegFromTileRef(moved, zoom);
    // The top row comes from the northern edge, which is y plus height, since the rectangle's y is
    // the southern one.
    m_viewTiles = wxRect(Mercator::long2tileX(area.x, zoom), Mercator::lat2tileY(area.y + area.height, zoom),
                         int(std::ceil(double(client.x - 2 * m_border) / m_tileSize)) + 1,
                         int(std::ceil(double(client.y - 2 * m_border) / m_tileSize)) + 1);
    // Rectangle and zoom change together before CheckMapTiles(), which would otherwise request
    // tiles for a mixture of old and new view.
    m_mapRect = area;
    m_zoom = zoom;
    m_tileManager->ClearRequested();
    m_tileZoomSeen = m_zoom;
    CheckMapTiles();
    m_zoomSlider->ChangeValue(m_zoom);
    m_needRefresh = true;
}

// Moves the view by a tenth of a tile, which is the same distance on the screen at each zoom
// level. Row numbers grow southwards, so north is a subtraction. An unknown direction leaves the
// view where it is.
void GPSRouteGauge::MoveMap(int direction)
{
    wxRealRect ref = Mercator::GetTileRealRect(m_mapRect, m_zoom);
    switch (direction)
    {
    case 0:
        ref.x -= 0.1;
        break;
    case 1:
        ref.x += 0.1;
        break;
    case 2:
        ref.y -= 0.1;
        break;
    case 3:
        ref.y += 0.1;
        break;
    default:
        break;
    }
    m_mapRect = Mercator::GetDegFromTileRef(ref, m_zoom);
    CheckMapTiles();
    m_needRefresh = true;
}

wxRealPoint GPSRouteGauge::GetTileRefPosByClientPos(const wxPoint& pos) const
{
    const wxRealRect ref = Mercator::GetTileRealRect(m_mapRect, m_zoom);
    const wxSize client = GetClientSize();
    // At least 1, so a window smaller than its border does not cause a division by zero.
    const double w = std::max(1, client.x - 2 * m_border), h = std::max(1, client.y - 2 * m_border);
    return wxRealPoint((pos.x - m_border) / w * ref.width + ref.x,
                       (pos.y - m_border) / h * ref.height + ref.y);
}

// Gives longitude first, then latitude, for example "11.576124,48.137154". FromCDouble() writes a
// decimal point in any locale, so the comma is clearly the separator.
wxString GPSRouteGauge::PositionText(const wxPoint& pos) const
{
    const wxRealPoint d = Mercator::tileRef2deg(GetTileRefPosByClientPos(pos), m_zoom);
    return wxString::FromCDouble(d.x, 6) + "," + wxString::FromCDouble(d.y, 6);
}

void GPSRouteGauge::OnSliderZoom(wxScrollEvent& event)
{
    // A position of 0 counts as not delivered and the slider is asked instead; its own range
    // starts at 1.
    ZoomTo(event.GetPosition() ? event.GetPosition() : int(m_zoomSlider->GetValue()), wxDefaultPosition);
    m_needRefresh = true;
}

void GPSRouteGauge::OnWheel(wxMouseEvent& event)
{
    Zoom(event.GetWheelRotation() > 0 ? 1 : -1, event.GetPosition());
    m_needRefresh = true;
}

// Remembers the pointer and the view at the start of a drag. In edit mode the mouse belongs to the
// dashboard, so the map does not react.
void GPSRouteGauge::OnLeftDown(wxMouseEvent& event)
{
    if (!IsEditMode())
    {
        m_mouseState |= DRAGGING;
        m_dragStart = event.GetPosition();
        m_dragMapRect = m_mapRect;
        SetCursor(m_cursorDragDown);
    }
    event.Skip();
}

void GPSRouteGauge::OnMouseMove(wxMouseEvent& event)
{
    if (!IsEditMode())
    {
        if (m_mouseState & DRAGGING)
        {
            // Computed from the view at the start of the drag and not from the last step, so
            // rounding errors do not add up. Dragging 128 pixels to the right with 256-pixel tiles
            // moves the view half a tile west, and the map follows the pointer.
            wxRealRect ref = Mercator::GetTileRealRect(m_dragMapRect, m_zoom);
            ref.x -= double(event.GetX() - m_dragStart.x) / m_tileSize;
            ref.y -= double(event.GetY() - m_dragStart.y) / m_tileSize;
            m_mapRect = Mercator::GetDegFromTileRef(ref, m_zoom);
            CheckMapTiles();
            m_needRefresh = true;
        }
        else
            SetCursor(m_cursorDrag);
        m_mousePos = event.GetPosition();
        if (m_debugFlags & DEBUG_POSITION)
            m_needRefresh = true;
    }
    event.Skip();
}

void GPSRouteGauge::OnLeftUp(wxMouseEvent& event)
{
    if (IsEditMode())
    {
        event.Skip();
        return;
    }
    m_mouseState &= ~DRAGGING;
    m_dragStart = wxPoint(-1, -1);
    SetCursor(m_cursorDrag);
    // The canvas widgets (slider, buttons) still hear the release.
    event.Skip();
}

void GPSRouteGauge::OnEnter(wxMouseEvent& event)
{
    // Entering starts without a drag: a button released outside the gauge does not reach
    // OnLeftUp(), and the map would stick to the pointer.
    m_mouseState = 0;
    event.Skip();
}

void GPSRouteGauge::OnLeave(wxMouseEvent& event)
{
    m_mouseState = 0;
    SetCursor(wxNullCursor);
    event.Skip();
}

// Runs the action of a key symbol and tells whether there was one. Help and information return
// early, because their panels are handled by the toggle methods; the other actions request a
// repaint here.
bool GPSRouteGauge::RunKeySymbol(const wxString& symbol)
{
    if (symbol == "ZOOM_PLUS")
        Zoom(1, wxDefaultPosition);
    else if (symbol == "ZOOM_MINUS")
        Zoom(-1, wxDefaultPosition);
    else if (symbol == "DRAW_ALL_DEBUG_INFO")
        m_debugFlags = m_debugFlags == 0 ? 255 : 0;
    else if (symbol == "HELP")
    {
        ToggleHelpPanel();
        return true;
    }
    else if (symbol == "INFO")
    {
        ToggleInfoPanel();
        return true;
    }
    else if (symbol == "MOVE_LEFT")
        MoveMap(0);
    else if (symbol == "MOVE_RIGHT")
        MoveMap(1);
    else if (symbol == "MOVE_UP")
        MoveMap(2);
    else if (symbol == "MOVE_DOWN")
        MoveMap(3);
    else
        return false;
    m_needRefresh = true;
    return true;
}

// Keys without an action, and those pressed in edit mode, are passed on to other handlers.
void GPSRouteGauge::OnKeyDown(wxKeyEvent& event)
{
    if (IsEditMode() || !RunKeySymbol(m_hotKeys->GetEvent(event, wxString())))
        event.Skip();
}

// Sets the buttons, then requests the new server's tiles. Tiles of the previous server stay in
// m_tiles under their own layer keys, so switching back can show them at once.
void GPSRouteGauge::SelectServer(int id)
{
    if (id == m_serverId)
        return;
    for (bcRadioButton* button : m_serverButtons)
        button->SetValue(int(button->GetPropLong(BCW_ID, 0)) == id);
    m_serverId = id;
    CheckMapTiles();
    m_needRefresh = true;
}

void GPSRouteGauge::OnServerChange(wxCommandEvent& event)
{
    SelectServer(event.GetId());
}

void GPSRouteGauge::CreatePopupMenu(wxMenu& menu) const
{
    menu.Append(ID_COPY_POSITION, "Copy position to clipboard");
    menu.Append(ID_OPEN_MAP_CACHE, "Open map cache dialog with the current area");
}

void GPSRouteGauge::OnMouseRightDown(wxMouseEvent& event)
{
    // Also in the dashboard's edit mode: the menu only reads the map, it moves nothing.
    m_menuPos = event.GetPosition();
    wxMenu menu;
    CreatePopupMenu(menu);
    // When set, this function receives the menu instead of the modal popup.
    if (m_popupRun)
        m_popupRun(menu);
    else
        PopupMenu(&menu);
}

void GPSRouteGauge::OnPopupMenu(wxCommandEvent& event)
{
    if (event.GetId() == ID_COPY_POSITION)
    {
        if (wxTheClipboard->Open())
        {
            // The clipboard takes ownership of the data object, so it is not deleted here.
            wxTheClipboard->SetData(new wxTextDataObject(PositionText(m_menuPos)));
            wxTheClipboard->Close();
        }
    }
    else if (event.GetId() == ID_OPEN_MAP_CACHE)
    {
        MapCacheDialog dialog(m_mapRect, nullptr);
        dialog.SetServer(m_serverId);
        dialog.ShowModal();
    }
}

// Takes a new set of values and posts just the position as an event, so the display changes in
// OnPosition() and the caller's values are not needed after the return.
void GPSRouteGauge::refresh(DoubleHash* values)
{
    if (!m_initialized || !values)
        return;
    auto lat = values->find("latitudeDec");
    auto lon = values->find("longitudeDec");
    if (lat == values->end() || lon == values->end())
    {
        Logger::log(LOG_MESSAGE, "GPSRouteGauge::refresh: no GPS position");
        return;
    }
    UpdateViewerEvent event(0);
    wxVariantHash position;
    position["latitudeDec"] = lat->second;
    position["longitudeDec"] = lon->second;
    event.SetValues(position);
    AddPendingEvent(event);
}

// Finds the record nearest to a position by the sum of the two differences in degrees; on a tie
// the earlier one wins. Null is returned for fewer than two records. A missing coordinate counts
// as 0.
const DoubleHash* GPSRouteGauge::SearchByData(double longitude, double latitude) const
{
    if (m_route.size() < 2)
        return nullptr;
    const DoubleHash* best = nullptr;
    // Above the largest sum that valid positions can reach, 180 degrees of latitude plus 360 of
    // longitude, so the first valid record is accepted.
    double bestDistance = 542;
    for (const auto& values : m_route)
    {
        double lat = 0, lon = 0;
        if (values)
        {
            auto a = values->find("latitudeDec");
            auto o = values->find("longitudeDec");
            lat = a == values->end() ? 0 : a->second;
            lon = o == values->end() ? 0 : o->second;
        }
        const double d = std::fabs(lat - latitude) + std::fabs(lon - longitude);
        if (d < bestDistance)
        {
            bestDistance = d;
            best = values.get();
        }
    }
    return best;
}

void GPSRouteGauge::OnPosition(UpdateViewerEvent& event)
{
    wxVariantHash values = event.GetValues();
    if (values.find("latitudeDec") == values.end() || values.find("longitudeDec") == values.end())
        return;
    const double latitude = values["latitudeDec"].GetDouble();
    const double longitude = values["longitudeDec"].GetDouble();
    // The search only decides whether there is a route to show the marker on; the marker itself
    // goes to the position received and not to the nearest record.
    if (SearchByData(longitude, latitude))
    {
        m_locationPos = wxRealPoint(longitude, latitude);
        m_needRefresh = true;
    }
    else
        m_locationPos = wxRealPoint(-1, -1);
}

wxRegion GPSRouteGauge::GetShape()
{
    const wxSize size = GetSize();
    return wxRegion(0, 0, size.x, size.y);
}

// Makes the gauge known to the widget factory, which can then build it from a stored description.
// The default keys are registered here too, so they exist before the first gauge is created.
void RegisterGPSRouteGauge()
{
    GPSRouteGauge::RegisterKeyProfile();
    RealtimeGaugeCreator creator;
    creator.create = [](wxWindow* parent, int id, GaugeProperties& record, const WidgetServices& services) {
        return static_cast<QuorWidgetBase*>(
            new GPSRouteGauge(parent, id, services.groups, services.descs, record, services.history));
    };
    QuorWidgetBaseFactory::SetCreator(GaugeType::GpsRoute, creator);
}
