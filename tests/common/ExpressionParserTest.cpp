// The infix expression parser: results, error codes with their columns and messages, strict and lenient
// modes, bounds on formula, token and nesting, and the variable table.
#include "common/ExpressionParser.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

TEST(ExpressionParser, Results)
{
    // Some rows fix rules that are easy to break. "1 < 2 == 1" compares first and then tests 1 ==
    // 1. The operator ^ is a bitwise exclusive or, so 6 ^ 3 is 5. Shift counts wrap at 32 bits, so
    // 1 << 33 equals 1 << 1. The row with -2147483648 would overflow a plain int remainder, yet
    // must give 0.
    const struct
    {
        const char* formula;
        double expected;
    } cases[] = {
        {"2+3*4", 14},
        {"(2+3)*4", 20},
        {"-2*3", -6},
        {"1 < 2 == 1", 1},
        {"6 ^ 3", 5},
        {"7 % 3", 1},
        {"-7 % 3", -1},
        {"1 << 33", 2},
        {"-8 >> 1", -4},
        {"0x1F + 1", 32},
        {"1e3", 1000},
        {"2.5E-1", 0.25},
        {".5", 0.5},
        {"abs(-2.7)", 2},
        {"if(0, 1, 2)", 2},
        {"if(3, 1, 2)", 1},
        {"pi", 3.141592653589793},
        {"true && false", 0},
        {"true || false", 1},
        {" e ", 2.718281828459045},
        {"-(-3)", 3},
        {"!0", 1},
        {"!5", 0},
        {"max(1, 2)", 2},
        {"min(1, 2)", 1},
        {"pow(2, 10)", 1024},
        {"sqr(3)", 9},
        {"pow10(2)", 100},
        {"floor(-2.5) + ceil(2.1)", 0},
        {"atan2(1, 1) * 4", 3.141592653589793},
        {"sqrt(16)", 4},
        {"6 & 3 | 8", 10},
        {"2 >= 2", 1},
        {"2 != 2", 0},
        {"x * 2", 10},
        {"_under + 1", 2},
        {"-2147483648 % -1", 0},
        {"1 / 0", INFINITY},
        {"1.2.3", 1.2},
        {"sin (0)", 0},
        {"((((1))))", 1},
        {"(1, 2)", 1},
    };
    ExpressionParser parser;
    parser.addConstant("x", 5);
    // The name is stored without its spaces, which is why the formula can refer to it as _under.
    parser.addConstant(" _under ", 1);
    for (const auto& c : cases)
    {
        // The second argument turns logging on and the third selects strict mode, in which an
        // error is thrown instead of returned as NaN.
        EXPECT_DOUBLE_EQ(parser.parse(c.formula, false, true), c.expected) << c.formula;
    }
    // A successful parse stores its value under the name "result", so the next formula can build
    // on it: 6 + 1 gives 7.
    parser.parse("2*3", false, true);
    EXPECT_EQ(parser.parse("result + 1", false, true), 7);
    // A comparison with NaN gives NaN, not 0 or 1, so an undefined input stays visible in the
    // final result.
    EXPECT_TRUE(std::isnan(parser.parse("0/0 == 0/0", false, true)));
    EXPECT_TRUE(std::isnan(parser.parse("(0/0) + 1", false, true)));

    double r = parser.parse("rnd(6)", false, true);
    EXPECT_TRUE(r >= 0 && r < 6 && r == std::floor(r));
    // The set keeps distinct values only. A generator seeded anew from the clock at each call
    // would return the same number again and again and leave the set nearly empty.
    std::set<double> seen;
    for (int i = 0; i < 50; ++i)
    {
        seen.insert(parser.parse("rand(1000)", false, true));
    }
    EXPECT_GT(seen.size(), 10u) << "calls within one second differ";
}

