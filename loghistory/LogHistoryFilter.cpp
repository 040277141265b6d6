// The filter pass: every registered filter sees each record of a range with its verdict.
#include "loghistory/LogHistoryMgr.h"

#include "common/Logger.h"
#include "common/RPNParser.h"
#include "common/VariableData.h"
#include "data/LogFilter.h"
#include "data/RT2ViewerConverter.h"
#include "data/RTDataMgr.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <shared_mutex>
#include <unordered_map>

namespace {
/// The computed records of a pass, kept flat: a value per name and record instead of a hash map per
/// record, so a long range costs names x records doubles.
class RecordTable
{
public:
    // Appends one row. A column grows only when its name occurs in the set: a name first seen at
    // row 5 gets absent zeros for rows 0 to 4, and a name missing from later sets leaves its
    // column shorter than the table. Readers must therefore check the row against the column's
    // length.
    void add(int record, const DoubleHash& set)
    {
        const size_t row = m_records.size();
        m_records.push_back(record);
        for (const auto& entry : set)
        {
            auto found = m_index.find(entry.first);
            size_t column;
            if (found == m_index.end())
            {
                column = m_names.size();
                m_index.emplace(entry.first, column);
                m_names.push_back(entry.first);
                m_columns.emplace_back();
                m_present.emplace_back();
            }
            else
            {
                column = found->second;
            }
            m_columns[column].resize(row + 1, 0.0);
            m_present[column].resize(row + 1, false);
            m_columns[column][row] = entry.second;
            m_present[column][row] = true;
        }
    }
    size_t size() const { return m_records.size(); }
    int record(size_t row) const { return m_records[row]; }
    /// Rewrites `out` in place to hold the row: entries keep their addresses while the names stay.
    void load(size_t row, DoubleHash& out) const
    {
        // Names the row lacks are erased from `out`, so nothing of the row loaded before shows
        // through. Keys the table doesn't know stay as they are and are the caller's to remove.
        for (size_t c = 0; c < m_names.size(); ++c)
        {
            if (row < m_present[c].size() && m_present[c][row])
                out[m_names[c]] = m_columns[c][row];
            else if (out.find(m_names[c]) != out.end())
                out.erase(m_names[c]);
        }
    }
    // Leaves `out` untouched when the name is unknown or the row has no value for it, so the
    // caller's preset serves as the default.
    bool value(size_t row, const wxString& name, double& out) const
    {
        auto found = m_index.find(name);
        if (found == m_index.end())
            return false;
        const size_t c = found->second;
        if (row >= m_present[c].size() || !m_present[c][row])
            return false;
        out = m_columns[c][row];
        return true;
    }
    size_t bytes() const
    {
        size_t total = m_records.capacity() * sizeof(int);
        for (size_t c = 0; c < m_columns.size(); ++c)
            total += m_columns[c].capacity() * sizeof(double) + m_present[c].capacity() / 8;
        return total;
    }

private:
    struct NameHash
    {
        size_t operator()(const wxString& s) const { return std::hash<std::wstring>()(s.ToStdWstring()); }
    };
    std::vector<int> m_records;
    std::vector<wxString> m_names;
    // Gives the position of a name in m_names, m_columns and m_present, which must grow together.
    std::unordered_map<wxString, size_t, NameHash> m_index;
    std::vector<std::vector<double>> m_columns;
    std::vector<std::vector<bool>> m_present;
};
} // namespace

void LogHistoryMgr::notifyAll(int progress, const ObserverBaseArray* extra)
{
    notifyObservers(progress);
    if (extra)
        for (size_t i = 0; i < extra->size(); ++i)
            (*extra)[i]->notify(progress);
}

void LogHistoryMgr::processFilter(unsigned first, unsigned last)
{
    processFilterWith(first, last, m_abortFilter, nullptr);
}

unsigned long LogHistoryMgr::sessionRecordsReadable() const
{
    // The lock ends before getHistoryCount, which takes it itself. With 1000 records dropped, the
    // first readable at 200 and 500 in memory, the sum is 800 + 500 = 1300.
    unsigned long older = 0;
    {
        std::shared_lock<std::shared_mutex> lock(m_store->lock);
        if (!m_logMode)
            older = m_store->archive.dropped() - m_store->archive.firstReadable();
    }
    return older + const_cast<LogHistoryMgr*>(this)->getHistoryCount(LOG_CLASS_REALTIME);
}

