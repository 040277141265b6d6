// The replay controller driving the real player over a real history: a generated log loaded from its
// file is replayed at 2x on a clock that records its waits instead of sleeping.
#include "tests/support/LogWorld.h"

#include "loghistory/FilePlayCommander.h"
#include "loghistory/HistoryLogPlayer.h"

#include "comm/packets/PacketEvents.h"
#include "common/GeneralEvent.h"
#include "tests/support/EventLoop.h"

#include <gtest/gtest.h>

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

    // A realtime record waits half its 40 ms; the last one, with no next time, half of 80 ms.
    std::vector<int> recordWaits;
    const std::vector<int> waits = r.clock->taken();
    ASSERT_EQ(waits.size(), packets);
    for (unsigned i = 0; i < packets; ++i)
        if (r.target.indices[i] >= 0)
            recordWaits.push_back(waits[i]);
    for (unsigned i = 0; i + 1 < records; ++i)
        EXPECT_EQ(recordWaits[i], 20) << i;
    EXPECT_EQ(recordWaits.back(), 40);
}

TEST(HistoryReplayTest, FactoryNeedsTheStoreOwningHistory)
{
    auto factory = HistoryLogPlayer::factory();
    EXPECT_EQ(factory(nullptr, nullptr, nullptr), nullptr);
}

} // namespace history_replay_tests
