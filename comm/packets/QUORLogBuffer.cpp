#include "comm/packets/QUORLogBuffer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <wx/filename.h>

#include "comm/packets/QuorLogReader.h"
#include "common/Logger.h"
#include "common/Math.h"

namespace {
constexpr int kSubtypeRealtime1 = 1;
constexpr int kSubtypeRealtime2 = 2;
constexpr int kSubtypeRealtime3 = 3;
constexpr int kSubtypeGPS = 32;
constexpr int kSubtypeRealtime65 = 65;
// Payload bytes a reader takes: the seconds counter is byte 3, an RT_TIME count 4 bytes, a GPS fix
// 0, 0, 32 and two 4-byte coordinates.
constexpr int kSecondsCounterBytes = 4;
constexpr int kRTTimeBytes = 4;
constexpr int kGPSBytes = 11;
constexpr double kEarthRadiusMetres = 6376500.0;
constexpr double kMaxGPSJumpMetres = 1000.0;

/// Degrees from the wire's DDMM.mmmm / 100 form; the sign is kept apart so that southern and western
/// positions convert like northern and eastern ones.
double toDegrees(int raw)
{
    const double v = std::fabs(raw / 1000000.0);
    const double whole = std::floor(v);
    const double degrees = whole + (v - whole) / 60.0 * 100.0;
    return raw < 0 ? -degrees : degrees;
}

/// Great-circle distance in metres (haversine).
double distanceMetres(double lat1, double lon1, double lat2, double lon2)
{
    const double rad = M_PI / 180.0;
    const double dLat = (lat2 - lat1) * rad;
    const double dLon = (lon2 - lon1) * rad;
    const double a = std::sin(dLat / 2) * std::sin(dLat / 2) +
                     std::cos(lat1 * rad) * std::cos(lat2 * rad) * std::sin(dLon / 2) * std::sin(dLon / 2);
    return 2.0 * kEarthRadiusMetres * std::atan2(std::sqrt(a), std::sqrt(1.0 - a));
}

/// Empties a list, keeping its memory for the next log when asked to.
template <class T> void forget(std::vector<T>& list, bool keepMemory)
{
    if (keepMemory)
        list.clear();
    else
        std::vector<T>().swap(list);
}

/// Hands back the memory a list kept from a much longer log before.
template <class T> void trim(std::vector<T>& list)
{
    if (list.capacity() > 2 * list.size() + 1024)
        list.shrink_to_fit();
}

bool isSecondsCounterRealtime(const VEZAPacket& packet)
{
    if (packet.getType() == VezaTypesHelper::VEZA_READ_MEMORY_32)
        return true;
    if (packet.getType() != VezaTypesHelper::VEZA_READ_SENSORS)
        return false;
    const int subtype = packet.getSubType();
    return subtype == kSubtypeRealtime1 || subtype == kSubtypeRealtime2 || subtype == kSubtypeRealtime65;
}
} // namespace

bool QUORLogBuffer::isRealtimeRecord(const VEZAPacket& packet)
{
    if (packet.getType() == VezaTypesHelper::VEZA_READ_SENSORS && packet.getSubType() == kSubtypeRealtime3)
        return true;
    return isSecondsCounterRealtime(packet) && packet.size() >= kSecondsCounterBytes;
}

QUORLogBuffer::QUORLogBuffer()
{
    resetFields(false);
}

QUORLogBuffer::~QUORLogBuffer()
{
    Logger::log(LOG_MESSAGE, "QUORLogBuffer dtor");
    clearBuffer();
}

void QUORLogBuffer::clearBuffer()
{
    Logger::log(LOG_MESSAGE, "clearbuffer()");
    resetFields(false);
    m_cut = Cut();
}

void QUORLogBuffer::emptyKeepingMemory()
{
    resetFields(true);
    m_cut = Cut();
}

void QUORLogBuffer::resetFields(bool keepMemory)
{
    m_lastLatitude = 0;
    m_lastLongitude = 0;
    m_hasGPSFix = false;
    m_packets.clear(keepMemory);
    if (keepMemory)
        m_frameArena.recycle();
    else
        m_frameArena.release();
    m_packetCounter = 0;
    for (std::vector<int>& list : m_classes)
        forget(list, keepMemory);
    m_tables.clear();
    m_configs.clear();
    m_memoryReadSets.clear();
    m_pendingMemoryReads.clear();
    m_lastMemoryReadSet.reset();
    forget(m_secondsTimes, keepMemory);
    forget(m_gpsAssociation, keepMemory);
    forget(m_rtTimes, keepMemory);
    m_rtTimeBase = 0;
    m_rtTimeOffset = 0;
    m_rtTimeBaseKept = false;
    m_rtTimeLastKept = 0;
    m_lastCounter = 0;
    m_currentCount = 0;
    m_lastSecondCount = 0;
    m_timingState = 0;
}

