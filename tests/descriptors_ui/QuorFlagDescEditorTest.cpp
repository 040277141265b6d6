// The flag descriptor editor over the fixture flag database: what each action writes to the file, how the
// flag store follows, and the changes it refuses.
#include "descriptors/ui/QuorFlagDescEditor.h"

#include "controls/ColorSetupPanel.h"
#include "controls/ControlNullEx.h"
#include "descriptors/FlagDescStore.h"
#include "descriptors/ui/DescEditorPrompter.h"
#include "tests/descriptors/FlagFixture.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/listbox.h>
#include <wx/wxsqlite3.h>

namespace {

/// The state row id of a flag's state of that value.
int StateIdOf(const QuorFlagDescManager& store, const wxString& flag, int value)
{
    // The store files states by value, while the editor's rows are keyed by the row id; this leads
    // from one to the other. The value must exist, since at() throws otherwise.
    return static_cast<int>(store.GetQuorFlagDescStates(flag).at(value).m_props.find("id")->second.GetLong());
}

// Answers yes to each question and OK to each notice, so deletions go ahead, and keeps the
// messages for the tests to compare.
class FlagBoxes : public DescEditorPrompter
{
public:
    int Ask(wxWindow*, const wxString& message, const wxString&, long style) override
    {
        shown.push_back(message.ToStdString());
        return (style & wxYES_NO) ? wxYES : wxOK;
    }
    std::vector<std::string> shown;
};

// A fresh flag file, a store loaded from it and, after open(), an editor on that store. The
// destructor takes the editor down before the store, which the editor points to, is destroyed.
struct EditorWorld
{
    EditorWorld()
    {
        old = DescEditorPrompter::Install(&boxes);
        // The file is built anew from the SQL script for each world, so a test can change it
        // freely.
        file = descstest::MakeFixtureFlagFile(temp.file("flags.db"),
                                              QUOR_SOURCE_DIR "/tests/descriptors/data/flags.sql");
        EXPECT_TRUE(store.LoadDescriptorFromFile(file));
    }
    ~EditorWorld()
    {
        if (editor)
            editor->Destroy();
        // Queued events run before the boxes are taken out, so whatever they ask still ends up in
        // the record.
        wxTheApp->ProcessPendingEvents();
        DescEditorPrompter::Install(old);
    }
    // Without a name the editor keeps the selection it opened with. With one, that flag becomes
    // the only selected entry.
    QuorFlagDescEditor* open(const wxString& flag = wxString())
    {
        editor = new QuorFlagDescEditor(nullptr, &store);
        if (!flag.empty())
        {
            editor->m_flagList->SetSelection(wxNOT_FOUND);
            editor->m_flagList->SetStringSelection(flag);
            // Selecting from code sends no list event, so the states are loaded by a direct call.
            editor->LoadFlagStates(flag, true);
        }
        return editor;
    }
    /// One column of the file, rows joined by "|" in row-id order.
    std::string column(const wxString& query)
    {
        wxSQLite3Database db;
        db.Open(file);
        wxSQLite3ResultSet rows = db.ExecuteQuery(query);
        std::string out;
        while (rows.NextRow())
            out += (out.empty() ? "" : "|") + rows.GetAsString(0).ToStdString();
        rows.Finalize();
        db.Close();
        return out;
    }
    // Changes the file without telling the store. Tests use this both to prepare rows before a
    // reload and to alter the file under an open editor.
    void run(const wxString& statement)
    {
        wxSQLite3Database db;
        db.Open(file);
        db.ExecuteUpdate(statement);
        db.Close();
    }
    /// The field of a row by the state's value in the store.
    GUIDescGUIItem& field(const wxString& flag, int value, size_t index)
    {
        // The lookup goes by the value the store holds, not the one typed: a row being changed
        // from 2 to 7 is found under 2 until the save. The reference points into the editor's
        // rows, so it should not be kept across a rebuild of them.
        const int id = StateIdOf(store, flag, value);
        return editor->m_rows.at(id).fields[index];
    }
    /// The text box of a field: its own, or the one of a colour field.
    static wxTextCtrl* box(GUIDescGUIItem& field)
    {
        // A colour field is a panel with its text box inside; other fields are the box themselves.
        // The result is null for a control that is neither, so type() must be given a text or
        // colour field.
        if (auto* colour = wxDynamicCast(field.control, ColorSetupPanel))
            return colour->GetTextCtrl();
        return wxDynamicCast(field.control, wxTextCtrl);
    }
    void type(GUIDescGUIItem& field, const wxString& text)
    {
        // SetValue raises the text event that marks the field as changed and enables the save
        // button.
        box(field)->SetValue(text);
        wxTheApp->ProcessPendingEvents();
    }

