// One follow-mode paint of the trigger-log graph (the newest 800 ms) over a 10-minute 60-2 log at 6000 rpm
// (about 3.5 million teeth), at the window's default graph size (goal: under 16 ms).
#include "bench/TenMinuteTriggerLog.h"
#include "bench/WindowBenchMain.h"
#include "triggerlog/ui/TriggerLogPlotter.h"
#include "triggerlog/ui/TriggerLogSettingsHelper.h"

#include <wx/dcmemory.h>

namespace {
void BM_FollowModePaintOfTenMinuteLog(benchmark::State& state)
{
    const auto log = tenMinuteTriggerLog();
    Int2DoubleArrayHash times = log->m_timeLines;
    std::map<int, bool> hidden;
    TriggerLogSettingsHelper::setDefaults();
    const double end = times[1].Last();
    wxBitmap bitmap(680, 500);
    wxMemoryDC dc(bitmap);
    TriggerLogPlotter plotter(&dc, nullptr);
    size_t marks = 0;
    plotter.SetViewPortSize(680, 500);
    plotter.CreateCanvas(-1);
    for (auto _ : state)
    {
        // As the window paints: the canvas of an unchanged size is cleared, not made again.
        plotter.prepareCanvas();
        plotter.DrawTriggers(times, hidden, end - 800, end, end - 400, true);
        marks = plotter.markXs().at(1).size();
    }
    state.counters["teeth"] = double(times[1].GetCount());
    state.counters["marks"] = double(marks);
}
BENCHMARK(BM_FollowModePaintOfTenMinuteLog)->Unit(benchmark::kMillisecond)->Iterations(20);
} // namespace

QUOR_WINDOW_BENCH_MAIN(windowbench::PlainStart, [] {})
