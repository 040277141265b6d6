// The real device controller, worker and serial transport against the simulated ECU on a pseudo-
// terminal (and over loopback TCP): connection, preferred rate, synchronisation, realtime records,
// writes, the communication lock, a pulled cable with reconnection, and storms of noise and bad CRCs.
#include "comm/device/DeviceControllerEvents.h"
#include "comm/device/PasswordHelper.h"
#include "comm/device/QuorDeviceController.h"
#include "comm/link/CommunicationBase.h"
#include "comm/link/CommunicationController2.h"
#include "comm/link/SerialPortHandlerFactory.h"
#include "comm/packets/PacketEvents.h"
#include "comm/packets/VEZAPacket.h"
#include "common/DirHelper.h"
#include "common/LinkEvents.h"
#include "config/SerialConfig.h"
#include "data/QuorCommand.h"
#include "tests/comm_device/DeviceLinkFixtures.h"
#include "tests/support/EventLoop.h"
#include "tests/support/GivenRequests.h"
#include "tests/support/SimK7Ecu.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/filename.h>

#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>

namespace {
using Bytes = std::vector<unsigned char>;

/// The application's side: collects controller events, packets and port conditions.
class AppSink : public wxEvtHandler
{
public:
    AppSink()
    {
        Bind(wxEVT_QUOR_DEVICE_CONTROLLER,
             [this](QuorDeviceControllerEvent& e) { events.push_back(e.GetId()); });
        Bind(wxEVT_COMMUNICATION, [this](CommunicationEvent& e) { conditions.push_back(e.GetId()); });
        Bind(wxEVT_GENERAL, [this](GeneralEvent& e) {
            wxVariantHash values = e.GetValues();
            if (e.GetString() == QuorDeviceController::CommandNotSent)
                notSent.push_back(values["command"].GetString() + ": " + values["reason"].GetString());
            if (e.GetString() != QuorDeviceController::BurnsNotConfirmed)
                return;
            burnsUnsent += values["unsent"].GetLong();
            burnsUnanswered += values["unanswered"].GetLong();
        });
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
    /// The commands the link told not sent (CommandNotSent): "name: reason".
    std::vector<wxString> notSent;
    /// The burns the link told it dropped unconfirmed as it ended (BurnsNotConfirmed), by kind.
    long burnsUnsent = 0;
    long burnsUnanswered = 0;
};

/// Records what passes the controller's port: one entry per read or written block, and the port's
/// state lines ("[INFO] Port open" starts a connection).
class TrafficRecorder : public BufferedCommLoggerBase
{
public:
    struct Block
    {
        enum Kind
        {
            READ,
            WRITTEN,
            TEXT
        } kind;
        Bytes bytes;
        wxString text;
    };

    void add(bool written, const unsigned char* data, unsigned length) override
    {
        if (length == 0)
            return;
        std::lock_guard<std::mutex> guard(m_lock);
        m_blocks.push_back({written ? Block::WRITTEN : Block::READ, Bytes(data, data + length), wxString()});
        if (!written)
            m_readSinceMark += length;
    }
    void add(const wxString& text) override
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_blocks.push_back({Block::TEXT, Bytes(), text});
    }
    /// Starts counting the bytes read from now on.
    void mark()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_readSinceMark = 0;
    }
    size_t readSinceMark() const
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_readSinceMark;
    }
    /// For every connection (each "Port open"), the first `count` bytes read on it.
    std::vector<Bytes> firstBytesPerConnection(size_t count) const
    {
        std::lock_guard<std::mutex> guard(m_lock);
        std::vector<Bytes> result;
        for (const Block& block : m_blocks)
        {
            if (block.kind == Block::TEXT && block.text.Contains("Port open"))
                result.emplace_back();
            else if (block.kind == Block::READ && !result.empty() && result.back().size() < count)
                result.back().insert(
                    result.back().end(), block.bytes.begin(),
                    block.bytes.begin() +
                        static_cast<long>(std::min(count - result.back().size(), block.bytes.size())));
        }
        return result;
    }

private:
    mutable std::mutex m_lock;
    std::vector<Block> m_blocks;
    size_t m_readSinceMark = 0;
};

class EndToEnd : public ::testing::Test
{
protected:
    EndToEnd()
    {
        DirHelper::SetPath(DH_CONFIG, m_dir.path());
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
    }

    /// Points the configured port name at the simulator's current line.
    void link() { ASSERT_TRUE(pointPortAt(m_dir.file("ecu"), m_ecu)); }

