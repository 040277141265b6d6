// The file dialog over a real folder tree: columns by mask, the rows and their texts, the delayed single
// click, folder changes and their normalisation, and Open only with a chosen file.
#include "firstwindows/FileDialog.h"

#include "common/DirHelper.h"
#include "tests/firstwindows/FirstWindowsTestSupport.h"
#include "tests/support/EventLoop.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/filename.h>
#include <wx/textctrl.h>

using namespace firstwintest;

namespace {

// The constructor takes the day first, then the month. Day, month, hour, minute and second are 4,
// 3, 5, 6 and 7, all different, so a date column with swapped fields cannot match "2021-03-04
// 05:06:07".
const wxDateTime kStamp(4, wxDateTime::Mar, 2021, 5, 6, 7);

// sub/ (with inner/), .hidden, data.bin (3 bytes), empty.txt (0 bytes), every file stamped kStamp.
struct Tree
{
    Tree()
    {
        // wxPATH_MKDIR_FULL creates the missing parents too, so one call makes both sub and inner.
        wxFileName::Mkdir(tmp.file("sub/inner"), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
        for (const auto& file : {std::make_pair("data.bin", "abc"), std::make_pair(".hidden", "h"),
                                 std::make_pair("empty.txt", "")})
        {
            tmp.write(file.first, file.second);
            // Stamped after the write, because writing sets the modification time again. The null
            // third argument leaves the creation time alone.
            wxFileName(tmp.file(file.first)).SetTimes(&kStamp, &kStamp, nullptr);
        }
    }
    // The temp path with a trailing separator, which is the form the dialog reports even when it
    // was given the path without one.
    wxString folder() const { return tmp.path() + wxFileName::GetPathSeparator(); }
    TempDir tmp;
};

// Owns one dialog for a test. Tests declare it after their Tree, so it is torn down before the
// folder it lists.
struct Dialog
{
    // The mask is a sum of column bits: 1 Name, 2 Size, 4 Date. The default 7 shows all three.
    explicit Dialog(int mask = 7)
        : dialog(new FileDialog(nullptr, mask, wxID_ANY, "Open file", wxDefaultPosition, wxSize(240, 320)))
    {
    }
    // Destroy() rather than delete: wxWidgets defers deleting a top-level window until its pending
    // events are handled.
    ~Dialog() { dialog->Destroy(); }
    // Searches column 0 for the exact text, so it needs a mask that includes Name. Returns -1 when
    // no row matches. Row numbers change with every refill, so tests look them up again after a
    // folder change.
    long row(const wxString& name) const
    {
        wxListCtrl* list = dialog->GetList();
        for (long r = 0; r < list->GetItemCount(); ++r)
            if (list->GetItemText(r, 0) == name)
                return r;
        return -1;
    }
    // The name must be listed, since its row is passed on unchecked. The column is a position in
    // the list, not a mask bit: with the default mask 1 is Date and 2 is Size.
    wxString cell(const wxString& name, int column) const
    {
        return dialog->GetList()->GetItemText(row(name), column);
    }
    bool openEnabled() const { return dialog->FindWindow(wxID_OK)->IsEnabled(); }
    FileDialog* dialog;
};

} // namespace

TEST(FileDialog, ColumnsFollowTheMask)
{
    // Columns keep the order Name, Date, Size whatever their bit values: 5 = 1 + 4 gives Name and
    // Date, and 7 puts Date (4) before Size (2).
    const std::pair<int, std::vector<wxString>> cases[] = {
        {1, {"Name"}}, {2, {"Size"}}, {4, {"Date"}}, {5, {"Name", "Date"}}, {7, {"Name", "Date", "Size"}}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.first);
        Dialog d(c.first);
        std::vector<wxString> titles;
        for (int col = 0; col < d.dialog->GetList()->GetColumnCount(); ++col)
        {
            wxListItem item;
            item.SetMask(wxLIST_MASK_TEXT);
            d.dialog->GetList()->GetColumn(col, item);
            titles.push_back(item.GetText());
        }
        EXPECT_EQ(titles, c.second);
    }
    Dialog d;
    EXPECT_EQ(d.dialog->FindWindow(wxID_OK)->GetLabel(), "&Open");
}

