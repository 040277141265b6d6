/*
 * Notes, while packets are being written, where in a file each stretch of session records begins,
 * and later uses those notes to read the records back. Two tracks share that bookkeeping, one
 * following the ECU log's writer and one the spill file's; a lookup tries the log first. Both ways
 * of reading pick a checkpoint, let `openAt` place the reader and check the packet there, then
 * count records forward from it. Packets must be noted after the writer took them and in session
 * order, because places come from the writer's present state and lookups rely on ascending
 * checkpoints.
 */
#include "loghistory/SessionArchive.h"

#include "comm/packets/QuorLogReader.h"
#include "comm/packets/VEZAFileLogger.h"
#include "comm/packets/VEZAPacketHelper.h"
#include "common/FileHelper.h"
#include "common/Logger.h"

#include <wx/datetime.h>
#include <wx/dir.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/thread.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>

namespace {
/// The packets a live history stores, so the ones a read takes from the file.
bool storedLive(int type)
{
    // `load` and `copy` pass over every other type found in a file. A type that live histories
    // begin to store has to be added here too, or it is missing from what is read back.
    switch (type)
    {
    case VezaTypesHelper::VEZA_GET_TABLEDATA:
    case VezaTypesHelper::VEZA_GET_CONFIG_1:
    case VezaTypesHelper::VEZA_GET_CONFIG_2:
    case VezaTypesHelper::VEZA_LOG_MARKER:
    case VezaTypesHelper::VEZA_READ_SENSORS:
    case VezaTypesHelper::VEZA_READ_MEMORY_32:
    case VezaTypesHelper::VEZA_READ_MEMORY:
    case VezaTypesHelper::VEZA_AIM:
    case VezaTypesHelper::VEZA_RT_TIME:
        return true;
    default:
        return false;
    }
}

bool isPage(int type)
{
    return type == VezaTypesHelper::VEZA_GET_TABLEDATA || type == VezaTypesHelper::VEZA_GET_CONFIG_1 ||
           type == VezaTypesHelper::VEZA_GET_CONFIG_2;
}
} // namespace

const char* const SessionArchive::SpillPrefix = ".quordesk-session-";

SessionArchive::SessionArchive() : m_spillFolder(wxFileName::GetTempDir())
{
    m_spill.namesReused = false;
}

SessionArchive::~SessionArchive()
{
    clear();
}

// ---- the files' tracks ----

void SessionArchive::Track::notePacket(const VEZAPacket& packet, const QUORLogBuffer::TimeState& before)
{
    // Finds out whether the writer took the packet by comparing its place with the one seen at the
    // last call. If the block being filled held 3 frames and now holds 4, the packet was written
    // with 3 frames before it, and that becomes the candidate for the next checkpoint.
    if (!writer)
        return;
    const wxString path = writer->writingFile();
    if (path != lastPath)
    {
        lastPath = path;
        afterRecord = true;
        haveCandidate = false;
        // No block starts at -1, so the first frame seen in the new file counts as written, even
        // when its offset and frame count equal those of the old file.
        lastOffset = -1;
    }
    if (path.empty())
        return;
    const long long offset = writer->fillingBlockOffset();
    const unsigned frames = writer->framesInFillingBlock();
    const bool written = frames > 0 && (offset != lastOffset || frames != lastFrames);
    lastOffset = offset;
    lastFrames = frames;
    if (!afterRecord)
        return;
    // Cleared even when the packet was not written: a later packet of the same group must not
    // become the candidate, since reading from there would miss the group's beginning.
    afterRecord = false;
    if (!written)
        return;
    haveCandidate = true;
    candidate.offset = offset;
    candidate.framesBefore = frames - 1;
    candidate.type = static_cast<unsigned char>(packet.getType());
    candidate.size = static_cast<unsigned char>(packet.size());
    candidate.crc = packet.getCRC();
    candidateTime = before;
}

