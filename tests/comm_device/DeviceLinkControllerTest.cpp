// The device controller's settings decisions without a link, its port change under a running read, an
// operation gone while it waited for the link, and the AIM dash clients.
#include "comm/device/AIMDetector.h"
#include "comm/device/QuorDeviceController.h"
#include "comm/device/SerialPortScanner.h"
#include "comm/device/boot/FirmwareVerifyController.h"
#include "comm/link/CommunicationController2.h"
#include "comm/link/SerialPortHandlerFactory.h"
#include "comm/packets/PacketEvents.h"
#include "comm/packets/VEZAPacket.h"
#include "config/UserLog.h"
#include "tests/comm_device/DeviceLinkTestSupport.h"

#include "tests/support/EventLoop.h"

#include <wx/app.h>

#include "tests/support/ToldSeconds.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <set>
#include <thread>

TEST(DeviceController, MegatuneSettingsByDeviceAndFirmware)
{
    struct Case
    {
        int device;
        FirmwareVersion version;
        int realtimeCheck, pageCheck;
        bool table;
        const char* command;
        int subtype, minLength;
    } cases[] = {
        {ECUInfo::DEVICE_K7, FirmwareVersion(1, 1, 74), 0, 0, false, "D", 1, 45},
        {ECUInfo::DEVICE_K7, FirmwareVersion(1, 1, 75), 1, 0, false, "D", 1, 45},
        {ECUInfo::DEVICE_K7, FirmwareVersion(1, 1, 85), 1, 0, false, "D", 1, 45},
        {ECUInfo::DEVICE_K7, FirmwareVersion(1, 1, 86), 1, 1, false, "D", 1, 45},
        {ECUInfo::DEVICE_K7, FirmwareVersion(1, 1, 89), 1, 1, true, "D", 1, 45},
        {ECUInfo::DEVICE_ZELTA, FirmwareVersion(1, 5, 0), 0, 0, false, "A.", 3, 30},
    };
    for (const Case& c : cases)
    {
        QuorDeviceController controller{CommunicationConfig()};
        controller.linkDeviceInfo().setDevice(c.device);
        controller.setMegatuneFirmwareVersion(c.version);
        controller.initDetectedMegatuneConfig();
        const MegatuneConfig& config = controller.getMegatuneConfig();
        const wxString name = c.version.toString();
        EXPECT_EQ(config.realtimeCheckType, c.realtimeCheck) << name;
        EXPECT_EQ(config.pageCheckType, c.pageCheck) << name;
        EXPECT_EQ(config.hasPageSizeAndCrc, c.table) << name;
        EXPECT_EQ(config.realtimeCommand, c.command) << name;
        EXPECT_EQ(config.realtimeSubtype, c.subtype) << name;
        EXPECT_EQ(config.minRealtimeLength, c.minLength) << name;
        EXPECT_EQ(config.realtimeLength, 100) << name;
        EXPECT_EQ(config.realtimeFallback, c.device == ECUInfo::DEVICE_K7 ? 1 : 0) << name;
    }
}

TEST(DeviceController, LinkSettingsQueries)
{
    CommunicationConfig tcp;
    tcp.mode = "TCP";
    tcp.useTelnet = false;
    tcp.preferredBaudrate = 38400;
    tcp.telnetPreferredBaudrate = 115200;
    QuorDeviceController plain(tcp);
    EXPECT_FALSE(plain.isUseSerialComm());
    EXPECT_EQ(plain.getPreferredBaudrate(), 38400u);
    tcp.useTelnet = true;
    QuorDeviceController telnet(tcp);
    EXPECT_TRUE(telnet.isUseSerialComm());
    EXPECT_EQ(telnet.getPreferredBaudrate(), 115200u);

    CommunicationConfig disabled;
    disabled.comm_enabled = 0;
    QuorDeviceController off(disabled);
    off.start(0);
    EXPECT_FALSE(off.isWorking());
    EXPECT_FALSE(off.isDeviceReconnected());
}

