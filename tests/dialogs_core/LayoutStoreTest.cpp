/*
 * Checks a SQLite store that keeps one row per window name with position, size and a maximized
 * flag. A store is opened on a file, rows are written with SaveLayout, and LoadLayout brings them
 * back, taking the screen size because a stored placement may no longer fit. The tests cover table
 * creation and upgrade, repeated saves, the correction of unreachable placements, and files that
 * cannot be used. Each test works in its own temporary folder, so no row carries over from one to
 * the next.
 */
#include "dialogs/core/DialogsLayoutManager.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

namespace {
const wxSize FullHd(1920, 1080);

// Reads the table definition as SQLite recorded it, through a connection of its own. A database
// without the table gives an empty string.
wxString createSql(const wxString& file)
{
    wxSQLite3Database db;
    db.Open(file);
    wxString sql;
    wxSQLite3ResultSet rows = db.ExecuteQuery("select sql from sqlite_master where name='layout';");
    if (rows.NextRow())
        sql = rows.GetString(0);
    return sql;
}
} // namespace

TEST(DialogsLayoutManager, CreatesTheTableAndAddsTheMaximizedColumn)
{
    TempDir dir;
    const wxString fresh = dir.file("fresh.db");
    {
        // The inner scope closes the store before the file is opened through a second connection.
        DialogsLayoutManager store;
        ASSERT_TRUE(store.OpenDB(fresh));
    }
    // The stored statement lacks the trailing ";" the store runs.
    wxString expected = DialogsLayoutManager::CreateStatement;
    expected.RemoveLast();
    EXPECT_EQ(createSql(fresh), expected);

    const wxString old = dir.file("old.db");
    {
        wxSQLite3Database db;
        db.Open(old);
        // This table has five columns and no maximized flag. Opening it must add the column and
        // keep the row, which then loads as not maximized.
        db.ExecuteUpdate(
            "CREATE TABLE layout (name VARCHAR(128) UNIQUE, xpos INTEGER, ypos INTEGER, width INTEGER, "
            "height INTEGER);");
        db.ExecuteUpdate("insert into layout values ('kept', 5, 6, 300, 200);");
    }
    DialogsLayoutManager store;
    ASSERT_TRUE(store.OpenDB(old));
    wxPoint pos;
    wxSize size;
    bool maximized = true;
    ASSERT_TRUE(store.LoadLayout("kept", pos, size, maximized, FullHd));
    EXPECT_EQ(pos, wxPoint(5, 6));
    EXPECT_EQ(size, wxSize(300, 200));
    EXPECT_FALSE(maximized);
}

TEST(DialogsLayoutManager, SavesAndLoadsOneRowPerName)
{
    TempDir dir;
    DialogsLayoutManager store;
    ASSERT_TRUE(store.OpenDB(dir.file("layout.db")));

    // The apostrophe and the SQL text would break or alter a statement the name was pasted into;
    // getting the row back under this exact name shows that it is handled as data.
    const wxString quoted = "Driver's dialog'; drop table layout; --";
    EXPECT_TRUE(store.SaveLayout(quoted, 1, 2, 300, 200, false));
    EXPECT_TRUE(store.SaveLayout(quoted, 40, 50, 400, 250, false));
    EXPECT_TRUE(store.SaveLayout(quoted, 0, 0, 0, 0, true)); // keeps the size of the normal close

    wxPoint pos;
    wxSize size;
    bool maximized = false;
    ASSERT_TRUE(store.LoadLayout(quoted, pos, size, maximized, FullHd));
    // Position and size come from the second save, which replaced the first. The maximized save
    // after it changed the flag alone, so its zeros do not appear.
    EXPECT_EQ(pos, wxPoint(40, 50));
    EXPECT_EQ(size, wxSize(400, 250));
    EXPECT_TRUE(maximized);

    // A normal save replaces the placement and also clears the flag left by the maximized one.
    EXPECT_TRUE(store.SaveLayout(quoted, 41, 51, 401, 251, false));
    ASSERT_TRUE(store.LoadLayout(quoted, pos, size, maximized, FullHd));
    EXPECT_FALSE(maximized);

    // A first close that was maximized leaves no size: it loads at the smallest placement.
    EXPECT_TRUE(store.SaveLayout("max first", 9, 9, 900, 900, true));
    ASSERT_TRUE(store.LoadLayout("max first", pos, size, maximized, FullHd));
    EXPECT_EQ(pos, wxPoint(0, 0));
    // The 900 x 900 passed along is not kept; the result equals what KeepReachable gives for a
    // size below its minimum.
    EXPECT_EQ(size, wxSize(200, 100));
    EXPECT_TRUE(maximized);

    // A name without a row must leave the caller's position as it was, so defaults set beforehand
    // survive.
    wxPoint untouched(7, 7);
    EXPECT_FALSE(store.LoadLayout("never saved", untouched, size, maximized, FullHd));
    EXPECT_EQ(untouched, wxPoint(7, 7));
}

