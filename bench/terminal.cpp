// The communication terminal's pages under realtime at 115200 baud: ten minutes of traffic (3000 display
// ticks of 200 ms, each with the ~20 records of 112 bytes read in 16-byte passes and their one-byte
// requests) fed to each page, one tick after each 200 ms of it. Figures: the mean and the longest tick
// (aim: under 5 ms) and how much the process grew over the run (aim: flat, the views keep a bounded
// text). And the block log viewer opening a 20 MB log (aim: under 1 s).
#include "bench/WindowBenchMain.h"
#include "comm/packets/VEZAFileLogger.h"
#include "dialogs/device/QuorLogViewer.h"
#include "dialogs/device/TerminalPages.h"

#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/frame.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {
constexpr int TicksPerRun = 3000;  // ten minutes of 200 ms ticks
constexpr int RecordsPerTick = 20; // 115200 baud: 11,520 bytes a second, 113 bytes a record
constexpr int RecordBytes = 112;

long residentKb()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.compare(0, 6, "VmRSS:") == 0)
            return std::stol(line.substr(6));
    return 0;
}

template <class Page> void runRealtime(benchmark::State& state)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "bench", wxDefaultPosition, wxSize(660, 480));
    auto* page = new Page(frame, wxID_ANY);
    frame->Show();
    std::mt19937 rng(7);
    std::vector<unsigned char> record(RecordBytes);
    const unsigned char request = 'A';
    double longest = 0, total = 0;
    long grown = 0;
    int ticks = 0;
    for (auto _ : state)
    {
        for (int t = 0; t < TicksPerRun; ++t)
        {
            for (int r = 0; r < RecordsPerTick; ++r)
            {
                page->add(true, &request, 1);
                for (auto& b : record)
                    b = static_cast<unsigned char>(rng());
                for (int at = 0; at < RecordBytes; at += 16)
                    page->add(false, record.data() + at, unsigned(std::min(16, RecordBytes - at)));
            }
            const auto start = std::chrono::steady_clock::now();
            page->tick();
            const double ms =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            longest = std::max(longest, ms);
            total += ms;
            ++ticks;
            // The middle of the run is the base: the views are at their bound by then.
            if (t == TicksPerRun / 2)
                grown = residentKb();
        }
        grown = residentKb() - grown;
    }
    state.counters["tick_mean_ms"] = total / std::max(1, ticks);
    state.counters["tick_max_ms"] = longest;
    state.counters["rss_growth_second_half_kb"] = double(grown);
    frame->Destroy();
    wxTheApp->ProcessPendingEvents();
}

void BM_CombinedPage10MinRealtime(benchmark::State& state)
{
    runRealtime<QuorTerminalCombinedViewersPage>(state);
}
void BM_SeparatedPage10MinRealtime(benchmark::State& state)
{
    runRealtime<QuorTerminalSeparatedViewersPage>(state);
}
void BM_TriggerFramePage10MinRealtime(benchmark::State& state)
{
    runRealtime<TriggerFrameLogPage>(state);
}
BENCHMARK(BM_CombinedPage10MinRealtime)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_SeparatedPage10MinRealtime)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_TriggerFramePage10MinRealtime)->Unit(benchmark::kMillisecond)->Iterations(1);

/// A block log of about `bytes`: realtime records of 60 to 160 bytes, as the program logs them.
wxString writeLog(const wxString& name, size_t bytes)
{
    VEZAFileLogger logger(512);
    logger.setFile(name);
    logger.setHeader("# Quor Log Header, 512 byte\nBlockSize=512\nLogVersion=2\n");
    logger.enableLog(true);
    std::mt19937 rng(1);
    unsigned char payload[255];
    for (size_t total = 0; total < bytes;)
    {
        const int length = 60 + int(rng() % 100);
        for (int i = 0; i < length; ++i)
            payload[i] = static_cast<unsigned char>(rng());
        logger.process(VEZAPacket(0, 7, static_cast<unsigned char>(length), payload, 0));
        total += size_t(length) + VEZAPacket::VEZA_FRAME_SIZE;
    }
    logger.enableLog(false);
    return name;
}

void BM_LogViewerOpen20MB(benchmark::State& state)
{
    const wxString name = wxFileName::CreateTempFileName("quorbench") + ".quorlog";
    writeLog(name, 20u * 1024 * 1024);
    auto* viewer = new QuorLogViewer(nullptr);
    viewer->Show();
    size_t rows = 0;
    for (auto _ : state)
    {
        viewer->loadLogFromFile(name);
        viewer->refreshGUI();
        wxTheApp->Yield(); // the first paint of the grid
        rows = viewer->packets().size();
    }
    state.counters["rows"] = double(rows);
    state.counters["file_mb"] = double(wxFileName::GetSize(name).GetValue()) / (1024.0 * 1024.0);
    viewer->Destroy();
    wxRemoveFile(name);
}
BENCHMARK(BM_LogViewerOpen20MB)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
} // namespace

QUOR_WINDOW_BENCH_MAIN(windowbench::PlainStart, [] {})
