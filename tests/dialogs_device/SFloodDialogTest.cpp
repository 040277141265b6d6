// The Zelta display revival window over the real bootloader search on a pseudo-terminal: "Start" finds
// the answering bootloader and names its device, a report of another kind or one overtaken by "Stop"
// says nothing was found, and closing the window ends the search that holds the port.
#include "dialogs/device/SFloodDialog.h"

#include "comm/device/boot/SFloodProcess.h"
#include "comm/link/SerialPortHandlerSFile.h"
#include "config/SerialConfig.h"
#include "firmware/id/ECUInfo.h"
#include "tests/support/EventLoop.h"
#include "tests/support/SimBootloader.h"
#include "tests/support/SimPty.h"

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/stattext.h>

namespace {

void press(SFloodDialog& dialog, int id)
{
    wxCommandEvent event(wxEVT_BUTTON, id);
    dialog.GetEventHandler()->ProcessEvent(event);
}

struct FloodRig
{
    FloodRig() : boot(pty, SimBootloader::Options{})
    {
        config.setPortName(pty.slavePath());
        config.setBaudRate(19200);
        search.m_observers.Add(&dialog);
    }
    ~FloodRig()
    {
        search.stop();
        search.m_observers.Remove(&dialog);
    }
    wxString status() const { return dialog.statusText()->GetLabel(); }

    SimPty pty;
    SimBootloader boot;
    SerialConfig config;
    SerialPortHandlerSFile port{&config};
    SFloodProcess search{&port};
    SFloodDialog dialog{nullptr, &search};
};

} // namespace

TEST(SFloodDialog, StartFindsTheBootloaderAndNamesItsDevice)
{
    FloodRig rig;
    EXPECT_EQ(rig.status(), "Status: Stopped");
    EXPECT_FALSE(rig.dialog.stopButton()->IsEnabled());
    press(rig.dialog, SFloodDialog::idSFloodStart);
    EXPECT_EQ(rig.status(), "Status: Searching...");
    EXPECT_FALSE(rig.dialog.startButton()->IsEnabled());
    ASSERT_TRUE(runEventLoopUntil([&] { return rig.status() != "Status: Searching..."; }, 20000));
    EXPECT_EQ(rig.status(), "Status: K7 Boot Mode found!");
    EXPECT_TRUE(rig.dialog.startButton()->IsEnabled());
    EXPECT_FALSE(rig.dialog.stopButton()->IsEnabled());
    EXPECT_FALSE(rig.boot.commands().empty());
}

TEST(SFloodDialog, AnotherKindOrAReportOvertakenByStopIsNoFind)
{
    FloodRig rig;
    rig.dialog.notify(3);
    runEventLoopFor(0);
    EXPECT_EQ(rig.status(), "Status: Device not found!");
    rig.dialog.notify(ECUInfo::DEVICE_ZELTA);
    press(rig.dialog, SFloodDialog::idSFloodStop);
    runEventLoopFor(0);
    EXPECT_EQ(rig.status(), "Status: Device not found!");
    rig.dialog.notify(ECUInfo::DEVICE_ZELTA);
    runEventLoopFor(0);
    EXPECT_EQ(rig.status(), "Status: Zelta Boot Mode found!");
}

TEST(SFloodDialog, ClosingEndsTheSearchThatHoldsThePort)
{
    for (bool closeBox : {false, true})
    {
        SCOPED_TRACE(closeBox ? "close box" : "Close");
        FloodRig rig;
        rig.boot.setSilent(true);
        rig.dialog.CallAfter([&] {
            press(rig.dialog, SFloodDialog::idSFloodStart);
            ASSERT_TRUE(runEventLoopUntil([&] { return rig.boot.commands().size() >= 3; }, 20000));
            if (closeBox)
                rig.dialog.Close();
            else
                press(rig.dialog, SFloodDialog::idSFloodClose);
        });
        EXPECT_EQ(rig.dialog.ShowModal(), 0);
        EXPECT_FALSE(rig.search.isRunning());
        EXPECT_FALSE(rig.port.IsOpen()) << "the port is free for the link";
    }
}
