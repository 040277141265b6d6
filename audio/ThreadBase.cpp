#include "audio/ThreadBase.h"

#include "common/Logger.h"
#include "data/RTDataMgr.h"

// The enable pair guards m_isDisabled, m_isStopped and m_isWaiting; the parked pair only carries the
// wake-up of a controller waiting for the park. The parked mutex is taken inside the enable one, never
// the other way round.
void ThreadBase::waitEnable()
{
    std::unique_lock<std::mutex> lock(m_mutexEnable);
    while (m_isDisabled && !m_isStopped)
    {
        m_isWaiting = true;
        {
            std::lock_guard<std::mutex> parked(m_mutexParked);
            m_condParked.notify_all();
        }
        m_condEnable.wait(lock);
        Logger::log(LOG_MESSAGE, "ThreadBase::waitEnable() released");
        m_isWaiting = false;
    }
}

void ThreadBase::setEnable(bool enable, bool blocking)
{
    if (blocking)
    {
        setEnableBlocking(enable);
        return;
    }
    std::lock_guard<std::mutex> lock(m_mutexEnable);
    m_isDisabled = !enable;
    if (enable)
        m_condEnable.notify_all();
}

void ThreadBase::setEnableBlocking(bool enable)
{
    std::unique_lock<std::mutex> lock(m_mutexEnable);
    m_isDisabled = !enable;
    if (enable)
    {
        m_condEnable.notify_all();
        return;
    }
    // The thread notifies the parked pair while it holds the enable mutex, which this wait releases.
    while (!m_isWaiting && !m_isStopped)
    {
        lock.unlock();
        {
            std::unique_lock<std::mutex> parked(m_mutexParked);
            m_condParked.wait_for(parked, std::chrono::milliseconds(10));
        }
        lock.lock();
    }
}

bool ThreadBase::isEnable()
{
    std::lock_guard<std::mutex> lock(m_mutexEnable);
    Logger::logf(LOG_MESSAGE, "ThreadBase::isEnable() isDisabled: %i", m_isDisabled ? 1 : 0);
    return !m_isDisabled;
}

bool ThreadBase::isWaiting()
{
    std::lock_guard<std::mutex> lock(m_mutexEnable);
    return m_isWaiting;
}

void ThreadBase::stop()
{
    std::lock_guard<std::mutex> lock(m_mutexEnable);
    m_isStopped = true;
    m_isDisabled = false;
    m_condEnable.notify_all();
}

bool ThreadBase::endJoinable(ThreadBase* thread, std::chrono::milliseconds bound)
{
    if (!thread)
        return true;
    if (!thread->exitLatch()->waitFor(bound))
        return false;
    thread->Wait();
    delete thread;
    return true;
}

wxThread::ExitCode GUIConsumerThread::Entry()
{
    while (!TestDestroy() && !endRequested())
    {
        waitEnable();
        if (m_rtDataMgr)
            m_rtDataMgr->updateViewers();
    }
    Logger::log(LOG_MESSAGE, "GUIConsumerThread::Entry() exit!");
    exitLatch()->signal();
    return 0;
}
