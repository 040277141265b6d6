// The multi-symbol gauge profile editor over a real profile file: what each action writes to the file, how
// the store's records follow, the two modes, and the questions it asks.
#include "descriptors/ui/MultiGaugeDescEditor.h"

#include "controls/ControlNullEx.h"
#include "descriptors/MultiSymbolGaugeDesc.h"
#include "descriptors/ui/DescEditorPrompter.h"
#include "dialogs/core/SymbolChooserPanel.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/listbox.h>
#include <wx/wxsqlite3.h>

#include <memory>

namespace {

// Stands in for the message boxes, so that no real box waits for a click. It keeps every message
// with its caption, in order, and tests count the entries to tell a refusal from a silent success.
class ProfileBoxes : public DescEditorPrompter
{
public:
    int Ask(wxWindow*, const wxString& message, const wxString& caption, long style) override
    {
        asked.emplace_back(message, caption);
        // A box with a yes/no style gets the answer chosen by the test; a plain notice gets wxOK.
        // wxYES_NO is a mask of two bits, so the test is for a non-zero result.
        return (style & wxYES_NO) ? answer : wxOK;
    }
    std::vector<std::pair<wxString, wxString>> asked;
    // Yes by default, so deletions and saves go ahead unless a test sets wxNO before the question
    // comes.
    int answer = wxYES;
};

// A test's own file, store, boxes and editor. The editor holds a bare pointer to the store, so the
// destructor takes the editor down in its body, before the members go.
struct ProfileWorld
{
    explicit ProfileWorld(bool withProfiles = true)
    {
        // Install hands back the prompter it replaces, kept for the destructor. It has to run
        // before open(), because the editor can already ask while it is being built.
        old = DescEditorPrompter::Install(&boxes);
        file = temp.file("cols.db");
        store.reset(CreateColsGaugeDescMgr());
        // The inserts below rely on this first load: nothing else here sets up the profiles and
        // symbols tables.
        EXPECT_TRUE(store->LoadFromFile(file, "colsGaugeFile"));
        if (withProfiles)
        {
            // Profile A has a minimum and no maximum, and B the other way round, so both kinds of
            // missing limit are covered.
            run("insert into profiles (id, name, min_value, max_value) values (1, 'A', 0.5, null)");
            run("insert into profiles (id, name, min_value, max_value) values (2, 'B', null, 10)");
            // The tens digit of a symbol id is its profile: 11 and 12 belong to A, 21 to B. Row 11
            // has an empty title and row 12 a real one.
            run("insert into symbols (id, profile_id, symbol_name, custom_symbol_title) values (11, 1, "
                "'rpm', '')");
            run("insert into symbols (id, profile_id, symbol_name, custom_symbol_title) values (12, 1, "
                "'map', "
                "'Boost')");
            run("insert into symbols (id, profile_id, symbol_name, custom_symbol_title) values (21, 2, "
                "'tps', '')");
            // The rows were written over a separate connection, which the store knows nothing of,
            // so it has to load the file again.
            EXPECT_TRUE(store->LoadFromFile(file, "colsGaugeFile"));
        }
    }
    ~ProfileWorld()
    {
        if (editor)
            editor->Destroy();
        // Events still queued run while the boxes are installed, so a late question is recorded
        // here and opens no real box.
        wxTheApp->ProcessPendingEvents();
        // The boxes die with this object, so the previous prompter must be back before the body
        // ends.
        DescEditorPrompter::Install(old);
    }
    // The defaults open the mode with the profile list; false with an id opens the one-profile
    // mode. A test that closes the frame itself must set the editor member to null, or the
    // destructor calls Destroy() on it again.
    MultiGaugeDescEditor* open(bool all = true, int profileId = -1)
    {
        editor = new MultiGaugeDescEditor(nullptr, "Columns gauge descriptor editor", nullptr, store.get(),
                                          all, nullptr, true, profileId);
        return editor;
    }
    // Writes past the store on a short-lived connection. The store's records stay as they were
    // until LoadFromFile runs again.
    void run(const wxString& statement)
    {
        wxSQLite3Database db;
        db.Open(file);
        db.ExecuteUpdate(statement);
        db.Close();
    }
    /// One column of the file, rows joined by "|".
    std::string column(const wxString& query)
    {
        wxSQLite3Database db;
        db.Open(file);
        wxSQLite3ResultSet rows = db.ExecuteQuery(query);
        std::string out;
        // A flag and not out.empty(), because a first row may be an empty string: the titles '',
        // 'Manifold', '' must give "|Manifold|", with the leading bar.
        bool first = true;
        while (rows.NextRow())
        {
            // A database NULL is spelled out, so it can be told from an empty text.
            out += (first ? "" : "|") +
                   (rows.IsNull(0) ? std::string("NULL") : rows.GetAsString(0).ToStdString());
            first = false;
        }
        // The statement is finalized before its connection closes, the order SQLite expects.
        rows.Finalize();
        db.Close();
        return out;
    }
    /// A user's typing into a field.
    void type(wxWindow* field, const wxString& text)
    {
        // SetValue sends a text event as typing does, which ChangeValue would not; the editor
        // learns of the edit through it. The field must really be a text control, since the cast
        // is unchecked.
        static_cast<wxTextCtrl*>(field)->SetValue(text);
        wxTheApp->ProcessPendingEvents();
    }
    // Rows are keyed by the symbol's id in the file, and at() throws for an id without a row.
    // Index 0 is the symbol chooser and index 1 the title.
    wxWindow* rowField(int rowId, size_t index) { return editor->GetRowItems().at(rowId)[index].control; }

