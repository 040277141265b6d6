// The custom-value gauge's refresh: four placeholders filled from expressions over a 300-symbol realtime
// table (goal: under 0.2 ms per refresh).
#include "widgets/multi/CustomValueText.h"

#include <benchmark/benchmark.h>

static void CustomValueRefresh(benchmark::State& state)
{
    DoubleHash table;
    for (int i = 0; i < 300; ++i)
        table[wxString::Format("sym%d", i)] = i * 1.5;
    table["rpm"] = 4250;
    table["map"] = 98;
    table["afr"] = 14.2;
    table["coolant"] = 87;
    CustomValueText text;
    text.parse("\"%d rpm\\n%.1f kPa\\n%.2f AFR\\n%d\", rpm, map / 2, afr * 1.01, coolant > 90");
    for (auto _ : state)
        benchmark::DoNotOptimize(text.render(table));
}
BENCHMARK(CustomValueRefresh)->Unit(benchmark::kMicrosecond);
