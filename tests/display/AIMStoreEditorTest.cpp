// The Zelta display settings store built from the shipped seed script, and the custom AIM channel editor
// over it: lists, range corrections, dot codes, predefined channels, notifications; a missing or damaged
// store gives one message and empty lists.
#include "common/Logger.h"
#include "display/AIMCustomValuesEditorPanel.h"
#include "display/AIMDisplaySettingsStore.h"
#include "tests/display/SeedStore.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <wx/combobox.h>
#include <wx/ffile.h>
#include <wx/frame.h>
#include <wx/textctrl.h>
#include <wx/tokenzr.h>
#include <wx/wxsqlite3.h>

#include <vector>

namespace {

// Drives the custom channel editor without a user. A test builds an SQLite file in its temporary
// directory, opens a settings store on it and places editor panels over that store in a frame that
// is never shown. Made-up selection and focus events then take the user's part, and the result is
// read from the widgets, from the panel's settings and from the texts this observer records. The
// order is fixed: the database is built before the store opens it, and the store exists before a
// panel takes it.
class Notes : public ObserverBase
{
public:
    using ObserverBase::notify;
    void notify(const wxString& message) override { seen.push_back(message); }
    void notify(int code, void* data) override
    {
        // The three overloads write into one list, so a test can compare the order of notices of
        // different kinds as well as their text.
        seen.push_back(wxString::Format("focus %d", code));
        fields.push_back(data);
    }
    void notify(int current, int total) override
    {
        seen.push_back(wxString::Format("conversion %d %d", current, total));
    }
    std::vector<wxString> seen;
    std::vector<void*> fields;
};

class StoreAndEditor : public ::testing::Test
{
protected:
    StoreAndEditor() : frame(new wxFrame(nullptr, wxID_ANY, "editor", wxPoint(0, 0), wxSize(500, 400))) {}
    // A wx window is ended with Destroy, not delete. The panels are created as children of this
    // frame and go with it, so no test deletes one.
    ~StoreAndEditor() override { frame->Destroy(); }
    AIMCustomValuesEditorPanel* editor(int bottom, const AIMDisplaySettingsStore& store)
    {
        auto* panel = new AIMCustomValuesEditorPanel(frame, bottom, store);
        // The recorder joins after the constructor has returned, so notices sent while the panel
        // is being built would not be recorded.
        panel->m_observers.Add(&notes);
        return panel;
    }
    void choose(wxComboBox* list, int entry)
    {
        // SetSelection changes the list without sending an event, so the panel's handler would not
        // run. The event below is therefore made by hand, and ProcessEvent returns after the
        // handlers have run, so results can be checked at once.
        list->SetSelection(entry);
        wxCommandEvent event(wxEVT_COMBOBOX, list->GetId());
        event.SetEventObject(list);
        event.SetInt(entry);
        list->GetEventHandler()->ProcessEvent(event);
    }
    void leave(wxTextCtrl* field)
    {
        // The focus loss is simulated, so the field never needs the real keyboard focus, which a
        // hidden window could not hold.
        wxFocusEvent event(wxEVT_KILL_FOCUS, field->GetId());
        event.SetEventObject(field);
        field->GetEventHandler()->ProcessEvent(event);
    }

    TempDir dir;
    wxFrame* frame;
    Notes notes;
};

} // namespace

