// Serves map tiles to its observers: from the layer's cache folder when the tile is there, else downloaded
// from the layer's server and stored in the cache as the bytes came. Observers receive a bag with "tile"
// (TileDesc) and "image" (wxImage) on the GUI thread; HTTP errors with a registered substitute image
// deliver that image instead (it is not cached).
#pragma once

#include "common/Observable.h"
#include "gps/ui/MapDesc.h"
#include "gps/ui/TileLoaders.h"

#include <wx/event.h>
#include <wx/image.h>

#include <map>
#include <memory>
#include <set>
#include <tuple>

class MapTileManager : public wxEvtHandler, public Observable
{
public:
    MapTileManager();
    ~MapTileManager() override;

    /// The image delivered for a tile the server answers with that HTTP status.
    void SetErrorImage(int code, const wxImage& image);
    /// True when the tile was requested and not forgotten since.
    bool CheckReqTilesList(const TileDesc& tile) const;
    /// Queues a valid tile; with `checkDuplicates` a tile requested before is not queued again.
    void Request(const TileDesc& tile, bool checkDuplicates);
    /// Lets the tile be requested again (its image was dropped from memory).
    void Forget(const TileDesc& tile);
    /// Forgets every request (a new zoom level).
    void ClearRequested();
    size_t RequestedCount() const { return m_requested.size(); }

    ContentLoaderManager* GetWebManager() const { return m_webManager.get(); }
    ContentLoaderManager* GetFileManager() const { return m_fileManager.get(); }

private:
    using Key = std::tuple<wxString, long, int, int, int>;
    static Key KeyOf(const TileDesc& tile);

    void OnLoadedFile(DownloadingStatusEvent& event);
    void SaveTile(const TileDesc& tile, const wxVariantHash& answer);
    void Deliver(wxVariantHash& answer);

    std::set<Key> m_requested;
    /// Cache files that did not decode and were replaced once already.
    std::set<Key> m_replaced;
    std::map<int, wxImage> m_errorImages;
    std::unique_ptr<ContentLoaderManager> m_webManager;
    std::unique_ptr<ContentLoaderManager> m_fileManager;
    bool m_saveFailureLogged = false;
};
