#include "comm/device/DeviceFrameReceiver.h"

#include "comm/device/DeviceLinkConstants.h"
#include "common/Math.h"

bool DeviceFrameReceiver::parse(unsigned char byte)
{
    m_lastResult = FRAME_INCOMPLETE;
    if (byte == 0x7E)
    {
        m_escape = false;
        if (m_body.size() < 3)
        {
            // A lone end byte (line noise or the gap between frames) is no frame at all.
            m_body.clear();
            return false;
        }
        m_frame.swap(m_body);
        m_body.clear();
        unsigned short crc = 0xFFFF;
        for (size_t i = 0; i + 2 < m_frame.size(); ++i)
            crc = Math::crc16_veza(crc, m_frame[i]);
        const unsigned received = m_frame[m_frame.size() - 2] + 256u * m_frame[m_frame.size() - 1];
        m_lastResult = received == crc ? FRAME_OK : FRAME_BAD_CRC;
        return m_lastResult == FRAME_OK;
    }
    if (byte == 0x7D)
    {
        m_escape = true;
        return false;
    }
    if (m_escape)
    {
        byte ^= 0x20;
        m_escape = false;
    }
    if (m_body.size() >= static_cast<size_t>(DeviceLink::MaxFrameLength))
        m_body.clear();
    m_body.push_back(byte);
    return false;
}

int DeviceFrameReceiver::getType() const
{
    return m_frame.size() < 3 ? -1 : m_frame[m_frame.size() - 3];
}

void DeviceFrameReceiver::reset()
{
    m_body.clear();
    m_frame.clear();
    m_escape = false;
    m_lastResult = FRAME_INCOMPLETE;
}
