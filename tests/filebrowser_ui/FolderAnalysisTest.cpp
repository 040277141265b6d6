// "Analyze all files in current directory" over real logs: each log is read over a description of its own
// firmware found in the config folder, its figures reach the folder's details database and the list, a
// log of an undescribed firmware is named, and the program's own description stays as it was.
#include "filebrowser/ui/FileOpenDlg.h"

#include "canvas/BitmapCanvasSystemSettings.h"
#include "common/DirHelper.h"
#include "filebrowser/FileAnalyzeSQL.h"
#include "filebrowser/FileDialogSettings.h"
#include "filebrowser/FileOpenSQL.h"
#include "parsers/MTConfigHelper.h"
#include "tests/support/EventLoop.h"
#include "tests/support/LogWorld.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <wx/listctrl.h>
#include <wx/statbmp.h>
#include <wx/textctrl.h>
#include <wx/toolbar.h>

namespace {

// The description of the logs' firmware: the same realtime layout as the log world's channels.
const char* const Description = "[MegaTune]\nsignature = \"Quor k7 sig\"\n"
                                "[OutputChannels]\n"
                                "rpm = scalar, U16, 0, \"rpm\", 1, 0, 0, 9000, 0\n"
                                "map = scalar, U08, 2, \"kPa\", 1, 0, 0, 255, 0\n";

// Finds a tool's id by its label, and gives wxID_NONE when no tool has that label.
int ToolId(FileOpenDlg& dialog, const wxString& label)
{
    wxToolBar* bar = dialog.toolBar();
    for (size_t i = 0; i < bar->GetToolsCount(); ++i)
        if (bar->GetToolByPos(static_cast<int>(i))->GetLabel() == label)
            return bar->GetToolByPos(static_cast<int>(i))->GetId();
    return wxID_NONE;
}

} // namespace

TEST(FolderAnalysisTest, EachLogIsReadOverItsOwnFirmwaresDescriptionAndTheProgramsIsLeftAlone)
{
    // The progress window draws with the program's canvas colours.
    BitmapCanvasSystemSettings::Init(-1);
    TempDir config;
    DirHelper::Scope folders;
    FileDialogSettings::close();
    DirHelper::SetPath(DH_CONFIG, config.path());
    // The config folder holds a description for version 1.2.23 alone, so a log of version 9.9.9
    // has none to be read over.
    config.write("quorDesk-k7-1.2.23.ini", Description);

    lhtest::LogWorld logs;
    const wxString ramp = logs.rampLog("a-ramp.quorlog", 4, 25);
    StringHash steady;
    steady["rpm"] = "time / 20";
    steady["map"] = "55";
    const wxString second = logs.generate("b-steady.quorlog", 2, 25, steady);
    // The version applies to logs written from here on. The order matters: the two logs above keep
    // the described firmware, and only the third gets the undescribed one.
    logs.info.setFirmwareVersion("9.9.9");
    const wxString undescribed = logs.rampLog("c-other.quorlog", 1, 25);
    ASSERT_FALSE(ramp.empty() || second.empty() || undescribed.empty());

    // An empty description stands in as the program's own. If the analysis loaded symbols into the
    // global one instead of a description of its own, "rpm" would turn up here afterwards.
    MTConfigData program;
    MTConfigData* const before = MTConfigHelper::s_mtConfigData;
    MTConfigHelper::s_mtConfigData = &program;
    std::vector<wxString> asked;
    // The asker takes the place of the message box: it records the question and answers OK, so
    // nothing waits for a user. It holds a reference to the local vector and must therefore be
    // taken out before the test ends.
    FileOpenDlg::SetAsker([&](const wxString& text, const wxString&, long) {
        asked.push_back(text);
        return wxOK;
    });
    {
        FileOpenDlg dialog(nullptr, "Open", logs.dir.path() + "/", 7);
        const int analyze = ToolId(dialog, "Analyze all files in current directory");
        ASSERT_NE(analyze, wxID_NONE);
        wxCommandEvent press(wxEVT_TOOL, analyze);
        // The question is asked inside this call, so its text can be checked right after it. The
        // analysis itself goes on in the event loop, which is why the test then waits for
        // isAnalysing to turn false.
        dialog.ProcessWindowEvent(press);
        ASSERT_EQ(asked.size(), 1u);
        // It closes nothing, and says so.
        EXPECT_TRUE(asked[0].Contains("a log that is open stays open")) << asked[0];
        EXPECT_FALSE(asked[0].Contains("closed")) << asked[0];
        ASSERT_TRUE(runEventLoopUntil([&] { return !dialog.isAnalysing(); }, 30000));
        // One error for three logs: the log without a description is reported, and it does not
        // stop the others from being analysed.
        ASSERT_EQ(dialog.analysisErrors().size(), 1u);
        EXPECT_NE(dialog.analysisErrors()[0].Find("c-other.quorlog"), wxNOT_FOUND);
    }
    FileOpenDlg::SetAsker({});
    // The global pointer has to be put back before the local description it points to is
    // destroyed.
    MTConfigHelper::s_mtConfigData = before;
    EXPECT_TRUE(program.getSymbolMgr().getSymbol("rpm") == nullptr)
        << "the program's description is untouched";

    // The figures are read through a new object on the same folder, so they show what the analysis
    // stored and not what the dialog still had in memory.
    FileOpenSQL details(nullptr);
    details.setPath(logs.dir.path());
    std::map<wxString, std::pair<int, int>> figures;
    for (const auto& info : details.getFiles(1, FO_BY_NAME, true))
        figures[info->fileName] = {info->rpmMax, info->mapMax};
    // The second log shows how the maximum comes about: its rpm is time / 20, and 98 is the value
    // at time 1960. With 2 x 25 = 50 records 40 apart, the last one falls at 49 x 40 = 1960. Its
    // map is the constant 55.
    EXPECT_EQ(figures["a-ramp.quorlog"], std::make_pair(396, 40));
    EXPECT_EQ(figures["b-steady.quorlog"], std::make_pair(98, 55));
    // A log missing from the map would read as 0 here, because [] inserts a zero pair. The -1
    // therefore also shows that the log has a row, with no maximum stored.
    EXPECT_EQ(figures["c-other.quorlog"].first, -1) << "an undescribed firmware is not analysed";
    FileAnalyzeSQL::close();
    FileDialogSettings::close();
}

