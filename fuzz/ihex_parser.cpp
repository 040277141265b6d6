// Feeds arbitrary bytes to the Intel HEX reader for both page sizes.
#include "comm/device/boot/IHexParser.h"
#include "fuzz/FuzzFiles.h"

#include <wx/init.h>
#include <wx/log.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {
// Set once at start-up; each input then reuses the folder.
wxString g_folder;
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzfiles::quietStart();
    g_folder = fuzzfiles::folder("ihex");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // One name serves each run: "wb" empties the file first, so no tail of a longer earlier input
    // remains.
    const wxString path = g_folder + "/x.hex";
    FILE* file = fopen(path.utf8_str(), "wb");
    if (!file)
        return 0;
    fwrite(data, 1, size, file);
    // Closing flushes the buffered bytes before the parser opens the file by its path.
    fclose(file);

    for (ECUInfo::Device device : {ECUInfo::DEVICE_K7, ECUInfo::DEVICE_ZELTA})
    {
        IHexParser parser(device);
        const int result = parser.parse(path, true);
        // Owned here whatever the result, so a refused input frees its image too.
        std::unique_ptr<FirmwareData> image(parser.getFirmwareData());
        if (result == 0)
        {
            for (int page : image->m_pages)
            {
                bool valid = false;
                // After a successful parse, each page the image lists must have data and be marked
                // valid.
                if (!image->getPageData(unsigned(page), valid) || !valid)
                    abort();
                // The sum is discarded; the call only has to survive.
                image->getPageCheckSum(unsigned(page));
            }
        }
    }
    return 0;
}
