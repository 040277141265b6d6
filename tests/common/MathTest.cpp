// Byte packing, hexadecimal text, CRC check values, snapping and interpolation of Math.
#include "common/Math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {
using CrcStep = unsigned short (*)(unsigned short, unsigned char);

// Feeds the text through a one-byte CRC step, each result being the start of the next step. The
// loop ends at the terminating zero, so an empty text returns the start value and a zero byte
// cannot be part of the input.
unsigned short crcOver(const char* text, unsigned short start, CrcStep step)
{
    unsigned short crc = start;
    for (const char* p = text; *p; ++p)
        crc = step(crc, static_cast<unsigned char>(*p));
    return crc;
}
} // namespace

TEST(Math, CrcStepsGiveTheStandardCheckValues)
{
    EXPECT_EQ(crcOver("123456789", 0xFFFF, &Math::crc16_veza), 0x4B37);
    // The two CRCs start from different values: crc16_veza from 0xFFFF, crc16 from 0.
    EXPECT_EQ(crcOver("123456789", 0x0000, &Math::crc16), 0x31C3);
    // An acknowledge frame body (header 0, type 1, length 0) carries the CRC 0x5070.
    EXPECT_EQ(crcOver("", 0xFFFF, &Math::crc16_veza), 0xFFFF);
    // The frame body contains zero bytes, which would end the loop in crcOver, so its three bytes
    // are fed one by one here.
    unsigned short crc = 0xFFFF;
    for (unsigned char b : {0x00, 0x01, 0x00})
        crc = Math::crc16_veza(crc, b);
    EXPECT_EQ(crc, 0x5070);
}

