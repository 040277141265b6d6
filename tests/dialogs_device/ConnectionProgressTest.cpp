// The connection progress window driven by the device controller's and the link's events as the main
// window's fan-out hands them on: the texts of a connection in order, the one window at a time, the
// closing events, the boot-mode warning and a connection that starts while a box is open.
#include "dialogs/device/DeviceControllerProgressBarManager.h"

#include "canvas/BitmapCanvasSystemSettings.h"
#include "canvas/bcMessageDialog.h"
#include "canvas/bcProgressDialog.h"
#include "comm/device/DeviceControllerEvents.h"
#include "common/DeviceEvents.h"
#include "common/LinkEvents.h"
#include "common/ui/ModalQueue.h"
#include "dialogs/device/DeviceBoxes.h"
#include "firmware/id/ECUInfo.h"
#include "tests/support/EventLoop.h"

#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/toplevel.h>

#include <vector>

namespace {

class ConnectionProgress : public ::testing::Test
{
protected:
    ConnectionProgress()
    {
        BitmapCanvasSystemSettings::Init(-1);
        frame = new wxFrame(nullptr, wxID_ANY, "main");
        frame->Show();
        manager = std::make_unique<DeviceControllerProgressBarManager>(frame);
        previous =
            DeviceBoxes::SetShower([this](const wxString& text, const wxString& caption, long, wxWindow*) {
                boxes.push_back(caption + ": " + text);
                return wxOK;
            });
    }
    ~ConnectionProgress() override
    {
        DeviceBoxes::SetShower(previous);
        manager.reset();
        frame->Destroy();
        runEventLoopFor(0);
    }

    void device(int code, int mode = ECUInfo::MODE_MEGATUNE, int done = 0, int total = 0)
    {
        QuorDeviceControllerEvent event(code);
        DeviceInfo info;
        info.m_serialConfig.setPortName("/dev/ttyUSB0");
        info.setDeviceMode(static_cast<ECUInfo::EcuMode>(mode));
        event.setDeviceInfo(info);
        event.setProgressDone(done);
        event.setProgressTotal(total);
        manager->ProcessEvent(event);
    }
    void link(int code)
    {
        CommunicationEvent event(code);
        manager->ProcessEvent(event);
    }
    /// Progress windows on the screen that are not being destroyed.
    static int openWindows()
    {
        int open = 0;
        for (wxWindow* top : wxTopLevelWindows)
            if (dynamic_cast<bcProgressDialog*>(top) && top->IsShown() && !top->IsBeingDeleted())
                ++open;
        return open;
    }

    wxFrame* frame = nullptr;
    std::unique_ptr<DeviceControllerProgressBarManager> manager;
    std::vector<wxString> boxes;
    DeviceBoxes::Shower previous;
};

} // namespace

