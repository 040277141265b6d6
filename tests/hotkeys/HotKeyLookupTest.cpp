// Hot-key lookup over real profile databases in a temporary hot-keys folder: one key text for the
// capture box and the lookup, the bindings of the profile in use, the shipped profiles' installation.
#include "common/DirHelper.h"
#include "config/wxSqliteHelper.h"
#include "hotkeys/HotKeyManager.h"
#include "hotkeys/HotKeyStore.h"
#include "hotkeys/KeyBind.h"
#include "hotkeys/wxTextCtrlHotKey.h"
#include "tests/hotkeys/HotKeyTestSupport.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <wx/dir.h>
#include <wx/ffile.h>
#include <wx/filefn.h>
#include <wx/frame.h>
#include <wx/wxsqlite3.h>

#include <initializer_list>
#include <map>

using namespace hotkeytest;

namespace {

// A hot-keys folder of its own, with the program's registry of folders put back afterwards.
class HotKeyFolder : public ::testing::Test
{
protected:
    // The folder path is joined to file names by plain concatenation below, so it has to end in a
    // separator. The redirection comes after dirs is constructed, which lets dirs hold the
    // registry as it was before.
    HotKeyFolder()
    {
        DirHelper::SetPath(DH_HOTKEYS, temp.file("hotkeys"));
        folder = DirHelper::GetPath(DH_HOTKEYS, true);
    }
    // The destructor body runs before the members are destroyed, so the manager is cleaned up
    // while the database files in temp still exist.
    ~HotKeyFolder() override { wxSQLite3DbManager::cleanUp(); }

    // A target "Grid" for class TestGrid whose profile "mine" (in use) binds the given rows.
    void MakeStore(std::initializer_list<wxString> bindings)
    {
        // A lookup follows these files by key: class TestGrid leads to target 1, which names
        // grid_events.db; the profile with target_id 1 and isuse 1 names grid_mine.db; there each
        // event_id points back into hotkeyevent. The tables are created unconditionally, so the
        // folder must not hold these files yet.
        RunSql(folder + "targets.db",
               {"create table targets (id integer primary key, title text, class_symbol text, "
                "symboltablefile text)",
                "insert into targets values (1, 'Grid', 'TestGrid', 'grid_events.db')"});
        RunSql(folder + "grid_events.db",
               {"create table hotkeyevent (event_id integer primary key, symbol text, title text)",
                "insert into hotkeyevent values (1, 'INC', 'Increase'), (2, 'DEC', 'Decrease'), (3, 'SEL', "
                "'Select'), "
                "(4, 'HELP', 'Help')"});
        RunSql(folder + "profiles.db", {"create table profiles (id integer primary key, target_id integer, "
                                        "title text, filename text, isuse "
                                        "integer)",
                                        "insert into profiles values (1, 1, 'mine', 'grid_mine.db', 1)"});
        RunSql(folder + "grid_mine.db", {HotKeyStore::HotKeysTableSql()});
        // Each entry is a ready SQL value tuple. Inserting them one by one gives rising ids in
        // list order, which is what "made first" means in the tests.
        for (const wxString& row : bindings)
            RunSql(folder + "grid_mine.db", {"insert into hotkeys (event_id, keystring) values " + row});
    }

    // Members are destroyed in reverse order: the temporary folder goes first, then dirs restores
    // the registry.
    DirHelper::Scope dirs;
    TempDir temp;
    wxString folder;
};

// Builds a key-down event from the wxKeyBind modifier bits, so a case table can use the same bits
// for the event and for wxKeyBind::Text().
wxKeyEvent KeyDown(int code, int modifiers)
{
    wxKeyEvent event(wxEVT_KEY_DOWN);
    event.m_keyCode = code;
    event.SetControlDown(modifiers & wxKeyBind::CTRL);
    event.SetAltDown(modifiers & wxKeyBind::ALT);
    event.SetShiftDown(modifiers & wxKeyBind::SHIFT);
    return event;
}

} // namespace

