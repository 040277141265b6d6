// The open dialog over real folders and a real settings file: pictures by art id, the folder box's indent,
// the default columns with the sort arrow, header clicks, folders first, the ways out with their codes,
// the remembered size and sort, and the folder chain with the volumes of a mounts file.
#include "filebrowser/ui/FileOpenDlg.h"
#include "filebrowser/ui/FileDialogSettingsDialog.h"
#include "filebrowser/ui/FileOpenArtProvider.h"

#include "canvas/BitmapCanvasSystemSettings.h"
#include "canvas/bcProgressDialog.h"
#include "common/DirHelper.h"
#include "common/GeneralEvent.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/checklst.h>
#include <wx/combobox.h>
#include <wx/display.h>
#include <wx/frame.h>
#include <wx/listctrl.h>
#include <wx/textctrl.h>
#include <wx/toolbar.h>
#include <wx/wxsqlite3.h>

namespace {
// A 512-byte log header like those on disk, with the version as the part that varies.
std::string header(const std::string& version)
{
    std::string text = "BlockSize=64\nVersion=" + version + "\n";
    text.resize(512, '\n');
    return text;
}

// A fresh settings folder and a log folder for one test. The destructor closes the settings in its
// body, which runs before the members are destroyed, so they are closed while their folder is
// still there.
struct Folders
{
    TempDir config;
    TempDir logs;
    DirHelper::Scope folders;
    Folders()
    {
        // Settings left open by an earlier test must be closed before the config path changes, or
        // the dialog would go on with the old ones.
        FileDialogSettings::close();
        DirHelper::SetPath(DH_CONFIG, config.path());
        DirHelper::SetPath(DH_ICONS, wxString(QUOR_SOURCE_DIR) + "/resources/graphics/icons");
        logs.write("b.quorlog", header("1.2.23"));
        // The sizes differ on purpose: 5512 bytes here, 512 for b.quorlog and 16 for c.quorcfg, so
        // an order by size differs from one by name.
        logs.write("a.quorlog", header("1.2.9") + std::string(5000, 'x'));
        logs.write("c.quorcfg", "Version: 1.0.73\n");
        // By name this folder would come last, so seeing it in the first row proves that folders
        // go before files.
        wxMkdir(logs.file("zz-folder"));
    }
    ~Folders() { FileDialogSettings::close(); }
    wxString folder() const { return logs.path() + "/"; }
};

std::vector<wxString> column(wxListCtrl* list, int col)
{
    std::vector<wxString> out;
    for (int i = 0; i < list->GetItemCount(); ++i)
        out.push_back(list->GetItemText(i, col));
    return out;
}

// Sends the header click straight to the list's handlers. They have run by the time this returns,
// so callers can check the new order at once.
void clickHeader(FileOpenDlg& dialog, int col)
{
    wxListEvent event(wxEVT_LIST_COL_CLICK, dialog.list()->GetId());
    event.m_col = col;
    event.SetEventObject(dialog.list());
    dialog.list()->GetEventHandler()->ProcessEvent(event);
}

void select(FileOpenDlg& dialog, const wxString& name)
{
    const long row = dialog.list()->FindItem(-1, name);
    // A failed assertion leaves this helper but not the calling test.
    ASSERT_NE(row, -1) << name;
    dialog.list()->SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    // Lets pending selection events run before the caller asks for the chosen name.
    wxYield();
}

// Presses the first direct child button whose label matches exactly, including the ampersand of
// its shortcut. The loop is left right after the handler, which may have ended the dialog. A label
// that is not found fails the test instead of passing unnoticed.
void press(FileOpenDlg& dialog, const wxString& label)
{
    for (wxWindow* child : dialog.GetChildren())
        if (auto* button = dynamic_cast<wxButton*>(child); button && button->GetLabel() == label)
        {
            wxCommandEvent event(wxEVT_BUTTON, button->GetId());
            event.SetEventObject(button);
            button->GetEventHandler()->ProcessEvent(event);
            return;
        }
    ADD_FAILURE() << "no button " << label;
}
} // namespace