TEST(AIMDetector, PostsWantedRecordsAndEndsAfterSilence)
{
    struct Sink : wxEvtHandler
    {
        Sink()
        {
            Bind(wxEVT_INPUT, [this](InputEvent& e) { packets.push_back(e.GetPacket()); });
            Bind(wxEVT_AIMDETECTOR, [this](AIMDetectorEvent& e) { results.push_back(e.GetResult()); });
        }
        void drain()
        {
            while (m_pendingEvents && !m_pendingEvents->IsEmpty())
                ProcessPendingEvents();
        }
        std::vector<VEZAPacket> packets;
        std::vector<wxString> results;
    } sink;
    const Bytes record = {7, 0xA3, 0x12, 0x34, static_cast<unsigned char>(7 + 0xA3 + 0x12 + 0x34)};
    for (bool filtered : {true, false})
    {
        FakeClock clock;
        AIMDisplayHelper::setRequiredChannels(filtered ? std::vector<int>{3, 5} : std::vector<int>{});
        AIMDetector detector(&sink);
        ScriptedWorker worker(detector, nullptr, &clock);
        worker.inject(record);
        ASSERT_TRUE(worker.run());
        EXPECT_EQ(worker.passes(), 1 + 41);
        sink.drain();
    }
    AIMDisplayHelper::setRequiredChannels({});
    ASSERT_EQ(sink.packets.size(), 1u);
    EXPECT_EQ(sink.packets[0].getType(), 145);
    EXPECT_EQ(sink.packets[0].data()[0], 7);
    EXPECT_EQ(sink.packets[0].data()[1], 0x12);
    EXPECT_EQ(sink.results, (std::vector<wxString>{"TIMEOUT", "TIMEOUT"}));
}

TEST(AIMDeviceController, RefusesALinkWithoutASerialPort)
{
    AIMLinkConfig config;
    config.connectionKind = "TCP";
    AIMDeviceController controller(config, nullptr);
    EXPECT_FALSE(controller.start());
    EXPECT_TRUE(controller.isStopped());
}

namespace {
/// A port whose reads (or, when `heldCall` says so, its rate changes, clears or closes made off the window
/// thread) block while `hold` is set, and which notes whether it was destroyed while one of its reads was
/// still running on the link's worker.
class HeldPort : public CommunicationBase
{
public:
    enum Call
    {
        CALL_READ,
        CALL_SET_BAUD_RATE,
        CALL_CLEAR,
        CALL_CLOSE
    };
    struct Shared
    {
        std::mutex lock;
        std::condition_variable changed;
        bool hold = true;
        Call heldCall = CALL_READ;
        std::thread::id windowThread = std::this_thread::get_id();
        int reading = 0;              // reads inside Read() now
        int inHeldCall = 0;           // calls of `heldCall` other than a read that block now
        int destroyed = 0;            // ports destroyed
        int destroyedUnderARead = 0;  // ports destroyed while a read was inside them
        int calls = 0;                // sends and reads begun
        std::set<const void*> inRead; // the ports a read is inside now
        std::set<const void*> closed; // the ports closed at least once
        int freeReads = -1;           // when not negative: reads that return at once before one fails
                                      // (a port gone), after which the reads are held again
    };
    explicit HeldPort(Shared& shared) : CommunicationBase(PORT_KIND_OTHER), m_shared(shared) {}
    ~HeldPort() override
    {
        std::lock_guard<std::mutex> guard(m_shared.lock);
        ++m_shared.destroyed;
        if (m_shared.inRead.count(this) != 0)
            ++m_shared.destroyedUnderARead;
        m_shared.changed.notify_all();
    }
    int SendString(const unsigned char*, unsigned length) override
    {
        std::lock_guard<std::mutex> guard(m_shared.lock);
        ++m_shared.calls;
        return static_cast<int>(length);
    }
    int Read(unsigned char*, unsigned) override
    {
        // Nothing of the port itself is touched after the wait: it may be gone by then.
        Shared& shared = m_shared;
        const void* self = this;
        std::unique_lock<std::mutex> guard(shared.lock);
        ++shared.calls;
        if (shared.heldCall != CALL_READ)
            return 0;
        if (shared.freeReads > 0)
        {
            --shared.freeReads;
            return 0;
        }
        if (shared.freeReads == 0)
        {
            shared.freeReads = -1;
            shared.hold = true;
            return -1;
        }
        shared.inRead.insert(self);
        ++shared.reading;
        shared.changed.notify_all();
        shared.changed.wait(guard, [&] { return !shared.hold; });
        --shared.reading;
        shared.inRead.erase(self);
        return 0;
    }
    int ReadString(unsigned char* buffer, unsigned length) override { return Read(buffer, length); }
    void setBaudRate(int rate) override
    {
        holdIf(CALL_SET_BAUD_RATE);
        m_rate = rate;
    }
    int getBaudRate() override { return m_rate; }
    void setPortName(const wxString&) override {}
    wxString getPortName() const override { return "held"; }
    int open() override { return 0; }
    void close() override
    {
        {
            std::lock_guard<std::mutex> guard(m_shared.lock);
            m_shared.closed.insert(this);
        }
        holdIf(CALL_CLOSE);
    }
    int clear() override
    {
        holdIf(CALL_CLEAR);
        return 0;
    }
    bool IsOpen() override { return true; }

private:
    void holdIf(Call call)
    {
        Shared& shared = m_shared;
        std::unique_lock<std::mutex> guard(shared.lock);
        if (shared.heldCall != call || std::this_thread::get_id() == shared.windowThread)
            return;
        ++shared.inHeldCall;
        shared.changed.notify_all();
        shared.changed.wait(guard, [&] { return !shared.hold; });
        --shared.inHeldCall;
    }

