// The search dialog: its fields make the criteria (leading integers, "=" buttons, one day added to the
// last date, the GPS choice), and its result set lists in the open dialog with full paths.
#include "filebrowser/ui/FileDialogSearchDialog.h"
#include "filebrowser/ui/FileOpenArtProvider.h"
#include "filebrowser/ui/FileOpenDlg.h"

#include "common/DirHelper.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/datectrl.h>
#include <wx/listctrl.h>
#include <wx/textctrl.h>
#include <wx/toolbar.h>
#include <wx/wxsqlite3.h>

TEST(FileSearchDialogTest, TheFieldsMakeTheCriteria)
{
    // An untouched dialog still gives a criterion for the GPS choice, with -1 as its lower bound,
    // but none for an RPM field left blank. The RPM entry is tested with count because reading it
    // through [] would insert it.
    FileDialogSearchDialog dialog(nullptr);
    SDHash empty = dialog.criteria();
    EXPECT_EQ(empty.count("rpmmax"), 0u);
    EXPECT_EQ(empty["hasGPS"].min, -1);
    // Reading stops at the first character that is no digit, so "1.0.73" gives 1. The upper
    // firmware field stays blank and comes out as -1, which stands for no bound.
    dialog.minField(FileDialogSearchDialog::ROW_FIRMWARE)->SetValue("1.0.73");
    // Just the upper RPM field is filled. makeEqual then carries 7000 over to the lower one, so
    // both bounds are expected to be 7000.
    dialog.maxField(FileDialogSearchDialog::ROW_RPM)->SetValue("7000");
    dialog.makeEqual(FileDialogSearchDialog::ROW_RPM);
    dialog.gpsChoice()->SetSelection(2);
    const wxDateTime day(21, wxDateTime::May, 2013);
    // makeEqual sets the first date to 21 May as well. One day is added to the last date so that
    // logs made during that day fall inside the range: it runs from local midnight to 86400
    // seconds later.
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
    DirHelper::Scope folders;
    DirHelper::SetPath(DH_WORKDIR_BASE, base.path());
    DirHelper::SetPath(DH_CONFIG, config.path());
    FileDialogSettings::close();
    wxMkdir(base.file("k7"));
    std::string header = "BlockSize=64\nVersion=1.2.23\n";
    // The text is 28 characters long, so resize appends 484 newlines. The log consists of this
    // header and nothing after it.
    header.resize(512, '\n');
    base.write("k7/fast.quorlog", header);
    base.write("k7/slow.quorlog", header);
    // The temporary object enters the folder's files in quordetails.db and is gone at the end of
    // the statement. It must come before the updates below: an UPDATE that matches no row succeeds
    // silently, and the search would then find nothing.
    FileOpenSQL(base.file("k7"), nullptr);
    {
        // The block closes this connection before the search reads the same database.
        wxSQLite3Database db;
        db.Open(base.file("k7/quordetails.db"));
        db.ExecuteUpdate("UPDATE files SET rpmmax = 8000 WHERE fname = 'fast.quorlog'");
        db.ExecuteUpdate("UPDATE files SET rpmmax = 3000 WHERE fname = 'slow.quorlog'");
    }
    FileDialogSearchDialog search(nullptr);
    // With a lower bound of 6000 the log at 8000 passes and the one at 3000 does not, which leaves
    // one result.
    search.minField(FileDialogSearchDialog::ROW_RPM)->SetValue("6000");
    search.searchFiles();
    const FileInfoA found = search.getFiles();
    ASSERT_EQ(found.size(), 1u);
    // The dialog opens on the parent of k7, where a bare "fast.quorlog" would point to no file.
    // That is why a search result has to be listed with its full path.
    FileOpenDlg dialog(nullptr, "Open", base.path() + "/", 7);
    dialog.showSearchResult(found);
    ASSERT_EQ(dialog.list()->GetItemCount(), 1);
    EXPECT_EQ(dialog.list()->GetItemText(0, 0), base.file("k7/fast.quorlog"));
    // A full path in the name field must be taken as it stands, without the dialog's own folder
    // put before it. Passing false gives just the last part.
    dialog.fileNameCtrl()->SetValue(dialog.list()->GetItemText(0, 0));
    EXPECT_EQ(dialog.GetFileName(true), base.file("k7/fast.quorlog"));
    EXPECT_EQ(dialog.GetFileName(false), "fast.quorlog");
    FileDialogSettings::close();
}

