// The desk calculator, the statement evaluator and its table-file function.
#include "common/Eval.h"
#include "common/DirHelper.h"
#include "common/TableFunction.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

TEST(Eval, DeskCalculator)
{
    const struct
    {
        const char* formula;
        double expected;
    } cases[] = {{"2+2", 4},  {"(2*(5+2))/8", 1.75}, {"-3*2", -6},      {"1;2", 2},
                 {"2+2)", 4}, {"x = 4\nx * 2", 8},   {"10 - 2 - 3", 5}, {"8 / 2 / 2", 2}};
    for (const auto& c : cases)
    {
        Eval eval;
        EXPECT_DOUBLE_EQ(eval.evaluate(c.formula), c.expected) << c.formula;
    }
    Eval eval;
    EXPECT_EQ(eval.evaluate(""), 0);
    eval.evaluate("3 * 3");
    EXPECT_EQ(eval.evaluate(""), 9) << "the last value of the object";
    EXPECT_EQ(eval.test().size(), 6u);
    EXPECT_EQ(eval.evaluate("2*pi"), 6.28);
}

TEST(Eval, Errors)
{
    const struct
    {
        const char* formula;
        const char* message;
    } cases[] = {{"pi", "Symbol not found: pi\n"},
                 {"2,3", "Bad token!"},
                 {"(2", "')' expected!\n"},
                 {"*", "Primary symbol expected!\n"}};
    for (const auto& c : cases)
    {
        Eval eval;
        try
        {
            eval.evaluate(c.formula);
            ADD_FAILURE() << c.formula;
        }
        catch (const SyntaxError& e)
        {
            EXPECT_EQ(e.get(), c.message) << c.formula;
        }
    }
    Eval eval;
    EXPECT_THROW(eval.evaluate("2/0"), ZeroDivideException);
    EXPECT_THROW(eval.evaluate(std::string(100000, '(')), SyntaxError) << "deep nesting is refused";
    EXPECT_THROW(eval.evaluate(std::string(100000, '-') + "1"), SyntaxError);
}

TEST(Evaluation, Statements)
{
    DoubleHash vars;
    vars["x"] = 5;
    const struct
    {
        const char* text;
        double expected;
        int errors;
    } cases[] = {
        {"x << 2", 20, 0},
        {"x > 3 ? 10 : 20", 10, 0},
        {"6 & 3 | 8", 10, 0},
        {"#; 7", 7, 1},
        {"x / 0; 7", 0, 1},
        {"1 + 2 * 3", 7, 0},
        {"-8 >> 1", -4, 0},
        {"x < 3 ? 1 : 2", 2, 0},
        {"1 ? 2 3", 0, 1},
        {"1;2;(3", 2, 1},
        {"y", 0, 0},
        {"z = 4; z + 1", 5, 0},
        {"3000000000 | 0", 2147483647, 0},
    };
    for (const auto& c : cases)
    {
        Evaluation evaluation;
        evaluation.setVariables(&vars);
        EXPECT_EQ(evaluation.calculate(c.text), c.expected) << c.text;
        EXPECT_EQ(evaluation.getErrorCount(), c.errors) << c.text;
    }
    EXPECT_EQ(vars.count("y"), 1u) << "a missing name is entered with 0";

    Evaluation noTable;
    EXPECT_EQ(noTable.calculate("1 + 2"), 3);
    EXPECT_EQ(noTable.calculate("q; 4"), 4);
    EXPECT_EQ(noTable.getErrorCount(), 1);
    EXPECT_EQ(noTable.calculate(std::string(100000, '(') + "1"), 0);
    std::string chain;
    for (int i = 0; i < 50000; ++i)
    {
        chain += "1?";
    }
    EXPECT_EQ(noTable.calculate(chain + "1"), 0) << "chained conditionals nest too";
    EXPECT_EQ(noTable.calculate("1 ? 1 ? 2 : 3 : 4"), 2);
    EXPECT_EQ(boolToString(true), "true");
}

namespace {
class Twice : public FunctionBase
{
public:
    FunctionBase* Create() override { return new Twice; }
    double exec() override { return m_numbers.GetCount() == 1 ? 2 * m_numbers.Item(0) : -1; }
};
} // namespace

class TableFunctionFile : public ::testing::Test
{
protected:
    void SetUp() override
    {
        DirHelper::SetPath(DH_CONFIG, QUOR_TEST_DATA_DIR);
        TableFunction::clearTables();
        m_evaluation.addFunction("twice", &m_twice);
        m_evaluation.addFunction("table", &m_table);
    }
    void TearDown() override { TableFunction::clearTables(); }
    DirHelper::Scope m_scope;
    Twice m_twice;
    TableFunction m_table;
    Evaluation m_evaluation;
};

TEST_F(TableFunctionFile, ValuesOfTheFile)
{
    EXPECT_EQ(m_evaluation.calculate("twice(4) + 1"), 9);
    EXPECT_EQ(m_evaluation.calculate("table(\"mixed.txt\", 0)"), 1.5);
    EXPECT_EQ(m_evaluation.calculate("table(\"mixed.txt\", 1.9)"), 3);
    LogCapture log;
    EXPECT_EQ(m_evaluation.calculate("table(\"mixed.txt\", 2)"), -1);
    EXPECT_EQ(m_evaluation.calculate("table(\"mixed.txt\", -1)"), -1) << "index 65535";
    EXPECT_EQ(log.count("invalid key!"), 2);
    EXPECT_EQ(m_evaluation.calculate("table(3)"), -1);
    EXPECT_EQ(m_evaluation.calculate("table(\"a.txt\", \"b.txt\")"), -1);
    EXPECT_EQ(log.count("parameter error!"), 2);
    EXPECT_EQ(m_evaluation.calculate("table(\"absent.txt\", 0)"), -1);
    EXPECT_EQ(m_evaluation.calculate("table(\"absent.txt\", 0)"), -1);
    EXPECT_EQ(log.count("file read error!"), 2);
    EXPECT_EQ(m_evaluation.calculate("nothing(1)"), 0);
    EXPECT_EQ(m_evaluation.getErrorCount(), 1);
}

TEST_F(TableFunctionFile, RegistryByName)
{
    EXPECT_TRUE(TableFunction::doRead("rpmtable.txt"));
    EXPECT_EQ(TableFunction::get("rpmtable.txt", 1), 2000);
    EXPECT_FALSE(TableFunction::doRead("../data/rpmtable.txt"));
    EXPECT_FALSE(TableFunction::doRead("/etc/hostname"));
    LogCapture log;
    EXPECT_EQ(TableFunction::get("./rpmtable.txt", 0), -1) << "another spelling is another table";
    EXPECT_EQ(log.count("table not found!"), 1);
    wxArrayString tokens = TableFunction::parseLine("p;3;;q\t r");
    ASSERT_EQ(tokens.size(), 4u);
    EXPECT_EQ(tokens[1], "3");
}
