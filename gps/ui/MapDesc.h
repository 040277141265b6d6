// Map servers, their layers and one tile of a layer. The process-wide server list comes from a source
// installed at start-up (the reader of "maps.xml" in the configuration folder, InstallFileSource); without
// one the list is empty.
#pragma once

#include "common/wxVariantHash.h"

#include <wx/bitmap.h>
#include <wx/string.h>

#include <functional>
#include <memory>
#include <string>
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
    /// The layer is drawn by the route gauge.
    bool m_show = true;

    /// A template of at least 2 characters, a known image type and a cache folder of at least 2.
    bool IsOk() const;
};

class MapServerDesc
{
public:
    int m_id = 0;
    wxString m_title;
    wxString m_url;
    /// The credit the server's terms ask for on every map that shows its tiles ("attribution"); empty
    /// when it asks for none.
    wxString m_attribution;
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
    /// The cache folder of a "cachedir" value: "%quordocuments%/rest" in the base working folder,
    /// "%quordeskdir%/rest" in the program folder, anything else (or a rest that leaves its base) the
    /// default folder.
    static wxString GetCacheDir(const wxString& folderText);

    /// Longest map description file read.
    static constexpr size_t MaxFileBytes = 4u * 1024u * 1024u;
    /// Most layers one file may describe.
    static constexpr int MaxLayers = 1000;
    /// Reads a map description file into `servers` (only servers with a valid layer; layer ids from 1
    /// across the file). False with the file and line in `error` when the file is not one; `servers` is
    /// then untouched.
    static bool ParseFile(const wxString& path, std::vector<MapServerDesc>& servers,
                          wxString* error = nullptr);
    /// The same for the file's bytes; `name` heads the error text.
    static bool ParseBytes(const std::string& bytes, const wxString& name,
                           std::vector<MapServerDesc>& servers, wxString* error = nullptr);
    /// Reads "maps.xml" of the configuration folder into the process-wide list; true when the list has a
    /// server afterwards. A file that cannot be read leaves the previous list and logs why.
    static bool Parse();
    /// Makes "maps.xml" of the configuration folder the source of the server list.
    static void InstallFileSource();
};

/// One tile of a layer: column, row and zoom level.
class TileDesc : public wxObject
{
public:
    /// Deepest zoom level the tile servers know.
    static constexpr int MaxZoom = 18;

    TileDesc() = default;
    TileDesc(int x, int y, int zoom, std::shared_ptr<const MapLayerDesc> layer)
        : m_x(x), m_y(y), m_zoom(zoom), m_layer(std::move(layer))
    {
    }

    /// A layer, column and row not negative, zoom 0 to 18 and a template longer than 10 characters.
    bool IsOk() const;
    /// Same place and zoom of layers with the same template and image type; a tile without layer equals
    /// nothing.
    bool operator==(const TileDesc& other) const;
    bool operator!=(const TileDesc& other) const { return !(*this == other); }
    /// The tile's file in its layer's cache folder.
    wxString GetCachePath() const;

    /// "zoom/column/row", the tile's path inside its layer's cache folder.
    wxString GetAsString() const;
    /// "gif", "png" or "jpg" by the layer's image type; "unkown_image" for another, empty without a layer.
    wxString GetExt() const;
    /// The layer's template with the first "%x", "%y" and "%zoom" replaced; empty without a layer.
    wxString GetWebLink() const;

    int m_x = -1;
    int m_y = -1;
    int m_zoom = 0;
    std::shared_ptr<const MapLayerDesc> m_layer;

private:
    wxDECLARE_DYNAMIC_CLASS(TileDesc);
};

QUOR_VARIANT_TYPE(TileDesc)

using TileDescArray = std::vector<TileDesc>;
