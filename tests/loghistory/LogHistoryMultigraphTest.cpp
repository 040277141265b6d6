// The forwarding handle and the registry helpers; and the stress of live appends while a replay reader,
// a search job and a statistics pass run on copies.
#include "tests/support/LogWorld.h"

#include "loghistory/LogHistoryMultigraph.h"
#include "loghistory/LogHistoryProcessFilterThread.h"
#include "loghistory/LogHistorySearch.h"

#include "common/QuorContext.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

using namespace lhtest;

TEST(LogHistoryMultigraphTest, HelpersPublishOnce)
{
    QuorContextHelper::Scope scope;
    LogWorld w;
    EXPECT_EQ(LogHistoryMgrHelper::getInstance(), nullptr);
    LogHistoryMgr* main = LogHistoryMgrHelper::create(&w.rt, &w.st, &w.registry);
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(LogHistoryMgrHelper::create(nullptr, nullptr, nullptr), main);
    EXPECT_EQ(LogHistoryMgrHelper::getInstance(), main);
    LogHistoryBase* handle = LogHistoryMultigraphHelper::create(main);
    LogHistoryMgr other(&w.rt, &w.st, &w.registry);
    EXPECT_EQ(LogHistoryMultigraphHelper::create(&other), handle);
    scope.context().removeObject("LogHistoryMultigraph");
    scope.context().removeObject("LogHistoryBase");
    delete handle;
    delete main;
}

TEST(LogHistoryMultigraphTest, HandleFollowsTheMainHistory)
{
    LogWorld w;
    LogHistoryMgr main(&w.rt, &w.st, &w.registry);
    LogHistoryMultigraph handle(&main);
    EXPECT_NE(handle.m_rtDataMgr, main.m_rtDataMgr);
    const wxString file = w.rampLog();
    ASSERT_TRUE(main.loadHistoryFromLog(file));
    // The copy shares the packets; the file name is the main history's.
    EXPECT_EQ(handle.getHistoryCount(LOG_CLASS_REALTIME), 100u);
    EXPECT_EQ(handle.getLogFileName(), file);

    handle.refresh(5, false);
    EXPECT_EQ(main.getLastPosition(), 5);
    EXPECT_EQ(handle.getLocalHistory()->getLastPosition(), 5);
    w.st.setLinkState(true, true);
    handle.refresh(9, false);
    EXPECT_EQ(main.getLastPosition(), 5);
    EXPECT_EQ(handle.getLocalHistory()->getLastPosition(), 9);
    w.st.setLinkState(false, false);
}

namespace {
class EndLatch : public ObserverBase
{
public:
    void notify(const wxString& text) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (text == LogHistoryProcessFilterThread::FinishedText)
            m_done = true;
        m_cv.notify_all();
    }
    bool wait()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_cv.wait_for(lock, std::chrono::seconds(60), [&] { return m_done; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_done = false;
};
} // namespace

TEST(LogHistoryStressTest, LiveAppendsWhileReplaySearchAndAnalysisRun)
{
    LogWorld w;
    LogHistoryMgr history(&w.rt, &w.st, &w.registry);
    w.watch({"rpm"});
    for (int i = 0; i < 500; ++i)
        history.process(w.record({{"rpm", double(i % 3000)}}), -1);

    // Replay: a reader of packets by index on its own thread, as the player does.
    std::atomic<bool> stop{false};
    std::atomic<long> replayed{0};
    std::thread player([&] {
        unsigned idx = 0;
        VEZAPacket packet;
        while (!stop)
        {
            const unsigned count = history.getHistoryCount(LOG_CLASS_ALL);
            if (idx >= count)
                idx = 0;
            if (history.copyPacket(idx++, packet) >= 0)
                ++replayed;
            history.findRTidxByIdx(idx, 0);
        }
    });

    // Statistics on a copy made here, computed on another thread.
    auto analysisCopy = std::make_unique<LogHistoryMgr>(history);
    std::atomic<bool> analysed{false};
    std::thread analysis([&] {
        wxString2Int2DoubleHash series;
        wxVariantHashHash extra;
        analysisCopy->getHistoryOptimized(0, 499, series, extra);
        analysed = series["rpm"].size() == 500;
    });

    // A search through the background job.
    SectionArray sections;
    LogHistorySearch search("rpm > 100", 499, &sections);
    history.registerLogFilter(&search);
    LogHistoryProcessFilterThread job(&history, 0, 499);
    EndLatch end;
    job.m_observers.Add(&end);
    job.start();

    // Live appends meanwhile, on this thread.
    for (int i = 0; i < 2000; ++i)
        history.process(w.record({{"rpm", double(i % 3000)}}), -1);

    ASSERT_TRUE(end.wait());
    analysis.join();
    stop = true;
    player.join();
    history.unregisterLogFilter(&search);
    EXPECT_TRUE(analysed);
    EXPECT_GT(replayed.load(), 0);
    EXPECT_EQ(history.getHistoryCount(LOG_CLASS_REALTIME), 2500u);
    // Records 0..100 fail, 101..499 pass to the range end.
    ASSERT_EQ(sections.size(), 1u);
    EXPECT_EQ(sections[0].begin, 101);
    EXPECT_EQ(sections[0].end, 499);
}