    // Declared first and so destroyed last: the store, further down, is gone before the directory
    // object is.
    TempDir temp;
    ProfileBoxes boxes;
    DescEditorPrompter* old = nullptr;
    wxString file;
    std::unique_ptr<MultiSymbolGaugeDescMgr> store;
    MultiGaugeDescEditor* editor = nullptr;
};

} // namespace

TEST(MultiGaugeDescEditor, LoadsTheSelectedProfileAndSavesOnlyWhatWasEdited)
{
    ProfileWorld w;
    MultiGaugeDescEditor* editor = w.open();
    ASSERT_EQ(editor->GetProfileList()->GetCount(), 2u);
    // The qualified call reads the raw text of the base control, whatever GetValue the derived
    // class may declare.
    EXPECT_EQ(editor->GetNameCtrl()->wxTextCtrl::GetValue(), "A");
    // Limits are shown with three decimals: the stored 0.5 reads "0.500", and B's 10 reads
    // "10.000" further down.
    EXPECT_EQ(editor->GetMinCtrl()->wxTextCtrl::GetValue(), "0.500");
    EXPECT_TRUE(editor->GetMaxCtrl()->IsNull());
    ASSERT_EQ(editor->GetRowItems().size(), 2u);
    EXPECT_EQ(static_cast<SymbolChooserPanel*>(w.rowField(12, 0))->GetSymbolName(), "map");
    EXPECT_TRUE(static_cast<wxTextCtrlNullEx*>(w.rowField(11, 1))->IsNull())
        << "an empty title loads as NULL";
    ASSERT_NE(editor->GetSaveButton(), nullptr);
    EXPECT_FALSE(editor->GetSaveButton()->IsEnabled());

    w.type(w.rowField(12, 1), "Manifold");
    EXPECT_TRUE(editor->GetSaveButton()->IsEnabled()) << "a user edit enables the save";
    w.type(editor->GetMinCtrl(), "12");
    w.type(editor->GetNameCtrl(), "A2");
    ASSERT_TRUE(editor->SaveProfileProps());
    EXPECT_FALSE(editor->GetSaveButton()->IsEnabled());
    // In id order these are rows 11, 12 and 21. Row 11 was shown as NULL but not edited, so its
    // stored empty text must not turn into NULL.
    EXPECT_EQ(w.column("select custom_symbol_title from symbols order by id"), "|Manifold|");
    // In SQL, joining with NULL gives NULL for the whole text, so the maximum goes through ifnull.
    // The typed "12" comes back as 12.0, a real number.
    EXPECT_EQ(w.column("select min_value || ',' || ifnull(max_value, 'NULL') || ',' || name from profiles "
                       "where id=1"),
              "12.0,NULL,A2")
        << "the null maximum stays NULL";
    // Read without loading the file again: a save has to bring the store's record up to date
    // itself.
    MultiSymbolGaugeDesc* profile = w.store->GetProfile(1);
    EXPECT_EQ(profile->GetName(), "A2");
    EXPECT_EQ((*profile->GetSymbol(12))["custom_symbol_title"].GetString(), "Manifold");
    EXPECT_EQ(editor->GetProfileList()->GetString(0), "A2");

    // Another selection loads the other profile.
    editor->GetProfileList()->SetSelection(wxNOT_FOUND);
    // Selecting from code sends no event, so the list event is built and sent by hand below. The
    // old selection is cleared first because this list can hold several at once.
    editor->GetProfileList()->SetSelection(1);
    wxCommandEvent pick(wxEVT_LISTBOX, MultiGaugeDescEditor::ID_PROFILE_LIST);
    pick.SetEventObject(editor->GetProfileList());
    editor->GetProfileList()->GetEventHandler()->ProcessEvent(pick);
    EXPECT_EQ(editor->GetNameCtrl()->wxTextCtrl::GetValue(), "B");
    EXPECT_EQ(editor->GetRowItems().size(), 1u);
    EXPECT_EQ(editor->GetMaxCtrl()->wxTextCtrl::GetValue(), "10.000");
}

