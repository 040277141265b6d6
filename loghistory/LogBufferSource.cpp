// A private packet store under one reader-writer lock.
#include "loghistory/LogBufferSource.h"

#include "comm/packets/VEZAPacket.h"

#include <cmath>
#include <mutex>

namespace {
// Reported for a VEZA_READ_SENSORS packet when two record times cannot give its delay.
constexpr int kOtherRealtimeDelayMs = 80;
constexpr int kOtherPacketDelayMs = 5;
} // namespace

bool LogBufferSource::loadFromFile(const wxString& path)
{
    std::unique_lock<std::shared_mutex> lock(m_lock);
    long version = 0;
    m_header.clear();
    m_position = 0;
    const bool loaded = m_buffer.loadLogFromFile(path, m_header, version);
    // A failed load leaves the name empty, so the name of the earlier log does not linger.
    m_fileName = loaded ? path : wxString();
    return loaded;
}

void LogBufferSource::addPacket(const VEZAPacket& packet)
{
    std::unique_lock<std::shared_mutex> lock(m_lock);
    m_buffer.addPacket(packet);
}

void LogBufferSource::clear()
{
    std::unique_lock<std::shared_mutex> lock(m_lock);
    m_buffer.clearBuffer();
    m_header.clear();
    m_fileName.clear();
    m_position = 0;
}

StringHash LogBufferSource::getHeader()
{
    std::shared_lock<std::shared_mutex> lock(m_lock);
    return m_header;
}

wxString LogBufferSource::getFileName()
{
    std::shared_lock<std::shared_mutex> lock(m_lock);
    return m_fileName;
}

unsigned int LogBufferSource::getHistoryCount(unsigned int mask)
{
    std::shared_lock<std::shared_mutex> lock(m_lock);
    return m_buffer.getHistoryCount(mask);
}

unsigned int LogBufferSource::getPacketCount()
{
    // The lock is left to getHistoryCount: taking a std::shared_mutex twice on one thread is
    // undefined.
    return getHistoryCount(QUORLogBuffer::CLASS_ALL);
}

unsigned int LogBufferSource::getRecordCount()
{
    return getHistoryCount(QUORLogBuffer::CLASS_REALTIME);
}

bool LogBufferSource::copyPacket(unsigned int index, VEZAPacket& out, int& delayMs)
{
    std::shared_lock<std::shared_mutex> lock(m_lock);
    return copyFromBuffer(m_buffer, index, out, delayMs);
}

// Rejects a missing packet or one of type VEZA_EEPROM_DATA before touching the outputs, so on
// false the caller still has its old packet and delay. Otherwise the delay starts from a fixed
// value and is replaced only when the times of this record and the next are both known.
bool LogBufferSource::copyFromBuffer(QUORLogBuffer& buffer, unsigned int index, VEZAPacket& out, int& delayMs)
{
    // This points into the buffer, which is why the lock has to be held until the copy below is
    // done.
    VEZAPacket* packet = buffer.getPacket(index);
    if (!packet || packet->getType() == VezaTypesHelper::VEZA_EEPROM_DATA)
        return false;
    out = *packet;
    delayMs = kOtherPacketDelayMs;
    if (packet->getType() != VezaTypesHelper::VEZA_READ_SENSORS)
        return true;
    delayMs = kOtherRealtimeDelayMs;
    const int sub = packet->getSubType();
    // Other subtypes keep the fixed 80 ms and are not looked up among the records.
    if (sub < 1 || sub > 3)
        return true;
    // Times are kept by record index, so the packet index has to be translated first; a negative
    // result means no record.
    const int rt = buffer.findRTidxByIdx(index, 0);
    if (rt < 0)
        return true;
    const double now = buffer.getPacketTime(static_cast<unsigned int>(rt));
    // A negative time counts as unknown, and the 80 ms then stand. With times 12.00 and 12.04 the
    // delay is 40 ms.
    const double next = buffer.getPacketTime(static_cast<unsigned int>(rt) + 1);
    if (now >= 0 && next >= 0)
        // Stamps are binary fractions of seconds: 0.04 s times 1000 truncates to 39.
        delayMs = static_cast<int>(std::lround((next - now) * 1000.0));
    return true;
}

int LogBufferSource::findRTidxByIdx(unsigned int index, unsigned int from)
{
    std::shared_lock<std::shared_mutex> lock(m_lock);
    return m_buffer.findRTidxByIdx(index, from);
}

int LogBufferSource::getIdxByRTIdx(unsigned int rtIndex)
{
    std::shared_lock<std::shared_mutex> lock(m_lock);
    return m_buffer.getIdxByDIdx(rtIndex, QUORLogBuffer::CLASS_REALTIME);
}

double LogBufferSource::getRecordTime(unsigned int rtIndex)
{
    std::shared_lock<std::shared_mutex> lock(m_lock);
    return m_buffer.getPacketTime(rtIndex);
}
