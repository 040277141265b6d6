// Log history speed: opening a 120 MB log into the history, the first time in the process (with the
// file cached and with its pages dropped) and again (beside the store's own load, a read() and a memcpy of
// the same bytes), recomputing 200 derived channels
// over 360 000 records with the time and the memory at its peak, and the memory a filter pass holds at its
// peak.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <malloc.h>
#include <random>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <wx/filename.h>

#include "comm/packets/QUORLogBuffer.h"
#include "comm/packets/VEZAFileLogger.h"
#include "data/LogFilter.h"
#include "data/RTDataMgr.h"
#include "data/STDataMgr.h"
#include "data/VezaPacketGenerator.h"
#include "data/symbols/SymbolMgr.h"
#include "loghistory/LogHistoryMgr.h"

#include "bench/BenchLogMix.h"

namespace {
using benchlog::makePackets;
using benchlog::TempFolder;

constexpr size_t kLogBytes = 120u * 1024 * 1024;

struct BigLog
{
    BigLog()
    {
        name = folder.path + "/big.quorlog";
        VEZAFileLogger logger(512);
        logger.setFile(name);
        logger.setHeader("# Quor Log Header, 512 byte\nBlockSize=512\nLogVersion=2\n");
        logger.enableLog(true);
        makePackets(kLogBytes, [&logger](const VEZAPacket& packet) { logger.process(packet); });
        logger.enableLog(false);
        // Written back before anything is measured: the first reads would otherwise race the writeback.
        const int fd = ::open(name.fn_str(), O_RDONLY);
        if (fd >= 0)
        {
            ::fdatasync(fd);
            ::close(fd);
        }
        // One allocation of the file's size: reading it must not leave the heap grown or retuned.
        std::ifstream in(name.ToStdString(), std::ios::binary | std::ios::ate);
        bytes.resize(static_cast<size_t>(in.tellg()));
        in.seekg(0);
        in.read(&bytes[0], static_cast<std::streamsize>(bytes.size()));
    }
    TempFolder folder;
    wxString name;
    std::string bytes;
};

BigLog& bigLog()
{
    static BigLog log;
    return log;
}

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

/// CPU seconds of the calling thread, the system's work for it (page faults, reads) included.
double threadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

/// Asks the system to drop the log's pages from its cache (written back first); returns the share of
/// the file's pages still cached afterwards (1 when it cannot tell).
double dropLogPages(const BigLog& log)
{
    const int fd = ::open(log.name.fn_str(), O_RDONLY);
    if (fd < 0)
        return 1;
    ::fdatasync(fd);
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    double cached = 1;
    const size_t page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
    void* map = ::mmap(nullptr, log.bytes.size(), PROT_READ, MAP_SHARED, fd, 0);
    if (map != MAP_FAILED)
    {
        std::vector<unsigned char> resident((log.bytes.size() + page - 1) / page);
        if (::mincore(map, log.bytes.size(), resident.data()) == 0)
            cached = static_cast<double>(std::count_if(resident.begin(), resident.end(),
                                                       [](unsigned char r) { return r & 1; })) /
                     static_cast<double>(resident.size());
        ::munmap(map, log.bytes.size());
    }
    ::close(fd);
    return cached;
}

/// Seconds a read() of the whole log takes in blocks of 1 MiB (the best of three), what opening the log
/// is measured against; negative when the file reads short.
double secondsToReadTheLog(const BigLog& log, bool cold = false)
{
    std::vector<char> block(1 << 20, 1);
    double best = -1;
    // Cached: one pass first puts the whole file in the system's cache, as the read benchmark finds it.
    for (int pass = cold ? 0 : -1; pass < 3; ++pass)
    {
        if (cold)
            dropLogPages(log);
        const std::string path = log.name.ToStdString();
        const Clock::time_point start = Clock::now();
        std::ifstream in(path, std::ios::binary);
        size_t total = 0;
        while (in.read(block.data(), static_cast<std::streamsize>(block.size())) || in.gcount() > 0)
            total += static_cast<size_t>(in.gcount());
        const double seconds = secondsSince(start);
        if (total != log.bytes.size())
            return -1;
        if (pass >= 0 && (best < 0 || seconds < best))
            best = seconds;
    }
    return best;
}

/// Seconds a memcpy of the log's bytes into memory already touched takes (the best of three).
double secondsToCopyTheLog(const BigLog& log)
{
    std::vector<char> target(log.bytes.size(), 1);
    double best = -1;
    for (int pass = 0; pass < 3; ++pass)
    {
        const Clock::time_point start = Clock::now();
        std::memcpy(target.data(), log.bytes.data(), log.bytes.size());
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
        const double seconds = secondsSince(start);
        if (best < 0 || seconds < best)
            best = seconds;
    }
    return best;
}

/// The open beside a read() of the same file and a memcpy of the same bytes, both measured in this process
/// just before it.
void reportAgainstRead(benchmark::State& state, const BigLog& log, double openSeconds, double readSeconds)
{
    const double copySeconds = secondsToCopyTheLog(log);
    state.counters["MB_per_s"] = static_cast<double>(log.bytes.size()) / openSeconds / 1e6;
    state.counters["read_ms"] = readSeconds * 1e3;
    state.counters["x_read"] = openSeconds / readSeconds;
    state.counters["copy_ms"] = copySeconds * 1e3;
    state.counters["x_copy"] = copySeconds > 0 ? openSeconds / copySeconds : 0.0;
}

/// The first open of the log in this process, against a read() of the file as cached as the open finds
/// it; `cold` drops the file's pages before the read and again before the open.
void firstOpen(benchmark::State& state, bool cold)
{
    BigLog& log = bigLog();
    const double readSeconds = secondsToReadTheLog(log, cold);
    if (readSeconds <= 0)
    {
        state.SkipWithError("short read");
        return;
    }
    RTDataMgrFacade rt;
    STDataMgrFacade st;
    SymbolMgr symbols;
    double openSeconds = 0;
    double cpuSeconds = 0;
    double heldBytes = 0;
    unsigned records = 0;
    const auto heap = [] {
        const struct mallinfo2 info = mallinfo2();
        return double(info.uordblks) + double(info.hblkhd);
    };
    // Resident bytes of the process: what the history holds outside the heap (mapped files) shows here.
    const auto resident = [] {
        std::ifstream in("/proc/self/statm");
        double size = 0;
        double pages = 0;
        in >> size >> pages;
        return pages * static_cast<double>(::sysconf(_SC_PAGESIZE));
    };
    double residentBytes = 0;
    for (auto _ : state)
    {
        const double heapBefore = heap();
        const double residentBefore = resident();
        LogHistoryMgr history(&rt, &st, &symbols);
        if (cold)
            state.counters["cached_before"] = dropLogPages(log);
        const double cpu = threadCpuSeconds();
        const Clock::time_point start = Clock::now();
        if (!history.loadHistoryFromLog(log.name))
            state.SkipWithError("load failed");
        openSeconds = secondsSince(start);
        cpuSeconds = threadCpuSeconds() - cpu;
        state.SetIterationTime(openSeconds);
        records = history.getHistoryCount(1);
        heldBytes = heap() - heapBefore;
        residentBytes = resident() - residentBefore;
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(log.bytes.size()));
    state.counters["records"] = records;
    state.counters["cpu_ms"] = cpuSeconds * 1e3;
    // The read before the open is about three times slower than the same read after it in this process
    // (70 against 25 ms on the machine it was measured on): the open is compared with the best of both,
    // the cached read as BM_ReadOfTheLog finds it.
    double bestRead = readSeconds;
    if (!cold)
    {
        const double after = secondsToReadTheLog(log);
        state.counters["read_before_ms"] = readSeconds * 1e3;
        if (after > 0 && after < bestRead)
            bestRead = after;
    }
    reportAgainstRead(state, log, openSeconds, bestRead);
    state.counters["x_file_heap"] = heldBytes / static_cast<double>(log.bytes.size());
    state.counters["x_file_resident"] = residentBytes / static_cast<double>(log.bytes.size());
    state.SetLabel("aim >= 1.3 GB/s, x_copy <= 6, x_file_resident <= 1.5");
}

// The first open of the log in this process, as when a tuner opens a log after starting the program: the
// heap has never held one, so the store's memory is fresh, page faults and all. Run it alone in a fresh
// process for each figure (--benchmark_filter=BM_FirstOpen).
void BM_FirstOpenLogIntoHistory(benchmark::State& state)
{
    firstOpen(state, false);
}
BENCHMARK(BM_FirstOpenLogIntoHistory)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

// The same with the file's pages dropped from the system's cache first, as for a log copied from the
// car days ago: the open and the read it is measured against both come from the disk
// (--benchmark_filter=BM_FirstColdOpen, alone in a fresh process; cached_before says how much of the file
// the cache still held).
void BM_FirstColdOpenLogIntoHistory(benchmark::State& state)
{
    firstOpen(state, true);
}
BENCHMARK(BM_FirstColdOpenLogIntoHistory)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

// The argument is the count of reading threads: 0 for the reader's own choice, as the program opens a log.
void BM_OpenLogIntoHistory(benchmark::State& state)
{
    BigLog& log = bigLog();
    const double readSeconds = secondsToReadTheLog(log);
    RTDataMgrFacade rt;
    STDataMgrFacade st;
    SymbolMgr symbols;
    LogHistoryMgr history(&rt, &st, &symbols);
    history.setReadThreads(static_cast<unsigned>(state.range(0)));
    // Every open measured here follows one: the log before is there to be replaced.
    if (!history.loadHistoryFromLog(log.name))
        state.SkipWithError("load failed");
    double total = 0;
    double cpuTotal = 0;
    for (auto _ : state)
    {
        const double cpu = threadCpuSeconds();
        const Clock::time_point start = Clock::now();
        if (!history.loadHistoryFromLog(log.name))
            state.SkipWithError("load failed");
        total += secondsSince(start);
        cpuTotal += threadCpuSeconds() - cpu;
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(log.bytes.size()));
    state.counters["records"] = history.getHistoryCount(1);
    if (readSeconds > 0 && state.iterations() > 0)
    {
        reportAgainstRead(state, log, total / static_cast<double>(state.iterations()), readSeconds);
        state.counters["cpu_ms"] = cpuTotal / static_cast<double>(state.iterations()) * 1e3;
    }
    // Each open after the first also frees the log before it.
    state.SetLabel("again: aim >= 1.3 GB/s, x_copy <= 6");
}
BENCHMARK(BM_OpenLogIntoHistory)
    ->ArgName("read_threads")
    ->Arg(0)
    ->Arg(4)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_StoreOwnLoad(benchmark::State& state)
{
    BigLog& log = bigLog();
    QUORLogBuffer store;
    for (auto _ : state)
    {
        StringHash header;
        long version = 0;
        store.loadLogFromFile(log.name, header, version);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(log.bytes.size()));
}
BENCHMARK(BM_StoreOwnLoad)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MemcpyOfTheLog(benchmark::State& state)
{
    BigLog& log = bigLog();
    std::vector<char> target(log.bytes.size());
    for (auto _ : state)
    {
        std::memcpy(target.data(), log.bytes.data(), log.bytes.size());
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(log.bytes.size()));
}
BENCHMARK(BM_MemcpyOfTheLog)->Unit(benchmark::kMillisecond)->UseRealTime();

// Reading the same file through a stream in blocks of 1 MiB, cached (the opens report their own read and
// copy).
void BM_ReadOfTheLog(benchmark::State& state)
{
    BigLog& log = bigLog();
    std::vector<char> block(1 << 20);
    for (auto _ : state)
    {
        std::ifstream in(log.name.ToStdString(), std::ios::binary);
        size_t total = 0;
        while (in.read(block.data(), static_cast<std::streamsize>(block.size())) || in.gcount() > 0)
            total += static_cast<size_t>(in.gcount());
        benchmark::DoNotOptimize(total);
        if (total != log.bytes.size())
            state.SkipWithError("short read");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(log.bytes.size()));
}
BENCHMARK(BM_ReadOfTheLog)->Unit(benchmark::kMillisecond)->UseRealTime();

/// Eight raw channels and `derived` formulas over them, each formula reading three channels.
struct DerivedWorld
{
    explicit DerivedWorld(int derived)
    {
        for (int i = 0; i < 8; ++i)
        {
            auto* s = new Symbol;
            s->setBasic(wxString::Format("ch%d", i), "", false, 0, i * 2);
            s->setType(false, 2, false);
            s->setFormat(1, 0, 0, 0, 0);
            s->m_source = 1;
            symbols.addSymbol(s);
        }
        for (int i = 0; i < derived; ++i)
        {
            auto* s = new Symbol;
            s->setExpr(wxString::Format("d%d", i),
                       wxString::Format("ch%d * %d.5 + ch%d / 3 - ch%d", i % 8, i, (i + 3) % 8, (i + 5) % 8));
            symbols.addSymbol(s);
            names.push_back(s->getName());
        }
        input = std::make_unique<RTDataInputVEZA>(&symbols, nullptr);
        rt.SetInput(input.get());
        history = std::make_unique<LogHistoryMgr>(&rt, &st, &symbols);
        // The whole log in memory, as an opened log is: the pass is measured over every record, none
        // read back from a spill file.
        history->setLiveRecordLimit(kRecords);
        VezaPacketGenerator generator(&symbols);
        for (unsigned r = 0; r < kRecords; ++r)
        {
            for (int c = 0; c < 8; ++c)
                generator.setScalarValue(symbols.getSymbol(wxString::Format("ch%d", c)),
                                         (r * (c + 1)) % 60000);
            history->process(generator.createVezaPacket(), -1);
        }
        // What a graph of all derived channels would require.
        for (const wxString& n : names)
            rt.getValueTable()[n] = 0.0;
    }
    ~DerivedWorld()
    {
        history.reset();
        rt.SetInput(nullptr);
        symbols.m_graph.clear();
        symbols.clear();
    }
    static constexpr unsigned kRecords = 360000;
    SymbolMgr symbols;
    RTDataMgrFacade rt{&symbols};
    STDataMgrFacade st;
    std::unique_ptr<RTDataInputVEZA> input;
    std::unique_ptr<LogHistoryMgr> history;
    std::vector<wxString> names;
};

// Heap in use, the large blocks the allocator maps apart included.
double heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return double(info.uordblks) + double(info.hblkhd);
}

