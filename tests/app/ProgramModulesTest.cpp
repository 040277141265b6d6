// The program's own modules are in place before its main window opens: every gauge and table editor kind
// the dashboards store has a creator, the central controller keeps a real log history, and the windows
// that take arguments open through their creators.
#include "app/ProgramModules.h"

#include "app/QuorDeskController.h"
#include "app/WindowRegistry.h"
#include "comm/device/DeviceControllerEvents.h"
#include "comm/device/QuorDeviceController.h"
#include "comm/link/CommunicationController2.h"
#include "comm/link/SerialPortHandlerSFile.h"
#include "comm/packets/PacketEvents.h"
#include "comm/packets/VEZAPacket.h"
#include "common/ui/HelpUtil.h"
#include "config/CommunicationConfig.h"
#include "config/GuiSettings.h"
#include "config/OperationLogger.h"
#include "config/SerialConfig.h"
#include "dialogs/UserDialogFrame.h"
#include "firstwindows/WindowHalves.h"
#include "loghistory/LogHistoryMgr.h"
#include "loghistory/LogHistoryMultigraph.h"
#include "loghistory/ui/Raw2HighConverterDialog.h"
#include "modbus/QuorModbusClient.h"
#include "tests/support/EventLoop.h"
#include "tests/support/SimModbusDrive.h"
#include "tests/support/SimPty.h"
#include "tests/support/TempDir.h"
#include "web/ui/WebBrowser.h"
#include "widgets/WidgetFactory.h"
#include "widgets/table/TableEditorController.h"
#include "widgets/table/UserConfigGaugeBase.h"
#include "widgets/table3d/TableEditor3D.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>

#include <wx/dir.h>
#include <wx/filefn.h>
#include <wx/frame.h>
#include <wx/toplevel.h>
#include <wx/webview.h>

// Looks each kind up by its number without making a widget, then builds a real history through the
// controller's hooks to see which class stands behind the base pointer.
TEST(ProgramModules, EveryStoredKindHasACreatorAndTheControllerARealHistory)
{
    // Installed twice on purpose: a repeated call must leave the creators and hooks checked below
    // in place.
    InstallProgramModules();
    InstallProgramModules();
    // Needle, digital, arc bar, history graph, flag, text, the log graph, the differential, expression
    // grid, columns and custom-value gauges and the GL graph; the table and super tables.
    for (int type : {0, 1, 2, 3, 4, 5, 7, 8, 10, 13, 15, 50})
        EXPECT_TRUE(QuorWidgetBaseFactory::Creators().count(type)) << type;
    // The table kinds are kept in a factory of their own, so a number missing here is not found
    // among the gauges' creators.
    for (int type : {6, 52, 53})
        EXPECT_TRUE(UserConfigGaugeFactory::Creators().count(type)) << type;
    // The description's special dialogs of the Zelta display and its demo mode.
    EXPECT_NE(UserDialogFrame::findCreator("zeltaMainDisplay"), nullptr);
    EXPECT_NE(UserDialogFrame::findCreator("ledDisplayDemo"), nullptr);

    QuorDeskControllerHooks& hooks = QuorDeskController::hooks();
    // The hooks are asserted before use because the lines below call them.
    ASSERT_TRUE(hooks.logHistory);
    ASSERT_TRUE(hooks.multigraph);
    std::unique_ptr<LogHistoryBase> history = hooks.logHistory(nullptr, nullptr, nullptr);
    EXPECT_NE(dynamic_cast<LogHistoryMgr*>(history.get()), nullptr);
    // The handle is made from a bare pointer to the history. Being declared later it is destroyed
    // first, while the history still exists.
    std::unique_ptr<LogHistoryBase> handle = hooks.multigraph(history.get());
    EXPECT_NE(dynamic_cast<LogHistoryMultigraph*>(handle.get()), nullptr);
}

