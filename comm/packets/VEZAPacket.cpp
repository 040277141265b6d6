#include "comm/packets/VEZAPacket.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <utility>

#include "common/Math.h"

#include <wx/datetime.h>

#include <wx/listimpl.cpp>
WX_DEFINE_LIST(VEZAPacketList);

/// In front of a frame a packet owns: the frame's capacity and a request's deadline.
struct VEZAPacket::Owned
{
    static constexpr int64_t kNotStarted = INT64_MIN;
    int64_t startMs = kNotStarted;
    int timeout = -1;
    unsigned short capacity = 0;
};

static_assert(sizeof(VEZAPacket) == sizeof(void*), "a packet of a loaded log is one pointer wide");
static_assert(sizeof(void*) == 8, "the stored-frame mark is the top bit of a 64-bit address");

VEZAPacket::VEZAPacket()
{
    own(VEZA_FRAME_SIZE);
    bytes()[0] = VEZA_SIGN;
}

VEZAPacket::VEZAPacket(const VEZAPacket& other)
{
    // A frame of its own: no deadline, no start time.
    copyFrame(other);
}

VEZAPacket::VEZAPacket(VEZAPacket&& other) noexcept
{
    if (other.isStoredFrame())
    {
        // The block's bytes stay with the store; this packet gets its own.
        copyFrame(other);
        return;
    }
    // The frame comes with its start time; the deadline is not taken over.
    m_bits = other.m_bits;
    other.m_bits = 0;
    clearTimeout();
}

VEZAPacket::VEZAPacket(unsigned char* frame, StoredFrame)
    : m_bits(reinterpret_cast<uintptr_t>(frame) | kStoredBit)
{
}

VEZAPacket::Owned* VEZAPacket::owned() const
{
    if (m_bits == 0 || isStoredFrame())
        return nullptr;
    return reinterpret_cast<Owned*>(bytes() - sizeof(Owned));
}

void VEZAPacket::release()
{
    if (Owned* o = owned())
    {
        o->~Owned();
        delete[] reinterpret_cast<unsigned char*>(o);
    }
    m_bits = 0;
}

void VEZAPacket::own(int count)
{
    Owned* before = owned();
    if (before && before->capacity >= count)
        return;
    unsigned char* block = new unsigned char[sizeof(Owned) + static_cast<size_t>(count)]();
    Owned* o = new (block) Owned;
    if (before)
    {
        o->startMs = before->startMs;
        o->timeout = before->timeout;
    }
    o->capacity = static_cast<unsigned short>(count);
    release();
    m_bits = reinterpret_cast<uintptr_t>(block + sizeof(Owned));
}

void VEZAPacket::ownAsItIs()
{
    if (!owned())
        copyFrame(*this);
}

void VEZAPacket::clearTimeout()
{
    if (Owned* o = owned())
        o->timeout = -1;
}

void VEZAPacket::copyFrame(const VEZAPacket& other)
{
    const int n = other.bytes() ? other.frameSize() : VEZA_FRAME_SIZE;
    if (other.bytes())
    {
        // Copied first: `other` may be this packet's own frame only when it is the same packet.
        unsigned char kept[VEZA_MAX_DATA_SIZE + VEZA_FRAME_SIZE];
        std::memcpy(kept, other.bytes(), n);
        own(n);
        std::memcpy(bytes(), kept, n);
    }
    else
    {
        own(n);
        std::memset(bytes(), 0, n);
        bytes()[0] = VEZA_SIGN;
    }
}

VEZAPacket& VEZAPacket::operator=(const VEZAPacket& other)
{
    clearTimeout();
    if (this == &other)
        return *this;
    copyFrame(other);
    clearTimeout();
    return *this;
}

VEZAPacket& VEZAPacket::operator=(VEZAPacket&& other) noexcept
{
    clearTimeout();
    if (this != &other)
    {
        if (other.isStoredFrame())
            return *this = static_cast<const VEZAPacket&>(other);
        // The packet keeps its own start time; the frame and its capacity are taken over.
        const Owned* mine = owned();
        const int64_t startMs = mine ? mine->startMs : Owned::kNotStarted;
        release();
        m_bits = other.m_bits;
        other.m_bits = 0;
        if (Owned* o = owned())
        {
            o->startMs = startMs;
            o->timeout = -1;
        }
    }
    return *this;
}

