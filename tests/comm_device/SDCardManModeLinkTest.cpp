// The Man-mode SD-card controller on a real worker over a pty against the simulated ECU: the mode switch
// really runs, its report starts the card client, and a silent ECU ends the operation with a time-out.
#include "comm/device/QuorDeviceControllerBase.h"
#include "comm/device/SDCardControllerManMode.h"
#include "comm/link/CommunicationController2.h"
#include "comm/link/SerialPortHandlerSFile.h"
#include "common/DirHelper.h"
#include "config/ConfigHelper2.h"
#include "tests/support/EventLoop.h"
#include "tests/support/SimK7Ecu.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

class PtyController : public QuorDeviceControllerBase
{
public:
    explicit PtyController(const std::string& path)
    {
        m_deviceInfo.m_serialConfig.setPortName(path);
        m_deviceInfo.m_serialConfig.setBaudRate(115200);
        m_port = std::make_unique<SerialPortHandlerSFile>(&m_deviceInfo.m_serialConfig);
        m_commBase = m_port.get();
        m_worker = std::make_unique<CommunicationController2>(nullptr, nullptr, m_port.get());
        m_commController = m_worker.get();
        m_supportedBaudrates = {115200};
        m_timeout = 300;
        m_deviceInfo.setDevice(ECUInfo::DEVICE_K7);
        m_deviceInfo.setDeviceMode(ECUInfo::MODE_MEGATUNE);
    }
    ~PtyController() override
    {
        m_worker->stop();
        registerClient(nullptr);
        deleteRetiredClients();
    }
    void start(int) override {}
    void stop(int) override {}
    void resume(int) override {}
    void resumeToMode(ECUInfo::EcuMode, int) override {}
    bool isConnected() const override { return true; }
    void changeBaudRate(unsigned int) override {}
    void request(std::unique_ptr<QuorCommand>) override {}

private:
    std::unique_ptr<SerialPortHandlerSFile> m_port;
    std::unique_ptr<CommunicationController2> m_worker;
};

class EventSink : public wxEvtHandler
{
public:
    EventSink()
    {
        Bind(wxEVT_SDCARD, [this](SDCardEvent& e) { types.push_back(e.GetType()); });
    }
    std::vector<unsigned> types;
};

struct Settings
{
    Settings()
    {
        DirHelper::SetPath(DH_CONFIG, dir.path());
        ConfigHelper2::init();
        dir.write("v7azu.cfg", "");
    }
    TempDir dir;
    DirHelper::Scope dirs;
    ConfigHelper2::Scope configs;
};

} // namespace

TEST(SDCardManModeLink, SearchSwitchesTheEcuToManModeThenRunsTheCardClient)
{
    Settings settings;
    SimK7Ecu ecu;
    ecu.setBaudRate(115200);
    ASSERT_TRUE(ecu.startPty());
    PtyController device(ecu.slavePath());
    EventSink sink;
    SDCardControllerManMode controller(&device, &sink);

    controller.search();
    // The card client's own report comes through the controller; nothing reports a time-out.
    ASSERT_TRUE(runEventLoopUntil([&] { return !sink.types.empty(); }, 20000));
    EXPECT_EQ(ecu.mode(), SimK7Ecu::MAN);
    EXPECT_EQ(sink.types, std::vector<unsigned>({SDCardEvent::COMM_FAILED}));
}

TEST(SDCardManModeLink, SilentEcuEndsTheOperationWithATimeOut)
{
    Settings settings;
    SimK7Ecu ecu;
    ecu.setBaudRate(115200);
    ecu.faults().silent = true;
    ASSERT_TRUE(ecu.startPty());
    PtyController device(ecu.slavePath());
    EventSink sink;
    SDCardControllerManMode controller(&device, &sink);

    controller.erase();
    ASSERT_TRUE(runEventLoopUntil([&] { return !sink.types.empty(); }, 30000));
    EXPECT_EQ(sink.types, std::vector<unsigned>({SDCardEvent::TIMEOUT}));
}
