/*
 * Exercises how a symbol converts between a physical value and the raw bytes of a page. Reading
 * computes (raw + translation) * scale, and writing inverts this, rounds and clamps to the range
 * of the raw type, with the highest byte first. Bit fields, floats, array elements and
 * transformation expressions each take their own path through the same readValue and writeValue
 * calls, which return false when the bytes or the element are out of reach. The last test covers
 * classification by name and shape, and the text dump.
 */
#include "data/symbols/Symbol.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {
Symbol scalar(bool isSigned, int size, double scale, double trans = 0)
{
    Symbol s;
    s.setBasic("s", "", true, 1, 0);
    s.setType(isSigned, size, false);
    s.setFormat(scale, trans, 0, 0, 0);
    return s;
}
} // namespace

TEST(SymbolEncoding, WritesRoundedAndClampedRawValues)
{
    // The raw value is value / scale, rounded to nearest with halves away from zero: 10.2 / 0.5 =
    // 20.4 gives 20, 10.3 gives 20.6 and so 21, and -0.5 at scale 1 gives -1, stored as 0xFF.
    // Out-of-range results stop at the limits of the type instead of wrapping, so signed -300
    // becomes -128, stored as 0x80.
    struct Case
    {
        bool isSigned;
        int size;
        double scale;
        double value;
        std::vector<unsigned char> bytes;
    } cases[] = {
        {false, 1, 0.5, 10.2, {20}},
        {false, 1, 0.5, 10.3, {21}},
        {false, 1, 0.5, -3, {0}},
        {false, 1, 0.5, 200, {255}},
        {false, 1, 1, 254.5, {255}},
        {true, 1, 0.5, -2.5, {0xFB}},
        {true, 1, 0.5, 2.5, {5}},
        {true, 1, 1, -0.5, {0xFF}},
        {true, 1, 1, 200, {0x7F}},
        {true, 1, 1, -300, {0x80}},
        {false, 2, 1, 0x1234, {0x12, 0x34}},
        {true, 2, 1, -2, {0xFF, 0xFE}},
        {false, 3, 1, 0x123456, {0x12, 0x34, 0x56}},
        {false, 4, 1, 1e12, {0xFF, 0xFF, 0xFF, 0xFF}},
    };
    for (const Case& c : cases)
    {
        Symbol s = scalar(c.isSigned, c.size, c.scale);
        // Larger than the widest case, so the page limit plays no part here; the comparison takes
        // just the first size bytes.
        unsigned char page[8] = {0};
        ASSERT_TRUE(s.writeValue(c.value, page, sizeof page)) << c.value;
        EXPECT_EQ(std::vector<unsigned char>(page, page + c.size), c.bytes) << c.value;
    }
}

TEST(SymbolEncoding, ReadsBigEndianWithTranslation)
{
    unsigned char page[] = {0xFF, 0xFE, 0x01, 0x00};
    Symbol s = scalar(true, 2, 0.5, 4);
    double value = 0;
    ASSERT_TRUE(s.readValue(page, sizeof page, value));
    // 0xFFFE is -2 as a signed 16-bit number, so the result is (-2 + 4) * 0.5 = 1. The translation
    // is added before scaling.
    EXPECT_DOUBLE_EQ(value, (-2 + 4) * 0.5);
    Symbol u = scalar(false, 2, 1);
    u.m_offset = 2;
    ASSERT_TRUE(u.readValue(page, sizeof page, value));
    EXPECT_DOUBLE_EQ(value, 256);
    // Two bytes from offset 3 would need index 4, one past this four-byte page.
    u.m_offset = 3;
    EXPECT_FALSE(u.readValue(page, sizeof page, value)) << "bytes beyond the page are never read";
    EXPECT_FALSE(u.writeValue(1, page, sizeof page));
}

TEST(SymbolEncoding, FloatRoundTripIsBigEndian)
{
    Symbol f = scalar(true, 4, 1);
    f.m_float = true;
    unsigned char page[4] = {0};
    ASSERT_TRUE(f.writeValue(1.5, page, sizeof page));
    // 1.5 as an IEEE single is 0x3FC00000, stored from its highest byte down.
    const unsigned char expected[] = {0x3F, 0xC0, 0x00, 0x00};
    EXPECT_EQ(0, std::memcmp(page, expected, 4));
    double back = 0;
    ASSERT_TRUE(f.readValue(page, sizeof page, back));
    EXPECT_DOUBLE_EQ(back, 1.5);
}

TEST(SymbolEncoding, BitFieldsKeepTheOtherBits)
{
    Symbol b;
    b.setBasic("b", "", true, 1, 0);
    // Bits 2 to 4 inclusive form the field: 7 << 2 = 28. The start value 0xE3 is 1110 0011, with
    // exactly these three bits clear, so a change to any neighbouring bit would show.
    b.setBit(2, 4, 0, wxArrayString());
    EXPECT_EQ(b.getBitMask(), 28u);
    unsigned char page[1] = {0xE3};
    // Three bits hold 0 to 7, so 9 does not fit and all field bits are set. The negative value
    // further down ends the same way.
    ASSERT_TRUE(b.writeValue(9, page, 1));
    EXPECT_EQ(page[0], 0xE3 | (7 << 2)) << "out of range stores the mask";
    ASSERT_TRUE(b.writeValue(2, page, 1));
    EXPECT_EQ(page[0], 0xE3 | (2 << 2));
    double value = 0;
    ASSERT_TRUE(b.readValue(page, 1, value));
    EXPECT_EQ(value, 2);
    ASSERT_TRUE(b.writeValue(-2, page, 1));
    EXPECT_EQ(page[0], 0xE3 | (7 << 2));
}

