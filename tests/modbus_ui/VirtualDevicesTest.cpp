// The virtual devices window as the slave on a pty: a scripted master at 19200 baud writes commands and
// reads currents; the rows' lamps follow and every request gets its answer.
#include "modbus/ui/VirtualDevices.h"
#include "common/DirHelper.h"
#include "common/GeneralEvent.h"
#include "config/ConfigHelper2.h"
#include "modbus/ui/ModbusPlcDialog.h"
#include "modbus/ui/SimpleLED.h"
#include "tests/modbus_ui/ModbusDeviceLink.h"
#include "tests/support/EventLoop.h"
#include "tests/support/PtyCable.h"
#include "tests/support/SimModbusDrive.h"
#include "tests/support/SimModbusMaster.h"
#include "tests/support/SimPty.h"
#include "tests/support/TempDir.h"
#include "tests/support/WindowDeletion.h"

#include <gtest/gtest.h>

#include <wx/display.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <vector>

namespace {
/// The texts of the labels in `window` and all its children.
std::vector<wxString> labelTexts(wxWindow* window)
{
    // Depth first: the window's own label comes before its children's. dynamic_cast yields null
    // for anything that is not a wxStaticText, so the contents of text fields such as m_current
    // are not collected.
    std::vector<wxString> texts;
    if (auto* text = dynamic_cast<wxStaticText*>(window))
        texts.push_back(text->GetLabel());
    for (wxWindow* child : window->GetChildren())
        for (const wxString& inner : labelTexts(child))
            texts.push_back(inner);
    return texts;
}

// Has to agree with the Baudrate=19200 that SetUp() writes into the window's file; master and
// slave share one line.
constexpr int DriveLineBaud = 19200;

// Member order matters: master takes its descriptor from pty, so pty is declared first. Members
// are destroyed after TearDown(), so the window is gone before the line and the directory it works
// with.
class VirtualDrives : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A failed ASSERT leaves SetUp() with window still null, which the delete in TearDown()
        // accepts.
        ASSERT_TRUE(pty.ok());
        // Each entry has its purpose: an address that is no number, a current with more decimals
        // than the register can carry, and two drives that share address 3 but differ in name and
        // current, so an answer tells which of them spoke.
        const std::string file = "[VirtualDevices/communication/serial]\nPort=" + pty.slavePath() +
                                 "\nBaudrate=19200\n"
                                 "[VirtualDevices/PLCs/PLC_0]\nName=Broken\nModbusAddress=abc\n"
                                 "[VirtualDevices/PLCs/PLC_1]\nName=Fan\nModbusAddress=7\nCurrent=12.34\n"
                                 "[VirtualDevices/PLCs/PLC_2]\nName=First3\nModbusAddress=3\nCurrent=1\n"
                                 "[VirtualDevices/PLCs/PLC_3]\nName=Second3\nModbusAddress=3\nCurrent=2\n";
        window = new VirtualDevices(nullptr, temp.write("virtual_devices.cfg", file));
        window->Show();
    }
    void TearDown() override { delete window; }

    /// The slave's answer line to the request `bytes`, sent as a frame the scripted peer writes itself.
    std::string ask(const std::vector<uint8_t>& bytes, int attempts = 4)
    {
        // Callers pass address, function code and data; frame() does the framing. Expected answers
        // are built with the same helper, so a test compares whole frames, not just their payload.
        return master.askWhileRunning(SimModbusDrive::frame(bytes), attempts);
    }
    // Compares with the exact green, so a lamp in any other colour counts as off.
    static bool lit(SimpleLED* lamp) { return lamp->colour() == *wxGREEN; }

    TempDir temp;
    SimPty pty;
    SimModbusMaster master{pty.masterFd(), DriveLineBaud};
    VirtualDevices* window = nullptr;
};
} // namespace

