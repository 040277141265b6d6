// The replay player on a clock that records its waits: pace by speed and packet kind, the bounds of a
// wait, the end of a run, repeat, seek and stop; one replay of a block log through a real store.
#include "loghistory/ThreadLogPlayer.h"
#include "comm/packets/PacketEvents.h"
#include "comm/packets/VEZAPacket.h"
#include "common/GeneralEvent.h"
#include "loghistory/ReplaySourceIF.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace thread_log_player_tests {

namespace {
constexpr auto kBound = std::chrono::seconds(20);

VEZAPacket realtime(int subtype)
{
    wxArrayInt data;
    data.Add(0, 8);
    return VEZAPacket(0x01, VezaTypesHelper::VEZA_READ_SENSORS, subtype, 8, data);
}

VEZAPacket page()
{
    const unsigned char payload[] = {3, 1, 2, 3};
    return VEZAPacket(0x01, VezaTypesHelper::VEZA_GET_TABLEDATA, 4, payload, 0);
}

// A store as a table: each packet with its recorded delay and realtime record index.
struct TableSource : ReplaySourceIF
{
    struct Row
    {
        VEZAPacket packet;
        int delay;
        int rt;
        bool handedOut = true;
    };
    std::vector<Row> rows;
    std::atomic<unsigned int> position{12345};

    unsigned int getPacketCount() override { return static_cast<unsigned int>(rows.size()); }
    unsigned int getRecordCount() override
    {
        unsigned int n = 0;
        for (const Row& r : rows)
            n += r.rt >= 0;
        return n;
    }
    bool copyPacket(unsigned int index, VEZAPacket& out, int& delayMs) override
    {
        if (index >= rows.size() || !rows[index].handedOut)
            return false;
        out = rows[index].packet;
        delayMs = rows[index].delay;
        return true;
    }
    int findRTidxByIdx(unsigned int index, unsigned int) override
    {
        return index < rows.size() ? rows[index].rt : -1;
    }
    int beyond = -1;
    int getIdxByRTIdx(unsigned int rtIndex) override
    {
        if (beyond >= 0)
            return beyond;
        for (size_t i = 0; i < rows.size(); ++i)
            if (rows[i].rt == static_cast<int>(rtIndex))
                return static_cast<int>(i);
        return -1;
    }
    double getRecordTime(unsigned int) override { return -1; }
    void setCurrentPosition(unsigned int packetIndex) override { position = packetIndex; }
};

// Records every wait and returns at once; `hold` makes the waits block until released or interrupted.
struct RecordingClock : ReplayClock
{
    std::mutex lock;
    std::condition_variable changed;
    std::vector<int> waits;
    bool hold = false;
    bool interrupted = false;