TEST_F(StoreAndEditor, TheShippedSeedGivesFourModeListsDotsAndChannels)
{
    build(dir.file("aimdsettings.db"), seedScript());
    // The capture starts before the store is constructed, because the store reads the file and
    // logs its failures there.
    LogCapture log;
    const AIMDisplaySettingsStore store(dir.file("aimdsettings.db"));
    EXPECT_TRUE(store.error().empty()) << store.error();
    for (bool bottom : {false, true})
        for (bool aim : {false, true})
        {
            EXPECT_GT(store.modes(bottom, aim).size(), 0u);
            EXPECT_LE(store.modes(bottom, aim).size(), 8u);
        }
    EXPECT_EQ(store.modes(false, true).back().name, "AIM Custom4");
    EXPECT_TRUE(store.modes(false, true).back().custom);
    EXPECT_EQ(store.modes(true, false)[2].name, "RPM");
    EXPECT_TRUE(store.modes(true, false)[2].fixedVar);
    EXPECT_EQ(store.dotTitles(false), wxSplit("XX.X,X.XX,No Dot", ',')) << "INVALID is left out";
    EXPECT_EQ(store.dotTitles(true), wxSplit("XXX.X,XX.XX,X.XXX,No Dot", ','));
    ASSERT_FALSE(store.channels().empty());
    EXPECT_EQ(store.channels()[0].name, "EGT") << "by name";
    EXPECT_EQ(store.channels()[0].settings.b, "-100.0");
    EXPECT_EQ(log.count("could not be read"), 0);
}

TEST_F(StoreAndEditor, AMissingOrDamagedStoreGivesOneMessageAndEmptyLists)
{
    const wxString missing = dir.file("aimdsettings.db");
    const wxString damaged = dir.file("damaged.db");
    // The temporary wxFFile closes at the end of this statement, so the bytes are on disk before
    // the store opens the file. A real SQLite header has a zero byte after the 3, where this text
    // has a space.
    wxFFile(damaged, "wb").Write(wxString("SQLite format 3 but not really a database at all"));
    const wxString tableless = dir.file("tableless.db");
    // This database is valid and its one mode row is readable, but the channel and dot tables are
    // absent. The mode list must still come out empty, so a partly successful read leaves nothing
    // behind.
    build(tableless,
          "CREATE TABLE aimmodes (id INTEGER, name TEXT, iscustom INTEGER, isfixedvar INTEGER, "
          "isbottom INTEGER, isaim INTEGER); INSERT INTO aimmodes VALUES (1, 'Blank', 0, 0, 0, 0)");
    for (const wxString& path : {missing, damaged, tableless})
    {
        // A new capture for each path keeps the count at one message per store instead of adding
        // up over the loop.
        LogCapture log;
        const AIMDisplaySettingsStore store(path);
        EXPECT_FALSE(store.error().empty()) << path;
        EXPECT_TRUE(store.modes(false, false).empty()) << path;
        EXPECT_TRUE(store.channels().empty());
        EXPECT_EQ(log.count("could not be read"), 1) << path;
        auto* panel = editor(0, store);
        // The blank takes position 0 in this list, so stored channels start at position 1.
        EXPECT_EQ(panel->m_predefinedCombo->GetCount(), 1u) << "only the blank";
        EXPECT_EQ(panel->m_dotCombo->GetCount(), 0u);
        choose(panel->m_predefinedCombo, 0);
        EXPECT_TRUE(notes.seen.empty());
    }
    // SQLite creates an absent file on an ordinary open, so this check comes after the store and
    // the editor have both used the path.
    EXPECT_FALSE(wxFileExists(missing)) << "a missing store is never created";
}

