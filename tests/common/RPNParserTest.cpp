// The RPN formula evaluator: results and errors of formulas, caching, log-once reporting, variable
// lists, the table, interpolation and GPS functions.
#include "common/RPNParser.h"
#include "common/DirHelper.h"
#include "common/QuorMatrix.h"
#include "common/RPNFunctions.h"
#include "common/VariableData.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <thread>

namespace {
void fillVariables(VariableDataDH& vars)
{
    vars.addValue("x", 2);
    vars.addValue("a", 1);
    vars.addValue("b", 5);
    vars.addValue("a-b", 7);
    vars.addValue("rpm", 3000);
    vars.addValue("rpm[-1]", 100);
    vars.addValue("my_var", 3);
}

struct Case
{
    const char* formula;
    double expected;
};
} // namespace

TEST(RPNParser, FormulaResults)
{
    const double inf = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        // precedence and left-to-right application
        {"1 + 2 * 3", 7},
        {"(1 + 2) * 3", 9},
        {"2 - 3 - 4", -5},
        {"8 / 4 / 2", 1},
        {"2 * 3 + 4 * 5", 26},
        {"1 + 2 * 3 > 6 && 1", 1},
        {"1 | 2 & 3", 3},
        {"0 || 1 && 0", 0},
        // signs and names
        {"-5 + 2", -3},
        {"3 - -2", 5},
        {"x*-3", -6},
        {"a-b", 7},
        {"a - b", -4},
        {"0 - x", -2},
        {"rpm[-1] + 1", 101},
        {"my_var * 2", 6},
        {"-.5 * 2", -1},
        // what the tokeniser skips or drops
        {".5", 5},
        {"2 ^ 3", 3},
        {"a = b", 5},
        {"1 2", 2},
        {"1 # 2", 2},
        // integer semantics
        {"7 mod 3", 1},
        {"-7 mod 3", -1},
        {"7.9 mod 3", 1},
        {"-2147483648 mod -1", 0},
        {"3000000000 mod 7", 1},
        {"1 << 33", 2},
        {"-8 >> 1", -4},
        {"-1 >> 40", -1},
        {"1 << 31", -2147483648.0},
        {"6 & 3", 2},
        {"-1 & 255", 255},
        {"-1 & -1", 4294967295.0},
        {"-1 | 0", -1},
        {"5000000000 | 0", 2147483647},
        {"!0.5", 1},
        {"!2", 0},
        {"~0", -1},
        {"!~0", 0},
        // logic, comparison, conditional
        {"2 && 0", 0},
        {"0 || 0.1", 1},
        {"1 ? 2 : 3", 2},
        {"0 ? 2 : 3", 3},
        {"1 ? 0 : 1 ? 7 : 8", 8},
        {"x > 1 ? x * 10 : 0", 20},
        {"3 < 4", 1},
        {"4 <= 4", 1},
        {"1 == 1.0", 1},
        {"1 != 1", 0},
        {"5 > 4", 1},
        {"4 >= 5", 0},
        {"1 / 0", inf},
        // functions
        {"floor(2.5) + 1", 3},
        {"floor 2.5", 2},
        {"floor(2.7)", 2},
        {"floor(-2.5)", -3},
        {"\"abc\"", 1},
        {"log2(8)", 3},
        {"ln(1)", 0},
        {"exp(0)", 1},
        {"interpolate(0, 10, 0, 100, 2.5)", 25},
        {"interpolate(0, 10, 0, 100, -5)", 0},
        {"interpolate(0, 10, 0, 100, 20)", 100},
        {"interpolate(10, 0, 100, 0, 2.5)", 25},
        {"interpolate(5, 5, 1, 2, 9)", 1},
        {"switchCase8(3, 10, 11, 12, 13, 14, 15, 16, 17)", 13},
        {"switchCase8(3.9, 10, 11, 12, 13, 14, 15, 16, 17)", 13},
        {"switchCase8(7, 10, 11, 12, 13, 14, 15, 16, 17)", 17},
        {"floor(x * 1.5) + floor(b / 2)", 5},
    };
    VariableDataDH vars;
    fillVariables(vars);
    RPNParser parser;
    parser.setVariableData(&vars);
    for (const Case& c : cases)
    {
        double result = -12345;
        EXPECT_TRUE(parser.calculate(c.formula, result)) << c.formula;
        EXPECT_EQ(result, c.expected) << c.formula;
    }
}

