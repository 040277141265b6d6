// Conditionals of the prepared form that jump over the branch they do not take: every result and every
// error (kind and text) equals what walking the tokens gives, bit for bit, for conditions that are true,
// 0, -0 and NaN, with variables that are bound, unknown, moved to a refilled table or erased, and with
// functions that fail or keep state in either branch. Only branches that can neither fail nor keep
// state are jumped over.
#include "common/RPNFunctions.h"
#include "common/RPNProgram.h"
#include "common/RPNTokens.h"
#include "common/VariableData.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

// A namespace of its own: the test files of a folder are compiled together.
namespace rpn_conditional {
/// A formula in reverse Polish words ("c x y ?" is c ? x : y), and how many branches may be jumped over.
struct Row
{
    const char* words;
    size_t skippable;
};

const Row rows[] = {
    // Both branches plain arithmetic on bound variables and numbers.
    {"c x y ?", 2},
    {"c x 1 + y 2 * ?", 2},
    {"c 1 > x y ?", 2},
    {"1 c < x y ?", 2},
    {"c x * y x + > x y ?", 2},
    {"x c && y zero ?", 2},
    {"c x || x y ?", 2},
    {"c x y ? 2 *", 2},
    // Division by zero gives infinities and NaN, never an error.
    {"c x zero / y zero / ?", 2},
    {"c 0 10 0 100 x interpolate x floor exp ?", 2},
    {"c x 3 << ~ y 1 & ! ?", 2},
    {"c big 7 mod y -3 mod ?", 2},
    // A remainder by zero, or by a variable that may be zero, fails.
    {"c x zero mod y ?", 1},
    {"c x y 0 mod ?", 1},
    {"c x 0.5 mod y ?", 1},
    {"c x zero mod y 0 mod ?", 0},
    // Logarithms and the selector fail outside their domain.
    {"c neg ln y ?", 1},
    {"c x neg log2 ?", 1},
    {"c x ln y log2 ?", 0},
    {"c 9 x x x x x x x x switchCase8 y ?", 1},
    {"c y c x x x x x x x x switchCase8 ?", 1},
    // Functions that keep state.
    {"c x sum y ?", 1},
    {"c x y sum ?", 1},
    {"c x sum y sum ?", 0},
    {"c x y getGpsDistance 1 ?", 1},
    {"c 1 x y getGpsCourse ?", 1},
    // Unknown names and names whose table changes under them.
    {"c gone y ?", 2},
    {"c x gone ?", 2},
    {"c unknown y ?", 2},
    {"c x unknown 1 + ?", 2},
    {"c gone unknown ?", 2},
    // Errors in the condition.
    {"neg ln x y ?", 2},
    {"unknown x y ?", 2},
    {"gone 1 > x y ?", 2},
    // Nested, in the condition and in either branch.
    {"c x y ? zero x ?", 4},
    {"c x y ? 1 > x y ?", 4},
    {"c x c y zero ? ?", 4},
    {"c c x y ? y ?", 4},
    {"c x c y c zero gone ? ? ?", 6},
    {"c c x neg ln ? y ?", 2},
    {"c y c x sum zero ? ?", 2},
    {"c c x y sum ? neg ln ?", 1},
    {"c x y ? c gone x ? c unknown y ? ?", 8},
};

/// What one evaluation gave: a value, or the error's kind and text.
struct Outcome
{
    bool ok = false;
    double value = 0;
    std::string error;
};

bool sameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

std::string describe(const ExpError::ExpError& e)
{
    return std::string(typeid(e).name()) + ": " + e.toString().ToStdString();
}

RPNTokenA tokensOf(const char* words, VariableData* source)
{
    RPNTokenA tokens;
    for (const wxString& word : wxSplit(words, ' '))
    {
        ExpressionBase* token = ExpressionFactory::create(word, source);
        EXPECT_NE(token, nullptr) << word;
        tokens.push_back(token);
    }
    return tokens;
}

/// One formula two ways: its prepared form, and its own token list walked step by step as the tokens
/// always were. Each way has its own tokens, so state kept in them runs the same course in both.
struct Formula
{
    Formula(const char* words, VariableData* source)
        : forProgram(tokensOf(words, source)), forWalk(tokensOf(words, source)),
          program(RPNProgram::prepare(forProgram))
    {
    }
    ~Formula()
    {
        program.reset();
        for (RPNTokenA* list : {&forProgram, &forWalk})
        {
            for (RPNTokenBase* token : *list)
            {
                delete token;
            }
        }
    }
    Outcome prepared()
    {
        Outcome outcome;
        try
        {
            outcome.value = program->run();
            outcome.ok = true;
        }
        catch (const ExpError::ExpError& e)
        {
            outcome.error = describe(e);
        }
        return outcome;
    }
    Outcome walked()
    {
        Outcome outcome;
        RPNStack stack;
        try
        {
            for (RPNTokenBase* token : forWalk)
            {
                token->interpret(stack);
            }
            outcome.value = stack.pop().getNumber();
            outcome.ok = true;
        }
        catch (const ExpError::ExpError& e)
        {
            outcome.error = describe(e);
        }
        return outcome;
    }

