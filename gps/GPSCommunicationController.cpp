/*
 * Runs one worker at a time over one serial port, either for the live link or for a single try of
 * a test or search, and turns what comes back into events for the handler. start() and reset()
 * both begin with end(), which tears down the previous run, so a test or search ends the live link
 * and only a new start() brings it back. Detector results and port failures meet in onGPSEvent(),
 * which reads the port and rate back from m_portIndex and m_baudIndex and, while searching, calls
 * searchNext() for the next try. m_mode decides whether a report belongs to a try or to the live
 * link.
 */
#include "gps/GPSCommunicationController.h"

#include "comm/link/CommunicationBase.h"
#include "comm/link/CommunicationController2.h"
#include "comm/link/PassHolder.h"
#include "comm/link/SerialPortHandlerFactory.h"
#include "comm/link/SerialPortHelper.h"
#include "common/LinkEvents.h"
#include "common/LinkStateEvents.h"
#include "common/Logger.h"
#include "config/ConfigHelper2.h"
#include "config/DeviceSettings.h"
#include "config/SerialConfig.h"
#include "gps/GPSDetectorClient.h"
#include "gps/GpsCommClient.h"

#include <algorithm>

namespace {
const char* const Group = "/gps";

// Entries that are not whole numbers, or are zero or negative, are dropped, so each rate can be
// used as a baud rate. The list's order is the order a search tries them in.
std::vector<int> gpsRates()
{
    std::vector<int> rates;
    for (const wxString& text : SerialPortHelper::getGPSSerialBaudRates())
    {
        long rate = 0;
        if (text.ToLong(&rate) && rate > 0)
            rates.push_back(static_cast<int>(rate));
    }
    return rates;
}

// The comparison is case-sensitive, and the port list is read once, at construction: a port
// plugged in later is not a candidate.
wxArrayString portsWithout(const wxString& leftOut)
{
    wxArrayString ports;
    for (const wxString& port : SerialPortHelper::GetCOMPortList())
        if (port != leftOut)
            ports.Add(port);
    return ports;
}
} // namespace

GPSCommunicationController::GPSCommunicationController(wxEvtHandler* handler, const wxString& leftOutPort)
    : GPSCommunicationController(handler, portsWithout(leftOutPort))
{
}

GPSCommunicationController::GPSCommunicationController(wxEvtHandler* handler, const wxArrayString& ports)
    : m_reports(std::make_unique<ReportGate>()), m_ports(ports), m_rates(gpsRates()), m_handler(handler),
      m_config(std::make_unique<SerialConfig>())
{
    // Both kinds of report are bound on this object because the worker and the detector are given
    // `this` as their handler.
    Bind(wxEVT_COMMUNICATION, &GPSCommunicationController::onCommunicationEvent, this);
    Bind(wxEVT_GPS_COMMEVT, &GPSCommunicationController::onGPSEvent, this);
}

GPSCommunicationController::~GPSCommunicationController()
{
    // The run ends before the handlers are unbound and the members go, as the worker and detector
    // hold plain pointers to this object.
    end();
    Unbind(wxEVT_COMMUNICATION, &GPSCommunicationController::onCommunicationEvent, this);
    Unbind(wxEVT_GPS_COMMEVT, &GPSCommunicationController::onGPSEvent, this);
}

// Can be called with nothing running, and leaves no worker, client, detector or transport behind,
// but always a fresh gate. It leaves m_mode, m_offlineCause and the indices to the caller.
void GPSCommunicationController::end()
{
    // Nothing the run's clients report reaches the handler or this controller from here on, however their
    // pass ends; the next run opens a way of its own.
    if (m_reports)
        m_reports->close();
    // A new gate is made at once because start() and reset() take their client's handle from
    // m_reports right after end(); a handle from the closed one would deliver nothing.
    m_reports = std::make_unique<ReportGate>();
    if (m_client)
        m_client->requestStop();
    if (m_worker && !m_worker->endForOwner("GPS receiver's", "GPSCommunicationController"))
    {
        // The pass still blocked in the port keeps the worker, the port and its clients: the holder frees
        // them once it has ended, none under it, and the next start makes its own.
        PassHolder::keep(std::move(m_worker),
                         {std::move(m_client), std::move(m_detector), std::move(m_transport)});
        return;
    }
    // The worker goes first because it was given raw pointers to the client, the detector and the
    // transport.
    m_worker.reset();
    m_client.reset();
    m_detector.reset();
    if (m_transport)
        m_transport->close();
    m_transport.reset();
}

