// Flag states and the records of the flag store: the built-in states and descriptor, colours from their
// texts, flashing, the setters the flag editor uses, the lookup by state id and the in-place changes,
// on the fixture flag database.
#include "descriptors/FlagDescStore.h"
#include "tests/descriptors/FlagFixture.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <wx/wxsqlite3.h>

namespace {

wxString FixtureFlags(const TempDir& dir)
{
    return descstest::MakeFixtureFlagFile(dir.file("flags.db"), QUOR_TEST_DATA_DIR "/flags.sql");
}

// Builds a state from column names and values, the way a database row supplies them. A null
// wxVariant plays the part of a NULL column, which is not the same as leaving the column out.
QuorFlagStateDesc Loaded(std::initializer_list<std::pair<const char*, wxVariant>> columns)
{
    wxVariantHash props;
    for (const auto& column : columns)
        props[column.first] = column.second;
    return QuorFlagStateDesc(props);
}

} // namespace

TEST(FlagState, AStateMadeByItsConstructorsIsWhiteOnBlackAndDoesNotFlash)
{
    const QuorFlagStateDesc state;
    EXPECT_EQ(state.GetText(), "text");
    EXPECT_EQ(state.GetValue(), 0);
    EXPECT_EQ(state.GetForegroundColor(), wxColour(255, 255, 255));
    EXPECT_EQ(state.GetBackgroundColor(), wxColour(0, 0, 0));
    EXPECT_FALSE(state.IsFlash());
    // The interval is 500 even for a state that does not flash, so IsFlash has to be asked first;
    // the interval alone says nothing.
    EXPECT_EQ(state.GetFlashInterval(), 500);
    EXPECT_FALSE(state.GetForegroundColor2().IsOk());
    EXPECT_FALSE(state.GetImage().IsOk());

    const QuorFlagStateDesc named(3, "Running");
    EXPECT_EQ(named.GetValue(), 3);
    EXPECT_EQ(named.GetText(), "Running");
    EXPECT_EQ(named.GetBackgroundColor(), wxColour(0, 0, 0));
}

TEST(FlagState, ColourTextsOfTheDatabaseBecomeColours)
{
    struct Case
    {
        const char* text;
        wxColour expected; // not valid: no colour
    };
    // Alpha is a whole number from 0 to 255, as in 128 here, not a fraction from 0 to 1. Spaces
    // around the numbers are accepted.
    const Case cases[] = {
        {"rgba(255,0,0,128)", wxColour(255, 0, 0, 128)},
        {"rgba( 1 , 2 , 3 , 4 )", wxColour(1, 2, 3, 4)},
        {"#00FF00", wxColour(0, 255, 0)},
        {"rgb(0,0,255)", wxColour(0, 0, 255)},
        {"garbage", wxColour()},
        {"", wxColour()},
    };
    for (const Case& c : cases)
    {
        QuorFlagStateDesc state = Loaded({{"bgcolor", wxString(c.text)}});
        EXPECT_EQ(state.GetBackgroundColor().IsOk(), c.expected.IsOk()) << c.text;
        if (c.expected.IsOk())
        {
            EXPECT_EQ(state.GetBackgroundColor(), c.expected) << c.text;
        }
        // ParseColors swaps the text in m_props for a wxColour, even when the text names no
        // colour; the property then holds an invalid one. The getter must answer the same before
        // and after, so both forms are checked.
        state.ParseColors();
        EXPECT_EQ(state.m_props["bgcolor"].GetType(), "wxColour") << c.text;
        EXPECT_EQ(state.GetBackgroundColor().IsOk(), c.expected.IsOk()) << c.text;
    }
    // A NULL colour column replaces the constructor's white.
    EXPECT_FALSE(Loaded({{"fgcolor", wxVariant()}}).GetForegroundColor().IsOk());
}