TEST_F(VirtualDrives, RowsForEveryDriveWithADecimalAddress)
{
    // Rows are counted per drive, not per address: four entries less the one at abc leave three,
    // although two of them share address 3.
    EXPECT_EQ(window->rowCount(), 3u) << "the drive at address abc gets no row";
    ASSERT_TRUE(window->rowOf(7));
    EXPECT_EQ(window->rowOf(7)->m_name->GetLabel(), "Fan");
    EXPECT_EQ(window->rowOf(3)->m_name->GetLabel(), "Second3") << "two drives at 3: the later one answers";
    EXPECT_FALSE(window->rowOf(9));
}

TEST_F(VirtualDrives, CommandsLightTheLampsOfTheirDriveAndAreEchoed)
{
    PLC_Controls* fan = window->rowOf(7);
    // Function 0x06 writes one register, here value 0x0002 to 0x2000. Modbus acknowledges such a
    // write by repeating the request, which is why both sides hold the same bytes.
    EXPECT_EQ(ask({7, 0x06, 0x20, 0x00, 0x00, 0x02}),
              SimModbusDrive::frame({7, 0x06, 0x20, 0x00, 0x00, 0x02}));
    EXPECT_TRUE(lit(fan->m_run));
    EXPECT_FALSE(lit(fan->m_stop));
    EXPECT_FALSE(lit(fan->m_fwd) || lit(fan->m_rev)) << "direction untouched";
    // 0x0020 carries a direction and neither run nor stop, so the run lamp lit by the previous
    // command must survive it. The commands in this test build on each other and cannot be
    // reordered.
    EXPECT_EQ(ask({7, 0x06, 0x20, 0x00, 0x00, 0x20}),
              SimModbusDrive::frame({7, 0x06, 0x20, 0x00, 0x00, 0x20}));
    EXPECT_TRUE(lit(fan->m_rev));
    EXPECT_TRUE(lit(fan->m_run));
    EXPECT_EQ(ask({7, 0x06, 0x20, 0x00, 0x00, 0x01}),
              SimModbusDrive::frame({7, 0x06, 0x20, 0x00, 0x00, 0x01}));
    EXPECT_TRUE(lit(fan->m_stop));
    EXPECT_FALSE(lit(fan->m_run));

    // The stop command above left the fan's run lamp dark, so a lit one at the end could only come
    // from the command meant for address 3.
    PLC_Controls* second = window->rowOf(3);
    ask({3, 0x06, 0x20, 0x00, 0x00, 0x02});
    EXPECT_TRUE(lit(second->m_run));
    EXPECT_FALSE(lit(fan->m_run)) << "only the addressed drive changes";
}

TEST_F(VirtualDrives, ReadsOfTheCurrentGetItTimesTenAndOtherReadsAnException)
{
    // Function 0x03 asks for one register at 0x2104. The reply holds the byte count 2 and the
    // current in tenths: 12.34 gives 123, the second decimal is lost.
    EXPECT_EQ(ask({7, 0x03, 0x21, 0x04, 0x00, 0x01}), SimModbusDrive::frame({7, 0x03, 0x02, 0x00, 123}));
    // The field's text is used when a request arrives, so an edit shows in the next answer. -1
    // becomes -10, sent as the 16-bit two's complement 0xFFF6.
    window->rowOf(7)->m_current->SetValue("-1");
    EXPECT_EQ(ask({7, 0x03, 0x21, 0x04, 0x00, 0x01}), SimModbusDrive::frame({7, 0x03, 0x02, 0xFF, 0xF6}));
    // Eleven registers from 0x2100 reach to 0x210A and so include 0x2104, yet the block is
    // refused: 0x83 is the function code with its top bit set, 2 the code for an illegal data
    // address.
    EXPECT_EQ(ask({7, 0x03, 0x21, 0x00, 0x00, 0x0B}), SimModbusDrive::frame({7, 0x83, 0x02}));
    // 20 is ten times the current of Second3; First3 would have answered 10.
    EXPECT_EQ(ask({3, 0x03, 0x21, 0x04, 0x00, 0x01}), SimModbusDrive::frame({3, 0x03, 0x02, 0x00, 20}));
    // Silence is the expected result, so a single attempt is enough and repeats would only add
    // waiting time.
    EXPECT_EQ(ask({9, 0x03, 0x21, 0x04, 0x00, 0x01}, 1), "") << "no drive at 9";
}

