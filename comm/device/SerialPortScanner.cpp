/*
 * Steps through a list of ports and a list of baud rates until a device answers. A try builds a
 * port object and a detector, gives both to the worker and queues a start event; the detector's
 * answer comes back through the listener methods, which end the scan or move the indexes and call
 * scanPort() again. That call can come from inside a detector's report, so replaced ports and
 * detectors are parked under m_retiredLock and freed at a later start, once the worker has ended.
 */
#include "comm/device/SerialPortScanner.h"

#include "comm/device/DeviceControllerEvents.h"
#include "comm/link/CommunicationBase.h"
#include "comm/link/CommunicationController2.h"
#include "comm/link/PassHolder.h"
#include "comm/link/SerialPortHandlerFactory.h"
#include "common/LinkEvents.h"
#include "common/Logger.h"

SerialPortScanner::SerialPortScanner(wxEvtHandler* handler, const wxArrayString& ports,
                                     const std::vector<int>& baudRates, unsigned timeout,
                                     unsigned interWriteDelay, const wxString& text, int value)
    : m_eventHandler(handler), m_worker(std::make_unique<CommunicationController2>()), m_ports(ports),
      m_baudRates(baudRates), m_timeout(timeout), m_interWriteDelay(interWriteDelay), m_text(text)
{
    m_worker->setEventHandler(this);
    Bind(COMMUNICATION_CONTROLLER_START, &SerialPortScanner::onStartEvent, this);
    Bind(wxEVT_COMMUNICATION, &SerialPortScanner::OnCommunicationEvent, this);
    // Comes after the handlers are bound, because the start of the first try arrives as an event.
    // With an empty list the closing event is posted from here, while the constructor is still
    // running.
    scanPort();
}

SerialPortScanner::~SerialPortScanner()
{
    // With the handlers gone, a start event still queued can no longer start the worker that is
    // being ended below.
    Unbind(COMMUNICATION_CONTROLLER_START, &SerialPortScanner::onStartEvent, this);
    Unbind(wxEVT_COMMUNICATION, &SerialPortScanner::OnCommunicationEvent, this);
    if (!m_worker->endForOwner("ECU's", "SerialPortScanner"))
    {
        // The pass still blocked in a port keeps the worker, its detectors and its ports: the holder frees
        // them once it has ended, none under it.
        std::vector<PassHolder::Kept> uses{std::move(m_detector)};
        std::lock_guard<std::mutex> guard(m_retiredLock);
        for (auto& detector : m_retiredDetectors)
            uses.emplace_back(std::move(detector));
        uses.emplace_back(std::move(m_port));
        for (auto& port : m_retiredPorts)
            uses.emplace_back(std::move(port));
        PassHolder::keep(std::move(m_worker), std::move(uses));
        return;
    }
    // The worker was given bare pointers to the port and the detector, so it goes before them.
    m_worker.reset();
    m_detector.reset();
    m_port.reset();
    deleteRetired();
}

void SerialPortScanner::scanPort()
{
    if (m_ports.empty() || m_baudRates.empty())
    {
        post(SerialPortScannerEvent::DEVICE_NOT_FOUND, true);
        return;
    }
    setCommunicationBase();
    registerDeviceDetector();
    startCommunicationController();
}

void SerialPortScanner::setCommunicationBase()
{
    const wxString name = m_ports[m_portIndex];
    const int rate = m_baudRates[m_rateIndex];
    Logger::logf(LOG_MESSAGE, "PORT: " + name + ", BAUDRATE: %6d", rate);
    m_deviceInfo.m_serialConfig.setPortName(name);
    m_deviceInfo.m_serialConfig.setBaudRate(rate);
    if (m_port)
    {
        // The counters are read while the old port is still at hand; incoming() and outgoing()
        // therefore leave out the port now in use.
        m_incoming += static_cast<unsigned>(m_port->getIncomingBytes());
        m_outgoing += static_cast<unsigned>(m_port->getOutgoingBytes());
        std::lock_guard<std::mutex> guard(m_retiredLock);
        m_retiredPorts.push_back(std::move(m_port));
    }
    m_port.reset(SerialPortHandlerFactory::create(&m_deviceInfo.m_serialConfig));
    m_worker->setCommunicationBase(m_port.get());
}

void SerialPortScanner::registerDeviceDetector()
{
    if (m_detector)
    {
        // This may run inside the old detector's report: it is deleted on the GUI thread later.
        std::lock_guard<std::mutex> guard(m_retiredLock);
        m_retiredDetectors.push_back(std::move(m_detector));
    }
    m_detector = std::make_unique<DeviceDetector>(this, wxVariantHash());
    m_detector->m_timeout = static_cast<int>(m_timeout);
    m_detector->m_interWriteDelay = static_cast<int>(m_interWriteDelay);
    m_worker->registerClient(m_detector.get());
}

