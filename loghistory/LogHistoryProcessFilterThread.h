// LogHistoryProcessFilterThread: the filter pass of a history on a worker thread. The pass runs on a
// copy of the history made when the job starts, so the GUI keeps using the history itself meanwhile.
#pragma once
#include "common/Observable.h"
#include "common/ProcessBase.h"

#include <atomic>
#include <memory>

class LogHistoryBase;
class LogHistoryMgr;

class LogHistoryProcessFilterThread : public ProcessBase, public Observable, public Interruptable
{
public:
    static const wxString FinishedText;

    /// 0 and 0 stand for the whole history.
    LogHistoryProcessFilterThread(LogHistoryBase* history, unsigned first, unsigned last);
    ~LogHistoryProcessFilterThread() override;

    bool process() override;
    /// Makes the job's copy of the history and starts the pass at priority 50.
    void start();
    using ProcessBase::start;
    void stop() override;
    void reset() override {}
    void finished() override;
    void Abort() override;

    /// Online, the pass takes the records of the session memory no longer holds first (read back).
    void setWithOlderRecords(bool on) { m_withOlder = on; }

    unsigned m_first;
    unsigned m_last;

private:
    LogHistoryBase* m_history;
    std::unique_ptr<LogHistoryMgr> m_copy;
    std::atomic<bool> m_done{false};
    std::atomic<bool> m_stopFlag{false};
    bool m_withOlder = false;
};