    /// With `trafficLog` the link's traffic log is on from its start, in the test's folder.
    void startController(int flags = 0, bool trafficLog = false)
    {
        if (trafficLog)
            DirHelper::SetPath(DH_LOGS, m_dir.path());
        m_controller = std::make_unique<QuorDeviceController>(m_config);
        m_controller->setEventHandler(&m_app);
        m_app.listenTo(*m_controller);
        if (trafficLog)
            m_controller->enableFileLogging();
        m_controller->start(m_config, flags);
    }

    /// Starts the link on the ECU at 57600 baud (with its traffic log on from the start when asked) and
    /// waits until it is connected.
    void connectAt57600(bool trafficLog = false)
    {
        m_config.serialBaudrate = 57600;
        m_ecu.setBaudRate(57600);
        ASSERT_TRUE(m_ecu.startPty());
        link();
        startController(0, trafficLog);
        ASSERT_TRUE(waitFor(QDC_EVENT_DEVICE_CONNECTED, 30000));
    }

    bool waitFor(int event, int ms = 20000)
    {
        return runEventLoopUntil([&] { return m_app.has(event); }, ms);
    }
    int countOf(int event) const
    {
        return static_cast<int>(std::count(m_app.events.begin(), m_app.events.end(), event));
    }

    DirHelper::Scope m_scope;
    TempDir m_dir;
    SimK7Ecu m_ecu;
    std::unique_ptr<VEZADescriptor> m_descriptor = makeTestDescriptor();
    DescriptionHookScope m_hook{m_descriptor.get()};
    CommunicationConfig m_config;
    AppSink m_app;
    TrafficRecorder m_traffic;
    std::unique_ptr<QuorDeviceController> m_controller;
};

/// The serial line to the simulated ECU, whose reads block while they are held: once armed, the next read
/// on the link's worker waits inside the port until the test lets it go (a driver slow to return).
class HoldableLine : public CommunicationBase
{
public:
    struct Shared
    {
        std::mutex lock;
        std::condition_variable changed;
        bool armed = false;
        bool held = false; // a read is held now
        int lines = 0;     // lines made
    };
    // The state is shared with the lines: a line left to a worker the restart could not wait for may
    // still read after the test has ended.
    HoldableLine(std::shared_ptr<Shared> shared, const CommunicationConfig& config)
        : CommunicationBase(PORT_KIND_OTHER), m_keep(std::move(shared)), m_shared(*m_keep)
    {
        m_settings.setPortName(config.port);
        m_settings.setBaudRate(config.serialBaudrate);
        m_line.reset(SerialPortHandlerFactory::create(&m_settings));
        std::lock_guard<std::mutex> guard(m_shared.lock);
        ++m_shared.lines;
    }
    int SendString(const unsigned char* data, unsigned length) override
    {
        return m_line->SendString(data, length);
    }
    int Read(unsigned char* buffer, unsigned length) override
    {
        holdIfArmed();
        return m_line->Read(buffer, length);
    }
    int ReadString(unsigned char* buffer, unsigned length) override
    {
        holdIfArmed();
        return m_line->ReadString(buffer, length);
    }
    void waitForInput(unsigned ms) override { m_line->waitForInput(ms); }
    void awaitBytes(unsigned count, unsigned maxMs) override { m_line->awaitBytes(count, maxMs); }
    void setBaudRate(int rate) override { m_line->setBaudRate(rate); }
    int getBaudRate() override { return m_line->getBaudRate(); }
    void setPortName(const wxString& name) override { m_line->setPortName(name); }
    wxString getPortName() const override { return m_line->getPortName(); }
    int open() override { return m_line->open(); }
    void close() override { m_line->close(); }
    void dropOutput() override { m_line->dropOutput(); }
    int clear() override { return m_line->clear(); }
    bool IsOpen() override { return m_line->IsOpen(); }
    bool isLost() override { return m_line->isLost(); }

private:
    void holdIfArmed()
    {
        std::unique_lock<std::mutex> guard(m_shared.lock);
        if (!m_shared.armed)
            return;
        m_shared.held = true;
        m_shared.changed.notify_all();
        m_shared.changed.wait(guard, [&] { return !m_shared.armed; });
        m_shared.held = false;
        m_shared.changed.notify_all();
    }

    std::shared_ptr<Shared> m_keep;
    Shared& m_shared;
    SerialConfig m_settings;
    std::unique_ptr<CommunicationBase> m_line;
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
    m_controller->request(givenForTheSimEcu<WritePageCommand>(2, 7, 0x5A));
    ASSERT_TRUE(runEventLoopUntil([&] { return m_app.count(ACK) == 1; }, 20000));
    EXPECT_EQ(m_ecu.pageRam(2)[7], 0x5A);
    EXPECT_EQ(m_ecu.writesApplied(), 1);
}

