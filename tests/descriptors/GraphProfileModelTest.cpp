// The log graph's profiles in memory: temporary ids, deep copies, the first and last symbol, the search by
// property, the symbol form's fields, the kinds of theme values with their text forms, and the readers'
// fallbacks.
#include "descriptors/MultiGraphDescManager.h"

#include <gtest/gtest.h>

namespace {

// Runs the graph's profile and theme objects in memory, without a database. The profile tests
// start from Profile(), whose filled lanes have empty ones around them, so that walking the lanes
// has to skip some. Entries and lane properties are variant bags, so values are checked by key
// and, for themes, by stored kind. The last test puts profiles into a manager and follows the
// fallback from the asked id to profile 1 and then to an empty profile the manager owns.
wxVariantHash Entry(long id, const wxString& name)
{
    wxVariantHash entry;
    entry["id"] = id;
    entry["name"] = name;
    return entry;
}

/// Lanes: empty, {rpm 10, map 11}, empty, {rpm 12}, empty.
MultiGraphDesc Profile()
{
    MultiGraphDesc desc;
    desc.m_id = 4;
    desc.m_title = "Drive";
    desc.m_nodes.resize(5);
    desc.m_nodes[1].m_props["id"] = 2L;
    desc.m_nodes[1].m_symbols = {Entry(10, "rpm"), Entry(11, "map")};
    desc.m_nodes[3].m_symbols = {Entry(12, "rpm")};
    desc.m_deletedSymbolIds = {7};
    desc.m_deletedNodeIds = {3};
    return desc;
}

// Gives 0 for a null result, so a table row can expect "no match" as an id; it relies on the entry
// carrying "id".
long IdOf(const wxVariantHash* entry)
{
    return entry ? entry->find("id")->second.GetLong() : 0;
}

} // namespace

TEST(GraphProfileModel, TemporaryIdsGoDownAndACopyGoesOnFromTheSameNumber)
{
    MultiGraphDesc desc = Profile();
    EXPECT_EQ(desc.GetNewItemID(), -1);
    EXPECT_EQ(desc.GetNewItemID(), -2);
    MultiGraphDesc copy(desc);
    // The counter is copied with the profile, and from then on each object counts alone: both give
    // -3 next.
    EXPECT_EQ(copy.GetNewItemID(), -3);
    EXPECT_EQ(desc.GetNewItemID(), -3);
}

TEST(GraphProfileModel, ACopyIsDeepKeepsIdsAndRemovedListsButNotTitleOrChangedMark)
{
    MultiGraphDesc desc = Profile();
    desc.m_changed = true;
    MultiGraphDesc copy(desc);
    EXPECT_TRUE(copy.m_title.empty());
    EXPECT_FALSE(copy.m_changed);
    EXPECT_EQ(copy.m_id, 4);
    EXPECT_EQ(copy.m_deletedSymbolIds, std::vector<int>{7});
    EXPECT_EQ(copy.m_deletedNodeIds, std::vector<int>{3});
    copy.m_nodes[1].m_symbols[0]["name"] = "tps";
    copy.m_nodes[1].m_props["id"] = 99L;
    EXPECT_EQ(desc.m_nodes[1].m_symbols[0]["name"].GetString(), "rpm");
    EXPECT_EQ(desc.m_nodes[1].m_props["id"].GetLong(), 2);

    // Set keeps the title it had.
    MultiGraphDesc target;
    target.m_title = "Mine";
    // The changed mark is set first to show that Set clears it, although the title beside it
    // survives.
    target.m_changed = true;
    target.Set(&desc);
    EXPECT_EQ(target.m_title, "Mine");
    EXPECT_FALSE(target.m_changed);
    EXPECT_EQ(target.m_nodes.size(), 5u);
}

