#include "common/AtomicFile.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <wx/dir.h>

#include <algorithm>
#include <csignal>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace {
int filesIn(const wxString& folder)
{
    wxArrayString files;
    wxDir::GetAllFiles(folder, &files, wxEmptyString, wxDIR_FILES | wxDIR_HIDDEN);
    return static_cast<int>(files.size());
}
} // namespace

TEST(AtomicFile, ReplacesContentAndKeepsPermissions)
{
    TempDir dir;
    wxString path = dir.write("a.cfg", "old");
    chmod(path.fn_str(), 0600);
    wxString error;
    ASSERT_TRUE(AtomicFile::write(path, "new content", &error)) << error;
    EXPECT_EQ(TempDir::read(path), "new content");
    struct stat st;
    ASSERT_EQ(stat(path.fn_str(), &st), 0);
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
        dir.write("target.db", "old");
        AtomicFile::ScopedFault fault([stage](AtomicFile::Stage s) { return s == stage; });
        EXPECT_FALSE(AtomicFile::copy(source, target, &error)) << stage;
        EXPECT_EQ(TempDir::read(target), "old") << stage;
        EXPECT_EQ(filesIn(dir.path()), 2) << stage;
    }
    // A link in the source's place, a folder and a missing file are refused before anything is written.
    ASSERT_EQ(symlink(source.fn_str(), dir.file("link.db").fn_str()), 0);
    wxMkdir(dir.file("folder"));
    for (const char* name : {"link.db", "folder", "missing.db"})
    {
        error.clear();
        EXPECT_FALSE(AtomicFile::copy(dir.file(name), target, &error)) << name;
        EXPECT_FALSE(error.empty()) << name;
        EXPECT_EQ(TempDir::read(target), "old") << name;
    }
}

namespace {
/// A child process that starts to write `path` and is killed (SIGKILL) while its temp file is written,
/// as a program killed during a save; returns the child's process number.
pid_t killedInTheMiddleOfAWrite(const wxString& path)
{
    int ready[2];
    if (pipe(ready) != 0)
        return -1;
    const pid_t child = fork();
    if (child == 0)
    {
        close(ready[0]);
        AtomicFile::ScopedFault stop([&](AtomicFile::Stage stage) {
            if (stage == AtomicFile::STAGE_SYNC)
            {
                const char byte = 1;
                (void)!::write(ready[1], &byte, 1);
                for (;;)
                    pause();
            }
            return false;
        });
        AtomicFile::write(path, std::string(4096, 'n'));
        _exit(0);
    }
    close(ready[1]);
    char byte = 0;
    const bool started = read(ready[0], &byte, 1) == 1;
    close(ready[0]);
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    return started ? child : -1;
}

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
        const pid_t killed = killedInTheMiddleOfAWrite(path);
        ASSERT_GT(killed, 0);
        const std::vector<std::string> after = namesIn(dir.path());
        ASSERT_EQ(after.size(), 2u);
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
        EXPECT_EQ(TempDir::read(path), byStart ? "old" : "new");
    }
}
