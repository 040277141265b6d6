#include "comm/packets/VEZAParser.h"

#include <cstring>

void VEZAParser::reset()
{
    m_state = WAIT_SIGN;
    m_count = 0;
    m_crc = 0;
    m_header = 0;
    m_type = 0;
    m_length = 0;
    m_receivedCRC = 0;
    std::memset(m_data, 0, sizeof(m_data));
}

char VEZAParser::feed(const unsigned char* bytes, size_t count, size_t& used)
{
    size_t i = 0;
    char result = m_state;
    while (i < count)
    {
        if (m_state == IN_PAYLOAD)
        {
            // Bulk copy of the payload: the byte-wise path would only append and update the CRC.
            size_t n = static_cast<size_t>(m_length - m_count);
            if (n > count - i)
                n = count - i;
            std::memcpy(m_data + m_count, bytes + i, n);
            m_crc = Math::crc16_veza(m_crc, bytes + i, n);
            m_count = static_cast<unsigned char>(m_count + n);
            i += n;
            if (m_count == m_length)
                m_state = WAIT_CRC_LOW;
            result = m_state;
            continue;
        }
        if (m_state == WAIT_SIGN)
        {
            const void* sign = std::memchr(bytes + i, VEZAPacket::VEZA_SIGN, count - i);
            if (!sign)
            {
                i = count;
                result = WAIT_SIGN;
                break;
            }
            i = static_cast<const unsigned char*>(sign) - bytes;
        }
        result = feed(bytes[i++]);
        if (result == FRAME_OK || result == FRAME_BAD_CRC)
            break;
    }
    used = i;
    return result;
}

char VEZAParser::findFrame(const unsigned char* bytes, size_t count, size_t& start, size_t& end)
{
    const void* sign = std::memchr(bytes, VEZAPacket::VEZA_SIGN, count);
    if (!sign)
    {
        start = end = count;
        return WAIT_SIGN;
    }
    start = static_cast<size_t>(static_cast<const unsigned char*>(sign) - bytes);
    const size_t left = count - start;
    // Sign, header, type and length, then the payload and the two CRC bytes.
    if (left < static_cast<size_t>(VEZAPacket::HEADER_SIZE))
    {
        end = count;
        return static_cast<char>(WAIT_HEADER + left - 1);
    }
    const size_t length = bytes[start + 3];
    const size_t frame = length + VEZAPacket::VEZA_FRAME_SIZE;
    if (left < frame)
    {
        end = count;
        const size_t payload = left - VEZAPacket::HEADER_SIZE;
        return payload < length ? IN_PAYLOAD : payload == length ? WAIT_CRC_LOW : WAIT_CRC_HIGH;
    }
    end = start + frame;
    const unsigned short crc = Math::crc16_veza(0xFFFF, bytes + start + 1, length + 3);
    const unsigned short received =
        static_cast<unsigned short>(bytes[end - 2] | (static_cast<unsigned>(bytes[end - 1]) << 8));
    return crc == received ? FRAME_OK : FRAME_BAD_CRC;
}

wxString VEZAParser::toString() const
{
    wxString text;
    for (int i = 0; i < m_length; ++i)
        text += wxString::Format("%02X ", m_data[i]);
    return text;
}
