// The terminal panel with its static hook, the trigger-frame tester on the simulated trigger-frame ECU,
// and the serial port setup dialog over a real settings file.
#include "dialogs/device/SerialConfigDialog.h"
#include "dialogs/device/TerminalPanel.h"
#include "dialogs/device/TriggerFrameTester.h"

#include "comm/link/SerialPortHandlerFactory.h"
#include "comm/link/TriggerFrameTestCommunicationBase.h"
#include "common/DirHelper.h"
#include "config/ConfigHelper2.h"
#include "config/SerialConfig.h"
#include "tests/support/EventLoop.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/textctrl.h>

#include <thread>

namespace {
class Tools : public ::testing::Test
{
protected:
    Tools() : frame(new wxFrame(nullptr, wxID_ANY, "tools")) {}
    ~Tools() override
    {
        frame->Destroy();
        runEventLoopFor(0);
    }
    wxFrame* frame;
};

void clickOk(wxWindow* window)
{
    wxCommandEvent event(wxEVT_BUTTON, wxID_OK);
    window->GetEventHandler()->ProcessEvent(event);
}
} // namespace

TEST(TerminalPanelText, ControlBytesShowAsTags)
{
    const unsigned char bytes[] = {0x41, 0x0D, 0x0A, 0x20, 0x1F, 0x7F, 0x7E, 0xE9};
    EXPECT_EQ(TerminalPanel::createString(bytes, sizeof bytes),
              wxString("A<0D><0A> <1F><7F>~") + wxUniChar(0xE9));
}

TEST_F(Tools, TheHookForwardsToTheRegisteredPanelFromAnyThreadUntilThePanelGoes)
{
    const unsigned char ab[] = {'A', 'B'};
    TerminalLog::rxLog(ab, 2); // nothing registered: nothing happens
    auto* panel = new TerminalPanel(frame, wxID_ANY);
    TerminalLog::init(panel);
    std::thread worker([&] {
        TerminalLog::rxLog(ab, 2);
        TerminalLog::txLog(ab, 1);
        TerminalLog::portLog("/dev/ttyUSB0");
    });
    worker.join();
    panel->tick();
    EXPECT_EQ(panel->receiveText()->GetValue(), "AB");
    EXPECT_EQ(panel->transmitText()->GetValue(), "A");
    EXPECT_EQ(panel->rxCountText()->GetValue(), "2");
    EXPECT_EQ(panel->txCountText()->GetValue(), "1");
    EXPECT_EQ(panel->portText()->GetValue(), "/dev/ttyUSB0");
    panel->tick();
    EXPECT_EQ(panel->rxCountText()->GetValue(), "2") << "an empty tick rewrites the totals";

    panel->clearAll();
    EXPECT_EQ(panel->receiveText()->GetValue(), "");
    TerminalLog::rxLog(ab, 1);
    panel->tick();
    EXPECT_EQ(panel->rxCountText()->GetValue(), "1") << "the totals count again from 0";

    panel->Destroy();
    EXPECT_EQ(TerminalLog::registered(), nullptr) << "a panel leaves the hook when it goes";
    TerminalLog::rxLog(ab, 2);
}

TEST_F(Tools, TheTesterSetsBothCountsOfTheSimulatorAndIgnoresValuesOutsideZeroToNine)
{
    auto simulator = std::make_unique<TriggerFrameTestCommunicationBase>();
    auto* tester = new TriggerFrameTester(frame, simulator.get());
    tester->crcErrorCountText()->SetValue("3");
    tester->crcErrorTypeCountText()->SetValue("2");
    clickOk(tester);
    EXPECT_EQ(simulator->badCrcEvery(), 3);
    EXPECT_EQ(simulator->crcErrorEvery(), 2);
    tester->crcErrorCountText()->SetValue("12");
    tester->crcErrorTypeCountText()->SetValue("-1");
    clickOk(tester);
    EXPECT_EQ(simulator->badCrcEvery(), 3);
    EXPECT_EQ(simulator->crcErrorEvery(), 2);
    tester->crcErrorCountText()->SetValue("");
    tester->crcErrorTypeCountText()->SetValue("7x");
    clickOk(tester);
    EXPECT_EQ(simulator->badCrcEvery(), 0) << "an empty field is 0";
    EXPECT_EQ(simulator->crcErrorEvery(), 7);

    // The simulator goes: "Set" does nothing, and the window does not touch it when it closes.
    simulator.reset();
    tester->crcErrorCountText()->SetValue("1");
    clickOk(tester);
    tester->Destroy();

    // Any other transport: an empty window.
    SerialConfig config;
    std::unique_ptr<CommunicationBase> other(SerialPortHandlerFactory::create(&config));
    auto* empty = new TriggerFrameTester(frame, other.get());
    EXPECT_TRUE(empty->GetChildren().empty());
    auto* none = new TriggerFrameTester(frame, nullptr);
    EXPECT_TRUE(none->GetChildren().empty());
    empty->Destroy();
    none->Destroy();
    runEventLoopFor(0);
}

