// The prepared form of cached formulas: the same results, failures and log lines as walking the tokens,
// also through formula handles, and variables that follow their table when it is cleared, shrunk or
// replaced; handles that outlive their cached formula or their parser.
#include "common/QuorMatrix.h"
#include "common/RPNParser.h"
#include "common/VariableData.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace {
/// Counts how often the evaluator asks for addresses.
class CountingSource : public VariableDataDH
{
public:
    using VariableDataDH::VariableDataDH;
    bool bindValue(const wxString& name, Binding& binding) override
    {
        ++binds;
        return VariableDataDH::bindValue(name, binding);
    }
    int binds = 0;
};

/// Hands out no addresses, and its value changes on every read.
class TickingSource : public VariableData
{
public:
    bool getValue(const wxString& name, double* value, IntSet*) override
    {
        if (name != "tick")
        {
            return false;
        }
        *value = ++m_ticks;
        return true;
    }
    bool getValue(const wxString&, QuorMatrix<double>&) override { return false; }

private:
    double m_ticks = 0;
};
} // namespace

namespace {
void fillRound(VariableDataDH& vars, int round)
{
    vars.addValue("x", 2 + round);
    vars.addValue("a", 1);
    vars.addValue("b", 5 - round);
    vars.addValue("a-b", 7);
    vars.addValue("rpm", 3000 + 250 * round);
    vars.addValue("rpm[-1]", 100);
    vars.addValue("map", 95.5 - round);
    vars.addValue("tps", 40);
    vars.addValue("big", 3e9);
    vars.addValue("zero", 0);
    vars.addValue("nan", std::numeric_limits<double>::quiet_NaN());
    vars.addValue("lat", 47.0 + 0.001 * round);
    vars.addValue("lon", 19.0 + 0.001 * round * round);
}

struct Outcome
{
    bool ok;
    double value;
};

bool sameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

const char* const formulas[] = {
    // arithmetic, precedence, signs
    "rpm * map / 100 + tps * 2 - 7",
    "1 + 2 * 3",
    "x*-3",
    "a-b",
    "rpm[-1] + 1",
    "0.1 + 0.2 - x / 3",
    // chains: a variable, then each operator with a number or a variable
    "x * 1.8 + 32",
    "(rpm - 500) / 40 + map",
    "map / x / b * 3 - rpm",
    "x / zero - b",
    "nan * x + a",
    "x + b",
    "rpm",
    "x - -2.5",
    // division by zero gives infinities and NaN; mod by zero is an error
    "1 / 0",
    "-x / zero",
    "zero / zero",
    "x / (a - 1)",
    "7 mod 0",
    "x mod (a - 1)",
    "-7 mod 3",
    "big mod 7",
    "-2147483648 mod -1",
    // integer and logic operators
    "big | 0",
    "-1 & -1",
    "x << 33",
    "-8 >> 1",
    "~x",
    "!x",
    "!~0",
    "x ^ b",
    "x && zero",
    "zero || b",
    "nan && 1",
    "!nan",
    "nan == nan",
    "x < b",
    "x <= 2",
    "x == 2",
    "x != 2",
    "x >= b",
    "x > b",
    // conditionals
    "x > 1 ? x * 10 : 0",
    "1 ? 0 : 1 ? 7 : 8",
    "nan ? 1 : 2",
    "zero ? a : b ? x : rpm",
    // conditionals whose untaken branch fails, keeps state or reads an unknown name
    "x > 1 ? x * 10 : unknown",
    "zero ? unknown : 2",
    "nan ? 1 : 7 mod zero",
    "zero ? ln(zero) : x",
    "x ? sum(1) : 2",
    "zero ? sum(1) : b",
    "x > 2 ? log2(8) : switchCase8(9, 1, 2, 3, 4, 5, 6, 7, 8)",
    "(zero ? a : b) > 2 ? rpm / zero : floor(map)",
    // functions
    "floor(x * 1.5) + floor(b / 2)",
    "floor 2.5",
    "log2(8) + ln(x) * exp(a)",
    "log2(zero)",
    "ln(zero - 1)",
    "log2(nan)",
    "interpolate(0, 10, 0, 100, x)",
    "interpolate(5, 5, 1, 2, 9)",
    "switchCase8(x, 10, 11, 12, 13, 14, 15, 16, 17)",
    "switchCase8(b * 2, 1, 2, 3, 4, 5, 6, 7, 8)",
    "sum(x) + sum(1)",
    "getGpsDistance(lat, lon)",
    "getGpsCourse(lat, lon)",
    // unknown names, short stacks, texts and what only the tokens can do
    "unknown + 1",
    "x + unknown * 0",
    "-x",
    "x +",
    "",
    "1 2",
    "(1 + 2",
    "\"abc\"",
    "\"abc\" + 1",
    "table(0, \"no-such-table.txt\")",
    "interpolate2d(\"ax\", \"cv\", x)",
    "x = b",
};

enum class Path
{
    Tokens,
    Prepared,
    Handle // prepared forms reached through a handle kept for each formula
};

/// Every formula three times (the first parses, the others find the cache), with new values each round.
std::vector<Outcome> runAll(Path path, std::vector<std::string>& log, int& binds)
{
    LogCapture capture;
    CountingSource vars;
    RPNParser parser;
    parser.setPreparedForms(path != Path::Tokens);
    parser.setVariableData(&vars);
    std::vector<RPNFormula> handles(std::begin(formulas), std::end(formulas));
    std::vector<Outcome> outcomes;
    for (int round = 0; round < 3; ++round)
    {
        fillRound(vars, round);
        for (size_t i = 0; i < handles.size(); ++i)
        {
            Outcome outcome{false, -12345.0};
            outcome.ok = path == Path::Handle ? parser.calculate(handles[i], outcome.value)
                                              : parser.calculate(formulas[i], outcome.value);
            outcomes.push_back(outcome);
        }
    }
    log = capture.lines();
    binds = vars.binds;
    return outcomes;
}
} // namespace

