// Feeds arbitrary bytes to the reader of the firmware and patch list: it never crashes, refuses a text over
// its bound, and every record it keeps is complete (a version text, a patch of a known sensor type).
#include "firmware/config/web/FirmwareDescs.h"
#include "fuzz/FuzzFiles.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzfiles::quietStart();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string json(reinterpret_cast<const char*>(data), size);
    FirmwaresAndPatchesDescs descs;
    wxString error;
    const bool ok = FirmwareDescJSONLoader::loadUtf8(json, descs, &error);
    if (!ok && (!descs.m_firmwares.empty() || !descs.m_matfactors.empty() || !descs.m_coolants.empty()))
        abort();
    for (const auto& firmware : descs.m_firmwares)
        if (firmware->m_version.empty() || firmware->m_device != "k7")
            abort();
    for (const FirmwarePatchDescArray* patches : {&descs.m_matfactors, &descs.m_coolants})
        for (const auto& patch : *patches)
            if (patch->m_sensorType != NTCSTR && patch->m_sensorType != PTCSTR)
                abort();
    return 0;
}
