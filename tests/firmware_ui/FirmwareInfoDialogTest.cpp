/*
 * Checks the text shown for a device's firmware facts and the way the web tool's window comes out
 * of the stored settings. The first test compares infoText for three inputs and then builds the
 * real dialog once. The second walks one settings registry and one prompter through three states:
 * no server set, an empty descriptor, then a configured service. Its box counts add up from state
 * to state, so the steps depend on their order.
 */
#include "firmware/ui/FirmwareInfoDialog.h"

#include "config/ConfigHelper2.h"
#include "firmware/config/web/FirmwarePackageService.h"
#include "firmware/id/ECUInfo.h"
#include "firmware/id/FirmwareInfo.h"
#include "firmware/ui/FwWebToolHelper.h"
#include "tests/firmware_ui/FirmwareUiTestSupport.h"

#include <wx/frame.h>

#include <gtest/gtest.h>

TEST(FirmwareInfoDialog, TextOfTheFirmwareFacts)
{
    FirmwareInfo versionOnly;
    versionOnly.setDevice(ECUInfo::DEVICE_K7);
    versionOnly.setFirmwareVersion("1.4.0");
    FirmwareInfo modbus;
    // With DEVICE_NONE the text falls back to the "not available" message although a version is
    // set; the extra text then follows after a blank line.
    modbus.setDevice(ECUInfo::DEVICE_NONE);
    modbus.setFirmwareVersion("1.4.0");
    // The raw serial is taken from the object itself, so the expected text doesn't depend on how
    // an unset serial number is rendered.
    const wxString raw = versionOnly.getSerialNumberRawHEX();
    struct Case
    {
        const FirmwareInfo* info;
        const char* extra;
        wxString text;
    };
    const std::vector<Case> cases = {
        {nullptr, "", "Firmware info not available!"},
        {&modbus, "Realtime source: x\n", "Firmware info not available!\n\nRealtime source: x\n"},
        {&versionOnly, "",
         "Version: 1.4.0\nCompilationTime: \nSerialNumber: \nSerialNumber Raw: " + raw + "\nSignature: "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.text, FirmwareInfoDialog::infoText(c.info, c.extra));

    FirmwareInfoDialog dialog(nullptr, &versionOnly, "Config source: y", "Firmware Info", 0,
                              wxDefaultPosition);
    EXPECT_EQ("Firmware Info", dialog.GetTitle());
    EXPECT_NE(nullptr, dialog.FindWindow(wxID_OK));
}

TEST(FirmwareInfoDialog, TheWebToolTakesTheServiceFromTheSettings)
{
    // The fresh settings registry has to exist before the first open, since that step relies on no
    // server being configured.
    UiFolders folders;
    ScriptedPrompter prompter;
    RecordingPages pages;
    wxFrame top(nullptr, wxID_ANY, "top");
    wxTheApp->SetTopWindow(&top);
    // Counted after the host frame exists, so a window left behind by the refused open would
    // change the number.
    const size_t windows = wxTopLevelWindows.GetCount();
    EXPECT_EQ(nullptr, FwWebToolHelper::OpenFwWebTool(nullptr)) << "no server configured: no window";
    EXPECT_EQ(windows, wxTopLevelWindows.GetCount());
    ASSERT_EQ(1u, prompter.boxes.size());
    // The box names the setting and the file it goes into.
    EXPECT_EQ(
        "No firmware package server is set.\nEnter its address as \"baseserver\" in the \"[webservice]\" "
        "group of\n" +
            ConfigHelper2::getConfigFile(0) + "\nand open the tool again.",
        prompter.boxes[0].text);

    // A descriptor a caller got wrong is told as such, without an empty window behind the box.
    auto* wrong =
        new WebInterfacePanel(&top, -1, "Packages", wxDefaultPosition, wxDefaultSize, wxDEFAULT_FRAME_STYLE);
    wrong->Init(WIPDesc());
    EXPECT_FALSE(wrong->IsShown());
    ASSERT_EQ(2u, prompter.boxes.size());
    EXPECT_EQ("Wrong panel descriptor!", prompter.boxes[1].text);
    delete wrong;

    ConfigBase* settings = ConfigHelper2::getConfig(0);
    settings->saveValue("/webservice", "baseserver", "https://packages.example.org");
    settings->saveValue("/webservice", "handler", "list.php");
    // Fetched after both values are saved, because the descriptor takes them from the settings.
    const WIPDesc desc = WIPDescHelper::GetDefaultDesc();
    EXPECT_EQ("https://packages.example.org/list.php?command=list&type=k7firmware",
              FirmwarePackageService::GetListAddress(desc));
    EXPECT_EQ(15, desc.m_timeoutInSec);
    WebInterfacePanel* panel = FwWebToolHelper::OpenFwWebTool(&top);
    ASSERT_NE(nullptr, panel);
    EXPECT_EQ(&top, panel->GetParent());
    EXPECT_EQ("Firmware package downloader and installer", panel->GetTitle());
    EXPECT_TRUE(panel->IsShown());
    EXPECT_EQ(2u, prompter.boxes.size());
    // The panel is a child of `top`, so it goes first; the application's pointer is then cleared
    // before the frame leaves its scope.
    delete panel;
    wxTheApp->SetTopWindow(nullptr);
}