namespace {
// Presses a modal dialog's button once its modal loop runs, as the user would.
void pressWhenModal(const wxString& label, int tries = 400)
{
    // CallAfter merely queues the attempt, so the caller can go on to open the dialog, whose modal
    // loop then runs the queue. The label is captured by value because the lambda outlives this
    // call. Starting from 400 there are at most 401 attempts.
    wxTheApp->CallAfter([label, tries] {
        for (wxWindow* top : wxTopLevelWindows)
            if (auto* search = dynamic_cast<FileDialogSearchDialog*>(top); search && search->IsModal())
            {
                search->minField(FileDialogSearchDialog::ROW_RPM)->SetValue("6000");
                // GetChildren gives direct children, so a button nested in a panel would not be
                // found.
                for (wxWindow* child : search->GetChildren())
                    if (auto* button = dynamic_cast<wxButton*>(child); button && button->GetLabel() == label)
                    {
                        // ProcessEvent runs the button's handler before it returns. The return
                        // after it ends the attempts, so one call of pressWhenModal presses at
                        // most one button.
                        wxCommandEvent press(wxEVT_BUTTON, button->GetId());
                        press.SetEventObject(button);
                        button->GetEventHandler()->ProcessEvent(press);
                        return;
                    }
            }
        if (tries > 0)
            pressWhenModal(label, tries - 1);
    });
}

// Finds a tool's id by its tooltip text, and gives wxID_NONE when no tool has that text.
int toolByHelp(wxToolBar* bar, const wxString& help)
{
    for (size_t i = 0; i < bar->GetToolsCount(); ++i)
        if (const wxToolBarToolBase* tool = bar->GetToolByPos(static_cast<int>(i));
            tool->GetShortHelp() == help)
            return tool->GetId();
    return wxID_NONE;
}
} // namespace

TEST(FileSearchDialogTest, SearchingAgainKeepsOneSearchResultItemInTheFolderBox)
{
    TempDir base, config;
    DirHelper::Scope folders;
    DirHelper::SetPath(DH_WORKDIR_BASE, base.path());
    DirHelper::SetPath(DH_CONFIG, config.path());
    FileDialogSettings::close();
    wxMkdir(base.file("k7"));
    std::string header = "BlockSize=64\nVersion=1.2.23\n";
    header.resize(512, '\n');
    base.write("k7/fast.quorlog", header);
    FileOpenSQL(base.file("k7"), nullptr);
    {
        wxSQLite3Database db;
        db.Open(base.file("k7/quordetails.db"));
        db.ExecuteUpdate("UPDATE files SET rpmmax = 8000");
    }
    {
        FileOpenDlg dialog(nullptr, "Open", base.path() + "/", 7);
        dialog.Show();
        const int searchTool = toolByHelp(dialog.toolBar(), "Search files in QUOR home directory");
        ASSERT_NE(searchTool, wxID_NONE);
        // Counted before the first search, so that the loop can tell the one added item from the
        // folders listed at the start.
        const unsigned folderItems = dialog.dirCombo()->GetCount();
        for (int round = 1; round <= 3; ++round)
        {
            // This has to be queued before the tool event, because ProcessEvent does not return
            // until the modal search dialog has been closed.
            pressWhenModal("Search");
            wxCommandEvent tool(wxEVT_TOOL, searchTool);
            tool.SetEventObject(dialog.toolBar());
            dialog.GetEventHandler()->ProcessEvent(tool);
            ASSERT_EQ(dialog.list()->GetItemCount(), 1) << "search " << round;
            int results = 0;
            for (unsigned i = 0; i < dialog.dirCombo()->GetCount(); ++i)
                results += dialog.dirCombo()->GetString(i) == "Search result";
            EXPECT_EQ(results, 1) << "search " << round;
            EXPECT_EQ(dialog.dirCombo()->GetCount(), folderItems + 1) << "search " << round;
            // The box keeps its bitmaps in a list beside its items, so a replaced result item must
            // not leave a spare bitmap behind. The selection must be on the last item after each
            // round.
            EXPECT_EQ(dialog.dirCombo()->m_bitmaps.size(), dialog.dirCombo()->GetCount());
            EXPECT_EQ(dialog.dirCombo()->GetSelection(), static_cast<int>(dialog.dirCombo()->GetCount()) - 1);
        }
    }
    FileDialogSettings::close();
}
