// The search dialog: its fields make the criteria (leading integers, "=" buttons, one day added to the
// last date, the GPS choice), and its result set lists in the open dialog with full paths.
#include "filebrowser/ui/FileDialogSearchDialog.h"
#include "filebrowser/ui/FileOpenDlg.h"

#include "common/DirHelper.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <wx/choice.h>
#include <wx/datectrl.h>
#include <wx/listctrl.h>
#include <wx/textctrl.h>
#include <wx/wxsqlite3.h>

TEST(FileSearchDialogTest, TheFieldsMakeTheCriteria)
{
    FileDialogSearchDialog dialog(nullptr);
    SDHash empty = dialog.criteria();
    EXPECT_EQ(empty.count("rpmmax"), 0u);
    EXPECT_EQ(empty["hasGPS"].min, -1);
    dialog.minField(FileDialogSearchDialog::ROW_FIRMWARE)->SetValue("1.0.73");
    dialog.maxField(FileDialogSearchDialog::ROW_RPM)->SetValue("7000");
    dialog.makeEqual(FileDialogSearchDialog::ROW_RPM);
    dialog.gpsChoice()->SetSelection(2);
    const wxDateTime day(21, wxDateTime::May, 2013);
    dialog.toPicker()->SetValue(day);
    dialog.makeEqual(FileDialogSearchDialog::ROW_DATE);
    SDHash c = dialog.criteria();
    EXPECT_EQ(c["firmware"].min, 1);
    EXPECT_EQ(c["firmware"].max, -1);
    EXPECT_EQ(c["rpmmax"].min, 7000);
    EXPECT_EQ(c["rpmmax"].max, 7000);
    EXPECT_EQ(c["hasGPS"].min, 1);
    EXPECT_EQ(c["fdate"].max - c["fdate"].min, 86400);
    EXPECT_EQ(c["fdate"].min, static_cast<int>(day.GetTicks()));
}

TEST(FileSearchDialogTest, AResultSetListsWithFullPathsAndOpensByItsPath)
{
    TempDir base, config;
    const wxString oldBase = DirHelper::GetPath(DH_WORKDIR_BASE, false);
    const wxString oldConfig = DirHelper::GetPath(DH_CONFIG, false);
    DirHelper::SetPath(DH_WORKDIR_BASE, base.path());
    DirHelper::SetPath(DH_CONFIG, config.path());
    FileDialogSettings::close();
    wxMkdir(base.file("k7"));
    std::string header = "BlockSize=64\nVersion=1.2.23\n";
    header.resize(512, '\n');
    base.write("k7/fast.quorlog", header);
    base.write("k7/slow.quorlog", header);
    FileOpenSQL(base.file("k7"), nullptr);
    {
        wxSQLite3Database db;
        db.Open(base.file("k7/quordetails.db"));
        db.ExecuteUpdate("UPDATE files SET rpmmax = 8000 WHERE fname = 'fast.quorlog'");
        db.ExecuteUpdate("UPDATE files SET rpmmax = 3000 WHERE fname = 'slow.quorlog'");
    }
    FileDialogSearchDialog search(nullptr);
    search.minField(FileDialogSearchDialog::ROW_RPM)->SetValue("6000");
    search.searchFiles();
    const FileInfoA found = search.getFiles();
    ASSERT_EQ(found.size(), 1u);
    FileOpenDlg dialog(nullptr, "Open", base.path() + "/", 7);
    dialog.showSearchResult(found);
    ASSERT_EQ(dialog.list()->GetItemCount(), 1);
    EXPECT_EQ(dialog.list()->GetItemText(0, 0), base.file("k7/fast.quorlog"));
    dialog.fileNameCtrl()->SetValue(dialog.list()->GetItemText(0, 0));
    EXPECT_EQ(dialog.GetFileName(true), base.file("k7/fast.quorlog"));
    EXPECT_EQ(dialog.GetFileName(false), "fast.quorlog");
    FileDialogSettings::close();
    DirHelper::SetPath(DH_WORKDIR_BASE, oldBase);
    DirHelper::SetPath(DH_CONFIG, oldConfig);
}
