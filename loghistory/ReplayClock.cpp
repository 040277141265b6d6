// Interruptible waits of the replay.
#include "loghistory/ReplayClock.h"

#include <chrono>

bool SteadyReplayClock::wait(int ms)
{
    std::unique_lock<std::mutex> lock(m_lock);
    if (ms > 0)
        m_wake.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_interrupted; });
    return !m_interrupted;
}

void SteadyReplayClock::interrupt()
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_interrupted = true;
    }
    m_wake.notify_all();
}

void SteadyReplayClock::clearInterrupt()
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_interrupted = false;
}
