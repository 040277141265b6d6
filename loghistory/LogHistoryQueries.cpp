// Range queries for graphs and statistics, and the bounded record cache.
#include "loghistory/LogHistoryMgr.h"

#include "loghistory/IniFileManager.h"

#include "common/Logger.h"
#include "compiled/IniFile.h"
#include "data/RT2ViewerConverter.h"
#include "data/RTDataMgr.h"

#include <wx/stopwatch.h>

#include <shared_mutex>

namespace {
/// Logs the run time of a query as the program's other timed functions do.
class QueryMeter
{
public:
    explicit QueryMeter(const char* name) : m_name(name) {}
    ~QueryMeter()
    {
        Logger::logf(LOG_MESSAGE, "Execute time: %i ms for function: %s()", static_cast<int>(m_watch.Time()),
                     m_name);
    }

private:
    const char* m_name;
    wxStopWatch m_watch;
};

struct RequiredCacheAndStat
{
    double* recordEntry;
    RecordSeries* seriesEntry;
    wxVariantHash* extraEntry;
    unsigned recordCount = 0;
    double minimum = 0.0;
    double maximum = 0.0;
    double total = 0.0;

    void fold(int key, double v)
    {
        (*seriesEntry)[key] = v;
        // Seeded with the first value: any fixed seed is wrong for values beyond it.
        if (recordCount == 0 || v < minimum)
            minimum = v;
        if (recordCount == 0 || v > maximum)
            maximum = v;
        total += v;
        ++recordCount;
    }
    void store() const
    {
        (*extraEntry)["min"] = minimum;
        (*extraEntry)["max"] = maximum;
        (*extraEntry)["avg"] = recordCount ? total / recordCount : 0.0;
    }
};

DoubleHash requiredSet(RTDataMgrBase* rt)
{
    return rt ? rt->getValueTable() : DoubleHash();
}
} // namespace

void LogHistoryMgr::storeInCache(unsigned record, DoubleHash* set)
{
    auto found = m_recordCache.find(static_cast<int>(record));
    if (found != m_recordCache.end())
    {
        delete found->second;
        found->second = set;
        return;
    }
    while (m_cacheOrder.size() >= RecordCacheLimit)
    {
        auto oldest = m_recordCache.find(m_cacheOrder.front());
        if (oldest != m_recordCache.end())
        {
            delete oldest->second;
            m_recordCache.erase(oldest);
        }
        m_cacheOrder.pop_front();
    }
    m_recordCache[static_cast<int>(record)] = set;
    m_cacheOrder.push_back(static_cast<int>(record));
}

void LogHistoryMgr::computeForCache(unsigned record, const DoubleHash& templ)
{
    auto* set = new DoubleHash(templ);
    calculateModel(record, *set, false);
    addHandCodedValues(record, *set);
    storeInCache(record, set);
}

void LogHistoryMgr::addHandCodedValues(unsigned record, DoubleHash& values)
{
    // One evaluator (with its copy of the configuration) serves every record of a snapshot.
    const unsigned generation = m_store->generation.load();
    if (!m_handCoded || m_handCodedSnapshot != m_lastModelSTIdx || m_handCodedGeneration != generation)
    {
        m_handCoded = std::make_unique<inifiles::IniFile>();
        m_handCodedReady = m_handCoded->isEnabled() && m_handCoded->set(m_configModel);
        m_handCodedSnapshot = m_lastModelSTIdx;
        m_handCodedGeneration = generation;
    }
    if (!m_handCodedReady || m_handCoded->initRequiredSymbols(values).IsEmpty())
        return;
    std::shared_lock<std::shared_mutex> lock(m_store->lock);
    if (m_handCoded->set(m_store->buffer.getPacketByType(record, LOG_CLASS_REALTIME)))
        m_handCoded->calculateRequiredSymbols(values);
}

void LogHistoryMgr::cacheHistory(const IntArray& records)
{
    DoubleHash templ = requiredSet(m_rtDataMgr);
    m_converter->refreshDependency(templ);
    const int count = static_cast<int>(getHistoryCount(LOG_CLASS_REALTIME));
    for (int e : records)
        if (e >= 0 && e < count && m_recordCache.find(e) == m_recordCache.end())
            computeForCache(static_cast<unsigned>(e), templ);
}

