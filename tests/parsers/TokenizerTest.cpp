/*
 * Feeds short lines to Tokenizer and compares the type, text and number of the resulting tokens,
 * then checks how numbers convert at the limits of int and double. The last test links two
 * CondTree nodes and shows that a node counts as active only while its own branch and its parent's
 * both hold. Tokens pile up in a Tokenizer from call to call, so each table row starts with a new
 * one.
 */
#include "parsers/Tokenizer.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace {
struct Expected
{
    Token::type type;
    const char* text;
    double value;
};
} // namespace

TEST(Tokenizer, SplitsLinesIntoTypedTokens)
{
    // Rows worth knowing before a change: a lone "-" is a number token of value 0; after a leading
    // "#" quotes and ";" lose their meaning and the rest splits at blanks; an unclosed bracket,
    // brace or quote runs to the end of the line; characters outside the known sets yield no
    // token.
    struct Case
    {
        const char* line;
        std::vector<Expected> tokens;
    } cases[] = {
        {"word = 1, 2.5 ; comment",
         {{Token::TT_WORD, "word", 0}, {Token::TT_NUMBER, "1", 1}, {Token::TT_NUMBER, "2.5", 2.5}}},
        {"10ms U08", {{Token::TT_NUMBER, "10", 10}, {Token::TT_WORD, "ms", 0}, {Token::TT_WORD, "U08", 0}}},
        {"+5 .5 -.5",
         {{Token::TT_NUMBER, "5", 5}, {Token::TT_NUMBER, "5", 5}, {Token::TT_NUMBER, "-.5", -0.5}}},
        {"a-b", {{Token::TT_WORD, "a", 0}, {Token::TT_NUMBER, "-", 0}, {Token::TT_WORD, "b", 0}}},
        {"_x 1.2.3", {{Token::TT_WORD, "x", 0}, {Token::TT_NUMBER, "1.2.3", 1.2}}},
        {"v = \"x;y=z,w\"", {{Token::TT_WORD, "v", 0}, {Token::TT_STRING, "x;y=z,w", 0}}},
        {"\"\"", {{Token::TT_STRING, "", 0}}},
        {"#include \"a b.ini\" ; x",
         {{Token::TT_HASH, "#", 0},
          {Token::TT_WORD, "include", 0},
          {Token::TT_WORD, "\"a", 0},
          {Token::TT_WORD, "b.ini\"", 0},
          {Token::TT_WORD, ";", 0},
          {Token::TT_WORD, "x", 0}}},
        {"[Y:16x12] {a + b} k : v",
         {{Token::TT_BRACKET, "Y:16x12", 0},
          {Token::TT_BRACE, "a + b", 0},
          {Token::TT_WORD, "k", 0},
          {Token::TT_COLON, ":", 0},
          {Token::TT_WORD, "v", 0}}},
        {"[open {brace \"quote", {{Token::TT_BRACKET, "open {brace \"quote", 0}}},
        {"{open \"q", {{Token::TT_BRACE, "open \"q", 0}}},
        {"\"unterminated, x", {{Token::TT_STRING, "unterminated, x", 0}}},
        {"\xc3\xa9t\xc3\xa9 $(*)", {{Token::TT_WORD, "t", 0}}},
    };
    for (const Case& c : cases)
    {
        Tokenizer tok;
        const wxString line = wxString::FromUTF8(c.line);
        // The count must hold before the loop, because m_tokens is indexed directly there.
        ASSERT_EQ(tok.tokenize(line), int(c.tokens.size())) << c.line;
        for (size_t i = 0; i < c.tokens.size(); ++i)
        {
            EXPECT_EQ(tok.m_tokens[i].m_type, c.tokens[i].type) << c.line << " #" << i;
            EXPECT_EQ(tok[unsigned(i)], wxString::FromUTF8(c.tokens[i].text)) << c.line << " #" << i;
            EXPECT_DOUBLE_EQ(tok.m_tokens[i].m_value, c.tokens[i].value) << c.line << " #" << i;
        }
    }
}

