/*
 * Checks how the generated IniFile_1_2_23 maps item names to its methods, against a reviewed
 * tab-separated list and a few fixed counts. The first test proves that the generated names, kinds
 * and variant conditions equal the list, order included. The second relies on that: it computes
 * from the list which variant a set of defines should select and compares the method found in the
 * map. The other two pin down the selection for the two extreme define sets and the content of the
 * define test cases that the second test runs through. Each test builds its own Model, log buffer
 * and description, so no state passes between them.
 */
#include "IniFile_1_2_23.h"
#include "compiled/DefinesConverter.h"
#include "tests/compiled/CompiledLog.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

using namespace compiledtest;
using inifiles::IniFile_1_2_23;

namespace {

/// One row of the reviewed list of the firmware 1.2.23 description's items.
struct Listed
{
    std::string kind; // "value" or "array"
    // Pairs of mask and required bits, in the list's order. The position counts: it is the index
    // of the generated variant. Empty for an item that depends on no define.
    std::vector<std::pair<uint32_t, uint32_t>> variants;
};

// Reads the list into a map by item name. A file that can't be opened gives an empty map, which
// the size check of the first test turns into a failure.
std::map<std::string, Listed> listedNames()
{
    std::map<std::string, Listed> out;
    std::ifstream in(QUOR_TEST_DATA_DIR "/names-1.2.23.tsv");
    std::string line;
    while (std::getline(in, line))
    {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        std::string name, kind, variants;
        std::getline(fields, name, '\t');
        std::getline(fields, kind, '\t');
        std::getline(fields, variants, '\t');
        // A name listed twice shares one entry: the later kind wins and the variants add up, so
        // the map ends up smaller than the number of rows.
        Listed& l = out[name];
        l.kind = kind;
        std::istringstream each(variants);
        std::string v;
        // Conditions are separated by blanks and written in decimal as mask:bits, so "128:0"
        // becomes {128, 0}. A lone "-" leaves the vector empty.
        while (each >> v)
            if (v != "-")
                l.variants.emplace_back(std::stoul(v.substr(0, v.find(':'))),
                                        std::stoul(v.substr(v.find(':') + 1)));
    }
    return out;
}

/// The variant the rule chooses: the last whose condition holds, -1 when none does.
int chosen(const std::vector<std::pair<uint32_t, uint32_t>>& variants, uint32_t defines)
{
    int pick = -1;
    // The loop doesn't stop at a match, since a later variant overrides an earlier one. With {128,
    // 128} and {0, 0}, defines 128 meet both conditions and give 1, not 0; defines 0 give 1 as
    // well.
    for (size_t i = 0; i < variants.size(); ++i)
        if ((defines & variants[i].first) == variants[i].second)
            pick = static_cast<int>(i);
    return pick;
}

std::string key(const wxString& name)
{
    return name.ToStdString();
}

/// Every define of firmware 1.2.23, set.
BoolHash allDefines()
{
    BoolHash all;
    // These 23 names must fill the 23 low bits that the second test expects from the converter,
    // 0x7FFFFF.
    for (const char* name : {"PS2KEYBOARD",
                             "N2O_RETARD",
                             "WARNING_BEEP",
                             "EXPENSIVE_MISC1OUT",
                             "EXPENSIVE_MISC2OUT",
                             "INJECTOR_DEADTIME_SIMPLE",
                             "INJECTOR_TRIM",
                             "KNOCK_ALTERNATIVE",
                             "TOYOTA_1JZ_VVTI",
                             "A340E",
                             "ALTERNATIVE_AE_DE_FILM",
                             "WOODGAS_CONTROLLER",
                             "12X12",
                             "KPAUNIT_4",
                             "HIGHBOOST",
                             "CELSIUS",
                             "USE_RAW_LAMBDA_TABLE",
                             "NARROW_BAND_EGO",
                             "USEAFR147",
                             "KNOCK_DEBUG",
                             "EXPERIMENTALS",
                             "ALS",
                             "KPACONFRES_4"})
        all[name] = true;
    return all;
}

} // namespace