// The link switched off and on again while its worker is held inside a pass of the page sync, past the
// wait for the old port, and the worker letting go only after the new link's start was handled: the new
// link finds the ECU once the worker has ended (its start is not lost beside the old pass), and it holds
// each page once.
TEST_F(EndToEnd, ARestartUnderAPageSyncHeldPastThePortsReleaseConnectsOnceTheWorkerLetsGo)
{
    const auto kept = std::make_shared<HoldableLine::Shared>();
    HoldableLine::Shared& shared = *kept;
    QuorDeviceController::hooks().transport = [kept](const CommunicationConfig& config) {
        return new HoldableLine(kept, config);
    };
    QuorDeviceController::setTransportReleaseBound(200);
    const auto letGo = [&] {
        std::lock_guard<std::mutex> guard(shared.lock);
        shared.armed = false;
        shared.changed.notify_all();
    };
    // Whatever fails, the worker is let go and the bound restored before the link is torn down.
    struct AtTheEnd
    {
        ~AtTheEnd()
        {
            end();
            QuorDeviceController::setTransportReleaseBound(0);
        }
        std::function<void()> end;
    } atTheEnd{letGo};
    const auto isHeld = [&] {
        std::lock_guard<std::mutex> guard(shared.lock);
        return shared.held;
    };
    m_config.serialBaudrate = 57600;
    m_ecu.setBaudRate(57600);
    ASSERT_TRUE(m_ecu.startPty());
    link();
    startController();
    ASSERT_TRUE(waitFor(QDC_EVENT_DEVICE_PAGE_SYNCED, 30000));
    {
        std::lock_guard<std::mutex> guard(shared.lock);
        shared.armed = true;
    }
    const bool heldInTheSync = runEventLoopUntil(isHeld, 30000);
    EXPECT_TRUE(heldInTheSync) << "the sync's worker never read again";
    EXPECT_FALSE(m_app.has(QDC_EVENT_DEVICE_CONNECTED)) << "the sync ended before its read was held";
    if (!heldInTheSync || m_app.has(QDC_EVENT_DEVICE_CONNECTED))
        return;

    // Switched on again as the settings' Save does: a new search and a new sync, not a reconnection.
    m_controller->stop(0);
    m_controller->start(m_config, QuorDeviceController::FLAG_NO_RECONNECT);
    ASSERT_TRUE(runEventLoopUntil([] { return !wxTheApp->HasPendingEvents(); }, 30000));
    EXPECT_TRUE(isHeld()) << "the old pass ended before the new link's start was handled";
    letGo();
    EXPECT_TRUE(waitFor(QDC_EVENT_DEVICE_CONNECTED, 60000)) << "the restarted link never found the ECU";
    EXPECT_TRUE(m_controller->isConnected());
    const auto& pages = m_controller->getMegatuneConfig().pages;
    EXPECT_EQ(pages.size(), static_cast<size_t>(TestPageCount));
    std::set<int> seen;
    for (const auto& page : pages)
        EXPECT_TRUE(seen.insert(page->getSubType()).second) << "table " << page->getSubType() << " twice";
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
    ASSERT_NO_FATAL_FAILURE(connectAt57600());
    m_controller->enableRealtime();
    ASSERT_TRUE(runEventLoopUntil([&] { return m_app.count(READ_SENSORS) >= 5; }, 10000));

    // A sync that timed out on a loaded machine already said "disconnected" once: the pull's own
    // notice and the port's closing are what is waited for.
    const int down = countOf(QDC_EVENT_DEVICE_DISCONNECTED);
    const auto portClosed = [&] {
        return std::find(m_app.conditions.begin(), m_app.conditions.end(), CommunicationEvent::PORT_CLOSED) !=
               m_app.conditions.end();
    };
    m_ecu.pullCable();
    // An edit made as the cable goes: it cannot be written now and must not be lost.
    m_controller->request(givenForTheSimEcu<WritePageCommand>(0, 9, 0x77));
    ASSERT_TRUE(runEventLoopUntil(
        [&] { return countOf(QDC_EVENT_DEVICE_DISCONNECTED) > down && portClosed(); }, 10000));
    EXPECT_EQ(m_ecu.pageRam(0)[9], testPageBytes(0)[9]);

    ASSERT_TRUE(m_ecu.plugCable());
    link();
    ASSERT_TRUE(waitFor(QDC_EVENT_DEVICE_RECONNECTED, 30000));
    EXPECT_TRUE(m_controller->isConnected());
    ASSERT_TRUE(runEventLoopUntil([&] { return m_ecu.pageRam(0)[9] == 0x77; }, 20000));
    EXPECT_EQ(m_controller->getUnfinishedWriteCount(), 0u);
    EXPECT_EQ(m_ecu.pageFlash(0)[9], testPageBytes(0)[9]);
}

