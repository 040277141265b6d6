// Block log speed: writing through VEZAFileLogger, loading a 100 MB log into the packet store, and the
// store's memory per packet beyond the frame bytes themselves.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <malloc.h>
#include <random>
#include <string>
#include <vector>

#include <wx/filename.h>

#include "comm/packets/QUORLogBuffer.h"
#include "comm/packets/VEZAFileLogger.h"

#include "bench/BenchLogMix.h"

namespace {
using benchlog::makePackets;
using benchlog::TempFolder;

// Both benchmarks share one packet set, built from this target size. Writing it out is the timed
// work of the first and the untimed setup of the second, so the log loaded holds the very packets
// whose frame sizes are subtracted from the heap growth. Throughput is file bytes over wall-clock
// time, which also counts waiting on the disk.
constexpr size_t kLogBytes = 100u * 1024 * 1024;

// Built on the first call and kept until the program ends; make that first call outside timed
// code.
const std::vector<VEZAPacket>& packets()
{
    static const std::vector<VEZAPacket> all = [] {
        std::vector<VEZAPacket> made;
        makePackets(kLogBytes, [&made](const VEZAPacket& packet) { made.push_back(packet); });
        return made;
    }();
    return all;
}

wxString writeLog(const wxString& name)
{
    VEZAFileLogger logger(512);
    logger.setFile(name);
    logger.setHeader("# Quor Log Header, 512 byte\nBlockSize=512\nLogVersion=2\n");
    logger.enableLog(true);
    for (const VEZAPacket& packet : packets())
        logger.process(packet);
    // Logging is switched off before returning because callers go on to measure or load the file.
    logger.enableLog(false);
    return name;
}

void BM_WriteBlockLog(benchmark::State& state)
{
    TempFolder folder;
    const wxString name = folder.path + "/write.quorlog";
    // Called just to build the set now, so the first timed write does not pay for it.
    packets();
    for (auto _ : state)
        writeLog(name);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * wxFileName::GetSize(name).GetValue());
}
BENCHMARK(BM_WriteBlockLog)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LoadBlockLog(benchmark::State& state)
{
    TempFolder folder;
    const wxString name = writeLog(folder.path + "/load.quorlog");
    const int64_t fileBytes = wxFileName::GetSize(name).GetValue();
    size_t frameBytes = 0;
    for (const VEZAPacket& packet : packets())
        frameBytes += static_cast<size_t>(packet.frameSize());
    double overhead = 0;
    for (auto _ : state)
    {
        // Heap bytes in use before the store exists; the second reading comes while store and
        // header are both alive, so the header's entries count as overhead too.
        const size_t before = mallinfo2().uordblks;
        QUORLogBuffer store;
        StringHash header;
        long version = 0;
        store.loadLogFromFile(name, header, version);
        const size_t after = mallinfo2().uordblks;
        const double count = store.getHistoryCount(QUORLogBuffer::CLASS_ALL);
        // Growth of 110 bytes per packet with frames averaging 100 gives 10. Each round overwrites
        // the figure, so the last one is reported.
        overhead = (static_cast<double>(after - before) - static_cast<double>(frameBytes)) / count;
        state.PauseTiming();
        // Emptied while the timer is stopped, so freeing the packets is not charged to loading.
        store.clearBuffer();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * fileBytes);
    state.counters["packets"] = static_cast<double>(packets().size());
    state.counters["overhead_bytes_per_packet"] = overhead;
}
BENCHMARK(BM_LoadBlockLog)->Unit(benchmark::kMillisecond)->UseRealTime();
} // namespace
