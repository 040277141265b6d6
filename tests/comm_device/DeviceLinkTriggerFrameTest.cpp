// The device controller's default trigger-frame link: the real controller, worker and serial transport
// over a pty against the simulated trigger-frame ECU, from detection to a connected, synchronised link;
// and the link's own answer to a baud rate the ECU cannot be clocked at.
#include "comm/device/DeviceControllerEvents.h"
#include "comm/device/QuorDeviceController.h"
#include "comm/device/tframe/TriggerFrameCommunicationClient.h"
#include "comm/device/tframe/TriggerFrameController.h"
#include "comm/device/tframe/TriggerFrameLinkAdapter.h"
#include "common/DirHelper.h"
#include "tests/comm_device/TriggerFrameDeviceRig.h"
#include "tests/comm_device/TriggerFrameTestSupport.h"
#include "tests/support/EventLoop.h"
#include "tests/support/SimPty.h"
#include "tests/support/SimTriggerFrameEcu.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>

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
    // Both page reads are refused, and the first page again when it is asked once more: the read of all
    // pages ends with it lost. The connection step fails as after a time-out, and the next try, which the
    // ECU answers, connects.
    ecu.injectErrorAnswer(0xF4, 0x0001, 3);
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
