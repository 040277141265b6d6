// The connected MegaTune-style client with the real worker and serial transport against the simulated
// ECU on a pseudo-terminal paced at 115200 baud: twenty seconds of the realtime stream at the link's default
// settings (the records-per-second figure over a minute is bench/device_link's), the default time-out on
// lines of every rate, a pause inside a record, a silent ECU, and a write queued while an answer is owed.
#include "comm/device/Megatune.h"
#include "comm/link/CommunicationBase.h"
#include "comm/link/CommunicationController2.h"
#include "comm/link/SerialPortHandlerFactory.h"
#include "comm/packets/PacketEvents.h"
#include "comm/packets/VEZAPacket.h"
#include "config/CommunicationConfig.h"
#include "config/SerialConfig.h"
#include "tests/comm_device/DeviceLinkFixtures.h"
#include "tests/support/EventLoop.h"
#include "tests/support/SimK7Ecu.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>

namespace {
enum : int
{
    ACK = 1,
    READ_SENSORS = 7,
    TIMEOUT = 144,
    RT_TIME = 147,
    RT_CRC_ERROR = 150
};

constexpr int Rate = 115200;
constexpr int RecordLength = 75;

/// Takes the client's packets on the test thread; keeps the ECU's record counter of every record.
class RecordSink : public wxEvtHandler
{
public:
    RecordSink()
    {
        Bind(wxEVT_INPUT, [this](InputEvent& e) {
            const VEZAPacket& packet = e.GetPacket();
            types.push_back(packet.getType());
            // Three head bytes, then the record; the simulated ECU starts each record with its counter.
            if (packet.getType() == READ_SENSORS && packet.size() > 3)
                counters.push_back(packet.data()[3]);
            if (packet.getType() == RT_TIME && packet.size() == 4)
            {
                const unsigned char* d = packet.data();
                stamps.push_back(static_cast<long>(d[0]) << 24 | d[1] << 16 | d[2] << 8 | d[3]);
            }
        });
    }
    int count(int type) const { return static_cast<int>(std::count(types.begin(), types.end(), type)); }
    /// Records missing between consecutive records received.
    int gaps() const
    {
        int missing = 0;
        for (size_t i = 1; i < counters.size(); ++i)
            missing += static_cast<unsigned char>(counters[i] - counters[i - 1] - 1);
        return missing;
    }

    std::vector<int> types;
    std::vector<unsigned char> counters;
    std::vector<long> stamps; ///< when each record was complete, in ms

    /// Waits between two complete records of at least `ms`.
    int waitsOver(long ms) const
    {
        int n = 0;
        for (size_t i = 1; i < stamps.size(); ++i)
            n += stamps[i] - stamps[i - 1] >= ms;
        return n;
    }
    /// The most expiries of an `ms` timer that the waits between complete records leave room for.
    int expiriesWithin(long ms) const
    {
        int n = 0;
        for (size_t i = 1; i < stamps.size(); ++i)
            n += static_cast<int>((stamps[i] - stamps[i - 1]) / ms);
        return n;
    }
    /// The longest wait between two complete records.
    long longestGap() const
    {
        long gap = 0;
        for (size_t i = 1; i < stamps.size(); ++i)
            gap = std::max(gap, stamps[i] - stamps[i - 1]);
        return gap;
    }
};

class FinishListener : public TimeoutListener
{
public:
    void OnTimeout() override
    {
        finishedAtMs = CommunicationClock::nowMs();
        finished = true;
    }
    std::atomic<bool> finished{false};
    std::atomic<long long> finishedAtMs{0};
};

class PacedRealtime : public ::testing::Test
{
protected:
    PacedRealtime()
    {
        m_ecu.setBaudRate(Rate);
        m_ecu.setRealtimeLength(RecordLength);
        addTestPages(m_ecu);
        // The link's default settings, as the device controller hands them to the client.
        const CommunicationConfig defaults;
        m_config.rtTimeout = defaults.timeout;
        m_config.rtErrorCount = defaults.rterrorcount;
        m_config.interWriteDelay = defaults.interWriteDelay;
        m_config.rtDelay = defaults.rtDelay;
        m_config.device = ECUInfo::DEVICE_K7;
        m_config.realtimeCommand = "D";
        m_config.realtimeCheckType = MegatuneConfig::CHECK_CRC;
        m_config.realtimeLength = RecordLength;
    }
    ~PacedRealtime() override
    {
        m_worker.reset();
        if (m_port)
            m_port->close();
        m_ecu.stop();
    }