    TempDir temp;
    FlagBoxes boxes;
    DescEditorPrompter* old = nullptr;
    wxString file;
    QuorFlagDescManager store;
    QuorFlagDescEditor* editor = nullptr;
};

} // namespace

TEST(QuorFlagDescEditor, ANewStateTakesTheNextValueAboveTheHighestAndShowsBelowTheLastRow)
{
    struct Case
    {
        const char* flag;
        const char* values; // extra states written before the editor opens
        long expected;
    };
    // engineState has 0, 1 and 2, so its next value is 3. launch is given 0, 1 and 5 and must get
    // 6: the gap at 2 is not filled.
    const Case cases[] = {{"pumpOn", "", 1}, {"engineState", "", 3}, {"launch", "0,1,5", 6}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.flag);
        EditorWorld world;
        const long flagId = world.store.GetQuorFlagDesc(c.flag)->GetLong("id");
        // An empty list splits into no parts, so the first two cases insert nothing.
        for (const wxString& value : wxSplit(c.values, ','))
            world.run(wxString::Format("insert into states (flag_id, value, text) values (%li, %s, 's');",
                                       flagId, value));
        // The extra states went past the store, so it loads the file again before the editor reads
        // from it.
        ASSERT_TRUE(world.store.LoadDescriptorFromFile(world.file));
        QuorFlagDescEditor* editor = world.open(c.flag);
        const size_t rows = editor->m_rows.size();
        ASSERT_TRUE(editor->AddNewState());
        EXPECT_EQ(editor->m_rows.size(), rows + 1);
        EXPECT_EQ(world.column(wxString::Format("select max(value) from states where flag_id=%li;", flagId)),
                  std::to_string(c.expected));
        const QuorFlagStateDescHash& states = world.store.GetQuorFlagDescStates(c.flag);
        // Checked first because at() would throw on a missing value.
        ASSERT_TRUE(states.count(c.expected));
        EXPECT_EQ(states.at(c.expected).GetText(), "text");
        GUIDescGUIItem& value = world.field(c.flag, c.expected, 0);
        EXPECT_EQ(EditorWorld::box(value)->GetValue(), std::to_string(c.expected));
        // Index 3 is the background colour, black for a new state.
        EXPECT_EQ(EditorWorld::box(world.field(c.flag, c.expected, 3))->GetValue(), "#000000");
        // The new state is already in the file, so there is nothing left to save.
        EXPECT_FALSE(editor->m_saveButton->IsEnabled());
    }
}

TEST(QuorFlagDescEditor, SavingWritesOnlyTheChangedColumnsAndTheStoreShowsThemAtItsNextLookUp)
{
    EditorWorld world;
    QuorFlagDescEditor* editor = world.open("engineState");
    ASSERT_EQ(editor->m_rows.size(), 3u);
    EXPECT_FALSE(editor->m_saveButton->IsEnabled());
    // The apostrophe would end an SQL text early, so the save works only if the value is quoted or
    // bound properly.
    world.type(world.field("engineState", 1, 1), "Crank'n");
    // The colour is stored in the form typed, alpha included, while its neighbours keep their hex
    // form.
    world.type(world.field("engineState", 2, 3), "rgba(0,128,255,200)");
    EXPECT_TRUE(editor->m_saveButton->IsEnabled());
    ASSERT_TRUE(editor->SaveFlagStates());
    EXPECT_FALSE(editor->m_saveButton->IsEnabled());
    EXPECT_EQ(world.column("select text from states where flag_id=1 order by value;"), "Off|Crank'n|Running");
    EXPECT_EQ(world.column("select bgcolor from states where flag_id=1 order by value;"),
              "#000000|#FFFF00|rgba(0,128,255,200)");
    EXPECT_EQ(world.column("select fgcolor from states where flag_id=1 order by value;"),
              "#FFFFFF|#000000|#000000");
    // Looked up after the save, so the store has to hand out the new values here without an
    // explicit reload.
    const QuorFlagStateDescHash& states = world.store.GetQuorFlagDescStates("engineState");
    EXPECT_EQ(states.at(1).GetText(), "Crank'n");
    EXPECT_EQ(states.at(2).GetBackgroundColor(), wxColour(0, 128, 255, 200));
    // A saved field takes its new text as the starting point, so a second save would not write it
    // again.
    EXPECT_FALSE(world.field("engineState", 1, 1).IsChanged());
    EXPECT_TRUE(world.boxes.shown.empty());
}