    RPNTokenA forProgram;
    RPNTokenA forWalk;
    std::unique_ptr<RPNProgram> program;
};

void fill(DoubleHash& table, double condition, bool withGone)
{
    table["c"] = condition;
    table["x"] = 2;
    table["y"] = 5;
    table["zero"] = 0;
    table["neg"] = -1;
    table["big"] = 3e9;
    if (withGone)
    {
        table["gone"] = 11;
    }
}

TEST(RPNConditional, JumpsOverOnlyBranchesThatCanNeitherFailNorKeepState)
{
    DoubleHash table;
    fill(table, 1, true);
    VariableDataDH vars(&table);
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.words);
        Formula formula(row.words, &vars);
        ASSERT_NE(formula.program, nullptr);
        EXPECT_EQ(formula.program->skippableBranches(), row.skippable);
    }
}

TEST(RPNConditional, GivesTheTokenWalksResultsAndErrorsBitForBit)
{
    DoubleHash table;
    fill(table, 1, true);
    VariableDataDH vars(&table);
    std::vector<std::unique_ptr<Formula>> formulas;
    for (const Row& row : rows)
    {
        formulas.emplace_back(new Formula(row.words, &vars));
        ASSERT_NE(formulas.back()->program, nullptr) << row.words;
    }

    const double conditions[] = {1, 0, std::numeric_limits<double>::quiet_NaN(), -0.0, -7, 1e-300};
    int failures = 0;
    int values = 0;
    // The table as it is, cleared and filled again (every binding must be looked up anew), and without
    // "gone" (a skipped branch must fail on it as the full branch does); then with it back.
    for (int phase = 0; phase < 4; ++phase)
    {
        for (double condition : conditions)
        {
            if (phase == 1)
            {
                table.clear();
            }
            fill(table, condition, phase != 2);
            if (phase == 2)
            {
                table.erase("gone");
            }
            for (size_t i = 0; i < formulas.size(); ++i)
            {
                SCOPED_TRACE(std::string(rows[i].words) + " phase " + std::to_string(phase) + " condition " +
                             std::to_string(condition));
                const Outcome expected = formulas[i]->walked();
                const Outcome got = formulas[i]->prepared();
                EXPECT_EQ(got.ok, expected.ok);
                EXPECT_EQ(got.error, expected.error);
                if (expected.ok)
                {
                    ++values;
                    EXPECT_TRUE(sameBits(got.value, expected.value))
                        << got.value << " against " << expected.value;
                }
                else
                {
                    ++failures;
                }
            }
        }
    }
    // The table did real work both ways.
    EXPECT_GT(failures, 50);
    EXPECT_GT(values, 300);
}
} // namespace rpn_conditional
