// Map servers, their layers and one tile of a layer, as far as the map-cache download needs them. The
// process-wide server list comes from a source installed at start-up (the reader of the map description
// file); without one the list is empty.
#pragma once

#include <wx/bitmap.h>
#include <wx/string.h>

#include <functional>
#include <memory>
#include <vector>

class MapLayerDesc
{
public:
    int m_id = 0;
    wxString m_title;
    /// The resolved cache folder of the layer's tiles.
    wxString m_cacheDir;
    wxBitmapType m_imageType = wxBITMAP_TYPE_PNG;
    /// The tile address with "%x", "%y" and "%zoom" for column, row and zoom.
    wxString m_urlTemplate;
    /// Bytes of an average tile; 0 when unknown.
    unsigned long m_avgTileSize = 0;
};

class MapServerDesc
{
public:
    int m_id = 0;
    wxString m_title;
    wxString m_url;
    std::vector<MapLayerDesc> m_layers;
};

class MapDesc
{
public:
    using Source = std::function<std::vector<MapServerDesc>()>;

    /// Installs what reads the server list (ids ascending in list order); an empty function removes it.
    static void SetSource(Source source);
    /// The server list, read again when forced or while it is empty.
    static const std::vector<MapServerDesc>& GetServers(bool forceRead);
    /// The server of that id, or an empty one (no layers).
    static MapServerDesc GetServerById(int id, bool forceRead);
    /// "gpscache" in the base working folder of the user files, with a separator before it.
    static wxString DefaultCacheDir();
};

/// One tile of a layer: column, row and zoom level.
class TileDesc
{
public:
    TileDesc() = default;
    TileDesc(int x, int y, int zoom, std::shared_ptr<const MapLayerDesc> layer)
        : m_x(x), m_y(y), m_zoom(zoom), m_layer(std::move(layer))
    {
    }

    /// "zoom/column/row", the tile's path inside its layer's cache folder.
    wxString GetAsString() const;
    /// "gif", "png" or "jpg" by the layer's image type; "unkown_image" for another, empty without a layer.
    wxString GetExt() const;
    /// The layer's template with the first "%x", "%y" and "%zoom" replaced; empty without a layer.
    wxString GetWebLink() const;

    int m_x = 0;
    int m_y = 0;
    int m_zoom = 0;
    std::shared_ptr<const MapLayerDesc> m_layer;
};

using TileDescArray = std::vector<TileDesc>;
