// The group editor on real gauges and groups files: what it shows, saving properties (renames and the
// question on a selection change), duplicating a group with its gauges, deleting one, and the hotkey
// owner label.
#include "tests/groups/GroupsTestSupport.h"
#include "tests/support/EventLoop.h"
#include "widgets/groups/GaugeGroupEditor.h"
#include "widgets/groups/GaugeGroupRows.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <deque>

using namespace groupstest;

namespace {

/// The editor with its questions answered from a script, recording what was asked.
class ScriptedEditor : public GaugeGroupEditor
{
public:
    using GaugeGroupEditor::GaugeGroupEditor;
    // Used from the front, one answer per question, so a test lists them in the order the
    // questions come.
    std::deque<int> answers;
    std::vector<wxString> asked;

protected:
    int Ask(const wxString& message, const wxString&, long) override
    {
        asked.push_back(message);
        // A question the script does not cover is answered with Cancel: the run does not block on
        // a dialog and nothing gets confirmed by accident.
        if (answers.empty())
            return wxCANCEL;
        const int answer = answers.front();
        answers.pop_front();
        return answer;
    }
};

// Two groups that differ in most flags, A with two gauges and B with one, and an editor opened on
// their store. The rows are written before the store opens and Init() runs, so both start from the
// finished files.
struct EditorFixture : StoreFixture
{
    EditorFixture()
    {
        makeGroupsFile();
        idA = addGroup("A", 0, "F5");
        // Sets what the addGroup() call leaves out. The theme is a name that is not installed,
        // which lets the tests see whether a stored theme survives a save and a copy.
        exec(groupsFile, "UPDATE groups SET short_name='a', theme='NoSuchTheme', sticked=1, "
                         "show_on_startup_online=1, dont_use_mincorner=1 WHERE name='A';");
        idB = addGroup("B", 1, "F6");
        // The second gauge is given no theme, and the duplicate test expects an empty text for it.
        gaugesA = {addGauge(idA, "Digital", "rpm", 10, 20, 50, 60, "d1", "t1"),
                   addGauge(idA, "Text", "map", 100, 10, 40, 30, "d2")};
        addGauge(idB, "Needle", "tps", 5, 5, 200, 200);
        QDPreferences::SetValue("/gauges/gauge_groups_float_behav", 1L);
        store_ = &open();
        editor = new ScriptedEditor(nullptr, store_);
        editor->Init();
    }
    ~EditorFixture()
    {
        // Destroy() on a frame only queues the deletion, which then happens in the event loop.
        // Running the loop here lets the editor go while the store it points to still exists; the
        // base fixture's members are destroyed after this body.
        editor->Destroy();
        runEventLoopFor(10);
    }
    /// What a user's edit in a property control sends.
    void userEdit(wxWindow* control, wxEventType type)
    {
        // Setting a checkbox from code sends no event, so a test changes the control first and
        // then sends through here what a click would have sent.
        wxCommandEvent event(type, control->GetId());
        event.SetEventObject(control);
        // A checkbox event carries the new state in its integer, and a handler that asks the event
        // and not the control would otherwise read it as unticked.
        if (type == wxEVT_CHECKBOX)
            event.SetInt(static_cast<wxCheckBox*>(control)->GetValue());
        // The handlers run inside this call, so the caller can check their effect on the next
        // line.
        control->GetEventHandler()->ProcessEvent(event);
    }
    void selectInList(const wxString& name)
    {
        wxComboBox* list = editor->GetGroupListCtrl();
        // The selection changes without an event, so the event follows by hand. As with a real
        // choice, the list already shows the new name when the handler runs.
        list->SetSelection(list->FindString(name, true));
        wxCommandEvent event(wxEVT_COMBOBOX, GaugeGroupEditor::ID_GROUP_LIST);
        event.SetEventObject(list);
        list->GetEventHandler()->ProcessEvent(event);
    }
    wxString groupText(const wxString& column, long id)
    {
        wxSQLite3Database db;
        db.Open(groupsFile);
        wxSQLite3Statement s = db.PrepareStatement("SELECT " + column + " FROM groups WHERE id=?;");
        s.Bind(1, int(id));
        wxSQLite3ResultSet rows = s.ExecuteQuery();
        const wxString value =
            rows.NextRow() ? (rows.IsNull(0) ? wxString("<null>") : rows.GetAsString(0)) : wxString("<none>");
        rows.Finalize();
        db.Close();
        return value;
    }
    std::vector<wxString> listEntries()
    {
        std::vector<wxString> out;
        for (unsigned i = 0; i < editor->GetGroupListCtrl()->GetCount(); ++i)
            out.push_back(editor->GetGroupListCtrl()->GetString(i));
        return out;
    }

