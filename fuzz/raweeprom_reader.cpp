// Feeds arbitrary bytes to the raw EEPROM dump reader.
#include "fuzz/FuzzFiles.h"
#include "projects/EepromConfigFiles.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzfiles::quietStart();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    EepromImage::Buffer image;
    wxString error;
    RawEepromDump::Parse(std::string(reinterpret_cast<const char*>(data), size), image, error);
    return 0;
}
