/*
 * Lets the user pick an area, zoom levels and map servers, and downloads the matching tiles into
 * the layers' cache folders ahead of use. The choices become whole-tile boxes, which give both the
 * size estimate that enables Start and the list of tiles to fetch. Worker threads claim tiles from
 * that list by moving a shared index under m_lock, space their requests for each server and write
 * through a temporary file. They touch no control: they queue thread events, from which the GUI
 * thread shows progress and ends the run. StopWorkers has to join them before a new run starts and
 * before the dialog's members go.
 */
#include "gps/ui/MapCacheDialog.h"

#include "canvas/bcProgressDialog.h"
#include "common/DirHelper.h"
#include "common/Logger.h"
#include "common/ui/RectSetupPanel.h"
#include "gps/Mercator.h"
#include "web/HttpClient.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/filename.h>
#include <wx/filepicker.h>
#include <wx/progdlg.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/uri.h>
#include <wx/utils.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <set>

namespace {
// Added to the zoom level to form the box's window id and its key in m_zoomBoxes: zoom 5 is 17105.
// Subtracting it gives the zoom back, so both directions must use the same base.
constexpr int FirstZoomId = 17100;

/// Free bytes of the disk a folder is on, asked of the nearest folder of the path that exists; 0 unknown.
uint64_t freeBytes(const wxString& folder)
{
    wxFileName dir = wxFileName::DirName(folder);
    // The cache folder may not have been created yet; its nearest existing parent is on the same
    // path and can answer for it.
    while (!dir.DirExists() && dir.GetDirCount() > 0)
        dir.RemoveLastDir();
    if (!dir.DirExists())
        return 0;
    wxDiskspaceSize_t free = 0;
    if (!wxGetDiskSpace(dir.GetPath(), nullptr, &free))
        return 0;
    return free.GetValue() > 0 ? static_cast<uint64_t>(free.GetValue()) : 0;
}

wxString humanSize(uint64_t bytes)
{
    // wxWidgets returns the given text for a size of zero, so an unknown free space from freeBytes
    // reads "Not available" instead of "0 B".
    return wxFileName::GetHumanReadableSize(wxULongLong(bytes), _("Not available"), 1);
}

wxString serverOf(const wxString& url)
{
    // The host alone is the key for pacing, so layers with different paths on one host share one
    // request interval.
    return wxURI(url).GetServer();
}
} // namespace