TEST_F(ConnectionProgress, AConnectionShowsEachStepInOneWindowThatClosesWhenConnected)
{
    const struct
    {
        int code;
        int done, total;
        const char* message;
    } steps[] = {
        {QDC_EVENT_STARTED, 0, 0,
         "Searching Device on /dev/ttyUSB0 \nIf it takes too long, please check power \nor plug off "
         "USB-Serial "
         "converter."},
        {QDC_EVENT_DEVICE_FOUND, 0, 0, "Device Found..."},
        {QDC_EVENT_DEVICE_CHECKING_PASSWORD, 0, 0, "Checking password protection..."},
        {QDC_EVENT_DEVICE_FIRMWAREINFO_FETCHING, 0, 0, "Fetching firmware information..."},
        {QDC_EVENT_DEVICE_PARSING_CONFIG_FILES, 0, 0, "Parsing config files..."},
        {QDC_EVENT_DEVICE_FIRMWAREDATA_SYNCING, 0, 32, "Syncing pages: 0 / 32"},
        {QDC_EVENT_DEVICE_PAGE_SYNCED, 7, 32, "Syncing pages: 7 / 32"},
        {QDC_EVENT_START_RESUMING, 0, 0, "Syncing pages: 7 / 32"},
    };
    for (const auto& step : steps)
    {
        device(step.code, ECUInfo::MODE_MEGATUNE, step.done, step.total);
        EXPECT_EQ(manager->message(), step.message) << QuorDeviceControllerEventTypeToString(step.code);
        ASSERT_NE(manager->progressDialog(), nullptr);
        EXPECT_EQ(manager->title(), "QuorDesk init");
    }
    EXPECT_EQ(openWindows(), 1);
    link(CommunicationEvent::REMOVE_USB);
    EXPECT_EQ(manager->title(), "QuorDesk init") << "the open window keeps its title";
    EXPECT_EQ(manager->message(), "Please plug off USB-Serial converter!");
    device(QDC_EVENT_DEVICE_CONNECTED);
    EXPECT_EQ(manager->progressDialog(), nullptr);
    EXPECT_EQ(openWindows(), 0);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(ConnectionProgress, ANewSearchReplacesTheWindowStillOpen)
{
    device(QDC_EVENT_STARTED);
    device(QDC_EVENT_STARTED);
    EXPECT_EQ(openWindows(), 1) << "a window left behind would keep the program disabled";
    EXPECT_TRUE(frame->IsEnabled() || manager->progressDialog());
    device(QDC_EVENT_DEVICE_NOT_FOUND);
    EXPECT_EQ(openWindows(), 0);
    EXPECT_TRUE(runEventLoopUntil([&] { return frame->IsEnabled(); }, 30000))
        << "the program's windows are not given back after 30 s";
}

TEST_F(ConnectionProgress, StepsWithoutAWindowOpenNoneAndEveryEndClosesIt)
{
    for (int code : {QDC_EVENT_DEVICE_FIRMWAREINFO_FETCHING, QDC_EVENT_DEVICE_PARSING_CONFIG_FILES,
                     QDC_EVENT_DEVICE_FIRMWAREDATA_SYNCING, QDC_EVENT_DEVICE_PAGE_SYNCED})
    {
        device(code);
        EXPECT_EQ(manager->progressDialog(), nullptr) << code;
    }
    device(QDC_EVENT_DEVICE_CHECKING_PASSWORD);
    EXPECT_EQ(manager->message(), "Checking password protection...");
    for (int mode : {int(ECUInfo::MODE_BOOT), int(ECUInfo::MODE_TRIGGER_FRAME)})
    {
        device(QDC_EVENT_DEVICE_FOUND, mode);
        EXPECT_EQ(manager->progressDialog(), nullptr) << "a device in its bootloader or sending frames";
    }
    for (int code : {QDC_EVENT_DEVICE_PROTECTED, QDC_EVENT_DEVICE_DISCONNECTED, QDC_EVENT_DEVICE_RECONNECTED,
                     QDC_EVENT_DEVICE_CANNOT_CONNECT, QDC_EVENT_RESUMED})
    {
        device(QDC_EVENT_START_RESUMING);
        ASSERT_NE(manager->progressDialog(), nullptr);
        device(code);
        EXPECT_EQ(manager->progressDialog(), nullptr) << code;
    }
    for (int code : {CommunicationEvent::CANNOT_OPEN_PORT, CommunicationEvent::PORT_CLOSED})
    {
        device(QDC_EVENT_LEAVING_BOOT_MODE);
        EXPECT_EQ(manager->message(), "Leaving Boot mode...");
        link(code);
        EXPECT_EQ(manager->progressDialog(), nullptr) << code;
    }
    link(CommunicationEvent::REMOVE_USB);
    EXPECT_EQ(manager->title(), "Communication error!");
    device(QDC_EVENT_CANNOT_LEAVE_BOOT_MODE);
    EXPECT_EQ(manager->progressDialog(), nullptr);
    EXPECT_EQ(boxes, std::vector<wxString>{"Warning: Cannot leave Boot mode!"});
}

// A box open when a connection starts (the ECU restarted after the EEPROM was read, while the box names the
// saved files): the connection's window, which holds every other window until the connection ends, leaves
// the box its keys, and Return answers it at once; once the box is answered the window holds every window.
TEST_F(ConnectionProgress, AConnectionStartedUnderAnOpenBoxLeavesItTheKeysUntilItIsAnswered)
{
    ModalQueue::Install();
    runEventLoopFor(50);
    bcMessageDialog box(frame, "Config has been saved to:\n/tmp/eepromcfg.quorcfg2", "Information");
    box.BuildDialog(wxOK | wxICON_INFORMATION);
    bool enabled = false;
    bool windowShown = false;
    box.CallAfter([&] {
        device(QDC_EVENT_STARTED);
        device(QDC_EVENT_DEVICE_FOUND);
        enabled = box.IsEnabled();
        windowShown = manager->progressDialog() != nullptr && manager->progressDialog()->IsShown();
        // Return as the keyboard delivers it, to the box's key hook.
        wxKeyEvent hook(wxEVT_CHAR_HOOK);
        hook.m_keyCode = WXK_RETURN;
        hook.SetEventObject(&box);
        box.ProcessWindowEvent(hook);
        // A box the key did not answer is ended here, once the key's turn is over.
        box.CallAfter([&box] {
            if (box.IsModal())
                box.EndModal(-1);
        });
    });
    EXPECT_NE(box.ShowModal(), -1) << "Return did not answer the box";
    EXPECT_TRUE(enabled) << "the box was held back while the connection ran";
    EXPECT_TRUE(windowShown) << "the connection showed no window";
    // The box answered, the connection's window holds the main window until the connection ends.
    EXPECT_TRUE(runEventLoopUntil([&] { return !frame->IsEnabled(); }, 30000))
        << "the main window is free while the connection runs";
    ASSERT_NE(manager->progressDialog(), nullptr);
    EXPECT_EQ(manager->message(), "Device Found...");
    device(QDC_EVENT_DEVICE_CONNECTED);
    EXPECT_TRUE(runEventLoopUntil([&] { return frame->IsEnabled(); }, 30000))
        << "the main window is still held 30 s after the connection ended";
}
