// The Modbus console and the drive window side by side on the device controller's one Modbus link, to
// pymodbus's ASCII slave on a pty cable: each answer and each time-out reaches the window whose request it
// ends, and the link's own polls reach neither. And the drive's cable pulled and plugged back: the link
// opens the port the settings name again and goes online with the drive.
#include "comm/device/DeviceControllerEvents.h"
#include "common/DirHelper.h"
#include "common/LinkEvents.h"
#include "config/ConfigHelper2.h"
#include "config/ErrorPresenter.h"
#include "data/QuorCommand.h"
#include "modbus/ui/ModbusDialog.h"
#include "modbus/ui/ModbusPlcDialog.h"
#include "tests/modbus_ui/ModbusDeviceLink.h"
#include "tests/support/EventLoop.h"
#include "tests/support/PtyCable.h"
#include "tests/support/PymodbusSlave.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/filename.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <unistd.h>

#include <algorithm>
#include <memory>

namespace {
/// A settings folder whose link settings list the drive ids `ids` (the drive window's "Plc Id:").
class DriveIds
{
public:
    explicit DriveIds(const wxString& ids)
    {
        wxFileName::Mkdir(m_temp.file("config"));
        DirHelper::SetPath(DH_CONFIG, m_temp.file("config"));
        ConfigHelper2::init();
        ConfigHelper2::getConfig(0)->saveValue("/communication/modbus/", "ModbusPlcsIds", ids);
    }

private:
    TempDir m_temp;
    DirHelper::Scope m_dirs;
    ConfigHelper2::Scope m_registry;
};

/// Every box and line of the log tab the windows gave.
class Told : public ErrorPresenterIF
{
public:
    void showError(const wxString&, const wxString& text) override { boxes.push_back(text); }
    void userLog(int, const wxString& text) override { lines.push_back(text); }
    void userMessage(const wxString&, const std::map<wxString, wxString>&) override {}
    bool anyUnanswered() const
    {
        return std::any_of(lines.begin(), lines.end(),
                           [](const wxString& line) { return line.Contains("unanswered"); });
    }
    std::vector<wxString> boxes;
    std::vector<wxString> lines;
};

void press(wxWindow* window, int id)
{
    wxWindow* button = wxWindow::FindWindowById(id, window);
    wxCommandEvent event(wxEVT_BUTTON, id);
    event.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(event);
}

size_t lineCount(const ModbusDialog& console)
{
    return static_cast<size_t>(console.logText()->GetValue().Freq('\n'));
}

enum class DriveWindow
{
    /// Opened before the console, and given a status read beside its Sends.
    OpenedFirst,
    /// Opened after the console, and given a status read beside its Sends.
    OpenedLast,
    /// Opened after the console and closed with its close box (which hides it), given nothing.
    Closed
};

struct SharedCase
{
    const char* name;
    DriveWindow drive;
};

class ModbusWindowsOnOneLink : public ::testing::TestWithParam<SharedCase>
{
};
} // namespace

// Three reads of the console and the drive window's status read on their way together, with the link's
// realtime polls of the same registers between them: the console shows each of its answers once, the drive
// window its drive's status, and when the link is switched off afterwards nobody is told of an answer that
// never came.
TEST_P(ModbusWindowsOnOneLink, EachAnswerReachesTheWindowThatAskedAndNoAnsweredReadIsToldUnanswered)
{
    const SharedCase& row = GetParam();
    PtyCable cable;
    ASSERT_TRUE(cable.a.ok() && cable.b.ok());
    PymodbusSlave slave(cable.b.slavePath());
    ASSERT_TRUE(slave.ok()) << "pymodbus_slave.py did not start: " << slave.otherOutput();
    DriveIds ids("1");
    ModbusModeController link(1, cable.a.slavePath());
    ASSERT_TRUE(link.connect()) << "the slave never answered a poll: " << slave.otherOutput();
    Told told;
    ErrorPresenter::Scoped presenter(told);

    ModbusPlcDialog* drive = nullptr;
    if (row.drive == DriveWindow::OpenedFirst)
        drive = new ModbusPlcDialog(nullptr, link.controller.get());
    auto* console = new ModbusDialog(nullptr, link.controller.get());
    console->Show();
    if (row.drive != DriveWindow::OpenedFirst)
        drive = new ModbusPlcDialog(nullptr, link.controller.get());
    drive->Show();
    if (row.drive == DriveWindow::Closed)
        drive->Close();

    for (int send = 0; send < 3; ++send)
        press(console, ModbusDialog::ID_SEND);
    const bool driveAsks = row.drive != DriveWindow::Closed;
    if (driveAsks)
    {
        drive->idList()->SetSelection(1);
        press(drive, ModbusPlcDialog::ID_STATUS);
    }
    ModbusPlcStatusPanel* panel = drive->panelOf(1);
    ASSERT_NE(panel, nullptr);
    const auto driveDone = [&] {
        return !driveAsks || (panel->value(0)->GetLabel() == "ONLINE" &&
                              wxWindow::FindWindowById(ModbusPlcDialog::ID_RUN, drive)->IsEnabled());
    };
    EXPECT_TRUE(runEventLoopUntil([&] { return lineCount(*console) >= 3 && driveDone(); }, 30000))
        << "the console showed " << lineCount(*console) << " of its 3 answers; the drive's status "
        << (driveDone() ? "came" : "never came");
    // The fixture's register 0x2100 for each read, once; its frequency command 4999 (49 Hz) in the drive's
    // panel.
    EXPECT_EQ(console->logText()->GetValue(), "0x03 - 2100: 0003 \n0x03 - 2100: 0003 \n0x03 - 2100: 0003 \n");
    if (driveAsks)
        EXPECT_EQ(panel->value(3)->GetLabel(), "49 Hz");
    else
        EXPECT_EQ(panel->value(0)->GetLabel(), "OFFLINE")
            << "the closed window took an answer it never asked";

    // Nothing is left on its way: switched off, the link ends nothing that either window still waits for.
    link.controller->stop(0);
    runEventLoopFor(4 * ModbusDialog::WatchPeriodMs);
    EXPECT_EQ(lineCount(*console), 3u) << console->logText()->GetValue();
    EXPECT_FALSE(told.anyUnanswered()) << told.lines.front();
    EXPECT_TRUE(told.boxes.empty()) << told.boxes.front();
    EXPECT_FALSE(console->logText()->GetValue().Contains("TIMEOUT"));
    delete console;
    delete drive;
}

