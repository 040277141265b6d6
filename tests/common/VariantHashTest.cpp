// Property bags, variant arrays and the variant transport of the program's value types, including the
// deep copies that let a bag cross threads.
#include "common/Containers.h"
#include "common/wxVariantHash.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <set>
#include <thread>

namespace {
wxVariant bagVariant(const wxVariantHash& bag)
{
    wxVariant v;
    v << bag;
    return v;
}

wxVariant arrayVariant(const wxVariantArray& array)
{
    wxVariant v;
    v << array;
    return v;
}

// A bag with one value of every kind a bag commonly carries, nesting two levels deep.
wxVariantHash richBag()
{
    wxVariantHash inner;
    inner["text"] = wxString("inner text");
    inner["number"] = 7L;

    wxVariantArray array;
    array.Add(wxVariant(wxString("first")));
    array.Add(bagVariant(inner));
    array.Add(wxVariant(2.5));

    wxArrayString strings;
    strings.Add("s1");
    strings.Add("s2");

    wxVariant list;
    list.NullList();
    list.Append(wxVariant(wxString("in list")));
    list.Append(bagVariant(inner));

    wxVariantHash bag;
    bag["name"] = wxString("outer name");
    bag["double"] = 1.25;
    bag["long"] = 42L;
    bag["bool"] = true;
    bag["strings"] = strings;
    bag["nested"] = bagVariant(inner);
    bag["array"] = arrayVariant(array);
    bag["list"] = list;
    bag["null"] = wxVariant();
    return bag;
}

// Visits every variant data reachable from `v`, descending into bags, arrays and lists.
void forEachData(const wxVariant& v, const std::function<void(const wxVariant&)>& visit)
{
    visit(v);
    if (v.GetType() == "wxVariantHash")
    {
        const auto* data = static_cast<wxVariantHashVariantData*>(v.GetData());
        for (const auto& entry : data->GetValue())
            forEachData(entry.second, visit);
    }
    else if (v.GetType() == "wxVariantArray")
    {
        const auto* data = static_cast<wxVariantArrayVariantData*>(v.GetData());
        for (size_t i = 0; i < data->GetValue().GetCount(); ++i)
            forEachData(data->GetValue()[i], visit);
    }
    else if (v.GetType() == "list")
    {
        for (auto node = v.GetList().GetFirst(); node; node = node->GetNext())
            forEachData(*node->GetData(), visit);
    }
}

std::vector<const wxVariant*> flatten(const wxVariant& v)
{
    std::vector<const wxVariant*> all;
    forEachData(v, [&](const wxVariant& each) { all.push_back(&each); });
    return all;
}
} // namespace

TEST(VariantHash, CopySharesNoVariantDataAtAnyDepth)
{
    wxVariantHash original = richBag();
    wxVariant originalHolder = bagVariant(original);
    const wxVariantHash& held = static_cast<wxVariantHashVariantData*>(originalHolder.GetData())->GetValue();

    wxVariantHash copy(held);
    wxVariant copyHolder = bagVariant(copy);

    std::vector<const wxVariant*> a = flatten(originalHolder);
    std::vector<const wxVariant*> b = flatten(copyHolder);
    ASSERT_EQ(a.size(), b.size());
    ASSERT_GT(a.size(), 15u);

    std::set<const void*> originalData;
    for (const wxVariant* v : a)
        originalData.insert(v->GetData());
    for (const wxVariant* v : b)
    {
        if (v->IsNull())
            continue;
        EXPECT_EQ(originalData.count(v->GetData()), 0u) << v->GetType();
        EXPECT_EQ(v->GetData()->GetRefCount(), 1) << v->GetType();
    }
    EXPECT_TRUE(copy == held);
}

