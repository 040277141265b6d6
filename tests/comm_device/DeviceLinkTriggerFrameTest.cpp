// The device controller's default trigger-frame link: the real controller, worker and serial transport
// over a pty against the simulated trigger-frame ECU, from detection to a connected, synchronised link;
// and the link's own answer to a baud rate the ECU cannot be clocked at.
#include "comm/device/DeviceControllerEvents.h"
#include "comm/device/QuorDeviceController.h"
#include "comm/device/tframe/TriggerFrameCommunicationClient.h"
#include "comm/device/tframe/TriggerFrameController.h"
#include "comm/device/tframe/TriggerFrameLinkAdapter.h"
#include "common/DirHelper.h"
#include "tests/comm_device/TriggerFrameTestSupport.h"
#include "tests/support/EventLoop.h"
#include "tests/support/SimPty.h"
#include "tests/support/SimTriggerFrameEcu.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {
using Bytes = SimTriggerFrameEcu::Bytes;

Bytes pageImage(int size, int fill)
{
    Bytes bytes(static_cast<size_t>(size));
    for (int i = 0; i < size; ++i)
        bytes[static_cast<size_t>(i)] = static_cast<uint8_t>(fill + i);
    return bytes;
}

class ControllerEvents : public wxEvtHandler
{
public:
    ControllerEvents()
    {
        Bind(wxEVT_QUOR_DEVICE_CONTROLLER,
             [this](QuorDeviceControllerEvent& e) { events.push_back(e.GetId()); });
    }
    bool has(int event) const { return std::find(events.begin(), events.end(), event) != events.end(); }
    std::vector<int> events;
};

struct TriggerFrameDevice : ::testing::Test
{
    TriggerFrameDevice()
    {
        DirHelper::SetPath(DH_CONFIG, dir.path());
        describeEcu(descriptor, true);
        DeviceControllerHooks hooks = DeviceControllerHooks::defaults();
        VEZADescriptor* layout = &descriptor;
        hooks.description = [layout](const FirmwareInfo&) { return layout; };
        QuorDeviceController::setHooks(hooks);
        ecu.setPage(5, pageImage(8, 0x10));
        ecu.setPage(6, pageImage(8, 0x40));
        ecu.setEeprom(pageImage(64, 0x80));
        config.mode = "SERIAL";
        config.port = pty.slavePath();
        config.serialBaudrate = 115200;
        config.preferredBaudrate = 115200;
        config.useFixedBaudrate = true;
        config.timeout = 200;
    }
    ~TriggerFrameDevice() override
    {
        if (controller)
            controller->stop(QuorDeviceController::FLAG_SILENT_STOP);
        controller.reset();
        QuorDeviceController::setHooks(DeviceControllerHooks::defaults());
    }

    DirHelper::Scope scope;
    TempDir dir;
    SimPty pty;
    SimTriggerFrameEcu ecu{pty.masterFd()};
    VEZADescriptor descriptor;
    CommunicationConfig config;
    ControllerEvents app;
    std::unique_ptr<QuorDeviceController> controller;
};
} // namespace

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
