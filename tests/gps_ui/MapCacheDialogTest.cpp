// The map-cache download against the local web server's tiles: the size estimate and its text, the tiles
// a download writes under layer/zoom/column/row, cached tiles left alone, failed answers leaving no file,
// an abort with three workers, a dialog closed during stalled transfers, and areas too large to fetch.
#include "gps/ui/MapCacheDialog.h"

#include "canvas/BitmapCanvasSystemSettings.h"
#include "canvas/bcProgressBar.h"
#include "canvas/bcProgressDialog.h"
#include "common/DirHelper.h"
#include "config/ConfigHelper2.h"
#include "gps/Mercator.h"
#include "tests/support/EventLoop.h"
#include "tests/support/TempDir.h"
#include "tests/support/WebTestServer.h"
#include "web/HttpClient.h"

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dir.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/imagpng.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>

#include <chrono>

namespace map_cache_tests {
namespace {

wxArrayInt ints(std::initializer_list<int> values)
{
    wxArrayInt array;
    for (int v : values)
        array.Add(v);
    return array;
}

// Opens the dialog over a local tile server, with its caches and settings in a temporary folder.
// Tests drive it through hand-made events and judge a download by the files on disk and the
// requests in the server's log.
class MapCache : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_server.ok());
        BitmapCanvasSystemSettings::Init(-1);
        if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
            wxImage::AddHandler(new wxPNGHandler);
        wxFileName::Mkdir(m_dir.file("config"));
        // The paths are set before ConfigHelper2 starts, so that the settings are looked up in the
        // temporary folder and not in the user's own.
        DirHelper::SetPath(DH_CONFIG, m_dir.file("config"));
        DirHelper::SetPath(DH_WORKDIR_BASE, m_dir.path());
        ConfigHelper2::init();
        wxFileName::Mkdir(m_dir.file("gpscache"));
        m_frame = new wxFrame(nullptr, wxID_ANY, "map");
        m_frame->Show();
    }
    void TearDown() override
    {
        // The dialogs are locals of the test bodies and are already gone here. That order is
        // needed, as the frame is their parent and would otherwise delete them a second time.
        MapDesc::SetSource(nullptr);
        m_frame->Destroy();
    }
    /// Servers with one layer each, serving the tile mode given.
    void serve(const std::vector<wxString>& modes)
    {
        std::vector<MapServerDesc> servers;
        // Ids start at 1 and also name the cache folders, so the third mode in the list is server
        // 3 with cache-3. The size of 15000 is what the estimate multiplies by.
        int id = 0;
        for (const wxString& mode : modes)
        {
            MapServerDesc server;
            server.m_id = ++id;
            server.m_title = "Server " + mode;
            server.m_url = m_server.base();
            MapLayerDesc layer;
            layer.m_id = id;
            layer.m_cacheDir = m_dir.file("cache-" + wxString::Format("%d", id));
            layer.m_urlTemplate = m_server.base() + "/tiles/" + mode + "/%zoom/%x/%y.png";
            layer.m_avgTileSize = 15000;
            server.m_layers.push_back(layer);
            servers.push_back(server);
        }
        MapDesc::SetSource([servers] { return servers; });
    }
    std::unique_ptr<MapCacheDialog> open(const wxRealRect& area)
    {
        auto dialog = std::make_unique<MapCacheDialog>(area, m_frame);
        dialog->Show();
        return dialog;
    }
    static void click(wxCheckBox* box, bool on)
    {
        // SetValue changes the box without sending an event, so the dialog would not recalculate.
        // The event below does what a user's click would do.
        box->SetValue(on);
        wxCommandEvent clicked(wxEVT_CHECKBOX, box->GetId());
        clicked.SetEventObject(box);
        clicked.SetInt(on);
        box->GetEventHandler()->ProcessEvent(clicked);
    }
    static void start(MapCacheDialog& dialog)
    {
        // Sent straight to the dialog and so not held back by a disabled button. This lets a test
        // check that the handler itself refuses an impossible download.
        wxCommandEvent clicked(wxEVT_BUTTON, MapCacheDialog::ID_START);
        clicked.SetEventObject(dialog.GetStartButton());
        dialog.GetEventHandler()->ProcessEvent(clicked);
    }
    static bool waitForEnd(MapCacheDialog& dialog)
    {
        return runEventLoopUntil([&] { return !dialog.IsDownloading(); }, 60000);
    }
    wxString file(const wxString& relative) { return m_dir.file(relative); }
    /// The tile requests the server saw so far.
    int tileRequests()
    {
        HttpClient client;
        // Reading the log is a request too, but its path does not begin with /tiles/ and so it is
        // not counted.
        const HttpResult log = client.get(URLDesc(m_server.base() + "/_log"));
        int count = 0;
        for (size_t at = log.body.find("GET /tiles/"); at != std::string::npos;
             at = log.body.find("GET /tiles/", at + 1))
            ++count;
        return count;
    }
    static size_t filesIn(const wxString& folder)
    {
        wxArrayString files;
        // A folder that was never created counts as 0 files. GetAllFiles goes down into
        // subfolders, so the zoom and column levels are included.
        if (wxDirExists(folder))
            wxDir::GetAllFiles(folder, &files);
        return files.size();
    }

    WebTestServer m_server;
    // The two scopes are declared after the folder and so are undone first, while the folder they
    // may point to still exists.
    TempDir m_dir;
    DirHelper::Scope m_dirs;
    ConfigHelper2::Scope m_configs;
    wxFrame* m_frame = nullptr;
};