TEST(GraphProfileModel, FirstAndLastSymbolSkipEmptyLanesAndNamesListInOrder)
{
    const MultiGraphDesc desc = Profile();
    EXPECT_EQ(desc.GetFirstSymbol(), "rpm");
    MultiGraphDesc other = Profile();
    // Renames the first and last filled entries so that the two ends differ; in Profile() both are
    // "rpm" and a mix-up would pass.
    other.m_nodes[3].m_symbols[0]["name"] = "knock";
    other.m_nodes[1].m_symbols[0]["name"] = "tps";
    EXPECT_EQ(other.GetFirstSymbol(), "tps");
    EXPECT_EQ(other.GetLastSymbol(), "knock");

    MultiGraphDesc empty;
    empty.m_nodes.resize(3);
    EXPECT_EQ(empty.GetFirstSymbol(), "");
    EXPECT_EQ(empty.GetLastSymbol(), "");

    wxArrayString names;
    // The list is appended to, not cleared, and keeps duplicates: one old name plus rpm, map, rpm
    // makes 4.
    names.Add("kept");
    desc.GetSymbolNameList(names);
    ASSERT_EQ(names.size(), 4u);
    EXPECT_EQ(names[0], "kept");
    EXPECT_EQ(names[1], "rpm");
    EXPECT_EQ(names[2], "map");
    EXPECT_EQ(names[3], "rpm");
}

TEST(GraphProfileModel, FindByTakesTheFirstMatchAndTheExclusionSkipsTheCallersOwnEntry)
{
    MultiGraphDesc desc = Profile();
    struct Case
    {
        // value and key say what to look for; an entry is passed over when its exceptKey property
        // equals except, which is how a caller leaves itself out. An empty exceptKey excludes
        // nothing.
        wxVariant value;
        const char* key;
        wxVariant except;
        const char* exceptKey;
        long expected; // 0: none
    };
    // In the second row entry 10 is named rpm but is excluded by its id, so the search goes on to
    // lane 3 and returns 12. The last row shows that the key can also be the id itself.
    const Case cases[] = {
        {"rpm", "name", wxVariant(), "", 10},  // first in lane order, although lane 3 has one too
        {"rpm", "name", 10L, "id", 12},        // another entry of that name
        {"map", "name", 11L, "id", 0},         // the only one is the caller's own
        {"map", "name", 1L, "customtitle", 0}, // an entry without the exclusion key never matches
        {"tps", "name", wxVariant(), "", 0},   {11L, "id", wxVariant(), "", 11},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IdOf(desc.FindBy(c.value, c.key, c.except, c.exceptKey)), c.expected)
            << c.value.MakeString() << " " << c.key;
    // The result is the stored entry.
    (*desc.FindBy("map", "name"))["customtitle"] = "Boost";
    EXPECT_EQ(desc.m_nodes[1].m_symbols[1]["customtitle"].GetString(), "Boost");
}

TEST(GraphProfileModel, TheSymbolFormHasThirteenFieldsEightShownAfterAnyNumberOfBuilds)
{
    MultiGraphDescManager store;
    // The second build must replace the field list; appending would give 26 fields.
    store.CreateMGDescStruct();
    store.CreateMGDescStruct();
    ASSERT_EQ(store.m_descStruct.size(), 13u);
    int shown = 0;
    for (size_t i = 0; i < store.m_descStruct.size(); ++i)
        shown += store.m_descStruct[i].visible ? 1 : 0;
    EXPECT_EQ(shown, 8);
    EXPECT_EQ(store.m_descStruct[0].name, "name");
    EXPECT_EQ(store.m_descStruct[2].title, "Line color");
    EXPECT_EQ(store.m_descStruct[2].type, 2);
    EXPECT_EQ(store.m_descStruct[9].title, "value_min"); // no title: the key
    EXPECT_FALSE(store.m_descStruct[11].nullable);
    EXPECT_EQ(store.m_descStruct[12].name, "ordernum");
}

