// The data-file updater in the started program: the start-up check asks the service named in the settings
// and brings the changed files into the data-file overlay; the menu's forced check compares them again.
#include "tests/app/MainFrameTestSupport.h"
#include "tests/support/WebTestServer.h"

#include "app/MainFrameIds.h"
#include "common/FileHelper.h"
#include "controls/ConfirmationDialog.h"
#include "controls/InfoWindow.h"
#include "parsers/MTConfigData.h"
#include "parsers/MTConfigHelper.h"
#include "web/QDFilesUpdater.h"

#include <wx/filename.h>

namespace {
using mainframetest::MainFrameStart;

/// Answers the updater's question with Yes whenever it is up.
void answerYesWhenAsked(wxStopWatch clock = wxStopWatch())
{
    wxTheApp->CallAfter([clock] {
        for (wxWindow* window : wxTopLevelWindows)
            if (auto* dialog = dynamic_cast<ConfirmationDialog*>(window))
                if (dialog->IsModal())
                {
                    dialog->EndModal(wxID_YES);
                    return;
                }
        if (clock.Time() < 30000)
            answerYesWhenAsked(clock);
    });
}
} // namespace

TEST_F(MainFrameStart, TheStartUpCheckBringsChangedDataFilesIntoTheOverlay)
{
    WebTestServer server;
    ASSERT_TRUE(server.ok());
    const std::string content = "[k7]\nversion=2\n";
    const wxString probe = temp.write("probe.ini", content);
    server.writeWorkFile("files/fw/k7.ini", content);
    server.writeWorkFile("files/list.txt", (server.secureBase() + "/files/|T1\n").ToStdString() +
                                               FileHelper::GetMD5File(probe).ToStdString() + " fw/k7.ini\n");
    answerYesWhenAsked();
    MainFrame* frame = startWith("comm_enabled=0\nport=" + temp.file("none") +
                                     "\n[webservice]\nbaseserver=" + server.secureBase() +
                                     "/files\ninihandler=list.txt\nca_file=" + server.caFile() + "\n",
                                 {"-triggerlog"});
    ASSERT_TRUE(frame);
    const wxString overlay = DirHelper::GetPath(DH_DATA_OVERLAY, true) + "fw" + DirHelper::Separ() + "k7.ini";
    ASSERT_TRUE(runEventLoopUntil([&] { return wxFileName::FileExists(overlay); }, 30000));
    ASSERT_TRUE(runEventLoopUntil([] { return !QDFilesUpdater::m_isRunning; }, 30000));
    EXPECT_EQ(content, TempDir::read(overlay));
    EXPECT_EQ(overlay, DirHelper::FindDataFile("fw/k7.ini"));
    EXPECT_EQ("T1\n", TempDir::read(DirHelper::GetPath(DH_CONFIG, true) + "filesupdate.cfg"));

    // The menu's forced check compares again and finds nothing new.
    wxCommandEvent menu(wxEVT_MENU, idQDFilesUpdateManually);
    frame->ProcessWindowEvent(menu);
    EXPECT_TRUE(runEventLoopUntil(
        [] { return InfoWindow::FindShown("No new/modified files found") != nullptr; }, 30000));
}

TEST_F(MainFrameStart, AnUpdatedDescriptionInTheOverlayIsTheOneLoadedForTheFirmware)
{
    // The sample drive over the sample firmware, whose description lies in the program's config folder;
    // the updater brought a newer copy of it (one constant more) into the overlay.
    const wxString log = writeSampleDrive();
    ASSERT_FALSE(log.empty());
    std::string updated = TempDir::read(temp.file("config/quorDesk-k7-1.1.90.ini"));
    const size_t page = updated.find("page = 2\n");
    ASSERT_NE(page, std::string::npos);
    updated.insert(page + 9, "updatedMark = scalar, U08, 0, \"\", 1, 0, 0, 255, 0\n");
    temp.write("datafiles/config/quorDesk-k7-1.1.90.ini", updated);
    // Started on the log as a tuner starts it on a drive: the description of the log's firmware is loaded.
    ASSERT_TRUE(startWith("comm_enabled=0\nport=" + temp.file("none") + "\n", {"-play", log}));
    ASSERT_TRUE(runEventLoopUntil(
        [] {
            const MTConfigData* data = MTConfigHelper::getMTConfigData();
            return data && data->getSymbol("veTable") != nullptr;
        },
        30000));
    EXPECT_NE(MTConfigHelper::getMTConfigData()->getSymbol("updatedMark"), nullptr)
        << "the overlay's copy was loaded";
}