TEST(ProgramModules, TheLogConverterOpensWithItsLogsAndConvertsNothingYet)
{
    InstallProgramModules();
    wxVariantHash args;
    const wxString log = "/nowhere/drive.quorlog";
    // The one-element array is built from a count and a pointer to the first string, so `log`
    // itself serves as the array of inputs.
    args["inputs"] = wxVariant(wxArrayString(1, &log));
    ASSERT_TRUE(WindowRegistry::OpenWindow("Raw2HighConverterDialog", nullptr, args));
    Raw2HighConverterDialog* window = nullptr;
    // OpenWindow only tells whether it succeeded, so the new window has to be picked out of the
    // program's top-level windows by its class.
    for (wxWindow* top : wxTopLevelWindows)
        if (auto* converter = dynamic_cast<Raw2HighConverterDialog*>(top))
            window = converter;
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->IsShown());
    EXPECT_EQ(window->queued(), wxArrayString(1, &log));
    EXPECT_FALSE(window->isConverting());
    // A top-level window is deleted later, at idle time, but the pointer must not be used from
    // here on.
    window->Destroy();
    EXPECT_FALSE(WindowRegistry::OpenWindow("No such window", nullptr, args));
    // The upgrade wizards run over the main window's device link: without one it opens nothing.
    for (const char* wizard :
         {"BootLoaderUpgradeWizard", "FirmwareUpgradeWizard", "QuickFirmwareUpgradeDialog"})
        EXPECT_FALSE(WindowRegistry::OpenWindow(wizard, nullptr, args)) << wizard;
}