/// Resident memory of the process in kB ("VmRSS", or "VmHWM" for its peak since the last reset).
double residentKB(const char* field)
{
    std::ifstream in("/proc/self/status");
    std::string line;
    const std::string key = std::string(field) + ":";
    while (std::getline(in, line))
        if (line.compare(0, key.size(), key) == 0)
            return std::atof(line.c_str() + key.size());
    return -1;
}

/// Starts a new peak of the resident memory at what the process holds now; false where the kernel
/// does not offer it.
bool resetResidentPeak()
{
    std::ofstream out("/proc/self/clear_refs");
    out << "5";
    out.flush();
    return static_cast<bool>(out);
}

// Argument: the threads the pass may use (0: as many as the program takes by default).
/// Processor seconds of the whole process (every thread), user and system.
double processCpuSeconds()
{
    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void BM_Recompute200DerivedChannels(benchmark::State& state)
{
    DerivedWorld world(200);
    world.history->setRecalcThreads(static_cast<unsigned>(state.range(0)));
    double peakMB = 0;
    double residentPeakMB = -1;
    size_t channels = 0;
    double cpuSeconds = 0;
    for (auto _ : state)
    {
        // What an earlier case freed stays resident in the allocator, and this pass would reuse it without
        // raising the peak: it goes back to the system first, outside the time.
        state.PauseTiming();
        ::malloc_trim(0);
        state.ResumeTiming();
        const double cpuBefore = processCpuSeconds();
        const double residentBefore = residentKB("VmRSS");
        const bool peakKnown = resetResidentPeak() && residentBefore >= 0;
        const double before = heapInUse();
        wxString2Int2DoubleHash series;
        wxVariantHashHash extra;
        world.history->getHistoryOptimized(0, DerivedWorld::kRecords - 1, series, extra);
        benchmark::DoNotOptimize(series.size());
        cpuSeconds += processCpuSeconds() - cpuBefore;
        channels = series.size();
        // The answer is whole here: what it holds is the heap the pass added and kept.
        peakMB = std::max(peakMB, (heapInUse() - before) / (1024.0 * 1024.0));
        if (peakKnown)
            residentPeakMB = std::max(residentPeakMB, (residentKB("VmHWM") - residentBefore) / 1024.0);
        if (series.size() < 200)
            state.SkipWithError("derived channels missing");
    }
    // The pass holds its answer at the end, so a peak below the answer's size measured pages the process
    // already had: no figure then.
    const bool peakMeasured = residentPeakMB >= 0 && residentPeakMB >= peakMB;
    if (!peakMeasured)
        residentPeakMB = -1;
    state.counters["answer_MB"] = peakMB;
    // The most the process held beyond its start during the pass: the answer and whatever the pass
    // needed on the way (-1 where the kernel does not tell or the peak was not measured).
    state.counters["peak_MB"] = residentPeakMB;
    // What the columns of the answer hold alone (a double per channel and record), and the peak beyond.
    const double columnsMB = double(channels) * DerivedWorld::kRecords * sizeof(double) / (1024.0 * 1024.0);
    state.counters["channels"] = static_cast<double>(channels);
    state.counters["threads"] = world.history->recalcThreads();
    // The CPU column above counts the benchmark's own thread; this counts the pass's workers too.
    state.counters["process_cpu_s"] = cpuSeconds / static_cast<double>(state.iterations());
    state.counters["formulas_apart"] = static_cast<double>(world.history->deferredFormulaCount());
    state.counters["columns_MB"] = columnsMB;
    if (residentPeakMB >= 0)
    {
        state.counters["beyond_columns_MB"] = residentPeakMB - columnsMB;
        state.counters["peak_per_columns"] = columnsMB > 0 ? residentPeakMB / columnsMB : 0.0;
    }
    state.SetLabel(peakMeasured
                       ? "aim < 3 s, peak <= 1.1x the columns"
                       : "aim < 3 s, peak <= 1.1x the columns; peak not measured (run the case alone)");
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * DerivedWorld::kRecords);
    state.counters["us_per_record"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * DerivedWorld::kRecords,
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert, benchmark::Counter::kIs1000);
}
BENCHMARK(BM_Recompute200DerivedChannels)
    ->Arg(1)
    ->Arg(2)
    ->Arg(0)
    ->Unit(benchmark::kSecond)
    ->UseRealTime()
    ->Iterations(1);

