// The error reports in the started program: the store of sent reports opened in the reports folder and
// registered, and the start-up check of their states, which asks the support service only when the user's
// preference says so.
#include "errorreport/ErrorReportDesc.h"
#include "errorreport/ErrorReportManager.h"
#include "errorreport/ReportJobs.h"
#include "tests/app/MainFrameTestSupport.h"
#include "tests/support/WebTestServer.h"

#include "app/ErrorReportWindows.h"
#include "app/MainFrameIds.h"
#include "app/WindowRegistry.h"
#include "canvas/bcLabel.h"
#include "errorreport/ui/ErrorReportDialog.h"
#include "errorreport/ui/ErrorReportListDialog.h"

#include <wx/filename.h>
#include <wx/textctrl.h>

#include <functional>

namespace {
using mainframetest::MainFrameStart;

using mainframetest::whenModal;

class ErrorReportStart : public MainFrameStart
{
protected:
    /// Starts offline with the settings trusting the service's certificate: reports go over https only.
    MainFrame* startTrusting(const WebTestServer& server)
    {
        return startWith("comm_enabled=0\nport=" + temp.file("none") +
                             "\n[webservice]\nca_file=" + server.caFile() + "\n",
                         {"-triggerlog"});
    }

    ~ErrorReportStart() override
    {
        closeWindow();
        ErrorReportHelper::Shutdown();
        ErrorReportDesc::SetServer(wxString());
    }
};

TEST_F(ErrorReportStart, TheStoreIsRegisteredAndTheStartUpCheckAsksForTheStoredReports)
{
    WebTestServer server;
    ASSERT_TRUE(server.ok());
    ErrorReportDesc::SetServer(server.secureBase() + "/quordesk/bugreports/");
    server.writeWorkFile("reports-status.json", R"({"statusdesc":{},"statuses":[]})");

    MainFrame* frame = startTrusting(server);
    ASSERT_TRUE(frame);
    auto* store = wxDynamicCast(QuorContextHelper::getObject("ErrorReportManagerIF"), ErrorReportManagerIF);
    ASSERT_TRUE(store);
    EXPECT_TRUE(wxFileName::FileExists(MainFrame::ErrorReportsDir() + "/reports.db"));
    store->AddReport("http://s/r/1", wxDateTime::Now(), wxVariant("K1"));
    // The preference is off: nothing was asked.
    runEventLoopFor(200);
    EXPECT_FALSE(wxFileName::FileExists(server.workFile("status-request.txt")));
    closeWindow();

    QDPreferences::SetValue("/general/check_for_reports_changes", 1L);
    ASSERT_TRUE(startAsItIs({"-triggerlog"}));
    EXPECT_TRUE(runEventLoopUntil(
        [&] { return wxFileName::FileExists(server.workFile("status-request.txt")); }, 30000));
    EXPECT_EQ(TempDir::read(server.workFile("status-request.txt")), "K1");
    QDPreferences::SetValue("/general/check_for_reports_changes", 0L);
}

TEST_F(ErrorReportStart, TheMenuAndTheExceptionBoxOpenTheReportDialogOverTheRegisteredStore)
{
    MainFrame* frame = start();
    ASSERT_TRUE(frame);
    wxString title;
    whenModal<ErrorReportDialog>([&](ErrorReportDialog& dialog) {
        title = dialog.GetTitle();
        dialog.Click(ErrorReportDialog::ID_CLOSE);
    });
    wxCommandEvent menu(wxEVT_MENU, idMenuSharingCenter);
    frame->ProcessWindowEvent(menu);
    EXPECT_EQ(title, "Sharing center");

    // The exception box's "Send report": the error mode on the new report's page with the exception text.
    wxVariantHash info;
    info["msg"] = wxVariant("Unhandled exception: table index out of range");
    info["skip_opening_panel"] = wxVariant(true);
    int page = -1;
    wxString message;
    whenModal<ErrorReportDialog>([&](ErrorReportDialog& dialog) {
        title = dialog.GetTitle();
        page = dialog.CurrentPage();
        message = dialog.MessageCtrl()->GetValue();
        dialog.Close();
    });
    frame->ShowErrorReportDialog(0, info);
    EXPECT_EQ(title, "Error reporting");
    EXPECT_EQ(page, 1);
    EXPECT_EQ(message, "Unhandled exception: table index out of range");
}

TEST_F(ErrorReportStart, ChangedStatesAtStartUpOpenTheListOfTheChangedReports)
{
    WebTestServer server;
    ASSERT_TRUE(server.ok());
    ErrorReportDesc::SetServer(server.secureBase() + "/quordesk/bugreports/");
    server.writeWorkFile(
        "reports-status.json",
        R"J({"statusdesc":{"2":{"title":"Fixed","color":"rgba(0,128,0,255)"}},)J"
        R"J("statuses":[{"key":"K1","status":2,"cc":1,"ac":0},{"key":"K2","status":0,"cc":0,"ac":0}]})J");
    MainFrame* frame = startTrusting(server);
    ASSERT_TRUE(frame);
    auto* store = wxDynamicCast(QuorContextHelper::getObject("ErrorReportManagerIF"), ErrorReportManagerIF);
    ASSERT_TRUE(store);
    store->AddReport("http://s/r/1", wxDateTime::Now(), wxVariant("K1"));
    store->AddReport("http://s/r/2", wxDateTime::Now(), wxVariant("K2"));
    closeWindow();

    QDPreferences::SetValue("/general/check_for_reports_changes", 1L);
    wxString title;
    bool unchangedShown = true;
    wxString status;
    bool opened = false;
    whenModal<ErrorReportListDialog>([&](ErrorReportListDialog& list) {
        opened = true;
        title = list.GetTitle();
        unchangedShown = list.Row("K2")->find("timeLabel")->second->IsShown();
        status = dynamic_cast<bcLabel*>(list.Row("K1")->find("status")->second)->GetLabel();
        list.EndModal(wxID_OK);
    });
    ASSERT_TRUE(startAsItIs({"-triggerlog"}));
    EXPECT_TRUE(runEventLoopUntil([&] { return opened; }, 30000));
    EXPECT_EQ(title, "Latest reports (show only if the report status has been changed)");
    EXPECT_FALSE(unchangedShown);
    EXPECT_EQ(status, "Fixed!");
    QDPreferences::SetValue("/general/check_for_reports_changes", 0L);
}
} // namespace