TEST(RPNPreparedForm, GivesTheTokenPathsResultsFailuresAndLogLines)
{
    std::vector<std::string> tokenLog;
    int tokenBinds = 0;
    const std::vector<Outcome> tokens = runAll(Path::Tokens, tokenLog, tokenBinds);
    EXPECT_EQ(tokenBinds, 0);
    // The table shows that the token path did real work: failures were logged and values moved.
    EXPECT_FALSE(tokenLog.empty());
    EXPECT_EQ(tokens[0].value, 3000 * 95.5 / 100 + 40 * 2 - 7);
    const size_t count = sizeof(formulas) / sizeof(formulas[0]);

    for (Path path : {Path::Prepared, Path::Handle})
    {
        SCOPED_TRACE(path == Path::Handle ? "through handles" : "by text");
        std::vector<std::string> log;
        int binds = 0;
        const std::vector<Outcome> outcomes = runAll(path, log, binds);
        EXPECT_GT(binds, 0) << "the prepared form ran";
        ASSERT_EQ(outcomes.size(), tokens.size());
        for (size_t i = 0; i < outcomes.size(); ++i)
        {
            SCOPED_TRACE(std::string(formulas[i % count]) + " round " + std::to_string(i / count));
            EXPECT_EQ(outcomes[i].ok, tokens[i].ok);
            EXPECT_TRUE(sameBits(outcomes[i].value, tokens[i].value))
                << outcomes[i].value << " against " << tokens[i].value;
        }
        EXPECT_EQ(log, tokenLog);
    }
}

