// AIM dash records (channel, 0xA3, value high, value low, checksum): the byte-fed recogniser and the
// conversion of VEZA AIM packets (type 145) into records for the dash.
#pragma once

#include "comm/packets/VEZAPacket.h"

/// A record as the recogniser fills it.
struct AIMPacket
{
    static constexpr unsigned char AIM_CONST = 0xA3;

    unsigned char channel = 0;
    unsigned short value = 0;
    unsigned char checksum = 0;

    void reset() { channel = 0, value = 0, checksum = 0; }
};

/// A received record as bytes.
struct AIMData
{
    static constexpr unsigned char AIM_CONST = 0xA3;

    unsigned char channel = 0;
    unsigned char valueHigh = 0;
    unsigned char valueLow = 0;
    unsigned char checksum = 0;

    void reset() { channel = 0, valueHigh = 0, valueLow = 0, checksum = 0; }
};

/// Finds records in a byte stream; the channel is the byte before the sign, so it resynchronises by
/// itself at the next sign after any loss.
class FSMAIM
{
public:
    enum Result : unsigned char
    {
        WAIT_SIGN = 0,
        GOT_SIGN = 2,
        GOT_HIGH = 3,
        GOT_LOW = 4,
        RECORD_OK = 5,
        RECORD_BAD_CHECKSUM = 6
    };

    FSMAIM() { reset(); }
    virtual ~FSMAIM() = default;

    void reset();
    /// The new state, or 5 / 6 when the byte completed a record with a good / wrong checksum.
    unsigned char feed(unsigned char byte);
    const AIMPacket& getPacket() const { return m_packet; }

private:
    AIMPacket m_packet;
    unsigned char m_last;
    unsigned char m_sum;
    unsigned char m_state;
};

class VEZA2AIMConverter
{
public:
    static constexpr int RECORD_SIZE = 5;

    /// Writes the 5-byte record of a type-145 packet; false (nothing written) for any other type and
    /// for a packet with fewer than 3 payload bytes.
    static bool Convert(const VEZAPacket& packet, unsigned char* record);
};