TEST(FlagState, AnySecondColourThatIsNotNullFlashesAtItsIntervalOr500)
{
    // What counts is that the column is not NULL, not that its text can be read. An empty fgcolor2
    // therefore makes the state flash although its second colour is invalid, and whoever draws it
    // has to check IsOk.
    const QuorFlagStateDesc emptyText = Loaded({{"fgcolor2", wxString()}, {"bgcolor2", wxVariant()}});
    EXPECT_TRUE(emptyText.IsFlash());
    EXPECT_FALSE(emptyText.GetForegroundColor2().IsOk());
    EXPECT_TRUE(Loaded({{"fgcolor2", wxVariant()}, {"bgcolor2", wxString("#FF0000")}}).IsFlash());
    EXPECT_FALSE(Loaded({{"fgcolor2", wxVariant()}, {"bgcolor2", wxVariant()}}).IsFlash());

    // NULL, zero and negative times all fall back to 500, so a timer is never given an interval of
    // 0 or less from these values.
    const std::pair<wxVariant, int> intervals[] = {
        {wxVariant(), 500}, {wxVariant(0L), 500}, {wxVariant(-5L), 500}, {wxVariant(250L), 250}};
    for (const auto& interval : intervals)
        EXPECT_EQ(Loaded({{"flash_time_ms", interval.first}}).GetFlashInterval(), interval.second)
            << interval.first.MakeString();
}

TEST(FlagState, TheEditorsSettersTakeOnlyWhatTheyCanRead)
{
    QuorFlagStateDesc state;
    EXPECT_TRUE(state.SetBackgroundColor("#808080"));
    EXPECT_EQ(state.GetBackgroundColor(), wxColour(128, 128, 128));
    // The setter is stricter than loading: "rgba(1,2,3,4)" is a good colour in a database column
    // but is refused here. A refused text leaves the previous colour in place.
    for (const char* refused : {"rgba(1,2,3,4)", "", "no colour"})
    {
        EXPECT_FALSE(state.SetBackgroundColor(refused)) << refused;
        EXPECT_EQ(state.GetBackgroundColor(), wxColour(128, 128, 128)) << refused;
    }
    EXPECT_TRUE(state.SetForegroundColor("red"));
    EXPECT_EQ(state.GetForegroundColor(), wxColour(255, 0, 0));

    EXPECT_TRUE(state.SetValue("12"));
    EXPECT_EQ(state.GetValue(), 12);
    // The whole text has to be a number. "12a" is refused, not cut down to 12, and the old value
    // stays.
    for (const char* refused : {"12a", "x", ""})
    {
        EXPECT_FALSE(state.SetValue(wxString(refused))) << refused;
        EXPECT_EQ(state.GetValue(), 12) << refused;
    }
    EXPECT_TRUE(state.SetValue(-3L));
    EXPECT_EQ(state.GetValue(), -3);
    EXPECT_TRUE(state.SetText("Knock"));
    EXPECT_EQ(state.GetText(), "Knock");
    // True means that the name was taken, not that a picture exists; GetImage still has nothing
    // valid to return.
    EXPECT_TRUE(state.SetImage("knock.png"));
    EXPECT_FALSE(state.GetImage().IsOk());
}

TEST(FlagState, ANewFlagRecordHoldsIdNameAndAutosizeAndCopiesDeeply)
{
    const QuorFlagDesc flag(7, "abc");
    EXPECT_EQ(flag.GetLong("id"), 7);
    EXPECT_EQ(flag.GetText("name"), "abc");
    // The fallback of -1 tells a stored 0 from a missing column. The title is missing and reads as
    // an empty text.
    EXPECT_EQ(flag.GetLong("autosize", -1), 0);
    EXPECT_EQ(flag.GetText("title"), "");
    EXPECT_TRUE(flag.m_states.empty());

    // The states are held by value, so adding some to the copy cannot reach the flag it was copied
    // from.
    QuorFlagDesc copy = flag;
    copy.m_states[1] = QuorFlagStateDesc(1, "one");
    copy.m_states[1] = QuorFlagStateDesc(1, "uno"); // one state per value
    EXPECT_TRUE(flag.m_states.empty());
    ASSERT_EQ(copy.m_states.size(), 1u);
    EXPECT_EQ(copy.m_states.at(1).GetText(), "uno");
}