TEST(GraphProfileModel, ThemeValuesTakeTheirKindFromTheNameAndKeepTheirTextForm)
{
    MultiGraphTheme theme;
    struct Case
    {
        const char* name;
        const char* text;
        const char* stored; // MakeString after SetByString
        const char* type;
    };
    // The colour names here parse their text as a colour, so "no colour" is stored as an invalid
    // one and reads back empty. The other names become a double if the text is a number, else a
    // string. Spaces inside rgba() are lost on the way back.
    const Case cases[] = {
        {"bgcolor", "#FF0000", "#FF0000", "wxColour"},
        {"bgcolor", "rgba(255,0,0,200)", "rgba(255,0,0,200)", "wxColour"},
        {"cursorcolor", "rgba( 255 , 128 , 0 , 200 )", "rgba(255,128,0,200)", "wxColour"},
        {"verticallines_color", "#00FF00", "#00FF00", "wxColour"},
        {"textcolor", "no colour", "", "wxColour"},
        {"titleheight", "12", "12", "double"},
        {"linewidth", "1.5", "1.5", "double"},
        {"timeruler_majordiv", "abc", "abc", "string"},
    };
    for (const Case& c : cases)
    {
        theme.SetByString(c.name, c.text);
        EXPECT_EQ(theme.MakeString(c.name), c.stored) << c.name << " " << c.text;
        EXPECT_EQ(theme.m_values[c.name].GetType(), c.type) << c.name;
    }
    EXPECT_EQ(theme.GetInt("titleheight", 0), 12);
    EXPECT_DOUBLE_EQ(theme.GetDouble("titleheight", 0), 12.0);
    // The default serves absent names only: "abc" is stored, so it converts to 0 and the 7 is not
    // used.
    EXPECT_DOUBLE_EQ(theme.GetDouble("timeruler_majordiv", 7), 0.0);
    theme.SetByString("cursorcolor", "rgba(255,128,0,200)");
    EXPECT_EQ(theme.GetColor("cursorcolor", *wxBLACK), wxColour(255, 128, 0, 200));
    theme.SetByString("linewidth", "2.9");
    EXPECT_EQ(theme.GetInt("linewidth", 0), 2);

    // Absent names give the caller's default and add nothing.
    const size_t held = theme.m_values.size();
    EXPECT_EQ(theme.GetColor("fgcolor", *wxBLUE), *wxBLUE);
    EXPECT_EQ(theme.GetDouble("nothing", -1.5), -1.5);
    EXPECT_EQ(theme.GetInt("nothing", 9), 9);
    EXPECT_EQ(theme.GetString("nothing", "d"), "d");
    EXPECT_EQ(theme.MakeString("nothing"), "");
    EXPECT_EQ(theme.m_values.size(), held);
}

TEST(GraphProfileModel, AThemeCopyKeepsItsIdAndStartsUnchanged)
{
    MultiGraphTheme theme;
    theme.m_values["id"] = 3L;
    theme.SetByString("bgcolor", "#102030");
    theme.m_changed = true;
    const MultiGraphTheme copy(theme);
    EXPECT_FALSE(copy.m_changed);
    EXPECT_EQ(copy.GetId(), 3u);
    EXPECT_EQ(copy.MakeString("bgcolor"), "#102030");
}

TEST(GraphProfileModel, ReadersFallBackToProfileOneThenToAStoreOwnedEmptyOne)
{
    MultiGraphDescManager store;
    // Neither profile 5 nor profile 1 exists yet, so the manager hands out its own empty one, the
    // same object for id 6 too.
    MultiGraphDesc* empty = store.GetMultiGraphDesc(5);
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->m_nodes.empty());
    EXPECT_EQ(store.GetMultiGraphDesc(6), empty);
    EXPECT_EQ(store.GetMultiGraphTheme(5)->GetDouble("linewidth", -1), -1);

    for (int id : {1, 3})
    {
        auto desc = std::make_unique<MultiGraphDesc>();
        desc->m_id = id;
        store.AddDesc(std::move(desc));
    }
    // With 1 and 3 stored, 3 is found directly and 9 falls back to 1; FindMultiGraphDesc has no
    // fallback and gives null.
    EXPECT_EQ(store.GetMultiGraphDesc(3)->m_id, 3);
    EXPECT_EQ(store.GetMultiGraphDesc(9)->m_id, 1);
    EXPECT_EQ(store.FindMultiGraphDesc(9), nullptr);

    // Restoring a copy changes the stored object in place: a graph holding it sees the copy's lanes.
    MultiGraphDesc* held = store.GetMultiGraphDesc(3);
    // The copy carries id 4 from Profile(), yet the stored profile keeps its own 3. An id that is
    // not stored is refused, and no profile is added for it.
    const MultiGraphDesc copy = Profile();
    EXPECT_TRUE(store.SetMultiGraphDesc(copy, 3));
    EXPECT_EQ(store.GetMultiGraphDesc(3), held);
    EXPECT_EQ(held->m_nodes.size(), 5u);
    EXPECT_EQ(held->m_id, 3);
    EXPECT_FALSE(store.SetMultiGraphDesc(copy, 8));
    EXPECT_EQ(store.FindMultiGraphDesc(8), nullptr);
}
