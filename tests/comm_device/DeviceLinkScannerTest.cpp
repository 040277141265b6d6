// The serial port scanner and the mode switch helper on real workers and ports, against the simulated
// ECU on a pseudo-terminal.
#include "comm/device/DeviceControllerEvents.h"
#include "comm/device/DeviceModeSelectorHelper.h"
#include "comm/device/QuorDeviceControllerBase.h"
#include "comm/device/SerialPortScanner.h"
#include "comm/link/CommunicationBase.h"
#include "comm/link/CommunicationController2.h"
#include "comm/link/SerialPortHandlerFactory.h"
#include "common/GeneralEvent.h"
#include "tests/support/EventLoop.h"
#include "tests/support/SimK7Ecu.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

namespace {
struct ScanResult
{
    int id;
    bool last;
    int portIndex;
    int rateIndex;
    int device;
    int mode;
    long rate;
};

class ScanSink : public wxEvtHandler
{
public:
    ScanSink()
    {
        Bind(wxEVT_SERIAL_PORT_SCANNER, [this](SerialPortScannerEvent& e) {
            results.push_back({e.GetId(), e.isLast(), e.getPortIndex(), e.getBaudRateIndex(),
                               e.getDeviceInfo().getDevice(), e.getDeviceInfo().getDeviceMode(),
                               e.getDeviceInfo().m_serialConfig.getBaudRate()});
        });
        Bind(wxEVT_GENERAL, [this](GeneralEvent& e) {
            texts.push_back(e.GetString());
            modes.push_back(DeviceDetector::optionValue(e.GetValues(), "device_mode"));
        });
    }
    bool finished() const { return !results.empty() && results.back().last; }

    std::vector<ScanResult> results;
    std::vector<wxString> texts;
    std::vector<long> modes;
};

/// The smallest holder of a link: a worker and a port, as the wizards use the controller's base.
class LinkHolder : public QuorDeviceControllerBase
{
public:
    LinkHolder(const wxString& port, int rate)
    {
        m_deviceInfo.m_serialConfig.setPortName(port);
        m_deviceInfo.m_serialConfig.setBaudRate(rate);
        m_commBase = SerialPortHandlerFactory::create(&m_deviceInfo.m_serialConfig);
        m_commController = new CommunicationController2(nullptr, nullptr, m_commBase);
        m_supportedBaudrates = {rate};
        m_timeout = 100;
    }
    ~LinkHolder() override
    {
        m_commController->stop();
        delete m_commController;
        delete m_client;
        m_commBase->close();
        delete m_commBase;
    }
    void start(int) override {}
    void stop(int) override {}
    void resume(int) override {}
    void resumeToMode(ECUInfo::EcuMode, int) override {}
    bool isConnected() const override { return false; }
    void changeBaudRate(unsigned) override {}
    void request(std::unique_ptr<QuorCommand>) override {}
};
} // namespace

TEST(SerialPortScanner, SkipsAMissingPortAndFindsTheEcuAtItsRate)
{
    SimK7Ecu ecu;
    ecu.setBaudRate(9600);
    ASSERT_TRUE(ecu.startPty());
    TempDir dir;
    wxArrayString ports;
    ports.Add(dir.file("no-such-port"));
    ports.Add(ecu.slavePath());
    ScanSink sink;
    SerialPortScanner scanner(&sink, ports, {19200, 9600}, 50, 0);
    ASSERT_TRUE(runEventLoopUntil([&] { return sink.finished(); }, 20000));
    ASSERT_EQ(sink.results.size(), 3u);
    EXPECT_EQ(sink.results[0].id, SerialPortScannerEvent::CANNOT_OPEN_PORT);
    EXPECT_FALSE(sink.results[0].last);
    EXPECT_EQ(sink.results[1].id, SerialPortScannerEvent::DEVICE_NOT_FOUND);
    EXPECT_EQ(sink.results[1].portIndex, 1);
    EXPECT_EQ(sink.results[1].rateIndex, 0);
    EXPECT_EQ(sink.results[2].id, SerialPortScannerEvent::DEVICE_FOUND);
    EXPECT_EQ(sink.results[2].device, ECUInfo::DEVICE_K7);
    EXPECT_EQ(sink.results[2].mode, ECUInfo::MODE_MEGATUNE);
    EXPECT_EQ(sink.results[2].rate, 9600);
    EXPECT_GT(scanner.outgoing(), 0u);
}

