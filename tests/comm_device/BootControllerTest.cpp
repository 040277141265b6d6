// The operation controllers on a device controller whose worker runs over a pty against the simulated
// bootloader: verify and upload in boot mode, the boot type handed on, and the time-out that every
// failed mode switch posts.
#include "comm/device/boot/FirmwareUploader.h"
#include "comm/device/boot/FirmwareVerifyController.h"
#include "comm/link/CommunicationController2.h"
#include "comm/link/SerialPortHandlerSFile.h"
#include "comm/packets/PacketEvents.h"
#include "comm/packets/VEZAPacket.h"
#include "common/DeviceEvents.h"
#include "common/LinkEvents.h"
#include "config/SerialConfig.h"
#include "tests/support/BareDeviceController.h"
#include "tests/support/EventLoop.h"
#include "tests/support/PtyDeviceController.h"
#include "tests/support/SimBootloader.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

namespace boot_controller_tests {

namespace {
/// The device controller's base with a worker over the boot loader's pty: a k7 in boot mode of no known boot
/// type, naming no rates, waiting 300 ms for each answer.
PtyDeviceController bootDevice(SimPty& pty)
{
    return PtyDeviceController(pty.slavePath(), ECUInfo::MODE_BOOT, nullptr, 300, ECUInfo::BOOT_UNKNOWN, {});
}

/// The dialog's side: every event the controller posts, in order.
class EventSink : public wxEvtHandler
{
public:
    EventSink()
    {
        Bind(wxEVT_FIRMWARE_VERIFY, [this](FirmwareVerifyEvent& e) { verifies.push_back(e.GetId()); });
        Bind(wxEVT_FIRMWARE_UPLOAD, [this](FirmwareUploadEvent& e) { uploads.push_back(e.GetId()); });
        Bind(wxEVT_COMMUNICATION, [this](CommunicationEvent& e) {
            communication.push_back(e.GetId());
            reasons.push_back(e.getReason());
        });
        Bind(wxEVT_INPUT, [this](InputEvent& e) { inputs.push_back(e.GetPacket().getType()); });
    }
    std::vector<int> verifies, uploads, communication, inputs;
    std::vector<wxString> reasons;
};

std::unique_ptr<FirmwareData> image(const std::vector<unsigned>& pages)
{
    auto data = std::make_unique<FirmwareData>(ECUInfo::DEVICE_K7);
    for (unsigned page : pages)
    {
        const std::vector<unsigned char> bytes(256, static_cast<unsigned char>(page));
        data->setPageData(page, 0, bytes.data(), 256);
    }
    return data;
}
} // namespace

TEST(BootController, UploadThenVerifyInBootMode)
{
    SimPty pty;
    SimBootloader boot(pty, {});
    PtyDeviceController device = bootDevice(pty);
    device.m_deviceInfo.m_firmwareInfo.setBootType(ECUInfo::BOOT_VHEX);
    EventSink sink;
    FirmwareVerifyController controller(&device, &sink, OperationUnit::linksOwn());
    std::unique_ptr<FirmwareData> firmware = image({4, 5});

    controller.upload(firmware.get());
    ASSERT_TRUE(runEventLoopUntil(
        [&] {
            return !sink.uploads.empty() &&
                   sink.uploads.back() == FirmwareUploadEvent::UPLOADING_PAGES_SUCCEEDED;
        },
        10000));
    // The bootloader type of the device's identity chose the marker-page erase.
    EXPECT_EQ(boot.commands().front(), "A 01F7");
    EXPECT_EQ(boot.writtenPages(), std::vector<unsigned>({4, 5}));

    runEventLoopUntil([&] { return device.m_commController->hasEnded(); }, 5000);
    controller.verify(firmware.get());
    ASSERT_TRUE(runEventLoopUntil([&] { return sink.verifies.size() == 3; }, 10000));
    EXPECT_EQ(sink.verifies,
              std::vector<int>({FirmwareVerifyEvent::PAGE_VERIFIED, FirmwareVerifyEvent::PAGE_VERIFIED,
                                FirmwareVerifyEvent::SUCCEEDED}));
    EXPECT_TRUE(sink.communication.empty());
}

// A bootloader whose every checksum comes later than the link's time-out: the verify ends with the time-out,
// and its reason says that the answers came late; nothing tells the link lost.
TEST(BootController, AVerifyWhoseChecksumsComeLaterThanTheTimeOutEndsSayingSo)
{
    SimPty pty;
    SimBootloader boot(pty, {});
    boot.setChecksumDelayMs(450);
    PtyDeviceController device = bootDevice(pty);
    EventSink sink;
    FirmwareVerifyController controller(&device, &sink, OperationUnit::linksOwn());
    std::unique_ptr<FirmwareData> firmware = image({4});
    controller.verify(firmware.get());
    ASSERT_TRUE(runEventLoopUntil([&] { return !sink.communication.empty(); }, 60000))
        << "the verify never ended";
    EXPECT_EQ(sink.communication, std::vector<int>({CommunicationEvent::TIMEOUT}));
    EXPECT_TRUE(
        sink.reasons[0].StartsWith("the bootloader answered later than the link's time-out of 300 ms"))
        << sink.reasons[0];
    EXPECT_TRUE(sink.verifies.empty());
}

TEST(BootController, FailedSwitchesAndTimeOutsPostTheTimeOut)
{
    SimPty pty;
    PtyDeviceController device = bootDevice(pty);
    EventSink sink;
    FirmwareVerifyController firmware(&device, &sink, OperationUnit::linksOwn());
    firmware.OnDeviceModeSelected(ECUInfo::MODE_MEGATUNE);
    firmware.OnTimeout();
    ConfigDownloadController config(&device, &sink, OperationUnit::linksOwn());
    config.OnDeviceModeSelected(ECUInfo::MODE_MEGATUNE);
    config.OnTimeout();
    runEventLoopFor(50);
    EXPECT_EQ(sink.communication, std::vector<int>(4, CommunicationEvent::TIMEOUT));
    EXPECT_TRUE(sink.inputs.empty());
}

// The port scan tells what it found on the link's worker: the device record, which the window thread reads at
// any time, takes it on that thread, and the next step is chosen there.
TEST(BootController, TheDeviceAScanFoundOnTheWorkerEntersTheRecordOnTheWindowThread)
{
    SimPty pty;
    PtyDeviceController device = bootDevice(pty);
    EventSink sink;
    FirmwareVerifyController firmware(&device, &sink, OperationUnit::linksOwn());
    PortScannerEvent found;
    found.m_device = ECUInfo::DEVICE_K7;
    found.m_mode = ECUInfo::MODE_MEGATUNE;
    found.m_baudRate = 57600;
    std::thread([&] { firmware.OnDeviceFound(found); }).join();
    EXPECT_EQ(device.m_deviceInfo.getDeviceMode(), ECUInfo::MODE_BOOT) << "the worker changed the record";
    EXPECT_TRUE(runEventLoopUntil(
        [&] { return device.m_deviceInfo.getDeviceMode() == ECUInfo::MODE_MEGATUNE; }, 10000));
    EXPECT_EQ(device.m_deviceInfo.m_serialConfig.getBaudRate(), 57600);
}

TEST(BootController, ConfigLinesAndTheEndArePostedInOrder)
{
    SimPty pty;
    PtyDeviceController device = bootDevice(pty);
    EventSink sink;
    ConfigDownloadController config(&device, &sink, OperationUnit::linksOwn());
    const unsigned char line[] = {'a', 0};
    config.receive(VEZAPacket(0, VezaTypesHelper::VEZA_CONFIG_LINE, 2, line, 0));
    config.receive(VEZAPacket(0, VezaTypesHelper::VEZA_CONFIG_LINE, 2, line, 0));
    config.OnConfigDownloaded();
    runEventLoopFor(50);
    EXPECT_EQ(sink.inputs,
              std::vector<int>({VezaTypesHelper::VEZA_CONFIG_LINE, VezaTypesHelper::VEZA_CONFIG_LINE,
                                VezaTypesHelper::VEZA_TABLES_END}));
}

TEST(BootController, AbortReachesOnlyInterruptableClients)
{
    SimPty pty;
    SimBootloader boot(pty, {});
    boot.setSilent(true);
    PtyDeviceController device = bootDevice(pty);
    EventSink sink;
    FirmwareVerifyController controller(&device, &sink, OperationUnit::linksOwn());
    std::unique_ptr<FirmwareData> firmware = image({4});
    controller.verify(firmware.get());
    ASSERT_TRUE(runEventLoopUntil([&] { return !boot.commands().empty(); }, 20000));
    controller.abort();
    ASSERT_TRUE(runEventLoopUntil([&] { return !sink.communication.empty(); }, 20000));
    EXPECT_EQ(sink.communication, std::vector<int>({CommunicationEvent::TIMEOUT}));
}

// The dialog's abort button runs on the GUI thread while the worker replaces the client; the current
// client is read under the lock that guards its replacement (make tsan shows the race without it).
TEST(BootController, AbortMeetsTheClientTheWorkerJustRegistered)
{
    BareDeviceController device;
    EventSink sink;
    FirmwareVerifyController controller(&device, &sink, OperationUnit::linksOwn());
    std::unique_ptr<FirmwareData> firmware = image({4});
    std::atomic<bool> done{false};
    std::thread worker([&] {
        for (int i = 0; i < 2000; ++i)
            device.registerClient(
                new FirmwareUploader(&controller, &controller, firmware.get(), ECUInfo::BOOT_VHEX),
                OperationUnit::linksOwn());
        done = true;
    });
    while (!done)
        controller.abort();
    worker.join();
    auto* last = dynamic_cast<FirmwareUploader*>(device.getClient());
    ASSERT_NE(last, nullptr);
    controller.abort();
    EXPECT_TRUE(last->IsAborted());
}

} // namespace boot_controller_tests