void SessionArchive::Track::noteRecord(unsigned long session, const VEZAPacket& packet,
                                       const QUORLogBuffer::TimeState& before)
{
    if (!writer)
        return;
    // The record itself may be the first packet after the one before.
    notePacket(packet, before);
    if (lastPath.empty())
        return;
    // A segment has no holes. With its end at 500, record 500 extends it to 501, while record 503
    // needs a new segment even in the same file.
    const bool current =
        !segments.empty() && segments.back().path == lastPath && segments.back().end == session;
    if (!current)
    {
        // A new file (or the same one after a gap): it is read from its first checkpoint on. An ECU log
        // written again under the name of an earlier one has replaced it.
        if (haveCandidate)
        {
            // The replaced segment is made empty, not erased: checkpoints refer to segments by
            // index, and the range test in `checkpointFor` now turns down its old ones.
            if (namesReused)
                for (Segment& earlier : segments)
                    if (earlier.path == lastPath)
                        earlier.end = earlier.first;
            segments.push_back({lastPath, session, session + 1});
            checkpoints.push_back(
                {static_cast<unsigned>(segments.size() - 1), candidate, session, candidateTime});
        }
    }
    else
    {
        // Each segment is added together with a checkpoint, so `back()` exists here and belongs to
        // this segment. After one at record 1000 the next comes at 1128, or at the first later
        // record that has a candidate.
        if (haveCandidate && session - checkpoints.back().session >= CheckpointEvery)
            checkpoints.push_back(
                {static_cast<unsigned>(segments.size() - 1), candidate, session, candidateTime});
        segments.back().end = session + 1;
    }
    afterRecord = true;
    haveCandidate = false;
}

bool SessionArchive::Track::readable(unsigned long session) const
{
    return checkpointFor(session) != nullptr;
}

const SessionArchive::Checkpoint* SessionArchive::Track::checkpointFor(unsigned long session) const
{
    // Finds the first checkpoint past `session` and steps back one: with checkpoints at 0, 128 and
    // 256, record 200 gives 128. The range test then refuses a record that lies in a gap after
    // that segment. The pointer returned is good only until checkpoints are added or cleared.
    auto it = std::upper_bound(checkpoints.begin(), checkpoints.end(), session,
                               [](unsigned long s, const Checkpoint& c) { return s < c.session; });
    if (it == checkpoints.begin())
        return nullptr;
    --it;
    const Segment& segment = segments[it->segment];
    return session >= segment.first && session < segment.end ? &*it : nullptr;
}

void SessionArchive::Track::clear()
{
    segments.clear();
    checkpoints.clear();
    afterRecord = true;
    haveCandidate = false;
    lastPath.clear();
    lastOffset = -1;
}

const SessionArchive::Track* SessionArchive::trackOf(unsigned long session) const
{
    if (session >= m_dropped)
        return nullptr;
    if (m_log.readable(session))
        return &m_log;
    if (m_spill.readable(session))
        return &m_spill;
    return nullptr;
}

// ---- the spill file ----

bool SessionArchive::openSpill()
{
    if (m_spillWriter)
        return !m_spillWriter->writingFile().empty();
    // After a failure to make the file no new attempt follows until `clear` empties the error.
    if (!m_spillError.empty())
        return false;
    if (m_spillFolder.empty())
    {
        m_spillError = "no folder for the session spill file";
        return false;
    }
    // Made by the system's temporary-file call: a new name, readable and writable by the owner alone;
    // the writer then writes into that file without changing who may read it.
    const wxString path = wxFileName::CreateTempFileName(
        wxFileName::DirName(m_spillFolder).GetPath(wxPATH_GET_SEPARATOR) + SpillPrefix);
    if (path.empty())
    {
        m_spillError = "cannot create the session spill file in " + m_spillFolder;
        Logger::log(LOG_ERROR, "SessionArchive: " + m_spillError);
        return false;
    }
    m_spillPath = path;
    // A descriptor of its own carries the lock for as long as the archive has the file.
    // Close-on-exec keeps a started child process from inheriting it and holding the lock after
    // this program ends.
    m_spillLock = ::open(path.fn_str(), O_RDONLY | O_CLOEXEC);
    if (m_spillLock >= 0)
        ::flock(m_spillLock, LOCK_EX | LOCK_NB);
    m_spillWriter = std::make_unique<VEZAFileLogger>();
    QuorlogHeaderFields fields;
    fields.creator = "QuorDesk session spill";
    m_spillWriter->setHeader(fields.toText(2, false, wxDateTime::Now()));
    m_spillWriter->setFile(path);
    m_spillWriter->enableLog(true);
    m_spill.writer = m_spillWriter.get();
    Logger::log(LOG_MESSAGE, "SessionArchive: records dropped from memory go to " + path);
    return true;
}