TEST(RPNPreparedForm, HandlesOutliveTheirCachedFormulaAndTheirParser)
{
    DoubleHash table;
    table["a"] = 1;
    table["b"] = 2;
    VariableDataDH vars(&table);
    RPNFormula handle("a * 10 + b + sum(1)");
    RPNFormula plain("a + b");
    {
        RPNParser parser;
        parser.setVariableData(&vars);
        EXPECT_EQ(parser.calculate(handle), 13);
        EXPECT_EQ(parser.calculate(handle), 14) << "the running sum lives in the cached formula";
        EXPECT_EQ(parser.cacheSize(), 1u);

        // Pushed out of the cache by other formulas: converted afresh, its sum starting again, as a
        // lookup of its text would.
        for (size_t i = 0; i < RPNParser::CacheCapacity; ++i)
        {
            parser.calculate(wxString::Format("%d + 1", int(i)));
        }
        EXPECT_EQ(parser.calculate(handle), 13);
        EXPECT_EQ(parser.calculate(handle), 14);

        // Used through its handle only, the formula stays among the recently used ones.
        for (size_t i = 0; i < RPNParser::CacheCapacity - 1; ++i)
        {
            parser.calculate(wxString::Format("%d + 2", int(i)));
            if (i % 1000 == 0)
            {
                parser.calculate(handle);
            }
        }
        EXPECT_EQ(parser.calculate(handle), 12 + 13) << "kept: its sum went on through ten more uses";

        parser.reset();
        EXPECT_EQ(parser.calculate(handle), 13);

        // A replaced table is followed; a missing variable fails without touching the result and drops
        // the formula, which the next evaluation converts again.
        DoubleHash other;
        other["a"] = 4;
        other["b"] = 5;
        table = other;
        EXPECT_EQ(parser.calculate(handle), 47);
        EXPECT_EQ(parser.calculate(plain), 9);
        table.erase("b");
        double result = -1;
        EXPECT_FALSE(parser.calculate(handle, result));
        EXPECT_FALSE(parser.calculate(plain, result));
        EXPECT_EQ(result, -1);
        table["b"] = 6;
        EXPECT_EQ(parser.calculate(handle), 47);
        EXPECT_EQ(parser.calculate(plain), 10);
        table.clear();
        table["a"] = 2;
        table["b"] = 3;
        EXPECT_EQ(parser.calculate(plain), 5);
    }

    // The parser that cached them is gone; another one serves the same handles.
    RPNParser next;
    next.setVariableData(&vars);
    EXPECT_EQ(next.calculate(handle), 24);
    EXPECT_EQ(next.calculate(plain), 5);
    RPNParser third;
    third.setVariableData(&vars);
    EXPECT_EQ(third.calculate(handle), 24) << "a handle moved to another parser converts its text there";
    EXPECT_EQ(next.calculate(handle), 25) << "each parser keeps its own cached formula";
    EXPECT_EQ(next.calculate(handle), 26);

    RPNFormula empty;
    double result = -1;
    EXPECT_FALSE(next.calculate(empty, result));
    EXPECT_EQ(result, -1);
}

TEST(RPNPreparedForm, VariablesFollowTheirTableWhenItIsClearedShrunkOrReplaced)
{
    DoubleHash table;
    table["a"] = 1;
    table["b"] = 2;
    CountingSource vars(&table);
    RPNParser parser;
    parser.setVariableData(&vars);
    const wxString formula = "a * 10 + b";

    EXPECT_EQ(parser.calculate(formula), 12);
    EXPECT_EQ(vars.binds, 2);
    table["a"] = 3;
    for (int i = 0; i < 1000; ++i)
    {
        table[wxString::Format("n%d", i)] = i; // the table grows and rehashes; entries stay where they are
    }
    EXPECT_EQ(parser.calculate(formula), 32);
    EXPECT_EQ(vars.binds, 2) << "overwriting and inserting keep the bindings";

    table.clear();
    table["z"] = 0;
    table["b"] = 5;
    table["a"] = 7;
    EXPECT_EQ(parser.calculate(formula), 75);
    EXPECT_EQ(vars.binds, 4) << "a cleared table is looked up again";

    table.erase("b");
    double result = -1;
    EXPECT_FALSE(parser.calculate(formula, result));
    EXPECT_EQ(result, -1);
    table["b"] = 1;
    EXPECT_EQ(parser.calculate(formula), 71);

    DoubleHash other;
    other["b"] = 4;
    other["a"] = 4;
    table = other;
    EXPECT_EQ(parser.calculate(formula), 44);
    table.erase(table.find("a"));
    EXPECT_FALSE(parser.calculate(formula, result));

    // A table copied from another starts with its own count, so it never matches a stale binding.
    DoubleHash copy(table);
    EXPECT_NE(copy.generation(), table.generation());
    const uint64_t before = table.generation();
    table["q"] = 1;
    table["q"] = 2;
    EXPECT_EQ(table.generation(), before);
    EXPECT_EQ(table.erase("absent"), 0u);
    EXPECT_EQ(table.generation(), before);
}