namespace {

/// Every window name the program's sources open through the window registry, as written at the calls.
std::set<wxString> namesOpenedInTheSources()
{
    std::set<wxString> names;
    // Group 2 is the window's name: `WindowRegistry::OpenWindow("Raw2HighConverterDialog"` gives
    // Raw2HighConverterDialog. Only a literal right after the parenthesis matches; a name passed
    // in a variable or put on the next line is not seen. The raw string needs its `re` delimiter
    // because the pattern itself contains a parenthesis followed by a quote, which would end a
    // plain one.
    const std::regex call(
        R"re((openWindowByName|WindowRegistry::Open|WindowRegistry::OpenWindow)\("([^"]+)")re");
    wxArrayString files;
    // A window opened by name from a folder not listed here escapes the check, so a new source
    // folder has to be added. A listed folder that does not exist is passed over; GetAllFiles
    // descends into subfolders and appends to `files`, so the results of all folders add up.
    for (const char* folder :
         {"app", "dialogs", "widgets", "firstwindows", "wizards", "editors", "descriptors", "controls", "gps",
          "projects", "filebrowser", "sdcard", "triggerlog", "rtdatastat", "display", "hotkeys",
          "errorreport", "tools", "loghistory"})
        if (wxDirExists(QUOR_SOURCE_DIR "/" + wxString(folder)))
            wxDir::GetAllFiles(QUOR_SOURCE_DIR "/" + wxString(folder), &files, "*.cpp");
    for (const wxString& file : files)
    {
        // A file that cannot be read gives an empty text and so adds no names, without a failure.
        std::ifstream in(file.ToStdString());
        // The extra parentheses around the first iterator keep this a variable; without them the
        // line could be read as the declaration of a function.
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The iterator refers to `text` and `call` instead of copying them, so both must outlive
        // the loop; the default-constructed `end` marks the end of the matches.
        for (std::sregex_iterator it(text.begin(), text.end(), call), end; it != end; ++it)
            names.insert(wxString::FromUTF8((*it)[2].str()));
    }
    return names;
}

} // namespace

TEST(ProgramModules, EveryWindowTheProgramOpensByNameIsRegisteredAtStartUp)
{
    InstallProgramModules();
    const std::set<wxString> opened = namesOpenedInTheSources();
    // With no sources found the loop below would pass without checking anything, so a minimum
    // number of names is demanded first.
    ASSERT_GE(opened.size(), 20u) << "the sources' window names were not found";
    // EXPECT instead of ASSERT lets one run list every name that is not registered.
    for (const wxString& name : opened)
        EXPECT_TRUE(WindowRegistry::IsRegistered(name))
            << "\"" << name << "\" is opened by name but nothing makes it";
}

TEST(ProgramModules, HelpFilesShowInTheWebEngineWhereTheProgramHasOne)
{
    wxUnsetEnv("QUORDESK_NO_WEBVIEW");
    // An earlier test in the same process may already have installed the modules. Emptying the
    // engine first makes the next expectation independent of the order of the tests.
    wxHtmlHelpTools::SetWebEngine({});
    EXPECT_FALSE(wxHtmlHelpTools::webEngineAvailable()) << "the window library alone knows no web engine";
    InstallProgramModules();
    // The two answers are compared with each other, not with true, since a machine without a web
    // engine is a valid place to run this.
    EXPECT_EQ(wxWebBrowserWebView::IsEngineAvailable(), wxHtmlHelpTools::webEngineAvailable());
    if (!wxHtmlHelpTools::webEngineAvailable())
        GTEST_SKIP() << "no web engine on this machine";
    wxFrame frame(nullptr, wxID_ANY, "help");
    EXPECT_NE(dynamic_cast<wxWebView*>(wxHtmlHelpTools::ShowFileHelp("about:blank", &frame)), nullptr);
}

// Joins the parts by hand, without a device controller: the client polls through the port on the
// pty's slave side, the simulated drive answers on the master side, and the packets come back as
// events to a plain handler.
TEST(ProgramModules, AModbusDeviceLinkIsInstalledAndPollsTheDrivesRealtimeBlock)
{
    InstallProgramModules();
    DeviceControllerHooks& hooks = QuorDeviceController::hooks();
    ASSERT_TRUE(hooks.modbusClient) << "a Modbus link would log that this build has no Modbus client";

    SimPty pty;
    ASSERT_TRUE(pty.ok());
    SimModbusDrive drive(pty.masterFd(), 7, 19200);
    // Register 0x2100 + r gets r + 1 in both bytes, so 0x2102 holds 0x0303. The byte order within
    // a register therefore does not show here; the next test uses values whose bytes differ.
    for (uint16_t r = 0; r < 4; ++r)
        drive.setRegister(static_cast<uint16_t>(0x2100 + r), static_cast<uint16_t>(0x0101 * (r + 1)));
    CommunicationConfig settings;
    settings.modbusDeviceId = 7;
    // Four registers of two bytes follow a two-byte head, which makes the 10 bytes expected below.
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
    // Stopped before the assertion, because a failed ASSERT leaves the function at once and the
    // worker uses the client and port declared here.
    worker.stop();
    ASSERT_TRUE(arrived);
    const VEZAPacket& p = packets.front();
    EXPECT_EQ(p.getType(), 200);
    ASSERT_EQ(p.size(), 10);
    const std::vector<unsigned char> payload(p.data(), p.data() + p.size());
    // The head is the block's first register, 0x2100, high byte first; the four register values
    // follow in order.
    EXPECT_EQ(payload, std::vector<unsigned char>({0x21, 0x00, 1, 1, 2, 2, 3, 3, 4, 4}));
}

// Takes the whole way through the device controller. Neither the device id nor the block length is
// set in the configuration, so its defaults have to fit this drive: id 1 and eleven registers.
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
        // Skipping lets the event go on to the controller's other handlers; without it this
        // handler would swallow the packet.
        e.Skip();
    });
    controller->start(config, 0);
    const bool arrived = runEventLoopUntil([&] { return !packets.empty(); }, 15000);
    // The controller is stopped and destroyed before any assertion can leave the test.
    controller->stop(QuorDeviceController::FLAG_SILENT_STOP);
    controller.reset();
    ASSERT_TRUE(arrived) << "no realtime packet from the drive";
    const VEZAPacket& p = packets.front();
    EXPECT_EQ(p.getType(), 200);
    // Two head bytes and eleven registers of two bytes: 2 + 22 = 24.
    ASSERT_EQ(p.size(), 24);
    EXPECT_EQ(p.data()[0], 0x21);
    EXPECT_EQ(p.data()[2], 0x02);
    // The last register, 0x210A, holds 0x020A. It starts at byte 2 + 2 * 10 = 22, so its low byte
    // 0x0A is the final one, at 23.
    EXPECT_EQ(p.data()[23], 0x0A);
}

