#include "wizards/FirmwareDirector.h"
#include "wizards/quick/QFU_Steps.h"

void QFU_LinkWait::start(FirmwareDirector* director, int boundMs, Done done)
{
    m_director = director;
    m_boundMs = boundMs;
    m_done = std::move(done);
    m_watch.Start();
    Start(100);
}

void QFU_LinkWait::Notify()
{
    const bool connected = m_director && m_director->isDeviceConnected();
    if (!connected && m_watch.Time() < m_boundMs)
        return;
    Stop();
    // The callback may start another wait on this timer: it is taken out first.
    Done done = std::move(m_done);
    m_done = nullptr;
    if (done)
        done(connected);
}
