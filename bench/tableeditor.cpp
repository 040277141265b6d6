// The map grid in a real window: a full redraw of a 32 x 32 grid (goal under 12 ms, a margin below one
// frame), the partial repaint after one increment (goal under 2 ms), the GUI-thread work from an
// increment key to the change event in the owner's hands (goal under 1 ms), and the grid's share of the
// GUI thread while the operating point and its trail move at the link's record rate, set on the grid
// itself and handed through the table editor widget as records are online.
#include "common/EditorEvents.h"
#include "widgets/table/QUORTableEditor.h"
#include "widgets/table/TableEditorController.h"

#include "bench/TableEditorRig.h"
#include "bench/WindowBenchMain.h"

#include <benchmark/benchmark.h>
#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/frame.h>
#include <wx/init.h>
#include <wx/panel.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <thread>
#include <vector>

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

// An increment key from its event to the changed cell on the screen: the grid paints the cell in the key's
// handler, then tells its owner.
void IncrementKeyPaintsTheCellAndTellsTheOwner(benchmark::State& state)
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
        const unsigned paints = w.grid->GetPaintCount();
        w.grid->GetEventHandler()->ProcessEvent(key);
        wxTheApp->ProcessPendingEvents();
        if (w.owner->received != before + 1)
            state.SkipWithError("no event");
        else if (w.grid->GetPaintCount() == paints)
            state.SkipWithError("no paint in the key's handler");
    }
    w.waitForPaint();
}
BENCHMARK(IncrementKeyPaintsTheCellAndTellsTheOwner)->Unit(benchmark::kMicrosecond);

/// Sweeps the operating point over the map at the rate the framed link delivers records (115200 baud,
/// 79.64-byte frames: 144.7 a second) for 5 seconds an iteration and reports the share of the GUI thread
/// the table takes (its loads, paints and the event loop around them), the grid's paints and full redraws
/// a second, and the time from a load the window has not shown to the end of the paint that shows it
/// (p95). `feed` hands the grid one point (load, rpm) by the road the benchmark measures.
struct Sweep
{
    double rpmMiddle, rpmSwing, rpmWobble;
    double loadMiddle, loadSwing, loadWobble;
};

template <class Feed>
void SweepAtTheFramedWireRate(benchmark::State& state, QUORTableEditor* grid, wxEventLoop& loop,
                              const Sweep& sweep, Feed feed)
{
    using Clock = std::chrono::steady_clock;
    const auto period =
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(79.64 * 10 / 115200));
    auto threadSeconds = [] {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return t.tv_sec + t.tv_nsec * 1e-9;
    };
    std::vector<double> toScreen;
    double busy = 0;
    double elapsed = 0;
    unsigned paints = 0;
    unsigned fullPaints = 0;
    long n = 0;
    for (auto _ : state)
    {
        const unsigned paintsBefore = grid->GetPaintCount();
        const unsigned fullBefore = grid->GetFullPaintCount();
        const auto start = Clock::now();
        const double cpuStart = threadSeconds();
        const auto end = start + std::chrono::seconds(5);
        auto due = start;
        unsigned shownPaints = grid->GetPaintCount();
        bool unshown = false;
        Clock::time_point unshownSince;
        while (Clock::now() < end)
        {
            while (Clock::now() < due)
            {
                if (loop.Pending())
                    loop.Dispatch();
                else
                    std::this_thread::sleep_for(std::chrono::microseconds(300));
            }
            due += period;
            // Around the map in about 4 s, with the small wobble a running engine has.
            const double phase = 2 * M_PI * double(n) / 580.0;
            const double rpm =
                sweep.rpmMiddle + sweep.rpmSwing * std::sin(phase) + sweep.rpmWobble * std::sin(n * 1.7);
            const double load = sweep.loadMiddle + sweep.loadSwing * std::cos(phase * 1.3) +
                                sweep.loadWobble * std::cos(n * 2.3);
            ++n;
            const wxPoint before = grid->GetLoadMarkerPos();
            feed(load, rpm);
            if (!unshown && grid->GetLoadMarkerPos() != before)
            {
                unshown = true;
                unshownSince = Clock::now();
            }
            while (loop.Pending())
                loop.Dispatch();
            wxTheApp->ProcessIdle();
            if (grid->GetPaintCount() != shownPaints)
            {
                shownPaints = grid->GetPaintCount();
                if (unshown)
                    toScreen.push_back(std::chrono::duration<double>(Clock::now() - unshownSince).count());
                unshown = false;
            }
        }
        busy += threadSeconds() - cpuStart;
        elapsed += std::chrono::duration<double>(Clock::now() - start).count();
        paints += grid->GetPaintCount() - paintsBefore;
        fullPaints += grid->GetFullPaintCount() - fullBefore;
    }
    state.counters["gui_busy_pct"] = elapsed > 0 ? 100.0 * busy / elapsed : 0.0;
    state.counters["paints_per_s"] = elapsed > 0 ? paints / elapsed : 0.0;
    state.counters["full_redraws_per_s"] = elapsed > 0 ? fullPaints / elapsed : 0.0;
    if (!toScreen.empty())
    {
        std::sort(toScreen.begin(), toScreen.end());
        state.counters["value_to_screen_p95_ms"] = 1000.0 * toScreen[toScreen.size() * 95 / 100];
    }
}

