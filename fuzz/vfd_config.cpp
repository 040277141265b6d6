// Parses arbitrary text as a drive description file: no crash, and every parameter it keeps has its
// register at group × 256 + number on a page of 256 registers.
#include "fuzz/FuzzFiles.h"
#include "modbus/VFDConfigParser.h"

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
    std::vector<VFDParameterGroup> groups;
    VFDConfigParser parser(groups);
    parser.parseText("drive.txt", reinterpret_cast<const char*>(data), size, true);
    for (const auto& g : groups)
        for (const auto& p : g.parameters)
            if (p.number > 255 || p.address != p.group * 256 + p.number)
                std::abort();
    return 0;
}