TEST(Tokenizer, MissingTokensReadEmptyAndZero)
{
    Tokenizer tok;
    tok.tokenize("a b c");
    // Three tokens exist, so index 5 is past the end: it reads as empty text and 0.
    EXPECT_EQ(tok[5], "");
    EXPECT_EQ(tok.value(5), 0);
    // "a" is a word, and a word has the number 0.
    EXPECT_EQ(tok.intValue(0), 0);
    EXPECT_EQ(tok.tokenize("d"), 4) << "tokens are appended";
    Tokenizer huge;
    huge.tokenize("99999999999999999999999 -99999999999999999999");
    // Values beyond int stop at its limits; a plain cast of such a double would be undefined
    // behaviour.
    EXPECT_EQ(huge.intValue(0), std::numeric_limits<int>::max());
    EXPECT_EQ(huge.intValue(1), std::numeric_limits<int>::min());
    Tokenizer copy(tok);
    EXPECT_EQ(copy[3], "d");
}

TEST(Tokenizer, NumbersAreTheNearestDouble)
{
    // Each value is the double nearest to the decimal text, as a correctly rounded conversion gives it;
    // building it digit by digit drifts by an ulp ("0.3" became 0.30000000000000004).
    const struct
    {
        const char* text;
        double value;
    } cases[] = {
        {"0.3", 0.3},
        {"95.555", 95.555},
        {"0.09765625", 0.09765625},
        {"-0.1", -0.1},
        {"123456.789", 123456.789},
        {"0.0000001", 1e-7},
        {"1.2.3", 1.2},
        {"-.5", -0.5},
        {"7.", 7},
        {"-", 0},
        {"00012.50", 12.5},
    };
    for (const auto& c : cases)
    {
        Tokenizer tok;
        ASSERT_EQ(tok.tokenize(c.text), 1) << c.text;
        // EXPECT_EQ is deliberate: EXPECT_DOUBLE_EQ accepts a distance of 4 ulps and would let a
        // drift of one ulp pass.
        EXPECT_EQ(tok.m_tokens[0].m_value, c.value) << c.text;
    }
    Tokenizer extreme;
    // 400 nines exceed the largest double, about 1.8e308, and 1e-401 lies below the smallest
    // subnormal, about 4.9e-324.
    extreme.tokenize(std::string(400, '9') + " -" + std::string(400, '9') + " 0." + std::string(400, '0') +
                     "1");
    EXPECT_EQ(extreme.value(0), std::numeric_limits<double>::infinity());
    EXPECT_EQ(extreme.value(1), -std::numeric_limits<double>::infinity());
    EXPECT_EQ(extreme.value(2), 0.0);
}

TEST(CondTree, ActiveOnlyWhenEveryLevelIsValid)
{
    CondTree outer;
    outer.setCondValue(true);
    outer.setState(CondTree::COND_IF);
    CondTree inner;
    inner.setParent(&outer);
    inner.setCondValue(true);
    inner.setState(CondTree::COND_ELSE);
    // Both conditions are true, so the IF branch of outer holds and the ELSE branch of inner does
    // not.
    EXPECT_TRUE(outer.isActive());
    EXPECT_FALSE(inner.isActive());
    inner.setState(CondTree::COND_IF);
    EXPECT_TRUE(inner.isActive());
    // Only outer changes here; inner turns inactive through its parent although its own branch
    // still holds.
    outer.setState(CondTree::COND_ELSE);
    EXPECT_FALSE(outer.isActive());
    EXPECT_FALSE(inner.isActive());
    CondTree alone;
    EXPECT_TRUE(alone.isValid()) << "a new node is an else branch of a false condition";
    // 7 is no enumerator; the node still reports COND_ELSE afterwards.
    alone.setState(CondTree::State(7));
    EXPECT_EQ(alone.getState(), CondTree::COND_ELSE);
}