// Builds the form, with Start disabled until a checkbox change finds a startable selection. The
// area comes with y as its southern latitude and a positive height; the borders form gets it
// flipped, so y 47 with height 2 becomes y 49 with height -2. currentArea undoes this.
MapCacheDialog::MapCacheDialog(const wxRealRect& area, wxWindow* parent)
    : wxDialog(parent ? parent : wxTheApp->GetTopWindow(), wxID_ANY, "Map cache"), m_abortPoll(this)
{
    m_servers = MapDesc::GetServers(false);
    auto* column = new wxBoxSizer(wxVERTICAL);

    auto* coordinates = new wxStaticBoxSizer(wxVERTICAL, this, "Coordinates");
    // The borders form reads top to bottom: the northern latitude first.
    const wxRealRect northFirst(area.x, area.y + area.height, area.width, -area.height);
    m_rectPanel = new RectSetupPanel(coordinates->GetStaticBox(), northFirst, RectSetupPanel::BordersForm);
    coordinates->Add(m_rectPanel, 1, wxEXPAND | wxALL, 2);
    column->Add(coordinates, 0, wxEXPAND | wxALL, 5);

    auto* row = new wxBoxSizer(wxHORIZONTAL);
    auto* zooms = new wxStaticBoxSizer(wxVERTICAL, this, "Zooms");
    auto* zoomGrid = new wxGridSizer(3);
    for (int z = 1; z <= 18; ++z)
    {
        auto* box = new wxCheckBox(zooms->GetStaticBox(), FirstZoomId + z, wxString::Format("%i", z));
        box->Bind(wxEVT_CHECKBOX, &MapCacheDialog::OnCheckBox, this);
        m_zoomBoxes[FirstZoomId + z] = box;
        zoomGrid->Add(box, 0, wxALL, 2);
    }
    zooms->Add(zoomGrid);
    row->Add(zooms, 0, wxALL, 5);
    auto* servers = new wxStaticBoxSizer(wxVERTICAL, this, "Servers");
    for (const MapServerDesc& server : m_servers)
    {
        auto* box = new wxCheckBox(servers->GetStaticBox(), wxID_ANY, server.m_title);
        box->SetToolTip(server.m_url);
        box->Bind(wxEVT_CHECKBOX, &MapCacheDialog::OnCheckBox, this);
        // Keyed by server id rather than by position, because checkedServers passes these keys on
        // to MapDesc::GetServerById.
        m_serverBoxes[server.m_id] = box;
        servers->Add(box, 0, wxALL, 2);
    }
    row->Add(servers, 1, wxALL, 5);
    column->Add(row, 0, wxEXPAND);

    auto* space = new wxStaticBoxSizer(wxHORIZONTAL, this, "Required space");
    space->Add(new wxStaticText(space->GetStaticBox(), wxID_ANY, "Approx.: "), 0, wxALL, 2);
    m_sizeText = new wxStaticText(space->GetStaticBox(), wxID_ANY, wxString());
    space->Add(m_sizeText, 1, wxALL, 2);
    column->Add(space, 0, wxEXPAND | wxALL, 5);

    auto* target = new wxStaticBoxSizer(wxVERTICAL, this, "Target directory");
    m_dirPicker =
        new wxDirPickerCtrl(target->GetStaticBox(), ID_DIR, MapDesc::DefaultCacheDir(), "Target directory",
                            wxDefaultPosition, wxDefaultSize, wxDIRP_USE_TEXTCTRL | wxDIRP_DIR_MUST_EXIST);
    target->Add(m_dirPicker, 0, wxEXPAND | wxALL, 2);
    m_freeSpaceText = new wxStaticText(target->GetStaticBox(), wxID_ANY, wxString());
    target->Add(m_freeSpaceText, 0, wxALL, 2);
    column->Add(target, 0, wxEXPAND | wxALL, 5);

    auto* misc = new wxStaticBoxSizer(wxHORIZONTAL, this, "Misc settings");
    misc->Add(new wxStaticText(misc->GetStaticBox(), wxID_ANY, "No. of threads for downloading:"), 0,
              wxALIGN_CENTER_VERTICAL | wxALL, 2);
    m_threadsSpin = new wxSpinCtrl(misc->GetStaticBox(), wxID_ANY, "3", wxDefaultPosition, wxDefaultSize,
                                   wxSP_ARROW_KEYS, 1, MaxThreads, 3);
    misc->Add(m_threadsSpin, 0, wxALL, 2);
    column->Add(misc, 0, wxEXPAND | wxALL, 5);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    m_startButton = new wxButton(this, ID_START, "Start");
    m_startButton->Disable();
    buttons->Add(m_startButton);
    buttons->Add(new wxButton(this, ID_CLOSE, "Close"), 0, wxLEFT, 6);
    column->Add(buttons, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 10);
    SetSizerAndFit(column);

    Bind(wxEVT_BUTTON, &MapCacheDialog::OnButton, this, ID_START);
    Bind(wxEVT_BUTTON, &MapCacheDialog::OnButton, this, ID_CLOSE);
    Bind(wxEVT_DIRPICKER_CHANGED, &MapCacheDialog::OnSelectedDir, this, ID_DIR);
    // Bound without an id, so it receives both kinds of worker event: 0 after a tile and 1 when a
    // worker ends.
    Bind(wxEVT_THREAD, &MapCacheDialog::OnCurlDownloadEnd, this);
    Bind(wxEVT_TIMER, &MapCacheDialog::OnAbortPoll, this);
    Bind(wxEVT_CLOSE_WINDOW, &MapCacheDialog::OnClose, this);
    RefreshFreeSpace();
}

// The workers use this object's lock, list and event queue, so they must be joined while the
// members still exist. A std::thread destroyed while joinable would also terminate the program.
MapCacheDialog::~MapCacheDialog()
{
    m_abortPoll.Stop();
    StopWorkers();
}

wxCheckBox* MapCacheDialog::GetZoomBox(int zoom) const
{
    const auto found = m_zoomBoxes.find(FirstZoomId + zoom);
    return found == m_zoomBoxes.end() ? nullptr : found->second;
}