TEST(FolderAnalysisTest, TheRoutePreviewFollowsItsToolAndARowWithoutGpsDisablesTheExport)
{
    TempDir config;
    DirHelper::Scope folders;
    FileDialogSettings::close();
    DirHelper::SetPath(DH_CONFIG, config.path());
    lhtest::LogWorld logs;
    ASSERT_FALSE(logs.rampLog("a.quorlog", 1, 25).empty());
    FileOpenDlg dialog(nullptr, "Open", logs.dir.path() + "/", 7);
    EXPECT_FALSE(dialog.previewPanel()->IsShown());
    const int route = ToolId(dialog, "Show GPS route");
    const int exportGps = ToolId(dialog, "Export GPS data to XML format");
    ASSERT_NE(route, wxID_NONE);
    EXPECT_FALSE(dialog.toolBar()->GetToolEnabled(exportGps));
    // The event's integer carries the tool's checked state, and the panel must follow it both
    // ways. IsShown reports the panel's own flag, so the dialog itself need not be shown.
    for (int checked : {1, 0})
    {
        wxCommandEvent toggle(wxEVT_TOOL, route);
        toggle.SetInt(checked);
        dialog.ProcessWindowEvent(toggle);
        EXPECT_EQ(dialog.previewPanel()->IsShown(), checked == 1);
    }
    const long row = dialog.list()->FindItem(-1, "a.quorlog");
    ASSERT_NE(row, -1);
    // The event is made by hand and does not select the row in the list control. The handler has
    // to work from the row index in the event.
    wxListEvent select(wxEVT_LIST_ITEM_SELECTED, dialog.list()->GetId());
    select.m_itemIndex = row;
    dialog.list()->GetEventHandler()->ProcessEvent(select);
    EXPECT_EQ(dialog.fileNameCtrl()->GetValue(), "a.quorlog");
    EXPECT_FALSE(dialog.toolBar()->GetToolEnabled(exportGps))
        << "a log without GPS data has nothing to export";
    EXPECT_FALSE(dialog.preview()->GetBitmap().IsOk());
    FileDialogSettings::close();
}

TEST(FolderAnalysisTest, ADragThatEndsOutsideClosesTheDialogWithoutAFileAndOneOverItKeepsItOpen)
{
    TempDir config;
    DirHelper::Scope folders;
    FileDialogSettings::close();
    DirHelper::SetPath(DH_CONFIG, config.path());
    lhtest::LogWorld logs;
    // The folder is made before the dialog is built, so that the dialog's list has a row for it.
    wxMkdir(logs.dir.file("sub"));
    FileOpenDlg dialog(nullptr, "Open", logs.dir.path() + "/", 7);
    dialog.Show();
    // A folder row starts no drag but arms the close, which a drop on the dialog clears.
    const long folderRow = dialog.list()->FindItem(-1, "sub");
    ASSERT_NE(folderRow, -1);
    wxListEvent drag(wxEVT_LIST_BEGIN_DRAG, dialog.list()->GetId());
    drag.m_itemIndex = folderRow;
    dialog.list()->GetEventHandler()->ProcessEvent(drag);
    EXPECT_TRUE(dialog.isDragArmed());
    // The drop handler accepts even an empty list of files. What counts is that it runs before
    // afterDrag and clears the armed flag, so that afterDrag leaves the dialog open.
    EXPECT_TRUE(dialog.onDropFiles(wxArrayString()));
    EXPECT_FALSE(dialog.isDragArmed());
    dialog.afterDrag();
    EXPECT_TRUE(dialog.IsShown()) << "a drag that ended over the dialog keeps it open";

    // The same event arms the close again. This time no drop comes in between, so afterDrag finds
    // the flag still set and closes the dialog with the cancel code.
    dialog.list()->GetEventHandler()->ProcessEvent(drag);
    dialog.afterDrag();
    EXPECT_FALSE(dialog.IsShown());
    EXPECT_EQ(dialog.GetReturnCode(), wxID_CANCEL) << "no file chosen";
    FileDialogSettings::close();
}
