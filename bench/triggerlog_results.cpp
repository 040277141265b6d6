// The trigger-log results window over a 10-minute 60-2 log at 6000 rpm (about 3.5 million teeth), from
// construction to its first paint (goal: under 2 s).
#include "bench/TenMinuteTriggerLog.h"
#include "bench/WindowBenchMain.h"
#include "triggerlog/ui/TriggerLogResults.h"

#include <wx/grid.h>

namespace {
void BM_ResultsWindowOfTenMinuteLog(benchmark::State& state)
{
    const auto log = tenMinuteTriggerLog();
    int rows = 0;
    for (auto _ : state)
    {
        auto* window = new TriggerLogResults(nullptr, log.get());
        window->Show();
        window->Update();
        rows = window->getGrid()->GetNumberRows();
        window->Destroy();
        wxTheApp->ProcessIdle();
    }
    state.counters["rows"] = rows;
}
BENCHMARK(BM_ResultsWindowOfTenMinuteLog)->Unit(benchmark::kMillisecond)->Iterations(2);
} // namespace

QUOR_WINDOW_BENCH_MAIN(windowbench::PlainStart, [] {})