wxCheckBox* MapCacheDialog::GetServerBox(int id) const
{
    const auto found = m_serverBoxes.find(id);
    return found == m_serverBoxes.end() ? nullptr : found->second;
}

// Checks exactly the listed zooms and clears the others; a listed zoom without a box is ignored.
// SetValue sends no checkbox event, so the size text and the Start button are not refreshed from
// here.
void MapCacheDialog::SetZoom(const wxArrayInt& zooms)
{
    for (auto& entry : m_zoomBoxes)
        entry.second->SetValue(zooms.Index(entry.first - FirstZoomId) != wxNOT_FOUND);
}

void MapCacheDialog::SetZoom(int zoom)
{
    wxArrayInt zooms;
    zooms.Add(zoom);
    SetZoom(zooms);
}

void MapCacheDialog::SetServer(const wxArrayInt& ids)
{
    for (auto& entry : m_serverBoxes)
        entry.second->SetValue(ids.Index(entry.first) != wxNOT_FOUND);
}

void MapCacheDialog::SetServer(int id)
{
    wxArrayInt ids;
    ids.Add(id);
    SetServer(ids);
}

wxArrayInt MapCacheDialog::GetSelectedZooms() const
{
    wxArrayInt zooms;
    for (const auto& entry : m_zoomBoxes)
    {
        if (!entry.second->GetValue())
            continue;
        long zoom = 0;
        if (entry.second->GetLabel().ToLong(&zoom, 10) && zoom != 0)
            zooms.Add(static_cast<int>(zoom));
    }
    return zooms;
}

std::vector<int> MapCacheDialog::checkedServers() const
{
    std::vector<int> ids;
    for (const auto& entry : m_serverBoxes)
        if (entry.second->GetValue())
            ids.push_back(entry.first);
    return ids;
}

// Normalises the form's rectangle to west, south and non-negative extents, whichever way round the
// borders were entered. Latitudes 49 and 47 arrive as y 49, height -2 and leave as y 47, height 2.
wxRealRect MapCacheDialog::currentArea() const
{
    wxRealRect r = m_rectPanel->GetCurrentRect();
    // Back from the top-first form; then the latitudes stay on the map, where the projection is finite.
    double south = std::min(r.y, r.y + r.height), north = std::max(r.y, r.y + r.height);
    double west = std::min(r.x, r.x + r.width), east = std::max(r.x, r.x + r.width);
    south = std::max(-Mercator::MaxLatitude, std::min(Mercator::MaxLatitude, south));
    north = std::max(-Mercator::MaxLatitude, std::min(Mercator::MaxLatitude, north));
    west = std::max(-180.0, std::min(180.0, west));
    east = std::max(-180.0, std::min(180.0, east));
    return wxRealRect(west, south, east - west, north - south);
}

// Turns an area into whole tiles at one zoom. A span from 3.9995 to 6.0005 gives floor(4.0005) = 4
// and ceil(5.9995) = 6, so columns 4 and 5, where plain rounding outwards would add columns 3 and
// 6. The maximum with x0 + 1 and y0 + 1 keeps at least one tile for an area without extent, such
// as a single point on a tile border.
wxRealRect MapCacheDialog::tileBox(const wxRealRect& area, int zoom)
{
    // The smallest whole-tile box: an edge within the tolerance of a tile border does not reach over it.
    const double tolerance = 0.001;
    const wxRealRect r = Mercator::GetTileRealRect(area, zoom);
    const double x0 = std::floor(r.x + tolerance), y0 = std::floor(r.y + tolerance);
    const double x1 = std::max(x0 + 1, std::ceil(r.x + r.width - tolerance));
    const double y1 = std::max(y0 + 1, std::ceil(r.y + r.height - tolerance));
    return wxRealRect(x0, y0, x1 - x0, y1 - y0);
}

