// The custom-value gauge: the gauge text checker with its errors and warnings, the safe placeholder
// formatting, the names the expressions need, the record store on a real SQLite file (also a damaged
// one), and the gauge made by the real factory and fed through the real realtime pipeline.
#include "widgets/multi/CustomValueGauge.h"

#include "common/ExpressionParser.h"
#include "tests/drawing/GoldenImage.h"
#include "tests/widgets_multi/MultiTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <thread>

using namespace multitest;

// Follows a gauge text from its quoted source to the screen. CustomValueText parses it into
// segments, arguments and names, and render asks a callback for argument values; the store keeps
// the text under an id, and the gauge finds that id in its own settings and fills the text from
// fed values. The last tests drive the dialog that edits the record. The store and the hooks for
// messages, prompts and dialogs are static, so the fixtures set them up and undo them around a
// test. Record and settings must be stored before a gauge is built, and a changed text needs an
// applied event, the pause and another feed before it shows.
TEST(CustomValueText, ChecksTheTextAndReportsEachErrorWithItsColumn)
{
    // Placeholder columns count from zero after the opening quote: in "%1.2.3f" the second dot is
    // the fifth character, so column 4. The escape error counts one higher: in "a\qb" the q is the
    // third character and is reported as column 3. The u is read as a modifier, so "%u " complains
    // about the space behind it, and "%lud" about a second modifier.
    const struct
    {
        const char* text;
        const char* error;
    } cases[] = {
        {"", "Missing quote"},
        {"\"", "Missing quote"},
        {"\"never closed", "Missing quote"},
        {"\"ends in \\", "Missing quote"},
        {"rpm is %d\", rpm", "The text/format should be between quotation marks (\"\")"},
        {"\"a\\qb\"", "Invalid escape char in column 3"},
        {"\"%1.2.3f\", rpm", "Invalid character in column 4: .\n(already applied)"},
        {"\"%-+d\", rpm", "Invalid modifier in column 2: +\n(already applied)"},
        {"\"%lud\", rpm", "Invalid modifier in column 2: u\n(already applied)"},
        {"\"%u \", rpm", "Invalid formatting character at column 2:  "},
        {"\"%5s\", rpm", "Invalid formatting character at column 2: s"},
        {"\"value %5\", rpm", "Unterminated formatter"},
    };
    for (const auto& c : cases)
    {
        CustomValueText text;
        EXPECT_FALSE(text.parse(c.text)) << c.text;
        EXPECT_EQ(c.error, text.error) << c.text;
        // A refused text leaves nothing half parsed behind, so a caller that goes on after the
        // false return has no segments to draw and no names to register.
        EXPECT_TRUE(text.segments.empty() && text.arguments.empty() && text.names.empty()) << c.text;
    }
}

// A count that does not match is a warning, not an error: parse still returns true and the text
// can be rendered.
TEST(CustomValueText, WarnsWhenPlaceholdersAndArgumentsDoNotPairUp)
{
    // One object takes three texts in turn, so the empty warning after the third also shows that
    // parse clears what the second one left.
    CustomValueText text;
    ASSERT_TRUE(text.parse("\"%d and %d\", rpm"));
    EXPECT_EQ("No. of formatters is greater than the no. of arguments!\nIt will be displayed as -unknown-",
              text.warning);
    // Arguments are handed out from left to right: rpm fills the first placeholder with 5, and the
    // second finds none left.
    EXPECT_EQ("5 and -unknown-", text.render([](const wxString&) { return 5.0; }));
    ASSERT_TRUE(text.parse("\"%d\", rpm, map"));
    EXPECT_EQ("No. of formatters is less than the no. of arguments!\nSpare arguments will be omitted",
              text.warning);
    // Counts the callback's calls. Two arguments are parsed but one placeholder exists, so the
    // count must stop at 1.
    int evaluated = 0;
    EXPECT_EQ("7", text.render([&](const wxString&) { return ++evaluated, 7.0; }));
    EXPECT_EQ(1, evaluated) << "the spare argument is never evaluated";
    // Commas with nothing between them add no arguments; the first comma may be left out.
    ASSERT_TRUE(text.parse("  \"%d|%d\"rpm,, map , "));
    EXPECT_TRUE(text.warning.empty());
    // The blanks before the opening quote and around map are dropped, and the empty pieces between
    // and after the commas vanish, which leaves two arguments for two placeholders.
    EXPECT_EQ((std::vector<wxString>{"rpm", "map"}), text.arguments);
}

