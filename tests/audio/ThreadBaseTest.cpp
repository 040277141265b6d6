// The pausable worker thread: parked by its controller between two cycles, released again, never parked
// after stop; and the spark tester's consumer refreshing its manager's viewers until it is deleted.
#include "audio/ThreadBase.h"
#include "data/RTDataMgr.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {
/// Counts its cycles, each starting at waitEnable.
class CountingThread : public ThreadBase
{
public:
    explicit CountingThread(std::atomic<bool>& exited) : m_exited(exited) {}
    std::atomic<int> cycles{0};

protected:
    // A detached thread deletes itself; Delete does not wait for it, so the test waits for this.
    void OnExit() override { m_exited = true; }
    std::atomic<bool>& m_exited;

    ExitCode Entry() override
    {
        while (!TestDestroy())
        {
            waitEnable();
            ++cycles;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return 0;
    }
};

// In a unity batch beside SparkCaptureTest.cpp the calls below pick that file's waitFor template.
[[maybe_unused]] bool waitFor(const std::function<bool()>& done)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done())
    {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

TEST(ThreadBase, ParksWhenDisabledRunsWhenEnabledAndNeverParksAfterStop)
{
    std::atomic<bool> exited{false};
    auto* thread = new CountingThread(exited);
    ASSERT_EQ(thread->Run(), wxTHREAD_NO_ERROR);
    ASSERT_TRUE(waitFor([&] { return thread->cycles > 3; })) << "a new thread does not park";
    EXPECT_TRUE(thread->isEnable());

    thread->setEnableBlocking(false); // returns once parked
    EXPECT_TRUE(thread->isWaiting());
    EXPECT_FALSE(thread->isEnable());
    const int parkedAt = thread->cycles;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(thread->cycles, parkedAt);
    thread->setEnableBlocking(false); // already parked: at once
    EXPECT_TRUE(thread->isWaiting());

    thread->setEnable(true, false);
    ASSERT_TRUE(waitFor([&] { return thread->cycles > parkedAt + 3; }));

    thread->setEnable(false, false);
    ASSERT_TRUE(waitFor([&] { return thread->isWaiting(); }));
    thread->stop();
    const int stoppedAt = thread->cycles;
    ASSERT_TRUE(waitFor([&] { return thread->cycles > stoppedAt + 3; }));
    thread->setEnable(false, false);
    const int later = thread->cycles;
    ASSERT_TRUE(waitFor([&] { return thread->cycles > later + 3; })) << "parked after stop";
    thread->setEnableBlocking(false); // stopped: does not wait for a park that never comes
    EXPECT_EQ(thread->Delete(), wxTHREAD_NO_ERROR);
    EXPECT_TRUE(waitFor([&] { return exited.load(); }));
}

/// A manager without an input: each update refreshes the viewers.
class CountingManager : public RTDataMgrBase
{
public:
    int updateInputModel() override { return 0; }
    bool isExist(const wxString&) override { return true; }
    int updateViewerModel() override { return 0; }
    double getValue(const wxString&) override { return 0; }
};

struct CountingViewer : RTDataViewerBase
{
    void SetValue(double) override {}
    void refresh(DoubleHash*) override
    {
        ++refreshes;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    void require() override {}
    void unregisterSymbols() override {}
    void SetValueIdx(int) override {}
    std::atomic<int> refreshes{0};
};

TEST(GUIConsumerThread, RefreshesTheViewersUntilDeleted)
{
    CountingManager manager;
    CountingViewer viewer;
    manager.RegisterViewer(&viewer);
    struct Consumer : GUIConsumerThread
    {
        Consumer(RTDataMgrBase* manager, std::atomic<bool>& exited)
            : GUIConsumerThread(manager), m_exited(exited)
        {
        }
        void OnExit() override { m_exited = true; }
        std::atomic<bool>& m_exited;
    };
    std::atomic<bool> exited{false};
    auto* thread = new Consumer(&manager, exited);
    ASSERT_EQ(thread->Run(), wxTHREAD_NO_ERROR);
    ASSERT_TRUE(waitFor([&] { return viewer.refreshes > 5; }));
    thread->setEnableBlocking(false);
    const int parked = viewer.refreshes;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(viewer.refreshes, parked);
    thread->stop();
    EXPECT_EQ(thread->Delete(), wxTHREAD_NO_ERROR);
    // The manager and the viewer outlive the thread.
    EXPECT_TRUE(waitFor([&] { return exited.load(); }));
}
} // namespace
