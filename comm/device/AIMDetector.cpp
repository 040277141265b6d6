#include "comm/device/AIMDetector.h"

#include "comm/link/CommunicationBase.h"
#include "comm/link/CommunicationController2.h"
#include "comm/link/PassHolder.h"
#include "comm/link/SerialPortHandlerFactory.h"
#include "comm/packets/PacketEvents.h"
#include "comm/packets/VEZAPacket.h"
#include "common/Logger.h"

#include <algorithm>

wxDEFINE_EVENT(wxEVT_AIMDETECTOR, AIMDetectorEvent);

std::mutex AIMDisplayHelper::s_lock;
std::vector<int> AIMDisplayHelper::s_requiredChannels;

AIMDetectorEvent::AIMDetectorEvent(int id) : wxEvent(id, wxEVT_AIMDETECTOR) {}

void AIMDisplayHelper::setRequiredChannels(const std::vector<int>& channels)
{
    std::lock_guard<std::mutex> guard(s_lock);
    s_requiredChannels = channels;
}

std::vector<int> AIMDisplayHelper::requiredChannels()
{
    std::lock_guard<std::mutex> guard(s_lock);
    return s_requiredChannels;
}

bool AIMDisplayHelper::isRequired(int channel)
{
    std::lock_guard<std::mutex> guard(s_lock);
    return s_requiredChannels.empty() || std::find(s_requiredChannels.begin(), s_requiredChannels.end(),
                                                   channel) != s_requiredChannels.end();
}

AIMDetector::AIMDetector(wxEvtHandler* handler)
    : m_eventHandler(handler), m_aimParser(std::make_unique<FSMAIM>())
{
    m_timeout = 40;
}

void AIMDetector::read(unsigned char* data, int length)
{
    if (length < 1)
    {
        ++m_idleCount;
        sleepMs(2);
        if (m_idleCount > static_cast<unsigned>(std::max(0, m_timeout)))
            m_state = 2;
        return;
    }
    m_idleCount = 0;
    if (m_aimParser->feed(data[0]) != FSMAIM::RECORD_OK)
        return;
    const AIMPacket& record = m_aimParser->getPacket();
    m_record[0] = static_cast<unsigned char>(record.channel);
    m_record[1] = static_cast<unsigned char>(record.value >> 8);
    m_record[2] = static_cast<unsigned char>(record.value & 0xFF);
    if (!AIMDisplayHelper::isRequired(m_record[0]) || !m_eventHandler)
        return;
    InputEvent event(0);
    event.SetPacket(VEZAPacket(0, 145, 3, m_record, 0));
    reportEvent(m_eventHandler, event);
}

void AIMDetector::finish()
{
    if (m_state != 2 || !m_eventHandler)
        return;
    AIMDetectorEvent event(0);
    event.SetResult("TIMEOUT");
    reportEvent(m_eventHandler, event);
}

AIMDeviceController::AIMDeviceController(const AIMLinkConfig& config, wxEvtHandler* handler)
    : m_config(config), m_eventHandler(handler)
{
}

AIMDeviceController::~AIMDeviceController()
{
    if (!m_stopped)
        stop();
    endWorker();
    m_detector.reset();
    releasePort();
}

void AIMDeviceController::endWorker()
{
    if (m_worker && !m_worker->endForOwner("AIM dash's", "AIMDeviceController"))
    {
        // The pass still blocked in the port keeps the worker, the port and the detector: the holder frees
        // them once it has ended, none under it, and the next start makes its own.
        PassHolder::keep(std::move(m_worker),
                         {std::move(m_detector), std::unique_ptr<CommunicationBase>(m_port)});
        m_client = nullptr;
        m_port = nullptr;
        return;
    }
    m_worker.reset();
}

void AIMDeviceController::releasePort()
{
    if (!m_port)
        return;
    m_port->clear();
    m_port->close();
    delete m_port;
    m_port = nullptr;
}

bool AIMDeviceController::start()
{
    // The previous run's worker may still be in a step or its teardown on the port.
    endWorker();
    releasePort();
    if (m_config.connectionKind != "SERIAL")
    {
        // The worker needs a port; without a serial one there is nothing to run the link on.
        Logger::log(LOG_ERROR, "AIM link not started: connection kind " + m_config.connectionKind +
                                   " gives no serial port");
        return false;
    }
    m_deviceInfo.m_serialConfig.setPortName(m_config.portName);
    m_deviceInfo.m_serialConfig.setBaudRate(m_config.baudRate);
    m_port = m_portMaker ? m_portMaker(&m_deviceInfo.m_serialConfig)
                         : SerialPortHandlerFactory::create(&m_deviceInfo.m_serialConfig);
    Logger::logf(LOG_MESSAGE, "Create SerialPort! - port: " + m_config.portName + ", baudrate: %d",
                 m_config.baudRate);
    m_stopped = false;
    wxEvtHandler* handler = m_eventHandler ? m_eventHandler : this;
    m_detector = std::make_unique<AIMDetector>(handler);
    m_detector->setTimeout(m_config.timeout);
    m_detector->setInterWriteDelay(m_config.interWriteDelay);
    m_client = m_detector.get();
    m_worker = std::make_unique<CommunicationController2>(handler, m_client, m_port);
    m_worker->start(50);
    return true;
}

void AIMDeviceController::stop()
{
    m_stopped = true;
    // The worker goes before its port: a step that outlasted the stop's wait would read a port deleted
    // under it.
    endWorker();
    releasePort();
}