TEST(HotKeyText, TheCaptureBoxAndTheLookupWriteOneKeyText)
{
    // The keypad digits run on from 324, so 333 is 324 + 9, "NumPad 9". The lower-case 'k' must be
    // written as "K", and several modifiers always in the order Ctrl, Alt, Shift.
    const struct
    {
        int code;
        int modifiers;
        const char* text;
    } cases[] = {
        {324, 0, "NumPad 0"},
        {333, wxKeyBind::ALT, "Alt+NumPad 9"},
        {370, 0, "NumPad Enter"},
        {WXK_NUMPAD_PAGEUP, wxKeyBind::CTRL, "Ctrl+NumPad PageUp"},
        {WXK_NUMPAD_DIVIDE, 0, "NumPad Divide"},
        {WXK_TAB, wxKeyBind::SHIFT, "Shift+Tab"},
        {'k', wxKeyBind::CTRL, "Ctrl+K"},
        {WXK_F5, wxKeyBind::CTRL | wxKeyBind::ALT | wxKeyBind::SHIFT, "Ctrl+Alt+Shift+F5"},
        {WXK_PAGEDOWN, 0, "PgDn"},
        {',', wxKeyBind::CTRL, "Ctrl+,"},
    };
    wxFrame frame(nullptr, wxID_ANY, "keys");
    // The frame owns the box and deletes it at the end of the test.
    auto* box = new wxTextCtrlHotKey(&frame, wxID_ANY);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        // The same key goes through the plain function, the capture box and the event function. A
        // difference between them would store a binding under a text that the lookup never asks
        // for.
        EXPECT_EQ(wxKeyBind::Text(c.modifiers, c.code), c.text);
        wxKeyEvent down = KeyDown(c.code, c.modifiers);
        down.SetEventObject(box);
        box->GetEventHandler()->ProcessEvent(down);
        EXPECT_EQ(box->GetValue(), c.text);
        EXPECT_EQ(wxKeyBind::EventText(down), c.text);
    }
    // A modifier alone is its modifier text; the keypad table has its 35 names.
    wxKeyEvent shift = KeyDown(WXK_SHIFT, wxKeyBind::SHIFT);
    box->GetEventHandler()->ProcessEvent(shift);
    EXPECT_EQ(box->GetValue(), "Shift+");
    // The box shows the modifier so that it can be bound, while the event text stays empty and the
    // lookup has nothing to search for.
    EXPECT_EQ(wxKeyBind::EventText(shift), "");
    // The caller owns the returned table.
    std::unique_ptr<Int2StringHash> keypad(wxHotKeyManager::InitNumpadKeyCodes());
    EXPECT_EQ(keypad->size(), 35u);
    // 331 is 324 + 7 on the keypad. The 7 of the main row is no keypad key and gives an empty
    // text.
    EXPECT_EQ(wxHotKeyManager::NumPadKeyStrokeToString(331), "NumPad 7");
    EXPECT_EQ(wxHotKeyManager::NumPadKeyStrokeToString('7'), "");
    // Ctrl with a letter arrives in character events as a control character: the same key.
    wxKeyEvent ctrlK(wxEVT_CHAR);
    // Control characters count the letters from 1, so 11 is the eleventh letter: 'A' + 11 - 1 =
    // 'K'.
    ctrlK.m_keyCode = 11;
    ctrlK.SetControlDown(true);
    EXPECT_EQ(wxKeyBind::EventText(ctrlK), "Ctrl+K");
}