namespace {
class SerialSetup : public ::testing::Test
{
protected:
    SerialSetup()
    {
        wxFileName::Mkdir(temp.file("config"));
        DirHelper::SetPath(DH_CONFIG, temp.file("config"));
        temp.write("config/v7azu.cfg", "port=\nbaudrate=57600\nenabled=1\n");
        ConfigHelper2::init();
        SerialHelper::getECUComm();
    }
    std::string file() const { return TempDir::read(temp.file("config/v7azu.cfg")); }
    TempDir temp;
    DirHelper::Scope dirs;
    ConfigHelper2::Scope registry;
    SerialHelper::Scope ports;
};
} // namespace

TEST_F(SerialSetup, OkStoresTheTypedPortAndKeepsRateAndEnabled)
{
    ASSERT_NE(SerialHelper::getECUConfig(), nullptr);
    SerialConfigDialog dialog(nullptr);
    EXPECT_EQ(dialog.GetTitle(), "Serial Port Setup");
    dialog.panel()->portField()->SetValue("/dev/ttyS7");
    dialog.CallAfter([&] {
        wxCommandEvent ok(wxEVT_BUTTON, SerialConfigPanel::ID_OK);
        dialog.panel()->GetEventHandler()->ProcessEvent(ok);
    });
    EXPECT_EQ(dialog.ShowModal(), SerialConfigPanel::ID_OK);
    EXPECT_EQ(SerialHelper::getECUConfig()->getPortName(), "/dev/ttyS7");
    const std::string stored = file();
    EXPECT_NE(stored.find("port=/dev/ttyS7"), std::string::npos) << stored;
    EXPECT_NE(stored.find("baudrate=57600"), std::string::npos) << stored;
}

// Settings without a port give the Windows default "COM1", which names no port here: it is not offered.
TEST_F(SerialSetup, AWindowsNameInTheSettingsIsNotOfferedAndReturnAnswersOk)
{
    ASSERT_NE(SerialHelper::getECUConfig(), nullptr);
    SerialHelper::getECUConfig()->setPortName("COM1");
    SerialConfigDialog dialog(nullptr);
    EXPECT_NE(dialog.panel()->portField()->GetValue(), "COM1");
    // Return in the field answers Ok.
    ASSERT_NE(dialog.GetDefaultItem(), nullptr);
    EXPECT_EQ(dialog.GetDefaultItem()->GetId(), SerialConfigPanel::ID_OK);
    SerialHelper::getECUConfig()->setPortName("/dev/ttyS5");
    SerialConfigDialog set(nullptr);
    EXPECT_EQ(set.panel()->portField()->GetValue(), "/dev/ttyS5");
}

TEST_F(SerialSetup, CancelStoresNothing)
{
    SerialConfigDialog dialog(nullptr);
    const wxString shown = dialog.panel()->portField()->GetValue();
    EXPECT_NE(shown, "COM1");
    dialog.panel()->portField()->SetValue("/dev/ttyS9");
    dialog.CallAfter([&] {
        wxCommandEvent cancel(wxEVT_BUTTON, SerialConfigPanel::ID_CANCEL);
        dialog.panel()->GetEventHandler()->ProcessEvent(cancel);
    });
    EXPECT_EQ(dialog.ShowModal(), SerialConfigPanel::ID_CANCEL);
    EXPECT_TRUE(SerialHelper::getECUConfig()->getPortName().empty());
    EXPECT_EQ(file().find("ttyS9"), std::string::npos);
}
