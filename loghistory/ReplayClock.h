// The waits of a replay. A wait ends early when the clock is interrupted, so that stopping a replay never
// sits out a long recorded gap; tests give the player a clock that records the waits instead of sleeping.
// The player keeps a schedule on the clock's time and waits until each packet is due, so the time a wait
// overruns (a loaded machine, the wait's own cost) is taken off the next one instead of adding up.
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
    /// The clock's time in milliseconds. This base's time passes only in its waits, as long as each
    /// wait asked for; a clock of the real time overrides it.
    virtual double nowMs() { return m_waitedMs; }
    /// Waits until the clock's time reaches `dueMs` (at once when it has); false when interrupted.
    virtual bool waitUntil(double dueMs);

private:
    double m_waitedMs = 0;
};

class SteadyReplayClock : public ReplayClock
{
public:
    bool wait(int ms) override;
    void interrupt() override;
    void clearInterrupt() override;
    double nowMs() override;
    bool waitUntil(double dueMs) override;

private:
    std::mutex m_lock;
    std::condition_variable m_wake;
    bool m_interrupted = false;
};