TEST(VariantHash, DeepCopyKeepsTypesNamesAndValues)
{
    wxVariant named(3.5, "speed");
    wxVariant copy = DeepCopyVariant(named);
    EXPECT_EQ(copy.GetName(), "speed");
    EXPECT_EQ(copy.GetType(), "double");
    EXPECT_DOUBLE_EQ(copy.GetDouble(), 3.5);

    wxVariant null;
    null.SetName("empty");
    wxVariant nullCopy = DeepCopyVariant(null);
    EXPECT_TRUE(nullCopy.IsNull());
    EXPECT_EQ(nullCopy.GetName(), "empty");

    wxVariantHash bag = richBag();
    wxVariant bagCopy = DeepCopyVariant(bagVariant(bag));
    EXPECT_EQ(wxVariantHash(bagCopy), bag);
    EXPECT_EQ(wxVariantHash(bagCopy)["list"].GetList().GetCount(), 2u);
}

// The copy is handed to a reader thread while the writer keeps changing, copying and dropping the
// original's values. Shared reference counts would be raced on and freed under the reader.
TEST(VariantHash, CopyIsIndependentOfAnOriginalMutatedOnAnotherThread)
{
    wxVariantHash original = richBag();
    const wxVariantHash copy(original);
    const wxVariantHash expected(original);

    std::atomic<bool> stop{false};
    std::thread writer([&] {
        for (int round = 0; round < 1500; ++round)
        {
            wxVariantHash inner(original["nested"]);
            inner["text"] = wxString::Format("changed %d", round);
            original["nested"] = bagVariant(inner);
            original["name"] = wxString::Format("name %d", round);
            wxVariantArray array(original["array"]);
            array.RemoveAt(0);
            array.Insert(wxVariant(wxString("again")), 0);
            original["array"] = arrayVariant(array);
            original["list"].Append(wxVariant(long(round)));
            original.erase("strings");
            wxArrayString strings;
            strings.Add(wxString::Format("%d", round));
            original["strings"] = strings;
            wxVariantHash snapshot(original);
            (void)snapshot;
        }
        stop = true;
    });

    int reads = 0;
    while (!stop || reads == 0)
    {
        wxVariantHash inner(copy.find("nested")->second);
        ASSERT_EQ(inner["text"].GetString(), "inner text");
        wxVariantArray array(copy.find("array")->second);
        ASSERT_EQ(array[0].GetString(), "first");
        ASSERT_EQ(wxVariantHash(array[1])["number"].GetLong(), 7);
        ASSERT_EQ(copy.find("name")->second.GetString(), "outer name");
        ASSERT_EQ(copy.find("list")->second.GetList().GetCount(), 2u);
        ASSERT_EQ(copy.find("strings")->second.GetArrayString()[1], "s2");
        ++reads;
    }
    writer.join();
    EXPECT_EQ(copy, expected);
    EXPECT_NE(original, expected);
}

TEST(VariantHash, StoredIntoVariantAndReadBackIndependently)
{
    wxVariantHash bag;
    bag["a"] = 1L;
    bag["b"] = wxString("two");

    wxVariant v;
    v << bag;
    EXPECT_EQ(v.GetType(), "wxVariantHash");
    bag["a"] = 100L;
    bag["c"] = true;

    wxVariantHash back;
    back << v;
    EXPECT_EQ(back.size(), 2u);
    EXPECT_EQ(back["a"].GetLong(), 1);
    EXPECT_EQ(back["b"].GetString(), "two");

    back["a"] = 5L;
    back.erase("b");
    wxVariantHash again(v);
    EXPECT_EQ(again.size(), 2u);
    EXPECT_EQ(again["a"].GetLong(), 1);
}

TEST(VariantHash, TypeNamesRoundTrip)
{
    wxVariantHash bag;
    bag["x"] = 1L;
    wxVariantArray array;
    array.Add(wxVariant(wxString("e")));
    Int2IntHash ints;
    ints[3] = 9;

    wxVariant vb, va, vi;
    vb << bag;
    va << array;
    vi << ints;
    EXPECT_EQ(vb.GetType(), "wxVariantHash");
    EXPECT_EQ(va.GetType(), "wxVariantArray");
    EXPECT_EQ(vi.GetType(), "Int2IntHash");
    EXPECT_EQ(vb.GetData()->GetValueClassInfo(), wxCLASSINFO(wxVariantHash));
    EXPECT_TRUE(vi.IsValueKindOf(wxCLASSINFO(Int2IntHash)));
    EXPECT_EQ(wxVariantHash(vb), bag);
    EXPECT_EQ(wxVariantArray(va), array);
    EXPECT_EQ(Int2IntHash(vi), ints);
    EXPECT_EQ(vb.MakeString(), "");

    // A value read out of the wrong variant comes out empty instead of crashing.
    EXPECT_TRUE(wxVariantHash(va).empty());
    EXPECT_TRUE(wxVariantArray(wxVariant()).IsEmpty());
    EXPECT_TRUE(Int2IntHash(wxVariant(3L)).empty());
    wxVariantHash stale;
    stale["old"] = 1L;
    stale << vi;
    EXPECT_TRUE(stale.empty());
}

