// A transport with a simulated ECU in trigger-frame mode behind it: written requests are parsed, and
// realtime and ECU-details requests are answered (a bad CRC with the CRC error frame) for later reads.
#pragma once

#include "comm/link/CommunicationBase.h"
#include "comm/packets/TriggerFrameReceiver.h"

#include <atomic>
#include <deque>

class TriggerFrameTestCommunicationBase : public CommunicationBase
{
public:
    static constexpr size_t RealtimeSize = 73;

    TriggerFrameTestCommunicationBase();

    int SendString(const wxString&) override { return -1; }
    int SendString(const unsigned char*) override { return -1; }
    /// Feeds the bytes to the simulated ECU; returns `length`.
    int SendString(const unsigned char* data, unsigned length) override;
    int sendStringBlock(unsigned char*, unsigned, unsigned) override { return -1; }
    /// Up to `max` queued answer bytes, without waiting; 0 when none are queued.
    int Read(unsigned char* buffer, unsigned max) override;
    int ReadString(unsigned char*, unsigned) override { return -1; }
    int ReadString(unsigned char*, unsigned, int) override { return -1; }
    void setBaudRate(int) override {}
    int getBaudRate() override { return 19200; }
    void setPortName(const wxString&) override {}
    wxString getPortName() const override { return "TriggerFrameTestCommunicationBase"; }
    int sendNumber(unsigned, int) override { return -1; }
    int sendNumber(unsigned short) override { return -1; }
    int open() override { return 0; }
    void close() override {}
    int clear() override { return 0; }
    bool IsOpen() override { return true; }

    /// Fault injection for realtime answers: of every n + 1 answers the first n are replaced, by a frame
    /// with a wrong CRC (`badCrcEvery`) or else by the CRC error frame (`crcErrorEvery`); 0 is off.
    /// Safe while the worker reads: the counts are read once per answer.
    void setFaults(int badCrcEvery, int crcErrorEvery);
    int badCrcEvery() const { return m_badCrcEvery; }
    int crcErrorEvery() const { return m_crcErrorEvery; }

private:
    void SendByte(unsigned char byte);
    /// The answer's wire bytes, empty when the request gets none.
    IntArray CreateResponse(const IntArray& request);
    void AddResponseToQueue(const IntArray& wire);
    static bool fires(int threshold, unsigned& counter);

    TriggerFrameFSMCRC m_receiver;
    std::deque<unsigned char> m_responses;
    unsigned char m_realtime[RealtimeSize] = {};
    std::atomic<int> m_badCrcEvery{0};
    unsigned m_badCrcCount = 0;
    std::atomic<int> m_crcErrorEvery{0};
    unsigned m_crcErrorCount = 0;
};
