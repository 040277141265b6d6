#include "comm/link/TriggerFrameLinkReader.h"

#include "common/Math.h"

bool TriggerFrameLinkReader::checkCRC(const IntArray& frame)
{
    const size_t n = frame.size();
    if (n <= 2)
        return false;
    unsigned short crc = 0xFFFF;
    for (size_t i = 0; i + 2 < n; ++i)
        crc = Math::crc16_veza(crc, static_cast<unsigned char>(frame[i]));
    return crc == ((frame[n - 1] & 0xFF) << 8 | (frame[n - 2] & 0xFF));
}

bool TriggerFrameLinkReader::parse(unsigned char byte)
{
    m_status = NO_FRAME;
    if (m_state == COMPLETE)
    {
        m_frame.clear();
        m_state = IN_FRAME;
    }
    switch (m_state)
    {
    case IN_FRAME:
        if (byte == 0x7D)
        {
            m_state = AFTER_ESCAPE;
            return false;
        }
        if (byte == 0x7E)
        {
            m_state = COMPLETE;
            m_status = checkCRC(m_frame) ? GOOD_FRAME : CRC_ERROR;
            return m_status == GOOD_FRAME;
        }
        m_frame.push_back(byte);
        break;
    case AFTER_ESCAPE:
        m_state = IN_FRAME;
        if (byte == 0x5D || byte == 0x5E)
            m_frame.push_back(byte ^ 0x20);
        else
            m_frame.clear(); // a broken escape: resynchronise at the next end byte
        break;
    case OVERLONG:
        // Skip to the end of the overlong frame; the next frame starts clean.
        if (byte == 0x7E)
        {
            m_frame.clear();
            m_state = IN_FRAME;
        }
        return false;
    case COMPLETE:
        break;
    }
    if (m_frame.size() > MaxFrame)
    {
        m_frame.clear();
        m_state = OVERLONG;
    }
    return false;
}
