#include "common/ProcessBase.h"

#include "common/Logger.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <system_error>
#include <thread>

#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// A stop waits this many polls of one millisecond for the worker's teardown.
constexpr int StopPolls = 100;
constexpr std::chrono::milliseconds PollInterval(1);
constexpr int NormalPriority = 50;
// The shortest time slice the scheduler grants an ordinary thread: a woken thread with a shorter slice than
// the one running preempts it, instead of waiting up to the running one's whole slice (milliseconds).
constexpr unsigned long long ShortSliceNs = 100000;

// The scheduler's attribute block (Linux's sched_setattr; the C library has no wrapper for it).
struct SchedulingAttributes
{
    uint32_t size;
    uint32_t policy;
    uint64_t flags;
    int32_t nice;
    uint32_t priority;
    uint64_t runtime;
    uint64_t deadline;
    uint64_t period;
};

// An ordinary thread's slice is its runtime attribute; kernels that do not know it leave the thread as it
// was, which costs a log line and nothing else. A thread the user runs in another class (real-time, or idle
// when started that way) keeps it.
bool requestShortSlices()
{
#ifdef SYS_sched_setattr
    const int policy = sched_getscheduler(0);
    if (policy != SCHED_OTHER && policy != SCHED_BATCH)
        return true;
    SchedulingAttributes attributes{};
    attributes.size = sizeof(attributes);
    attributes.policy = static_cast<uint32_t>(policy);
    errno = 0;
    const int nice = getpriority(PRIO_PROCESS, 0);
    attributes.nice = errno == 0 ? nice : 0;
    attributes.runtime = ShortSliceNs;
    return syscall(SYS_sched_setattr, 0, &attributes, 0u) == 0;
#else
    return false;
#endif
}

} // namespace

std::atomic<int> ProcessBase::s_threadCount{0};

// Kept alive by both the job and its thread, so that a thread which outlives its job's interest (a
// step longer than the stop's wait) or the job itself (the job was destroyed) can still find out,
// without touching the job, that it must not call it again.
struct ProcessBase::Worker
{
    explicit Worker(ProcessBase* owner) : job(owner) {}

    void requestEnd()
    {
        std::lock_guard<std::mutex> guard(lock);
        endRequested = true;
        paused = false;
        changed.notify_all();
    }

    std::mutex lock; // taken after the job's m_threadLock, never before it
    std::condition_variable changed;
    std::atomic<bool> endRequested{false};
    // The fields below are guarded by `lock`.
    ProcessBase* job;   // null once the job is being destroyed
    bool busy = false;  // the thread is inside the job's code (step or teardown)
    bool ended = false; // the teardown is complete
    bool paused = false;
    bool resetAfterTeardown = false; // a stop gave up waiting; the teardown resets the job instead
    // A start came while this worker's teardown was still held (a port call in finished()): the teardown
    // starts the next worker once it has returned, so that no second thread runs beside it.
    bool startAfterTeardown = false;
    int startPriority = 50;
    std::thread::id threadId;
};

// The worker. A plain detached thread owns it and destroys it when Entry returns; its destructor is the
// teardown. Nothing of the framework runs in the thread's tail, so a thread that ends while the
// program exits finds nothing torn down under it.
class CommunicationThread
{
public:
    CommunicationThread(std::shared_ptr<ProcessBase::Worker> worker, int priority, bool shortSteps)
        : m_worker(std::move(worker)), m_priority(priority), m_shortSteps(shortSteps)
    {
    }
    ~CommunicationThread();

    void Entry();

private:
    // Marks the thread as inside the job and returns the job, or null when it must not be called.
    ProcessBase* enterJob();
    void leaveJob();
    // Blocks between two steps while the job is paused; false when the thread should end.
    bool waitWhilePaused();
    void applyPriority();

    std::shared_ptr<ProcessBase::Worker> m_worker;
    int m_priority;
    bool m_shortSteps;
    bool m_entered = false;
};

ProcessBase* CommunicationThread::enterJob()
{
    std::lock_guard<std::mutex> guard(m_worker->lock);
    if (m_worker->job)
        m_worker->busy = true;
    return m_worker->job;
}

void CommunicationThread::leaveJob()
{
    std::lock_guard<std::mutex> guard(m_worker->lock);
    m_worker->busy = false;
    m_worker->changed.notify_all();
}

