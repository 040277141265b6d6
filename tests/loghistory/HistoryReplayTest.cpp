// The replay controller driving the real player over a real history: a generated log loaded from its
// file is replayed at 2x on a clock that records its waits instead of sleeping; at 1x, 2x and 4x on a
// clock whose every wait overruns, as on a loaded machine, and on the real clock, the replay keeps the
// log's time; a paused replay goes on where it stopped, at its pace.
#include "tests/support/LogWorld.h"

#include "loghistory/FilePlayCommander.h"
#include "loghistory/HistoryLogPlayer.h"

#include "comm/packets/PacketEvents.h"
#include "common/GeneralEvent.h"
#include "tests/support/EventLoop.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <vector>

namespace history_replay_tests {

using namespace lhtest;

namespace {
constexpr int kBoundMs = 20000;

struct RecordingClock : ReplayClock
{
    std::mutex lock;
    std::vector<int> waits;
    bool interrupted = false;
    bool wait(int ms) override
    {
        std::lock_guard<std::mutex> guard(lock);
        waits.push_back(ms);
        return !interrupted;
    }
    void interrupt() override
    {
        std::lock_guard<std::mutex> guard(lock);
        interrupted = true;
    }
    void clearInterrupt() override
    {
        std::lock_guard<std::mutex> guard(lock);
        interrupted = false;
    }
    std::vector<int> taken()
    {
        std::lock_guard<std::mutex> guard(lock);
        return waits;
    }
};

struct Target : wxEvtHandler
{
    std::vector<int> indices;
    std::vector<VEZAPacket> packets;
    Target()
    {
        Bind(wxEVT_INPUT, [this](InputEvent& e) {
            indices.push_back(e.GetLogIndex());
            packets.push_back(e.GetPacket());
        });
    }
};

struct Stopped : ReplayToolIF
{
    int looks = 0;
    void EnableTool(bool) override {}
    void SetStoppedLook() override { ++looks; }
    bool IsPlayTool() const override { return true; }
};

struct Rig
{
    LogWorld w;
    LogHistoryMgr history{&w.rt, &w.st, &w.registry};
    std::shared_ptr<RecordingClock> clock = std::make_shared<RecordingClock>();
    Target target;
    FilePlayCommander commander{&history, &target, HistoryLogPlayer::factory(clock)};
    Stopped play;
};
} // namespace

TEST(HistoryReplayTest, ControllerReplaysTheLoadedLogAtTwiceItsPace)
{
    Rig r;
    // 2 s at 25 records per second: 40 ms between records.
    const wxString path = r.w.rampLog("replay.quorlog", 2, 25);
    ASSERT_TRUE(r.history.loadHistoryFromLog(path));
    const unsigned records = r.history.getHistoryCount(LOG_CLASS_REALTIME);
    const unsigned packets = r.history.getHistoryCount(LOG_CLASS_ALL);
    ASSERT_EQ(records, 50u);

    r.commander.registerTool("Play", &r.play);
    // The speed chosen before the player exists is the one the new player plays at.
    r.commander.setReplaySpeed(2);
    r.commander.Reset();
    ASSERT_NE(r.commander.getPlayer(), nullptr);
    r.history.setCurrentPacketIdx(77);
    const int looksBefore = r.play.looks;
    r.commander.Play();
    // The end is posted from the worker's last step, a moment before the worker itself has gone.
    ASSERT_TRUE(
        runEventLoopUntil([&] { return r.play.looks > looksBefore && !r.commander.IsPlaying(); }, kBoundMs))
        << "the end of the replay never reached the controller";
    EXPECT_EQ(r.history.getCurrentPacketIdx(), 0);

    // Every packet once, in store order, each the stored one.
    ASSERT_EQ(r.target.packets.size(), packets);
    std::vector<int> realtime;
    for (unsigned i = 0; i < packets; ++i)
    {
        VEZAPacket stored;
        ASSERT_GE(r.history.copyPacket(i, stored), 0) << i;
        EXPECT_EQ(r.target.packets[i].toString(), stored.toString()) << i;
        if (r.target.indices[i] >= 0)
            realtime.push_back(r.target.indices[i]);
    }
    ASSERT_EQ(realtime.size(), records);
    for (unsigned i = 0; i < records; ++i)
        EXPECT_EQ(realtime[i], int(i));

    // A realtime record waits half its 40 ms (the stamps are binary fractions of a second, so a wait
    // is a millisecond either side); the last one, with no next time, half of 80 ms. The waits add up to
    // half the log's time from its first record to its last, to the millisecond.
    std::vector<int> recordWaits;
    const std::vector<int> waits = r.clock->taken();
    ASSERT_EQ(waits.size(), packets);
    int upToLast = 0;
    for (unsigned i = 0; i < packets; ++i)
        if (r.target.indices[i] >= 0)
        {
            recordWaits.push_back(waits[i]);
            if (recordWaits.size() < records)
                upToLast += waits[i];
        }
    for (unsigned i = 0; i + 1 < records; ++i)
        EXPECT_NEAR(recordWaits[i], 20, 1) << i;
    EXPECT_EQ(recordWaits.back(), 40);
    const double span = (r.history.recordTime(records - 1) - r.history.recordTime(0)) * 1000.0;
    EXPECT_NEAR(upToLast, span / 2, 1.0);
}

namespace {
/// A clock whose time passes in its waits, each lasting `overrunMs` longer than asked (a loaded machine),
/// and when the test moves it on. Notes its time at every wait (just after each packet went out); the
/// wait numbered `holdAt` (from 1) blocks until released.
struct OverrunClock : ReplayClock
{
    explicit OverrunClock(double overrunMs) : overrun(overrunMs) {}
    const double overrun;
    std::mutex lock;
    std::condition_variable changed;
    double now = 0;
    std::vector<double> sent;
    size_t holdAt = 0;
    bool released = false;
    bool interrupted = false;

