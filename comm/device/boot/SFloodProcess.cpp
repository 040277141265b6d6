#include "comm/device/boot/SFloodProcess.h"

#include "comm/link/CommunicationBase.h"
#include "common/Logger.h"

#include <exception>

SFloodProcess::SFloodProcess(CommunicationBase* port) : m_port(port) {}

SFloodProcess::~SFloodProcess()
{
    stopForDestruction();
}

void SFloodProcess::start(int)
{
    if (isRunning())
        stop();
    m_isStopped = false;
    m_portFailed = false;
    {
        std::lock_guard<std::mutex> guard(m_detectorLock);
        m_detector = std::make_unique<BootStateDetector>(this, this, true, false);
        m_detector->setTimeout(FloodTimeoutMs);
    }
    m_port->open();
    m_port->clear();
    ProcessBase::start(50);
    Logger::log(LOG_MESSAGE, "SFloodProcess::start()");
}

bool SFloodProcess::process()
{
    std::lock_guard<std::mutex> guard(m_detectorLock);
    if (!m_detector || m_isStopped)
        return false;
    try
    {
        int length = 0;
        m_detector->write(m_writeBuffer, length);
        if (length > 0)
            m_port->SendString(m_writeBuffer, unsigned(length));
        const int received = m_port->Read(m_readBuffer, 1);
        if (received < 0)
        {
            m_portFailed = true;
            return false;
        }
        m_detector->read(m_readBuffer, received);
    }
    catch (...)
    {
        // A port that fails during the flood ends the attempt; the observers learn it in finished().
        LOG_HERE("port failed during the flood");
        m_portFailed = true;
        return false;
    }
    return !m_detector->isFinished();
}

void SFloodProcess::finished()
{
    Logger::logf(LOG_MESSAGE, "m_isStopped: %d", int(m_isStopped.load()));
    std::lock_guard<std::mutex> guard(m_detectorLock);
    if (m_isStopped || !m_detector)
        return;
    if (m_portFailed)
    {
        notifyObservers(PortFailed);
        return;
    }
    m_detector->finish();
}

void SFloodProcess::stop()
{
    m_isStopped = true;
    ProcessBase::stop();
    m_port->close();
    std::lock_guard<std::mutex> guard(m_detectorLock);
    m_detector.reset();
}

void SFloodProcess::OnBootStateDetected(const FirmwareInfo& info)
{
    notifyObservers(info.getDevice());
}

void SFloodProcess::OnTimeout()
{
    notifyObservers(0);
}