    Shared& m_shared;
    int m_rate = 115200;
};

/// Runs the event loop until the link's worker is inside a read of a held port.
bool awaitHeldRead(HeldPort::Shared& shared)
{
    return runEventLoopUntil(
        [&] {
            std::lock_guard<std::mutex> guard(shared.lock);
            return shared.reading > 0;
        },
        30000);
}

/// A thread that lets the held read go once a port has been destroyed, or after a second if none is.
std::thread releaseHeldReadOnceAPortIsDestroyed(HeldPort::Shared& shared)
{
    return std::thread([&shared] {
        std::unique_lock<std::mutex> guard(shared.lock);
        shared.changed.wait_for(guard, std::chrono::seconds(1), [&] { return shared.destroyed > 0; });
        shared.hold = false;
        shared.changed.notify_all();
    });
}
/// The device controller's ports are HeldPorts on `shared` while this lives (each made one recorded in
/// `made` when given); the controller's hooks are back to none after it.
class HeldPortHooks
{
public:
    explicit HeldPortHooks(HeldPort::Shared& shared, std::vector<const void*>* made = nullptr)
    {
        DeviceControllerHooks hooks;
        hooks.transport = [&shared, made](const CommunicationConfig&) -> CommunicationBase* {
            auto* port = new HeldPort(shared);
            if (made)
                made->push_back(port);
            return port;
        };
        QuorDeviceController::setHooks(hooks);
    }
    ~HeldPortHooks() { QuorDeviceController::setHooks(DeviceControllerHooks::defaults()); }
    HeldPortHooks(const HeldPortHooks&) = delete;
    HeldPortHooks& operator=(const HeldPortHooks&) = delete;
};

/// A serial link on the held port at 115200 baud, the rate it is found at first.
CommunicationConfig heldPortConfig()
{
    CommunicationConfig config;
    config.mode = "SERIAL";
    config.port = "held";
    config.serialBaudrate = 115200;
    config.preferredBaudrate = 115200;
    config.timeout = 100;
    return config;
}
} // namespace

