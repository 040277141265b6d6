/*
 * Checks the conversion between named build flags and a 32-bit mask, in both directions. One
 * overload turns names set to true into bits; the other turns single-bit ids with their values
 * into names with the same values.
 */
#include "compiled/DefinesConverter.h"
#include "tests/compiled/CompiledLog.h"

#include <gtest/gtest.h>

using compiledtest::flag;
using inifiles::DefinesConverter;

namespace {
BoolHash set(std::initializer_list<std::pair<const char*, bool>> flags)
{
    BoolHash out;
    for (const auto& f : flags)
        out[f.first] = f.second;
    return out;
}
} // namespace

TEST(DefinesConverter, NamesGiveTheirBitsAndNothingElse)
{
    const DefinesConverter c;
    // ALS gives 0x200000 and CELSIUS 0x8000, hence 0x208000 together. A flag set to false, an
    // unlisted name or a name in the wrong case adds nothing.
    struct Case
    {
        BoolHash defines;
        uint32_t bits;
    } cases[] = {
        {set({{"CELSIUS", true}, {"ALS", true}}), 0x208000},
        {set({{"CELSIUS", false}}), 0},
        {set({{"BUSYLOOP_STIMULATION", true}}), 0},
        {set({{"celsius", true}}), 0},
        {set({{"12X12", true}}), 0x1000},
        {set({{"_12x12", true}}), 0x1000},
        {set({{"KPACONFRES_4", true}, {"PS2KEYBOARD", true}}), 0x400001},
        {BoolHash(), 0},
    };
    for (const Case& k : cases)
        EXPECT_EQ(c.convert(k.defines), k.bits);
}

TEST(DefinesConverter, IdsConvertToNamesThatConvertBack)
{
    const DefinesConverter c;
    Int2IntHash ids;
    ids[0x80] = 0;
    ids[0x80000] = 1;
    ids[0x3] = 1; // no single define
    const BoolHash names = c.convert(ids);
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(flag(names, "KNOCK_ALTERNATIVE"), 0);
    EXPECT_EQ(flag(names, "KNOCK_DEBUG"), 1);

    // Two names share bit 0x1000, so the way back has to pick one.
    Int2IntHash twelve;
    twelve[0x1000] = 1;
    const BoolHash back = c.convert(twelve);
    EXPECT_EQ(flag(back, "_12x12"), 1);
    EXPECT_EQ(flag(back, "12X12"), -1);
    // The name the id converts back to names the same bit again.
    EXPECT_EQ(c.convert(back), 0x1000u);
    EXPECT_TRUE(c.convert(Int2IntHash()).empty());
}