bool CommunicationThread::waitWhilePaused()
{
    std::unique_lock<std::mutex> guard(m_worker->lock);
    m_worker->changed.wait(guard, [this] { return !m_worker->paused || !m_worker->job; });
    return m_worker->job && !m_worker->endRequested;
}

void CommunicationThread::applyPriority()
{
    // 0..100 with 50 normal onto nice 20..-20 for this thread alone; raising it needs privileges
    // that the program normally lacks, which costs a log line and nothing else.
    if (m_priority == NormalPriority)
        return;
    const int nice = 20 - 2 * std::clamp(m_priority, 0, 100) / 5;
    if (setpriority(PRIO_PROCESS, 0, nice) != 0)
        Logger::logf(LOG_MESSAGE, "CommunicationThread can't set the priority %i", m_priority);
}

void CommunicationThread::Entry()
{
    m_entered = true;
    {
        std::lock_guard<std::mutex> guard(m_worker->lock);
        m_worker->threadId = std::this_thread::get_id();
    }
    Logger::logf(LOG_MESSAGE, "CommunicationThread Entry THREAD COUNT=%i", ++ProcessBase::s_threadCount);
    applyPriority();
    if (m_shortSteps && !requestShortSlices())
        Logger::logf(LOG_MESSAGE, "CommunicationThread can't ask for short time slices");
    if (m_worker->endRequested)
        return;
    while (ProcessBase* job = enterJob())
    {
        const bool again = job->process();
        leaveJob();
        if (!again || m_worker->endRequested || !waitWhilePaused())
            break;
    }
}

// The teardown. It runs on the worker thread after Entry returned, or on the starting thread when the
// thread could not be started (no job then: start let go of it first).
CommunicationThread::~CommunicationThread()
{
    if (m_entered)
        --ProcessBase::s_threadCount;
    ProcessBase* job = enterJob();
    if (job)
    {
        {
            std::lock_guard<std::recursive_mutex> guard(job->m_threadLock);
            job->m_thread = nullptr;
        }
        job->finished();
        bool resetNow = false;
        {
            // finished() may have destroyed the job (its destructor then cleared `job`).
            std::lock_guard<std::mutex> guard(m_worker->lock);
            resetNow = m_worker->resetAfterTeardown && m_worker->job;
        }
        if (resetNow)
            job->reset();
        bool startNow = false;
        int priority = NormalPriority;
        {
            std::lock_guard<std::mutex> guard(m_worker->lock);
            startNow = m_worker->startAfterTeardown && m_worker->job;
            priority = m_worker->startPriority;
            m_worker->startAfterTeardown = false;
        }
        if (startNow)
            job->ProcessBase::start(priority);
    }
    std::lock_guard<std::mutex> guard(m_worker->lock);
    m_worker->busy = false;
    m_worker->ended = true;
    m_worker->changed.notify_all();
}

ProcessBase::ProcessBase() = default;

ProcessBase::~ProcessBase()
{
    stopForDestruction();
}

void ProcessBase::stopForDestruction()
{
    bool running = false;
    std::array<std::shared_ptr<Worker>, 2> workers;
    {
        std::lock_guard<std::recursive_mutex> guard(m_threadLock);
        // The worker whose finished() started the latest one may still be in its teardown, which calls the
        // job (its finished(), and reset() after a stop that gave up): it is waited for like the latest.
        workers = {m_chained, m_worker};
        running = m_thread != nullptr;
    }
    for (const std::shared_ptr<Worker>& worker : workers)
    {
        if (!worker)
            continue;
        worker->requestEnd();
        std::unique_lock<std::mutex> guard(worker->lock);
        worker->job = nullptr;
        worker->changed.notify_all();
        // The worker may be in a step or in its teardown (finished() of a job that is destroyed right
        // after it posted its result); the job must not go away under it. On the worker itself (a job
        // deleted from its own step or finished()) there is nothing to wait for.
        if (worker->threadId == std::this_thread::get_id() || !worker->busy)
            continue;
        if (running)
            Logger::logf(LOG_MESSAGE,
                         "ProcessBase::stopForDestruction() thread still running, asked it to end");
        if (!worker->changed.wait_for(guard, StopPolls * PollInterval, [&] { return !worker->busy; }))
        {
            guard.unlock();
            Logger::logf(LOG_MESSAGE, "ProcessBase::stopForDestruction() WAIT TO thread leaving its step");
            guard.lock();
            worker->changed.wait(guard, [&] { return !worker->busy; });
        }
    }
}

