#include "comm/packets/VEZAPacket.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "common/Math.h"

#include <wx/listimpl.cpp>
WX_DEFINE_LIST(VEZAPacketList);

VEZAPacket::VEZAPacket() : m_frame(nullptr), m_timeout(-1)
{
    own(VEZA_FRAME_SIZE);
    m_frame[0] = VEZA_SIGN;
}

VEZAPacket::VEZAPacket(const VEZAPacket& other) : wxObject(), m_frame(nullptr), m_timeout(-1)
{
    copyFrame(other);
}

VEZAPacket::VEZAPacket(VEZAPacket&& other) noexcept
    : wxObject(), m_frame(nullptr), m_startTime(other.m_startTime), m_timeout(-1)
{
    if (other.m_stored)
    {
        // The block's bytes stay with the store; this packet gets its own.
        copyFrame(other);
        return;
    }
    m_frame = other.m_frame;
    m_capacity = other.m_capacity;
    other.m_frame = nullptr;
    other.m_capacity = 0;
}

VEZAPacket::VEZAPacket(unsigned char* frame, StoredFrame) : m_frame(frame), m_timeout(-1), m_stored(true) {}

void VEZAPacket::release()
{
    if (!m_stored)
        delete[] m_frame;
    m_frame = nullptr;
    m_stored = false;
    m_capacity = 0;
}

void VEZAPacket::own(int bytes)
{
    if (m_frame && !m_stored && m_capacity >= bytes)
        return;
    unsigned char* frame = new unsigned char[bytes]();
    release();
    m_frame = frame;
    m_capacity = static_cast<unsigned short>(bytes);
}

void VEZAPacket::copyFrame(const VEZAPacket& other)
{
    const int n = other.m_frame ? other.frameSize() : VEZA_FRAME_SIZE;
    if (other.m_frame)
    {
        // Copied first: `other` may be this packet's own frame only when it is the same packet.
        unsigned char bytes[VEZA_MAX_DATA_SIZE + VEZA_FRAME_SIZE];
        std::memcpy(bytes, other.m_frame, n);
        own(n);
        std::memcpy(m_frame, bytes, n);
    }
    else
    {
        own(n);
        std::memset(m_frame, 0, n);
        m_frame[0] = VEZA_SIGN;
    }
}

VEZAPacket& VEZAPacket::operator=(const VEZAPacket& other)
{
    m_timeout = -1;
    if (this == &other)
        return *this;
    copyFrame(other);
    return *this;
}

VEZAPacket& VEZAPacket::operator=(VEZAPacket&& other) noexcept
{
    m_timeout = -1;
    if (this != &other)
    {
        if (other.m_stored)
            return *this = static_cast<const VEZAPacket&>(other);
        release();
        m_frame = other.m_frame;
        m_capacity = other.m_capacity;
        other.m_frame = nullptr;
        other.m_capacity = 0;
    }
    return *this;
}

VEZAPacket::VEZAPacket(unsigned char header, unsigned char type, unsigned char length,
                       const unsigned char* payload, unsigned short crc)
    : m_frame(nullptr), m_timeout(-1)
{
    assign(header, type, length, payload, crc);
}

VEZAPacket::VEZAPacket(unsigned char header, unsigned char type, int subtype, unsigned char dataLength,
                       const wxArrayInt& data)
    : m_frame(nullptr), m_timeout(-1)
{
    // The caller's count is trusted only as far as the array and the payload limit reach.
    const int n = std::min<int>({dataLength, VEZA_MAX_INT_DATA, static_cast<int>(data.size())});
    unsigned char payload[VEZA_MAX_DATA_SIZE] = {0, 0, static_cast<unsigned char>(subtype & 0xFF)};
    for (int i = 0; i < n; ++i)
        payload[3 + i] = static_cast<unsigned char>(data[i] & 0xFF);
    assign(header, type, static_cast<unsigned char>(n + 3), payload, 0);
}

