// The per-folder details database: a scan reads versions from headers and configurations, lists by kind
// and by nine sort keys, drops vanished files, refreshes replaced ones, keeps 64-bit sizes, ignores names
// a foreign database smuggles in, and lists a folder whose database cannot be made without keeping it.
#include "filebrowser/FileOpenSQL.h"

#include "common/GeneralEvent.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <wx/event.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/wxsqlite3.h>

#include <fstream>
#include <unistd.h>

namespace {
// Builds small log and configuration files in temporary folders and checks what the folder
// database lists for them. header() makes a log of 576 bytes: a text part padded with line feeds
// to 512, then 64 more. list() opens a new store for every call, so each call looks at the folder
// again, while exec() edits the same database behind the store's back to plant figures or rows. A
// listing has to come before exec(), because that is what creates the table the statements work
// on.
std::string header(const std::string& version)
{
    std::string text = "# log\nBlockSize=64\n";
    if (!version.empty())
        text += "Version=" + version + "\n";
    text.resize(512, '\n');
    return text + std::string(64, '\x0a');
}

struct Progress : ObserverBase
{
    std::vector<int> seen;
    void notify(int p) override { seen.push_back(p); }
};

// Uses a connection of its own, closed on return. Opening creates a missing database file but not
// its table, so the folder must have been listed before.
void exec(const wxString& folder, const wxString& sql)
{
    wxSQLite3Database db;
    db.Open(folder + "/quordetails.db");
    db.ExecuteUpdate(sql);
}

std::vector<wxString> names(const FileInfoA& files)
{
    std::vector<wxString> out;
    for (const auto& f : files)
        out.push_back(f->fileName);
    return out;
}

// The kinds are bits: 1 for logs, 2 for configurations, 4 for trigger logs, so the default 7 takes
// them all. The path is passed with a trailing separator here and without one in other tests; both
// forms have to work.
FileInfoA list(const wxString& folder, int type = 7, FO_order order = FO_BY_NAME, bool ascending = true)
{
    FileOpenSQL store(nullptr);
    store.setPath(folder + "/");
    return store.getFiles(type, order, ascending);
}
} // namespace

TEST(FileOpenSQLTest, VersionsComeFromTheFirstNumberTripleOrPairAndFilesWithoutOneGetNoRow)
{
    // The first match wins: "v1.0.73-beta 2.3.4" gives 1.0.73 and ignores the later triple. A pair
    // such as "1.2" gets build 0.
    struct Case
    {
        std::string version;
        bool listed;
        int major, minor, build;
    } cases[] = {{"1.2.23", true, 1, 2, 23},
                 {"1.2", true, 1, 2, 0},
                 {"v1.0.73-beta 2.3.4", true, 1, 0, 73},
                 {"", false, 0, 0, 0},
                 {"none", false, 0, 0, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.version);
        // A new folder for each case, so no row from the previous version can be listed.
        TempDir dir;
        dir.write("a.quorlog", header(c.version));
        const FileInfoA files = list(dir.path());
        ASSERT_EQ(files.size(), c.listed ? 1u : 0u);
        if (!c.listed)
            continue;
        EXPECT_EQ(files[0]->fwMajor, c.major);
        EXPECT_EQ(files[0]->fwMinor, c.minor);
        EXPECT_EQ(files[0]->fwBuild, c.build);
        EXPECT_EQ(files[0]->fileType, "QUORLOG file");
        // -1 stands for a figure that nobody has stored yet, which keeps it apart from a real 0.
        EXPECT_EQ(files[0]->rpmMax, -1);
        EXPECT_EQ(files[0]->gpsPresent, -1);
    }
}

TEST(FileOpenSQLTest, AFolderWithoutCandidatesReportsOnceAndMakesNoDatabase)
{
    TempDir dir;
    dir.write("notes.txt", "x");
    Progress progress;
    FileOpenSQL store(nullptr);
    // The observer has to be added before setPath, since the progress is reported from within that
    // call.
    store.m_observers.Add(&progress);
    store.setPath(dir.path());
    EXPECT_EQ(progress.seen, std::vector<int>{100});
    EXPECT_FALSE(store.enumFiles());
    EXPECT_TRUE(store.getFiles(7, FO_BY_NAME, true).empty());
    EXPECT_FALSE(wxFileExists(dir.file("quordetails.db")));
    store.m_observers.Remove(&progress);
}

