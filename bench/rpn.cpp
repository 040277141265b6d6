// Speed of the formula evaluator on the realtime path: one cached formula, and a derived-channel pass
// of 200 formulas over one record. The record pass evaluates through formula handles, as the bulk log
// conversion does; the *_Text runs find each formula by its text, the *_TokenPath runs find it by its
// text and walk the tokens instead of the prepared form. The *_AgainstMuparser runs time the same
// formulas in a bytecode evaluator of another make in the same run, interleaved, and report the ratio
// (goal: at most its time), also over a table of short formulas by handle and by text. That evaluator
// folds a multiply and a following divide by a number into one multiply (a rounding ours keeps apart, as
// every result stays bit for bit what the formula's order of operations gives).
// The Debian library is built for narrow strings: its header comes before the framework's, which switch
// the text macros to wide characters.
#include <muParser.h>
#undef _T

#include "common/RPNParser.h"
#include "common/VariableData.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <functional>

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

// A derived channel whose input the record lacks (the replay's and the link's records carry no "dt"): the
// cost per record of finding that it cannot be computed. The _Unwound run parses the formula and unwinds
// its "variable not found" every time, as every record did before the parser kept the formula's inputs.
static void missingInput(benchmark::State& state, bool unwound)
{
    VariableDataDH vars;
    vars.addValue("map", 95);
    RPNParser parser;
    parser.setShowExceptions(false);
    parser.setVariableData(&vars);
    const wxString formula = "(map - map[-1]) / dt";
    double result = 0;
    for (auto _ : state)
    {
        result = unwound ? parser.calculateNoCache(formula) : parser.calculate(formula);
        benchmark::DoNotOptimize(result);
    }
}
static void BM_MissingInput(benchmark::State& state)
{
    missingInput(state, false);
}
BENCHMARK(BM_MissingInput);
static void BM_MissingInput_Unwound(benchmark::State& state)
{
    missingInput(state, true);
}
BENCHMARK(BM_MissingInput_Unwound);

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

namespace {

/// Times `ours` and `theirs` (each one pass over the same formulas) in alternating rounds, so that both see
/// the same load, and reports the time of a pass of each and their ratio.
void againstMuparser(benchmark::State& state, const std::function<double()>& ours,
                     const std::function<double()>& theirs)
{
    using Clock = std::chrono::steady_clock;
    constexpr int Rounds = 200;
    double oursTime = 0;
    double theirsTime = 0;
    long passes = 0;
    for (auto _ : state)
    {
        auto t0 = Clock::now();
        for (int i = 0; i < Rounds; ++i)
        {
            benchmark::DoNotOptimize(ours());
        }
        auto t1 = Clock::now();
        for (int i = 0; i < Rounds; ++i)
        {
            benchmark::DoNotOptimize(theirs());
        }
        auto t2 = Clock::now();
        oursTime += std::chrono::duration<double, std::nano>(t1 - t0).count();
        theirsTime += std::chrono::duration<double, std::nano>(t2 - t1).count();
        passes += Rounds;
    }
    state.counters["ours_ns"] = passes ? oursTime / passes : 0.0;
    state.counters["muparser_ns"] = passes ? theirsTime / passes : 0.0;
    state.counters["ratio"] = theirsTime > 0 ? oursTime / theirsTime : 0.0;
    state.SetLabel("aim ratio <= 1.0");
}

double floorOf(double v)
{
    return std::floor(v);
}

/// The variables both evaluators read from, by handle or text on our side and by address on theirs.
struct ThreeVariables
{
    ThreeVariables()
    {
        vars.addValue("rpm", rpm);
        vars.addValue("map", map);
        vars.addValue("tps", tps);
        vars.addValue("clt", clt);
        parser.setVariableData(&vars);
        mu.DefineVar("rpm", &rpm);
        mu.DefineVar("map", &map);
        mu.DefineVar("tps", &tps);
        mu.DefineVar("clt", &clt);
        mu.DefineFun("floor", floorOf);
    }
    void set(const wxString& formula)
    {
        text = formula;
        handle = RPNFormula(formula);
        mu.SetExpr(formula.ToStdString());
    }
    double byText()
    {
        double result = 0;
        parser.calculate(text, result);
        return result;
    }
    double rpm = 3500;
    double map = 95;
    double tps = 40;
    double clt = 85;
    VariableDataDH vars;
    RPNParser parser;
    wxString text;
    RPNFormula handle;
    mu::Parser mu;
};

void compareOne(benchmark::State& state, const wxString& formula, Path path = Path::Handle)
{
    ThreeVariables v;
    v.set(formula);
    if (std::abs(v.parser.calculate(v.handle) - v.mu.Eval()) > 1e-9 ||
        v.byText() != v.parser.calculate(v.handle))
    {
        state.SkipWithError("the evaluators disagree");
        return;
    }
    if (path == Path::Text)
    {
        againstMuparser(
            state, [&] { return v.byText(); }, [&] { return v.mu.Eval(); });
    }
    else
    {
        againstMuparser(
            state, [&] { return v.parser.calculate(v.handle); }, [&] { return v.mu.Eval(); });
    }
}

/// Short formulas of the kinds derived channels, menus, validation rules and filters hold as text, each
/// timed by handle and by text (the same string object every call, as those callers pass it).
const char* const formulaTable[] = {
    "rpm * 2 + map",
    "(rpm - 500) / 40 + map * 0.5 - clt",
    "rpm * map / 100",
    "rpm * map / 100 + tps * 2 - 7",
    "clt * 1.8 + 32",
    "(map - 10) * (tps + 5) / (rpm + 1)",
    "map > 100 ? rpm / 2 : rpm * 2 - tps",
    "floor(rpm / 100) * 100 + map",
};

const bool formulaTableRegistered = [] {
    for (const char* formula : formulaTable)
    {
        for (Path path : {Path::Handle, Path::Text})
        {
            const std::string name = std::string("BM_FormulaTable_AgainstMuparser/") +
                                     (path == Path::Handle ? "handle/" : "text/") + formula;
            benchmark::RegisterBenchmark(
                name.c_str(), [formula, path](benchmark::State& state) { compareOne(state, formula, path); });
        }
    }
    return true;
}();

} // namespace