TEST(FlagRecords, TheBuiltInDescriptorAndStatesAnswerForWhatIsNotStored)
{
    // No file is loaded, so each answer below is built in. An unknown name gives a real descriptor
    // with states 0 and 1, not a null pointer, and a caller can tell it by its name "nulldesc".
    const QuorFlagDescManager store;
    const QuorFlagDesc* none = store.GetQuorFlagDesc("unknown");
    EXPECT_EQ(none->GetText("name"), "nulldesc");
    EXPECT_EQ(none->GetLong("id", -1), 0);
    ASSERT_EQ(none->m_states.size(), 2u);
    EXPECT_EQ(none->m_states.at(0).GetText(), "nulltext:0");
    EXPECT_EQ(none->m_states.at(1).GetText(), "nulltext:1");
    EXPECT_EQ(store.DefaultQuorFlagStateDesc().GetValue(), -1);
    EXPECT_EQ(store.DefaultQuorFlagStateDesc().GetText(), "default");
    EXPECT_EQ(store.DisabledQuorFlagStateDesc().GetText(), "N/A");
    EXPECT_EQ(store.DisabledQuorFlagStateDesc().GetBackgroundColor(), wxColour(128, 128, 128));
    EXPECT_EQ(store.DisabledQuorFlagStateDesc().GetForegroundColor(), wxColour(204, 204, 204));
}

TEST(FlagRecords, TheFixtureLoadsWithStatesByValueFoundByIdAndChangedInPlace)
{
    TempDir dir;
    QuorFlagDescManager store;
    ASSERT_TRUE(store.LoadDescriptorFromFile(FixtureFlags(dir)));
    // "lonely" names a group that does not exist.
    QuorFlagDescArray all(3, nullptr);
    // The array goes in with three null pointers, yet the result is 8 and not 11: old entries are
    // not counted.
    EXPECT_EQ(store.GetAllDesc(all), 8);
    EXPECT_EQ(store.GetQuorFlagDesc("lonely")->GetText("name"), "nulldesc");

    const QuorFlagStateDescHash& states = store.GetQuorFlagDescStates("engineState");
    ASSERT_EQ(states.size(), 3u);
    // Starting at -1 also demands that the first value is 0 or more.
    long previous = -1;
    for (const auto& state : states)
    {
        EXPECT_GT(state.first, previous); // in order of value
        previous = state.first;
    }
    const QuorFlagStateDesc& knock = store.GetQuorFlagDescStates("knockActive").at(1);
    EXPECT_TRUE(knock.IsFlash());
    EXPECT_EQ(knock.GetFlashInterval(), 250);
    EXPECT_EQ(knock.GetBackgroundColor2(), wxColour(255, 255, 0));

    const long knockId = knock.m_props.find("id")->second.GetLong();
    // The addresses are compared, because the lookup by id must return the stored state itself and
    // not a copy.
    EXPECT_EQ(&store.GetQuorFlagStateDescById(static_cast<int>(knockId)), &knock);
    // An id that no state has gives the default state, recognisable by its value -1.
    const QuorFlagStateDesc& missing = store.GetQuorFlagStateDescById(999);
    EXPECT_EQ(missing.GetValue(), -1);
    EXPECT_EQ(missing.GetText(), "default");

    // The editor's changes land in the stored objects the gauges read.
    QuorFlagStateDesc* edited = store.FindQuorFlagStateDescById(static_cast<int>(knockId));
    ASSERT_NE(edited, nullptr);
    edited->SetText("Knocking");
    EXPECT_EQ(store.GetQuorFlagDescStates("knockActive").at(1).GetText(), "Knocking");
    QuorFlagDesc* flag = store.FindQuorFlagDesc("knockActive");
    ASSERT_NE(flag, nullptr);
    flag->m_states[2] = QuorFlagStateDesc(2, "Retard");
    EXPECT_EQ(store.GetQuorFlagDescStates("knockActive").size(), 3u);
    // The Find methods return null where the Get methods return something built in. That keeps an
    // edit meant for a missing flag from landing in the shared "nulldesc", and it means their
    // result must be tested before use.
    EXPECT_EQ(store.FindQuorFlagDesc("unknown"), nullptr);
    // The result tells whether there was a flag to remove, hence false the second time. The names
    // knock, edited and flag refer to the removed flag and are not used from here on.
    EXPECT_TRUE(store.RemoveFlag("knockActive"));
    EXPECT_FALSE(store.RemoveFlag("knockActive"));
    EXPECT_EQ(store.GetQuorFlagDesc("knockActive")->GetText("name"), "nulldesc");
}
