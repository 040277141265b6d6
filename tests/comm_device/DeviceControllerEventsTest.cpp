// The device record and the events that carry it across threads.
#include "comm/device/DeviceControllerEvents.h"
#include "tests/support/CloneAcrossThreads.h"

#include <gtest/gtest.h>

TEST(DeviceControllerEvents, NamesAndDefaults)
{
    QuorDeviceControllerEvent unknown(25);
    EXPECT_EQ(unknown.toString(), "QDC_EVENT_UNDEFINED");
    EXPECT_EQ(QuorDeviceControllerEvent(-1).toString(), "QDC_EVENT_UNDEFINED");
    EXPECT_EQ(QuorDeviceControllerEvent(24).toString(), "QDC_EVENT_CANNOT_LEAVE_BOOT_MODE");
    EXPECT_EQ(QuorDeviceControllerEvent(12).toString(), "QDC_EVENT_DEVICE_DISCONNECTED");
    EXPECT_EQ(unknown.getDeviceInfo().getDevice(), -1);
    EXPECT_EQ(unknown.getDeviceInfo().getDeviceMode(), -1);
    EXPECT_FALSE(unknown.isTriggerFrameMode());
    EXPECT_EQ(unknown.GetEventType(), wxEVT_QUOR_DEVICE_CONTROLLER);

    DeviceInfo info;
    info.setDevice(ECUInfo::DEVICE_K7);
    info.setDeviceMode(ECUInfo::MODE_TRIGGER_FRAME);
    EXPECT_TRUE(info.isTriggerFrameMode());
    EXPECT_EQ(info.m_firmwareInfo.getDevice(), ECUInfo::DEVICE_K7);
    EXPECT_EQ(info.getDeviceAsString(), "K7");

    SerialPortScannerEvent scan;
    EXPECT_EQ(scan.GetId(), SerialPortScannerEvent::DEVICE_FOUND);
    EXPECT_FALSE(scan.isLast());
    EXPECT_EQ(scan.getPortCount(), 0);
    EXPECT_EQ(scan.getPortName(), "");
}

TEST(DeviceControllerEvents, ClonesCarryTheirOwnDeviceRecord)
{
    auto event = std::make_unique<QuorDeviceControllerEvent>(9);
    event->setProgressTotal(10);
    event->setProgressDone(3);
    event->m_deviceInfo.setDevice(ECUInfo::DEVICE_K7);
    event->m_deviceInfo.m_firmwareInfo.setSerialNumber("vx_u001234");
    event->m_deviceInfo.m_firmwareInfo.setFirmwareCompileOptions("201");
    event->m_deviceInfo.m_serialConfig.setPortName("/dev/ttyUSB0");
    expectCloneCrossesIntact<QuorDeviceControllerEvent>(
        std::move(event),
        [](QuorDeviceControllerEvent& e) {
            e.setProgressDone(9);
            e.m_deviceInfo.m_firmwareInfo.setSerialNumber("changed");
            e.m_deviceInfo.m_firmwareInfo.clearDetectedParams();
            e.m_deviceInfo.m_serialConfig.setPortName("/dev/other");
        },
        [](QuorDeviceControllerEvent& e) {
            EXPECT_EQ(e.getProgressTotal(), 10);
            EXPECT_EQ(e.getProgressDone(), 3);
            EXPECT_EQ(e.getDeviceInfo().m_firmwareInfo.getSerialNumber(), "vx_u001234");
            EXPECT_TRUE(e.getDeviceInfo().m_firmwareInfo.isPs2());
            EXPECT_EQ(e.getDeviceInfo().m_serialConfig.getPortName(), "/dev/ttyUSB0");
        });

    auto scan = std::make_unique<SerialPortScannerEvent>(SerialPortScannerEvent::DEVICE_NOT_FOUND);
    scan->setPortName("/dev/ttyACM0");
    scan->setPortCount(2);
    scan->setBaudRateIndex(1);
    expectCloneCrossesIntact<SerialPortScannerEvent>(
        std::move(scan), [](SerialPortScannerEvent& e) { e.setPortName("gone"); },
        [](SerialPortScannerEvent& e) {
            EXPECT_EQ(e.getPortName(), "/dev/ttyACM0");
            EXPECT_EQ(e.getPortCount(), 2);
            EXPECT_EQ(e.getBaudRateIndex(), 1);
            EXPECT_EQ(e.GetId(), SerialPortScannerEvent::DEVICE_NOT_FOUND);
        });
}