void SessionArchive::spill(const VEZAPacket& packet, long session, const QUORLogBuffer::TimeState& before)
{
    if (!openSpill())
        return;
    if (!m_spillWriter->process(packet))
    {
        m_spillError = m_spillWriter->getLastError();
        return;
    }
    if (session >= 0)
        m_spill.noteRecord(static_cast<unsigned long>(session), packet, before);
    else
        m_spill.notePacket(packet, before);
}

void SessionArchive::finishSpill()
{
    if (m_spillWriter && !m_spillWriter->writingFile().empty() && !m_spillWriter->flushFilled())
        m_spillError = m_spillWriter->getLastError();
}

// ---- what is known ----

int SessionArchive::pageKey(const VEZAPacket& page)
{
    const int type = page.getType();
    // Table pages count as separate kinds by subtype; for the two other page types a newer page
    // takes the place of the older one whatever its subtype.
    return type == VezaTypesHelper::VEZA_GET_TABLEDATA ? 256 * type + page.getSubType() : 256 * type;
}

void SessionArchive::keepPage(unsigned long session, const VEZAPacket& page)
{
    if (!isPage(page.getType()))
        return;
    // The same page again (the pages the part kept in memory starts with are copies) is not kept twice.
    const int key = pageKey(page);
    // Only the newest page of the kind is compared. A change from A to B and back to A keeps all
    // three, as each was in effect for some records.
    for (auto it = m_pages.rbegin(); it != m_pages.rend(); ++it)
        if (pageKey(it->packet) == key)
        {
            if (it->packet.toString() == page.toString())
                return;
            break;
        }
    m_pages.push_back({session, page});
}

unsigned long SessionArchive::firstReadable() const
{
    std::vector<const Segment*> all;
    for (const Track* track : {&m_log, &m_spill})
        for (const Segment& s : track->segments)
            if (s.end > s.first)
                all.push_back(&s);
    std::sort(all.begin(), all.end(), [](const Segment* a, const Segment* b) { return a->first < b->first; });
    unsigned long first = m_dropped;
    // Walks back from the memory's first record while the segments join up. With 5000 dropped and
    // segments 3000 to 5000 and 1000 to 2500, the gap of 500 is bridged and the result is 1000;
    // had the older one ended at 1900, the gap of 1100 would stop the walk at 3000.
    for (auto it = all.rbegin(); it != all.rend(); ++it)
    {
        // The few records between two files (a log going on in a new one after a reconnection) are no
        // stretch of the session left out; a pause of logging with no spill file is.
        if ((*it)->end + SmallGap < first)
            break;
        first = std::min(first, (*it)->first);
    }
    return first;
}

bool SessionArchive::holds(unsigned long first, unsigned long end) const
{
    // Asks the tracks directly, since `trackOf` turns down records still in memory. One spill
    // error discounts the whole spill file, including records written before it. An empty range
    // gives true.
    for (unsigned long session = first; session < end; ++session)
        if (!m_log.readable(session) && !(m_spillError.empty() && m_spill.readable(session)))
            return false;
    return true;
}

bool SessionArchive::spillRefused() const
{
    return !m_spillError.empty() && !m_spillFolder.empty() && wxDirExists(m_spillFolder);
}

wxString SessionArchive::whyNotReadable(unsigned long session) const
{
    if (session >= m_dropped)
        return "record in memory";
    if (trackOf(session))
        return wxString();
    if (!m_spillError.empty())
        return "not written to a log file, and " + m_spillError;
    return "not written to a log file";
}

// ---- reading back ----

