/*
 * Drives atomic writes and copies against real files in temporary folders, with faults injected at
 * chosen stages and with writers killed midway. The checks count the files in the folder as well
 * as reading the target, since a temp file left behind is a failure even when the bytes are right.
 * A temp file is named after its target, then ".tmp-", the writer's process number, "-" and a
 * further number. A journal note is a file named by the part after ".tmp-", holding the temp
 * file's path. The journal folder outlasts a single call, so tests that set it here reset it with
 * an empty path.
 */
#include "common/AtomicFile.h"
#include "tests/support/KilledWrite.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <wx/dir.h>
#include <wx/filename.h>

#include <algorithm>
#include <csignal>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace {
int filesIn(const wxString& folder)
{
    wxArrayString files;
    // Without wxDIR_DIRS the search stays in this one folder, and wxDIR_HIDDEN makes a temp file
    // whose name begins with a dot count too.
    wxDir::GetAllFiles(folder, &files, wxEmptyString, wxDIR_FILES | wxDIR_HIDDEN);
    return static_cast<int>(files.size());
}
} // namespace

TEST(AtomicFile, ReplacesContentAndKeepsPermissions)
{
    TempDir dir;
    wxString path = dir.write("a.cfg", "old");
    // 0600 is narrower than the 0644 a new file commonly gets, so a replacement that took default
    // permissions would show up below.
    chmod(path.fn_str(), 0600);
    wxString error;
    ASSERT_TRUE(AtomicFile::write(path, "new content", &error)) << error;
    EXPECT_EQ(TempDir::read(path), "new content");
    struct stat st;
    ASSERT_EQ(stat(path.fn_str(), &st), 0);
    // The mask drops the file type bits: a regular file's 0100600 becomes 0600.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(filesIn(dir.path()), 1);
}

TEST(AtomicFile, FailureAtAnyStageKeepsOldFileAndLeavesNoTemp)
{
    for (AtomicFile::Stage stage : {AtomicFile::STAGE_CREATE, AtomicFile::STAGE_WRITE, AtomicFile::STAGE_SYNC,
                                    AtomicFile::STAGE_RENAME})
    {
        TempDir dir;
        wxString path = dir.write("a.cfg", "old\nbytes\n");
        // The predicate is true for one stage alone, so each pass fails at that step. The object
        // lives inside the loop body, which gives every stage a fault of its own.
        AtomicFile::ScopedFault fault([stage](AtomicFile::Stage s) { return s == stage; });
        wxString error;
        EXPECT_FALSE(AtomicFile::write(path, "replacement", &error)) << stage;
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(TempDir::read(path), "old\nbytes\n") << stage;
        EXPECT_EQ(filesIn(dir.path()), 1) << stage;
    }
}

TEST(AtomicFile, MissingFolderIsReportedNotSucceeded)
{
    TempDir dir;
    wxString error;
    EXPECT_FALSE(AtomicFile::write(dir.file("no/such/folder/x.cfg"), "x", &error));
    EXPECT_FALSE(error.empty());
}

