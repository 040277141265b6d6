// The byte-fed trigger-frame reader of the relay and the simulated ECU: unescapes up to the end byte
// 0x7E and checks the CRC-16/MODBUS of each completed frame; frames longer than a bound are dropped.
#pragma once

#include "comm/packets/TriggerFrame.h"

class TriggerFrameLinkReader
{
public:
    enum Status
    {
        GOOD_FRAME = 0,
        NO_FRAME = 1,
        CRC_ERROR = 2
    };

    /// Longest unescaped frame accepted, CRC included; the bytes of a longer one are dropped.
    static constexpr size_t MaxFrame = 4096;

    /// Feeds one byte; true when a frame with a correct CRC has just been completed.
    bool parse(unsigned char byte);
    /// The last frame, unescaped, with its two CRC bytes; valid until the next byte is fed.
    const IntArray& getFrame() const { return m_frame; }
    Status getStatus() const { return m_status; }

    static bool checkCRC(const IntArray& frame);

private:
    enum State
    {
        COMPLETE,
        IN_FRAME,
        AFTER_ESCAPE,
        OVERLONG
    };

    State m_state = IN_FRAME;
    Status m_status = GOOD_FRAME;
    IntArray m_frame;
};
