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
