// Feeds arbitrary bytes to the symbolic EEPROM configuration reader over a small firmware layout of
// nested structures, arrays and 1-, 2- and 4-byte members, one of them reaching beyond the image.
#include "fuzz/FuzzFiles.h"
#include "projects/QuorCfg2Loader.h"

#include <cstddef>
#include <cstdint>

namespace {
const EepromLayout& layout()
{
    static EepromLayout built;
    static bool ready = false;
    if (!ready)
    {
        built.readText("struct ign_t { uint8_t a; uint16_t dwell; uint32_t mask; uint8_t table[3]; };\n"
                       "struct inj_t { uint16_t pw[2]; };\n"
                       "struct config_t { uint8_t version; struct ign_t ign; struct inj_t inj[2]; };\n"
                       "struct tail_t { uint32_t x; };\n"
                       "extern struct config_t config;\nextern struct config_t two[2];\n"
                       "extern struct tail_t tail;\n",
                       "  0x00810000  config\n  0x00810100  two\n  0x00810ffe  tail\n");
        ready = true;
    }
    return built;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzfiles::quietStart();
    layout();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QuorCfg2Loader loader("", "", false);
    loader.loadText(std::string(reinterpret_cast<const char*>(data), size), &layout());
    return 0;
}
