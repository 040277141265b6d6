// Switches the connected device into another ECU mode for a window or wizard and reports the outcome
// as one GeneralEvent ("RESULT_OK" with "device_mode", or "RESULT_TIMEOUT").
#pragma once

#include "comm/device/LinkWork.h"
#include "comm/link/CommunicationControllerClient.h"

class QuorDeviceControllerBase;
class wxEvtHandler;

class DeviceModeSelectorHelper : public DeviceModeSelectorListener, public TimeoutListener
{
public:
    DeviceModeSelectorHelper(wxEvtHandler* handler, int eventId, QuorDeviceControllerBase* controller);
    /// Ends a switch still under way (LinkWork::end): the selector reports here.
    ~DeviceModeSelectorHelper() override;

    /// Starts a switch on the controller's link and returns at once.
    void changeDeviceModeTo(ECUInfo::EcuMode target);
    void OnDeviceModeSelected(ECUInfo::EcuMode mode) override;
    void OnTimeout() override;

    /// Whether the display's short command table is used for the controller's device.
    static bool useDisplayCommands(const QuorDeviceControllerBase& controller);

private:
    QuorDeviceControllerBase* m_controller;
    wxEvtHandler* m_eventHandler;
    int m_eventId;
    ECUInfo::EcuMode m_targetMode = ECUInfo::MODE_UNKNOWN;
    /// The link's own: the wizard finds the device in its bootloader, which tells no serial number, and
    /// checks the device itself.
    LinkWork m_link;
};