TEST_F(ErrorReportStart, TheReportTakesTheLogTheUserLooksAtTheReplayedOneOverTheLastRecorded)
{
    // A drive replayed after the ECU was recorded into a log of its own.
    const wxString replayed = writeSampleDrive();
    ASSERT_FALSE(replayed.empty());
    MainFrame* frame = startWith("comm_enabled=0\n", {"-play", replayed});
    ASSERT_TRUE(frame);
    QuorDeskController* controller = frame->GetController();
    ASSERT_TRUE(runEventLoopUntil([&] { return controller->getInputFileName() == replayed; }, 30000));
    controller->getECULogControl().setECULog(true, false);
    controller->getECULogControl().setECULog(false, false);
    const wxString recorded = controller->getLogFileName();
    ASSERT_FALSE(recorded.empty()) << "the recording named no file";
    ASSERT_NE(recorded, replayed);

    // What the report dialog is handed, as the user's Error reporting command opens it.
    std::vector<wxString> packed;
    WindowRegistry::RegisterWindow("Error reporting", [&](wxWindow*, const wxVariantHash& args) {
        auto found = args.find("quorlog");
        packed.push_back(found == args.end() ? wxString("(none)") : found->second.GetString());
        return true;
    });
    const struct
    {
        const char* input;
        int command; // 0: as started
        wxString log;
    } cases[] = {{"the replayed log", 0, replayed}, {"the ECU", idSelectInputECUFast, recorded}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.input);
        if (c.command)
        {
            wxCommandEvent choose(wxEVT_MENU, c.command);
            frame->ProcessWindowEvent(choose);
            runEventLoopFor(50);
        }
        packed.clear();
        wxCommandEvent report(wxEVT_MENU, idMenuErrorReport);
        frame->ProcessWindowEvent(report);
        ASSERT_TRUE(runEventLoopUntil([&] { return !packed.empty(); }, 30000));
        EXPECT_EQ(packed.front(), c.log);
    }
    RegisterErrorReportWindows();
}
