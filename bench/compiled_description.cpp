// Compiled firmware description speed: every value of one record (all 2,651 names of firmware 1.2.23),
// and 20 graph channels (pulse width, duty cycle, the rebuilt pulse width, the ignition chain, lambda,
// boost and knock) over an hour of records at 20 Hz. Aims: one record's names under 5 ms, the hour's
// channels under 2 s on one core.
#include <benchmark/benchmark.h>

#include "IniFile_1_2_23.h"
#include "tests/compiled/CompiledLog.h"

#include <random>

using namespace compiledtest;

namespace {

constexpr unsigned kHour = 72000;

/// A log of `records` seeded realtime records, 50 ms apart, after every configuration page.
struct Hour
{
    explicit Hour(unsigned records)
    {
        std::mt19937 random(3);
        const auto bytes = [&](size_t n) {
            std::vector<unsigned char> out(n);
            for (unsigned char& b : out)
                b = static_cast<unsigned char>(random());
            return out;
        };
        log.addPacket(config(bytes(255)));
        log.addPacket(config(bytes(255), 14));
        for (const TablePage& t : kTablePages)
            log.addPacket(table(static_cast<unsigned char>(t.id), bytes(static_cast<size_t>(t.size))));
        for (unsigned r = 0; r < records; ++r)
        {
            log.addPacket(rtTime(1000 + 50 * r));
            log.addPacket(realtime(bytes(75)));
        }
    }
    Model model;
    QUORLogBuffer log;
};

Hour& hour()
{
    static Hour h(kHour);
    return h;
}

void BM_AllNamesOfOneRecord(benchmark::State& state)
{
    Hour& h = hour();
    inifiles::IniFile_1_2_23 file(&h.log, &h.model.model, 23, BoolHash());
    DoubleHash values;
    for (const auto& entry : file.functions())
        values[entry.first] = 0;
    unsigned record = 1;
    for (auto _ : state)
    {
        file.calculate(record, values);
        record = record % (kHour - 1) + 1;
    }
    state.counters["names"] = static_cast<double>(values.size());
}
BENCHMARK(BM_AllNamesOfOneRecord)->Unit(benchmark::kMillisecond);

void BM_TwentyChannelsOverAnHour(benchmark::State& state)
{
    Hour& h = hour();
    inifiles::IniFile_1_2_23 file(&h.log, &h.model.model, 23, BoolHash());
    DoubleHash values;
    for (const char* name : {"pulseWidth",
                             "dutyCycle",
                             "calc_PulseWidth0",
                             "calc_spark1",
                             "calc_spark4",
                             "calc_spark9",
                             "calc_spark12",
                             "spark",
                             "lambda",
                             "afr",
                             "lambdatarget",
                             "calc_lambdaTarget0",
                             "calc_boostTarget5",
                             "boostDC",
                             "calc_boostRefDc4",
                             "knockval0",
                             "knock_avg",
                             "rpm",
                             "map",
                             "calc_gammaEnrichment8"})
        values[name] = 0;
    for (auto _ : state)
        for (unsigned r = 0; r < kHour; ++r)
            file.calculate(r, values);
    state.counters["records"] = kHour;
}
BENCHMARK(BM_TwentyChannelsOverAnHour)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
