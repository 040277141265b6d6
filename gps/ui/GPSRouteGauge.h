// The GPS route gauge (gauge type 12): the log history's GPS track drawn over web-map tiles of a chosen
// map server, fitted to the route, zoomed by slider, wheel and keys, dragged, with the live position
// marker, a help panel of its keys and an info panel of the tile cache's size. Tiles come from the disk
// cache or download in the background; a missing tile leaves white until it arrives. Handlers only set
// the repaint flag; a 20 ms timer repaints.
#pragma once

#include "canvas/BitmapCanvasParentBase.h"
#include "common/Geometry.h"
#include "common/Observable.h"
#include "common/ThreadProcess.h"
#include "gps/ui/MapDesc.h"
#include "widgets/QuorWidgetBase.h"

#include <wx/bitmap.h>
#include <wx/cursor.h>
#include <wx/timer.h>

#include <atomic>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

class bcBarSlider;
class bcLabel;
class bcRadioButton;
class DoubleHash;
class LogHistoryBase;
class MapTileManager;
class wxHotKeyManager;
class wxMenu;

/// Decoded tile bitmaps by layer, zoom, column and row, within a byte budget: the least recently used
/// entries go first. An entry may hold the null bitmap ("nothing here"), which counts its 8 bytes only.
class TileBitmapStore
{
public:
    using Key = std::tuple<const void*, int, int, int>;

    explicit TileBitmapStore(size_t budget) : m_budget(budget) {}

    /// Stores (replacing) and returns the keys evicted to stay within the budget.
    std::vector<Key> Put(const Key& key, const wxBitmap& bitmap);
    /// The stored bitmap (marked as used), or null.
    const wxBitmap* Get(const Key& key);
    bool Has(const Key& key) const { return m_entries.count(key) > 0; }
    size_t Count() const { return m_entries.size(); }
    /// Bytes by the estimate: 8 per entry plus width × height × depth / 8 of a bitmap with pixels.
    size_t Bytes() const { return m_bytes; }
    size_t Budget() const { return m_budget; }
    static size_t EntryBytes(const wxBitmap& bitmap);

private:
    struct Entry
    {
        wxBitmap bitmap;
        std::list<Key>::iterator use;
    };
    size_t m_budget;
    size_t m_bytes = 0;
    std::map<Key, Entry> m_entries;
    std::list<Key> m_uses; ///< front the most recent
};

class GPSRouteGauge : public QuorWidgetBase, public ObserverBase, public BitmapCanvasParentBase
{
public:
    /// Bytes of decoded map tiles one gauge keeps, and of its route overlays.
    static constexpr size_t TileBudgetBytes = 96u * 1024u * 1024u;
    static constexpr size_t RouteBudgetBytes = 32u * 1024u * 1024u;
    /// The class name of the hot-key profile.
    static const char* const KeyProfile;

    GPSRouteGauge();
    GPSRouteGauge(wxWindow* parent, int id, GaugeGroupManagerIF* groupManager, GaugeDescManager* descManager,
                  GaugeProperties& properties, LogHistoryBase* logHistory);
    ~GPSRouteGauge() override;

    /// Registers the profile of the nine key symbols (once).
    static void RegisterKeyProfile();

    void SetNewTheme(WidgetThemeTable*) override {}
    void UpdateSize() override;
    void setSize(int, int) override {}
    void require() override;
    /// What the gauge shows in place of a route when it is bound to no position and the log has no track.
    static wxString NoPositionText() { return "No GPS position in the ECU data"; }
    void refresh(DoubleHash* values) override;
    void InitGauge() override;
    wxRegion GetShape() override;
    wxRegion GetBorderRegion() override { return wxRegion(0, 0, 1, 1); }
    void SetValue(double) override {}
    void notify(wxVariantHash& bag) override;
    /// The cache-size pass, on the worker thread.
    bool process();