TEST_F(HotKeyFolder, TheProfileInUseAnswersLookupsListsAndTitles)
{
    // The rows get ids 1 to 8. Ctrl+K belongs to event 1 through row 2 and to event 2 through row
    // 7, and event 9 is not in the events table.
    MakeStore({"(1, 'NumPad 0')", "(1, 'Ctrl+K')", "(1, 'E')", "(2, 'W')", "(3, 'Shift+')", "(9, 'X')",
               "(2, 'Ctrl+K')", "(4, 'F1')"});
    wxHotKeyManager keys("TestGrid");
    EXPECT_EQ(keys.GetProfileDbFile(), folder + "grid_mine.db");

    struct Case
    {
        int code;
        int modifiers;
        const char* remove;
        const char* symbol;
    } cases[] = {
        {324, 0, "", "INC"},
        {'K', wxKeyBind::CTRL, "", "INC"}, // bound twice: the binding made first wins
        {'W', 0, "", "DEC"},
        {'X', 0, "", ""},                      // its event does not exist
        {WXK_SHIFT, wxKeyBind::SHIFT, "", ""}, // a modifier alone is never looked up
        {'W', wxKeyBind::SHIFT, "Shift+", "DEC"},
        {'W', wxKeyBind::SHIFT, "", ""},
        {WXK_F1, 0, "", "HELP"},
    };
    // The remove text is taken out of the key text before the search. Shift with W gives
    // "Shift+W"; without "Shift+" that is "W", bound to DEC, while the full text is bound to
    // nothing.
    for (const Case& c : cases)
    {
        wxKeyEvent event = KeyDown(c.code, c.modifiers);
        EXPECT_EQ(keys.GetEvent(event, c.remove), c.symbol) << c.code << " " << c.modifiers;
    }
    EXPECT_EQ(keys.GetHotKeyStringBySymbol("INC"), "NumPad 0, Ctrl+K, E");
    // Ctrl+K is absent here because INC holds it already, so the text names just the keys that
    // really trigger DEC.
    EXPECT_EQ(keys.GetHotKeyStringBySymbol("DEC"), "W");
    // A lone modifier is still listed for its event, although GetEvent() does not answer to it.
    EXPECT_EQ(keys.GetHotKeyStringBySymbol("SEL"), "Shift+");
    EXPECT_EQ(keys.GetHotKeyStringBySymbol("NONE"), "");
    EXPECT_EQ(keys.GetHotKeyTitleBySymbol("SEL"), "Select");
    EXPECT_EQ(keys.GetHotKeyTitleBySymbol("NONE"), "");

    // The list reads the file: both bindings of Ctrl+K, by title, nothing of the missing event.
    HotKeyDescArray list;
    // Entries come sorted by title and, within one title, in the order the bindings were made: row
    // 4 (W) before row 7 (Ctrl+K) for Decrease.
    keys.GetHotKeyList(list);
    wxString text;
    for (size_t i = 0; i < list.GetCount(); ++i)
        text += list[i].m_title + "=" + list[i].m_keystring + ";";
    EXPECT_EQ(
        text,
        "Decrease=W;Decrease=Ctrl+K;Help=F1;Increase=NumPad 0;Increase=Ctrl+K;Increase=E;Select=Shift+;");
}

TEST_F(HotKeyFolder, TheOldestProfileInUseCountsAndAMissingTableIsMadeExactly)
{
    MakeStore({"(1, 'E')"});
    // Both profiles of target 1 are now marked in use. The new one is inserted last but has id 0,
    // so the choice must go by the lowest id.
    RunSql(folder + "profiles.db", {"insert into profiles values (0, 1, 'older', 'grid_older.db', 1)"});
    // The file is a valid database without a hotkeys table, which the manager has to add.
    RunSql(folder + "grid_older.db", {"create table other (x integer)"});
    wxHotKeyManager keys("TestGrid");
    EXPECT_EQ(keys.GetProfileDbFile(), folder + "grid_older.db");
    // The new table is empty, and the E binding of the other profile must not be used in its
    // place.
    EXPECT_FALSE(keys.HasBindings());
    wxSQLite3Database db;
    db.Open(folder + "grid_older.db");
    // SQLite keeps the text of a CREATE TABLE statement in sqlite_master, so this compares the
    // definition character by character, double spaces included.
    EXPECT_EQ(
        db.ExecuteScalar("select count(*) from sqlite_master where sql = 'CREATE TABLE [hotkeys] ([id] "
                         "INTEGER  NOT NULL PRIMARY KEY AUTOINCREMENT,[event_id] INTEGER  NULL,[keystring] "
                         "VARCHAR(64)  NULL)'"),
        1);
    db.Close();
}