TEST(CustomValueText, RendersPercentSignsCutShortPlaceholdersAndValues)
{
    // Integer placeholders cut the fraction towards zero, so 2.9 gives 2 and -2.9 gives -2.
    // "%05.1f" rounds 3.14159 to 3.1 and fills up to five characters with zeros: 003.1. A value of
    // 3e10 does not fit a 32-bit integer (at most 2147483647) and shows -NA-, as do NaN and
    // infinity. A double tilde is another way to write one percent sign.
    const struct
    {
        const char* text;
        double value;
        const char* shown;
    } cases[] = {
        {"\"%d%%\", a", 50, "50%"},
        {"\"~~%d\", a", 3, "%3"},
        {"\"%d\", a", 2.9, "2"},
        {"\"%d\", a", -2.9, "-2"},
        {"\"%05.1f\", a", 3.14159, "003.1"},
        {"\"%+d\", a", 4, "+4"},
        {"\"%x|%X|%o\", a, a, a", 255, "ff|FF|377"},
        {"\"%ld %hd %lx\", a, a, a", 12, "12 12 c"},
        {"\"%c\", a", 65, "A"},
        {"\"%d\", a", std::nan(""), "-NA-"},
        {"\"%f\", a", std::nan(""), "-NA-"},
        {"\"%d\", a", 3e10, "-NA-"},
        {"\"%d\", a", -3e10, "-NA-"},
        {"\"%d\", a", std::numeric_limits<double>::infinity(), "-NA-"},
        {"\"line\\none \\\"%d\\\"\", a", 1, "line\none \"1\""},
        {"\"no placeholders\"", 0, "no placeholders"},
    };
    for (const auto& c : cases)
    {
        CustomValueText text;
        ASSERT_TRUE(text.parse(c.text)) << c.text << ": " << text.error;
        // The callback ignores the argument's name, so in the rows with three placeholders the
        // same value is shown in three formats: 255 becomes ff, FF and 377.
        EXPECT_EQ(c.shown, text.render([&](const wxString&) { return c.value; })) << c.text;
    }
    // A placeholder cut short by the next percent sign takes the first argument and shows "(ERR)".
    CustomValueText cut;
    ASSERT_TRUE(cut.parse("\"%5%d\", a, b"));
    // The cut-off "%5" is not counted as a placeholder, although it does use up an argument.
    EXPECT_EQ(1, cut.placeholders);
    // Different values for a and b show who took what: the 2 after "(ERR)" is b, so a went to the
    // broken placeholder.
    EXPECT_EQ("(ERR)2", cut.render([](const wxString& argument) { return argument == "a" ? 1.0 : 2.0; }));
}

// Widths and precisions come from text the user types, so they are capped before formatting;
// otherwise a few digits could ask for a string of hundreds of millions of characters.
TEST(CustomValueText, WidthsAndPrecisionsAreHeldToSixtyFour)
{
    for (const char* placeholder : {"%999999999d", "%.999999999f", "%99999.99999f", "%-0999d"})
    {
        const wxString shown = CustomValueText::FormatPlaceholder(placeholder, 1.5);
        // The limit is above MaxWidth because the precision can push the text past the width: 1.5
        // with 64 decimals is 1 + 1 + 64 = 66 characters.
        EXPECT_LE(shown.length(), 2u * CustomValueText::MaxWidth + 2) << placeholder;
        EXPECT_GE(shown.length(), 1u) << placeholder;
    }
    // The number 1 is padded with 63 blanks to the capped width.
    EXPECT_EQ(64u, CustomValueText::FormatPlaceholder("%999999999d", 1).length());
    // Without a conversion letter there is nothing to format, so the marker text comes back
    // instead of a number.
    EXPECT_EQ("(ERR)", CustomValueText::FormatPlaceholder("%5", 1));
}

// These names decide which live values the gauge registers. Function names such as sqrt, and the e
// of 2.5e3, must not be among them, and a text of plain numbers yields an empty set.
TEST(CustomValueText, TheNamesAreThoseTheParserReads)
{
    const struct
    {
        const char* text;
        std::set<wxString> names;
    } cases[] = {
        {"\"%d\", rpm>3000", {"rpm"}},
        {"\"%d %d\", (map - baro) * 2, rpm != 0 && !coolant", {"map", "baro", "rpm", "coolant"}},
        {"\"%f\", sqrt(map) + 2.5e3", {"map"}},
        {"\"%d\", 12", {}},
    };
    for (const auto& c : cases)
    {
        CustomValueText text;
        ASSERT_TRUE(text.parse(c.text)) << c.text;
        EXPECT_EQ(c.names, text.names) << c.text;
    }
    // The same expression given straight to the parser yields the same name, which ties the set
    // above to the parser's own reading.
    EXPECT_EQ((std::vector<wxString>{"rpm"}), ExpressionParser::variableNames("rpm>3000"));
}