TEST(FileDialog, FoldersFirstThenFilesWithDateAndSize)
{
    Tree tree;
    Dialog d;
    d.dialog->SetCurrentFolder(tree.tmp.path());
    d.dialog->FillList();
    EXPECT_EQ(d.dialog->GetPathLine()->GetValue(), tree.folder());
    std::vector<wxString> names;
    for (long r = 0; r < d.dialog->GetList()->GetItemCount(); ++r)
        names.push_back(d.dialog->GetList()->GetItemText(r, 0));
    // The parent entry, sub and three files. This must stop the test on failure, as the lines
    // below index the first two names and step past them.
    ASSERT_EQ(names.size(), 5u);
    EXPECT_EQ(names[0], "..");
    EXPECT_EQ(names[1], "sub");
    // Compared as a set, so the order of the files among themselves is left open.
    EXPECT_EQ(std::set<wxString>(names.begin() + 2, names.end()),
              (std::set<wxString>{"data.bin", ".hidden", "empty.txt"}));
    EXPECT_EQ(d.cell("data.bin", 1), "2021-03-04 05:06:07");
    // The expected text comes from the wxWidgets formatter, given the 3 bytes of data.bin and one
    // decimal.
    EXPECT_EQ(d.cell("data.bin", 2), wxFileName::GetHumanReadableSize(wxULongLong(3), "", 1));
    EXPECT_EQ(d.cell("empty.txt", 2), "Not available");
    EXPECT_EQ(d.cell("sub", 1), "");
    EXPECT_EQ(d.cell("sub", 2), "");
}

// A name the system decodes to a code beyond U+10FFFF (F4 90 80 80) can be neither shown nor opened again:
// the dialog lists the rest of the folder without it.
TEST(FileDialog, NamesThatDecodeToNoCharacterAreNotListed)
{
    // The first name puts the bytes in a folder's name, the second in a file's.
    for (const char* name : {"folder\xF4\x90\x80\x80/x", "file\xF4\x90\x80\x80.bin"})
    {
        SCOPED_TRACE(name);
        Tree tree;
        tree.tmp.writeNamedBytes(name, "x");
        Dialog d;
        d.dialog->SetCurrentFolder(tree.tmp.path());
        d.dialog->FillList();
        std::set<wxString> names;
        for (long r = 0; r < d.dialog->GetList()->GetItemCount(); ++r)
            names.insert(d.dialog->GetList()->GetItemText(r, 0));
        EXPECT_EQ(names, (std::set<wxString>{"..", "sub", "data.bin", ".hidden", "empty.txt"}));
    }
}

