/*
 * Holds the process-wide server list, reads it from XML and derives a tile's extension, web
 * address and cache file. A list is fetched lazily: GetServers asks the installed source, which
 * after InstallFileSource is Parse, then ParseFile, then ParseBytes. ParseBytes builds its result
 * aside and hands it over on success, so a failed read leaves the earlier list in use. Layer
 * folders are resolved once, during the parse, and GetCachePath later builds on them. The list and
 * its source sit in one function-local static that has no lock.
 */
#include "gps/ui/MapDesc.h"

#include "common/AtomicFile.h"
#include "common/DirHelper.h"
#include "common/Logger.h"
#include "drawing/wxImageHelper.h"

#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/utils.h>
#include <wx/xml/xml.h>

wxIMPLEMENT_DYNAMIC_CLASS(TileDesc, wxObject);

namespace {
// The source and the list it filled last. A reference from GetServers points at this list, so the
// next read replaces its elements; GetServerById hands out a copy instead.
struct Servers
{
    MapDesc::Source source;
    std::vector<MapServerDesc> list;
};
Servers& servers()
{
    static Servers all;
    return all;
}
} // namespace

void MapDesc::SetSource(Source source)
{
    servers().source = std::move(source);
    // Emptying the list makes the next GetServers ask the new source rather than return servers of
    // the old one.
    servers().list.clear();
}

const std::vector<MapServerDesc>& MapDesc::GetServers(bool forceRead)
{
    Servers& all = servers();
    // A source that yields nothing is asked again on every call, since an empty list counts as not
    // read yet.
    if ((forceRead || all.list.empty()) && all.source)
        all.list = all.source();
    return all.list;
}

MapServerDesc MapDesc::GetServerById(int id, bool forceRead)
{
    for (const MapServerDesc& server : GetServers(forceRead))
        if (server.m_id == id)
            return server;
    return MapServerDesc();
}

wxString MapDesc::DefaultCacheDir()
{
    return DirHelper::GetPath(DH_WORKDIR_BASE, true) + "gpscache";
}

wxString TileDesc::GetAsString() const
{
    return wxString::Format("%i/%i/%i", m_zoom, m_x, m_y);
}

// The result becomes part of the file name in GetCachePath, so with another spelling here tiles
// already in the cache would no longer be found.
wxString TileDesc::GetExt() const
{
    if (!m_layer)
        return wxString();
    switch (m_layer->m_imageType)
    {
    case wxBITMAP_TYPE_GIF:
        return "gif";
    case wxBITMAP_TYPE_PNG:
        return "png";
    case wxBITMAP_TYPE_JPEG:
        return "jpg";
    default:
        return "unkown_image";
    }
}

wxString TileDesc::GetWebLink() const
{
    if (!m_layer)
        return wxString();
    // With column 5, row 3 and zoom 4 the template part "%zoom/%x/%y" becomes "4/5/3". The false
    // argument limits each replacement to the first match.
    wxString link = m_layer->m_urlTemplate;
    link.Replace("%x", wxString::Format("%i", m_x), false);
    link.Replace("%y", wxString::Format("%i", m_y), false);
    link.Replace("%zoom", wxString::Format("%i", m_zoom), false);
    return link;
}

bool MapLayerDesc::IsOk() const
{
    return m_urlTemplate.length() >= 2 && m_imageType != wxBITMAP_TYPE_INVALID && m_cacheDir.length() >= 2;
}

namespace {
/// Keeps the last error text the XML reader reports instead of showing it.
class CaptureLog : public wxLog
{
public:
    // Becomes the active log target for its own lifetime and puts the previous one back at the
    // end, so instances have to nest.
    CaptureLog() : m_previous(wxLog::SetActiveTarget(this)) {}
    ~CaptureLog() override { wxLog::SetActiveTarget(m_previous); }
    wxString m_last;

protected:
    void DoLogTextAtLevel(wxLogLevel, const wxString& msg) override { m_last = msg; }

private:
    wxLog* m_previous;
};

/// The attribute's leading decimal number, 0 when it has none.
long attributeNumber(const wxString& text)
{
    // "12 KB" gives 12, "-5" gives -5 and "big" gives 0; whatever follows the digits is ignored.
    const std::string s = text.ToStdString();
    size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '-' || s[i] == '+'))
        negative = s[i++] == '-';
    long value = 0;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i)
        if (value < 100000000000L)
            value = value * 10 + (s[i] - '0');
    return negative ? -value : value;
}

