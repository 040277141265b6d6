// The base of every background job (one worker thread at a time, stopped cooperatively) and the
// abort-flag mix-in of long operations.
#pragma once

#include <wx/object.h>

#include <array>
#include <atomic>
#include <memory>
#include <mutex>

class CommunicationThread;

/// A job whose step `process()` runs over and over on its own worker thread until the step returns
/// false or the job is asked to end. It can be started again after it ended.
///
/// A thread is never killed: `stop()` and `kill()` ask it to end and wait a bounded time. A step that
/// outlasts the wait finishes on its own afterwards; its thread then runs the usual teardown
/// (`finished()`, then `reset()`) and, until then, the job counts as running.
///
/// Destroying a job with a live thread ends the thread without hooks and waits, however long it takes,
/// until it has left the job's code. The waiting must start before any part of the job is destroyed,
/// so the destructor of every concrete job class calls `stopForDestruction()` first.
class ProcessBase : public wxObject
{
public:
    ProcessBase();
    ~ProcessBase() override;

    ProcessBase(const ProcessBase&) = delete;
    ProcessBase& operator=(const ProcessBase&) = delete;

    /// One step of the job; true to be called again, false when the job is done.
    virtual bool process() = 0;
    /// Starts a worker with a priority from 0 to 100 (50 normal), unless one runs or `m_stopped` is set.
    /// While the last worker is still in its teardown (finished() held in a call that does not return), that
    /// worker starts the next one once its teardown has returned, unless a stop comes after the start: one
    /// thread at a time.
    virtual void start(int priority);
    /// Asks the worker to end and waits up to 100 ms for it; then `reset()`.
    virtual void stop();
    /// Called before each start and after each stop, so that a derived job can clear its state.
    virtual void reset() {}
    virtual bool isRunning();
    /// True when no worker runs and the last one's teardown, `finished()` included, has returned (and that
    /// of the worker whose `finished()` started it, if one did): what `finished()` wrote may then be read on
    /// this thread.
    bool hasEnded();
    /// Whether the caller runs on the job's worker (or on the one whose `finished()` started it): such a
    /// caller cannot wait for the worker to end.
    bool isCalledFromWorker();
    /// Ends the worker like `stop()`, with the same bounded wait and its own log lines.
    virtual void kill();
    /// Asks the worker to end and waits up to `boundMs` until its teardown has returned. False when it
    /// has not (a step still blocked, or asked from the worker itself): what the step uses must then stay.
    bool stopAndAwaitEnd(int boundMs);
    /// Called once when the worker is torn down, after `isRunning()` turned false; runs on the worker.
    virtual void finished() {}

    /// Holds the worker between two steps; a step that runs is not interrupted.
    void pause();
    /// Lets a held worker continue.
    void resume();

    /// A job whose steps are short and spent mostly waiting on a device (a link's byte pump) asks the
    /// scheduler for short time slices, so that its thread runs as soon as its device wakes it instead of
    /// waiting behind the machine's long-running work; it takes no more processor time than before and
    /// needs no privilege. Applies to workers started afterwards.
    void setShortSteps(bool shortSteps) { m_shortSteps = shortSteps; }
    bool hasShortSteps() const { return m_shortSteps; }

    /// Worker threads that have entered their loop and are not yet torn down, over all jobs.
    static std::atomic<int> s_threadCount;

protected:
    /// Asks the worker to end and waits until it has left the job's code; the worker never calls the
    /// job again (no `finished()`, no `reset()`). For the destructor of the concrete job class.
    void stopForDestruction();
    /// stopForDestruction() that waits at most `boundMs` for a step under way. False when one still runs (a
    /// port call that does not return): the worker calls nothing of the job when it returns (no step, no
    /// `finished()`, no `reset()`), and the job forgets it, so the base's destructor does not wait for it
    /// again. Such a step uses nothing of the job after its blocking call but what it shares with it.
    bool stopForDestructionWithin(int boundMs);

    /// While set, `start` does nothing. Derived jobs set and clear it themselves.
    bool m_stopped = false;

    /// Guards m_thread and m_worker. Taken before a worker's own state lock, never after it; never
    /// held while waiting for a worker, so that the worker's teardown can always take it.
    std::recursive_mutex m_threadLock;
    /// The running thread, null when none runs. Only compared, never used after the start: the
    /// thread owns the object and destroys it when it ends.
    CommunicationThread* m_thread = nullptr;

private:
    friend class CommunicationThread;
    struct Worker;

    std::atomic<bool> m_shortSteps{false};

    /// Asks the worker to end and waits a bounded time for its teardown; `who` prefixes the log lines.
    /// True when the teardown is complete; otherwise the worker resets the job when it ends.
    bool endWorker(const std::shared_ptr<Worker>& worker, const char* who);
    /// Calls off a start left to `worker`'s held teardown (a stop that comes after it).
    static void callOffStartAfterTeardown(const std::shared_ptr<Worker>& worker);
    /// Waits a bounded time for a teardown that has cleared m_thread but not yet returned from finished().
    static void awaitTeardown(const std::shared_ptr<Worker>& worker);
    /// The chained worker and the latest, as they are now (either may be null): the order they end in.
    std::array<std::shared_ptr<Worker>, 2> workersNow();

    /// State shared with the latest worker; it outlives the job when the thread does.
    std::shared_ptr<Worker> m_worker;
    /// The worker whose `finished()` started the latest one (it may still be in its teardown), else null.
    std::shared_ptr<Worker> m_chained;
};

/// Mix-in of long operations that can be told to abort from another thread; their loops test
/// `IsAborted()` between units of work.
class Interruptable
{
public:
    virtual ~Interruptable() = default;
    /// Implementers set `m_aborted`, some only in certain states.
    virtual void Abort() = 0;
    virtual bool IsAborted() { return m_aborted; }
    virtual void Resume() {}
    virtual void Reset() { m_aborted = false; }

protected:
    std::atomic<bool> m_aborted{false};
};
