#include "loghistory/SessionArchive.h"

#include "comm/packets/QuorLogReader.h"
#include "comm/packets/VEZAFileLogger.h"
#include "comm/packets/VEZAPacketHelper.h"

#include <wx/thread.h>

#include <algorithm>

namespace {
/// The packets a live history stores, so the ones a read takes from the file.
bool storedLive(int type)
{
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

void SessionArchive::notePacket(const VEZAPacket& packet, const QUORLogBuffer::TimeState& before)
{
    if (!m_writer)
        return;
    const wxString path = m_writer->writingFile();
    if (path != m_lastPath)
    {
        m_lastPath = path;
        m_afterRecord = true;
        m_haveCandidate = false;
        m_lastOffset = -1;
    }
    if (path.empty())
        return;
    const long long offset = m_writer->fillingBlockOffset();
    const unsigned frames = m_writer->framesInFillingBlock();
    const bool written = frames > 0 && (offset != m_lastOffset || frames != m_lastFrames);
    m_lastOffset = offset;
    m_lastFrames = frames;
    if (!m_afterRecord)
        return;
    m_afterRecord = false;
    if (!written)
        return;
    m_haveCandidate = true;
    m_candidate.offset = offset;
    m_candidate.framesBefore = frames - 1;
    m_candidate.type = static_cast<unsigned char>(packet.getType());
    m_candidate.size = static_cast<unsigned char>(packet.size());
    m_candidate.crc = packet.getCRC();
    m_candidateTime = before;
}

void SessionArchive::noteRecord(unsigned long session, const VEZAPacket& packet,
                                const QUORLogBuffer::TimeState& before)
{
    if (!m_writer)
        return;
    // The record itself may be the first packet after the one before.
    notePacket(packet, before);
    if (m_lastPath.empty())
        return;
    const bool current =
        !m_segments.empty() && m_segments.back().path == m_lastPath && m_segments.back().end == session;
    if (!current)
    {
        // A new file (or the same one after a gap): it is read from its first checkpoint on. A file
        // written again under the name of an earlier one has replaced it.
        if (m_haveCandidate)
        {
            for (Segment& earlier : m_segments)
                if (earlier.path == m_lastPath)
                    earlier.end = earlier.first;
            m_segments.push_back({m_lastPath, session, session + 1});
            m_checkpoints.push_back(
                {static_cast<unsigned>(m_segments.size() - 1), m_candidate, session, m_candidateTime});
        }
    }
    else
    {
        if (m_haveCandidate && session - m_checkpoints.back().session >= CheckpointEvery)
            m_checkpoints.push_back(
                {static_cast<unsigned>(m_segments.size() - 1), m_candidate, session, m_candidateTime});
        m_segments.back().end = session + 1;
    }
    m_afterRecord = true;
    m_haveCandidate = false;
}

int SessionArchive::pageKey(const VEZAPacket& page)
{
    const int type = page.getType();
    return type == VezaTypesHelper::VEZA_GET_TABLEDATA ? 256 * type + page.getSubType() : 256 * type;
}

void SessionArchive::keepPage(unsigned long session, const VEZAPacket& page)
{
    if (!isPage(page.getType()))
        return;
    // The same page again (the pages the part kept in memory starts with are copies) is not kept twice.
    const int key = pageKey(page);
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
    unsigned long first = m_dropped;
    for (auto it = m_segments.rbegin(); it != m_segments.rend(); ++it)
    {
        // The few records between two files (a log going on in a new one after a reconnection) are no
        // stretch of the session left out; a pause of logging is.
        if (it->end + SmallGap < first)
            break;
        first = std::min(first, it->first);
    }
    return first;
}

bool SessionArchive::readable(unsigned long session) const
{
    for (const Segment& s : m_segments)
        if (session >= s.first && session < s.end)
            return true;
    return false;
}

const SessionArchive::Checkpoint* SessionArchive::checkpointFor(unsigned long session) const
{
    auto it = std::upper_bound(m_checkpoints.begin(), m_checkpoints.end(), session,
                               [](unsigned long s, const Checkpoint& c) { return s < c.session; });
    if (it == m_checkpoints.begin())
        return nullptr;
    --it;
    const Segment& segment = m_segments[it->segment];
    return session >= segment.first && session < segment.end ? &*it : nullptr;
}

bool SessionArchive::load(unsigned long first, unsigned long last, QUORLogBuffer& into,
                          unsigned long& firstLoaded, wxString& why) const
{
    into.emptyKeepingMemory();
    // From a record before the first one asked where there is one, so that its rates have the record
    // before it.
    const Checkpoint* from = first > 0 ? checkpointFor(first - 1) : nullptr;
    if (!from || !readable(first) || m_segments[from->segment].end <= first)
        from = checkpointFor(first);
    if (!from)
    {
        why = "not written to a log file";
        return false;
    }
    const Segment& segment = m_segments[from->segment];
    last = std::min({last, segment.end - 1, from->session + ReadChunkLimit - 1});
    // The blocks asked for are on disk: the writer gives the one it is filling when it is among them
    // (it writes on the GUI thread; a job reading elsewhere finds the whole blocks only).
    if (m_writer && wxIsMainThread() && m_writer->writingFile() == segment.path && last + 1 >= segment.end)
        m_writer->flushFilled();
    QuorLogReader reader;
    // Far-apart records are read a few blocks each; a long run goes on chunk by chunk.
    reader.setChunkBytes(last - first < CheckpointEvery * 4 ? 16 * 1024 : 256 * 1024);
    reader.SetInputFile(segment.path);
    if (reader.ParseHeader() != QuorLogReader::HEADER_OK)
    {
        why = "the log file " + segment.path + " cannot be read";
        return false;
    }
    reader.seekToBlockOf(from->place.offset);
    VEZAPacket packet;
    for (unsigned skipped = 0; skipped < from->place.framesBefore; ++skipped)
        if (reader.getNext(packet) != QuorLogReader::NEXT_OK)
            break;
    // The first packet read is the one noted there, or the file is not the one written.
    if (reader.getNext(packet) != QuorLogReader::NEXT_OK || packet.getType() != from->place.type ||
        packet.size() != from->place.size || packet.getCRC() != from->place.crc)
    {
        why = "the log file " + segment.path + " does not hold what was written to it";
        return false;
    }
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
    for (bool first = true; next <= last && (first || reader.getNext(packet) == QuorLogReader::NEXT_OK);
         first = false)
    {
        if (!storedLive(packet.getType()))
            continue;
        const unsigned records = into.getHistoryCount(QUORLogBuffer::CLASS_REALTIME);
        if (packet.getType() == VezaTypesHelper::VEZA_READ_SENSORS ||
            packet.getType() == VezaTypesHelper::VEZA_READ_MEMORY_32)
            for (; nextPage < m_pages.size() && m_pages[nextPage].session <= next; ++nextPage)
                into.addPacket(m_pages[nextPage].packet);
        into.addPacket(packet);
        if (into.getHistoryCount(QUORLogBuffer::CLASS_REALTIME) > records)
            ++next;
    }
    firstLoaded = from->session;
    if (next <= first)
    {
        why = "the log file " + segment.path + " ends before the records asked for";
        return false;
    }
    return true;
}

void SessionArchive::clear()
{
    m_dropped = 0;
    m_segments.clear();
    m_checkpoints.clear();
    m_pages.clear();
    m_afterRecord = true;
    m_haveCandidate = false;
    m_lastPath.clear();
    m_lastOffset = -1;
}
