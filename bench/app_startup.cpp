// Start to main window: the time from exec of the program, as "make run" starts it (a writable root
// filled as on the first start, the sample log replayed with -play), until its main window "QuorDesk" is
// mapped on the display. "Fresh" gives every start a new root (the first run's work: databases and
// settings made); "Again" starts on the same root (the second run). Needs a display: the window is looked
// for every 5 ms on the display itself (a top-level window of the child's process, named "QuorDesk" and
// viewable), so the figure is within 5 ms of the mapping.
#include "bench/StartedProgram.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <X11/Xlib.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace startedprogram;

/// Starts the program on the root and returns the seconds until its main window is mapped; negative when
/// it did not come up.
double startOnce(const std::string& root, const std::string& sample)
{
    const auto begin = std::chrono::steady_clock::now();
    const pid_t child = startProgram(root, sample);
    if (child < 0)
        return -1;
    const bool found = waitForMainWindow(child, 60);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    stopProcess(child);
    return found ? seconds : -1;
}

void BM_StartToMainWindowFresh(benchmark::State& state)
{
    for (auto _ : state)
    {
        state.PauseTiming();
        std::string root;
        const std::string sample = freshRoot(root);
        state.ResumeTiming();
        const double seconds = sample.empty() ? -1 : startOnce(root, sample);
        if (seconds < 0)
        {
            state.SkipWithError("the main window did not come up");
            break;
        }
        state.SetIterationTime(seconds);
        run("rm -rf '" + root + "'");
    }
}
BENCHMARK(BM_StartToMainWindowFresh)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_StartToMainWindowAgain(benchmark::State& state)
{
    std::string root;
    const std::string sample = freshRoot(root);
    // The first start fills the root; the measured ones find it filled.
    if (sample.empty() || startOnce(root, sample) < 0)
    {
        state.SkipWithError("the first start failed");
        return;
    }
    for (auto _ : state)
    {
        const double seconds = startOnce(root, sample);
        if (seconds < 0)
        {
            state.SkipWithError("the main window did not come up");
            break;
        }
        state.SetIterationTime(seconds);
    }
    run("rm -rf '" + root + "'");
}
BENCHMARK(BM_StartToMainWindowAgain)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace
