// The filter pass and its background job, and the search built on it.
#include "tests/support/LogWorld.h"

#include "loghistory/LogHistoryMultigraph.h"
#include "loghistory/LogHistoryProcessFilterThread.h"
#include "loghistory/LogHistorySearch.h"

#include "data/LogFilter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

using namespace lhtest;

namespace {
// One call of processData, reduced to plain values. A missing expression value is stored as 0 and
// told apart by hasExpr; a missing lambda is stored as -1.
struct Seen
{
    int record;
    bool passed;
    bool hasExpr;
    double expr;
    double lambda;
};

// Records every call it gets, passed or not, so a test can check the number, order and content of
// the calls. Filters given the same clock draw their order numbers from one counter, which makes
// calls to different filters comparable.
class CollectingFilter : public LogFilter
{
public:
    explicit CollectingFilter(const wxString& filter, const wxString& expression = "", int* clock = nullptr)
        : LogFilter(filter), m_clock(clock)
    {
        m_expression = expression;
    }
    void processData(const DoubleHash& record, bool passed) override
    {
        auto exprIt = record.find(expressionValue);
        auto lambdaIt = record.find("lambda");
        // The record index is read without a check, so each record handed to this filter must
        // contain rtidx; the expression value and lambda may be absent.
        seen.push_back({int(record.find("rtidx")->second), passed, exprIt != record.end(),
                        exprIt != record.end() ? exprIt->second : 0,
                        lambdaIt != record.end() ? lambdaIt->second : -1});
        if (m_clock)
            order.push_back((*m_clock)++);
    }
    std::vector<Seen> seen;
    std::vector<int> order;

private:
    int* m_clock;
};

/// Waits for the job's end report.
class EndWaiter : public ObserverBase
{
public:
    void notify(const wxString& text) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Other texts wake the waiter too, but only the finish text raises the count, so the
        // waiter goes back to sleep after them.
        if (text == LogHistoryProcessFilterThread::FinishedText)
            ++m_ends;
        m_cv.notify_all();
    }
    // The number is the total of ends since this object was made, not of new ones: after a second
    // start the caller has to ask for 2, as 1 is already met by the first run.
    bool wait(int ends = 1)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_cv.wait_for(lock, std::chrono::seconds(20), [&] { return m_ends >= ends; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    int m_ends = 0;
};

/// Requests an abort when the pass reports a chosen progress.
class AbortAt : public ObserverBase
{
public:
    AbortAt(LogHistoryBase& history, int at) : m_history(history), m_at(at) {}
    void notify(int progress) override
    {
        seen.push_back(progress);
        // The request is made once only, even if the same progress value is reported again. It is
        // set from inside the pass, on the thread that reports, so the point of the abort does not
        // depend on timing.
        if (progress == m_at && !m_done)
        {
            m_done = true;
            m_history.m_abortFilter = true;
        }
    }
    std::vector<int> seen;

private:
    LogHistoryBase& m_history;
    int m_at;
    bool m_done = false;
};
} // namespace

TEST(LogFilterTest, VerdictsOfConditions)
{
    LogWorld w;
    LogHistoryMgr history(&w.rt, &w.st, &w.registry);
    for (int i = 0; i < 5; ++i)
        history.process(w.record({{"rpm", double(i * 100)}}), -1);
    struct Case
    {
        const char* condition;
        std::vector<bool> passed;
    };
    // The five records have rpm 0, 100, 200, 300 and 400. A condition passes when its value is
    // above zero, not merely nonzero: rpm - 200 gives -200, -100, 0, 100 and 200, so only the last
    // two pass. Zero divided by zero fails every record, and so does a condition that cannot be
    // parsed.
    for (const Case& c :
         {Case{"", {true, true, true, true, true}}, Case{"rpm > 150", {false, false, true, true, true}},
          Case{"rpm - 200", {false, false, false, true, true}},
          Case{"0", {false, false, false, false, false}},
          Case{"(rpm - rpm) / 0", {false, false, false, false, false}},
          Case{"(rpm > ", {false, false, false, false, false}}})
    {
        CollectingFilter filter(c.condition);
        history.registerLogFilter(&filter);
        history.processFilter(0, 4);
        history.unregisterLogFilter(&filter);
        // A failed verdict does not hold a record back: the filter is handed all five, each with
        // its verdict.
        ASSERT_EQ(filter.seen.size(), 5u) << c.condition;
        for (int i = 0; i < 5; ++i)
        {
            EXPECT_EQ(filter.seen[i].record, i);
            EXPECT_EQ(filter.seen[i].passed, c.passed[i]) << c.condition << " record " << i;
            EXPECT_FALSE(filter.seen[i].hasExpr);
        }
    }
}

TEST(LogFilterTest, FiltersRunInRegistrationOrderWithTheirOwnValueSets)
{
    LogWorld w;
    LogHistoryMgr history(&w.rt, &w.st, &w.registry);
    for (int i = 0; i < 4; ++i)
        history.process(w.record({{"rpm", double(i)}}), -1);
    w.watch({"rpm"});
    int clock = 0;
    CollectingFilter a("", "rpm * 2", &clock);
    CollectingFilter b("", "", &clock);
    history.registerLogFilter(&a);
    history.registerLogFilter(&b);
    history.registerLogFilter(&b);
    history.processFilter(0, 3);
    ASSERT_EQ(a.seen.size(), 4u);
    // Registered twice, b is called twice for each of the 4 records, which makes 8 calls.
    ASSERT_EQ(b.seen.size(), 8u);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_TRUE(a.seen[i].hasExpr);
        // Record 3 has rpm 3, so its expression value is 6. The value belongs to a alone: b, run
        // over the same records, must not find it in its set.
        EXPECT_EQ(a.seen[i].expr, 2 * i);
        EXPECT_FALSE(b.seen[2 * i].hasExpr);
        EXPECT_LT(a.order[i], b.order[2 * i]);
    }
    // Unregistering removes one entry of a twice-registered filter; an unknown one changes nothing.
    history.unregisterLogFilter(&b);
    EXPECT_EQ(history.getLogFilters().size(), 2u);
    CollectingFilter stranger("");
    history.unregisterLogFilter(&stranger);
    EXPECT_EQ(history.getLogFilters().size(), 2u);
    // The filters were declared after the history and are destroyed before it, so they are taken
    // off while they still exist.
    history.unregisterLogFilter(&a);
    history.unregisterLogFilter(&b);
}

