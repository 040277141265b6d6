// The 3-D table view on a 1024 x 768 memory canvas, 32 x 32 cells, trail on: the rebuild of the cached
// surface image (goal under 15 ms) and the paint over it of markers, load, trail, axes and texts with a
// moving load point (goal under 4 ms).
#include "widgets/table3d/TableEditor3D.h"

#include "bench/WindowBenchMain.h"

#include <benchmark/benchmark.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>

namespace {

const wxSize Size(1024, 768);

struct View
{
    View()
    {
        frame = new wxFrame(nullptr, wxID_ANY, "bench", wxPoint(0, 0), Size);
        // Gauge id 0 without a store: the view neither reads nor keeps settings of its own.
        view = new TableEditor3D(frame, nullptr, nullptr, 0, "bench", wxID_ANY, wxPoint(0, 0), Size, 0);
        view->SetDimension(32, 32);
        view->SetCellsMinValue(0);
        view->SetCellsMaxValue(200);
        for (int i = 0; i < 32; ++i)
        {
            view->SetRowLabelValue(i, 100.0 * (32 - i));
            view->SetColLabelValue(i, 500.0 + 250 * i);
        }
        for (int r = 0; r < 32; ++r)
            for (int c = 0; c < 32; ++c)
                view->SetCellValue(r, c, (r * 32 + c) % 200);
        view->GetTrail().enabled = true;
        view->GetTrail().maxLength = 100;
        view->RunCommand("TABLE_EDITOR_3D_KEY_SHOW_HIDE_AXES");
        view->RunCommand("TABLE_EDITOR_3D_KEY_HIGHLIGHT_ALL");
        view->MoveCursorToPosition(wxPoint(16, 16));
    }
    ~View() { frame->Destroy(); }

    wxFrame* frame;
    TableEditor3D* view;
};

View* g_view = nullptr;

View& view()
{
    if (!g_view)
        g_view = new View();
    return *g_view;
}

void SurfaceRebuild32x32(benchmark::State& state)
{
    state.SetLabel("aim < 15 ms");
    View& v = view();
    int turn = 0;
    for (auto _ : state)
    {
        v.view->SetRotation(-0.6, 0.01 * (turn++ % 600));
        v.view->RebuildBackground(Size);
    }
}
BENCHMARK(SurfaceRebuild32x32)->Unit(benchmark::kMillisecond);

void OverlayPaintWithTrail(benchmark::State& state)
{
    state.SetLabel("aim < 4 ms");
    View& v = view();
    v.view->RebuildBackground(Size);
    wxBitmap bitmap(Size.x, Size.y, 24);
    wxMemoryDC dc(bitmap);
    int step = 0;
    for (auto _ : state)
    {
        // The load sweeps the table so that the trail keeps growing to its length.
        const int i = step++ % 200;
        v.view->SetMarkedPosition(500 + 40.0 * i, 3200 - 15.0 * i);
        v.view->Render(dc, Size);
    }
    state.counters["trail"] = double(v.view->GetTrail().getHistory().size());
}
BENCHMARK(OverlayPaintWithTrail)->Unit(benchmark::kMillisecond);

} // namespace

QUOR_WINDOW_BENCH_MAIN(windowbench::PlainStart, [] { delete g_view; })
