// The device controller's trigger-frame link on a pty against the simulated trigger-frame ECU: a fixture
// with the ECU's pages, the link settings and a recorder of the controller's events.
#pragma once

#include "comm/device/DeviceControllerEvents.h"
#include "comm/device/QuorDeviceController.h"
#include "common/DirHelper.h"
#include "tests/comm_device/TriggerFrameTestSupport.h"
#include "tests/support/EventLoop.h"
#include "tests/support/SimPty.h"
#include "tests/support/SimTriggerFrameEcu.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace tfrig {

inline SimTriggerFrameEcu::Bytes pageImage(int size, int fill)
{
    SimTriggerFrameEcu::Bytes bytes(static_cast<size_t>(size));
    for (int i = 0; i < size; ++i)
        bytes[static_cast<size_t>(i)] = static_cast<uint8_t>(fill + i);
    return bytes;
}

class ControllerEvents : public wxEvtHandler
{
public:
    ControllerEvents()
    {
        Bind(wxEVT_QUOR_DEVICE_CONTROLLER, [this](QuorDeviceControllerEvent& e) {
            events.push_back(e.GetId());
            if (e.GetId() == QDC_EVENT_DEVICE_CANNOT_CONNECT)
                notUnderstood.push_back(e.m_notUnderstood);
        });
    }
    bool has(int event) const { return std::find(events.begin(), events.end(), event) != events.end(); }
    std::vector<int> events;
    /// What each failed connection said the ECU answered that could not be understood.
    std::vector<wxString> notUnderstood;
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

} // namespace tfrig