namespace {

// Points the configuration folder at a temporary one, so the static store reads and writes a file
// that belongs to one test. Init is left to the tests, since some of them put a file there first.
class CustomValueStore : public ::testing::Test
{
protected:
    CustomValueStore()
    {
        DirHelper::SetPath(DH_CONFIG, dir.path());
        CustomValueSettingsSQL::Reset();
    }
    // Runs before the members are destroyed, so the static store is reset while its folder still
    // exists.
    ~CustomValueStore() override { CustomValueSettingsSQL::Reset(); }
    // The name must be the one the store opens in the configuration folder; the tests write to
    // this path before Init.
    wxString file() const { return dir.file("customvaluegauge.db"); }

    // Declared before dir, so it is built first and destroyed last, after the temporary folder.
    DirHelper::Scope dirs;
    TempDir dir;
};

} // namespace

TEST_F(CustomValueStore, RecordsKeepQuotesCaseAndOrderAndSurviveARestart)
{
    // The table is made before Init, so the store has to accept an existing file. Of the four
    // rows, the one with a null id and the one with an empty id are left out, and a comes before b
    // although b was inserted first.
    Execute(file(),
            {"create table customvalues (id VARCHAR(64) PRIMARY KEY, title VARCHAR(64), gaugetext TEXT)",
             "insert into customvalues values ('b', 'B', '\"b\"'), ('a', 'A', '\"a\"'), (null, 'x', 'x'), "
             "('', 'y', 'y')"});
    CustomValueSettingsSQL::Init();
    ASSERT_TRUE(CustomValueSettingsSQL::IsOpen());
    ASSERT_EQ(2u, CustomValueSettingsSQL::getAllIds().size());
    EXPECT_EQ("a", CustomValueSettingsSQL::getAllIds()[0]);
    EXPECT_EQ("b", CustomValueSettingsSQL::getAllIds()[1]);

    // An empty id is refused on saving, in line with the skipped rows above.
    EXPECT_FALSE(CustomValueSettingsSQL::saveDescriptor("", "t", "\"x\""));
    // Apostrophes in the id, the title and the text would end an SQL string early if the values
    // were pasted into the statement unescaped.
    ASSERT_TRUE(CustomValueSettingsSQL::saveDescriptor("O'Brien's", "it's", "\"%d'\", rpm"));
    ASSERT_TRUE(CustomValueSettingsSQL::saveDescriptor("abc", "lower", "\"1\""));
    // Ids differ by case: this adds a second record and does not overwrite abc.
    ASSERT_TRUE(CustomValueSettingsSQL::saveDescriptor("ABC", "upper", "\"2\""));
    ASSERT_TRUE(CustomValueSettingsSQL::saveDescriptor("a", "A again", "\"a2\""));
    // The places are now a 0, b 1, O'Brien's 2, abc 3 and ABC 4.
    EXPECT_EQ(0, CustomValueSettingsSQL::getDescrPosition("a")) << "an update keeps its place";
    EXPECT_EQ(2, CustomValueSettingsSQL::getDescrPosition("O'Brien's")) << "a new id is appended";
    EXPECT_EQ("lower", CustomValueSettingsSQL::findDescriptorById("abc").m_title);
    EXPECT_EQ("upper", CustomValueSettingsSQL::findDescriptorById("ABC").m_title);

    EXPECT_FALSE(CustomValueSettingsSQL::removeDescriptor("never saved"));
    ASSERT_TRUE(CustomValueSettingsSQL::removeDescriptor("b"));
    EXPECT_EQ(-1, CustomValueSettingsSQL::getDescrPosition("b"));
    // Looking up an unknown id does not fail but gives a default record. Its empty id tells it
    // from a stored one, and its text is itself a valid quoted gauge text, so a gauge can show it.
    const CustomValueDescr gone = CustomValueSettingsSQL::findDescriptorById("b");
    EXPECT_EQ("", gone.m_id);
    EXPECT_EQ("Dummy", gone.m_title);
    EXPECT_EQ("\"Please config the\ngauge\"", gone.m_gaugeText);

    // What the file holds is what the next start reads.
    CustomValueSettingsSQL::Reset();
    CustomValueSettingsSQL::Init();
    const CustomValueDescr quoted = CustomValueSettingsSQL::findDescriptorById("O'Brien's");
    EXPECT_EQ("it's", quoted.m_title);
    EXPECT_EQ("\"%d'\", rpm", quoted.m_gaugeText);
    EXPECT_EQ("A again", CustomValueSettingsSQL::findDescriptorById("a").m_title);
    EXPECT_EQ(-1, CustomValueSettingsSQL::getDescrPosition("b"));
    // Five records less the removed b. The rows with a null or empty id still do not count.
    EXPECT_EQ(4u, CustomValueSettingsSQL::getAllIds().size());
}

