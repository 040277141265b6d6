/*
 * Feeds the receiver's bytes to an NMEA parser and sends each undamaged sentence on as a packet of
 * the same kind as other input, packed into m_payload. Silence and returning data are reported as
 * state events, only when the state changes. The reports go through reportQueued(), so the owner
 * can cut them off.
 */
#include "gps/GpsCommClient.h"

#include "comm/packets/PacketEvents.h"
#include "comm/packets/VEZAPacket.h"
#include "common/LinkStateEvents.h"

#include <wx/event.h>

namespace {
// Writes the lowest bytes of the value, highest first: 0x1234 in 2 bytes gives 12 34. Higher bits
// are dropped.
void putBigEndian(unsigned char* out, uint32_t value, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i)
    {
        out[i] = static_cast<unsigned char>(value & 0xFF);
        value >>= 8;
    }
}
} // namespace

GpsCommClient::GpsCommClient(wxEvtHandler* handler) : m_handler(handler)
{
    // These two bytes are set once; packData() writes around them.
    m_payload[2] = GpsSubtype;
    m_payload[16] = 0xFF;
}

void GpsCommClient::pause(unsigned ms)
{
    // In slices, so that stopping the link never waits out a long pause.
    constexpr unsigned Slice = 10;
    while (ms > 0 && !m_stopping)
    {
        const unsigned step = ms < Slice ? ms : Slice;
        sleepMs(step);
        ms -= step;
    }
}

void GpsCommClient::read(unsigned char* buf, int len)
{
    // One byte is taken per call, and a zero byte counts as silence.
    if (len <= 0 || buf[0] == 0)
    {
        // Equality makes the no-data report go out once per silence; the count goes back to 0 only
        // on an undamaged sentence, so stray bytes do not restart it.
        if (++m_idleCount == IdleReadsForNoData)
        {
            m_gpsState = GPSEvent::GPS_NO_DATA;
            sendGpsState(GPSEvent::GPS_NO_DATA);
            pause(NoDataPauseMs);
        }
        else
            pause(IdlePauseMs);
        return;
    }
    if (m_parser.feedGPScharacter(static_cast<char>(buf[0])) != NMEAParse::COMPLETE)
        return;
    // A damaged sentence is neither a fix nor a sign of silence.
    if (m_parser.gpsdata.errorbyte)
        return;
    m_idleCount = 0;
    if (m_gpsState != GPSEvent::GPS_DATA)
    {
        m_gpsState = GPSEvent::GPS_DATA;
        sendGpsState(GPSEvent::GPS_DATA);
    }
    sendInputEvent();
}

void GpsCommClient::packData(unsigned char* out)
{
    const gpsdata& d = m_parser.gpsdata;
    if (d.errorbyte)
        return;
    const int32_t lat = d.latitudeindicator == 'S' ? -d.latitude : d.latitude;
    const int32_t lon = d.longnitudeindicator == 'W' ? -d.longnitude : d.longnitude;
    putBigEndian(out + 3, static_cast<uint32_t>(lat), 4);
    putBigEndian(out + 7, static_cast<uint32_t>(lon), 4);
    // The offset keeps heights down to -10000 non-negative: -50 is stored as 9950, bytes 00 26 DE.
    putBigEndian(out + 11, static_cast<uint32_t>(d.antennaheight + 10000) & 0xFFFFFF, 3);
    if (d.sentencetype == NMEAParse::RMC)
    {
        putBigEndian(out + 14, d.speed, 2);
        // The status takes the top bit of the first height byte, so it must be set after the
        // height is written.
        if (d.status == 'A')
            out[11] &= 0x7F;
        else
            out[11] |= 0x80;
    }
    // The last digit is dropped, leaving day, month, year: 2305940 gives 23, 5, 94, packed as 23 *
    // 2048 + 5 * 128 + 94 = 47838.
    const int x = d.dateofposition / 10;
    const int day = x / 10000, month = (x % 10000) / 100, year = x % 100;
    putBigEndian(out + 17, static_cast<uint32_t>(day * 2048 + month * 128 + year) & 0xFFFF, 2);
    // Seconds are kept to the ten: 12351900 becomes 123519, then 12 * 1000 + 35 * 10 + 1 = 12351.
    const int t = d.UTC / 100;
    const int hours = t / 10000, minutes = (t % 10000) / 100, seconds = t % 100;
    putBigEndian(out + 19, static_cast<uint32_t>(hours * 1000 + minutes * 10 + seconds / 10) & 0xFFFF, 2);
}

void GpsCommClient::sendInputEvent()
{
    if (!m_handler)
        return;
    // m_payload persists between sentences, so the speed bytes keep their last value when the
    // sentence is not RMC.
    packData(m_payload);
    auto* event = new InputEvent(0);
    event->SetPacket(VEZAPacket(m_header++, RealtimeType, PayloadSize, m_payload, 0));
    reportQueued(m_handler, event);
}

void GpsCommClient::sendGpsState(int state)
{
    if (!m_handler)
        return;
    auto* event = new GPSEvent(0);
    event->SetState(state);
    reportQueued(m_handler, event);
}

void GpsCommClient::sendCommState(int state)
{
    if (!m_handler)
        return;
    auto* event = new GPSCommEvent(0);
    event->SetState(state);
    reportQueued(m_handler, event);
}

void GpsCommClient::finish()
{
    // Once end() has closed the gate this report goes nowhere, and the controller posts the state
    // itself.
    sendCommState(GPSCommEvent::GPS_OFFLINE);
}
