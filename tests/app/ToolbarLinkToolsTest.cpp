// The link and input tools on a real toolbar, fed as the program feeds them: device-controller events
// fanned out by the layout handler (the state and the device tools), the input-source needs of the main
// window, the GPS link's events on the application controller and its pushed values, and the contract of
// the online/offline tool for the inputs it asks for.
#include "app/QuorDeskController.h"
#include "app/toolbar/LinkToolBarTools.h"
#include "comm/device/DeviceControllerEvents.h"
#include "common/LinkStateEvents.h"
#include "common/ProcessBase.h"
#include "firmware/id/ECUInfo.h"
#include "tests/app/ToolbarTestSupport.h"

#include <wx/menu.h>

namespace {

// Adds one helper to the toolbar fixture: it sends a device event through the layout handler, not
// straight to a tool, so the tests also cover the handler's passing on of events.
class LinkTools : public toolbartest::ToolbarFixture
{
protected:
    /// A device-controller event as the main window hands it to the layout handler.
    void device(int code, int kind, int mode)
    {
        QuorDeviceControllerEvent event(code);
        DeviceInfo info;
        info.setDevice(kind);
        info.setDeviceMode(mode);
        event.setDeviceInfo(info);
        handler->ProcessEvent(event);
        // Lets events queued by the handler or the tools run before the caller checks the result.
        runEventLoopFor(0);
    }
};

TEST_F(LinkTools, TheStateToolFollowsTheDeviceControllersCodes)
{
    auto* tool = find<TbTbECUState>();
    ASSERT_TRUE(tool);
    bar("Main")->SetToolBitmapSize(wxSize(24, 24));
    tool->InitBmpRes();
    // The rows build on each other, because one tool lives through all of them. The AIM flag rises
    // at the connect with kind 4, stays up through the disconnect, resume and stop with kind 1,
    // and falls only when a device of kind 1 is found. Reordering rows changes the expected flags.
    struct Step
    {
        int code, kind, mode;
        wxString picture;
        bool aim;
    } steps[] = {
        {QDC_EVENT_DEVICE_NOT_FOUND, 1, 12, "tbEcuState48-false.png", false},
        {QDC_EVENT_DEVICE_PROTECTED, 1, 12, "tbEcuState48-locked.png", false},
        {QDC_EVENT_DEVICE_CONNECTED, 1, 12, "tbEcuState48-rt.png", false},
        {QDC_EVENT_DEVICE_CONNECTED, 4, 11, "tbEcuState48-boot.png", true},     // boot wins over the kind
        {QDC_EVENT_DEVICE_DISCONNECTED, 1, 12, "tbEcuState48-false.png", true}, // the AIM flag stays
        {QDC_EVENT_DEVICE_RECONNECTED, 4, 12, "tbEcuState48-rt.png", true},
        {QDC_EVENT_RESUMED, 1, 11, "tbEcuState48-boot.png", true}, // resumed keeps the flag
        {QDC_EVENT_STOPPED, 1, 12, "tbEcuState48-offline.png", true},
        {QDC_EVENT_DEVICE_FOUND, 1, 12, "tbEcuState48-rt.png", false},
        {QDC_EVENT_CANNOT_OPEN_PORT, 1, 12, "tbEcuState48-offline.png", false},
        {QDC_EVENT_DEVICE_PAGE_SYNCED, 4, 12, "tbEcuState48-offline.png", false}, // not its code
    };
    // In the last row kind 4 would raise the flag if the code were handled; picture and flag both
    // staying as the row before left them shows that the event was ignored.
    for (const Step& step : steps)
    {
        device(step.code, step.kind, step.mode);
        EXPECT_EQ(shownPicture(tool), step.picture) << step.code;
        EXPECT_EQ(tool->IsAim(), step.aim) << step.code;
    }
    // The right-click menu is built at the first right click; choosing it without a controller is safe.
    click(tool, wxEVT_TOOL_RCLICKED);
    ASSERT_TRUE(tool->GetPopupMenu());
    EXPECT_NE(tool->GetPopupMenu()->FindItem("Go to MegaTune mode"), wxNOT_FOUND);
    wxCommandEvent go(wxEVT_MENU, TbTbECUState::GoMegatuneMenuId());
    // Nothing is checked afterwards: the step passes if the handler returns without a controller
    // to talk to.
    tool->GetPopupMenu()->ProcessEvent(go);
}

TEST_F(LinkTools, TheDeviceToolShowsTheKindAndKeepsItForOtherDevices)
{
    auto* tool = find<TbTbDevices>();
    ASSERT_TRUE(tool);
    EXPECT_EQ(shortHelp(tool), "Devices");
    // The code is decided before the kind: kind 1 shows K7 when connected but "not found" when
    // disconnected. Kind 5 has no picture of its own and keeps the previous one, so its row must
    // directly follow the row with kind 4.
    struct Step
    {
        int code, kind;
        wxString picture, help;
    } steps[] = {
        {QDC_EVENT_DEVICE_CONNECTED, 1, "tbDeviceK7_48.png", "Device: K7"},
        {QDC_EVENT_DEVICE_PROTECTED, 2, "tbDeviceZelta_48.png", "Device: Zelta"},
        {QDC_EVENT_DEVICE_FOUND, 3, "tbDeviceArm_48.png", "Device: ARM"},
        {QDC_EVENT_RESUMED, 4, "tbDeviceAIM_48.png", "Device: AIM"},
        {QDC_EVENT_DEVICE_RECONNECTED, 5, "tbDeviceAIM_48.png", "Device: AIM"}, // a Modbus device
        {QDC_EVENT_DEVICE_DISCONNECTED, 1, "tbDeviceNoneRed_48.png", "Device: not found"},
        {QDC_EVENT_DEVICE_NOT_FOUND, 1, "tbDeviceNoneRed_48.png", "Device: not found"},
        {QDC_EVENT_STOPPED, 1, "tbDeviceNone_48.png", "ECU Disabled!"},
        {QDC_EVENT_CANNOT_OPEN_PORT, 2, "tbDeviceNone_48.png", "ECU Disabled!"},
    };
    for (const Step& step : steps)
    {
        device(step.code, step.kind, 12);
        EXPECT_EQ(shownPicture(tool), step.picture) << step.code << " kind " << step.kind;
        EXPECT_EQ(shortHelp(tool), step.help) << step.code << " kind " << step.kind;
    }
    // Only the short help follows the device; the long help is still the initial text after all
    // the rows.
    EXPECT_EQ(tool->m_longHelp, "Devices");
    click(tool); // no controller: nothing
}

TEST_F(LinkTools, TheInputToolShowsTheReportedSourceAndPopsTheMenu)
{
    auto* tool = find<TbTbInputSource>();
    ASSERT_TRUE(tool);
    EXPECT_EQ(tool->GetCurrentIcon(), TbTbInputSource::ICON_ECU);
    struct Step
    {
        int need;
        int icon;
    } steps[] = {{TBN_INPUT_RAW_FILE, TbTbInputSource::ICON_RAW_FILE},
                 {TBN_INPUT_NONE, TbTbInputSource::ICON_NONE},
                 {TBN_INPUT_HIGH_FILE, TbTbInputSource::ICON_HIGH_FILE},
                 {TBN_INPUT_ECU, TbTbInputSource::ICON_ECU},
                 {TBN_LOG_OPENED, TbTbInputSource::ICON_ECU}}; // not asked for
    // The object is null in each step, so the need number alone selects the icon. The last row
    // comes after the ECU row, and the unchanged ECU icon shows that its need has no effect.
    for (const Step& step : steps)
    {
        handler->SendObject(step.need, nullptr, "");
        EXPECT_EQ(tool->GetCurrentIcon(), step.icon) << step.need;
    }
    click(tool); // no menu yet: nothing to show
    wxMenu menu;
    menu.AppendRadioItem(wxID_HIGHEST + 1, "&ECU");
    menu.AppendRadioItem(wxID_HIGHEST + 2, "&QuorLog");
    handler->SendObject(TBN_INPUT_MENU, &menu, "");
    // The tool keeps the address of the caller's menu, not a copy, so the checks below can read
    // the local menu directly.
    EXPECT_EQ(tool->GetInputMenu(), &menu);
    // The item is found by its label without the "&" mnemonic. An unknown label, as in the next
    // call, leaves the checked item as it was.
    tool->checkMenuItem("QuorLog");
    EXPECT_TRUE(menu.IsChecked(wxID_HIGHEST + 2));
    tool->checkMenuItem("No such item");
    EXPECT_TRUE(menu.IsChecked(wxID_HIGHEST + 2));
}

TEST_F(LinkTools, TheGpsToolShowsTheLinkAndTheReceiver)
{
    auto* tool = find<TbTbGPS>();
    ASSERT_TRUE(tool);
    EXPECT_EQ(shortHelp(tool), "GPS Disabled!");
    EXPECT_EQ(tool->m_longHelp, "Show the GPS State");
    // The help text depends on the pair: with link 1 the receiver state picks the text, with link
    // 0 it is "GPS Disabled!" whatever the receiver says. The two out-of-range rows follow
    // different texts, 7 after "Disabled" and 9 after "Connected", to show that the previous text
    // stays in both cases.
    struct Case
    {
        int link, receiver;
        wxString help;
    } cases[] = {{1, 1, "GPS Connected!"}, {1, 2, "No GPS Data!"},  {1, 0, "GPS not found!"},
                 {0, 1, "GPS Disabled!"},  {1, 7, "GPS Disabled!"}, // out of range: unchanged
                 {1, 1, "GPS Connected!"}, {1, 9, "GPS Connected!"}};
    for (const Case& c : cases)
    {
        handler->SendEvent(TBN_GPS_STATE, c.receiver);
        handler->SendEvent(TBN_GPS_ONLINE, c.link);
        EXPECT_EQ(shortHelp(tool), c.help) << c.link << "/" << c.receiver;
    }

    // The link's events on the controller reach the tool and every other handler of them.
    QuorDeskController controller(nullptr);
    int othersSaw = 0;
    // Handlers bound later are called first, so the tool, which gets the controller below, sees
    // each event before this lambda. The count reaches 1 only if the tool skips the event.
    controller.Bind(wxEVT_GPS_COMM, [&](GPSCommEvent&) { ++othersSaw; });
    EXPECT_FALSE(tool->SendObject(TBN_APP_CONTROLLER, frame, ""));
    EXPECT_TRUE(tool->SendObject(TBN_APP_CONTROLLER, &controller, ""));
    // The last case left the receiver at 9, so a valid state is set again before the link events
    // are tried.
    handler->SendEvent(TBN_GPS_STATE, 1);
    GPSCommEvent off;
    off.SetState(0);
    controller.ProcessEvent(off);
    EXPECT_EQ(shortHelp(tool), "GPS Disabled!");
    EXPECT_EQ(othersSaw, 1);
    GPSCommEvent on;
    on.SetState(1);
    controller.ProcessEvent(on);
    EXPECT_EQ(shortHelp(tool), "GPS Connected!") << "the receiver keeps its last state";
    // GPSCommEvent carries the state of the link, GPSEvent that of the receiver. With the link on
    // from the step before, receiver state 2 gives "No GPS Data!".
    GPSEvent silent;
    silent.SetState(2);
    controller.ProcessEvent(silent);
    EXPECT_EQ(shortHelp(tool), "No GPS Data!");
    EXPECT_EQ(tool->GetCurrentIcon(), TbTbGPS::ICON_NO_DATA);

    // The controller is a local and is destroyed when the test returns, while the tool belongs to
    // the fixture's toolbar, so the tool is handed null while the controller still exists.
    tool->SendObject(TBN_APP_CONTROLLER, nullptr, "");
}

/// A worker that only counts its starts and stops.
class CountingWorker : public ProcessBase
{
public:
    bool process() override { return false; }
    // No thread is started: the call is recorded with its priority and the flag is set, so that
    // isRunning() answers as it would for a worker that had really started.
    void start(int priority) override
    {
        starts.push_back(priority);
        running = true;
    }
    void stop() override
    {
        ++stops;
        running = false;
    }
    bool isRunning() override { return running; }
    std::vector<int> starts;
    int stops = 0;
    bool running = false;
};

TEST_F(LinkTools, TheOnlineToolFollowsTheCommunicationStateAndSwitchesItsWorker)
{
    auto* tool =
        dynamic_cast<TbTbSerialMode*>(handler->AddNewToolBarTool(bar("Main"), "Main", "SerialMode", -1, ""));
    ASSERT_TRUE(tool);
    // The list is compared as a whole, so a need added to or dropped from the tool has to be
    // changed here as well.
    EXPECT_EQ(tool->m_needs, (TbNeedArray{7, 8, 18, 19}));
    EXPECT_EQ(shortHelp(tool), "Set offline");
    EXPECT_EQ(tool->m_longHelp, "Set serial mode: Online/offline");
    EXPECT_EQ(tool->GetCurrentIcon(), TbTbSerialMode::ICON_ON);
    click(tool); // no worker: nothing

    wxEvtHandler source;
    wxMenu menu;
    // These are check items, not radio items, so wxWidgets does not clear one when the other is
    // set. The tool has to update both, which is why both are checked after the offline event.
    menu.AppendCheckItem(wxID_HIGHEST + 10, "Online");
    menu.AppendCheckItem(wxID_HIGHEST + 11, "Offline");
    int othersSaw = 0;
    source.Bind(wxEVT_ECU_COMM, [&](ECUCommEvent& e) {
        ++othersSaw;
        e.Skip(); // bound first, so called after the tool
    });
    // Handed over only after the Bind above; the order decides that the tool is called before the
    // counting lambda.
    handler->SendObject(TBN_ECU_COMM_SOURCE, &source, "");
    handler->SendObject(TBN_SERIAL_MODE_MENU, &menu, "");
    ECUCommEvent offline(0, ECUCommEvent::OFFLINE);
    source.ProcessEvent(offline);
    EXPECT_EQ(shortHelp(tool), "Set online");
    EXPECT_EQ(tool->GetCurrentIcon(), TbTbSerialMode::ICON_OFF);
    EXPECT_FALSE(menu.IsChecked(wxID_HIGHEST + 10));
    EXPECT_TRUE(menu.IsChecked(wxID_HIGHEST + 11));
    ECUCommEvent online(0, ECUCommEvent::ONLINE);
    source.ProcessEvent(online);
    EXPECT_EQ(shortHelp(tool), "Set offline");
    EXPECT_EQ(tool->GetCurrentIcon(), TbTbSerialMode::ICON_ON);
    EXPECT_TRUE(menu.IsChecked(wxID_HIGHEST + 10));
    EXPECT_EQ(othersSaw, 2) << "the event goes on to the source's other handlers";

    handler->SendObject(TBN_SERIAL_MODE_HELP, nullptr, "Worker paused");
    EXPECT_EQ(shortHelp(tool), "Worker paused");
    CountingWorker worker;
    handler->SendObject(TBN_COMM_WORKER, &worker, "");
    click(tool);
    click(tool);
    // The first click finds the worker stopped and starts it with priority 50, the second finds it
    // running and stops it. Comparing the whole vector also catches a second start.
    EXPECT_EQ(worker.starts, std::vector<int>{50});
    EXPECT_EQ(worker.stops, 1);
}

} // namespace