// Update ini files from web against a server whose certificate is not trusted: the refusal is told with the
// host, not as a missing network, and nothing is downloaded.
TEST_F(MainFrameStart, AnUntrustedCertificateOfTheUpdateServerIsToldWithItsHost)
{
    WebTestServer server;
    ASSERT_TRUE(server.ok());
    server.writeWorkFile("files/list.txt", (server.secureBase() + "/files/|T1\n").ToStdString());
    MainFrame* frame = startWith("comm_enabled=0\nport=" + temp.file("none") +
                                     "\n[webservice]\nbaseserver=" + server.secureBase() +
                                     "/files\ninihandler=list.txt\nca_file=" + server.otherCaFile() + "\n",
                                 {"-triggerlog"});
    ASSERT_TRUE(frame);
    ASSERT_TRUE(runEventLoopUntil([] { return !QDFilesUpdater::m_isRunning; }, 30000));
    wxCommandEvent menu(wxEVT_MENU, idQDFilesUpdateManually);
    frame->ProcessWindowEvent(menu);
    const wxString told =
        wxString::Format("The file list was not downloaded: the certificate of 127.0.0.1:%d "
                         "was refused (SSL certificate problem: ",
                         server.securePort());
    EXPECT_TRUE(runEventLoopUntil(
        [&] {
            for (const wxString& message : InfoWindow::ActiveMessages())
                if (message.StartsWith(told))
                    return true;
            return false;
        },
        30000));
    EXPECT_FALSE(wxFileName::FileExists(DirHelper::GetPath(DH_CONFIG, true) + "filesupdate.cfg"));
}

// Update ini files from web with a proxy port setting that is no port: the setting is told, not a server that
// does not answer ("Downloading the file list from the server is failed").
TEST_F(MainFrameStart, AProxyPortThatIsNoPortIsToldAsTheSettingByTheFilesUpdate)
{
    WebTestServer server;
    ASSERT_TRUE(server.ok());
    server.writeWorkFile("files/list.txt", (server.secureBase() + "/files/|T1\n").ToStdString());
    MainFrame* frame = startWith("comm_enabled=0\nport=" + temp.file("none") +
                                     "\n[webservice]\nbaseserver=" + server.secureBase() +
                                     "/files\ninihandler=list.txt\nca_file=" + server.caFile() + "\n",
                                 {"-triggerlog"});
    ASSERT_TRUE(frame);
    ASSERT_TRUE(runEventLoopUntil([] { return !QDFilesUpdater::m_isRunning; }, 30000));
    QDPreferences::Scope preferences;
    QDPreferences::SetValue("/web/proxy_enabled", 1L);
    QDPreferences::SetValue("/web/proxy_host", "127.0.0.1");
    QDPreferences::SetValue("/web/proxy_port", wxString("8080x"));
    wxCommandEvent menu(wxEVT_MENU, idQDFilesUpdateManually);
    frame->ProcessWindowEvent(menu);
    const wxString told =
        "The file list was not downloaded: the proxy port 8080x is not a port from 0 to 65535 "
        "(Preferences > Network, \"Proxy port\").";
    EXPECT_TRUE(runEventLoopUntil(
        [&] {
            for (const wxString& message : InfoWindow::ActiveMessages())
                if (message == told)
                    return true;
            return false;
        },
        30000));
}
