// A byte-fed receiver of trigger frames (escaped body, CRC-16/MODBUS low byte first, closing 0x7E) for
// the clients that only need to recognise a frame inside another protocol: the detector's error frame
// and the page synchroniser's page table.
#pragma once

#include <vector>

class DeviceFrameReceiver
{
public:
    enum Result
    {
        FRAME_OK = 0,
        FRAME_INCOMPLETE = 1,
        FRAME_BAD_CRC = 2
    };

    /// Feeds one received byte; true when it completes a frame whose CRC is right.
    bool parse(unsigned char byte);
    int lastResult() const { return m_lastResult; }
    /// Unescaped bytes of the last completed frame, type and the two CRC bytes included.
    const std::vector<unsigned char>& getFrame() const { return m_frame; }
    /// The type byte of the last completed frame, -1 when it is shorter than 3 bytes.
    int getType() const;
    void reset();

private:
    std::vector<unsigned char> m_body;
    std::vector<unsigned char> m_frame;
    bool m_escape = false;
    int m_lastResult = FRAME_INCOMPLETE;
};
