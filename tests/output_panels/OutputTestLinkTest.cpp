// Test commands through the real device controller and serial link to the simulated ECU on a pty: what
// the ECU records when an output is switched on and off, and that the guard sends nothing while the
// ECU is not connected.
#include "comm/device/DeviceControllerEvents.h"
#include "comm/device/QuorDeviceController.h"
#include "common/DirHelper.h"
#include "dialogs/outputs/OutputTestGuard.h"
#include "tests/comm_device/DeviceLinkFixtures.h"
#include "tests/support/EventLoop.h"
#include "tests/support/SimK7Ecu.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>

namespace {

class OutputTestLink : public ::testing::Test
{
protected:
    OutputTestLink()
    {
        DirHelper::SetPath(DH_CONFIG, m_dir.path());
        DeviceControllerHooks hooks;
        VEZADescriptor* descriptor = m_descriptor.get();
        hooks.description = [descriptor](const FirmwareInfo&) { return descriptor; };
        QuorDeviceController::setHooks(hooks);
        addTestPages(m_ecu);
        m_config.mode = "SERIAL";
        m_config.port = m_dir.file("ecu");
        m_config.serialBaudrate = 9600;
        m_config.preferredBaudrate = 57600;
        m_config.timeout = 100;
        m_config.rterrorcount = 3;
        m_sink.Bind(wxEVT_QUOR_DEVICE_CONTROLLER,
                    [this](QuorDeviceControllerEvent& e) { m_events.push_back(e.GetId()); });
    }
    ~OutputTestLink() override
    {
        if (m_controller)
            m_controller->stop(QuorDeviceController::FLAG_SILENT_STOP);
        m_controller.reset();
        m_ecu.stop();
        QuorDeviceController::setHooks(DeviceControllerHooks());
    }
    void connect()
    {
        m_ecu.setBaudRate(9600);
        ASSERT_TRUE(m_ecu.startPty());
        const wxString path = m_dir.file("ecu");
        ::unlink(path.c_str());
        ASSERT_EQ(::symlink(m_ecu.slavePath().c_str(), path.c_str()), 0);
        m_controller = std::make_unique<QuorDeviceController>(m_config);
        m_controller->setEventHandler(&m_sink);
        m_controller->start(m_config, 0);
        ASSERT_TRUE(runEventLoopUntil(
            [this] {
                return std::find(m_events.begin(), m_events.end(), QDC_EVENT_DEVICE_CONNECTED) !=
                       m_events.end();
            },
            30000));
    }
    OutputTestGuard::EngineState state()
    {
        return {[this] { return m_controller && m_controller->isConnected(); }, [this] { return m_rpm; }};
    }
    bool ecuRecorded(size_t count)
    {
        return runEventLoopUntil([&] { return m_ecu.outputTests().size() >= count; }, 20000);
    }

    DirHelper::Scope m_scope;
    TempDir m_dir;
    SimK7Ecu m_ecu;
    std::unique_ptr<VEZADescriptor> m_descriptor = makeTestDescriptor();
    CommunicationConfig m_config;
    wxEvtHandler m_sink;
    std::vector<int> m_events;
    std::unique_ptr<QuorDeviceController> m_controller;
    double m_rpm = 0;
};

} // namespace

TEST_F(OutputTestLink, OutputsSwitchedOnReachTheEcuAndAreSwitchedOffWhenTheGuardGoes)
{
    connect();
    {
        OutputTestGuard guard(m_controller.get(), state(), [](const wxString&) { return true; });
        ASSERT_EQ(guard.start(), OutputTestGuard::Refusal::None);
        ASSERT_EQ(guard.switchOn(0, OutputTestGuard::outputChannelCommand(0x12, true),
                                 OutputTestGuard::outputChannelCommand(0x12, false)),
                  OutputTestGuard::Refusal::None);
        ASSERT_EQ(guard.switchOn(1, OutputTestGuard::injectorGroupCommand(7, true),
                                 OutputTestGuard::injectorGroupCommand(7, false)),
                  OutputTestGuard::Refusal::None);
        ASSERT_TRUE(ecuRecorded(2));
        // The engine starts: nothing more is switched on; the guard going away switches both off.
        m_rpm = 900;
        EXPECT_EQ(guard.switchOn(2, OutputTestGuard::ignitionCommand(7), ""),
                  OutputTestGuard::Refusal::EngineRunning);
    }
    ASSERT_TRUE(ecuRecorded(4));
    EXPECT_EQ(m_ecu.outputTests(), (std::vector<std::string>{"h92", "hf0", "h12", "h70"}));
}

TEST_F(OutputTestLink, NothingIsSentWithoutAConnectedEcu)
{
    OutputTestGuard guard(nullptr, state(), [](const wxString&) { return true; });
    EXPECT_EQ(guard.start(), OutputTestGuard::Refusal::NotConnected);
    EXPECT_EQ(guard.switchOn(0, "Manmdh92bye", "Manmdh12bye"), OutputTestGuard::Refusal::TestingOff);
    EXPECT_TRUE(m_ecu.outputTests().empty());
}
