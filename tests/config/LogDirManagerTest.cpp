/*
 * Tests the store of working folders and ECU serial numbers in workingdirs.db and the folders
 * derived from it. A fixture puts the home, documents and config folders inside a temporary
 * folder, so each test starts without a database. SetDefaultWorkDir and GetDefaultWorkDir do more
 * than keep a path: they set DH_WORKDIR_BASE to the working folder, and DH_WORKDIR follows the
 * newest ECU's folder below it, or the base itself if there is no ECU. Several tests change rows
 * through a connection of their own to set up a state. Database failures are read from a recording
 * presenter.
 */
#include "config/LogDirManager.h"
#include "config/FileListHistory.h"
#include "tests/config/ConfigTestSupport.h"
#include "tests/support/EnvScope.h"

#include <gtest/gtest.h>
#include <wx/filename.h>
#include <wx/utils.h>

#include <functional>
#include <vector>

namespace {
// HOME and the XDG folders inside a temp folder, restored afterwards.
struct HomeScope
{
    // In these initializers home is the parameter, which hides the member of the same name, so
    // config is built from the plain path.
    explicit HomeScope(const wxString& home)
        : home("HOME", home), config("XDG_CONFIG_HOME", home + "/.config")
    {
    }
    EnvScope home;
    EnvScope config;
};

// Members are built in order of declaration and destroyed in reverse: folders comes first because
// home takes its path from it, and state exists before the constructor body changes the database
// path. presenter is declared before scoped, which is given a reference to it.
struct WorkDirFixture
{
    WorkDirFixture() : home(folders.temp().file("home"))
    {
        wxFileName::Mkdir(folders.temp().file("home/Documents"), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
        // The toolkit takes the documents folder from this file under XDG_CONFIG_HOME; $HOME
        // stands for the temporary home.
        folders.temp().write("home/.config/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/Documents\"\n");
        LogDirManager::SetDbPath(folders.config());
    }
    ConfigFolders folders;
    HomeScope home;
    LogDirManager::Scope state;
    RecordingPresenter presenter;
    ErrorPresenter::Scoped scoped{presenter};
};
} // namespace

TEST(LogDirManager, FreshStoreUsesDocumentsFolder)
{
    WorkDirFixture f;
    const wxString expected = f.folders.temp().file("home/Documents/QUOR_Files");
    // This call has to come first: it creates the database and the folder and sets both paths that
    // the lines below read.
    EXPECT_EQ(LogDirManager::GetDefaultWorkDir(), expected);
    EXPECT_TRUE(wxFileName::DirExists(expected));
    EXPECT_TRUE(wxFileName::FileExists(f.folders.config("workingdirs.db")));
    EXPECT_EQ(DirHelper::GetPath(DH_WORKDIR_BASE, false), expected);
    EXPECT_EQ(DirHelper::GetPath(DH_WORKDIR, false), expected);
    EXPECT_TRUE(LogDirManager::GetECUList().empty());
    EXPECT_EQ(LogDirManager::selectedECU(), "");
    EXPECT_FALSE(LogDirManager::checkForUsedECU());
}

TEST(LogDirManager, FreshStoreUsesTheProgramsWritableWorkingFolderForEveryLog)
{
    WorkDirFixture f;
    const wxString program = f.folders.temp().file("program");
    const wxString writable = f.folders.temp().file("rw");
    wxFileName::Mkdir(program, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    // With this variable set, the writable folder takes the place of the documents folder; the
    // test does not make "rw" itself.
    EnvScope rw("QUORDIR_RW", writable);
    DirHelper::SetProgramRootDir(program);
    DirHelper::SetPath(DH_CONFIG, f.folders.config());
    const wxString expected = writable + "/QUOR_Files";
    EXPECT_EQ(LogDirManager::GetDefaultWorkDir(), expected);
    ASSERT_TRUE(LogDirManager::insertSerialNumber("1234", "car", -1));
    LogDirManager::SetDefaultWorkDir(LogDirManager::GetDefaultWorkDir());
    EXPECT_EQ(DirHelper::GetPath(DH_WORKDIR, false), expected + "/car-1234");
    EXPECT_TRUE(wxFileName::DirExists(expected + "/car-1234"));
    EXPECT_FALSE(wxFileName::DirExists(f.folders.temp().file("home/Documents/QUOR_Files")));
    EXPECT_FALSE(wxFileName::DirExists(f.folders.temp().file("home/QUOR_Files")));
}

TEST(LogDirManager, StoredFolderThatIsNoFullPathFallsBackToDocuments)
{
    // A damaged store: the newest working folder empty or relative. The ECU folders must not land in the
    // folder the program started in, nor at the root of the file system.
    for (const char* stored : {"", "logs", "../elsewhere"})
    {
        SCOPED_TRACE(stored);
        WorkDirFixture f;
        LogDirManager::GetDefaultWorkDir(); // creates the store
        {
            // The inner block closes the connection before the manager reads the store again.
            wxSQLite3Database db;
            db.Open(f.folders.config("workingdirs.db"));
            wxSQLite3Statement st = db.PrepareStatement("INSERT INTO workingdirs (path) VALUES (?);");
            st.Bind(1, wxString(stored));
            st.ExecuteUpdate();
        }
        const wxString expected = f.folders.temp().file("home/Documents/QUOR_Files");
        EXPECT_EQ(LogDirManager::GetDefaultWorkDir(), expected);
        EXPECT_EQ(DirHelper::GetPath(DH_WORKDIR_BASE, false), expected);
    }
}

TEST(LogDirManager, DefaultFolderRowsAndCurrentEcuFolder)
{
    WorkDirFixture f;
    const wxString logs = f.folders.temp().file("data");
    wxFileName::Mkdir(logs);
    LogDirManager::SetDefaultWorkDir(logs);
    LogDirManager::SetDefaultWorkDir(logs);
    LogDirManager::SetDefaultWorkDir(logs + "/../DATA");
    LogDirManager::SetDefaultWorkDir(logs);
    wxSQLite3Database db;
    db.Open(f.folders.config("workingdirs.db"));
    // Four calls leave three rows, so a call does not always add one; the second merely repeats
    // the folder that is current already.
    EXPECT_EQ(db.ExecuteScalar("SELECT count(*) FROM workingdirs;"), 3);
    EXPECT_EQ(DirHelper::GetPath(DH_WORKDIR, false), logs);

    ASSERT_TRUE(LogDirManager::insertSerialNumber("1234", "car", -1));
    EXPECT_TRUE(wxFileName::DirExists(logs + "/car-1234"));
    LogDirManager::SetDefaultWorkDir(logs);
    EXPECT_EQ(DirHelper::GetPath(DH_WORKDIR_BASE, false), logs);
    EXPECT_EQ(DirHelper::GetPath(DH_WORKDIR, false), logs + "/car-1234");
    EXPECT_EQ(LogDirManager::GetDefaultWorkDir(), logs);
}

TEST(LogDirManager, EcuRowsOrderAndLookups)
{
    WorkDirFixture f;
    LogDirManager::SetDefaultWorkDir(f.folders.temp().path());
    // The last argument is the time of last use: 0 stands for never, so such an ECU is listed last
    // and does not count as used, while -1 makes it count.
    ASSERT_TRUE(LogDirManager::insertSerialNumber("1", "never-used", 0));
    EXPECT_FALSE(LogDirManager::checkForUsedECU());
    ASSERT_TRUE(LogDirManager::insertSerialNumber(1234, "car", "", -1));
    ASSERT_TRUE(LogDirManager::insertSerialNumber("A77", "it's mine", -1));
    EXPECT_TRUE(LogDirManager::checkForUsedECU());
    wxArrayString all = LogDirManager::GetRecentECUs(-1);
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all.Last(), "never-used-1");
    EXPECT_EQ(LogDirManager::GetRecentECUs(0).size(), 0u);
    EXPECT_EQ(LogDirManager::GetRecentECUs(2).size(), 2u);
    EXPECT_EQ(LogDirManager::getNameBySerialNumber("A77"), "it's mine");
    // Number and text are joined as in SNToString, the text giving its first letter in upper case:
    // 77 and "abc" make "A77".
    EXPECT_EQ(LogDirManager::getNameBySerialNumber(77, "abc"), "it's mine");
    EXPECT_EQ(LogDirManager::getNameBySerialNumber("999"), "");

    wxSQLite3Database db;
    db.Open(f.folders.config("workingdirs.db"));
    // Pushes the other ECUs far back, so that the update of "1" makes it the newest however fast
    // the test runs.
    db.ExecuteUpdate("UPDATE serialnumber SET tstamp = '2000-01-01 00:00:00' WHERE serialnum <> '1';");
    LogDirManager::updateSerialNumber("1");
    EXPECT_EQ(LogDirManager::selectedECU(), "never-used-1");
    EXPECT_TRUE(LogDirManager::deleteSerialNumber("1"));
    // Deleting a serial number that is not stored still succeeds.
    EXPECT_TRUE(LogDirManager::deleteSerialNumber("nothing"));
    EXPECT_EQ(LogDirManager::GetECUList().size(), 2u);
    // "1234" is stored already: a repeated serial number adds a row, so 2 becomes 3, and does not
    // replace the old one.
    ASSERT_TRUE(LogDirManager::insertSerialNumber("1234", "car", -1));
    EXPECT_EQ(LogDirManager::GetECUList().size(), 3u);
    EXPECT_TRUE(f.presenter.errors.empty());
}

TEST(LogDirManager, TypedNamesNeverEscapeTheWorkingFolder)
{
    WorkDirFixture f;
    const wxString base = f.folders.temp().file("work");
    wxFileName::Mkdir(base);
    LogDirManager::SetDefaultWorkDir(base);
    // Each slash becomes an underscore, so the whole name stays one path component: "../../evil"
    // with serial 5 gives ".._.._evil-5". The name ".." needs no change, since the suffix makes it
    // the ordinary folder name "..-7".
    struct Case
    {
        const char* name;
        const char* folder;
    } cases[] = {{"../../evil", "work/.._.._evil-5"}, {"a/b", "work/a_b-6"}, {"..", "work/..-7"}};
    unsigned serial = 5;
    for (const auto& c : cases)
    {
        // The times rise with the serial, 1005 to 1007, so the last ECU, 7, is the newest and
        // decides DH_WORKDIR at the end.
        ASSERT_TRUE(LogDirManager::insertSerialNumber(serial, c.name, "", 1000 + serial));
        EXPECT_TRUE(wxFileName::DirExists(f.folders.temp().file(c.folder))) << c.name;
        // The database keeps the name as typed; only the folder name is changed.
        EXPECT_EQ(LogDirManager::getNameBySerialNumber(serial, ""), c.name);
        ++serial;
    }
    // Where "../../evil-5" would lead from work: two levels up is beside the temporary folder.
    EXPECT_FALSE(wxFileName::DirExists(f.folders.temp().file("../evil-5")));
    LogDirManager::SetDefaultWorkDir(base);
    EXPECT_EQ(DirHelper::GetPath(DH_WORKDIR, false), f.folders.temp().file("work/..-7"));
}

// A damaged "workingdirs.db" whose ECU row holds bytes that are no character: a code beyond U+10FFFF (the
// bytes F4 B9 9F B9) or bytes that are no UTF-8 at all, stored as text or as a blob. The reader takes them as
// the program's writers give such text (U+FFFD), so the File menu's "Current ECU" names the ECU and its
// working folder is made, instead of an empty name and the toolkit's encoder asserting.
TEST(LogDirManager, EcuRowsWithBytesThatAreNoCharacterReadAsTheWritersGiveThem)
{
    const wxString bad(wxUniChar(0xFFFD));
    struct Case
    {
        const char* what;
        const char* serialSql; // the serial column's value as SQL
        wxString serial;       // as read back
    };
    // A broken sequence turns into one U+FFFD, not one per byte: the four bytes F4B99FB9 give a
    // single one, FF gives one and the "A" after it survives, and a lone C3 at the end gives one
    // too. Text and blob values read alike.
    const Case cases[] = {
        {"beyond U+10FFFF, as text", "CAST(x'3737F4B99FB9' AS TEXT)", "77" + bad},
        {"beyond U+10FFFF, as a blob", "x'3737F4B99FB9'", "77" + bad},
        {"no UTF-8, as text", "CAST(x'3737FF41' AS TEXT)", "77" + bad + "A"},
        {"a cut sequence, as a blob", "x'3737C3'", "77" + bad},
        {"whole UTF-8", "CAST(x'3737C3A9' AS TEXT)", wxString::FromUTF8("77\xC3\xA9")},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        WorkDirFixture f;
        const wxString base = f.folders.temp().file("work");
        wxFileName::Mkdir(base);
        LogDirManager::SetDefaultWorkDir(base);
        {
            wxSQLite3Database db;
            db.Open(f.folders.config("workingdirs.db"));
            db.ExecuteUpdate(wxString("INSERT INTO serialnumber (tstamp, serialnum, name) VALUES "
                                      "('2030-01-01 00:00:00', ") +
                             c.serialSql + ", CAST(x'636172' AS TEXT));");
        }
        EXPECT_EQ(LogDirManager::selectedECU(), "car-" + c.serial);
        EXPECT_EQ(LogDirManager::GetRecentECUs(1), wxArrayString(1, "car-" + c.serial));
        EXPECT_EQ(LogDirManager::GetDefaultWorkDir(), base);
        const wxString folder = base + "/car-" + c.serial;
        // The row went in by SQL and not through insertSerialNumber, so the folder was made by the
        // reading calls above.
        EXPECT_TRUE(wxFileName::DirExists(folder)) << folder.utf8_string();
        LogDirManager::SetDefaultWorkDir(base);
        EXPECT_EQ(DirHelper::GetPath(DH_WORKDIR, false), folder);
        EXPECT_TRUE(f.presenter.errors.empty());
    }
}

TEST(LogDirManager, SearchForDirectories)
{
    WorkDirFixture f;
    const wxString base = f.folders.temp().file("base");
    // Only folders directly in base whose name ends in "-1234" count. "car-11234" has another
    // digit after the hyphen, "car 1234" has a space, "car-1234x" goes on after the number,
    // "x/car-1234" lies deeper, and file-1234 below is a file. What comes back is the part before
    // the suffix, in sorted order.
    for (const char* name :
         {"car-1234", "my-car-1234", "car-11234", "car-1234x", "car 1234", "x/car-1234", ".hidden-1234"})
        wxFileName::Mkdir(base + "/" + name, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    f.folders.temp().write("base/file-1234", "");
    DirHelper::SetPath(DH_WORKDIR_BASE, base);
    wxArrayString found = LogDirManager::searchForDirectories(1234, "");
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(found[0], ".hidden");
    EXPECT_EQ(found[1], "car");
    EXPECT_EQ(found[2], "my-car");
    EXPECT_EQ(LogDirManager::SNToString(1234, "abc"), "A1234");
    EXPECT_EQ(LogDirManager::SNToString(1234, ""), "1234");
}

// A name the toolkit decodes to a code beyond U+10FFFF (F4 90 80 80) names no folder or file that can be
// opened again; listing a folder that holds one raised an assertion inside the toolkit.
TEST(LogDirManager, FolderListingsLeaveOutNamesThatDecodeToNoCharacter)
{
    WorkDirFixture f;
    const TempDir& temp = f.folders.temp();
    for (const char* name : {"base/car-1234/x", "base/car\xF4\x90\x80\x80-1234/x", "base/\xF4\x90\x80\x80/x"})
        temp.writeNamedBytes(name, "");
    // The undecodable log name lies between two good ones, so a listing that stopped at it could
    // miss the other.
    for (const char* name :
         {"history/filelog-1700000000.log", "history/filelog-1700000001\xF4\x90\x80\x80.log",
          "history/\xF4\x90\x80\x80", "history/filelog-1700000002.log"})
        temp.writeNamedBytes(name, "x");
    DirHelper::SetPath(DH_WORKDIR_BASE, temp.file("base"));
    const wxString history = temp.file("history/");
    struct Case
    {
        const char* listing;
        std::function<wxArrayString()> list;
        std::vector<wxString> expected;
    };
    const std::vector<Case> cases = {
        {"ECU folders of a serial number",
         [] { return LogDirManager::searchForDirectories(1234, ""); },
         {"car"}},
        {"file history",
         [&] {
             wxArrayString found;
             FileListHistoryManager(history, "filelog-", "log", 10).GetFileHistory(found);
             return found;
         },
         {history + "filelog-1700000000.log", history + "filelog-1700000002.log"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.listing);
        const wxArrayString found = c.list();
        EXPECT_EQ(std::vector<wxString>(found.begin(), found.end()), c.expected);
    }
}

TEST(LogDirManager, RecentEcuTableIsBounded)
{
    WorkDirFixture f;
    EXPECT_EQ(LogDirManager::GetRecentECU(3).menuId, -1);
    LogDirManager::SetRecentECU(0, RecentECUs{"car-1234", 42});
    EXPECT_EQ(LogDirManager::GetRecentECU(0).ecu, "car-1234");
    EXPECT_EQ(LogDirManager::GetRecentECU(0).menuId, 42);
    // Both indexes lie outside the table: the writes are dropped, and reading there gives the
    // empty entry, "" and -1. The loop below checks that no other slot was hit.
    LogDirManager::SetRecentECU(10, RecentECUs{"x", 1});
    LogDirManager::SetRecentECU(-1, RecentECUs{"x", 1});
    EXPECT_EQ(LogDirManager::GetRecentECU(10).menuId, -1);
    EXPECT_EQ(LogDirManager::GetRecentECU(-5).ecu, "");
    for (int i = 0; i < LogDirManager::RECENT_ECU_COUNT; ++i)
        EXPECT_EQ(LogDirManager::GetRecentECU(i).ecu, i == 0 ? "car-1234" : "");
}

TEST(LogDirManager, DatabaseErrorsGoToThePresenter)
{
    WorkDirFixture f;
    LogDirManager::SetDefaultWorkDir(f.folders.temp().path());
    wxSQLite3Database db;
    db.Open(f.folders.config("workingdirs.db"));
    LogDirManager::insertSerialNumber("1", "a", -1);
    // The trigger is stored in the database file, so it also stops the delete made through the
    // manager's own connection; its text "refused" has to turn up in the message shown.
    db.ExecuteUpdate(
        "CREATE TRIGGER refuse BEFORE DELETE ON serialnumber BEGIN SELECT RAISE(ABORT, 'refused'); END;");
    EXPECT_FALSE(LogDirManager::deleteSerialNumber("1"));
    ASSERT_FALSE(f.presenter.errors.empty());
    EXPECT_EQ(f.presenter.errors[0].BeforeFirst('|'), "Database error. Check workingdirs.db");
    EXPECT_NE(f.presenter.errors[0].Find("refused"), wxNOT_FOUND);
}

TEST(LogDirManager, DropTablesEmptiesTheStore)
{
    WorkDirFixture f;
    LogDirManager::SetDefaultWorkDir(f.folders.temp().path());
    LogDirManager::insertSerialNumber("1", "a", -1);
    LogDirManager::dropTables();
    // The list can still be asked for after the tables are dropped and is then empty.
    EXPECT_TRUE(LogDirManager::GetECUList().empty());
}
