// Speed of the formula evaluator on the realtime path: one cached formula, and a derived-channel pass
// of 200 formulas over one record. The record pass evaluates through formula handles, as the bulk log
// conversion does; the *_Text runs find each formula by its text, the *_TokenPath runs find it by its
// text and walk the tokens instead of the prepared form.
#include "common/RPNParser.h"
#include "common/VariableData.h"

#include <benchmark/benchmark.h>

enum class Path
{
    Handle,
    Text,
    Tokens
};

static void cachedFormula(benchmark::State& state, Path path)
{
    VariableDataDH vars;
    vars.addValue("rpm", 3500);
    vars.addValue("map", 95);
    vars.addValue("tps", 40);
    RPNParser parser;
    parser.setPreparedForms(path != Path::Tokens);
    parser.setVariableData(&vars);
    const wxString formula = "rpm * map / 100 + tps * 2 - 7";
    RPNFormula handle(formula);
    double result = 0;
    for (auto _ : state)
    {
        if (path == Path::Handle)
        {
            parser.calculate(handle, result);
        }
        else
        {
            parser.calculate(formula, result);
        }
        benchmark::DoNotOptimize(result);
    }
}
static void BM_CachedFormula(benchmark::State& state)
{
    cachedFormula(state, Path::Text);
}
BENCHMARK(BM_CachedFormula);

static void BM_CachedFormula_Handle(benchmark::State& state)
{
    cachedFormula(state, Path::Handle);
}
BENCHMARK(BM_CachedFormula_Handle);

static void BM_CachedFormula_TokenPath(benchmark::State& state)
{
    cachedFormula(state, Path::Tokens);
}
BENCHMARK(BM_CachedFormula_TokenPath);

static void derivedChannelRecord(benchmark::State& state, Path path)
{
    DoubleHash record(100);
    for (int i = 0; i < 60; ++i)
    {
        record[wxString::Format("ch%d", i)] = i * 1.5;
    }
    VariableDataDH vars(&record);
    RPNParser parser;
    parser.setPreparedForms(path != Path::Tokens);
    parser.setVariableData(&vars);
    std::vector<wxString> formulas;
    for (int i = 0; i < 200; ++i)
    {
        formulas.push_back(wxString::Format("ch%d * %d / 10 + ch%d > 20 ? ch%d - 1 : floor(ch%d * 0.5)",
                                            i % 60, i + 1, (i * 7) % 60, (i * 3) % 60, (i * 11) % 60));
    }
    std::vector<RPNFormula> handles(formulas.begin(), formulas.end());
    for (auto _ : state)
    {
        for (size_t i = 0; i < formulas.size(); ++i)
        {
            double value = 0;
            if (path == Path::Handle)
            {
                parser.calculate(handles[i], value);
            }
            else
            {
                parser.calculate(formulas[i], value);
            }
            benchmark::DoNotOptimize(value);
        }
    }
    state.counters["us/record"] = benchmark::Counter(
        double(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

static void BM_DerivedChannelRecord(benchmark::State& state)
{
    derivedChannelRecord(state, Path::Handle);
}
BENCHMARK(BM_DerivedChannelRecord)->Unit(benchmark::kMicrosecond);

static void BM_DerivedChannelRecord_Text(benchmark::State& state)
{
    derivedChannelRecord(state, Path::Text);
}
BENCHMARK(BM_DerivedChannelRecord_Text)->Unit(benchmark::kMicrosecond);

static void BM_DerivedChannelRecord_TokenPath(benchmark::State& state)
{
    derivedChannelRecord(state, Path::Tokens);
}
BENCHMARK(BM_DerivedChannelRecord_TokenPath)->Unit(benchmark::kMicrosecond);