    /// The line's rate on both ends, before start().
    void setRate(int rate)
    {
        m_rate = rate;
        m_ecu.setBaudRate(rate);
    }

    void start()
    {
        ASSERT_TRUE(m_ecu.isPaced());
        ASSERT_TRUE(m_ecu.startPty());
        m_serial.setPortName(m_ecu.slavePath());
        m_serial.setBaudRate(m_rate);
        m_port.reset(SerialPortHandlerFactory::create(&m_serial));
        m_client = std::make_unique<Megatune>(&m_listener, &m_sink, m_config, m_descriptor.get());
        m_clientCreatedMs = CommunicationClock::nowMs();
        m_client->enableRealtime();
        m_worker = std::make_unique<CommunicationController2>(nullptr, m_client.get(), m_port.get());
        m_worker->start(50);
    }

    /// Ends the worker; the client's packets are all taken.
    void stop()
    {
        m_worker->stop();
        runEventLoopFor(50);
    }

    bool waitFor(const std::function<bool()>& done, int ms = 20000) { return runEventLoopUntil(done, ms); }
    int records() const { return m_sink.count(READ_SENSORS); }

    int m_rate = Rate;
    long long m_clientCreatedMs = 0; ///< just after the client took its start time
    SimK7Ecu m_ecu;
    std::unique_ptr<VEZADescriptor> m_descriptor = makeTestDescriptor();
    MegatuneConfig m_config;
    RecordSink m_sink;
    FinishListener m_listener;
    SerialConfig m_serial; // the port reads its settings from here
    std::unique_ptr<CommunicationBase> m_port;
    std::unique_ptr<Megatune> m_client;
    std::unique_ptr<CommunicationController2> m_worker;
};
} // namespace

TEST_F(PacedRealtime, TwentySecondsAtTheDefaultSettingsLoseNoRecord)
{
    start();
    ASSERT_TRUE(waitFor([&] { return records() > 0 || m_listener.finished; }));
    // Twenty seconds of streaming, cut short by the first fault: some thousand records, each checked for its
    // CRC, its counter and its place in the sequence.
    runEventLoopUntil([&] { return m_listener.finished || m_sink.count(RT_CRC_ERROR) > 0; }, 20000);
    stop();
    if (m_listener.finished)
    {
        // The client may end the stream only after its whole patience passed without a record: on a
        // loaded machine the line's bytes can reach it that late. The record's stamp counts from the
        // client's start, taken no later than m_clientCreatedMs, so this underestimates the silence.
        const long long lastRecordMs = m_clientCreatedMs + (m_sink.stamps.empty() ? 0 : m_sink.stamps.back());
        EXPECT_GE(m_listener.finishedAtMs - lastRecordMs, Megatune::LinkLostSilenceMs);
    }
    EXPECT_EQ(m_sink.count(RT_CRC_ERROR), 0);
    if (!m_sink.counters.empty())
    {
        EXPECT_EQ(m_sink.counters.front(), 0);
    }
    EXPECT_EQ(m_sink.gaps(), 0);
    // Up to two requests may be outstanding when the worker stops.
    EXPECT_LE(m_ecu.realtimeServed() - records(), 2);
    if (!m_listener.finished)
    {
        // The same floor per second as the minute-long run had (1000 records).
        EXPECT_GT(records(), 333);
    }
}