bool ProcessBase::stopForDestructionWithin(int boundMs)
{
    std::array<std::shared_ptr<Worker>, 2> workers;
    {
        std::lock_guard<std::recursive_mutex> guard(m_threadLock);
        workers = {m_chained, m_worker};
    }
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(boundMs);
    bool ended = true;
    for (const std::shared_ptr<Worker>& worker : workers)
    {
        if (!worker)
            continue;
        worker->requestEnd();
        std::unique_lock<std::mutex> guard(worker->lock);
        worker->job = nullptr;
        worker->changed.notify_all();
        if (worker->threadId == std::this_thread::get_id() || !worker->busy)
            continue;
        if (!worker->changed.wait_until(guard, until, [&] { return !worker->busy; }))
            ended = false;
    }
    if (ended)
        return true;
    Logger::logf(LOG_MESSAGE,
                 "ProcessBase::stopForDestructionWithin() thread still in its step after %d ms, "
                 "left to end on its own",
                 boundMs);
    std::lock_guard<std::recursive_mutex> guard(m_threadLock);
    m_chained.reset();
    m_worker.reset();
    m_thread = nullptr;
    return false;
}

void ProcessBase::start(int priority)
{
    std::shared_ptr<Worker> previous;
    {
        std::lock_guard<std::recursive_mutex> guard(m_threadLock);
        previous = m_worker;
    }
    // The previous worker may still be in finished(); reset() and the new steps must not overlap it.
    awaitTeardown(previous);

    std::lock_guard<std::recursive_mutex> guard(m_threadLock);
    if (m_thread || m_stopped)
        return;
    if (previous)
    {
        std::lock_guard<std::mutex> workerGuard(previous->lock);
        if (!previous->ended && previous->threadId != std::this_thread::get_id())
        {
            // The previous worker's teardown is held (its finished() in a port call that does not return):
            // a thread started beside it would run the job's steps while that one is still in its end. It
            // starts the next one itself once its teardown has returned.
            previous->startAfterTeardown = true;
            previous->startPriority = priority;
            return;
        }
    }
    m_chained.reset();
    if (previous)
    {
        // Started from the previous worker's finished(): that thread is still in the job's caller's code.
        std::lock_guard<std::mutex> workerGuard(previous->lock);
        if (!previous->ended)
            m_chained = previous;
    }
    reset();
    auto worker = std::make_shared<Worker>(this);
    // Owned by the thread from the moment it runs; deleted here only if it never does.
    auto* thread = new CommunicationThread(worker, priority, m_shortSteps);
    m_thread = thread;
    m_worker = worker;
    try
    {
        std::thread([thread] {
            thread->Entry();
            delete thread;
        }).detach();
    }
    catch (const std::system_error&)
    {
        Logger::logf(LOG_MESSAGE, "ProcessBase::start() Can't create thread!");
        m_thread = nullptr;
        {
            std::lock_guard<std::mutex> workerGuard(worker->lock);
            worker->job = nullptr; // nothing ran: the teardown must not report a finish
        }
        delete thread;
    }
}

void ProcessBase::callOffStartAfterTeardown(const std::shared_ptr<Worker>& worker)
{
    if (!worker)
        return;
    std::lock_guard<std::mutex> guard(worker->lock);
    worker->startAfterTeardown = false;
}

void ProcessBase::awaitTeardown(const std::shared_ptr<Worker>& worker)
{
    // The thread is cleared before finished() runs; a caller that stops the job in order to destroy
    // it must not return while finished() is still running on the worker.
    if (!worker)
        return;
    std::unique_lock<std::mutex> guard(worker->lock);
    if (worker->threadId != std::this_thread::get_id())
        worker->changed.wait_for(guard, StopPolls * PollInterval, [&] { return worker->ended; });
}

bool ProcessBase::endWorker(const std::shared_ptr<Worker>& worker, const char* who)
{
    worker->requestEnd();
    std::unique_lock<std::mutex> guard(worker->lock);
    if (worker->threadId == std::this_thread::get_id())
    {
        // Asked from the job's own step or finished(): the thread ends when that returns.
        worker->resetAfterTeardown = true;
        return false;
    }
    for (int poll = 0; !worker->ended; ++poll)
    {
        if (poll == StopPolls)
        {
            worker->resetAfterTeardown = true;
            guard.unlock();
            Logger::logf(LOG_MESSAGE, "%s thread still in its step, it ends on its own", who);
            return false;
        }
        guard.unlock();
        Logger::logf(LOG_MESSAGE, "%s WAIT TO thread destroy", who);
        guard.lock();
        worker->changed.wait_for(guard, PollInterval, [&] { return worker->ended; });
    }
    return true;
}