TEST(FileOpenArtProviderTest, PicturesScaleToTheAskedSizeAndUnknownIdsFallThrough)
{
    Folders folders;
    auto* provider = new FileOpenArtProvider;
    // The art framework owns a pushed provider and asks it before those already there. Delete at
    // the end both removes and frees it, so later tests see the usual pictures.
    wxArtProvider::Push(provider);
    const wxBitmap magnify = wxArtProvider::GetBitmap("FO_ICON_MAGNIFY", FO_ART_CLIENT, wxSize(14, 14));
    ASSERT_TRUE(magnify.IsOk());
    EXPECT_EQ(magnify.GetSize(), wxSize(14, 14));
    EXPECT_EQ(wxArtProvider::GetBitmap("FO_ICON_SEARCH", FO_ART_CLIENT, wxSize(18, 18)).GetSize(),
              wxSize(18, 18));
    // Two ids must not share a picture file, which the size checks alone would not show.
    EXPECT_NE(FileOpenArtProvider::FileOf("FO_ICON_SEARCH"), FileOpenArtProvider::FileOf("FO_ICON_MAGNIFY"));
    // A framework id is answered by the next provider, not emptied by this one.
    EXPECT_TRUE(wxArtProvider::GetBitmap(wxART_FOLDER, wxART_OTHER, wxSize(16, 16)).IsOk());
    EXPECT_FALSE(wxArtProvider::GetBitmap("FO_NO_SUCH", FO_ART_CLIENT, wxSize(16, 16)).IsOk());
    wxArtProvider::Delete(provider);
}

TEST(FileOpenArtProviderTest, FolderBoxItemsIndentEightPixelsPerPositionButNotInTheClosedField)
{
    wxFrame frame(nullptr, wxID_ANY, "combo");
    OwnBitmapComboBox combo(&frame, wxID_ANY);
    // An item's indent follows its position in this list, not its own number: 4 is at position 0,
    // 7 at 1 and 9 at 2, which gives 2 * 8 = 16 pixels. Item 3 is not in the list and gets none.
    combo.m_indentItems.Add(4);
    combo.m_indentItems.Add(7);
    combo.m_indentItems.Add(9);
    EXPECT_EQ(combo.ItemIndent(9, false), 16);
    EXPECT_EQ(combo.ItemIndent(4, false), 0);
    EXPECT_EQ(combo.ItemIndent(3, false), 0);
    EXPECT_EQ(combo.ItemIndent(9, true), 0);
    EXPECT_EQ(combo.OnMeasureItem(0), 20);
}

TEST(FileOpenDlgTest, ANewStoreShowsNineColumnsSortedByNameWithFoldersFirst)
{
    Folders folders;
    FileOpenDlg dialog(nullptr, "Open QUOR related files", folders.folder(), 7);
    // Its first size: 650 x 300, widened to show its content whole, never beyond the screen.
    const wxRect screen = wxDisplay(0u).GetClientArea();
    const wxSize content = dialog.GetSizer()->GetMinSize();
    // The width is the larger of 650 and the content, cut to the screen, but never below 650.
    // Content of 900 on a screen 800 wide gives 800, and on a screen 600 wide 650. The height
    // follows the same rule with 300.
    EXPECT_EQ(dialog.GetSize().x, std::min(std::max(650, content.x), std::max(650, screen.width)));
    EXPECT_EQ(dialog.GetSize().y, std::min(std::max(300, content.y), std::max(300, screen.height)));
    // The client area may be one pixel short of the content.
    EXPECT_GE(dialog.GetClientSize().x + 1, std::min(content.x, screen.width));
    ASSERT_EQ(dialog.list()->GetColumnCount(), 9);
    // Header images are 2 for ascending, 1 for descending and 3 for a column that is not the
    // sorted one, as the clicks below show.
    EXPECT_EQ(dialog.headerImage(0), 2);
    EXPECT_EQ(column(dialog.list(), 0),
              (std::vector<wxString>{"zz-folder", "a.quorlog", "b.quorlog", "c.quorcfg"}));
    EXPECT_EQ(column(dialog.list(), 2)[0], "Folder");
    // Row 1 is a.quorlog, below the folder. Its version comes from the file's header, while fields
    // without a value are shown empty or as N/A.
    EXPECT_EQ(column(dialog.list(), 4)[1], "1.2.9");
    EXPECT_EQ(column(dialog.list(), 5)[1], "");
    EXPECT_EQ(column(dialog.list(), 8)[1], "N/A");

    // A click on the sorted column turns its order round, and the folder keeps its place on top.
    clickHeader(dialog, 0);
    EXPECT_FALSE(dialog.sortAscending());
    EXPECT_EQ(dialog.headerImage(0), 1);
    EXPECT_EQ(column(dialog.list(), 0),
              (std::vector<wxString>{"zz-folder", "c.quorcfg", "b.quorlog", "a.quorlog"}));
    // A click on another column starts ascending again. The largest file, a.quorlog, is now last.
    clickHeader(dialog, 1);
    EXPECT_EQ(dialog.sortColumn(), 1);
    EXPECT_TRUE(dialog.sortAscending());
    EXPECT_EQ(dialog.headerImage(1), 2);
    EXPECT_EQ(dialog.headerImage(0), 3);
    EXPECT_EQ(column(dialog.list(), 0).back(), "a.quorlog");

    // Setting the selection from code sends no event, so the event is made by hand. The filter
    // drops c.quorcfg and keeps the current sort order.
    dialog.filterCombo()->SetSelection(1);
    wxCommandEvent filter(wxEVT_COMBOBOX, dialog.filterCombo()->GetId());
    filter.SetInt(1);
    dialog.filterCombo()->GetEventHandler()->ProcessEvent(filter);
    EXPECT_EQ(column(dialog.list(), 0), (std::vector<wxString>{"zz-folder", "b.quorlog", "a.quorlog"}));
}

