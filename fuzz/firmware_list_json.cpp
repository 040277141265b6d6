// Feeds arbitrary bytes to the reader of the firmware and patch list, as the guided upgrade downloads it and
// as it opens a saved list file: it never crashes, refuses a text or a file over its bound, and every record
// it keeps is complete (a version text, a patch of a known sensor type); a file within the bound reads back
// whole, a UTF-8 byte-order mark dropped.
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
    const std::string input(reinterpret_cast<const char*>(data), size);
    // A bound below the reader's own, so that files over it are tried too.
    const size_t limit = 4096;
    static const wxString saved = fuzzfiles::folder("firmware-list") + "/list.json";
    fuzzfiles::put(saved, input);
    std::string json;
    wxString why;
    const bool read = FirmwareDescJSONLoader::readListFile(saved, limit, json, why);
    const bool marked = input.compare(0, 3, "\xEF\xBB\xBF") == 0;
    if (read != (input.size() <= limit) || read == !why.empty())
        abort();
    if (read && json != input.substr(marked ? 3 : 0))
        abort();
    if (!read)
        json = input;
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