TEST_F(EndToEnd, ALineEndLeftBeforeTheSerialAnswerStillFindsTheSameEcuAfterAReplug)
{
    ASSERT_NO_FATAL_FAILURE(connectAt57600());
    ASSERT_EQ(m_controller->getFirmwareInfo().getSerialNumber(), SimK7Ecu::SerialText);

    // The tail of an earlier answer reaches the host just before the serial number on the new line.
    m_ecu.faults().strayBeforeSerial = '\n';
    const int down = countOf(QDC_EVENT_DEVICE_DISCONNECTED);
    m_ecu.pullCable();
    ASSERT_TRUE(runEventLoopUntil([&] { return countOf(QDC_EVENT_DEVICE_DISCONNECTED) > down; }, 10000));
    m_app.events.clear();
    ASSERT_TRUE(m_ecu.plugCable());
    link();
    ASSERT_TRUE(runEventLoopUntil(
        [&] { return m_app.has(QDC_EVENT_DEVICE_RECONNECTED) || m_app.has(QDC_EVENT_DEVICE_CONNECTED); },
        60000));
    EXPECT_TRUE(m_app.has(QDC_EVENT_DEVICE_RECONNECTED));
    EXPECT_FALSE(m_app.has(QDC_EVENT_DEVICE_CONNECTED));
    EXPECT_EQ(m_controller->getFirmwareInfo().getSerialNumber(), SimK7Ecu::SerialText);
}

TEST_F(EndToEnd, EveryReplugStartsOnTheNewEcusBytesWithoutCrcErrors)
{
    constexpr int Replugs = 20;
    m_config.serialBaudrate = 57600;
    m_ecu.setBaudRate(57600);
    // Records trickle out while streaming, so a pull lands inside one while its first bytes are ours.
    // Trickling records of two pipelined requests take longer than the usual answer time-out.
    m_config.timeout = 500;
    ASSERT_TRUE(m_ecu.startPty());
    link();
    startController(0, true);
    m_controller->getCommunicationBase()->registerCommLogger(&m_traffic);
    ASSERT_TRUE(waitFor(QDC_EVENT_DEVICE_CONNECTED, 30000));
    const auto count = [&](int event) {
        return static_cast<int>(std::count(m_app.events.begin(), m_app.events.end(), event));
    };
    const size_t record = static_cast<size_t>(m_controller->getMegatuneConfig().realtimeLength);
    // A reconnection may take more than one attempt on a loaded machine; what counts is that no
    // disconnect happens while the records of a new connection stream.
    int streamingDisconnects = 0;
    for (int replug = 1; replug <= Replugs; ++replug)
    {
        const int down = count(QDC_EVENT_DEVICE_DISCONNECTED);
        m_ecu.faults().splitReads = true;
        m_traffic.mark();
        m_controller->enableRealtime();
        const int before = m_app.count(READ_SENSORS);
        // The cable goes while a record is partly read.
        ASSERT_TRUE(runEventLoopUntil(
            [&] {
                return m_app.count(READ_SENSORS) >= before + 3 && m_traffic.readSinceMark() % record != 0;
            },
            20000))
            << replug;
        streamingDisconnects += count(QDC_EVENT_DEVICE_DISCONNECTED) - down;
        m_ecu.pullCable();
        // Whole answers while the link is set up again: slow identity answers are another matter.
        m_ecu.faults().splitReads = false;
        ASSERT_TRUE(runEventLoopUntil([&] { return count(QDC_EVENT_DEVICE_DISCONNECTED) > down; }, 20000))
            << replug;
        ASSERT_TRUE(m_ecu.plugCable());
        link();
        ASSERT_TRUE(runEventLoopUntil([&] { return count(QDC_EVENT_DEVICE_RECONNECTED) == replug; }, 60000))
            << replug;
    }
    m_traffic.mark();
    m_controller->enableRealtime();
    const int before = m_app.count(READ_SENSORS);
    ASSERT_TRUE(runEventLoopUntil([&] { return m_app.count(READ_SENSORS) >= before + 10; }, 20000));

    // Each connection's first bytes are the answer of the ECU on that line to the detection probe: its
    // banner, or its menu's banner when an identity fetch cut short by a time-out on a loaded machine
    // left it in the menu and the link started over on the same line.
    const std::string banner = "QUOR Tarvel k7 v";
    const std::string menuBanner = "Yes, menu and comm worx";
    const auto startsABanner = [&](const std::string& bytes) {
        return bytes == banner.substr(0, bytes.size()) || bytes == menuBanner.substr(0, bytes.size());
    };
    const std::vector<Bytes> first = m_traffic.firstBytesPerConnection(banner.size());
    ASSERT_GE(first.size(), static_cast<size_t>(Replugs + 1));
    for (size_t i = 0; i < first.size(); ++i)
        EXPECT_TRUE(startsABanner(std::string(first[i].begin(), first[i].end())))
            << "connection " << i << ": " << std::string(first[i].begin(), first[i].end());
    EXPECT_EQ(m_app.count(RT_CRC_ERROR), 0);
    EXPECT_EQ(streamingDisconnects, 0);
    EXPECT_EQ(count(QDC_EVENT_DEVICE_RECONNECTED), Replugs);

    // The traffic log agrees: the first row read after each "Port open" starts with the banner.
    m_controller->stop(0);
    const std::string log = TempDir::read(m_controller->getTrafficLogFile());
    int opens = 0;
    for (size_t at = log.find("[INFO] Port open"); at != std::string::npos;
         at = log.find("[INFO] Port open", at + 1))
    {
        ++opens;
        const size_t row = log.find(" [ R ] ", at);
        if (row != std::string::npos)
        {
            const std::string bytes = log.substr(row + 7, 17);
            EXPECT_TRUE(bytes == "51 55 4F 52 20 54" || bytes == "59 65 73 2C 20 6D")
                << "connection " << opens << ": " << bytes;
        }
    }
    EXPECT_GE(opens, Replugs + 1);
}

