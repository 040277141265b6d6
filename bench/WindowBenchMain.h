// The start and end of the benchmark programs that need windows: the window library on a plain
// application, the benchmarks, what the program must release while the library still runs, the deletions
// left for idle time, then the library's end. A program ends with
//     QUOR_WINDOW_BENCH_MAIN(windowbench::PlainStart, [] { delete g_window; })
#pragma once

#include <benchmark/benchmark.h>
#include <wx/app.h>
#include <wx/image.h>
#include <wx/init.h>

#include <cstdio>

namespace windowbench {

class App : public wxApp
{
public:
    bool OnInit() override { return true; }
};

enum Start
{
    PlainStart,
    /// The image file handlers too, for programs that load PNG or JPEG files.
    WithImageHandlers
};

template <class CleanUp> int run(int argc, char** argv, Start start, CleanUp cleanUp)
{
    if (!wxEntryStart(argc, argv) || !wxTheApp || !wxTheApp->CallOnInit())
    {
        fprintf(stderr, "cannot initialise the window library (is there a display?)\n");
        return 2;
    }
    if (start == WithImageHandlers)
        wxInitAllImageHandlers();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    cleanUp();
    wxTheApp->ProcessIdle();
    wxEntryCleanup();
    return 0;
}

} // namespace windowbench

#define QUOR_WINDOW_BENCH_MAIN(start, cleanUp)                                                               \
    wxIMPLEMENT_APP_NO_MAIN(windowbench::App);                                                               \
    int main(int argc, char** argv)                                                                          \
    {                                                                                                        \
        return windowbench::run(argc, argv, start, cleanUp);                                                 \
    }
