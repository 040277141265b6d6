// The MegaTune-style link against the simulated ECU with a fake worker and clock: page synchronisation
// in both check modes, the page table, the CRC rule, and the connected client's requests and polls.
#include "comm/device/DeviceControllerEvents.h"
#include "comm/device/Megatune.h"
#include "comm/device/QuorDeviceController.h"
#include "comm/packets/PacketEvents.h"
#include "comm/packets/VEZAPacket.h"
#include "common/GeneralEvent.h"
#include "tests/comm_device/DeviceLinkFixtures.h"
#include "tests/comm_device/DeviceLinkTestSupport.h"

#include <gtest/gtest.h>

#include <map>

namespace megatune_link_tests {

namespace {
/// Collects the packets and controller events posted to it.
class Sink : public wxEvtHandler
{
public:
    Sink()
    {
        Bind(wxEVT_INPUT, [this](InputEvent& e) { packets.push_back(e.GetPacket()); });
        Bind(wxEVT_QUOR_DEVICE_CONTROLLER, [this](QuorDeviceControllerEvent& e) {
            events.push_back(e.GetId());
            done.push_back(e.m_progressDone);
        });
    }
    /// Handles every queued event (one call of ProcessPendingEvents handles one).
    void drain()
    {
        while (m_pendingEvents && !m_pendingEvents->IsEmpty())
            ProcessPendingEvents();
    }
    std::vector<int> types()
    {
        drain();
        std::vector<int> result;
        for (const VEZAPacket& p : packets)
            result.push_back(p.getType());
        return result;
    }
    int count(int type)
    {
        auto t = types();
        return static_cast<int>(std::count(t.begin(), t.end(), type));
    }

    std::vector<VEZAPacket> packets;
    std::vector<int> events;
    std::vector<int> done;
};

MegatuneConfig k7Config(bool crc, bool table)
{
    MegatuneConfig config;
    config.device = ECUInfo::DEVICE_K7;
    config.realtimeCheckType = crc ? MegatuneConfig::CHECK_CRC : MegatuneConfig::CHECK_LENGTH;
    config.pageCheckType = crc ? MegatuneConfig::CHECK_CRC : MegatuneConfig::CHECK_LENGTH;
    config.hasPageSizeAndCrc = table;
    config.realtimeFallback = 1;
    config.realtimeCommand = "D";
    config.minRealtimeLength = 45;
    config.rtTimeout = 50;
    config.rtErrorCount = 3;
    return config;
}

enum : int
{
    ACK = 1,
    TABLEDATA = 5,
    READ_SENSORS = 7,
    TIMEOUT = 144,
    MARKER = 146,
    RT_TIME = 147,
    RT_CRC_ERROR = 150
};
} // namespace

TEST(MegatuneHelper, CrcRule)
{
    Bytes good = {1, 2, 3, 4};
    const unsigned short crc = SimK7Ecu::crc16(good, 4);
    good.push_back(static_cast<unsigned char>(crc & 0xFF));
    good.push_back(static_cast<unsigned char>(crc >> 8));
    Bytes swapped = good;
    std::swap(swapped[4], swapped[5]);
    struct Case
    {
        Bytes bytes;
        bool ok;
    } cases[] = {{good, true},          {swapped, false}, {{0xFF, 0xFF}, true},
                 {{0xFF, 0xFE}, false}, {{7}, false},     {{}, false}};
    for (const Case& c : cases)
        EXPECT_EQ(MegatuneHelper::checkCrc(c.bytes.data(), static_cast<unsigned>(c.bytes.size())), c.ok);
}

TEST(MegatuneSyncer, PageTableFramesOf15And14Bytes)
{
    auto descriptor = makeTestDescriptor();
    MegatuneConfig config;
    // 4 pages: CRCs 0x1111..0x4444, sizes 10..40, type, frame CRC.
    Bytes frame = {0x11, 0x11, 0x22, 0x22, 0x33, 0x33, 0x44, 0x44, 10, 20, 30, 40, 120, 0, 0};
    ASSERT_EQ(frame.size(), 15u);
    EXPECT_TRUE(MegatuneSyncer::applyPageTable(frame, descriptor.get(), &config));
    EXPECT_EQ(config.pageSizes.size(), 3u); // ECU page 3 has no program page
    EXPECT_EQ(config.pageSizes[0], 12);
    EXPECT_EQ(config.pageSizes[2], 32);
    EXPECT_EQ(config.pageCrcs[1], 0x2222);

    MegatuneConfig untouched;
    frame.pop_back();
    EXPECT_FALSE(MegatuneSyncer::applyPageTable(frame, descriptor.get(), &untouched));
    EXPECT_TRUE(untouched.pageSizes.empty());
}

TEST(MegatuneSyncer, SynchronisesTheSimulatedEcuInBothCheckModes)
{
    for (bool crc : {true, false})
    {
        FakeClock clock;
        SimK7Ecu ecu;
        addTestPages(ecu);
        ecu.setChecks(crc, crc, crc);
        auto descriptor = makeTestDescriptor();
        MegatuneConfig config = k7Config(crc, crc);
        Sink sink;
        RecordingListener listener;
        MegatuneSyncer syncer(&sink, &listener, &listener, descriptor.get(), &config);
        syncer.m_timeout = 100;
        ScriptedWorker worker(syncer, simDevice(ecu), &clock);
        ASSERT_TRUE(worker.run()) << crc;
        EXPECT_EQ(listener.last(), "synced") << crc;
        EXPECT_EQ(config.realtimeLength, 75) << crc;
        EXPECT_EQ(config.pages.size(), static_cast<size_t>(TestPageCount)) << crc;
        for (int page = 0; page < TestPageCount; ++page)
            EXPECT_EQ(config.pageSizes[page], TestPageSize + (crc ? 2 : 0)) << crc;
        sink.drain();
        EXPECT_EQ(sink.events, std::vector<int>(TestPageCount, QDC_EVENT_DEVICE_PAGE_SYNCED));
        EXPECT_EQ(sink.done, (std::vector<int>{1, 2, 3}));
        const VEZAPacket& first = *config.pages[0];
        ASSERT_EQ(first.getType(), TABLEDATA);
        EXPECT_EQ(first.data()[1 + 5], testPageBytes(0)[5]);
    }
}

TEST(MegatuneSyncer, FallsBackToTheOtherRealtimeCommandOnceThenFails)
{
    FakeClock clock;
    auto descriptor = makeTestDescriptor();
    MegatuneConfig config = k7Config(false, false);
    RecordingListener listener;
    MegatuneSyncer syncer(nullptr, &listener, &listener, descriptor.get(), &config);
    syncer.m_timeout = 50;
    ScriptedWorker worker(syncer, nullptr, &clock);
    ASSERT_TRUE(worker.run());
    EXPECT_EQ(listener.last(), "timeout");
    ASSERT_EQ(worker.writes().size(), 8u);
    EXPECT_EQ(worker.writes()[3], bytesOf("D"));
    EXPECT_EQ(worker.writes()[4], bytesOf("A"));
    EXPECT_EQ(config.realtimeFallback, 0);
}

TEST(MegatuneSyncer, RetriesAPageWhoseCrcFails)
{
    FakeClock clock;
    SimK7Ecu ecu;
    addTestPages(ecu);
    ecu.faults().badPageCrc = 2;
    auto descriptor = makeTestDescriptor();
    MegatuneConfig config = k7Config(true, true);
    RecordingListener listener;
    MegatuneSyncer syncer(nullptr, &listener, &listener, descriptor.get(), &config);
    syncer.m_timeout = 100;
    ScriptedWorker worker(syncer, simDevice(ecu), &clock);
    ASSERT_TRUE(worker.run());
    EXPECT_EQ(listener.last(), "synced");
    int firstPageReads = 0;
    for (const Bytes& w : worker.writes())
        firstPageReads += w == Bytes{0xE0};
    EXPECT_EQ(firstPageReads, 3);
}

class MegatuneClient : public ::testing::Test
{
protected:
    MegatuneClient()
    {
        addTestPages(m_ecu);
        m_config = k7Config(true, true);
        m_config.realtimeLength = 75;
        for (int page = 0; page < TestPageCount; ++page)
            m_config.pageSizes[page] = TestPageSize + 2;
    }