TEST(SymbolEncoding, ArrayElementsAreSingleBytes)
{
    // The shape 4 by 3 gives elements 0 to 11, one byte each from offset 2, so element 5 is byte
    // 7.
    Symbol* a = Symbol::createArray("ve", 4, 3, 5, 2);
    a->setFormat(0.5, 0, 0, 0, 0);
    unsigned char page[16] = {0};
    ASSERT_TRUE(a->writeValue(10.2, page, sizeof page, 5));
    EXPECT_EQ(page[2 + 5], 20);
    ASSERT_TRUE(a->writeValue(500, page, sizeof page, 0));
    EXPECT_EQ(page[2], 255);
    ASSERT_TRUE(a->writeValue(-1, page, sizeof page, 1));
    EXPECT_EQ(page[3], 0);
    // Element 12 would be byte 14, still inside the 16-byte page, so it is the shape that refuses
    // it and not the page size.
    EXPECT_FALSE(a->writeValue(1, page, sizeof page, 12)) << "element beyond the shape";
    double value = 0;
    ASSERT_TRUE(a->readValue(page, sizeof page, value, 5));
    EXPECT_DOUBLE_EQ(value, 10);
    delete a;
}

TEST(SymbolEncoding, TransformationExpressionsBothWays)
{
    // Scale 0 could not produce these values, so the expressions must take over from the linear
    // conversion. The first is used for reading, 125 / 100 = 1.25, and the second for writing,
    // 1.25 * 100 = 125.
    Symbol s = scalar(false, 2, 0);
    s.setExpressionsForTransformations("x / 100", "x * 100");
    unsigned char page[2] = {0};
    ASSERT_TRUE(s.writeValue(1.25, page, 2));
    EXPECT_EQ(page[0] * 256 + page[1], 125);
    double value = 0;
    ASSERT_TRUE(s.readValue(page, 2, value));
    EXPECT_DOUBLE_EQ(value, 1.25);
}

TEST(Symbol, KindsNamesAndDump)
{
    Symbol plain;
    EXPECT_EQ(plain.getType(), "SCALAR");
    EXPECT_EQ(plain.getBitMask(), 255u);
    EXPECT_EQ(plain.toString(),
              "Name :  ; Units :  ;Const : 0 ;PageNo : 0 ;Offset : -1 ; SizeOf : 1 ; Signed : 0 ; "
              "Scale : 1.000000 ; Trans : 0.000000 ; Lo : 0.000000 ; Hi : 0.000000 ; Digits : 0 ; ");
    EXPECT_DOUBLE_EQ(plain.getStep(), 1.0);
    // With both an expression and a bit range set, the two calls give precedence differently:
    // getType reports the bit field, toString prints the expression.
    Symbol both;
    both.setExpr("e", "{1}");
    both.setBit(0, 1, 0, wxArrayString());
    EXPECT_EQ(both.getType(), "BIT");
    EXPECT_EQ(both.toString(), "name: e, expr: {1}");

    std::unique_ptr<Symbol> vector(Symbol::createArray("v", 16, 1, 1, 0));
    std::unique_ptr<Symbol> matrix(Symbol::createArray("m", 16, 12, 1, 0));
    EXPECT_EQ(vector->m_order, 1);
    EXPECT_EQ(matrix->m_order, 2);
    EXPECT_EQ(matrix->m_shape[1], 12);

    // The name alone is not enough, as "l" without an array shape is refused. Among the arrays,
    // names of one or two letters pass, and the suffix "_r" passes after one letter but not after
    // two.
    struct
    {
        const char* name;
        bool array;
        bool cfg;
    } cfgCases[] = {{"l", true, true},     {"ab", true, true},  {"a_r", true, true},
                    {"ab_r", true, false}, {"l", false, false}, {"abc", true, false}};
    for (const auto& c : cfgCases)
    {
        Symbol s;
        s.setName(c.name);
        if (c.array)
            s.setArray(true, 1, 4, 1);
        EXPECT_EQ(s.isQuorCfgArray(), c.cfg) << c.name;
    }
    // An axis name ends in an underscore and a single character: "a_rr" has one too many and "ar"
    // has no underscore.
    for (const auto& [name, axis] : std::vector<std::pair<const char*, bool>>{
             {"a_r", true}, {"ve_k", true}, {"a_rr", false}, {"ar", false}})
    {
        Symbol s;
        s.setName(name);
        EXPECT_EQ(s.isQuorCfgArrayAxis(), axis) << name;
    }
    wxString letter;
    long index = -1;
    EXPECT_TRUE(plain.isPecialArray("a5", letter, index));
    EXPECT_EQ(letter, "a");
    EXPECT_EQ(index, 5);
    EXPECT_FALSE(plain.isPecialArray("aG", letter, index));
    EXPECT_FALSE(plain.isPecialArray("abc", letter, index));
}
