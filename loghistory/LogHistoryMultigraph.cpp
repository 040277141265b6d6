/*
 * Gives graphs one continuous numbering of records over two sources: places below olderShown() are
 * read back from a log file, the rest come from a private copy of the main history. Places go down
 * by that offset on their way to the copy, and records found there go back up by it. The record
 * queries call follow() first, so that positions remembered before the records moved are not used.
 * The helpers at the end register both histories by name.
 */
#include "loghistory/LogHistoryMultigraph.h"

#include "common/QuorContext.h"
#include "data/STDataMgr.h"

#include <algorithm>

wxIMPLEMENT_ABSTRACT_CLASS(LogHistoryMultigraph, LogHistoryBase);

// main must be a LogHistoryMgr, since the cast is dereferenced to copy it. The copy is owned here,
// main is only borrowed.
LogHistoryMultigraph::LogHistoryMultigraph(LogHistoryBase* main)
    : m_mainHistory(main), m_localHistory(new LogHistoryMgr(*dynamic_cast<LogHistoryMgr*>(main)))
{
    // The handle's inherited manager pointers lead to the copy's managers, so code reaching them
    // through the handle meets the ones that compute its records.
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
    m_localHistory->processFilterWith(inMemory(first), inMemory(last), m_abortFilter, &m_observers);
}

void LogHistoryMultigraph::refresh(unsigned record, bool notifyObservers)
{
    follow();
    // The main history is left alone only when its manager is an STDataMgrFacade that is online;
    // with any other manager it is refreshed here too.
    auto* st = dynamic_cast<STDataMgrFacade*>(m_mainHistory->m_stDataMgr);
    if (!st || !st->m_online)
        m_mainHistory->refresh(record, notifyObservers);
    // A record older than memory holds is shown by the graph alone.
    const unsigned older = olderShown();
    if (record >= older)
        m_localHistory->refresh(record - older, notifyObservers);
}

// Dropped records minus those no longer readable: with 5000 dropped and 3000 as the first readable
// one, 2000 are shown before memory.
unsigned LogHistoryMultigraph::olderShown()
{
    return static_cast<unsigned>(m_localHistory->getDroppedLiveRecords() -
                                 m_localHistory->getFirstReadableRecord());
}

void LogHistoryMultigraph::follow()
{
    const unsigned generation = m_localHistory->getStore()->generation.load();
    if (generation == m_generation)
        return;
    m_generation = generation;
    m_localHistory->forgetPositions();
}

unsigned LogHistoryMultigraph::getHistoryCount(unsigned mask)
{
    const unsigned count = m_localHistory->getHistoryCount(mask);
    // Only this exact mask counts the older records; a combined mask gives the copy's own count.
    return mask == LOG_CLASS_REALTIME ? count + olderShown() : count;
}

void LogHistoryMultigraph::cacheHistory(const IntArray& records)
{
    follow();
    const unsigned older = olderShown();
    // Older places are left out, and negative ones fail the same test. With 2000 older, 2100 is
    // cached as the copy's 100.
    IntArray local;
    for (int r : records)
        if (r >= static_cast<int>(older))
            local.push_back(r - static_cast<int>(older));
    m_localHistory->cacheHistory(local);
}

void LogHistoryMultigraph::getHistory(const IntArray& records, DoubleHashArray& out, bool useCache)
{
    follow();
    const unsigned older = olderShown();
    if (older == 0)
    {
        m_localHistory->getHistory(records, out, useCache);
        return;
    }
    // Each place goes to one of two lists, with its position in the request kept beside it. With
    // 2000 older and first at 3000, place 5 is session record 3005 from the file and place 2100 is
    // the copy's 100.
    const unsigned long first = m_localHistory->getFirstReadableRecord();
    const int inMemory = static_cast<int>(m_localHistory->getHistoryCount(LOG_CLASS_REALTIME));
    IntArray local;
    std::vector<size_t> localPlaces;
    std::vector<unsigned long> earlier;
    std::vector<size_t> earlierPlaces;
    for (size_t i = 0; i < records.size(); ++i)
    {
        const int r = records[i];
        if (r >= 0 && r < static_cast<int>(older))
        {
            earlier.push_back(first + static_cast<unsigned long>(r));
            earlierPlaces.push_back(i);
        }
        else
        {
            local.push_back(r < 0 ? r : r - static_cast<int>(older));
            localPlaces.push_back(i);
        }
    }
    DoubleHashArray fromMemory, fromFile;
    if (!local.empty())
        m_localHistory->getHistory(local, fromMemory, useCache);
    if (!earlier.empty())
        m_localHistory->readOlder(earlier, fromFile);
    std::vector<DoubleHash*> sets(records.size(), nullptr);
    for (size_t k = 0; k < localPlaces.size() && k < fromMemory.size(); ++k)
    {
        sets[localPlaces[k]] = fromMemory[k];
        if (local[k] >= 0 && local[k] < inMemory)
            (*fromMemory[k])[strLogIdxPos] = records[localPlaces[k]];
    }
    for (size_t k = 0; k < earlierPlaces.size() && k < fromFile.size(); ++k)
    {
        sets[earlierPlaces[k]] = fromFile[k];
        (*fromFile[k])[strLogIdxPos] = records[earlierPlaces[k]];
    }
    // A place that got no set is answered with an empty one, so out gains exactly one entry per
    // request, in request order.
    for (DoubleHash* set : sets)
        out.Add(set ? set : new DoubleHash());
}