TEST_F(CustomValueStore, ADamagedFileGivesDefaultRecordsAndSavesFail)
{
    // A run of x has no SQLite header, so the file exists but is no database.
    dir.write("customvaluegauge.db", std::string(4096, 'x'));
    CustomValueSettingsSQL::Init();
    EXPECT_FALSE(CustomValueSettingsSQL::IsOpen());
    // Lookups still answer while the store is closed, so a gauge has something to show.
    EXPECT_EQ("Dummy", CustomValueSettingsSQL::findDescriptorById("any").m_title);
    EXPECT_FALSE(CustomValueSettingsSQL::saveDescriptor("id", "t", "\"x\""));
    EXPECT_EQ(std::string(4096, 'x'), TempDir::read(file())) << "the damaged file is left as it was";
}

namespace {

// Gives a test a world with a live pipeline, a static store in its unopened state, and a list of
// the messages a gauge would have shown.
class CustomValueGaugeTest : public ::testing::Test
{
protected:
    CustomValueGaugeTest()
    {
        CustomValueSettingsSQL::Reset();
        // The hook takes the place of a message to the user and puts "error: " or "warning: " in
        // front, so one list can hold both kinds.
        CustomValueGauge::s_showCheck = [this](const wxString& text, bool error) {
            shown.push_back((error ? "error: " : "warning: ") + text);
        };
    }
    ~CustomValueGaugeTest() override
    {
        // The hook captures this fixture, so it must be gone before the fixture is; a later gauge
        // would otherwise call into a destroyed object.
        CustomValueGauge::s_showCheck = nullptr;
        CustomValueSettingsSQL::Reset();
    }
    /// A stored record shown by a new gauge whose settings name it.
    CustomValueGauge* make(const wxString& id, const wxString& title, const wxString& text,
                           const wxRect& rect = wxRect(10, 10, 300, 150))
    {
        // The order matters: the store must be open to save, and both the record and the settings
        // naming it must exist before the gauge is built, because the gauge looks its record up
        // while it is being made.
        CustomValueSettingsSQL::Init();
        // EXPECT and not ASSERT, because an ASSERT returns without a value and cannot be used in a
        // function that returns a pointer.
        EXPECT_TRUE(CustomValueSettingsSQL::saveDescriptor(id, title, text));
        settings(id);
        return world.make<CustomValueGauge>(15, "", rect);
    }
    /// The stored settings of the world's gauge row (id 7): its record id and a readable text size.
    void settings(const wxString& id)
    {
        wxVariantHash bag;
        bag["db_id"] = id;
        bag["fontsize"] = 24L;
        // More than the title bar can hold; AGaugeWithoutARecordAsksForItsConfiguration reads it
        // back as at most 27.
        bag["titlesize"] = 40L;
        world.store->SaveGaugeSettings("CustomValue", 7, bag);
    }
    /// Waits past the gauge's pause between text changes.
    static void pastTheInterval() { std::this_thread::sleep_for(std::chrono::milliseconds(60)); }

    MultiWorld world;
    std::vector<wxString> shown;
};

} // namespace

TEST_F(CustomValueGaugeTest, ShowsItsTextFilledFromLiveValues)
{
    // With rpm 3500 and map 101 the three parts give 3500, 101 / 2 = 50.5 and, for the comparison,
    // 1. At 2000 rpm the comparison gives 0.
    CustomValueGauge* g = make("boost", "Boost", "\"%d rpm\\n%.1f kPa\\n%d\", rpm, map / 2, rpm>3000");
    ASSERT_TRUE(g);
    EXPECT_EQ("boost", g->GetDescr().m_id);
    EXPECT_TRUE(shown.empty());
    world.feed({{"rpm", 3500}, {"map", 101}});
    // The names are read after a feed. rpm appears once although two of the arguments use it.
    EXPECT_EQ((std::set<wxString>{"map", "rpm"}), g->GetRegisteredNames());
    EXPECT_EQ("3500 rpm\n50.5 kPa\n1", g->GetValueText());
    ASSERT_TRUE(g->GetValueBitmapShown());

    // Within 50 ms of a change nothing changes; after it the next value shows.
    world.feed({{"rpm", 2000}, {"map", 101}});
    // The feed follows the first one directly, so it falls within the pause and the old text must
    // stand.
    EXPECT_EQ("3500 rpm\n50.5 kPa\n1", g->GetValueText());
    pastTheInterval();
    world.feed({{"rpm", 2000}, {"map", 101}});
    EXPECT_EQ("2000 rpm\n50.5 kPa\n0", g->GetValueText());
    // Two arguments use rpm, yet it is registered a single time, so a single release is enough to
    // let it go.
    EXPECT_EQ(1, world.rt.getCounts().find("rpm")->second);
}