TEST(FileOpenSQLTest, KindsFilterAndEveryKeySortsBothWays)
{
    TempDir dir;
    dir.write("a.quorlog", header("1.2.23"));
    dir.write("B.QUORLOG", header("1.2.9"));
    dir.write("c.quorlog", header("1.3.0"));
    dir.write("t.triggerlog", header("1.2.23"));
    dir.write("s.quorcfg", "Version: 1.2.23\n");
    ASSERT_EQ(list(dir.path()).size(), 5u);
    // These edits stay in place through the listings below because the files themselves do not
    // change.
    exec(dir.path(), "UPDATE files SET rpmmax = 7000, fw_major = 300 WHERE fname = 'a.quorlog'");
    exec(dir.path(), "UPDATE files SET rpmmax = 5000 WHERE fname = 'c.quorlog'");

    // B.QUORLOG is among the three, so the extension is matched without regard to case.
    EXPECT_EQ(list(dir.path(), 1).size(), 3u);
    EXPECT_EQ(names(list(dir.path(), 2)), std::vector<wxString>{"s.quorcfg"});
    EXPECT_EQ(names(list(dir.path(), 4)), std::vector<wxString>{"t.triggerlog"});
    // Kind 0 does not mean "nothing": it lists everything, just as 7 does.
    EXPECT_EQ(list(dir.path(), 0).size(), 5u);

    // The table keeps 300; the record keeps its low 8 bits.
    EXPECT_EQ(list(dir.path(), 1, FO_BY_RPMMAX, false)[0]->fwMajor, 44);
    // Back to 1, as 300 would spoil the firmware order checked next. The record showed 44 because
    // 300 - 256 = 44.
    exec(dir.path(), "UPDATE files SET fw_major = 1 WHERE fname = 'a.quorlog'");

    // The parts compare as numbers: 1.2.9 comes before 1.2.23, which a comparison as text would
    // turn round.
    EXPECT_EQ(names(list(dir.path(), 1, FO_BY_FIRMWARE, true)),
              (std::vector<wxString>{"B.QUORLOG", "a.quorlog", "c.quorlog"}));
    EXPECT_EQ(names(list(dir.path(), 1, FO_BY_FIRMWARE, false)),
              (std::vector<wxString>{"c.quorlog", "a.quorlog", "B.QUORLOG"}));
    // B.QUORLOG has no rpmmax. A missing figure counts as lowest, so it stands first when
    // ascending and last when descending.
    EXPECT_EQ(names(list(dir.path(), 1, FO_BY_RPMMAX, true)),
              (std::vector<wxString>{"B.QUORLOG", "c.quorlog", "a.quorlog"}));
    EXPECT_EQ(names(list(dir.path(), 1, FO_BY_RPMMAX, false)),
              (std::vector<wxString>{"a.quorlog", "c.quorlog", "B.QUORLOG"}));
    // Whatever the key, sorting may neither lose nor repeat a row, so the count stays 5 in both
    // directions.
    for (int order = 0; order <= 9; ++order)
        for (bool ascending : {true, false})
        {
            SCOPED_TRACE(order);
            const FileInfoA files = list(dir.path(), 7, static_cast<FO_order>(order), ascending);
            EXPECT_EQ(files.size(), 5u);
            if (order == 0 || order == 9)
            {
                // Names compare by character code, where capitals precede small letters: "B" comes
                // before "a", and "t" is the highest.
                EXPECT_EQ(files.front()->fileName, ascending ? "B.QUORLOG" : "t.triggerlog");
            }
        }
}

TEST(FileOpenSQLTest, ApostrophesVanishedFilesAndCleanUpNotifications)
{
    TempDir dir;
    // The apostrophe would end a quoted SQL text early, so this name checks that adding, finding
    // and removing a row all cope with it.
    dir.write("it's.quorlog", header("1.2.23"));
    dir.write("b.quorlog", header("1.2.23"));
    dir.write("c.quorlog", header("1.2.23"));
    EXPECT_EQ(names(list(dir.path(), 1, FO_BY_NAME, false)),
              (std::vector<wxString>{"it's.quorlog", "c.quorlog", "b.quorlog"}));
    {
        FileOpenSQL store(dir.path(), nullptr);
        EXPECT_TRUE(store.fileExists("it's.quorlog"));
        store.removeFile("it's.quorlog");
        EXPECT_FALSE(store.fileExists("it's.quorlog"));
    }
    wxRemoveFile(dir.file("b.quorlog"));
    // removeFile dropped only the row. The file is still on disk, so this listing brings it back,
    // and with b.quorlog gone two files remain.
    EXPECT_EQ(list(dir.path()).size(), 2u);

    // Clean-up: one notification per row, then one at the end.
    wxRemoveFile(dir.file("c.quorlog"));
    struct Recorder : wxEvtHandler
    {
        std::vector<wxString> seen;
        // Overriding ProcessEvent records each event as it is sent, with no event table. The cast
        // requires that this handler is sent nothing but GeneralEvent objects.
        bool ProcessEvent(wxEvent& e) override
        {
            seen.push_back(static_cast<GeneralEvent&>(e).GetString());
            return true;
        }
    } recorder;
    FileOpenSQL store(&recorder);
    store.setPath(dir.path());
    store.cleanUpDatabase();
    // The last listing already dropped the row of b.quorlog. The rows of "it's.quorlog" and
    // c.quorlog are left, which gives two CLEANDB_P and the closing CLEANDB_D.
    EXPECT_EQ(recorder.seen, (std::vector<wxString>{"CLEANDB_P", "CLEANDB_P", "CLEANDB_D"}));
    EXPECT_FALSE(store.fileExists("c.quorlog"));
    EXPECT_TRUE(store.fileExists("it's.quorlog"));
}