    FakeClock m_clock;
    SimK7Ecu m_ecu;
    std::unique_ptr<VEZADescriptor> m_descriptor = makeTestDescriptor();
    MegatuneConfig m_config;
    Sink m_sink;
    RecordingListener m_listener;
};

TEST_F(MegatuneClient, ReadAllPagesIsBracketedByRefreshMarkers)
{
    Megatune client(&m_listener, &m_sink, m_config, m_descriptor.get());
    client.request(std::make_unique<ReadAllPageCommand>());
    ScriptedWorker worker(client, simDevice(m_ecu), &m_clock);
    worker.run(400);
    EXPECT_EQ(m_sink.types(), (std::vector<int>{MARKER, TABLEDATA, TABLEDATA, TABLEDATA, MARKER}));
    EXPECT_EQ(m_sink.packets.front().data()[0], 2);
    EXPECT_EQ(m_sink.packets.back().data()[0], 3);
}

TEST_F(MegatuneClient, WritesGoBeforeThePollAndAreAcknowledgedOnlyAfterTheDeviceAnswered)
{
    Megatune client(&m_listener, &m_sink, m_config, m_descriptor.get());
    client.enableRealtime();
    ScriptedWorker worker(client, simDevice(m_ecu), &m_clock);
    worker.run(20);
    const int polled = m_ecu.realtimeServed();
    ASSERT_GT(polled, 0);
    client.request(std::make_unique<WritePageCommand>(1, 5, 0xAB));
    client.request(std::make_unique<WritePageCommand>(1, 300, 0xCD));
    client.request(std::make_unique<BurnCommand>());
    // Run pass by pass until the write is out: no acknowledge may precede the device's next answer.
    int acksBeforeAnswer = 0;
    for (int i = 0; i < 200 && m_ecu.realtimeServed() <= m_ecu.realtimeBeforeLastWrite(); ++i)
    {
        worker.run(1);
        if (m_ecu.writesApplied() > 0 && m_ecu.realtimeServed() == m_ecu.realtimeBeforeLastWrite())
            acksBeforeAnswer += m_sink.count(ACK);
    }
    worker.run(50);
    EXPECT_EQ(acksBeforeAnswer, 0);
    EXPECT_EQ(m_ecu.writesApplied(), 1);
    EXPECT_EQ(m_ecu.pageRam(1)[5], 0xAB);
    EXPECT_EQ(m_ecu.burns(), 1);
    EXPECT_EQ(m_ecu.pageFlash(1)[5], 0xAB);
    // The write and the burn are acknowledged; the offset the command cannot carry is not.
    EXPECT_EQ(m_sink.count(ACK), 2);
    EXPECT_EQ(client.getUnconfirmedCount(), 0);
}

// What the menu-mode link cannot carry goes nowhere and is told not sent, with the reason, both as it is
// given and as a write kept from a dropped link comes to the line: a write past the first 256 bytes of a
// page (its command carries a one-byte offset) and a burn the description names no command for; told once for
// each road that gives them.
TEST_F(MegatuneClient, WritesAndBurnsTheLinkCannotCarryAreToldNotSent)
{
    m_descriptor->m_burnCommand.clear();
    std::vector<wxString> told;
    m_sink.Bind(wxEVT_GENERAL, [&](GeneralEvent& e) {
        if (e.GetString() == QuorDeviceController::CommandNotSent)
            told.push_back(e.GetValues()["command"].GetString() + ": " + e.GetValues()["reason"].GetString());
    });
    Megatune client(&m_listener, &m_sink, m_config, m_descriptor.get());
    client.enableRealtime();
    ScriptedWorker worker(client, simDevice(m_ecu), &m_clock);
    worker.run(20);
    auto far = std::make_unique<WritePageCommand>(1, 300, 0xCD);
    far->givenBy = "The change of the ECU's pages";
    auto burn = std::make_unique<BurnCommand>();
    burn->givenBy = "The burn of the ECU's pages";
    client.request(std::move(far));
    // Another byte of the same road (an upload's next write) is not told again.
    auto farther = std::make_unique<WritePageCommand>(1, 301, 0xCE);
    farther->givenBy = "The change of the ECU's pages";
    client.request(std::move(farther));
    client.request(std::move(burn));
    std::vector<std::unique_ptr<QuorCommand>> kept;
    kept.push_back(std::make_unique<WritePageCommand>(2, 256, 0x11));
    kept.back()->givenBy = "A kept write";
    client.resendWrites(std::move(kept));
    worker.run(100);
    m_sink.drain();
    const wxString pastReach = " is past the first 256 bytes of a page, which are all the menu-mode link can "
                               "write (its write command carries a one-byte offset)";
    EXPECT_EQ(told, (std::vector<wxString>{
                        "The change of the ECU's pages: byte 300 of page 1" + pastReach,
                        "The burn of the ECU's pages: the ECU description names no burn command, which the "
                        "menu-mode link needs to burn",
                        "A kept write: byte 256 of page 2" + pastReach}));
    EXPECT_EQ(m_ecu.writesApplied(), 0);
    EXPECT_EQ(m_ecu.burns(), 0);
    EXPECT_EQ(m_sink.count(ACK), 0);
    EXPECT_EQ(client.getUnconfirmedCount(), 0);
    EXPECT_FALSE(client.isFinished());
}

TEST_F(MegatuneClient, KeptWritesAreCheckedAgainstThePagesAndEachIsAcknowledgedOnce)
{
    struct Write
    {
        int page; // -1: a burn
        unsigned offset;
        unsigned char value;
    };
    const unsigned char held = testPageBytes(0)[3];
    struct Case
    {
        const char* name;
        std::vector<Write> taken; // what the ECU took before the link dropped
        std::vector<Write> kept;  // what the dropped client had not carried through
        int sent;                 // writes that reach the ECU after the drop
        int burns;
    } cases[] = {
        {"taken before the drop", {{1, 5, 0xAB}}, {{1, 5, 0xAB}}, 0, 0},
        {"lost in the drop", {}, {{1, 5, 0xAB}}, 1, 0},
        {"the byte held the value all along", {}, {{0, 3, held}}, 0, 0},
        {"part of an upload taken",
         {{1, 5, 0xAB}, {1, 6, 0xAC}},
         {{1, 5, 0xAB}, {1, 6, 0xAC}, {2, 7, 0x11}, {-1, 0, 0}},
         1,
         1},
        {"a byte changed twice, both taken",
         {{1, 5, 0xAB}, {1, 5, 0xCD}},
         {{1, 5, 0xAB}, {1, 5, 0xCD}},
         2,
         0},
        {"a byte changed and changed back",
         {{1, 5, 0xAB}},
         {{1, 5, 0xAB}, {1, 5, testPageBytes(1)[5]}, {1, 5, 0xAB}},
         3,
         0},
    };
    for (const Case& c : cases)
    {
        SimK7Ecu ecu;
        addTestPages(ecu);
        for (const Write& w : c.taken)
        {
            const Bytes command = {static_cast<unsigned char>(0xD0 + w.page),
                                   static_cast<unsigned char>(w.offset), w.value};
            ecu.receive(command.data(), command.size());
        }
        const int before = ecu.writesApplied();
        Sink sink;
        Megatune client(&m_listener, &sink, m_config, m_descriptor.get());
        std::vector<std::unique_ptr<QuorCommand>> kept;
        for (const Write& w : c.kept)
            if (w.page < 0)
                kept.push_back(std::make_unique<BurnCommand>());
            else
                kept.push_back(
                    std::make_unique<WritePageCommand>(static_cast<unsigned>(w.page), w.offset, w.value));
        client.resendWrites(std::move(kept));
        client.request(std::make_unique<ReadAllPageCommand>());
        ScriptedWorker worker(client, simDevice(ecu), &m_clock);
        worker.run(400);
        EXPECT_EQ(ecu.writesApplied() - before, c.sent) << c.name;
        EXPECT_EQ(ecu.burns(), c.burns) << c.name;
        EXPECT_EQ(sink.count(ACK), static_cast<int>(c.kept.size())) << c.name;
        // Every byte ends with the last value kept for it.
        std::map<std::pair<int, unsigned>, unsigned char> last;
        for (const Write& w : c.kept)
            if (w.page >= 0)
                last[{w.page, w.offset}] = w.value;
        for (const auto& [place, byte] : last)
            EXPECT_EQ(ecu.pageRam(static_cast<size_t>(place.first))[place.second], byte) << c.name;
        // The pages read to check the kept writes post nothing: only the read of all pages shows.
        std::vector<int> shown;
        for (int type : sink.types())
            if (type != ACK)
                shown.push_back(type);
        EXPECT_EQ(shown, (std::vector<int>{MARKER, TABLEDATA, TABLEDATA, TABLEDATA, MARKER})) << c.name;
        EXPECT_EQ(client.getUnconfirmedCount(), 0) << c.name;
    }
}

TEST_F(MegatuneClient, AnUploadCutByADroppedLinkIsAcknowledgedOncePerWrite)
{
    constexpr int Writes = 12;
    const auto value = [](int i) { return static_cast<unsigned char>(0xA0 + i); };
    Megatune first(&m_listener, &m_sink, m_config, m_descriptor.get());
    first.enableRealtime();
    ScriptedWorker before(first, simDevice(m_ecu), &m_clock);
    before.run(20);
    for (int i = 0; i < Writes / 2; ++i)
        first.request(std::make_unique<WritePageCommand>(1, 10 + i, value(i)));
    for (int pass = 0; pass < 400 && m_sink.count(ACK) < Writes / 2; ++pass)
        before.run(1);
    ASSERT_EQ(m_sink.count(ACK), Writes / 2);
    for (int i = Writes / 2; i < Writes; ++i)
        first.request(std::make_unique<WritePageCommand>(1, 10 + i, value(i)));
    first.request(std::make_unique<BurnCommand>());
    // The link drops once the ECU took two more writes, before it answered anything after them.
    for (int pass = 0; pass < 400 && m_ecu.writesApplied() < Writes / 2 + 2; ++pass)
        before.run(1);
    ASSERT_EQ(m_ecu.writesApplied(), Writes / 2 + 2);
    std::vector<std::unique_ptr<QuorCommand>> kept = first.takeUnfinishedWrites();
    ASSERT_EQ(kept.size(), static_cast<size_t>(Writes / 2 + 1));
    EXPECT_EQ(m_sink.count(ACK), Writes / 2);

    Megatune second(&m_listener, &m_sink, m_config, m_descriptor.get());
    second.resendWrites(std::move(kept));
    second.request(std::make_unique<ReadAllPageCommand>());
    ScriptedWorker after(second, simDevice(m_ecu), &m_clock);
    after.run(400);
    EXPECT_EQ(m_sink.count(ACK), Writes + 1);
    EXPECT_EQ(m_ecu.writesApplied(), Writes);
    EXPECT_EQ(m_ecu.burns(), 1);
    for (int i = 0; i < Writes; ++i)
        EXPECT_EQ(m_ecu.pageFlash(1)[static_cast<size_t>(10 + i)], value(i)) << i;
}

TEST_F(MegatuneClient, RealtimeRecordsFlowAndCrcErrorsAreReported)
{
    m_ecu.faults().badRealtimeCrc = 1;
    Megatune client(&m_listener, &m_sink, m_config, m_descriptor.get());
    client.enableRealtime();
    ScriptedWorker worker(client, simDevice(m_ecu), &m_clock);
    worker.run(200);
    EXPECT_EQ(m_sink.count(RT_CRC_ERROR), 1);
    EXPECT_GT(m_sink.count(READ_SENSORS), 5);
    EXPECT_EQ(m_sink.count(READ_SENSORS), m_sink.count(RT_TIME));
    for (const VEZAPacket& p : m_sink.packets)
        if (p.getType() == READ_SENSORS)
        {
            ASSERT_EQ(p.size(), 78);
            EXPECT_EQ(p.data()[2], 1);
        }
    EXPECT_FALSE(client.isFinished());
}

TEST_F(MegatuneClient, SilenceIsAskedAgainAndEndsTheClientPastTheBoundAndOversizedPagesAreRefused)
{
    m_config.pageSizes[2] = 600;
    Megatune client(&m_listener, &m_sink, m_config, m_descriptor.get());
    client.request(std::make_unique<ReadPageCommand>(2));
    client.enableRealtime();
    ScriptedWorker worker(client, nullptr, &m_clock);
    const int64_t started = m_clock.now();
    ASSERT_TRUE(worker.run());
    const int64_t silent = m_clock.now() - started;
    EXPECT_EQ(m_listener.last(), "timeout");
    // The client ends once the line was silent past the bound (and after more than the tolerated count
    // of time-outs, each reported), within the two seconds in which a pulled cable is to be seen.
    EXPECT_GE(silent, Megatune::LinkLostSilenceMs);
    EXPECT_LT(silent, 2000);
    EXPECT_GT(m_sink.count(TIMEOUT), m_config.rtErrorCount);
    // Only realtime requests, asked again a few times a second, never faster than the interval allows.
    ASSERT_GE(worker.writes().size(), 2u);
    for (const Bytes& write : worker.writes())
        EXPECT_EQ(write, Bytes{'D'});
    EXPECT_LE(static_cast<int64_t>(worker.writes().size()), 2 + silent / Megatune::ReaskIntervalMs);
    // The refused page still closes its refresh bracket, and its read command never went out.
    EXPECT_EQ(m_sink.count(MARKER), 2);
}

/// Late answers in a row, or an ECU that stops answering; the line keeps each answer's order.
struct LateCase
{
    const char* name;
    int lateAnswers; ///< answers in a row that come late (-1: from then on none comes)
    int lateMs;
};

class LateAnswers : public MegatuneClient, public ::testing::WithParamInterface<LateCase>
{
};

TEST_P(LateAnswers, AreAskedAgainAndOnlySilencePastTheBoundEndsTheClient)
{
    const LateCase c = GetParam();
    bool silent = false;
    Megatune client(&m_listener, &m_sink, m_config, m_descriptor.get());
    client.enableRealtime();
    const ScriptedWorker::Device ecu = simDevice(m_ecu);
    ScriptedWorker worker(
        client, [&](const Bytes& written) { return silent ? Bytes() : ecu(written); }, &m_clock);
    // A good stream first.
    while (m_sink.count(READ_SENSORS) < 20)
        ASSERT_FALSE(worker.run(1));
    const int before = m_sink.count(READ_SENSORS);
    const int servedBefore = m_ecu.realtimeServed();
    const size_t writesBefore = worker.writes().size();
    const int64_t faultAt = m_clock.now();
    if (c.lateAnswers < 0)
        silent = true;
    else
        worker.delayNextAnswers(c.lateAnswers, c.lateMs);
    // Five seconds of the link's time, or until the client ends.
    bool finished = false;
    while (!finished && m_clock.now() - faultAt < 5000)
        finished = worker.run(1);
    m_sink.drain();
    if (c.lateAnswers < 0)
    {
        ASSERT_TRUE(finished);
        EXPECT_EQ(m_listener.last(), "timeout");
        // The last answer was in at the fault (the ECU answers at once up to it, bar the one owed).
        const int64_t silence = m_clock.now() - faultAt;
        EXPECT_GE(silence, Megatune::LinkLostSilenceMs);
        EXPECT_LT(silence, 2000);
        EXPECT_GT(worker.writes().size(), writesBefore + 1);
        return;
    }
    EXPECT_FALSE(finished);
    EXPECT_GE(m_sink.count(TIMEOUT), 1);
    // The late answers were asked again, and the stream goes on in step: every record the ECU served
    // came, whole and in order, but for the two that may still be on the line.
    EXPECT_GT(worker.writes().size(), writesBefore);
    EXPECT_EQ(m_sink.count(RT_CRC_ERROR), 0);
    EXPECT_GT(m_sink.count(READ_SENSORS), before + 20);
    const int served = m_ecu.realtimeServed() - servedBefore;
    const int read = m_sink.count(READ_SENSORS) - before;
    EXPECT_LE(served - read, 2) << "served " << served << ", read " << read;
    EXPECT_GE(served - read, 0);
}

INSTANTIATE_TEST_SUITE_P(Link, LateAnswers,
                         ::testing::Values(LateCase{"OneAnswer400MsLate", 1, 400},
                                           LateCase{"OneAnswer950MsLate", 1, 950},
                                           LateCase{"FiveAnswersInARowEach300MsLate", 5, 300},
                                           LateCase{"TheEcuFallsSilent", -1, 0}),
                         [](const ::testing::TestParamInfo<LateCase>& info) { return info.param.name; });

/// Noise on the line after a poll's answer was lost, with the polls of the moment: only the one that
/// confirms a write (an upload's), or realtime polls at a minimum interval (one answer owed at a time);
/// or noise between two records of the realtime stream with no minimum interval (two answers owed).
struct NoiseCase
{
    const char* name;
    bool realtime;
    /// The noise comes once the poll asked again after the time-out was answered, only the answer given up
    /// still owed; else before the time-out.
    bool askedAgain;
    /// How many noise bytes: one, a few, or most of a record's length and more.
    int length = 6;
    /// Between the records of a flowing stream, no answer lost before.
    bool stream = false;
};

class NoiseBetweenAnswers : public MegatuneClient, public ::testing::WithParamInterface<NoiseCase>
{
protected:
    /// The client counts an expiry on the empty pass after the one that found it and asks again on the
    /// pass after that; an empty pass costs two milliseconds of its clock here (the pass and its sleep).
    static constexpr int64_t ExpiryPassesMs = 3 * 2;
};

TEST_P(NoiseBetweenAnswers, CostTheLinkAtMostOneReadTimeOut)
{
    const NoiseCase c = GetParam();
    Bytes noise = {0x00, 0x00, 0xF2, 0x00, 0x00, 0x05};
    for (unsigned seed = 7; noise.size() < static_cast<size_t>(c.length);)
    {
        seed = seed * 1103515245u + 12345u;
        noise.push_back(static_cast<unsigned char>(seed >> 16));
    }
    noise.resize(static_cast<size_t>(c.length));
    if (c.stream)
    {
        Megatune client(&m_listener, &m_sink, m_config, m_descriptor.get());
        client.enableRealtime();
        ScriptedWorker worker(client, simDevice(m_ecu), &m_clock);
        ASSERT_FALSE(worker.run(100));
        const int records = m_sink.count(READ_SENSORS);
        ASSERT_GT(records, 10);
        const int servedBefore = m_ecu.realtimeServed();
        // Behind the answers on their way, before the answer to the next poll.
        worker.inject(noise);
        int64_t lastRecord = m_clock.now();
        int64_t longestGap = 0;
        bool finished = false;
        for (int pass = 0; pass < 500 && !finished; ++pass)
        {
            const int before = m_sink.count(READ_SENSORS);
            finished = worker.run(1);
            if (m_sink.count(READ_SENSORS) > before)
            {
                longestGap = std::max(longestGap, m_clock.now() - lastRecord);
                lastRecord = m_clock.now();
            }
        }
        ASSERT_FALSE(finished) << "the noise ended the link";
        // The record the noise ran into is lost, and the link is back in step at the end of the answer
        // it held: no answer given up, no CRC error after the first, records again within a time-out.
        // Noise longer than a record counts for an answer as well, so one poll goes early and the record
        // of its answer is read across two once more.
        EXPECT_EQ(m_sink.count(RT_CRC_ERROR), c.length < m_config.realtimeLength ? 1 : 2);
        EXPECT_EQ(m_sink.count(TIMEOUT), 0);
        EXPECT_LE(longestGap, m_config.rtTimeout) << "no record for " << longestGap << " ms";
        const int served = m_ecu.realtimeServed() - servedBefore;
        const int read = m_sink.count(READ_SENSORS) - records;
        EXPECT_GT(read, 100);
        EXPECT_LE(served - read, 2 + 2) << "served " << served << ", read " << read;
        return;
    }
    const Bytes poll = bytesOf(m_config.realtimeCommand.ToStdString());
    if (c.realtime)
        m_config.rtDelay = 20;
    Megatune client(&m_listener, &m_sink, m_config, m_descriptor.get());
    // The ECU takes the next poll, and its answer is lost on the line.
    bool loseAnswer = false;
    const ScriptedWorker::Device ecu = simDevice(m_ecu);
    ScriptedWorker worker(
        client,
        [&](const Bytes& written) {
            const Bytes answer = ecu(written);
            if (!loseAnswer || written != poll)
                return answer;
            loseAnswer = false;
            return Bytes();
        },
        &m_clock);
    if (c.realtime)
    {
        client.enableRealtime();
        ASSERT_FALSE(worker.run(100));
        ASSERT_GT(m_sink.count(READ_SENSORS), 2);
    }
    else
        client.request(std::make_unique<WritePageCommand>(1, 5, 0xAB));
    loseAnswer = true;
    for (int pass = 0; pass < 1000 && loseAnswer; ++pass)
        ASSERT_FALSE(worker.run(1));
    ASSERT_FALSE(loseAnswer) << "no poll went";
    const int answered = c.realtime ? READ_SENSORS : ACK;
    const int answeredBefore = m_sink.count(answered);
    for (int pass = 0; c.askedAgain && pass < 1000 && m_sink.count(answered) == answeredBefore; ++pass)
        ASSERT_FALSE(worker.run(1));
    ASSERT_EQ(m_sink.count(answered) > answeredBefore, c.askedAgain);
    if (!c.realtime)
        client.request(std::make_unique<ReadPageCommand>(1));
    if (!c.askedAgain)
        ASSERT_FALSE(worker.run(5));
    const size_t sent = worker.writes().size();
    const int records = m_sink.count(READ_SENSORS);
    worker.inject(noise);
    ASSERT_FALSE(worker.run(1));
    // The client's time-out runs from the last byte it read.
    const int64_t heard = m_clock.now();

    // The link's silence bound twice over: a link that stalls ends (or waits) well past it.
    bool finished = false;
    while (!finished && worker.writes().size() == sent &&
           m_clock.now() - heard < 2 * Megatune::LinkLostSilenceMs)
        finished = worker.run(1);
    ASSERT_FALSE(finished) << "the noise ended the link";
    // The poll asked again, or the page read once nothing is owed.
    ASSERT_GT(worker.writes().size(), sent) << "nothing went on the line after the noise";
    EXPECT_LE(m_clock.now() - heard, m_config.rtTimeout + ExpiryPassesMs)
        << "asked again " << m_clock.now() - heard << " ms after the noise";

    // And the link goes on: the page is read and the write confirmed, or the records flow again.
    const auto goesOn = [&] {
        return c.realtime ? m_sink.count(READ_SENSORS) >= records + 5
                          : m_sink.count(TABLEDATA) >= 1 && m_sink.count(ACK) == 1;
    };
    for (int pass = 0; pass < 2000 && !finished && !goesOn(); ++pass)
        finished = worker.run(1);
    EXPECT_TRUE(goesOn());
    EXPECT_FALSE(finished);
    EXPECT_EQ(client.getUnconfirmedCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Link, NoiseBetweenAnswers,
    ::testing::Values(NoiseCase{"InPlaceOfTheAnswerToAWritesConfirmingPoll", false, false},
                      NoiseCase{"InPlaceOfARealtimeRecord", true, false},
                      NoiseCase{"BeforeAPageReadWhileAnAnswerGivenUpIsOwed", false, true},
                      NoiseCase{"BetweenRecordsWhileAnAnswerGivenUpIsOwed", true, true},
                      NoiseCase{"FortyBytesBetweenTheRecordsOfTheStream", true, false, 40, true},
                      NoiseCase{"FiftyNineBytesBetweenTheRecordsOfTheStream", true, false, 59, true},
                      NoiseCase{"SeventyThreeBytesBetweenTheRecordsOfTheStream", true, false, 73, true},
                      NoiseCase{"OneHundredAndFiftyBytesBetweenTheRecordsOfTheStream", true, false, 150,
                                true}),
    [](const ::testing::TestParamInfo<NoiseCase>& info) { return info.param.name; });

TEST_F(MegatuneClient, AnAnswerWaitingAsTheTimerRunsOutIsNoTimeOut)
{
    Megatune client(&m_listener, &m_sink, m_config, m_descriptor.get());
    client.enableRealtime();
    Bytes held;
    ScriptedWorker worker(
        client,
        [&](const Bytes& written) {
            const Bytes answer = m_ecu.receive(written.data(), written.size());
            held.insert(held.end(), answer.begin(), answer.end());
            return Bytes();
        },
        &m_clock);
    const int64_t asked = m_clock.now();
    ASSERT_FALSE(worker.run(1));
    // Empty passes up to the moment the timer runs out; the answer arrives while the worker sleeps.
    while (m_clock.now() - asked < m_config.rtTimeout)
        ASSERT_FALSE(worker.run(1));
    worker.inject(held);
    worker.run(10);
    EXPECT_EQ(m_sink.count(TIMEOUT), 0);
    EXPECT_EQ(m_sink.count(READ_SENSORS), 1);
    EXPECT_EQ(m_sink.count(RT_CRC_ERROR), 0);
}

TEST_F(MegatuneClient, ADamagedAnswerWithNothingOwedIsFollowedBySilenceOrOneRecordsLength)
{
    // With a minimum interval there is no second request in flight when the damaged answer ends.
    m_config.rtDelay = 1;
    for (const bool stray : {false, true})
    {
        SCOPED_TRACE(stray ? "a record's length of stray bytes" : "silence");
        Sink sink;
        m_ecu.faults().badRealtimeCrc = 1;
        Megatune client(&m_listener, &sink, m_config, m_descriptor.get());
        client.enableRealtime();
        ScriptedWorker worker(client, simDevice(m_ecu), &m_clock);
        for (int i = 0; i < 100 && client.getState() != Megatune::MT_CRC_RECOVERY; ++i)
            worker.run(1);
        ASSERT_EQ(client.getState(), Megatune::MT_CRC_RECOVERY);
        ASSERT_EQ(worker.writes().size(), 1u);
        const int64_t damaged = m_clock.now();
        if (stray)
            worker.inject(Bytes(static_cast<size_t>(m_config.realtimeLength), 0x55));
        while (worker.writes().size() == 1 && m_clock.now() - damaged < 1000)
            worker.run(1);
        ASSERT_EQ(worker.writes().size(), 2u);
        if (stray)
            EXPECT_LT(m_clock.now() - damaged, m_config.rtTimeout);
        else
            EXPECT_GE(m_clock.now() - damaged, m_config.rtTimeout);
        worker.run(50);
        EXPECT_EQ(sink.count(RT_CRC_ERROR), 1);
        EXPECT_GE(sink.count(READ_SENSORS), 1);
        EXPECT_FALSE(client.isFinished());
    }
}

TEST(MegatuneSyncer, ADeviceThatNeverStopsSendingDoesNotHoldTheSynchronisation)
{
    for (bool crc : {false, true})
    {
        FakeClock clock;
        auto descriptor = makeTestDescriptor();
        MegatuneConfig config = k7Config(crc, false);
        RecordingListener listener;
        MegatuneSyncer syncer(nullptr, &listener, &listener, descriptor.get(), &config);
        syncer.m_timeout = 50;
        ScriptedWorker worker(syncer, nullptr, &clock);
        worker.setNoise(Bytes(3, 0x42));
        EXPECT_TRUE(worker.run(200000)) << crc;
        EXPECT_FALSE(listener.calls.empty()) << crc;
    }
}

TEST_F(MegatuneClient, AFloodOfRawCommandsKeepsOnlyTheNewestWithinTheBound)
{
    Megatune client(&m_listener, &m_sink, m_config, m_descriptor.get());
    const size_t sent = Megatune::MaxPendingRawCommands + 5;
    for (size_t i = 0; i < sent; ++i)
    {
        const unsigned char value = static_cast<unsigned char>(i);
        const unsigned char record[5] = {1, 0xA3, 0, value, static_cast<unsigned char>(1 + 0xA3 + value)};
        client.request(std::make_unique<RawCommand>(TxData(record, 5)));
    }
    EXPECT_EQ(client.getRawCommandsDropped(), 5u);
    // The first raw command on the line is the oldest one kept, whole.
    ScriptedWorker worker(client, simDevice(m_ecu), &m_clock);
    worker.run(20);
    const auto taken = m_ecu.rawTaken();
    ASSERT_FALSE(taken.empty());
    EXPECT_EQ(taken[0],
              (std::vector<unsigned char>{1, 0xA3, 0, 5, static_cast<unsigned char>(1 + 0xA3 + 5)}));
}

} // namespace megatune_link_tests

namespace megatune_link_tests {
namespace {
Bytes vezaFrame(unsigned char seq, unsigned char type, const Bytes& payload)
{
    const VEZAPacket packet(seq, type, static_cast<unsigned char>(payload.size()), payload.data(), 0);
    return Bytes(packet.frame(), packet.frame() + packet.frameSize());
}
} // namespace

TEST_F(MegatuneClient, PulseTrainFramesSentUnaskedArePostedWhileTheRealtimePollsAreHeld)
{
    Megatune client(&m_listener, &m_sink, m_config, m_descriptor.get());
    client.enableRealtime();
    client.holdRealtime(true);
    ScriptedWorker worker(client, simDevice(m_ecu), &m_clock);
    const Bytes records = {0, 0x27, 0x10, 0x08, 0, 0x27, 0x74, 0x00};
    Bytes damaged = vezaFrame(3, 128, records);
    damaged[5] ^= 0xFF;
    // Stray bytes, a good pulse train, a damaged one, a frame of another type, then a second good one.
    for (const Bytes& bytes : {Bytes{0x55, 0x33}, vezaFrame(1, 128, records), damaged,
                               vezaFrame(4, READ_SENSORS, {0, 0, 1}), vezaFrame(2, 128, {1, 2, 3, 4})})
        worker.inject(bytes);
    worker.run(200);
    EXPECT_TRUE(worker.writes().empty()) << "no realtime request while held";
    ASSERT_EQ(m_sink.types(), (std::vector<int>{128, 128}));
    EXPECT_EQ(m_sink.packets[0].getHeader(), 1);
    EXPECT_EQ(Bytes(m_sink.packets[0].data(), m_sink.packets[0].data() + m_sink.packets[0].size()), records);
    EXPECT_EQ(m_sink.packets[1].getHeader(), 2);

    client.holdRealtime(false);
    worker.run(200);
    EXPECT_FALSE(worker.writes().empty());
    EXPECT_GT(m_sink.count(READ_SENSORS), 5) << "the polls go on once released";
}

TEST_F(MegatuneClient, AnswersOwedWhenThePollsAreHeldAreReadWholeAndThePollsResumeInStep)
{
    // The hold comes at every pass of two poll cycles: while an answer arrives, after a second request
    // went out beside it, and between answers. The ECU's pulse train follows the owed answers at once,
    // so it shares a read with the end of the last one.
    const Bytes records = {0, 0x27, 0x10, 0x08, 0, 0x27, 0x74, 0x00};
    for (int holdAt = 8; holdAt < 20; ++holdAt)
    {
        SimK7Ecu ecu;
        addTestPages(ecu);
        Sink sink;
        Megatune client(&m_listener, &sink, m_config, m_descriptor.get());
        client.enableRealtime();
        ScriptedWorker worker(client, simDevice(ecu), &m_clock);
        worker.run(holdAt);
        client.holdRealtime(true);
        worker.inject(vezaFrame(1, 128, records));
        worker.run(100);
        const int served = ecu.realtimeServed();
        ASSERT_GT(served, 0) << holdAt;
        EXPECT_EQ(sink.count(READ_SENSORS), served) << holdAt << ": every answer owed is read as a record";
        EXPECT_EQ(sink.count(128), 1) << holdAt << ": the pulse train behind them is read";

        client.holdRealtime(false);
        worker.run(300);
        EXPECT_EQ(sink.count(RT_CRC_ERROR), 0) << holdAt;
        EXPECT_EQ(sink.count(TIMEOUT), 0) << holdAt;
        EXPECT_GT(sink.count(READ_SENSORS), served + 10) << holdAt << ": the polls resume";
        EXPECT_FALSE(client.isFinished()) << holdAt;
    }
}

TEST_F(MegatuneClient, PulseTrainsStillOnTheLineWhenTheHoldEndsAreReadBeforeThePollsResume)
{
    const Bytes records = {0, 0x27, 0x10, 0x08, 0, 0x27, 0x74, 0x00};
    Megatune client(&m_listener, &m_sink, m_config, m_descriptor.get());
    client.enableRealtime();
    client.holdRealtime(true);
    ScriptedWorker worker(client, simDevice(m_ecu), &m_clock);
    worker.run(20);
    // The reader goes while the ECU's stream is still coming in.
    for (unsigned char seq = 1; seq <= 6; ++seq)
        worker.inject(vezaFrame(seq, 128, records));
    client.holdRealtime(false);
    worker.run(2);
    EXPECT_TRUE(worker.writes().empty()) << "no poll while the stream is still on the line";
    worker.run(400);
    EXPECT_EQ(m_sink.count(128), 6);
    EXPECT_EQ(m_sink.count(RT_CRC_ERROR), 0);
    EXPECT_GT(m_sink.count(READ_SENSORS), 10) << "the polls resume once the line is quiet";
    EXPECT_FALSE(client.isFinished());
}
} // namespace megatune_link_tests
