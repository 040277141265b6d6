// The profile editor and its menu over real hot-key databases: bindings of one command change alone,
// copies and registered files always name a file of the folder, the profile in use follows removals, and
// every target of the menu opens its own editor.
#include "common/DirHelper.h"
#include "config/UserLog.h"
#include "config/wxSqliteHelper.h"
#include "hotkeys/HotKeyManager.h"
#include "hotkeys/HotKeyStore.h"
#include "hotkeys/wxHotKeyManagerGUI.h"
#include "hotkeys/wxHotKeyProfileManager.h"
#include "hotkeys/wxTextCtrlHotKey.h"
#include "tests/hotkeys/HotKeyTestSupport.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <wx/combobox.h>
#include <wx/filefn.h>
#include <wx/frame.h>
#include <wx/listbox.h>
#include <wx/menu.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/wxsqlite3.h>

#include <deque>

using namespace hotkeytest;

namespace {

// An editor whose questions are answered from the test's lists and recorded.
class ScriptedEditor : public wxHotKeyManagerGUI
{
public:
    using wxHotKeyManagerGUI::wxHotKeyManagerGUI;
    // Holds each message in call order. Tests that reuse the editor clear it first, so that a
    // count of one belongs to the last action.
    std::vector<wxString> asked;
    // The same answer serves every question until a test changes it.
    int answer = wxYES;
    wxString file;
    std::deque<wxString> titles;

protected:
    int Ask(const wxString& message, const wxString&, long) override
    {
        asked.push_back(message);
        return answer;
    }
    wxString AskFile() override { return file; }
    // Each call uses up one title, so a list of two answers a repeated question. With the list
    // empty it returns false and leaves title as it was, which also ends a loop that keeps asking.
    bool AskTitle(wxString& title, bool) override
    {
        if (titles.empty())
            return false;
        title = titles.front();
        titles.pop_front();
        return true;
    }
};

// Builds a hot-key folder with three targets that share one events file. Target 7 has the profiles
// default (in use) and second, target 8 has only. Each test starts with the editor loaded on
// target 7, so the expected counts and ids below follow from these rows.
class ProfileEditor : public ::testing::Test
{
protected:
    ProfileEditor()
    {
        // The folder is redirected before anything reads it, so the editor built below finds the
        // temporary databases.
        DirHelper::SetPath(DH_HOTKEYS, temp.file("hotkeys"));
        folder = DirHelper::GetPath(DH_HOTKEYS, true);
        RunSql(folder + "targets.db",
               {"create table targets (id integer primary key, title text, class_symbol text, "
                "symboltablefile text)",
                "insert into targets values (7, 'Grid view', 'TestGrid', 'grid_events.db')",
                "insert into targets values (8, 'Keys & more\tX', 'TestOther', 'grid_events.db')",
                "insert into targets values (9, 'Alpha', 'TestAlpha', 'grid_events.db')"});
        // The ids here are the event_id values of the hotkeys tables: 1 is Increase, 2 is
        // Decrease.
        RunSql(folder + "grid_events.db",
               {"create table hotkeyevent (event_id integer primary key, symbol text, title text)",
                "insert into hotkeyevent values (1, 'INC', 'Increase'), (2, 'DEC', 'Decrease')"});
        // Profiles 2 and 3 name the same file, grid_second.db, though they belong to different
        // targets.
        RunSql(folder + "profiles.db", {"create table profiles (id integer primary key, target_id integer, "
                                        "title text, filename text, isuse "
                                        "integer)",
                                        "insert into profiles values (1, 7, 'default', 'grid_default.db', 1)",
                                        "insert into profiles values (2, 7, 'second', 'grid_second.db', 0)",
                                        "insert into profiles values (3, 8, 'only', 'grid_second.db', 1)"});
        // Ctrl+K is bound to both commands on purpose: a removal that matched the key alone would
        // also take the row of the other command.
        RunSql(folder + "grid_default.db",
               {HotKeyStore::HotKeysTableSql(),
                "insert into hotkeys (event_id, keystring) values (1, 'E'), (1, 'Ctrl+K'), "
                "(2, 'Ctrl+K'), (2, 'W')"});
        RunSql(folder + "grid_second.db", {HotKeyStore::HotKeysTableSql()});
        frame = new wxFrame(nullptr, wxID_ANY, "main");
        editor = new ScriptedEditor(frame, "HotKey manager GUI");
        // EXPECT and not ASSERT, because a fatal assertion returns from its function with a value,
        // which a constructor can't do.
        EXPECT_TRUE(editor->LoadTarget("Grid view"));
    }
    ~ProfileEditor() override
    {
        // The editors are children of the frame and go with it. Members are destroyed only after
        // this body, so the folder still exists during cleanUp.
        frame->Destroy();
        wxSQLite3DbManager::cleanUp();
    }

