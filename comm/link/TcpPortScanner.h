// A check whether a device answers on one TCP host and port: a plain TCP client, the device detector
// on a worker of its own, and one result event to the owner.
#pragma once

#include "comm/link/CommunicationControllerClient.h"

#include <wx/event.h>

#include <atomic>
#include <functional>

class CommunicationBase;
class CommunicationController2;
class CommunicationEvent;

/// Posts one GeneralEvent named "device_found" (with the long "device"), "device_not_found" or
/// "cannot_open_port" to its owner. Every scan ends with exactly one of them: a link lost after it was
/// opened gives "device_not_found" with the text "reason" = "connection_lost", an AIM dash gives
/// "device_found" with its device code.
class TcpPortScanner : public wxEvtHandler, public DeviceDetectorListener
{
public:
    /// Creates the detection client for a listener with its time-out in ms; the caller owns it.
    using DetectorFactory = std::function<CommunicationControllerClient*(DeviceDetectorListener*, unsigned)>;

    /// Installs the detection client's maker (done at start-up by the module of the device clients).
    static void setDetectorFactory(DetectorFactory factory);

    /// Starts the scan from the event loop right after construction.
    TcpPortScanner(wxEvtHandler* owner, const wxString& host, long port, unsigned timeout);
    ~TcpPortScanner() override;

    void scanPort();
    void setCommunicationBase();
    void registerDeviceDetector();
    void startCommunicationController();
    void onStartEvent(wxThreadEvent&);
    void OnCommunicationEvent(CommunicationEvent& event);

    void OnDeviceFound(ECUInfo::Device device, ECUInfo::EcuMode mode) override;
    void OnDeviceNotFound() override;
    void OnAIMDeviceFound() override;

    int incoming() const;
    int outgoing() const;

private:
    void report(const wxString& name, long device = -1, const wxString& reason = wxString());

    wxEvtHandler* m_owner;
    CommunicationController2* m_worker;
    CommunicationControllerClient* m_detector = nullptr;
    CommunicationBase* m_transport = nullptr;
    wxString m_host;
    long m_port;
    unsigned m_timeout;
    std::atomic<bool> m_reported{false};
};