// A name the toolkit decodes to a code beyond U+10FFFF (F4 90 80 80) names no file or folder that can be
// opened again: the dialog lists what it can, where listing a folder that held one raised an assertion.
TEST(FileOpenDlgTest, NamesThatDecodeToNoCharacterAreNotListed)
{
    // The first name makes a folder with a file in it, the second a plain file. Either way the
    // list must equal that of a folder without them.
    for (const char* name : {"d\xF4\x90\x80\x80-folder/x", "d\xF4\x90\x80\x80.quorlog"})
    {
        SCOPED_TRACE(name);
        Folders folders;
        folders.logs.writeNamedBytes(name, header("1.2.9"));
        FileOpenDlg dialog(nullptr, "Open QUOR related files", folders.folder(), 7);
        EXPECT_EQ(column(dialog.list(), 0),
                  (std::vector<wxString>{"zz-folder", "a.quorlog", "b.quorlog", "c.quorcfg"}));
    }
}

TEST(FileOpenDlgTest, TheButtonsEndWithTheirCodesAndSizeSortAndWidthsAreKept)
{
    Folders folders;
    struct Case
    {
        const char* button;
        int code;
    } cases[] = {{"&Open", wxID_OK}, {"Open to separate frame", wxID_YES}, {"Cancel", wxID_CANCEL}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.button);
        FileOpenDlg dialog(nullptr, "Open", folders.folder(), 7);
        select(dialog, "b.quorlog");
        EXPECT_EQ(dialog.GetFileName(false), "b.quorlog");
        EXPECT_EQ(dialog.GetFileName(true), folders.folder() + "b.quorlog");
        int result = -1;
        // ShowModal blocks until the dialog ends, so the press is queued beforehand and runs
        // inside the modal loop.
        dialog.CallAfter([&] { press(dialog, c.button); });
        // Ends the dialog with -2 if the button did not, so a broken button fails the comparison
        // instead of hanging the test.
        wxTheApp->CallAfter([&] {
            if (dialog.IsModal())
                dialog.EndModal(-2);
        });
        result = dialog.ShowModal();
        EXPECT_EQ(result, c.code);
    }

    {
        FileOpenDlg dialog(nullptr, "Open", folders.folder(), 7);
        // A folder row is no file: "&Open" stays.
        select(dialog, "zz-folder");
        press(dialog, "&Open");
        EXPECT_FALSE(dialog.IsModal());
        // This dialog is never shown modally, so the return code is what would give away an
        // accepted folder.
        EXPECT_NE(dialog.GetReturnCode(), wxID_OK);
        dialog.SetSize(wxSize(720, 380));
        // The first click sorts column 3 ascending, the second turns it to descending, a state
        // that differs from the default in both column and direction.
        clickHeader(dialog, 3);
        clickHeader(dialog, 3);
        dialog.list()->SetColumnWidth(0, 222);
        // Leaving by Cancel must keep the size, sort and widths too.
        press(dialog, "Cancel");
    }
    // Closing the settings makes the next dialog take its values from what was stored.
    FileDialogSettings::close();
    FileOpenDlg again(nullptr, "Open", folders.folder(), 7);
    EXPECT_EQ(again.GetSize(), wxSize(720, 380));
    EXPECT_EQ(again.sortColumn(), 3);
    EXPECT_FALSE(again.sortAscending());
    EXPECT_EQ(again.headerImage(3), 1);
    EXPECT_EQ(again.list()->GetColumnWidth(0), 222);
}