TEST(RPNParser, FailuresLeaveTheResultAndLogTheirText)
{
    struct Failure
    {
        const char* formula;
        const char* message;
    };
    const Failure failures[] = {
        {"", "RPNStack::pop() stack underflow"},
        {"   ", "RPNStack::pop() stack underflow"},
        {"-x", "RPNStack::pop() stack underflow"},
        {"-(1 + 2)", "RPNStack::pop() stack underflow"},
        {"1.2.3 + 4", "RPNStack::pop() stack underflow"},
        {"1 + \"ab\"", "RPNStack::pop() stack underflow"},
        {"!!1", "RPNStack::pop() stack underflow"},
        {"(1 + 2", "Parsing error : parentheses mismatch"},
        {") + (", "InfixToRPN error :Missing ("},
        {"1, 2", "InfixToRPN error :Missing ( or , misplaced"},
        {"a : b", "InfixToRPN error :Missing ( or , misplaced"},
        {"(floor 2.5)", "InfixToRPN error : bad token"},
        {"\"abc", "Parsing error : missing \""},
        {"a[1+2]", "Parsing error : missing ]"},
        {"a[1 -2]", "Parsing error : missing ]"},
        {"7 mod 0", "division by zero: 7 mod 0"},
        {"7 mod 0.5", "division by zero: 7 mod 0"},
        {"unknown + 1", "variable not found : unknown"},
        {"log2(0)", "function log2 parameter is zero"},
        {"log2(-1)", "function log2 parameter is negative"},
        {"log2(\"a\")", "function log2 parameter mismatch"},
        {"ln(-1)", "function ln: parameter is negative"},
        {"ln(0)", "function ln: parameter can not be zero"},
        {"ln(\"a\")", "ln parameter mismatch"},
        {"exp(\"a\")", "exp parameter mismatch"},
        {"switchCase8(8, 1, 2, 3, 4, 5, 6, 7, 8)", "function switchCase8 invalid selection: 8"},
        {"switchCase8(-1, 1, 2, 3, 4, 5, 6, 7, 8)", "function switchCase8 invalid selection: -1"},
        {"switchCase8(1, 1, 2, \"c\", 4, 5, 6, 7, 8)", "function switchCase8 parameter mismatch"},
        {"interpolate(0, 10, \"a\", 100, 2.5)", "function interpolate2d parameter mismatch"},
        {"interpolate2d(\"axis\", \"curve\", 3)", "RPNStack::pop() stack underflow"},
    };
    VariableDataDH vars;
    fillVariables(vars);
    RPNParser parser;
    parser.setVariableData(&vars);
    for (const Failure& f : failures)
    {
        LogCapture log;
        double result = 42;
        EXPECT_FALSE(parser.calculate(f.formula, result)) << f.formula;
        EXPECT_EQ(result, 42) << f.formula;
        EXPECT_EQ(parser.calculate(f.formula), 0) << f.formula;
        EXPECT_GE(log.count(f.message), 1) << f.formula << "\n" << log.text();
    }
}