// The event is queued, not handled here, so callers set m_offlineCause and m_failedPort before
// calling this. The handler's queue takes ownership of the event.
void GPSCommunicationController::postCommState(int state)
{
    if (!m_handler)
        return;
    auto* event = new GPSCommEvent(0);
    event->SetState(state);
    m_handler->QueueEvent(event);
}

void GPSCommunicationController::start()
{
    // The old run ends before m_config is overwritten, since its transport was created from that
    // same object.
    end();
    m_mode = IDLE;
    ConfigBase* settings = ConfigHelper2::getConfig(0);
    *m_config = SerialConfig();
    if (settings)
        SerialConfigMgr(settings, Group).getConfig(Group, *m_config);
    // The stored text is asked for directly because m_config would show a default port name even
    // when nothing was chosen. Without settings this is false, so no port is opened.
    const bool portChosen = settings && !settings->getValue(Group, "port", "").empty();
    if (!m_config->enabled)
    {
        // The switch is checked before the port, so a receiver that is off and has no port reports
        // DISABLED, not NO_PORT.
        m_offlineCause = DISABLED;
        postCommState(GPSCommEvent::GPS_OFFLINE);
        return;
    }
    // Opening a serial device probes whatever is on it: without a port the user chose for the receiver
    // (the settings' default names a Windows port) the link stays offline and says why.
    if (!portChosen)
    {
        Logger::log(LOG_MESSAGE, "GPS: no port chosen for the receiver; the link stays offline");
        m_offlineCause = NO_PORT;
        postCommState(GPSCommEvent::GPS_OFFLINE);
        return;
    }
    m_transport.reset(SerialPortHandlerFactory::create(m_config.get()));
    // The live client gets the outer handler, so its packets do not pass through this controller;
    // the worker's own events do, through setEventHandler(this).
    m_client = std::make_unique<GpsCommClient>(m_handler);
    m_client->reportThrough(ReportHandle(*m_reports));
    m_worker = std::make_unique<CommunicationController2>();
    m_worker->setCommunicationBase(m_transport.get());
    m_worker->registerClient(m_client.get());
    m_worker->setEventHandler(this);
    m_worker->start(50);
    // Online means that the worker was started. A port that fails is reported afterwards through
    // onCommunicationEvent(), which posts GPS_OFFLINE.
    postCommState(GPSCommEvent::GPS_ONLINE);
}

// Ends a test or search as well as the live link; with m_mode back at IDLE, onGPSEvent() ignores a
// result still in the queue.
void GPSCommunicationController::stop()
{
    end();
    m_mode = IDLE;
    m_offlineCause = STOPPED;
    postCommState(GPSCommEvent::GPS_OFFLINE);
}

bool GPSCommunicationController::enabledInSettings()
{
    // Reads into a local configuration, so asking does not disturb the m_config of a running link.
    ConfigBase* settings = ConfigHelper2::getConfig(0);
    if (!settings)
        return false;
    SerialConfig config;
    SerialConfigMgr(settings, Group).getConfig(Group, config);
    return config.enabled;
}

bool GPSCommunicationController::isRunning()
{
    // Also true while the worker of a test or search runs, as they share m_worker.
    return m_worker && m_worker->isRunning();
}

int GPSCommunicationController::getGpsState()
{
    // There is no live client during a test or search, so the state is then 0.
    return m_client ? m_client->getGpsState() : 0;
}