TEST_F(EndToEnd, AnUploadCutByAPullIsAcknowledgedOncePerWriteAndTakenWritesAreNotSentAgain)
{
    constexpr int Writes = 16;
    const auto value = [](int i) { return static_cast<unsigned char>(0xA0 + i); };
    ASSERT_NO_FATAL_FAILURE(connectAt57600());
    const std::vector<unsigned char> flashBefore = m_ecu.pageFlash(1);
    m_controller->enableRealtime();
    ASSERT_TRUE(runEventLoopUntil([&] { return m_app.count(READ_SENSORS) >= 5; }, 10000));

    for (int i = 0; i < Writes / 2; ++i)
        m_controller->request(givenForTheSimEcu<WritePageCommand>(1, 10 + i, value(i)));
    ASSERT_TRUE(runEventLoopUntil([&] { return m_app.count(ACK) == Writes / 2; }, 20000));
    // Answers now trickle, so the ECU takes the next writes well before its answer can confirm them;
    // from the second of them on nothing leaves the ECU, however late this thread looks, so that the
    // pull finds writes taken but not confirmed.
    m_ecu.faults().splitReads = true;
    m_ecu.faults().freezeAtWrites = Writes / 2 + 2;
    const int down = countOf(QDC_EVENT_DEVICE_DISCONNECTED);
    for (int i = Writes / 2; i < Writes; ++i)
        m_controller->request(givenForTheSimEcu<WritePageCommand>(1, 10 + i, value(i)));
    m_controller->request(givenForTheSimEcu<BurnCommand>());
    ASSERT_TRUE(runEventLoopUntil([&] { return m_ecu.writesApplied() >= Writes / 2 + 2; }, 20000));
    m_ecu.pullCable();
    ASSERT_TRUE(runEventLoopUntil([&] { return countOf(QDC_EVENT_DEVICE_DISCONNECTED) > down; }, 10000));
    m_ecu.faults().splitReads = false;
    m_ecu.faults().freezeAtWrites = -1;
    m_ecu.faults().frozen = false;
    const int taken = m_ecu.writesApplied();
    const int ackedBeforeReplug = m_app.count(ACK);
    // The kept requests are the unconfirmed and unsent writes; some of them the ECU has. The burn behind
    // them is told not confirmed as the link ends, and is not kept.
    const int keptWrites = static_cast<int>(m_controller->getUnfinishedWriteCount());
    ASSERT_GT(keptWrites, 0);
    EXPECT_GT(taken - (Writes - keptWrites), 0);
    EXPECT_EQ(ackedBeforeReplug, Writes - keptWrites);
    ASSERT_TRUE(runEventLoopUntil([&] { return m_app.burnsUnsent + m_app.burnsUnanswered == 1; }, 10000))
        << "the burn is not told lost";

    ASSERT_TRUE(m_ecu.plugCable());
    link();
    ASSERT_TRUE(waitFor(QDC_EVENT_DEVICE_RECONNECTED, 30000));
    ASSERT_TRUE(runEventLoopUntil([&] { return m_app.count(ACK) >= Writes; }, 20000));
    // Well after the last acknowledge: records flow and no acknowledge follows twice.
    m_controller->enableRealtime();
    const int streamed = m_app.count(READ_SENSORS);
    ASSERT_TRUE(runEventLoopUntil([&] { return m_app.count(READ_SENSORS) >= streamed + 10; }, 20000));
    EXPECT_EQ(m_app.count(ACK), Writes);
    EXPECT_EQ(m_ecu.writesApplied(), Writes);
    EXPECT_EQ(m_ecu.burns(), 0) << "the burn told lost was sent again";
    EXPECT_EQ(m_controller->getUnfinishedWriteCount(), 0u);
    for (int i = 0; i < Writes; ++i)
        EXPECT_EQ(m_ecu.pageRam(1)[static_cast<size_t>(10 + i)], value(i)) << i;
    EXPECT_EQ(m_ecu.pageFlash(1), flashBefore) << "burnt by a burn told lost";
}