    long idA = 0, idB = 0;
    std::vector<long> gaugesA;
    TestStore* store_ = nullptr;
    ScriptedEditor* editor = nullptr;
};

TEST(GroupEditor, ShowsTheFirstGroupWithNothingPending)
{
    EditorFixture f;
    EXPECT_EQ(f.listEntries(), (std::vector<wxString>{"A", "B"}));
    EXPECT_EQ(f.editor->GetCurrentGroup(), "A");
    EXPECT_EQ(f.editor->GetNameCtrl()->GetValue(), "A");
    EXPECT_EQ(f.editor->GetShortNameCtrl()->GetValue(), "a");
    EXPECT_EQ(f.editor->GetHotkeyCtrl()->GetValue(), "F5");
    struct Flag
    {
        const char* column;
        bool a, b;
    };
    // Each pass looks at a flag in A, then in B, and goes back to A because the next pass starts
    // by reading A. Switching back and forth also shows that no control keeps the value of the
    // group shown before.
    for (const Flag& flag :
         {Flag{"sticked", true, false}, Flag{"show_on_startup", false, false},
          Flag{"show_on_startup_offline_cfg", false, false}, Flag{"show_on_startup_online", true, false},
          Flag{"floated", false, true}, Flag{"dont_use_mincorner", true, false}})
    {
        EXPECT_EQ(f.editor->GetFlagCtrl(flag.column)->GetValue(), flag.a) << flag.column;
        ASSERT_TRUE(f.editor->SelectGroup("B"));
        EXPECT_EQ(f.editor->GetFlagCtrl(flag.column)->GetValue(), flag.b) << flag.column;
        ASSERT_TRUE(f.editor->SelectGroup("A"));
    }
    // Filling the controls for a group must not count as an edit, even after all the switching
    // above.
    EXPECT_FALSE(f.editor->HasPendingChanges());
    EXPECT_FALSE(f.editor->SelectGroup("nope"));
    EXPECT_EQ(f.editor->GetCurrentGroup(), "A");
}

TEST(GroupEditor, SaveRenamesAndKeepsTheSelectionAndTheStoredTheme)
{
    EditorFixture f;
    // SetValue() sends a text event as typing does, and that marks the edit as pending.
    // ChangeValue(), used for the short name below, sends none, so saving has to read the controls
    // themselves.
    f.editor->GetNameCtrl()->SetValue("Z renamed");
    EXPECT_TRUE(f.editor->HasPendingChanges());
    // The apostrophe would break an SQL statement that had the text pasted into it.
    f.editor->GetShortNameCtrl()->ChangeValue("it's");
    wxCommandEvent click(wxEVT_BUTTON, GaugeGroupEditor::ID_SAVE);
    f.editor->GetSaveButton()->GetEventHandler()->ProcessEvent(click);

    EXPECT_EQ(f.groupText("name", f.idA), "Z renamed");
    EXPECT_EQ(f.groupText("short_name", f.idA), "it's");
    EXPECT_EQ(f.groupText("hotkey", f.idA), "F5");
    // The theme is not installed, so the list could not show it; it is kept all the same.
    EXPECT_EQ(f.groupText("theme", f.idA), "NoSuchTheme");
    EXPECT_EQ(f.groupText("sticked", f.idA), "1");
    // The list is in name order, so the renamed group moves behind B and its index changes from 0
    // to 1. The selection has to follow the name, not the index.
    EXPECT_EQ(f.listEntries(), (std::vector<wxString>{"B", "Z renamed"}));
    EXPECT_EQ(f.editor->GetGroupListCtrl()->GetValue(), "Z renamed");
    EXPECT_EQ(f.editor->GetCurrentGroup(), "Z renamed");
    EXPECT_FALSE(f.editor->HasPendingChanges());
    // The manager's hotkey map was read again from the file.
    EXPECT_EQ(f.store_->m_hotkeyGroups["F5"], "Z renamed");
}

TEST(GroupEditor, ChangingTheSelectionAsksAndSavesIntoThePreviousGroup)
{
    struct Case
    {
        int answer;
        const char* stickedA;
    };
    // A starts with sticked at 1 and the box is unticked: Yes stores 0, No leaves the 1. Each
    // answer gets a new fixture, as the first one changes the file.
    for (const Case& c : {Case{wxYES, "0"}, Case{wxNO, "1"}})
    {
        EditorFixture f;
        wxCheckBox* sticked = f.editor->GetFlagCtrl("sticked");
        sticked->SetValue(false);
        f.userEdit(sticked, wxEVT_CHECKBOX);
        EXPECT_TRUE(f.editor->HasPendingChanges());
        f.editor->answers = {c.answer};
        // When the question comes up the list already shows B, so the save has to go by the group
        // remembered from before. Writing into the selected one would put A's values into B.
        f.selectInList("B");
        ASSERT_EQ(f.editor->asked.size(), 1u);
        EXPECT_EQ(f.editor->asked[0], "Do you want to save the changes?");
        EXPECT_EQ(f.groupText("sticked", f.idA), c.stickedA);
        EXPECT_EQ(f.groupText("sticked", f.idB), "0");
        EXPECT_EQ(f.editor->GetCurrentGroup(), "B");
        EXPECT_EQ(f.editor->GetNameCtrl()->GetValue(), "B");
        EXPECT_FALSE(f.editor->HasPendingChanges());
    }
    // Without pending edits nothing is asked.
    EditorFixture f;
    f.selectInList("B");
    EXPECT_TRUE(f.editor->asked.empty());
}

TEST(GroupEditor, DuplicateCopiesFlagsThemeAndGauges)
{
    EditorFixture f;
    // Typing the name of a copy is no edit of the current group. With nothing pending, the
    // duplicate goes ahead without a question.
    f.editor->GetDuplicateNameCtrl()->ChangeValue("A copy");
    f.editor->DuplicateCurrentGroup();
    EXPECT_TRUE(f.editor->asked.empty());
    GaugeGroupDesc copy = f.store_->GetGroupInfo("name", wxVariant("A copy"));
    const long copyId = copy.GetProperty("id", wxVariant(-1L)).GetLong();
    // Guards the checks below: a copy that was not found would give -1, and a new row gets an id
    // above B's.
    ASSERT_GT(copyId, f.idB);
    EXPECT_EQ(f.groupText("theme", copyId), "NoSuchTheme");
    EXPECT_EQ(f.groupText("sticked", copyId), "1");
    EXPECT_EQ(f.groupText("show_on_startup_online", copyId), "1");
    EXPECT_EQ(f.groupText("dont_use_mincorner", copyId), "1");
    EXPECT_EQ(f.groupText("floated", copyId), "0");
    // The hotkey stays with the original, since the store's map from hotkeys to groups holds one
    // name per key. The short name is not copied either.
    EXPECT_EQ(f.groupText("hotkey", copyId), "<null>");
    EXPECT_EQ(f.groupText("short_name", copyId), "<null>");
    // Each copied gauge must match in all its columns at once, so the count is 2 only if both came
    // over complete.
    EXPECT_EQ(f.count(f.gaugesFile, wxString::Format("SELECT COUNT(*) FROM gauges WHERE group_id=%ld AND "
                                                     "((type='Digital' AND name='rpm' AND x=10 AND y=20 AND "
                                                     "width=50 AND height=60 AND descriptor='d1' AND "
                                                     "theme='t1') OR (type='Text' AND name='map' AND x=100 "
                                                     "AND y=10 AND width=40 AND height=30 AND "
                                                     "descriptor='d2' AND theme=''));",
                                                     copyId)),
              2);
    // Three gauges from the fixture and two copies; the originals stay.
    EXPECT_EQ(f.count(f.gaugesFile, "SELECT COUNT(*) FROM gauges;"), 5);
    EXPECT_EQ(f.editor->GetGroupListCtrl()->GetValue(), "A copy");
    EXPECT_EQ(f.editor->GetCurrentGroup(), "A copy");
    // The emptied field keeps a second press from using the same name again, as an empty name does
    // nothing.
    EXPECT_TRUE(f.editor->GetDuplicateNameCtrl()->GetValue().empty());

    // An empty name duplicates nothing.
    f.editor->DuplicateCurrentGroup();
    EXPECT_EQ(f.count(f.groupsFile, "SELECT COUNT(*) FROM groups;"), 3);
}

TEST(GroupEditor, DuplicateWithPendingEditsFollowsTheAnswer)
{
    struct Case
    {
        int answer;
        int groups;
        const char* sourceName;
        const char* copyShows;
    };
    // Yes saves the edit first, No copies the stored state, Cancel does nothing.
    for (const Case& c :
         {Case{wxYES, 3, "A2", "A2"}, Case{wxNO, 3, "A", "A"}, Case{wxCANCEL, 2, "A", nullptr}})
    {
        // The three answers leave different files behind, so each starts from a new fixture.
        EditorFixture f;
        f.editor->GetNameCtrl()->SetValue("A2");
        f.editor->GetDuplicateNameCtrl()->ChangeValue("copy");
        f.editor->answers = {c.answer};
        f.editor->DuplicateCurrentGroup();
        // The question must come once: saving first on Yes also reloads the editor, and that must
        // not raise a second one.
        ASSERT_EQ(f.editor->asked.size(), 1u);
        EXPECT_EQ(f.editor->asked[0], "Do you want to save the changes before duplicate?");
        EXPECT_EQ(f.count(f.groupsFile, "SELECT COUNT(*) FROM groups;"), c.groups) << c.answer;
        EXPECT_EQ(f.groupText("name", f.idA), c.sourceName) << c.answer;
        // A null copyShows marks the case without a copy. There the typed name stays in its field,
        // so the user need not enter it again after Cancel.
        if (c.copyShows)
            EXPECT_EQ(f.editor->GetCurrentGroup(), "copy");
        else
            EXPECT_EQ(f.editor->GetDuplicateNameCtrl()->GetValue(), "copy");
    }
}

TEST(GroupEditor, DeleteClosesTheGroupAndRemovesItsRows)
{
    EditorFixture f;
    // The group is shown first so that deleting it has an open page to close, not just rows to
    // remove.
    ASSERT_EQ(f.store_->showGroup("A", false), 1);
    ASSERT_TRUE(f.store_->GetGroupCarriers("A"));

    // Declining must leave both groups in place, and the second attempt below relies on A still
    // being the current one.
    f.editor->answers = {wxNO};
    f.editor->DelGroup();
    EXPECT_EQ(f.count(f.groupsFile, "SELECT COUNT(*) FROM groups;"), 2);

    f.editor->answers = {wxYES};
    f.editor->DelGroup();
    EXPECT_EQ(f.editor->asked.back(), "Do you really want to delete the selected group?");
    EXPECT_EQ(f.groupText("name", f.idA), "<none>");
    EXPECT_EQ(
        f.count(f.gaugesFile, wxString::Format("SELECT COUNT(*) FROM gauges WHERE group_id=%ld;", f.idA)), 0);
    // What remains is B's single gauge: the deletion goes by group and does not empty the table.
    EXPECT_EQ(f.count(f.gaugesFile, "SELECT COUNT(*) FROM gauges;"), 1);
    EXPECT_FALSE(f.store_->GetGroupCarriers("A"));
    EXPECT_EQ(f.listEntries(), (std::vector<wxString>{"B"}));
    EXPECT_EQ(f.editor->GetCurrentGroup(), "B");
    // The count is asked for because the [] operator would insert an empty entry for F5 into the
    // map.
    EXPECT_EQ(f.store_->m_hotkeyGroups.count("F5"), 0u);
}

TEST(GroupEditor, HotkeyOwnerLabel)
{
    EditorFixture f;
    wxTextCtrl* hotkey = f.editor->GetHotkeyCtrl();
    struct Case
    {
        const char* typed;
        int code;
        const char* label;
    };
    // F6 belongs to B and F9 to nobody, which leaves just the two blanks around an empty name. An
    // incomplete key clears the label altogether.
    for (const Case& c : {Case{"F6", GaugeGroupEditor::HOTKEY_COMPLETE, " B "},
                          Case{"F9", GaugeGroupEditor::HOTKEY_COMPLETE, "  "},
                          Case{"", GaugeGroupEditor::HOTKEY_INCOMPLETE, ""}})
    {
        hotkey->ChangeValue(c.typed);
        // ChangeValue() sends no event, so the notification is passed on by hand and its effect on
        // the label can be seen alone.
        f.editor->notify(c.code);
        EXPECT_EQ(f.editor->GetAssignedToLabel()->GetLabel(), c.label) << c.typed;
    }
    // A typed key is a property edit.
    hotkey->SetValue("F6");
    // Here the label follows from the text event alone, without a call to notify().
    EXPECT_EQ(f.editor->GetAssignedToLabel()->GetLabel(), " B ");
    EXPECT_TRUE(f.editor->HasPendingChanges());
}

TEST(GroupEditor, UnusableGroupsFileLeavesTheFrameEmpty)
{
    ConfigFolders folders;
    QDPreferences::Scope prefs(nullptr);
    MTConfigData config;
    // No groups file is made before this, so the editor meets a store that has no groups to offer.
    TestStore store(&config);
    auto* editor = new GaugeGroupEditor(nullptr, &store);
    editor->Init();
    EXPECT_EQ(editor->GetGroupListCtrl(), nullptr);
    EXPECT_TRUE(editor->GetChildren().empty());
    // With no controls built, filling them has to report failure and not reach through null
    // pointers.
    EXPECT_FALSE(editor->FillGroupProperitesBox());
    editor->Destroy();
}

TEST(GaugeGroupRows, AGroupOfAHighOrNegativeIdIsCopiedAndRemovedWithItsOwnGauges)
{
    // Row ids are 64-bit: a groups file with ids beyond 32 bits (an imported one, say) keeps every group's
    // gauges with their group.
    StoreFixture fixture;
    fixture.makeGroupsFile();
    const long low = fixture.addGroup("Low");
    fixture.addGauge(low, "Needle", "tps", 5, 5, 200, 200);
    fixture.exec(fixture.groupsFile, "INSERT INTO groups (id, name) VALUES (3000000005, 'High');");
    fixture.exec(fixture.gaugesFile, "INSERT INTO gauges (group_id, name, type) VALUES (3000000005, 'rpm', "
                                     "'Digital'), (3000000005, 'map', 'Text');");
    // From here the files are worked on through GaugeGroupRows, with the fixture's store out of
    // the way.
    fixture.store.reset();
    // Counts over a new connection each time, so it sees what is in the file at that moment. The
    // id is bound as 64 bits: cut to 32 bits, 3000000005 would become -1294967291 and match no
    // gauge. The -1 for a missing row cannot be mistaken for a count.
    const auto gauges = [&](int64_t group) {
        wxSQLite3Database db;
        db.Open(fixture.gaugesFile);
        wxSQLite3Statement count = db.PrepareStatement("SELECT COUNT(*) FROM gauges WHERE group_id=?;");
        count.Bind(1, wxLongLong(group));
        wxSQLite3ResultSet rows = count.ExecuteQuery();
        return rows.NextRow() ? rows.GetInt(0) : -1;
    };

    GaugeGroupRows rows;
    ASSERT_TRUE(rows.Open(fixture.groupsFile));
    EXPECT_EQ(rows.FindId("High"), 3000000005);
    const int64_t copy = rows.Duplicate("High", "High copy", fixture.gaugesFile);
    // SQLite gives a new row the id one above the largest in use, so the copy too lies beyond 32
    // bits and must come back uncut.
    EXPECT_EQ(copy, 3000000006);
    EXPECT_EQ(rows.FindId("High copy"), copy);
    EXPECT_EQ(gauges(copy), 2);

    rows.Remove(copy, fixture.gaugesFile);
    const wxArrayString names = rows.GroupNames();
    // The names come in alphabetical order: High stands before Low although its id is the larger
    // one.
    EXPECT_EQ(std::vector<wxString>(names.begin(), names.end()), (std::vector<wxString>{"High", "Low"}));
    EXPECT_EQ(gauges(copy), 0);
    // Removing the copy must not touch the gauges of the group it was made from, whose id is just
    // one less.
    EXPECT_EQ(gauges(3000000005), 2);
    EXPECT_EQ(gauges(low), 1);

    // A negative id is a row id too: the copy takes that group's gauges.
    fixture.exec(fixture.groupsFile, "INSERT INTO groups (id, name) VALUES (-1, 'Below');");
    fixture.exec(fixture.gaugesFile, "INSERT INTO gauges (group_id, name, type) VALUES (-1, 'egt', 'Text');");
    // An id of -1 is easily taken for "not found"; here it belongs to a real group and must be
    // looked up like any other.
    const int64_t belowCopy = rows.Duplicate("Below", "Below copy", fixture.gaugesFile);
    EXPECT_EQ(gauges(belowCopy), 1);
    // The original keeps its own gauge, so the copy was inserted and not moved.
    EXPECT_EQ(gauges(-1), 1);
}

} // namespace