TEST(MultiGaugeDescEditor, LimitsThatAreNoNumbersOrNoSpanAreRefusedAndAFailedSaveChangesNothing)
{
    struct Case
    {
        const char* minimum;
        const char* maximum;
        // True also means that no box may appear; a refused case must show at least one.
        bool saved;
        const char* stored; // the file's minimum afterwards (0.5 before)
    };
    // A limit has to be a number as a whole, so "12abc" and "1,5" fail. The minimum must lie below
    // the maximum: 5 with 5 fails as 6 with 5 does. With no maximum there is no span to check, so
    // -3 is saved.
    const Case cases[] = {{"12abc", "", false, "0.5"}, {"1,5", "", false, "0.5"},
                          {"abc", "", false, "0.5"},   {"5", "5", false, "0.5"},
                          {"6", "5", false, "0.5"},    {"0.25", "20", true, "0.25"},
                          {"-3", "", true, "-3.0"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.minimum) + " .. " + c.maximum);
        // A new world for each case, so that a value saved by one cannot be the starting point of
        // the next.
        ProfileWorld w;
        MultiGaugeDescEditor* editor = w.open();
        w.type(editor->GetMinCtrl(), c.minimum);
        // An empty entry leaves the field untouched, so A's maximum stays NULL and is not an empty
        // text typed by the user.
        if (*c.maximum)
            w.type(editor->GetMaxCtrl(), c.maximum);
        EXPECT_EQ(editor->SaveProfileProps(), c.saved);
        EXPECT_EQ(w.boxes.asked.empty(), c.saved) << "a refusal says why";
        EXPECT_EQ(w.column("select min_value from profiles where id=1"), c.stored);
    }

    // The file refuses the write: nothing is kept in memory, the edits stay and the frame stays open.
    ProfileWorld w;
    MultiGaugeDescEditor* editor = w.open();
    w.type(w.rowField(12, 1), "Manifold");
    // With the table renamed the update of the symbol row fails inside SQLite, although the typed
    // values themselves are valid.
    w.run("alter table symbols rename to symbols_gone");
    EXPECT_FALSE(editor->SaveProfileProps());
    // The store's record may change only once the file has taken the write, so the old title must
    // still be there.
    EXPECT_EQ((*w.store->GetProfile(1)->GetSymbol(12))["custom_symbol_title"].GetString(), "Boost");
    EXPECT_TRUE(editor->GetSaveButton()->IsEnabled());
    EXPECT_EQ(w.column("select name from profiles where id=1"), "A") << "rolled back whole";
    // The OK button tries the same save again; the table is still gone, so it fails and must not
    // close the frame.
    wxCommandEvent ok(wxEVT_BUTTON, MultiGaugeDescEditor::ID_OK);
    editor->ProcessWindowEvent(ok);
    EXPECT_TRUE(editor->IsShown()) << "OK after a failed save keeps the frame open";
}

TEST(MultiGaugeDescEditor, NewProfilesAreAddedUnselectedAndSelectedOnesRemovedWithTheirRows)
{
    ProfileWorld w;
    MultiGaugeDescEditor* editor = w.open();
    w.type(editor->GetNewProfileName(), "A");
    EXPECT_FALSE(editor->AddNewProfile());
    ASSERT_EQ(w.boxes.asked.size(), 1u);
    EXPECT_EQ(w.boxes.asked[0].first, "This name is engaged.\nPlease choose an other one.");
    w.type(editor->GetNewProfileName(), "a");
    ASSERT_TRUE(editor->AddNewProfile()) << "names compare case-sensitively";
    EXPECT_EQ(editor->GetProfileList()->GetCount(), 3u);
    EXPECT_EQ(w.column("select name from profiles order by id"), "A|B|a");
    EXPECT_TRUE(w.store->IsProfileExists("a"));
    wxArrayInt selected;
    // GetSelections returns how many entries are selected: the one from opening the editor, and
    // not the added "a".
    EXPECT_EQ(editor->GetProfileList()->GetSelections(selected), 1) << "the new entry is not selected";

    // Selecting one entry leaves the others selected in this list, so after the loop all three
    // are.
    for (unsigned i = 0; i < 3; ++i)
        editor->GetProfileList()->SetSelection(static_cast<int>(i));
    // Drops the box about the taken name, so the count below is of the delete question alone.
    w.boxes.asked.clear();
    ASSERT_TRUE(editor->DelSelectedProfiles());
    ASSERT_EQ(w.boxes.asked.size(), 1u);
    EXPECT_EQ(w.boxes.asked[0].first, "Do you really want to delete the 3 selected profile(s)?");
    EXPECT_EQ(w.column("select count(*) from profiles"), "0");
    // Rows 11, 12 and 21 must go with their profiles, or they would stay behind with no owner.
    EXPECT_EQ(w.column("select count(*) from symbols"), "0");
    EXPECT_TRUE(w.store->m_profiles.empty());
    EXPECT_FALSE(editor->GetNameCtrl()->IsShown()) << "with no profile left the fields hide";
    // The button does not exist without a profile, so a caller must check for null before using
    // it.
    EXPECT_EQ(editor->GetSaveButton(), nullptr);
    EXPECT_FALSE(editor->GetOkButton()->IsEnabled()) << "nothing to save without a profile";
}