TEST_F(EndToEnd, NoiseAndCrcStormsEndInTheLinksEventsNotAHang)
{
    ASSERT_NO_FATAL_FAILURE(connectAt57600());
    m_controller->enableRealtime();
    ASSERT_TRUE(runEventLoopUntil([&] { return m_app.count(READ_SENSORS) >= 5; }, 10000));

    const int down = countOf(QDC_EVENT_DEVICE_DISCONNECTED);
    m_ecu.faults().badRealtimeCrc = 1000000;
    m_ecu.faults().noise = true;
    // A storm of bad records ends the connected client; the controller reports and starts over.
    ASSERT_TRUE(runEventLoopUntil([&] { return countOf(QDC_EVENT_DEVICE_DISCONNECTED) > down; }, 20000));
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
    startController(0, true);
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

TEST_F(EndToEnd, ResumeAfterASilentStopReportsResumedAndReadsThePagesAgain)
{
    ASSERT_NO_FATAL_FAILURE(connectAt57600());
    m_controller->stop(QuorDeviceController::FLAG_SILENT_STOP);
    EXPECT_FALSE(m_app.has(QDC_EVENT_STOPPED));
    // What stopped the link (a download, a mode switch) may have left the ECU's pages other than the
    // connection read them: the resumed link reads them again, and realtime follows.
    const int readsBefore = m_ecu.pageReads();
    const size_t packetsBefore = m_app.packets.size();
    m_controller->resume(0);
    ASSERT_TRUE(waitFor(QDC_EVENT_RESUMED, 20000));
    EXPECT_TRUE(m_controller->isConnected());
    const auto pagesSince = [&] {
        return std::count_if(m_app.packets.begin() + static_cast<long>(packetsBefore), m_app.packets.end(),
                             [](int type) {
                                 return type == VezaTypesHelper::VEZA_GET_TABLEDATA ||
                                        type == VezaTypesHelper::VEZA_GET_CONFIG_1 ||
                                        type == VezaTypesHelper::VEZA_GET_CONFIG_2;
                             });
    };
    EXPECT_TRUE(runEventLoopUntil([&] { return m_ecu.pageReads() > readsBefore && pagesSince() > 0; }, 20000))
        << "the pages were not read after the resume";
    EXPECT_TRUE(runEventLoopUntil([&] { return m_app.count(READ_SENSORS) > 0; }, 20000));
}

// The traffic log the user turned on records the link after an operation gave it back (a Config Download,
// a verify), as before it: the resume opens a port of its own, and the log goes on there in the same file.
TEST_F(EndToEnd, TheTrafficLogGoesOnAfterTheLinkIsLentAndGivenBack)
{
    ASSERT_NO_FATAL_FAILURE(connectAt57600(true));
    const wxString file = m_controller->getTrafficLogFile();
    m_controller->lendLink();
    m_controller->resume(0);
    ASSERT_TRUE(waitFor(QDC_EVENT_RESUMED, 20000));
    const int realtime = m_app.count(READ_SENSORS);
    ASSERT_TRUE(runEventLoopUntil([&] { return m_app.count(READ_SENSORS) > realtime + 3; }, 20000));
    EXPECT_EQ(m_controller->getTrafficLogFile(), file);
    m_controller->disableFileLogging();
    const std::string text = TempDir::read(file);
    // The port before the resume went with the words "Logging disabled"; the requests of the resumed link
    // follow them.
    const size_t portGone = text.find("Logging disabled");
    ASSERT_NE(portGone, std::string::npos) << text.substr(text.size() > 2000 ? text.size() - 2000 : 0);
    EXPECT_NE(text.find("[ W ]", portGone), std::string::npos)
        << "nothing was logged after the resume: " << text.substr(portGone, 400);
}

// An operation may take the link the moment the window hears it was lost (before the link looks for the ECU
// again), and give it back once the cable is in: the search the loss started is void then. Left to run,
// it would replace the resumed link's client by a scan whose find the connected link ignores, and the live
// data would stop for good with the link told connected.
TEST_F(EndToEnd, ALinkLentAsItsLossIsToldAndGivenBackKeepsItsLiveDataAfterTheSearchTheLossStarted)
{
    ASSERT_NO_FATAL_FAILURE(connectAt57600());
    m_controller->enableRealtime();
    ASSERT_TRUE(runEventLoopUntil([&] { return m_app.count(READ_SENSORS) > 3; }, 20000));
    bool lent = false;
    m_app.Bind(wxEVT_QUOR_DEVICE_CONTROLLER, [&](QuorDeviceControllerEvent& event) {
        event.Skip();
        if (event.GetId() == QDC_EVENT_DEVICE_DISCONNECTED && !lent)
        {
            lent = true;
            m_controller->lendLink();
        }
    });
    m_ecu.pullCable();
    ASSERT_TRUE(runEventLoopUntil([&] { return lent; }, 30000)) << "the pulled cable was not noticed";
    ASSERT_TRUE(m_ecu.plugCable());
    link();
    m_app.events.clear();
    m_controller->resume(0);
    ASSERT_TRUE(waitFor(QDC_EVENT_RESUMED, 30000));
    // The ECU's records leave at the line's rate (under 80 a second at 57600 baud): 200 of them span the
    // second after which the loss's search would have begun, on any machine.
    const int realtime = m_app.count(READ_SENSORS);
    EXPECT_TRUE(runEventLoopUntil([&] { return m_app.count(READ_SENSORS) > realtime + 200; }, 60000))
        << "the live data stopped after " << m_app.count(READ_SENSORS) - realtime << " record(s)";
    EXPECT_TRUE(m_controller->isConnected());
    EXPECT_FALSE(m_app.has(QDC_EVENT_DEVICE_DISCONNECTED));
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

TEST_F(EndToEnd, AWriteOrBurnWhileTheTriggerFrameLinkCannotBeSetUpWaitsForTheLink)
{
    m_config.serialBaudrate = 57600;
    m_ecu.setBaudRate(57600);
    m_ecu.setMode(SimK7Ecu::TRIGGER_FRAME);
    ASSERT_TRUE(m_ecu.startPty());
    link();
    startController();
    ASSERT_TRUE(runEventLoopUntil([&] { return m_controller->getLinkMode() == 1; }, 30000));
    m_controller->request(givenForTheSimEcu<WritePageCommand>(0, 5, 0x42));
    m_controller->request(givenForTheSimEcu<BurnCommand>());
    m_controller->request(linksOwnRequest<ReadAllPageCommand>());
    // Given for the ECU before the link knows which one answers: they wait to learn it.
    EXPECT_EQ(m_controller->getUnfinishedWriteCount() + m_controller->getBoundCommandCount(), 2u)
        << "the write and the burn wait, the read does not";
    ASSERT_TRUE(waitFor(QDC_EVENT_DEVICE_CANNOT_CONNECT, 30000));
    // The link's end tells them not run: none is kept for a later link, whichever ECU it finds.
    EXPECT_EQ(m_controller->getBoundCommandCount(), 0u);
    EXPECT_EQ(m_controller->getUnfinishedWriteCount(), 0u);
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

namespace {

/// How the link goes while a lock's Send waits in its queue.
enum class LinkGoes
{
    CablePulledAndTheSameUnitBack,
    EcuSilentAndThenAnsweringAgain,
    Stopped,
};

struct QueuedSendCase
{
    const char* name;
    LinkGoes goes;
    /// The words it is told in, after its name.
    const char* why;
};

class QueuedLockSend : public EndToEnd, public ::testing::WithParamInterface<QueuedSendCase>
{
};

const OperationUnit LockSend{SimK7Ecu::SerialText, "Tools > Ignition Lock > Send"};

std::unique_ptr<StringCommand> lockText(unsigned value, bool release)
{
    auto command = LockSend.make<StringCommand>(wxString::Format("Manmda%02Xmbye", value), 0, false);
    command->keepAcrossReconnect = release;
    return command;
}

} // namespace

// On the MegaTune link at the line's own pace, a lock's Send waits in the link's queue behind a realtime
// answer frozen part-way, and a release behind it, when the link goes: the Send is told not sent once, with
// why, and no ECU ever takes it, while the release is kept and goes to the same ECU on its return. A Send
// given once the ECU is back reaches it, after the release and with nothing of the first before it.
TEST_P(QueuedLockSend, IsToldNotSentOnceAndNeverReachesTheEcuAfterTheLinkGoes)
{
    const QueuedSendCase& row = GetParam();
    m_ecu.setByteTimed(true);
    ASSERT_NO_FATAL_FAILURE(connectAt57600());
    m_controller->enableRealtime();
    ASSERT_TRUE(runEventLoopUntil([&] { return m_app.count(READ_SENSORS) >= 5; }, 10000)) << "no live data";
    // A record stops after its first bytes: the link owes the rest, so nothing queued behind it leaves.
    m_ecu.faults().stallMs = 0;
    m_ecu.faults().stallAfter = 10;
    ASSERT_TRUE(runEventLoopUntil([&] { return m_ecu.faults().frozen.load(); }, 20000))
        << "no record stopped part-way";
    const size_t locksBefore = m_ecu.lockCommands().size();
    m_controller->request(lockText(0x0A, false));
    m_controller->request(lockText(0x00, true));
    EXPECT_EQ(m_controller->getQueuedCommandCount(), 2u) << "the Send did not wait in the link's queue";

    const int down = countOf(QDC_EVENT_DEVICE_DISCONNECTED);
    switch (row.goes)
    {
    case LinkGoes::CablePulledAndTheSameUnitBack:
        m_ecu.pullCable();
        break;
    case LinkGoes::EcuSilentAndThenAnsweringAgain:
        break;
    case LinkGoes::Stopped:
        m_controller->stop(0);
        break;
    }
    const wxString told = wxString(LockSend.givenBy()) + ": " + row.why;
    ASSERT_TRUE(runEventLoopUntil(
        [&] { return std::find(m_app.notSent.begin(), m_app.notSent.end(), told) != m_app.notSent.end(); },
        60000))
        << "not told: " << (m_app.notSent.empty() ? wxString("nothing") : m_app.notSent.back());

    m_ecu.faults().frozen = false;
    switch (row.goes)
    {
    case LinkGoes::CablePulledAndTheSameUnitBack:
        ASSERT_TRUE(m_ecu.plugCable());
        link();
        break;
    case LinkGoes::EcuSilentAndThenAnsweringAgain:
        ASSERT_TRUE(runEventLoopUntil([&] { return countOf(QDC_EVENT_DEVICE_DISCONNECTED) > down; }, 60000))
            << "the silent ECU was not taken as gone";
        break;
    case LinkGoes::Stopped:
        m_controller->start(m_config, 0);
        break;
    }
    const int connected = countOf(QDC_EVENT_DEVICE_CONNECTED) + countOf(QDC_EVENT_DEVICE_RECONNECTED);
    ASSERT_TRUE(runEventLoopUntil(
        [&] {
            return countOf(QDC_EVENT_DEVICE_CONNECTED) + countOf(QDC_EVENT_DEVICE_RECONNECTED) > connected ||
                   m_controller->isConnected();
        },
        60000))
        << "the ECU was not connected again";
    m_controller->request(lockText(0x05, false));
    ASSERT_TRUE(runEventLoopUntil(
        [&] {
            const std::vector<std::string> locks = m_ecu.lockCommands();
            return std::find(locks.begin() + static_cast<long>(locksBefore), locks.end(), "mda05") !=
                   locks.end();
        },
        60000))
        << "a Send given after the return never reached the ECU";
    const std::vector<std::string> locks = m_ecu.lockCommands();
    const std::vector<std::string> taken(locks.begin() + static_cast<long>(locksBefore), locks.end());
    EXPECT_EQ(std::count(taken.begin(), taken.end(), "mda0A"), 0) << "the Send told not sent reached the ECU";
    if (row.goes != LinkGoes::Stopped)
        EXPECT_EQ(taken, (std::vector<std::string>{"mda00", "mda05"})) << "the release was not kept";
    EXPECT_EQ(std::count(m_app.notSent.begin(), m_app.notSent.end(), told), 1);
    EXPECT_EQ(m_app.notSent.size(), 1u) << m_app.notSent.back();
}

INSTANTIATE_TEST_SUITE_P(
    Roads, QueuedLockSend,
    ::testing::Values(
        QueuedSendCase{"CablePulledAndTheSameUnitBack", LinkGoes::CablePulledAndTheSameUnitBack,
                       "the link to the ECU was lost before it went"},
        QueuedSendCase{"EcuSilentAndThenAnsweringAgain", LinkGoes::EcuSilentAndThenAnsweringAgain,
                       "the link to the ECU was lost before it went"},
        QueuedSendCase{"Stopped", LinkGoes::Stopped, "the link to the ECU was stopped before it went"}),
    [](const ::testing::TestParamInfo<QueuedSendCase>& info) { return std::string(info.param.name); });