TEST(RPNParser, SyntaxErrorsAreLoggedEveryTimeOtherErrorsOnce)
{
    VariableDataDH vars;
    RPNParser parser;
    parser.setVariableData(&vars);
    LogCapture log;
    for (int i = 0; i < 3; ++i)
    {
        parser.calculate("missing * 2");
        parser.calculate("7 mod 0");
        parser.calculate("(1");
    }
    EXPECT_EQ(
        log.count(
            "RPNParser::calculate() throw VariableException: (missing * 2) variable not found : missing"),
        1);
    EXPECT_EQ(log.count("RPNParser::calculate() throw Exception: (7 mod 0) division by zero: 7 mod 0"), 1);
    EXPECT_EQ(
        log.count("RPNParser::calculate() throw SyntaxError: Parsing error : parentheses mismatch Expr: (1"),
        3);

    // Once the variable exists the same formula parses again and succeeds.
    vars.addValue("missing", 4);
    EXPECT_EQ(parser.calculate("missing * 2"), 8);
}

// A derived channel over inputs the record does not carry (a value of the record before, a time step)
// fails alike on every record, in both forms and whichever branch a conditional takes, and is logged once;
// it computes as soon as its inputs are there, also read from another source.
TEST(RPNParser, AFormulaLackingAnInputFailsAlikeOnEveryRecordUntilTheInputComes)
{
    for (const bool prepared : {true, false})
    {
        VariableDataDH vars;
        vars.addValue("map", 95);
        RPNParser parser;
        parser.setPreparedForms(prepared);
        parser.setVariableData(&vars);
        LogCapture log;
        for (int record = 0; record < 5; ++record)
        {
            for (const char* formula : {"map - map[-1]", "map > 0 ? 1 : dt", "map < 0 ? dt : map"})
            {
                double result = 42;
                EXPECT_FALSE(parser.calculate(formula, result)) << formula << " " << prepared;
                EXPECT_EQ(result, 42) << formula;
                EXPECT_EQ(parser.calculate(formula), 0) << formula;
            }
        }
        EXPECT_EQ(log.count("RPNParser::calculate() throw VariableException: (map - map[-1]) variable not "
                            "found : map[-1]"),
                  1);
        EXPECT_EQ(log.count("variable not found : dt"), 2);

        vars.addValue("map[-1]", 90);
        EXPECT_EQ(parser.calculate("map - map[-1]"), 5) << prepared;
        VariableDataDH other;
        other.addValue("map", 50);
        other.addValue("dt", 0.25);
        parser.setVariableData(&other);
        EXPECT_EQ(parser.calculate("map < 0 ? dt : map"), 50) << prepared;
        EXPECT_EQ(parser.calculate("map > 0 ? 1 : dt"), 1) << prepared;
    }
}

TEST(RPNParser, QuietParserLogsNothing)
{
    RPNParser parser;
    parser.setShowExceptions(false);
    LogCapture log;
    parser.calculate("(1");
    parser.calculate("nothing");
    parser.calculate("1 # 2");
    EXPECT_EQ(log.count("RPNParser::"), 0) << log.text();
}

TEST(RPNParser, IgnoredCharactersAreReportedOncePerFormula)
{
    RPNParser parser;
    LogCapture log;
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(parser.calculate("1 # 2"), 2);
        EXPECT_EQ(parser.calculate("2 ^ 3"), 3);
        parser.getVariables("1 # 2");
    }
    EXPECT_EQ(log.count("ignored character '#' in formula: 1 # 2"), 1) << log.text();
    EXPECT_EQ(log.count("ignored character '^' in formula: 2 ^ 3"), 1);
    EXPECT_EQ(parser.calculate("1.2.3 + 4"), 0);
    EXPECT_EQ(log.count("ignored token '1.2.3' in formula: 1.2.3 + 4"), 1);
    EXPECT_EQ(parser.calculate("1\t+ 2"), 3);
    EXPECT_EQ(log.count("1\t+ 2"), 0);
}