TEST(FileOpenSQLTest, AReplacedFileGetsFreshDetailsAndLosesItsOldFigures)
{
    TempDir dir;
    const wxString log = dir.write("a.quorlog", header("1.2.23"));
    list(dir.path());
    exec(dir.path(), "UPDATE files SET rpmmax = 7000, hasGPS = 1 WHERE fname = 'a.quorlog'");
    ASSERT_EQ(list(dir.path())[0]->rpmMax, 7000);

    // The longer content changes the size as well as the version, from 576 to 1576 bytes.
    dir.write("a.quorlog", header("1.3.1") + std::string(1000, 'x'));
    const FileInfoA files = list(dir.path());
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0]->fwMinor, 3);
    EXPECT_EQ(files[0]->fileSize, static_cast<int64_t>(512 + 64 + 1000));
    EXPECT_EQ(files[0]->rpmMax, -1);
    EXPECT_EQ(files[0]->gpsPresent, -1);
}

TEST(FileOpenSQLTest, ASparseLogOfThreeGigabytesKeepsItsWholeSize)
{
    TempDir dir;
    const wxString log = dir.write("big.quorlog", header("1.2.23"));
    // 3 GiB is 3221225472, above the signed 32-bit limit of 2147483647. The LL suffix makes the
    // product itself 64-bit; with plain int it would overflow.
    const int64_t size = 3LL * 1024 * 1024 * 1024;
    // truncate extends the file without writing the gap and leaves the header readable. It runs
    // before the first listing, so the scan meets the full size.
    ASSERT_EQ(truncate(log.fn_str(), size), 0);
    const FileInfoA files = list(dir.path());
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0]->fileSize, size);
}

TEST(FileOpenSQLTest, NamesWithSeparatorsInAForeignDatabaseAreNeverListed)
{
    TempDir outside;
    // The target really exists, so its row cannot drop out merely because the file is missing; it
    // has to be refused for its name.
    outside.write("secret.quorlog", header("1.2.23"));
    TempDir dir;
    dir.write("a.quorlog", header("1.2.23"));
    list(dir.path());
    const wxString escape = "../" + wxFileName(outside.path()).GetFullName() + "/secret.quorlog";
    // Three ways out of the folder: a relative path through the parent, the parent itself and an
    // absolute path. The other columns are filled, so the rows are otherwise complete.
    for (const wxString& name : {escape, wxString(".."), outside.file("secret.quorlog")})
        exec(dir.path(),
             "INSERT INTO files(fname, fsize, ftype, fdate, fw_major, fw_minor, fw_build) VALUES ('" + name +
                 "', 1, 'QUORLOG file', 0, 1, 2, 3)");
    EXPECT_EQ(names(list(dir.path())), std::vector<wxString>{"a.quorlog"});
}

TEST(FileOpenSQLTest, AFolderWhoseDatabaseCannotBeMadeIsListedUncached)
{
    TempDir dir;
    dir.write("a.quorlog", header("1.2.23"));
    dir.write("b.quorcfg", "Version: 1.0.73\n");
    // A folder that takes the database's name makes opening it fail, whatever rights the user
    // running the test has.
    ASSERT_TRUE(wxMkdir(dir.file("quordetails.db")));
    FileOpenSQL store(nullptr);
    store.setPath(dir.path());
    EXPECT_TRUE(store.isUncached());
    EXPECT_FALSE(store.uncachedReason().empty());
    // Sorting and the filter by kind have to give the usual results even with no database behind
    // them.
    EXPECT_EQ(names(store.getFiles(7, FO_BY_NAME, false)), (std::vector<wxString>{"b.quorcfg", "a.quorlog"}));
    EXPECT_EQ(names(store.getFiles(2, FO_BY_NAME, true)), std::vector<wxString>{"b.quorcfg"});
}