TEST(VirtualDrivesAndTheDriveDialog, RunFromTheDriveDialogLightsRunOnTheVirtualDriveAndIsAcknowledged)
{
    // End a goes to the controller, end b to the virtual drives. Declared first, the cable
    // outlives both.
    PtyCable cable;
    ASSERT_TRUE(cable.a.ok() && cable.b.ok());
    TempDir temp;
    wxFileName::Mkdir(temp.file("config"));
    DirHelper::Scope dirs;
    ConfigHelper2::Scope settings;
    // The directory is created and the path set before init(), so that the settings are set up
    // against the temporary directory.
    DirHelper::SetPath(DH_CONFIG, temp.file("config"));
    ConfigHelper2::init();
    // The same address 7 appears here, in the drives' file and in the link; the three must agree
    // for the command to reach the Fan row.
    ConfigHelper2::getConfig(0)->saveValue("/communication/modbus/", "ModbusPlcsIds", "7");
    auto* drives = new VirtualDevices(
        nullptr, temp.write("virtual_devices.cfg",
                            "[VirtualDevices/communication/serial]\nPort=" + cable.b.slavePath() +
                                "\nBaudrate=19200\n[VirtualDevices/PLCs/PLC_0]\n"
                                "Name=Fan\nModbusAddress=7\nCurrent=3.5\n"));

    ModbusModeController link(7, cable.a.slavePath());
    link.start();
    // The button is pressed only once the client runs, as the command needs a client to carry it.
    ASSERT_TRUE(runEventLoopUntil([&] { return link.clientRuns(); }, 15000));
    auto* dialog = new ModbusPlcDialog(nullptr, link.controller.get());
    dialog->idList()->SetSelection(1);
    int timeouts = 0;
    link.controller->Bind(wxEVT_GENERAL, [&](GeneralEvent& e) {
        // The comparison adds 0 or 1. Skip() lets the handlers bound earlier see the event too;
        // without it this counter would swallow it.
        timeouts += e.GetString() == "MODBUS_TIMEOUT";
        e.Skip();
    });
    wxWindow* runButton = wxWindow::FindWindowById(ModbusPlcDialog::ID_RUN, dialog);
    wxCommandEvent run(wxEVT_BUTTON, ModbusPlcDialog::ID_RUN);
    run.SetEventObject(runButton);
    // Handled synchronously, without a real click. The answer needs the event loop, hence the two
    // waits: the lamp proves the way to the drive, the enabled button the way back.
    runButton->GetEventHandler()->ProcessEvent(run);
    EXPECT_TRUE(runEventLoopUntil([&] { return drives->rowOf(7)->m_run->colour() == *wxGREEN; }, 10000));
    EXPECT_TRUE(runEventLoopUntil([&] { return runButton->IsEnabled(); }, 10000))
        << "the drive's echo comes back and enables the controls";
    EXPECT_EQ(timeouts, 0) << "an answered write never times out";
    // The dialog was given the controller's raw pointer, so it goes before the link stops; the
    // drives follow while the cable is still open.
    delete dialog;
    link.stop();
    delete drives;
}

