// Memory of a long log in the started program: the program started as "make run" starts it, once on the
// first start's sample log and once on a drive of about 110 MB made of that sample's blocks over and over,
// each time until its main window is mapped and its resident memory has settled. What the long log adds
// to the resident set, against the file's size, is what a tuner's machine pays for opening it. Needs a
// display (xvfb-run).
#include "bench/StartedProgram.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace startedprogram;

constexpr size_t kHeaderBytes = 512;
constexpr size_t kLongLogBytes = size_t(110) << 20;

/// Kilobytes of the process's resident set; negative once it is gone.
long residentKiB(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string word;
    while (in >> word)
        if (word == "VmRSS:")
        {
            long kib = -1;
            in >> kib;
            return kib;
        }
    return -1;
}

/// Writes the sample's header and then its data blocks again and again up to about `bytes`; the file's
/// size, 0 when it cannot be written. The drive's times go on over each repetition as over a restart of
/// the ECU's counter.
size_t writeLongLog(const std::string& sample, const std::string& path, size_t bytes)
{
    std::ifstream in(sample, std::ios::binary);
    const std::vector<char> log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (log.size() <= kHeaderBytes)
        return 0;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(log.data(), static_cast<std::streamsize>(kHeaderBytes));
    size_t written = kHeaderBytes;
    while (written < bytes && out)
    {
        out.write(log.data() + kHeaderBytes, static_cast<std::streamsize>(log.size() - kHeaderBytes));
        written += log.size() - kHeaderBytes;
    }
    out.close();
    return out ? written : 0;
}

/// Starts the program on `log` and returns its resident kilobytes once its main window is up and the
/// figure has stayed within 256 KiB for three seconds (at most two minutes); negative when it did not
/// come up.
long settledResidentKiB(const std::string& root, const std::string& log)
{
    const pid_t child = startProgram(root, log);
    if (child < 0)
        return -1;
    long settled = -1;
    if (waitForMainWindow(child, 120))
    {
        long last = residentKiB(child);
        int steady = 0;
        const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(2);
        while (steady < 6 && last >= 0 && std::chrono::steady_clock::now() < end)
        {
            usleep(500000);
            const long now = residentKiB(child);
            steady = now >= 0 && std::labs(now - last) < 256 ? steady + 1 : 0;
            last = now;
        }
        settled = steady >= 6 ? last : -1;
    }
    stopProcess(child);
    return settled;
}

void BM_ProgramResidentOnALongLog(benchmark::State& state)
{
    std::string root;
    const std::string sample = freshRoot(root);
    const std::string longLog = root + "/logs/long-drive.quorlog";
    const size_t logBytes = sample.empty() ? 0 : writeLongLog(sample, longLog, kLongLogBytes);
    if (logBytes == 0)
    {
        state.SkipWithError("the long log could not be written");
        return;
    }
    // The first start fills the root; both measured starts find it filled.
    if (settledResidentKiB(root, sample) < 0)
    {
        state.SkipWithError("the first start failed");
        return;
    }
    long onSample = -1;
    long onLongLog = -1;
    for (auto _ : state)
    {
        onSample = settledResidentKiB(root, sample);
        onLongLog = settledResidentKiB(root, longLog);
        if (onSample < 0 || onLongLog < 0)
        {
            state.SkipWithError("the main window did not come up or its memory did not settle");
            break;
        }
    }
    run("rm -rf '" + root + "'");
    state.counters["log_MB"] = static_cast<double>(logBytes) / 1e6;
    state.counters["sample_MB"] = static_cast<double>(onSample) * 1024 / 1e6;
    state.counters["long_log_MB"] = static_cast<double>(onLongLog) * 1024 / 1e6;
    state.counters["x_file_resident"] =
        static_cast<double>(onLongLog - onSample) * 1024 / static_cast<double>(logBytes);
    state.SetLabel("aim x_file_resident <= 1.5");
}
BENCHMARK(BM_ProgramResidentOnALongLog)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