TEST(RPNParser, CacheKeepsFunctionStateUntilReset)
{
    RPNParser parser;
    EXPECT_EQ(parser.calculate("sum(1)"), 1);
    EXPECT_EQ(parser.calculate("sum(1)"), 2);
    EXPECT_EQ(parser.calculate("sum(1)"), 3);
    EXPECT_EQ(parser.calculate("sum(1) "), 1) << "another text is another cache entry";
    EXPECT_EQ(parser.cacheSize(), 2u);
    parser.reset();
    EXPECT_EQ(parser.cacheSize(), 0u);
    EXPECT_EQ(parser.calculate("sum(1)"), 1);
    EXPECT_EQ(parser.calculateNoCache("sum(5) + 1"), 6);
    EXPECT_EQ(parser.calculateNoCache("(1"), 0);
    EXPECT_EQ(parser.cacheSize(), 1u);
}

TEST(RPNParser, CacheIsBounded)
{
    RPNParser parser;
    const size_t total = RPNParser::CacheCapacity + 50;
    for (size_t i = 0; i < total; ++i)
    {
        ASSERT_EQ(parser.calculate(wxString::Format("%d + 1", int(i))), double(i + 1));
    }
    EXPECT_EQ(parser.cacheSize(), RPNParser::CacheCapacity);
    // The most recently used formula survives new ones; a running sum shows whether it was evicted.
    parser.calculate("sum(1)");
    for (size_t i = 0; i < RPNParser::CacheCapacity - 1; ++i)
    {
        parser.calculate(wxString::Format("%d + 2", int(i)));
        if (i % 1000 == 0)
        {
            parser.calculate("sum(1)");
        }
    }
    EXPECT_GT(parser.calculate("sum(1)"), 2);
}

TEST(RPNParser, VariableLists)
{
    RPNParser parser;
    StringHashSet set = parser.getVariables("a + b * a + floor(c) + 2 mod 3 + \"t\"");
    EXPECT_EQ(set.size(), 3u);
    EXPECT_EQ(set.count("a") + set.count("b") + set.count("c"), 3u);

    wxArrayString array = parser.getVariablesArray("a + b * a");
    ASSERT_EQ(array.size(), 3u);
    EXPECT_EQ(array[0], "a");
    EXPECT_EQ(array[1], "b");
    EXPECT_EQ(array[2], "a");

    // A syntax error keeps the names read before it.
    EXPECT_EQ(parser.getVariablesArray("p + q + \"open").size(), 2u);
    EXPECT_TRUE(parser.getVariables("").empty());

    Int2ArrayStringHash offsets = parser.getPVariables("x[-1] + x[1] + y + rpm[-2]");
    ASSERT_EQ(offsets.size(), 4u);
    EXPECT_EQ(offsets[-1].size(), 1u);
    EXPECT_EQ(offsets[-1][0], "x");
    EXPECT_EQ(offsets[1][0], "x");
    EXPECT_EQ(offsets[0][0], "y");
    EXPECT_EQ(offsets[-2][0], "rpm");
    EXPECT_TRUE(parser.getPVariables("(x[-1]").empty());
    EXPECT_EQ(parser.cacheSize(), 0u) << "variable lists never touch the cache";
}

namespace {
/// A configuration image in miniature: named curves, axes and tables.
class FakeTables : public VariableData
{
public:
    FakeTables()
    {
        put("ax", 1, {0, 10, 20});
        put("cv", 1, {0, 100, 400});
        put("xax", 1, {0, 10});
        put("yax", 1, {0, 100});
        put("tbl", 2, {0, 10, 100, 110});
    }
    bool getValue(const wxString&, double*, IntSet*) override { return false; }
    bool getValue(const wxString& name, QuorMatrix<double>& table) override
    {
        auto it = m_tables.find(name.ToStdString());
        if (it == m_tables.end())
        {
            return false;
        }
        table = it->second;
        return true;
    }

private:
    void put(const std::string& name, unsigned rows, std::vector<double> cells)
    {
        QuorMatrix<double> m(rows, unsigned(cells.size()) / rows, 0.0);
        for (unsigned i = 0; i < cells.size(); ++i)
        {
            m.set(i, cells[i]);
        }
        m_tables.emplace(name, m);
    }
    std::map<std::string, QuorMatrix<double>> m_tables;
};

struct StaticVariablesScope
{
    explicit StaticVariablesScope(VariableData* source) { RPNStaticVariables::set(source); }
    ~StaticVariablesScope() { RPNStaticVariables::set(nullptr); }
};
} // namespace

