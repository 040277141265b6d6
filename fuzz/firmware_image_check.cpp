// Feeds arbitrary bytes as a firmware image file to the check that runs before the flash, for the k7 and the
// display: an image it admits must be one the device can take, of the chosen firmware, whose every byte has
// one value.
#include "comm/device/boot/FirmwareImageCheck.h"
#include "fuzz/FuzzFiles.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzfiles::quietStart();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    for (ECUInfo::Device device : {ECUInfo::DEVICE_K7, ECUInfo::DEVICE_ZELTA})
    {
        wxString error;
        std::unique_ptr<FirmwareData> image = FirmwareImageCheck::ReadBytes(
            "quor.hex", reinterpret_cast<const char*>(data), size, device, "1.2.31", error);
        if (!image)
        {
            if (error.empty())
                abort();
            continue;
        }
        wxString why;
        wxString version;
        if (!image->validateForUpload(why) || !FirmwareImageCheck::FindIdentity(*image, version) ||
            version != "1.2.31")
            abort();
        // No byte of an admitted image depends on the order of its records.
        IHexParser again(device);
        if (again.parseBytes("quor.hex", reinterpret_cast<const char*>(data), size) != 0 ||
            !FirmwareImageCheck::GivesEachByteOnce(again.writtenSpans(), again.writtenBytes(), why))
            abort();
        for (int page : image->m_pages)
        {
            bool valid = false;
            if (!image->getPageData(unsigned(page), valid) || !valid)
                abort();
            image->getPageCheckSum(unsigned(page));
        }
    }
    return 0;
}
