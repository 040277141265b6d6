#pragma once
// Statistics of the log graph: one symbol over a record range, and every symbol over the whole log.
// The worker fills its own value cache and table; the GUI thread takes them over once the end event has
// arrived, so nothing the graph paints from is written while it paints.
#include "common/Containers.h"
#include "common/wxVariantHash.h"

#include <wx/event.h>
#include <wx/string.h>

#include <atomic>
#include <thread>

class LogHistoryBase;

namespace loggraph {

struct RangeStat
{
    bool valid = false; // false when no record of the range holds the symbol
    double min = 0, max = 0, avg = 0;
    int count = 0; // records that held the symbol
};

// Fills `cache` with every symbol of each record of start..end that it lacks and that holds `symbol`,
// then summarises the symbol's cached values.  Records the history does not deliver are left out.
RangeStat CalcRangeStat(LogHistoryBase& history, wxString2Int2DoubleHash& cache, unsigned start, unsigned end,
                        const wxString& symbol);
// The record count the graph works with: its own length when known, else the history's realtime count.
int StatRecordCount(LogHistoryBase* history, int historyLen);

// One statistics run on a worker thread.  The end is posted to `sink` as a GeneralEvent with id 4 (range)
// or 5 (whole log) in every case, also without a history, so that a waiting progress window is always
// hidden again.
class StatisticsJob
{
public:
    static constexpr int kRangeEventId = 4;
    static constexpr int kOverallEventId = 5;

    // Range job: params carry "startidx", "endidx", "target_symbol" (and whatever else the caller wants
    // back); the end event carries them plus "min", "max", "avg" and "count" (0 when nothing was found).
    static StatisticsJob* StartRange(wxEvtHandler* sink, LogHistoryBase* history, const wxVariantHash& params,
                                     const wxString2Int2DoubleHash& cacheCopy);
    static StatisticsJob* StartOverall(wxEvtHandler* sink, LogHistoryBase* history, int historyLen);
    ~StatisticsJob(); // waits for the worker

    // Valid once the end event has arrived.
    wxString2Int2DoubleHash& Cache() { return m_cache; }
    wxVariantHashHash& Overall() { return m_overall; }
    bool Finished() const { return m_finished.load(); }

private:
    StatisticsJob(wxEvtHandler* sink, LogHistoryBase* history) : m_sink(sink), m_history(history) {}
    void RunRange();
    void RunOverall();

    wxEvtHandler* m_sink;
    LogHistoryBase* m_history;
    wxVariantHash m_params;
    int m_historyLen = -1;
    wxString2Int2DoubleHash m_cache;
    wxVariantHashHash m_overall;
    std::atomic<bool> m_finished{false};
    std::thread m_thread;
};

} // namespace loggraph