TEST(RPNParser, InterpolationOverTheProcessWideSource)
{
    FakeTables tables;
    StaticVariablesScope scope(&tables);
    VariableDataDH vars;
    vars.addValue("x", 5);
    RPNParser parser;
    parser.setVariableData(&vars);
    const Case cases[] = {
        {"interpolate2d(\"ax\", \"cv\", 5)", 50},
        {"interpolate2d(\"ax\", \"cv\", 15)", 250},
        {"interpolate2d(\"ax\", \"cv\", 10)", 100},
        {"interpolate2d(\"ax\", \"cv\", -3)", 0},
        {"interpolate2d(\"ax\", \"cv\", 99)", 400},
        {"interpolate2d(\"ax\", \"cv\", x * 3)", 250},
        {"interpolate3d(\"xax\", \"yax\", \"tbl\", 5, 50)", 55},
        {"interpolate3d(\"xax\", \"yax\", \"tbl\", 99, 999)", 110},
        {"interpolate3d(\"xax\", \"yax\", \"tbl\", -1, -1)", 0},
        {"interpolate3d(\"xax\", \"yax\", \"tbl\", 10, 0)", 10},
    };
    for (const Case& c : cases)
    {
        double result = 0;
        EXPECT_TRUE(parser.calculate(c.formula, result)) << c.formula;
        EXPECT_DOUBLE_EQ(result, c.expected) << c.formula;
    }
    LogCapture log;
    EXPECT_EQ(parser.calculate("interpolate2d(\"ax\", \"nope\", 5)"), 0);
    EXPECT_EQ(parser.calculate("interpolate3d(\"xax\", \"nah\", \"tbl\", 5, 5)"), 0);
    EXPECT_EQ(parser.calculate("interpolate2d(\"ax\", 3, 5)"), 0);
    EXPECT_EQ(log.count("variable not found : nope"), 1);
    EXPECT_EQ(log.count("variable not found : nah"), 1);
    EXPECT_EQ(log.count("function interpolate2d parameter mismatch"), 1);
}

TEST(RPNParser, GpsDistanceAndCourseFollowEveryMove)
{
    VariableDataDH vars;
    RPNParser parser;
    parser.setVariableData(&vars);
    auto feed = [&](const char* formula, double lat, double lon) {
        vars.addValue("lat", lat);
        vars.addValue("lon", lon);
        double result = -1;
        EXPECT_TRUE(parser.calculate(formula, result));
        return result;
    };
    const char* distance = "getGpsDistance(lat, lon)";
    EXPECT_EQ(feed(distance, 47.0, 19.0), 0);
    EXPECT_NEAR(feed(distance, 47.001, 19.001), 134.7, 0.1);
    EXPECT_NEAR(feed(distance, 47.002, 19.003), 188.2, 0.1);
    EXPECT_EQ(feed(distance, 47.002, 19.003), 0) << "standing still";
    // Due north: the longitude repeats, the position still changes.
    EXPECT_NEAR(feed(distance, 47.003, 19.003), 111.29, 0.01);
    EXPECT_NEAR(feed(distance, 47.003, 19.004), 75.9, 0.1);

    const char* course = "getGpsCourse(lat, lon)";
    EXPECT_EQ(feed(course, 47.0, 19.0), 0);
    EXPECT_NEAR(feed(course, 47.001, 19.001), 34.3, 0.05);
    EXPECT_NEAR(feed(course, 47.0, 19.0), 214.3, 0.05);
    EXPECT_NEAR(feed(course, 47.001, 19.0), 0, 1e-9) << "due north";
    EXPECT_NEAR(feed(course, 47.001, 19.001), 90, 1e-9) << "due east, latitude unchanged";
    EXPECT_NEAR(feed(course, 47.001, 19.001), 90, 1e-9) << "standing still keeps the course";

    // A fix on the equator or the prime meridian is a fix like any other.
    RPNParser equator;
    equator.setVariableData(&vars);
    vars.addValue("lat", 0.0);
    vars.addValue("lon", 0.0);
    EXPECT_EQ(equator.calculate(distance), 0);
    vars.addValue("lon", 0.001);
    EXPECT_NEAR(equator.calculate(distance), 111.29, 0.01);
}

