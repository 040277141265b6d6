// Replay pace on the real clock: a generated log loaded into the history is replayed by the real player
// at 1x, 2x and 4x; the figure is the log's time from its first record to its last over the time the
// replay took for them, times the speed (1.000 keeps the log's time; offByPct the difference in per
// cent). Arguments: the log's seconds, the speed, and whether busy threads load the machine meanwhile
// (twice the processors).
#include <benchmark/benchmark.h>

#include "loghistory/HistoryLogPlayer.h"
#include "tests/support/BusyMachine.h"
#include "tests/support/LogWorld.h"

#include <wx/init.h>
#include <wx/log.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace {
/// The real clock, noting its time as each packet has gone out.
struct NotingClock : SteadyReplayClock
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

void BM_ReplayPace(benchmark::State& state)
{
    wxInitializer init;
    wxLog::EnableLogging(false);
    const long seconds = state.range(0);
    const auto speed = static_cast<unsigned char>(state.range(1));
    lhtest::LogWorld world;
    LogHistoryMgr history(&world.rt, &world.st, &world.registry);
    StringHash expressions;
    expressions["rpm"] = "time / 10";
    expressions["map"] = "40";
    wxVariantHash params;
    const wxString file = world.dir.file("pace.quorlog");
    params["fileName"] = file;
    params["logLengthInSec"] = seconds;
    params["maxLogLengthInSec"] = seconds;
    params["packetPerSecond"] = 64L;
    QuorLogGenerator generator(&world.registry, &world.info, &world.image, &world.layout);
    if (generator.createQuorLog(params, expressions).empty() || !history.loadHistoryFromLog(file))
    {
        state.SkipWithError("the log could not be written or loaded");
        return;
    }
    const unsigned records = history.getHistoryCount(LOG_CLASS_REALTIME);
    const double logMs = (history.recordTime(records - 1) - history.recordTime(0)) * 1000.0;
    const int first = history.getIdxByRTIdx(0);
    const int last = history.getIdxByRTIdx(records - 1);
    double ratio = 0;
    double playedMs = 0;
    for (auto _ : state)
    {
        std::optional<BusyMachine> busy;
        if (state.range(2))
            busy.emplace();
        auto clock = std::make_shared<NotingClock>();
        HistoryLogPlayer player(nullptr, history, nullptr, clock);
        player.setSpeed(speed);
        player.start(50);
        while (!player.hasEnded())
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        std::lock_guard<std::mutex> guard(clock->lock);
        if (clock->sent.size() <= static_cast<size_t>(last))
        {
            state.SkipWithError("the replay did not send every packet");
            return;
        }
        playedMs = clock->sent[last] - clock->sent[first];
        ratio = logMs / (playedMs * speed);
    }
    state.counters["logSeconds"] = logMs / 1000.0;
    state.counters["playedSeconds"] = playedMs / 1000.0;
    state.counters["paceOfTheLog"] = ratio;
    state.counters["offByPct"] = (ratio - 1.0) * 100.0;
}
} // namespace

BENCHMARK(BM_ReplayPace)
    ->ArgNames({"seconds", "speed", "loaded"})
    ->Args({120, 1, 0})
    ->Args({120, 2, 0})
    ->Args({120, 4, 0})
    ->Args({120, 4, 1})
    ->Args({600, 4, 0})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();
