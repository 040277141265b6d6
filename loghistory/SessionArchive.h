// SessionArchive: where the records of a live session that memory no longer holds are found again - in
// the ECU log being written at the time - and how they are read back from it. While a log is written,
// every 128th realtime record the history takes gets a checkpoint (about 50 bytes): where in the file
// the first packet after the record before lies (its block and the frames before it there), what that
// packet is, and the time state it was worked out from. The configuration pages of the part dropped from
// memory are kept (each only when it changed). A read takes the records from the checkpoint before
// the first one asked to the last one asked, with the program's own log reader, into a store of their
// own that gives them the times and configuration they had live.
#pragma once
#include "comm/packets/QUORLogBuffer.h"
#include "comm/packets/VEZAPacket.h"

#include <wx/string.h>

#include <memory>
#include <vector>

class VEZAFileLogger;

class SessionArchive
{
public:
    /// A checkpoint every this many records at least.
    static constexpr unsigned long CheckpointEvery = 128;
    /// One read takes at most this many records from the file (about 90 seconds at 115200 baud).
    static constexpr unsigned long ReadChunkLimit = 16384;
    /// Records missing between two log files that still count as one logged stretch (a few seconds).
    static constexpr unsigned long SmallGap = 1024;

    /// The writer of the ECU log (not owned; null: none). Its file is asked for at every packet.
    void setWriter(VEZAFileLogger* writer) { m_writer = writer; }
    VEZAFileLogger* writer() const { return m_writer; }

    /// A live packet that is not a realtime record was stored; `before` is the store's time state before
    /// it (it matters for an RT_TIME packet).
    void notePacket(const VEZAPacket& packet, const QUORLogBuffer::TimeState& before);
    /// The live realtime record `session` (its place among all records of the session) was stored;
    /// `before` as above.
    void noteRecord(unsigned long session, const VEZAPacket& packet, const QUORLogBuffer::TimeState& before);
    /// A configuration packet of the part dropped from memory, which stood before record `session`.
    void keepPage(unsigned long session, const VEZAPacket& page);

    /// Records of the session dropped from memory: the first one memory holds is this one.
    unsigned long dropped() const { return m_dropped; }
    void addDropped(unsigned long records) { m_dropped += records; }
    /// The first record from which every record up to those in memory can be read back from a log
    /// file; dropped() when none can.
    unsigned long firstReadable() const;
    /// Whether record `session` lies in a part of the session that a log file holds.
    bool readable(unsigned long session) const;

    /// Loads into `into` (emptied first) the records from the checkpoint before `first` up to `last`
    /// (at most ReadChunkLimit of them, the newest dropped) with the packets between them and the
    /// configuration they were made with; `firstLoaded` is the session place of the first record loaded.
    /// False, with the reason in `why`, when the file cannot be read there.
    bool load(unsigned long first, unsigned long last, QUORLogBuffer& into, unsigned long& firstLoaded,
              wxString& why) const;

    /// Forgets everything (the history was emptied or a log was loaded); the writer stays.
    void clear();

    size_t checkpointCount() const { return m_checkpoints.size(); }
    size_t keptPageCount() const { return m_pages.size(); }

private:
    struct Segment
    {
        wxString path;
        unsigned long first = 0;
        /// One past the last record written to it.
        unsigned long end = 0;
    };
    /// Where the first packet stored after a record lies in the file: its block, the frames before it
    /// there, and what it is (so that a file that differs is told, not misread).
    struct Place
    {
        long long offset = 0;
        unsigned framesBefore = 0;
        unsigned char type = 0;
        unsigned char size = 0;
        unsigned short crc = 0;
    };
    struct Checkpoint
    {
        unsigned segment = 0;
        Place place;
        unsigned long session = 0;
        QUORLogBuffer::TimeState time;
    };
    struct Page
    {
        unsigned long session = 0;
        VEZAPacket packet;
    };
    /// The newest checkpoint at or before `session` in the segment that holds it; null when none.
    const Checkpoint* checkpointFor(unsigned long session) const;
    static int pageKey(const VEZAPacket& page);

    VEZAFileLogger* m_writer = nullptr;
    unsigned long m_dropped = 0;
    std::vector<Segment> m_segments;
    std::vector<Checkpoint> m_checkpoints;
    std::vector<Page> m_pages;
    // The first packet stored after the last record, when the writer wrote it, with the time state
    // before it: where the next checkpoint reads from.
    bool m_afterRecord = true;
    bool m_haveCandidate = false;
    Place m_candidate;
    QUORLogBuffer::TimeState m_candidateTime;
    wxString m_lastPath;
    // The writer's place after the last packet noted: a packet that leaves it unchanged was not written.
    long long m_lastOffset = -1;
    unsigned m_lastFrames = 0;
};