TEST_F(PacedRealtime, APauseInsideARecordIsOneTimeOutAndLosesNothing)
{
    m_config.rtTimeout = 100;
    start();
    ASSERT_TRUE(waitFor([&] { return records() >= 20; }));
    // A loaded machine may keep the worker from running through the whole pause; the bytes after it are
    // then already waiting, which by the rule is no time-out. So the pause comes again, at most five
    // times, until the client has seen one.
    int seen = 0;
    for (int pause = 0; pause < 5 && seen == 0 && !m_listener.finished; ++pause)
    {
        const int timeoutsBefore = m_sink.count(TIMEOUT);
        m_ecu.faults().stallMs = 150;
        m_ecu.faults().stallAfter = 30;
        const int servedBefore = m_ecu.realtimeServed();
        ASSERT_TRUE(waitFor([&] { return records() >= servedBefore + 20 || m_listener.finished; }));
        seen = m_sink.count(TIMEOUT) - timeoutsBefore;
    }
    stop();
    EXPECT_GE(seen, 1);
    // Each pause spans one expiry of 100 ms, not two, when the record arrives within two time-outs (a
    // loaded machine may hold the simulator's or the kernel's side of the line longer); no expiry
    // without a wait for it.
    EXPECT_GE(m_sink.longestGap(), 100);
    if (m_sink.longestGap() < 195)
    {
        EXPECT_LE(m_sink.count(TIMEOUT), m_sink.waitsOver(100));
    }
    else
    {
        EXPECT_LE(m_sink.count(TIMEOUT), m_sink.expiriesWithin(100));
    }
    EXPECT_EQ(m_sink.count(RT_CRC_ERROR), 0);
    EXPECT_EQ(m_sink.gaps(), 0);
    EXPECT_FALSE(m_listener.finished);
}

TEST_F(PacedRealtime, ASilentEcuIsAskedAgainAndEndsTheClientOnlyPastTheSilenceBound)
{
    ASSERT_EQ(m_config.rtErrorCount, 3);
    m_ecu.faults().silent = true;
    start();
    ASSERT_TRUE(waitFor([&] { return m_listener.finished.load(); }));
    runEventLoopFor(50);
    const long long silentMs = m_listener.finishedAtMs - m_clientCreatedMs;
    RecordProperty("silentMsUntilTheEnd", static_cast<int>(silentMs));
    EXPECT_GE(silentMs, Megatune::LinkLostSilenceMs);
    EXPECT_GT(m_sink.count(TIMEOUT), m_config.rtErrorCount);
    EXPECT_EQ(records(), 0);
    // The request went again, each a single realtime request, never faster than the interval allows.
    ASSERT_TRUE(waitFor([&] { return m_ecu.bytesReceived() >= 2; }));
    EXPECT_LE(m_ecu.bytesReceived(), 2 + silentMs / Megatune::ReaskIntervalMs);
}

/// A write queued while the ECU's output is frozen inside a record: the answer then completes (true),
/// or the client gives up (false).
class FrozenOutput : public PacedRealtime, public ::testing::WithParamInterface<bool>
{
};

TEST_P(FrozenOutput, AWriteQueuedWhileAnAnswerIsOwedWaitsForItOrForTheEnd)
{
    const bool release = GetParam();
    m_config.rtTimeout = 100;
    // A client that is to see the answer complete must not give up while a loaded machine keeps the
    // test from releasing the output.
    if (release)
        m_config.rtErrorCount = 1000;
    start();
    ASSERT_TRUE(waitFor([&] { return records() >= 10 || m_listener.finished; }));
    ASSERT_FALSE(m_listener.finished);
    m_ecu.faults().stallMs = 0;
    m_ecu.faults().stallAfter = 20;
    ASSERT_TRUE(waitFor([&] { return m_ecu.faults().frozen.load(); }));
    const long heard = m_ecu.bytesReceived();
    runEventLoopFor(0);
    const int earlierTimeouts = m_sink.count(TIMEOUT);
    m_client->request(std::make_unique<WritePageCommand>(1, 5, 0xAB));
    // Two expiries pass with the answer owed: the write waits behind it, and only the realtime request
    // goes again, once an expiry (besides the one the client may have sent as the output froze). Each
    // expiry is told before its request leaves.
    ASSERT_TRUE(waitFor([&] { return m_sink.count(TIMEOUT) >= earlierTimeouts + 2 || m_listener.finished; }));
    const long asked = m_ecu.bytesReceived() - heard;
    runEventLoopFor(50);
    EXPECT_LE(asked, 1 + m_sink.count(TIMEOUT) - earlierTimeouts);
    EXPECT_EQ(m_ecu.writesApplied(), 0);
    if (release)
    {
        m_ecu.faults().frozen = false;
        ASSERT_TRUE(waitFor([&] { return m_sink.count(ACK) == 1; }));
        EXPECT_EQ(m_ecu.writesApplied(), 1);
        EXPECT_EQ(m_ecu.pageRam(1)[5], 0xAB);
        EXPECT_FALSE(m_listener.finished);
        stop();
        EXPECT_EQ(m_sink.count(RT_CRC_ERROR), 0);
        EXPECT_EQ(m_sink.gaps(), 0);
    }
    else
    {
        ASSERT_TRUE(waitFor([&] { return m_listener.finished.load(); }));
        runEventLoopFor(50);
        // The output froze inside a record: the request asked again at each expiry stays unanswered too,
        // and the client ends once the line was silent past the bound.
        EXPECT_GT(m_sink.count(TIMEOUT) - earlierTimeouts, m_config.rtErrorCount);
        EXPECT_LE(m_ecu.bytesReceived() - heard, 1 + m_sink.count(TIMEOUT) - earlierTimeouts);
        EXPECT_EQ(m_ecu.writesApplied(), 0);
        // The write never went: it stays with the client for a link that comes back.
        EXPECT_EQ(m_client->takeUnfinishedWrites().size(), 1u);
    }
}

