// The shared maps, sets and arrays: insertion order, default entries, ownership of copies.
#include "common/Containers.h"
#include "common/InsertionOrderHash.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <vector>

namespace {
// Takes the ordered hash as well as the plain map from values(), so a test can compare the two
// orders.
template <class Map> std::vector<wxString> iteratedKeys(const Map& map)
{
    std::vector<wxString> keys;
    for (const auto& entry : map)
        keys.push_back(entry.first);
    return keys;
}

std::vector<wxString> keysOf(const wxArrayString& array)
{
    return std::vector<wxString>(array.begin(), array.end());
}

// Shaped like a parsed structure: a named object owning an array of members, plus one more integer.
struct StructureLike
{
    wxString name;
    DoubleArray members;
    // The initialiser lets an entry created by indexing read 0 here.
    int extra = 0;
};
} // namespace

TEST(InsertionOrderHash, IteratesInFirstUseOrder)
{
    InsertionOrderHash<wxString, int> map;
    map["b"] = 1;
    map["a"] = 2;
    // Assigning to a known key changes its value but not its place: "b" stays first and now holds
    // 3.
    map["b"] = 3;
    map["c"] = 4;

    const std::vector<wxString> order{"b", "a", "c"};
    EXPECT_EQ(map.keys(), order);
    EXPECT_EQ(iteratedKeys(map), order);
    // The map behind values() is sorted by key; the order of first use is kept apart from it.
    EXPECT_EQ(iteratedKeys(map.values()), (std::vector<wxString>{"a", "b", "c"}));
    EXPECT_EQ(map.begin()->second, 3);

    // The copy takes the order along with the values and shares neither, so the "z" added
    // afterwards and the later clear() leave it at three entries.
    InsertionOrderHash<wxString, int> copy = map;
    map["z"] = 0;
    EXPECT_EQ(iteratedKeys(copy), order);

    std::vector<int> values;
    for (auto it = copy.begin(); it != copy.end(); ++it)
        values.push_back(it->second);
    EXPECT_EQ(values, (std::vector<int>{3, 2, 4}));

    map.clear();
    EXPECT_TRUE(map.empty());
    EXPECT_TRUE(map.begin() == map.end());
    EXPECT_EQ(copy.size(), 3u);
}

TEST(InsertionOrderHash, LookupWithoutInsertingAndDefaults)
{
    InsertionOrderHash<wxString, wxString> map;
    // Neither contains() nor a count on values() may create an entry, hence the size of 0; the
    // indexing after them does.
    EXPECT_FALSE(map.contains("x"));
    EXPECT_EQ(map.values().count("x"), 0u);
    EXPECT_EQ(map.size(), 0u);
    EXPECT_EQ(map["x"], "");
    EXPECT_TRUE(map.contains("x"));
    EXPECT_FALSE(map.contains("X"));

    // The reference is held while another key is inserted and written through afterwards, so an
    // insertion must not move existing values.
    wxString& value = map["y"];
    map["z"] = "later";
    value = "kept";
    EXPECT_EQ(map.values().at("y"), "kept");
}

TEST(InsertionOrderHash, HoldsCopyableAggregatesAndArrays)
{
    InsertionOrderHash<wxString, StructureLike> structures;
    StructureLike& s = structures["engine_t"];
    EXPECT_TRUE(s.name.empty());
    EXPECT_EQ(s.members.GetCount(), 0u);
    EXPECT_EQ(s.extra, 0);
    s.name = "engine_t";
    // The second argument is the number of copies, so the array gets two elements of 1.5.
    s.members.Add(1.5, 2);

    InsertionOrderHash<wxString, StructureLike> copy = structures;
    structures["engine_t"].members.Clear();
    // The copied structure owns its array: clearing the original's leaves both elements here.
    EXPECT_EQ(copy["engine_t"].members.GetCount(), 2u);

    InsertionOrderHash<wxString, StringHashArray> rules;
    StringHash rule;
    rule["when"] = "x > 1";
    rules["second"].Add(rule);
    // Indexing alone is enough to insert the key, which then comes after "second" despite the
    // alphabet.
    rules["first"];
    EXPECT_EQ(iteratedKeys(rules), (std::vector<wxString>{"second", "first"}));
    EXPECT_EQ(rules["second"][0]["when"], "x > 1");
}