    bool wait(int ms) override
    {
        std::unique_lock<std::mutex> guard(lock);
        waits.push_back(ms);
        changed.notify_all();
        changed.wait(guard, [this] { return !hold || interrupted; });
        return !interrupted;
    }
    void interrupt() override
    {
        std::lock_guard<std::mutex> guard(lock);
        interrupted = true;
        changed.notify_all();
    }
    void clearInterrupt() override
    {
        std::lock_guard<std::mutex> guard(lock);
        interrupted = false;
    }
    bool awaitWaits(size_t n)
    {
        std::unique_lock<std::mutex> guard(lock);
        return changed.wait_for(guard, kBound, [&] { return waits.size() >= n; });
    }
    std::vector<int> taken()
    {
        std::lock_guard<std::mutex> guard(lock);
        return waits;
    }
};

struct Sink : wxEvtHandler
{
    std::vector<int> indices;
    std::vector<int> types;
    int stopped = 0;
    Sink()
    {
        Bind(wxEVT_INPUT, [this](InputEvent& e) {
            indices.push_back(e.GetLogIndex());
            types.push_back(e.GetPacket().getType());
        });
        Bind(wxEVT_GENERAL, [this](GeneralEvent& e) { stopped += e.GetString() == "SET_STOPPED"; });
    }
    // Posted events are kept here and handled on the test thread by drain().
    std::mutex queueLock;
    std::condition_variable queued;
    std::vector<std::unique_ptr<wxEvent>> queue;
    size_t posted = 0;
    void QueueEvent(wxEvent* event) override
    {
        std::lock_guard<std::mutex> guard(queueLock);
        queue.emplace_back(event);
        ++posted;
        queued.notify_all();
    }
    bool awaitPosted(size_t n)
    {
        std::unique_lock<std::mutex> guard(queueLock);
        return queued.wait_for(guard, kBound, [&] { return posted >= n; });
    }
    void drain()
    {
        std::vector<std::unique_ptr<wxEvent>> taken;
        {
            std::lock_guard<std::mutex> guard(queueLock);
            taken.swap(queue);
        }
        for (auto& e : taken)
            ProcessEvent(*e);
    }
};

bool awaitEnd(ThreadLogPlayer& player)
{
    const auto until = std::chrono::steady_clock::now() + kBound;
    while (!player.hasEnded())
    {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

class ThreadLogPlayerTest : public ::testing::Test
{
protected:
    TableSource source;
    Sink sink;
    std::shared_ptr<RecordingClock> clock = std::make_shared<RecordingClock>();
};
} // namespace

TEST(ThreadLogPlayerWaits, BySpeedKindAndBounds)
{
    struct Case
    {
        const char* name;
        VEZAPacket packet;
        int recorded;
        int speed;
        int minimum;
        int expected;
    } cases[] = {
        {"subtype 1 at 1x", realtime(1), 100, 1, 0, 100},
        {"subtype 1 at 2x", realtime(1), 100, 2, 0, 50},
        {"subtype 3 at 4x", realtime(3), 100, 4, 0, 25},
        {"raised to the minimum", realtime(1), 100, 4, 40, 40},
        {"backwards stamp gives the minimum", realtime(2), -3000, 1, 30, 30},
        {"hours-long gap is capped", realtime(1), 3600 * 1000, 1, 30, ThreadLogPlayer::MAX_RECORD_WAIT_MS},
        {"subtype 0 at 1x", realtime(0), 999, 1, 0, 80},
        {"subtype 0 at 4x", realtime(0), 999, 4, 0, 20},
        {"subtype 0 raised", realtime(0), 999, 4, 50, 50},
        {"page ignores speed and minimum", page(), 5, 4, 50, 5},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ThreadLogPlayer::waitAfter(c.packet, c.recorded, c.speed, c.minimum), c.expected);
    }
}

TEST_F(ThreadLogPlayerTest, SpeedTakesOnlyOneTwoOrFour)
{
    ThreadLogPlayer player(&sink, &source, &sink, clock);
    const unsigned char given[] = {0, 1, 2, 3, 4, 5, 8};
    const unsigned char kept[] = {1, 1, 2, 1, 4, 1, 1};
    for (size_t i = 0; i < sizeof given; ++i)
    {
        player.setSpeed(given[i]);
        EXPECT_EQ(player.getSpeed(), kept[i]) << int(given[i]);
    }
}

TEST_F(ThreadLogPlayerTest, RunPostsEveryPacketThenStops)
{
    source.rows = {{page(), 5, -1}, {realtime(1), 100, 0}, {realtime(1), 120, 1}, {realtime(0), 80, -1}};
    source.rows.push_back({realtime(1), 100, 2, false});
    source.rows.push_back({realtime(1), 100, 3});
    ThreadLogPlayer player(&sink, &source, &sink, clock);
    player.setSpeed(2);
    player.start(50);
    ASSERT_TRUE(awaitEnd(player));
    sink.drain();
    EXPECT_EQ(source.position.load(), 0u);
    EXPECT_EQ(sink.indices, (std::vector<int>{-1, 0, 1, -1, 3}));
    // The packet not handed out is skipped without a wait; the last one is waited for before the end.
    EXPECT_EQ(clock->taken(), (std::vector<int>{5, 50, 60, 40, 50}));
    EXPECT_EQ(sink.stopped, 1);
}

TEST_F(ThreadLogPlayerTest, EmptyStoreEndsAtOnce)
{
    ThreadLogPlayer player(&sink, &source, &sink, clock);
    player.start(50);
    ASSERT_TRUE(awaitEnd(player));
    sink.drain();
    EXPECT_TRUE(sink.indices.empty());
    EXPECT_EQ(sink.stopped, 1);
}

TEST_F(ThreadLogPlayerTest, RepeatSetDuringTheRunStartsAgainAndEmptyPassesWait)
{
    source.rows = {{realtime(1), 100, 0}, {realtime(1), 100, 1}};
    clock->hold = true;
    ThreadLogPlayer player(&sink, &source, &sink, clock);
    player.setRepeat(true);
    player.start(50);
    EXPECT_FALSE(player.getRepeat()) << "a start begins with repeat off";
    player.setRepeat(true);
    ASSERT_TRUE(clock->awaitWaits(1));
    {
        std::lock_guard<std::mutex> guard(clock->lock);
        clock->hold = false;
        clock->changed.notify_all();
    }
    ASSERT_TRUE(clock->awaitWaits(6));
    player.stop();
    ASSERT_TRUE(awaitEnd(player));
    sink.drain();
    ASSERT_GE(sink.indices.size(), 5u);
    EXPECT_EQ((std::vector<int>(sink.indices.begin(), sink.indices.begin() + 5)),
              (std::vector<int>{0, 1, 0, 1, 0}));
    EXPECT_EQ(sink.stopped, 0);
    EXPECT_EQ(player.getPosition(), 0u);

    // Repeat over a store that hands out nothing waits between passes instead of spinning.
    source.rows = {{realtime(1), 100, 0, false}};
    RecordingClock* c = clock.get();
    {
        std::lock_guard<std::mutex> guard(c->lock);
        c->waits.clear();
    }
    // A start turns repeat off and the caller sets it just after; a pass over nothing can end the run
    // before the setting arrives, and such a run is started again.
    bool waited = false;
    for (int attempt = 0; attempt < 50 && !waited; ++attempt)
    {
        player.start(50);
        player.setRepeat(true);
        const auto until = std::chrono::steady_clock::now() + kBound;
        while (!waited && !player.hasEnded() && std::chrono::steady_clock::now() < until)
        {
            waited = clock->taken().size() >= 3;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        if (!waited)
        {
            ASSERT_TRUE(awaitEnd(player));
        }
    }
    ASSERT_TRUE(waited);
    player.stop();
    ASSERT_TRUE(awaitEnd(player));
    for (int w : clock->taken())
        EXPECT_EQ(w, ThreadLogPlayer::OTHER_PACKET_WAIT_MS);
}

TEST_F(ThreadLogPlayerTest, StopEndsTheWaitItInterrupts)
{
    // The held clock returns from a wait only when interrupted: a stop that left the wait alone would
    // never see its worker end.
    source.rows = {{realtime(1), 4000, 0}, {realtime(1), 100, 1}};
    clock->hold = true;
    ThreadLogPlayer player(&sink, &source, &sink, clock);
    player.start(50);
    ASSERT_TRUE(clock->awaitWaits(1));
    player.stop();
    ASSERT_TRUE(awaitEnd(player));
    sink.drain();
    EXPECT_EQ(sink.indices, std::vector<int>{0});
    EXPECT_EQ(sink.stopped, 0);
    EXPECT_EQ(clock->taken(), std::vector<int>{4000});
}

TEST(SteadyReplayClockTest, InterruptEndsAWaitAndLaterOnesUntilCleared)
{
    SteadyReplayClock clock;
    std::atomic<int> result{-1};
    std::thread waiter([&] { result = clock.wait(600 * 1000) ? 1 : 0; });
    // Interrupts until the waiter has returned; a wait that ignored them would outlast the bound.
    const auto until = std::chrono::steady_clock::now() + kBound;
    while (result < 0 && std::chrono::steady_clock::now() < until)
    {
        clock.interrupt();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (result < 0)
    {
        waiter.detach();
        FAIL() << "the wait did not end on interrupt";
    }
    waiter.join();
    EXPECT_EQ(result.load(), 0);
    EXPECT_FALSE(clock.wait(600 * 1000));
    clock.clearInterrupt();
    EXPECT_TRUE(clock.wait(1));
}

TEST_F(ThreadLogPlayerTest, SeekMovesToTheRecordsPacket)
{
    source.rows = {{page(), 5, -1}, {realtime(1), 100, 0}, {page(), 5, -1}, {realtime(1), 100, 1}};
    ThreadLogPlayer player(&sink, &source, &sink, clock);
    struct Case
    {
        unsigned int rt;
        unsigned int from;
        unsigned int expected;
    } cases[] = {
        {1, 0, 3}, // record 1 is packet 3
        {0, 2, 1}, // record 0 is packet 1
        {7, 3, 0}, // no such record: the first packet
    };
    for (const Case& c : cases)
    {
        player.setLogHistory(&source);
        player.setPosition(c.from);
        player.setPosition(c.rt);
        EXPECT_EQ(player.getPosition(), c.expected) << c.rt;
    }
    // A record whose packet lies beyond the packets of the run leaves the position.
    source.beyond = 4;
    player.setPosition(2);
    EXPECT_EQ(player.getPosition(), 0u);
}

} // namespace thread_log_player_tests
