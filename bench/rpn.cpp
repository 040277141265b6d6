// Speed of the formula evaluator on the realtime path: one cached formula, and a derived-channel pass
// of 200 formulas over one record; the *_TokenPath runs walk the tokens instead of the prepared form.
#include "common/RPNParser.h"
#include "common/VariableData.h"

#include <benchmark/benchmark.h>

static void cachedFormula(benchmark::State& state, bool prepared)
{
    VariableDataDH vars;
    vars.addValue("rpm", 3500);
    vars.addValue("map", 95);
    vars.addValue("tps", 40);
    RPNParser parser;
    parser.setPreparedForms(prepared);
    parser.setVariableData(&vars);
    const wxString formula = "rpm * map / 100 + tps * 2 - 7";
    double result = 0;
    for (auto _ : state)
    {
        parser.calculate(formula, result);
        benchmark::DoNotOptimize(result);
    }
}
static void BM_CachedFormula(benchmark::State& state)
{
    cachedFormula(state, true);
}
BENCHMARK(BM_CachedFormula);

static void BM_CachedFormula_TokenPath(benchmark::State& state)
{
    cachedFormula(state, false);
}
BENCHMARK(BM_CachedFormula_TokenPath);

static void derivedChannelRecord(benchmark::State& state, bool prepared)
{
    DoubleHash record(100);
    for (int i = 0; i < 60; ++i)
    {
        record[wxString::Format("ch%d", i)] = i * 1.5;
    }
    VariableDataDH vars(&record);
    RPNParser parser;
    parser.setPreparedForms(prepared);
    parser.setVariableData(&vars);
    std::vector<wxString> formulas;
    for (int i = 0; i < 200; ++i)
    {
        formulas.push_back(wxString::Format("ch%d * %d / 10 + ch%d > 20 ? ch%d - 1 : floor(ch%d * 0.5)",
                                            i % 60, i + 1, (i * 7) % 60, (i * 3) % 60, (i * 11) % 60));
    }
    for (auto _ : state)
    {
        for (size_t i = 0; i < formulas.size(); ++i)
        {
            double value = 0;
            parser.calculate(formulas[i], value);
            benchmark::DoNotOptimize(value);
        }
    }
    state.counters["us/record"] = benchmark::Counter(
        double(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

static void BM_DerivedChannelRecord(benchmark::State& state)
{
    derivedChannelRecord(state, true);
}
BENCHMARK(BM_DerivedChannelRecord)->Unit(benchmark::kMicrosecond);

static void BM_DerivedChannelRecord_TokenPath(benchmark::State& state)
{
    derivedChannelRecord(state, false);
}
BENCHMARK(BM_DerivedChannelRecord_TokenPath)->Unit(benchmark::kMicrosecond);
