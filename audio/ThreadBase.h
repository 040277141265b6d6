// ThreadBase: a detached worker thread that its controller can park between two cycles and release again;
// GUIConsumerThread, the spark tester's consumer, keeps asking a realtime data manager to take the next
// block of its ring input and refresh its viewers.
#pragma once

#include <wx/thread.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

class RTDataMgrBase;

/// Set when a thread's body has returned (and again when the object goes: a detached thread deletes
/// itself), so its owner can wait for the end with a bound.
class ExitLatch
{
public:
    void signal()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_done = true;
        m_cond.notify_all();
    }
    bool waitFor(std::chrono::milliseconds bound)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_cond.wait_for(lock, bound, [this] { return m_done; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cond;
    bool m_done = false;
};

class ThreadBase : public wxThread
{
public:
    explicit ThreadBase(wxThreadKind kind = wxTHREAD_DETACHED) : wxThread(kind) {}
    ~ThreadBase() override { m_exitLatch->signal(); }

    /// For a joinable thread: waits up to `bound` for its body to return, then joins and deletes it.
    /// False (the thread is left running, not deleted) when the body did not return in time.
    static bool endJoinable(ThreadBase* thread, std::chrono::milliseconds bound);

    /// Asks the body to return at its next check (and releases a parked thread).
    void requestEnd()
    {
        m_endRequested = true;
        stop();
    }
    bool endRequested() const { return m_endRequested; }
    std::shared_ptr<ExitLatch> exitLatch() const { return m_exitLatch; }

    /// Called by the thread at the top of each cycle: parks while disabled and not stopped.
    void waitEnable();
    /// Non-blocking: marks the thread disabled or enabled (waking it); blocking: setEnableBlocking.
    void setEnable(bool enable, bool blocking);
    /// As setEnable, and when disabling waits until the thread is parked.
    void setEnableBlocking(bool enable);
    bool isEnable();
    /// The thread no longer parks; a parked thread runs on.
    virtual void stop();
    /// Whether the thread is parked in waitEnable.
    bool isWaiting();

private:
    std::mutex m_mutexEnable;
    std::mutex m_mutexParked;
    std::condition_variable m_condEnable;
    std::condition_variable m_condParked;
    bool m_isDisabled = false;
    bool m_isWaiting = false;
    bool m_isStopped = false;
    std::atomic<bool> m_endRequested{false};
    std::shared_ptr<ExitLatch> m_exitLatch = std::make_shared<ExitLatch>();
};

class GUIConsumerThread : public ThreadBase
{
public:
    explicit GUIConsumerThread(RTDataMgrBase* manager, wxThreadKind kind = wxTHREAD_DETACHED)
        : ThreadBase(kind), m_rtDataMgr(manager)
    {
    }

protected:
    ExitCode Entry() override;

private:
    RTDataMgrBase* m_rtDataMgr;
};
