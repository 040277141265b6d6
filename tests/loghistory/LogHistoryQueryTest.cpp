// Range queries and the record cache: series with statistics, index lists (checked), the bound on the
// cache.
#include "tests/support/LogWorld.h"

#include <gtest/gtest.h>

using namespace lhtest;

namespace {
double stat(wxVariantHashHash& extra, const wxString& name, const char* key)
{
    return extra[name][key].GetDouble();
}
} // namespace

TEST(LogHistoryQueryTest, OptimizedSeriesAndStatistics)
{
    LogWorld w;
    LogHistoryMgr history(&w.rt, &w.st, &w.registry);
    w.watch({"rpm", "big"});
    // big is stored in steps of 1000: all its values lie above 1e7.
    const double rpm[] = {1, 2, 6, 4};
    const double big[] = {20000000, 30000000, 25000000, 40000000};
    for (int i = 0; i < 4; ++i)
        history.process(w.record({{"rpm", rpm[i]}, {"big", big[i]}}), -1);

    wxString2Int2DoubleHash series;
    wxVariantHashHash extra;
    history.getHistoryOptimized(0, 2, series, extra);
    ASSERT_EQ(series["rpm"].size(), 3u);
    EXPECT_EQ(series["rpm"][0], 1);
    EXPECT_EQ(series["rpm"][2], 6);
    EXPECT_EQ(stat(extra, "rpm", "avg"), 3);
    EXPECT_EQ(stat(extra, "rpm", "min"), 1);
    EXPECT_EQ(stat(extra, "rpm", "max"), 6);
    EXPECT_EQ(stat(extra, "big", "min"), 20000000);
    EXPECT_EQ(stat(extra, "big", "max"), 30000000);

    // A second range adds its points and replaces the statistics.
    history.getHistoryOptimized(3, 3, series, extra);
    EXPECT_EQ(series["rpm"].size(), 4u);
    EXPECT_EQ(stat(extra, "rpm", "avg"), 4);

    // A bound at the record count leaves both maps as they were.
    wxString2Int2DoubleHash untouched;
    wxVariantHashHash none;
    history.getHistoryOptimized(0, 4, untouched, none);
    EXPECT_TRUE(untouched.empty());
    EXPECT_TRUE(none.empty());
}

TEST(LogHistoryQueryTest, RangeQueriesReportProgressAndValues)
{
    LogWorld w;
    LogHistoryMgr history(&w.rt, &w.st, &w.registry);
    ASSERT_TRUE(history.loadHistoryFromLog(w.rampLog()));
    w.watch({"rpm"});
    Recorder observer;
    history.m_observers.Add(&observer);
    DoubleHashArray sets;
    history.getHistory(10, 13, sets);
    ASSERT_EQ(sets.size(), 4u);
    EXPECT_EQ(observer.progress_, (std::vector<int>{25, 50, 75, 100}));
    EXPECT_NEAR((*sets[0])["rpm"], 40, 0.6);
    for (DoubleHash* s : sets)
        delete s;

    std::unique_ptr<DoubleHash> one(history.getData(99));
    ASSERT_TRUE(one);
    EXPECT_NEAR((*one)["rpm"], 396, 0.6);
    EXPECT_EQ(history.getData(100), nullptr);

    wxString2Int2DoubleHash series;
    wxVariantHashHash extra;
    history.getHistory(0, 9, series, extra);
    EXPECT_EQ(series["rpm"].size(), 10u);
    EXPECT_TRUE(extra.empty());
    history.m_observers.Remove(&observer);
}

TEST(LogHistoryQueryTest, IndexListsUseTheBoundedCache)
{
    LogWorld w;
    LogHistoryMgr history(&w.rt, &w.st, &w.registry);
    w.watch({"rpm"});
    const unsigned records = LogHistoryMgr::RecordCacheLimit + 100;
    for (unsigned i = 0; i < records; ++i)
        history.process(w.record({{"rpm", double(i % 5000)}}), -1);

    IntArray list;
    list.Add(7);
    list.Add(-1);
    list.Add(int(records) + 5);
    list.Add(7);
    DoubleHashArray out;
    history.getHistory(list, out, true);
    // One set per index, in order; indexes outside the log get the requested names untouched.
    ASSERT_EQ(out.size(), 4u);
    EXPECT_EQ((*out[0])["rpm"], 7);
    EXPECT_EQ((*out[3])["rpm"], 7);
    EXPECT_NE(out[0], out[3]);
    EXPECT_EQ(history.cachedRecords(), 1u);
    for (DoubleHash* s : out)
        delete s;

    // A cached record answers with the names required when it was cached.
    w.watch({"clt"});
    DoubleHashArray again;
    history.getHistory(list, again, true);
    EXPECT_TRUE(again[0]->find("clt") == again[0]->end());
    for (DoubleHash* s : again)
        delete s;

    IntArray all;
    for (unsigned i = 0; i < records; ++i)
        all.Add(int(i));
    history.cacheHistory(all);
    EXPECT_EQ(history.cachedRecords(), LogHistoryMgr::RecordCacheLimit);
    history.purgeCache();
    EXPECT_EQ(history.cachedRecords(), 0u);
}
