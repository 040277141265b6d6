// Row comparators, firmware version order and the diagnostic table comparison.
#include "common/SortFunctions.h"
#include "common/Logger.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <vector>

namespace {
using Comparator = int (*)(wxVariantIntHash**, wxVariantIntHash**);

// Makes one row per value, in the given order, with the item as the row's only entry.
wxVariantIntHashArray rowsWithItem(int item, const std::vector<wxVariant>& values)
{
    wxVariantIntHashArray rows;
    for (const wxVariant& v : values)
    {
        wxVariantIntHash row;
        row[item] = v;
        rows.Add(row);
    }
    return rows;
}

// Every row must hold the item, because the result of find is dereferenced without a check;
// rowsWithItem guarantees that here.
std::vector<wxString> column(const wxVariantIntHashArray& rows, int item)
{
    std::vector<wxString> out;
    for (size_t i = 0; i < rows.GetCount(); ++i)
        out.push_back(SortFunctions::ItemText(rows[i].find(item)->second));
    return out;
}
} // namespace

// Rows hold only the item under test, so a comparator that read another column would find no
// values there to order by, and the expected order would not come out.
TEST(SortFunctions, EveryItemAndKindOrdersRows)
{
    struct Case
    {
        int item;
        Comparator cmp;
        std::vector<wxVariant> values;
        std::vector<wxString> sorted;
    };
    // Case is ignored: "ABD" sorts after "abc", whereas a plain character comparison would put the
    // capitals first.
    const std::vector<wxVariant> texts = {wxVariant("abb"), wxVariant("ABD"), wxVariant("abc")};
    // These tell numeric from text order: as text, "10" would come before "9".
    const std::vector<wxVariant> numbers = {wxVariant("10"), wxVariant("9"), wxVariant("-2")};
    // The k7 prefix, in either case, outranks the version number: in descending order "k7 1.2.3"
    // comes before "1.2.23". Within each group the parts compare as numbers, so 1.2.23 is above
    // 1.2.9.
    const std::vector<wxVariant> versions = {wxVariant("1.2.9"), wxVariant("k7 1.2.3"), wxVariant("1.2.23"),
                                             wxVariant("K7 1.3.0")};
    const std::vector<wxString> textsAsc = {"abb", "abc", "ABD"};
    const std::vector<wxString> textsDesc = {"ABD", "abc", "abb"};
    const std::vector<wxString> numAsc = {"-2", "9", "10"};
    const std::vector<wxString> numDesc = {"10", "9", "-2"};
    const std::vector<wxString> fwDesc = {"K7 1.3.0", "k7 1.2.3", "1.2.23", "1.2.9"};
    const std::vector<wxString> fwAsc = {"1.2.9", "1.2.23", "k7 1.2.3", "K7 1.3.0"};
    const std::vector<Case> cases = {
        {0, SortFunctions::compare_func_item_0_asc, texts, textsAsc},
        {1, SortFunctions::compare_func_item_1_asc, texts, textsAsc},
        {2, SortFunctions::compare_func_item_2_asc, texts, textsAsc},
        {0, SortFunctions::compare_func_item_0_desc, texts, textsDesc},
        {1, SortFunctions::compare_func_item_1_desc, texts, textsDesc},
        {2, SortFunctions::compare_func_item_2_desc, texts, textsDesc},
        {0, SortFunctions::compare_func_item_0_asc_num, numbers, numAsc},
        {1, SortFunctions::compare_func_item_1_asc_num, numbers, numAsc},
        {2, SortFunctions::compare_func_item_2_asc_num, numbers, numAsc},
        {0, SortFunctions::compare_func_item_0_desc_num, numbers, numDesc},
        {1, SortFunctions::compare_func_item_1_desc_num, numbers, numDesc},
        {2, SortFunctions::compare_func_item_2_desc_num, numbers, numDesc},
        {0, SortFunctions::compare_func_item_0_desc_fwv, versions, fwDesc},
        {1, SortFunctions::compare_func_item_1_desc_fwv, versions, fwDesc},
        {2, SortFunctions::compare_func_item_2_desc_fwv, versions, fwDesc},
        {0, SortFunctions::compare_func_item_0_asc_fwv, versions, fwAsc},
        {1, SortFunctions::compare_func_item_1_asc_fwv, versions, fwAsc},
        {2, SortFunctions::compare_func_item_2_asc_fwv, versions, fwAsc},
    };
    for (const Case& c : cases)
    {
        wxVariantIntHashArray rows = rowsWithItem(c.item, c.values);
        rows.Sort(c.cmp);
        EXPECT_EQ(column(rows, c.item), c.sorted) << "item " << c.item;
    }
}