void ProcessBase::stop()
{
    Logger::logf(LOG_MESSAGE, "ProcessBase::stop() STARTED!");
    std::shared_ptr<Worker> worker;
    bool running = false;
    {
        std::lock_guard<std::recursive_mutex> guard(m_threadLock);
        worker = m_worker;
        running = m_thread != nullptr;
    }
    if (!running)
    {
        Logger::logf(LOG_MESSAGE, "ProcessBase::stop() thread already stopped!");
        callOffStartAfterTeardown(worker);
        awaitTeardown(worker);
        return;
    }
    Logger::logf(LOG_MESSAGE, "ProcessBase::stop() TRY to delete!");
    const bool ended = endWorker(worker, "ProcessBase::stop()");
    Logger::logf(LOG_MESSAGE, "ProcessBase::stop() DELETED!");
    if (!ended)
        return;
    Logger::logf(LOG_MESSAGE, "ProcessBase::stop() FINISH");
    reset();
}

void ProcessBase::kill()
{
    std::shared_ptr<Worker> worker;
    bool running = false;
    {
        std::lock_guard<std::recursive_mutex> guard(m_threadLock);
        worker = m_worker;
        running = m_thread != nullptr;
    }
    if (!running)
    {
        Logger::logf(LOG_MESSAGE, "ProcessBase::kill() thread already stopped!");
        callOffStartAfterTeardown(worker);
        awaitTeardown(worker);
        return;
    }
    if (!endWorker(worker, "ProcessBase::kill()"))
    {
        Logger::logf(LOG_MESSAGE, "ProcessBase::kill() Can't kill the thread!");
        return;
    }
    Logger::logf(LOG_MESSAGE, "ProcessBase::kill() thread destroyed");
    reset();
}

std::array<std::shared_ptr<ProcessBase::Worker>, 2> ProcessBase::workersNow()
{
    std::lock_guard<std::recursive_mutex> guard(m_threadLock);
    return {m_chained, m_worker};
}

bool ProcessBase::stopAndAwaitEnd(int boundMs)
{
    const auto workers = workersNow();
    const std::shared_ptr<Worker>& worker = workers[1];
    if (!worker)
        return true;
    if (isRunning())
        stop();
    else
    {
        callOffStartAfterTeardown(worker);
        worker->requestEnd();
    }
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(boundMs);
    for (const std::shared_ptr<Worker>& each : workers)
    {
        if (!each)
            continue;
        std::unique_lock<std::mutex> guard(each->lock);
        if (each->threadId == std::this_thread::get_id() && !each->ended)
            return false;
        if (!each->changed.wait_until(guard, until, [&] { return each->ended; }))
            return false;
    }
    return true;
}

bool ProcessBase::isRunning()
{
    std::lock_guard<std::recursive_mutex> guard(m_threadLock);
    return m_thread != nullptr;
}

bool ProcessBase::hasEnded()
{
    if (isRunning())
        return false;
    for (const std::shared_ptr<Worker>& each : workersNow())
    {
        if (!each)
            continue;
        std::lock_guard<std::mutex> guard(each->lock);
        if (!each->ended)
            return false;
    }
    return true;
}

bool ProcessBase::isCalledFromWorker()
{
    for (const std::shared_ptr<Worker>& each : workersNow())
    {
        if (!each)
            continue;
        std::lock_guard<std::mutex> guard(each->lock);
        if (each->threadId == std::this_thread::get_id() && !each->ended)
            return true;
    }
    return false;
}

void ProcessBase::pause()
{
    std::lock_guard<std::recursive_mutex> guard(m_threadLock);
    if (!m_thread)
        return;
    std::lock_guard<std::mutex> workerGuard(m_worker->lock);
    if (m_worker->paused || m_worker->endRequested)
    {
        Logger::logf(LOG_MESSAGE, "ProcessBase::Pause() an't pause the thread!");
        return;
    }
    m_worker->paused = true;
}

void ProcessBase::resume()
{
    std::lock_guard<std::recursive_mutex> guard(m_threadLock);
    if (!m_thread)
        return;
    std::lock_guard<std::mutex> workerGuard(m_worker->lock);
    m_worker->paused = false;
    m_worker->changed.notify_all();
}