bool SessionArchive::openAt(const Track& track, const Checkpoint& from, unsigned long last,
                            QuorLogReader& reader, VEZAPacket& packet, wxString& why) const
{
    const Segment& segment = track.segments[from.segment];
    // The blocks asked for are on disk: the writer gives the one it is filling when it is among them
    // (it writes on the GUI thread; a job reading elsewhere finds the whole blocks only).
    if (track.writer && wxIsMainThread() && track.writer->writingFile() == segment.path &&
        last + 1 >= segment.end)
        track.writer->flushFilled();
    // Far-apart records are read a few blocks each; a long run goes on chunk by chunk.
    reader.setChunkBytes(last - from.session < CheckpointEvery * 4 ? 16 * 1024 : 256 * 1024);
    reader.SetInputFile(segment.path);
    if (reader.ParseHeader() != QuorLogReader::HEADER_OK)
    {
        why = "the log file " + segment.path + " cannot be read";
        return false;
    }
    reader.seekToBlockOf(from.place.offset);
    // With 3 frames before it, three packets are read and discarded and the fourth is the one
    // checked. That packet stays in `packet`, so callers must use it before asking the reader for
    // another.
    for (unsigned skipped = 0; skipped < from.place.framesBefore; ++skipped)
        if (reader.getNext(packet) != QuorLogReader::NEXT_OK)
            break;
    // The first packet read is the one noted there, or the file is not the one written.
    if (reader.getNext(packet) != QuorLogReader::NEXT_OK || packet.getType() != from.place.type ||
        packet.size() != from.place.size || packet.getCRC() != from.place.crc)
    {
        why = "the log file " + segment.path + " does not hold what was written to it";
        return false;
    }
    return true;
}

bool SessionArchive::load(unsigned long first, unsigned long last, QUORLogBuffer& into,
                          unsigned long& firstLoaded, wxString& why) const
{
    into.emptyKeepingMemory();
    const Track* track = trackOf(first);
    if (!track)
    {
        why = whyNotReadable(first);
        return false;
    }
    // From a record before the first one asked where the same file has one, so that its rates have the
    // record before it.
    const Checkpoint* from = first > 0 ? track->checkpointFor(first - 1) : nullptr;
    if (!from || track->segments[from->segment].end <= first)
        from = track->checkpointFor(first);
    const Segment& segment = track->segments[from->segment];
    // The limit counts from the checkpoint, not from `first`: with a checkpoint at 256 and `first`
    // at 300, the last record loaded is at most 16639.
    last = std::min({last, segment.end - 1, from->session + ReadChunkLimit - 1});
    QuorLogReader reader;
    VEZAPacket packet;
    if (!openAt(*track, *from, last, reader, packet, why))
        return false;
    // Has to come before any packet is added, since the times of the records that follow are
    // worked out from this state.
    into.continueTimesFrom(from->time);
    // The configuration in effect: the newest page of each kind kept from before the first record.
    size_t nextPage = 0;
    {
        std::vector<const Page*> newest;
        for (; nextPage < m_pages.size() && m_pages[nextPage].session <= from->session; ++nextPage)
        {
            const int key = pageKey(m_pages[nextPage].packet);
            auto same = std::find_if(newest.begin(), newest.end(),
                                     [&](const Page* p) { return pageKey(p->packet) == key; });
            if (same != newest.end())
                *same = &m_pages[nextPage];
            else
                newest.push_back(&m_pages[nextPage]);
        }
        for (const Page* page : newest)
            into.addPacket(page->packet);
    }
    unsigned long next = from->session;
    // The first round takes the packet `openAt` left behind. The `first` declared here hides the
    // parameter inside the loop only; the test after the loop means the parameter again.
    for (bool first = true; next <= last && (first || reader.getNext(packet) == QuorLogReader::NEXT_OK);
         first = false)
    {
        if (!storedLive(packet.getType()))
            continue;
        const unsigned records = into.getHistoryCount(QUORLogBuffer::CLASS_REALTIME);
        // Pages that came into effect since the checkpoint go in ahead of the record they stood
        // before, so that it is stored with its own configuration.
        if (packet.getType() == VezaTypesHelper::VEZA_READ_SENSORS ||
            packet.getType() == VezaTypesHelper::VEZA_READ_MEMORY_32)
            for (; nextPage < m_pages.size() && m_pages[nextPage].session <= next; ++nextPage)
                into.addPacket(m_pages[nextPage].packet);
        into.addPacket(packet);
        // The store itself decides what counts as a record: `next` moves on only when its count
        // grew.
        if (into.getHistoryCount(QUORLogBuffer::CLASS_REALTIME) > records)
            ++next;
    }
    firstLoaded = from->session;
    // `next` is one past the last record loaded. A file that ends early still counts as a success
    // once `first` itself was loaded.
    if (next <= first)
    {
        why = "the log file " + segment.path + " ends before the records asked for";
        return false;
    }
    return true;
}