TEST(InsertionOrderHash, KeysAddedDuringIterationAreVisited)
{
    InsertionOrderHash<wxString, int> map;
    map["a"] = 1;
    std::vector<wxString> seen;
    // end() is asked for again on each pass because the body adds a key. The iterator has to stay
    // usable across that insertion and then step on to "b".
    for (auto it = map.begin(); it != map.end(); ++it)
    {
        seen.push_back(it->first);
        if (it->first == "a")
            map["b"] = 2;
    }
    EXPECT_EQ(seen, (std::vector<wxString>{"a", "b"}));
}

TEST(OrderedStringHash, AddReplaceRemove)
{
    OrderedStringHash hash;
    hash.add("x", "1");
    hash.add("y", "2");
    // Adding a known key replaces its value and keeps its place, unlike removing and adding it
    // again, which puts it at the end (see the last add).
    hash.add("x", "3");
    EXPECT_EQ(keysOf(hash.keys()), (std::vector<wxString>{"x", "y"}));
    EXPECT_EQ(hash.values().find("x")->second, "3");

    hash.remove("z");
    EXPECT_EQ(hash.keys().GetCount(), 2u);
    EXPECT_EQ(hash.values().size(), 2u);

    // Keys differ by case, so "X" must leave "x" in both the key list and the map.
    hash.remove("X");
    EXPECT_EQ(hash.keys().GetCount(), 2u);

    // A removal has to take the key out of the list and the map together, or keys() would name an
    // entry that values() lacks.
    hash.remove("x");
    EXPECT_EQ(keysOf(hash.keys()), (std::vector<wxString>{"y"}));
    EXPECT_EQ(hash.values().size(), 1u);
    EXPECT_TRUE(hash.values().find("x") == hash.values().end());

    hash.add("x", "4");
    EXPECT_EQ(keysOf(hash.keys()), (std::vector<wxString>{"y", "x"}));

    hash.clear();
    EXPECT_TRUE(hash.keys().IsEmpty());
    EXPECT_TRUE(hash.values().empty());
}

TEST(Containers, IndexingAnAbsentKeyInsertsTheDefault)
{
    DoubleHash values;
    // find() leaves the table as it was, while the indexing below adds an entry of 0.0; code that
    // only wants to know whether a name exists must use find().
    EXPECT_TRUE(values.find("RPM") == values.end());
    EXPECT_EQ(values["RPM"], 0.0);
    EXPECT_EQ(values.size(), 1u);
    EXPECT_TRUE(values.find("rpm") == values.end());

    BoolHash flags;
    EXPECT_FALSE(flags["DEFINE"]);
    StringHash texts;
    EXPECT_EQ(texts["k"], "");
    String2IntHash ids;
    EXPECT_EQ(ids["k"], 0);
    Int2StringHash names;
    EXPECT_EQ(names[4], "");
    Int2ArrayStringHash lists;
    EXPECT_TRUE(lists[1].IsEmpty());
    DoubleArrayHash caches;
    EXPECT_EQ(caches["avg"].GetCount(), 0u);
    TableHash tables;
    // This table holds pointers, so indexing an absent key gives null, and there is no table to
    // use behind it.
    EXPECT_EQ(tables["t"], nullptr);

    wxString2Int2DoubleHash history;
    // One statement creates both levels: the record table for "RPM", then record 10 in it.
    history["RPM"][10] = 900.0;
    EXPECT_EQ(history["RPM"].size(), 1u);
    EXPECT_EQ(history["RPM"][10], 900.0);
}

