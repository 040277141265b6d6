// CRC-16 steps over one 512-byte block: an SD-card sector (XMODEM) and a long VEZA packet (MODBUS); and
// the VEZA CRC of the frames a log holds, one call per frame of the given length, as opening a log takes
// them.
#include "common/Math.h"

#include <benchmark/benchmark.h>

#include <array>

namespace {
std::array<unsigned char, 512> block()
{
    std::array<unsigned char, 512> bytes{};
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<unsigned char>(i * 31 + 7);
    return bytes;
}

void BM_Crc16VezaBlock(benchmark::State& state)
{
    const auto bytes = block();
    for (auto _ : state)
    {
        unsigned short crc = 0xFFFF;
        for (unsigned char b : bytes)
            crc = Math::crc16_veza(crc, b);
        benchmark::DoNotOptimize(crc);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * bytes.size());
}
BENCHMARK(BM_Crc16VezaBlock);

void BM_Crc16XmodemBlock(benchmark::State& state)
{
    const auto bytes = block();
    for (auto _ : state)
    {
        unsigned short crc = 0;
        for (unsigned char b : bytes)
            crc = Math::crc16(crc, b);
        benchmark::DoNotOptimize(crc);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * bytes.size());
}
BENCHMARK(BM_Crc16XmodemBlock);
// The same blocks through the runs of eight bytes a step that packets, logs and card sectors use.
void BM_Crc16VezaRun(benchmark::State& state)
{
    const auto bytes = block();
    for (auto _ : state)
        benchmark::DoNotOptimize(Math::crc16_veza(0xFFFF, bytes.data(), bytes.size()));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * bytes.size());
    state.SetLabel("aim >= 1 GB/s");
}
BENCHMARK(BM_Crc16VezaRun);

void BM_Crc16VezaFrames(benchmark::State& state)
{
    const auto bytes = block();
    const size_t length = static_cast<size_t>(state.range(0));
    const size_t frames = bytes.size() / length;
    for (auto _ : state)
    {
        unsigned sum = 0;
        for (size_t i = 0; i < frames; ++i)
            sum += Math::crc16_veza(0xFFFF, bytes.data() + i * length, length);
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * frames * length));
}
BENCHMARK(BM_Crc16VezaFrames)->Arg(12)->Arg(20)->Arg(40)->Arg(130);

void BM_Crc16XmodemRun(benchmark::State& state)
{
    const auto bytes = block();
    for (auto _ : state)
        benchmark::DoNotOptimize(Math::crc16(0, bytes.data(), bytes.size()));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * bytes.size());
    state.SetLabel("aim >= 1 GB/s");
}
BENCHMARK(BM_Crc16XmodemRun);
} // namespace
