// Error report packages: the checksums of a configuration folder of 500 files and the zip of a 200 MB ECU
// log, each as the worker job the dialog runs. The GUI thread only handles the jobs' progress events, so
// the figures that matter to it are the events a second ("events_per_s") and the job's time.
#include <benchmark/benchmark.h>

#include "errorreport/ReportPackager.h"

#include <wx/app.h>
#include <wx/ffile.h>
#include <wx/filename.h>
#include <wx/init.h>

#include <atomic>
#include <chrono>
#include <string>

namespace {
/// Counts what a job posts without handling it.
class CountingHandler : public wxEvtHandler
{
public:
    void QueueEvent(wxEvent* event) override
    {
        ++count;
        delete event;
    }
    std::atomic<long> count{0};
};

/// The bench's files, removed when the program ends.
struct BenchFiles
{
    wxString path;
    ~BenchFiles()
    {
        if (!path.empty())
            wxFileName::Rmdir(path, wxPATH_RMDIR_RECURSIVE);
    }
};

wxString benchFolder()
{
    static BenchFiles files;
    static const wxString folder = [] {
        wxInitializer* init = new wxInitializer;
        (void)init;
        const wxString path = wxFileName::CreateTempFileName("report-bench");
        wxRemoveFile(path);
        wxFileName::Mkdir(path + "/config/sub", 0700, wxPATH_MKDIR_FULL);
        const std::string body(4096, 'c');
        for (int i = 0; i < 500; ++i)
        {
            wxFFile file(wxString::Format("%s/config/%sfile%03d.ini", path, i % 2 ? "sub/" : "", i), "wb");
            file.Write(body.data(), body.size());
        }
        wxFFile log(path + "/ecu.mlg", "wb");
        std::string block(1 << 20, '\0');
        for (size_t i = 0; i < block.size(); ++i)
            block[i] = static_cast<char>((i * 2654435761u) >> 13);
        for (int i = 0; i < 200; ++i)
            log.Write(block.data(), block.size());
        files.path = path;
        return path;
    }();
    return folder;
}

void BM_ConfigChecksum500Files(benchmark::State& state)
{
    const wxString folder = benchFolder() + "/config";
    long events = 0;
    for (auto _ : state)
    {
        events = 0;
        benchmark::DoNotOptimize(ReportPackager::ConfigChecksum(folder, [&](size_t, size_t) { ++events; }));
    }
    state.counters["events_per_s"] =
        benchmark::Counter(static_cast<double>(events) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ConfigChecksum500Files)->Unit(benchmark::kMillisecond);

void BM_ZipOf200MBLog(benchmark::State& state)
{
    const wxString folder = benchFolder();
    CountingHandler handler;
    for (auto _ : state)
    {
        handler.count = 0;
        ReportPackageInput input;
        input.attachLogConfig = true;
        input.quorLog = folder + "/ecu.mlg";
        const wxString zip = folder + "/Report-bench.zip";
        {
            wxZipArchiveCreator job(zip, ReportPackager::Members(input), &handler);
            while (job.process())
            {
            }
        }
        wxRemoveFile(zip);
    }
    state.counters["events_per_s"] = benchmark::Counter(
        static_cast<double>(handler.count) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ZipOf200MBLog)->Unit(benchmark::kMillisecond)->Iterations(1);
} // namespace
