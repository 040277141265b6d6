/*
 * Tests the list of recently opened files, kept in a small database and split into two kinds by a
 * flag. The fixture points the static list at a temporary folder; tests then add paths, shift
 * their stored times and check order, limits and removal through the lists returned.
 */
#include "config/RecentQuorFiles.h"
#include "tests/config/ConfigTestSupport.h"

#include <gtest/gtest.h>
#include <wx/filename.h>

namespace {
struct RecentFixture
{
    // Runs after both members are built, so the folder is set on the fresh state of the scope.
    // That state is also destroyed before the folders.
    RecentFixture() { RecentQuorFiles::setDbDir(folders.config()); }
    // Moves a row's time back so ordering does not depend on the clock's second.
    void age(const wxString& file, int seconds)
    {
        wxSQLite3Database db;
        db.Open(folders.config("recentfiles.db"));
        // Bound values let a path with a quote, such as b's.quorlog, through unchanged.
        wxSQLite3Statement st =
            db.PrepareStatement("UPDATE recentfiles SET flastopen = flastopen - ? WHERE fname = ?;");
        st.Bind(1, seconds);
        st.Bind(2, file);
        st.ExecuteUpdate();
    }
    ConfigFolders folders;
    RecentQuorFiles::Scope state;
};
} // namespace

TEST(RecentQuorFiles, FirstStartCreatesTableAndEmptyLists)
{
    // No file has been added yet, so setting the folder is enough to create the database.
    RecentFixture f;
    EXPECT_TRUE(wxFileName::FileExists(f.folders.config("recentfiles.db")));
    EXPECT_TRUE(RecentQuorFiles::getRecentFiles(true, 10).empty());
    EXPECT_TRUE(RecentQuorFiles::getRecentFiles(false, 10).empty());
}

TEST(RecentQuorFiles, OneRowPerPathNewestFirst)
{
    RecentFixture f;
    RecentQuorFiles::updateFile("/logs/a.quorlog", true);
    f.age("/logs/a.quorlog", 100);
    RecentQuorFiles::updateFile("/logs/b's.quorlog", true);
    f.age("/logs/b's.quorlog", 50);
    RecentQuorFiles::getRecentFiles(true, 5);
    EXPECT_EQ(RecentQuorFiles::getRecentFiles(true, 10)[0], "/logs/b's.quorlog");
    RecentQuorFiles::updateFile("/logs/a.quorlog", true);
    wxArrayString logs = RecentQuorFiles::getRecentFiles(true, 10);
    ASSERT_EQ(logs.size(), 2u);
    EXPECT_EQ(logs[0], "/logs/a.quorlog");

    // The path's single row changes kind instead of being doubled: only b's stays among the logs,
    // which is why deleting it below empties that list.
    RecentQuorFiles::updateFile("/logs/a.quorlog", false);
    EXPECT_EQ(RecentQuorFiles::getRecentFiles(false, 10).size(), 1u);
    RecentQuorFiles::refreshList(1);
    EXPECT_EQ(RecentQuorFiles::getRecentFiles(true, 10).size(), 1u);

    RecentQuorFiles::deleteFile("/logs/b's.quorlog", true);
    RecentQuorFiles::deleteFile("/nothing", true);
    EXPECT_TRUE(RecentQuorFiles::getRecentFiles(true, 10).empty());
}

TEST(RecentQuorFiles, KeepsTenNewestOfAKind)
{
    RecentFixture f;
    // Older than every log, yet it must survive, since the limit of ten counts each kind
    // separately.
    RecentQuorFiles::updateFile("/cfg/one.quorcfg", false);
    f.age("/cfg/one.quorcfg", 5000);
    for (int i = 0; i < 11; ++i)
    {
        wxString name = wxString::Format("/logs/%02d.quorlog", i);
        RecentQuorFiles::updateFile(name, true);
        // Ages run from 1000 down to 900 seconds, so 00 is the oldest. With last.quorlog there are
        // twelve logs, and 00 and 01 drop out.
        f.age(name, 1000 - i * 10);
    }
    RecentQuorFiles::updateFile("/logs/last.quorlog", true);
    wxArrayString logs = RecentQuorFiles::getRecentFiles(true, 20);
    EXPECT_EQ(logs.size(), 10u);
    EXPECT_EQ(logs[0], "/logs/last.quorlog");
    EXPECT_EQ(logs.Index("/logs/00.quorlog"), wxNOT_FOUND);
    EXPECT_EQ(logs.Index("/logs/01.quorlog"), wxNOT_FOUND);
    EXPECT_EQ(RecentQuorFiles::getRecentFiles(false, 20).size(), 1u);
    EXPECT_EQ(RecentQuorFiles::getRecentFiles(true, 1).size(), 1u);
    EXPECT_EQ(RecentQuorFiles::getRecentFiles(false, 1).size(), 1u);
    EXPECT_TRUE(RecentQuorFiles::getRecentFiles(true, 0).empty());
}

TEST(RecentQuorFiles, TrailingSeparatorUsesSameFile)
{
    RecentFixture f;
    RecentQuorFiles::updateFile("/x.quorlog", true);
    // A second scope starts with fresh state, so the row has to come from the database.
    RecentQuorFiles::Scope again;
    RecentQuorFiles::setDbDir(f.folders.config().BeforeLast('/'));
    EXPECT_EQ(RecentQuorFiles::getRecentFiles(true, 10).size(), 1u);
}