TEST(FileOpenDlgTest, TheFolderBoxHoldsTheChainTheMountsAndTheDefaultFolder)
{
    Folders folders;
    TempDir mounts;
    // Of these mounts the card alone adds an entry: proc and tmpfs are pseudo file systems, and
    // the root is listed anyway. The octal escape 040 is a space.
    const wxString fixture = mounts.write("mounts", "proc /proc proc rw 0 0\n"
                                                    "/dev/sda1 / ext4 rw 0 0\n"
                                                    "/dev/sdb1 /media/card\\040one vfat rw 0 0\n"
                                                    "tmpfs /run tmpfs rw 0 0\n");
    // The mounts file is shared by all dialogs, so it is set before this one is built and put back
    // to the kernel's right after.
    FileOpenDlg::SetMountsFile(fixture);
    const wxString chain = folders.logs.file("home/u/logs/2014");
    ASSERT_TRUE(wxFileName::Mkdir(chain, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL));
    FileOpenDlg dialog(nullptr, "Open", chain + "/", 7);
    FileOpenDlg::SetMountsFile("/proc/self/mounts");
    const wxArrayString& paths = dialog.dirPaths();
    const wxArrayString parts = wxFileName::DirName(chain + "/").GetDirs();
    // With a chain of 6 folders there are 1 + 6 + 3 = 10 entries: the root at 0, the open folder
    // at 6, the card at 8 and the default folder at 9.
    ASSERT_EQ(paths.size(), 1 + parts.size() + 3); // root, chain, home, card, default folder
    EXPECT_EQ(paths[0], "/");
    EXPECT_EQ(paths[parts.size()], chain + "/");
    EXPECT_EQ(dialog.dirCombo()->GetSelection(), static_cast<int>(parts.size()));
    // As many indented entries as there are folders below the root.
    EXPECT_EQ(dialog.dirCombo()->m_indentItems.size(), parts.size());
    EXPECT_EQ(paths[parts.size() + 2], "/media/card one/");
    EXPECT_EQ(dialog.dirCombo()->GetString(paths.size() - 1), "QUOR Default log directory");
    EXPECT_EQ(dialog.dirCombo()->m_bitmaps.size(), paths.size());

    wxCommandEvent up(wxEVT_TOOL);
    wxCommandEvent choose(wxEVT_COMBOBOX, dialog.dirCombo()->GetId());
    // The open folder 2014 is at the index equal to the number of parts, so two less is its
    // grandparent u, whose one subfolder is logs.
    choose.SetInt(static_cast<int>(parts.size()) - 2);
    dialog.dirCombo()->GetEventHandler()->ProcessEvent(choose);
    EXPECT_EQ(dialog.GetFolder(), folders.logs.file("home/u/"));
    EXPECT_EQ(column(dialog.list(), 0), std::vector<wxString>{"logs"});
}

TEST(FileOpenDlgTest, TheColumnChooserKeepsNameFirstAndShownAndStoresTheOrder)
{
    Folders folders;
    {
        FileDialogSettingsDialog chooser(nullptr);
        wxCheckListBox* lines = chooser.checkList();
        ASSERT_EQ(lines->GetCount(), 9u);
        lines->SetSelection(1);
        chooser.MoveSelected(-1); // no line moves into the first
        EXPECT_EQ(lines->GetString(0), "Name");
        lines->SetSelection(2);
        chooser.MoveSelected(-1);
        EXPECT_EQ(lines->GetString(1), "Type");
        EXPECT_EQ(lines->GetSelection(), 1);
        // Unchecking from code sends no event, so the toggle is sent by hand. Its handler has to
        // check the name column again.
        lines->Check(0, false);
        wxCommandEvent toggle(wxEVT_CHECKLISTBOX, lines->GetId());
        toggle.SetInt(0);
        lines->GetEventHandler()->ProcessEvent(toggle);
        EXPECT_TRUE(lines->IsChecked(0));
        // Hiding the last line leaves 8 of the 9 columns for the dialog opened below.
        lines->Check(8, false);
        chooser.Save();
    }
    FileOpenDlg dialog(nullptr, "Open", folders.folder(), 7);
    ASSERT_EQ(dialog.list()->GetColumnCount(), 8);
    wxListItem item;
    // The mask tells the list control which parts of the item to fill in. Without it the text
    // would stay empty.
    item.SetMask(wxLIST_MASK_TEXT);
    dialog.list()->GetColumn(1, item);
    EXPECT_EQ(item.GetText(), "Type");
}

