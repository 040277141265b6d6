// Feeds arbitrary bytes to the spark analyser's sound path as 16-bit stereo blocks of any size, with the
// trigger type taken from the first byte; every value it writes must be a finite number.
#include "fuzz/SparkAnalyserFuzz.h"

#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    sparkfuzz::initialise();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    DoubleHash values;
    SignalProcessThread analyser(nullptr, nullptr, &values);
    analyser.setTriggerType(sparkfuzz::triggerType(data[0]));
    // The second byte picks the block size, so blocks end on every frame boundary.
    const size_t frames = 1 + data[1] % 64;
    std::vector<short> samples((size - 2) / 2);
    if (!samples.empty())
        std::memcpy(samples.data(), data + 2, samples.size() * 2);
    for (size_t at = 0; at < samples.size(); at += frames * 2)
    {
        const size_t count = std::min(frames * 2, samples.size() - at);
        analyser.processBlock(samples.data() + at, int(count / 2), 2);
    }
    sparkfuzz::abortOnNonFinite(values);
    analyser.copyHistogram();
    return 0;
}
