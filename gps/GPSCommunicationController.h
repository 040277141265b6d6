// GPSCommunicationController: the GPS receiver link on a serial port of its own. It reads the "/gps"
// settings, runs a worker with a GpsCommClient over the port and reports the link's state as
// GPSCommEvents (0 offline, 1 online); packets and GPSEvents of the client go straight to the handler.
// The same controller tests one port or searches every candidate port at every GPS rate for a receiver,
// reporting each step as a GPSCommunicationEvent.
#pragma once

#include "comm/link/ReportHandle.h"
#include "common/ProcessBase.h"
#include "gps/GPSCommunicationControllerIF.h"

#include <wx/arrstr.h>
#include <wx/event.h>

#include <memory>
#include <vector>

class CommunicationBase;
class CommunicationController2;
class CommunicationEvent;
class GPSCommunicationEvent;
class GPSDetectorClient;
class GpsCommClient;
class SerialConfig;

class GPSCommunicationController : public wxEvtHandler,
                                   public GPSCommunicationControllerIF,
                                   public Interruptable
{
public:
    /// The candidate ports are the listed serial ports without `leftOutPort`.
    GPSCommunicationController(wxEvtHandler* handler, const wxString& leftOutPort);
    /// The candidate ports as given, in that order (the first is the default port).
    GPSCommunicationController(wxEvtHandler* handler, const wxArrayString& ports);
    ~GPSCommunicationController() override;

    /// (Re)starts the live link from the "/gps" settings.
    void start() override;
    void stop() override;
    bool isRunning() override;
    int getGpsState() override;
    int offlineCause() override { return m_offlineCause; }
    wxString failedPort() override { return m_failedPort; }
    bool enabledInSettings() override;

    /// Tests whether a receiver answers on `port` (a candidate, case ignored) at `baud`.
    void testGPSPort(const wxString& port, int baud);
    /// Tries every candidate port at every GPS rate until a receiver answers.
    void detectGPS();
    /// Ends a running search after the try in progress.
    void Abort() override;

    const wxArrayString& candidatePorts() const { return m_ports; }
    const std::vector<int>& candidateRates() const { return m_rates; }
    /// The configuration the last start() read.
    const SerialConfig& config() const { return *m_config; }

private:
    enum Mode
    {
        IDLE = 0,
        TEST = 1,
        SEARCH = 2
    };
    void end();
    void searchNext();
    void reset(const wxString& port, int baud);
    void onGPSEvent(GPSCommunicationEvent& event);
    void post(GPSCommunicationEvent* event);
    void onCommunicationEvent(CommunicationEvent& event);
    void postCommState(int state);

    // Owned; the worker is deleted before the client and the transport it uses.
    std::unique_ptr<CommunicationBase> m_transport;
    std::unique_ptr<CommunicationController2> m_worker;
    std::unique_ptr<GpsCommClient> m_client;
    std::unique_ptr<GPSDetectorClient> m_detector;
    /// The way of the run's clients to the handler and to this controller; closed by the run's end.
    std::unique_ptr<ReportGate> m_reports;
    wxArrayString m_ports;
    std::vector<int> m_rates;
    wxEvtHandler* m_handler;
    std::unique_ptr<SerialConfig> m_config;
    int m_mode = IDLE;
    int m_offlineCause = NOT_STARTED;
    wxString m_failedPort;
    int m_portIndex = 0;
    int m_baudIndex = -1;
    int m_progress = 0;
};