// Each coordinate is judged alone: a negative one, or one at or past the screen's extent, becomes
// 10, so x = 1920 is replaced while y = 1079 stays. The window may still reach past the edge, as
// only its corner counts. Sizes from 100 x 50 up to the full screen are kept, and the cases
// outside that range become 200 x 100.
TEST(DialogsLayoutManager, KeepsLayoutsReachable)
{
    struct Case
    {
        wxPoint pos;
        wxSize size;
        wxPoint wantPos;
        wxSize wantSize;
    } cases[] = {
        {{3000, 2000}, {300, 200}, {10, 10}, {300, 200}}, {{1920, 1079}, {300, 200}, {10, 1079}, {300, 200}},
        {{-5, 20}, {300, 200}, {10, 20}, {300, 200}},     {{20, -1}, {300, 200}, {20, 10}, {300, 200}},
        {{0, 0}, {99, 49}, {0, 0}, {200, 100}},           {{0, 0}, {100, 50}, {0, 0}, {100, 50}},
        {{0, 0}, {1921, 1081}, {0, 0}, {200, 100}},       {{0, 0}, {1920, 1080}, {0, 0}, {1920, 1080}},
    };
    for (const Case& c : cases)
    {
        wxPoint pos = c.pos;
        wxSize size = c.size;
        DialogsLayoutManager::KeepReachable(pos, size, FullHd);
        EXPECT_EQ(pos, c.wantPos) << c.pos.x << "," << c.pos.y;
        EXPECT_EQ(size, c.wantSize) << c.size.x << "x" << c.size.y;
    }
}

TEST(DialogsLayoutManager, AStoreThatCannotServeIsReportedOnceAndNeverThrows)
{
    TempDir dir;
    // A block of plain letters is no SQLite database, and SQLite does not create missing folders,
    // so the two files fail for different reasons.
    const wxString damaged = dir.write("damaged.db", std::string(4096, 'x'));
    const wxString missingFolder = dir.file("no/such/folder/dialogLayout.db");
    for (const wxString& file : {damaged, missingFolder})
    {
        LogCapture log;
        DialogsLayoutManager store;
        // wxSQLite3 reports errors by throwing; the nested check demands both that nothing escapes
        // and that the result is false.
        EXPECT_NO_THROW(EXPECT_FALSE(store.OpenDB(file))) << file;
        wxPoint pos(1, 1);
        wxSize size(2, 2);
        bool maximized = false;
        EXPECT_FALSE(store.SaveLayout("a", 1, 2, 300, 200, false));
        EXPECT_FALSE(store.LoadLayout("a", pos, size, maximized, FullHd));
        EXPECT_EQ(pos, wxPoint(1, 1));
        // Opening, saving and loading all fail here, yet only one line may be logged for the
        // store.
        EXPECT_EQ(log.count("Dialog layouts"), 1) << file;
    }

    // Locked by another writer after opening: saving and loading give up without throwing, one line.
    const wxString shared = dir.file("shared.db");
    LogCapture log;
    DialogsLayoutManager store;
    ASSERT_TRUE(store.OpenDB(shared));
    ASSERT_TRUE(store.SaveLayout("a", 1, 2, 300, 200, false));
    wxSQLite3Database other;
    other.Open(shared);
    // In SQLite's default journal mode an exclusive transaction shuts out readers as well as
    // writers. Row "a" was saved beforehand, so a failed load can only be due to the lock.
    other.ExecuteUpdate("begin exclusive;");
    wxPoint pos;
    wxSize size;
    bool maximized = false;
    EXPECT_NO_THROW(EXPECT_FALSE(store.SaveLayout("b", 1, 2, 300, 200, false)));
    EXPECT_NO_THROW(EXPECT_FALSE(store.LoadLayout("a", pos, size, maximized, FullHd)));
    EXPECT_EQ(log.count("Dialog layouts"), 1);
    other.ExecuteUpdate("rollback;");
}