// Inside one tile at zooms 1 and 2: 10°..11° E, 40°..41° N.
const wxRealRect SmallArea(10, 40, 1, 1);
} // namespace

TEST_F(MapCache, TheEstimateCountsTilesPerZoomAndSizesPerLayer)
{
    serve({"ok", "ok"});
    auto dialog = open(SmallArea);
    EXPECT_FALSE(dialog->GetStartButton()->IsEnabled());
    EXPECT_TRUE(dialog->GetFreeSpaceText()->GetLabel().StartsWith("Available free space: "));
    EXPECT_FALSE(dialog->GetFreeSpaceText()->GetLabel().Contains("Not available"));

    click(dialog->GetZoomBox(1), true);
    // The number of files depends on the zooms alone, while the size needs a layer's average.
    // Without a server only the count is known, and the download cannot start.
    EXPECT_EQ(dialog->GetSizeText()->GetLabel(), "Not available, 1 files.");
    EXPECT_FALSE(dialog->GetStartButton()->IsEnabled());
    dialog->SetServer(1);
    click(dialog->GetZoomBox(2), true);
    // One tile at each of two zooms: 2 × 15000 = 30000 bytes, shown as 30000 / 1024 = 29.3.
    EXPECT_EQ(dialog->CalcSize(), std::make_pair(uint64_t(30000), uint64_t(2)));
    EXPECT_EQ(dialog->GetSizeText()->GetLabel(),
              wxFileName::GetHumanReadableSize(wxULongLong(30000), "", 1) + ", 2 files.");
    EXPECT_TRUE(dialog->GetSizeText()->GetLabel().StartsWith("29.3 "));
    EXPECT_TRUE(dialog->GetStartButton()->IsEnabled());
    click(dialog->GetServerBox(2), true);
    // A second server doubles the bytes but not the count, which is tiles per zoom and not per
    // layer. The request list below does have an entry for each layer: 2 × 2 = 4.
    EXPECT_EQ(dialog->CalcSize(), std::make_pair(uint64_t(60000), uint64_t(2)));

    TileDescArray tiles;
    dialog->GetTilesRequest(tiles);
    ASSERT_EQ(tiles.size(), 4u);
    // The middle of the area stands for its one tile. The list goes layer by layer and by zoom
    // within a layer, so entries 0 and 1 belong to the first layer and entry 2 starts the second.
    const int column1 = Mercator::long2tileX(10.5, 1), row1 = Mercator::lat2tileY(40.5, 1);
    EXPECT_EQ(tiles[0].GetAsString(), wxString::Format("1/%d/%d", column1, row1));
    EXPECT_EQ(tiles[1].m_zoom, 2);
    EXPECT_EQ(tiles[0].m_layer->m_id, 1);
    EXPECT_EQ(tiles[2].m_layer->m_id, 2);
    EXPECT_EQ(tiles[0].GetWebLink(),
              wxString::Format("%s/tiles/ok/1/%d/%d.png", m_server.base(), column1, row1));
    EXPECT_EQ(tiles[0].GetExt(), "png");

    // Nothing checked, or an area far beyond what a download may take.
    dialog->SetZoom(wxArrayInt());
    click(dialog->GetServerBox(2), false);
    EXPECT_EQ(dialog->GetSizeText()->GetLabel(), "Not available, 0 files.");
    EXPECT_FALSE(dialog->GetStartButton()->IsEnabled());
    // At zoom 18 this area is about 247,000 columns by 203,000 rows, some 5 × 10^10 tiles. A
    // 32-bit count would wrap round to a harmless-looking number, which is why the count must
    // exceed 4294967295 here.
    auto huge = open(wxRealRect(-170, -80, 340, 160));
    huge->SetServer(1);
    click(huge->GetZoomBox(18), true);
    const uint64_t count = huge->CalcSize().second;
    EXPECT_GT(count, uint64_t(4294967295u));
    EXPECT_TRUE(huge->GetSizeText()->GetLabel().Contains(
        wxString::Format(", %llu files.", (unsigned long long)count)));
    EXPECT_FALSE(huge->GetStartButton()->IsEnabled());
    // The button is disabled, yet the event still reaches the handler, which has to turn the
    // download down.
    start(*huge);
    EXPECT_FALSE(huge->IsDownloading());
}