void LogHistoryMultigraph::getHistory(unsigned first, unsigned last, DoubleHashArray& out)
{
    follow();
    if (olderShown() == 0)
    {
        m_localHistory->getHistory(first, last, out);
        return;
    }
    const unsigned count = getHistoryCount(LOG_CLASS_REALTIME);
    if (first >= count || last >= count || first > last)
        return;
    IntArray records;
    for (unsigned r = first; r <= last; ++r)
        records.push_back(static_cast<int>(r));
    getHistory(records, out, false);
}

void LogHistoryMultigraph::shiftSeries(wxString2Int2DoubleHash& series, unsigned by)
{
    for (auto& named : series)
    {
        RecordSeries moved;
        // In the strLogIdxPos series the values are places too, so they move with the keys: by
        // 2000, 7 at key 7 becomes 2007 at key 2007.
        const bool places = named.first == strLogIdxPos;
        for (const auto& entry : named.second)
            moved[entry.first + static_cast<int>(by)] = places ? entry.second + by : entry.second;
        named.second = std::move(moved);
    }
}

void LogHistoryMultigraph::getHistory(unsigned first, unsigned last, wxString2Int2DoubleHash& series,
                                      wxVariantHashHash& extra)
{
    follow();
    const unsigned older = olderShown();
    if (last < older)
        return;
    // The part before memory is cut off: with 2000 older, 1500 to 2600 asks the copy for 0 to 600,
    // which is then shifted to 2000 to 2600.
    m_localHistory->getHistory(std::max(first, older) - older, last - older, series, extra);
    if (older > 0)
        shiftSeries(series, older);
}

void LogHistoryMultigraph::getHistoryOptimized(unsigned first, unsigned last, wxString2Int2DoubleHash& series,
                                               wxVariantHashHash& extra)
{
    follow();
    const unsigned older = olderShown();
    if (last < older)
        return;
    m_localHistory->getHistoryOptimized(std::max(first, older) - older, last - older, series, extra);
    if (older > 0)
        shiftSeries(series, older);
}

void LogHistoryMultigraph::getMarkers(IntArray& out, unsigned char kind)
{
    m_localHistory->getMarkers(out, kind);
    const int older = static_cast<int>(olderShown());
    for (int& r : out)
        r += older;
}

int LogHistoryMultigraph::findRTidxByIdx(unsigned packetIdx, unsigned from)
{
    const int record = m_localHistory->findRTidxByIdx(packetIdx, from);
    // A negative result is passed on as it is; adding 2000 to -1 would make it look like place
    // 1999.
    return record < 0 ? record : record + static_cast<int>(olderShown());
}

wxString LogHistoryMultigraph::olderRecordsNote()
{
    // The first readable record's number is also how many before it are lost, so 0 means there is
    // nothing to tell.
    const unsigned long gone = m_localHistory->getFirstReadableRecord();
    if (gone == 0)
        return wxString();
    return wxString::Format("%lu older records of this session are no longer in memory\n"
                            "and cannot be read back (%s): the graph starts here.",
                            gone, m_localHistory->whyOlderUnreadable());
}

LogHistoryMgr* LogHistoryMgrHelper::create(RTDataMgrBase* rt, STDataMgrBase* st, SymbolMgr* symbols)
{
    // An already registered history wins, and the arguments are then ignored.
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
