// "Map cache": fills the map tile cache ahead of time. For an area in degrees, a set of zoom levels and a
// set of map servers it estimates the download from the layers' average tile sizes, checks the free disk
// space and downloads every covering tile that is not cached yet into its layer's cache folder, with 1 to
// 10 worker threads while a progress window counts the tiles.
#pragma once

#include "common/Geometry.h"
#include "gps/ui/MapDesc.h"

#include <wx/dialog.h>
#include <wx/timer.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

class HttpClient;
class RectSetupPanel;
class bcProgressDialog;
class wxCheckBox;
class wxDirPickerCtrl;
class wxFileDirPickerEvent;
class wxSpinCtrl;
class wxStaticText;

class MapCacheDialog : public wxDialog
{
public:
    enum
    {
        ID_START = 17000,
        ID_CLOSE = 17001,
        ID_DIR = 17002
    };
    /// More tiles than this in one download are refused: the area is too large for its zoom levels.
    static constexpr uint64_t MaxTileCount = 250000;
    /// Least time between two requests to one map server, over all workers.
    static constexpr int ServerPaceMs = 250;
    /// A tile answer larger than this is no tile.
    static constexpr size_t MaxTileBytes = 2u * 1024u * 1024u;
    static constexpr int MaxThreads = 10;

    /// With no parent the application's top window is used.
    MapCacheDialog(const wxRealRect& area, wxWindow* parent);
    /// Stops and joins every worker.
    ~MapCacheDialog() override;

    void SetZoom(const wxArrayInt& zooms);
    void SetZoom(int zoom);
    void SetServer(const wxArrayInt& ids);
    void SetServer(int id);
    /// The checked zoom levels, ascending.
    wxArrayInt GetSelectedZooms() const;
    /// The estimated download size in bytes and the tile count.
    std::pair<uint64_t, uint64_t> CalcSize() const;
    /// Something to fetch, not too many tiles, and more free space than the estimate on the target
    /// directory's disk and on every cache folder's disk the tiles go to.
    bool IsDownloadStartable() const;
    void RefreshFreeSpace();
    /// Appends the tiles to fetch, in download order.
    void GetTilesRequest(TileDescArray& tiles) const;
    void StartDownload();
    /// One step of a worker; false ends it.
    bool DownloadFiles(HttpClient& client);

    /// Asks the workers to end after their current transfer, cancels running transfers and joins them.
    void StopWorkers();
    bool IsDownloading() const { return !m_workers.empty(); }
    int RunningWorkers() const { return m_running; }
    /// Tiles whose transfer failed (no connection, no success status, an empty or oversized body).
    int FailedTiles() const { return m_failed; }
    int SkippedTiles() const { return m_skipped; }
    bcProgressDialog* GetProgress() const { return m_progress; }

    // What a test or a host may look at.
    RectSetupPanel* GetRectPanel() const { return m_rectPanel; }
    wxStaticText* GetSizeText() const { return m_sizeText; }
    wxStaticText* GetFreeSpaceText() const { return m_freeSpaceText; }
    wxDirPickerCtrl* GetDirPicker() const { return m_dirPicker; }
    wxSpinCtrl* GetThreadsSpin() const { return m_threadsSpin; }
    wxButton* GetStartButton() const { return m_startButton; }
    wxCheckBox* GetZoomBox(int zoom) const;
    wxCheckBox* GetServerBox(int id) const;

private:
    /// The area in degrees the fields hold (x west, y south), latitudes kept inside the map.
    wxRealRect currentArea() const;
    /// The whole-tile box covering the area at a zoom.
    static wxRealRect tileBox(const wxRealRect& area, int zoom);
    std::vector<int> checkedServers() const;
    void refreshStart();
    void OnButton(wxCommandEvent& event);
    void OnSelectedDir(wxFileDirPickerEvent& event);
    void OnCheckBox(wxCommandEvent& event);
    void OnCurlDownloadEnd(wxThreadEvent& event);
    void OnAbortPoll(wxTimerEvent& event);
    void OnClose(wxCloseEvent& event);
    void workerLoop(HttpClient* client);
    /// Waits until the server of `url` may be asked again; false when the download ends meanwhile.
    bool pace(const wxString& url);

    RectSetupPanel* m_rectPanel = nullptr;
    wxStaticText* m_sizeText = nullptr;
    wxDirPickerCtrl* m_dirPicker = nullptr;
    wxStaticText* m_freeSpaceText = nullptr;
    std::map<int, wxCheckBox*> m_zoomBoxes;
    std::map<int, wxCheckBox*> m_serverBoxes;
    bcProgressDialog* m_progress = nullptr;
    wxButton* m_startButton = nullptr;
    wxSpinCtrl* m_threadsSpin = nullptr;
    std::vector<MapServerDesc> m_servers;
    wxTimer m_abortPoll;

    // Lock order: m_lock only; nothing else is locked while it is held.
    mutable std::mutex m_lock;
    TileDescArray m_tiles; ///< the queue not yet handed to a worker (front first)
    size_t m_next = 0;     ///< the front of m_tiles
    std::vector<std::unique_ptr<HttpClient>> m_transfers; ///< one client per worker, cancelled on stop
    std::map<wxString, std::chrono::steady_clock::time_point> m_nextRequest; ///< per server host
    uint32_t m_tileTotal = 0;

    std::vector<std::thread> m_workers;
    std::atomic<bool> m_abort{false};
    std::atomic<int> m_running{0};
    std::atomic<int> m_failed{0};
    std::atomic<int> m_skipped{0};
};