void GPSCommunicationController::onCommunicationEvent(CommunicationEvent& event)
{
    Logger::log(LOG_MESSAGE, "GPS link: " + event.toString());
    // A report of a worker already replaced or stopped says nothing about the current one.
    if (!m_worker || !m_worker->error())
        return;
    if (m_mode != IDLE)
    {
        // The port of a try could not be opened or failed.
        GPSCommunicationEvent failed(0);
        // A port failure is passed on as if the detector had reported it, so that onGPSEvent()
        // alone ends a test or moves a search on.
        failed.code = GPSCommunicationEvent::PORT_FAILED;
        onGPSEvent(failed);
        return;
    }
    // The port could not be opened or failed: the worker has ended, so the link is offline.
    if (m_client)
        m_client->resetGpsState();
    m_offlineCause = PORT_FAILED;
    m_failedPort = m_config->getPortName();
    postCommState(GPSCommEvent::GPS_OFFLINE);
}

// Takes ownership of the event: the handler's queue gets it, or it is deleted here when there is
// no handler.
void GPSCommunicationController::post(GPSCommunicationEvent* event)
{
    if (m_handler)
        m_handler->QueueEvent(event);
    else
        delete event;
}

void GPSCommunicationController::testGPSPort(const wxString& port, int baud)
{
    m_mode = TEST;
    m_aborted = false;
    // A refusal is posted before reset() is reached, so a live link keeps running. It carries the
    // port and rate as the caller gave them.
    auto refuse = [&](int code) {
        auto* event = new GPSCommunicationEvent(0);
        event->code = code;
        event->portName = port;
        event->baudRate = baud;
        event->test = true;
        post(event);
        m_mode = IDLE;
    };
    int portIndex = -1;
    // Case is ignored, and the candidate's own spelling is what gets opened and reported: with
    // "COM3" listed, "com3" opens "COM3".
    for (size_t i = 0; i < m_ports.size(); ++i)
        if (m_ports[i].IsSameAs(port, false))
        {
            portIndex = static_cast<int>(i);
            break;
        }
    if (portIndex < 0)
        return refuse(GPSCommunicationEvent::PORT_UNKNOWN);
    const auto rate = std::find(m_rates.begin(), m_rates.end(), baud);
    if (rate == m_rates.end())
        return refuse(GPSCommunicationEvent::RATE_UNKNOWN);
    // onGPSEvent() takes the port and rate of the result from these indices, so they are set
    // before the try starts.
    m_portIndex = portIndex;
    m_baudIndex = static_cast<int>(rate - m_rates.begin());
    reset(m_ports[portIndex], baud);
}

void GPSCommunicationController::detectGPS()
{
    m_mode = SEARCH;
    m_aborted = false;
    if (m_ports.empty())
    {
        auto* event = new GPSCommunicationEvent(0);
        event->code = GPSCommunicationEvent::PORT_UNKNOWN;
        event->searchState = GPSCommunicationEvent::STOPPED;
        event->search = true;
        event->progress = 100.0;
        post(event);
        m_mode = IDLE;
        return;
    }
    m_portIndex = 0;
    // searchNext() advances the rate before using it, so -1 makes the first try use rate 0 of port
    // 0.
    m_baudIndex = -1;
    m_progress = 0;
    searchNext();
}

void GPSCommunicationController::Abort()
{
    // Only sets a flag, which searchNext() reads before the next try; the running try ends by its
    // own limits, and a receiver it finds is still reported.
    if (m_mode == SEARCH)
        m_aborted = true;
}

void GPSCommunicationController::searchNext()
{
    auto endEvent = [&](int state) {
        auto* event = new GPSCommunicationEvent(0);
        event->searchState = state;
        event->search = true;
        event->progress = 100.0;
        post(event);
    };
    if (m_aborted)
        return endEvent(GPSCommunicationEvent::STOPPED);
    // Rates are the inner loop: with two ports and two rates the tries are port 0 at rates 0 and
    // 1, then port 1 at rates 0 and 1.
    if (++m_baudIndex >= static_cast<int>(m_rates.size()))
    {
        ++m_portIndex;
        m_baudIndex = 0;
    }
    if (m_portIndex >= static_cast<int>(m_ports.size()))
        return endEvent(GPSCommunicationEvent::FINISHED);
    const wxString& port = m_ports[m_portIndex];
    const int rate = m_rates[m_baudIndex];
    auto* trying = new GPSCommunicationEvent(0);
    trying->searchState = GPSCommunicationEvent::TRYING;
    trying->search = true;
    trying->portName = port;
    trying->baudRate = rate;
    // Posted before the port is opened, so the handler hears of the try before its result.
    post(trying);
    reset(port, rate);
}

