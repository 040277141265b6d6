// The serial port scanner of the link settings: every port of a list at every rate of a list, three
// tries each with a fresh detector and port object, reported to a window as SerialPortScannerEvents.
#pragma once

#include "comm/device/DeviceDetector.h"
#include "comm/device/DeviceInfo.h"

#include <wx/arrstr.h>
#include <wx/event.h>

#include <memory>
#include <mutex>
#include <vector>

class CommunicationBase;
class CommunicationController2;
class CommunicationEvent;

class SerialPortScanner : public wxEvtHandler, public DeviceDetectorListener
{
public:
    static constexpr int TryLimit = 3;

    /// Starts scanning at once; the last two arguments are kept only.
    SerialPortScanner(wxEvtHandler* handler, const wxArrayString& ports, const std::vector<int>& baudRates,
                      unsigned timeout, unsigned interWriteDelay, const wxString& text = wxString(),
                      int value = 0);
    ~SerialPortScanner() override;

    /// Bytes received and sent on the port objects the scan has already replaced.
    unsigned incoming() const { return m_incoming; }
    unsigned outgoing() const { return m_outgoing; }

    void scanPort();
    void setCommunicationBase();
    void registerDeviceDetector();
    void startCommunicationController();
    void onStartEvent(wxThreadEvent& event);
    void OnCommunicationEvent(CommunicationEvent& event);

    void OnDeviceFound(ECUInfo::Device device, ECUInfo::EcuMode mode) override;
    void OnDeviceNotFound() override;

private:
    void deviceFound();
    void deviceNotFound();
    void post(int id, bool last);
    /// Deletes the detectors and ports replaced from inside a detector's report (GUI thread).
    void deleteRetired();

    wxEvtHandler* m_eventHandler;
    std::unique_ptr<CommunicationController2> m_worker;
    std::unique_ptr<DeviceDetector> m_detector;
    std::unique_ptr<CommunicationBase> m_port;
    DeviceInfo m_deviceInfo;
    std::atomic<unsigned> m_incoming{0};
    std::atomic<unsigned> m_outgoing{0};
    wxArrayString m_ports;
    std::vector<int> m_baudRates;
    size_t m_portIndex = 0;
    size_t m_rateIndex = 0;
    unsigned m_timeout;
    unsigned m_interWriteDelay;
    int m_tryCount = 0;
    wxString m_text;
    std::mutex m_retiredLock;
    std::vector<std::unique_ptr<DeviceDetector>> m_retiredDetectors;
    std::vector<std::unique_ptr<CommunicationBase>> m_retiredPorts;
};
