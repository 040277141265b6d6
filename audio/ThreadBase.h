// ThreadBase: a detached worker thread that its controller can park between two cycles and release again;
// GUIConsumerThread, the spark tester's consumer, keeps asking a realtime data manager to take the next
// block of its ring input and refresh its viewers.
#pragma once

#include <wx/thread.h>

#include <condition_variable>
#include <mutex>

class RTDataMgrBase;

class ThreadBase : public wxThread
{
public:
    ThreadBase() : wxThread(wxTHREAD_DETACHED) {}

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
};

class GUIConsumerThread : public ThreadBase
{
public:
    explicit GUIConsumerThread(RTDataMgrBase* manager) : m_rtDataMgr(manager) {}

protected:
    ExitCode Entry() override;

private:
    RTDataMgrBase* m_rtDataMgr;
};