static void BM_TwoOperatorFormula_AgainstMuparser(benchmark::State& state)
{
    compareOne(state, "rpm * map / 100");
}
BENCHMARK(BM_TwoOperatorFormula_AgainstMuparser);

static void BM_CachedFormula_AgainstMuparser(benchmark::State& state)
{
    compareOne(state, "rpm * map / 100 + tps * 2 - 7");
}
BENCHMARK(BM_CachedFormula_AgainstMuparser);

static void BM_DerivedChannelRecord_AgainstMuparser(benchmark::State& state)
{
    std::vector<double> channels(60);
    DoubleHash record(100);
    for (int i = 0; i < 60; ++i)
    {
        channels[size_t(i)] = i * 1.5;
        record[wxString::Format("ch%d", i)] = i * 1.5;
    }
    VariableDataDH vars(&record);
    RPNParser parser;
    parser.setVariableData(&vars);
    std::vector<RPNFormula> handles;
    std::vector<mu::Parser> theirs(200);
    for (int i = 0; i < 200; ++i)
    {
        const wxString formula = wxString::Format("ch%d * %d / 10 + ch%d > 20 ? ch%d - 1 : floor(ch%d * 0.5)",
                                                  i % 60, i + 1, (i * 7) % 60, (i * 3) % 60, (i * 11) % 60);
        handles.emplace_back(formula);
        mu::Parser& p = theirs[size_t(i)];
        for (int c = 0; c < 60; ++c)
        {
            p.DefineVar(wxString::Format("ch%d", c).ToStdString(), &channels[size_t(c)]);
        }
        p.DefineFun("floor", floorOf);
        p.SetExpr(formula.ToStdString());
        if (std::abs(parser.calculate(handles.back()) - p.Eval()) > 1e-9)
        {
            state.SkipWithError("the evaluators disagree");
            return;
        }
    }
    againstMuparser(
        state,
        [&] {
            double sum = 0;
            for (RPNFormula& h : handles)
            {
                sum += parser.calculate(h);
            }
            return sum;
        },
        [&] {
            double sum = 0;
            for (mu::Parser& p : theirs)
            {
                sum += p.Eval();
            }
            return sum;
        });
}
BENCHMARK(BM_DerivedChannelRecord_AgainstMuparser)->Unit(benchmark::kMicrosecond);