TEST_F(CustomValueGaugeTest, AppliedSettingsTakeTheNewTextAndItsNames)
{
    CustomValueGauge* g = make("one", "One", "\"%d\", rpm");
    ASSERT_TRUE(g);
    world.feed({{"rpm", 1200}});
    EXPECT_EQ("1200", g->GetValueText());
    // Writes straight into the gauge's own record. This alone does not switch the display; the
    // applied event below makes the gauge take up the new text.
    g->GetDescr().m_gaugeText = "\"%d|%d\", map, nothing";
    GeneralEvent applied;
    applied.SetString("SETTINGS_APPLIED");
    g->ProcessWindowEvent(applied);
    pastTheInterval();
    world.feed({{"rpm", 1300}, {"map", 77}});
    // Nothing feeds a value called nothing, so its placeholder shows -NA- while map beside it is
    // still filled.
    EXPECT_EQ("77|-NA-", g->GetValueText());
    EXPECT_EQ((std::set<wxString>{"map", "nothing"}), g->GetRegisteredNames());
    // A released name may either be missing from the counts or stay there with zero; both are
    // accepted.
    const auto rpm = world.rt.getCounts().find("rpm");
    EXPECT_TRUE(rpm == world.rt.getCounts().end() || rpm->second == 0) << "the old name is released";

    // A text with an error is shown to the user and leaves nothing registered.
    g->GetDescr().m_gaugeText = "\"%q\", map";
    g->ProcessWindowEvent(applied);
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ("error: Invalid formatting character at column 1: q", shown.back());
    // With no names registered, the new value 80 must not reach the text.
    world.feed({{"map", 80}});
    EXPECT_TRUE(g->GetRegisteredNames().empty());
    EXPECT_EQ("77|-NA-", g->GetValueText()) << "the last text stays";
}

TEST_F(CustomValueGaugeTest, AGaugeWithoutARecordAsksForItsConfiguration)
{
    // Opens a store without the wanted record, so the gauge's settings name an id that cannot be
    // found.
    CustomValueSettingsSQL::Init();
    settings("not stored");
    auto* g = world.make<CustomValueGauge>(15, "", wxRect(10, 10, 300, 150));
    ASSERT_TRUE(g);
    EXPECT_EQ("Dummy", g->GetDescr().m_title);
    world.feed({{"rpm", 1}});
    // The quotes of the default record's text are gone and its line break is kept, which shows
    // that it went through the same parser as a user's text.
    EXPECT_EQ("Please config the\ngauge", g->GetValueText());
    // A title size above the title bar is held to it and stored so.
    EXPECT_LE(g->GetSettings()["titlesize"].GetLong(), 27);
}

TEST_F(CustomValueGaugeTest, ReferencePicture)
{
    CustomValueGauge* g = make("pic", "Engine", "\"%d rpm\\n%.0f kPa\", rpm, map");
    ASSERT_TRUE(g);
    world.feed({{"rpm", 4250}, {"map", 98}});
    EXPECT_TRUE(golden::MatchesGolden(Snapshot(g), "custom-value", {16, 500}));
}

#include "widgets/multi/CustomValueGaugeSettings.h"

#include "common/DirHelper.h"
#include "common/ui/HelpUtil.h"

#include <wx/accel.h>
#include <wx/app.h>
#include <wx/bmpbuttn.h>
#include <wx/clrpicker.h>
#include <wx/combobox.h>
#include <wx/slider.h>
#include <wx/statbmp.h>
#include <wx/textctrl.h>
#include <wx/tooltip.h>

