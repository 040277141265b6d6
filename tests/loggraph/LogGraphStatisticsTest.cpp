/*
 * Checks minimum, maximum and average over a range of log records, first by direct calls and then
 * through jobs that report their end as events. A small history of five records feeds both, and
 * fetched values land in a cache keyed by symbol and record index. The job tests must run the
 * event loop until the end event has arrived before they read a job's results.
 */
#include "loghistory/graph/LogGraphStatistics.h"
#include "common/GeneralEvent.h"
#include "tests/support/EventLoop.h"
#include "tests/support/LogWorld.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace lhtest;
using namespace loggraph;

namespace {

// The history holds pointers into w, so w is declared first and destroyed last. The rpm values are
// set by their initialiser before the constructor body logs them as records 0 to 4.
struct StatWorld
{
    StatWorld() : history(&w.rt, &w.st, &w.registry)
    {
        w.watch({"rpm", "big"});
        for (double v : rpm)
            history.process(w.record({{"rpm", v}, {"big", 30000000}}), -1);
    }
    LogWorld w;
    LogHistoryMgr history;
    std::vector<double> rpm{1200, 800, 4500, 3000, 950};
};

// Keeps a copy of each event's id and values, since the event itself is gone once the handler
// returns.
class Sink : public wxEvtHandler
{
public:
    Sink()
    {
        Bind(wxEVT_GENERAL, [this](GeneralEvent& e) { events.push_back({e.GetId(), e.GetValues()}); });
    }
    std::vector<std::pair<int, wxVariantHash>> events;
};

} // namespace

TEST(LogGraphStatistics, RangeSeedsWithFirstValueAndLeavesMissingOut)
{
    StatWorld s;
    // Both ends of a range are included. For 3..9 only records 3 and 4 exist, so the average is
    // (3000 + 950) / 2 = 1975.
    const struct
    {
        unsigned from, to;
        bool valid;
        double min, max, avg;
        int count;
    } cases[] = {
        {0, 4, true, 800, 4500, 2090, 5},
        {2, 2, true, 4500, 4500, 4500, 1},
        {3, 9, true, 950, 3000, 1975, 2}, // records past the log are not delivered and not counted as 0
        {7, 9, false, 0, 0, 0, 0},
    };
    for (const auto& c : cases)
    {
        // A fresh cache for each case, so that no case finds values fetched by an earlier one.
        wxString2Int2DoubleHash cache;
        const RangeStat st = CalcRangeStat(s.history, cache, c.from, c.to, "rpm");
        EXPECT_EQ(st.valid, c.valid) << c.from << ".." << c.to;
        EXPECT_EQ(st.count, c.count) << c.from << ".." << c.to;
        if (!c.valid)
            continue;
        EXPECT_DOUBLE_EQ(st.min, c.min);
        EXPECT_DOUBLE_EQ(st.max, c.max);
        EXPECT_DOUBLE_EQ(st.avg, c.avg);
    }

    // Values far above the old seeds still give their own minimum; the other symbol is cached alongside.
    wxString2Int2DoubleHash cache;
    const RangeStat big = CalcRangeStat(s.history, cache, 0, 4, "big");
    EXPECT_DOUBLE_EQ(big.min, 30000000);
    EXPECT_DOUBLE_EQ(big.max, 30000000);
    EXPECT_EQ(cache["rpm"].size(), 5u) << "every symbol of a fetched record is cached";
    // The inner key is the record's index in the log: 2 is the third record.
    EXPECT_DOUBLE_EQ(cache["rpm"][2], 4500);
}

TEST(LogGraphStatistics, JobsWorkOnTheirOwnCopyAndAlwaysReportTheEnd)
{
    StatWorld s;
    Sink sink;
    wxString2Int2DoubleHash graphCache;

    wxVariantHash p;
    // Records 1 to 3 hold 800, 4500 and 3000, which leaves out the first and last values of the
    // log.
    p["startidx"] = 1L;
    p["endidx"] = 3L;
    p["target_symbol"] = "rpm";
    p["explainmsg"] = "In selected:";
    // The test owns the job and keeps it past its end event, because the cache is read from the
    // job afterwards.
    std::unique_ptr<StatisticsJob> range(StatisticsJob::StartRange(&sink, &s.history, p, graphCache));
    ASSERT_TRUE(runEventLoopUntil([&] { return sink.events.size() == 1; }, 20000));
    EXPECT_EQ(sink.events[0].first, StatisticsJob::kRangeEventId);
    wxVariantHash got = sink.events[0].second;
    EXPECT_DOUBLE_EQ(got["min"].GetDouble(), 800);
    EXPECT_DOUBLE_EQ(got["max"].GetDouble(), 4500);
    EXPECT_DOUBLE_EQ(got["avg"].GetDouble(), (800 + 4500 + 3000) / 3.0);
    EXPECT_EQ(got["explainmsg"].GetString(), "In selected:");
    EXPECT_TRUE(graphCache.empty()) << "the graph's own cache is untouched until it takes the job's over";
    EXPECT_EQ(range->Cache()["rpm"].size(), 3u);

    std::unique_ptr<StatisticsJob> overall(StatisticsJob::StartOverall(&sink, &s.history, -1));
    ASSERT_TRUE(runEventLoopUntil([&] { return sink.events.size() == 2; }, 20000));
    EXPECT_EQ(sink.events[1].first, StatisticsJob::kOverallEventId);
    EXPECT_DOUBLE_EQ(overall->Overall()["rpm"]["max"].GetDouble(), 4500);
    EXPECT_DOUBLE_EQ(overall->Overall()["rpm"]["min"].GetDouble(), 800);
    EXPECT_EQ(overall->Cache()["rpm"].size(), 5u);

    // Without a history, and with a bag lacking its indices, the end still arrives.
    std::unique_ptr<StatisticsJob> none(StatisticsJob::StartOverall(&sink, nullptr, -1));
    std::unique_ptr<StatisticsJob> bad(
        StatisticsJob::StartRange(&sink, &s.history, wxVariantHash(), graphCache));
    // Only the number of events is awaited, so the two jobs may end in either order.
    ASSERT_TRUE(runEventLoopUntil([&] { return sink.events.size() == 4; }, 20000));
    EXPECT_TRUE(none->Overall().empty());
}
