#include "firmware/ui/FirmwareInfoDialog.h"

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
    modbus.setDevice(ECUInfo::DEVICE_NONE);
    modbus.setFirmwareVersion("1.4.0");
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
    UiFolders folders;
    ScriptedPrompter prompter;
    RecordingPages pages;
    wxFrame top(nullptr, wxID_ANY, "top");
    wxTheApp->SetTopWindow(&top);
    WebInterfacePanel* unset = FwWebToolHelper::OpenFwWebTool(nullptr);
    EXPECT_EQ(&top, unset->GetParent());
    ASSERT_EQ(1u, prompter.boxes.size()) << "no server configured";
    EXPECT_EQ("Wrong panel descriptor!", prompter.boxes[0].text);
    delete unset;

    ConfigBase* settings = ConfigHelper2::getConfig(0);
    settings->saveValue("/webservice", "baseserver", "https://packages.example.org");
    settings->saveValue("/webservice", "handler", "list.php");
    const WIPDesc desc = WIPDescHelper::GetDefaultDesc();
    EXPECT_EQ("https://packages.example.org/list.php?command=list&type=k7firmware", desc.getListAddress());
    EXPECT_EQ(15, desc.m_timeoutInSec);
    WebInterfacePanel* panel = FwWebToolHelper::OpenFwWebTool(&top);
    EXPECT_EQ("Firmware package downloader and installer", panel->GetTitle());
    EXPECT_TRUE(panel->IsShown());
    EXPECT_EQ(1u, prompter.boxes.size());
    delete panel;
    wxTheApp->SetTopWindow(nullptr);
}