TEST(Containers, PointerMapsLeaveArraysToTheirOwner)
{
    DoubleArray table;
    table.Add(1.0);
    {
        // The inner scope ends the map before the array is checked, which covers both erase() and
        // destruction. The array lives on the stack, so a map that deleted its pointers would
        // break here.
        DoubleArrayPtrHash files;
        files["a"] = &table;
        files.erase("a");
    }
    EXPECT_EQ(table.GetCount(), 1u);
}

TEST(Containers, Sets)
{
    StringSet set;
    EXPECT_TRUE(set.insert("A").second);
    // The second member of insert()'s result tells whether the value was new; a duplicate gives
    // false and changes nothing.
    EXPECT_FALSE(set.insert("A").second);
    EXPECT_TRUE(set.insert("a").second);
    EXPECT_EQ(set.size(), 2u);
    StringHashSet names;
    names.insert("x");
    EXPECT_EQ(names.count("x"), 1u);
    EXPECT_EQ(names.count("y"), 0u);
}

TEST(Containers, ObjectArraysCopyAndFindByIdentity)
{
    DoubleArray values;
    values.Add(1.0, 2);
    // The arguments are item, index and number of copies, so the array becomes 0.5, 1.0, 1.0.
    values.Insert(0.5, 0, 1);
    ASSERT_EQ(values.GetCount(), 3u);
    EXPECT_EQ(values[0], 0.5);

    // A separate variable with the same 1.0 is not found, because Index() compares addresses and
    // not values. Callers must pass a reference to an element of the array itself.
    const double sameValue = values[1];
    EXPECT_EQ(values.Index(sameValue), wxNOT_FOUND);
    EXPECT_EQ(values.Index(values[2]), 2);
    // With true the search runs from the end. Element 2 holds an equal value, yet the address
    // still leads to 1.
    EXPECT_EQ(values.Index(values[1], true), 1);

    DoubleArray copy(values);
    copy[0] = 9.0;
    EXPECT_EQ(values[0], 0.5);
    // Two elements go, starting at index 0, so one of three remains; the copy has its own storage
    // and keeps three.
    values.RemoveAt(0, 2);
    EXPECT_EQ(values.GetCount(), 1u);
    EXPECT_EQ(copy.GetCount(), 3u);

    RealPointArray line;
    line.Add(wxRealPoint(1, 2));
    RealPointArrayArray lines;
    // Both stored lines are copies made at this moment, so the later change of the point in "line"
    // does not reach them.
    lines.Add(line, 2);
    line[0].x = 5;
    EXPECT_EQ(lines[1][0].x, 1.0);
}

TEST(Int2IntHash, VariantRoundTripAndEquality)
{
    Int2IntHash counts;
    counts[1] = 10;
    counts[-5] = 20;

    wxVariant v;
    // The variant takes a copy of the table: the 11 written next is not seen, and reading it back
    // gives 10.
    v << counts;
    EXPECT_EQ(v.GetType(), "Int2IntHash");
    counts[1] = 11;

    Int2IntHash back(v);
    EXPECT_EQ(back.size(), 2u);
    EXPECT_EQ(back[1], 10);
    EXPECT_EQ(back[-5], 20);

    Int2IntHash other;
    other[1] = 10;
    wxVariant w;
    w << other;
    // Variants compare by content. With the entry for -5 missing they differ; once it is added and
    // stored again, two separately built tables are equal.
    EXPECT_NE(v, w);
    other[-5] = 20;
    w << other;
    EXPECT_EQ(v, w);

    Int2IntHash copy(counts);
    copy[2] = 3;
    EXPECT_EQ(counts.find(2), counts.end());
    // Assignment replaces the whole content, so the key 2 added to the copy disappears.
    copy = counts;
    EXPECT_EQ(copy, counts);
}

