// Feeds arbitrary bytes to the spark analyser's pulse-train path as a run of packets of any length,
// sequence and time stamps (equal, backwards, wrapping); every value it writes must be a finite number.
#include "comm/packets/VEZAPacket.h"
#include "data/SignalProcessThread.h"

#include <wx/init.h>
#include <wx/log.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    static wxInitializer initializer;
    wxLog::EnableLogging(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    DoubleHash values;
    SignalProcessThread analyser(nullptr, nullptr, &values);
    analyser.setTriggerType(data[0] % 3 == 1 ? "s" : data[0] % 3 == 2 ? "l" : "");
    // Each packet: a sequence byte, a length byte, then up to that many payload bytes.
    size_t at = 1;
    while (at + 2 <= size)
    {
        const unsigned char seq = data[at];
        const size_t length = std::min<size_t>(data[at + 1], size - at - 2);
        analyser.processPulseTrainDataBlock(VEZAPacket(seq, VezaTypesHelper::VEZA_PULSE_TRAIN,
                                                       static_cast<unsigned char>(length), data + at + 2, 0));
        at += 2 + length;
    }
    for (const auto& entry : values)
        if (!std::isfinite(entry.second))
            std::abort();
    return 0;
}
