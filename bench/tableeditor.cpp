// The map grid in a real window: a full redraw of a 32 x 32 grid (goal under 12 ms, a margin below one
// frame), the partial repaint after one increment (goal under 2 ms), and the GUI-thread work from an
// increment key to the change event in the owner's hands (goal under 1 ms).
#include "common/EditorEvents.h"
#include "widgets/table/QUORTableEditor.h"

#include "bench/WindowBenchMain.h"

#include <benchmark/benchmark.h>
#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/frame.h>
#include <wx/init.h>
#include <wx/panel.h>

#include <cstdio>

namespace {

class Owner : public wxPanel, public EditManagerIF
{
public:
    explicit Owner(wxWindow* parent) : wxPanel(parent)
    {
        Bind(EVT_TABLE_EDITOR, [this](TableEditorEvent&) { ++received; });
    }
    bool IsEditMode() override { return false; }
    void AppendPopupMenu(wxMenu&) override {}
    int received = 0;
};

struct GridWindow
{
    GridWindow()
    {
        frame = new wxFrame(nullptr, wxID_ANY, "bench", wxPoint(0, 0), wxSize(1000, 700));
        owner = new Owner(frame);
        owner->SetSize(1000, 700);
        grid = new QUORTableEditor(owner, owner, wxID_ANY, wxPoint(0, 0), wxSize(990, 660), 0);
        grid->CreateCells(32, 32);
        grid->SetSize(990, 660);
        grid->UpdateSize();
        for (int r = 0; r < 32; ++r)
        {
            grid->SetRowLabelValue(r, 100 * (32 - r));
            grid->SetColLabelValue(r, 500 + 250 * r);
            for (int c = 0; c < 32; ++c)
                grid->SetCellValue(r, c, (r * 32 + c) % 200);
        }
        grid->AcceptAllModifiedCells();
        frame->Show();
        waitForPaint();
    }
    ~GridWindow() { frame->Destroy(); }

    // Lets the window system deliver the expose and waits until the grid painted. With `refresh` the
    // whole window is exposed; without, only what the grid itself asked to show again.
    bool waitForPaint(bool refresh = true)
    {
        const unsigned before = grid->GetPaintCount();
        if (refresh)
            grid->Refresh();
        grid->Update();
        for (int spins = 0; grid->GetPaintCount() == before && spins < 1000000; ++spins)
        {
            while (loop.Pending())
                loop.Dispatch();
            if (grid->GetPaintCount() == before)
                wxTheApp->ProcessIdle();
        }
        return grid->GetPaintCount() != before;
    }

    wxEventLoop loop;
    wxEventLoopActivator active{&loop};
    wxFrame* frame;
    Owner* owner;
    QUORTableEditor* grid;
};

GridWindow* g_window = nullptr;

GridWindow& window()
{
    if (!g_window)
        g_window = new GridWindow;
    return *g_window;
}

void FullRedraw32x32(benchmark::State& state)
{
    GridWindow& w = window();
    for (auto _ : state)
    {
        w.grid->RequestFullRedraw();
        if (!w.waitForPaint())
            state.SkipWithError("no paint");
    }
    state.SetLabel("aim <= 12 ms");
}
BENCHMARK(FullRedraw32x32)->Unit(benchmark::kMillisecond);

void PartialRepaintAfterIncrement(benchmark::State& state)
{
    state.SetLabel("aim < 2 ms");
    GridWindow& w = window();
    w.grid->MoveCursorToPosition(wxPoint(16, 16));
    w.waitForPaint();
    int i = 0;
    for (auto _ : state)
    {
        const unsigned full = w.grid->GetFullPaintCount();
        w.grid->RunKeyFunction((i++ % 2) ? 2 : 0);
        if (!w.waitForPaint(false) || w.grid->GetFullPaintCount() != full)
            state.SkipWithError("not a partial paint");
    }
    wxTheApp->ProcessPendingEvents();
}
BENCHMARK(PartialRepaintAfterIncrement)->Unit(benchmark::kMicrosecond);

void IncrementKeyToOwnerEvent(benchmark::State& state)
{
    state.SetLabel("aim < 1 ms");
    GridWindow& w = window();
    int i = 0;
    for (auto _ : state)
    {
        wxKeyEvent key(wxEVT_KEY_DOWN);
        key.m_keyCode = (i++ % 2) ? 'W' : 'E';
        key.SetEventObject(w.grid);
        const int before = w.owner->received;
        w.grid->GetEventHandler()->ProcessEvent(key);
        wxTheApp->ProcessPendingEvents();
        if (w.owner->received != before + 1)
            state.SkipWithError("no event");
    }
    w.waitForPaint();
}
BENCHMARK(IncrementKeyToOwnerEvent)->Unit(benchmark::kMicrosecond);

} // namespace

QUOR_WINDOW_BENCH_MAIN(windowbench::PlainStart, [] { delete g_window; })
