// Recomputing records: derived rates against the record at least 0.2 s older, references to other
// records (and their cycles), showing a record through the data managers, the whole-log pass.
#include "tests/support/LogWorld.h"

#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

using namespace lhtest;

namespace {
struct Formula
{
    const char* name;
    const char* expr;
    std::vector<const char*> uses; // the symbols the description says it depends on
};

/// Adds the formulas to the registry with the dependency graph as the description loader builds it.
template <size_t N> void addFormulas(LogWorld& w, const Formula (&formulas)[N])
{
    for (const Formula& f : formulas)
    {
        auto* s = new Symbol;
        s->setExpr(f.name, f.expr);
        w.registry.addSymbol(s);
    }
    for (const Formula& f : formulas)
        for (const char* used : f.uses)
            w.registry.getSymbol(f.name)->insertNode(w.registry.getSymbol(used));
    for (const auto& entry : w.registry.m_allSymbols)
        w.registry.m_graph.addNode(entry.second);
    w.registry.m_graph.setupOrder();
}
} // namespace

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

TEST(LogHistoryRecalcTest, WholeRangePassGivesEveryRecordTheSingleRecordValueBitForBit)
{
    // Formulas of every kind a description holds: arithmetic, a division by zero, functions outside their
    // domain and a remainder by zero (both raise errors), comparisons and the conditional, bit operations,
    // a formula over another formula, references to other records, the derived rates, and a formula that
    // cannot be evaluated.
    const Formula formulas[] = {
        {"f_mix", "rpm * 2.5 + throttle / 3 - map", {"rpm", "throttle", "map"}},
        {"f_divzero", "rpm / (map - 40)", {"rpm", "map"}},
        {"f_domain", "ln(throttle) + log2(rpm) + exp(throttle / 10)", {"rpm", "throttle"}},
        {"f_modzero", "rpm mod (throttle - throttle)", {"rpm", "throttle"}},
        {"f_compare",
         "(rpm > 150 ? rpm - 150 : 0 - throttle) + (clt >= 10) + (rpm == 100)",
         {"rpm", "throttle", "clt"}},
        {"f_bits", "((rpm >> 2) & 7 | throttle << 1) ^ 5", {"rpm", "throttle"}},
        {"f_floor", "floor(rpm / 7) + big / 1000", {"rpm", "big"}},
        {"f_twice", "rpm * 2", {"rpm"}},
        {"f_chain", "f_twice * 3 + f_mix", {"f_twice", "f_mix"}},
        {"f_refs", "rpm[-1] - rpm[3] + throttle[-2]", {"rpm", "throttle"}},
        {"f_rates", "calc_drpmdt * 2 + dt", {}},
        {"f_broken", "rpm + * 3", {"rpm"}},
    };
    LogWorld w;
    addFormulas(w, formulas);
    LogHistoryMgr history(&w.rt, &w.st, &w.registry);
    ASSERT_TRUE(history.loadHistoryFromLog(w.rampLog()));
    const unsigned count = history.getHistoryCount(LOG_CLASS_REALTIME);
    ASSERT_EQ(count, 100u);
    LogCapture log;

    for (const Formula& f : formulas)
        w.rt.getValueTable()[f.name] = 0;
    wxString2Int2DoubleHash series;
    wxVariantHashHash extra;
    history.getHistoryOptimized(0, count - 1, series, extra);

    // Each record alone through the query a graph asks record by record (fresh, then through the cache).
    IntArray all;
    for (unsigned record = 0; record < count; ++record)
        all.Add(static_cast<int>(record));
    DoubleHashArray fresh, cached;
    history.getHistory(all, fresh, false);
    history.getHistory(all, cached, true);
    ASSERT_EQ(fresh.size(), count);
    ASSERT_EQ(cached.size(), count);
    const auto sameBits = [](double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    for (const Formula& f : formulas)
    {
        SCOPED_TRACE(f.name);
        const RecordSeries& column = series[f.name];
        ASSERT_EQ(column.size(), count);
        double minimum = 0, maximum = 0, total = 0;
        for (unsigned record = 0; record < count; ++record)
        {
            const double one = (*fresh[record])[f.name];
            const auto found = column.find(static_cast<int>(record));
            ASSERT_TRUE(found != column.end()) << record;
            EXPECT_TRUE(sameBits(found->second, one)) << record << ": " << found->second << " vs " << one;
            EXPECT_TRUE(sameBits((*cached[record])[f.name], one)) << record;
            if (record == 0 || one < minimum)
                minimum = one;
            if (record == 0 || one > maximum)
                maximum = one;
            total += one;
        }
        // The statistics of the pass are those of the single-record values, folded in record order.
        EXPECT_TRUE(sameBits(extra[f.name]["min"].GetDouble(), minimum));
        EXPECT_TRUE(sameBits(extra[f.name]["max"].GetDouble(), maximum));
        EXPECT_TRUE(sameBits(extra[f.name]["avg"].GetDouble(), total / count));
    }
    WX_CLEAR_ARRAY(fresh);
    WX_CLEAR_ARRAY(cached);
    // The table really reaches the errors it claims to, on both paths.
    for (const char* error : {"parameter can not be zero", "division by zero", "stack underflow"})
        EXPECT_GE(log.count(error), 1) << error;
}

TEST(LogHistoryRecalcTest, ThreadedPassGivesWhatOneThreadGivesWithTheSameLogLines)
{
    // Plain arithmetic (computed apart, on threads), a chain of it, formulas that must stay with the
    // records (a function, an error, a formula over a computed-apart one), one over such a formula, and
    // memory reads that make the records after them convert whole.
    const Formula formulas[] = {
        {"p_mix", "rpm * 2.5 + throttle / 3 - map", {"rpm", "throttle", "map"}},
        {"p_divzero", "rpm / (map - map)", {"rpm", "map"}},
        {"p_twice", "(rpm - 1) * 2", {"rpm"}},
        {"p_chain", "p_twice * 3 + p_mix / 7", {"p_twice", "p_mix"}},
        {"p_deep", "p_chain - p_divzero * 0 + clt", {"p_chain", "p_divzero", "clt"}},
        {"s_log", "ln(p_twice - 5000) + 1", {"p_twice"}},
        {"s_modzero", "rpm mod (throttle - throttle)", {"rpm", "throttle"}},
        {"p_over_mod", "s_modzero + rpm / 4", {"s_modzero", "rpm"}},
        {"s_broken", "rpm + * 3", {"rpm"}},
    };
    LogWorld w;
    addFormulas(w, formulas);
    for (const Formula& f : formulas)
        w.rt.getValueTable()[f.name] = 0;

    LogHistoryMgr one(&w.rt, &w.st, &w.registry);
    LogHistoryMgr many(&w.rt, &w.st, &w.registry);
    one.setRecalcThreads(1);
    many.setRecalcThreads(4, 200); // chunks of 200 records
    const unsigned char memory[8] = {0, 0, 0, 0, 1, 2, 3, 4};
    wxArrayInt position; // 47.5 N, 19.25 E
    for (int byte : {0x02, 0xd1, 0xbd, 0xa0, 0x01, 0x24, 0x34, 0xb0, 0, 0, 0, 0})
        position.Add(byte);
    const VEZAPacket fix(0, VezaTypesHelper::VEZA_READ_SENSORS, 32, 12, position);
    constexpr unsigned kRecords = 3000;
    for (unsigned r = 0; r < kRecords; ++r)
    {
        const VEZAPacket packet = w.record({{"rpm", double(r * 7 % 9000)},
                                            {"throttle", double(r % 101)},
                                            {"map", double(30 + r % 50)},
                                            {"clt", double(r % 90)}});
        for (LogHistoryMgr* history : {&one, &many})
        {
            // The records from 1000 on have a GPS fix, those from 2500 on a memory read too.
            if (r >= 1000 && r % 250 == 0)
                history->process(fix, -1);
            if (r == 2500)
                history->process(VEZAPacket(0, VezaTypesHelper::VEZA_READ_MEMORY, 8, memory, 0), -1);
            history->process(packet, -1);
        }
    }
    ASSERT_EQ(one.getHistoryCount(LOG_CLASS_REALTIME), kRecords);
    ASSERT_TRUE(one.hasGPSdata());

    const auto pass = [&](LogHistoryMgr& history, wxString2Int2DoubleHash& series, wxVariantHashHash& extra) {
        LogCapture log;
        history.getHistoryOptimized(0, kRecords - 1, series, extra);
        std::vector<std::string> lines;
        for (const std::string& line : log.lines())
            if (line.find("Execute time") == std::string::npos)
                lines.push_back(line);
        return lines;
    };
    wxString2Int2DoubleHash seriesOne, seriesMany;
    wxVariantHashHash extraOne, extraMany;
    const std::vector<std::string> linesOne = pass(one, seriesOne, extraOne);
    const std::vector<std::string> linesMany = pass(many, seriesMany, extraMany);
    // Formulas of one dependency level run in the order of the pass's own copies of their symbols, which
    // differs from pass to pass: the lines are compared as a whole, not line by line.
    EXPECT_EQ(std::multiset<std::string>(linesMany.begin(), linesMany.end()),
              std::multiset<std::string>(linesOne.begin(), linesOne.end()));
    EXPECT_FALSE(linesOne.empty());
    // Every plain formula but p_twice, which a function reads.
    EXPECT_EQ(many.deferredFormulaCount(), 5u);
    EXPECT_EQ(one.deferredFormulaCount(), 0u);

    const auto sameBits = [](double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    for (const Formula& f : formulas)
    {
        SCOPED_TRACE(f.name);
        const RecordSeries& a = seriesOne[f.name];
        const RecordSeries& b = seriesMany[f.name];
        ASSERT_EQ(a.size(), kRecords);
        ASSERT_EQ(b.size(), kRecords);
        for (unsigned record = 0; record < kRecords; ++record)
        {
            const double x = a.find(static_cast<int>(record))->second;
            const double y = b.find(static_cast<int>(record))->second;
            ASSERT_TRUE(sameBits(x, y)) << record << ": " << x << " vs " << y;
        }
        for (const char* key : {"min", "max", "avg"})
            EXPECT_TRUE(sameBits(extraOne[f.name][key].GetDouble(), extraMany[f.name][key].GetDouble()))
                << key;
    }
    // The values themselves, for a formula computed apart.
    EXPECT_EQ(seriesMany["p_twice"][3], (21 - 1) * 2.0);
}

TEST(LogHistoryRecalcTest, ARecordBeforeTheFirstFixKeepsItsGpsValuesOnEveryWay)
{
    LogWorld w;
    // A GPS channel and a formula over it, as the description declares them.
    auto* raw = new Symbol;
    raw->setBasic("rawHeight", "", false, 0, 11);
    raw->setType(false, 3, false);
    raw->setFormat(1, 0, 0, 0, 0);
    raw->m_source = 32;
    w.registry.addSymbol(raw);
    const Formula formulas[] = {{"height", "(rawHeight - 10000) / 10", {"rawHeight"}}};
    addFormulas(w, formulas);
    LogHistoryMgr history(&w.rt, &w.st, &w.registry);
    w.watch({"rpm", "height"});
    // Three records, a fix at 1234 m, three records more.
    unsigned char fix[21] = {0, 0, 32};
    const uint32_t lat = 48301200, lon = 16000000, height = 10000 + 12340;
    for (int i = 0; i < 4; ++i)
    {
        fix[3 + i] = static_cast<unsigned char>(lat >> (24 - 8 * i));
        fix[7 + i] = static_cast<unsigned char>(lon >> (24 - 8 * i));
    }
    fix[11] = static_cast<unsigned char>(height >> 16);
    fix[12] = static_cast<unsigned char>(height >> 8);
    fix[13] = static_cast<unsigned char>(height);
    for (int r = 0; r < 6; ++r)
    {
        if (r == 3)
            history.process(VEZAPacket(0x4B, 7, sizeof fix, fix, 0), -1);
        history.process(w.record({{"rpm", 1000.0 + r}}), -1);
    }
    ASSERT_EQ(history.getHistoryCount(1), 6u);
    ASSERT_EQ(history.getHistoryCount(2), 1u) << "the fix was not kept";

    // One record at a time: before the fix the values stay as the caller had them, not -1000 m.
    for (unsigned record = 0; record < 6; ++record)
    {
        SCOPED_TRACE(record);
        DoubleHash v;
        v["rpm"] = 0;
        v["height"] = 7;
        v["rawHeight"] = 7;
        history.calculateModelAtIdx(record, v);
        EXPECT_EQ(v["rpm"], 1000.0 + record);
        EXPECT_EQ(v["height"], record < 3 ? 7 : 1234);
        EXPECT_EQ(v["rawHeight"], record < 3 ? 7 : height);
    }
    // The whole range at once (the log graph's way): the records before the fix keep what the value set
    // began with (the values shown now), those after it have the fix's height, not one read from the
    // realtime record's bytes.
    const double shown = w.rt.getValueTable()["height"];
    ASSERT_NE(shown, -1000);
    wxString2Int2DoubleHash series;
    wxVariantHashHash extra;
    history.getHistoryOptimized(0, 5, series, extra);
    ASSERT_EQ(series["height"].size(), 6u);
    for (int record = 0; record < 6; ++record)
    {
        EXPECT_EQ(series["rpm"][record], 1000.0 + record) << record;
        EXPECT_EQ(series["height"][record], record < 3 ? shown : 1234) << record;
    }
}
