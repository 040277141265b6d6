// The device controller's default trigger-frame link: the real controller, worker and serial transport
// over a pty against the simulated trigger-frame ECU, from detection to a connected, synchronised link;
// the EEPROM read's answer in each layout an ECU may give it; the link's own answer to a baud rate the
// ECU cannot be clocked at; and a report of the trigger-frame link that comes after the link was taken up
// again.
#include "comm/device/DeviceControllerEvents.h"
#include "comm/device/QuorDeviceController.h"
#include "comm/device/tframe/TriggerFrameCommunicationClient.h"
#include "comm/device/tframe/TriggerFrameController.h"
#include "comm/device/tframe/TriggerFrameLinkAdapter.h"
#include "comm/device/tframe/TriggerFramePageStore.h"
#include "comm/link/CommunicationController2.h"
#include "comm/link/SerialPortHandlerSFile.h"
#include "common/DirHelper.h"
#include "common/GeneralEvent.h"
#include "config/SerialConfig.h"
#include "config/UserLog.h"
#include "tests/comm_device/TriggerFrameDeviceRig.h"
#include "tests/comm_device/TriggerFrameTestSupport.h"
#include "tests/support/EventLoop.h"
#include "tests/support/HeldReadPort.h"
#include "tests/support/SimPty.h"
#include "tests/support/SimTriggerFrameEcu.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>

using tfrig::TriggerFrameDevice;

TEST_F(TriggerFrameDevice, ConnectsInTriggerFrameModeAndSyncsThePagesIntoTheSettings)
{
    controller = std::make_unique<QuorDeviceController>(config);
    controller->setEventHandler(&app);
    controller->start(config, 0);
    ASSERT_TRUE(runEventLoopUntil([&] { return app.has(QDC_EVENT_DEVICE_CONNECTED); }, 30000));
    EXPECT_TRUE(controller->isConnected());
    EXPECT_EQ(controller->getLinkMode(), 1);
    EXPECT_TRUE(controller->getDeviceInfo().isTriggerFrameMode());
    EXPECT_EQ(controller->getFirmwareInfo().getFirmwareVersionText(), "1.1.98");
    EXPECT_TRUE(app.has(QDC_EVENT_DEVICE_FIRMWAREDATA_SYNCING));
    EXPECT_EQ(std::count(app.events.begin(), app.events.end(), QDC_EVENT_DEVICE_PAGE_SYNCED), 3);
    // The pages read over the link are the ones the settings carry, each read once.
    const MegatuneConfig& settings = controller->getMegatuneConfig();
    EXPECT_EQ(settings.pages.size(), 4u);
    ASSERT_EQ(settings.pageSizes.count(1), 1u);
    EXPECT_EQ(settings.pageSizes.at(1), 8);
    EXPECT_EQ(ecu.countRequests(0xF4), 2u);
}

TEST(TriggerFrameLinkAdapter, KnowsItsClientsAndTurnsAnUnsettableRateIntoATimeOut)
{
    EventRecorder owner;
    EventRecorder baudHandler;
    VEZADescriptor descriptor;
    describeEcu(descriptor, false);
    MegatuneConfig settings;
    TriggerFrameLinkAdapter link(&owner, &descriptor, &settings);

    std::unique_ptr<CommunicationControllerClient> client(link.createClient(nullptr));
    EXPECT_TRUE(link.isClient(client.get()));
    EXPECT_FALSE(link.isClient(nullptr));

    link.changeBaudrate(1200, &baudHandler);
    EXPECT_EQ(baudHandler.names(), std::vector<wxString>{"TIMEOUT"});
    EXPECT_EQ(link.controller().getQueue()->queuedCount(), 0u);
}

TEST_F(TriggerFrameDevice, APageTheEcuRefusesEndsTheConnectStepInsteadOfWaitingForItForEver)
{
    // In each of the three reads of all pages the step makes before it gives up, both page reads are
    // refused, and again when they are asked once more: every read ends with them lost. The connection step
    // fails as after a time-out, and the next try, which the ECU answers, connects.
    ecu.injectErrorAnswer(0xF4, 0x0001, 12);
    controller = std::make_unique<QuorDeviceController>(config);
    controller->setEventHandler(&app);
    controller->start(config, 0);
    ASSERT_TRUE(runEventLoopUntil([&] { return app.has(QDC_EVENT_DEVICE_CONNECTED); }, 60000))
        << "page reads: " << ecu.countRequests(0xF4);
    const auto disconnected = std::find(app.events.begin(), app.events.end(), QDC_EVENT_DEVICE_DISCONNECTED);
    ASSERT_NE(disconnected, app.events.end()) << "the failed step was not reported";
    EXPECT_LT(disconnected - app.events.begin(),
              std::find(app.events.begin(), app.events.end(), QDC_EVENT_DEVICE_CONNECTED) -
                  app.events.begin());
    EXPECT_TRUE(controller->isConnected());
    EXPECT_GE(ecu.countRequests(0xF4), 4u);
}

