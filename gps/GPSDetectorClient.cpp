/*
 * Gathers raw bytes from one port at one rate until the buffer is full or a limit is reached, then
 * reports a single verdict. The worker calls read() until isFinished() holds, and finish() posts
 * the result; m_state carries the reason for the end from one to the other.
 */
#include "gps/GPSDetectorClient.h"

#include <cstring>
#include <string>

wxDEFINE_EVENT(wxEVT_GPS_COMMEVT, GPSCommunicationEvent);
wxIMPLEMENT_DYNAMIC_CLASS(GPSCommunicationEvent, wxEvent);

GPSCommunicationEvent::GPSCommunicationEvent(int id) : wxEvent(id, wxEVT_GPS_COMMEVT) {}

GPSDetectorClient::GPSDetectorClient(wxEvtHandler* handler) : m_handler(handler)
{
    // The time limit counts from construction, not from the first byte.
    m_watch.Start();
}

void GPSDetectorClient::read(unsigned char* buf, int len)
{
    if (m_state == COLLECTING)
        readChar(buf, len);
}

void GPSDetectorClient::readChar(unsigned char* buf, int len)
{
    // Data does not clear m_idleCount, so the limit is on empty reads over the whole try.
    if (m_idleCount >= IdleLimit || m_watch.Time() > TimeLimitMs)
    {
        m_state = NO_MORE_DATA;
        return;
    }
    if (len <= 0)
    {
        ++m_idleCount;
        sleepMs(1);
        return;
    }
    // The chunk that would reach Capacity is not stored: with 250 bytes held, 6 more give FULL,
    // and the 250 are judged.
    if (m_length + len >= Capacity)
    {
        m_state = FULL;
        return;
    }
    std::memcpy(m_buffer + m_length, buf, static_cast<size_t>(len));
    m_length += len;
}

int GPSDetectorClient::judge(const unsigned char* bytes, int length, struct gpsdata& fix)
{
    // Built with an explicit length, since at a wrong rate the bytes may include zeros.
    const std::string text(reinterpret_cast<const char*>(bytes), static_cast<size_t>(length));
    if (text.find("$GPGGA") == std::string::npos)
        return GPSCommunicationEvent::NO_DATA;
    NMEAParse parser;
    for (int i = 0; i < length; ++i)
        if (parser.feedGPScharacter(static_cast<char>(bytes[i])) == NMEAParse::COMPLETE &&
            !parser.gpsdata.errorbyte)
        {
            fix = parser.gpsdata;
            return GPSCommunicationEvent::FOUND;
        }
    // "$GPGGA" in the text but no whole undamaged sentence: nothing a receiver can be known by.
    return GPSCommunicationEvent::NO_DATA;
}

void GPSDetectorClient::finish()
{
    if (!m_handler)
        return;
    auto* event = new GPSCommunicationEvent(0);
    // Only a full buffer is judged; a try ended by a limit keeps the event's default code,
    // NO_DATA.
    if (m_state == FULL)
        event->code = judge(m_buffer, m_length, event->fix);
    reportQueued(m_handler, event);
}
