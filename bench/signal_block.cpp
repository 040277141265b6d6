// One live block of the trigger-signal generator: 1024 frames (23 ms of sound at 44100) must take well
// under the time they play; goal 0.5 ms for the 60-2 wheel and the cosine 36-2-2-2 wheel.
#include "audio/SignalGen.h"
#include "common/Logger.h"

#include <benchmark/benchmark.h>

#include <vector>

static void GenerateBlock(benchmark::State& state, const char* code)
{
    Logger::setSilent(true);
    SignalGen gen;
    gen.setTriggerType(code);
    gen.initBlock(3000, 1.0, 44100);
    gen.setRpm(6000);
    std::vector<int16_t> block(2 * 1024);
    for (auto _ : state)
    {
        gen.generateBlock(block.data(), 1024);
        benchmark::DoNotOptimize(block.data());
    }
}
BENCHMARK_CAPTURE(GenerateBlock, m582, "m582")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(GenerateBlock, s362, "s362")->Unit(benchmark::kMicrosecond);