namespace {
// Record numbers are the positions in the list: {"RPM", {1, 2}} becomes record 0 with 1 and record
// 1 with 2.
wxString2Int2DoubleHash history(std::initializer_list<std::pair<const char*, std::vector<double>>> names)
{
    wxString2Int2DoubleHash table;
    for (const auto& name : names)
    {
        RecordSeries& records = table[name.first];
        for (size_t i = 0; i < name.second.size(); ++i)
            records[int(i)] = name.second[i];
    }
    return table;
}

const std::string comparePrefix = "bool compare() in line:";

// The text after the position prefix ("... in line:N "), or the whole line when it has none.
std::vector<std::string> compareTexts(const std::vector<std::string>& lines)
{
    std::vector<std::string> texts;
    for (const std::string& line : lines)
    {
        // A line without the prefix is reported but does not stop the loop, so its text still
        // appears in the comparison.
        EXPECT_EQ(line.compare(0, comparePrefix.size(), comparePrefix), 0) << line;
        // The search starts behind the prefix, whose own spaces would match first. "bool compare()
        // in line:57 EQUAL" gives "EQUAL"; a second space after the number stays in the text,
        // which is why some expected texts begin with one.
        size_t space = line.find(' ', comparePrefix.size());
        texts.push_back(space == std::string::npos ? line : line.substr(space + 1));
    }
    return texts;
}
} // namespace

TEST(Containers, CompareHistoryTables)
{
    // NaN is unequal even to itself, so two tables that both hold it count as different.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case
    {
        const char* what;
        wxString2Int2DoubleHash a, b;
        bool equal;
        std::vector<std::string> texts;
    };
    // Sizes are compared before contents: in "counts" and "inner counts" the size line is the only
    // one, with nothing about single names or values.
    const Case cases[] = {
        {"both empty", history({}), history({}), true, {"EQUAL"}},
        {"same",
         history({{"RPM", {1, 2}}, {"MAP", {3}}}),
         history({{"RPM", {1, 2}}, {"MAP", {3}}}),
         true,
         {"EQUAL"}},
        {"counts",
         history({{"RPM", {1}}}),
         history({{"RPM", {1}}, {"MAP", {1}}}),
         false,
         {"NOT EQUAL, hash1.size() = 1, hash2.size() = 2"}},
        {"missing name",
         history({{"RPM", {1}}}),
         history({{"TPS", {1}}}),
         false,
         {" NOT EQUAL, key not found : RPM"}},
        {"inner counts",
         history({{"RPM", {1, 2}}}),
         history({{"RPM", {1}}}),
         false,
         {"NOT EQUAL, key = RPM, itHash1->second.size() = 2, itHash2->second.size() = 1"}},
        {"nan",
         history({{"RPM", {nan}}}),
         history({{"RPM", {nan}}}),
         false,
         {" NOT EQUAL, key1 = RPM, key2 = 0, different values : hash1 = nan , hash2 = nan"}},
    };
    for (const Case& c : cases)
    {
        // A new capture for each case keeps the lines of earlier cases out of the comparison.
        LogCapture log;
        EXPECT_EQ(compare(c.a, c.b), c.equal) << c.what;
        EXPECT_EQ(compareTexts(log.lines()), c.texts) << c.what;
    }
}

// Every differing name gets its own line, and names after a difference are still checked.
TEST(Containers, CompareReportsEachDifferingName)
{
    wxString2Int2DoubleHash a = history({{"A", {1, 2}}, {"B", {5}}, {"C", {7}}});
    wxString2Int2DoubleHash b = history({{"A", {1, 3}}, {"B", {5}}, {"C", {8}}});
    // Moving B's record from 0 to 4 keeps the inner sizes equal at one, so the comparison gets
    // past the size check and reports record 0 as not found.
    b["B"].erase(0);
    b["B"][4] = 5;

    LogCapture log;
    EXPECT_FALSE(compare(a, b));
    std::vector<std::string> texts = compareTexts(log.lines());
    // Sorting frees the check from the order in which compare() walks the names.
    std::sort(texts.begin(), texts.end());
    EXPECT_EQ(texts,
              (std::vector<std::string>{
                  " NOT EQUAL, key not found : 0",
                  " NOT EQUAL, key1 = A, key2 = 1, different values : hash1 = 2.000000 , hash2 = 3.000000",
                  " NOT EQUAL, key1 = C, key2 = 0, different values : hash1 = 7.000000 , hash2 = 8.000000",
              }));
}