    // Selecting in code sends no event in wxWidgets, so the event a click would cause is sent by
    // hand, after the selection is set for a handler to read. A failed ASSERT leaves only this
    // helper; the calling test goes on.
    void pick(const wxString& command)
    {
        ASSERT_TRUE(editor->GetCommandList()->SetStringSelection(command));
        wxCommandEvent event(wxEVT_LISTBOX, wxHotKeyManagerGUI::ID_COMMANDS);
        editor->GetEventHandler()->ProcessEvent(event);
    }
    wxArrayString shortcuts() const { return editor->GetShortcutList()->GetStrings(); }
    // Counts rows in the file of the default profile, so a test can compare what is stored with
    // what shortcuts() shows. The clause is appended as it stands.
    int bindings(const wxString& where)
    {
        return Count(folder + "grid_default.db", "select count(*) from hotkeys " + where);
    }

    // Declared first and therefore destroyed last, after the temporary folder.
    DirHelper::Scope dirs;
    TempDir temp;
    wxString folder;
    wxFrame* frame;
    ScriptedEditor* editor;
};

} // namespace

TEST_F(ProfileEditor, KeysOfOneCommandAreAddedAndRemovedWithoutTouchingTheOthers)
{
    EXPECT_EQ(editor->GetTitle(), "HotKey managing for Grid view");
    EXPECT_EQ(editor->GetUsedLabel()->GetLabel(), "Currently used profile on Grid view: default");
    EXPECT_EQ(editor->GetEditLabel()->GetLabel(), "Edit profile: default");
    // Sorted by title: Decrease comes first although its event id is the higher one.
    EXPECT_EQ(editor->GetCommandList()->GetStrings(),
              wxArrayString(2, std::vector<wxString>{"Decrease", "Increase"}.data()));
    pick("Increase");
    // The keys come in the order of their rows; sorted by text, Ctrl+K would be first.
    EXPECT_EQ(shortcuts(), wxArrayString(2, std::vector<wxString>{"E", "Ctrl+K"}.data()));

    // The captured key names the command that holds it already; Add binds it here too.
    for (wxEventType type : {wxEVT_KEY_DOWN, wxEVT_KEY_UP})
    {
        // The key code is set through the public member, as wxKeyEvent has no setter for it. The
        // box gets the press and then the release, as from a keyboard.
        wxKeyEvent key(type);
        key.m_keyCode = 'W';
        editor->GetKeyBox()->GetEventHandler()->ProcessEvent(key);
    }
    EXPECT_EQ(editor->GetAssignedLabel()->GetLabel(), " Decrease ");
    editor->AddHotKey();
    EXPECT_EQ(shortcuts().size(), 3u);
    // One row for each command: Decrease had W from the start, Increase has it now.
    EXPECT_EQ(bindings("where keystring = 'W'"), 2);

    // Remove takes the selected key of this command only; Decrease keeps its Ctrl+K and W.
    editor->GetShortcutList()->SetStringSelection("Ctrl+K");
    editor->RemoveHotKey();
    EXPECT_EQ(shortcuts(), wxArrayString(2, std::vector<wxString>{"E", "W"}.data()));
    EXPECT_EQ(bindings("where event_id = 2"), 2);
    editor->RemoveAllHotKey();
    EXPECT_TRUE(shortcuts().empty());
    // The stored rows are checked too, since an empty list alone would not prove that the file
    // changed.
    EXPECT_EQ(bindings("where event_id = 1"), 0);
    EXPECT_EQ(bindings("where event_id = 2"), 2);
}