    // The route and the view.
    /// Replaces the route by the records (owned from now on).
    void BuildGPS(const std::vector<DoubleHash*>& records);
    /// Bounds of the usable fixes (x west, y south), the null rectangle without any.
    wxRealRect SearchBorder() const;
    /// Fits the route (or the start view) into the gauge and requests its tiles.
    void InitRoute();
    void ZoomTo(int zoom, const wxPoint& anchor);
    void Zoom(int delta, const wxPoint& anchor) { ZoomTo(m_zoom + delta, anchor); }
    /// Pans by a tenth of a tile: 0 west, 1 east, 2 north, 3 south.
    void MoveMap(int direction);
    /// Asks for the tiles of the view that are not in memory.
    void CheckMapTiles();
    /// The tile reference at m_zoom under a client position.
    wxRealPoint GetTileRefPosByClientPos(const wxPoint& pos) const;
    /// The record nearest to the position (plain degrees), null with fewer than 2 records.
    const DoubleHash* SearchByData(double longitude, double latitude) const;
    /// The selected server (id -1) or the one of that id, else the first; null without servers.
    const MapServerDesc* GetMapServer(int id = -1) const;
    /// Everything a paint draws, on a context of the client size.
    void PaintTo(wxDC& dc);
    /// The credit of the shown server in the map's bottom right corner, over a light box.
    void PaintAttribution(wxDC& dc);
    /// The note of a gauge bound to no position, in the middle of the map, when there is no route.
    void PaintUnbound(wxDC& dc);
    /// The text the clipboard gets for a client position: "longitude,latitude".
    wxString PositionText(const wxPoint& pos) const;
    /// Bytes of the decoded tiles and of the route overlays.
    size_t GetModelSize() const { return m_tiles.Bytes(); }
    size_t GetRouteModelSize() const { return m_routeTiles.Bytes(); }

    void ToggleHelpPanel();
    void ToggleInfoPanel();
    void SetInfoPanelStr(const wxString& text);

    // Read-outs for tests and the menu.
    int GetZoom() const { return m_zoom; }
    const wxRealRect& GetMapRect() const { return m_mapRect; }
    const wxRealRect& GetRouteRect() const { return m_routeRect; }
    const wxRect& GetViewTiles() const { return m_viewTiles; }
    const wxRealPoint& GetLocation() const { return m_locationPos; }
    bool NeedsRefresh() const { return m_needRefresh; }
    bool IsInitialized() const { return m_initialized; }
    int GetDebugFlags() const { return m_debugFlags; }
    int GetServerId() const { return m_serverId; }
    MapTileManager* GetTileManager() const { return m_tileManager.get(); }
    bcLabel* GetHelpPanel() const { return m_helpPanel; }
    bcLabel* GetInfoPanel() const { return m_infoPanel; }
    bool IsHelpShown() const { return m_helpShown; }
    bool IsInfoShown() const { return m_infoShown; }
    bool IsCacheWorkerRunning() { return m_cacheWorker && m_cacheWorker->isRunning(); }
    /// The info panel was hidden while the worker measured: it is to end.
    bool IsCacheWorkerStopping() const { return m_stopCacheWorker; }
    const std::vector<bcRadioButton*>& GetServerButtons() const { return m_serverButtons; }
    TileBitmapStore& GetTileStore() { return m_tiles; }
    /// The gauge's own copy of a layer, as its tiles name it; null when there is none.
    std::shared_ptr<const MapLayerDesc> GetLayer(size_t server, size_t layer) const;
    /// Forgets every drawn route overlay (they are drawn again when painted).
    void DropRouteOverlays();
    /// Acts on a hot-key symbol as a key press would; false for a symbol the gauge does not know.
    bool RunKeySymbol(const wxString& symbol);
    /// Chooses a server as its button would.
    void SelectServer(int id);
    /// The context menu's items.
    void CreatePopupMenu(wxMenu& menu) const;
    /// Runs the context menu instead of popping it up (tests choose from it).
    void SetPopupHook(std::function<void(wxMenu&)> run) { m_popupRun = std::move(run); }
    const wxPoint& GetMenuPos() const { return m_menuPos; }
    /// A test's look at the cache measuring: called on the worker for each folder it enters.
    static std::function<void(const wxString& folder)> s_cacheFolderHook;

    int m_border = 10;
    int m_tileSize = 256;

