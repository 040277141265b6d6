// The program's own modules are in place before its main window opens: every gauge and table editor kind
// the dashboards store has a creator, the central controller keeps a real log history, and the windows
// that take arguments open through their creators.
#include "app/ProgramModules.h"

#include "app/LaterWindows.h"
#include "app/QuorDeskController.h"
#include "common/ui/HelpUtil.h"
#include "loghistory/LogHistoryMgr.h"
#include "loghistory/LogHistoryMultigraph.h"
#include "loghistory/ui/Raw2HighConverterDialog.h"
#include "widgets/WidgetFactory.h"
#include "widgets/table/TableEditorController.h"
#include "widgets/table/UserConfigGaugeBase.h"
#include "widgets/table3d/TableEditor3D.h"
#include "comm/device/QuorDeviceController.h"
#include "dialogs/UserDialogFrame.h"
#include "comm/link/CommunicationController2.h"
#include "comm/link/SerialPortHandlerSFile.h"
#include "comm/packets/PacketEvents.h"
#include "comm/packets/VEZAPacket.h"
#include "config/CommunicationConfig.h"
#include "config/SerialConfig.h"
#include "modbus/QuorModbusClient.h"
#include "tests/support/EventLoop.h"
#include "tests/support/SimModbusDrive.h"
#include "tests/support/SimPty.h"
#include "web/ui/WebBrowser.h"

#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/toplevel.h>
#include <wx/webview.h>

TEST(ProgramModules, EveryStoredKindHasACreatorAndTheControllerARealHistory)
{
    InstallProgramModules();
    InstallProgramModules();
    // Needle, digital, arc bar, history graph, flag, text, the log graph, the differential, expression
    // grid, columns and custom-value gauges and the GL graph; the table and super tables.
    for (int type : {0, 1, 2, 3, 4, 5, 7, 8, 10, 13, 15, 50})
        EXPECT_TRUE(QuorWidgetBaseFactory::Creators().count(type)) << type;
    for (int type : {6, 52, 53})
        EXPECT_TRUE(UserConfigGaugeFactory::Creators().count(type)) << type;
    // The description's special dialogs of the Zelta display and its demo mode.
    EXPECT_NE(UserDialogFrame::findCreator("zeltaMainDisplay"), nullptr);
    EXPECT_NE(UserDialogFrame::findCreator("ledDisplayDemo"), nullptr);

    QuorDeskControllerHooks& hooks = QuorDeskController::hooks();
    ASSERT_TRUE(hooks.logHistory);
    ASSERT_TRUE(hooks.multigraph);
    std::unique_ptr<LogHistoryBase> history = hooks.logHistory(nullptr, nullptr, nullptr);
    EXPECT_NE(dynamic_cast<LogHistoryMgr*>(history.get()), nullptr);
    std::unique_ptr<LogHistoryBase> handle = hooks.multigraph(history.get());
    EXPECT_NE(dynamic_cast<LogHistoryMultigraph*>(handle.get()), nullptr);
}

TEST(ProgramModules, TheLogConverterOpensWithItsLogsAndConvertsNothingYet)
{
    InstallProgramModules();
    wxVariantHash args;
    const wxString log = "/nowhere/drive.quorlog";
    args["inputs"] = wxVariant(wxArrayString(1, &log));
    ASSERT_TRUE(LaterWindows::OpenWindow("Raw2HighConverterDialog", nullptr, args));
    Raw2HighConverterDialog* window = nullptr;
    for (wxWindow* top : wxTopLevelWindows)
        if (auto* converter = dynamic_cast<Raw2HighConverterDialog*>(top))
            window = converter;
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->IsShown());
    EXPECT_EQ(window->queued(), wxArrayString(1, &log));
    EXPECT_FALSE(window->isConverting());
    window->Destroy();
    EXPECT_FALSE(LaterWindows::OpenWindow("No such window", nullptr, args));
    // The upgrade wizards run over the main window's device link: without one it opens nothing.
    for (const char* wizard :
         {"BootLoaderUpgradeWizard", "FirmwareUpgradeWizard", "QuickFirmwareUpgradeDialog"})
        EXPECT_FALSE(LaterWindows::OpenWindow(wizard, nullptr, args)) << wizard;
}

TEST(ProgramModules, NoWindowOfTheStartUpStillStandsInTheTableOfLaterWindows)
{
    InstallProgramModules();
    for (const LaterWindows::Row& row : LaterWindows::Table())
        EXPECT_FALSE(LaterWindows::IsRegistered(row.window))
            << row.window << " is built: its row in the table of later windows goes";
}

TEST(ProgramModules, HelpFilesShowInTheWebEngineWhereTheProgramHasOne)
{
    wxUnsetEnv("QUORDESK_NO_WEBVIEW");
    wxHtmlHelpTools::SetWebEngine({});
    EXPECT_FALSE(wxHtmlHelpTools::webEngineAvailable()) << "the window library alone knows no web engine";
    InstallProgramModules();
    EXPECT_EQ(wxWebBrowserWebView::IsEngineAvailable(), wxHtmlHelpTools::webEngineAvailable());
    if (!wxHtmlHelpTools::webEngineAvailable())
        GTEST_SKIP() << "no web engine on this machine";
    wxFrame frame(nullptr, wxID_ANY, "help");
    EXPECT_NE(dynamic_cast<wxWebView*>(wxHtmlHelpTools::ShowFileHelp("about:blank", &frame)), nullptr);
}

