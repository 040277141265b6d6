// The open dialog through the real start-up: "Open Quor files advanced" of the File menu lists the folder
// of the newest log with its details, and "&Open" on a log makes it the main window's input.
#include "app/MainFrame.h"
#include "app/MainFrameIds.h"
#include "app/QuorDeskController.h"
#include "app/SampleLog.h"
#include "config/RecentQuorFiles.h"
#include "filebrowser/ui/FileOpenDlg.h"
#include "loghistory/LogHistoryBase.h"
#include "tests/app/MainFrameTestSupport.h"
#include "tests/support/EventLoop.h"

#include <gtest/gtest.h>

#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/modalhook.h>
#include <wx/textctrl.h>

namespace {
using mainframetest::MainFrameStart;

/// Looks at the open dialog as the user sees it and chooses one row with "&Open".
class ChooseInOpenDialog : public wxModalDialogHook
{
public:
    // The hook works from construction to destruction, so its scope decides which modal dialogs it
    // answers.
    explicit ChooseInOpenDialog(const wxString& row) : m_row(row) { Register(); }
    ~ChooseInOpenDialog() override { Unregister(); }
    wxString folder, title;
    std::vector<wxString> rows;
    int opened = 0;

protected:
    // wxWidgets calls this before a modal dialog is shown. A result other than wxID_NONE becomes
    // ShowModal's result and the dialog never appears, so its list must already be filled by now.
    int Enter(wxDialog* dialog) override
    {
        auto* open = dynamic_cast<FileOpenDlg*>(dialog);
        // Any other dialog is cancelled, which keeps it from blocking the test, and is not counted
        // in opened.
        if (!open)
            return wxID_CANCEL;
        ++opened;
        folder = open->GetFolder();
        title = open->GetTitle();
        for (int i = 0; i < open->list()->GetItemCount(); ++i)
            rows.push_back(open->list()->GetItemText(i, 0));
        // The search from -1 starts at the first row and gives -1 if the name is missing. The
        // dialog is then cancelled, but folder, title and rows are already recorded for the
        // checks.
        const long row = open->list()->FindItem(-1, m_row);
        if (row == -1)
            return wxID_CANCEL;
        open->list()->SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
        open->fileNameCtrl()->SetValue(m_row);
        return wxID_OK;
    }
    // The base class requires this override; it is not called for dialogs that Enter has answered.
    void Exit(wxDialog*) override {}

private:
    wxString m_row;
};
} // namespace

TEST_F(MainFrameStart, TheFileMenusAdvancedOpenListsTheNewestLogsFolderAndOpensTheChosenLog)
{
    const wxString sample = QUOR_SOURCE_DIR "/resources/sample/quorDesk-k7-1.1.90.ini";
    temp.write("config/quorDesk-k7-1.1.90.ini", TempDir::read(sample));
    wxMkdir(temp.file("drives"));
    const wxString log = temp.file("drives/track.quorlog");
    wxString error;
    ASSERT_TRUE(SampleLog::Write(sample, log, 1, &error)) << error;
    MainFrame* frame = start();
    ASSERT_TRUE(frame);
    // Marks the log as a recent file before the command runs, since the dialog takes its folder
    // from there.
    RecentQuorFiles::updateFile(log, true);

    ASSERT_TRUE(frame->GetFileMenu()->FindItem(MENU_ID_FILEOPEN2)) << "the File menu offers it";
    // Must exist before the command is sent: the dialog opens and is answered inside
    // ProcessWindowEvent.
    ChooseInOpenDialog choose("track.quorlog");
    wxCommandEvent command(wxEVT_MENU, MENU_ID_FILEOPEN2);
    frame->ProcessWindowEvent(command);
    ASSERT_EQ(choose.opened, 1) << "the dialog came up";
    EXPECT_EQ(choose.title, "Open QUOR related files");
    EXPECT_EQ(choose.folder, temp.file("drives") + "/");
    EXPECT_EQ(choose.rows, std::vector<wxString>{"track.quorlog"});
    EXPECT_TRUE(wxFileExists(temp.file("drives/quordetails.db")));
    // The log may still be loading when the command returns, so the history is polled until it
    // holds records.
    EXPECT_TRUE(runEventLoopUntil(
        [&] { return frame->GetController()->getLogHistory()->getHistoryCount(1) > 0; }, 20000))
        << "the chosen log is the main window's input";
}
