// The real device controller on a pty to the simulated ECU with the test pages, for the tests of the
// output test commands: what the ECU records when an output is switched on and off.
#pragma once

#include "comm/device/DeviceControllerEvents.h"
#include "comm/device/QuorDeviceController.h"
#include "comm/packets/VEZADescriptor.h"
#include "common/DirHelper.h"
#include "config/CommunicationConfig.h"
#include "tests/comm_device/DeviceLinkFixtures.h"
#include "tests/support/EventLoop.h"
#include "tests/support/SimK7Ecu.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <wx/event.h>

#include <unistd.h>

#include <algorithm>
#include <memory>
#include <vector>

/// The real device controller on a pty to the simulated ECU, which records the output tests it is sent.
class OutputLinkTest : public ::testing::Test
{
protected:
    OutputLinkTest()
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
    ~OutputLinkTest() override
    {
        if (m_controller)
            m_controller->stop(QuorDeviceController::FLAG_SILENT_STOP);
        m_controller.reset();
        m_ecu.stop();
        QuorDeviceController::setHooks(DeviceControllerHooks::defaults());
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
        // The test windows' way to the link, as the program's: for the ECU connected.
        m_windowRequests = std::make_unique<RequestsForUnit>(m_controller.get(), [this] {
            return OperationUnit{m_controller->getFirmwareInfo().getSerialNumber(), "The test's window"};
        });
        ASSERT_TRUE(runEventLoopUntil(
            [this] {
                return std::find(m_events.begin(), m_events.end(), QDC_EVENT_DEVICE_CONNECTED) !=
                       m_events.end();
            },
            30000));
    }
    /// Waits until the ECU has recorded `count` output tests.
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
    std::unique_ptr<RequestsForUnit> m_windowRequests;
};