VEZAPacket::~VEZAPacket()
{
    release();
}

void VEZAPacket::assign(unsigned char header, unsigned char type, unsigned char length,
                        const unsigned char* payload, unsigned short crc)
{
    m_timeout = -1;
    unsigned char kept[VEZA_MAX_DATA_SIZE];
    if (payload && length && m_frame && payload >= m_frame && payload < m_frame + frameSize())
    {
        // A payload taken from this packet's own bytes survives their reuse.
        std::memcpy(kept, payload, length);
        payload = kept;
    }
    own(length + VEZA_FRAME_SIZE);
    m_frame[0] = VEZA_SIGN;
    m_frame[1] = header;
    m_frame[2] = type;
    m_frame[3] = length;
    if (length && payload)
        std::memcpy(m_frame + HEADER_SIZE, payload, length);
    else if (length)
        std::memset(m_frame + HEADER_SIZE, 0, length);
    setCRC(crc ? crc : calculateCRC(m_frame + 1, length + 3));
}

int VEZAPacket::getSubType() const
{
    switch (getType())
    {
    case VezaTypesHelper::VEZA_GET_TABLEDATA:
        return size() >= 1 ? m_frame[HEADER_SIZE] : -1;
    case VezaTypesHelper::VEZA_READ_SENSORS:
        return size() >= 3 ? m_frame[HEADER_SIZE + 2] : -1;
    default:
        return -1;
    }
}

unsigned short VEZAPacket::getCRC() const
{
    if (!m_frame)
        return 0;
    const int n = size();
    return static_cast<unsigned short>(m_frame[HEADER_SIZE + n] | (m_frame[HEADER_SIZE + n + 1] << 8));
}

void VEZAPacket::setCRC(unsigned short crc)
{
    if (!m_frame)
        return;
    const int n = size();
    m_frame[HEADER_SIZE + n] = static_cast<unsigned char>(crc & 0xFF);
    m_frame[HEADER_SIZE + n + 1] = static_cast<unsigned char>(crc >> 8);
}

bool VEZAPacket::isCRCValid() const
{
    return m_frame && calculateCRC(m_frame + 1, size() + 3) == getCRC();
}

unsigned short VEZAPacket::calculateCRC(const unsigned char* bytes, int count)
{
    return count > 0 ? Math::crc16_veza(0xFFFF, bytes, static_cast<size_t>(count)) : 0xFFFF;
}

void VEZAPacket::start_timer()
{
    // Milliseconds, not whole seconds: a deadline must not expire up to a second early.
    m_startTime = wxDateTime::UNow();
}

bool VEZAPacket::is_timed_out() const
{
    if (m_timeout < 0 || !m_startTime.IsValid())
        return false;
    const wxLongLong elapsed = wxDateTime::UNow().GetValue() - m_startTime.GetValue();
    return elapsed > m_timeout;
}

wxString VEZAPacket::toString() const
{
    static const char digits[] = "0123456789ABCDEF";
    const int n = frameSize();
    std::string text(static_cast<size_t>(n) * 2, '0');
    for (int i = 0; i < n; ++i)
    {
        text[2 * i] = digits[m_frame[i] >> 4];
        text[2 * i + 1] = digits[m_frame[i] & 0x0F];
    }
    return wxString::FromAscii(text.c_str());
}

