/*
 * Checks the rules behind data-defined dialog fields by comparing inputs with expected results:
 * number parsing and limits, the entries of a bit-field combo, preset bytes and folders, and fixed
 * look figures. Most tests walk a local case table and stream the case's input into the failure
 * message, so a broken row can be told from the rest. Where a function reports failure through its
 * return value and fills an output argument, the number and byte tests also pin that the output
 * keeps its earlier value. The two helpers at the top serve the combo test, building a symbol and
 * flattening a list into one comparable string.
 */
#include "data/symbols/Symbol.h"
#include "dialogs/core/ComboEntries.h"
#include "dialogs/core/ConfigletRules.h"
#include "dialogs/core/DialogLook.h"
#include "dialogs/core/FieldValue.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {
// Both bit positions are inclusive: 0 to 1 gives four raw values, and 3 to 3 is a single bit with
// two. The symbol is unsigned and one byte in size.
Symbol bits(int lo, int hi, int ofs, std::initializer_list<const char*> names)
{
    Symbol s;
    wxArrayString list;
    for (const char* n : names)
        list.Add(n);
    s.setType(false, 1, false);
    s.setBit(lo, hi, ofs, list);
    return s;
}

// Every entry is followed by a bar, so an empty entry still shows and a list with one entry too
// many or too few compares unequal.
wxString joined(const wxArrayString& list)
{
    wxString all;
    for (const wxString& s : list)
        all += s + "|";
    return all;
}
} // namespace

TEST(FieldValue, OnlyWholeFiniteNumbersAreValues)
{
    struct Case
    {
        const char* text;
        bool ok;
        double value;
    } cases[] = {
        {"5.0", true, 5.0}, {" -12.5 ", true, -12.5}, {"1e3", true, 1000.0}, {"+.5", true, 0.5},
        {"", false, 0},     {"-", false, 0},          {"abc", false, 0},     {"12abc", false, 0},
        {"nan", false, 0},  {"NaN", false, 0},        {"inf", false, 0},     {"1e999", false, 0},
        {"0x10", false, 0}, {"1.2.3", false, 0},
    };
    for (const Case& c : cases)
    {
        // The start value proves that a refused text leaves the output alone: after "12abc" it
        // must still be -99.
        double v = -99;
        EXPECT_EQ(FieldValue::parse(c.text, v), c.ok) << c.text;
        EXPECT_DOUBLE_EQ(v, c.ok ? c.value : -99) << c.text;
    }
}

// The limits are the ends of the raw type after scaling and shifting: a signed two-byte value at
// 0.1 starts at -32768 * 0.1 = -3276.8. A negative scale swaps the ends, so 0..255 at -2 gives a
// low of -510 and a high of 0.
TEST(FieldValue, RawLimitsFollowSizeSignAndScale)
{
    struct Case
    {
        bool isSigned;
        int size;
        double scale;
        double trans;
        double lo;
        double hi;
    } cases[] = {
        {false, 1, 1, 0, 0, 255},           {true, 1, 1, 0, -128, 127},  {false, 2, 1, 0, 0, 65535},
        {true, 2, 0.1, 0, -3276.8, 3276.7}, {false, 1, 0.1, 0, 0, 25.5}, {false, 1, -2, 0, -510, 0},
        {false, 1, 1, -40, -40, 215},
    };
    for (const Case& c : cases)
    {
        Symbol s;
        s.setType(c.isSigned, c.size, false);
        s.setFormat(c.scale, c.trans, 0, 1, 0);
        double lo = 0, hi = 0;
        FieldValue::rawLimits(s, lo, hi);
        // A tolerance is needed because a scale such as 0.1 has no exact binary form.
        EXPECT_NEAR(lo, c.lo, 1e-9) << c.size << c.isSigned << c.scale;
        EXPECT_NEAR(hi, c.hi, 1e-9) << c.size << c.isSigned << c.scale;
    }
    EXPECT_EQ(FieldValue::format(5, 2), "5.00");
    EXPECT_EQ(FieldValue::format(4.6, 0), "5");
}

