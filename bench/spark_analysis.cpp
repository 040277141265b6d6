// Spark tester speed: the analyser's sound path over one block of 1024 stereo frames (10.7 ms of sound at
// 96 kHz; the goal is under 0.2 ms), and the signal grid's scan of the 184,320 histogram cells (under 5 ms).
#include <benchmark/benchmark.h>

#include "audio/ui/SparkViewers.h"
#include "data/SignalProcessThread.h"

#include <cmath>
#include <random>
#include <vector>

namespace {
std::vector<short> ignitionBlocks(int blocks)
{
    std::vector<short> samples;
    std::mt19937 rng(5);
    std::uniform_int_distribution<int> noise(-1500, 1500);
    const int period = 1764;
    for (int i = 0; i < blocks * 1024; ++i)
    {
        const int f = i % period;
        const bool dwell = f >= 509 && f < 641;
        samples.push_back(short((dwell ? -16000 : 16000) + noise(rng)));
        samples.push_back(short((f < 200 ? 16000 : -16000) + noise(rng)));
    }
    return samples;
}

void ProcessBlock(benchmark::State& state)
{
    const std::vector<short> samples = ignitionBlocks(64);
    DoubleHash values;
    SignalProcessThread analyser(nullptr, nullptr, &values);
    size_t block = 0;
    for (auto _ : state)
    {
        analyser.processBlock(samples.data() + (block % 64) * 2048, 1024, 2);
        ++block;
    }
    state.SetLabel("one block of 1024 frames");
}
BENCHMARK(ProcessBlock)->Unit(benchmark::kMicrosecond);

void SignalGridScan(benchmark::State& state)
{
    Histogram histogram;
    std::mt19937 rng(9);
    for (int i = 0; i < 30; ++i)
        histogram.putInHistogram(uint16_t(rng() % 256), uint16_t(rng() % 720));
    for (auto _ : state)
        benchmark::DoNotOptimize(QuorSignalGridWidget::scan(histogram));
}
BENCHMARK(SignalGridScan)->Unit(benchmark::kMillisecond);
} // namespace
