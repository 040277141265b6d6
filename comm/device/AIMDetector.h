// The AIM dash link: the listening client that turns the dash's records into VEZA packets, the event
// that tells of its silence, the channel filter of the AIM display, the controller that runs the link
// on its own port, and the base of byte protocols run inside another object.
#pragma once

#include "comm/device/DeviceInfo.h"
#include "comm/link/CommunicationControllerClient.h"
#include "comm/packets/AIMPackets.h"

#include <wx/event.h>

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class AIMDetectorEvent : public wxEvent
{
public:
    explicit AIMDetectorEvent(int id = 0);
    wxEvent* Clone() const override { return new AIMDetectorEvent(*this); }
    wxString GetResult() const { return m_result; }
    void SetResult(const wxString& result) { m_result = result.Clone(); }

private:
    wxString m_result;
};

wxDECLARE_EVENT(wxEVT_AIMDETECTOR, AIMDetectorEvent);

/// The AIM channels the AIM display needs; empty means every channel. Changed on the GUI thread,
/// read by the detector on the worker thread, both under one lock.
class AIMDisplayHelper
{
public:
    static void setRequiredChannels(const std::vector<int>& channels);
    static std::vector<int> requiredChannels();
    /// True when the channel's records are wanted.
    static bool isRequired(int channel);

private:
    static std::mutex s_lock;
    static std::vector<int> s_requiredChannels;
};

class AIMDetector : public wxEvtHandler, public CommunicationControllerClient
{
public:
    explicit AIMDetector(wxEvtHandler* handler);

    void write(unsigned char*, int&) override {}
    void read(unsigned char* data, int length) override;
    bool isFinished() override { return m_state == 2; }
    void finish() override;

private:
    int m_state = 0;
    wxEvtHandler* m_eventHandler;
    std::unique_ptr<FSMAIM> m_aimParser;
    unsigned m_idleCount = 0;
    unsigned char m_record[3] = {};
};

/// A byte protocol run inside another object (the AIM test sender's record protocol).
class ProtocolBase
{
public:
    virtual ~ProtocolBase() = default;
    virtual void rx(unsigned char* buffer, int length) = 0;
    virtual void tx(unsigned char* buffer, int& length) = 0;
    virtual void request(QuorCommand*) {}
    virtual int type() const { return -1; }
    virtual bool hasError() = 0;
    virtual bool needClear() { return false; }
    virtual void reset() {}
    virtual void disable() {}
    virtual void enable() {}
    virtual bool isDisabled() { return false; }
    virtual bool isIdle() { return false; }
};

class CommunicationBase;
class CommunicationController2;

/// The AIM link settings the controller reads: connection kind, port name, the link's rate, the idle
/// passes after which the detector gives up, and the pause after a write.
struct AIMLinkConfig
{
    wxString connectionKind = "SERIAL";
    wxString portName = "COM2";
    int baudRate = 19200;
    int timeout = 40;
    int interWriteDelay = 20;
};

/// Runs an AIM dash link on its own serial port, apart from the ECU's controller.
class AIMDeviceController : public wxEvtHandler
{
public:
    AIMDeviceController(const AIMLinkConfig& config, wxEvtHandler* handler);
    ~AIMDeviceController() override;

    /// Makes the port a start opens from the settings: the serial device by default. A test stands its own
    /// transport between the link and the device with it.
    using PortMaker = std::function<CommunicationBase*(SerialConfig*)>;
    void setPortMaker(PortMaker maker) { m_portMaker = std::move(maker); }

    /// Opens the link; false (and nothing started) when the settings give no serial port to run on.
    bool start();
    /// Ends the link; the port goes only once the worker has left it.
    void stop();
    bool isStopped() const { return m_stopped; }
    const AIMLinkConfig& config() const { return m_config; }

private:
    /// Ends the worker and destroys it, which waits until its thread has left the link's code: a stop gives
    /// up waiting for a step after a tenth of a second, and the step goes on with the port.
    void endWorker();
    void releasePort();

    PortMaker m_portMaker;
    AIMLinkConfig m_config;
    std::unique_ptr<CommunicationController2> m_worker;
    CommunicationBase* m_port = nullptr;
    CommunicationControllerClient* m_client = nullptr;
    DeviceInfo m_deviceInfo;
    wxEvtHandler* m_eventHandler;
    std::unique_ptr<AIMDetector> m_detector;
    bool m_stopped = true;
};