TEST(ProgramModules, AModbusDeviceLinkIsInstalledAndPollsTheDrivesRealtimeBlock)
{
    InstallProgramModules();
    DeviceControllerHooks& hooks = QuorDeviceController::hooks();
    ASSERT_TRUE(hooks.modbusClient) << "a Modbus link would log that this build has no Modbus client";

    SimPty pty;
    ASSERT_TRUE(pty.ok());
    SimModbusDrive drive(pty.masterFd(), 7, 19200);
    for (uint16_t r = 0; r < 4; ++r)
        drive.setRegister(static_cast<uint16_t>(0x2100 + r), static_cast<uint16_t>(0x0101 * (r + 1)));
    CommunicationConfig settings;
    settings.modbusDeviceId = 7;
    settings.modbusRealtimeLength = 4;
    settings.rtDelay = 0;

    std::vector<VEZAPacket> packets;
    wxEvtHandler controller;
    controller.Bind(wxEVT_INPUT, [&](InputEvent& e) { packets.push_back(e.GetPacket()); });
    std::unique_ptr<CommunicationControllerClient> client(hooks.modbusClient(nullptr, settings));
    ASSERT_TRUE(client);
    // The hook is handed the device controller; this test's stand-in only collects its packets.
    client.reset(CreateQuorModbusClient(&controller, settings));
    client->m_timeout = 500;
    SerialConfig line;
    line.setPortName(pty.slavePath());
    line.setBaudRate(19200);
    SerialPortHandlerSFile port(&line);
    CommunicationController2 worker(nullptr, client.get(), &port);
    worker.start(50);
    const bool arrived = runEventLoopUntil([&] { return !packets.empty(); }, 10000);
    worker.stop();
    ASSERT_TRUE(arrived);
    const VEZAPacket& p = packets.front();
    EXPECT_EQ(p.getType(), 200);
    ASSERT_EQ(p.size(), 10);
    const std::vector<unsigned char> payload(p.data(), p.data() + p.size());
    EXPECT_EQ(payload, std::vector<unsigned char>({0x21, 0x00, 1, 1, 2, 2, 3, 3, 4, 4}));
}

TEST(ProgramModules, TheDeviceControllerConnectsAModbusDriveInPlaceOfTheEcu)
{
    InstallProgramModules();
    SimPty pty;
    ASSERT_TRUE(pty.ok());
    SimModbusDrive drive(pty.masterFd(), 1, 19200);
    for (uint16_t r = 0; r < 11; ++r)
        drive.setRegister(static_cast<uint16_t>(0x2100 + r), static_cast<uint16_t>(0x0200 + r));
    CommunicationConfig config;
    config.port = pty.slavePath();
    config.serialBaudrate = 19200;
    config.timeout = 500;
    config.modbusEnabled = true;
    config.rtDelay = 0;

    std::vector<VEZAPacket> packets;
    auto controller = std::make_unique<QuorDeviceController>(config);
    controller->Bind(wxEVT_INPUT, [&](InputEvent& e) {
        packets.push_back(e.GetPacket());
        e.Skip();
    });
    controller->start(config, 0);
    const bool arrived = runEventLoopUntil([&] { return !packets.empty(); }, 15000);
    controller->stop(QuorDeviceController::FLAG_SILENT_STOP);
    controller.reset();
    ASSERT_TRUE(arrived) << "no realtime packet from the drive";
    const VEZAPacket& p = packets.front();
    EXPECT_EQ(p.getType(), 200);
    ASSERT_EQ(p.size(), 24);
    EXPECT_EQ(p.data()[0], 0x21);
    EXPECT_EQ(p.data()[2], 0x02);
    EXPECT_EQ(p.data()[23], 0x0A);
}

TEST(ProgramModules, ATableMarkedThreeDShowsTheSoftwareThreeDView)
{
    InstallProgramModules();
    const TableEditorController::Grid3DCreator creator = TableEditorController::SetGrid3DCreator(nullptr);
    TableEditorController::SetGrid3DCreator(creator);
    ASSERT_TRUE(creator) << "no 3-D view is installed at start-up";
    auto* frame = new wxFrame(nullptr, wxID_ANY, "carrier");
    GaugeProperties record;
    record.m_symbolName = "ve";
    record.m_id = -1;
    auto* owner = new UserConfigGaugeBase(frame, wxID_ANY, nullptr, nullptr, record);
    TableEditorControlBase* grid = creator(owner, nullptr);
    auto* view = dynamic_cast<TableEditor3D*>(grid);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetParent(), owner);
    EXPECT_EQ(view->GetEditManager(), owner);
    EXPECT_EQ(view->GetViewName(), "ve");
    frame->Destroy();
    wxTheApp->ProcessIdle();
}
