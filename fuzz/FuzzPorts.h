// Helpers of the fuzz targets that play an ECU's answers to the serial clients: the input cut into the passes
// of the link's worker, a port that hands those passes out, and the worker's loop over one client. Each pass
// starts with a header byte: its low six bits are how many bytes arrive in that pass (0: nothing came, the
// client sees one empty read), bit 6 moves the clock 100 ms and bit 7 two seconds. When the input ends,
// empty passes follow with the clock running, so every client's time-outs are reached.
#pragma once

#include "comm/link/CommunicationBase.h"
#include "comm/link/CommunicationControllerClient.h"
#include "comm/packets/TriggerFrame.h"
#include "comm/packets/TriggerFrameReceiver.h"
#include "comm/packets/VEZADescriptor.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <exception>

namespace fuzzports {
constexpr int MaxPasses = 3000;
// Empty passes after the input: enough for the clients that count 1000 quiet passes before giving up.
constexpr int MaxQuietPasses = 1100;

/// The clock of the passes, in milliseconds; a target installs it as the link's clock.
inline int64_t& now()
{
    static int64_t milliseconds = 0;
    return milliseconds;
}

/// The passes of one input, as the worker would see them.
class Feed
{
public:
    Feed(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}

    bool exhausted() const { return m_at >= m_size; }

    /// The bytes of the next pass (none for a pass in which nothing came); moves the clock.
    struct Pass
    {
        const unsigned char* bytes;
        size_t count;
        bool empty() const { return count == 0; }
        const unsigned char* begin() const { return bytes; }
        const unsigned char* end() const { return bytes + count; }
    };
    Pass next()
    {
        if (exhausted())
        {
            now() += 50;
            return {m_data, 0};
        }
        const uint8_t header = m_data[m_at++];
        now() += 1 + ((header & 0x40) ? 100 : 0) + ((header & 0x80) ? 2000 : 0);
        const size_t count = std::min<size_t>(header & 0x3F, m_size - m_at);
        const Pass pass{m_data + m_at, count};
        m_at += count;
        return pass;
    }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_at = 0;
};

/// A port that is always open and keeps the rate and name it is given; ReadString reads as Read does.
/// The ports of the targets add what they send and read.
class FuzzPortBase : public CommunicationBase
{
public:
    explicit FuzzPortBase(int rate) : CommunicationBase(PORT_KIND_OTHER), m_rate(rate) {}
    int ReadString(unsigned char* buffer, unsigned length) override { return Read(buffer, length); }
    void setBaudRate(int rate) override { m_rate = rate; }
    int getBaudRate() override { return m_rate; }
    void setPortName(const wxString& name) override { m_name = name; }
    wxString getPortName() const override { return m_name; }
    int open() override { return 0; }
    void close() override {}
    int clear() override { return 0; }
    bool IsOpen() override { return true; }

private:
    int m_rate;
    wxString m_name = "fuzz";
};

/// A port that sends nowhere, keeps its rate, and hands out the input's bytes one pass at a time to
/// the clients that read it themselves.
class FakePort : public FuzzPortBase
{
public:
    explicit FakePort(Feed* feed = nullptr) : FuzzPortBase(19200), m_feed(feed) {}
    int SendString(const unsigned char*, unsigned length) override { return static_cast<int>(length); }
    int Read(unsigned char* buffer, unsigned max) override
    {
        if (!m_feed)
            return 0;
        if (m_pending.empty())
            m_pending = m_feed->next();
        const size_t n = std::min<size_t>(max, m_pending.count);
        std::copy(m_pending.bytes, m_pending.bytes + n, buffer);
        m_pending.bytes += n;
        m_pending.count -= n;
        return static_cast<int>(n);
    }

private:
    Feed* m_feed;
    Feed::Pass m_pending{nullptr, 0};
};

/// The worker's passes: start, write, then the pass's bytes one read each (or one empty read); `afterPass`
/// runs after each pass (the program's event loop, say).
template <class AfterPass> void drive(CommunicationControllerClient& client, Feed& feed, AfterPass afterPass)
{
    client.setSleepTime(0);
    try
    {
        int quiet = 0;
        for (int pass = 0; pass < MaxPasses && quiet < MaxQuietPasses && !client.isFinished(); ++pass)
        {
            quiet += feed.exhausted() ? 1 : 0;
            client.startProcess();
            unsigned char buffer[CommunicationControllerClient::MaxWriteLength];
            int length = 0;
            client.write(buffer, length);
            if (length < 0 || length > CommunicationControllerClient::MaxWriteLength)
                return; // the worker refuses such a write and ends the conversation
            const Feed::Pass bytes = feed.next();
            if (bytes.empty())
            {
                unsigned char none = 0;
                client.read(&none, 0);
            }
            for (unsigned char byte : bytes)
                client.read(&byte, 1);
            afterPass();
        }
        if (client.isFinished())
            client.finish();
    }
    catch (const std::exception&)
    {
        // The worker ends the conversation on an exception; the process goes on.
    }
}

inline void drive(CommunicationControllerClient& client, Feed& feed)
{
    drive(client, feed, [] {});
}

/// Every trigger frame whole in the passes, CRC checked, to `onFrame`; `afterPass` runs after each pass.
template <class OnFrame, class AfterPass> void frames(Feed& feed, OnFrame onFrame, AfterPass afterPass)
{
    TriggerFrameFSMCRC parser;
    while (!feed.exhausted())
    {
        for (unsigned char byte : feed.next())
        {
            bool complete = false;
            try
            {
                complete = parser.parse(byte);
            }
            catch (const TriggerFrameFSMCRCException&)
            {
            }
            if (complete)
                onFrame(std::make_shared<TriggerFrameEx>(parser.getFrame(), true));
        }
        afterPass();
    }
}

/// Pages of a small description: a page of two tables, a configuration page and the EEPROM page.
inline void describePages(VEZADescriptor& descriptor)
{
    descriptor.addPage(1, "r", "w", "VEZA_GET_TABLEDATA", 0);
    descriptor.addQd2EcuId(1, 5);
    descriptor.addVEZATable("VEZA_TABLE_RPM", 0, 4, "1");
    descriptor.addVEZATable("VEZA_TABLE_KPA", 4, 4, "2");
    descriptor.addVEZATableToPage(1, "VEZA_TABLE_RPM");
    descriptor.addVEZATableToPage(1, "VEZA_TABLE_KPA");
    descriptor.addPage(2, "r", "w", "VEZA_GET_CONFIG_1", 0);
    descriptor.addQd2EcuId(2, 6);
    descriptor.addVEZAConfig("VEZA_GET_CONFIG_1", 0, 8, "c");
    descriptor.addPage(30, "r", "w", "VEZA_GET_TABLEDATA", 1);
    descriptor.addVEZATable("VEZA_TABLE_CONFIG_EEPROM", 0, 64, "30");
}
} // namespace fuzzports