class RPNTableFile : public ::testing::Test
{
protected:
    void SetUp() override
    {
        DirHelper::SetPath(DH_CONFIG, QUOR_TEST_DATA_DIR);
        ExpressionFvTable::clearTables();
    }
    void TearDown() override { ExpressionFvTable::clearTables(); }
    DirHelper::Scope m_scope;
};

TEST_F(RPNTableFile, ReadsFourFieldLines)
{
    RPNParser parser;
    EXPECT_EQ(parser.calculate("table(0, \"rpmtable.txt\")"), 1000);
    EXPECT_EQ(parser.calculate("table(1, \"rpmtable.txt\")"), 2000);
    EXPECT_EQ(parser.calculate("table(1.9, \"mixed.txt\")"), 3);
    EXPECT_EQ(parser.calculate("table(0, \"mixed.txt\")"), 1.5);
    EXPECT_EQ(parser.calculate("table(0, 5)"), 0) << "a name that is no text";
    LogCapture log;
    EXPECT_EQ(parser.calculate("table(2, \"rpmtable.txt\")"), -1);
    EXPECT_EQ(parser.calculate("table(-1, \"rpmtable.txt\")"), -1);
    EXPECT_EQ(log.count("invalid key!"), 2);
}

TEST_F(RPNTableFile, MissingAndUnsafeFilesAreNotRead)
{
    RPNParser parser;
    LogCapture log;
    EXPECT_FALSE(ExpressionFvTable::doRead("absent.txt"));
    EXPECT_EQ(parser.calculate("table(0, \"absent.txt\")"), 0);
    EXPECT_EQ(parser.calculate("table(0, \"absent.txt\")"), 0);
    EXPECT_EQ(log.count("file read error!"), 2);
    EXPECT_EQ(log.count("RPNStack::pop() stack underflow"), 2);

    const char* unsafe[] = {"../common/data/rpmtable.txt", "data/../rpmtable.txt", "/etc/passwd",
                            "sub\\x.txt", ""};
    for (const char* name : unsafe)
    {
        EXPECT_FALSE(ExpressionFvTable::isSafeFileName(name)) << name;
        EXPECT_FALSE(ExpressionFvTable::doRead(name)) << name;
    }
    EXPECT_GE(log.count("refused table file name: ../common/data/rpmtable.txt"), 1);
    EXPECT_EQ(ExpressionFvTable::get("never loaded", 0), -1);
    EXPECT_EQ(log.count("table not found!"), 1);
}

TEST_F(RPNTableFile, SharedStoreServesParsersOnSeveralThreads)
{
    std::vector<std::thread> threads;
    std::vector<double> sums(4, 0);
    for (size_t t = 0; t < sums.size(); ++t)
    {
        threads.emplace_back([&, t] {
            RPNParser parser;
            for (int i = 0; i < 200; ++i)
            {
                sums[t] += parser.calculate(i % 2 ? "table(1, \"rpmtable.txt\")" : "table(0, \"mixed.txt\")");
                if (i % 50 == 0)
                {
                    parser.reset();
                }
            }
        });
    }
    for (std::thread& t : threads)
    {
        t.join();
    }
    for (double sum : sums)
    {
        EXPECT_EQ(sum, 100 * 2000 + 100 * 1.5);
    }
}
