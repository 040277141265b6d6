// SessionArchive: where the records of a live session that memory no longer holds are found again, and
// how they are read back. Two files may hold them: the ECU log being written at the time, and the
// session's spill file, into which the history writes the records it drops that no log file holds, so
// that the whole session can be read back whether logging was on or off. For each file, every 128th
// record gets a checkpoint (about 50 bytes): where in the file the first packet after the record before
// lies (its block and the frames before it there), what that packet is, and the time state it was
// worked out from. The configuration pages of the part dropped from memory are kept (each only when it
// changed). A read takes the records from the checkpoint before the first one asked to the last one
// asked, with the program's own log reader, into a store of their own that gives them the times and
// configuration they had live.
#pragma once
#include "comm/packets/QUORLogBuffer.h"
#include "comm/packets/VEZAPacket.h"

#include <wx/string.h>

#include <functional>
#include <memory>
#include <vector>

class QuorLogReader;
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

    SessionArchive();
    /// The spill file goes with the archive.
    ~SessionArchive();
    SessionArchive(const SessionArchive&) = delete;
    SessionArchive& operator=(const SessionArchive&) = delete;

    /// The writer of the ECU log (not owned; null: none). Its file is asked for at every packet.
    void setWriter(VEZAFileLogger* writer) { m_log.writer = writer; }
    VEZAFileLogger* writer() const { return m_log.writer; }

    /// A live packet that is not a realtime record was stored; `before` is the store's time state before
    /// it (it matters for an RT_TIME packet).
    void notePacket(const VEZAPacket& packet, const QUORLogBuffer::TimeState& before)
    {
        m_log.notePacket(packet, before);
    }
    /// The live realtime record `session` (its place among all records of the session) was stored;
    /// `before` as above.
    void noteRecord(unsigned long session, const VEZAPacket& packet, const QUORLogBuffer::TimeState& before)
    {
        m_log.noteRecord(session, packet, before);
    }
    /// A configuration packet of the part dropped from memory, which stood before record `session`.
    void keepPage(unsigned long session, const VEZAPacket& page);

    /// The folder the spill file is made in (the system's temporary folder unless set); empty: none is
    /// made, dropped records no log file holds are gone. Takes effect for the next spill file.
    void setSpillFolder(const wxString& folder) { m_spillFolder = folder; }
    /// Writes a packet of the part dropped from memory into the spill file, with `before` the time state
    /// before it (see notePacket); the file is made, owner-only, at the first. `session` is the record's
    /// place for a realtime record, -1 for any other packet. Packets go in whole groups: a record with
    /// the packets stored between it and the record before it.
    void spill(const VEZAPacket& packet, long session, const QUORLogBuffer::TimeState& before);
    /// The end of a drop: every packet spilled is on disk.
    void finishSpill();
    /// The spill file, empty while none was made.
    const wxString& spillFile() const { return m_spillPath; }
    /// Removes the spill files in `folder` that no running session holds (one ended without its clean-up,
    /// a crash) and that are older than a minute; returns how many went.
    static unsigned removeStaleSpillFiles(const wxString& folder);
    /// The start of a spill file's name.
    static const char* const SpillPrefix;
    /// Why the spill file could not be made or written; empty while it works.
    const wxString& spillError() const { return m_spillError; }
    /// The time state the packets memory holds begin with (the state a spill starts from).
    void setMemoryStart(const QUORLogBuffer::TimeState& state) { m_memoryStart = state; }
    const QUORLogBuffer::TimeState& memoryStart() const { return m_memoryStart; }

    /// Records of the session dropped from memory: the first one memory holds is this one.
    unsigned long dropped() const { return m_dropped; }
    void addDropped(unsigned long records) { m_dropped += records; }
    /// The first record from which every record up to those in memory can be read back from a log
    /// file or the spill file; dropped() when none can.
    unsigned long firstReadable() const;
    /// Whether record `session` lies in a part of the session that a log file or the spill file holds.
    bool readable(unsigned long session) const { return trackOf(session) != nullptr; }
    /// Whether a log file holds record `session` (then it is not spilled).
    bool logged(unsigned long session) const { return m_log.readable(session); }
    /// Whether every record from `first` to `end` (excluded) can be read back from a log file or a spill
    /// file written without an error, whether or not memory still holds it: what memory may drop.
    bool holds(unsigned long first, unsigned long end) const;
    /// Whether the spill folder is there but took no spill file, or the file no more records (a folder
    /// that cannot be written, a full disk); not so without a folder, or with one that is not there.
    bool spillRefused() const;
    /// Why record `session`, dropped from memory, cannot be read back (empty when it can).
    wxString whyNotReadable(unsigned long session) const;

    /// Loads into `into` (emptied first) the records from the checkpoint before `first` up to `last`
    /// (at most ReadChunkLimit of them, the newest dropped, and none past the end of the file that has
    /// `first`) with the packets between them and the configuration they were made with; `firstLoaded`
    /// is the session place of the first record loaded. False, with the reason in `why`, when the file
    /// cannot be read there.
    bool load(unsigned long first, unsigned long last, QUORLogBuffer& into, unsigned long& firstLoaded,
              wxString& why) const;

    /// Hands `sink` every packet stored live for records `first` up to `end` (excluded), as they were
    /// stored: each record with the packets stored between it and the record before it, at most
    /// ReadChunkLimit records. Returns the record after the last one handed; short of `end` with the
    /// reason in `why` when a file cannot be read or the sink says false.
    unsigned long copy(unsigned long first, unsigned long end,
                       const std::function<bool(const VEZAPacket&)>& sink, wxString& why) const;

    /// Forgets everything (the history was emptied or a log was loaded) and removes the spill file; the
    /// writer and the spill folder stay.
    void clear();

    size_t checkpointCount() const { return m_log.checkpoints.size() + m_spill.checkpoints.size(); }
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
    /// The records one writer put in its files: the ECU log's, or the spill file's.
    struct Track
    {
        VEZAFileLogger* writer = nullptr;
        /// Whether a file of an earlier segment written again has replaced it (an ECU log started again
        /// under the same name); the spill file is only ever added to.
        bool namesReused = true;
        std::vector<Segment> segments;
        std::vector<Checkpoint> checkpoints;
        // The first packet stored after the last record, when the writer wrote it, with the time state
        // before it: where the next checkpoint reads from.
        bool afterRecord = true;
        bool haveCandidate = false;
        Place candidate;
        QUORLogBuffer::TimeState candidateTime;
        wxString lastPath;
        // The writer's place after the last packet noted: a packet that leaves it unchanged was not
        // written.
        long long lastOffset = -1;
        unsigned lastFrames = 0;

        void notePacket(const VEZAPacket& packet, const QUORLogBuffer::TimeState& before);
        void noteRecord(unsigned long session, const VEZAPacket& packet,
                        const QUORLogBuffer::TimeState& before);
        bool readable(unsigned long session) const;
        /// The newest checkpoint at or before `session` in the segment that holds it; null when none.
        const Checkpoint* checkpointFor(unsigned long session) const;
        void clear();
    };
    /// The track whose files have record `session` (the ECU log's first); null when none.
    const Track* trackOf(unsigned long session) const;
    /// Opens the file of the checkpoint at its place and reads its first packet into `packet`; false
    /// with the reason when the file cannot be read or does not hold what was written there.
    bool openAt(const Track& track, const Checkpoint& from, unsigned long last, QuorLogReader& reader,
                VEZAPacket& packet, wxString& why) const;
    bool openSpill();
    static int pageKey(const VEZAPacket& page);

    Track m_log;
    Track m_spill;
    std::unique_ptr<VEZAFileLogger> m_spillWriter;
    wxString m_spillFolder;
    wxString m_spillPath;
    wxString m_spillError;
    /// Held on the spill file while the session has it (an advisory lock), so another start leaves it.
    int m_spillLock = -1;
    QUORLogBuffer::TimeState m_memoryStart;
    unsigned long m_dropped = 0;
    std::vector<Page> m_pages;
};
