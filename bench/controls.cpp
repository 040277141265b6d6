// A two-line tooltip box drawn into a new bitmap, as the log graph and the replay slider's hover window
// draw theirs at every change of their text.
#include "bench/WindowBenchMain.h"
#include "controls/AggToolTip.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {
void DrawTwoLineToolTip(benchmark::State& state)
{
    AggToolTip tip;
    tip.SetProperty(TTP_CORNER_STYLE, 0L);
    tip.SetProperty(TTP_FONT_SIZE, 8.0);
    int index = 0;
    for (auto _ : state)
    {
        tip.SetProperty(TTP_TEXT,
                        wxString::Format("appr. %d / 1279\nappr. 0:%02d / 1:03", index, index % 60));
        std::unique_ptr<wxBitmap> box(tip.DrawBox(wxVariant(), 0));
        benchmark::DoNotOptimize(box.get());
        ++index;
    }
}
BENCHMARK(DrawTwoLineToolTip)->Unit(benchmark::kMicrosecond);
} // namespace

QUOR_WINDOW_BENCH_MAIN(windowbench::PlainStart, [] {})
