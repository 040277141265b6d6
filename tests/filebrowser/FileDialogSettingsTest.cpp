// The open dialog's settings file: a new file holds the nine default columns, no size and sort by the
// first column; widths, size, sort and columns survive a reopen; a lost default row comes back; widths pair
// with their columns whatever their order; a file that is no database gives the fallbacks.
#include "filebrowser/FileDialogSettings.h"

#include "common/DirHelper.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <wx/wxsqlite3.h>

namespace {
struct SettingsFolder
{
    TempDir dir;
    DirHelper::Scope folders;
    SettingsFolder()
    {
        FileDialogSettings::close();
        DirHelper::SetPath(DH_CONFIG, dir.path());
    }
    ~SettingsFolder() { FileDialogSettings::close(); }
};
} // namespace

TEST(FileDialogSettingsTest, ANewFileHoldsNineColumnsNoSizeAndSortsByTheFirstColumn)
{
    SettingsFolder folder;
    const FileDlgColumnArray columns = FileDialogSettings::getColumns(true);
    ASSERT_EQ(columns.size(), 9u);
    EXPECT_EQ(columns[0].name, "Name");
    EXPECT_EQ(columns[0].id, 1);
    EXPECT_EQ(columns[8].name, "GPS data");
    EXPECT_EQ(columns[8].id, 9);
    float sum = 0;
    for (const auto& c : columns)
        sum += c.colwidth;
    EXPECT_NEAR(sum, 1.5, 1e-4);
    EXPECT_EQ(FileDialogSettings::getDlgSize(), wxSize(-1, -1));
    unsigned char column = 7;
    bool ascending = false;
    FileDialogSettings::getSorting(column, ascending);
    EXPECT_EQ(column, 0);
    EXPECT_TRUE(ascending);
    EXPECT_EQ(FileDialogSettings::getColumnWidths().size(), 9u);
}

TEST(FileDialogSettingsTest, SizeSortWidthsAndColumnsSurviveAReopenAndALostRowComesBack)
{
    SettingsFolder folder;
    FileDialogSettings::setDlgSize(wxSize(800, 420));
    FileDialogSettings::setSorting(3, false);
    String2IntHash widths;
    widths["Name"] = 240;
    widths["Size"] = 60;
    FileDialogSettings::saveColumnWidths(widths);
    FileDialogSettings::setColumn("Type", false, 8);
    FileDialogSettings::setColumn("GPS data", true, 2);
    FileDialogSettings::close();

    EXPECT_EQ(FileDialogSettings::getDlgSize(), wxSize(800, 420));
    unsigned char column = 0;
    bool ascending = true;
    FileDialogSettings::getSorting(column, ascending);
    EXPECT_EQ(column, 3);
    EXPECT_FALSE(ascending);
    const FileDlgColumnArray shown = FileDialogSettings::getColumns(true);
    ASSERT_EQ(shown.size(), 8u);
    EXPECT_EQ(shown[0].columnwidth, 240);
    const wxArrayInt stored = FileDialogSettings::getColumnWidths();
    EXPECT_EQ(stored[0], 240);
    EXPECT_EQ(stored[1], 60);
    EXPECT_EQ(FileDialogSettings::getColumns(false).size(), 9u);

    {
        wxSQLite3Database db;
        db.Open(FileDialogSettings::FileName());
        db.ExecuteUpdate("DELETE FROM columns WHERE name = 'GPS data'");
    }
    const FileDlgColumnArray all = FileDialogSettings::getColumns(false);
    ASSERT_EQ(all.size(), 9u);
    bool back = false;
    for (const auto& c : all)
        if (c.name == "GPS data")
            back = c.c_order == 8 && c.visible;
    EXPECT_TRUE(back);
}

// The dialog pairs the widths with the shown columns by position: two columns placed at one order keep
// their own widths in both lists.
TEST(FileDialogSettingsTest, TheWidthsPairWithTheirColumnsWhenTwoColumnsShareAnOrder)
{
    SettingsFolder folder;
    const FileDlgColumnArray before = FileDialogSettings::getColumns(true);
    ASSERT_GE(before.size(), 3u);
    String2IntHash widths;
    for (size_t i = 0; i < before.size(); ++i)
        widths[before[i].name] = 100 + static_cast<int>(i);
    FileDialogSettings::saveColumnWidths(widths);
    // The last two shown columns both at order 1, the first one's place.
    FileDialogSettings::setColumn(before[before.size() - 1].name, true, 1);
    FileDialogSettings::setColumn(before[before.size() - 2].name, true, 1);
    FileDialogSettings::close();

    const FileDlgColumnArray shown = FileDialogSettings::getColumns(true);
    const wxArrayInt stored = FileDialogSettings::getColumnWidths();
    ASSERT_EQ(stored.size(), shown.size());
    for (size_t i = 0; i < shown.size(); ++i)
        EXPECT_EQ(stored[i], widths[shown[i].name]) << shown[i].name;
}

TEST(FileDialogSettingsTest, AFileThatIsNoDatabaseGivesTheFallbacks)
{
    SettingsFolder folder;
    folder.dir.write("filedlgsettings.db", std::string(4096, 'x'));
    EXPECT_EQ(FileDialogSettings::getDlgSize(), wxSize(-1, -1));
    unsigned char column = 5;
    bool ascending = false;
    FileDialogSettings::getSorting(column, ascending);
    EXPECT_EQ(column, 0);
    EXPECT_TRUE(ascending);
    EXPECT_TRUE(FileDialogSettings::getColumns(true).empty());
    FileDialogSettings::saveColumnWidths(String2IntHash());
    FileDialogSettings::setDlgSize(wxSize(1, 1));
}
