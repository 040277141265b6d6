/*
 * Computes minimum, maximum and average of a symbol over a record range, and runs that or a
 * whole-log pass on a worker thread. A job is built on the GUI side with its own copy of the
 * inputs, its thread is started last, and its results stay in the job until the end event hands
 * the job's pointer to the sink. No lock guards the members, so Cache() and Overall() must wait
 * for that event.
 */
#include "loghistory/graph/LogGraphStatistics.h"

#include "common/GeneralEvent.h"
#include "loghistory/LogHistoryBase.h"

#include <memory>

namespace loggraph {

RangeStat CalcRangeStat(LogHistoryBase& history, wxString2Int2DoubleHash& cache, unsigned start, unsigned end,
                        const wxString& symbol)
{
    RangeStat st;
    // An inverted range gives the default result: not valid, count 0.
    if (end < start)
        return st;
    RecordSeries& values = cache[symbol];
    // The gaps are collected first so that the history is asked once for all of them.
    IntArray missing;
    for (unsigned i = start; i <= end; ++i)
        if (values.find(static_cast<int>(i)) == values.end())
            missing.Add(static_cast<int>(i));
    if (!missing.IsEmpty())
    {
        DoubleHashArray fetched;
        history.getHistory(missing, fetched, true);
        for (DoubleHash* table : fetched)
        {
            // Takes ownership of each delivered table, so it is freed on the early continues too.
            std::unique_ptr<DoubleHash> owned(table);
            if (!table || table->find(symbol) == table->end())
                continue;
            auto idx = table->find(strLogIdxPos);
            if (idx == table->end())
                continue;
            // The record number comes from the table itself and not from its place in the reply,
            // so skipped records cannot shift the others.
            const int record = static_cast<int>(idx->second);
            for (const auto& kv : *table)
                cache[kv.first][record] = kv.second;
        }
    }
    double sum = 0;
    for (unsigned i = start; i <= end; ++i)
    {
        auto it = values.find(static_cast<int>(i));
        if (it == values.end())
            continue;
        const double v = it->second;
        // The first value seeds both limits; starting from the zeros, the values 5, 7 and 9 would
        // report a minimum of 0.
        if (!st.valid)
        {
            st.min = st.max = v;
            st.valid = true;
        }
        if (v < st.min)
            st.min = v;
        if (v > st.max)
            st.max = v;
        sum += v;
        ++st.count;
    }
    // Divides by the records found, not by the range length: values 2, 8 and 5 in a range of five
    // records average 5. Without any, avg stays 0.
    if (st.count > 0)
        st.avg = sum / st.count;
    return st;
}

int StatRecordCount(LogHistoryBase* history, int historyLen)
{
    if (!history)
        return 0;
    // Zero is a known length and is returned as it is; only a negative one falls back to the
    // history.
    if (historyLen >= 0)
        return historyLen;
    return static_cast<int>(history->getHistoryCount(LOG_CLASS_REALTIME));
}

StatisticsJob* StatisticsJob::StartRange(wxEvtHandler* sink, LogHistoryBase* history,
                                         const wxVariantHash& params,
                                         const wxString2Int2DoubleHash& cacheCopy)
{
    auto* job = new StatisticsJob(sink, history);
    job->m_params = params;
    job->m_cache = cacheCopy;
    // Must stay after the assignments above, because the worker reads those members at once. The
    // caller gets a raw pointer that nothing here deletes.
    job->m_thread = std::thread([job] { job->RunRange(); });
    return job;
}

StatisticsJob* StatisticsJob::StartOverall(wxEvtHandler* sink, LogHistoryBase* history, int historyLen)
{
    auto* job = new StatisticsJob(sink, history);
    job->m_historyLen = historyLen;
    job->m_thread = std::thread([job] { job->RunOverall(); });
    return job;
}

StatisticsJob::~StatisticsJob()
{
    // Destroying a std::thread that is still joinable ends the program, and the worker uses this
    // object's members until it returns.
    if (m_thread.joinable())
        m_thread.join();
}

void StatisticsJob::RunRange()
{
    wxVariantHash out = m_params;
    // A missing index reads as -1 and fails the test below, so the event goes out with zeros
    // instead of a result.
    const auto get = [&](const char* key) -> long {
        auto it = m_params.find(key);
        return it == m_params.end() ? -1 : it->second.GetLong();
    };
    const long start = get("startidx");
    const long end = get("endidx");
    const wxString symbol =
        m_params.count("target_symbol") ? m_params["target_symbol"].GetString() : wxString();
    RangeStat st;
    if (m_history && start >= 0 && end >= start && !symbol.empty())
        st = CalcRangeStat(*m_history, m_cache, static_cast<unsigned>(start), static_cast<unsigned>(end),
                           symbol);
    out["min"] = st.min;
    out["max"] = st.max;
    out["avg"] = st.avg;
    out["count"] = static_cast<long>(st.count);
    // Set before posting, so that a handler of the event already finds Finished() true.
    m_finished = true;
    GeneralEvent ev(kRangeEventId);
    ev.SetValues(out);
    ev.SetClientData(this);
    if (m_sink)
        m_sink->AddPendingEvent(ev);
}

void StatisticsJob::RunOverall()
{
    const int n = StatRecordCount(m_history, m_historyLen);
    // The n > 0 test also keeps n - 1 from wrapping to a huge unsigned index.
    if (m_history && n > 0)
        m_history->getHistoryOptimized(0, static_cast<unsigned>(n - 1), m_cache, m_overall);
    m_finished = true;
    GeneralEvent ev(kOverallEventId);
    ev.SetClientData(this);
    if (m_sink)
        m_sink->AddPendingEvent(ev);
}

} // namespace loggraph