TEST_F(HotKeyFolder, MissingDamagedOrForeignFilesGiveNoBindingsAndStayAsTheyAre)
{
    // Each entry spoils one link of the chain from class to bindings in an otherwise working
    // store.
    const struct
    {
        const char* what;
        std::function<void(const wxString&)> damage;
    } cases[] = {
        {"no profiles.db", [](const wxString& f) { wxRemoveFile(f + "profiles.db"); }},
        {"no targets.db", [](const wxString& f) { wxRemoveFile(f + "targets.db"); }},
        {"no profile database", [](const wxString& f) { wxRemoveFile(f + "grid_mine.db"); }},
        {"no events database", [](const wxString& f) { wxRemoveFile(f + "grid_events.db"); }},
        {"profiles.db is no database",
         [](const wxString& f) { wxFFile(f + "profiles.db", "w").Write(wxString('x', 4096)); }},
        {"foreign profiles.db",
         [](const wxString& f) { RunSql(f + "profiles.db", {"drop table profiles"}); }},
        {"a profile file outside the folder",
         [](const wxString& f) {
             RunSql(f + "profiles.db", {"update profiles set filename = '../grid_mine.db'"});
         }},
        {"no profile in use",
         [](const wxString& f) { RunSql(f + "profiles.db", {"update profiles set isuse = 0"}); }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Every round uses the same file names, so the manager is cleaned up before the old files
        // are deleted and made again.
        wxSQLite3DbManager::cleanUp();
        wxArrayString files;
        wxDir::GetAllFiles(folder, &files, wxEmptyString, wxDIR_FILES | wxDIR_HIDDEN);
        for (const wxString& name : files)
            wxRemoveFile(name);
        MakeStore({"(1, 'E')"});
        c.damage(folder);
        // The contents are recorded after the damage and before the manager opens anything, so a
        // later difference comes from the lookup.
        std::map<wxString, std::string> before;
        // GetAllFiles() appends to the array, so the names of the deleted files have to go first.
        files.clear();
        wxDir::GetAllFiles(folder, &files, wxEmptyString, wxDIR_FILES);
        for (const wxString& name : files)
            before[name] = TempDir::read(name);

        wxHotKeyManager keys("TestGrid");
        wxKeyEvent e = KeyDown('E', 0);
        // In the undamaged store E is bound to INC, so an empty answer shows that the damage was
        // noticed.
        EXPECT_EQ(keys.GetEvent(e, ""), "");
        HotKeyDescArray list;
        keys.GetHotKeyList(list);
        EXPECT_EQ(list.GetCount(), 0u);
        for (const auto& file : before)
            EXPECT_EQ(TempDir::read(file.first), file.second) << file.first;
    }
}

TEST_F(HotKeyFolder, AFreshFolderGetsTheShippedProfilesOnceAndAUsersFilesAreNeverRewritten)
{
    // Two rows with the symbol UP give one event with two bindings. The row with key 0 still makes
    // an event, whose title can be looked up.
    wxHotKeyManager::RegisterDefaultProfile("TestShipped",
                                            {{"UP", "Up a step", WXK_UP, 0},
                                             {"UP", "Up a step", WXK_NUMPAD_UP, 0},
                                             {"SEL", "Select", WXK_SHIFT, wxKeyBind::SHIFT},
                                             {"NOKEY", "No key", 0, 0}},
                                            "Shipped widget");
    {
        // The inner block ends this manager's life before the test reads and edits the files
        // itself.
        wxHotKeyManager keys("TestShipped");
        EXPECT_EQ(keys.GetHotKeyStringBySymbol("UP"), "Up, NumPad Up");
        EXPECT_EQ(keys.GetHotKeyStringBySymbol("SEL"), "Shift+");
        EXPECT_EQ(keys.GetHotKeyTitleBySymbol("NOKEY"), "No key");
    }
    for (const char* name : {"targets.db", "profiles.db", "TestShipped_events.db", "TestShipped_default.db"})
        EXPECT_TRUE(wxFileExists(folder + name)) << name;
    wxSQLite3Database db;
    db.Open(folder + "profiles.db");
    // The installed profile has to be marked in use, or lookups would find no bindings.
    EXPECT_EQ(db.ExecuteScalar("select count(*) from profiles where title = 'default' and isuse = 1"), 1);
    db.Close();
    db.Open(folder + "targets.db");
    EXPECT_EQ(
        db.ExecuteScalar("select count(*) from targets where title = 'Shipped widget' and class_symbol = "
                         "'TestShipped' and symboltablefile = 'TestShipped_events.db'"),
        1);
    db.Close();

    // The user changes the profile; a later start installs nothing over it.
    RunSql(folder + "TestShipped_default.db", {"delete from hotkeys where keystring = 'Up'"});
    // Read after the deletion, so the comparison below is with the user's version and not the
    // shipped one.
    const std::string edited = TempDir::read(folder + "TestShipped_default.db");
    // Cleaning up the manager and installing again stands for a new program start.
    wxSQLite3DbManager::cleanUp();
    HotKeyStore::InstallAll();
    EXPECT_EQ(TempDir::read(folder + "TestShipped_default.db"), edited);
    wxHotKeyManager again("TestShipped");
    // Had the profile been written again, the text would be "Up, NumPad Up" as before.
    EXPECT_EQ(again.GetHotKeyStringBySymbol("UP"), "NumPad Up");
}