int QUORLogBuffer::classSlot(unsigned int classBit)
{
    switch (classBit)
    {
    case CLASS_REALTIME:
        return 0;
    case CLASS_GPS:
        return 1;
    case CLASS_CONFIG:
        return 2;
    case CLASS_LOG_MARKER:
        return 3;
    case CLASS_RT_TIME:
        return 4;
    case CLASS_FRAMES_END:
        return 5;
    case CLASS_EEPROM:
        return 6;
    case CLASS_MEMORY_READ:
        return 7;
    case CLASS_OTHER_REALTIME:
        return 9;
    default:
        return -1;
    }
}

std::vector<int>* QUORLogBuffer::classList(unsigned int classBit)
{
    const int slot = classSlot(classBit);
    return slot < 0 ? nullptr : &m_classes[slot];
}

const std::vector<int>* QUORLogBuffer::classList(unsigned int classBit) const
{
    const int slot = classSlot(classBit);
    return slot < 0 ? nullptr : &m_classes[slot];
}

int QUORLogBuffer::appendToClass(unsigned int classBit, int index)
{
    std::vector<int>& list = *classList(classBit);
    list.push_back(index);
    return static_cast<int>(list.size()) - 1;
}

void QUORLogBuffer::setGPSAssociation(int position)
{
    const int gps = static_cast<int>(m_classes[classSlot(CLASS_GPS)].size()) - 1;
    // Until the first fix the list stays empty: a record past its end has no fix either, and a log
    // without GPS keeps no entry per record.
    if (gps < 0)
        return;
    // Positions come in order: nearly always the next one.
    if (static_cast<int>(m_gpsAssociation.size()) == position)
    {
        m_gpsAssociation.push_back(gps);
        return;
    }
    if (static_cast<int>(m_gpsAssociation.size()) <= position)
        m_gpsAssociation.resize(position + 1, -1);
    m_gpsAssociation[position] = gps;
}

int QUORLogBuffer::addPacket(const VEZAPacket& packet)
{
    return addPacket(packet, nullptr);
}

unsigned char* QUORLogBuffer::room(size_t bytes)
{
    if (m_roomHint)
    {
        // The reader pages in what it reads into, several parts at once.
        m_frameArena.reserve(std::max(bytes, m_roomHint), false);
        m_roomHint = 0;
    }
    return m_frameArena.room(bytes);
}

void QUORLogBuffer::frame(unsigned char* frame)
{
    // The packet is made in its place in the table and classified there; a dropped one is taken out.
    m_packets.emplace_back(frame, VEZAPacket::StoredFrame{});
    bool keep = true;
    classify(m_packets.back(), keep);
    if (keep)
        ++m_packetCounter;
    else
        m_packets.pop_back();
}

void QUORLogBuffer::expect(size_t read, size_t whole)
{
    if (read == 0 || whole <= read)
        return;
    // Each list grows as it did so far, a little more to be safe: one allocation of about its final
    // size instead of a dozen, each copying the one before into memory faulted in afresh.
    const double factor = static_cast<double>(whole) / static_cast<double>(read) * 1.1;
    const auto grow = [factor](auto& list) {
        const size_t wanted = static_cast<size_t>(static_cast<double>(list.size()) * factor);
        if (wanted > list.capacity())
            list.reserve(wanted);
    };
    for (std::vector<int>& list : m_classes)
        grow(list);
    // The packet table likewise, its chunks paged in ahead of the packets.
    m_packets.reserve(static_cast<size_t>(static_cast<double>(m_packets.size()) * factor));
    grow(m_secondsTimes);
    grow(m_gpsAssociation);
    grow(m_rtTimes);
}

int QUORLogBuffer::addPacket(const VEZAPacket& packet, unsigned char* storedFrame)
{
    bool keep = true;
    const int result = classify(packet, keep);
    if (!keep)
        return 0;
    if (!storedFrame && packet.frame())
    {
        // A frame of its own is copied in with the others.
        storedFrame = m_frameArena.take(static_cast<size_t>(packet.frameSize()));
        std::memcpy(storedFrame, packet.frame(), static_cast<size_t>(packet.frameSize()));
    }
    if (storedFrame)
        m_packets.emplace_back(storedFrame, VEZAPacket::StoredFrame{});
    else
        m_packets.emplace_back(packet);
    ++m_packetCounter;
    return result;
}

