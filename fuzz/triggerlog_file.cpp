// Feeds arbitrary file contents to the ".triggerlog" reader: any bytes open (with a header or as a raw
// stream) without reading past them, and every stored frame and time list stays within what was given.
#include "triggerlog/TriggerLog.h"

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
    const auto log = TriggerLogImg::fromBytes(data, size);
    if (log->m_rawData.size() > size)
        std::abort();
    size_t ends = 0;
    for (int b : log->m_rawData)
        if (b == TriggerLog::FRAME_END)
            ++ends;
    if (log->m_frames.size() > ends)
        std::abort();
    size_t teeth = 0;
    for (const auto& frame : log->m_frames)
        teeth += frame->size();
    if (log->getNthTimeLine(1).size() != teeth)
        std::abort();
    const DoubleArray& times = log->getNthTimeLine(1);
    for (size_t i = 1; i < times.size(); ++i)
        if (times[i] < times[i - 1])
            std::abort();
    return 0;
}