// Returns bytes first, then tiles. The tile count is summed over the chosen zooms, and each layer
// of each checked server adds that count times its average tile size: 100 tiles with layers
// averaging 10000 and 20000 bytes give 3000000 bytes. Tiles already on disk are not subtracted.
std::pair<uint64_t, uint64_t> MapCacheDialog::CalcSize() const
{
    const wxArrayInt zooms = GetSelectedZooms();
    if (zooms.empty())
        return {0, 0};
    const wxRealRect area = currentArea();
    uint64_t count = 0;
    for (int zoom : zooms)
    {
        const wxRealRect box = tileBox(area, zoom);
        // The box edges are whole numbers held as doubles, so the product converts without losing
        // a fraction.
        count += static_cast<uint64_t>(box.width * box.height);
    }
    uint64_t size = 0;
    for (int id : checkedServers())
        for (const MapLayerDesc& layer : MapDesc::GetServerById(id, false).m_layers)
            size += count * layer.m_avgTileSize;
    Logger::log(LOG_MESSAGE, wxString::Format("tileCnt=%llu", static_cast<unsigned long long>(count)));
    return {size, count};
}

bool MapCacheDialog::IsDownloadStartable() const
{
    const auto [size, count] = CalcSize();
    // A size of zero covers a selection without zooms as well as one without servers.
    if (size == 0 || count > MaxTileCount)
        return false;
    // The free space must exceed the estimate. An unknown free space is reported as 0 and
    // therefore refuses the start too.
    if (freeBytes(m_dirPicker->GetPath()) <= size)
        return false;
    // The tiles go to their layers' folders, which may lie on other disks.
    for (int id : checkedServers())
        for (const MapLayerDesc& layer : MapDesc::GetServerById(id, false).m_layers)
            if (freeBytes(layer.m_cacheDir) <= size)
                return false;
    return true;
}

void MapCacheDialog::RefreshFreeSpace()
{
    m_freeSpaceText->SetLabel("Available free space: " + humanSize(freeBytes(m_dirPicker->GetPath())));
}

// Start stays disabled while a download runs, even if the selection is changed meanwhile.
void MapCacheDialog::refreshStart()
{
    m_startButton->Enable(!IsDownloading() && IsDownloadStartable());
}

void MapCacheDialog::OnSelectedDir(wxFileDirPickerEvent&)
{
    RefreshFreeSpace();
    refreshStart();
}

void MapCacheDialog::OnCheckBox(wxCommandEvent&)
{
    const auto [size, count] = CalcSize();
    wxString text =
        humanSize(size) + wxString::Format(", %llu files.", static_cast<unsigned long long>(count));
    if (count > MaxTileCount)
        text += wxString::Format(" More than %llu: choose a smaller area or fewer zoom levels.",
                                 static_cast<unsigned long long>(MaxTileCount));
    m_sizeText->SetLabel(text);
    refreshStart();
    Layout();
}

// Appends to the given list without clearing it; StartDownload empties it first. The order is
// server, layer, zoom, then row by row, and the boxes are the ones CalcSize counted.
void MapCacheDialog::GetTilesRequest(TileDescArray& tiles) const
{
    const wxArrayInt zooms = GetSelectedZooms();
    if (zooms.empty())
        return;
    const wxRealRect area = currentArea();
    for (int id : checkedServers())
        for (const MapLayerDesc& layer : MapDesc::GetServerById(id, false).m_layers)
        {
            // One copy of the layer is shared by all its tiles, which keeps it alive for the
            // workers independently of the server description it was taken from.
            auto shared = std::make_shared<const MapLayerDesc>(layer);
            for (int zoom : zooms)
            {
                const wxRealRect box = tileBox(area, zoom);
                for (int y = static_cast<int>(box.y); y < box.y + box.height; ++y)
                    for (int x = static_cast<int>(box.x); x < box.x + box.width; ++x)
                        tiles.emplace_back(x, y, zoom, shared);
            }
        }
}

void MapCacheDialog::OnButton(wxCommandEvent& event)
{
    Logger::log(LOG_MESSAGE, "MapCacheDialog::OnButton");
    if (event.GetId() == ID_START)
        StartDownload();
    else
        EndModal(wxID_CANCEL);
}

void MapCacheDialog::OnClose(wxCloseEvent& event)
{
    StopWorkers();
    // Skipping lets the default close handling go on once the workers are joined.
    event.Skip();
}