TEST(MultiGaugeDescEditor, SymbolLinesAreStoredAndRemovedAtOnce)
{
    ProfileWorld w;
    MultiGaugeDescEditor* editor = w.open();
    ASSERT_TRUE(editor->AddNewSymbolLine());
    // The new line starts with the symbol "rpm" and is in the file without a save, even though the
    // profile already has an rpm row.
    EXPECT_EQ(w.column("select symbol_name from symbols where profile_id=1 order by id"), "rpm|map|rpm");
    EXPECT_EQ(editor->GetRowItems().size(), 3u);
    EXPECT_EQ(w.store->GetProfile(1)->m_symbols.GetCount(), 3u);

    wxButton* del = editor->GetDeleteButton(12);
    ASSERT_NE(del, nullptr);
    // A click is made by hand with the button's own id and object, and sent through the button's
    // handler as a real one would be.
    wxCommandEvent click(wxEVT_BUTTON, del->GetId());
    click.SetEventObject(del);
    del->GetEventHandler()->ProcessEvent(click);
    wxTheApp->ProcessPendingEvents();
    // The added row got 22, one above the highest id in the table: ids run across profiles, and 21
    // belongs to B.
    EXPECT_EQ(w.column("select id from symbols where profile_id=1 order by id"), "11|22");
    EXPECT_EQ(editor->GetRowItems().count(12), 0u);
    EXPECT_EQ(w.store->GetProfile(1)->m_symbols.GetCount(), 2u);
    EXPECT_TRUE(w.boxes.asked.empty()) << "no question before a row goes";
}

TEST(MultiGaugeDescEditor, TheOneProfileModeEditsTheGivenProfileWithoutTheList)
{
    ProfileWorld w;
    MultiGaugeDescEditor* editor = w.open(false, 2);
    // The list is built but hidden in this mode, while the field for a new name is not built at
    // all.
    EXPECT_FALSE(editor->GetProfileList()->IsShown());
    EXPECT_EQ(editor->GetNewProfileName(), nullptr);
    EXPECT_EQ(editor->GetNameCtrl()->wxTextCtrl::GetValue(), "B");
    // The field is put into its NULL state first, so typing has to bring it out again for the text
    // to be saved.
    static_cast<wxTextCtrlNullEx*>(w.rowField(21, 1))->ChangeToNull();
    w.type(w.rowField(21, 1), "Throttle");
    ASSERT_TRUE(editor->SaveProfileProps());
    EXPECT_EQ(w.column("select custom_symbol_title from symbols where id=21"), "Throttle");
    EXPECT_EQ(w.column("select custom_symbol_title from symbols where id=11"), "") << "profile A untouched";
}

TEST(MultiGaugeDescEditor, AnUnknownProfileOrAnEmptyStoreHidesTheFields)
{
    {
        ProfileWorld w;
        // No profile has the id 99. The fields hide without a word, unlike the empty store below,
        // which warns as the editor opens.
        MultiGaugeDescEditor* editor = w.open(false, 99);
        EXPECT_FALSE(editor->GetNameCtrl()->IsShown());
        EXPECT_TRUE(editor->GetRowItems().empty());
        EXPECT_TRUE(w.boxes.asked.empty());
    }
    ProfileWorld empty(false);
    MultiGaugeDescEditor* editor = empty.open();
    ASSERT_EQ(empty.boxes.asked.size(), 1u);
    EXPECT_EQ(empty.boxes.asked[0].second, "Differential gauge descriptor editor warning")
        << "the warning names the differential editor whichever gauge opened it";
    EXPECT_FALSE(editor->GetNameCtrl()->IsShown());
    // A symbol line needs a profile to belong to, so the call is refused.
    EXPECT_FALSE(editor->AddNewSymbolLine());
}

