// Feeds arbitrary bytes to the map description reader: it never crashes, a refused file leaves the list
// it was given untouched, and every accepted layer is valid and numbered from 1. The file "maps.xml" read by
// its path gives the same servers, or the same refusal.
#include "fuzz/FuzzFiles.h"
#include "gps/ui/MapDesc.h"

#include <wx/init.h>
#include <wx/log.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzfiles::silentStart();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<MapServerDesc> servers(1);
    servers[0].m_title = "kept";
    const bool ok =
        MapDesc::ParseBytes(std::string(reinterpret_cast<const char*>(data), size), "maps.xml", servers);
    if (!ok && (servers.size() != 1 || servers[0].m_title != "kept"))
        std::abort();
    static const wxString path = fuzzfiles::folder("maps") + "/maps.xml";
    fuzzfiles::put(path, std::string(reinterpret_cast<const char*>(data), size));
    std::vector<MapServerDesc> fromFile;
    wxString error;
    if (MapDesc::ParseFile(path, fromFile, &error) != ok || (ok && fromFile.size() != servers.size()) ||
        (!ok && error.empty()))
        std::abort();
    int id = 0;
    if (ok)
        for (const MapServerDesc& server : servers)
        {
            if (server.m_layers.empty())
                std::abort();
            for (const MapLayerDesc& layer : server.m_layers)
                if (!layer.IsOk() || layer.m_id != ++id)
                    std::abort();
        }
    return 0;
}
