/*
 * Unescapes a byte stream one byte at a time into frames ended by 0x7E and reports only those
 * whose trailing CRC matches. TriggerFrameFSMCRC hands each byte to its inner TriggerFrameFSM and
 * checks the CRC when that reports an end byte. A finished frame stays readable until the next
 * byte is fed, so a caller must take it before parsing on.
 */
#include "comm/packets/TriggerFrameReceiver.h"

#include "common/Logger.h"
#include "common/Math.h"

void TriggerFrameFSM::reset()
{
    m_state = STATE_IN_FRAME;
    m_frame.clear();
}

bool TriggerFrameFSM::parse(unsigned char byte)
{
    switch (m_state)
    {
    // The finished frame is cleared only now, when the first byte after it arrives; that byte is
    // then parsed as ordinary input.
    case STATE_COMPLETE:
        m_frame.clear();
        m_state = STATE_IN_FRAME;
        return parse(byte);
    case STATE_IN_FRAME:
        if (byte == 0x7D)
        {
            m_state = STATE_ESCAPE;
            return false;
        }
        if (byte == 0x7E)
        {
            m_state = STATE_COMPLETE;
            return true;
        }
        if (m_frame.size() >= MaxFrameLength)
            m_frame.clear();
        m_frame.push_back(byte);
        return false;
    case STATE_ESCAPE:
        m_state = STATE_IN_FRAME;
        if (byte == 0x5D || byte == 0x5E)
        {
            if (m_frame.size() >= MaxFrameLength)
                m_frame.clear();
            // Undoes the escaping: 0x5D becomes 0x7D and 0x5E becomes 0x7E.
            m_frame.push_back(byte ^ 0x20);
        }
        else
        {
            m_frame.clear();
        }
        return false;
    default:
        return false;
    }
}

int TriggerFrameFSM::getType() const
{
    return m_frame.size() <= 2 ? -1 : m_frame.back();
}

void TriggerFrameFSM::intArrayToByte(unsigned char* destination) const
{
    for (size_t i = 0; i < m_frame.size(); ++i)
        destination[i] = static_cast<unsigned char>(m_frame[i]);
}

bool TriggerFrameFSMCRC::parse(unsigned char byte)
{
    if (!m_fsm.parse(byte))
    {
        m_status = STATUS_INCOMPLETE;
        return false;
    }
    if (checkCRC(m_fsm.getFrame()))
    {
        m_status = STATUS_FRAME;
        m_crcErrorCount = 0;
        return true;
    }
    m_status = STATUS_CRC_ERROR;
    // The count is not reset before the throw, so with a limit set each further bad frame throws
    // again until a good one returns it to 0.
    ++m_crcErrorCount;
    if (m_crcErrorLimit != 0 && m_crcErrorCount >= m_crcErrorLimit)
        throw TriggerFrameFSMCRCException();
    return false;
}

bool TriggerFrameFSMCRC::checkCRC(const IntArray& frame) const
{
    const size_t n = frame.size();
    if (n <= 2)
        return false;
    // The CRC arrives low byte first: a frame ending in 0x34, 0x12 carries 0x1234.
    const unsigned received = ((frame[n - 1] & 0xFF) << 8) | (frame[n - 2] & 0xFF);
    unsigned short calculated = 0xFFFF;
    for (size_t i = 0; i + 2 < n; ++i)
        calculated = Math::crc16_veza(calculated, static_cast<unsigned char>(frame[i]));
    if (received == calculated)
        return true;
    if (m_logCrcErrors)
        Logger::log(LOG_ERROR, wxString::Format("TriggerFrameFSM::checkCRC() CRC error 0x%04X, 0x%04X",
                                                received, unsigned(calculated)));
    return false;
}

int TriggerFrameFSMCRC::getType() const
{
    const IntArray& frame = m_fsm.getFrame();
    return frame.size() <= 2 ? -1 : frame[frame.size() - 3];
}