TEST_F(StoreAndEditor, OddRowsAreReadWithoutACrash)
{
    build(dir.file("odd.db"),
          "CREATE TABLE aimmodes (id INTEGER, name TEXT, iscustom INTEGER, isfixedvar INTEGER, isbottom "
          "INTEGER, "
          "isaim INTEGER, extra TEXT);"
          "CREATE TABLE aimchannels (channelname TEXT, channelid TEXT, a REAL, b REAL, conversion TEXT, "
          "dottop TEXT, "
          "dotbottom TEXT);"
          "CREATE TABLE aimdotposition (value INTEGER, isbottom INTEGER, title TEXT);"
          "INSERT INTO aimmodes VALUES (2, NULL, NULL, 1, 0, 0, 'x');"
          "INSERT INTO aimmodes VALUES (1, 'First', 1, NULL, 0, 0, 'x');"
          "INSERT INTO aimchannels VALUES ('Twice', '300', 5, -90000, NULL, 'nowhere', NULL);"
          "INSERT INTO aimchannels VALUES ('Twice', '07', 1, 0, 'y = x', NULL, NULL);"
          "INSERT INTO aimdotposition VALUES (1, 0, NULL)");
    const AIMDisplaySettingsStore store(dir.file("odd.db"));
    ASSERT_TRUE(store.error().empty()) << store.error();
    ASSERT_EQ(store.modes(false, false).size(), 2u);
    // This row was inserted second but has id 1, so it comes before the row with id 2. That other
    // row's NULL name is read as empty text.
    EXPECT_EQ(store.modes(false, false)[0].name, "First");
    EXPECT_TRUE(store.modes(false, false)[0].custom);
    EXPECT_EQ(store.modes(false, false)[1].name, "");
    EXPECT_TRUE(store.modes(false, false)[1].fixedVar);

    auto* panel = editor(0, store);
    EXPECT_EQ(panel->m_predefinedCombo->GetCount(), 3u) << "both rows of one name are listed";
    // The out-of-range channel is clamped as it is chosen.
    choose(panel->m_predefinedCombo, 1);
    // Entry 1 is the first "Twice" row: ID 300 becomes 255, multiplier 5 becomes 2.0 and addend
    // -90000 becomes -8192.0.
    EXPECT_EQ(panel->m_channelIdText->GetValue(), "255");
    EXPECT_EQ(panel->m_multiplicatorText->GetValue(), "2.0");
    EXPECT_EQ(panel->m_addText->GetValue(), "-8192.0");
    // The name's ID is the row read last ("07"), matched as a number.
    panel->m_channelIdText->ChangeValue("7");
    EXPECT_EQ(panel->checkChannelID(), "Twice");
    // Leading digits are enough: "7abc" counts as 7, while "abc" holds no number and gives the
    // blank name.
    panel->m_channelIdText->ChangeValue("7abc");
    EXPECT_EQ(panel->checkChannelID(), "Twice");
    panel->m_channelIdText->ChangeValue("abc");
    EXPECT_EQ(panel->checkChannelID(), " ");
}

TEST_F(StoreAndEditor, TypedValuesAreClampedAndLeavingAFieldReportsIt)
{
    build(dir.file("aimdsettings.db"), seedScript());
    const AIMDisplaySettingsStore store(dir.file("aimdsettings.db"));
    auto* panel = editor(0, store);
    const struct
    {
        wxTextCtrl* field;
        const char* typed;
        const char* shown;
        // The member pointer lets one loop compare the text left in the field with the value held
        // for it, which can differ.
        wxString CustomSettings::*member;
        const char* held;
    } cases[] = {
        {panel->m_channelIdText, "300", "255", &CustomSettings::channelId, "255"},
        {panel->m_channelIdText, "-5", "0", &CustomSettings::channelId, "0"},
        {panel->m_channelIdText, "12x", "12x", &CustomSettings::channelId, "12"},
        {panel->m_multiplicatorText, "3", "2.0", &CustomSettings::a, "2.0"},
        {panel->m_multiplicatorText, "1.25", "1.25", &CustomSettings::a, "1.2"},
        {panel->m_multiplicatorText, "abc", "abc", &CustomSettings::a, "0.0"},
        {panel->m_addText, "-9000", "-8192.0", &CustomSettings::b, "-8192.0"},
        {panel->m_addText, "60000", "57343.0", &CustomSettings::b, "57343.0"},
    };
    for (const auto& c : cases)
    {
        // SetValue sends a text event, unlike ChangeValue, so the correction has already run when
        // the next line reads the field.
        c.field->SetValue(c.typed);
        EXPECT_EQ(c.field->GetValue(), c.shown) << c.typed;
        EXPECT_EQ(panel->workingCopy().*c.member, c.held) << c.typed;
    }
    notes.seen.clear();
    panel->m_channelIdText->SetValue("101");
    leave(panel->m_channelIdText);
    EXPECT_EQ(panel->m_channelNameCombo->GetValue(), "EGT");
    panel->m_channelIdText->SetValue("77");
    leave(panel->m_channelIdText);
    EXPECT_EQ(panel->m_channelNameCombo->GetValue(), " ");
    leave(panel->m_addText);
    // Three entries for three departures also show that the two SetValue calls sent no notice of
    // their own.
    EXPECT_EQ(notes.seen, (std::vector<wxString>{"focus 0", "focus 0", "focus 0"}));
    EXPECT_EQ(notes.fields.back(), panel->m_addText);
}

