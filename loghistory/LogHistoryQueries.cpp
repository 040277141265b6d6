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
#include <condition_variable>
#include <deque>
#include <mutex>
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
/// conversion left for each record. The records come in chunks; any thread takes the next chunk, with a
/// parser and variables of its own, and computes each record's formulas in the conversion's order. The
/// pass's own thread goes on converting records meanwhile and helps when chunks pile up or it must wait.
class DeferredPass
{
public:
    /// `threads` threads compute, the pass's own included; formula j's values go to `targets`[j] (at the
    /// records' positions) where that target is set.
    DeferredPass(const RT2ViewerConverter::DeferredFormulas& plan, unsigned threads,
                 std::vector<double*> targets)
        : m_targets(std::move(targets)), m_last(plan.names.size())
    {
        for (unsigned t = 0; t < std::max(1u, threads); ++t)
            m_workers.push_back(std::make_unique<Worker>(plan));
        for (unsigned t = 1; t < m_workers.size(); ++t)
            m_threads.emplace_back([this, t] { serve(*m_workers[t]); });
    }
    ~DeferredPass()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
        }
        m_work.notify_all();
        for (std::thread& thread : m_threads)
            thread.join();
    }
    DeferredPass(const DeferredPass&) = delete;
    DeferredPass& operator=(const DeferredPass&) = delete;

    /// Hands in the inputs of some records (one record after another) and their positions.
    void add(std::vector<double>&& rows, std::vector<size_t>&& positions)
    {
        auto chunk = std::make_unique<Chunk>();
        chunk->rows = std::move(rows);
        chunk->positions = std::move(positions);
        std::unique_lock<std::mutex> lock(m_mutex);
        chunk->sequence = ++m_added;
        m_queue.push_back(std::move(chunk));
        ++m_outstanding;
        m_work.notify_one();
        // Inputs waiting beyond a few chunks: this thread computes one rather than convert further.
        while (m_queue.size() > kWaitingChunks)
            computeOne(lock, *m_workers[0]);
    }

    /// Waits until every record handed in is computed, computing too; true and the values of the last
    /// record handed in (in the plan's order) when records came since the last call.
    bool finish(double* last)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        while (m_outstanding)
        {
            if (!m_queue.empty())
                computeOne(lock, *m_workers[0]);
            else
                m_done.wait(lock);
        }
        if (m_lastSequence == m_reported)
            return false;
        m_reported = m_lastSequence;
        std::copy(m_last.begin(), m_last.end(), last);
        return true;
    }

private:
    static constexpr size_t kWaitingChunks = 8;
    struct Chunk
    {
        std::vector<double> rows;
        std::vector<size_t> positions;
        unsigned long sequence = 0;
    };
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
            // A few records at a time, then each formula's values into its column in one run.
            constexpr size_t kTile = 64;
            const size_t width = inputs.size();
            const size_t count = formulas.size();
            tile.resize(kTile * count);
            for (size_t k0 = begin; k0 < end; k0 += kTile)
            {
                const size_t k1 = std::min(end, k0 + kTile);
                for (size_t k = k0; k < k1; ++k)
                {
                    const double* row = rows + k * width;
                    for (size_t i = 0; i < width; ++i)
                        *inputs[i] = row[i];
                    double* out = tile.data() + (k - k0) * count;
                    for (size_t j = 0; j < count; ++j)
                    {
                        // As the conversion does: a formula that cannot be computed gives 0.
                        double value = 0;
                        if (!parser.calculate(formulas[j], value))
                            value = 0;
                        *outputs[j] = value;
                        out[j] = value;
                    }
                }
                for (size_t j = 0; j < count; ++j)
                    if (double* target = targets[j])
                        for (size_t k = k0; k < k1; ++k)
                            target[positions[k]] = tile[(k - k0) * count + j];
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
        std::vector<double> tile;
    };

    void serve(Worker& worker)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;)
        {
            m_work.wait(lock, [this] { return m_stop || !m_queue.empty(); });
            if (m_stop)
                return;
            computeOne(lock, worker);
        }
    }
    /// Takes the next chunk and computes it with the lock released.
    void computeOne(std::unique_lock<std::mutex>& lock, Worker& worker)
    {
        std::unique_ptr<Chunk> chunk = std::move(m_queue.front());
        m_queue.pop_front();
        lock.unlock();
        worker.compute(chunk->rows.data(), chunk->positions.data(), 0, chunk->positions.size(), m_targets);
        lock.lock();
        if (chunk->sequence > m_lastSequence)
        {
            m_lastSequence = chunk->sequence;
            worker.lastValues(m_last.data());
        }
        if (--m_outstanding == 0)
            m_done.notify_all();
    }

    const std::vector<double*> m_targets;
    std::vector<std::unique_ptr<Worker>> m_workers; // the first for the pass's own thread
    std::vector<std::thread> m_threads;
    std::mutex m_mutex;
    std::condition_variable m_work;
    std::condition_variable m_done;
    std::deque<std::unique_ptr<Chunk>> m_queue;
    size_t m_outstanding = 0;
    unsigned long m_added = 0;
    unsigned long m_lastSequence = 0;
    unsigned long m_reported = 0;
    std::vector<double> m_last;
    bool m_stop = false;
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

