// Feeds arbitrary bytes to the tile image checks as PNG, JPEG and GIF: they never crash, and whatever
// decodes stays within the tile bounds.
#include "fuzz/FuzzFiles.h"
#include "gps/ui/TileLoaders.h"

#include <wx/image.h>
#include <wx/init.h>
#include <wx/log.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzfiles::silentStart();
    wxInitAllImageHandlers();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    for (long type : {long(wxBITMAP_TYPE_PNG), long(wxBITMAP_TYPE_JPEG), long(wxBITMAP_TYPE_GIF)})
    {
        wxImage image;
        if (TileImage::Decode(bytes, type, image) &&
            (!image.IsOk() || image.GetWidth() > TileImage::MaxSide ||
             image.GetHeight() > TileImage::MaxSide))
            std::abort();
    }
    return 0;
}