wxString VezaTypesHelper::getTypeAsString(int type)
{
    static const std::pair<int, const char*> names[] = {
        {VEZA_NACK, "VEZA_NACK"},
        {VEZA_ACK, "VEZA_ACK"},
        {VEZA_GET_VERSION, "VEZA_GET_VERSION"},
        {VEZA_SET_BAUD, "VEZA_SET_BAUD"},
        {VEZA_GET_TABLE_SIZE, "VEZA_GET_TABLE_SIZE"},
        {VEZA_GET_TABLEDATA, "VEZA_GET_TABLEDATA"},
        {VEZA_SET_TABLEDATA, "VEZA_SET_TABLEDATA"},
        {VEZA_READ_SENSORS, "VEZA_READ_SENSORS"},
        {VEZA_GET_HWSIG, "VEZA_GET_HWSIG"},
        {VEZA_ENTER_FLASH, "VEZA_ENTER_FLASH"},
        {VEZA_SAVE_CONFIG, "VEZA_SAVE_CONFIG"},
        {VEZA_INVALID_DATA, "VEZA_INVALID_DATA"},
        {VEZA_ENTER_MEGATUNE, "VEZA_ENTER_MEGATUNE"},
        {VEZA_GET_CONFIG_1, "VEZA_GET_CONFIG_1"},
        {VEZA_GET_CONFIG_2, "VEZA_GET_CONFIG_2"},
        {VEZA_GET_COMPILE_TIME, "VEZA_GET_COMPILE_TIME"},
        {VEZA_GET_MT_SIGNATURE, "VEZA_GET_MT_SIGNATURE"},
        {VEZA_READ_MEMORY, "VEZA_READ_MEMORY"},
        {VEZA_WRITE_MEMORY, "VEZA_WRITE_MEMORY"},
        {VEZA_READ_MEMORY_32, "VEZA_READ_MEMORY_32"},
        {VEZA_WRITE_MEMORY_32, "VEZA_WRITE_MEMORY_32"},
        {VEZA_READ_STORAGE_32, "VEZA_READ_STORAGE_32"},
        {VEZA_WRITE_STORAGE_32, "VEZA_WRITE_STORAGE_32"},
        {VEZA_PULSE_TRAIN, "VEZA_PULSE_TRAIN"},
        {VEZA_SD_LOG_START, "VEZA_SD_LOG_START"},
        {VEZA_SD_LOG_STOP, "VEZA_SD_LOG_STOP"},
        {VEZA_SD_EMPTY, "VEZA_SD_EMPTY"},
        {VEZA_SD_NOT_EMPTY, "VEZA_SD_NOT_EMPTY"},
        {VEZA_SD_TIMEOUT, "VEZA_SD_TIMEOUT"},
        {VEZA_SD_CRC_ERROR, "VEZA_SD_CRC_ERROR"},
        {VEZA_SD_LOG_NEXT_BLOCK, "VEZA_SD_LOG_NEXT_BLOCK"},
        {VEZA_SYNC_STARTED, "VEZA_SYNC_STARTED"},
        {VEZA_SYNC_FINISHED, "VEZA_SYNC_FINISHED"},
        {VEZA_SYNC_PAGE, "VEZA_SYNC_PAGE"},
        {VEZA_CONFIG_LINE, "VEZA_CONFIG_LINE"},
        {VEZA_CONFIG_ERROR, "VEZA_CONFIG_ERROR"},
        {VEZA_CONFIG_END, "VEZA_CONFIG_END"},
        {VEZA_TABLES_END, "VEZA_TABLES_END"},
        {VEZA_TIMEOUT, "VEZA_TIMEOUT"},
        {VEZA_AIM, "VEZA_AIM"},
        {VEZA_LOG_MARKER, "VEZA_LOG_MARKER"},
        {VEZA_RT_TIME, "VEZA_RT_TIME"},
        {VEZA_UPDATE_FREQUENCY, "VEZA_UPDATE_FREQUENCY"},
        {VEZA_MDX_FRAMES_END, "VEZA_MDX_FRAMES_END"},
        {VEZA_RT_CRC_ERROR, "VEZA_RT_CRC_ERROR"},
        {VEZA_EEPROM_DATA, "VEZA_EEPROM_DATA"},
        {VEZA_EEPROM_DATA_ADDR16, "VEZA_EEPROM_DATA_ADDR16"},
        {VEZA_MODBUS_READ, "VEZA_MODBUS_READ"},
        {VEZA_RESERVED, "VEZA_RESERVED"},
    };
    for (const auto& name : names)
        if (name.first == type)
            return name.second;
    return "INVALID";
}
