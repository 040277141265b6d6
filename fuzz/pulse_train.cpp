// Feeds arbitrary bytes to the spark analyser's pulse-train path as a run of packets of any length,
// sequence and time stamps (equal, backwards, wrapping); every value it writes must be a finite number.
#include "comm/packets/VEZAPacket.h"
#include "fuzz/SparkAnalyserFuzz.h"

#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    sparkfuzz::initialise();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    DoubleHash values;
    SignalProcessThread analyser(nullptr, nullptr, &values);
    analyser.setTriggerType(sparkfuzz::triggerType(data[0]));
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
    sparkfuzz::abortOnNonFinite(values);
    return 0;
}