TEST(VirtualDrivesWindow, WithoutDrivesItNamesItsBusAndFileAndOpensWholeOnTheScreen)
{
    TempDir temp;
    SimPty pty;
    ASSERT_TRUE(pty.ok());
    const wxString path =
        temp.write("virtual_devices.cfg",
                   "[VirtualDevices/communication/serial]\nPort=" + pty.slavePath() + "\nBaudrate=19200\n");
    auto* parent = new wxFrame(nullptr, wxID_ANY, "parent", wxPoint(100, 100), wxSize(800, 600));
    parent->Show();
    auto* window = new VirtualDevices(parent, path);
    window->Show();
    runEventLoopFor(50);
    EXPECT_EQ(window->rowCount(), 0u);

    const std::vector<wxString> texts = labelTexts(window);
    auto shows = [&](const wxString& part) {
        return std::any_of(texts.begin(), texts.end(), [&](const wxString& t) { return t.Contains(part); });
    };
    EXPECT_TRUE(shows("Bus: " + wxString(pty.slavePath()) + ", 19200 baud, 8N1"));
    EXPECT_TRUE(shows(path)) << "the window does not say where the drives are listed";

    // At least as large as what it holds, and inside the screen.
    const wxSize best = window->GetSizer()->GetMinSize();
    // The screen rectangle includes the frame's decorations, so the content is measured against
    // the client size and only the position against the screen.
    const wxRect rect = window->GetScreenRect();
    EXPECT_GE(window->GetClientSize().x, best.x);
    EXPECT_GE(window->GetClientSize().y, best.y);
    EXPECT_GT(rect.height, 60) << "a bare header row";
    const wxRect screen = wxDisplay(0u).GetGeometry();
    EXPECT_TRUE(screen.Contains(rect)) << rect.x << "," << rect.y << " " << rect.width << "x" << rect.height;
    // The weak reference turns null when the window is deleted. The raw pointer would dangle and
    // could not tell.
    const wxWeakRef<wxWindow> shown(window);
    window->Destroy();
    EXPECT_TRUE(quor_test::destroyAndAwaitDeletion(parent));
    EXPECT_TRUE(quor_test::awaitDeletion(shown)) << "the window and its link are gone before the pty";
}

// The drives answer only on a port the file names: without one no device is opened (a guessed one may be
// the ECU's cable) and the window says which key to set where; with one the link runs on it.
TEST(VirtualDrivesWindow, OpensOnlyThePortTheFileNamesAndSaysWhatToSetWithoutOne)
{
    TempDir temp;
    SimPty pty;
    ASSERT_TRUE(pty.ok());
    // Shared by the three cases that have a file, so the port entry decides whether the link
    // starts, not a lack of drives.
    const std::string drive = "[VirtualDevices/PLCs/PLC_0]\nName=Pump\nModbusAddress=3\n";
    struct Case
    {
        const char* name;
        std::string file; // empty: no file at all
        bool link;
    };
    // The blank port holds a space and must count as none. The last case names no baud rate and
    // still has to start its link.
    const Case cases[] = {
        {"no file", "", false},
        {"drives but no port", "[VirtualDevices/communication/serial]\nBaudrate=9600\n" + drive, false},
        {"a blank port", "[VirtualDevices/communication/serial]\nPort= \n" + drive, false},
        {"a port", "[VirtualDevices/communication/serial]\nPort=" + pty.slavePath() + "\n" + drive, true},
    };
    int n = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A fresh name per case keeps the first path without a file and stops one case from
        // reading another's settings.
        const wxString name = wxString::Format("vd%d.cfg", n++);
        const wxString path = c.file.empty() ? temp.file(name) : temp.write(name, c.file);
        auto* window = new VirtualDevices(nullptr, path);
        window->Show();
        runEventLoopFor(20);
        EXPECT_EQ(window->linkStarted(), c.link);
        const std::vector<wxString> texts = labelTexts(window);
        // All three parts must stand in the same label; scattered over several they do not count.
        const bool saysSetPort = std::any_of(texts.begin(), texts.end(), [&](const wxString& t) {
            return t.Contains("no serial port is set") && t.Contains("Port=") && t.Contains(path);
        });
        EXPECT_EQ(saysSetPort, !c.link);
        EXPECT_TRUE(quor_test::destroyAndAwaitDeletion(window))
            << "the window and its link are gone before the pty";
    }
}