TEST(ExpressionParser, ErrorsCarryCodeColumnAndMessage)
{
    // Columns count from 1. A bad argument count or function name is reported after the closing
    // bracket, so the 12 characters of "max(1, 2, 3)" give column 13, while an unknown variable is
    // reported where it starts. "0 && abc" fails because the right side is evaluated even when the
    // left is 0.
    const struct
    {
        const char* formula;
        int code;
        int column;
        const char* message;
    } cases[] = {
        {"abc", 103, 1, "Unknown variable 'abc' in column 1"},
        {"(1", 3, 3, "Parentesis ) missing in column 3"},
        {"1+", 6, 3, "Unexpected end of expression in column 3"},
        {"*2", 7, 1, "Value expected in column 1"},
        {"2 # 3", 1, 3, "Syntax error in column 3"},
        {"max(1, 2, 3)", 102, 13, "Unknown function 'max' in column 13"},
        {"pow(2)", 102, 7, "Unknown function 'pow' in column 7"},
        {"sin(1,2)", 102, 9, "Unknown function 'sin' in column 9"},
        {"SIN(0)", 102, 7, "Unknown function 'SIN' in column 7"},
        {"", 4, 1, "Empty expression in column 1"},
        {"   ", 4, 4, "Empty expression in column 4"},
        {"1 2", 6, 3, "Unexpected end of expression in column 3"},
        {"1 )", 101, 3, "Unknown operator ')' in column 3"},
        {"2*+3", 101, 2, "Unknown operator '*+' in column 2"},
        {"a = 3", 103, 1, "Unknown variable 'a' in column 1"},
        {"0 && abc", 103, 6, "Unknown variable 'abc' in column 6"},
        {"--3", 7, 2, "Value expected in column 2"},
        {"5 % 0", 202, 6, "Invalid operand for '%' in column 6"},
        {"rnd(0)", 202, 7, "Invalid operand for 'rnd' in column 7"},
        {"rand(0.5)", 202, 10, "Invalid operand for 'rand' in column 10"},
        {"1 +\n2", 1, 4, "Syntax error in column 4"},
    };
    ExpressionParser parser;
    for (const auto& c : cases)
    {
        try
        {
            parser.parse(c.formula, false, true);
            // Records the failure without leaving the loop, so the remaining formulas are still
            // tried.
            ADD_FAILURE() << c.formula << " did not fail";
        }
        catch (const ExpressionException& e)
        {
            EXPECT_EQ(e.getCode(), c.code) << c.formula;
            EXPECT_EQ(e.getCol(), c.column) << c.formula;
            EXPECT_EQ(e.getMessage(), c.message) << c.formula;
        }
        // Empty formulas and left-overs are checked in strict mode only.
        const std::string text = c.formula;
        // The formulas left out have a usable value before the left-over part; the next test shows
        // "1 )" and "1 2" giving 1. Comparing through std::string matters, as two const char
        // pointers would compare addresses.
        if (text != "1 2" && text != "1 )" && text != "2*+3")
        {
            EXPECT_TRUE(std::isnan(parser.parse(c.formula, false, false))) << c.formula;
        }
    }
}

TEST(ExpressionParser, LenientModeAndLogging)
{
    ExpressionParser parser;
    EXPECT_EQ(parser.parse("1 )", false, false), 1);
    EXPECT_EQ(parser.parse("1 2", false, false), 1);
    EXPECT_TRUE(std::isnan(parser.parse("", false, false)));
    parser.parse("4", false, false);
    // This formula fails after the 4 was stored, so the table must still hold 4 and not NaN.
    parser.parse("(", false, false);
    double stored = 0;
    EXPECT_TRUE(parser.getVariableList()->get_value("result", &stored));
    EXPECT_EQ(stored, 4) << "a failed formula leaves the table alone";

    // Created just before the call that logs, so the counts below concern that one formula.
    LogCapture log;
    parser.parse("(1", true, false);
    EXPECT_EQ(log.count("Parentesis ) missing in column 3"), 1);
    // The caret line has two spaces before the mark, which puts it under column 3, just past the
    // end of "(1".
    EXPECT_EQ(log.count("\n(1\n  ^"), 1) << log.text();
    // The arguments are row, column, code, formula and an optional name. A negative row is stored
    // as -1 and means that no line is known, so the message gives just the column until setRow
    // supplies one. A code without a text, such as 999 below, leaves the start of the message
    // empty.
    ExpressionException e(-5, 3, 3, "(1", nullptr);
    EXPECT_EQ(e.getRow(), -1);
    EXPECT_EQ(e.getExprErr(), "\n(1\n  ^");
    e.setRow(2);
    EXPECT_EQ(e.getMessage(), "Parentesis ) missing in line 2, column 3");
    EXPECT_EQ(ExpressionException(-1, 1, 999, "x", "n").getMessage(), " in column 1");
}

