// One paint of the trigger wheel at the editor's size of 260 x 260: a 60-2 wheel (N = 60) of four
// cylinders with its labels, TDC mark, ring and arrow, repainted at every change of a setting (goal: under
// 4 ms).
#include "bench/WindowBenchMain.h"
#include "dialogs/outputs/TriggerGearPanel.h"

#include <wx/dcmemory.h>
#include <wx/frame.h>

namespace {

wxFrame* g_window = nullptr;

} // namespace

static void TriggerWheelPaint260(benchmark::State& state)
{
    state.SetLabel("aim < 4 ms");
    if (!g_window)
        g_window = new wxFrame(nullptr, wxID_ANY, "wheel");
    auto* gear = new TriggerGearPanel(g_window, wxDefaultPosition, wxSize(260, 260));
    gear->setTriggerType(true, false);
    gear->setSpecialTriggerType(0);
    gear->setTDC(60);
    gear->setNoOfTeeth(58);
    gear->setFirstTTooth(10);
    gear->setCylinders(4);
    gear->validateValues();
    wxBitmap bitmap(260, 260, 24);
    wxMemoryDC dc(bitmap);
    for (auto _ : state)
        gear->paint(dc, wxSize(260, 260));
    dc.SelectObject(wxNullBitmap);
    gear->Destroy();
}
BENCHMARK(TriggerWheelPaint260)->Unit(benchmark::kMillisecond);

QUOR_WINDOW_BENCH_MAIN(windowbench::PlainStart, [] {
    if (g_window)
        g_window->Destroy();
})