TEST(ProgramModules, AModbusLinkIsToldAsConnectedOnlyOnceADeviceAnswered)
{
    InstallProgramModules();
    const struct
    {
        const char* what;
        bool answers; ///< a drive on the line answers the polls
    } cases[] = {{"a drive answers", true}, {"nothing answers on the line", false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        SimPty pty;
        ASSERT_TRUE(pty.ok());
        // Declared after the pty, so it is destroyed before the pty whose descriptor it works on.
        std::unique_ptr<SimModbusDrive> drive;
        if (c.answers)
        {
            drive = std::make_unique<SimModbusDrive>(pty.masterFd(), 1, 19200);
            for (uint16_t r = 0; r < 11; ++r)
                drive->setRegister(static_cast<uint16_t>(0x2100 + r), r);
        }
        CommunicationConfig config;
        config.port = pty.slavePath();
        config.serialBaudrate = 19200;
        config.timeout = 200;
        config.modbusEnabled = true;
        config.rtDelay = 0;

        wxEvtHandler app;
        std::vector<int> told;
        // The number of packets seen at the moment the connection is told. It stays 0 if that
        // comes before the first answer, which a count taken after the wait could not show.
        size_t packetsWhenConnected = 0;
        std::vector<VEZAPacket> packets;
        app.Bind(wxEVT_QUOR_DEVICE_CONTROLLER, [&](QuorDeviceControllerEvent& e) {
            told.push_back(e.GetId());
            if (e.GetId() == QDC_EVENT_DEVICE_CONNECTED)
                packetsWhenConnected = packets.size();
        });
        auto controller = std::make_unique<QuorDeviceController>(config);
        controller->setEventHandler(&app);
        controller->Bind(wxEVT_INPUT, [&](InputEvent& e) {
            packets.push_back(e.GetPacket());
            e.Skip();
        });
        controller->start(config, 0);
        const auto connected = [&] {
            return std::find(told.begin(), told.end(), QDC_EVENT_DEVICE_CONNECTED) != told.end();
        };
        if (c.answers)
        {
            EXPECT_TRUE(runEventLoopUntil(connected, 15000))
                << "the answering drive was never told connected";
            EXPECT_GE(packetsWhenConnected, 1u) << "connected was told before the drive's first answer";
            EXPECT_TRUE(controller->isConnected());
        }
        else
        {
            // Three polls went out unanswered: the link has connected nothing.
            size_t sent = 0;
            // No drive reads the line in this case, so the test takes the client's requests off
            // the master side itself and counts their bytes.
            EXPECT_TRUE(runEventLoopUntil(
                [&] {
                    sent += pty.read(1, 10).size();
                    // A Modbus RTU read request has 8 bytes: address, function, two each for start
                    // and count, and two of checksum. Three polls make 24.
                    return sent >= 3 * 8;
                },
                15000))
                << "the client sent no polls";
            // Gives events still queued after the third poll time to arrive before their absence
            // is checked.
            runEventLoopFor(100);
            EXPECT_FALSE(connected()) << "a line nothing answers on was told connected";
            EXPECT_FALSE(controller->isConnected()) << "the controller holds a silent line for connected";
            EXPECT_TRUE(packets.empty());
        }
        // Each case ends its own controller, so the next one starts with a new pty and no link
        // left on the old one.
        controller->stop(QuorDeviceController::FLAG_SILENT_STOP);
        controller.reset();
    }
}

TEST(ProgramModules, AModbusPortThatCannotOpenConnectsNothing)
{
    InstallProgramModules();
    TempDir dir;
    CommunicationConfig config;
    config.port = dir.file("no-such-port");
    config.serialBaudrate = 19200;
    config.timeout = 200;
    config.modbusEnabled = true;
    config.rtDelay = 0;
    wxEvtHandler app;
    std::vector<int> told;
    app.Bind(wxEVT_QUOR_DEVICE_CONTROLLER, [&](QuorDeviceControllerEvent& e) { told.push_back(e.GetId()); });
    auto controller = std::make_unique<QuorDeviceController>(config);
    controller->setEventHandler(&app);
    controller->start(config, 0);
    // Polling begins at the start; connected it is not, now nor while the link goes on trying the port.
    EXPECT_FALSE(controller->isConnected());
    // The event loop has to run, or a connection event waiting in the queue would go unnoticed.
    runEventLoopFor(500);
    EXPECT_FALSE(controller->isConnected());
    // Other events may be told while the port is tried; only the connected one is ruled out.
    EXPECT_EQ(std::find(told.begin(), told.end(), QDC_EVENT_DEVICE_CONNECTED), told.end());
    controller->stop(QuorDeviceController::FLAG_SILENT_STOP);
}

TEST(ProgramModules, ATableMarkedThreeDShowsTheSoftwareThreeDView)
{
    InstallProgramModules();
    // Setting a creator returns the one before it, so the installed creator is read by swapping in
    // null. It is put back at once, ahead of the assertion that could leave the test.
    const TableEditorController::Grid3DCreator creator = TableEditorController::SetGrid3DCreator(nullptr);
    TableEditorController::SetGrid3DCreator(creator);
    ASSERT_TRUE(creator) << "no 3-D view is installed at start-up";
    auto* frame = new wxFrame(nullptr, wxID_ANY, "carrier");
    GaugeProperties record;
    record.m_symbolName = "ve";
    record.m_id = -1;
    // A child of the frame, and so destroyed with it, as is the view made inside it.
    auto* owner = new UserConfigGaugeBase(frame, wxID_ANY, nullptr, nullptr, record);
    TableEditorControlBase* grid = creator(owner, nullptr);
    auto* view = dynamic_cast<TableEditor3D*>(grid);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetParent(), owner);
    EXPECT_EQ(view->GetEditManager(), owner);
    EXPECT_EQ(view->GetViewName(), "ve");
    frame->Destroy();
    // Destroy only schedules the frame's deletion; the idle pass carries it out here instead of
    // during a later test.
    wxTheApp->ProcessIdle();
}

