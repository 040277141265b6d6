// The real device controller, worker and serial transport against the simulated ECU on a pseudo-
// terminal (and over loopback TCP): connection, preferred rate, synchronisation, realtime records,
// writes, the communication lock, a pulled cable with reconnection, and storms of noise and bad CRCs.
#include "comm/device/DeviceControllerEvents.h"
#include "comm/device/PasswordHelper.h"
#include "comm/device/QuorDeviceController.h"
#include "comm/packets/PacketEvents.h"
#include "comm/packets/VEZAPacket.h"
#include "common/DirHelper.h"
#include "common/LinkEvents.h"
#include "tests/comm_device/DeviceLinkFixtures.h"
#include "tests/support/EventLoop.h"
#include "tests/support/SimK7Ecu.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <wx/filename.h>

#include <unistd.h>

#include <algorithm>

namespace {
/// The application's side: collects controller events, packets and port conditions.
class AppSink : public wxEvtHandler
{
public:
    AppSink()
    {
        Bind(wxEVT_QUOR_DEVICE_CONTROLLER,
             [this](QuorDeviceControllerEvent& e) { events.push_back(e.GetId()); });
        Bind(wxEVT_COMMUNICATION, [this](CommunicationEvent& e) { conditions.push_back(e.GetId()); });
    }
    /// The application takes the packets from the controller's own input events.
    void listenTo(wxEvtHandler& controller)
    {
        controller.Bind(wxEVT_INPUT, [this](InputEvent& e) {
            packets.push_back(e.GetPacket().getType());
            e.Skip();
        });
    }
    bool has(int event) const { return std::find(events.begin(), events.end(), event) != events.end(); }
    int count(int type) const { return static_cast<int>(std::count(packets.begin(), packets.end(), type)); }

    std::vector<int> events;
    std::vector<int> packets;
    std::vector<int> conditions;
};

class EndToEnd : public ::testing::Test
{
protected:
    EndToEnd()
    {
        DirHelper::SetPath(DH_CONFIG, m_dir.path());
        DeviceControllerHooks hooks;
        VEZADescriptor* descriptor = m_descriptor.get();
        hooks.description = [descriptor](const FirmwareInfo&) { return descriptor; };
        QuorDeviceController::setHooks(hooks);
        addTestPages(m_ecu);
        m_config.mode = "SERIAL";
        m_config.port = m_dir.file("ecu");
        m_config.serialBaudrate = 9600;
        m_config.preferredBaudrate = 57600;
        m_config.timeout = 100;
        m_config.rterrorcount = 3;
    }
    ~EndToEnd() override
    {
        if (m_controller)
            m_controller->stop(QuorDeviceController::FLAG_SILENT_STOP);
        m_controller.reset();
        m_ecu.stop();
        QuorDeviceController::setHooks(DeviceControllerHooks());
    }

    /// Points the configured port name at the simulator's current line.
    void link()
    {
        const wxString path = m_dir.file("ecu");
        ::unlink(path.c_str());
        ASSERT_EQ(::symlink(m_ecu.slavePath().c_str(), path.c_str()), 0);
    }

    void startController(int flags = 0)
    {
        m_controller = std::make_unique<QuorDeviceController>(m_config);
        m_controller->setEventHandler(&m_app);
        m_app.listenTo(*m_controller);
        m_controller->start(m_config, flags);
    }

    bool waitFor(int event, int ms = 20000)
    {
        return runEventLoopUntil([&] { return m_app.has(event); }, ms);
    }

    DirHelper::Scope m_scope;
    TempDir m_dir;
    SimK7Ecu m_ecu;
    std::unique_ptr<VEZADescriptor> m_descriptor = makeTestDescriptor();
    CommunicationConfig m_config;
    AppSink m_app;
    std::unique_ptr<QuorDeviceController> m_controller;
};

enum : int
{
    ACK = 1,
    READ_SENSORS = 7,
    RT_CRC_ERROR = 150
};
} // namespace

TEST_F(EndToEnd, UnlockedEcuConnectsAtThePreferredRateSyncsAndStreams)
{
    m_ecu.setBaudRate(9600);
    ASSERT_TRUE(m_ecu.startPty());
    link();
    startController();
    ASSERT_TRUE(waitFor(QDC_EVENT_DEVICE_CONNECTED, 30000));
    EXPECT_TRUE(m_app.has(QDC_EVENT_STARTED));
    EXPECT_TRUE(m_app.has(QDC_EVENT_DEVICE_CHECKING_PASSWORD));
    EXPECT_TRUE(m_app.has(QDC_EVENT_DEVICE_FIRMWAREDATA_SYNCING));
    EXPECT_EQ(std::count(m_app.events.begin(), m_app.events.end(), QDC_EVENT_DEVICE_PAGE_SYNCED),
              TestPageCount);
    EXPECT_TRUE(m_controller->isConnected());
    EXPECT_EQ(m_ecu.baudRate(), 57600);
    EXPECT_EQ(m_controller->getDeviceInfo().m_serialConfig.getBaudRate(), 57600);
    EXPECT_EQ(m_controller->getFirmwareInfo().getSerialNumber(), SimK7Ecu::SerialText);
    EXPECT_EQ(m_controller->getMegatuneConfig().realtimeLength, 75);
    EXPECT_EQ(m_controller->getMegatuneConfig().pages.size(), static_cast<size_t>(TestPageCount));

    m_controller->enableRealtime();
    ASSERT_TRUE(runEventLoopUntil([&] { return m_app.count(READ_SENSORS) >= 20; }, 10000));
    m_controller->request(std::make_unique<WritePageCommand>(2, 7, 0x5A));
    ASSERT_TRUE(runEventLoopUntil([&] { return m_app.count(ACK) == 1; }, 20000));
    EXPECT_EQ(m_ecu.pageRam(2)[7], 0x5A);
    EXPECT_EQ(m_ecu.writesApplied(), 1);
}