TEST(VariantHash, DynamicCreationByClassName)
{
    for (const char* name : {"wxVariantHash", "wxVariantArray", "Int2IntHash"})
    {
        wxObject* object = wxCreateDynamicObject(name);
        ASSERT_NE(object, nullptr) << name;
        EXPECT_STREQ(object->GetClassInfo()->GetClassName(), wxString(name).wc_str());
        EXPECT_TRUE(object->GetClassInfo()->IsKindOf(wxCLASSINFO(wxObject)));
        delete object;
    }
}

// Variants of the program's types compare by what they hold, as the framework's own types do.
TEST(VariantHash, VariantsCompareByContent)
{
    wxVariantHash one, two;
    one["k"] = 1L;
    two["k"] = 2L;
    EXPECT_NE(bagVariant(one), bagVariant(two));
    two["k"] = 1L;
    EXPECT_EQ(bagVariant(one), bagVariant(two));

    wxVariantArray a, b;
    a.Add(wxVariant(1L));
    b.Add(wxVariant(1L));
    EXPECT_EQ(arrayVariant(a), arrayVariant(b));
    b.Add(wxVariant(1L));
    EXPECT_NE(arrayVariant(a), arrayVariant(b));

    EXPECT_NE(bagVariant(wxVariantHash()), arrayVariant(wxVariantArray()));
}

TEST(VariantHash, SubscriptInsertsNullFindDoesNot)
{
    wxVariantHash bag;
    bag["present"] = 1L;
    EXPECT_TRUE(bag.find("absent") == bag.end());
    EXPECT_EQ(bag.size(), 1u);
    EXPECT_TRUE(bag["absent"].IsNull());
    EXPECT_EQ(bag.size(), 2u);
    EXPECT_TRUE(bag.find("Present") == bag.end());
}

TEST(VariantHash, Merge)
{
    struct Case
    {
        bool overwrite;
        long shared;
    };
    for (const Case& c : {Case{false, 1}, Case{true, 2}})
    {
        wxVariantHash bag;
        bag["shared"] = 1L;
        bag["own"] = wxString("mine");
        wxVariantHash other;
        other["shared"] = 2L;
        other["new"] = true;
        bag.Merge(other, c.overwrite);
        EXPECT_EQ(bag.size(), 3u);
        EXPECT_EQ(bag["shared"].GetLong(), c.shared);
        EXPECT_EQ(bag["own"].GetString(), "mine");
        EXPECT_TRUE(bag["new"].GetBool());
    }
}

TEST(VariantHash, ToString)
{
    EXPECT_EQ(wxVariantHash().ToString(), "");

    wxVariantHash onlyNested;
    onlyNested["inner"] = bagVariant(wxVariantHash());
    EXPECT_EQ(onlyNested.ToString(), "(wxVariantHash)");

    wxVariantHash withInts;
    withInts["map"] = [] {
        wxVariant v;
        v << Int2IntHash();
        return v;
    }();
    EXPECT_EQ(withInts.ToString(), "");

    wxVariantArray array;
    array.Add(wxVariant(1L));
    array.Add(arrayVariant(wxVariantArray()));
    array.Add(wxVariant(wxString("x")));
    wxVariant ints;
    ints << Int2IntHash();
    array.Add(ints);
    array.Add(wxVariant(true));
    EXPECT_EQ(array.ToString(), "1,(wxVariantArray),x,,1");
}