TEST_F(ProfileEditor, MakeCopiesTheProfileUnderAFreeNameAndRefusesATakenTitle)
{
    // Takes the name the new profile would get: target and title without the space and the "!",
    // joined by an underscore. The copy must then move on to the suffix -0. The temporary wxFFile
    // closes at the end of this statement, so the file is complete before the copy is made.
    wxFFile(folder + "Gridview_Fastkeys.db", "w").Write("taken");
    editor->GetTitleText()->ChangeValue("Fast keys!");
    editor->MakeNewProfile();
    EXPECT_TRUE(editor->asked.empty());
    // The copy belongs to the loaded target and is not in use; making a profile doesn't activate
    // it.
    EXPECT_EQ(Count(folder + "profiles.db",
                    "select count(*) from profiles where title = 'Fast keys!' and filename = "
                    "'Gridview_Fastkeys-0.db' and target_id = 7 and isuse = 0"),
              1);
    // All four rows of grid_default.db, the profile being edited, were copied.
    EXPECT_EQ(Count(folder + "Gridview_Fastkeys-0.db", "select count(*) from hotkeys"), 4);
    EXPECT_NE(editor->GetProfileCombo()->FindString("Fast keys!", true), wxNOT_FOUND);
    EXPECT_EQ(editor->GetTitleText()->GetValue(), "");

    // Target 7 has a profile of this title already. The refusal adds no row: three from the
    // fixture and the copy above make four.
    editor->GetTitleText()->ChangeValue("second");
    editor->MakeNewProfile();
    ASSERT_EQ(editor->asked.size(), 1u);
    EXPECT_EQ(editor->asked[0], "This title is alredy exists!\nPlease select an other one.");
    EXPECT_EQ(Count(folder + "profiles.db", "select count(*) from profiles"), 4);
}

TEST_F(ProfileEditor, BrowseCopiesAProfileFileInAndRefusesClashesAndForeignFiles)
{
    // Lies beside the hotkeys folder, not in it, so the file has to be copied in.
    const wxString outside = temp.file("mine.db");
    RunSql(outside,
           {HotKeyStore::HotKeysTableSql(), "insert into hotkeys (event_id, keystring) values (1, 'F9')"});
    editor->file = outside;
    editor->titles = {"second", "Mine"}; // a taken title asks again
    editor->BrwProfile();
    EXPECT_TRUE(wxFileExists(folder + "mine.db"));
    EXPECT_EQ(Count(folder + "profiles.db",
                    "select count(*) from profiles where title = 'Mine' and filename = 'mine.db'"),
              1);
    // Both titles were used: "second" was turned down and "Mine" accepted.
    EXPECT_TRUE(editor->titles.empty());

    const struct
    {
        const char* what;
        wxString file;
        const char* message;
    } refused[] = {
        {"a name the folder holds", outside, "The hot-keys folder holds a file mine.db already."},
        {"a file without hot keys", temp.file("other.db"), "other.db holds no hot-key profile."},
    };
    // A valid database without a hotkeys table, so it is its content that gets it refused.
    RunSql(temp.file("other.db"), {"create table x (y integer)"});
    for (const auto& c : refused)
    {
        SCOPED_TRACE(c.what);
        editor->asked.clear();
        editor->file = c.file;
        // A title is ready, so a file accepted by mistake would be registered as "New" and the
        // count below would show it.
        editor->titles = {"New"};
        editor->BrwProfile();
        ASSERT_EQ(editor->asked.size(), 1u);
        EXPECT_EQ(editor->asked[0], c.message);
        EXPECT_EQ(Count(folder + "profiles.db", "select count(*) from profiles where title = 'New'"), 0);
    }
}