/// The map grid while the engine runs, its loads set straight on it: the operating point sweeps the map
/// with the load trail on, as the table beside the first start's dashboard shows it online. The argument
/// is 1 with the trail on, 0 without.
void LoadTrailAtTheFramedWireRate(benchmark::State& state)
{
    state.SetLabel("aim: gui_busy_pct well under the 25 % the whole dashboard may take");
    GridWindow& w = window();
    w.grid->SetTrail(state.range(0) != 0, 30, 0, 2, wxColour(255, 255, 0));
    SweepAtTheFramedWireRate(state, w.grid, w.loop, Sweep{4375, 3700, 7, 1700, 1450, 3},
                             [&w](double load, double rpm) { w.grid->SetCurrentLoad(load, rpm); });
    w.grid->SetTrail(false, 0, 0, 1, *wxBLACK);
    w.grid->ClearCurrentLoad();
    w.waitForPaint();
}
BENCHMARK(LoadTrailAtTheFramedWireRate)->Arg(1)->Arg(0)->Iterations(3)->Unit(benchmark::kMillisecond);

/// The same sweep by the road the records take online: the table editor widget (title, grid, buttons)
/// on a data manager, each record handed to its controller as the realtime manager hands it, the trail
/// on. Whatever the widget repaints for a record beside what the grid shows of it counts here.
void LoadTrailThroughTheTableWidget(benchmark::State& state)
{
    state.SetLabel("aim: paints_per_s no more than LoadTrailAtTheFramedWireRate's");
    wxEventLoop loop;
    wxEventLoopActivator active(&loop);
    tableeditorbench::Rig rig(wxPoint(0, 0));
    auto* grid = dynamic_cast<QUORTableEditor*>(rig.editor->GetTable());
    TableEditorController* controller = rig.editor->GetController();
    if (!grid || !controller)
    {
        state.SkipWithError("no grid");
        return;
    }
    grid->SetTrail(true, 30, 0, 2, wxColour(255, 255, 0));
    for (int spins = 0; grid->GetPaintCount() == 0 && spins < 1000000; ++spins)
    {
        while (loop.Pending())
            loop.Dispatch();
        wxTheApp->ProcessIdle();
    }
    // The rig's axes: 500 to 8000 rpm, 10 to 160 kPa.
    SweepAtTheFramedWireRate(state, grid, loop, Sweep{4250, 3600, 7, 85, 72, 0.15},
                             [controller](double load, double rpm) {
                                 DoubleHash values;
                                 values["rpm"] = rpm;
                                 values["map"] = load;
                                 controller->refresh(&values);
                                 wxTheApp->ProcessPendingEvents();
                             });
}
BENCHMARK(LoadTrailThroughTheTableWidget)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

QUOR_WINDOW_BENCH_MAIN(windowbench::PlainStart, [] { delete g_window; })