int QUORLogBuffer::classify(const VEZAPacket& packet, bool& keep)
{
    const int index = static_cast<int>(m_packetCounter);
    const int size = packet.size();
    int result = 0;

    switch (packet.getType())
    {
    case VezaTypesHelper::VEZA_READ_SENSORS: {
        const int subtype = packet.getSubType();
        if (subtype == kSubtypeGPS)
        {
            // A fix that fails the check (or is too short to hold one) is dropped, not counted.
            if (!checkGPSPacket(packet))
            {
                keep = false;
                return 0;
            }
            result = appendToClass(CLASS_GPS, index);
        }
        else if (subtype == kSubtypeRealtime3)
        {
            result = appendToClass(CLASS_REALTIME, index);
            setGPSAssociation(result);
        }
        else if (subtype == kSubtypeRealtime1 || subtype == kSubtypeRealtime2 ||
                 subtype == kSubtypeRealtime65)
        {
            // Without its seconds counter a packet has no time; it is kept but joins no class.
            if (size >= kSecondsCounterBytes)
                result = addSecondsCounterPacket(packet, index);
        }
        else
        {
            result = appendToClass(CLASS_OTHER_REALTIME, index);
        }
        break;
    }
    case VezaTypesHelper::VEZA_READ_MEMORY_32:
        if (size >= kSecondsCounterBytes)
            result = addSecondsCounterPacket(packet, index);
        break;
    case VezaTypesHelper::VEZA_GET_TABLEDATA:
        result = appendToClass(CLASS_CONFIG, index);
        if (size >= 1)
            m_tables[packet.getSubType()].push_back(index);
        break;
    case VezaTypesHelper::VEZA_GET_CONFIG_1:
    case VezaTypesHelper::VEZA_GET_CONFIG_2:
        result = appendToClass(CLASS_CONFIG, index);
        m_configs[packet.getType()].push_back(index);
        break;
    case VezaTypesHelper::VEZA_READ_MEMORY:
        result = appendToClass(CLASS_MEMORY_READ, index);
        m_pendingMemoryReads.push_back(result);
        break;
    case VezaTypesHelper::VEZA_LOG_MARKER:
        result = appendToClass(CLASS_LOG_MARKER, index);
        break;
    case VezaTypesHelper::VEZA_RT_TIME:
        // A count too short to read would put a made-up time into the realtime times.
        if (size >= kRTTimeBytes)
        {
            result = appendToClass(CLASS_RT_TIME, index);
            convertRTTime(packet);
        }
        break;
    case VezaTypesHelper::VEZA_MDX_FRAMES_END:
        result = appendToClass(CLASS_FRAMES_END, index);
        break;
    case VezaTypesHelper::VEZA_EEPROM_DATA:
        result = appendToClass(CLASS_EEPROM, index);
        break;
    default:
        break;
    }
    return result;
}

int QUORLogBuffer::addSecondsCounterPacket(const VEZAPacket& packet, int index)
{
    const int counter = packet.data()[3];
    if (m_secondsTimes.empty())
        m_lastCounter = counter;
    const int position = appendToClass(CLASS_REALTIME, index);

    if (!m_pendingMemoryReads.empty())
    {
        m_lastMemoryReadSet = std::make_shared<const std::vector<int>>(m_pendingMemoryReads);
        m_pendingMemoryReads.clear();
    }
    if (m_lastMemoryReadSet)
        m_memoryReadSets[position] = m_lastMemoryReadSet;

    const int n = static_cast<int>(m_secondsTimes.size());
    appendSecondsTime(counter);
    setGPSAssociation(n);
    return n;
}

void QUORLogBuffer::appendSecondsTime(int counter)
{
    std::vector<double>& t = m_secondsTimes;
    const int n = static_cast<int>(t.size());
    int& c = m_currentCount;
    int& p = m_lastSecondCount;
    if (counter == m_lastCounter)
    {
        if (m_timingState == 2)
            t.push_back(t[n - c - 1] + static_cast<double>(c + 1) / p);
        else
            t.push_back(0.0);
        if (m_timingState != 0)
            ++c;
    }
    else if (m_timingState == 0)
    {
        t.push_back(0.0);
        ++c;
        m_timingState = 1;
    }
    else
    {
        const int m = n - c;
        if (m_timingState == 1)
        {
            // The first, partial second is laid out at the rate of the first full one.
            for (int i = 0; i < m; ++i)
                t[i] = static_cast<double>(i) / c;
        }
        for (int i = 1; i <= c; ++i)
            t[m + i - 1] = t[m - 1] + static_cast<double>(i) / c;
        t.push_back(t[n - 1] + 1.0 / c);
        p = c;
        c = 1;
        m_timingState = 2;
    }
    m_lastCounter = counter;
}