TEST(LogFilterTest, AbortAndEmptyRanges)
{
    LogWorld w;
    LogHistoryMgr history(&w.rt, &w.st, &w.registry);
    for (int i = 0; i < 50; ++i)
        history.process(w.record({{"rpm", double(i)}}), -1);
    CollectingFilter filter("");
    history.registerLogFilter(&filter);

    Recorder progress;
    history.m_observers.Add(&progress);
    // The first record lies after the last, so the range is empty: no filter is called, yet
    // progress still goes from 0 to 100.
    history.processFilter(5, 2);
    EXPECT_TRUE(filter.seen.empty());
    EXPECT_EQ(progress.progress_, (std::vector<int>{0, 100}));
    history.m_observers.Remove(&progress);

    // An abort in the computing pass: nothing reaches the filters, the request is used up.
    {
        AbortAt abort(history, 20);
        history.m_observers.Add(&abort);
        history.processFilter(0, 49);
        history.m_observers.Remove(&abort);
        EXPECT_TRUE(filter.seen.empty());
        // Observers get the closing 100 after an abort too, so a progress display is not left
        // standing at 20.
        EXPECT_EQ(abort.seen.back(), 100);
        EXPECT_FALSE(history.m_abortFilter);
    }
    // An abort in the filtering pass ends it too.
    {
        AbortAt abort(history, 100);
        history.m_observers.Add(&abort);
        history.processFilter(0, 49);
        history.m_observers.Remove(&abort);
        // The first report of 100 comes before the last records are handed on, so a request made
        // there still cuts the pass short. How many records got through by then is left open.
        EXPECT_LT(filter.seen.size(), 50u);
        EXPECT_FALSE(history.m_abortFilter);
    }
    // A request left from a run that had ended does not end the next one.
    filter.seen.clear();
    history.m_abortFilter = true;
    // All 50 records must arrive although the flag was set beforehand, so a pass has to clear an
    // old request when it begins.
    history.processFilter(0, 49);
    EXPECT_EQ(filter.seen.size(), 50u);
    history.unregisterLogFilter(&filter);
}

