// VEZA packets: the program's internal packet unit, whose frame layout is the same in memory and in
// block logs, the list type builders return them in, and the names of the packet type codes.
#pragma once
#include <cstdint>

#include <wx/list.h>
#include <wx/object.h>
#include <wx/string.h>

#include <wx/dynarray.h>

/// One VEZA frame: 0x0A, header (sequence number), type, payload length N, N payload bytes, CRC low, CRC
/// high. A packet is one pointer wide: a loaded log holds millions of them, so what only a packet with a
/// frame of its own needs (its capacity, a request's deadline) lies in front of that frame's bytes.
class VEZAPacket
{
public:
    static constexpr unsigned char VEZA_SIGN = 0x0A;
    static constexpr int VEZA_MAX_DATA_SIZE = 255;
    static constexpr int VEZA_FRAME_SIZE = 6;
    static constexpr int HEADER_SIZE = 4;
    /// Longest data part of the IntArray form: three leading bytes must still fit the payload.
    static constexpr int VEZA_MAX_INT_DATA = VEZA_MAX_DATA_SIZE - 3;

    VEZAPacket();
    VEZAPacket(const VEZAPacket& other);
    VEZAPacket(VEZAPacket&& other) noexcept;
    VEZAPacket& operator=(const VEZAPacket& other);
    VEZAPacket& operator=(VEZAPacket&& other) noexcept;
    /// Builds a frame; a nonzero crc is stored as given (a frame read back keeps its CRC), 0 computes it.
    VEZAPacket(unsigned char header, unsigned char type, unsigned char length, const unsigned char* payload,
               unsigned short crc);
    /// Builds a realtime-style frame: payload 0, 0, subtype, then the low bytes of the first dataLength
    /// elements (at most 252 and at most as many as the array holds).
    VEZAPacket(unsigned char header, unsigned char type, int subtype, unsigned char dataLength,
               const wxArrayInt& data);
    ~VEZAPacket();

    /// A packet over a frame kept in a store's block (the packets of a loaded log): the store keeps the
    /// bytes for as long as the packet lives and frees them with its blocks. Copies and moves of such a
    /// packet own bytes of their own, so no frame of a block ever leaves the store; so does the packet
    /// itself when it is given a deadline (set_timeout, start_timer).
    struct StoredFrame
    {
    };
    VEZAPacket(unsigned char* frame, StoredFrame);
    bool isStoredFrame() const { return (m_bits & kStoredBit) != 0; }

    unsigned char getHeader() const { return bytes() ? bytes()[1] : 0; }
    unsigned char getType() const { return bytes() ? bytes()[2] : 0; }
    /// Payload length N.
    unsigned char size() const { return bytes() ? bytes()[3] : 0; }
    /// First payload byte, null for an empty payload.
    unsigned char* data() { return size() ? bytes() + HEADER_SIZE : nullptr; }
    const unsigned char* data() const { return size() ? bytes() + HEADER_SIZE : nullptr; }
    /// The whole frame, from the start sign to the CRC high byte.
    const unsigned char* frame() const { return bytes(); }
    int frameSize() const { return bytes() ? size() + VEZA_FRAME_SIZE : 0; }
    /// Table id of a type-5 packet, subtype byte of a type-7 packet, -1 otherwise or when too short.
    int getSubType() const;
    unsigned short getCRC() const;
    void setCRC(unsigned short crc);
    /// True when the stored CRC is the one the frame's bytes give.
    bool isCRCValid() const;
    static unsigned short calculateCRC(const unsigned char* bytes, int count);

    /// Makes this packet the frame the arguments give, as the constructor of the same arguments does,
    /// reusing the packet's bytes when they are enough.
    void assign(unsigned char header, unsigned char type, unsigned char length, const unsigned char* payload,
                unsigned short crc);

    /// Optional deadline of a request packet; a negative timeout never expires.
    void set_timeout(int ms);
    int get_timeout() const;
    void start_timer();
    bool is_timed_out() const;

