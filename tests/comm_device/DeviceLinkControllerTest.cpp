// The device controller's settings decisions without a link, and the AIM dash clients.
#include "comm/device/AIMDetector.h"
#include "comm/device/QuorDeviceController.h"
#include "comm/packets/PacketEvents.h"
#include "comm/packets/VEZAPacket.h"
#include "tests/comm_device/DeviceLinkTestSupport.h"

#include <gtest/gtest.h>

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
