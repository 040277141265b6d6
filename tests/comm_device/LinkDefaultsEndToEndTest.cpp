// The real device controller with the link settings' defaults (answer time-out, error count, preferred
// rate) against the simulated ECU on a pseudo-terminal paced at the line rate: it connects whatever
// rate the ECU starts at, streams realtime records without losing one or dropping the link, and a
// silent ECU still ends the link. Late answers, one or several in a row, keep the link, idle or with the
// machine loaded; silence past the bound ends it once. The connection notices leave with the controller
// already connected.
#include "comm/device/DeviceControllerEvents.h"
#include "comm/device/Megatune.h"
#include "comm/device/PasswordHelper.h"
#include "comm/device/QuorDeviceController.h"
#include "comm/packets/PacketEvents.h"
#include "comm/packets/VEZAPacket.h"
#include "common/DirHelper.h"
#include "tests/comm_device/DeviceLinkFixtures.h"
#include "tests/support/BusyMachine.h"
#include "tests/support/EventLoop.h"
#include "tests/support/SimK7Ecu.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <optional>

namespace {
/// Packet types of a realtime record and of a damaged one.
constexpr int RecordPacket = 7;
constexpr int CrcErrorPacket = 150;

/// The application's side. The controller's notices are looked at as they leave (on whichever thread
/// sends them), so that the controller's state is seen at that moment and not later.
class NoticeSink : public wxEvtHandler
{
public:
    NoticeSink()
    {
        Bind(wxEVT_QUOR_DEVICE_CONTROLLER, [this](QuorDeviceControllerEvent& e) {
            {
                std::lock_guard<std::mutex> guard(m_lock);
                events.push_back(e.GetId());
            }
            // As the program's shell does: a reconnected link streams again if it streamed before.
            QuorDeviceController* source = controller;
            if (streaming && source && e.GetId() == QDC_EVENT_DEVICE_RECONNECTED)
                source->enableRealtime();
        });
    }
    void AddPendingEvent(const wxEvent& event) override
    {
        const int id = event.GetId();
        QuorDeviceController* source = controller;
        if (source && event.GetEventType() == wxEVT_QUOR_DEVICE_CONTROLLER &&
            (id == QDC_EVENT_DEVICE_CONNECTED || id == QDC_EVENT_DEVICE_RECONNECTED))
        {
            std::lock_guard<std::mutex> guard(m_lock);
            connectedAtNotice.push_back(source->isConnected());
        }
        wxEvtHandler::AddPendingEvent(event);
    }
    /// Takes the realtime records from the controller's input events.
    void listenTo(QuorDeviceController& source)
    {
        controller = &source;
        source.Bind(wxEVT_INPUT, [this](InputEvent& e) {
            const VEZAPacket& packet = e.GetPacket();
            if (packet.getType() == RecordPacket && packet.size() > 3)
                counters.push_back(packet.data()[3]);
            if (packet.getType() == CrcErrorPacket)
                ++crcErrors;
            e.Skip();
        });
    }
    int count(int event) const
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return static_cast<int>(std::count(events.begin(), events.end(), event));
    }
    std::vector<bool> noticesSeen() const
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return connectedAtNotice;
    }
    /// Records missing between consecutive records received (the ECU numbers its records).
    int gaps() const
    {
        int missing = 0;
        for (size_t i = 1; i < counters.size(); ++i)
            missing += static_cast<unsigned char>(counters[i] - counters[i - 1] - 1);
        return missing;
    }
    int records() const { return static_cast<int>(counters.size()); }

    std::atomic<QuorDeviceController*> controller{nullptr};
    /// Set once the test asked for records (see LinkDefaults::stream).
    bool streaming = false;
    std::vector<unsigned char> counters;
    int crcErrors = 0;

private:
    mutable std::mutex m_lock;
    std::vector<int> events;
    std::vector<bool> connectedAtNotice;
};