TEST(NameMaps, EveryGeneratedItemIsListedWithItsKindAndVariants)
{
    const auto listed = listedNames();
    // Fatal, because comparing against a missing or partial list would only produce a failure for
    // each name.
    ASSERT_EQ(listed.size(), 2376u + 113u + 275u + 32u);
    Model model;
    QUORLogBuffer log;
    IniFile_1_2_23 file(&log, &model.model, 23, BoolHash());
    size_t checked = 0;
    // A failed ASSERT_NE leaves only this lambda: the unlisted name isn't counted and the
    // remaining names are still checked.
    auto expect = [&](const wxString& name, const char* kind,
                      std::vector<std::pair<uint32_t, uint32_t>> variants) {
        auto found = listed.find(key(name));
        ASSERT_NE(found, listed.end()) << name << " is no item of the description";
        EXPECT_EQ(found->second.kind, kind) << name;
        EXPECT_EQ(found->second.variants, variants) << name;
        ++checked;
    };
    // functions() also holds the names that depend on defines. They are skipped here, as they
    // would be compared with an empty variant list and counted twice.
    for (const auto& entry : file.functions())
        if (!file.dependentFunctions().count(entry.first))
            expect(entry.first, "value", {});
    for (const auto& entry : file.arrayFunctions())
        if (!file.dependentArrayFunctions().count(entry.first))
            expect(entry.first, "array", {});
    for (const auto& entry : file.dependentFunctions())
    {
        std::vector<std::pair<uint32_t, uint32_t>> v;
        // The vectors are compared in order, so two swapped variants fail even though their
        // conditions are the same.
        for (const auto& d : entry.second)
            v.emplace_back(d.definesMask, d.requiredBits);
        expect(entry.first, "value", v);
    }
    for (const auto& entry : file.dependentArrayFunctions())
    {
        std::vector<std::pair<uint32_t, uint32_t>> v;
        for (const auto& d : entry.second)
            v.emplace_back(d.definesMask, d.requiredBits);
        expect(entry.first, "array", v);
    }
    // Every listed item is generated: after construction each value and table name is callable.
    EXPECT_EQ(checked, listed.size());
    // The full maps hold both sorts of items: 2376 + 275 = 2651 values and 113 + 32 = 145 tables.
    EXPECT_EQ(file.functions().size() - file.dependentFunctions().size(), 2376u);
    EXPECT_EQ(file.arrayFunctions().size() - file.dependentArrayFunctions().size(), 113u);
    EXPECT_EQ(file.dependentFunctions().size(), 275u);
    EXPECT_EQ(file.dependentArrayFunctions().size(), 32u);
    size_t entries = 0, arrayEntries = 0;
    for (const auto& entry : file.dependentFunctions())
        entries += entry.second.size();
    for (const auto& entry : file.dependentArrayFunctions())
        arrayEntries += entry.second.size();
    EXPECT_EQ(entries, 413u);
    EXPECT_EQ(arrayEntries, 52u);
    EXPECT_EQ(file.functions().size(), 2651u);
    EXPECT_EQ(file.arrayFunctions().size(), 145u);
}

TEST(NameMaps, TheLastMatchingVariantIsChosenElseTheInvalidMethod)
{
    const auto listed = listedNames();
    Model model;
    QUORLogBuffer log;
    const inifiles::DefinesConverter converter;
    std::vector<BoolHash> sets = {BoolHash()};
    const BoolHash all = allDefines();
    EXPECT_EQ(converter.convert(all), 0x7FFFFFu);
    sets.push_back(all);
    // Built only to supply the define test cases; the loop below constructs a new description for
    // each set.
    IniFile_1_2_23 first(&log, &model.model, 23, BoolHash());
    for (const BoolHash& c : converter.convert(first.getDefinesTestCases()))
        sets.push_back(c);
    ASSERT_EQ(sets.size(), 2u + 43u);
    for (const BoolHash& set : sets)
    {
        IniFile_1_2_23 file(&log, &model.model, 23, set);
        // The same set goes to the description as names and to chosen() as bits.
        const uint32_t bits = converter.convert(set);
        // The selection of both maps follows one rule: the chosen variant, else the invalid method.
        const auto check = [&](const auto& variants, const auto& selected, auto invalid) {
            for (const auto& entry : variants)
            {
                // The index comes from the list but is applied to the generated variants, which
                // works because both have the same order.
                const int expected = chosen(listed.at(key(entry.first)).variants, bits);
                // at() throws for an absent name, so an item without a matching variant must still
                // be in the map, with the invalid method.
                const auto method = selected.at(entry.first);
                if (expected < 0)
                    EXPECT_TRUE(method == invalid) << entry.first;
                else
                    EXPECT_TRUE(method == entry.second[static_cast<size_t>(expected)].variantFunction)
                        << entry.first;
            }
        };
        check(file.dependentFunctions(), file.functions(), &inifiles::IniFileBase::invalidFunction);
        check(file.dependentArrayFunctions(), file.arrayFunctions(),
              &inifiles::IniFileBase::invalidArrayFunction);
    }
}