// Runs the filters over the records that have left memory but can still be read back, chunk by
// chunk, and returns how many it got through. A log has no such part and gives 0.
unsigned long LogHistoryMgr::processOlderFilterWith(std::atomic<bool>& abort, const ObserverBaseArray* extra,
                                                    bool& aborted)
{
    aborted = false;
    if (m_logMode)
        return 0;
    unsigned long from = 0, to = 0;
    {
        std::shared_lock<std::shared_mutex> lock(m_store->lock);
        from = m_store->archive.firstReadable();
        to = m_store->archive.dropped();
    }
    if (from >= to)
        return 0;
    // A reader of its own over one chunk at a time: this history's names, filters and packet delay.
    LogHistoryMgr reader(*this);
    reader.m_logMode = true;
    reader.m_logFilters = m_logFilters;
    reader.m_packetDelay = m_packetDelay;
    auto store = std::make_shared<LogStore>();
    // The reader's pass is never aborted inside a chunk: a request is seen between chunks and left for
    // the pass over memory, which ends the run.
    std::atomic<bool> notAborted{false};
    unsigned long next = from;
    while (next < to && !abort.load())
    {
        const unsigned long last = std::min(to, next + SessionArchive::ReadChunkLimit / 2) - 1;
        unsigned long loadedFrom = 0;
        wxString why;
        bool loaded;
        {
            std::shared_lock<std::shared_mutex> lock(m_store->lock);
            // The buffer is refilled in place, so its generation moves on as for any other
            // replaced content.
            ++store->generation;
            loaded = m_store->archive.load(next, last, store->buffer, loadedFrom, why);
        }
        if (!loaded)
        {
            Logger::logf(LOG_ERROR, "filter pass: records from %lu of the session not read back: %s", next,
                         why);
            break;
        }
        // Cached sets and positions belong to the chunk before, and the ini manager is handed the
        // address of the store's buffer, so both are renewed whenever the store is set.
        reader.m_store = store;
        reader.forgetPositions();
        reader.updateIniFileManager();
        // The chunk may begin before `next` and end short of `last`. With next 1000, last 1999,
        // loadedFrom 900 and 600 records loaded, end is 1500: the reader filters its own records
        // 100 to 599 and the next chunk starts at 1500.
        const unsigned long end =
            std::min<unsigned long>(last + 1, loadedFrom + store->buffer.getHistoryCount(LOG_CLASS_REALTIME));
        // A chunk that brings nothing new ends the pass; otherwise the loop would ask for it
        // forever.
        if (end <= next)
            break;
        reader.processFilterWith(static_cast<unsigned>(next - loadedFrom),
                                 static_cast<unsigned>(end - 1 - loadedFrom), notAborted, nullptr);
        next = end;
        notifyAll(static_cast<int>((next - from) * 100ULL / (to - from)), extra);
    }
    reader.m_store = std::make_shared<LogStore>();
    reader.forgetPositions();
    reader.updateIniFileManager();
    // The request is used up here: the flag is reset, `aborted` tells the caller, and the
    // observers get 100 as the end of the progress.
    if (abort.load())
    {
        abort = false;
        aborted = true;
        notifyAll(100, extra);
    }
    return next - from;
}