// Raw values without a name are filled with numbers, which include the offset: two names on two
// bits give off, on, 2, 3, and with offset 1 off, on, 3, 4. Surplus names are cut to the bit
// range. The shown list drops "INVALID" in that exact spelling, "Other" in either spelling used
// here, and repeated names.
TEST(ComboEntries, EntriesListAndRawValues)
{
    struct Case
    {
        Symbol symbol;
        const char* entries;
        const char* shown;
    } cases[] = {
        {bits(0, 1, 0, {"off", "on"}), "off|on|2|3|", "off|on|2|3|"},
        {bits(0, 1, 1, {"off", "on"}), "off|on|3|4|", "off|on|3|4|"},
        {bits(0, 1, 0, {"A", "INVALID", "B", "Other"}), "A|INVALID|B|Other|", "A|B|"},
        {bits(0, 1, 0, {"x", "invalid", "OTHER", "x"}), "x|invalid|OTHER|x|", "x|invalid|"},
        {bits(3, 3, 0, {}), "0|1|", "0|1|"},
        {bits(0, 0, 0, {"a", "b", "c"}), "a|b|", "a|b|"},
    };
    for (const Case& c : cases)
    {
        const wxArrayString entries = ComboEntries::build(c.symbol);
        EXPECT_EQ(joined(entries), c.entries);
        EXPECT_EQ(joined(ComboEntries::shown(entries)), c.shown) << c.entries;
    }
    // "same" sits at positions 1 and 3; the lookup returns the first. It respects case, and -1
    // means no entry matches.
    const wxArrayString twice = ComboEntries::build(bits(0, 1, 0, {"a", "same", "b", "same"}));
    EXPECT_EQ(ComboEntries::rawValueOf(twice, "same"), 1);
    EXPECT_EQ(ComboEntries::rawValueOf(twice, "Same"), -1);
    // The entries of a raw value BitOfs shifts stay at their raw positions.
    EXPECT_EQ(ComboEntries::rawValueOf(ComboEntries::build(bits(0, 1, 1, {"off", "on"})), "3"), 2);
}

// With a mask only the masked bits change: 0xF5 without 0x0C is 0xF1, and adding 0x08 gives 0xF9.
// The value must fit 0..255 even when a mask is given, so 300 is refused.
TEST(ConfigletRules, PresetBytesAndFolders)
{
    struct Byte
    {
        long value;
        bool hasMask;
        int mask;
        unsigned char current;
        bool ok;
        unsigned char byte;
    } bytes[] = {
        {0x08, true, 0x0C, 0xF5, true, 0xF9}, {0x42, false, 0, 0xF5, true, 0x42},
        {255, false, 0, 0, true, 255},        {256, false, 0, 7, false, 7},
        {300, true, 0x0C, 7, false, 7},       {-1, false, 0, 7, false, 7},
    };
    for (const Byte& b : bytes)
    {
        unsigned char out = b.current;
        EXPECT_EQ(ConfigletRules::presetByte(b.value, b.hasMask, b.mask, b.current, out), b.ok) << b.value;
        EXPECT_EQ(out, b.byte) << b.value;
    }

    // The path is resolved before it is judged: "a/../fuel" is accepted as fuel, while names that
    // end at the configlets folder itself or outside it are refused. A null folder marks a
    // refusal.
    struct Folder
    {
        const char* name;
        const char* folder;
    } folders[] = {
        {"fuel", "/cfg/configlets/fuel/"},
        {"a/../fuel", "/cfg/configlets/fuel/"},
        {"..", nullptr},
        {"../other", nullptr},
        {"fuel/../..", nullptr},
        {"/etc", nullptr},
        {"", nullptr},
        {".", nullptr},
    };
    for (const Folder& f : folders)
    {
        wxString out;
        EXPECT_EQ(ConfigletRules::presetFolder("/cfg/configlets/", f.name, out), f.folder != nullptr)
            << f.name;
        if (f.folder)
        {
            EXPECT_EQ(out, f.folder) << f.name;
        }
    }
}

TEST(DialogLook, FixedFigures)
{
    EXPECT_EQ(DialogLook::DIALOG_BUTTONS, 3223);
    EXPECT_EQ(DialogLook::PANEL_BUTTONS, 3095);
    EXPECT_EQ(DialogLook::MAPPER_BUTTONS, 3103);
    EXPECT_EQ(DialogLook::CARRIER_BUTTONS, 774);
    EXPECT_EQ(DialogLook::warningLabelColour(), wxColour(205, 109, 13));
    // Columns hold up to 20 entries. An exact multiple such as 40 gets no empty column at the end,
    // and zero entries give no column at all.
    EXPECT_EQ(DialogLook::menuColumns(45), (std::vector<int>{20, 20, 5}));
    EXPECT_EQ(DialogLook::menuColumns(40), (std::vector<int>{20, 20}));
    EXPECT_TRUE(DialogLook::menuColumns(0).empty());
}
