// What the main window's construction leaves behind: the registered controller, the order in which the
// device events reach their handlers, the gauge groups on the window's handler chain, the status bar,
// the menu bar and the View menu, the error-report folder and the smallest client area.
#include "app/MainFrameIds.h"
#include "app/ProgramModules.h"
#include "app/QuorDeskEventDispatcher.h"
#include "app/WindowRegistry.h"
#include "canvas/bcStatusBar.h"
#include "comm/device/DeviceControllerEvents.h"
#include "comm/link/SerialPortHandlerFactory.h"
#include "config/SerialConfig.h"
#include "dialogs/device/SerialConfigDialog.h"
#include "firmware/config/rules/ValidationLinksIF.h"
#include "firmware/id/FirmwareInfo.h"
#include "tests/app/MainFrameTestSupport.h"
#include "widgets/groups/GaugeGroupManagerSQL.h"

#include <wx/dir.h>
#include <wx/menu.h>
#include <wx/timer.h>

#include <algorithm>
#include <memory>
#include <string>

#include <sys/stat.h>

namespace {

using mainframetest::MainFrameStart;

/// The item labels in order, "---" for a separator. A label ending in a tab with no key after it is
/// kept by the toolkit without the tab, so the tab is left out here.
std::vector<std::string> labels(wxMenu* menu)
{
    std::vector<std::string> out;
    for (wxMenuItem* item : menu->GetMenuItems())
    {
        wxString label = item->IsSeparator() ? wxString("---") : item->GetItemLabel();
        if (label.EndsWith("\t"))
            label.RemoveLast();
        out.push_back(label.utf8_string());
    }
    return out;
}

TEST_F(MainFrameStart, ConstructionRegistersAndOrdersWhatTheOtherPartsRelyOn)
{
    // The shipped window icon, where the program's icons folder is.
    wxFileName::Mkdir(temp.file("graphics/icons"), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    ASSERT_TRUE(wxCopyFile(QUOR_SOURCE_DIR "/resources/graphics/icons/quorLogoIcon2.png",
                           temp.file("graphics/icons/quorLogoIcon2.png")));
    MainFrame* frame = start();
    ASSERT_TRUE(frame);

    EXPECT_EQ(QuorContextHelper::getObject("QuorDeskController"), frame->GetController());
    EXPECT_EQ(QuorContextHelper::getObject("GaugeGroupManager"), frame->GetGaugeGroupManager());
    EXPECT_TRUE(frame->GetWindowStyleFlag() & wxFRAME_NO_WINDOW_MENU);

    // Device events: the controller first, then the connection progress, then the window.
    QuorDeskEventDispatcher* dispatcher = frame->GetEventDispatcher();
    ASSERT_TRUE(dispatcher);
    EXPECT_EQ(dispatcher->handlerCount(), 3u);
    // A code nobody handles (7), recorded where it arrives; the recorders stay bound until the window
    // goes, so the order lives as long.
    auto order = std::make_shared<std::vector<std::string>>();
    const int code = 7;
    auto record = [order](const char* who) {
        return [order, who](QuorDeviceControllerEvent& event) {
            order->push_back(who);
            event.Skip();
        };
    };
    frame->GetController()->Bind(wxEVT_QUOR_DEVICE_CONTROLLER, record("controller"), code);
    frame->Bind(wxEVT_QUOR_DEVICE_CONTROLLER, record("window"), code);
    QuorDeviceControllerEvent event(code);
    dispatcher->ProcessEvent(event);
    EXPECT_EQ(*order, (std::vector<std::string>{"controller", "window"}));

    // The group manager sees the window's events before the window's own handlers.
    bool onChain = false;
    for (wxEvtHandler* h = frame->GetEventHandler(); h && h != frame; h = h->GetNextHandler())
        onChain = onChain || h == frame->GetGaugeGroupManager();
    EXPECT_TRUE(onChain);

    EXPECT_FALSE(frame->GetIcons().IsEmpty()) << "the window has no icon";

    bcStatusBar* status = frame->GetQuorStatusBar();
    ASSERT_TRUE(status);
    EXPECT_EQ(frame->GetStatusBar(), status);
    EXPECT_EQ(status->GetName(), "statusBar");
    const int widths[] = {-5, 125, -4, 125, 125, -3};
    ASSERT_EQ(status->GetFieldsCount(), 6);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(status->GetStatus(i).m_width, widths[i]) << i;

    EXPECT_TRUE(MainFrame::ErrorReportsDir().StartsWith(temp.path())) << MainFrame::ErrorReportsDir();
    struct stat info;
    ASSERT_EQ(::stat(MainFrame::ErrorReportsDir().fn_str(), &info), 0) << MainFrame::ErrorReportsDir();
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    const wxSize frameOver = frame->GetSize() - frame->GetClientSize();
    EXPECT_EQ(frame->GetMinSize() - frameOver, wxSize(510, 33));
}

// On the smallest screen (1024 x 768) each status field holds the longest words the program puts there, as
// they are drawn (field 0's image counted): what a command tells with its time of day, the firmware, the
// link, the configuration, the realtime flow and a replayed log's place.
TEST_F(MainFrameStart, EachStatusFieldHoldsItsWordsWholeOnTheSmallestScreen)
{
    // The shipped image beside the program: field 0 shows it before its text.
    temp.write("graphics/icons/quorlogo-icon-16.png",
               TempDir::read(QUOR_SOURCE_DIR "/resources/graphics/icons/quorlogo-icon-16.png"));
    MainFrame* frame = start();
    ASSERT_TRUE(frame);
    ASSERT_TRUE(frame->GetQuorStatusBar()->GetStatus(0).m_widget) << "field 0 shows no image";
    frame->SetSize(0, 0, 1024, 768);
    frame->SendSizeEvent();
    bcStatusBar* status = frame->GetQuorStatusBar();
    ASSERT_TRUE(status);
    status->SendSizeEvent();
    status->UpdateLayout();
    const struct
    {
        int field;
        const char* text;
    } rows[] = {
        {0, "Quorlog started at 20:08:38"},
        {0, "Marker added at 20:08:38"},
        {MainFrame::SB_FIELD_FIRMWARE, " Firmware: 1.2.23"},
        {MainFrame::SB_FIELD_STATE, " Online: unknown-482913"},
        {MainFrame::SB_FIELD_CONFIG, " Config: 1.2.23"},
        {MainFrame::SB_FIELD_RT_FLOW, " RT flow: 23 Hz"},
        {5, "00:00 / 1:03 (0 /1279)"},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.text);
        status->SetStatusText(row.text, row.field);
        wxRect field;
        ASSERT_TRUE(status->GetFieldRect(row.field, field));
        EXPECT_TRUE(status->ShowsWhole(row.field))
            << "field " << row.field << " is " << field.width << " wide";
    }
}

// A relay port the settings file gives beyond the ports is refused at the start, and the main window tells
// it in a box as well as in the log tab, where the user does not look at the start.
TEST_F(MainFrameStart, ARefusedRelayPortIsToldInABoxAtTheStart)
{
    temp.write("config/qdsettings.ini", "[web]\nmulticast_enabled=1\nmulticast_port=70000\n");
    MainFrame* frame = start();
    ASSERT_TRUE(frame);
    const wxString why =
        "The trigger-frame relay is not started: multicast_port=70000 in qdsettings.ini is not "
        "a port from 1 to 65535. Change \"Relay port\" in Preferences > Network.";
    ASSERT_TRUE(runEventLoopUntil([&] { return !presenter.errors.empty(); }, 20000)) << "no box";
    EXPECT_EQ(presenter.errors, std::vector<wxString>{"Trigger-frame relay|" + why});
    EXPECT_NE(std::find(presenter.lines.begin(), presenter.lines.end(), "2|" + why), presenter.lines.end())
        << "not in the log tab";
}

TEST_F(MainFrameStart, MenuBarAndViewMenuStandInTheirOrder)
{
    MainFrame* frame = start();
    ASSERT_TRUE(frame);
    wxMenuBar* bar = frame->GetMenuBar();
    std::vector<std::string> titles;
    for (size_t i = 0; i < bar->GetMenuCount(); ++i)
        titles.push_back(bar->GetMenuLabel(i).utf8_string());
    EXPECT_EQ(titles, (std::vector<std::string>{"File", "&View", "&Tools", "&Preferences", "&Dev", "&Help"}));

    wxMenu* view = bar->GetMenu(bar->FindMenu("View"));
    ASSERT_TRUE(view);
    wxString fullScreen = "Full screen\t" + QDPreferences::GetValue("/general/fullscreen");
    if (fullScreen.EndsWith("\t"))
        fullScreen.RemoveLast();
    EXPECT_EQ(labels(view), (std::vector<std::string>{"ToolBars", "Reset &Toolbar Layout", "Fixed tabs",
                                                      "---", fullScreen.utf8_string(), "Editors", "---",
                                                      "Group", "---", "&Reset Layout", "&Clear log window"}));
    wxMenuItem* editors = view->FindItemByPosition(5);
    ASSERT_TRUE(editors->IsSubMenu());
    EXPECT_EQ(labels(editors->GetSubMenu()),
              (std::vector<std::string>{"&Gauge Groups Editor", "&Add new symbol descriptor", "---",
                                        "&Multi Graph profiles", "&Quor Flags descriptor editor", "---",
                                        "&Set global group background image"}));
    EXPECT_EQ(view->FindItemByPosition(1)->GetId(), idMenuResetToolBarLayout);
    EXPECT_EQ(view->GetHelpString(idMenuResetToolBarLayout), "Reset Toolbar Layout");
    EXPECT_EQ(view->GetHelpString(idMenuFullScreen), "Full screen");
    EXPECT_EQ(view->FindItemByPosition(7)->GetSubMenu(), frame->GetGaugeGroupManager()->GetGroupMenu());

    // The input source is beside the bar, its first radio item checked.
    wxMenu* input = frame->GetInputMenu();
    ASSERT_TRUE(input);
    EXPECT_EQ(labels(input), (std::vector<std::string>{"&ECU", "&QuorLog", "&QuorCfg"}));
    EXPECT_TRUE(input->IsChecked(idSelectInputECUFast));
    EXPECT_FALSE(bar->FindItem(idSelectInputECUFast));

    // Offline, with no ECU: the File menu has no k7 rows and names no current ECU.
    wxMenu* file = frame->GetFileMenu();
    EXPECT_FALSE(file->FindItem(MENU_ID_CONFIGSWITCH_UPLOAD));
    EXPECT_FALSE(file->FindItem(idMenuPasswordProtection));
    EXPECT_EQ(file->GetLabel(MENU_ID_CURRENT_ECU), "Current ECU: None selected");
    EXPECT_FALSE(file->IsEnabled(MENU_ID_CURRENT_ECU));
    const size_t items = file->GetMenuItemCount();
    frame->GenerateMenu(0);
    EXPECT_EQ(file->GetMenuItemCount(), items) << "a rebuild leaves one copy of every item";
    frame->GenerateMenu(1);
    EXPECT_EQ(file->GetMenuItemCount(), items);

    // The k7 rows follow the device kind of the last rebuild: one row, a separator and one row more.
    const struct
    {
        int device;
        size_t extra;
    } kinds[] = {{1, 3}, {2, 0}, {0, 0}, {1, 3}};
    for (const auto& kind : kinds)
    {
        SCOPED_TRACE(kind.device);
        frame->GetController()->getFirmwareInfo()->setDevice(kind.device);
        frame->GenerateMenu(0);
        EXPECT_EQ(file->GetMenuItemCount(), items + kind.extra);
        EXPECT_EQ(file->FindItem(MENU_ID_CONFIGSWITCH_UPLOAD) != nullptr, kind.extra > 0);
        EXPECT_EQ(file->FindItem(idMenuPasswordProtection) != nullptr, kind.extra > 0);
    }

    // Offline, the Tools menu's state-dependent commands are off and the others on.
    frame->createOrUpdateToolsMenu();
    EXPECT_FALSE(frame->GetToolsMenu()->IsEnabled(idMenuFirmwareUpload));
    EXPECT_TRUE(frame->GetToolsMenu()->IsEnabled(idMenuExportMSQ));
    EXPECT_FALSE(bar->IsEnabled(idMenuToolsKnockTune));
}

} // namespace

