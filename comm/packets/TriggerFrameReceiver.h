// Byte-fed receivers of the trigger-frame stream: TriggerFrameFSM unescapes and cuts frames at 0x7E,
// TriggerFrameFSMCRC checks each frame's CRC and counts consecutive CRC errors.
#pragma once

#include "comm/packets/TriggerFrame.h"

#include <exception>

class TriggerFrameBase
{
public:
    virtual ~TriggerFrameBase() = default;
    /// Feeds one byte; true when a frame has just been completed.
    virtual bool parse(unsigned char byte) = 0;
    /// The last frame's bytes (the CRC bytes included when the sender sent them).
    virtual const IntArray& getFrame() const = 0;
    /// The type byte of the last frame, -1 when the frame is too short to hold one.
    virtual int getType() const = 0;
    /// Copies the last frame's bytes; `destination` must hold getFrameSize() bytes.
    virtual void intArrayToByte(unsigned char* destination) const = 0;
    virtual int getFrameSize() const = 0;
};

class TriggerFrameFSM : public TriggerFrameBase
{
public:
    enum State
    {
        STATE_COMPLETE = 0,
        STATE_IN_FRAME = 1,
        STATE_ESCAPE = 2
    };

    void reset();
    bool parse(unsigned char byte) override;
    const IntArray& getFrame() const override { return m_frame; }
    /// The last byte of the frame; -1 with two bytes or fewer.
    int getType() const override;
    void intArrayToByte(unsigned char* destination) const override;
    int getFrameSize() const override { return static_cast<int>(m_frame.size()); }
    /// Unescaped bytes of the frame being received; 0 between frames.
    int pendingSize() const { return m_state == STATE_COMPLETE ? 0 : static_cast<int>(m_frame.size()); }

private:
    // Longest frame kept: a block answer of the SD card is 518 bytes plus CRC. A longer run without an
    // end byte is garbage and is dropped, so a stream of junk cannot grow the buffer without bound.
    static constexpr size_t MaxFrameLength = 2048;

    int m_state = STATE_IN_FRAME;
    IntArray m_frame;
};

class TriggerFrameFSMCRCException : public std::exception
{
public:
    const char* what() const noexcept override { return "TriggerFrameFSM CRC-error exception"; }
};

class TriggerFrameFSMCRC : public TriggerFrameBase
{
public:
    enum Status
    {
        STATUS_FRAME = 0,
        STATUS_INCOMPLETE = 1,
        STATUS_CRC_ERROR = 2
    };

    /// True only when a frame with a correct CRC has just been completed; throws
    /// TriggerFrameFSMCRCException once the consecutive CRC errors reach a nonzero limit.
    bool parse(unsigned char byte) override;
    /// False for frames of two bytes or fewer (logged only from three bytes on).
    bool checkCRC(const IntArray& frame) const;
    const IntArray& getFrame() const override { return m_fsm.getFrame(); }
    /// The type byte before the CRC, -1 with two bytes or fewer.
    int getType() const override;
    void intArrayToByte(unsigned char* destination) const override { m_fsm.intArrayToByte(destination); }
    int getFrameSize() const override { return m_fsm.getFrameSize(); }
    int pendingSize() const { return m_fsm.pendingSize(); }
    int getStatus() const { return m_status; }
    unsigned getCrcErrorCount() const { return m_crcErrorCount; }

    /// Consecutive CRC errors at which parse() throws; 0 never.
    unsigned m_crcErrorLimit = 0;
    /// Whether a failed CRC is written to the program log (a viewer of foreign traffic turns it off).
    bool m_logCrcErrors = true;

private:
    unsigned m_crcErrorCount = 0;
    TriggerFrameFSM m_fsm;
    int m_status = STATUS_FRAME;
};
