#include "loghistory/LogHistoryMultigraph.h"

#include "common/QuorContext.h"
#include "data/STDataMgr.h"

wxIMPLEMENT_ABSTRACT_CLASS(LogHistoryMultigraph, LogHistoryBase);

LogHistoryMultigraph::LogHistoryMultigraph(LogHistoryBase* main)
    : m_mainHistory(main), m_localHistory(new LogHistoryMgr(*dynamic_cast<LogHistoryMgr*>(main)))
{
    m_rtDataMgr = m_localHistory->m_rtDataMgr;
    m_stDataMgr = m_localHistory->m_stDataMgr;
    m_symbolMgr = m_localHistory->m_symbolMgr;
}

LogHistoryMultigraph::~LogHistoryMultigraph()
{
    delete m_localHistory;
}

void LogHistoryMultigraph::processFilter(unsigned first, unsigned last)
{
    // The handle's abort request ends the copy's pass, and the handle's observers follow its progress.
    m_localHistory->processFilterWith(first, last, m_abortFilter, &m_observers);
}

void LogHistoryMultigraph::refresh(unsigned record, bool notifyObservers)
{
    auto* st = dynamic_cast<STDataMgrFacade*>(m_mainHistory->m_stDataMgr);
    if (!st || !st->m_online)
        m_mainHistory->refresh(record, notifyObservers);
    m_localHistory->refresh(record, notifyObservers);
}

LogHistoryMgr* LogHistoryMgrHelper::create(RTDataMgrBase* rt, STDataMgrBase* st, SymbolMgr* symbols)
{
    if (LogHistoryMgr* found = getInstance())
        return found;
    auto* history = new LogHistoryMgr(rt, st, symbols);
    QuorContextHelper::setObject("LogHistoryBase", history);
    return history;
}

LogHistoryMgr* LogHistoryMgrHelper::getInstance()
{
    return dynamic_cast<LogHistoryMgr*>(QuorContextHelper::getObject("LogHistoryBase"));
}

LogHistoryBase* LogHistoryMultigraphHelper::create(LogHistoryBase* main)
{
    if (auto* found = dynamic_cast<LogHistoryBase*>(QuorContextHelper::getObject("LogHistoryMultigraph")))
        return found;
    auto* handle = new LogHistoryMultigraph(main);
    QuorContextHelper::setObject("LogHistoryMultigraph", handle);
    return handle;
}
