// Memory transfers with an ECU in trigger-frame mode: TriggerFrameWriterClient writes a block in frames
// of up to 16 bytes, each confirmed before the next; EepromReaderTFFormat reads the whole 4096-byte EEPROM
// in 240-byte answers; TriggerFrameSerialReader asks who answers before a transfer goes on.
#pragma once

#include "comm/device/tframe/TriggerFrameAnswer.h"
#include "comm/link/CommunicationControllerClient.h"
#include "comm/packets/TriggerFrameReceiver.h"

#include <wx/event.h>

#include <cstdint>
#include <memory>
#include <vector>

class TriggerFrameWriterClient : public TriggerFrameRequestClient
{
public:
    /// Response codes of the result event.
    enum State
    {
        SEND_CHUNK = -2,
        WAIT_ANSWER = -1,
        TIMED_OUT = 1,
        DONE = 2,
        SHORT_RESPONSE = 3,
        BAD_RESPONSE_ID = 4,
        BAD_LENGTH = 5,
        BAD_ADDRESS = 6,
        /// The port went under the write (a pulled cable): nothing more of it is sent.
        LINK_LOST = 7
    };

    static constexpr unsigned ChunkBytes = 16;
    static constexpr unsigned MaxIdleCycles = 1000;

    TriggerFrameWriterClient(std::shared_ptr<const std::vector<unsigned char>> data, unsigned size,
                             uint16_t address, uint8_t frameType, wxEvtHandler* handler);

    void setProgressEventHandler(wxEvtHandler* handler) { m_progressHandler = handler; }

    void write(unsigned char* buffer, int& length) override;
    bool isFinished() override;
    void finish() override;
    /// The link went under the write: its end is reported (LINK_LOST), with what the device answered.
    void linkFailed() override;

    int getState() const { return m_state; }

private:
    void checkAnswer() override;
    /// Whether the answer confirms, whole, another chunk of this block than the one awaited: the late answer
    /// of an earlier request for it (an earlier chunk of this run, or any chunk of an earlier run over the
    /// same block that gave up waiting), which is no answer of the request out now.
    bool answersAnotherChunk(uint32_t address, uint32_t count) const;

    std::shared_ptr<const std::vector<unsigned char>> m_data;
    uint32_t m_size;
    uint32_t m_startAddress;
    uint32_t m_address;
    uint8_t m_frameType;
    wxEvtHandler* m_eventHandler;
    wxEvtHandler* m_progressHandler = nullptr;
    int m_chunkLength = 0;
    uint32_t m_bytesWritten = 0;
};

class EepromReaderTFFormat : public CommunicationControllerClient
{
public:
    enum State
    {
        SEND_REQUEST = 1,
        WAIT_DATA = 2,
        READ_ERROR = 3,
        READ_TIMEOUT = 4,
        READ_DONE = 5,
        READ_LINK_LOST = 6
    };

    static constexpr unsigned EepromBytes = 4096;
    static constexpr unsigned AnswerBytes = 240;
    /// Requests count in units of 16 bytes; an answer covers 15 of them.
    static constexpr unsigned UnitsPerAnswer = 15;
    static constexpr unsigned MaxIdleCycles = 1000;
    /// The reads of the whole EEPROM, one answer each.
    static constexpr unsigned Reads = (EepromBytes / 16 + UnitsPerAnswer - 1) / UnitsPerAnswer;
    /// The keys of the values its failed end carries: the reads answered, and all of them.
    static const char* const AnsweredKey;
    static const char* const ReadsKey;

    explicit EepromReaderTFFormat(wxEvtHandler* handler);

    void write(unsigned char* buffer, int& length) override;
    void read(unsigned char* data, int length) override;
    bool isFinished() override;
    void finish() override;
    /// The line went under the read: its end is reported ("LINKLOST"), with the reads answered before.
    void linkFailed() override;

    int getState() const { return m_state; }

private:
    void takeAnswer();
    void postProgress();

    int m_state = SEND_REQUEST;
    wxEvtHandler* m_eventHandler;
    uint32_t m_idleCount = 0;
    uint32_t m_unit = 0;
    std::vector<unsigned char> m_image;
    TriggerFrameFSMCRC m_frameParser;
};

/// Asks the ECU its serial number (the ECU-details request), so that a transfer whose line fell silent goes
/// on only with the ECU it was given for. Its end reaches the handler as a GeneralEvent with the int Id():
/// the serial number as its string, empty when no answer came. Frames of other kinds (a late answer of a
/// write given up on) are passed over.
class TriggerFrameSerialReader : public TriggerFrameRequestClient
{
public:
    enum State
    {
        SEND_REQUEST = -2,
        WAIT_ANSWER = -1,
        TIMED_OUT = 1,
        DONE = 2,
        LINK_LOST = 3
    };
    static constexpr unsigned MaxIdleCycles = 1000;

    static int Id();

    explicit TriggerFrameSerialReader(wxEvtHandler* handler);

    void write(unsigned char* buffer, int& length) override;
    bool isFinished() override { return m_state > 0; }
    void finish() override;
    void linkFailed() override;

private:
    void checkAnswer() override;

    wxEvtHandler* m_eventHandler;
    wxString m_serial;
};