namespace {

/// What the program log holds so far (the program writes it into the logs folder of its root).
wxString programLog(const TempDir& temp)
{
    wxArrayString logs;
    wxDir::GetAllFiles(temp.file("logs"), &logs, "filelog-*.log");
    return logs.empty() ? wxString() : wxString::FromUTF8(TempDir::read(logs.back()));
}

} // namespace

TEST_F(MainFrameStart, AStoredPortMakesTheEcuPortAtStartWithoutSendingTheUserToTheSettings)
{
    ASSERT_NE(start(), nullptr);
    ASSERT_NE(SerialHelper::getECUConfig(), nullptr);
    EXPECT_EQ(SerialHelper::getECUConfig()->getPortName(), temp.file("none"));
    EXPECT_TRUE(
        runEventLoopUntil([&] { return programLog(temp).Contains("MainFrame::checkCommPort()"); }, 20000));
    const wxString log = programLog(temp);
    EXPECT_FALSE(log.Contains("Serial Port has not been set")) << log;
    EXPECT_FALSE(log.Contains(WindowRegistry::UnknownText("Serial port settings"))) << log;
}

TEST_F(MainFrameStart, WithoutAStoredPortTheStartSendsTheUserToTheSerialSettings)
{
    // The program's own windows, as the real start-up installs them: the port setup opens modally
    // during the start; the user looks and cancels it.
    InstallProgramModules();
    std::vector<wxString> shown;
    wxTimer closer;
    closer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        for (wxWindow* top : wxTopLevelWindows)
            if (auto* setup = dynamic_cast<SerialConfigDialog*>(top))
                if (setup->IsModal())
                {
                    shown.push_back(setup->GetTitle());
                    wxCommandEvent cancel(wxEVT_BUTTON, SerialConfigPanel::ID_CANCEL);
                    setup->panel()->GetEventHandler()->ProcessEvent(cancel);
                }
    });
    closer.Start(50);
    ASSERT_NE(start(false), nullptr);
    closer.Stop();
    EXPECT_EQ(shown, std::vector<wxString>{"Serial Port Setup"});
    ASSERT_NE(SerialHelper::getECUConfig(), nullptr);
    EXPECT_TRUE(SerialHelper::getECUConfig()->getPortName().empty());
    EXPECT_TRUE(
        runEventLoopUntil([&] { return programLog(temp).Contains("MainFrame::checkCommPort()"); }, 20000));
    const wxString log = programLog(temp);
    EXPECT_TRUE(log.Contains("Serial Port has not been set")) << log;
    EXPECT_FALSE(log.Contains(WindowRegistry::UnknownText("Serial port settings"))) << log;
}

// The program started again in the same process (as a test program does, test after test) keeps the
// writer that the sanity check's collision report links through: after each start it is there, alive, and
// names the dialogs that assign the colliding outputs.
TEST_F(MainFrameStart, EveryStartInOneProcessLeavesTheSanityCheckItsLinkWriter)
{
    const wxArrayString collision = wxSplit("Injector 1|Ignition 2|inj_1|ign_2", ',', 0);
    for (int round = 1; round <= 3; ++round)
    {
        SCOPED_TRACE("start " + std::to_string(round));
        ASSERT_NE(start(), nullptr);
        ValidationLinksIF* links = ValidationLinksIF::get();
        ASSERT_NE(links, nullptr);
        const wxString html = links->createCollisionHtmlMessage(collision);
        EXPECT_NE(html.Find("<a href='injOutVisual' target=\"inj_1,ign_2\">"), wxNOT_FOUND) << html;
        EXPECT_NE(html.Find("<a href='ignitionOutputsVisual'"), wxNOT_FOUND) << html;
        closeWindow();
    }
}
