#include "loghistory/SessionArchive.h"

#include "comm/packets/QuorLogReader.h"
#include "comm/packets/VEZAFileLogger.h"
#include "comm/packets/VEZAPacketHelper.h"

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

void SessionArchive::notePacket(const QUORLogBuffer::TimeState& before)
{
    if (!m_writer)
        return;
    const wxString path = m_writer->writingFile();
    if (path != m_lastPath)
    {
        m_lastPath = path;
        m_lastRecordBlock = -1;
        m_afterRecord = true;
        m_haveCandidate = false;
    }
    if (path.empty() || !m_afterRecord)
        return;
    m_afterRecord = false;
    const long long offset = m_writer->fillingBlockOffset();
    if (offset != m_lastRecordBlock)
    {
        m_haveCandidate = true;
        m_candidateOffset = offset;
        m_candidateTime = before;
    }
}

void SessionArchive::noteRecord(unsigned long session, const QUORLogBuffer::TimeState& before)
{
    if (!m_writer)
        return;
    // The record itself may be what begins the new block.
    notePacket(before);
    if (m_lastPath.empty())
        return;
    const long long offset = m_writer->fillingBlockOffset();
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
            m_segments.push_back({m_lastPath, session, session});
            m_checkpoints.push_back({static_cast<unsigned>(m_segments.size() - 1), m_candidateOffset, session,
                                     m_candidateTime});
        }
    }
    else if (m_haveCandidate && session - m_checkpoints.back().session >= CheckpointEvery)
        m_checkpoints.push_back(
            {static_cast<unsigned>(m_segments.size() - 1), m_candidateOffset, session, m_candidateTime});
    if (!m_segments.empty() && m_segments.back().path == m_lastPath &&
        (m_segments.back().end == session || m_segments.back().first == session))
        m_segments.back().end = session + 1;
    m_lastRecordBlock = offset;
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
        if (it->end < first)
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
    into.clearBuffer();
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
    // The blocks asked for are on disk: the writer gives the one it is filling when it is among them.
    if (m_writer && m_writer->writingFile() == segment.path && last + 1 >= segment.end)
        m_writer->flushFilled();
    QuorLogReader reader;
    reader.SetInputFile(segment.path);
    if (reader.ParseHeader() != QuorLogReader::HEADER_OK)
    {
        why = "the log file " + segment.path + " cannot be read";
        return false;
    }
    reader.seekToBlockOf(from->offset);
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
    VEZAPacket packet;
    unsigned long next = from->session;
    while (next <= last && reader.getNext(packet) == QuorLogReader::NEXT_OK)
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
    m_lastRecordBlock = -1;
    m_afterRecord = true;
    m_haveCandidate = false;
    m_lastPath.clear();
}