INSTANTIATE_TEST_SUITE_P(AnswerCompletesOrClientGivesUp, FrozenOutput, ::testing::Bool());

/// The link's default settings on a line of each rate the program offers.
class PacedRealtimeAtRate : public PacedRealtime, public ::testing::WithParamInterface<int>
{
};

TEST_P(PacedRealtimeAtRate, AnAnswerStillArrivingAtTheLineRateIsNoTimeOut)
{
    setRate(GetParam());
    // At 9600 baud a record takes 78 ms on the wire, many times the default time-out.
    ASSERT_GT(RecordLength * 10 * 1000 / 9600, m_config.rtTimeout * 5);
    // A healthy ECU answers on time whatever loads the host (where the system allows it).
    m_ecu.setOwnProcessor(true);
    start();
    ASSERT_TRUE(waitFor([&] { return records() >= 40 || m_listener.finished; }, 30000));
    stop();
    EXPECT_EQ(m_sink.gaps(), 0);
    EXPECT_EQ(m_sink.count(RT_CRC_ERROR), 0);
    // A loaded machine may hold the line's bytes (in the simulator or in the kernel's side of the pty),
    // which is silence to the client. But an expiry needs a wait since the last record of at least the
    // time-out beyond a record's time on the wire, and the end of the link that wait four times over.
    const int rate = GetParam();
    const long wire = (RecordLength * 10 * 1000 + rate - 1) / rate;
    const long stampSlack = 2; // whole milliseconds on both clocks
    int finalTimeouts = 0;
    if (m_listener.finished)
    {
        const long long lastRecordMs = m_clientCreatedMs + (m_sink.stamps.empty() ? 0 : m_sink.stamps.back());
        EXPECT_GE(m_listener.finishedAtMs - lastRecordMs, Megatune::LinkLostSilenceMs - stampSlack);
        // The silence that ended the link: every time-out after the last record.
        const auto last = std::find(m_sink.types.rbegin(), m_sink.types.rend(), READ_SENSORS);
        finalTimeouts = static_cast<int>(std::count(m_sink.types.rbegin(), last, TIMEOUT));
    }
    else
    {
        EXPECT_GE(records(), 40);
    }
    // A wait holds a first expiry once it passed the time-out beyond the wire time, then one more per
    // time-out (the client's start counts as the end of a record).
    const long first = m_config.rtTimeout + wire - stampSlack;
    int allowed = 0;
    long previous = 0;
    for (long stamp : m_sink.stamps)
    {
        const long waited = stamp - previous;
        if (waited >= first)
            allowed += 1 + static_cast<int>((waited - first) / (m_config.rtTimeout - stampSlack));
        previous = stamp;
    }
    EXPECT_LE(m_sink.count(TIMEOUT) - finalTimeouts, allowed);
}

INSTANTIATE_TEST_SUITE_P(LineRates, PacedRealtimeAtRate, ::testing::Values(9600, 19200, 57600, 115200));
