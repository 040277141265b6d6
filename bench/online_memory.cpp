// What an online session keeps in memory: four hours of realtime records at 115200 baud (153.6 a second,
// about 2.2 million), each with its time packet, through the path the program's controller gives every
// packet of the link: the log writer (a block log on disk), the history with its realtime data manager.
// Reports the heap and the resident memory the session added, and per record; the log writer alone too;
// the history with no log written, when what it drops goes to its spill file (and the file's size); and
// how long reading back what memory dropped takes.
#include <benchmark/benchmark.h>

#include "comm/packets/VEZAFileLogger.h"
#include "data/RawLogHelper.h"
#include "tests/support/LogWorld.h"

#include <wx/filename.h>
#include <wx/init.h>
#include <wx/log.h>

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {
enum : unsigned char
{
    READ_SENSORS = 7,
    RT_TIME = 147
};

double residentMB()
{
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r"))
    {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return resident * static_cast<double>(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

double heapMB()
{
    malloc_trim(0);
    return mallinfo2().uordblks / (1024.0 * 1024.0);
}

void BM_FourHoursOnline(benchmark::State& state)
{
    wxInitializer init;
    wxLog::EnableLogging(false);
    const long records = state.range(0);
    // 0: the log writer alone; 1: the log and the history; 2: the history with logging off.
    const bool withHistory = state.range(1) != 0;
    const bool withLog = state.range(1) != 2;
    lhtest::LogWorld world;
    LogHistoryMgr history(&world.rt, &world.st, &world.registry);
    VEZAFileLogger logger;
    logger.setFile(world.dir.file("session.quorlog"));
    logger.setHeader(RawLogHelper::getQuorlogHeader(world.info, 2, false));
    logger.enableLog(withLog);
    // The history notes where the log has its records, so that those it drops can be read back; the
    // others it writes to its spill file.
    if (withHistory)
        history.setSessionLogWriter(&logger);
    history.setSpillFolder(world.dir.path());
    // A k7 record: the head bytes, 75 bytes of channels and their CRC; its time 6.5 ms after the last.
    std::vector<unsigned char> payload(78, 0);
    payload[2] = 1;
    // The longest a record took (the drop of the oldest records happens within one).
    double slowest = 0;
    const auto feed = [&](long from, long to) {
        for (long i = from; i < to; ++i)
        {
            const unsigned ms = static_cast<unsigned>(i * 1000 / 153.6);
            const unsigned char stamp[4] = {
                static_cast<unsigned char>(ms >> 24), static_cast<unsigned char>(ms >> 16),
                static_cast<unsigned char>(ms >> 8), static_cast<unsigned char>(ms)};
            const VEZAPacket time(0, RT_TIME, 4, stamp, 0);
            payload[3] = static_cast<unsigned char>(i);
            payload[4] = static_cast<unsigned char>(i >> 8);
            const VEZAPacket record(0, READ_SENSORS, static_cast<unsigned char>(payload.size()),
                                    payload.data(), 0);
            const auto start = std::chrono::steady_clock::now();
            for (const VEZAPacket* packet : {&time, &record})
            {
                logger.process(*packet);
                if (withHistory)
                    history.process(*packet, -1);
            }
            slowest = std::max(
                slowest,
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        }
    };
    // The first minute settles what every session holds (the managers' tables, the file's buffers).
    const long warm = 153 * 60;
    feed(0, warm);
    const double heapBefore = heapMB();
    const double residentBefore = residentMB();
    double peakResident = residentBefore;
    for (auto _ : state)
    {
        for (long done = warm; done < records;)
        {
            const long next = std::min(records, done + records / 20);
            feed(done, next);
            done = next;
            peakResident = std::max(peakResident, residentMB());
        }
    }
    const double heapGrowth = heapMB() - heapBefore;
    const double residentGrowth = residentMB() - residentBefore;
    // Reading back what memory dropped, while the log is still written: the oldest minute (what a graph
    // scrolled to the session's start shows), and one record for each of 1000 columns spread over the
    // whole session (a graph zoomed out to the four hours).
    double oldestMinuteMs = 0, spreadScreenMs = 0, readBackRight = 0;
    if (withHistory && history.getDroppedLiveRecords() > 0)
    {
        world.watch({"rpm"});
        std::vector<unsigned long> minute;
        for (unsigned long r = 0; r < 9216; ++r)
            minute.push_back(r);
        std::vector<unsigned long> spread;
        for (unsigned long c = 0; c < 1000; ++c)
            spread.push_back(c * history.getDroppedLiveRecords() / 1000);
        const auto timed = [&history](const std::vector<unsigned long>& records, double& right) {
            DoubleHashArray out;
            const auto start = std::chrono::steady_clock::now();
            history.readOlder(records, out);
            const double ms =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            for (size_t k = 0; k < out.size(); ++k)
            {
                const auto idx = out[k]->find(strLogIdxPos);
                right += idx != out[k]->end() && idx->second == static_cast<double>(records[k]) ? 1 : 0;
                delete out[k];
            }
            return ms;
        };
        oldestMinuteMs = timed(minute, readBackRight);
        spreadScreenMs = timed(spread, readBackRight);
        readBackRight /= static_cast<double>(minute.size() + spread.size());
    }
    const wxString spill = history.getStore()->archive.spillFile();
    const double spillMB = spill.empty() ? 0.0 : wxFileName::GetSize(spill).ToDouble() / (1024.0 * 1024.0);
    logger.enableLog(false);
    history.setSessionLogWriter(nullptr);
    state.counters["spillFileMB"] = spillMB;
    state.counters["records"] = static_cast<double>(records);
    state.counters["heapGrowthMB"] = heapGrowth;
    state.counters["residentGrowthMB"] = residentGrowth;
    state.counters["peakResidentGrowthMB"] = peakResident - residentBefore;
    state.counters["heapBytesPerRecord"] = heapGrowth * 1024 * 1024 / (records - warm);
    state.counters["historyRecords"] = history.getHistoryCount(LOG_CLASS_REALTIME);
    state.counters["slowestRecordMs"] = slowest;
    if (withHistory)
    {
        state.counters["readOldestMinuteMs"] = oldestMinuteMs;
        state.counters["read1000SpreadMs"] = spreadScreenMs;
        state.counters["readBackFound"] = readBackRight;
    }
}
} // namespace

// Four hours at 153.6 records a second; the log writer alone, then with the history, then the history
// alone with logging off.
BENCHMARK(BM_FourHoursOnline)
    ->ArgNames({"records", "history"})
    ->Args({2211840, 0})
    ->Args({2211840, 1})
    ->Args({2211840, 2})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();