TEST(SortFunctions, NumbersEqualOrMissingOrNotNumeric)
{
    wxVariantIntHash a, b;
    // A number and a text are compared by the number each yields. The text gives its leading 7 and
    // the rest is ignored, so the rows tie.
    a[0] = wxVariant(7L);
    b[0] = wxVariant("7 cylinders");
    wxVariantIntHash* pa = &a;
    wxVariantIntHash* pb = &b;
    EXPECT_EQ(SortFunctions::compare_func_item_0_asc_num(&pa, &pb), 0);
    // Item 1 is missing in both rows: it is inserted as a null value, which reads as 0 and "".
    EXPECT_EQ(SortFunctions::compare_func_item_1_asc_num(&pa, &pb), 0);
    EXPECT_EQ(SortFunctions::compare_func_item_1_asc(&pa, &pb), 0);
    EXPECT_EQ(a.count(1), 1u);
    EXPECT_TRUE(a[1].IsNull());
    // Text with no leading number reads as 0; leading blanks and a minus sign are accepted, and
    // reading stops at the first character that is not a digit. A fraction is cut off, not
    // rounded: 2.9 becomes 2.
    EXPECT_EQ(SortFunctions::ItemLong(wxVariant("abc")), 0);
    EXPECT_EQ(SortFunctions::ItemLong(wxVariant(" -12x")), -12);
    EXPECT_EQ(SortFunctions::ItemLong(wxVariant(2.9)), 2);
}

// The result is positive when the second argument ranks higher, the reverse of the usual
// comparison, so sorting with it puts the highest version first. "1.2.9" against "1.2.23" gives 1
// because 9 is less than 23 as a number; as text, 9 would win.
TEST(FirmwareOrder, CompareFirmwareString)
{
    struct Case
    {
        wxString a, b;
        int sign;
    };
    const std::vector<Case> cases = {
        {"1.2.9", "1.2.23", 1},  {"1.2.23", "1.2.9", -1}, {"1.2.23a", "1.2.23b", 1},
        {"1.2.23", "1.2.23", 0}, {"11.2.3", "1.2.3", 0},  {"fw 2.0.0 beta", "1.9.99", -1},
        {"1.10.5", "1.2.3", 1},  {"abc", "abd", 1},
    };
    // The table checks the sign alone; the two calls after the loop also fix the size of the
    // result at 1 and -1.
    auto sign = [](int v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); };
    for (const Case& c : cases)
        EXPECT_EQ(sign(CompareFirmwareString(c.a, c.b)), c.sign) << c.a << " vs " << c.b;
    EXPECT_EQ(CompareFirmwareString("1.2.9", "1.2.23"), 1);
    EXPECT_EQ(CompareFirmwareString("1.2.23", "1.2.9"), -1);
}

// The prefix decides first: "k7 1.2.23" goes ahead of the higher "1.3.0". When both sides have it,
// or neither does, the version order decides, again with the higher one first.
TEST(FirmwareOrder, DeviceFirmwareFirst)
{
    EXPECT_EQ(CompareDeviceFirmwareString("k7 1.2.23", "1.3.0"), -1);
    EXPECT_EQ(CompareDeviceFirmwareString("1.3.0", "K7 1.2.23"), 1);
    EXPECT_EQ(CompareDeviceFirmwareString("k7 1.2.9", "K7 1.2.23"), 1);
    EXPECT_EQ(CompareDeviceFirmwareString("1.2.9", "1.2.23"), 1);
}