void QUORLogBuffer::convertRTTime(const VEZAPacket& packet)
{
    if (packet.size() < kRTTimeBytes)
        return;
    const uint32_t raw = Math::getNumber(packet.data(), kRTTimeBytes);
    if (m_rtTimes.empty() && !m_rtTimeBaseKept)
    {
        m_rtTimeBase = raw;
        m_rtTimes.push_back(static_cast<int>(m_rtTimeOffset));
    }
    else if (raw >= m_rtTimeBase)
    {
        m_rtTimes.push_back(static_cast<int>(raw + m_rtTimeOffset - m_rtTimeBase));
    }
    else
    {
        // The ECU's counter restarted: continue from the last time.
        const uint32_t last = m_rtTimes.empty() ? static_cast<uint32_t>(m_rtTimeLastKept)
                                                : static_cast<uint32_t>(m_rtTimes.back());
        m_rtTimeBase = raw;
        m_rtTimeOffset = raw + last;
        m_rtTimes.push_back(static_cast<int>(raw + last));
    }
}

void QUORLogBuffer::continueTimesOf(const QUORLogBuffer& earlier)
{
    m_rtTimeBase = earlier.m_rtTimeBase;
    m_rtTimeOffset = earlier.m_rtTimeOffset;
    m_rtTimeBaseKept = earlier.m_rtTimeBaseKept || !earlier.m_rtTimes.empty();
    m_rtTimeLastKept = earlier.m_rtTimes.empty() ? earlier.m_rtTimeLastKept : earlier.m_rtTimes.back();
}

QUORLogBuffer::TimeState QUORLogBuffer::timeState() const
{
    TimeState state;
    state.base = m_rtTimeBase;
    state.offset = m_rtTimeOffset;
    state.started = m_rtTimeBaseKept || !m_rtTimes.empty();
    state.last = m_rtTimes.empty() ? m_rtTimeLastKept : m_rtTimes.back();
    return state;
}

void QUORLogBuffer::continueTimesFrom(const TimeState& state)
{
    m_rtTimeBase = state.base;
    m_rtTimeOffset = state.offset;
    m_rtTimeBaseKept = state.started;
    m_rtTimeLastKept = state.last;
}

bool QUORLogBuffer::checkGPSPacket(const VEZAPacket& packet)
{
    if (packet.size() < kGPSBytes)
        return false;
    const int rawLatitude = static_cast<int>(Math::getNumber(packet.data() + 3, 4));
    const int rawLongitude = static_cast<int>(Math::getNumber(packet.data() + 7, 4));
    const double latitude = toDegrees(rawLatitude);
    const double longitude = toDegrees(rawLongitude);
    if (std::trunc(std::fabs(latitude)) > 90 || std::trunc(std::fabs(longitude)) > 180)
        return false;
    // 0/0 is what a receiver without a fix sends; any other position, even near the equator or the
    // zero meridian, is a real one.
    if (rawLatitude == 0 && rawLongitude == 0)
        return false;
    if (!m_hasGPSFix)
    {
        m_hasGPSFix = true;
        m_lastLatitude = latitude;
        m_lastLongitude = longitude;
        return true;
    }
    const double distance = distanceMetres(m_lastLatitude, m_lastLongitude, latitude, longitude);
    m_lastLatitude = latitude;
    m_lastLongitude = longitude;
    return distance <= kMaxGPSJumpMetres;
}

bool QUORLogBuffer::loadLogFromFile(const wxString& name, StringHash& header, long& logVersion)
{
    if (!wxFileName::FileExists(name))
    {
        Logger::log(LOG_MESSAGE, "QUORLogBuffer::loadLogFromFile - file doesnot exists " + name);
        return false;
    }
    QuorLogReader reader;
    reader.SetInputFile(name);
    reader.setReadThreads(m_readThreads);
    return loadLogFromReader(reader, header, logVersion);
}

