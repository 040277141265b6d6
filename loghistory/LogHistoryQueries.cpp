// Range queries for graphs and statistics, and the bounded record cache.
#include "loghistory/LogHistoryMgr.h"

#include "loghistory/IniFileManager.h"

#include "common/Logger.h"
#include "compiled/IniFile.h"
#include "data/RT2ViewerConverter.h"
#include "data/RTDataMgr.h"

#include "common/RPNParser.h"
#include "common/VariableData.h"
#include "data/symbols/SymbolMgr.h"

#include <wx/stopwatch.h>

#include <algorithm>
#include <sched.h>
#include <shared_mutex>
#include <thread>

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
        add(v);
    }
    void add(double v)
    {
        // Seeded with the first value: any fixed seed is wrong for values beyond it.
        if (recordCount == 0 || v < minimum)
            minimum = v;
        if (recordCount == 0 || v > maximum)
            maximum = v;
        total += v;
        ++recordCount;
    }
    /// The statistics of `count` values in record order, as fold gives them.
    void foldStatistics(const double* values, size_t count)
    {
        for (size_t k = 0; k < count; ++k)
            add(values[k]);
    }
    void store() const
    {
        (*extraEntry)["min"] = minimum;
        (*extraEntry)["max"] = maximum;
        (*extraEntry)["avg"] = recordCount ? total / recordCount : 0.0;
    }
};

/// The formulas a whole-range pass computes apart from the records' conversion, from the inputs the
/// conversion left for each record: every worker has a parser and variables of its own and takes a
/// share of the records, each record's formulas in the conversion's order.
class DeferredPass
{
public:
    DeferredPass(const RT2ViewerConverter::DeferredFormulas& plan, unsigned threads)
    {
        for (unsigned t = 0; t < threads; ++t)
            m_workers.push_back(std::make_unique<Worker>(plan));
    }

    /// Computes `count` records of inputs (`rows`, one after another); formula j's value of record k goes
    /// to targets[j][positions[k]] where that target is set, and `last` gets the last record's values.
    void run(const double* rows, const size_t* positions, size_t count, const std::vector<double*>& targets,
             double* last)
    {
        constexpr size_t kLeast = 512; // records a thread is worth starting for
        const size_t shares = std::max<size_t>(1, std::min(m_workers.size(), count / kLeast));
        std::vector<std::thread> threads;
        for (size_t t = 1; t < shares; ++t)
            threads.emplace_back([=, &targets] {
                m_workers[t]->compute(rows, positions, count * t / shares, count * (t + 1) / shares, targets);
            });
        m_workers[0]->compute(rows, positions, 0, count / shares, targets);
        for (std::thread& thread : threads)
            thread.join();
        m_workers[shares - 1]->lastValues(last);
    }

private:
    struct Worker
    {
        explicit Worker(const RT2ViewerConverter::DeferredFormulas& plan) : data(&values)
        {
            // Texts of their own: no string is shared between threads.
            for (const wxString& name : plan.inputs)
                values[wxString(name.wc_str())] = 0.0;
            for (const wxString& name : plan.names)
                values[wxString(name.wc_str())] = 0.0;
            for (const wxString& name : plan.inputs)
                inputs.push_back(&values[name]);
            for (size_t j = 0; j < plan.names.size(); ++j)
            {
                outputs.push_back(&values[plan.names[j]]);
                formulas.emplace_back(wxString(plan.texts[j].wc_str()));
            }
            parser.setShowExceptions(false);
            parser.setVariableData(&data);
        }
        void compute(const double* rows, const size_t* positions, size_t begin, size_t end,
                     const std::vector<double*>& targets)
        {
            const size_t width = inputs.size();
            for (size_t k = begin; k < end; ++k)
            {
                const double* row = rows + k * width;
                for (size_t i = 0; i < width; ++i)
                    *inputs[i] = row[i];
                for (size_t j = 0; j < formulas.size(); ++j)
                {
                    // As the conversion does: a formula that cannot be computed gives 0.
                    double value = 0;
                    if (!parser.calculate(formulas[j], value))
                        value = 0;
                    *outputs[j] = value;
                    if (double* target = targets[j])
                        target[positions[k]] = value;
                }
            }
        }
        void lastValues(double* last) const
        {
            for (size_t j = 0; j < outputs.size(); ++j)
                last[j] = *outputs[j];
        }

        DoubleHash values;
        VariableDataDH data;
        RPNParser parser;
        std::vector<RPNFormula> formulas;
        std::vector<double*> inputs;
        std::vector<double*> outputs;
    };