TEST(FileDialog, ASelectedFileIsTakenAfterTheTimerAndEnablesOpen)
{
    Tree tree;
    Dialog d;
    d.dialog->SetCurrentFolder(tree.tmp.path());
    d.dialog->Show();
    d.dialog->FillList();
    EXPECT_FALSE(d.openEnabled());
    EXPECT_EQ(d.dialog->GetSelectedFilePath(), "");

    // Selects the row without a mouse press, as the keyboard does; clickRow sends the press first.
    d.dialog->GetList()->SetItemState(d.row("data.bin"), wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    // Taken only when the single-click timer fires.
    EXPECT_TRUE(d.dialog->GetTimer().IsRunning());
    EXPECT_EQ(d.dialog->GetTimer().GetInterval(), FileDialog::TIMER_PERIOD_MS);
    EXPECT_TRUE(d.dialog->GetTimer().IsOneShot());
    EXPECT_EQ(d.dialog->GetPathLine()->GetValue(), tree.folder());
    ASSERT_TRUE(runEventLoopUntil([&] { return !d.dialog->GetSelectedFilePath().empty(); }, 20000));
    EXPECT_EQ(d.dialog->GetSelectedFilePath(), tree.folder() + "data.bin");
    EXPECT_EQ(d.dialog->GetPathLine()->GetValue(), tree.folder() + "data.bin");
    EXPECT_TRUE(d.openEnabled());

    // A folder chosen by keyboard afterwards shows the folder but keeps the file as the result.
    d.dialog->GetList()->SetItemState(d.row("sub"), wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    // Waits on the timer, because the selected path is already filled from data.bin and would end
    // the wait at once.
    ASSERT_TRUE(runEventLoopUntil([&] { return !d.dialog->GetTimer().IsRunning(); }, 20000));
    // Selected without a press, sub is not entered: the current folder stays the tree's root.
    EXPECT_EQ(d.dialog->GetCurrentFolder(), tree.folder());
    EXPECT_EQ(d.dialog->GetPathLine()->GetValue(), tree.folder());
    EXPECT_EQ(d.dialog->GetSelectedFilePath(), tree.folder() + "data.bin");
}

TEST(FileDialog, AClickOnAFolderEntersItAndTheParentEntryClimbs)
{
    Tree tree;
    Dialog d;
    d.dialog->SetCurrentFolder(tree.tmp.path());
    d.dialog->Show();
    d.dialog->FillList();
    ASSERT_TRUE(clickRow(d.dialog->GetList(), d.row("sub")));
    ASSERT_TRUE(
        runEventLoopUntil([&] { return d.dialog->GetCurrentFolder() == tree.folder() + "sub/"; }, 20000));
    // Finding inner shows that the list was refilled, not just the path changed.
    EXPECT_NE(d.row("inner"), -1);
    EXPECT_EQ(d.dialog->GetPathLine()->GetValue(), tree.folder() + "sub/");

    ASSERT_TRUE(clickRow(d.dialog->GetList(), d.row("..")));
    ASSERT_TRUE(runEventLoopUntil([&] { return d.dialog->GetCurrentFolder() == tree.folder(); }, 20000));
    EXPECT_NE(d.row("data.bin"), -1);
    EXPECT_FALSE(d.openEnabled());
}

TEST(FileDialog, FolderPathsAreNormalised)
{
    Tree tree;
    Dialog d;
    d.dialog->SetCurrentFolder(tree.tmp.path());
    const std::pair<wxString, wxString> cases[] = {
        {"sub", "sub/"}, {"./sub/inner/..", "sub/"}, {"sub//inner/.", "sub/inner/"}, {"..", ""}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.first);
        // Each case is relative to the current folder, which OpenFolder moves. Without this reset
        // the second case would start from sub/ and look for sub/sub/inner.
        d.dialog->SetCurrentFolder(tree.tmp.path());
        ASSERT_TRUE(d.dialog->OpenFolder(c.first));
        if (c.first == "..")
        {
            // GetPath() drops the last component of the temp path and returns the parent without a
            // trailing separator, so one is added.
            EXPECT_EQ(d.dialog->GetCurrentFolder(), wxFileName(tree.tmp.path()).GetPath() + "/");
        }
        else
        {
            EXPECT_EQ(d.dialog->GetCurrentFolder(), tree.folder() + c.second);
        }
        EXPECT_TRUE(d.dialog->GetCurrentFolder().EndsWith("/"));
    }
}

TEST(FileDialog, AFolderThatCannotBeReadIsReportedAndTheListStays)
{
    Tree tree;
    wxFileName::Mkdir(tree.tmp.file("gone"));
    RecordingPresenter presenter;
    // Declared after the presenter, so it goes out of scope before the object it refers to.
    ErrorPresenter::Scoped scoped(presenter);
    Dialog d;
    d.dialog->SetCurrentFolder(tree.tmp.path());
    d.dialog->Show();
    d.dialog->FillList();
    ASSERT_NE(d.row("gone"), -1);
    // Removed only after the list was filled, so its row is still there to click while the folder
    // is gone from disk.
    wxFileName::Rmdir(tree.tmp.file("gone"));
    ASSERT_TRUE(clickRow(d.dialog->GetList(), d.row("gone")));
    ASSERT_TRUE(runEventLoopUntil([&] { return !presenter.errors.empty(); }, 20000));
    EXPECT_TRUE(presenter.errors[0].Contains("gone"));
    EXPECT_EQ(d.dialog->GetCurrentFolder(), tree.folder());
    EXPECT_NE(d.row("data.bin"), -1);
    EXPECT_EQ(d.dialog->GetPathLine()->GetValue(), tree.folder());
}

TEST(FileDialog, ShowModalWithoutAFolderListsTheProgramFolder)
{
    Tree tree;
    DirHelper::Scope dirs;
    DirHelper::SetPath(DH_PROGRAM, tree.tmp.path());
    Dialog d;
    wxString shown;
    long rows = 0;
    // Queued before ShowModal(), which blocks, so it runs inside the modal loop once the list is
    // filled. It copies what it sees and then presses Cancel, without which ShowModal() would not
    // return.
    d.dialog->CallAfter([&] {
        shown = d.dialog->GetPathLine()->GetValue();
        rows = d.dialog->GetList()->GetItemCount();
        wxCommandEvent cancel(wxEVT_BUTTON, wxID_CANCEL);
        d.dialog->FindWindow(wxID_CANCEL)->GetEventHandler()->ProcessEvent(cancel);
    });
    EXPECT_EQ(d.dialog->ShowModal(), wxID_CANCEL);
    EXPECT_EQ(shown, tree.folder());
    EXPECT_EQ(rows, 5);
    EXPECT_EQ(d.dialog->GetSelectedFilePath(), "");
}