void LogHistoryMgr::getHistory(const IntArray& records, DoubleHashArray& out, bool useCache)
{
    const int count = static_cast<int>(getHistoryCount(LOG_CLASS_REALTIME));
    if (m_iniFileManager->isEnabledAndAvailable())
    {
        QueryMeter meter("void LogHistoryMgr::getHistoryNewWay");
        DoubleHash templ = requiredSet(m_rtDataMgr);
        if (templ.find(TimeName) == templ.end())
            templ[TimeName] = 0.0;
        if (templ.find(strLogIdxPos) == templ.end())
            templ[strLogIdxPos] = 0.0;
        for (int e : records)
        {
            auto cached = useCache ? m_recordCache.find(e) : m_recordCache.end();
            auto* set =
                cached != m_recordCache.end() ? new DoubleHash(*cached->second) : new DoubleHash(templ);
            if (cached == m_recordCache.end() && e >= 0 && e < count)
            {
                std::shared_lock<std::shared_mutex> lock(m_store->lock);
                m_iniFileManager->calculate(static_cast<unsigned>(e), *set);
            }
            out.Add(set);
        }
        return;
    }
    QueryMeter meter("void LogHistoryMgr::getHistoryOldWay");
    DoubleHash full = requiredSet(m_rtDataMgr);
    DoubleHash templ = full;
    m_converter->refreshDependency(templ);
    for (int e : records)
    {
        // An index outside the log gets the requested names untouched, in its place in the answer.
        if (e < 0 || e >= count)
        {
            out.Add(new DoubleHash(full));
            continue;
        }
        if (!useCache)
        {
            auto* set = new DoubleHash(full);
            calculateModel(static_cast<unsigned>(e), *set, false);
            addHandCodedValues(static_cast<unsigned>(e), *set);
            out.Add(set);
            continue;
        }
        auto cached = m_recordCache.find(e);
        if (cached == m_recordCache.end())
        {
            computeForCache(static_cast<unsigned>(e), templ);
            cached = m_recordCache.find(e);
        }
        out.Add(new DoubleHash(*cached->second));
    }
}

void LogHistoryMgr::getHistory(unsigned first, unsigned last, DoubleHashArray& out)
{
    DoubleHash templ = requiredSet(m_rtDataMgr);
    m_converter->refreshDependency(templ);
    const unsigned count = getHistoryCount(LOG_CLASS_REALTIME);
    if (first >= count || last >= count)
        return;
    for (unsigned i = first; i <= last && first <= last; ++i)
    {
        auto* set = new DoubleHash(templ);
        calculateModel(i, *set, false);
        out.Add(set);
        notifyObservers(static_cast<int>((i - first + 1) * 100ULL / (last - first + 1)));
    }
}

void LogHistoryMgr::getHistory(unsigned first, unsigned last, wxString2Int2DoubleHash& series,
                               wxVariantHashHash&)
{
    DoubleHash templ = requiredSet(m_rtDataMgr);
    m_converter->refreshDependency(templ);
    const unsigned count = getHistoryCount(LOG_CLASS_REALTIME);
    if (first >= count || last >= count)
        return;
    for (unsigned a = first; a <= last && first <= last; ++a)
    {
        DoubleHash set(templ);
        calculateModel(a, set, false);
        const int key = static_cast<int>(set[strLogIdxPos]);
        for (const auto& entry : templ)
            series[entry.first][key] = set[entry.first];
    }
}

void LogHistoryMgr::getHistoryOptimized(unsigned first, unsigned last, wxString2Int2DoubleHash& series,
                                        wxVariantHashHash& extra)
{
    const bool compiled = m_iniFileManager->isEnabledAndAvailable();
    QueryMeter meter(compiled ? "void LogHistoryMgr::getHistoryOptimizedNewWay"
                              : "void LogHistoryMgr::getHistoryOptimizedOldWay");
    DoubleHash record = requiredSet(m_rtDataMgr);
    const unsigned count = getHistoryCount(LOG_CLASS_REALTIME);
    if (compiled)
    {
        if (record.find(TimeName) == record.end())
            record[TimeName] = 0.0;
        if (record.find(strLogIdxPos) == record.end())
            record[strLogIdxPos] = 0.0;
    }
    else
    {
        updateViewerModelWithConfig();
        m_converter->initBulkOperation(record);
        m_usedVirtualSymbols = m_converter->getUsedVirtualSymbolNames();
    }
    if (first >= count || last >= count)
    {
        if (!compiled)
            m_converter->cleanupBulkOperation();
        return;
    }
    std::vector<RequiredCacheAndStat> items;
    std::vector<wxString> names;
    for (auto& entry : record)
        names.push_back(entry.first);
    for (const wxString& name : names)
    {
        RequiredCacheAndStat item;
        item.recordEntry = &record[name];
        item.seriesEntry = &series[name];
        item.extraEntry = &extra[name];
        items.push_back(item);
    }
    // Symbols may have changed since the last pass.
    m_indexedPlan = IndexedPlan();
    if (first <= last)
        for (RequiredCacheAndStat& item : items)
            if (item.seriesEntry->empty())
                item.seriesEntry->reserve(static_cast<int>(first), last - first + 1);
    const unsigned generation = m_store->generation.load();
    for (unsigned a = first; a <= last && first <= last; ++a)
    {
        if (m_store->generation.load() != generation)
            break;
        if (compiled)
        {
            std::shared_lock<std::shared_mutex> lock(m_store->lock);
            m_iniFileManager->calculate(a, record);
        }
        else
            calculateModel(a, record, true);
        const auto rtidx = record.find(strLogIdxPos);
        const int key = rtidx != record.end() ? static_cast<int>(rtidx->second) : static_cast<int>(a);
        for (RequiredCacheAndStat& item : items)
            item.fold(key, *item.recordEntry);
    }
    for (const RequiredCacheAndStat& item : items)
        item.store();
    if (!compiled)
        m_converter->cleanupBulkOperation();
}