// A port scan that never finished in the last run is reported at start-up in the operation check's own
// list dialog, and the editors that keep their place through the frame-layout settings reach real windows.
TEST(ProgramModules, TheOperationCheckShowsItsListDialogAndFrameLayoutsReachRealWindows)
{
    InstallProgramModules();
    FrameLayoutWindowAccess* access = ConfigMgrFrameLayout::GetWindowAccess();
    ASSERT_NE(access, nullptr) << "kept window places would be neither read nor written";
    wxFrame frame(nullptr, wxID_ANY, "layout");
    EXPECT_TRUE(access->IsTopLevel(&frame));

    OperationChecker::Scope state;
    OperationChecker::handleError("scan_comport", 0);
    bool listed = false;
    // Queued before the dialog opens, because showErrorDialog does not return while a modal dialog
    // is up; the dialog's own event loop runs this. If no such dialog appears, `listed` stays
    // false.
    wxTheApp->CallAfter([&listed] {
        for (wxWindow* window : wxTopLevelWindows)
            if (auto* dialog = wxDynamicCast(window, OpCheckDialog))
            {
                // Read before EndModal, after which the dialog no longer counts as modal.
                listed = dialog->IsModal();
                dialog->EndModal(wxID_OK);
            }
    });
    OperationChecker::showErrorDialog();
    EXPECT_TRUE(listed) << "the advice came in a plain message box instead of its list";
}
