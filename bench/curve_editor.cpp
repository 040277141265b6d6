// The curve editor's point graph in a real window at 800 x 600 with 32 points: the repaint after a
// crosshair move, which reuses the cached grid and plot (goal under 2 ms), and a full paint that lays
// out and renders grid, labels, lines and points anew (goal under 15 ms).
#include "editors/AggGraphControl.h"

#include "bench/WindowBenchMain.h"

#include <benchmark/benchmark.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/init.h>

#include <cstdio>

namespace {

struct GraphWindow
{
    GraphWindow()
    {
        frame = new wxFrame(nullptr, wxID_ANY, "bench", wxPoint(0, 0), wxSize(820, 620));
        graph = new AggGraphControl(frame, nullptr);
        graph->m_xMax = 8000;
        graph->m_showCrosshair = true;
        graph->m_showHorizontalHelpLine = graph->m_showVerticalHelpLine = true;
        for (int i = 0; i < 32; ++i)
            graph->addPoint(250.0 * i, 50 + 40 * ((i * 7) % 5) / 4.0);
        graph->m_points[10].selected = graph->m_points[11].selected = true;
        frame->Show();
        graph->SetSize(800, 600);
        graph->PaintFrame();
    }
    ~GraphWindow() { frame->Destroy(); }

    wxFrame* frame;
    AggGraphControl* graph;
};

GraphWindow* g_window = nullptr;

GraphWindow& window()
{
    if (!g_window)
        g_window = new GraphWindow;
    return *g_window;
}

void CrosshairRepaint(benchmark::State& state)
{
    state.SetLabel("aim < 2 ms");
    GraphWindow& w = window();
    w.graph->PaintFrame();
    int i = 0;
    for (auto _ : state)
    {
        w.graph->m_crosshairX = 100.0 * (i++ % 80);
        w.graph->m_crosshairY = w.graph->interpolate(w.graph->m_crosshairX);
        benchmark::DoNotOptimize(w.graph->PaintFrame());
    }
}
BENCHMARK(CrosshairRepaint)->Unit(benchmark::kMicrosecond);

void FullPaint32Points(benchmark::State& state)
{
    state.SetLabel("aim < 15 ms");
    GraphWindow& w = window();
    for (auto _ : state)
    {
        w.graph->RequestFullRedraw();
        benchmark::DoNotOptimize(w.graph->PaintFrame());
    }
}
BENCHMARK(FullPaint32Points)->Unit(benchmark::kMillisecond);

} // namespace

QUOR_WINDOW_BENCH_MAIN(windowbench::PlainStart, [] { delete g_window; })
