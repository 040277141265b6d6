#include "dialogs/device/TerminalTraffic.h"

#include "comm/link/CommunicationBase.h"
#include "comm/packets/TriggerFrame.h"

#include <algorithm>

void TrafficEntries::push(char tag, const wxString& text)
{
    if (m_entries.size() >= m_capacity)
    {
        ++m_dropped;
        return;
    }
    wxString entry;
    entry << wxUniChar(tag) << "@" << text;
    m_entries.push_back(std::move(entry));
}

std::vector<wxString> TrafficEntries::take()
{
    std::vector<wxString> out;
    out.swap(m_entries);
    if (m_dropped)
    {
        out.push_back(wxString::Format("I@[... %zu entries not shown: the screen fell behind the line ...]",
                                       m_dropped));
        m_dropped = 0;
    }
    return out;
}

bool TrafficEntries::split(const wxString& entry, char& tag, wxString& time, wxString& text)
{
    const int at = entry.Find('@');
    if (at != 1)
        return false;
    tag = char(entry[0].GetValue());
    const wxString rest = entry.Mid(2);
    time.clear();
    if (tag == 'I')
    {
        text = rest;
        return true;
    }
    const int blank = rest.Find(' ');
    if (blank == wxNOT_FOUND)
    {
        text = rest;
        return true;
    }
    time = rest.Left(size_t(blank));
    text = rest.Mid(size_t(blank) + 1);
    return true;
}

// ---- combined view ----------------------------------------------------------------------------

void CombinedTraffic::addBlock(bool written, const unsigned char* data, unsigned length,
                               const wxString& stamp, int64_t nowMs)
{
    if (!data || length == 0)
        return;
    if (written)
        m_entries.push('W', stamp + " " + BufferedCommLoggerBase::formatData(data, length, 16));
    else
    {
        m_read.insert(m_read.end(), data, data + length);
        if (m_read.size() > 15)
            flushRead(stamp);
    }
    m_lastBlockMs = nowMs;
    m_flushArmed = true;
}

void CombinedTraffic::addText(const wxString& text)
{
    m_entries.push('I', text);
}

void CombinedTraffic::flushRead(const wxString& stamp)
{
    for (size_t at = 0; at < m_read.size(); at += 16)
    {
        const unsigned count = unsigned(std::min<size_t>(16, m_read.size() - at));
        m_entries.push('R', stamp + " " + BufferedCommLoggerBase::formatData(&m_read[at], count, 16));
    }
    m_read.clear();
}

bool CombinedTraffic::flushIfQuiet(int64_t nowMs, const wxString& stamp)
{
    if (!m_flushArmed || nowMs - m_lastBlockMs < FlushAfterMs)
        return false;
    m_flushArmed = false;
    const bool any = !m_read.empty();
    flushRead(stamp);
    return any;
}

// ---- separated views ----------------------------------------------------------------------------

void TrafficDirection::add(const unsigned char* data, unsigned length)
{
    if (!data || length == 0)
        return;
    const size_t room = Capacity - std::min(Capacity, m_bytes.size());
    const size_t taken = std::min<size_t>(room, length);
    m_bytes.insert(m_bytes.end(), data, data + taken);
    m_dropped += length - taken;
}

size_t TrafficDirection::takeDropped()
{
    const size_t dropped = m_dropped;
    m_dropped = 0;
    return dropped;
}

// ---- trigger-frame view ----------------------------------------------------------------------------

TriggerFrameTraffic::TriggerFrameTraffic()
{
    // No limit of consecutive CRC errors: the view shows them, it never gives up on the stream.
    m_read.receiver.m_crcErrorLimit = 0;
    m_written.receiver.m_crcErrorLimit = 0;
    // The view shows each failed CRC; on a link that is not in trigger-frame mode nearly every frame
    // fails, and the program log must not fill with them.
    m_read.receiver.m_logCrcErrors = false;
    m_written.receiver.m_logCrcErrors = false;
    m_read.tag = 'R';
    m_written.tag = 'W';
}

wxString TriggerFrameTraffic::getFormattedData(const std::vector<int>& bytes)
{
    wxString out;
    for (int b : bytes)
        out << wxString::Format("%02X ", unsigned(b) & 0xFF);
    for (size_t i = bytes.size(); i < 16; ++i)
        out << "   ";
    for (int b : bytes)
        out << ((b >= 0x20 && b <= 0x7E) ? wxUniChar(b) : wxUniChar('.'));
    return out;
}

void TriggerFrameTraffic::flushRun(Stream& stream)
{
    if (stream.run.empty())
        return;
    m_entries.push(stream.tag, m_timestamp + " " + getFormattedData(stream.run));
    stream.run.clear();
}

void TriggerFrameTraffic::flushReadRun()
{
    flushRun(m_read);
}

void TriggerFrameTraffic::addByte(Stream& stream, unsigned char byte)
{
    if (stream.run.size() < 16)
        stream.run.push_back(byte);
    bool good = false;
    try
    {
        good = stream.receiver.parse(byte);
    }
    catch (const TriggerFrameFSMCRCException&)
    {
        // Not raised without a limit; a bad frame is reported below like any other.
    }
    if (good)
    {
        flushRun(stream);
        const TriggerFrameEx frame(stream.receiver.getFrame(), true);
        m_entries.push(stream.tag, m_timestamp + " " + frame.getInfoString());
    }
    else if (stream.receiver.getStatus() == TriggerFrameFSMCRC::STATUS_CRC_ERROR)
    {
        flushRun(stream);
        m_entries.push(stream.tag, m_timestamp + " CRC_ERROR");
    }
    if (stream.run.size() >= 16)
        flushRun(stream);
}

void TriggerFrameTraffic::addBlock(bool written, const unsigned char* data, unsigned length,
                                   const wxString& stamp)
{
    if (!data || length == 0)
        return;
    m_timestamp = stamp;
    for (unsigned i = 0; i < length; ++i)
    {
        if (written)
        {
            // Entries keep the order of the traffic: what was read before this byte is shown first.
            flushRun(m_read);
            addByte(m_written, data[i]);
        }
        else
            addByte(m_read, data[i]);
    }
}

void TriggerFrameTraffic::addText(const wxString& text)
{
    m_entries.push('I', text);
}
