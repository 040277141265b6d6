/*
 * Runs one filter pass over a copy of the history. start() fixes the range and makes the copy,
 * process() does the whole pass in a single call, and finished() resets the range and tells the
 * observers. Abort requests and progress still go through the original history's flag and
 * observers.
 */
#include "loghistory/LogHistoryProcessFilterThread.h"

#include "loghistory/LogHistoryMultigraph.h"

const wxString LogHistoryProcessFilterThread::FinishedText = "LogHistoryProcessFilterThreadFinished";

LogHistoryProcessFilterThread::LogHistoryProcessFilterThread(LogHistoryBase* history, unsigned first,
                                                             unsigned last)
    : m_first(first), m_last(last), m_history(history)
{
    m_aborted = false;
}

LogHistoryProcessFilterThread::~LogHistoryProcessFilterThread()
{
    // Stopped here, while m_copy and the overrides that the worker uses still exist.
    stopForDestruction();
}

void LogHistoryProcessFilterThread::start()
{
    if (isRunning())
        return;
    // With 10 records, 0 and 0 become 0 to 9, so record 0 alone cannot be asked for unless it is
    // the only one.
    if (m_first == 0 && m_last == 0)
    {
        const unsigned count = m_history->getHistoryCount(1);
        if (count == 0)
            m_first = 1; // an empty range: first above last
        else
            m_last = count - 1;
    }
    LogHistoryMgr* source = dynamic_cast<LogHistoryMgr*>(m_history);
    if (auto* handle = dynamic_cast<LogHistoryMultigraph*>(m_history))
        source = handle->getLocalHistory();
    if (source)
    {
        // The copy computes with its own managers; it asks for what the source's viewers need.
        m_copy = std::make_unique<LogHistoryMgr>(*source);
        for (LogFilter* filter : m_history->getLogFilters())
            m_copy->registerLogFilter(filter);
        // Filters registered through a multigraph handle sit in its local history, so both lists
        // are taken.
        if (m_history != source)
            for (LogFilter* filter : source->getLogFilters())
                m_copy->registerLogFilter(filter);
        m_copy->setPacketDelay(source->getPacketDelayMs());
    }
    m_stopFlag = false;
    m_stopped = false;
    m_done = false;
    ProcessBase::start(50);
}

bool LogHistoryProcessFilterThread::process()
{
    if (m_stopFlag || m_done)
        return false;
    if (m_copy)
    {
        bool aborted = false;
        if (m_withOlder)
            m_copy->processOlderFilterWith(m_history->m_abortFilter, &m_history->m_observers, aborted);
        if (!aborted)
            m_copy->processFilterWith(m_first, m_last, m_history->m_abortFilter, &m_history->m_observers);
    }
    else
        m_history->processFilter(m_first, m_last);
    m_done = true;
    return false;
}

void LogHistoryProcessFilterThread::finished()
{
    // Back to 0 and 0, so the next start covers the whole history unless a new range is set.
    m_first = 0;
    m_last = 0;
    m_stopFlag = true;
    m_done = false;
    notifyObservers(FinishedText);
}

void LogHistoryProcessFilterThread::stop()
{
    m_stopFlag = true;
    // The pass looks at the abort request, not at the thread's stop request.
    m_history->m_abortFilter = true;
    ProcessBase::stop();
    m_done = false;
}

void LogHistoryProcessFilterThread::Abort()
{
    m_stopFlag = true;
    m_history->m_abortFilter = true;
    m_aborted = true;
    m_done = false;
    // Sent without waiting for the pass to end, with the same text as finished(); m_aborted tells
    // the two apart.
    notifyObservers(FinishedText);
}