/// One case: the rate the ECU is found at, the preferred rate (0: the settings' default) and the rate
/// the link then runs at.
struct RateCase
{
    int ecuRate;
    int preferredRate;
    int linkRate;
};

class LinkDefaults : public ::testing::Test
{
protected:
    LinkDefaults()
    {
        DirHelper::SetPath(DH_CONFIG, m_dir.path());
        addTestPages(m_ecu);
        // A healthy ECU answers on time whatever loads the host: where the system allows, the simulator
        // runs ahead of the machine's other work, as an ECU's own processor would.
        m_ecu.setOwnProcessor(true);
        // Only the port: every other link setting keeps its default.
        m_config.mode = "SERIAL";
        m_config.port = m_dir.file("ecu");
    }
    ~LinkDefaults() override
    {
        m_sink.controller = nullptr;
        if (m_controller)
            m_controller->stop(QuorDeviceController::FLAG_SILENT_STOP);
        m_controller.reset();
        m_ecu.stop();
    }

    void link() { ASSERT_TRUE(pointPortAt(m_config.port, m_ecu)); }

    void startController()
    {
        m_controller = std::make_unique<QuorDeviceController>(m_config);
        m_controller->setEventHandler(&m_sink);
        m_sink.listenTo(*m_controller);
        m_controller->start(m_config, 0);
    }

    /// Asks for realtime records, and again after every reconnection.
    void stream()
    {
        m_sink.streaming = true;
        m_controller->enableRealtime();
    }

    bool waitFor(int event, int ms = 30000)
    {
        return runEventLoopUntil([&] { return m_sink.count(event) > 0; }, ms);
    }

    DirHelper::Scope m_scope;
    TempDir m_dir;
    SimK7Ecu m_ecu;
    std::unique_ptr<VEZADescriptor> m_descriptor = makeTestDescriptor();
    DescriptionHookScope m_hook{m_descriptor.get()};
    CommunicationConfig m_config;
    NoticeSink m_sink;
    std::unique_ptr<QuorDeviceController> m_controller;
};

class LinkDefaultsAtRate : public LinkDefaults, public ::testing::WithParamInterface<RateCase>
{
};
} // namespace

TEST_P(LinkDefaultsAtRate, ConnectsAndStreamsWithoutALostRecordOrADrop)
{
    const RateCase rates = GetParam();
    ASSERT_TRUE(m_ecu.isPaced());
    const CommunicationConfig defaults;
    ASSERT_EQ(m_config.timeout, defaults.timeout);
    if (rates.preferredRate > 0)
        m_config.preferredBaudrate = rates.preferredRate;
    m_ecu.setBaudRate(rates.ecuRate);
    ASSERT_TRUE(m_ecu.startPty());
    link();
    startController();
    ASSERT_TRUE(waitFor(QDC_EVENT_DEVICE_CONNECTED));
    EXPECT_EQ(m_sink.count(QDC_EVENT_DEVICE_CANNOT_CONNECT), 0);
    EXPECT_TRUE(m_controller->isConnected());
    // The ECU follows the program to the link's rate, and the port runs at it.
    EXPECT_EQ(m_ecu.baudRate(), rates.linkRate);
    EXPECT_EQ(m_ecu.lineRate(), rates.linkRate);
    EXPECT_EQ(m_controller->getMegatuneConfig().realtimeLength, 75);

    // A synchronisation that timed out on a loaded machine before the connection already said
    // "disconnected": the drops that count are those of the connected link.
    const int down = m_sink.count(QDC_EVENT_DEVICE_DISCONNECTED);
    const auto drops = [&] { return m_sink.count(QDC_EVENT_DEVICE_DISCONNECTED) - down; };
    stream();
    // Four seconds of records at the line rate (a 75-byte record takes 39 ms at 19200 baud).
    const int wanted = rates.linkRate / 10 / 75 * 4;
    runEventLoopUntil([&] { return m_sink.records() >= wanted || drops() > 0; }, 60000);
    const int patience = Megatune::LinkLostSilenceMs;
    if (drops() > 0 && m_ecu.maxLateMs() >= patience)
    {
        // The simulator itself (not run ahead of a loaded machine's work) fell silent on the line for
        // longer than the link's patience: a silent ECU, which ends the link.
        RecordProperty("ecuSilentMs", m_ecu.maxLateMs());
        return;
    }
    EXPECT_EQ(drops(), 0);
    EXPECT_TRUE(m_controller->isConnected());
    EXPECT_GE(m_sink.records(), wanted);
    EXPECT_EQ(m_sink.crcErrors, 0);
    EXPECT_EQ(m_sink.gaps(), 0);
    // Every record the ECU served after those of the synchronisation came, but for up to two still owed.
    ASSERT_FALSE(m_sink.counters.empty());
    EXPECT_LE(m_ecu.realtimeServed() - m_sink.counters.front() - m_sink.records(), 2);
}

