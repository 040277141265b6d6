// VEZAParser: turns a byte stream into VEZA frames one byte at a time, checking each frame's CRC.
#pragma once
#include <cstddef>

#include <wx/string.h>

#include "comm/packets/VEZAPacket.h"
#include "common/Math.h"

class VEZAParser
{
public:
    /// States returned by feed; FRAME_OK and FRAME_BAD_CRC are returned only, the parser is then at 0.
    enum State : char
    {
        WAIT_SIGN = 0,
        WAIT_HEADER = 1,
        WAIT_TYPE = 2,
        WAIT_LENGTH = 3,
        IN_PAYLOAD = 4,
        WAIT_CRC_LOW = 5,
        WAIT_CRC_HIGH = 6,
        FRAME_OK = 7,
        FRAME_BAD_CRC = 8
    };

    VEZAParser() { reset(); }

    void reset();
    /// Consumes one byte; returns the new state, or 7 / 8 when it completed a frame with a good / bad CRC.
    char feed(unsigned char b)
    {
        if (b == VEZAPacket::VEZA_SIGN && m_state == WAIT_SIGN)
        {
            reset();
            m_state = WAIT_HEADER;
            return m_state;
        }
        switch (m_state)
        {
        case WAIT_SIGN:
            return WAIT_SIGN;
        case WAIT_HEADER:
            m_header = b;
            m_crc = Math::crc16_veza(0xFFFF, b);
            m_state = WAIT_TYPE;
            break;
        case WAIT_TYPE:
            m_type = b;
            m_crc = Math::crc16_veza(m_crc, b);
            m_state = WAIT_LENGTH;
            break;
        case WAIT_LENGTH:
            m_length = b;
            m_crc = Math::crc16_veza(m_crc, b);
            m_state = b ? IN_PAYLOAD : WAIT_CRC_LOW;
            break;
        case IN_PAYLOAD:
            m_data[m_count++] = b;
            m_crc = Math::crc16_veza(m_crc, b);
            if (m_count == m_length)
                m_state = WAIT_CRC_LOW;
            break;
        case WAIT_CRC_LOW:
            m_receivedCRC = static_cast<unsigned short>((m_receivedCRC & 0xFF00) | b);
            m_state = WAIT_CRC_HIGH;
            break;
        case WAIT_CRC_HIGH:
            m_receivedCRC = static_cast<unsigned short>((m_receivedCRC & 0x00FF) | (b << 8));
            m_state = WAIT_SIGN;
            return m_receivedCRC == m_crc ? FRAME_OK : FRAME_BAD_CRC;
        default:
            m_state = WAIT_SIGN;
            break;
        }
        return m_state;
    }

    /// Feeds bytes until a frame completes or the bytes run out; returns the last result and stores in
    /// `used` how many bytes were consumed. The same as calling feed byte by byte, only faster.
    char feed(const unsigned char* bytes, size_t count, size_t& used);

    /// Looks for the next frame in bytes that a freshly reset parser would be fed, without copying
    /// them: FRAME_OK or FRAME_BAD_CRC when a frame completes, its bytes then lying at
    /// [`start`, `end`); otherwise the state the bytes end in (WAIT_SIGN when no frame begins, another
    /// state when the last frame is cut short), with `end` == `count`. Scanning on from `end` gives
    /// what feeding the same parser on would give.
    static char findFrame(const unsigned char* bytes, size_t count, size_t& start, size_t& end);

    /// The received payload as upper-case hexadecimal, each byte followed by a blank.
    wxString toString() const;
    /// A packet of the frame just received, keeping the CRC as it was transmitted.
    VEZAPacket toPacket() const { return VEZAPacket(m_header, m_type, m_length, m_data, m_receivedCRC); }
    // The same frame written into `packet`, reusing its bytes where they are enough.
    void toPacket(VEZAPacket& packet) const
    {
        packet.assign(m_header, m_type, m_length, m_data, m_receivedCRC);
    }

    unsigned char m_state;
    unsigned char m_count;
    unsigned short m_crc;
    unsigned char m_header;
    unsigned char m_type;
    unsigned char m_length;
    unsigned char m_data[VEZAPacket::VEZA_MAX_DATA_SIZE];
    unsigned short m_receivedCRC;
};