    /// Menu ids of the context menu.
    enum
    {
        ID_COPY_POSITION = 1,
        ID_OPEN_MAP_CACHE = 2,
    };

private:
    void setUp(LogHistoryBase* logHistory);
    void CreateServerSelector();
    void InitHelpPanel();
    /// Shows a hidden panel fully transparent, ready to fade in.
    static void showFaded(bcLabel* panel);
    void DrawBorders();
    void DrawLocationPoint();
    wxBitmap DrawErrorTile(const wxString& text) const;
    /// The overlay of one tile; the null bitmap when no route part falls in it.
    wxBitmap DrawRouteTile(int zoom, int x, int y);
    const std::vector<wxRealPoint>& RouteRefs(int zoom);
    void PaintTiles(wxDC& dc);
    void PaintLocPos(wxDC& dc);
    void PaintDebug(wxDC& dc);
    /// The mouse position's read-out, its cross and circle, and the view's edges.
    void PaintDebugPos(wxDC& dc);
    /// The tile grid aid: the tile's top and left edge, its edges in degrees and its column and row.
    void PaintTileAid(wxDC& dc, int x, int y, const wxPoint& pixel);
    wxPoint TilePixel(double column, double row, const wxRealRect& ref) const;
    wxPoint PointPixel(const wxRealPoint& reference, const wxSize& size) const;
    std::shared_ptr<const MapLayerDesc> LayerOf(const MapServerDesc& server, size_t index) const;
    /// The available map area in tiles; false when the gauge is too small to show a map.
    bool MapAreaTiles(double& width, double& height) const;
    void RequestView();
    /// The columns and rows on the map that the view touches (both ends included); false for none.
    bool ViewTileRange(int& x0, int& y0, int& x1, int& y1) const;

    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnRefreshTimer(wxTimerEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnMouseMove(wxMouseEvent& event);
    void OnEnter(wxMouseEvent& event);
    void OnLeave(wxMouseEvent& event);
    void OnWheel(wxMouseEvent& event);
    void OnKeyDown(wxKeyEvent& event);
    void OnSliderZoom(wxScrollEvent& event);
    void OnServerChange(wxCommandEvent& event);
    void OnMouseRightDown(wxMouseEvent& event);
    void OnPopupMenu(wxCommandEvent& event);
    void OnPosition(UpdateViewerEvent& event);
    void OnCalcCacheSize(wxCommandEvent& event);

    LogHistoryBase* m_dataMgr = nullptr;
    bool m_symbolsRegistered = false;
    bool m_initialized = false;
    wxBitmap m_frameBitmap;
    wxBitmap m_locationBitmap;
    wxRealRect m_routeRect;
    wxRealRect m_mapRect;
    int m_zoom = 0;
    wxRect m_viewTiles;
    int m_mouseState = 0;
    std::vector<std::unique_ptr<DoubleHash>> m_route;
    wxRealPoint m_locationPos;
    TileBitmapStore m_tiles{TileBudgetBytes};
    TileBitmapStore m_routeTiles{RouteBudgetBytes};
    std::map<int, std::vector<wxRealPoint>> m_routeRefs;
    wxPoint m_dragStart{-1, -1};
    wxRealRect m_dragMapRect;
    wxCursor m_cursorDrag;
    wxCursor m_cursorDragDown;
    wxPoint m_mousePos{0, 0};
    wxPoint m_menuPos{0, 0};
    std::function<void(wxMenu&)> m_popupRun;
    std::unique_ptr<wxHotKeyManager> m_hotKeys;
    std::unique_ptr<MapTileManager> m_tileManager;
    wxRealPoint m_startCenter{0, 0};
    int m_startZoom = 0;
    bcBarSlider* m_zoomSlider = nullptr;
    bcLabel* m_helpPanel = nullptr;
    bcLabel* m_infoPanel = nullptr;
    bcLabel* m_helpHint = nullptr;
    bool m_helpShown = false;
    bool m_infoShown = false;
    int m_debugFlags = 0;
    wxTimer m_refreshTimer;
    bool m_needRefresh = false;
    int m_refreshInterval = 20;
    int m_serverId = -1;
    std::vector<MapServerDesc> m_servers;
    /// The layers of m_servers as the tiles name them, by their place in m_servers and by tile key.
    std::map<const MapLayerDesc*, std::shared_ptr<const MapLayerDesc>> m_layerByPtr;
    std::map<const void*, std::shared_ptr<const MapLayerDesc>> m_layerKeys;
    /// The zoom level the tile manager's requests are of.
    int m_tileZoomSeen = -1;
    bcLabel* m_serverPanel = nullptr;
    std::vector<bcRadioButton*> m_serverButtons;
    std::unique_ptr<ThreadProcess<GPSRouteGauge>> m_cacheWorker;
    std::atomic<bool> m_stopCacheWorker{false};
    /// The measuring run whose results show; a hidden panel or a new start moves it on.
    std::atomic<int> m_cacheRun{0};

    wxDECLARE_DYNAMIC_CLASS(GPSRouteGauge);
};

/// Makes the realtime gauge factory build the route gauge for gauge type 12.
void RegisterGPSRouteGauge();
