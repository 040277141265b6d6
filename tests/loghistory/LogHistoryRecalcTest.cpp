// Recomputing records: derived rates against the record at least 0.2 s older, references to other
// records (and their cycles), showing a record through the data managers, the whole-log pass.
#include "tests/support/LogWorld.h"

#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

using namespace lhtest;

TEST(LogHistoryRecalcTest, DerivedRatesCompareWithTheRecordAtLeastAFifthSecondOlder)
{
    LogWorld w;
    LogHistoryMgr history(&w.rt, &w.st, &w.registry);
    ASSERT_TRUE(history.loadHistoryFromLog(w.rampLog()));
    DoubleHash first;
    first["rpm"] = 0;
    history.calculateModelAtIdx(0, first);
    EXPECT_EQ(first["dt"], 0.2);
    for (const char* name : {"drpm", "dtps", "dmap", "calc_drpmdt", "calc_dtpsdt", "calc_dmapdt"})
        EXPECT_EQ(first[name], 0.0) << name;

    // rpm rises 100 per second and throttle 10 per second: every difference is the rise over dt.
    for (unsigned record : {5u, 6u, 50u, 99u})
    {
        DoubleHash v;
        v["rpm"] = 0;
        v["throttle"] = 0;
        v["map"] = 0;
        history.calculateModelAtIdx(record, v);
        EXPECT_EQ(v["rtidx"], record);
        EXPECT_NEAR(v["time"], record * 0.04, 0.002);
        EXPECT_GE(v["dt"], 0.2 - 1e-9) << record;
        EXPECT_LT(v["dt"], 0.2 + 0.04 + 1e-9) << record;
        EXPECT_NEAR(v["drpm"], 100 * v["dt"], 1.0) << record;
        EXPECT_NEAR(v["calc_drpmdt"], 100, 5.0) << record;
        EXPECT_NEAR(v["dtps"], 10 * v["dt"], 1.0) << record;
        EXPECT_EQ(v["dmap"], 0.0);
    }
}

TEST(LogHistoryRecalcTest, FormulaReferencesCarryOtherRecords)
{
    LogWorld w;
    auto* prev = new Symbol;
    prev->setExpr("rpmprev", "rpm[-1] + rpm[2]");
    w.registry.addSymbol(prev);
    LogHistoryMgr history(&w.rt, &w.st, &w.registry);
    ASSERT_TRUE(history.loadHistoryFromLog(w.rampLog()));
    DoubleHash v;
    v["rpmprev"] = 0;
    history.calculateModelAtIdx(10, v);
    EXPECT_NEAR(v["rpm[-1]"], 36, 0.6);
    EXPECT_NEAR(v["time[-1]"], 0.36, 0.002);
    EXPECT_NEAR(v["rpm[2]"], 48, 0.6);
    EXPECT_NEAR(v["time[2]"], 0.48, 0.002);

    // Before the first record there is nothing: 0 for the value and its time.
    DoubleHash atStart;
    atStart["rpmprev"] = 0;
    history.calculateModelAtIdx(0, atStart);
    EXPECT_EQ(atStart["rpm[-1]"], 0.0);
    EXPECT_EQ(atStart["time[-1]"], 0.0);

    // A whole-range pass gives each record what the single record gives, references included.
    w.rt.getValueTable()["rpmprev"] = 0;
    wxString2Int2DoubleHash series;
    wxVariantHashHash extra;
    history.getHistoryOptimized(0, 20, series, extra);
    for (unsigned record : {0u, 1u, 10u, 18u, 19u, 20u})
    {
        DoubleHash one;
        one["rpmprev"] = 0;
        history.calculateModelAtIdx(record, one);
        EXPECT_EQ(series["rpmprev"][static_cast<int>(record)], one["rpmprev"]) << record;
    }
    EXPECT_NEAR(series["rpmprev"][10], 36 + 48, 1.2);
}

TEST(LogHistoryRecalcTest, ReferenceCycleEnds)
{
    LogWorld w;
    auto* a = new Symbol;
    a->setExpr("loopa", "loopb[-1]");
    w.registry.addSymbol(a);
    auto* b = new Symbol;
    b->setExpr("loopb", "loopa[1] + rpm");
    w.registry.addSymbol(b);
    LogHistoryMgr history(&w.rt, &w.st, &w.registry);
    ASSERT_TRUE(history.loadHistoryFromLog(w.rampLog()));
    LogCapture log;
    DoubleHash v;
    v["loopa"] = 0;
    history.calculateModelAtIdx(20, v);
    EXPECT_TRUE(v.find("loopb[-1]") != v.end());
    EXPECT_GE(log.count("cyclic record reference"), 1);
}

TEST(LogHistoryRecalcTest, RefreshShowsTheRecordAndTellsObservers)
{
    LogWorld w;
    LogHistoryMgr history(&w.rt, &w.st, &w.registry);
    ASSERT_TRUE(history.loadHistoryFromLog(w.rampLog()));
    Viewer& viewer = w.watch({"rpm", "throttle"});
    Recorder observer;
    history.m_observers.Add(&observer);
    history.refresh(50, true);
    ASSERT_FALSE(viewer.seen.empty());
    EXPECT_NEAR(viewer.seen.back()["rpm"], 200, 0.6);
    EXPECT_NEAR(viewer.seen.back()["calc_drpmdt"], 100, 5.0);
    EXPECT_EQ(observer.positions.back(), std::make_pair(50, 100));
    EXPECT_EQ(observer.codes.back(), 2);
    EXPECT_EQ(history.getLastPosition(), 50);
    EXPECT_EQ(history.getCurrentPacketIdx(), history.getIdxByRTIdx(50));

    // Without a record nothing is shown and the position stays.
    const size_t shown = viewer.seen.size();
    history.refresh(500, true);
    EXPECT_EQ(viewer.seen.size(), shown);
    EXPECT_EQ(history.getLastPosition(), 50);
    history.m_observers.Remove(&observer);
}

TEST(LogHistoryRecalcTest, WholeLogPassFeedsEveryRecord)
{
    LogWorld w;
    LogHistoryMgr history(&w.rt, &w.st, &w.registry);
    ASSERT_TRUE(history.loadHistoryFromLog(w.rampLog()));
    Viewer& viewer = w.watch({"rpm"});
    Recorder observer;
    history.m_observers.Add(&observer);
    history.analyzeHistory();
    ASSERT_EQ(observer.codes.size(), 100u);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(observer.codes[i], i);
    EXPECT_EQ(history.m_analyzeRTIdx, 99);
    EXPECT_NEAR(history.m_analyzeTime, 3.96, 0.002);
    EXPECT_FALSE(viewer.seen.empty());
    history.clear();
    EXPECT_EQ(history.m_analyzeRTIdx, -1);
    history.m_observers.Remove(&observer);
}