VEZAPacket::VEZAPacket(unsigned char header, unsigned char type, unsigned char length,
                       const unsigned char* payload, unsigned short crc)
{
    assign(header, type, length, payload, crc);
}

VEZAPacket::VEZAPacket(unsigned char header, unsigned char type, int subtype, unsigned char dataLength,
                       const wxArrayInt& data)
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
    clearTimeout();
    unsigned char kept[VEZA_MAX_DATA_SIZE];
    if (payload && length && bytes() && payload >= bytes() && payload < bytes() + frameSize())
    {
        // A payload taken from this packet's own bytes survives their reuse.
        std::memcpy(kept, payload, length);
        payload = kept;
    }
    own(length + VEZA_FRAME_SIZE);
    clearTimeout();
    unsigned char* frame = bytes();
    frame[0] = VEZA_SIGN;
    frame[1] = header;
    frame[2] = type;
    frame[3] = length;
    if (length && payload)
        std::memcpy(frame + HEADER_SIZE, payload, length);
    else if (length)
        std::memset(frame + HEADER_SIZE, 0, length);
    setCRC(crc ? crc : calculateCRC(frame + 1, length + 3));
}

int VEZAPacket::getSubType() const
{
    switch (getType())
    {
    case VezaTypesHelper::VEZA_GET_TABLEDATA:
        return size() >= 1 ? bytes()[HEADER_SIZE] : -1;
    case VezaTypesHelper::VEZA_READ_SENSORS:
        return size() >= 3 ? bytes()[HEADER_SIZE + 2] : -1;
    default:
        return -1;
    }
}

unsigned short VEZAPacket::getCRC() const
{
    const unsigned char* frame = bytes();
    if (!frame)
        return 0;
    const int n = size();
    return static_cast<unsigned short>(frame[HEADER_SIZE + n] | (frame[HEADER_SIZE + n + 1] << 8));
}

void VEZAPacket::setCRC(unsigned short crc)
{
    unsigned char* frame = bytes();
    if (!frame)
        return;
    const int n = size();
    frame[HEADER_SIZE + n] = static_cast<unsigned char>(crc & 0xFF);
    frame[HEADER_SIZE + n + 1] = static_cast<unsigned char>(crc >> 8);
}

bool VEZAPacket::isCRCValid() const
{
    return bytes() && calculateCRC(bytes() + 1, size() + 3) == getCRC();
}

unsigned short VEZAPacket::calculateCRC(const unsigned char* bytes, int count)
{
    return count > 0 ? Math::crc16_veza(0xFFFF, bytes, static_cast<size_t>(count)) : 0xFFFF;
}

void VEZAPacket::set_timeout(int ms)
{
    ownAsItIs();
    owned()->timeout = ms;
}

int VEZAPacket::get_timeout() const
{
    const Owned* o = owned();
    return o ? o->timeout : -1;
}

void VEZAPacket::start_timer()
{
    ownAsItIs();
    // Milliseconds, not whole seconds: a deadline must not expire up to a second early.
    owned()->startMs = wxDateTime::UNow().GetValue().GetValue();
}

bool VEZAPacket::is_timed_out() const
{
    const Owned* o = owned();
    if (!o || o->timeout < 0 || o->startMs == Owned::kNotStarted)
        return false;
    const int64_t elapsed = wxDateTime::UNow().GetValue().GetValue() - o->startMs;
    return elapsed > o->timeout;
}

wxString VEZAPacket::toString() const
{
    static const char digits[] = "0123456789ABCDEF";
    const int n = frameSize();
    std::string text(static_cast<size_t>(n) * 2, '0');
    for (int i = 0; i < n; ++i)
    {
        text[2 * i] = digits[bytes()[i] >> 4];
        text[2 * i + 1] = digits[bytes()[i] & 0x0F];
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