namespace {

// Adds the settings dialog to the gauge fixture. Prompts are answered by a hook, so no message box
// can block a test, and events are sent by hand to the dialog.
class CustomValueSettingsTest : public CustomValueGaugeTest
{
protected:
    CustomValueSettingsTest()
    {
        // Only a question can be answered with yes; a plain message gets false whatever answerYes
        // says.
        CustomValueGaugeSettings::s_prompt = [this](const wxString& text, bool question) {
            prompts.push_back(text);
            return question && answerYes;
        };
    }
    ~CustomValueSettingsTest() override
    {
        CustomValueGaugeSettings::s_prompt = nullptr;
        // A test's hook captures its local variables by reference, so it must not outlive that
        // test.
        CustomValueGauge::s_runDialog = nullptr;
    }
    // Sends the click straight to the dialog, so its handler has finished when this returns.
    // Events it queues for the gauge still wait for deliver().
    void press(CustomValueGaugeSettings& dialog, size_t button)
    {
        wxCommandEvent click(wxEVT_BUTTON, dialog.GetButtonIds()[button]);
        click.SetEventObject(&dialog);
        dialog.ProcessWindowEvent(click);
    }
    /// The queued apply events reach the gauge.
    static void deliver() { wxTheApp->ProcessPendingEvents(); }
    static int rows(const wxString& file)
    {
        // A connection of its own, so the count comes from the file and not from what the store
        // holds in memory.
        wxSQLite3Database db;
        db.Open(file);
        const int n = db.ExecuteScalar("select count(*) from customvalues");
        db.Close();
        return n;
    }

    std::vector<wxString> prompts;
    bool answerYes = true;
};

// Positions in GetButtonIds(), which press() uses as an index; they must follow the order of the
// dialog's buttons.
enum
{
    Save = 0,
    SaveAndClose = 1,
    Cancel = 2,
    ThemeDefault = 3
};

} // namespace

TEST_F(CustomValueSettingsTest, SlidersApplyAtOnceAndSaveAddsThenUpdatesOneRecord)
{
    CustomValueGauge* g = make("first", "First", "\"%d\", rpm");
    ASSERT_TRUE(g);
    // A copy, since the dialog works on the gauge's live settings through a pointer.
    const wxVariantHash before = g->GetSettings();
    const wxString names[] = {"rpm", "map"};
    CustomValueGaugeSettings dialog(g, g->GetDescr(), &g->GetSettings(), wxArrayString(2, names), *wxWHITE);
    ASSERT_TRUE(dialog.GetCompletion()) << "the gauge text completes symbol names";
    // Applied events are queued, so the queue has to be emptied before a count of zero means
    // anything.
    deliver();
    EXPECT_EQ(0u, g->GetSettingsApplied()) << "building the dialog applies nothing";
    EXPECT_EQ(before.size(), g->GetSettings().size());
    EXPECT_EQ(24, dialog.GetTextSizeSlider()->GetValue());
    EXPECT_EQ("first", dialog.GetIdBox()->GetValue());

    dialog.GetTextSizeSlider()->SetValue(40);
    // Setting a slider's value from code sends no event, so the scroll event of a user's drag is
    // made by hand.
    wxScrollEvent moved(wxEVT_SCROLL_THUMBTRACK, CustomValueGaugeSettings::ID_TEXT_SIZE);
    dialog.ProcessWindowEvent(moved);
    // The new size is in the settings as soon as the handler returns; the gauge counts it as
    // applied only after the queue is delivered.
    EXPECT_EQ(40, g->GetSettings()["fontsize"].GetLong());
    deliver();
    EXPECT_EQ(1u, g->GetSettingsApplied());

    const wxString file = CustomValueSettingsSQL::m_dbName;
    // The tests on the row count are relative to this number, so they do not depend on how many
    // records the set-up saved.
    const int stored = rows(file);
    dialog.GetIdBox()->SetValue("second");
    dialog.GetTitleEditor()->SetValue("Second");
    dialog.GetGaugeTextEditor()->SetValue("\"%d kPa\", map");
    press(dialog, Save);
    EXPECT_EQ(stored + 1, rows(file));
    EXPECT_EQ("second", g->GetDescr().m_id);
    EXPECT_EQ("second", g->GetSettings()["db_id"].GetString());
    // The new id can be picked from the list at once, without opening the dialog again. The second
    // argument makes the search case-sensitive.
    EXPECT_NE(wxNOT_FOUND, dialog.GetIdBox()->FindString("second", true));
    dialog.GetTitleEditor()->SetValue("Second, renamed");
    press(dialog, Save);
    EXPECT_EQ(stored + 1, rows(file)) << "the same id updates its record";
    EXPECT_EQ("Second, renamed", CustomValueSettingsSQL::findDescriptorById("second").m_title);
    // First the gauge gets the applied event, then the pause runs out, then a value arrives; the
    // text is filled on that feed.
    deliver();
    pastTheInterval();
    world.feed({{"map", 64}});
    EXPECT_EQ("64 kPa", g->GetValueText()) << "the saved text shows";

    // An empty id is refused with a message.
    dialog.GetIdBox()->SetValue("");
    press(dialog, Save);
    ASSERT_FALSE(prompts.empty());
    EXPECT_EQ("The unique id can not be empty", prompts.back());
    // The refused save has not written a record with an empty id.
    EXPECT_EQ(stored + 1, rows(file));
}