TEST_F(EndToEnd, LockedEcuWithAndWithoutItsPassword)
{
    m_config.serialBaudrate = 57600;
    m_ecu.setBaudRate(57600);
    m_ecu.lock(0x2468);
    ASSERT_TRUE(m_ecu.startPty());
    link();
    startController();
    ASSERT_TRUE(waitFor(QDC_EVENT_DEVICE_PROTECTED));
    EXPECT_FALSE(m_app.has(QDC_EVENT_DEVICE_CONNECTED));
    EXPECT_EQ(m_controller->getFirmwareInfo().getSerialNumber(), SimK7Ecu::SerialText);
    m_controller->stop(0);

    m_dir.write("password.txt",
                std::string(SimK7Ecu::SerialDigits) + "=" +
                    wxString::Format("%08X", PasswordScheme::passwordFor(0x2468)).ToStdString() + "\n");
    m_app.events.clear();
    m_controller->start(m_config, 0);
    ASSERT_TRUE(waitFor(QDC_EVENT_DEVICE_CONNECTED, 30000));
    EXPECT_FALSE(m_ecu.isLocked());
    EXPECT_FALSE(m_app.has(QDC_EVENT_DEVICE_PROTECTED));
}

TEST_F(EndToEnd, PulledCableDisconnectsRescansAndReconnectsKeepingUnwrittenEdits)
{
    m_config.serialBaudrate = 57600;
    m_ecu.setBaudRate(57600);
    ASSERT_TRUE(m_ecu.startPty());
    link();
    startController();
    ASSERT_TRUE(waitFor(QDC_EVENT_DEVICE_CONNECTED, 30000));
    m_controller->enableRealtime();
    ASSERT_TRUE(runEventLoopUntil([&] { return m_app.count(READ_SENSORS) >= 5; }, 10000));

    m_ecu.pullCable();
    // An edit made as the cable goes: it cannot be written now and must not be lost.
    m_controller->request(std::make_unique<WritePageCommand>(0, 9, 0x77));
    ASSERT_TRUE(waitFor(QDC_EVENT_DEVICE_DISCONNECTED, 10000));
    EXPECT_NE(std::find(m_app.conditions.begin(), m_app.conditions.end(), CommunicationEvent::PORT_CLOSED),
              m_app.conditions.end());
    EXPECT_EQ(m_ecu.pageRam(0)[9], testPageBytes(0)[9]);

    ASSERT_TRUE(m_ecu.plugCable());
    link();
    ASSERT_TRUE(waitFor(QDC_EVENT_DEVICE_RECONNECTED, 30000));
    EXPECT_TRUE(m_controller->isConnected());
    ASSERT_TRUE(runEventLoopUntil([&] { return m_ecu.pageRam(0)[9] == 0x77; }, 20000));
    EXPECT_EQ(m_controller->getUnfinishedWriteCount(), 0u);
    EXPECT_EQ(m_ecu.pageFlash(0)[9], testPageBytes(0)[9]);
}

TEST_F(EndToEnd, NoiseAndCrcStormsEndInTheLinksEventsNotAHang)
{
    m_config.serialBaudrate = 57600;
    m_ecu.setBaudRate(57600);
    ASSERT_TRUE(m_ecu.startPty());
    link();
    startController();
    ASSERT_TRUE(waitFor(QDC_EVENT_DEVICE_CONNECTED, 30000));
    m_controller->enableRealtime();
    ASSERT_TRUE(runEventLoopUntil([&] { return m_app.count(READ_SENSORS) >= 5; }, 10000));

    m_ecu.faults().badRealtimeCrc = 1000000;
    m_ecu.faults().noise = true;
    // A storm of bad records ends the connected client; the controller reports and starts over.
    ASSERT_TRUE(waitFor(QDC_EVENT_DEVICE_DISCONNECTED, 20000));
    m_ecu.faults().badRealtimeCrc = 0;
    m_ecu.faults().noise = false;
    ASSERT_TRUE(runEventLoopUntil(
        [&] { return m_app.has(QDC_EVENT_DEVICE_RECONNECTED) || m_app.has(QDC_EVENT_DEVICE_CANNOT_CONNECT); },
        40000));
}