/// `rest` below `base`, or empty when its folders leave `base` or it is absolute.
wxString below(const wxString& base, const wxString& rest)
{
    // Backslashes count as separators too, so that a ".." written between them is also seen.
    wxString cleaned = rest;
    cleaned.Replace("\\", "/");
    if (cleaned.StartsWith("/"))
        return wxString();
    wxArrayString parts;
    // The 0 switches off the escape character of wxSplit, and likewise of wxJoin below, so no
    // character of a folder name is treated specially.
    for (const wxString& part : wxSplit(cleaned, '/', 0))
    {
        if (part.empty() || part == ".")
            continue;
        // Each ".." takes back one folder: "a/../b" ends as "b", while in "a/../../b" the second
        // one finds nothing left to take back and the whole text is refused.
        if (part == "..")
        {
            if (parts.empty())
                return wxString();
            parts.pop_back();
            continue;
        }
        parts.push_back(part);
    }
    // A rest such as "a/.." would name the base itself, which is refused as a cache folder.
    if (parts.empty())
        return wxString();
    return base + wxJoin(parts, DirHelper::Separ()[0], 0);
}

wxString placeholderRest(const wxString& folderText, const wxString& placeholder)
{
    // The placeholder may stand anywhere and the text before it is dropped, but a forward slash
    // must follow it directly: "%quordocuments%/maps/a" gives "maps/a".
    const int at = folderText.Find(placeholder + "/");
    if (at == wxNOT_FOUND)
        return wxString();
    return folderText.Mid(at + placeholder.length() + 1);
}
} // namespace

wxString MapDesc::GetCacheDir(const wxString& folderText)
{
    const wxString fallback = DefaultCacheDir();
    wxString result;
    wxString base;
    wxString rest = placeholderRest(folderText, "%quordocuments%");
    if (!rest.empty())
        base = DirHelper::GetPath(DH_WORKDIR_BASE, true);
    else if (!(rest = placeholderRest(folderText, "%quordeskdir%")).empty())
        base = DirHelper::GetPath(DH_PROGRAM, true);
    // No placeholder, or one with nothing after its slash, quietly takes the default folder; only
    // a rest that below() refuses is logged.
    if (rest.empty())
        return fallback;
    result = below(base, rest);
    if (result.empty())
    {
        Logger::log(LOG_MESSAGE, wxString::Format("cache folder \"%s\" leaves its base; \"gpscache\" is used",
                                                  folderText));
        return fallback;
    }
    return result;
}