TEST_F(TriggerFrameDevice, AnEepromAnswerInAnyLayoutConnectsAndOneNotUnderstoodIsToldAsSuch)
{
    // The ECU's EEPROM from byte 192 (block 12, which the page-30 read asks for) holds its own bytes.
    SimTriggerFrameEcu::Bytes eeprom(4096, 0);
    for (size_t i = 0; i < 64; ++i)
        eeprom[192 + i] = static_cast<uint8_t>(0x4A + 3 * i);
    ecu.setEeprom(eeprom);
    const struct
    {
        SimEepromAnswer layout;
        const char* name;
        const char* told; ///< what the failure says the ECU answered; null: it connects
    } cases[] = {
        {SimEepromAnswer::BYTE_ADDRESS, "64 bytes, 00 C0", nullptr},
        {SimEepromAnswer::LONG_BYTE_ADDRESS, "240 bytes, 00 C0", nullptr},
        {SimEepromAnswer::BLOCK, "64 bytes, 0C", nullptr},
        {SimEepromAnswer::BLOCK_WORD, "64 bytes, 00 0C", nullptr},
        {SimEepromAnswer::PAGE_ADDRESS, "64 bytes, FF 0C", nullptr},
        {SimEepromAnswer::NO_ADDRESS, "64 bytes", nullptr},
        {SimEepromAnswer::SHORT_BLOCK, "16 bytes, 0C",
         "to EEPROM_READ_REQUEST (0c f5) it answered EEPROM_READ_RESPONSE of 18 bytes (4a 4d 50 53 56 59 5c "
         "5f "
         "...): it is shorter than the 64 bytes of the block"},
        {SimEepromAnswer::OTHER_BLOCK, "64 bytes, 00 D0",
         "to EEPROM_READ_REQUEST (0c f5) it answered EEPROM_READ_RESPONSE of 67 bytes (4a 4d 50 53 56 59 5c "
         "5f "
         "...): it names address 00 d0, not the block 0c asked for"},
        {SimEepromAnswer::OTHER_BLOCK_BYTE, "64 bytes, 0D",
         "to EEPROM_READ_REQUEST (0c f5) it answered EEPROM_READ_RESPONSE of 66 bytes (4a 4d 50 53 56 59 5c "
         "5f "
         "...): it names block 0d, not the block 0c asked for"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ecu.setEepromAnswer(c.layout);
        app.events.clear();
        app.notUnderstood.clear();
        controller = std::make_unique<QuorDeviceController>(config);
        controller->setEventHandler(&app);
        controller->start(config, 0);
        ASSERT_TRUE(runEventLoopUntil(
            [&] { return app.has(QDC_EVENT_DEVICE_CONNECTED) || app.has(QDC_EVENT_DEVICE_CANNOT_CONNECT); },
            60000));
        if (!c.told)
        {
            EXPECT_TRUE(app.has(QDC_EVENT_DEVICE_CONNECTED));
            // The block reached the settings as page 30's bytes.
            bool found = false;
            for (const auto& packet : controller->getMegatuneConfig().pages)
                if (packet->getType() == 5 && packet->size() == 65 && packet->data()[0] == 30)
                    found =
                        packet->data()[1] == 0x4A && packet->data()[64] == static_cast<uint8_t>(0x4A + 189);
            EXPECT_TRUE(found) << "page 30's bytes are not in the settings";
            // Its size is the block's, whatever the answer carries after it.
            ASSERT_EQ(controller->getMegatuneConfig().pageSizes.count(30), 1u);
            EXPECT_EQ(controller->getMegatuneConfig().pageSizes.at(30), 64);
        }
        else
        {
            EXPECT_FALSE(app.has(QDC_EVENT_DEVICE_CONNECTED));
            ASSERT_EQ(app.notUnderstood.size(), 1u);
            EXPECT_EQ(app.notUnderstood[0], c.told);
        }
        controller->stop(QuorDeviceController::FLAG_SILENT_STOP);
        controller.reset();
    }
}

// The trigger-frame link's reports (its time-out, the end of a page read, the pages it lost) reach the
// controller on the window thread. One still on its way when the link is resumed (the end of a download or
// a firmware transfer), or lent to an operation, is of the client from before: it leaves the resume alone
// instead of ending it as a lost link, and the resume is told once its own read of the pages is in.
TEST_F(TriggerFrameDevice, AReportOfTheLinkFromBeforeAResumeLeavesTheResumeAlone)
{
    const char* const reports[] = {"TIMEOUT", "AllPagesReceived"};
    for (const char* report : reports)
    {
        SCOPED_TRACE(report);
        app.events.clear();
        controller = std::make_unique<QuorDeviceController>(config);
        controller->setEventHandler(&app);
        controller->start(config, 0);
        ASSERT_TRUE(runEventLoopUntil([&] { return app.has(QDC_EVENT_DEVICE_CONNECTED); }, 30000));
        ASSERT_EQ(controller->getLinkMode(), 1);
        // The report, as the trigger-frame link hands it on, then the resume before the window thread
        // takes it.
        GeneralEvent queued(0);
        queued.SetString(report);
        controller->AddPendingEvent(queued);
        const size_t before = app.events.size();
        controller->resume(0);
        ASSERT_TRUE(runEventLoopUntil(
            [&] { return app.has(QDC_EVENT_RESUMED) || app.has(QDC_EVENT_DEVICE_DISCONNECTED); }, 30000));
        const std::vector<int> since(app.events.begin() + static_cast<long>(before), app.events.end());
        EXPECT_EQ(std::count(since.begin(), since.end(), QDC_EVENT_DEVICE_DISCONNECTED), 0)
            << "the resume was ended as a lost link";
        EXPECT_TRUE(app.has(QDC_EVENT_RESUMED));
        EXPECT_TRUE(controller->isConnected());
        controller->stop(QuorDeviceController::FLAG_SILENT_STOP);
        controller.reset();
    }
}

// The ECU answers a rate change and the port's own rate change then never returns (a driver that hangs): the
// window thread is not the one held in it, the link's worker is; the link's end while it blocks returns after
// its bound and tells the user, and once the port lets go the step reaches nothing of the gone owner and
// leaves nothing more on the line.
TEST(TriggerFrameRateChange, APortRateChangeThatNeverReturnsHoldsTheWorkerNotTheWindowAndItsEndIsBounded)
{
    constexpr int Generous = 60000;
    SimPty pty;
    SimTriggerFrameEcu ecu(pty.masterFd());
    SerialConfig settings;
    settings.setPortName(pty.slavePath());
    settings.setBaudRate(115200);
    SerialPortHandlerSFile line(&settings);
    ASSERT_EQ(line.open(), 0);
    quor_test::HeldReadPort::Shared shared;
    quor_test::HeldRatePort port(shared, line);
    quor_test::ToldErrors told;
    UserLog::Scoped log(&told);
    CommunicationController2::setOwnerEndBound(300);

    VEZADescriptor descriptor;
    describeEcu(descriptor, false);
    TriggerFramePageStore store;
    EventRecorder waiter;
    auto controller = std::make_unique<TriggerFrameController>(nullptr, &descriptor, &store, &port);
    auto client = std::make_unique<TriggerFrameCommunicationClient>(controller->getQueue(), &port);
    wxEvtHandler linkEvents;
    auto worker = std::make_unique<CommunicationController2>(&linkEvents, client.get(), &port);

    // The last resort lets the port go, so that a rate change held on the window thread fails the test
    // instead of hanging it.
    bool over = false;
    std::thread lastResort([&] {
        std::unique_lock<std::mutex> guard(shared.lock);
        if (!shared.changed.wait_for(guard, std::chrono::milliseconds(Generous), [&] { return over; }))
        {
            shared.hold = false;
            shared.changed.notify_all();
        }
    });
    const auto letGo = [&] {
        std::lock_guard<std::mutex> guard(shared.lock);
        over = true;
        shared.hold = false;
        shared.changed.notify_all();
    };

    ASSERT_TRUE(controller->changeBaudrate(19200, &waiter));
    worker->start(50);
    const bool heldOnTheWorker = runEventLoopUntil([&] { return port.settingRate(); }, Generous);
    if (!heldOnTheWorker)
    {
        letGo();
        lastResort.join();
        worker->stop();
        FAIL() << "the rate change was not made on the link's worker (the window thread was held in it)";
    }
    EXPECT_EQ(ecu.baudRate(), 19200) << "the ECU took the change";

    // The owner's end while the worker blocks in the rate change.
    const bool ended = worker->endForOwner("ECU's", "test");
    int callsAtTheEnd = 0;
    bool stillBlocked = false;
    {
        std::lock_guard<std::mutex> guard(shared.lock);
        stillBlocked = shared.settingRate > 0;
        callsAtTheEnd = shared.calls;
    }
    EXPECT_FALSE(ended);
    EXPECT_TRUE(stillBlocked) << "the end waited until the port let go";
    ASSERT_EQ(told.errors.size(), 1u);
    EXPECT_TRUE(told.errors[0].Contains("port has not answered for ")) << told.errors[0];
    controller.reset();

    letGo();
    lastResort.join();
    EXPECT_TRUE(runEventLoopUntil([&] { return worker->hasEnded(); }, Generous));
    runEventLoopFor(200);
    {
        std::lock_guard<std::mutex> guard(shared.lock);
        EXPECT_EQ(shared.calls, callsAtTheEnd) << "the step went on using the port after its end";
    }
    EXPECT_TRUE(waiter.take().empty()) << "the gone owner's waiter was told";
    EXPECT_EQ(told.errors.size(), 1u);
    worker.reset();
    CommunicationController2::setOwnerEndBound(0);
}