// A resume (the end of a firmware transfer, a mode switch) replaces the port while the link's worker may
// be inside a read on the old one: the old port goes only after that read has returned.
TEST(DeviceController, AResumeLeavesTheOldPortToTheWorkerUntilItsReadReturns)
{
    HeldPort::Shared shared;
    HeldPortHooks hooks(shared);
    const CommunicationConfig config = heldPortConfig();
    {
        QuorDeviceController controller(config);
        wxEvtHandler sink;
        controller.setEventHandler(&sink);
        controller.start(config, 0);
        ASSERT_TRUE(awaitHeldRead(shared));
        std::thread release = releaseHeldReadOnceAPortIsDestroyed(shared);
        controller.resume(0);
        release.join();
        {
            std::lock_guard<std::mutex> guard(shared.lock);
            EXPECT_EQ(shared.destroyed, 1) << "the resume replaced the port";
            EXPECT_EQ(shared.destroyedUnderARead, 0);
        }
        controller.stop(QuorDeviceController::FLAG_SILENT_STOP);
        runEventLoopUntil([&] { return controller.m_commController->hasEnded(); }, 30000);
    }
    EXPECT_EQ(shared.destroyedUnderARead, 0);
}

// An operation (a firmware patch check, verify or upload, a configuration download) takes the link and
// waits for the link's worker to let go of the client it ran; gone before that (its wizard closed in its
// first moments), nothing of it ran on the link, and the link lent for it goes back to the controller
// instead of staying lent: no detection, no client of the controller's own, the ECU never found again.
TEST(DeviceController, AnOperationGoneWhileItWaitsForTheLinksWorkerGivesTheLinkBack)
{
    struct Case
    {
        const char* operation;
        std::function<std::shared_ptr<wxEvtHandler>(QuorDeviceController&, wxEvtHandler&)> take;
    };
    const Case cases[] = {
        {"a patch check",
         [](QuorDeviceController& c, wxEvtHandler& sink) {
             auto verify = std::make_shared<FirmwareVerifyController>(&c, &sink, OperationUnit::linksOwn());
             verify->checkFirmwarePatches();
             return std::shared_ptr<wxEvtHandler>(verify);
         }},
        {"a verify",
         [](QuorDeviceController& c, wxEvtHandler& sink) {
             auto verify = std::make_shared<FirmwareVerifyController>(&c, &sink, OperationUnit::linksOwn());
             verify->verify(nullptr);
             return std::shared_ptr<wxEvtHandler>(verify);
         }},
        {"a configuration download",
         [](QuorDeviceController& c, wxEvtHandler& sink) {
             auto download = std::make_shared<ConfigDownloadController>(&c, &sink, OperationUnit::linksOwn());
             download->start();
             return std::shared_ptr<wxEvtHandler>(download);
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.operation);
        HeldPort::Shared shared;
        HeldPortHooks hooks(shared);
        const CommunicationConfig config = heldPortConfig();
        {
            QuorDeviceController controller(config);
            wxEvtHandler sink;
            controller.setEventHandler(&sink);
            controller.start(config, 0);
            ASSERT_TRUE(awaitHeldRead(shared));
            // The worker is held in its read past the take's stop: the take waits for it.
            std::shared_ptr<wxEvtHandler> operation = c.take(controller, sink);
            ASSERT_TRUE(controller.getFSM()->isLent());
            ASSERT_FALSE(controller.m_commController->hasEnded());
            {
                std::lock_guard<std::mutex> guard(shared.lock);
                shared.hold = false;
                shared.changed.notify_all();
            }
            // The worker lets go; the take's look at it, a timer of the window thread, has not come yet.
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
            while (!controller.m_commController->hasEnded() && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            ASSERT_TRUE(controller.m_commController->hasEnded());
            operation.reset();
            EXPECT_FALSE(controller.getFSM()->isLent()) << "the link stays lent to an operation that is gone";
            EXPECT_TRUE(runEventLoopUntil([&] { return controller.m_commController->isRunning(); }, 30000))
                << "nothing runs on the link again";
            controller.stop(QuorDeviceController::FLAG_SILENT_STOP);
            runEventLoopUntil([&] { return controller.m_commController->hasEnded(); }, 30000);
        }
    }
}

// A run of the link's worker that ended on a failed port just before the link was resumed (the end of a
// download, a firmware transfer or a mode switch) reports the failure after the resume has begun on the new
// port: that report is of the old run, and leaves the resume alone instead of resetting it, taking the
// device as unknown and telling the window that the port cannot be opened.
TEST(DeviceController, APortFailureOfARunFromBeforeAResumeLeavesTheResumeAlone)
{
    HeldPort::Shared shared;
    HeldPortHooks hooks(shared);
    const CommunicationConfig config = heldPortConfig();
    {
        QuorDeviceController controller(config);
        wxEvtHandler sink;
        std::vector<wxString> heard;
        sink.Bind(wxEVT_COMMUNICATION, [&](CommunicationEvent& event) { heard.push_back(event.toString()); });
        controller.setEventHandler(&sink);
        controller.start(config, 0);
        ASSERT_TRUE(awaitHeldRead(shared));
        {
            std::lock_guard<std::mutex> guard(shared.lock);
            // Past the reads that clear the line: the failure ends a pass of the scan.
            shared.freeReads = 80;
            shared.hold = false;
            shared.changed.notify_all();
        }
        // The run has ended on the failure; its report waits for the window thread.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!controller.m_commController->hasEnded() && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_TRUE(controller.m_commController->hasEnded());
        controller.resume(0);
        // The resume's scan reads the new port, and every report on its way has been handled.
        ASSERT_TRUE(awaitHeldRead(shared));
        ASSERT_TRUE(runEventLoopUntil([] { return !wxTheApp->HasPendingEvents(); }, 30000));
        EXPECT_TRUE(heard.empty()) << "the window heard " << (heard.empty() ? wxString() : heard.front());
        EXPECT_FALSE(controller.getFSM()->isDetecting()) << "the resume was reset";
        controller.stop(QuorDeviceController::FLAG_SILENT_STOP);
        {
            std::lock_guard<std::mutex> guard(shared.lock);
            shared.hold = false;
            shared.changed.notify_all();
        }
        runEventLoopUntil([&] { return controller.m_commController->hasEnded(); }, 30000);
    }
}

// A resume that could not wait for the worker's pass on the old port (its read blocks past the bound) leaves
// that port to the pass. Once the pass lets go of it, the old port is closed, not only when the link is
// destroyed: a serial device that its first opener locks for itself would otherwise refuse every open of the
// new port, and the link would not find the ECU again until the program ends.
TEST(DeviceController, AnOldPortAResumeLeftToTheWorkerIsClosedOnceTheWorkerLetsGoOfIt)
{
    HeldPort::Shared shared;
    std::vector<const void*> made;
    HeldPortHooks hooks(shared, &made);
    QuorDeviceController::setTransportReleaseBound(200);
    const CommunicationConfig config = heldPortConfig();
    {
        QuorDeviceController controller(config);
        wxEvtHandler sink;
        controller.setEventHandler(&sink);
        controller.start(config, 0);
        ASSERT_TRUE(awaitHeldRead(shared));
        controller.resume(0);
        ASSERT_EQ(made.size(), 2u) << "the resume put in a new port";
        const void* old = made.front();
        {
            std::lock_guard<std::mutex> guard(shared.lock);
            EXPECT_EQ(shared.closed.count(old), 0u) << "the old port was closed under the worker's read";
            shared.hold = false;
            shared.changed.notify_all();
        }
        EXPECT_TRUE(runEventLoopUntil(
            [&] {
                std::lock_guard<std::mutex> guard(shared.lock);
                return shared.closed.count(old) != 0;
            },
            30000))
            << "the old port stays open until the link is destroyed";
        EXPECT_EQ(shared.destroyed, 0) << "a port went while the link still owns it";
        controller.stop(QuorDeviceController::FLAG_SILENT_STOP);
        runEventLoopUntil([&] { return controller.m_commController->hasEnded(); }, 30000);
    }
    QuorDeviceController::setTransportReleaseBound(0);
    EXPECT_EQ(shared.destroyedUnderARead, 0);
}

namespace {
class ToldErrors : public UserLogSinkIF
{
public:
    void PutLog(UserLogType type, const wxString& html, UserLogLineSize, ShowPolicy) override
    {
        if (type == UL_ERROR)
            errors.push_back(html);
    }
    std::vector<wxString> errors;
};
} // namespace

// The link closed (the program's exit, a settings change) while its worker is held in a port read that does
// not return: the close returns after its bound with the read still blocked, the user is told, and when the
// port lets go the worker calls nothing more (no client, no port, no gone controller) and the port it was in
// is not destroyed under it.
TEST(DeviceController, AClosedLinkWhosePortReadBlocksIsLeftAfterABoundToldAndCallsNothingAfter)
{
    HeldPort::Shared shared;
    HeldPortHooks hooks(shared);
    QuorDeviceController::setCloseBound(300);
    const CommunicationConfig config = heldPortConfig();
    ToldErrors told;
    UserLog::Scoped log(&told);
    auto* controller = new QuorDeviceController(config);
    wxEvtHandler sink;
    controller->setEventHandler(&sink);
    controller->start(config, 0);
    ASSERT_TRUE(runEventLoopUntil(
        [&] {
            std::lock_guard<std::mutex> guard(shared.lock);
            return shared.reading > 0;
        },
        60000));
    CommunicationController2* worker = controller->m_commController;
    ASSERT_TRUE(worker->isRunning()) << "the read that blocks is not the link's worker's";

    // A close that waits for the port would keep the test here for ever; the port lets go after a minute
    // without the close, so that such a close fails below instead.
    bool closed = false;
    std::thread lastResort([&] {
        std::unique_lock<std::mutex> guard(shared.lock);
        if (!shared.changed.wait_for(guard, std::chrono::seconds(60), [&] { return closed; }))
        {
            shared.hold = false;
            shared.changed.notify_all();
        }
    });
    delete controller;
    int callsAtTheClose = 0;
    bool stillBlocked = false;
    {
        std::lock_guard<std::mutex> guard(shared.lock);
        closed = true;
        stillBlocked = shared.reading > 0;
        callsAtTheClose = shared.calls;
        shared.changed.notify_all();
    }
    lastResort.join();
    EXPECT_TRUE(stillBlocked) << "the close waited until the port let go";
    ASSERT_EQ(told.errors.size(), 1u);
    // The time the worker has really been in the port, which is at least the bound it was waited.
    EXPECT_GE(toldSeconds(told.errors[0], "port has not answered for "), 0.25) << told.errors[0];

    if (stillBlocked)
    {
        // The worker was left to the blocked read: it ends once the port lets go, calling nothing on the way.
        {
            std::lock_guard<std::mutex> guard(shared.lock);
            shared.hold = false;
            shared.changed.notify_all();
        }
        // What the left worker used (the worker itself among it) is freed once it has ended, not kept until
        // the program ends.
        EXPECT_TRUE(runEventLoopUntil(
            [&] {
                std::lock_guard<std::mutex> guard(shared.lock);
                return shared.destroyed > 0;
            },
            60000))
            << "the port the left worker used was never freed";
        runEventLoopFor(200);
        std::lock_guard<std::mutex> guard(shared.lock);
        EXPECT_EQ(shared.calls, callsAtTheClose) << "the left worker went on using the port";
        EXPECT_EQ(shared.destroyedUnderARead, 0);
    }
    QuorDeviceController::setCloseBound(0);
}

// The link closed while its worker is held inside a client's own call into the port (the port scan's rate
// change or clear at the start of a try, a pulled adapter): the close returns after its bound with the call
// still blocked, the user is told, and when the port lets go the scan goes no further (no send, no read, no
// report into the gone controller's state machine).
TEST(DeviceController, AClosedLinkWhoseClientBlocksInItsOwnPortCallIsLeftAfterABoundToldAndCallsNothingAfter)
{
    struct Case
    {
        const char* name;
        HeldPort::Call held;
    };
    for (const Case& c : {Case{"the scan's rate change", HeldPort::CALL_SET_BAUD_RATE},
                          Case{"the scan's clear", HeldPort::CALL_CLEAR}})
    {
        SCOPED_TRACE(c.name);
        HeldPort::Shared shared;
        shared.heldCall = c.held;
        HeldPortHooks hooks(shared);
        QuorDeviceController::setCloseBound(300);
        const CommunicationConfig config = heldPortConfig();
        ToldErrors told;
        UserLog::Scoped log(&told);
        auto* controller = new QuorDeviceController(config);
        wxEvtHandler sink;
        controller->setEventHandler(&sink);
        controller->start(config, 0);
        ASSERT_TRUE(runEventLoopUntil(
            [&] {
                std::lock_guard<std::mutex> guard(shared.lock);
                return shared.inHeldCall > 0;
            },
            60000))
            << "the scan never reached the port's call";

        bool closed = false;
        std::thread lastResort([&] {
            std::unique_lock<std::mutex> guard(shared.lock);
            if (!shared.changed.wait_for(guard, std::chrono::seconds(60), [&] { return closed; }))
            {
                shared.hold = false;
                shared.changed.notify_all();
            }
        });
        delete controller;
        int callsAtTheClose = 0;
        bool stillBlocked = false;
        {
            std::lock_guard<std::mutex> guard(shared.lock);
            closed = true;
            stillBlocked = shared.inHeldCall > 0;
            callsAtTheClose = shared.calls;
            shared.changed.notify_all();
        }
        lastResort.join();
        EXPECT_TRUE(stillBlocked) << "the close waited until the port let go";
        ASSERT_EQ(told.errors.size(), 1u);
        // The time the worker has really been in the port, which is at least the bound it was waited.
        EXPECT_GE(toldSeconds(told.errors[0], "port has not answered for "), 0.25) << told.errors[0];

        if (stillBlocked)
        {
            {
                std::lock_guard<std::mutex> guard(shared.lock);
                shared.hold = false;
                shared.changed.notify_all();
            }
            // What the left worker used (the worker itself among it) is freed once it has ended.
            EXPECT_TRUE(runEventLoopUntil(
                [&] {
                    std::lock_guard<std::mutex> guard(shared.lock);
                    return shared.destroyed > 0;
                },
                60000))
                << "the port the left worker used was never freed";
            runEventLoopFor(200);
            std::lock_guard<std::mutex> guard(shared.lock);
            EXPECT_EQ(shared.calls, callsAtTheClose) << "the left scan went on using the port";
        }
        QuorDeviceController::setCloseBound(0);
    }
}

// A stop of the AIM dash's link (its test window closed) while the worker is inside a read, as on a busy
// machine: the stop gives up waiting for the step after a tenth of a second, and the port went with the read
// still in it. It goes only once the read has returned.
TEST(AIMDeviceController, AStopLeavesThePortToTheWorkerUntilItsReadReturns)
{
    HeldPort::Shared shared;
    AIMLinkConfig config;
    config.portName = "held";
    wxEvtHandler sink;
    {
        AIMDeviceController controller(config, &sink);
        controller.setPortMaker(
            [&shared](SerialConfig*) -> CommunicationBase* { return new HeldPort(shared); });
        ASSERT_TRUE(controller.start());
        ASSERT_TRUE(awaitHeldRead(shared));
        std::thread release = releaseHeldReadOnceAPortIsDestroyed(shared);
        controller.stop();
        release.join();
        std::lock_guard<std::mutex> guard(shared.lock);
        EXPECT_EQ(shared.destroyed, 1) << "the stop released the port";
        EXPECT_EQ(shared.destroyedUnderARead, 0);
    }
    EXPECT_EQ(shared.destroyedUnderARead, 0);
}

namespace {
/// The owner of a scan or a dash link: what it is told after the link was closed is a call of a gone owner.
class ClosedOwner : public wxEvtHandler
{
public:
    void QueueEvent(wxEvent* event) override
    {
        note();
        delete event;
    }
    void AddPendingEvent(const wxEvent&) override { note(); }
    std::atomic<bool> closed{false};
    std::atomic<int> toldAfterTheClose{0};

private:
    void note()
    {
        if (closed)
            ++toldAfterTheClose;
    }
};
} // namespace

// A port scan or an AIM dash link closed (its window, the program's exit) while its worker is held in a port
// read that does not return: the close returns after its bound with the read still blocked, the user is told,
// and when the port lets go nothing more is read or sent, nothing reaches the closed owner, and the port is
// not destroyed under the read.
TEST(PortOwners, ACloseWhileThePortReadBlocksIsBoundedToldAndCallsNothingAfter)
{
    enum Owner
    {
        SERIAL_SCAN,
        AIM_DASH
    };
    struct Case
    {
        const char* name;
        Owner owner;
    };
    for (const Case& c : {Case{"the serial port scan", SERIAL_SCAN}, Case{"the AIM dash link", AIM_DASH}})
    {
        SCOPED_TRACE(c.name);
        HeldPort::Shared shared;
        SerialPortHandlerFactory::MakerScope ports(
            [&shared](SerialConfig*) -> CommunicationBase* { return new HeldPort(shared); });
        CommunicationController2::setOwnerEndBound(300);
        ToldErrors told;
        UserLog::Scoped log(&told);
        ClosedOwner owner;
        std::function<void()> close;
        if (c.owner == SERIAL_SCAN)
        {
            wxArrayString names;
            names.Add("held");
            auto* scanner = new SerialPortScanner(&owner, names, {19200}, 50, 0);
            close = [scanner] { delete scanner; };
        }
        else
        {
            AIMLinkConfig config;
            config.portName = "held";
            auto* dash = new AIMDeviceController(config, &owner);
            ASSERT_TRUE(dash->start());
            close = [dash] { delete dash; };
        }
        ASSERT_TRUE(awaitHeldRead(shared));

        bool closed = false;
        std::thread lastResort([&] {
            std::unique_lock<std::mutex> guard(shared.lock);
            if (!shared.changed.wait_for(guard, std::chrono::seconds(60), [&] { return closed; }))
            {
                shared.hold = false;
                shared.changed.notify_all();
            }
        });
        close();
        owner.closed = true;
        int callsAtTheClose = 0;
        bool stillBlocked = false;
        {
            std::lock_guard<std::mutex> guard(shared.lock);
            closed = true;
            stillBlocked = shared.reading > 0;
            callsAtTheClose = shared.calls;
            shared.changed.notify_all();
        }
        lastResort.join();
        EXPECT_TRUE(stillBlocked) << "the close waited until the port let go";
        ASSERT_EQ(told.errors.size(), 1u);
        // The time the worker has really been in the port, which is at least the bound it was waited.
        EXPECT_GE(toldSeconds(told.errors[0], "port has not answered for "), 0.25) << told.errors[0];

        {
            std::lock_guard<std::mutex> guard(shared.lock);
            shared.hold = false;
            shared.changed.notify_all();
        }
        EXPECT_TRUE(runEventLoopUntil(
            [&] {
                std::lock_guard<std::mutex> guard(shared.lock);
                return shared.reading == 0;
            },
            60000));
        runEventLoopFor(300);
        {
            std::lock_guard<std::mutex> guard(shared.lock);
            if (stillBlocked)
                EXPECT_EQ(shared.calls, callsAtTheClose) << "the left worker went on using the port";
            EXPECT_EQ(shared.destroyedUnderARead, 0);
        }
        EXPECT_EQ(owner.toldAfterTheClose, 0);
        // What the left worker used is freed once it has let go, not kept until the program ends.
        EXPECT_TRUE(runEventLoopUntil(
            [&] {
                std::lock_guard<std::mutex> guard(shared.lock);
                return shared.destroyed > 0;
            },
            60000))
            << "the port the left worker used was never freed";
        CommunicationController2::setOwnerEndBound(0);
    }
}
