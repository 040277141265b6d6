// Fuzzes the converter of recorded trigger-frame streams into block logs with streams that follow the
// connect order or break it, over a small page layout; input and output stay in a folder of their own.
#include "comm/device/tframe/TriggerFrameToVezaLogConverter.h"
#include "fuzz/FuzzFiles.h"
#include "parsers/MTConfigData.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {
void describe(const FirmwareInfo&, MTConfigData& data)
{
    VEZADescriptor& d = data.getVEZADescriptor();
    d.addPage(1, "r", "w", "VEZA_GET_TABLEDATA", 0);
    d.addQd2EcuId(1, 1);
    d.addVEZATable("VEZA_TABLE_RPM", 0, 4, "1");
    d.addVEZATableToPage(1, "VEZA_TABLE_RPM");
    d.addPage(2, "r", "w", "VEZA_GET_CONFIG_1", 0);
    d.addQd2EcuId(2, 3);
    d.addVEZAConfig("VEZA_GET_CONFIG_1", 0, 200, "c");
}

const std::string& folder()
{
    static const std::string path(fuzzfiles::folder("tframe").utf8_str());
    return path;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzfiles::quietStart();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string input = folder() + "/stream.bin";
    FILE* file = std::fopen(input.c_str(), "wb");
    if (!file)
        return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);
    TriggerFrameToVezaLogConverter converter(describe);
    converter.convert(input);
    return 0;
}
