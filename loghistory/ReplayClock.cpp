// Interruptible waits of the replay.
#include "loghistory/ReplayClock.h"

#include <chrono>
#include <cmath>

bool ReplayClock::waitUntil(double dueMs)
{
    const double now = nowMs();
    // A due time already past gives 0, so the caller goes on at once yet still learns from `wait`
    // of an interruption.
    const int ms = dueMs > now ? static_cast<int>(std::lround(dueMs - now)) : 0;
    const bool going = wait(ms);
    m_waitedMs += ms;
    return going;
}

bool SteadyReplayClock::wait(int ms)
{
    std::unique_lock<std::mutex> lock(m_lock);
    // The flag is tested before sleeping and after each wake-up, so an interruption made earlier
    // ends the wait at once and a spurious wake-up does not.
    if (ms > 0)
        m_wake.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_interrupted; });
    return !m_interrupted;
}

double SteadyReplayClock::nowMs()
{
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

bool SteadyReplayClock::waitUntil(double dueMs)
{
    using namespace std::chrono;
    const auto due =
        steady_clock::time_point(duration_cast<steady_clock::duration>(duration<double, std::milli>(dueMs)));
    std::unique_lock<std::mutex> lock(m_lock);
    m_wake.wait_until(lock, due, [this] { return m_interrupted; });
    return !m_interrupted;
}

void SteadyReplayClock::interrupt()
{
    {
        // Set under the lock: otherwise the flag could change between a waiter's test and its
        // going to sleep, and the notification would be lost.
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