TEST(QuorFlagDescEditor, AChangedValueRefilesTheStateAndAnEmptyOrTakenValueIsRefusedWithNothingWritten)
{
    EditorWorld world;
    QuorFlagDescEditor* editor = world.open("engineState");
    // Taken once up front: the id stays the same when the value changes, so it finds the row all
    // through the test.
    const int runningId = StateIdOf(world.store, "engineState", 2);
    // 1 already belongs to Cranking, an empty entry is no value, and 2.5 is not a whole number.
    for (const char* refused : {"1", "", "2.5"})
    {
        SCOPED_TRACE(refused);
        world.boxes.shown.clear();
        world.type(editor->m_rows.at(runningId).fields[0], refused);
        // A valid edit in the same row: a refusal must hold back this one too and not write half
        // of the row.
        world.type(editor->m_rows.at(runningId).fields[1], "Idle");
        EXPECT_FALSE(editor->SaveFlagStates());
        EXPECT_EQ(world.boxes.shown.size(), 1u);
        EXPECT_EQ(world.column("select value || text from states where flag_id=1 order by id;"),
                  "0Off|1Cranking|2Running");
        EXPECT_EQ(world.store.GetQuorFlagDescStates("engineState").at(2).GetText(), "Running");
    }
    // "Idle" is still in the text field from the last refused round, so this save writes both the
    // value and the text.
    world.type(editor->m_rows.at(runningId).fields[0], "7");
    ASSERT_TRUE(editor->SaveFlagStates());
    EXPECT_EQ(world.column("select value || text from states where flag_id=1 order by id;"),
              "0Off|1Cranking|7Idle");
    const QuorFlagStateDescHash& states = world.store.GetQuorFlagDescStates("engineState");
    // States are filed by value, so the entry has to move from 2 to 7 and not be left under both.
    EXPECT_EQ(states.count(2), 0u);
    ASSERT_EQ(states.count(7), 1u);
    EXPECT_EQ(states.at(7).GetText(), "Idle");
    // Compares addresses: the lookup by id and the one by value must lead to the same object, not
    // to two copies.
    EXPECT_EQ(&world.store.GetQuorFlagStateDescById(runningId), &states.at(7));
}

TEST(QuorFlagDescEditor, ANewFlagGoesToAnExistingGroupAndATakenNameOrNoGroupIsRefused)
{
    struct Case
    {
        const char* before;
        const char* name;
        const char* groupId; // "" when refused
    };
    // The name check respects case, so "FANON" passes beside "fanOn". A flag goes to group 1, or
    // to group 2 once group 1 is deleted; with no group left it is refused.
    const Case cases[] = {
        {"", "Fan2", "1"},
        {"", "FANON", "1"}, // differs from "fanOn" in case only
        {"", "fanOn", ""},  // taken
        {"delete from groups where id=1;", "Fan2", "2"},
        {"delete from groups;", "Fan2", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.before) + c.name);
        EditorWorld world;
        QuorFlagDescEditor* editor = world.open();
        // Run after the store and the editor have loaded, so the group must be picked from what
        // the file holds at the moment of adding.
        if (*c.before)
            world.run(c.before);
        const unsigned listed = editor->m_flagList->GetCount();
        editor->m_newFlagName->SetValue(c.name);
        const bool added = editor->AddNewFlag();
        // An empty groupId marks a case that must be refused.
        EXPECT_EQ(added, *c.groupId != 0);
        const wxString name = editor->m_newFlagName->GetValue();
        const std::string group = world.column("select group_id from flags where name='" + name + "';");
        if (added)
        {
            EXPECT_EQ(group, c.groupId);
            ASSERT_TRUE(world.store.FindQuorFlagDesc(name));
            EXPECT_EQ(world.store.FindQuorFlagDesc(name)->GetLong("group_id"), std::stol(c.groupId));
            EXPECT_EQ(editor->m_flagList->GetCount(), listed + 1);
            // It loads again from the file.
            QuorFlagDescManager reloaded;
            // A fresh store reads the file from scratch, which shows that the new row is complete
            // and not just known to the first store.
            ASSERT_TRUE(reloaded.LoadDescriptorFromFile(world.file));
            EXPECT_TRUE(reloaded.FindQuorFlagDesc(name));
        }
        else
        {
            EXPECT_EQ(world.boxes.shown.size(), 1u);
            EXPECT_EQ(editor->m_flagList->GetCount(), listed);
            // The refused "fanOn" is found in the file because the fixture's own flag has that
            // name, in group 1; a refused new name must leave no row.
            if (name != "fanOn")
                EXPECT_EQ(group, "");
            else
                EXPECT_EQ(group, "1");
        }
    }
}