    /// The whole frame as upper-case hexadecimal without separators.
    wxString toString() const;

private:
    struct Owned;
    // Set on a frame of a store's block (user-space addresses never have the top bit).
    static constexpr uintptr_t kStoredBit = uintptr_t(1) << 63;

    unsigned char* bytes() const { return reinterpret_cast<unsigned char*>(m_bits & ~kStoredBit); }
    // What lies in front of a frame of the packet's own; null for a stored frame or none.
    Owned* owned() const;
    // Makes the frame at least `bytes` long, owned by this packet (kept when it already is); a new one
    // keeps the deadline of the frame before.
    void own(int bytes);
    // Makes the frame the packet's own, as it is, for a deadline to be kept with it.
    void ownAsItIs();
    void copyFrame(const VEZAPacket& other);
    void clearTimeout();

    // Frees the frame when the packet owns it.
    void release();

    // The frame's address, kStoredBit set for a stored frame; 0 for none.
    uintptr_t m_bits = 0;
};

WX_DECLARE_LIST(VEZAPacket, VEZAPacketList);

/// Names of the VEZA type codes as the log viewer shows them.
class VezaTypesHelper
{
public:
    enum VezaType
    {
        VEZA_NACK = 0,
        VEZA_ACK = 1,
        VEZA_GET_VERSION = 2,
        VEZA_SET_BAUD = 3,
        VEZA_GET_TABLE_SIZE = 4,
        VEZA_GET_TABLEDATA = 5,
        VEZA_SET_TABLEDATA = 6,
        VEZA_READ_SENSORS = 7,
        VEZA_GET_HWSIG = 8,
        VEZA_ENTER_FLASH = 9,
        VEZA_SAVE_CONFIG = 10,
        VEZA_INVALID_DATA = 11,
        VEZA_ENTER_MEGATUNE = 12,
        VEZA_GET_CONFIG_1 = 13,
        VEZA_GET_CONFIG_2 = 14,
        VEZA_GET_COMPILE_TIME = 15,
        VEZA_GET_MT_SIGNATURE = 16,
        VEZA_READ_MEMORY = 63,
        VEZA_WRITE_MEMORY = 64,
        VEZA_READ_MEMORY_32 = 65,
        VEZA_WRITE_MEMORY_32 = 66,
        VEZA_READ_STORAGE_32 = 67,
        VEZA_WRITE_STORAGE_32 = 68,
        VEZA_PULSE_TRAIN = 128,
        VEZA_SD_LOG_START = 129,
        VEZA_SD_LOG_STOP = 130,
        VEZA_SD_EMPTY = 132,
        VEZA_SD_NOT_EMPTY = 133,
        VEZA_SD_TIMEOUT = 134,
        VEZA_SD_CRC_ERROR = 135,
        VEZA_SD_LOG_NEXT_BLOCK = 136,
        VEZA_SYNC_STARTED = 137,
        VEZA_SYNC_FINISHED = 138,
        VEZA_SYNC_PAGE = 139,
        VEZA_CONFIG_LINE = 140,
        VEZA_CONFIG_ERROR = 141,
        VEZA_CONFIG_END = 142,
        VEZA_TABLES_END = 143,
        VEZA_TIMEOUT = 144,
        VEZA_AIM = 145,
        VEZA_LOG_MARKER = 146,
        VEZA_RT_TIME = 147,
        VEZA_UPDATE_FREQUENCY = 148,
        VEZA_MDX_FRAMES_END = 149,
        VEZA_RT_CRC_ERROR = 150,
        VEZA_EEPROM_DATA = 160,
        VEZA_EEPROM_DATA_ADDR16 = 161,
        VEZA_MODBUS_READ = 200,
        VEZA_RESERVED = 255
    };

    /// The code's name, "INVALID" for codes without one.
    static wxString getTypeAsString(int type);
};
