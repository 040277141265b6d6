// Replays a stored drive as if its packets were arriving from the ECU: each step of its worker posts the
// next packet as an InputEvent and waits until the next one is due. The schedule follows the records' time
// stamps, shortened by the replay speed, on the clock's time: a wait that overruns shortens the next.
#pragma once

#include "common/ProcessBase.h"
#include "loghistory/LogPlayerIF.h"
#include "loghistory/ReplayClock.h"

#include <atomic>
#include <memory>

#include <wx/event.h>

class ReplaySourceIF;
class VEZAPacket;

class ThreadLogPlayer : public ProcessBase, public LogPlayerIF
{
public:
    /// A recorded gap longer than this (a paused drive, a stamp that jumps) is replayed as this long.
    static constexpr int MAX_RECORD_WAIT_MS = 5000;
    static constexpr int OTHER_REALTIME_WAIT_MS = 80;
    static constexpr int OTHER_PACKET_WAIT_MS = 5;
    /// A schedule behind the clock by more than this (the machine held the player, the computer slept)
    /// starts again from now instead of sending the missed packets in a burst.
    static constexpr int CATCH_UP_LIMIT_MS = 500;

    /// None of the pointers is owned. The controller receives "SET_STOPPED"; the handler every packet;
    /// either may be null. Without a clock the player sleeps on the steady clock.
    ThreadLogPlayer(wxEvtHandler* controller, ReplaySourceIF* source, wxEvtHandler* handler,
                    std::shared_ptr<ReplayClock> clock = nullptr);
    ~ThreadLogPlayer() override;

    bool process() override;
    void start(int priority) override;
    void stop() override;
    void reset() override;
    void finished() override;
    bool isRunning() override { return ProcessBase::isRunning(); }
    void pause() override { ProcessBase::pause(); }
    /// Goes on from the packet where the pause stopped, its schedule starting again from now.
    void resume() override
    {
        m_restartSchedule = true;
        ProcessBase::resume();
    }

    /// Seek to the realtime record `rtIndex`: before the first packet when the store has no such record,
    /// unchanged when its packet lies beyond the packets of the run.
    void setPosition(unsigned int rtIndex) override;
    /// 1, 2 or 4; anything else is 1.
    void setSpeed(unsigned char speed) override;
    void setRepeat(bool repeat) override { m_repeat = repeat; }
    /// Replaces the store; only while no run is going on.
    void setLogHistory(ReplaySourceIF* source);
    /// The realtime data manager's minimum refresh interval, the least wait of a realtime packet.
    void setMinInterval(int ms) { m_minInterval = ms; }

    unsigned char getSpeed() const { return m_speed; }
    bool getRepeat() const { return m_repeat; }
    unsigned int getPosition() const { return m_position; }

    /// The time after `packet` whose store gave `recordedDelayMs`, until the next packet is due.
    static double waitAfter(const VEZAPacket& packet, double recordedDelayMs, int speed, int minIntervalMs);

protected:
    /// Ends the current wait at once; for a derived destructor that must stop the worker first.
    void interruptClock() { m_clock->interrupt(); }

private:
    void sendEvent(const VEZAPacket& packet, int index);
    unsigned int runCount();
    /// The time from realtime record `rtIndex` to the next one by their stamps; `stored` without them.
    double recordedDelay(ReplaySourceIF* source, int rtIndex, int stored);
    /// Moves the schedule past `packet`: a realtime packet is followed by the next record's due time, any
    /// other by its own short wait, never beyond that next record's time.
    void advanceSchedule(const VEZAPacket& packet, double recordedDelayMs);

    wxEvtHandler* m_controller;
    std::atomic<ReplaySourceIF*> m_source;
    wxEvtHandler* m_handler;
    std::shared_ptr<ReplayClock> m_clock;
    std::atomic<bool> m_counted{false};
    std::atomic<unsigned int> m_position{0};
    std::atomic<unsigned int> m_count{0};
    std::atomic<unsigned char> m_speed{1};
    std::atomic<bool> m_repeat{false};
    std::atomic<int> m_minInterval{0};
    /// A packet went out since the run began or last started again from the first packet.
    bool m_sentThisPass = false;
    /// Set by a start, a resume and a seek: the next packet is due now. Worker thread otherwise.
    std::atomic<bool> m_restartSchedule{true};
    double m_dueMs = 0;       ///< when the next packet is due, on the clock's time
    double m_recordDueMs = 0; ///< when the next realtime record is due
    bool m_recordDueSet = false;
};
