#include "comm/link/TcpPortScanner.h"

#include "comm/link/CommunicationBase.h"
#include "comm/link/CommunicationController2.h"
#include "comm/link/CommunicationControllerClient.h"
#include "comm/link/PassHolder.h"
#include "comm/link/SerialPortHandlerFactory.h"
#include "common/GeneralEvent.h"
#include "common/LinkEvents.h"
#include "common/Logger.h"

#include <mutex>

namespace {

std::mutex s_factoryLock;
TcpPortScanner::DetectorFactory s_detectorFactory;

} // namespace

void TcpPortScanner::setDetectorFactory(DetectorFactory factory)
{
    std::lock_guard<std::mutex> guard(s_factoryLock);
    s_detectorFactory = std::move(factory);
}

TcpPortScanner::TcpPortScanner(wxEvtHandler* owner, const wxString& host, long port, unsigned timeout)
    : m_owner(owner), m_worker(new CommunicationController2()), m_host(host), m_port(port), m_timeout(timeout)
{
    m_worker->setEventHandler(this);
    Bind(COMMUNICATION_CONTROLLER_START, &TcpPortScanner::onStartEvent, this);
    Bind(wxEVT_COMMUNICATION, &TcpPortScanner::OnCommunicationEvent, this);
    scanPort();
}

TcpPortScanner::~TcpPortScanner()
{
    Unbind(COMMUNICATION_CONTROLLER_START, &TcpPortScanner::onStartEvent, this);
    // A pass still blocked in the connection keeps the worker, its detector and its transport: the holder
    // frees them once it has ended.
    if (!m_worker->endForOwner("ECU's", "TcpPortScanner"))
    {
        PassHolder::keep(std::unique_ptr<CommunicationController2>(m_worker),
                         {std::unique_ptr<CommunicationControllerClient>(m_detector),
                          std::unique_ptr<CommunicationBase>(m_transport)});
        return;
    }
    delete m_worker;
    delete m_detector;
    delete m_transport;
}

void TcpPortScanner::scanPort()
{
    setCommunicationBase();
    registerDeviceDetector();
    startCommunicationController();
}

void TcpPortScanner::setCommunicationBase()
{
    delete m_transport;
    m_transport = SerialPortHandlerFactory::create(m_host, static_cast<unsigned short>(m_port), false);
    m_worker->setCommunicationBase(m_transport);
}

void TcpPortScanner::registerDeviceDetector()
{
    m_worker->registerClient(nullptr);
    delete m_detector;
    m_detector = nullptr;
    {
        std::lock_guard<std::mutex> guard(s_factoryLock);
        if (s_detectorFactory)
            m_detector = s_detectorFactory(this, m_timeout);
    }
    if (!m_detector)
        Logger::log(LOG_ERROR, "TcpPortScanner: no device detector is installed");
    m_worker->registerClient(m_detector);
}

void TcpPortScanner::startCommunicationController()
{
    QueueEvent(new wxThreadEvent(COMMUNICATION_CONTROLLER_START));
}

void TcpPortScanner::onStartEvent(wxThreadEvent&)
{
    if (!m_detector)
    {
        report("device_not_found");
        return;
    }
    m_worker->start(50);
}

void TcpPortScanner::OnCommunicationEvent(CommunicationEvent& event)
{
    if (event.GetId() == CommunicationEvent::CANNOT_OPEN_PORT)
        report("cannot_open_port");
    else if (event.GetId() == CommunicationEvent::PORT_CLOSED ||
             event.GetId() == CommunicationEvent::REMOVE_USB)
        report("device_not_found", -1, "connection_lost");
}

void TcpPortScanner::OnDeviceFound(ECUInfo::Device device, ECUInfo::EcuMode)
{
    report("device_found", device);
}

void TcpPortScanner::OnDeviceNotFound()
{
    report("device_not_found");
}

void TcpPortScanner::OnAIMDeviceFound()
{
    report("device_found", ECUInfo::DEVICE_AIM);
}

void TcpPortScanner::report(const wxString& name, long device, const wxString& reason)
{
    // One result per scan: the detector's finish and a lost link must not both answer.
    if (!m_owner || m_reported.exchange(true))
        return;
    auto* event = new GeneralEvent(0);
    event->SetString(name);
    wxVariantHash values;
    if (device >= 0)
        values["device"] = device;
    if (!reason.empty())
        values["reason"] = reason;
    event->SetValues(values);
    m_owner->QueueEvent(event);
}

int TcpPortScanner::incoming() const
{
    return m_transport ? m_transport->getIncomingBytes() : 0;
}

int TcpPortScanner::outgoing() const
{
    return m_transport ? m_transport->getOutgoingBytes() : 0;
}
