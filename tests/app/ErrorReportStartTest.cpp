// The error reports in the started program: the store of sent reports opened in the reports folder and
// registered, and the start-up check of their states, which asks the support service only when the user's
// preference says so.
#include "errorreport/ErrorReportDesc.h"
#include "errorreport/ErrorReportManager.h"
#include "errorreport/ReportJobs.h"
#include "tests/app/MainFrameTestSupport.h"
#include "tests/support/WebTestServer.h"

#include <wx/filename.h>

namespace {
using mainframetest::MainFrameStart;

class ErrorReportStart : public MainFrameStart
{
protected:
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
    ErrorReportDesc::SetServer(server.base() + "/quordesk/bugreports/");
    server.writeWorkFile("reports-status.json", R"({"statusdesc":{},"statuses":[]})");

    MainFrame* frame = start();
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
} // namespace