TEST(SerialPortScanner, ASilentPortCostsThreeTriesPerRate)
{
    SimK7Ecu ecu;
    ecu.faults().silent = true;
    ASSERT_TRUE(ecu.startPty());
    wxArrayString ports;
    ports.Add(ecu.slavePath());
    ScanSink sink;
    SerialPortScanner scanner(&sink, ports, {19200, 9600}, 30, 0);
    ASSERT_TRUE(runEventLoopUntil([&] { return sink.finished(); }, 20000));
    ASSERT_EQ(sink.results.size(), 2u);
    EXPECT_EQ(sink.results[0].id, SerialPortScannerEvent::DEVICE_NOT_FOUND);
    EXPECT_FALSE(sink.results[0].last);
    EXPECT_EQ(sink.results[1].id, SerialPortScannerEvent::DEVICE_NOT_FOUND);
    EXPECT_TRUE(sink.results[1].last);
    // Six probes of seven bytes went out on the ports already replaced or still in use.
    EXPECT_GE(scanner.outgoing(), 5u * 7u);
}

TEST(DeviceModeSelectorHelper, SwitchesTheEcuIntoItsBootloader)
{
    SimK7Ecu ecu;
    ecu.setBaudRate(19200);
    ASSERT_TRUE(ecu.startPty());
    LinkHolder holder(ecu.slavePath(), 19200);
    holder.m_deviceInfo.setDevice(ECUInfo::DEVICE_K7);
    holder.m_deviceInfo.setDeviceMode(ECUInfo::MODE_MEGATUNE);
    EXPECT_FALSE(DeviceModeSelectorHelper::useDisplayCommands(holder));
    ScanSink sink;
    DeviceModeSelectorHelper helper(&sink, 7, &holder);
    helper.changeDeviceModeTo(ECUInfo::MODE_BOOT);
    ASSERT_TRUE(runEventLoopUntil([&] { return !sink.texts.empty(); }, 20000));
    EXPECT_EQ(sink.texts, std::vector<wxString>{"RESULT_OK"});
    EXPECT_EQ(sink.modes[0], ECUInfo::MODE_BOOT);
    EXPECT_EQ(ecu.mode(), SimK7Ecu::BOOT);

    holder.m_deviceInfo.setDevice(ECUInfo::DEVICE_ZELTA);
    holder.m_deviceInfo.m_firmwareInfo.setFirmwareVersion("1.5.0");
    EXPECT_TRUE(DeviceModeSelectorHelper::useDisplayCommands(holder));
    holder.m_deviceInfo.m_firmwareInfo.setFirmwareVersion("1.4.9");
    EXPECT_FALSE(DeviceModeSelectorHelper::useDisplayCommands(holder));
}

TEST(DeviceModeSelectorHelper, ASwitchOnAPortThatCannotBeOpenedEndsAsFailed)
{
    // The window that asked waits for the switch's end; a port that does not open (missing, or still
    // held by another open) must end it, or the window waits for ever.
    TempDir dir;
    LinkHolder holder(dir.file("no-such-port"), 19200);
    holder.m_deviceInfo.setDevice(ECUInfo::DEVICE_K7);
    holder.m_deviceInfo.setDeviceMode(ECUInfo::MODE_MEGATUNE);
    ScanSink sink;
    DeviceModeSelectorHelper helper(&sink, 7, &holder);
    helper.changeDeviceModeTo(ECUInfo::MODE_BOOT);
    ASSERT_TRUE(runEventLoopUntil([&] { return !sink.texts.empty(); }, 20000));
    EXPECT_EQ(sink.texts, std::vector<wxString>{"RESULT_TIMEOUT"});
}
