// The same bytes decoded as a file and fed one by one as on a live link agree: the same frames, the same
// counts per decode result and the same event times. The recording manager's live decoder, fed the bytes
// in the link's blocks, keeps them all and counts the same results, but for frames beyond its bound.
#include "comm/packets/PacketEvents.h"
#include "common/Logger.h"
#include "triggerlog/TriggerLog.h"
#include "triggerlog/TriggerLogManager.h"

#include <wx/event.h>
#include <wx/init.h>
#include <wx/log.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {
/// Keeps the frames a live log posts.
class FrameSink : public wxEvtHandler
{
public:
    // The event belongs to this handler once queued, so it is deleted here whatever its type.
    // Overriding the queueing stores a frame at once, with no event loop running, so the frames
    // can be compared as soon as the last byte is parsed.
    void QueueEvent(wxEvent* event) override
    {
        // The cast gives null for other event types, which are dropped. The frame is taken before
        // the delete below ends the event's life.
        if (auto* frame = dynamic_cast<TriggerLogEvent*>(event))
            frames.push_back(frame->GetFrame());
        delete event;
    }
    // The caller keeps its own event here, so a clone goes on to be deleted in its place.
    void AddPendingEvent(const wxEvent& event) override { QueueEvent(event.Clone()); }

    std::vector<TriggerFrame> frames;
};
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Static, so the library stays initialised for all inputs until the process exits.
    static wxInitializer initializer;
    wxLog::EnableLogging(false);
    Logger::setSilent(true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TriggerLog file;
    for (size_t i = 0; i < size; ++i)
        file.m_rawData.push_back(data[i]);
    file.fillTriggerData();

    // The live road: unescape byte by byte, complete a frame at every 0x7E.
    TriggerLog live;
    TriggerFrameArray frames;
    Unescaper unescaper;
    IntArray frameBytes;
    size_t longest = 0;
    unsigned char out = 0;
    for (size_t i = 0; i < size; ++i)
    {
        // Sampled before the end byte clears the buffer, so a closed frame counts in full: three
        // unescaped bytes give 0, 1, 2 and then 3 at the end byte.
        longest = std::max(longest, frameBytes.size());
        if (data[i] == TriggerLog::FRAME_END)
        {
            auto frame = std::make_unique<TriggerFrame>();
            const int result = live.completeFrame(frameBytes, nullptr, frame.get());
            // A result above 255 yields no frame, and the unique_ptr frees the unused object.
            if (result <= 255)
                frames.push_back(std::move(frame));
            frameBytes.clear();
            // An escape left pending at the frame's end must not alter the first byte of the next
            // one.
            unescaper.init();
        }
        else if (unescaper.parse(data[i], out))
        {
            frameBytes.push_back(out);
        }
    }
    live._fillTimeLine(frames);

    // One manager serves all inputs, so what the previous input left behind is cleared before
    // decoding.
    static TriggerLogManager manager(nullptr, wxString(), nullptr);
    manager.m_triggerLog->clearData();
    manager.m_frameBytes.clear();
    manager.m_unescaper.init();
    const unsigned char end = TriggerLog::FRAME_END;
    // The end byte closes whatever the previous input left open. The second clear drops what this
    // byte itself stored; otherwise the kept bytes would outnumber the input by one.
    manager.decodeLive(&end, 1);
    manager.m_triggerLog->clearData();
    // The last block may be shorter: 130 bytes go in as 61, 61 and 8.
    for (size_t at = 0; at < size; at += 61)
        manager.decodeLive(data + at, std::min<size_t>(61, size - at));
    const IntArray& kept = manager.m_triggerLog->m_rawData;
    // The size is tested first, so the comparison never reads past the input.
    if (kept.size() != size || !std::equal(kept.begin(), kept.end(), data) ||
        manager.m_frameBytes.size() > TriggerLogManager::MAX_LIVE_FRAME_BYTES)
        std::abort();
    // Counts are compared only if no sampled length reached the bound, since a longer frame may be
    // counted differently.
    if (longest < TriggerLogManager::MAX_LIVE_FRAME_BYTES)
    {
        const Int2IntHashBase& counted = manager.m_triggerLog->m_resultCounts;
        if (counted.size() != live.m_resultCounts.size())
            std::abort();
        // With equal sizes, finding each key with its count on the other side proves the maps
        // equal, so no reverse pass is needed.
        for (const auto& count : live.m_resultCounts)
        {
            const auto it = counted.find(count.first);
            if (it == counted.end() || it->second != count.second)
                std::abort();
        }
    }

    if (frames.size() != file.m_frames.size() || live.m_resultCounts.size() != file.m_resultCounts.size())
        std::abort();

    FrameSink sink;
    TriggerLogEvt posting(&sink);
    for (size_t i = 0; i < size; ++i)
        posting.parseTrigger(data[i]);
    // Equal frame counts also keep the indexing below in range.
    if (sink.frames.size() != file.m_frames.size() ||
        posting.m_resultCounts.size() != file.m_resultCounts.size())
        std::abort();
    for (size_t i = 0; i < sink.frames.size(); ++i)
    {
        const TriggerFrame& a = sink.frames[i];
        const TriggerFrame& b = *file.m_frames[i];
        if (a.size() != b.size() || a.m_type != b.m_type || a.m_eventTime != b.m_eventTime ||
            !std::equal(a.begin(), a.end(), b.begin()))
            std::abort();
    }
    for (const auto& count : file.m_resultCounts)
    {
        const auto it = posting.m_resultCounts.find(count.first);
        if (it == posting.m_resultCounts.end() || it->second != count.second)
            std::abort();
    }
    for (const auto& count : file.m_resultCounts)
    {
        const auto it = live.m_resultCounts.find(count.first);
        if (it == live.m_resultCounts.end() || it->second != count.second)
            std::abort();
    }
    for (size_t i = 0; i < frames.size(); ++i)
    {
        const TriggerFrame& a = *frames[i];
        const TriggerFrame& b = *file.m_frames[i];
        if (a.size() != b.size() || a.m_type != b.m_type || a.m_eventTime != b.m_eventTime)
            std::abort();
        for (size_t j = 0; j < a.size(); ++j)
            if (a[j] != b[j])
                std::abort();
    }
    // Equal counts of time lines let one pass over the file's kinds cover both logs; times must
    // match exactly, without tolerance.
    if (live.m_timeLines.size() != file.m_timeLines.size())
        std::abort();
    for (const auto& kind : file.m_timeLines)
    {
        const DoubleArray& mine = live.getNthTimeLine(static_cast<unsigned>(kind.first));
        if (mine.size() != kind.second.size())
            std::abort();
        for (size_t j = 0; j < mine.size(); ++j)
            if (mine[j] != kind.second[j])
                std::abort();
    }
    return 0;
}