TEST(LogFilterTest, DelayedPartnerGivesLambda)
{
    LogWorld w;
    auto* lambda = new Symbol;
    lambda->setBasic("lambda", "", false, 0, 7);
    lambda->setType(false, 1, false);
    lambda->setFormat(1, 0, 0, 0, 0);
    lambda->m_source = 1;
    w.registry.addSymbol(lambda);
    LogHistoryMgr history(&w.rt, &w.st, &w.registry);
    StringHash e;
    // Records are about 100 ms apart, so time / 100 makes the lambda of record k about k, and the
    // value seen tells which record it was taken from.
    e["lambda"] = "time / 100";
    e["rpm"] = "1000";
    ASSERT_TRUE(history.loadHistoryFromLog(w.generate("lambda.quorlog", 1, 10, e)));
    w.watch({"lambda"});
    CollectingFilter filter("");
    history.registerLogFilter(&filter);
    // At 100 ms a record, a delay of 300 ms reaches three records ahead.
    history.setPacketDelay(300);
    history.processFilter(0, 8);
    history.unregisterLogFilter(&filter);
    ASSERT_EQ(filter.seen.size(), 9u);
    // Record k takes lambda of record k + 3 while that lies in the range; later ones keep their own.
    for (int k = 0; k < 9; ++k)
        EXPECT_NEAR(filter.seen[k].lambda, k + 3 <= 8 ? k + 3 : k, 0.01) << k;
}

TEST(LogFilterTest, BackgroundJobRunsOnACopyAndReportsItsEnd)
{
    LogWorld w;
    LogHistoryMgr history(&w.rt, &w.st, &w.registry);
    for (int i = 0; i < 5; ++i)
        history.process(w.record({{"rpm", double(i)}}), -1);
    CollectingFilter filter("rpm > 2");
    history.registerLogFilter(&filter);
    // A range of 0 to 0 stands for the whole history here: the filter gets all five records, not
    // just the first.
    LogHistoryProcessFilterThread job(&history, 0, 0);
    EndWaiter ends;
    job.m_observers.Add(&ends);
    job.start();
    // The filter's list has no lock of its own; it is read only once the end report has come
    // through the waiter's mutex.
    ASSERT_TRUE(ends.wait());
    ASSERT_EQ(filter.seen.size(), 5u);
    EXPECT_TRUE(filter.seen[3].passed);
    EXPECT_FALSE(filter.seen[2].passed);
    // The job leaves its own range at 0 and 0 instead of storing the resolved one, so a later
    // start takes the whole history as it is then.
    EXPECT_EQ(job.m_first, 0u);
    EXPECT_EQ(job.m_last, 0u);

    // Over an empty history nothing is handed on, and the end still comes.
    history.emptyHistory();
    filter.seen.clear();
    job.start();
    ASSERT_TRUE(ends.wait(2));
    EXPECT_TRUE(filter.seen.empty());
    history.unregisterLogFilter(&filter);
}