// Works in two phases over the inclusive range: first each record is computed once into a flat
// table, then each row goes to the filters in turn. The record computation is thus not repeated
// per filter.
void LogHistoryMgr::processFilterWith(unsigned first, unsigned last, std::atomic<bool>& abort,
                                      const ObserverBaseArray* extra)
{
    RPNParser parser;
    DoubleHash& table = m_rtDataMgr->getValueTable();
    for (LogFilter* filter : m_logFilters)
        for (const wxString& name : parser.getVariablesArray(filter->m_filter))
            if (table.find(name) == table.end())
                table[name] = 0.0;
    // The refresh must not change which record refreshLastPosition comes back to, so the position
    // is put back afterwards.
    const int saved = m_lastPosition;
    refresh(first, false);
    m_lastPosition = saved;
    m_rtDataMgr->requireChanged();
    m_rtDataMgr->getRequiredSymbols();
    DoubleHash& required = m_rtDataMgr->getValueTable();
    // The records carry the conditions' variables even when no viewer asks for them.
    for (LogFilter* filter : m_logFilters)
        for (const wxString& name : parser.getVariablesArray(filter->m_filter))
            if (required.find(name) == required.end())
                required[name] = 0.0;
    Logger::logf(LOG_MESSAGE, "LogHistoryMgr::processFilter() -  requiredH.size() = %d",
                 static_cast<int>(required.size()));
    m_converter->refreshDependency(required);
    notifyAll(0, extra);

    // Trimming, loading and emptying raise the generation. Record numbers then mean other packets,
    // so a pass that sees a new value must stop.
    const unsigned generation = m_store->generation.load();
    // A request left over from a run that had ended belongs to no run.
    abort = false;
    // Ends the run on a request or on a changed store. The final 100 lets observers close their
    // progress display in both cases.
    auto aborted = [&] {
        if (!abort.load() && m_store->generation.load() == generation)
            return false;
        abort = false;
        notifyAll(100, extra);
        return true;
    };

    RecordTable kept;
    int sent = 0;
    for (unsigned j = first; j <= last && first <= last; ++j)
    {
        if (aborted())
            return;
        // A fresh copy per record, so values computed for one record can't remain in the next.
        DoubleHash set(required);
        calculateModel(j, set, false);
        kept.add(static_cast<int>(j), set);
        // For records 10 to 13 this gives 25, 50, 75 and 100. Observers hear of it only when the
        // whole percentage changes, at most 100 times however long the range is.
        const int p = static_cast<int>((j - first + 1) * 100ULL / (last - first + 1));
        if (p != sent)
        {
            notifyAll(p, extra);
            sent = p;
        }
    }

    struct Prepared
    {
        LogFilter* filter;
        RPNFormula condition;
        RPNFormula expression;
    };
    std::vector<Prepared> prepared;
    // The formulas are built once per filter here rather than again for each record.
    for (LogFilter* filter : m_logFilters)
        prepared.push_back({filter, RPNFormula(filter->m_filter), RPNFormula(filter->m_expression)});
    DoubleHash work;
    // The parser reads its variables through this pointer, so `work` has to stay the same object
    // throughout and is rewritten in place.
    VariableDataDH source(&work);
    parser.setVariableData(&source);
    const wxString lambda = "lambda";
    sent = 0;
    const size_t n = kept.size();
    for (size_t k = 0; k < n; ++k)
    {
        if (aborted())
            return;
        const int e = kept.record(k);
        for (Prepared& item : prepared)
        {
            // Loaded anew for each filter, because the steps below change the set and the next
            // filter must not see the previous one's results.
            kept.load(k, work);
            work.erase(LogFilter::expressionValue);
            if (m_packetDelay != 0)
            {
                // Rows were added in record order, so record d sits at row d - first: with first
                // 100, record 130 is row 30. A partner outside the range, or -1 for none, leaves
                // the record its own lambda.
                const int d = findPacketByDelay(static_cast<unsigned>(e), m_packetDelay);
                if (d >= static_cast<int>(first) && d <= static_cast<int>(last))
                {
                    double partner = 0.0;
                    kept.value(static_cast<size_t>(d - first), lambda, partner);
                    work[lambda] = partner;
                }
            }
            addDiffValues(e, work);
            // A filter without a condition passes every record. With one, a result that is zero,
            // negative or not a number fails, and the filter is still called and told so.
            double verdict = 1.0;
            if (!item.filter->m_filter.empty())
                verdict = parser.calculate(item.condition);
            if (!item.filter->m_expression.empty())
                work[LogFilter::expressionValue] = parser.calculate(item.expression);
            item.filter->processData(work, !std::isnan(verdict) && verdict > 0);
        }
        // Stays below 100 inside the loop; the call after it reports the end, also when the range
        // was empty.
        const int p = static_cast<int>(k * 100ULL / n);
        if (p != sent)
        {
            notifyAll(p, extra);
            sent = p;
        }
    }
    notifyAll(100, extra);
}
