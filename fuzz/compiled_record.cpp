// Reads arbitrary bytes as the packets of a log (type, length, payload, repeated) and computes every item
// of the compiled descriptions for every record: values or the description's own failures, never a read
// outside a packet.
#include "IniFile_1_2_23.h"
#include "IniFile_Fixture.h"
#include "comm/packets/QUORLogBuffer.h"
#include "comm/packets/VEZADescriptor.h"
#include "data/STDataModel.h"
#include "data/symbols/Symbol.h"
#include "fuzz/FuzzFiles.h"
#include "tests/support/CompiledTablePages.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzfiles::quietStart();
    return 0;
}

namespace {
// The packet types a log of records carries: realtime and GPS, configuration blocks, tables, record times.
const unsigned char kTypes[] = {7, 7, 13, 14, 5, 147};

template <class T>
void computeAll(QUORLogBuffer& log, const STDataModelSerial& model, const BoolHash& defines)
{
    T file(&log, &model, 23, defines);
    const unsigned records = log.getHistoryCount(QUORLogBuffer::CLASS_REALTIME);
    for (unsigned r = 0; r < records && r < 64; ++r)
    {
        DoubleHash values;
        for (const auto& entry : file.functions())
            values[entry.first] = 0;
        file.calculate(r, values);
        if (!file.init(r))
            continue;
        for (const auto& entry : file.arrayFunctions())
        {
            try
            {
                file.callArrayFunction(entry.first);
            }
            catch (const inifiles::IniFileException&)
            {
            }
        }
        file.reset();
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QUORLogBuffer log;
    size_t at = 0;
    while (at + 2 <= size)
    {
        const unsigned char type = kTypes[data[at] % sizeof kTypes];
        const unsigned char length = data[at + 1];
        at += 2;
        const size_t n = std::min<size_t>(length, size - at);
        log.addPacket(VEZAPacket(0x4B, type, static_cast<unsigned char>(n), data + at, 0));
        at += n;
    }
    SymbolTable symbols;
    VEZADescriptor layout;
    compiledtest::addCompiledPages(layout);
    STDataModelSerial model(symbols, &layout);
    BoolHash defines;
    defines["KNOCK_ALTERNATIVE"] = size % 2 == 1;
    defines["KNOCK_DEBUG"] = size % 3 == 1;
    defines["CELSIUS"] = size % 5 == 1;
    computeAll<inifiles::IniFile_Fixture>(log, model, defines);
    computeAll<inifiles::IniFile_1_2_23>(log, model, defines);
    return 0;
}