TEST_F(CustomValueSettingsTest, CancelAndDeletingAnotherIdKeepTheGaugesRecord)
{
    CustomValueGauge* g = make("mine", "Mine", "\"%d\", rpm");
    ASSERT_TRUE(g);
    ASSERT_TRUE(CustomValueSettingsSQL::saveDescriptor("other", "Other", "\"%d\", map"));
    CustomValueGaugeSettings dialog(g, g->GetDescr(), &g->GetSettings(), wxArrayString(), *wxWHITE);
    dialog.GetIdBox()->SetValue("other");
    // Putting text in the box does not count as choosing from the list, so the selection event
    // that loads the record's title is sent by hand.
    wxCommandEvent chosen(wxEVT_COMBOBOX, dialog.GetIdBox()->GetId());
    dialog.GetIdBox()->ProcessWindowEvent(chosen);
    EXPECT_EQ("Other", dialog.GetTitleEditor()->GetValue());
    press(dialog, Cancel);
    EXPECT_EQ(wxID_CANCEL, dialog.GetReturnCode());
    // Choosing other filled the dialog's fields only; after Cancel both the gauge's record and the
    // id in its settings are still its own.
    EXPECT_EQ("mine", g->GetDescr().m_id);
    EXPECT_EQ("mine", g->GetSettings()["db_id"].GetString());

    // Deleting the other record leaves the gauge's own.
    wxCommandEvent remove(wxEVT_BUTTON, dialog.GetDeleteButton()->GetId());
    // The box still holds "other" after Cancel, and that is the id the button deletes. A question
    // asked on the way is answered with yes, as answerYes is true.
    dialog.GetDeleteButton()->ProcessWindowEvent(remove);
    EXPECT_EQ(-1, CustomValueSettingsSQL::getDescrPosition("other"));
    EXPECT_EQ("mine", g->GetDescr().m_id);
    EXPECT_EQ("Mine", g->GetDescr().m_title);
    // Deleting its own empties it.
    dialog.GetIdBox()->SetValue("mine");
    dialog.GetDeleteButton()->ProcessWindowEvent(remove);
    // The gauge is left with an empty id, the mark of a record that is not stored.
    EXPECT_EQ("", g->GetDescr().m_id);
    EXPECT_EQ(wxNOT_FOUND, dialog.GetIdBox()->FindString("mine", true));
}

TEST_F(CustomValueSettingsTest, AStoreThatCannotWriteIsShownAndTheDialogStaysOpen)
{
    CustomValueGauge* g = make("kept", "Kept", "\"%d\", rpm");
    ASSERT_TRUE(g);
    // Closes the database behind the store's back: the records stay in memory, but the next write
    // must fail.
    CustomValueSettingsSQL::m_db.Close();
    CustomValueGaugeSettings dialog(g, g->GetDescr(), &g->GetSettings(), wxArrayString(), *wxWHITE);
    // The dialog has to be visible first, or the later check that it stays open would prove
    // nothing.
    dialog.Show();
    dialog.GetIdBox()->SetValue("lost");
    press(dialog, SaveAndClose);
    ASSERT_FALSE(prompts.empty());
    EXPECT_TRUE(prompts.back().Contains("could not be stored")) << prompts.back();
    EXPECT_TRUE(dialog.IsShown());
    // A failed save must leave no trace: the id is not offered in the list, the gauge keeps its
    // record, and no applied event is sent.
    EXPECT_EQ(wxNOT_FOUND, dialog.GetIdBox()->FindString("lost", true));
    EXPECT_EQ("kept", g->GetDescr().m_id);
    deliver();
    EXPECT_EQ(0u, g->GetSettingsApplied());
}