TEST(LogSearchTest, SectionsFromPassingRuns)
{
    struct Case
    {
        std::vector<int> passing;
        std::vector<std::pair<int, int>> sections;
    };
    // A section runs from the first passing record to the first failing one after it: 3, 4, 5
    // gives 3 to 6. A run that reaches the last record, 9, has no failing one after it and ends at
    // 9 itself, so 7, 8, 9 gives 7 to 9. Record 9 alone would begin and end at 9 and gives no
    // section.
    const std::vector<Case> cases = {
        {{3, 4, 5}, {{3, 6}}},
        {{7, 8, 9}, {{7, 9}}},
        {{9}, {}},
        {{2, 8, 9}, {{2, 3}, {8, 9}}},
        {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, {{0, 9}}},
        {{5}, {{5, 6}}},
    };
    for (const Case& c : cases)
    {
        SectionArray sections;
        LogHistorySearch search("rpm > 0", 9, &sections);
        for (int i = 0; i < 10; ++i)
        {
            DoubleHash record;
            record["rtidx"] = i;
            // The verdict is passed in directly, so the search's own condition is not evaluated
            // and only the building of sections is tested.
            search.processData(record, std::find(c.passing.begin(), c.passing.end(), i) != c.passing.end());
        }
        ASSERT_EQ(sections.size(), c.sections.size());
        for (size_t s = 0; s < sections.size(); ++s)
        {
            EXPECT_EQ(sections[s].begin, c.sections[s].first);
            EXPECT_EQ(sections[s].end, c.sections[s].second);
        }
    }
    // Positions round up; a record without an index is position 0.
    SectionArray sections;
    LogHistorySearch search("x", 40, &sections);
    DoubleHash r;
    r["rtidx"] = 2.2;
    search.processData(r, true);
    // This failing record closes the section opened at 3 (2.2 rounded up). Having no index it
    // counts as position 0, so the end lies before the begin.
    search.processData(DoubleHash(), false);
    ASSERT_EQ(sections.size(), 1u);
    EXPECT_EQ(sections[0].begin, 3);
    EXPECT_EQ(sections[0].end, 0);
}

TEST(LogSearchTest, SearchOverALogThroughTheJob)
{
    LogWorld w;
    LogHistoryMgr history(&w.rt, &w.st, &w.registry);
    ASSERT_TRUE(history.loadHistoryFromLog(w.rampLog()));
    LogHistoryMultigraph handle(&history);
    SectionArray sections;
    // rpm = 4 x record: records 26 to 37 lie strictly between 100 and 150.
    LogHistorySearch search("(rpm > 100) & (rpm < 150)", 99, &sections);
    handle.registerLogFilter(&search);
    Recorder progress;
    handle.m_observers.Add(&progress);
    LogHistoryProcessFilterThread job(&handle, 0, 0);
    EndWaiter ends;
    job.m_observers.Add(&ends);
    job.start();
    ASSERT_TRUE(ends.wait());
    handle.unregisterLogFilter(&search);
    handle.m_observers.Remove(&progress);
    ASSERT_EQ(sections.size(), 1u);
    EXPECT_EQ(sections[0].begin, 26);
    // Record 38 has rpm 152 and is the first to fail after the run, so it is the section's end.
    EXPECT_EQ(sections[0].end, 38);
    ASSERT_FALSE(progress.progress_.empty());
    EXPECT_EQ(progress.progress_.back(), 100);
}

TEST(LogSearchTest, ExpressionCheckGivesTheParsersReason)
{
    struct Case
    {
        const char* expression;
        bool ok;
        const char* reason;
    };
    for (const Case& c : {Case{"(rpm < 1500) & (rpm > 1000) & (map < 40)", true, ""},
                          Case{"(rpm < 1500", false, "parentheses mismatch"}, Case{"", false, "no formula"},
                          Case{"rpm > \"x", false, "missing \""}})
    {
        wxString message;
        EXPECT_EQ(LogHistorySearch::checkExpression(c.expression, message), c.ok) << c.expression;
        // The parser's reason is looked for anywhere in the message, so the text around it may
        // differ.
        EXPECT_NE(message.Find(c.reason), wxNOT_FOUND) << c.expression << ": " << message;
    }
}