    std::vector<std::unique_ptr<Worker>> m_workers;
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

unsigned LogHistoryMgr::recalcThreads() const
{
    if (m_recalcThreads)
        return m_recalcThreads;
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    const int usable = sched_getaffinity(0, sizeof allowed, &allowed) == 0 ? CPU_COUNT(&allowed) : 1;
    return static_cast<unsigned>(std::max(1, std::min(usable, 8)));
}

bool LogHistoryMgr::convertsFromItsPacketAlone(unsigned record)
{
    std::shared_lock<std::shared_mutex> lock(m_store->lock);
    QUORLogBuffer& buffer = m_store->buffer;
    return buffer.getPacketByType(record, LOG_CLASS_REALTIME) && !buffer.getGPSData(record, nullptr) &&
           buffer.getSRAMReadPackets(static_cast<int>(record)).empty();
}

void LogHistoryMgr::getHistoryOptimized(unsigned first, unsigned last, wxString2Int2DoubleHash& series,
                                        wxVariantHashHash& extra)
{
    const bool compiled = m_iniFileManager->isEnabledAndAvailable();
    m_deferredCount = 0;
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
    const unsigned generation = m_store->generation.load();
    const auto computeRecord = [&](unsigned a) {
        if (compiled)
        {
            std::shared_lock<std::shared_mutex> lock(m_store->lock);
            m_iniFileManager->calculate(a, record);
        }
        else
            calculateModel(a, record, true);
        const auto rtidx = record.find(strLogIdxPos);
        return rtidx != record.end() ? static_cast<int>(rtidx->second) : static_cast<int>(a);
    };
    bool fresh = first <= last;
    for (const RequiredCacheAndStat& item : items)
        fresh = fresh && item.seriesEntry->empty();
    if (!fresh)
    {
        // Values added to what the caller's series already hold.
        for (unsigned a = first; a <= last && first <= last; ++a)
        {
            if (m_store->generation.load() != generation)
                break;
            const int key = computeRecord(a);
            for (RequiredCacheAndStat& item : items)
                item.fold(key, *item.recordEntry);
        }
    }
    else
    {
        // Each channel's values go to a column in record order; the statistics are folded afterwards
        // in that same order, one column at a time.
        const size_t span = static_cast<size_t>(last - first) + 1;
        std::vector<RecordSeries::Column> columns(items.size());
        for (RecordSeries::Column& column : columns)
            column.resize(span);
        std::vector<int> keys(span);
        bool keyedByRecord = true;
        size_t done = 0;

        // Formulas of plain arithmetic are computed apart from the records, several threads at a time,
        // a segment of records after another; a record converted from more than its packet is converted
        // whole, after the segment before it is settled.
        std::vector<double> rows;
        std::vector<size_t> rowPositions;
        std::unique_ptr<DeferredPass> deferred;
        std::vector<double*> targets;
        std::vector<size_t> deferredItems; // items that are deferred formulas, in the plan's order
        std::vector<double> settled;
        const unsigned threads = compiled ? 1 : recalcThreads();
        bool othersRecords = false;
        for (const auto& entry : record)
        {
            const Symbol* symbol = m_symbolMgr ? m_symbolMgr->getSymbol(entry.first) : nullptr;
            othersRecords = othersRecords || (symbol && symbol->m_expr.Contains("["));
        }
        if (threads > 1 && !othersRecords)
        {
            StringSet readBack;
            for (const char* name : {"rpm", "throttle", "map"})
                readBack.insert(name);
            readBack.insert(TimeName);
            readBack.insert(strLogIdxPos);
            readBack.insert(DistanceName);
            const RT2ViewerConverter::DeferredFormulas& plan = m_converter->deferFormulas(readBack, &rows);
            if (!plan.names.empty())
            {
                deferred = std::make_unique<DeferredPass>(plan, threads);
                m_deferredCount = plan.names.size();
                settled.resize(plan.names.size());
                for (const wxString& name : plan.names)
                {
                    const auto it = std::find(names.begin(), names.end(), name);
                    const size_t i = static_cast<size_t>(it - names.begin());
                    targets.push_back(it != names.end() ? columns[i].data() : nullptr);
                    if (it != names.end())
                        deferredItems.push_back(i);
                }
            }
        }
        constexpr size_t kSegmentRecords = 16384;
        size_t segmentStart = 0;
        const auto settle = [&](size_t end) {
            if (!deferred)
                return;
            const size_t converted = rowPositions.size();
            if (converted)
                deferred->run(rows.data(), rowPositions.data(), converted, targets, settled.data());
            // A record whose conversion stopped before its formulas keeps the values before it, as the
            // value set it would have been handed kept them.
            for (size_t i : deferredItems)
            {
                double previous = *items[i].recordEntry;
                double* column = columns[i].data();
                size_t r = 0;
                for (size_t pos = segmentStart; pos < end; ++pos)
                {
                    if (r < converted && rowPositions[r] == pos)
                    {
                        previous = column[pos];
                        ++r;
                    }
                    else
                        column[pos] = previous;
                }
            }
            if (converted)
                m_converter->settleDeferred(settled.data());
            rows.clear();
            rowPositions.clear();
            segmentStart = end;
        };
        for (unsigned a = first; a <= last; ++a, ++done)
        {
            if (m_store->generation.load() != generation)
                break;
            int key = 0;
            if (!deferred)
                key = computeRecord(a);
            else if (!convertsFromItsPacketAlone(a))
            {
                settle(done);
                m_converter->setDeferring(false);
                key = computeRecord(a);
                m_converter->setDeferring(true);
                segmentStart = done + 1;
            }
            else
            {
                const size_t before = rows.size();
                key = computeRecord(a);
                if (rows.size() != before)
                    rowPositions.push_back(done);
            }
            keys[done] = key;
            keyedByRecord = keyedByRecord && key == static_cast<int>(a);
            for (size_t i = 0; i < items.size(); ++i)
                columns[i][done] = *items[i].recordEntry;
            if (rowPositions.size() >= kSegmentRecords)
                settle(done + 1);
        }
        settle(done);
        for (size_t i = 0; i < items.size(); ++i)
        {
            RequiredCacheAndStat& item = items[i];
            RecordSeries::Column& column = columns[i];
            item.foldStatistics(column.data(), done);
            if (keyedByRecord)
            {
                column.resize(done);
                item.seriesEntry->adopt(static_cast<int>(first), std::move(column));
                continue;
            }
            // A record that names another record's index (or none, keeping the one before) writes
            // there, the last write winning.
            item.seriesEntry->reserve(static_cast<int>(first), span);
            for (size_t k = 0; k < done; ++k)
                (*item.seriesEntry)[keys[k]] = column[k];
            RecordSeries::Column().swap(column);
        }
    }
    for (const RequiredCacheAndStat& item : items)
        item.store();
    if (!compiled)
        m_converter->cleanupBulkOperation();
}
