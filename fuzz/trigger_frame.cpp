// Feeds arbitrary received bytes to the trigger-log frame decoder and the frame object: decoding never
// reads past the input, timer values stay 16-bit, and a frame rebuilt from any body escapes to a wire
// form whose only 0x7E is the last byte.
#include "comm/packets/TriggerFrame.h"

#include "fuzz/FuzzFiles.h"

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
    IntArray received;
    for (size_t i = 0; i < size; ++i)
        received.push_back(data[i]);

    TriggerFrame frame;
    const int result = frame.addFrame(received);
    if (result < 0 || result > TriggerFrame::EMPTY || frame.size() > size / 2)
        std::abort();
    for (int value : frame)
        if (value < 0 || value > 0xFFFF)
            std::abort();
    Int2DoubleArrayHash times;
    int64_t offset = 0;
    int64_t last = 0;
    frame.convertFrame2Time(times, offset, last);

    const TriggerFrameEx ex(received, true);
    const IntArray& wire = ex.getEscapedData();
    for (size_t i = 0; i + 1 < wire.size(); ++i)
        if (wire[i] == 0x7E)
            std::abort();
    if (wire.empty() || wire.back() != 0x7E)
        std::abort();
    ex.getInfoString();
    ex.toString();
    return 0;
}