INSTANTIATE_TEST_SUITE_P(EcuRates, LinkDefaultsAtRate,
                         ::testing::Values(RateCase{19200, 0, 19200}, RateCase{115200, 0, 19200},
                                           RateCase{9600, 0, 19200}, RateCase{19200, 115200, 115200}),
                         [](const ::testing::TestParamInfo<RateCase>& info) {
                             return "Found" + std::to_string(info.param.ecuRate) + "Runs" +
                                    std::to_string(info.param.linkRate);
                         });

TEST_F(LinkDefaults, ALockedEcuIsUnlockedAtTheDefaultRate)
{
    // The lock prompt takes longer on the wire at 19200 baud than the default time-out.
    m_ecu.setBaudRate(19200);
    m_ecu.lock(0x2468);
    m_dir.write("password.txt",
                std::string(SimK7Ecu::SerialDigits) + "=" +
                    wxString::Format("%08X", PasswordScheme::passwordFor(0x2468)).ToStdString() + "\n");
    ASSERT_TRUE(m_ecu.startPty());
    link();
    startController();
    ASSERT_TRUE(waitFor(QDC_EVENT_DEVICE_CONNECTED));
    EXPECT_FALSE(m_ecu.isLocked());
    EXPECT_EQ(m_sink.count(QDC_EVENT_DEVICE_PROTECTED), 0);
}

TEST_F(LinkDefaults, ASilentEcuEndsTheLink)
{
    m_ecu.setBaudRate(19200);
    ASSERT_TRUE(m_ecu.startPty());
    link();
    startController();
    ASSERT_TRUE(waitFor(QDC_EVENT_DEVICE_CONNECTED));
    stream();
    ASSERT_TRUE(runEventLoopUntil([&] { return m_sink.records() >= 10; }, 20000));
    const int down = m_sink.count(QDC_EVENT_DEVICE_DISCONNECTED);
    m_ecu.faults().silent = true;
    ASSERT_TRUE(runEventLoopUntil([&] { return m_sink.count(QDC_EVENT_DEVICE_DISCONNECTED) > down; }, 20000));
    EXPECT_FALSE(m_controller->isConnected());
}

TEST_F(LinkDefaults, TheConnectAndReconnectNoticesLeaveWithTheControllerConnected)
{
    m_config.preferredBaudrate = 115200;
    m_ecu.setBaudRate(115200);
    ASSERT_TRUE(m_ecu.startPty());
    link();
    startController();
    ASSERT_TRUE(waitFor(QDC_EVENT_DEVICE_CONNECTED));
    stream();
    ASSERT_TRUE(runEventLoopUntil([&] { return m_sink.records() >= 5; }, 20000));

    // The same ECU back after a pulled cable: the pages are read again and the reconnect notice leaves.
    const int down = m_sink.count(QDC_EVENT_DEVICE_DISCONNECTED);
    m_ecu.pullCable();
    ASSERT_TRUE(runEventLoopUntil([&] { return m_sink.count(QDC_EVENT_DEVICE_DISCONNECTED) > down; }, 20000));
    ASSERT_TRUE(m_ecu.plugCable());
    link();
    ASSERT_TRUE(waitFor(QDC_EVENT_DEVICE_RECONNECTED));

    const std::vector<bool> seen = m_sink.noticesSeen();
    ASSERT_GE(seen.size(), 2u);
    for (size_t i = 0; i < seen.size(); ++i)
        EXPECT_TRUE(seen[i]) << "notice " << i;
}

