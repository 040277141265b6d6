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

namespace {
constexpr size_t kLogBytes = 100u * 1024 * 1024;

/// A realistic mix: mostly realtime blocks with a seconds counter, some RT_TIME, markers and pages.
std::vector<VEZAPacket> makePackets(size_t bytes)
{
    std::mt19937 rng(1);
    std::vector<VEZAPacket> packets;
    size_t total = 0;
    unsigned counter = 0;
    unsigned ms = 0;
    unsigned char payload[255];
    while (total < bytes)
    {
        const unsigned pick = rng() % 16;
        unsigned char type = 7;
        int length = 0;
        if (pick < 12)
        {
            length = 60 + static_cast<int>(rng() % 100);
            for (int i = 0; i < length; ++i)
                payload[i] = static_cast<unsigned char>(rng());
            payload[0] = 0;
            payload[1] = 0;
            payload[2] = 1;
            payload[3] = static_cast<unsigned char>(++counter / 20);
        }
        else if (pick < 14)
        {
            type = 147;
            length = 4;
            ms += 50;
            payload[0] = static_cast<unsigned char>(ms >> 24);
            payload[1] = static_cast<unsigned char>(ms >> 16);
            payload[2] = static_cast<unsigned char>(ms >> 8);
            payload[3] = static_cast<unsigned char>(ms);
        }
        else if (pick == 14)
        {
            type = 5;
            length = 200;
            std::fill(payload, payload + length, 0x0A);
            payload[0] = static_cast<unsigned char>(1 + rng() % 20);
        }
        else
        {
            type = 146;
            length = 1;
            payload[0] = 2;
        }
        packets.emplace_back(0, type, static_cast<unsigned char>(length), payload, 0);
        total += static_cast<size_t>(length) + VEZAPacket::VEZA_FRAME_SIZE;
    }
    return packets;
}

struct TempFolder
{
    TempFolder()
    {
        std::string pattern = (wxFileName::GetTempDir() + "/quorbench-XXXXXX").ToStdString();
        if (!mkdtemp(pattern.data()))
            std::abort();
        path = pattern;
    }
    ~TempFolder() { wxFileName::Rmdir(path, wxPATH_RMDIR_RECURSIVE); }
    wxString path;
};

const std::vector<VEZAPacket>& packets()
{
    static const std::vector<VEZAPacket> all = makePackets(kLogBytes);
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
    logger.enableLog(false);
    return name;
}

void BM_WriteBlockLog(benchmark::State& state)
{
    TempFolder folder;
    const wxString name = folder.path + "/write.quorlog";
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
        const size_t before = mallinfo2().uordblks;
        QUORLogBuffer store;
        StringHash header;
        long version = 0;
        store.loadLogFromFile(name, header, version);
        const size_t after = mallinfo2().uordblks;
        const double count = store.getHistoryCount(QUORLogBuffer::CLASS_ALL);
        overhead = (static_cast<double>(after - before) - static_cast<double>(frameBytes)) / count;
        state.PauseTiming();
        store.clearBuffer();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * fileBytes);
    state.counters["packets"] = static_cast<double>(packets().size());
    state.counters["overhead_bytes_per_packet"] = overhead;
}
BENCHMARK(BM_LoadBlockLog)->Unit(benchmark::kMillisecond)->UseRealTime();
} // namespace
