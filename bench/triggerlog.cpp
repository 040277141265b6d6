// Trigger logs of a 10-minute 60-2 wheel at 6000 rpm (about 3.5 million teeth): decoding the bytes of a
// ".triggerlog" into event times, and building the rows of the results window from them (goal: the
// window opens within 2 s).
#include "triggerlog/TriggerLog.h"
#include "tests/support/SimTriggerWheel.h"
#include "triggerlog/TriggerLogResultTable.h"

#include <benchmark/benchmark.h>
#include <wx/init.h>
#include <wx/log.h>

namespace {
const SimTriggerWheel::Bytes& tenMinutes()
{
    static const SimTriggerWheel::Bytes bytes = [] {
        SimTriggerWheel wheel;
        wheel.rpm = 6000;
        wheel.stampsPerFrame = 8;
        return wheel.stream(6000 / 2 * 10);
    }();
    return bytes;
}

void init()
{
    static wxInitializer initializer;
    wxLog::EnableLogging(false);
}

void BM_DecodeTenMinuteLog(benchmark::State& state)
{
    init();
    const auto& bytes = tenMinutes();
    size_t teeth = 0;
    for (auto _ : state)
    {
        const auto log = TriggerLogImg::fromBytes(bytes.data(), bytes.size());
        teeth = log->getNthTimeLine(1).GetCount();
        benchmark::DoNotOptimize(teeth);
    }
    state.counters["teeth"] = static_cast<double>(teeth);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_DecodeTenMinuteLog)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_ResultRowsOfTenMinuteLog(benchmark::State& state)
{
    init();
    const auto& bytes = tenMinutes();
    const auto log = TriggerLogImg::fromBytes(bytes.data(), bytes.size());
    size_t rows = 0;
    for (auto _ : state)
    {
        rows = TriggerLogResultTable::build(*log).size();
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_ResultRowsOfTenMinuteLog)->Unit(benchmark::kMillisecond)->Iterations(2);
} // namespace
