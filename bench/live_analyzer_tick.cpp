// Speed of the live VE analyzer window's status tick: 30 changed VE cells taken from the model, their
// count and difference cells with them, repainted at once. Goal: 5 ms a tick.
#include "bench/WindowBenchMain.h"
#include "rtdatastat/ui/RTLiveAnalyzer.h"
#include "tests/rtdatastat/LiveVERig.h"
#include "tests/rtdatastat/SimEngine.h"

using namespace livetest;

namespace {
LiveVERig* g_rig = nullptr;
RTLiveAnalyzer* g_window = nullptr;
} // namespace

static void tick(benchmark::State& state)
{
    if (!g_window)
    {
        SimEngine engine;
        g_rig = new LiveVERig(engine.rpmAxis, engine.loadAxis, &SimEngine::E);
        auto model = std::make_unique<LiveVEModel>();
        model->prepare(&g_rig->registry, &g_rig->mgr, &g_rig->desc);
        g_window = new RTLiveAnalyzer(&g_rig->rt, &g_rig->mgr, std::move(model), false);
        g_window->Show();
        wxTheApp->ProcessIdle();
    }
    RTLiveAnalyzerSettingsValues settings;
    settings[RTLiveAnalyzerSettingsValues::MIN_SAMPLES] = 1;
    g_window->model().switchOn(settings, "ve", "");
    int value = 60;
    for (auto _ : state)
    {
        ++value;
        for (int k = 0; k < 30; ++k)
            g_window->model().updateMatrix(k % 16, k / 16, 55 + (value + k) % 10);
        wxTimerEvent event;
        g_window->onTimer(event);
        g_window->Update();
    }
}
BENCHMARK(tick)->Unit(benchmark::kMillisecond);

QUOR_WINDOW_BENCH_MAIN(windowbench::PlainStart, [] {
    if (g_window)
        g_window->Destroy();
    wxTheApp->ProcessIdle();
    delete g_rig;
})