// Runs on the GUI thread. The order matters: old workers are joined, the list is filled, flags and
// counters are reset, the clients are set up, and only then do the threads start.
void MapCacheDialog::StartDownload()
{
    // A run that ended (emptied or aborted) leaves workers that are ending or ended: they go first.
    StopWorkers();
    const auto [size, count] = CalcSize();
    // Checked again before the list is built, because the area can change without a checkbox event
    // and the list takes memory for every tile.
    if (count > MaxTileCount)
        return;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_tiles.clear();
        m_next = 0;
        GetTilesRequest(m_tiles);
        if (m_tiles.empty())
            return;
        m_tileTotal = static_cast<uint32_t>(m_tiles.size());
    }
    // The progress dialog is created once and reused, so its abort handler is bound only once.
    if (m_progress)
        m_progress->Reset();
    else
    {
        m_progress = new bcProgressDialog("Download", wxString(), 100, this,
                                          wxPD_CAN_ABORT | wxPD_APP_MODAL | wxPD_AUTO_HIDE |
                                              wxPD_ELAPSED_TIME | wxPD_ESTIMATED_TIME | wxPD_REMAINING_TIME,
                                          400);
        m_progress->SetBarTextFormat("%0.1f %%");
        // Abort reaches the workers at once; the timer is the fallback for any other way of aborting.
        m_progress->Bind(
            wxEVT_BUTTON,
            [this](wxCommandEvent& event) {
                m_abort = true;
                // Skipping passes the click on, so that the progress dialog's own handling of the
                // button still runs.
                event.Skip();
            },
            bcProgressDialog::ID_ABORT);
        m_progress->CentreOnScreen();
    }
    m_progress->Show();
    // StopWorkers leaves this flag set after joining a former run; without the reset the new
    // workers would end at once.
    m_abort = false;
    m_failed = 0;
    m_skipped = 0;
    m_startButton->Disable();
    const int threads = std::max(1, std::min(MaxThreads, m_threadsSpin->GetValue()));
    // Set before any thread starts: a worker that ended quickly would otherwise count down first
    // and have its decrement overwritten, and the count would never reach zero.
    m_running = threads;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        // No thread can still be using the old clients, since StopWorkers has joined them. Each
        // worker gets a client of its own, which m_transfers owns so that StopWorkers can cancel
        // it.
        m_transfers.clear();
        for (int i = 0; i < threads; ++i)
        {
            // The settings file is read here, on the GUI thread, never by the workers.
            auto client = std::make_unique<HttpClient>();
            client->setMaxBody(MaxTileBytes);
            client->applySettings();
            m_transfers.push_back(std::move(client));
        }
    }
    for (int i = 0; i < threads; ++i)
        m_workers.emplace_back(&MapCacheDialog::workerLoop, this, m_transfers[i].get());
    m_abortPoll.Start(100);
}

void MapCacheDialog::workerLoop(HttpClient* client)
{
    while (DownloadFiles(*client))
    {
    }
    // Counted down before the event is queued, so the GUI thread sees zero at the latest when it
    // handles the last worker's event.
    --m_running;
    wxThreadEvent* ended = new wxThreadEvent(wxEVT_THREAD, 1);
    wxQueueEvent(this, ended);
}

// Reserves the next free time slot of the URL's server and waits for it. Three workers asking at
// the same moment t get t, t + ServerPaceMs and t + 2 * ServerPaceMs. Returns false when the run
// is aborted, and the caller must then send no request.
bool MapCacheDialog::pace(const wxString& url)
{
    const wxString server = serverOf(url);
    std::chrono::steady_clock::time_point when;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        const auto now = std::chrono::steady_clock::now();
        auto& next = m_nextRequest[server];
        // A server seen for the first time or idle for long is served now; unused time is not
        // saved up for a burst.
        when = std::max(now, next);
        next = when + std::chrono::milliseconds(ServerPaceMs);
    }
    // Waits outside the lock, so the other workers can go on claiming tiles and slots, and in
    // short steps, so an abort is noticed within about 10 ms.
    while (std::chrono::steady_clock::now() < when)
    {
        if (m_abort)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return !m_abort;
}