TEST(NameMaps, EmptyAndFullDefineSetsLeaveTheirItemsWithoutVariantAtZero)
{
    Model model;
    QUORLogBuffer log;
    const BoolHash all = allDefines();
    const struct
    {
        BoolHash set;
        size_t withoutVariant, tablesWithoutVariant;
        std::vector<std::pair<const char*, const char*>> chosen; // item, its variant
    } cases[] = {
        {BoolHash(), 124, 14, {{"afr", "afr_1"}, {"knockadj0", "knockadj0_2"}, {"coolant", "coolant_1"}}},
        {all, 26, 2, {{"afr", "afr_0"}, {"knockadj0", "knockadj0_0"}, {"coolant", "coolant_0"}}},
    };
    for (const auto& c : cases)
    {
        IniFile_1_2_23 file(&log, &model.model, 23, c.set);
        // Each comparison adds 0 or 1. Of the 275 values, 124 have no variant under the empty set,
        // so 151 have one.
        size_t invalid = 0, invalidTables = 0;
        for (const auto& entry : file.dependentFunctions())
            invalid += file.functions().at(entry.first) == &inifiles::IniFileBase::invalidFunction;
        for (const auto& entry : file.dependentArrayFunctions())
            invalidTables +=
                file.arrayFunctions().at(entry.first) == &inifiles::IniFileBase::invalidArrayFunction;
        EXPECT_EQ(invalid, c.withoutVariant);
        EXPECT_EQ(invalidTables, c.tablesWithoutVariant);
        for (const auto& pick : c.chosen)
        {
            const auto& variants = file.dependentFunctions().at(pick.first);
            const auto selected = file.functions().at(pick.first);
            // The size stands for "not found". An item left with the invalid method keeps it and
            // fails the ASSERT_LT below.
            size_t at = variants.size();
            for (size_t i = 0; i < variants.size(); ++i)
                if (variants[i].variantFunction == selected)
                    at = i;
            ASSERT_LT(at, variants.size()) << pick.first;
            // The index found is appended to the item name: "afr" with index 1 gives "afr_1".
            EXPECT_EQ(wxString::Format("%s_%zu", pick.first, at), pick.second);
        }
    }
}

TEST(NameMaps, TheDefineTestCasesCoverEveryMaskOfTheVariants)
{
    Model model;
    QUORLogBuffer log;
    IniFile_1_2_23 file(&log, &model.model, 23, BoolHash());
    const auto& cases = file.getDefinesTestCases();
    ASSERT_EQ(cases.size(), 43u);
    size_t entries = 0;
    std::set<uint32_t> caseMasks;
    // Every id is a single bit, so the ids of a case can be joined with OR without overlapping.
    const std::set<int> ids = {1,     128,    512,    2048,   8192,    16384,  32768,
                               65536, 131072, 262144, 524288, 1048576, 2097152};
    for (const Int2IntHash& c : cases)
    {
        entries += c.size();
        // The mask records which defines a case sets, whether to 0 or 1. The first case sets
        // 0x80000 and 0x80, both to 0, and gives 0x80080.
        uint32_t mask = 0;
        for (const auto& e : c)
        {
            EXPECT_TRUE(ids.count(e.first)) << e.first;
            EXPECT_TRUE(e.second == 0 || e.second == 1);
            mask |= static_cast<uint32_t>(e.first);
        }
        caseMasks.insert(mask);
    }
    EXPECT_EQ(entries, 62u);
    // The empty case yields mask 0, which covers variants without any condition.
    EXPECT_TRUE(cases[4].empty());
    EXPECT_EQ(cases[0].size(), 2u);
    EXPECT_EQ(cases[0].find(0x80000)->second, 0);
    EXPECT_EQ(cases[0].find(0x80)->second, 0);
    // Every condition of the listed variants has the group of cases that runs through it.
    for (const auto& item : listedNames())
        for (const auto& v : item.second.variants)
            EXPECT_TRUE(caseMasks.count(v.first)) << item.first << " mask " << v.first;
}
