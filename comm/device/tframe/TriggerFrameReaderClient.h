// TriggerFrameReaderClient: reads a block of ECU memory over trigger frames, one counted read request at
// a time, and reports the whole block (or why it failed) with one TriggerFrameReaderEvent.
#pragma once

#include "comm/device/tframe/TriggerFrameAnswer.h"

#include <wx/event.h>

#include <cstdint>
#include <vector>

class TriggerFrameReaderClient : public TriggerFrameRequestClient
{
public:
    /// Response codes of the result event (the texts of TriggerFrameReaderEvent).
    enum State
    {
        SEND_REQUEST = -2,
        WAIT_ANSWER = -1,
        TIMED_OUT = 2,
        DONE = 3,
        SHORT_RESPONSE = 4,
        BAD_RESPONSE_ID = 5,
        BAD_LENGTH = 6,
        BAD_ADDRESS = 7
    };

    /// Bytes asked for by one request; the count travels in one byte.
    static constexpr unsigned ChunkBytes = 128;
    static constexpr unsigned MaxIdleCycles = 1000;

    TriggerFrameReaderClient(unsigned int address, unsigned char frameType, wxEvtHandler* handler,
                             int length);

    void write(unsigned char* buffer, int& length) override;
    bool isFinished() override { return m_state > 0; }
    /// Posts the result: code 3 with the bytes and "address", or the failure code.
    void finish() override;

    int getState() const { return m_state; }

private:
    void checkAnswer() override;

    uint32_t m_address;
    uint8_t m_frameType;
    wxEvtHandler* m_eventHandler;
    uint32_t m_length;
    uint32_t m_chunkLength = 0;
    std::vector<unsigned char> m_data;
};