// Handles one tile and returns whether the worker should go on. False means an abort or an empty
// list; a failed tile is counted and still returns true, so one bad tile does not end the run.
bool MapCacheDialog::DownloadFiles(HttpClient& client)
{
    TileDesc tile;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        if (m_abort || m_next >= m_tiles.size())
            return false;
        // Copying the tile and moving the index under one lock gives each tile to exactly one
        // worker and leaves the lock free during the transfer.
        tile = m_tiles[m_next++];
    }
    const wxString path =
        tile.m_layer->m_cacheDir + DirHelper::Separ() + tile.GetAsString() + "." + tile.GetExt();
    bool failed = false;
    // An empty file counts as missing and is fetched again. Tiles already present cost no request
    // and no waiting in pace, so a repeated run quickly passes over what it has.
    if (wxFileName::FileExists(path) && wxFileName::GetSize(path) > 0)
        ++m_skipped;
    else
    {
        // Workers create the same folders at once: an existing folder is no error here.
        std::error_code ignored;
        std::filesystem::create_directories(std::string(wxFileName(path).GetPath().fn_str()), ignored);
        const wxString url = tile.GetWebLink();
        if (!pace(url))
            return false;
        // The data goes to a temporary name and is renamed only when complete, so an interrupted
        // transfer cannot leave a broken tile that the check above would take for a finished one.
        const wxString part = path + ".part";
        // As the map window's tiles: an https layer never goes to plain http.
        client.setSecureOnly(HttpClient::IsSecureUrl(url));
        const HttpResult result = client.getToFile(URLDesc(url), part);
        const bool good = result.complete && result.status >= 200 && result.status < 300 &&
                          result.bodySize > 0 && !result.tooLarge && !result.writeFailed;
        // The rename is tried only after a good transfer and may overwrite, which replaces an
        // empty file left under the final name. A failed rename counts as a failed tile.
        failed = !(good && wxRenameFile(part, path, true));
        if (failed)
            wxRemoveFile(part);
    }
    if (failed)
        ++m_failed;
    // wxQueueEvent may be called from any thread and takes ownership of the event. Skipped and
    // failed tiles are announced as well, so the progress moves on for them too.
    wxQueueEvent(this, new wxThreadEvent(wxEVT_THREAD, 0));
    return true;
}

void MapCacheDialog::OnCurlDownloadEnd(wxThreadEvent& event)
{
    if (event.GetId() == 1)
    {
        // A worker ended; when the last one did, the download is over.
        if (m_running == 0 && !m_workers.empty())
        {
            StopWorkers();
            if (m_progress && m_progress->IsShown())
                m_progress->Show(false);
            if (m_failed > 0)
                Logger::log(LOG_WARNING, wxString::Format("MapCacheDialog: %i tiles could not be downloaded",
                                                          m_failed.load()));
            refreshStart();
        }
        return;
    }
    if (!m_progress || m_tileTotal == 0)
        return;
    size_t remaining;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        remaining = m_tiles.size() - m_next;
    }
    // Counts tiles claimed, including those still being transferred: with 100 tiles and m_next at
    // 40, 60 remain and the bar shows 40 %.
    const uint32_t done = m_tileTotal - static_cast<uint32_t>(remaining);
    const double percentage = remaining == 0 ? 100.0 : 100.0 * done / m_tileTotal;
    if (!m_progress->IsAborted())
        m_progress->Update(percentage, wxString::Format("Downloading tiles: %u / %u", done, m_tileTotal));
}

void MapCacheDialog::OnAbortPoll(wxTimerEvent&)
{
    // Only sets the flag. The workers see it before they claim a tile and while they wait in pace.
    if (m_progress && m_progress->IsAborted())
        m_abort = true;
}

// Blocks until every worker has ended. It may be called repeatedly: with no workers it only stops
// the timer and leaves m_abort as it is.
void MapCacheDialog::StopWorkers()
{
    m_abortPoll.Stop();
    if (m_workers.empty())
        return;
    // Called when the run is over, before a new one and when the dialog closes: nothing waits for a
    // slow server.
    m_abort = true;
    {
        // The lock must be released before the joins, because a worker may need it once more on
        // its way to seeing the abort flag.
        std::lock_guard<std::mutex> hold(m_lock);
        for (auto& client : m_transfers)
            client->cancel();
    }
    for (std::thread& worker : m_workers)
        worker.join();
    m_workers.clear();
}