TEST_F(EndToEnd, ConnectsOverLoopbackTcp)
{
    ASSERT_TRUE(m_ecu.startTcp());
    m_config.mode = "TCP";
    m_config.tcpIp = wxString::Format("127.0.0.1:%u", m_ecu.tcpPort());
    m_config.tcpTimeout = 100;
    DirHelper::SetPath(DH_LOGS, m_dir.path());
    m_controller = std::make_unique<QuorDeviceController>(m_config);
    m_controller->setEventHandler(&m_app);
    m_app.listenTo(*m_controller);
    m_controller->enableFileLogging();
    m_controller->start(m_config, 0);
    ASSERT_TRUE(waitFor(QDC_EVENT_DEVICE_CONNECTED, 30000));
    m_controller->enableRealtime();
    ASSERT_TRUE(runEventLoopUntil([&] { return m_app.count(READ_SENSORS) >= 10; }, 10000));
    m_controller->stop(0);
    // The port's traffic went to "comm-<date>_<time>.log" in the logs folder.
    const wxString log = m_controller->getTrafficLogFile();
    EXPECT_TRUE(log.StartsWith(m_dir.path()));
    EXPECT_TRUE(wxFileName(log).GetFullName().Matches("comm-????????_??????.log"));
    EXPECT_FALSE(TempDir::read(log).empty());
}

TEST_F(EndToEnd, ResumeAfterASilentStopReportsResumed)
{
    m_config.serialBaudrate = 57600;
    m_ecu.setBaudRate(57600);
    ASSERT_TRUE(m_ecu.startPty());
    link();
    startController();
    ASSERT_TRUE(waitFor(QDC_EVENT_DEVICE_CONNECTED, 30000));
    m_controller->stop(QuorDeviceController::FLAG_SILENT_STOP);
    EXPECT_FALSE(m_app.has(QDC_EVENT_STOPPED));
    m_controller->resume(0);
    ASSERT_TRUE(waitFor(QDC_EVENT_RESUMED, 20000));
    EXPECT_TRUE(m_controller->isConnected());
}

TEST_F(EndToEnd, APortThatCannotBeOpenedIsReportedOnceAndRetried)
{
    m_config.port = m_dir.file("no-such-port");
    startController();
    runEventLoopUntil([&] { return false; }, 2500);
    EXPECT_TRUE(m_app.has(QDC_EVENT_STARTED));
    EXPECT_EQ(
        std::count(m_app.conditions.begin(), m_app.conditions.end(), CommunicationEvent::CANNOT_OPEN_PORT),
        1);
    EXPECT_FALSE(m_controller->isConnected());
}

TEST_F(EndToEnd, TriggerFrameEcuWithoutTheTriggerFrameLinkEndsInCannotConnect)
{
    m_config.serialBaudrate = 57600;
    m_ecu.setBaudRate(57600);
    m_ecu.setMode(SimK7Ecu::TRIGGER_FRAME);
    ASSERT_TRUE(m_ecu.startPty());
    link();
    startController();
    ASSERT_TRUE(waitFor(QDC_EVENT_DEVICE_CANNOT_CONNECT, 30000));
    ASSERT_TRUE(waitFor(QDC_EVENT_STOPPED, 5000));
    EXPECT_EQ(std::count(m_app.events.begin(), m_app.events.end(), QDC_EVENT_DEVICE_DISCONNECTED), 2);
    EXPECT_FALSE(m_controller->isWorking());
}

TEST_F(EndToEnd, SplitLateAndDamagedAnswersDoNotStopTheStream)
{
    m_config.serialBaudrate = 57600;
    m_ecu.setBaudRate(57600);
    m_ecu.faults().splitReads = true;
    m_ecu.faults().lateMs = 3;
    ASSERT_TRUE(m_ecu.startPty());
    link();
    startController();
    ASSERT_TRUE(waitFor(QDC_EVENT_DEVICE_CONNECTED, 30000));
    m_controller->enableRealtime();
    ASSERT_TRUE(runEventLoopUntil([&] { return m_app.count(READ_SENSORS) >= 5; }, 20000));
    m_app.events.clear();
    m_ecu.faults().dropBytes = 1;
    // The short answer is noticed (a bad CRC where the next answer's first byte ends it), then the
    // stream goes on.
    ASSERT_TRUE(runEventLoopUntil(
        [&] { return m_app.count(RT_CRC_ERROR) > 0 || m_app.has(QDC_EVENT_DEVICE_DISCONNECTED); }, 20000));
    const int before = m_app.count(READ_SENSORS);
    ASSERT_TRUE(runEventLoopUntil(
        [&] { return m_app.count(READ_SENSORS) >= before + 5 || m_app.has(QDC_EVENT_DEVICE_DISCONNECTED); },
        20000));
    EXPECT_FALSE(m_app.has(QDC_EVENT_DEVICE_DISCONNECTED));
    EXPECT_TRUE(m_controller->isConnected());
    EXPECT_EQ(m_app.count(RT_CRC_ERROR), 1);
}