TEST_F(StoreAndEditor, DotCodesPredefinedChannelsAndShowingASetting)
{
    build(dir.file("aimdsettings.db"), seedScript());
    const AIMDisplaySettingsStore store(dir.file("aimdsettings.db"));
    auto* top = editor(0, store);
    auto* bottom = editor(1, store);
    choose(top->m_dotCombo, 2);
    // The settings carry the dot's stored code, not its list position. Position 2 is "No Dot" in
    // the top list, with code 3, but "X.XXX" in the bottom list, with code 2.
    EXPECT_EQ(top->workingCopy().dotIndex, 3);
    EXPECT_EQ(top->getCustomSettings().dotIndex, 3);
    choose(bottom->m_dotCombo, 2);
    EXPECT_EQ(bottom->getCustomSettings().dotIndex, 2);
    EXPECT_EQ(notes.seen, (std::vector<wxString>{"top", "bottom"}));

    // "Lambda": 105, 0.1, 0, "y = x/1000", top "X.XX", bottom "X.XXX".
    notes.seen.clear();
    const int lambda = bottom->m_predefinedCombo->FindString("Lambda", true);
    // Without a match the index would be -1, which clears the selection, and the checks below
    // would fail for a misleading reason.
    ASSERT_NE(lambda, wxNOT_FOUND);
    choose(bottom->m_predefinedCombo, lambda);
    EXPECT_EQ(bottom->m_channelIdText->GetValue(), "105");
    EXPECT_EQ(bottom->m_multiplicatorText->GetValue(), "0.1");
    EXPECT_EQ(bottom->m_conversionText->GetValue(), "y = x/1000");
    EXPECT_EQ(bottom->m_dotCombo->GetValue(), "X.XXX");
    EXPECT_EQ(bottom->m_channelNameCombo->GetValue(), "Lambda");
    // Filling several fields from one channel gives a single "bottom" notice, and the conversion
    // notice comes before it.
    EXPECT_EQ(notes.seen, (std::vector<wxString>{"conversion 0 1", "bottom"}));

    CustomSettings none;
    none.channelId = "-";
    none.a = "-";
    none.b = "-";
    none.dotIndex = 1;
    notes.seen.clear();
    bottom->setCustomSettings(none);
    EXPECT_EQ(bottom->m_channelNameCombo->GetValue(), " ");
    EXPECT_EQ(bottom->m_predefinedCombo->GetValue(), " ");
    EXPECT_EQ(bottom->m_channelIdText->GetValue(), "-") << "no range check runs";
    EXPECT_EQ(bottom->m_dotCombo->GetValue(), "XX.XX") << "by position";
    EXPECT_EQ(bottom->m_conversionText->GetValue(), "y = x/1000") << "an empty conversion leaves the field";
    EXPECT_TRUE(notes.seen.empty());
    // A dot name takes precedence over the index: dotIndex is still 1, which alone selected
    // "XX.XX" above.
    none.dotName = "No Dot";
    bottom->setCustomSettings(none);
    EXPECT_EQ(bottom->m_dotCombo->GetValue(), "No Dot");
}
