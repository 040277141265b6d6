// The road of one edit: a synthesized increment key on the grid of a table editor widget, through the
// grid's event, the widget and its controller into the edited copy, to the write command handed to the
// device controller (goal: under 1 ms of GUI-thread work). The ECU link is online; the device copy stays
// as it was, so every step is a real change that must be written.
#include "bench/TableEditorRig.h"
#include "bench/WindowBenchMain.h"

#include <benchmark/benchmark.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/init.h>
#include <wx/sizer.h>

#include <cstdio>
#include <memory>

namespace {

using tableeditorbench::Rig;

Rig* g_rig = nullptr;

void IncrementKeyToDeviceWrite(benchmark::State& state)
{
    state.SetLabel("aim < 1 ms");
    if (!g_rig)
        g_rig = new Rig();
    TableEditorControlBase* grid = g_rig->editor->GetTable();
    if (!grid)
    {
        state.SkipWithError("no grid");
        return;
    }
    grid->SetFocus();
    int i = 0;
    for (auto _ : state)
    {
        // Up and down again: every key is a change against the device copy, so each one is written.
        wxKeyEvent key(wxEVT_KEY_DOWN);
        key.m_keyCode = (i++ % 2) ? 'W' : 'E';
        key.SetEventObject(grid);
        const long before = g_rig->sink.received;
        grid->GetEventHandler()->ProcessEvent(key);
        wxTheApp->ProcessPendingEvents();
        if (g_rig->sink.received == before && (i % 2) == 1)
            state.SkipWithError("the increment reached no write");
    }
}
BENCHMARK(IncrementKeyToDeviceWrite)->Unit(benchmark::kMicrosecond);

} // namespace

QUOR_WINDOW_BENCH_MAIN(windowbench::PlainStart, [] { delete g_rig; })
