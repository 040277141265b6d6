/*
 * Turns a tile request into a query for one of two loader managers, one reading cache files and
 * one downloading, and passes the decoded image on to the observers. Both managers answer with an
 * event that OnLoadedFile handles: it stores downloads, replaces broken cache files and picks
 * substitute images. A set of keys remembers what was requested until Forget or ClearRequested, so
 * a tile that ended without an image also stays marked.
 */
#include "gps/ui/MapTileManager.h"

#include "common/AtomicFile.h"
#include "common/DirHelper.h"
#include "common/Logger.h"

#include <wx/filename.h>

MapTileManager::MapTileManager()
{
    // The first argument returns as the event's id, by which OnLoadedFile tells a download (0)
    // from a cache read (1). Each manager runs up to 3 workers; their timers tick every 50 and
    // every 10 ms.
    m_webManager = std::make_unique<ContentLoaderManager>(0, new ImageContentLoaderCurl, this, 3, 50);
    m_fileManager = std::make_unique<ContentLoaderManager>(1, new ImageContentLoaderFile, this, 3, 10);
    m_fileManager->m_maxTries = 2;
    m_fileManager->m_timeout = 1000;
    Bind(EVT_DOWNLOADING_STATUS, &MapTileManager::OnLoadedFile, this);
}

MapTileManager::~MapTileManager()
{
    Unbind(EVT_DOWNLOADING_STATUS, &MapTileManager::OnLoadedFile, this);
    // The loaders stop posting to this handler before its queue is emptied.
    m_webManager.reset();
    m_fileManager.reset();
    DeletePendingEvents();
}

MapTileManager::Key MapTileManager::KeyOf(const TileDesc& tile)
{
    // Holds the fields TileDesc::operator== compares, so equal tiles share one key even when their
    // layer objects differ.
    return Key(tile.m_layer ? tile.m_layer->m_urlTemplate : wxString(),
               tile.m_layer ? static_cast<long>(tile.m_layer->m_imageType) : 0L, tile.m_zoom, tile.m_x,
               tile.m_y);
}

void MapTileManager::SetErrorImage(int code, const wxImage& image)
{
    m_errorImages[code] = image;
}

bool MapTileManager::CheckReqTilesList(const TileDesc& tile) const
{
    return tile.m_layer && m_requested.count(KeyOf(tile)) > 0;
}

void MapTileManager::Forget(const TileDesc& tile)
{
    m_requested.erase(KeyOf(tile));
}

void MapTileManager::ClearRequested()
{
    m_requested.clear();
}

void MapTileManager::Request(const TileDesc& tile, bool checkDuplicates)
{
    // IsOk also guarantees a layer, which the code below dereferences.
    if (!tile.IsOk())
        return;
    const Key key = KeyOf(tile);
    // The repeats from OnLoadedFile pass false, because their key is still in the set and would
    // stop them here.
    if (checkDuplicates && m_requested.count(key))
        return;
    m_requested.insert(key);
    wxVariantHash query;
    query["tile"] << tile;
    query["imagetype"] = static_cast<long>(tile.m_layer->m_imageType);
    const wxString path = tile.GetCachePath();
    // An empty cache file counts as absent and is downloaded again.
    if (wxFileName::FileExists(path) && wxFileName::GetSize(path) != 0)
    {
        query["filepath"] = path;
        m_fileManager->AddQuery(query);
    }
    else
    {
        URLDesc desc(tile.GetWebLink());
        query["url_desc"] << desc;
        m_webManager->AddQuery(query);
    }
}

void MapTileManager::Deliver(wxVariantHash& answer)
{
    notifyObservers(answer);
}

void MapTileManager::SaveTile(const TileDesc& tile, const wxVariantHash& answer)
{
    auto bytes = answer.find("bytes");
    if (bytes == answer.end())
        return;
    const wxString path = tile.GetCachePath();
    const wxString text = bytes->second.GetString();
    // The bag carries the file as text with one character per byte, and To8BitData turns it back
    // into the same bytes.
    const wxScopedCharBuffer raw = text.To8BitData();
    DirHelper::CheckDir(wxFileName(path).GetPath());
    wxString error;
    // Only the first failed write is logged, so a full disk does not add a message for each tile.
    if (!AtomicFile::write(path, std::string(raw.data(), raw.length()), &error) && !m_saveFailureLogged)
    {
        m_saveFailureLogged = true;
        Logger::log(LOG_MESSAGE, wxString::Format("map tile not cached: %s", error));
    }
}

void MapTileManager::OnLoadedFile(DownloadingStatusEvent& event)
{
    wxVariantHash bag = event.GetValues();
    if (bag.find("resultType") == bag.end())
        return;
    if (bag.find("tile") == bag.end())
    {
        Logger::log(LOG_MESSAGE, "no tile");
        return;
    }
    const long type = bag["resultType"].GetLong();
    TileDesc tile;
    tile << bag["tile"];
    const bool fromWeb = event.GetId() == 0;
    if (type == TILE_UNDECODABLE)
    {
        // A cache file that does not decode is replaced by a fresh download, once.
        const Key key = KeyOf(tile);
        if (!fromWeb && !m_replaced.count(key))
        {
            // Marked before the new request, so that a replacement which is broken as well cannot
            // start an endless round.
            m_replaced.insert(key);
            wxRemoveFile(tile.GetCachePath());
            Request(tile, false);
        }
        return;
    }
    if (bag.find("image") != bag.end())
    {
        if (fromWeb)
            SaveTile(tile, bag);
        // Observers need only the image, so the raw bytes are dropped before the bag is passed on.
        bag.erase("bytes");
        if (type == TILE_LOADED)
            Deliver(bag);
        else
            Logger::log(LOG_MESSAGE, "wrong tile");
        return;
    }
    const long code = bag.find("resultCode") == bag.end() ? 0 : bag["resultCode"].GetLong();
    Logger::log(LOG_MESSAGE, wxString::Format("no image res=%i,code=%i,url=", static_cast<int>(type),
                                              static_cast<int>(code)) +
                                 tile.GetWebLink());
    // An HTTP status without an image ends here. Without a registered substitute nothing is
    // delivered, and the tile stays marked as requested.
    if (code != 0)
    {
        auto substitute = m_errorImages.find(static_cast<int>(code));
        if (substitute != m_errorImages.end())
        {
            bag["image"] << substitute->second;
            Deliver(bag);
        }
        return;
    }
    // The file loader sets no result code, so a cache file that vanished between the check in
    // Request and its reading arrives here. Request now finds no file and downloads the tile.
    Request(tile, false);
}