bool MapDesc::ParseBytes(const std::string& bytes, const wxString& name, std::vector<MapServerDesc>& servers,
                         wxString* error)
{
    auto fail = [&](const wxString& why) {
        if (error)
            *error = name + ": " + why;
        return false;
    };
    wxXmlDocument doc;
    {
        // The block ends the capture as soon as loading is over, so later messages reach the
        // normal log target again.
        CaptureLog capture;
        wxMemoryInputStream in(bytes.data(), bytes.size());
        if (bytes.empty() || !doc.Load(in, "UTF-8") || !doc.GetRoot())
            return fail(capture.m_last.empty() ? wxString("not an XML file") : capture.m_last);
    }
    const wxXmlNode* root = doc.GetRoot();
    if (root->GetName() != "MapsConfig")
        return fail(wxString::Format("line %i: the root element is \"%s\", not \"MapsConfig\"",
                                     root->GetLineNumber(), root->GetName()));
    // Filled aside and moved into the parameter at the very end, so that a failure in the middle
    // of the file leaves the caller's list as it was.
    std::vector<MapServerDesc> read;
    int layerCount = 0;
    for (const wxXmlNode* node = root->GetChildren(); node; node = node->GetNext())
    {
        if (node->GetType() != wxXML_ELEMENT_NODE || node->GetName() != "MapServer")
            continue;
        MapServerDesc server;
        server.m_title = node->GetAttribute("title", "");
        server.m_url = node->GetAttribute("url", "");
        server.m_attribution = node->GetAttribute("attribution", "");
        // Every parse hands out new ids, so an id kept from before a successful new read does not
        // name a server of the new list.
        server.m_id = wxNewId();
        for (const wxXmlNode* child = node->GetChildren(); child; child = child->GetNext())
        {
            if (child->GetType() != wxXML_ELEMENT_NODE || child->GetName() != "Layer")
                continue;
            MapLayerDesc layer;
            layer.m_title = child->GetAttribute("title", "");
            layer.m_cacheDir = GetCacheDir(child->GetAttribute("cachedir", ""));
            layer.m_imageType = wxBitmapTypeHelper::getType(child->GetAttribute("imagetype", ""));
            layer.m_urlTemplate = child->GetAttribute("server", "");
            // A missing attribute counts as "1". Text without a leading number, such as "yes",
            // reads as 0 and hides the layer.
            layer.m_show = attributeNumber(child->GetAttribute("show", "1")) != 0;
            const long average = attributeNumber(child->GetAttribute("avgtilesize", "0"));
            layer.m_avgTileSize = average > 0 ? static_cast<unsigned long>(average) : 0;
            // Skipped before the counter moves: of three layers with an invalid second one, the
            // others get ids 1 and 2.
            if (!layer.IsOk())
                continue;
            // The 1001st valid layer fails the whole file; the list is not cut off at the limit.
            if (layerCount >= MaxLayers)
                return fail(
                    wxString::Format("line %i: more than %i layers", child->GetLineNumber(), MaxLayers));
            layer.m_id = ++layerCount;
            server.m_layers.push_back(layer);
        }
        if (!server.m_layers.empty())
            read.push_back(std::move(server));
    }
    servers = std::move(read);
    return true;
}

bool MapDesc::ParseFile(const wxString& path, std::vector<MapServerDesc>& servers, wxString* error)
{
    std::string bytes;
    wxString why;
    if (!AtomicFile::readAll(path, bytes, MaxFileBytes, &why))
    {
        if (error)
            *error = path + ": " + why;
        return false;
    }
    return ParseBytes(bytes, path, servers, error);
}

bool MapDesc::Parse()
{
    const wxString path = DirHelper::GetPath(DH_CONFIG, true) + "maps.xml";
    std::vector<MapServerDesc> read;
    wxString error;
    Servers& all = servers();
    // A file that parses but holds no usable server does replace the list, with an empty one, and
    // the result is false. After a failed read the result can still be true, because the previous
    // servers remain.
    if (!ParseFile(path, read, &error))
        Logger::log(LOG_MESSAGE, error);
    else
        all.list = std::move(read);
    return !all.list.empty();
}

void MapDesc::InstallFileSource()
{
    // Parse stores into the process-wide list itself and the lambda returns a copy of it, so after
    // a failed read GetServers assigns the old servers back unchanged.
    SetSource([] {
        Parse();
        return servers().list;
    });
}

bool TileDesc::IsOk() const
{
    // A template of 2 to 10 characters passes MapLayerDesc::IsOk, yet its tiles are refused here.
    // Column and row have no upper limit tied to the zoom.
    return m_layer && m_x >= 0 && m_y >= 0 && m_zoom >= 0 && m_zoom <= MaxZoom &&
           m_layer->m_urlTemplate.length() > 10;
}

bool TileDesc::operator==(const TileDesc& other) const
{
    // Layers are compared by content, not by pointer or id, so tiles made before and after a new
    // read of the list still match. MapTileManager::KeyOf uses the same fields and has to change
    // together with this.
    return m_layer && other.m_layer && m_x == other.m_x && m_y == other.m_y && m_zoom == other.m_zoom &&
           m_layer->m_urlTemplate == other.m_layer->m_urlTemplate &&
           m_layer->m_imageType == other.m_layer->m_imageType;
}

wxString TileDesc::GetCachePath() const
{
    if (!m_layer)
        return wxString();
    // Column 5, row 3 at zoom 4 of a PNG layer is the file "4/5/3.png" below the layer's folder,
    // written with the platform's separator.
    wxString relative = GetAsString();
    relative.Replace("/", DirHelper::Separ());
    return m_layer->m_cacheDir + DirHelper::Separ() + relative + "." + GetExt();
}
