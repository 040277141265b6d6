// The Zelta display pictures: the preview with both discs formatted and repainted after new values, and
// the demo picture rebuilt in full (seven digit cells, six LEDs) as every paint does. Goals: preview under
// 3 ms, demo picture under 5 ms.
#include "display/AIMValuesPanel.h"
#include "display/ZeltaDemoModeLedDisplay.h"
#include "drawing/wxAgg2.h"

#include "bench/WindowBenchMain.h"

#include <benchmark/benchmark.h>
#include <wx/frame.h>

namespace {

wxFrame* g_frame = nullptr;

wxFrame* frame()
{
    if (!g_frame)
        g_frame = new wxFrame(nullptr, wxID_ANY, "bench", wxDefaultPosition, wxSize(800, 600));
    return g_frame;
}

void BM_PreviewRefresh(benchmark::State& state)
{
    auto* panel = new AIMValuesPanel(frame(), -1);
    panel->setBottomDisplayFormat("XX.XX", false);
    double value = 0;
    for (auto _ : state)
    {
        value += 1.25;
        panel->setTopValue(value, false);
        panel->setBottomValue(value * 3, false);
        panel->setTopValue(value + 7, true);
        panel->setBottomValue(value * 9, true);
        panel->redraw();
        wxAgg2 canvas(panel->GetClientSize(), wxColour(240, 240, 240, 255));
        panel->drawOn(canvas);
        benchmark::DoNotOptimize(canvas.GetBuffer());
    }
    panel->Destroy();
}
BENCHMARK(BM_PreviewRefresh)->Unit(benchmark::kMillisecond);

void BM_DemoPicturePaint(benchmark::State& state)
{
    auto* picture = new ZeltaDemoModeLedDisplay(frame(), wxID_ANY, wxDefaultPosition, wxSize(420, 400), 1, 0);
    picture->SetSize(wxSize(420, 400));
    for (int digit = 0; digit < 7; ++digit)
        picture->setSegments(digit, 0x5B);
    for (int led = 0; led < 6; ++led)
        picture->setLedValue(led, led % 4);
    for (auto _ : state)
    {
        wxAgg2 canvas(picture->GetClientSize(), wxColour(0, 0, 0, 0));
        picture->drawOn(canvas);
        benchmark::DoNotOptimize(canvas.GetBuffer());
    }
    picture->Destroy();
}
BENCHMARK(BM_DemoPicturePaint)->Unit(benchmark::kMillisecond);

} // namespace

QUOR_WINDOW_BENCH_MAIN(windowbench::PlainStart, [] {
    if (g_frame)
        g_frame->Destroy();
})