TEST(FileOpenDlgTest, CleanUpShowsItsProgressWindowWhileTheStoreWorksAndClosesIt)
{
    // The progress window draws with the program's canvas colours.
    BitmapCanvasSystemSettings::Init(-1);
    Folders folders;
    // Written before the dialog opens, so that listing the folder gives it a row in the database.
    folders.logs.write("gone.quorlog", header("1.2.23"));
    FileOpenDlg dialog(nullptr, "Open", folders.folder(), 7);
    dialog.Show();
    // The store knows the vanished log until the clean-up drops its row.
    wxRemoveFile(folders.logs.file("gone.quorlog"));
    int toolId = wxID_NONE;
    // The tool is found by its help text, so the test does not depend on its id or position.
    for (size_t i = 0; i < dialog.toolBar()->GetToolsCount(); ++i)
        if (const wxToolBarToolBase* tool = dialog.toolBar()->GetToolByPos(static_cast<int>(i));
            tool->GetShortHelp() == "Clean up database")
            toolId = tool->GetId();
    ASSERT_NE(toolId, wxID_NONE);

    // Filled in by the handler during the clean-up, because the window is gone again once the
    // tool's event returns.
    struct Seen
    {
        int pulses = 0;
        bool titled = false, shown = false, modal = false, sized = false;
    } seen;
    // Looks at the screen at each row the store examines, while the clean-up runs.
    dialog.Bind(wxEVT_GENERAL, [&](GeneralEvent& event) {
        // Passes the event on, so the dialog's own handling of it still takes place.
        event.Skip();
        if (event.GetString() != "CLEANDB_P")
            return;
        ++seen.pulses;
        for (wxWindow* top : wxTopLevelWindows)
            if (auto* progress = dynamic_cast<wxTopLevelWindow*>(top);
                progress && progress->GetTitle() == "Database clean up" &&
                progress == static_cast<wxTopLevelWindow*>(dialog.cleanUpProgress()))
            {
                seen.titled = true;
                seen.shown = progress->IsShown();
                seen.sized = progress->GetSize() == wxSize(280, 120);
                // Application-modal: the open dialog cannot be used meanwhile.
                seen.modal = !dialog.IsEnabled();
            }
    });
    wxCommandEvent tool(wxEVT_TOOL, toolId);
    tool.SetEventObject(dialog.toolBar());
    // Returns after the whole clean-up, so the results can be checked right away.
    dialog.GetEventHandler()->ProcessEvent(tool);

    EXPECT_GE(seen.pulses, 1);
    EXPECT_TRUE(seen.titled);
    EXPECT_TRUE(seen.shown);
    EXPECT_TRUE(seen.sized);
    EXPECT_TRUE(seen.modal);
    EXPECT_EQ(dialog.cleanUpProgress(), nullptr);
    EXPECT_TRUE(dialog.IsEnabled());
    // A top-level window may be deleted with a delay, so pending events run before the window list
    // is searched.
    wxYield();
    for (wxWindow* top : wxTopLevelWindows)
        EXPECT_NE(top->GetLabel(), "Database clean up");
    wxSQLite3Database db;
    db.Open(folders.logs.file("quordetails.db"));
    // The row of the vanished file is gone, while that of a file still on disk stays.
    EXPECT_EQ(db.ExecuteScalar("SELECT COUNT(*) FROM files WHERE fname = 'gone.quorlog'"), 0);
    EXPECT_EQ(db.ExecuteScalar("SELECT COUNT(*) FROM files WHERE fname = 'b.quorlog'"), 1);
}
