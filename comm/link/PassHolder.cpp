/*
 * Keeps workers and what their passes use in a locked list until hasEnded() is true, then frees
 * them. keep() adds an entry and starts a timer while anything remains; each tick runs sweep(),
 * and the timer stops once the list is empty.
 */
#include "comm/link/PassHolder.h"

#include "common/Logger.h"

#include <wx/timer.h>

#include <mutex>

namespace {
struct Held
{
    std::unique_ptr<CommunicationController2> worker;
    std::vector<PassHolder::Kept> uses;
};

std::mutex& heldLock()
{
    static std::mutex lock;
    return lock;
}

std::vector<Held>& held()
{
    // Never destroyed: a pass still blocked as the program ends keeps using them.
    static auto* kept = new std::vector<Held>();
    return *kept;
}
/// Looks after the kept workers on the program's own loop until none is left.
class Sweeper : public wxTimer
{
public:
    static constexpr int IntervalMs = 100;
    void Notify() override
    {
        if (PassHolder::sweep() == 0)
            Stop();
    }
};

Sweeper& sweeper()
{
    // Never destroyed, as the list it sweeps.
    static auto* timer = new Sweeper();
    return *timer;
}
} // namespace

void PassHolder::keep(std::unique_ptr<CommunicationController2> worker, std::vector<Kept> uses)
{
    if (worker)
    {
        std::lock_guard<std::mutex> guard(heldLock());
        held().push_back(Held{std::move(worker), std::move(uses)});
    }
    // Sweeping first means that a worker which has already ended is freed here without starting
    // the timer.
    if (sweep() > 0 && !sweeper().IsRunning())
        sweeper().Start(Sweeper::IntervalMs);
}

int PassHolder::sweep()
{
    // Ended entries are moved out under the lock and destroyed after it is released. The mutex is
    // not recursive, so a destructor that came back into keep() or sweep() under the lock would
    // deadlock.
    std::vector<Held> ended;
    int still = 0;
    {
        std::lock_guard<std::mutex> guard(heldLock());
        std::vector<Held>& kept = held();
        for (auto it = kept.begin(); it != kept.end();)
        {
            if (it->worker->hasEnded())
            {
                ended.push_back(std::move(*it));
                it = kept.erase(it);
            }
            else
            {
                ++it;
            }
        }
        still = static_cast<int>(kept.size());
    }
    for (Held& each : ended)
    {
        Logger::log(LOG_MESSAGE, "PassHolder: a worker left behind has ended; what its pass used is freed");
        each.worker.reset();
        for (PassHolder::Kept& use : each.uses)
            use.reset();
    }
    return still;
}