INSTANTIATE_TEST_SUITE_P(Links, ModbusWindowsOnOneLink,
                         ::testing::Values(SharedCase{"DriveWindowOpenedFirst", DriveWindow::OpenedFirst},
                                           SharedCase{"DriveWindowOpenedLast", DriveWindow::OpenedLast},
                                           SharedCase{"DriveWindowClosed", DriveWindow::Closed}),
                         [](const ::testing::TestParamInfo<SharedCase>& info) { return info.param.name; });

// A console's read the slave never answers is told in words, naming the slave, once; the drive window,
// open beside it, hears nothing of it.
TEST(ModbusWindowsOnOneLinkTimeOut, AnUnansweredReadIsToldInWordsOnlyByTheWindowThatSentIt)
{
    PtyCable cable;
    ASSERT_TRUE(cable.a.ok() && cable.b.ok());
    PymodbusSlave slave(cable.b.slavePath());
    ASSERT_TRUE(slave.ok()) << "pymodbus_slave.py did not start: " << slave.otherOutput();
    DriveIds ids("1");
    ModbusModeController link(1, cable.a.slavePath());
    ASSERT_TRUE(link.connect()) << "the slave never answered a poll: " << slave.otherOutput();
    Told told;
    ErrorPresenter::Scoped presenter(told);
    auto* drive = new ModbusPlcDialog(nullptr, link.controller.get());
    drive->Show();
    auto* console = new ModbusDialog(nullptr, link.controller.get());
    console->Show();
    // No slave 7 on the line.
    console->m_idCombo->SetSelection(7);
    press(console, ModbusDialog::ID_SEND);
    ASSERT_TRUE(runEventLoopUntil([&] { return lineCount(*console) >= 1; }, 30000)) << "the Send never ended";
    const wxString text = "Dev > ModbusDialog > Send went unanswered: device 7 did not answer within the "
                          "link's time-out.";
    EXPECT_EQ(console->logText()->GetValue(), text + "\n");
    EXPECT_EQ(told.lines, std::vector<wxString>{text});
    EXPECT_TRUE(told.boxes.empty()) << "the drive window took the console's time-out: " << told.boxes.front();
    delete console;
    delete drive;
}

// A page write of the link's own (a group dialog's edit) with the console open: its answer is the link's,
// and the console shows only the answer to its own Send.
TEST(ModbusWindowsOnOneLinkOwnWrites, APageWritesAnswerReachesNoWindow)
{
    PtyCable cable;
    ASSERT_TRUE(cable.a.ok() && cable.b.ok());
    PymodbusSlave slave(cable.b.slavePath());
    ASSERT_TRUE(slave.ok()) << "pymodbus_slave.py did not start: " << slave.otherOutput();
    DriveIds ids("1");
    ModbusModeController link(1, cable.a.slavePath());
    ASSERT_TRUE(link.connect()) << "the slave never answered a poll: " << slave.otherOutput();
    Told told;
    ErrorPresenter::Scoped presenter(told);
    auto* console = new ModbusDialog(nullptr, link.controller.get());
    console->Show();
    // The two bytes of page 3's offset 4: one write of register 0x0302.
    link.controller->request(std::make_unique<WritePageCommand>(3, 4, 0x12));
    link.controller->request(std::make_unique<WritePageCommand>(3, 5, 0x34));
    ASSERT_TRUE(runEventLoopUntil([&] { return !slave.writes().empty(); }, 30000)) << "the write never went";
    press(console, ModbusDialog::ID_SEND);
    ASSERT_TRUE(runEventLoopUntil([&] { return lineCount(*console) >= 1; }, 30000)) << "the Send never ended";
    EXPECT_EQ(console->logText()->GetValue(), "0x03 - 2100: 0003 \n");
    EXPECT_EQ(slave.writes(), std::vector<std::string>{"0x0302 0x1234"});
    EXPECT_TRUE(told.lines.empty()) << told.lines.front();
    delete console;
}