    double nowMs() override
    {
        std::lock_guard<std::mutex> guard(lock);
        return now;
    }
    bool wait(int ms) override
    {
        std::unique_lock<std::mutex> guard(lock);
        sent.push_back(now);
        changed.notify_all();
        if (sent.size() == holdAt)
            changed.wait(guard, [this] { return released || interrupted; });
        now += ms + overrun;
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
        return changed.wait_for(guard, std::chrono::milliseconds(kBoundMs), [&] { return sent.size() >= n; });
    }
    std::vector<double> taken()
    {
        std::lock_guard<std::mutex> guard(lock);
        return sent;
    }
};

/// A history over a generated log at the generator's highest record rate, replayed by the controller.
struct PaceRig
{
    explicit PaceRig(std::shared_ptr<ReplayClock> replayClock, long seconds = 20, long perSecond = 64)
        : clock(std::move(replayClock)), commander(&history, &target, HistoryLogPlayer::factory(clock))
    {
        const wxString path = w.rampLog("pace.quorlog", seconds, perSecond);
        loaded = history.loadHistoryFromLog(path);
        records = history.getHistoryCount(LOG_CLASS_REALTIME);
        packets = history.getHistoryCount(LOG_CLASS_ALL);
        spanMs = (history.recordTime(records - 1) - history.recordTime(0)) * 1000.0;
        commander.registerTool("Play", &play);
    }
    /// Plays at `speed` to the end.
    bool playToEnd(unsigned char speed)
    {
        commander.setReplaySpeed(speed);
        commander.Reset();
        const int looksBefore = play.looks;
        commander.Play();
        return runEventLoopUntil([&] { return play.looks > looksBefore && !commander.IsPlaying(); }, 60000);
    }
    /// The packet positions of the first and the last record.
    std::pair<size_t, size_t> recordSpan() const
    {
        size_t first = target.indices.size(), last = 0;
        for (size_t i = 0; i < target.indices.size(); ++i)
            if (target.indices[i] >= 0)
            {
                first = std::min(first, i);
                last = i;
            }
        return {first, last};
    }

