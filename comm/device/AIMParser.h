// The AIM record protocol run inside the AIM test sender: checks the dash's records and sends it the
// queued channel records.
#pragma once

#include "comm/device/AIMDetector.h"
#include "common/Containers.h"
#include "common/TxData.h"

#include <deque>
#include <memory>

class wxEvtHandler;

class AIMParser : public ProtocolBase
{
public:
    explicit AIMParser(wxEvtHandler* handler);

    /// Length 0 is an idle tick; otherwise every byte is fed and each good record is posted to the
    /// handler as an InputEvent with a type-145 packet [channel, value high, value low].
    void rx(unsigned char* bytes, int length) override;
    /// Moves the oldest queued record (5 bytes; the buffer must hold them) into `buffer`; with an empty
    /// queue `buffer` and `length` stay untouched.
    void tx(unsigned char* buffer, int& length) override;
    void request(QuorCommand*) override {}
    int type() const override { return 15; }
    bool hasError() override { return false; }
    void reset() override;
    /// Takes effect at the end of the next run of eleven idle ticks.
    void disable() override { m_disableRequested = true; }
    void enable() override { m_disabled = false; }
    bool isDisabled() override { return m_disabled; }

    /// The FSMAIM results: 0, 2, 3, 4 while receiving, 5 for a good record, 6 for a wrong checksum.
    unsigned char feed(unsigned char byte);
    /// Queues the record of the channel's value; nothing when the channel has none. A record still
    /// queued for the same channel is dropped, so a dash that never reads holds at most one per channel.
    void sendChannel(unsigned char channel);
    /// Writes the sum of the other bytes into the last byte; returns the buffer's size.
    static int setSum(TxData* data);
    /// Feeds the 5 bytes: 5 when one completes a good record, else a byte count by the sign's position
    /// (byte 0: 4, byte 2: 1, byte 3: 2, byte 4: 4), -1 without a sign.
    int syncRecord(const unsigned char* bytes);

    const AIMData& getRecord() const { return m_record; }
    /// Channel number to value (its low 16 bits are sent), filled by the parser's user.
    Int2IntHash& channelValues() { return m_channelValues; }
    size_t queuedCount() const { return m_sendQueue.size(); }

private:
    static constexpr int IDLE_TICKS = 11;

    AIMData m_record;
    wxEvtHandler* m_eventHandler;
    std::deque<std::unique_ptr<TxData>> m_sendQueue;
    FSMAIM m_recogniser;
    bool m_disableRequested = false;
    bool m_disabled = false;
    int m_idleCount = 0;
    Int2IntHash m_channelValues;
};