TEST_F(ProfileEditor, ActivatingAndRemovingKeepOneProfileInUse)
{
    // This sends no event either, so LoadProfile is called directly.
    ASSERT_TRUE(editor->GetProfileCombo()->SetStringSelection("second"));
    editor->LoadProfile("second");
    editor->SetProfile();
    // The query selects the id itself: 2 means the profile second, not two rows.
    EXPECT_EQ(Count(folder + "profiles.db", "select id from profiles where target_id = 7 and isuse = 1"), 2);
    {
        // A manager built afresh for the target's class symbol must find the activated profile
        // through the databases alone.
        wxHotKeyManager keys("TestGrid");
        EXPECT_EQ(keys.GetProfileDbFile(), folder + "grid_second.db");
    }
    // Removing the profile in use gives the use to the first one left by title.
    editor->answer = wxYES;
    editor->DelProfile();
    EXPECT_EQ(Count(folder + "profiles.db", "select id from profiles where target_id = 7 and isuse = 1"), 1);
    EXPECT_EQ(editor->GetUsedLabel()->GetLabel(), "Currently used profile on Grid view: default");
    // Profile 3 of target 8 still names this file.
    EXPECT_TRUE(wxFileExists(folder + "grid_second.db"));
    // The last profile stays.
    editor->asked.clear();
    editor->DelProfile();
    ASSERT_EQ(editor->asked.size(), 1u);
    // The only message is the refusal, so the answer wxYES has nothing to confirm.
    EXPECT_EQ(editor->asked[0], "You can't remove the only profile for Grid view");
}

TEST_F(ProfileEditor, TheMenuListsTheTargetsByTitleAndOpensEachOneWhateverItsLabel)
{
    wxMenu* prefs = new wxMenu;
    wxMenuBar* bar = new wxMenuBar;
    // The bar takes over the menu and the frame takes over the bar, so neither is deleted here.
    bar->Append(prefs, "&Preferences");
    frame->SetMenuBar(bar);
    auto* menu = new wxHotKeyProfileManager(frame, prefs);
    wxMenuItem* item = prefs->FindItem(menu->GetItemId());
    ASSERT_TRUE(item && item->GetSubMenu());
    EXPECT_EQ(item->GetItemLabelText(), "Hotkey config");
    wxMenu* targets = item->GetSubMenu();
    ASSERT_EQ(targets->GetMenuItemCount(), 3u);
    EXPECT_EQ(targets->FindItemByPosition(0)->GetItemLabelText(), "Alpha");
    EXPECT_EQ(targets->FindItemByPosition(1)->GetItemLabelText(), "Grid view");

    // "&" and a tab in a title reach the editor unchanged.
    wxCommandEvent choose(wxEVT_MENU, targets->FindItemByPosition(2)->GetId());
    frame->GetEventHandler()->ProcessEvent(choose);
    // The fixture's own editor is a child of the frame as well and has to be skipped.
    wxHotKeyManagerGUI* opened = nullptr;
    for (wxWindow* child : frame->GetChildren())
        if (auto* e = dynamic_cast<wxHotKeyManagerGUI*>(child))
            if (e != editor)
                opened = e;
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->GetTitle(), "HotKey managing for Keys & more\tX");
    EXPECT_EQ(opened->GetUsedLabel()->GetLabel(), "Currently used profile on Keys & more\tX: only");

    // Without a readable target list no item is added.
    wxRemoveFile(folder + "targets.db");
    wxMenu other;
    wxHotKeyProfileManager none(frame, &other);
    EXPECT_EQ(none.GetItemId(), wxID_NONE);
    EXPECT_EQ(other.GetMenuItemCount(), 0u);
}

TEST_F(ProfileEditor, AProfileOrEventsFileThatCannotBeReadIsRefusedNotThrown)
{
    // Commands must be listed first, or the empty list expected below would prove nothing.
    ASSERT_EQ(editor->GetCommandList()->GetCount(), 2u);
    const struct
    {
        const char* what;
        const char* file;
        const char* sql; ///< run on the file; null: the file is overwritten with text
    } cases[] = {
        {"events without their table", "grid_events.db", "drop table hotkeyevent"},
        {"a profile that is no database", "grid_default.db", nullptr},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Comes before the file is changed or overwritten beneath the database layer.
        wxSQLite3DbManager::cleanUp();
        if (c.sql)
            RunSql(folder + c.file, {c.sql});
        else
            temp.write(wxString("hotkeys/") + c.file, std::string(4096, 'x'));
        EXPECT_NO_THROW(editor->LoadTarget("Grid view"));
        // A refused load leaves no commands of the earlier one on show.
        EXPECT_EQ(editor->GetCommandList()->GetCount(), 0u);
    }
}