wxString QUORLogBuffer::describeCut(const wxString& path, const Cut& cut, double lastSeconds)
{
    // A log cut short (a crash, a full disk, a copy broken off) replays like a short whole one: the user
    // must know that its drive went on past what is shown.
    wxString text;
    if (cut.cut)
    {
        text = "The log " + path + " ends early: the file stops inside a block, at byte " +
               wxString::Format("%lld", cut.fileBytes) + ".\n";
        text += lastSeconds >= 0
                    ? wxString::Format("It is read up to its last whole record, at %.1f s (byte %lld); ",
                                       lastSeconds, cut.lastWholeEnd)
                    : wxString::Format("It is read up to byte %lld; ", cut.lastWholeEnd);
        text += "what the drive logged after that is not in the file.";
    }
    // Records whose check sums do not match are left out: the replay steps over what they held.
    if (cut.damaged > 0)
        text += (text.empty() ? "The log " + path + " holds " : wxString("\nIt also holds ")) +
                wxString::Format("%u damaged record(s), whose check sums do not match what they hold: "
                                 "they were skipped, and the replay goes over what they logged.",
                                 cut.damaged);
    return text;
}

wxString QUORLogBuffer::describeCut(const wxString& path) const
{
    if (!m_cut.cut && m_cut.damaged == 0)
        return wxString();
    const unsigned records = getHistoryCount(CLASS_REALTIME);
    return describeCut(path, m_cut, records > 0 ? getPacketTime(records - 1) : -1);
}

bool QUORLogBuffer::loadLogFromReader(QuorLogReader& reader, StringHash& header, long& logVersion)
{
    // The memory of the log before is kept for this one where it fits: it is paged in already.
    Logger::log(LOG_MESSAGE, "clearbuffer()");
    resetFields(true);
    m_cut = Cut();
    if (reader.ParseHeader() < 0)
    {
        Logger::log(LOG_MESSAGE, "QUORLogBuffer::loadLogFromFile - logreader->ParseHeader() failed");
        resetFields(false);
        return false;
    }
    header = reader.getHeader();
    const wxString version = reader.getHeaderValue("LogVersion");
    size_t digits = 0;
    while (digits < version.length() && version[digits] >= '0' && version[digits] <= '9' && digits < 9)
        ++digits;
    logVersion = 0;
    if (digits)
        version.Left(digits).ToLong(&logVersion);

    Logger::log(LOG_MESSAGE, "QUORLogBuffer::loadLogFromFile - packet reading started");
    const wxFileOffset fileSize = reader.GetFileSize();
    const size_t dataBytes = fileSize > QuorLogHeaderParser::HEADER_SIZE
                                 ? static_cast<size_t>(fileSize) - QuorLogHeaderParser::HEADER_SIZE
                                 : 0;
    if (reader.getLogVersion() != 1)
    {
        // The data blocks are read into one region of the store sized for the file: the frames stay
        // where they were read. What a file grew by meanwhile goes into further regions.
        m_roomHint = dataBytes + reader.getChunkBytes();
        // Live packets added later make their chunks as they come, however the load ends.
        struct PageAhead
        {
            PacketTable& packets;
            ~PageAhead() { packets.pageAhead(false); }
        } pageAhead{m_packets};
        m_packets.pageAhead(true);
        reader.readFrames(*this);
        m_roomHint = 0;
    }
    else
    {
        // Records become packets of their own first; the store copies each frame in.
        reader.reset();
        VEZAPacket packet;
        while (reader.getNext(packet) == QuorLogReader::NEXT_OK)
            addPacket(packet);
    }
    m_cut = Cut();
    m_cut.cut = reader.isCutShort();
    m_cut.fileBytes = fileSize;
    m_cut.lastWholeEnd = std::max<wxFileOffset>(reader.getLastWholeEnd(), QuorLogHeaderParser::HEADER_SIZE);
    m_cut.damaged = reader.getCRCErrorCount();
    // Memory kept from a longer log before.
    m_packets.trim();
    for (std::vector<int>& list : m_classes)
        trim(list);
    trim(m_secondsTimes);
    trim(m_gpsAssociation);
    trim(m_rtTimes);
    Logger::log(LOG_MESSAGE, "QUORLogBuffer::loadLogFromFile - packet reading finished");
    Logger::logf(LOG_MESSAGE, "QUORLogBuffer::loadLogFromFile - %d packet added",
                 static_cast<int>(m_packetCounter));
    Logger::logf(LOG_MESSAGE, "rt count=%d", static_cast<int>(m_classes[classSlot(CLASS_REALTIME)].size()));
    return true;
}