TEST_F(MapCache, ADownloadWritesEveryTileOnceAndLeavesCachedTilesAlone)
{
    serve({"ok", "ok"});
    auto dialog = open(SmallArea);
    dialog->SetServer(ints({1, 2}));
    dialog->SetZoom(ints({1, 2}));
    // Zoom 2 is already set; the click is there for its event.
    click(dialog->GetZoomBox(2), true);
    ASSERT_TRUE(dialog->GetStartButton()->IsEnabled());
    start(*dialog);
    ASSERT_TRUE(waitForEnd(*dialog));
    EXPECT_EQ(dialog->FailedTiles(), 0);
    EXPECT_EQ(dialog->RunningWorkers(), 0);
    const int column2 = Mercator::long2tileX(10.5, 2), row2 = Mercator::lat2tileY(40.5, 2);
    const wxString tile = file(wxString::Format("cache-2/2/%d/%d.png", column2, row2));
    ASSERT_TRUE(wxFileName::FileExists(tile));
    wxImage image(tile, wxBITMAP_TYPE_PNG);
    ASSERT_TRUE(image.IsOk());
    // The server paints zoom, column and row into the red, green and blue of a tile. Here that is
    // (2, 2, 1), which proves that the right tile is stored under the right name.
    EXPECT_EQ(image.GetRed(0, 0), 2);
    EXPECT_EQ(image.GetGreen(0, 0), column2);
    EXPECT_EQ(image.GetBlue(0, 0), row2);
    EXPECT_EQ(filesIn(file("cache-1")) + filesIn(file("cache-2")), 4u);
    // Two layers at two zooms make four files, and four requests mean that no tile was fetched
    // twice, even with several workers.
    EXPECT_EQ(tileRequests(), 4);
    EXPECT_FALSE(dialog->GetProgress()->IsShown());

    // Again: everything is cached, the server is not asked.
    ASSERT_TRUE(dialog->GetStartButton()->IsEnabled());
    start(*dialog);
    ASSERT_TRUE(waitForEnd(*dialog));
    EXPECT_EQ(dialog->SkippedTiles(), 4);
    EXPECT_EQ(tileRequests(), 4);
}

TEST_F(MapCache, FailedAnswersLeaveNoFile)
{
    serve({"404", "403", "empty", "big"});
    auto dialog = open(SmallArea);
    dialog->SetServer(ints({1, 2, 3, 4}));
    click(dialog->GetZoomBox(1), true);
    start(*dialog);
    ASSERT_TRUE(waitForEnd(*dialog));
    // Four servers with one tile each at zoom 1. Each kind of bad answer must be counted as a
    // failure and must not leave a file that a later run would take for a cached tile.
    EXPECT_EQ(dialog->FailedTiles(), 4);
    for (int id = 1; id <= 4; ++id)
        EXPECT_EQ(filesIn(file(wxString::Format("cache-%d", id))), 0u) << id;
}

TEST_F(MapCache, AbortEndsTheWorkersAfterTheirTransfers)
{
    serve({"ok"});
    // About 60 tiles at zoom 10, paced per server: far more than three workers fetch before the abort.
    auto dialog = open(wxRealRect(10, 40, 3, 2));
    dialog->SetServer(1);
    click(dialog->GetZoomBox(10), true);
    const uint64_t total = dialog->CalcSize().second;
    ASSERT_GT(total, 20u);
    start(*dialog);
    // Waits for the first file, so that the abort falls into a running download and not before it.
    ASSERT_TRUE(runEventLoopUntil([&] { return filesIn(file("cache-1")) >= 1; }, 30000));
    wxCommandEvent abort(wxEVT_BUTTON, bcProgressDialog::ID_ABORT);
    dialog->GetProgress()->GetEventHandler()->ProcessEvent(abort);
    const size_t atAbort = filesIn(file("cache-1"));
    ASSERT_TRUE(waitForEnd(*dialog));
    const size_t after = filesIn(file("cache-1"));
    // Each of the three workers may still finish the tile it is fetching, so up to three files can
    // be added after the abort, but no new tile may be begun.
    EXPECT_LE(after, atAbort + 3);
    EXPECT_LT(after, total);
    EXPECT_LT(dialog->GetProgress()->GetMainBar()->GetValue(), 100);
}

TEST_F(MapCache, ClosingDuringStalledTransfersLeavesNoWorker)
{
    serve({"stall"});
    auto dialog = open(wxRealRect(10, 40, 3, 2));
    dialog->SetServer(1);
    click(dialog->GetZoomBox(10), true);
    dialog->GetThreadsSpin()->SetValue(3);
    start(*dialog);
    // A request in the server's log means that a worker is now stuck in a transfer, the state in
    // which the dialog has to close.
    ASSERT_TRUE(runEventLoopUntil([&] { return tileRequests() >= 1; }, 30000));
    const auto before = std::chrono::steady_clock::now();
    dialog.reset();
    // Destroying the dialog has to end its workers. The limit shows that it breaks off the stalled
    // transfers, and the last check that no partial tile is left behind.
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(10));
    EXPECT_EQ(filesIn(file("cache-1")), 0u);
}

} // namespace map_cache_tests