TEST(MultiGaugeDescEditor, ClosingWithUnsavedEditsAsksAndNoDiscardsThem)
{
    for (int answer : {wxNO, wxYES})
    {
        SCOPED_TRACE(answer == wxNO ? "No" : "Yes");
        ProfileWorld w;
        w.boxes.answer = answer;
        MultiGaugeDescEditor* editor = w.open();
        w.type(w.rowField(12, 1), "Changed");
        editor->Close();
        // The close has gone through, so the pointer is dropped to keep the destructor from
        // destroying the frame again.
        w.editor = nullptr;
        wxTheApp->ProcessPendingEvents();
        ASSERT_EQ(w.boxes.asked.size(), 1u);
        EXPECT_EQ(w.boxes.asked[0].first, "Do you want to save the changes?");
        EXPECT_EQ(w.column("select custom_symbol_title from symbols where id=12"),
                  answer == wxNO ? "Boost" : "Changed");
    }
}

TEST(MultiGaugeDescEditor, AYesToTheSaveQuestionThatTheLimitsRefuseKeepsTheFrameOpenWithTheValues)
{
    ProfileWorld w;
    MultiGaugeDescEditor* editor = w.open();
    w.type(editor->GetMinCtrl(), "6");
    w.type(editor->GetMaxCtrl(), "5");
    w.type(w.rowField(12, 1), "Manifold");
    // Close() returns false when the close is vetoed. Yes leads to a save, and 6 above 5 makes the
    // save fail.
    EXPECT_FALSE(editor->Close());
    wxTheApp->ProcessPendingEvents();
    // The question, then why the save was refused; the frame and what was typed stay.
    ASSERT_EQ(w.boxes.asked.size(), 2u);
    EXPECT_EQ(w.boxes.asked[0].first, "Do you want to save the changes?");
    // Looks the frame up by its title among the live windows, without relying on the pointer.
    EXPECT_NE(wxFindWindowByLabel("Columns gauge descriptor editor"), nullptr);
    EXPECT_FALSE(editor->IsBeingDeleted());
    EXPECT_EQ(static_cast<wxTextCtrl*>(editor->GetMinCtrl())->GetValue(), "6");
    EXPECT_EQ(static_cast<wxTextCtrl*>(editor->GetMaxCtrl())->GetValue(), "5");
    EXPECT_EQ(static_cast<wxTextCtrl*>(w.rowField(12, 1))->GetValue(), "Manifold");
    EXPECT_EQ(w.column("select min_value from profiles where id=1"), "0.5");

    // Mended, the next close saves and the frame goes.
    w.type(editor->GetMaxCtrl(), "20");
    // 6 now lies below 20, so the save passes. The title typed before the refusal is written with
    // it, without being typed again.
    EXPECT_TRUE(editor->Close());
    w.editor = nullptr;
    wxTheApp->ProcessPendingEvents();
    EXPECT_EQ(w.column("select min_value from profiles where id=1"), "6.0");
    EXPECT_EQ(w.column("select custom_symbol_title from symbols where id=12"), "Manifold");
}

TEST(MultiGaugeDescEditor, SaveNewWithoutAProfileDatabaseSaysWhyInsteadOfDoingNothing)
{
    // ProfileWorld is not used because its constructor loads a file, and this store must have
    // none.
    ProfileBoxes boxes;
    DescEditorPrompter* old = DescEditorPrompter::Install(&boxes);
    // A store that no settings key named a file for, as a root without "colsGaugeFile" gives.
    std::unique_ptr<MultiSymbolGaugeDescMgr> store(CreateColsGaugeDescMgr());
    auto* editor = new MultiGaugeDescEditor(nullptr, "Columns gauge descriptor editor", nullptr, store.get(),
                                            true, nullptr, true, -1);
    // The empty store says so when the editor opens; the press is what is looked at here.
    boxes.asked.clear();
    editor->GetNewProfileName()->SetValue("Boost pull");
    EXPECT_FALSE(editor->AddNewProfile());
    ASSERT_EQ(boxes.asked.size(), 1u);
    EXPECT_TRUE(boxes.asked[0].first.StartsWith("The profile was not added:\nno profile database is set"))
        << boxes.asked[0].first;
    EXPECT_TRUE(store->m_profiles.empty());
    editor->Destroy();
    wxTheApp->ProcessPendingEvents();
    DescEditorPrompter::Install(old);
}