/// Notes the heap in use at the first record it is handed: the pass then holds every computed record.
class PeakFilter : public LogFilter
{
public:
    PeakFilter() : LogFilter("d0 > 0") {}
    void processData(const DoubleHash&, bool passed) override
    {
        if (!m_seen)
            m_peak = heapInUse();
        m_seen = true;
        m_passed += passed;
    }
    /// Measured as the heap before the pass is (heapInUse), so that their difference is what the pass holds.
    double m_peak = 0;
    bool m_seen = false;
    long m_passed = 0;
};

void BM_FilterPassPeakMemory(benchmark::State& state)
{
    DerivedWorld world(static_cast<int>(state.range(0)));
    double peakMB = 0;
    for (auto _ : state)
    {
        PeakFilter filter;
        world.history->registerLogFilter(&filter);
        const double before = heapInUse();
        world.history->processFilter(0, DerivedWorld::kRecords - 1);
        world.history->unregisterLogFilter(&filter);
        peakMB = (filter.m_peak - before) / (1024.0 * 1024.0);
    }
    state.counters["peak_MB"] = peakMB;
    state.counters["bytes_per_record"] = peakMB * 1024 * 1024 / DerivedWorld::kRecords;
}
BENCHMARK(BM_FilterPassPeakMemory)->Arg(20)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);
} // namespace
