#include "gps/ui/MapDesc.h"

#include "common/DirHelper.h"

namespace {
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
    servers().list.clear();
}

const std::vector<MapServerDesc>& MapDesc::GetServers(bool forceRead)
{
    Servers& all = servers();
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
    wxString link = m_layer->m_urlTemplate;
    link.Replace("%x", wxString::Format("%i", m_x), false);
    link.Replace("%y", wxString::Format("%i", m_y), false);
    link.Replace("%zoom", wxString::Format("%i", m_zoom), false);
    return link;
}
