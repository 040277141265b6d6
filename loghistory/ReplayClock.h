// The waits of a replay. A wait ends early when the clock is interrupted, so that stopping a replay never
// sits out a long recorded gap; tests give the player a clock that records the waits instead of sleeping.
#pragma once

#include <condition_variable>
#include <mutex>

class ReplayClock
{
public:
    virtual ~ReplayClock() = default;
    /// Waits `ms` milliseconds; false when interrupted before or during the wait.
    virtual bool wait(int ms) = 0;
    /// Ends the current wait and every later one until `clearInterrupt`.
    virtual void interrupt() = 0;
    virtual void clearInterrupt() = 0;
};

class SteadyReplayClock : public ReplayClock
{
public:
    bool wait(int ms) override;
    void interrupt() override;
    void clearInterrupt() override;

private:
    std::mutex m_lock;
    std::condition_variable m_wake;
    bool m_interrupted = false;
};
