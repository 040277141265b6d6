// Feeds arbitrary file contents to the ".triggerlog" reader: any bytes open (with a header or as a raw
// stream) without reading past them, and every stored frame and time list stays within what was given.
// The same bytes written as a file and opened as the program opens a trigger log (its header read from
// the file, the data after it in chunks) give the same log as the bytes read in memory.
#include "triggerlog/TriggerLog.h"

#include "fuzz/FuzzFiles.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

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

    static const wxString path = fuzzfiles::folder("triggerlog") + "/input.triggerlog";
    fuzzfiles::put(path, std::string(reinterpret_cast<const char*>(data), size));
    const TriggerLogImg opened(path);
    if (!opened.getError().empty() || opened.m_rawData != log->m_rawData ||
        opened.m_frames.size() != log->m_frames.size() ||
        opened.m_resultCounts.size() != log->m_resultCounts.size())
        std::abort();
    for (const auto& count : log->m_resultCounts)
    {
        const auto found = opened.m_resultCounts.find(count.first);
        if (found == opened.m_resultCounts.end() || found->second != count.second)
            std::abort();
    }
    wxString version, created, serial, memoryVersion, memoryCreated, memorySerial;
    opened.getHeaderInfo(version, created, serial);
    log->getHeaderInfo(memoryVersion, memoryCreated, memorySerial);
    // A header without its time takes the file's own; the bytes in memory have none.
    if (version != memoryVersion || serial != memorySerial ||
        (!memoryCreated.empty() && created != memoryCreated))
        std::abort();
    for (const auto& kind : log->m_timeLines)
    {
        const DoubleArray& mine = opened.getNthTimeLine(static_cast<unsigned>(kind.first));
        if (mine.size() != kind.second.size())
            std::abort();
        for (size_t i = 0; i < mine.size(); ++i)
            if (mine[i] != kind.second[i])
                std::abort();
    }
    return 0;
}
