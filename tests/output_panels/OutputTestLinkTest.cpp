// Test commands through the real device controller and serial link to the simulated ECU on a pty: what
// the ECU records when an output is switched on and off, and that the guard sends nothing while the
// ECU is not connected.
#include "comm/device/DeviceControllerEvents.h"
#include "comm/device/QuorDeviceController.h"
#include "common/DirHelper.h"
#include "dialogs/outputs/OutputTestGuard.h"
#include "tests/comm_device/DeviceLinkFixtures.h"
#include "tests/output_panels/OutputLinkTest.h"
#include "tests/support/EventLoop.h"
#include "tests/support/SimK7Ecu.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>

namespace {

class OutputTestLink : public OutputLinkTest
{
protected:
    OutputTestGuard::EngineState state()
    {
        return {[this] { return m_controller && m_controller->isConnected(); }, [this] { return m_rpm; }};
    }

    double m_rpm = 0;
};

} // namespace

TEST_F(OutputTestLink, OutputsSwitchedOnReachTheEcuAndAreSwitchedOffWhenTheGuardGoes)
{
    connect();
    {
        OutputTestGuard guard(m_windowRequests.get(), state(), [](const wxString&) { return true; });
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
