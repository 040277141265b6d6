// The record of the device on the link: its kind, its mode, its firmware identity and its port.
#pragma once

#include "config/SerialConfig.h"
#include "firmware/id/ECUInfo.h"
#include "firmware/id/FirmwareInfo.h"

class DeviceInfo
{
public:
    int getDevice() const { return m_deviceKind; }
    void setDevice(int device)
    {
        m_deviceKind = device;
        m_firmwareInfo.setDevice(device);
    }
    int getDeviceMode() const { return m_ecuMode; }
    void setDeviceMode(int mode) { m_ecuMode = mode; }
    wxString getDeviceAsString() const { return ECUInfo::getDeviceAsString(m_deviceKind); }
    bool isTriggerFrameMode() const { return m_ecuMode == ECUInfo::MODE_TRIGGER_FRAME; }

    int m_deviceKind = ECUInfo::DEVICE_NONE;
    int m_ecuMode = ECUInfo::MODE_UNKNOWN;
    FirmwareInfo m_firmwareInfo;
    SerialConfig m_serialConfig;
};