TEST(RPNPreparedForm, SourcesWithoutAddressesAreAskedOnEveryRead)
{
    TickingSource ticks;
    RPNParser parser;
    parser.setVariableData(&ticks);
    EXPECT_EQ(parser.calculate("tick * 10 + tick"), 12);
    EXPECT_EQ(parser.calculate("tick * 10 + tick"), 34);

    // A source given later serves the formulas parsed from then on; the earlier ones keep theirs.
    VariableDataDH vars;
    vars.addValue("tick", 100);
    parser.setVariableData(&vars);
    EXPECT_EQ(parser.calculate("tick * 10 + tick"), 56);
    EXPECT_EQ(parser.calculate("tick + 0"), 100);
}

namespace {
// The benchmark's formulas, written over the test's names, and edge cases: steps joined with the variable
// pushed before them, a join a jump lands in the middle of, and every kind of failure.
const char* const pathFormulas[] = {
    "rpm * 2 + map",
    "(rpm - 500) / 40 + map * 0.5 - tps",
    "rpm * map / 100",
    "rpm * map / 100 + tps * 2 - 7",
    "tps * 1.8 + 32",
    "(map - 10) * (tps + 5) / (rpm + 1)",
    "map > 100 ? rpm / 2 : rpm * 2 - tps",
    "floor(rpm / 100) * 100 + map",
    "x * 7 / 10 + b > 20 ? a - 1 : floor(map * 0.5)",
    "(zero ? a : b) * 2",
    "(x ? a : b) - rpm",
    "(nan ? zero : x) / zero",
    "x > 1 ? rpm - map : b mod zero",
    "rpm / zero",
    "zero / zero",
    "-rpm / zero",
    "nan * 2",
    "nan > 1 ? 1 : 2",
    "x mod zero",
    "rpm mod 0",
    "unknown + 1",
    "rpm * unknown",
    "zero ? unknown : b",
    "x ? unknown : b",
    "rpm << b",
    "big | map",
    "x +",
};

/// How the formula is reached: by its text, through a handle kept for it, or through a handle over a
/// record table that is refilled for each record, as the log's derived channels are computed.
enum class Reach
{
    Text,
    Handle,
    Record
};

std::vector<Outcome> evaluateEveryRound(Reach reach, bool prepared)
{
    DoubleHash record;
    VariableDataDH vars(&record);
    RPNParser parser;
    parser.setShowExceptions(false);
    parser.setPreparedForms(prepared);
    parser.setVariableData(&vars);
    std::vector<wxString> texts(std::begin(pathFormulas), std::end(pathFormulas));
    std::vector<RPNFormula> handles(texts.begin(), texts.end());
    std::vector<Outcome> outcomes;
    for (int round = 0; round < 4; ++round)
    {
        if (reach == Reach::Record && round % 2 == 1)
        {
            record.clear(); // a new record: every value moves
        }
        fillRound(vars, round);
        for (size_t i = 0; i < texts.size(); ++i)
        {
            Outcome outcome{false, -12345.0};
            outcome.ok = reach == Reach::Text ? parser.calculate(texts[i], outcome.value)
                                              : parser.calculate(handles[i], outcome.value);
            outcomes.push_back(outcome);
        }
    }
    return outcomes;
}
} // namespace