TEST(Math, CrcOverARunIsTheCrcOfItsBytesOneByOne)
{
    // Every length around the eight- and sixteen-byte steps, with starting values both CRCs use.
    std::vector<unsigned char> bytes(600);
    // A fixed seed gives the same bytes on each run, so a failure can be reproduced. The unsigned
    // arithmetic wraps by definition.
    unsigned seed = 12345;
    for (unsigned char& b : bytes)
    {
        seed = seed * 1103515245u + 12345u;
        // Takes bits 16 to 23, because the low bits of such a generator repeat after short
        // periods.
        b = static_cast<unsigned char>(seed >> 16);
    }
    for (size_t length :
         {0u, 1u, 2u, 7u, 8u, 9u, 15u, 16u, 17u, 23u, 24u, 25u, 31u, 32u, 33u, 255u, 258u, 512u, 600u})
        for (unsigned short start : {0x0000, 0xFFFF, 0x1D0F})
            for (size_t offset : {0u, 3u})
            {
                // Drops just one pairing, length 600 at offset 3, which would end at 603 in a
                // buffer of 600.
                if (offset + length > bytes.size())
                    continue;
                // The one-byte overloads give the reference value; the overloads taking a pointer
                // and a length must reach the same result from the same start.
                unsigned short modbus = start, xmodem = start;
                for (size_t i = 0; i < length; ++i)
                {
                    modbus = Math::crc16_veza(modbus, bytes[offset + i]);
                    xmodem = Math::crc16(xmodem, bytes[offset + i]);
                }
                EXPECT_EQ(Math::crc16_veza(start, bytes.data() + offset, length), modbus) << length;
                EXPECT_EQ(Math::crc16(start, bytes.data() + offset, length), xmodem) << length;
            }
    // An array of characters rather than a string literal, so sizeof is 9 and no terminating zero
    // enters the CRC.
    const unsigned char check[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
    EXPECT_EQ(Math::crc16_veza(0xFFFF, check, sizeof check), 0x4B37);
    EXPECT_EQ(Math::crc16(0, check, sizeof check), 0x31C3);
}

TEST(Math, CrcTableStepsMatchTheBitwiseDefinition)
{
    for (unsigned start : {0x0000u, 0xFFFFu, 0x1234u, 0x8001u})
    {
        for (unsigned b = 0; b < 256; ++b)
        {
            // crc16_veza works from the low end: the byte is XORed into the low eight bits, and
            // each 1 shifted out on the right folds in 0xA001. With start 0 and byte 1, the first
            // shift gives 0xA001 and the eighth 0xC0C1.
            unsigned veza = start ^ b;
            for (int i = 0; i < 8; ++i)
                veza = (veza & 1) ? (veza >> 1) ^ 0xA001 : veza >> 1;
            // crc16 works from the high end: the byte goes into bits 8 to 15 and the shifts go
            // left. With start 0 and byte 1, 0x0100 reaches 0x8000 after seven shifts, and the
            // eighth gives 0x1021. The mask removes bits above 15, which the wider unsigned would
            // otherwise keep.
            unsigned xmodem = start ^ (b << 8);
            for (int i = 0; i < 8; ++i)
                xmodem = (xmodem & 0x8000) ? ((xmodem << 1) ^ 0x1021) & 0xFFFF : (xmodem << 1) & 0xFFFF;
            ASSERT_EQ(Math::crc16_veza(start, b), veza & 0xFFFF) << start << " " << b;
            ASSERT_EQ(Math::crc16(start, b), xmodem) << start << " " << b;
        }
    }
}

TEST(Math, VezaCrcOfEveryLengthAndStartMatchesTheBitwiseDefinition)
{
    // Runs of 32 bytes and more are folded by carry-less multiplication where the processor has it: every
    // length to 64 and the frame lengths around the folds' four-block steps, at every start within 16
    // bytes, from start values with high and low bits set, against the definition one bit at a time.
    std::vector<unsigned char> bytes(16 + 700);
    unsigned seed = 777;
    for (unsigned char& b : bytes)
    {
        seed = seed * 1103515245u + 12345u;
        b = static_cast<unsigned char>(seed >> 16);
    }
    std::vector<size_t> lengths;
    for (size_t n = 0; n <= 64; ++n)
        lengths.push_back(n);
    for (size_t n : {79u,  80u,  81u,  95u,  96u,  97u,  111u, 112u, 113u, 127u, 128u, 129u, 143u,
                     144u, 145u, 191u, 192u, 193u, 255u, 256u, 258u, 259u, 261u, 512u, 700u})
        lengths.push_back(n);
    // The reference stays within 16 bits, since the start is 16 bits wide, a byte touches just the
    // low eight and the shifts go right. The final cast therefore loses nothing.
    auto bitwise = [](unsigned crc, const unsigned char* p, size_t n) {
        for (size_t i = 0; i < n; ++i)
        {
            crc ^= p[i];
            for (int bit = 0; bit < 8; ++bit)
                crc = (crc & 1u) ? (crc >> 1) ^ 0xA001u : crc >> 1;
        }
        return static_cast<unsigned short>(crc);
    };
    for (size_t length : lengths)
        for (size_t offset = 0; offset < 16; ++offset)
            for (unsigned short start : {0xFFFF, 0x0000, 0x8001, 0x1234})
            {
                // With the present tables this skips nothing: the furthest run ends at 15 + 700 =
                // 715 and the buffer holds 716 bytes. A longer length needs a larger buffer, or
                // its cases drop out silently.
                if (offset + length > bytes.size())
                    continue;
                // ASSERT ends the test at the first mismatch, so one wrong fold does not print
                // thousands of failures.
                ASSERT_EQ(Math::crc16_veza(start, bytes.data() + offset, length),
                          bitwise(start, bytes.data() + offset, length))
                    << "length " << length << " offset " << offset << " start " << start;
            }
    // Runs of one byte value only, where a fold constant wrong in one bit would still cancel out elsewhere.
    for (unsigned char fill : {0x00, 0xFF, 0x0A})
    {
        std::vector<unsigned char> same(300, fill);
        for (size_t length : {32u, 33u, 47u, 64u, 100u, 261u, 300u})
            EXPECT_EQ(Math::crc16_veza(0xFFFF, same.data(), length), bitwise(0xFFFF, same.data(), length))
                << int(fill) << " " << length;
    }
}

TEST(Math, GetBytesWritesBigEndian)
{
    struct Case
    {
        unsigned char size;
        std::vector<unsigned char> expected;
    };
    // A size below 4 keeps the low bytes of the number, so size 2 of 0x12345678 gives 56 78. Sizes
    // 0 and 7 are outside 1 to 4 and write all four bytes.
    const Case cases[] = {
        {1, {0x78}},
        {2, {0x56, 0x78}},
        {3, {0x34, 0x56, 0x78}},
        {4, {0x12, 0x34, 0x56, 0x78}},
        {0, {0x12, 0x34, 0x56, 0x78}},
        {7, {0x12, 0x34, 0x56, 0x78}},
    };
    for (const Case& c : cases)
    {
        // 0xEE occurs in none of the expected fields, so a changed byte behind the field is
        // noticed. Six bytes leave room for that check after the longest field of four.
        unsigned char out[6] = {0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
        Math::getBytes(0x12345678, out, c.size);
        EXPECT_EQ(std::vector<unsigned char>(out, out + c.expected.size()), c.expected) << int(c.size);
        EXPECT_EQ(out[c.expected.size()], 0xEE) << "wrote past the field, size " << int(c.size);
    }
    unsigned char out[4];
    // -2 is 0xFFFFFFFE in two's complement, written highest byte first.
    Math::getBytes(-2, out, 4);
    EXPECT_EQ(std::vector<unsigned char>(out, out + 4), (std::vector<unsigned char>{0xFF, 0xFF, 0xFF, 0xFE}));
}

TEST(Math, NumbersReadBackInEveryWidthAndSign)
{
    struct Case
    {
        std::vector<unsigned char> bytes;
        unsigned char size;
        unsigned int number;
        unsigned int littleEndian;
        int signedNumber;
    };
    // The same bytes are read in three ways. FF FE is 0xFFFE = 65534 highest byte first, 0xFEFF
    // lowest byte first, and 65534 - 65536 = -2 as a signed number. The sign comes from the top
    // bit of the field, not of the int: 80 00 00 has bit 23 set and gives -8388608. Size 0 reads
    // four bytes.
    const Case cases[] = {
        {{0x80}, 1, 0x80, 0x80, -128},
        {{0x7F}, 1, 0x7F, 0x7F, 127},
        {{0xFF, 0xFE}, 2, 65534, 0xFEFF, -2},
        {{0x01, 0x02, 0x03}, 3, 0x010203, 197121, 0x010203},
        {{0xFF, 0xFF, 0xFE}, 3, 0xFFFFFE, 0xFEFFFF, -2},
        {{0x80, 0x00, 0x00}, 3, 0x800000, 0x80, -8388608},
        {{0x7F, 0xFF, 0xFF}, 3, 0x7FFFFF, 0xFFFF7F, 8388607},
        {{0xFF, 0xFF, 0xFF, 0xFF}, 4, 0xFFFFFFFFu, 0xFFFFFFFFu, -1},
        {{0x12, 0x34, 0x56, 0x78}, 0, 0x12345678, 0x78563412, 0x12345678},
    };
    for (const Case& c : cases)
    {
        // Each read gets exactly its field's bytes, so a read past them shows up under the sanitizer.
        std::vector<unsigned char> field = c.bytes;
        EXPECT_EQ(Math::getNumber(field.data(), c.size), c.number) << int(c.size);
        EXPECT_EQ(Math::getNumberLittleEndian(field.data(), c.size), c.littleEndian) << int(c.size);
        EXPECT_EQ(Math::getSignedNumber(field.data(), c.size), c.signedNumber) << int(c.size);
    }
}

TEST(Math, SignedValuesRoundTripThroughGetBytes)
{
    for (unsigned char size : {1, 2, 3, 4})
    {
        // The largest value of the width: size 1 gives (1 << 7) - 1 = 127, and -limit - 1 is the
        // smallest, -128. Size 4 is written out because 1 << 31 does not fit a signed int before
        // the subtraction.
        const int limit = size == 4 ? 0x7FFFFFFF : (1 << (8 * size - 1)) - 1;
        for (int value : {0, 1, -1, limit, -limit - 1})
        {
            // Left unset, so for widths below 4 the read must depend on the first `size` bytes
            // alone.
            unsigned char out[4];
            Math::getBytes(value, out, size);
            EXPECT_EQ(Math::getSignedNumber(out, size), value) << int(size);
        }
    }
}

TEST(Math, FloatsAreStoredLowestByteFirst)
{
    // 1.0f has the bit pattern 0x3F800000, here with its bytes in reverse order.
    const unsigned char one[] = {0x00, 0x00, 0x80, 0x3F};
    EXPECT_EQ(Math::getFloat(one), 1.0f);
    EXPECT_EQ(Math::getBytesFromFloat(1.0f), 0x3F800000);
    EXPECT_EQ(Math::getBytesFromFloat(-2.5f), static_cast<int>(0xC0200000u));
    unsigned char out[4];
    Math::getBytes(Math::getBytesFromFloat(-2.5f), out, 4);
    // getBytes writes the highest byte first while getFloat expects the lowest first, so the bytes
    // must be turned round between the two.
    const unsigned char back[] = {out[3], out[2], out[1], out[0]};
    EXPECT_EQ(Math::getFloat(back), -2.5f);
}

TEST(Math, HexTextParsesAtMostEightDigits)
{
    struct Case
    {
        const wchar_t* text;
        unsigned int value;
        bool ok;
    };
    // Reading stops after eight digits, so what follows is not examined: "12345678G" succeeds
    // although "1G" fails. Empty text counts as a valid 0, while a space or a sign is refused.
    const Case cases[] = {
        {L"1A", 26, true},
        {L"1a", 26, true},
        {L"1G", 0, false},
        {L"", 0, true},
        {L"123456789", 0x12345678, true},
        {L"12345678G", 0x12345678, true},
        {L"FFFFFFFF", 0xFFFFFFFFu, true},
        {L" 1", 0, false},
        {L"-1", 0, false},
        // A character whose low byte is 'A' (U+0141) is not a hexadecimal digit.
        {L"1\u0141", 0, false},
    };
    for (const Case& c : cases)
    {
        // This form returns 0 for bad text as well as for empty text; the form with an output
        // argument tells them apart.
        EXPECT_EQ(Math::hex2int(wxString(c.text)), c.value) << wxString(c.text);
        // No case parses to -7, so finding it afterwards shows that a failed parse left the output
        // alone.
        long out = -7;
        EXPECT_EQ(Math::hex2int(wxString(c.text), out), c.ok) << wxString(c.text);
        EXPECT_EQ(out, c.ok ? static_cast<long>(c.value) : -7) << wxString(c.text);
    }
    EXPECT_EQ(Math::hexDigitValue('f'), 15);
    EXPECT_EQ(Math::hexDigitValue('0'), 0);
    // 255 is the answer for a character that is no digit. It cannot be mistaken for a digit value,
    // which ends at 15.
    EXPECT_EQ(Math::hexDigitValue('g'), 255);
    EXPECT_EQ(Math::hexDigitValue(0x141), 255);
}

TEST(Math, Char2HexAndPowInt)
{
    const unsigned char bytes[] = {0x0A, 0xFF, 0x00};
    // Each byte becomes a space and two uppercase digits, so the text begins with a space. A count
    // of zero or less gives empty text.
    EXPECT_EQ(Math::char2hex(bytes, 2), " 0A FF");
    EXPECT_EQ(Math::char2hex(bytes, 3), " 0A FF 00");
    EXPECT_EQ(Math::char2hex(bytes, 0), "");
    EXPECT_EQ(Math::char2hex(bytes, -1), "");

    EXPECT_EQ(Math::powInt(2, 10), 1024);
    EXPECT_EQ(Math::powInt(-3, 3), -27);
    EXPECT_EQ(Math::powInt(7, 0), 1);
    // An exponent of zero or below gives 1; no fraction is attempted.
    EXPECT_EQ(Math::powInt(7, -2), 1);
    // 2 to the 31st exceeds the int range, and the expected result is the bit pattern 0x80000000,
    // the smallest int.
    EXPECT_EQ(Math::powInt(2, 31), static_cast<int>(0x80000000u));
}

TEST(Math, RoundingAndStepSnapping)
{
    // Halves go towards positive infinity, not away from zero: 2.5 becomes 3, but -2.5 becomes -2.
    const std::pair<double, double> rounds[] = {
        {2.5, 3}, {-2.5, -2}, {-0.5, 0}, {0.49, 0}, {1.5, 2}, {-1.6, -2}, {3.0, 3},
    };
    for (const auto& r : rounds)
        EXPECT_EQ(Math::round(r.first), r.second) << r.first;

    struct Case
    {
        double value, step, min, max, expected;
    };
    // The value goes to the nearest multiple of the step and is held within the limits: 7.4 / 0.5
    // = 14.8 rounds to 15 steps, 7.5. The half step 7.25 goes up. A step of 0 turns snapping off
    // but keeps the limits, so 15 still becomes 10.
    const Case snaps[] = {
        {7.4, 0.5, 0, 10, 7.5},  {7.2, 0.5, 0, 10, 7.0}, {12, 1, 0, 10, 10}, {-3, 1, 0, 10, 0},
        {7.25, 0.5, 0, 10, 7.5}, {5.3, 0, 0, 10, 5.3},   {15, 0, 0, 10, 10},
    };
    for (const Case& c : snaps)
        EXPECT_DOUBLE_EQ(Math::getValidValue(c.value, c.step, c.min, c.max), c.expected)
            << c.value << "/" << c.step;

    EXPECT_DOUBLE_EQ(Math::getNearestLessValid(7.9, 0.5), 7.5);
    // Less means towards negative infinity: -0.1 / 0.5 = -0.2 goes down to -1 step, not to 0.
    EXPECT_DOUBLE_EQ(Math::getNearestLessValid(-0.1, 0.5), -0.5);
    EXPECT_DOUBLE_EQ(Math::getNearestLessValid(3.3, 0), 3.3);

    EXPECT_FALSE(Math::isEqual(1.0, 1.9, 0.5));
    EXPECT_TRUE(Math::isEqual(1.0, 1.000001, 0.00001));
    // The tolerance itself is excluded: a difference of exactly 0.5 is not equal within 0.5.
    EXPECT_FALSE(Math::isEqual(1.0, 1.5, 0.5));
}

TEST(Math, StrictInterpolationFailsOutsideItsInterval)
{
    struct Case
    {
        wxRealPoint p1, p2;
        double x;
        bool ok;
        double y;
    };
    // Both ends belong to the interval, and the points may come in either order of x. Two
    // identical points succeed with their y at whatever x, even 99, whereas a vertical line with
    // two different y values has no single answer and fails. So does a NaN x.
    const Case cases[] = {
        {{0, 0}, {10, 100}, 5, true, 50},
        {{0, 0}, {10, 100}, 0, true, 0},
        {{0, 0}, {10, 100}, 10, true, 100},
        {{0, 0}, {10, 100}, 11, false, -1},
        {{10, 100}, {0, 0}, 2.5, true, 25},
        {{10, 100}, {0, 0}, -0.1, false, -1},
        {{4, 7}, {4, 7}, 99, true, 7},
        {{4, 7}, {4, 8}, 4, false, -1},
        {{0, 0}, {10, 100}, std::nan(""), false, -1},
    };
    for (const Case& c : cases)
    {
        // The x goes in and the y comes out through the same point. Starting y at -1 shows that a
        // failure does not write it.
        wxRealPoint p(c.x, -1);
        EXPECT_EQ(Math::linearInterpolation2D(c.p1, c.p2, p), c.ok) << c.x;
        EXPECT_DOUBLE_EQ(p.y, c.y) << c.x;
    }
}

TEST(Math, ClampedInterpolationHoldsTheEndValues)
{
    struct Case
    {
        double x1, y1, x2, y2, x, expected;
    };
    // Outside the interval the y of the nearer end is returned, whichever point comes first. On a
    // vertical line at x = 5, an x up to and including 5 gives the first y and a larger one the
    // second.
    const Case cases[] = {
        {0, 0, 10, 100, 5, 50},   {0, 0, 10, 100, 11, 100}, {0, 0, 10, 100, -3, 0},
        {10, 100, 0, 0, 11, 100}, {10, 100, 0, 0, -3, 0},   {10, 100, 0, 0, 2, 20},
        {5, 1, 5, 2, 4, 1},       {5, 1, 5, 2, 5, 1},       {5, 1, 5, 2, 6, 2},
    };
    for (const Case& c : cases)
    {
        EXPECT_DOUBLE_EQ(Math::linearInterpolation2D(c.x1, c.y1, c.x2, c.y2, c.x), c.expected) << c.x;
        EXPECT_DOUBLE_EQ(Math::linearInterpolation2D(wxRealPoint(c.x1, c.y1), wxRealPoint(c.x2, c.y2), c.x),
                         c.expected);
    }
}

TEST(Math, BilinearInterpolation)
{
    // The corners lie on the plane z = x + 10 * y, a and b in the row y = 0, c and d in the row y
    // = 10. The middle (5, 5) is therefore 5 + 50 = 55.
    const Math::Point3D a{0, 0, 0}, b{10, 0, 10}, c{0, 10, 100}, d{10, 10, 110};
    Math::Point3D p{5, 5, -1};
    EXPECT_TRUE(Math::linearInterpolation3D(a, b, c, d, p));
    EXPECT_DOUBLE_EQ(p.z, 55);
    // Outside the rectangle in y, and further down in x: the strict form returns false and leaves
    // z as it was.
    Math::Point3D outside{5, 11, -1};
    EXPECT_FALSE(Math::linearInterpolation3D(a, b, c, d, outside));
    EXPECT_EQ(outside.z, -1);
    Math::Point3D left{-1, 5, -1};
    EXPECT_FALSE(Math::linearInterpolation3D(a, b, c, d, left));

    // The form returning a number clamps instead of failing: (20, 20) gives the z of corner d, and
    // (-5, -5) that of corner a.
    EXPECT_DOUBLE_EQ(Math::linearInterpolation3D(a, b, c, d, 5, 5), 55);
    EXPECT_DOUBLE_EQ(Math::linearInterpolation3D(a, b, c, d, 20, 20), 110);
    EXPECT_DOUBLE_EQ(Math::linearInterpolation3D(a, b, c, d, -5, -5), 0);
    // The rows may come in either order of y.
    EXPECT_DOUBLE_EQ(Math::linearInterpolation3D(c, d, a, b, 2, 3),
                     Math::linearInterpolation3D(a, b, c, d, 2, 3));
}

TEST(Math, ExtrapolationAndLinePointStayFiniteOnDegenerateLines)
{
    EXPECT_DOUBLE_EQ(Math::linearExtrapolation(0, 0, 10, 100, 20), 200);
    EXPECT_DOUBLE_EQ(Math::linearExtrapolation(0, 0, 10, 100, -5), -50);
    // With both points at x = 3 there is no slope to divide by. An x up to 3 gives the first y, a
    // larger one the second.
    EXPECT_DOUBLE_EQ(Math::linearExtrapolation(3, 1, 3, 2, 2), 1);
    EXPECT_DOUBLE_EQ(Math::linearExtrapolation(3, 1, 3, 2, 3), 1);
    EXPECT_DOUBLE_EQ(Math::linearExtrapolation(3, 1, 3, 2, 4), 2);

    // The last argument is a y and the result the x at that height: 5 is a quarter of the way to
    // 20, so x is a quarter of 10. On a horizontal line, where no single x exists, the first
    // point's x is returned.
    EXPECT_DOUBLE_EQ(Math::GetPointOnLine(wxRealPoint(0, 0), wxRealPoint(10, 20), 5), 2.5);
    EXPECT_DOUBLE_EQ(Math::GetPointOnLine(wxRealPoint(2, 10), wxRealPoint(6, 2), 6), 4);
    EXPECT_DOUBLE_EQ(Math::GetPointOnLine(wxRealPoint(3, 0), wxRealPoint(3, 9), 5), 3);
    EXPECT_DOUBLE_EQ(Math::GetPointOnLine(wxRealPoint(1, 4), wxRealPoint(7, 4), 5), 1);
    EXPECT_DOUBLE_EQ(Math::GetPointOnLine(wxRealPoint(1, 4), wxRealPoint(1, 4), 5), 1);
}

TEST(Math, CircPointAndNormalizeRect)
{
    const wxRealPoint centre(100, 50);
    const wxRealPoint right = Math::CalcCircPoint(0, 10, centre);
    EXPECT_NEAR(right.x, 110, 1e-9);
    EXPECT_NEAR(right.y, 50, 1e-9);
    // Angles are in degrees and y grows downwards as on the screen, so 90 degrees lies above the
    // centre at 50 - 10 = 40.
    const wxRealPoint up = Math::CalcCircPoint(90, 10, centre);
    EXPECT_NEAR(up.x, 100, 1e-6);
    EXPECT_NEAR(up.y, 40, 1e-9);

    // A negative size means the rectangle extends left of or above its origin. The origin moves by
    // it, x to 10 - 4 = 6 and y to 20 - 6 = 14, and the sizes turn positive, so the same area is
    // covered.
    wxRect r(10, 20, -4, -6);
    Math::NormalizeRect(r);
    EXPECT_EQ(r.x, 6);
    EXPECT_EQ(r.width, 4);
    EXPECT_EQ(r.y, 14);
    EXPECT_EQ(r.height, 6);
    wxRect unchanged(1, 2, 3, 4);
    Math::NormalizeRect(unchanged);
    EXPECT_EQ(unchanged.x, 1);
    EXPECT_EQ(unchanged.width, 3);
}