TEST(HashCompare, TextTables)
{
    TempDir dir;
    const wxString logPath = dir.file("compare.log");
    // The log must be set up before the comparison, since the test reads the message about the
    // absent key back from this file.
    Logger::initLog(logPath);
    StringHash first, second;
    first["A"] = "1";
    first["B"] = "x";
    second["A"] = "1";
    second["B"] = "X";
    second["C"] = "2";
    // The caller owns the returned result, hence the unique_ptr.
    std::unique_ptr<HashCompareResult> r(HashCompare::compare(first, second));
    EXPECT_EQ(r->count, 3u);
    // C exists only in the second table, so it is listed as missing. B differs only in case and is
    // not listed as differing.
    EXPECT_EQ(std::vector<wxString>(r->missing.begin(), r->missing.end()), std::vector<wxString>{"C"});
    EXPECT_TRUE(r->differing.IsEmpty());
    const std::string log = TempDir::read(logPath);
    EXPECT_NE(log.find("HashCompare::compare() Key not found: C\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("Value is different"), std::string::npos) << log;

    // For these j keys, "12ab" and "12cd" share their first two characters and are not reported;
    // "13" and "12" already differ there and are.
    StringHash j1, j2;
    j1["jX"] = "12ab";
    j2["jX"] = "12cd";
    j1["jY"] = "13";
    j2["jY"] = "12";
    r.reset(HashCompare::compare(j1, j2));
    EXPECT_EQ(std::vector<wxString>(r->differing.begin(), r->differing.end()), std::vector<wxString>{"jY"});
}

TEST(HashCompare, Values)
{
    struct Case
    {
        wxString key;
        unsigned int a, b;
        int result;
    };
    // For a j key, values are first reduced by norm, so 0x1234 and 0x1299 both become 0x12 and
    // give 0. 0x12 against 0x13 is a small gap and gives 2; 0x12 against 0x15 is a gap of 3 and
    // gives 1. Other keys compare the full values, so any difference gives 1.
    const std::vector<Case> cases = {
        {"jA", 0x1234, 0x1300, 2},
        {"jA", 0x1234, 0x1534, 1},
        {"jA", 0x1234, 0x1299, 0},
        {"A", 0x1234, 0x1300, 1},
        {"A", 5, 5, 0},
        {"jA", 7, 9, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HashCompare::compareValue(c.key, c.a, c.b), c.result) << c.key << " " << c.a << " " << c.b;
    EXPECT_EQ(HashCompare::compareValue("jX", "12ab", "12cd"), 2);
    EXPECT_EQ(HashCompare::compareValue("jX", "13", "12"), 1);
    EXPECT_EQ(HashCompare::compareValue("X", "12ab", "12cd"), 1);
    EXPECT_EQ(HashCompare::compareValue("X", "Ab", "aB"), 0);
    // A value wider than one byte is reduced to its upper byte, while 0xFF still fits and stays
    // whole.
    EXPECT_EQ(HashCompare::norm(0x1234), 0x12u);
    EXPECT_EQ(HashCompare::norm(0xFF), 0xFFu);

    // The reduced values 0x12 and 0x15 are too far apart for the j tolerance, so jA is differing;
    // k is absent from the first table, so it is missing.
    String2Uint32Hash first, second;
    first["jA"] = 0x1234;
    second["jA"] = 0x1534;
    second["k"] = 1;
    std::unique_ptr<HashCompareResult> r(HashCompare::compare(first, second, 0));
    EXPECT_EQ(r->count, 2u);
    EXPECT_EQ(r->missing.GetCount(), 1u);
    EXPECT_EQ(r->differing.GetCount(), 1u);
}
