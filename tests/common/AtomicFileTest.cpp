#include "common/AtomicFile.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <wx/dir.h>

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