TEST_F(CustomValueSettingsTest, SaveAndCloseFromTheMenuIsWhatTheGaugeShowsWhenItIsBuiltAgain)
{
    CustomValueGauge* g = make("start", "Start", "\"%d\", rpm");
    ASSERT_TRUE(g);
    // Takes the place of the modal loop. It edits the dialog as a user would and hands back the
    // code the dialog ended with.
    CustomValueGauge::s_runDialog = [&](CustomValueGaugeSettings& dialog) {
        dialog.GetIdBox()->SetValue("boost");
        dialog.GetTitleEditor()->SetValue("Boost");
        dialog.GetGaugeTextEditor()->SetValue("\"%.0f kPa\", map");
        press(dialog, SaveAndClose);
        return dialog.GetReturnCode();
    };
    wxMenu menu;
    g->createWidgetMenu(menu);
    ASSERT_NE(wxNOT_FOUND, menu.FindItem("Change gauge text and format"));
    wxCommandEvent choose(wxEVT_MENU, g->GetMenuId());
    g->ProcessWindowEvent(choose);
    deliver();
    EXPECT_EQ("Boost", g->GetDescr().m_title);
    g->Destroy();

    // The same stored gauge row built again shows the saved record.
    CustomValueSettingsSQL::Reset();
    auto* again = world.make<CustomValueGauge>(15, "", wxRect(10, 10, 300, 150));
    ASSERT_TRUE(again);
    EXPECT_EQ("boost", again->GetDescr().m_id);
    EXPECT_EQ("\"%.0f kPa\", map", again->GetDescr().m_gaugeText);
    world.feed({{"map", 120}});
    EXPECT_EQ("120 kPa", again->GetValueText());
}

TEST_F(CustomValueSettingsTest, F1AndTheHelpIconOpenTheCustomValueGaugePage)
{
    // Kept so that the icon path can be put back at the end; the path is shared by the whole
    // program.
    const wxString oldIcons = DirHelper::GetPath(DH_ICONS, false);
    DirHelper::SetPath(DH_ICONS, wxString(QUOR_SOURCE_DIR) + "/resources/graphics/icons");
    // Hides the fixture's list of the same name; this one collects help topics.
    std::vector<wxString> shown;
    const HelpUtil::ShowHelpHook previous =
        HelpUtil::setShowHelpHook([&](const wxString& topic) { shown.push_back(topic); });
    {
        // The dialog lives in this inner block, so it is gone before the hook and the icon path
        // are put back.
        CustomValueGauge* g = make("first", "First", "\"%d\", rpm");
        ASSERT_TRUE(g);
        CustomValueGaugeSettings dialog(g, g->GetDescr(), &g->GetSettings(), wxArrayString(), *wxWHITE);
        dialog.Show();
        wxYield();

        wxStaticBitmap* icon = dialog.GetHelpIcon();
        ASSERT_TRUE(icon);
        EXPECT_TRUE(icon->IsShownOnScreen());
        EXPECT_EQ(icon->GetBitmap().GetSize(), wxSize(16, 16)) << "the 32-pixel picture is scaled down";
        ASSERT_TRUE(icon->GetToolTip());
        EXPECT_EQ(icon->GetToolTip()->GetTip(), "Click on the icon to show help page");
        // The scaled picture is the help picture, not the opaque blank stand-in of a missing file.
        const wxImage picture = icon->GetBitmap().ConvertToImage();
        ASSERT_TRUE(picture.HasAlpha());
        int clear = 0, drawn = 0;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                ++(picture.GetAlpha(x, y) == 0 ? clear : drawn);
        EXPECT_GT(clear, 0);
        EXPECT_GT(drawn, 0);

        wxMouseEvent click(wxEVT_LEFT_DOWN);
        click.SetEventObject(icon);
        click.SetPosition(wxPoint(8, 8));
        icon->GetEventHandler()->ProcessEvent(click);
        ASSERT_EQ(shown.size(), 1u) << "a click on the help icon";
        EXPECT_EQ(shown.back(), "Custom value gauge");

        // F1 anywhere in the dialog is the help command of its accelerators.
        ASSERT_TRUE(dialog.GetAcceleratorTable() && dialog.GetAcceleratorTable()->IsOk());
        wxKeyEvent f1(wxEVT_KEY_DOWN);
        f1.m_keyCode = WXK_F1;
        // Asks the table which command belongs to F1, as no real key press passes through the
        // window system here.
        const int command = dialog.GetAcceleratorTable()->GetCommand(f1);
        EXPECT_EQ(command, wxID_HELP);
        wxCommandEvent menu(wxEVT_MENU, command);
        menu.SetEventObject(dialog.GetTitleEditor());
        // Sent to the title editor and not to the dialog: a command event climbs to the parent
        // windows, so this shows that help works while a field has the focus.
        dialog.GetTitleEditor()->GetEventHandler()->ProcessEvent(menu);
        ASSERT_EQ(shown.size(), 2u) << "F1";
        EXPECT_EQ(shown.back(), "Custom value gauge");
    }
    HelpUtil::setShowHelpHook(previous);
    DirHelper::SetPath(DH_ICONS, oldIcons);
}
