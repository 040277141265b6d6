#include "comm/packets/VEZAPacket.h"

#include <algorithm>
#include <cstring>

#include "common/Math.h"

#include <wx/listimpl.cpp>
WX_DEFINE_LIST(VEZAPacketList);

VEZAPacket::VEZAPacket() : m_frame(new unsigned char[VEZA_FRAME_SIZE]()), m_timeout(-1)
{
    m_frame[0] = VEZA_SIGN;
}

VEZAPacket::VEZAPacket(const VEZAPacket& other) : wxObject(), m_frame(nullptr), m_timeout(-1)
{
    const int n = other.m_frame ? other.frameSize() : VEZA_FRAME_SIZE;
    m_frame = new unsigned char[n]();
    if (other.m_frame)
        std::memcpy(m_frame, other.m_frame, n);
    else
        m_frame[0] = VEZA_SIGN;
}

VEZAPacket::VEZAPacket(VEZAPacket&& other) noexcept
    : wxObject(), m_frame(other.m_frame), m_startTime(other.m_startTime), m_timeout(-1)
{
    other.m_frame = nullptr;
}

VEZAPacket& VEZAPacket::operator=(const VEZAPacket& other)
{
    m_timeout = -1;
    if (this == &other)
        return *this;
    const int n = other.m_frame ? other.frameSize() : VEZA_FRAME_SIZE;
    unsigned char* copy = new unsigned char[n]();
    if (other.m_frame)
        std::memcpy(copy, other.m_frame, n);
    else
        copy[0] = VEZA_SIGN;
    delete[] m_frame;
    m_frame = copy;
    return *this;
}

VEZAPacket& VEZAPacket::operator=(VEZAPacket&& other) noexcept
{
    m_timeout = -1;
    if (this != &other)
    {
        delete[] m_frame;
        m_frame = other.m_frame;
        other.m_frame = nullptr;
    }
    return *this;
}

VEZAPacket::VEZAPacket(unsigned char header, unsigned char type, unsigned char length,
                       const unsigned char* payload, unsigned short crc)
    : m_frame(nullptr), m_timeout(-1)
{
    init(header, type, length, payload, crc);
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
    init(header, type, static_cast<unsigned char>(n + 3), payload, 0);
}

VEZAPacket::~VEZAPacket()
{
    delete[] m_frame;
}

void VEZAPacket::init(unsigned char header, unsigned char type, unsigned char length,
                      const unsigned char* payload, unsigned short crc)
{
    m_timeout = -1;
    delete[] m_frame;
    m_frame = new unsigned char[length + VEZA_FRAME_SIZE]();
    m_frame[0] = VEZA_SIGN;
    m_frame[1] = header;
    m_frame[2] = type;
    m_frame[3] = length;
    if (length && payload)
        std::memcpy(m_frame + HEADER_SIZE, payload, length);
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
    unsigned short crc = 0xFFFF;
    for (int i = 0; i < count; ++i)
        crc = Math::crc16_veza(crc, bytes[i]);
    return crc;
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
    switch (type)
    {
    case VEZA_NACK: return "VEZA_NACK";
    case VEZA_ACK: return "VEZA_ACK";
    case VEZA_GET_VERSION: return "VEZA_GET_VERSION";
    case VEZA_SET_BAUD: return "VEZA_SET_BAUD";
    case VEZA_GET_TABLE_SIZE: return "VEZA_GET_TABLE_SIZE";
    case VEZA_GET_TABLEDATA: return "VEZA_GET_TABLEDATA";
    case VEZA_SET_TABLEDATA: return "VEZA_SET_TABLEDATA";
    case VEZA_READ_SENSORS: return "VEZA_READ_SENSORS";
    case VEZA_GET_HWSIG: return "VEZA_GET_HWSIG";
    case VEZA_ENTER_FLASH: return "VEZA_ENTER_FLASH";
    case VEZA_SAVE_CONFIG: return "VEZA_SAVE_CONFIG";
    case VEZA_INVALID_DATA: return "VEZA_INVALID_DATA";
    case VEZA_ENTER_MEGATUNE: return "VEZA_ENTER_MEGATUNE";
    case VEZA_GET_CONFIG_1: return "VEZA_GET_CONFIG_1";
    case VEZA_GET_CONFIG_2: return "VEZA_GET_CONFIG_2";
    case VEZA_GET_COMPILE_TIME: return "VEZA_GET_COMPILE_TIME";
    case VEZA_GET_MT_SIGNATURE: return "VEZA_GET_MT_SIGNATURE";
    case VEZA_READ_MEMORY: return "VEZA_READ_MEMORY";
    case VEZA_WRITE_MEMORY: return "VEZA_WRITE_MEMORY";
    case VEZA_READ_MEMORY_32: return "VEZA_READ_MEMORY_32";
    case VEZA_WRITE_MEMORY_32: return "VEZA_WRITE_MEMORY_32";
    case VEZA_READ_STORAGE_32: return "VEZA_READ_STORAGE_32";
    case VEZA_WRITE_STORAGE_32: return "VEZA_WRITE_STORAGE_32";
    case VEZA_PULSE_TRAIN: return "VEZA_PULSE_TRAIN";
    case VEZA_SD_LOG_START: return "VEZA_SD_LOG_START";
    case VEZA_SD_LOG_STOP: return "VEZA_SD_LOG_STOP";
    case VEZA_SD_EMPTY: return "VEZA_SD_EMPTY";
    case VEZA_SD_NOT_EMPTY: return "VEZA_SD_NOT_EMPTY";
    case VEZA_SD_TIMEOUT: return "VEZA_SD_TIMEOUT";
    case VEZA_SD_CRC_ERROR: return "VEZA_SD_CRC_ERROR";
    case VEZA_SD_LOG_NEXT_BLOCK: return "VEZA_SD_LOG_NEXT_BLOCK";
    case VEZA_SYNC_STARTED: return "VEZA_SYNC_STARTED";
    case VEZA_SYNC_FINISHED: return "VEZA_SYNC_FINISHED";
    case VEZA_SYNC_PAGE: return "VEZA_SYNC_PAGE";
    case VEZA_CONFIG_LINE: return "VEZA_CONFIG_LINE";
    case VEZA_CONFIG_ERROR: return "VEZA_CONFIG_ERROR";
    case VEZA_CONFIG_END: return "VEZA_CONFIG_END";
    case VEZA_TABLES_END: return "VEZA_TABLES_END";
    case VEZA_TIMEOUT: return "VEZA_TIMEOUT";
    case VEZA_AIM: return "VEZA_AIM";
    case VEZA_LOG_MARKER: return "VEZA_LOG_MARKER";
    case VEZA_RT_TIME: return "VEZA_RT_TIME";
    case VEZA_UPDATE_FREQUENCY: return "VEZA_UPDATE_FREQUENCY";
    case VEZA_MDX_FRAMES_END: return "VEZA_MDX_FRAMES_END";
    case VEZA_RT_CRC_ERROR: return "VEZA_RT_CRC_ERROR";
    case VEZA_EEPROM_DATA: return "VEZA_EEPROM_DATA";
    case VEZA_EEPROM_DATA_ADDR16: return "VEZA_EEPROM_DATA_ADDR16";
    case VEZA_MODBUS_READ: return "VEZA_MODBUS_READ";
    case VEZA_RESERVED: return "VEZA_RESERVED";
    default: return "INVALID";
    }
}