namespace {
/// The settings' port: a name in a folder of the test's that leads to the line of the drive plugged now.
class NamedPort
{
public:
    NamedPort() : m_path(m_temp.file("drive").ToStdString()) {}
    ~NamedPort() { ::unlink(m_path.c_str()); }
    const std::string& path() const { return m_path; }
    bool plug(const std::string& line)
    {
        ::unlink(m_path.c_str());
        return ::symlink(line.c_str(), m_path.c_str()) == 0;
    }
    bool pull() { return ::unlink(m_path.c_str()) == 0; }

private:
    TempDir m_temp;
    std::string m_path;
};

/// The drive's events as the main window hears them.
class LinkEvents : public wxEvtHandler
{
public:
    LinkEvents()
    {
        Bind(wxEVT_QUOR_DEVICE_CONTROLLER,
             [this](QuorDeviceControllerEvent& e) { events.push_back(e.GetId()); });
        Bind(wxEVT_COMMUNICATION, [this](CommunicationEvent& e) { conditions.push_back(e.GetId()); });
    }
    int count(int event) const { return static_cast<int>(std::count(events.begin(), events.end(), event)); }
    bool told(int condition) const
    {
        return std::find(conditions.begin(), conditions.end(), condition) != conditions.end();
    }
    std::vector<int> events;
    std::vector<int> conditions;
};

struct ReplugCase
{
    const char* name;
    /// The drive comes back only after the link has found its port missing.
    bool afterAFailedOpen;
};

class ModbusDriveReplugged : public ::testing::TestWithParam<ReplugCase>
{
};
} // namespace

// The drive's cable pulled and plugged back (the port's name leads to a new line): the link opens the port
// the settings name again, polls the drive there and is told online, with no search for an ECU between.
TEST_P(ModbusDriveReplugged, TheLinkOpensThePortTheSettingsNameAgainAndGoesOnline)
{
    const ReplugCase& row = GetParam();
    NamedPort port;
    auto first = std::make_unique<ScriptedDriveOnPty>(1);
    ASSERT_TRUE(first->pty.ok());
    ASSERT_TRUE(port.plug(first->pty.slavePath()));
    ModbusModeController link(1, port.path());
    LinkEvents app;
    link.start();
    link.controller->setEventHandler(&app);
    ASSERT_TRUE(runEventLoopUntil([&] { return link.controller->isConnected(); }, 15000))
        << "the drive never answered a poll";

    // Pulled: the drive's thread ends before its side of the line closes, and the name leads nowhere.
    first->drive.stop();
    first->pty.closeMaster();
    ASSERT_TRUE(port.pull());
    ASSERT_TRUE(runEventLoopUntil([&] { return !link.controller->isConnected(); }, 60000))
        << "the link never saw its line go";
    if (row.afterAFailedOpen)
        ASSERT_TRUE(runEventLoopUntil([&] { return app.told(CommunicationEvent::CANNOT_OPEN_PORT); }, 60000))
            << "the link never tried the missing port";

    ScriptedDriveOnPty second(1);
    second.drive.setRegister(0x2100, 0x0042);
    ASSERT_TRUE(second.pty.ok());
    const int connectedBefore = app.count(QDC_EVENT_DEVICE_CONNECTED);
    ASSERT_TRUE(port.plug(second.pty.slavePath()));
    EXPECT_TRUE(runEventLoopUntil(
        [&] {
            return link.controller->isConnected() && app.count(QDC_EVENT_DEVICE_CONNECTED) > connectedBefore;
        },
        60000))
        << "the link did not come back to the drive plugged back";
    EXPECT_TRUE(link.clientRuns()) << "the link runs another client than the Modbus device's";
    EXPECT_GT(second.drive.requests(), 0) << "the drive plugged back was never polled";
    link.controller->setEventHandler(nullptr);
    link.stop();
}

INSTANTIATE_TEST_SUITE_P(Links, ModbusDriveReplugged,
                         ::testing::Values(ReplugCase{"AtOnce", false}, ReplugCase{"AfterAFailedOpen", true}),
                         [](const ::testing::TestParamInfo<ReplugCase>& info) { return info.param.name; });