void SerialPortScanner::startCommunicationController()
{
    // The start is left to the event loop: onStartEvent() stops the worker and waits for its
    // thread, while scanPort() may be running inside a report from that very run. QueueEvent takes
    // ownership of the event.
    QueueEvent(new wxThreadEvent(COMMUNICATION_CONTROLLER_START));
}

void SerialPortScanner::onStartEvent(wxThreadEvent&)
{
    // The previous try's thread ends before its detector and port go. A thread that ended its run on its
    // own is no longer running but may still be in its teardown, holding the port open (a serial port is
    // opened for one user at a time): the stop waits for that too.
    m_worker->stop();
    // A try whose pass outlasted the stop still uses its port and detector: they go at a later start.
    if (m_worker->hasEnded())
        deleteRetired();
    m_worker->start(50);
}

void SerialPortScanner::deleteRetired()
{
    std::lock_guard<std::mutex> guard(m_retiredLock);
    m_retiredDetectors.clear();
    for (auto& port : m_retiredPorts)
    {
        port->clear();
        port->close();
    }
    m_retiredPorts.clear();
}

void SerialPortScanner::post(int id, bool last)
{
    if (!m_eventHandler)
    {
        Logger::log(LOG_MESSAGE, "ERROR - m_eventHandler is NULL!");
        return;
    }
    SerialPortScannerEvent event(id);
    event.setDeviceInfo(m_deviceInfo);
    event.setLast(last);
    // Counts and zero-based indexes together give the position: with 4 rates, port index 1 and
    // rate index 2 mean that 1 * 4 + 2 = 6 combinations came before.
    event.setPortCount(static_cast<int>(m_ports.size()));
    event.setBaudRateCount(static_cast<int>(m_baudRates.size()));
    event.setPortIndex(static_cast<int>(m_portIndex));
    event.setBaudRateIndex(static_cast<int>(m_rateIndex));
    // A closing event gets no port name of its own; after a try, the serial settings in its device
    // info still hold the port and rate.
    if (!last && m_portIndex < m_ports.size())
        event.setPortName(m_ports[m_portIndex]);
    m_eventHandler->AddPendingEvent(event);
}

void SerialPortScanner::OnDeviceFound(ECUInfo::Device device, ECUInfo::EcuMode mode)
{
    m_deviceInfo.setDevice(device);
    m_deviceInfo.setDeviceMode(mode);
    deviceFound();
}

void SerialPortScanner::deviceFound()
{
    post(SerialPortScannerEvent::DEVICE_FOUND, true);
}

void SerialPortScanner::OnDeviceNotFound()
{
    deviceNotFound();
}

void SerialPortScanner::deviceNotFound()
{
    // Counts 1 and 2 repeat the same port and rate without an event; the third failure resets the
    // counter and moves on.
    if (++m_tryCount < TryLimit)
    {
        scanPort();
        return;
    }
    m_tryCount = 0;
    // Rates are the inner loop: two ports and two rates run as (0,0), (0,1), (1,0), (1,1). The
    // event goes out before the index moves, so it names the combination that failed.
    if (m_rateIndex + 1 < m_baudRates.size())
    {
        post(SerialPortScannerEvent::DEVICE_NOT_FOUND, false);
        ++m_rateIndex;
    }
    else if (m_portIndex + 1 < m_ports.size())
    {
        post(SerialPortScannerEvent::DEVICE_NOT_FOUND, false);
        m_rateIndex = 0;
        ++m_portIndex;
    }
    else
    {
        post(SerialPortScannerEvent::DEVICE_NOT_FOUND, true);
        return;
    }
    scanPort();
}

void SerialPortScanner::OnCommunicationEvent(CommunicationEvent& event)
{
    Logger::log(LOG_MESSAGE, "SerialPortScanner::OnCommunicationEvent " + event.toString());
    switch (event.GetId())
    {
    case CommunicationEvent::CANNOT_OPEN_PORT:
    case CommunicationEvent::PORT_CLOSED:
        if (m_portIndex + 1 < m_ports.size())
        {
            // The remaining rates of this port are skipped, since another rate would not open it;
            // the next port begins with the first rate.
            post(SerialPortScannerEvent::CANNOT_OPEN_PORT, false);
            ++m_portIndex;
            m_rateIndex = 0;
            scanPort();
        }
        else
            post(SerialPortScannerEvent::CANNOT_OPEN_PORT, true);
        break;
    case CommunicationEvent::REMOVE_USB:
        Logger::logf(LOG_MESSAGE, "m_eventHandler: %p", static_cast<void*>(m_eventHandler));
        if (m_eventHandler)
        {
            Logger::log(LOG_MESSAGE, "SerialPortScanner: passing REMOVE_USB on");
            m_eventHandler->AddPendingEvent(event);
        }
        break;
    default:
        break;
    }
}