void GPSCommunicationController::reset(const wxString& port, int baud)
{
    // The previous try must let go of its port first, as the next rate is usually tried on the
    // same one.
    end();
    *m_config = SerialConfig();
    m_config->setPortName(port);
    m_config->setBaudRate(baud);
    m_transport.reset(SerialPortHandlerFactory::create(m_config.get()));
    // The detector reports to this controller, not to the handler, because it knows neither its
    // port nor its rate; onGPSEvent() adds them.
    m_detector = std::make_unique<GPSDetectorClient>(this);
    m_detector->reportThrough(ReportHandle(*m_reports));
    m_worker = std::make_unique<CommunicationController2>();
    m_worker->setCommunicationBase(m_transport.get());
    m_worker->registerClient(m_detector.get());
    m_worker->setEventHandler(this);
    m_worker->start(50);
}

void GPSCommunicationController::onGPSEvent(GPSCommunicationEvent& event)
{
    // Drops results that arrive with no try to belong to. After the last port m_portIndex equals
    // the number of ports, so a late report cannot index past the lists.
    if (m_mode == IDLE || m_portIndex < 0 || m_portIndex >= static_cast<int>(m_ports.size()) ||
        m_baudIndex < 0 || m_baudIndex >= static_cast<int>(m_rates.size()))
        return;
    event.portName = m_ports[m_portIndex];
    event.baudRate = m_rates[m_baudIndex];
    if (m_mode == TEST)
    {
        event.test = true;
        if (event.code == GPSCommunicationEvent::PORT_FAILED)
            Logger::log(LOG_MESSAGE, "GPS port test of " + event.portName + ": Timeout");
        // Lets through PORT_FAILED, NO_DATA and FOUND, the outcomes of a real try. A copy is
        // posted because the event belongs to the caller and may live on its stack.
        if (event.code >= GPSCommunicationEvent::PORT_FAILED)
            post(static_cast<GPSCommunicationEvent*>(event.Clone()));
        // One result ends the test; a second report, such as a port failure after the data, then
        // finds IDLE and is dropped.
        m_mode = IDLE;
        return;
    }
    const int total = static_cast<int>(m_ports.size() * m_rates.size());
    event.search = true;
    switch (event.code)
    {
    case GPSCommunicationEvent::NO_DATA:
        ++m_progress;
        event.progress = m_progress * 100.0 / total;
        // The result is posted before searchNext(), so it precedes the next TRYING event or the
        // end event.
        post(static_cast<GPSCommunicationEvent*>(event.Clone()));
        searchNext();
        break;
    // The search ends here because searchNext() is not called.
    case GPSCommunicationEvent::FOUND:
        event.progress = 100.0;
        post(static_cast<GPSCommunicationEvent*>(event.Clone()));
        break;
    // With two ports and three rates, total is 6. If port 0 gives no data at rate 0 and fails at
    // rate 1, m_progress goes from 1 to 1 + (3 - 1) = 3, which is 50 percent, as if all its rates
    // had been tried.
    case GPSCommunicationEvent::PORT_FAILED:
        // The port is gone for every rate: its remaining tries are skipped.
        m_progress += static_cast<int>(m_rates.size()) - m_baudIndex;
        ++m_portIndex;
        // searchNext() raises this to 0, the first rate of the next port.
        m_baudIndex = -1;
        event.progress = m_progress * 100.0 / total;
        Logger::log(LOG_MESSAGE, "GPS search: port " + event.portName + " failed, result sent");
        post(static_cast<GPSCommunicationEvent*>(event.Clone()));
        searchNext();
        break;
    default:
        break;
    }
}