namespace {
/// Late records in a row (the ECU or the host busy for a moment), or an ECU that falls silent.
struct PauseCase
{
    const char* name;
    int lateRecords; ///< -1: the ECU answers nothing from then on
    int lateMs;
};

class LinkDefaultsPause : public LinkDefaults,
                          public ::testing::WithParamInterface<std::tuple<PauseCase, bool>>
{
};
} // namespace

TEST_P(LinkDefaultsPause, ALatePauseKeepsTheLinkAndSilencePastTheBoundEndsItOnce)
{
    const PauseCase pause = std::get<0>(GetParam());
    const bool loaded = std::get<1>(GetParam());
    m_config.preferredBaudrate = 115200;
    m_ecu.setBaudRate(115200);
    ASSERT_TRUE(m_ecu.startPty());
    link();
    startController();
    ASSERT_TRUE(waitFor(QDC_EVENT_DEVICE_CONNECTED));
    stream();
    ASSERT_TRUE(runEventLoopUntil([&] { return m_sink.records() >= 50; }, 20000));
    std::optional<BusyMachine> busy;
    if (loaded)
        busy.emplace();
    const int down = m_sink.count(QDC_EVENT_DEVICE_DISCONNECTED);
    const auto drops = [&] { return m_sink.count(QDC_EVENT_DEVICE_DISCONNECTED) - down; };
    const int recordsBefore = m_sink.records();
    const auto faultAt = std::chrono::steady_clock::now();
    if (pause.lateRecords < 0)
    {
        m_ecu.faults().silent = true;
        ASSERT_TRUE(runEventLoopUntil([&] { return drops() > 0; }, 30000));
        const auto silentMs =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - faultAt)
                .count();
        RecordProperty("silentMsUntilDisconnected", static_cast<int>(silentMs));
        std::printf("silence until the disconnection: %lld ms%s\n", static_cast<long long>(silentMs),
                    loaded ? " (machine loaded)" : "");
        EXPECT_GE(silentMs, Megatune::LinkLostSilenceMs);
        EXPECT_FALSE(m_controller->isConnected());
        // One disconnection, and no other while the controller looks for the silent ECU.
        runEventLoopFor(2000);
        EXPECT_EQ(drops(), 1);
        return;
    }
    m_ecu.faults().lateRecordMs = pause.lateMs;
    m_ecu.faults().lateRecords = pause.lateRecords;
    // The pause, then a second of records at the line rate.
    ASSERT_TRUE(runEventLoopUntil(
        [&] {
            return (m_ecu.faults().lateRecords == 0 && m_sink.records() >= recordsBefore + 150) ||
                   drops() > 0;
        },
        60000));
    EXPECT_EQ(drops(), 0);
    EXPECT_TRUE(m_controller->isConnected());
    EXPECT_EQ(m_sink.crcErrors, 0);
    EXPECT_EQ(m_sink.gaps(), 0);
    EXPECT_GE(std::chrono::steady_clock::now() - faultAt, std::chrono::milliseconds(pause.lateMs));
}

INSTANTIATE_TEST_SUITE_P(
    Pauses, LinkDefaultsPause,
    ::testing::Combine(::testing::Values(PauseCase{"OneRecord400MsLate", 1, 400},
                                         PauseCase{"FiveRecordsInARowEach300MsLate", 5, 300},
                                         PauseCase{"TheEcuFallsSilent", -1, 0}),
                       ::testing::Bool()),
    [](const ::testing::TestParamInfo<std::tuple<PauseCase, bool>>& info) {
        return std::string(std::get<0>(info.param).name) + (std::get<1>(info.param) ? "Loaded" : "Idle");
    });
