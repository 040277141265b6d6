#include "comm/device/boot/SFloodProcess.h"

#include "comm/link/CommunicationBase.h"
#include "comm/link/CommunicationController2.h"
#include "common/Logger.h"

#include <exception>

struct SFloodProcess::Flood
{
    explicit Flood(std::shared_ptr<CommunicationBase> p) : port(std::move(p)) {}

    const std::shared_ptr<CommunicationBase> port;
    /// Guards the detector and `gone`: a step uses them with it held, never across a port call; stop() and
    /// the job's end take it to change them.
    std::mutex lock;
    std::unique_ptr<BootStateDetector> detector;
    /// The job is being destroyed: a step back from the port calls nothing of it.
    bool gone = false;
    unsigned char readBuffer[16] = {};
    unsigned char writeBuffer[256] = {};
    std::atomic<bool> isStopped{false};
    std::atomic<bool> portFailed{false};
};

std::atomic<int> SFloodProcess::s_endBoundMs{SFloodProcess::EndBoundMs};

void SFloodProcess::setEndBound(int ms)
{
    s_endBoundMs = ms > 0 ? ms : EndBoundMs;
}

SFloodProcess::SFloodProcess(CommunicationBase* port)
    : SFloodProcess(std::shared_ptr<CommunicationBase>(port, [](CommunicationBase*) {}))
{
}

SFloodProcess::SFloodProcess(std::shared_ptr<CommunicationBase> port)
    : m_flood(std::make_shared<Flood>(std::move(port)))
{
}

SFloodProcess::~SFloodProcess()
{
    {
        std::lock_guard<std::mutex> guard(m_flood->lock);
        m_flood->gone = true;
        m_flood->detector.reset();
    }
    const int boundMs = s_endBoundMs;
    if (!stopForDestructionWithin(boundMs))
        CommunicationController2::tellLeftBehind("ECU's", {CommunicationController2::ACTIVITY_PORT, boundMs},
                                                 boundMs, true, "SFloodProcess",
                                                 "the bootloader search is closed without waiting for it.");
}

void SFloodProcess::start(int)
{
    if (isRunning())
        stop();
    m_flood->isStopped = false;
    m_flood->portFailed = false;
    {
        std::lock_guard<std::mutex> guard(m_flood->lock);
        m_flood->detector = std::make_unique<BootStateDetector>(this, this, true, false);
        m_flood->detector->setTimeout(FloodTimeoutMs);
    }
    m_flood->port->open();
    m_flood->port->clear();
    ProcessBase::start(50);
    Logger::log(LOG_MESSAGE, "SFloodProcess::start()");
}

bool SFloodProcess::process()
{
    // Held for the whole step: after the port call the job may be gone, and only the flood is used.
    const std::shared_ptr<Flood> flood = m_flood;
    int length = 0;
    try
    {
        {
            std::lock_guard<std::mutex> guard(flood->lock);
            if (!flood->detector || flood->isStopped || flood->gone)
                return false;
            flood->detector->write(flood->writeBuffer, length);
        }
        if (length > 0)
            flood->port->SendString(flood->writeBuffer, unsigned(length));
        const int received = flood->port->Read(flood->readBuffer, 1);
        std::lock_guard<std::mutex> guard(flood->lock);
        if (flood->gone || flood->isStopped || !flood->detector)
            return false;
        if (received < 0)
        {
            flood->portFailed = true;
            return false;
        }
        flood->detector->read(flood->readBuffer, received);
        return !flood->detector->isFinished();
    }
    catch (...)
    {
        // A port that fails during the flood ends the attempt; the observers learn it in finished().
        Logger::log(LOG_MESSAGE, "SFloodProcess: the port failed during the flood");
        flood->portFailed = true;
        return false;
    }
}

void SFloodProcess::finished()
{
    Logger::logf(LOG_MESSAGE, "m_isStopped: %d", int(m_flood->isStopped.load()));
    std::lock_guard<std::mutex> guard(m_flood->lock);
    if (m_flood->isStopped || !m_flood->detector)
        return;
    if (m_flood->portFailed)
    {
        notifyObservers(PortFailed);
        return;
    }
    m_flood->detector->finish();
}

void SFloodProcess::stop()
{
    m_flood->isStopped = true;
    ProcessBase::stop();
    m_flood->port->close();
    std::lock_guard<std::mutex> guard(m_flood->lock);
    m_flood->detector.reset();
}

void SFloodProcess::OnBootStateDetected(const FirmwareInfo& info)
{
    notifyObservers(info.getDevice());
}

void SFloodProcess::OnTimeout()
{
    notifyObservers(0);
}