VEZAPacket* QUORLogBuffer::getPacket(unsigned int index)
{
    return index < m_packets.size() ? &m_packets[index] : nullptr;
}

double QUORLogBuffer::getPacketTime(unsigned int n) const
{
    if (!m_rtTimes.empty())
        return n < m_rtTimes.size() ? m_rtTimes[n] / 1000.0 : -1;
    return n < m_secondsTimes.size() ? m_secondsTimes[n] : -1;
}

unsigned int QUORLogBuffer::getHistoryCount(unsigned int mask) const
{
    if (mask == CLASS_ALL)
        return m_packetCounter;
    static const unsigned int counted[] = {CLASS_REALTIME,   CLASS_GPS,           CLASS_CONFIG,
                                           CLASS_LOG_MARKER, CLASS_RT_TIME,       CLASS_FRAMES_END,
                                           CLASS_EEPROM,     CLASS_OTHER_REALTIME};
    unsigned int total = 0;
    for (unsigned int bit : counted)
        if (mask & bit)
            total += static_cast<unsigned int>(classList(bit)->size());
    return total;
}

VEZAPacket* QUORLogBuffer::getPacketByType(unsigned int n, unsigned int classBit)
{
    const int index = getIdxByDIdx(n, classBit);
    return index < 0 ? nullptr : getPacket(static_cast<unsigned int>(index));
}

int QUORLogBuffer::getIdxByDIdx(unsigned int n, unsigned int classBit) const
{
    const std::vector<int>* list = classList(classBit);
    return list && n < list->size() ? (*list)[n] : -1;
}

int QUORLogBuffer::findRTidxByIdx(unsigned int index, unsigned int start) const
{
    const std::vector<int>& rt = m_classes[classSlot(CLASS_REALTIME)];
    if (start >= rt.size())
        return -1;
    const auto it = std::lower_bound(rt.begin() + start, rt.end(), static_cast<int>(index));
    return it != rt.end() && *it == static_cast<int>(index) ? static_cast<int>(it - rt.begin()) : -1;
}

int QUORLogBuffer::getNextRTidxByIdx(int index) const
{
    if (index < 0)
        return -1;
    // Class 1 holds exactly the packets asked for, in index order.
    const std::vector<int>& rt = m_classes[classSlot(CLASS_REALTIME)];
    const auto it = std::lower_bound(rt.begin(), rt.end(), index);
    return it == rt.end() ? -1 : static_cast<int>(it - rt.begin());
}

int QUORLogBuffer::getSTIndexByRTIdx(unsigned int n) const
{
    const std::vector<int>& rt = m_classes[classSlot(CLASS_REALTIME)];
    const std::vector<int>& pages = m_classes[classSlot(CLASS_CONFIG)];
    if (n >= rt.size() || pages.empty())
        return 0;
    const auto it = std::upper_bound(pages.begin(), pages.end(), rt[n]);
    return it == pages.begin() ? 0 : *(it - 1);
}

void QUORLogBuffer::getSTData(unsigned int n, std::vector<VEZAPacket*>& out)
{
    const std::vector<int>& rt = m_classes[classSlot(CLASS_REALTIME)];
    if (n >= rt.size())
        return;
    const int limit = rt[n];
    auto newestBefore = [&](const std::vector<int>& list) {
        const auto it = std::lower_bound(list.begin(), list.end(), limit);
        if (it != list.begin())
            out.push_back(&m_packets[*(it - 1)]);
    };
    for (const auto& config : m_configs)
        newestBefore(config.second);
    for (const auto& table : m_tables)
        newestBefore(table.second);
}

VEZAPacket* QUORLogBuffer::getGPSData(unsigned int n, int* gpsIndex)
{
    if (gpsIndex)
        *gpsIndex = -1;
    if (n >= m_gpsAssociation.size() || m_gpsAssociation[n] < 0)
        return nullptr;
    VEZAPacket* packet = getPacketByType(static_cast<unsigned int>(m_gpsAssociation[n]), CLASS_GPS);
    if (packet && gpsIndex)
        *gpsIndex = m_gpsAssociation[n];
    return packet;
}

std::vector<VEZAPacket*> QUORLogBuffer::getSRAMReadPackets(int n)
{
    std::vector<VEZAPacket*> packets;
    const auto it = m_memoryReadSets.find(n);
    if (it == m_memoryReadSets.end())
        return packets;
    for (int position : *it->second)
        if (VEZAPacket* packet = getPacketByType(static_cast<unsigned int>(position), CLASS_MEMORY_READ))
            packets.push_back(packet);
    return packets;
}