unsigned long SessionArchive::copy(unsigned long first, unsigned long end,
                                   const std::function<bool(const VEZAPacket&)>& sink, wxString& why) const
{
    end = std::min({end, m_dropped, first + ReadChunkLimit});
    unsigned long next = first;
    while (next < end)
    {
        const Track* track = trackOf(next);
        if (!track)
        {
            why = whyNotReadable(next);
            return next;
        }
        const Checkpoint* from = track->checkpointFor(next);
        // Each round stays within one segment. With the log holding records up to 500 and the
        // spill file going on from there, a copy of 450 to 800 reads the log to 500, then looks up
        // the track again.
        const unsigned long stop = std::min(end, track->segments[from->segment].end);
        QuorLogReader reader;
        VEZAPacket packet;
        if (!openAt(*track, *from, stop - 1, reader, packet, why))
            return next;
        // The record whose group the packet read belongs to: from the checkpoint's on.
        unsigned long record = from->session;
        for (bool firstPacket = true;
             record < stop && (firstPacket || reader.getNext(packet) == QuorLogReader::NEXT_OK);
             firstPacket = false)
        {
            if (!storedLive(packet.getType()))
                continue;
            // Packets between the checkpoint and `next` are read only to keep the count right and
            // are not handed on.
            if (record >= next && !sink(packet))
            {
                why = "the packets could not be written";
                // Part of this record's group may already have been handed over, so a caller that
                // resumes from here gets those packets again.
                return record;
            }
            if (QUORLogBuffer::isRealtimeRecord(packet))
                ++record;
        }
        if (record < stop)
        {
            why =
                "the log file " + track->segments[from->segment].path + " ends before the records asked for";
            // The file may end before `next` is even reached, at record 400 when 450 was wanted;
            // the result then stays at 450 and never goes backwards.
            return std::max(next, record);
        }
        next = stop;
    }
    return next;
}

void SessionArchive::clear()
{
    m_dropped = 0;
    m_log.clear();
    m_spill.clear();
    // `Track::clear` leaves the writer pointer alone, which suits the log's track; here it would
    // dangle once the spill writer is destroyed below.
    m_spill.writer = nullptr;
    m_pages.clear();
    m_memoryStart = QUORLogBuffer::TimeState();
    if (m_spillWriter)
    {
        m_spillWriter->enableLog(false);
        m_spillWriter.reset();
    }
    if (!m_spillPath.empty())
    {
        // Removed while the lock is still held, so another start cannot take the file for an
        // abandoned one in between.
        wxRemoveFile(m_spillPath);
        m_spillPath.clear();
    }
    if (m_spillLock >= 0)
    {
        ::close(m_spillLock);
        m_spillLock = -1;
    }
    m_spillError.clear();
}

unsigned SessionArchive::removeStaleSpillFiles(const wxString& folder)
{
    if (folder.empty() || !wxDirExists(folder))
        return 0;
    wxArrayString files;
    // The prefix begins with a dot, so the search has to include hidden files.
    FileHelper::GetAllFiles(folder, &files, wxString(SpillPrefix) + "*", wxDIR_FILES | wxDIR_HIDDEN);
    unsigned removed = 0;
    const time_t now = std::time(nullptr);
    for (const wxString& file : files)
    {
        // A file just made may not be locked yet; one a session holds is locked.
        struct stat info;
        if (::lstat(file.fn_str(), &info) != 0 || !S_ISREG(info.st_mode) || now - info.st_mtime < 60)
            continue;
        const int fd = ::open(file.fn_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0)
            continue;
        // Getting the lock without waiting shows that no running session holds the file. A file
        // whose lock is refused is left in place and not counted.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::unlink(file.fn_str()) == 0)
        {
            ++removed;
            Logger::log(LOG_MESSAGE,
                        "SessionArchive: removed the spill file left by an ended session: " + file);
        }
        ::close(fd);
    }
    return removed;
}
