// Speed of the live VE analyzer's sample: the operating point binned into its cell, the filter and a
// five-variable expression evaluated (parsed once per switch-on) and the value accumulated, on a 12 x 16
// table over a real configuration manager. Goal: under 20 us a sample.
#include "tests/rtdatastat/LiveVERig.h"
#include "tests/rtdatastat/SimEngine.h"

#include <benchmark/benchmark.h>

using namespace livetest;

static void sample(benchmark::State& state)
{
    SimEngine engine;
    LiveVERig rig(engine.rpmAxis, engine.loadAxis, &SimEngine::E);
    for (const char* name : {"veCurr", "lambda", "lambdaTarget", "coolant", "trim"})
        rig.define(rig.symbols.scalar(name, 9, 10), 1, 0, 255);
    rig.prepare();
    RTLiveAnalyzerSettingsValues settings;
    // Samples accumulate without a proposal: the cost of the sample alone.
    settings[RTLiveAnalyzerSettingsValues::MIN_SAMPLES] = 999999;
    rig.model.switchOn(settings, "veCurr * lambda / lambdaTarget + trim - trim * 0.5", "coolant > 60");
    std::vector<DoubleHash> records = engine.drive(4, 0.1);
    for (DoubleHash& r : records)
        r["trim"] = 1;
    size_t i = 0;
    for (auto _ : state)
    {
        rig.model.refresh(&records[i]);
        i = (i + 1) % records.size();
    }
    benchmark::DoNotOptimize(rig.model.m_totalCount);
}
BENCHMARK(sample)->Unit(benchmark::kMicrosecond);
