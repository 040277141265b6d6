/*
 * Holds the part common to log histories: a list of filter pointers that it doesn't own, the test
 * for realtime packets that takeRecord uses to hold back live records while a log is shown, and a
 * one-record read built on the range query that a derived history supplies.
 */
#include "loghistory/LogHistoryBase.h"

#include "comm/packets/VEZAPacket.h"
#include "common/Logger.h"

#include <algorithm>

const wxString strLogIdxPos = "rtidx";

wxIMPLEMENT_ABSTRACT_CLASS(LogHistoryBase, wxObject);

bool LogHistoryBase::isRealtimeRecord(const VEZAPacket& packet)
{
    switch (packet.getType())
    {
    case VezaTypesHelper::VEZA_READ_SENSORS:
    case VezaTypesHelper::VEZA_READ_MEMORY_32:
    case VezaTypesHelper::VEZA_READ_MEMORY:
    case VezaTypesHelper::VEZA_AIM:
        return true;
    default:
        return false;
    }
}

LogHistoryBase::LogHistoryBase(RTDataMgrBase* rt, STDataMgrBase* st, SymbolMgr* symbols)
    : m_rtDataMgr(rt), m_stDataMgr(st), m_symbolMgr(symbols)
{
}

LogHistoryBase::~LogHistoryBase()
{
    m_logFilters.clear();
}

void LogHistoryBase::registerLogFilter(LogFilter* filter)
{
    m_logFilters.push_back(filter);
    Logger::log(LOG_MESSAGE, "LogHistoryBase::registerLogFilter()");
}

void LogHistoryBase::unregisterLogFilter(LogFilter* filter)
{
    // An unknown filter is ignored, and a filter registered twice loses one entry per call.
    auto found = std::find(m_logFilters.begin(), m_logFilters.end(), filter);
    if (found != m_logFilters.end())
        m_logFilters.erase(found);
    Logger::log(LOG_MESSAGE, "LogHistoryBase::unregisterLogFilter()");
}

DoubleHash* LogHistoryBase::getData(unsigned record)
{
    DoubleHashArray sets;
    getHistory(record, record, sets);
    // The copy is made before the loop deletes the sets getHistory handed over, so the caller owns
    // just this one.
    DoubleHash* result = sets.IsEmpty() ? nullptr : new DoubleHash(*sets[0]);
    for (DoubleHash* set : sets)
        delete set;
    return result;
}
