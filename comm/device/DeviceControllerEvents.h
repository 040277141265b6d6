// Events of the device controller's connection sequence and of the serial port scan. Both carry the
// device record by value, so a clone queued to the GUI thread shares nothing with the sender.
#pragma once

#include "comm/device/DeviceInfo.h"
#include "common/DeviceEvents.h"

#include <wx/event.h>

class QuorDeviceControllerEvent : public wxEvent
{
public:
    explicit QuorDeviceControllerEvent(int id = 0);
    wxEvent* Clone() const override { return new QuorDeviceControllerEvent(*this); }

    /// The name of the event's code ("QDC_EVENT_UNDEFINED" for an unknown one).
    wxString toString() const { return QuorDeviceControllerEventTypeToString(GetId()); }
    bool isTriggerFrameMode() const { return m_deviceInfo.isTriggerFrameMode(); }

    int getProgressTotal() const { return m_progressTotal; }
    void setProgressTotal(int total) { m_progressTotal = total; }
    int getProgressDone() const { return m_progressDone; }
    void setProgressDone(int done) { m_progressDone = done; }
    const DeviceInfo& getDeviceInfo() const { return m_deviceInfo; }
    void setDeviceInfo(const DeviceInfo& info) { m_deviceInfo = info; }

    int m_progressTotal = 0;
    int m_progressDone = 0;
    DeviceInfo m_deviceInfo;
    /// Of a connection that failed: what the ECU answered that could not be understood (the request, the
    /// answer's type and length, its first bytes); empty when it stopped answering.
    wxString m_notUnderstood;
};

wxDECLARE_EVENT(wxEVT_QUOR_DEVICE_CONTROLLER, QuorDeviceControllerEvent);

/// One attempt of the serial port scan: id 0 device found, 1 not found, 2 cannot open the port.
class SerialPortScannerEvent : public wxEvent
{
public:
    enum
    {
        DEVICE_FOUND = 0,
        DEVICE_NOT_FOUND = 1,
        CANNOT_OPEN_PORT = 2
    };

    explicit SerialPortScannerEvent(int id = 0);
    wxEvent* Clone() const override { return new SerialPortScannerEvent(*this); }

    const DeviceInfo& getDeviceInfo() const { return m_deviceInfo; }
    void setDeviceInfo(const DeviceInfo& info) { m_deviceInfo = info; }
    bool isLast() const { return m_last; }
    void setLast(bool last) { m_last = last; }
    int getPortCount() const { return m_portCount; }
    void setPortCount(int count) { m_portCount = count; }
    int getBaudRateCount() const { return m_baudRateCount; }
    void setBaudRateCount(int count) { m_baudRateCount = count; }
    int getPortIndex() const { return m_portIndex; }
    void setPortIndex(int index) { m_portIndex = index; }
    int getBaudRateIndex() const { return m_baudRateIndex; }
    void setBaudRateIndex(int index) { m_baudRateIndex = index; }
    const wxString& getPortName() const { return m_portName; }
    void setPortName(const wxString& name) { m_portName = name; }

    DeviceInfo m_deviceInfo;
    bool m_last = false;
    int m_portCount = 0;
    int m_baudRateCount = 0;
    int m_portIndex = 0;
    int m_baudRateIndex = 0;
    wxString m_portName;
};

wxDECLARE_EVENT(wxEVT_SERIAL_PORT_SCANNER, SerialPortScannerEvent);
