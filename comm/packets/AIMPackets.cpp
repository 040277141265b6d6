/*
 * Recognises five-byte AIM records fed one byte at a time, keeping a running sum, and builds the
 * same records from VEZA packets.
 */
#include "comm/packets/AIMPackets.h"

void FSMAIM::reset()
{
    m_packet.reset();
    m_last = 0;
    m_sum = 0;
    m_state = WAIT_SIGN;
}

unsigned char FSMAIM::feed(unsigned char byte)
{
    switch (m_state)
    {
    case WAIT_SIGN:
        if (byte != AIMPacket::AIM_CONST)
        {
            m_last = byte;
            return WAIT_SIGN;
        }
        m_packet.reset();
        m_packet.channel = m_last;
        // The sum wraps at 8 bits: channel 0x05 with value 0x0102 gives 0xA8, 0xA9, then 0xAB, the
        // checksum expected.
        m_sum = static_cast<unsigned char>(m_last + AIMPacket::AIM_CONST);
        m_state = GOT_SIGN;
        return m_state;
    case GOT_SIGN:
        m_packet.value = static_cast<unsigned short>(byte << 8);
        m_sum = static_cast<unsigned char>(m_sum + byte);
        m_state = GOT_HIGH;
        return m_state;
    case GOT_HIGH:
        m_packet.value = static_cast<unsigned short>(m_packet.value | byte);
        m_sum = static_cast<unsigned char>(m_sum + byte);
        m_state = GOT_LOW;
        return m_state;
    default:
        // Going back first readies the next record whatever the result; on a mismatch m_packet
        // still holds the rejected channel and value.
        m_state = WAIT_SIGN;
        if (byte != m_sum)
            return RECORD_BAD_CHECKSUM;
        m_packet.checksum = byte;
        return RECORD_OK;
    }
}

bool VEZA2AIMConverter::Convert(const VEZAPacket& packet, unsigned char* record)
{
    // Three payload bytes are read below, and the caller's buffer must hold RECORD_SIZE bytes.
    if (packet.getType() != VezaTypesHelper::VEZA_AIM || packet.size() < 3 || !record)
        return false;
    const unsigned char* payload = packet.data();
    record[0] = payload[0];
    record[1] = AIMPacket::AIM_CONST;
    record[2] = payload[1];
    record[3] = payload[2];
    record[4] = static_cast<unsigned char>(record[0] + record[1] + record[2] + record[3]);
    return true;
}
