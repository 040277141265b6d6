// The user log window at its row cap taking a burst of 1,000 messages, up to the view showing them:
// the figure is the time per message, page update included.
#include "app/UserLogWindow.h"

#include "bench/WindowBenchMain.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/init.h>

namespace {

void UserLogBurstAtCap(benchmark::State& state)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "log", wxDefaultPosition, wxSize(800, 600));
    auto* panel = new DebugPanel(frame, wxID_ANY);
    frame->Show();
    UserLogWindow* window = panel->window();
    for (size_t i = 0; i < UserLogWindow::MaxRows; ++i)
        UserLog::uLog(UL_INFO, wxString::Format("filler message %zu with a file name <config.msq>", i));
    wxTheApp->ProcessPendingEvents();
    size_t n = 0;
    for (auto _ : state)
    {
        for (int i = 0; i < 1000; ++i)
            UserLog::uLog(i % 3 ? UL_INFO : UL_WARNING, wxString::Format("burst message %zu", n++));
        while (window->updatePending())
            wxTheApp->ProcessPendingEvents();
    }
    state.SetItemsProcessed(state.iterations() * 1000);
    frame->Destroy();
    wxTheApp->ProcessIdle();
}
BENCHMARK(UserLogBurstAtCap)->Unit(benchmark::kMillisecond);

} // namespace

QUOR_WINDOW_BENCH_MAIN(windowbench::PlainStart, [] {})
