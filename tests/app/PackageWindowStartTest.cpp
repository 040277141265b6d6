// The firmware package window in the started program: the firmware menu's web entry opens it on the package
// service named in the settings, and it lists what the service offers.
#include "tests/app/MainFrameTestSupport.h"
#include "tests/support/WebTestServer.h"

#include "app/MainFrameIds.h"
#include "firmware/ui/FwWebToolHelper.h"

#include <wx/listctrl.h>

using mainframetest::MainFrameStart;

TEST_F(MainFrameStart, TheFirmwareWebEntryOpensThePackageWindowOnTheService)
{
    WebTestServer server;
    ASSERT_TRUE(server.ok());
    server.writeWorkFile("pkg-k7_firmware_1.2.33.zip", "PK\x05\x06" + std::string(18, '\0'));
    MainFrame* frame = startWith("comm_enabled=0\nport=" + temp.file("none") +
                                     "\n[webservice]\nbaseserver=" + server.secureBase() +
                                     "/pkgdir\nhandler=\nca_file=" + server.caFile() + "\n",
                                 {"-triggerlog"});
    ASSERT_TRUE(frame);
    wxCommandEvent menu(wxEVT_MENU, idMenuFirmwareWeb);
    frame->ProcessWindowEvent(menu);
    WebInterfacePanel* panel = nullptr;
    ASSERT_TRUE(runEventLoopUntil(
        [&] {
            for (wxWindow* window : wxTopLevelWindows)
                if (auto* found = dynamic_cast<WebInterfacePanel*>(window))
                    panel = found;
            return panel && panel->remoteList()->GetItemCount() == 1;
        },
        30000));
    EXPECT_EQ("Firmware package downloader and installer", panel->GetTitle());
    EXPECT_EQ("k7_firmware_1.2.33.zip", WebInterfacePanel::GetListCtrlCellText(panel->remoteList(), 0, 0));
    panel->Destroy();
}
