// Feeds arbitrary bytes to the raw EEPROM dump reader, from memory and as a file read by its path: both
// must give the same image, or the same refusal.
#include "fuzz/FuzzFiles.h"
#include "projects/EepromConfigFiles.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzfiles::quietStart();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const wxString path = fuzzfiles::folder("raweeprom") + "/dump.raweeprom";
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    EepromImage::Buffer image, loaded;
    wxString error, loadError;
    const bool parsed = RawEepromDump::Parse(bytes, image, error);
    fuzzfiles::put(path, bytes);
    if (RawEepromDump::Load(path, loaded, loadError) != parsed || (parsed && loaded != image) ||
        (!parsed && loadError.empty()))
        abort();
    return 0;
}