bool LogHistoryMgr::reachesItsFormulas(unsigned record)
{
    std::shared_lock<std::shared_mutex> lock(m_store->lock);
    const VEZAPacket* packet = m_store->buffer.getPacketByType(record, LOG_CLASS_REALTIME);
    return packet && m_converter->convertsInBulk(*packet);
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
            const RT2ViewerConverter::DeferredFormulas& plan =
                m_converter->deferFormulas(record, readBack, &rows);
            if (!plan.names.empty())
            {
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
                deferred = std::make_unique<DeferredPass>(plan, threads, targets);
            }
        }
        // Records since the last settling, and how many of them were converted apart.
        size_t segmentStart = 0;
        size_t segmentConverted = 0;
        std::vector<char> convertedApart;
        const auto handOver = [&] {
            if (rowPositions.empty())
                return;
            segmentConverted += rowPositions.size();
            deferred->add(std::move(rows), std::move(rowPositions));
            rows.clear();
            rowPositions.clear();
        };
        const auto settle = [&](size_t end) {
            if (!deferred)
                return;
            handOver();
            const bool any = deferred->finish(settled.data());
            // A record whose conversion stopped before its formulas keeps the values before it, as the
            // value set it would have been handed kept them.
            if (segmentConverted != end - segmentStart)
                for (size_t i : deferredItems)
                {
                    double previous = *items[i].recordEntry;
                    double* column = columns[i].data();
                    for (size_t pos = segmentStart; pos < end; ++pos)
                    {
                        if (convertedApart[pos])
                            previous = column[pos];
                        else
                            column[pos] = previous;
                    }
                }
            if (any)
                m_converter->settleDeferred(settled.data());
            segmentStart = end;
            segmentConverted = 0;
        };
        if (deferred)
            convertedApart.assign(span, 0);
        // The values of the channels the record loop gives, a few records at a time, then into their
        // columns one channel after another.
        std::vector<size_t> direct;
        for (size_t i = 0; i < items.size(); ++i)
            if (std::find(deferredItems.begin(), deferredItems.end(), i) == deferredItems.end())
                direct.push_back(i);
        constexpr size_t kTile = 64;
        std::vector<double> tile(kTile * direct.size());
        size_t tileStart = 0;
        size_t tileCount = 0;
        const auto flushTile = [&] {
            for (size_t d = 0; d < direct.size(); ++d)
            {
                double* column = columns[direct[d]].data() + tileStart;
                for (size_t k = 0; k < tileCount; ++k)
                    column[k] = tile[k * direct.size() + d];
            }
            tileStart += tileCount;
            tileCount = 0;
        };
        for (unsigned a = first; a <= last; ++a, ++done)
        {
            if (m_store->generation.load() != generation)
                break;
            int key = 0;
            bool whole = false;
            if (!deferred)
                key = computeRecord(a);
            else if (!reachesItsFormulas(a))
            {
                whole = true;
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
                {
                    rowPositions.push_back(done);
                    convertedApart[done] = 1;
                }
            }
            keys[done] = key;
            keyedByRecord = keyedByRecord && key == static_cast<int>(a);
            double* row = tile.data() + tileCount * direct.size();
            for (size_t d = 0; d < direct.size(); ++d)
                row[d] = *items[direct[d]].recordEntry;
            if (++tileCount == kTile)
                flushTile();
            if (whole)
                for (size_t i : deferredItems)
                    columns[i][done] = *items[i].recordEntry;
            if (rowPositions.size() >= m_recalcChunk)
                handOver();
        }
        flushTile();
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