TEST(QuorFlagDescEditor, RemovingFlagsAndAStateByItsOwnButtonTakesThemFromTheFileTheStoreAndTheWindow)
{
    EditorWorld world;
    QuorFlagDescEditor* editor = world.open("engineState");
    // The middle state by its own delete button: the row below moves up.
    const int crankingId = StateIdOf(world.store, "engineState", 1);
    wxButton* del = editor->m_rows.at(crankingId).del;
    wxCommandEvent click(wxEVT_BUTTON, del->GetId());
    click.SetEventObject(del);
    del->ProcessWindowEvent(click);
    // The button is still used after its own click, so the handler may hide it but not delete it
    // on the spot.
    EXPECT_FALSE(del->IsShown());
    wxTheApp->ProcessPendingEvents();
    EXPECT_EQ(editor->m_rows.size(), 2u);
    EXPECT_EQ(world.column("select value from states where flag_id=1 order by value;"), "0|2");
    EXPECT_EQ(world.store.GetQuorFlagDescStates("engineState").count(1), 0u);
    ASSERT_TRUE(editor->AddNewState());
    // The new state gets 3, one above the highest, although 1 has just become free.
    EXPECT_EQ(world.column("select value from states where flag_id=1 order by value;"), "0|2|3");

    // Two flags at once, after the question.
    editor->m_flagList->SetStringSelection("knockActive");
    // engineState is still selected from open(), so with knockActive two flags are deleted.
    ASSERT_TRUE(editor->DelSelectedFlags());
    EXPECT_EQ(world.boxes.shown.back(), "Do you really want to delete the 2 selected flag(s)?");
    EXPECT_EQ(world.column("select name from flags order by id;"), "lonely|fanOn|pumpOn|launch");
    // 1 and 2 are the row ids of the deleted flags; their states must go with them.
    EXPECT_EQ(world.column("select count(*) from states where flag_id in (1,2);"), "0");
    EXPECT_FALSE(world.store.FindQuorFlagDesc("engineState"));
    EXPECT_FALSE(world.store.FindQuorFlagDesc("knockActive"));
    EXPECT_EQ(editor->m_flagList->FindString("knockActive"), wxNOT_FOUND);
    // With the shown flag gone, the editor falls back to the first one in the list.
    EXPECT_EQ(editor->m_nameBox->GetValue(), editor->m_flagList->GetString(0));
}

TEST(QuorFlagDescEditor, AStoreWithoutFlagsSaysSoAndTheEditorStaysUnseen)
{
    FlagBoxes boxes;
    DescEditorPrompter* old = DescEditorPrompter::Install(&boxes);
    QuorFlagDescManager empty;
    // The warning comes from the constructor itself, so the prompter has to be installed before
    // this line.
    auto* editor = new QuorFlagDescEditor(nullptr, &empty);
    EXPECT_FALSE(editor->IsShown());
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0],
              "Not found any descriptor!\nYou should open a log or quorcfg, or connect an ECU.");
    wxTheApp->ProcessPendingEvents();
    DescEditorPrompter::Install(old);
}