    LogWorld w;
    LogHistoryMgr history{&w.rt, &w.st, &w.registry};
    std::shared_ptr<ReplayClock> clock;
    Target target;
    FilePlayCommander commander;
    Stopped play;
    bool loaded = false;
    unsigned records = 0;
    unsigned packets = 0;
    double spanMs = 0;
};

class ReplayPace : public ::testing::TestWithParam<int>
{
};
} // namespace

TEST_P(ReplayPace, FollowsTheLogsTimeWhenEveryWaitOverruns)
{
    const int speed = GetParam();
    auto clock = std::make_shared<OverrunClock>(1.0);
    PaceRig r(clock);
    ASSERT_TRUE(r.loaded);
    ASSERT_EQ(r.records, 1280u);
    ASSERT_TRUE(r.playToEnd(static_cast<unsigned char>(speed)));
    ASSERT_EQ(r.target.indices.size(), r.packets);
    const std::vector<double> sent = clock->taken();
    ASSERT_EQ(sent.size(), r.packets);
    const auto [first, last] = r.recordSpan();
    // A millisecond lost in each of 1280 waits of 15.6 ms or less would put the replay 6 to 25 % off.
    const double played = sent[last] - sent[first];
    EXPECT_NEAR(played, r.spanMs / speed, r.spanMs / speed * 0.01) << "log " << r.spanMs << " ms";
}

INSTANTIATE_TEST_SUITE_P(Speeds, ReplayPace, ::testing::Values(1, 2, 4));

TEST(ReplayPaceOnTheRealClock, FourTimesTheLogsPace)
{
    // The real clock on whatever machine runs the test: a generous bound; bench/replay_pace gives the
    // figure, and the clock whose waits overrun above the exact pace.
    struct RealClock : SteadyReplayClock
    {
        std::mutex lock;
        std::vector<double> sent;
        bool waitUntil(double dueMs) override
        {
            {
                std::lock_guard<std::mutex> guard(lock);
                sent.push_back(nowMs());
            }
            return SteadyReplayClock::waitUntil(dueMs);
        }
    };
    auto real = std::make_shared<RealClock>();
    PaceRig r(real, 8);
    ASSERT_TRUE(r.loaded);
    ASSERT_TRUE(r.playToEnd(4));
    std::vector<double> sent;
    {
        std::lock_guard<std::mutex> guard(real->lock);
        sent = real->sent;
    }
    ASSERT_EQ(sent.size(), r.packets);
    const auto [first, last] = r.recordSpan();
    const double played = sent[last] - sent[first];
    const double wanted = r.spanMs / 4;
    RecordProperty("playedMs", static_cast<int>(played));
    // A loaded machine may send the first record a little late, which shortens what is measured here.
    EXPECT_GE(played, wanted - 50);
    EXPECT_LE(played, wanted * 1.5 + 1000);
}

TEST(ReplayPause, APausedReplayGoesOnWhereItStoppedAtItsPace)
{
    auto clock = std::make_shared<OverrunClock>(0.0);
    PaceRig r(clock, 4);
    ASSERT_TRUE(r.loaded);
    // The wait after the 200th packet holds; the replay is paused there, and the pause lasts 300 ms.
    clock->holdAt = 200;
    r.commander.setReplaySpeed(1);
    r.commander.Reset();
    r.commander.Play();
    ASSERT_TRUE(clock->awaitWaits(200));
    r.commander.Pause();
    {
        std::lock_guard<std::mutex> guard(clock->lock);
        clock->now += 300;
        clock->released = true;
        clock->changed.notify_all();
    }
    // Paused: nothing more goes out.
    runEventLoopFor(200);
    EXPECT_EQ(clock->taken().size(), 200u);
    EXPECT_TRUE(r.commander.isPaused());
    const int looksBefore = r.play.looks;
    r.commander.Play();
    ASSERT_TRUE(
        runEventLoopUntil([&] { return r.play.looks > looksBefore && !r.commander.IsPlaying(); }, kBoundMs));
    // Every packet once, in order, the replay going on from the packet after the pause.
    ASSERT_EQ(r.target.packets.size(), r.packets);
    int expected = 0;
    for (int index : r.target.indices)
        if (index >= 0)
            EXPECT_EQ(index, expected++);
    // At its pace after the pause: no burst of packets to catch up the pause, and the rest of the log
    // takes its own time.
    const std::vector<double> sent = clock->taken();
    ASSERT_EQ(sent.size(), r.packets);
    const auto [first, last] = r.recordSpan();
    for (size_t i = 201; i < 221 && i <= last; ++i)
        if (r.target.indices[i] >= 0 && r.target.indices[i - 1] >= 0)
            EXPECT_GT(sent[i] - sent[i - 1], 3.0) << i;
    EXPECT_NEAR(sent[last] - sent[first] - 300, r.spanMs, r.spanMs * 0.01);
}

TEST(HistoryReplayTest, FactoryNeedsTheStoreOwningHistory)
{
    auto factory = HistoryLogPlayer::factory();
    EXPECT_EQ(factory(nullptr, nullptr, nullptr), nullptr);
}

} // namespace history_replay_tests