TEST(ExpressionParser, BoundsRefuseOversizedInput)
{
    ExpressionParser parser;
    std::string longFormula = "1";
    // Adds two characters at a time and stops at the first length above the limit, so the formula
    // is valid apart from its size.
    while (longFormula.size() <= ExpressionParser::MaxFormula)
    {
        longFormula += "+1";
    }
    try
    {
        parser.parse(longFormula, false, true);
        ADD_FAILURE();
    }
    catch (const ExpressionException& e)
    {
        EXPECT_EQ(e.getCode(), 200);
        EXPECT_EQ(e.getMessage(), "Too long expression, maximum number of characters exceeded in column 1");
    }
    EXPECT_TRUE(std::isnan(parser.parse(longFormula, false, false)));
    // The first 1023 characters are a 1 followed by 511 times "+1", which adds up to 512. The odd
    // length matters: an even one would end in a plus sign.
    EXPECT_EQ(parser.parse(longFormula.substr(0, 1023), false, true), 512);

    // One character over the limit is a syntax error, while a name of exactly MaxToken characters,
    // tried below, must be found and used.
    std::string longName(ExpressionParser::MaxToken + 1, 'a');
    try
    {
        parser.parse(longName, false, true);
        ADD_FAILURE();
    }
    catch (const ExpressionException& e)
    {
        EXPECT_EQ(e.getCode(), 1);
    }
    parser.addConstant(std::string(ExpressionParser::MaxToken, 'b'), 3);
    EXPECT_EQ(parser.parse(std::string(ExpressionParser::MaxToken, 'b'), false, true), 3);

    // The innermost level counts too, so MaxDepth brackets are one too many and MaxDepth - 1 still
    // work. The bound keeps a recursive parser from running out of stack.
    std::string deep =
        std::string(ExpressionParser::MaxDepth, '(') + "1" + std::string(ExpressionParser::MaxDepth, ')');
    try
    {
        parser.parse(deep, false, true);
        ADD_FAILURE();
    }
    catch (const ExpressionException& e)
    {
        EXPECT_EQ(e.getCode(), 2);
    }
    std::string fine = std::string(ExpressionParser::MaxDepth - 1, '(') + "1" +
                       std::string(ExpressionParser::MaxDepth - 1, ')');
    EXPECT_EQ(parser.parse(fine, false, true), 1);
    EXPECT_TRUE(std::isnan(parser.parse(wxString::FromUTF8("1 + \xc3\xa9"), false, false)));
}

TEST(ExpressionParser, VariableListTrimsNames)
{
    DoubleHash values;
    values["speed"] = 12;
    values["pi"] = 3;
    VariableList list(values);
    // The list was built with pi as 3, and the built-in value replaced it.
    EXPECT_EQ(list["pi"], 3.141592653589793) << "predefined constants win";
    EXPECT_TRUE(list.exist(" speed "));
    EXPECT_TRUE(list.add("  gear\t", 2));
    double v = 0;
    EXPECT_TRUE(list.get_value("gear", &v));
    EXPECT_EQ(v, 2);
    // A failed lookup returns false and leaves the output alone, so v still holds the 2 from the
    // call before.
    EXPECT_FALSE(list.get_value("nothing", &v));
    EXPECT_EQ(v, 2);
    EXPECT_TRUE(list.del(" gear"));
    EXPECT_FALSE(list.del("gear"));
    EXPECT_TRUE(list.exist("true"));

    ExpressionParser parser;
    // The parser works on the caller's list through the pointer and writes "result" into it, so
    // the list must outlive the parser. Here it is a local object, which the parser must not
    // delete.
    parser.setVariableList(&list);
    EXPECT_EQ(parser.parse("speed * 2", false, true), 24);
    EXPECT_TRUE(list.exist("result"));
    ExpressionParser borrowed(&list);
    EXPECT_EQ(borrowed.parse("speed + false", false, true), 12);
}