TEST(VariantHash, Paramable)
{
    Paramable p;
    EXPECT_EQ(p.GetParam("missing", wxVariant(5L)).GetLong(), 5);
    EXPECT_TRUE(p.GetParams().empty());

    p.SetParam("marker_uploaded", true);
    EXPECT_TRUE(p.GetParam("marker_uploaded", false).GetBool());
    p.SetParam("marker_uploaded", false);
    EXPECT_FALSE(p.GetParam("marker_uploaded", true).GetBool());

    wxVariantHash extra;
    extra["marker_uploaded"] = true;
    extra["count"] = 3L;
    p.MergeParams(extra, false);
    EXPECT_FALSE(p.GetParam("marker_uploaded", true).GetBool());
    EXPECT_EQ(p.GetParam("count", 0L).GetLong(), 3);

    p.SetParams(wxVariantHash());
    EXPECT_TRUE(p.GetParams().empty());
}

TEST(VariantHash, ClientDataAndIntKeyedBags)
{
    wxVariantHash bag;
    bag["row"] = 4L;
    wxVariantHashClientData data(bag);
    bag["row"] = 5L;
    EXPECT_EQ(wxVariantHash(data.GetData())["row"].GetLong(), 4);
    data.SetData(bag);
    EXPECT_EQ(data.GetData().find("row")->second.GetLong(), 5);

    Int2wxVariantHashHash byId;
    EXPECT_TRUE(byId[17].empty());
    EXPECT_EQ(byId.size(), 1u);
    byId[17]["x"] = 1L;
    EXPECT_EQ(byId[17].size(), 1u);
}

TEST(VariantHash, BagArraysOwnTheirCopies)
{
    wxVariantHash bag;
    bag["v"] = 1L;
    wxVariantHashArray rows;
    rows.Add(bag, 3);
    bag["v"] = 2L;
    ASSERT_EQ(rows.GetCount(), 3u);
    EXPECT_EQ(rows[2]["v"].GetLong(), 1);

    wxVariantHashArray copy(rows);
    copy[0]["v"] = 9L;
    EXPECT_EQ(rows[0]["v"].GetLong(), 1);

    rows.RemoveAt(0, 2);
    EXPECT_EQ(rows.GetCount(), 1u);
    EXPECT_EQ(copy.GetCount(), 3u);
    EXPECT_EQ(rows.Index(copy[0]), wxNOT_FOUND);

    wxVariantHashArrayArray nested;
    nested.Add(copy);
    EXPECT_EQ(nested[0][0]["v"].GetLong(), 9);

    wxVariantIntHash row;
    row[0] = wxString("col0");
    wxVariantIntHashArray table;
    table.Add(row);
    EXPECT_EQ(table[0][0].GetString(), "col0");
}

namespace {
wxVariant copyAsTaggedText(const wxVariant& v)
{
    return wxVariant(wxString("copied:") + v.GetString());
}
} // namespace

TEST(VariantHash, RegisteredDeepCopierIsUsedForItsType)
{
    RegisterVariantDeepCopier("string", copyAsTaggedText);
    wxVariant copy = DeepCopyVariant(wxVariant(wxString("x"), "n"));
    RegisterVariantDeepCopier("string", nullptr);
    EXPECT_EQ(copy.GetString(), "copied:x");
    EXPECT_EQ(copy.GetName(), "n");
    EXPECT_EQ(DeepCopyVariant(wxVariant(wxString("x"))).GetString(), "x");
}

// Taking a nested value out into its own container replaces the container it came from.
TEST(VariantHash, AssigningFromANestedValueOfItself)
{
    wxVariantHash child;
    child["leaf"] = wxString("kept");
    wxVariantHash bag;
    bag["child"] = bagVariant(child);
    bag["other"] = 1L;
    bag << bag["child"];
    EXPECT_EQ(bag, child);

    wxVariantArray inner;
    inner.Add(wxVariant(wxString("kept")));
    wxVariantArray array;
    array.Add(arrayVariant(inner));
    array.Add(wxVariant(2L));
    array << array[0];
    EXPECT_EQ(array, inner);
}