TEST(AtomicFile, NewFileGetsRequestedMode)
{
    TempDir dir;
    // No file exists yet whose mode could be kept, so the fourth argument decides it. The null
    // error pointer shows that a caller may decline the message.
    ASSERT_TRUE(AtomicFile::write(dir.file("secret"), "s", nullptr, 0600));
    struct stat st;
    ASSERT_EQ(stat(dir.file("secret").fn_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(AtomicFile, CopyReplacesWithTheWholeSourceOrLeavesTheTargetAsItWas)
{
    TempDir dir;
    // Larger than one piece of the copy, so the streaming loop goes round.
    std::string big(200 * 1024 + 7, '\0');
    // Keeping the low byte of i * 31 runs through all 256 byte values, zero and newline among them
    // (i = 9 gives 279, stored as 23), so a copy that stopped at a zero byte or altered line ends
    // would differ.
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<char>(i * 31);
    const wxString source = dir.write("source.db", big);
    const wxString target = dir.write("target.db", "old");
    wxString error;
    ASSERT_TRUE(AtomicFile::copy(source, target, &error)) << error;
    EXPECT_EQ(TempDir::read(target), big);

    for (AtomicFile::Stage stage : {AtomicFile::STAGE_CREATE, AtomicFile::STAGE_WRITE, AtomicFile::STAGE_SYNC,
                                    AtomicFile::STAGE_RENAME})
    {
        // The target is reset before the fault is set: on the first pass it still holds the large
        // content of the successful copy.
        dir.write("target.db", "old");
        AtomicFile::ScopedFault fault([stage](AtomicFile::Stage s) { return s == stage; });
        EXPECT_FALSE(AtomicFile::copy(source, target, &error)) << stage;
        EXPECT_EQ(TempDir::read(target), "old") << stage;
        // Two files are the source and the target; a third would be a temp file left over.
        EXPECT_EQ(filesIn(dir.path()), 2) << stage;
    }
    // A link in the source's place, a folder and a missing file are refused before anything is written.
    ASSERT_EQ(symlink(source.fn_str(), dir.file("link.db").fn_str()), 0);
    wxMkdir(dir.file("folder"));
    for (const char* name : {"link.db", "folder", "missing.db"})
    {
        // The failed copies above have already filled this string, so without clearing it the
        // check for a message would pass on old text.
        error.clear();
        EXPECT_FALSE(AtomicFile::copy(dir.file(name), target, &error)) << name;
        EXPECT_FALSE(error.empty()) << name;
        EXPECT_EQ(TempDir::read(target), "old") << name;
    }
}

namespace {
// Sorting makes the result independent of the order the file system lists names in. It also lets
// tests index it: a name sorts before any longer name that begins with it, so "a.cfg" is at 0 and
// "a.cfg.tmp-..." at 1.
std::vector<std::string> namesIn(const wxString& folder)
{
    std::vector<std::string> names;
    wxDir dir(folder);
    wxString name;
    for (bool more = dir.GetFirst(&name, wxEmptyString, wxDIR_FILES | wxDIR_HIDDEN); more;
         more = dir.GetNext(&name))
        names.push_back(name.ToStdString());
    std::sort(names.begin(), names.end());
    return names;
}
} // namespace

TEST(AtomicFile, ATempFileAKilledWriteLeftIsRemovedByTheNextWriteOrTheStart)
{
    for (const bool byStart : {false, true})
    {
        SCOPED_TRACE(byStart ? "the start" : "the next write");
        TempDir dir;
        const wxString path = dir.write("a.cfg", "old");
        const pid_t killed = killedwrite::inTheMiddleOf(path);
        ASSERT_GT(killed, 0);
        const std::vector<std::string> after = namesIn(dir.path());
        ASSERT_EQ(after.size(), 2u);
        // rfind with position 0 can match at the very start only, which makes it a "begins with"
        // test. The last number of the name is not known here, so just the part before it is
        // compared.
        EXPECT_EQ(after[1].rfind("a.cfg.tmp-" + std::to_string(killed) + "-", 0), 0u) << after[1];
        EXPECT_EQ(TempDir::read(path), "old");
        // A write of another process that still runs (process 1 never ends) and another file of ours stay.
        dir.write("a.cfg.tmp-1-7", "running");
        dir.write("b.cfg", "b");
        if (byStart)
            AtomicFile::removeLeftoversIn(dir.path());
        else
            ASSERT_TRUE(AtomicFile::write(path, "new"));
        EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>({"a.cfg", "a.cfg.tmp-1-7", "b.cfg"}));
        // Cleaning up at the start removes the leftover but does not finish the killed write, so
        // the old content stays; the other way round a real write follows.
        EXPECT_EQ(TempDir::read(path), byStart ? "old" : "new");
    }
}

TEST(AtomicFile, ATempFileAKilledWriteLeftInAnyFolderIsGoneAfterTheJournalIsRead)
{
    TempDir dir;
    dir.write("config/v7azu.cfg", "");
    const wxString journal = dir.file("config/unfinished-writes");
    const wxString exports = dir.file("exports");
    const wxString path = dir.write("exports/sample.msq", "old");
    // The callback turns the journal on for the write that gets killed, so its note outlives it.
    // This process sets the journal for itself further down.
    const pid_t killed = killedwrite::inTheMiddleOf(path, std::string(1 << 20, 'n'),
                                                    [&] { AtomicFile::keepJournalIn(journal); });
    ASSERT_GT(killed, 0);
    const std::vector<std::string> left = namesIn(exports);
    ASSERT_EQ(left.size(), 2u);
    const std::string temp = left[1];
    const std::string prefix = "sample.msq.tmp-" + std::to_string(killed) + "-";
    ASSERT_EQ(temp.rfind(prefix, 0), 0u) << temp;
    // The user's files of similar names: another write of the same process, another process's number
    // (one that runs), a name that only begins like a temp file's, and one without a number.
    const std::vector<std::string> users = {"sample.msq.tmp", prefix + "0", temp + ".txt",
                                            "sample.msq.tmp-1-1"};
    for (const std::string& name : users)
        dir.write("exports/" + name, "mine");

    // Nothing is known of the folder until the journal of the next start is read.
    AtomicFile::removeLeftoversIn(dir.file("config"));
    // Cleaning "config" does not reach "exports": the four user files, the target and the temp
    // file make six.
    EXPECT_EQ(namesIn(exports).size(), users.size() + 2);
    // The journal has to be set before the removal, which finds the folders to visit through its
    // notes, and is switched off again so that later tests write without one.
    AtomicFile::keepJournalIn(journal);
    AtomicFile::removeUnfinishedWrites();
    AtomicFile::keepJournalIn(wxString());

    std::vector<std::string> expected = users;
    expected.push_back("sample.msq");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(namesIn(exports), expected);
    EXPECT_EQ(TempDir::read(path), "old");
    // A surviving name is not enough; the content shows that the file was not emptied or replaced.
    for (const std::string& name : users)
        EXPECT_EQ(TempDir::read(exports + "/" + name), "mine") << name;
    EXPECT_EQ(filesIn(journal), 0) << "the note of the finished write is gone too";
}

// A note of an ended process deletes only the temp file of our own that its name leads to: not a link in
// the temp file's place, not another user's file, and, within a folder, nothing outside it.
TEST(AtomicFile, ANoteDeletesOnlyAFileOfOursThatItsNameLeadsTo)
{
    TempDir dir;
    const wxString journal = dir.file("journal");
    wxFileName::Mkdir(journal, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    const std::string work = dir.file("work").ToStdString();
    const std::string other = dir.file("other").ToStdString();
    dir.write("work/user.cfg", "mine");
    wxFileName::Mkdir(dir.file("other"), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    ASSERT_EQ(symlink(work.c_str(), dir.file("linked").fn_str()), 0);
    // Linux hands out no process number above 4194304, so no running process can own these names
    // and their notes count as those of an ended one.
    const std::string ended = "999999997-";
    // The temporary stream is closed at the end of the statement, so the bytes are in the file
    // before the next step looks at it.
    const auto put = [](const std::string& path, const std::string& bytes) {
        std::ofstream(path, std::ios::binary) << bytes;
    };
    struct Case
    {
        const char* name;
        // "link" and "foreign" are markers, not paths: for them the loop builds the object at the
        // note's own path.
        std::string temp; // the file the note names, made before
        std::string note; // the note's text
        bool within;      // the run is kept within "work"
        bool deleted;
    };
    // Cases 4 and 5 use the same kind of path, work/../other, which resolves outside "work": kept
    // with the bound, deleted without it. Case 6 goes through "linked", which resolves into
    // "work", so the bound lets it through.
    const std::vector<Case> cases = {
        {"a temp file of ours", work + "/a.cfg.tmp-" + ended + "1", work + "/a.cfg.tmp-" + ended + "1", true,
         true},
        {"a link in its place", "link", work + "/l.cfg.tmp-" + ended + "2", false, false},
        {"another user's file", "foreign", work + "/f.cfg.tmp-" + ended + "3", false, false},
        {"outside the folder, through ..", other + "/o.cfg.tmp-" + ended + "4",
         work + "/../other/o.cfg.tmp-" + ended + "4", true, false},
        {"the same without the folder's bound", other + "/p.cfg.tmp-" + ended + "5",
         work + "/../other/p.cfg.tmp-" + ended + "5", false, true},
        {"through a linked folder, resolved", work + "/r.cfg.tmp-" + ended + "6",
         dir.file("linked").ToStdString() + "/r.cfg.tmp-" + ended + "6", true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The note's file name is what follows the last ".tmp-" (five characters):
        // ".../a.cfg.tmp-999999997-1" gives "999999997-1".
        const std::string id = c.note.substr(c.note.rfind(".tmp-") + 5);
        std::string made = c.temp;
        if (c.temp == "link")
        {
            made = c.note;
            // The link leads to the user's file, so a removal that followed it would show in the
            // check of user.cfg below.
            ASSERT_EQ(symlink((work + "/user.cfg").c_str(), made.c_str()), 0);
        }
        else if (c.temp == "foreign")
        {
            made = c.note;
            put(made, "theirs");
            // Giving a file to another user takes root's rights on Linux; where they are missing
            // the assertion ends the test here.
            ASSERT_EQ(chown(made.c_str(), geteuid() + 1000, getegid()), 0);
        }
        else
            put(made, "temp");
        put(journal.ToStdString() + "/" + id, c.note);
        AtomicFile::keepJournalIn(journal);
        // An empty path means no bound on where the temp file may lie.
        AtomicFile::removeUnfinishedWritesWithin(c.within ? wxString(work) : wxString());
        AtomicFile::keepJournalIn(wxString());
        struct stat st;
        // lstat looks at the name itself and not at what a link points to; its failure means the
        // name is gone.
        EXPECT_EQ(lstat(made.c_str(), &st) != 0, c.deleted);
        EXPECT_EQ(TempDir::read(work + "/user.cfg"), "mine");
        EXPECT_EQ(filesIn(journal), 0) << "the note goes either way";
    }
}

TEST(AtomicFile, TheJournalKeepsNoNoteOfAWriteThatEnded)
{
    TempDir dir;
    const wxString journal = dir.file("journal");
    AtomicFile::keepJournalIn(journal);
    EXPECT_TRUE(AtomicFile::write(dir.file("a.cfg"), "new"));
    {
        // The rename is the last stage, so this write fails after its temp file was made. Its note
        // must go just as that of the successful write does.
        AtomicFile::ScopedFault fail(
            [](AtomicFile::Stage stage) { return stage == AtomicFile::STAGE_RENAME; });
        EXPECT_FALSE(AtomicFile::write(dir.file("b.cfg"), "new"));
    }
    AtomicFile::keepJournalIn(wxString());
    EXPECT_EQ(filesIn(journal), 0);
    EXPECT_EQ(TempDir::read(dir.file("a.cfg")), "new");
}