TEST(RPNPreparedForm, TextHandleAndRecordPathsGiveTheSameBits)
{
    const std::vector<Outcome> tokens = evaluateEveryRound(Reach::Text, false);
    const size_t count = sizeof(pathFormulas) / sizeof(pathFormulas[0]);
    size_t failures = 0;
    size_t infinities = 0;
    size_t nans = 0;
    for (const Outcome& o : tokens)
    {
        failures += o.ok ? 0 : 1;
        infinities += o.ok && std::isinf(o.value) ? 1 : 0;
        nans += o.ok && std::isnan(o.value) ? 1 : 0;
    }
    // The table reaches every kind of outcome.
    EXPECT_GT(failures, 0u);
    EXPECT_GT(infinities, 0u);
    EXPECT_GT(nans, 0u);
    for (Reach reach : {Reach::Text, Reach::Handle, Reach::Record})
    {
        SCOPED_TRACE(reach == Reach::Text     ? "by text"
                     : reach == Reach::Handle ? "through handles"
                                              : "over records");
        const std::vector<Outcome> outcomes = evaluateEveryRound(reach, true);
        ASSERT_EQ(outcomes.size(), tokens.size());
        for (size_t i = 0; i < outcomes.size(); ++i)
        {
            SCOPED_TRACE(std::string(pathFormulas[i % count]) + " round " + std::to_string(i / count));
            EXPECT_EQ(outcomes[i].ok, tokens[i].ok);
            EXPECT_TRUE(sameBits(outcomes[i].value, tokens[i].value))
                << outcomes[i].value << " against " << tokens[i].value;
        }
    }
}

TEST(RPNParser, ATextChangedInPlaceOrHeldByAnotherStringIsNotMistakenForTheCachedOne)
{
    VariableDataDH vars;
    vars.addValue("a", 2);
    vars.addValue("b", 3);
    RPNParser parser;
    parser.setVariableData(&vars);
    wxString formula = "a + b";
    EXPECT_EQ(parser.calculate(formula), 5);
    EXPECT_EQ(parser.calculate(formula), 5);
    // The same object, its characters changed where they lie: same length, same buffer.
    formula[2] = '*';
    EXPECT_EQ(parser.calculate(formula), 6);
    formula.replace(0, 1, "b");
    EXPECT_EQ(parser.calculate(formula), 9);
    formula = "a - b";
    EXPECT_EQ(parser.calculate(formula), -1);
    // Another string with a text seen before finds that formula; the first one still finds its own.
    const wxString other = "a + b";
    EXPECT_EQ(parser.calculate(other), 5);
    EXPECT_EQ(parser.calculate(formula), -1);
    // A string made again at the same place with another text.
    for (const char* text : {"a * 10", "b * 10", "a * 10 + b"})
    {
        wxString* made = new wxString(text);
        const double value = parser.calculate(*made);
        EXPECT_EQ(value, wxString(text) == "a * 10" ? 20 : wxString(text) == "b * 10" ? 30 : 23) << text;
        delete made;
    }
}

TEST(RPNParser, AChangeInPlaceIsSeenAtEveryPlaceOfTextsOfEveryLength)
{
    // "1+1+...+1", led by a space for an even length: texts that the comparison takes in each of its
    // ways (four, eight and sixteen bytes a step, with a last step that overlaps the one before).
    VariableDataDH vars;
    RPNParser parser;
    parser.setVariableData(&vars);
    for (size_t length : {1u, 2u, 3u, 4u, 5u, 7u, 8u, 9u, 15u, 16u, 17u, 31u, 33u})
    {
        wxString formula = length % 2 == 0 ? " 1" : "1";
        while (formula.length() < length)
        {
            formula += "+1";
        }
        const double ones = double((length + 1) / 2);
        ASSERT_EQ(parser.calculate(formula), ones) << formula;
        for (size_t at = 0; at < length; ++at)
        {
            if (formula[at] != '1')
            {
                continue;
            }
            formula[at] = '2';
            EXPECT_EQ(parser.calculate(formula), ones + 1) << formula;
            formula[at] = '1';
            EXPECT_EQ(parser.calculate(formula), ones) << formula;
        }
    }
}
