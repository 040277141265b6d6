// The drive control dialog: its panels from the link settings, its commands through the device controller,
// and the answers that come back as the controller's general events; end to end through the real
// controller in Modbus mode to the scripted drive on a pty.
#include "modbus/ui/ModbusPlcDialog.h"
#include "comm/device/QuorDeviceController.h"
#include "common/DirHelper.h"
#include "common/GeneralEvent.h"
#include "config/ConfigHelper2.h"
#include "config/ErrorPresenter.h"
#include "tests/modbus_ui/ModbusDeviceLink.h"
#include "tests/support/EventLoop.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/filename.h>
#include <wx/slider.h>
#include <wx/stattext.h>

namespace {
/// A settings folder whose link settings list the drive ids `ids`.
class DriveSettings
{
public:
    explicit DriveSettings(const wxString& ids)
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

void click(wxWindow* dialog, int id)
{
    wxCommandEvent event(wxEVT_BUTTON, id);
    auto* button = wxWindow::FindWindowById(id, dialog);
    event.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(event);
}

void report(QuorDeviceController& controller, const char* name)
{
    GeneralEvent event(0);
    event.SetString(name);
    controller.ProcessEvent(event);
}

bool buttonsEnabled(wxWindow* dialog)
{
    return wxWindow::FindWindowById(ModbusPlcDialog::ID_RUN, dialog)->IsEnabled();
}

/// The boxes and the log tab's lines the window gave.
class ToldBoxes : public ErrorPresenterIF
{
public:
    void showError(const wxString&, const wxString& text) override { boxes.push_back(text); }
    void userLog(int, const wxString& text) override { lines.push_back(text); }
    void userMessage(const wxString&, const std::map<wxString, wxString>&) override {}
    std::vector<wxString> boxes;
    std::vector<wxString> lines;
};

struct RefusedCase
{
    const char* name;
    /// The button pressed, or 0: the slider moved three times.
    int button;
    const char* told;
};

class RefusedDriveCommand : public ::testing::TestWithParam<RefusedCase>
{
};
} // namespace

// The link set for the Modbus device but not started (switched off): the controller refuses the command,
// and the window tells it once, in its own box and one line of the log tab, named by the button or the
// slider it was given with.
TEST_P(RefusedDriveCommand, IsToldOnceWhereItWasGiven)
{
    const RefusedCase& row = GetParam();
    DriveSettings settings("1,2");
    ModbusModeController modbus(2, "/dev/null");
    QuorDeviceController controller{modbus.config};
    ToldBoxes told;
    ErrorPresenter::Scoped presenter(told);
    auto* dialog = new ModbusPlcDialog(nullptr, &controller);
    dialog->idList()->SetSelection(2);
    if (row.button)
        click(dialog, row.button);
    else
        for (int value : {10, 20, 30})
        {
            dialog->slider()->SetValue(value);
            wxScrollEvent moved(wxEVT_SCROLL_THUMBTRACK, ModbusPlcDialog::ID_FREQUENCY, value);
            moved.SetEventObject(dialog->slider());
            dialog->slider()->GetEventHandler()->ProcessEvent(moved);
        }
    const wxString text = wxString("Dev > ModbusPlcDialog > ") + row.told +
                          " was not sent: the link to the Modbus device is switched off.";
    EXPECT_EQ(told.boxes, std::vector<wxString>{text});
    EXPECT_EQ(told.lines, std::vector<wxString>{text});
    EXPECT_TRUE(buttonsEnabled(dialog)) << "nothing is on its way: the controls take the next command";
    dialog->Destroy();
}

INSTANTIATE_TEST_SUITE_P(Buttons, RefusedDriveCommand,
                         ::testing::Values(RefusedCase{"Run", ModbusPlcDialog::ID_RUN, "Run"},
                                           RefusedCase{"Stop", ModbusPlcDialog::ID_STOP, "Stop"},
                                           RefusedCase{"Frequency", 0, "Frequency"}),
                         [](const ::testing::TestParamInfo<RefusedCase>& info) { return info.param.name; });

namespace {
/// The state the drive's command meets, on a link connected to the scripted drive 2.
enum class DriveLinkState
{
    /// The link switched off (as by the Devices tool) after it had connected.
    SwitchedOff,
    /// The settings list no drive ids: "Plc Id:" holds only "---".
    NoPlcId,
    /// Drive 1 chosen, and no drive 1 on the line: the link runs, the command goes out and nobody answers.
    NoDriveAnswers,
    /// Drive 2 chosen, and it has stopped answering anything.
    DriveFallsSilent,
    /// Drive 2 chosen, and it answers every request with exception 02.
    DriveRefuses,
    /// Drive 2 chosen, and its answers come with a wrong checksum.
    DriveGarbles,
    /// Drive 2 chosen, and its answers hold a character that is no hexadecimal digit.
    DriveSendsNoise
};

struct EndedCase
{
    const char* name;
    DriveLinkState state;
    int button;
    const char* told;
};

class EndedDriveCommand : public ::testing::TestWithParam<EndedCase>
{
};
} // namespace

// Whatever the link's state, a drive command given with the window's buttons ends in one box in words
// naming it and why, the same line in the log tab, and the controls take the next command.
TEST_P(EndedDriveCommand, IsToldInOneBoxAndTheControlsTakeClicksAgain)
{
    const EndedCase& row = GetParam();
    DriveSettings settings(row.state == DriveLinkState::NoPlcId ? "" : "1,2");
    ModbusDeviceLink link(2);
    ASSERT_TRUE(link.connect()) << "the drive never answered a poll";
    auto* dialog = new ModbusPlcDialog(nullptr, link.controller.get());
    if (row.state == DriveLinkState::NoDriveAnswers)
        dialog->idList()->SetSelection(1);
    else if (row.state != DriveLinkState::NoPlcId)
        dialog->idList()->SetSelection(2);
    if (row.state == DriveLinkState::SwitchedOff)
        link.controller->stop(0);
    if (row.state == DriveLinkState::DriveFallsSilent)
        link.drive.setFault(SimModbusDrive::SILENT);
    if (row.state == DriveLinkState::DriveRefuses)
        link.drive.setFault(SimModbusDrive::EXCEPTION);
    if (row.state == DriveLinkState::DriveGarbles)
        link.drive.setFault(SimModbusDrive::BAD_LRC);
    if (row.state == DriveLinkState::DriveSendsNoise)
        link.drive.setFault(SimModbusDrive::NOT_HEX);
    ToldBoxes told;
    ErrorPresenter::Scoped presenter(told);
    const int requestsBefore = link.drive.requests();
    click(dialog, row.button);
    EXPECT_TRUE(runEventLoopUntil([&] { return !told.boxes.empty(); }, 30000)) << "no box came";
    ASSERT_TRUE(runEventLoopUntil([&] { return buttonsEnabled(dialog); }, 30000))
        << "the drive buttons stay greyed";
    EXPECT_EQ(told.boxes, std::vector<wxString>{row.told});
    EXPECT_EQ(told.lines, std::vector<wxString>{row.told});
    if (row.state == DriveLinkState::SwitchedOff || row.state == DriveLinkState::NoPlcId)
        EXPECT_EQ(link.drive.requests(), requestsBefore) << "a command that was not sent reached the line";
    if (row.state != DriveLinkState::DriveGarbles && row.state != DriveLinkState::DriveSendsNoise)
        EXPECT_TRUE(link.drive.writes().empty()) << "drive 2 took a command told as not done";
    delete dialog;
}

INSTANTIATE_TEST_SUITE_P(
    Buttons, EndedDriveCommand,
    ::testing::Values(
        EndedCase{"RunWithTheLinkSwitchedOff", DriveLinkState::SwitchedOff, ModbusPlcDialog::ID_RUN,
                  "Dev > ModbusPlcDialog > Run was not sent: the link to the Modbus device is switched off."},
        EndedCase{
            "StopWithTheLinkSwitchedOff", DriveLinkState::SwitchedOff, ModbusPlcDialog::ID_STOP,
            "Dev > ModbusPlcDialog > Stop was not sent: the link to the Modbus device is switched off."},
        EndedCase{"RunWithNoPlcId", DriveLinkState::NoPlcId, ModbusPlcDialog::ID_RUN,
                  "Dev > ModbusPlcDialog > Run was not sent: the settings list no drive to choose in \"Plc "
                  "Id:\" (its ids are the value ModbusPlcsIds under /communication/modbus/, as \"1,2\")."},
        EndedCase{"StopWithNoPlcId", DriveLinkState::NoPlcId, ModbusPlcDialog::ID_STOP,
                  "Dev > ModbusPlcDialog > Stop was not sent: the settings list no drive to choose in \"Plc "
                  "Id:\" (its ids are the value ModbusPlcsIds under /communication/modbus/, as \"1,2\")."},
        EndedCase{"RunWithNoDriveAnswering", DriveLinkState::NoDriveAnswers, ModbusPlcDialog::ID_RUN,
                  "Dev > ModbusPlcDialog > Run went unanswered: drive 1 did not answer within the link's "
                  "time-out."},
        EndedCase{"StopWithNoDriveAnswering", DriveLinkState::NoDriveAnswers, ModbusPlcDialog::ID_STOP,
                  "Dev > ModbusPlcDialog > Stop went unanswered: drive 1 did not answer within the link's "
                  "time-out."},
        EndedCase{"StopWithTheDriveFallenSilent", DriveLinkState::DriveFallsSilent, ModbusPlcDialog::ID_STOP,
                  "Dev > ModbusPlcDialog > Stop went unanswered: drive 2 did not answer within the link's "
                  "time-out."},
        EndedCase{
            "RunRefusedByTheDrive", DriveLinkState::DriveRefuses, ModbusPlcDialog::ID_RUN,
            "Dev > ModbusPlcDialog > Run was refused by drive 2: ILLEGAL_DATA_ADDRESS (exception code 2)."},
        EndedCase{"StopAnsweredGarbled", DriveLinkState::DriveGarbles, ModbusPlcDialog::ID_STOP,
                  "Dev > ModbusPlcDialog > Stop was not confirmed: drive 2 answered with a wrong checksum."},
        EndedCase{"RunAnsweredWithNoise", DriveLinkState::DriveSendsNoise, ModbusPlcDialog::ID_RUN,
                  "Dev > ModbusPlcDialog > Run was not confirmed: drive 2 answered with a frame that is no "
                  "Modbus answer."}),
    [](const ::testing::TestParamInfo<EndedCase>& info) { return std::string(info.param.name); });

// A link switched off and on again carries the window's next command to the drive: nothing of the refused
// one is left to hold the buttons.
TEST(ModbusPlcDialog, ARunRefusedWhileTheLinkIsSwitchedOffLeavesTheNextRunToGoOnceItIsOn)
{
    DriveSettings settings("1,2");
    ModbusDeviceLink link(2);
    ASSERT_TRUE(link.connect()) << "the drive never answered a poll";
    ToldBoxes told;
    ErrorPresenter::Scoped presenter(told);
    auto* dialog = new ModbusPlcDialog(nullptr, link.controller.get());
    dialog->idList()->SetSelection(2);
    link.controller->stop(0);
    click(dialog, ModbusPlcDialog::ID_RUN);
    ASSERT_EQ(told.boxes.size(), 1u);
    EXPECT_TRUE(buttonsEnabled(dialog));
    link.controller->start(link.config, 0);
    ASSERT_TRUE(runEventLoopUntil([&] { return link.clientRuns() && link.controller->isWorking(); }, 30000));
    click(dialog, ModbusPlcDialog::ID_RUN);
    ASSERT_TRUE(runEventLoopUntil([&] { return !link.drive.writes().empty(); }, 30000))
        << "the run pressed with the link on never reached the drive";
    EXPECT_EQ(link.drive.writes().front().address, 0x2000);
    EXPECT_EQ(link.drive.writes().front().value, 0x0002);
    EXPECT_TRUE(runEventLoopUntil([&] { return buttonsEnabled(dialog); }, 30000));
    EXPECT_EQ(told.boxes.size(), 1u) << "the run that went was told as not sent";
    delete dialog;
}

// A Stop on its way when the link is switched off gets no answer and no time-out: the window tells it the
// moment the link is gone, and the buttons take clicks again.
TEST(ModbusPlcDialog, AStopOnItsWayWhenTheLinkIsSwitchedOffIsToldOnce)
{
    DriveSettings settings("1,2");
    ModbusDeviceLink link(2);
    ASSERT_TRUE(link.connect()) << "the drive never answered a poll";
    ToldBoxes told;
    ErrorPresenter::Scoped presenter(told);
    auto* dialog = new ModbusPlcDialog(nullptr, link.controller.get());
    dialog->idList()->SetSelection(2);
    link.drive.setFault(SimModbusDrive::LATE, 60000);
    click(dialog, ModbusPlcDialog::ID_STOP);
    EXPECT_FALSE(buttonsEnabled(dialog));
    link.controller->stop(0);
    ASSERT_TRUE(runEventLoopUntil([&] { return !told.boxes.empty(); }, 30000)) << "no box came";
    EXPECT_EQ(told.boxes,
              std::vector<wxString>{"Dev > ModbusPlcDialog > Stop went unanswered: drive 2 did not "
                                    "answer before the link was switched off."});
    EXPECT_TRUE(buttonsEnabled(dialog));
    delete dialog;
}

TEST(ModbusPlcDialog, OnePanelPerListedDriveAndTheIdListStartsWithNoChoice)
{
    DriveSettings settings("1,2");
    QuorDeviceController controller{CommunicationConfig()};
    auto* dialog = new ModbusPlcDialog(nullptr, &controller);
    EXPECT_EQ(dialog->panelCount(), 2u);
    ASSERT_TRUE(dialog->panelOf(1) && dialog->panelOf(2));
    EXPECT_EQ(dialog->panelOf(1)->title(), "Id: 1");
    EXPECT_EQ(dialog->panelOf(2)->title(), "Id: 2");
    EXPECT_EQ(dialog->panelOf(2)->value(0)->GetLabel(), "OFFLINE");
    EXPECT_EQ(dialog->panelOf(2)->value(0)->GetForegroundColour(), wxColour(255, 0, 0));
    for (int value = 1; value < 7; ++value)
        EXPECT_EQ(dialog->panelOf(2)->value(value)->GetLabel(), "---")
            << "value " << value << " of a drive never heard from";
    EXPECT_EQ(dialog->idList()->GetCount(), 3u);
    EXPECT_EQ(dialog->idList()->GetString(0), "---");
    EXPECT_EQ(dialog->idList()->GetSelection(), wxNOT_FOUND);
    dialog->Destroy();

    DriveSettings none("");
    auto* empty = new ModbusPlcDialog(nullptr, &controller);
    EXPECT_EQ(empty->panelCount(), 0u);
    EXPECT_EQ(empty->idList()->GetCount(), 1u);
    empty->Destroy();
}

// Drive 2's status read over the link, as its registers change: the panel of drive 2 shows it, drive 1's
// stays as it was, and a read of drive 9 (no panel, no drive on the line) changes no panel.
TEST(ModbusPlcDialog, StatusAnswersUpdateThePanelOfTheirDriveOnly)
{
    DriveSettings settings("1,2,2");
    ModbusDeviceLink link(2);
    link.drive.setRegister(0x2101, 0x0003); // running
    link.drive.setRegister(0x2102, 6000);
    link.drive.setRegister(0x2103, 4512);
    link.drive.setRegister(0x2104, 3);
    link.drive.setRegister(0x2106, 230);
    ASSERT_TRUE(link.connect()) << "the drive never answered a poll";
    ToldBoxes told;
    ErrorPresenter::Scoped presenter(told);
    auto* dialog = new ModbusPlcDialog(nullptr, link.controller.get());
    EXPECT_EQ(dialog->panelCount(), 3u) << "an id listed twice gets two panels";
    dialog->idList()->SetSelection(2);
    ModbusPlcStatusPanel* two = dialog->panelOf(2);
    const auto readStatus = [&] {
        click(dialog, ModbusPlcDialog::ID_STATUS);
        return runEventLoopUntil([&] { return buttonsEnabled(dialog); }, 30000);
    };
    ASSERT_TRUE(readStatus()) << "the status read never ended";
    EXPECT_EQ(two->value(0)->GetLabel(), "ONLINE");
    EXPECT_EQ(two->value(0)->GetForegroundColour(), wxColour(0, 255, 0));
    EXPECT_EQ(two->value(1)->GetLabel(), "RUN");
    EXPECT_EQ(two->value(3)->GetLabel(), "60 Hz");
    EXPECT_EQ(two->value(4)->GetLabel(), "45.12 Hz");
    EXPECT_EQ(two->value(6)->GetLabel(), "230.00 V");
    EXPECT_EQ(dialog->panelOf(1)->value(0)->GetLabel(), "OFFLINE");

    link.drive.setRegister(0x2102, 6100);
    ASSERT_TRUE(readStatus()) << "the status read never ended";
    EXPECT_EQ(two->value(3)->GetLabel(), "---") << "a command above 60 Hz is shown as unknown";
    EXPECT_EQ(two->value(0)->GetLabel(), "ONLINE");

    dialog->sendStatusCmd(9);
    ASSERT_TRUE(runEventLoopUntil([&] { return !told.boxes.empty(); }, 30000))
        << "drive 9's read never ended";
    EXPECT_EQ(told.boxes,
              std::vector<wxString>{"Dev > ModbusPlcDialog > Read Status went unanswered: drive 9 "
                                    "did not answer within the link's time-out."});
    EXPECT_EQ(dialog->panelOf(1)->value(0)->GetLabel(), "OFFLINE") << "no panel of drive 9";
    EXPECT_EQ(two->value(0)->GetLabel(), "ONLINE");
    delete dialog;
}

TEST(ModbusPlcDialog, ACommandNoLinkTakesLeavesTheControlsEnabled)
{
    DriveSettings settings("1,2");
    QuorDeviceController controller{CommunicationConfig()}; // not in Modbus mode
    auto* dialog = new ModbusPlcDialog(nullptr, &controller);
    click(dialog, ModbusPlcDialog::ID_STATUS); // "---" chosen: nothing to send
    EXPECT_TRUE(buttonsEnabled(dialog));
    dialog->idList()->SetSelection(2);
    click(dialog, ModbusPlcDialog::ID_RUN);
    EXPECT_TRUE(buttonsEnabled(dialog)) << "no answer would ever enable them again";
    dialog->disableButtons();
    report(controller, "MODBUS_TIMEOUT");
    EXPECT_FALSE(buttonsEnabled(dialog)) << "a report naming none of the window's commands is another's";
    dialog->Destroy();
}

TEST(ModbusPlcDialog, RunGoesThroughTheControllerToTheDriveAndItsStatusComesBack)
{
    DriveSettings settings("1,2");
    ModbusDeviceLink link(2);
    link.drive.setRegister(0x2101, 0x0003); // running
    link.drive.setRegister(0x2102, 4500);
    ASSERT_TRUE(link.connect()) << "the drive never answered a poll";
    SimModbusDrive& drive = link.drive;

    auto* dialog = new ModbusPlcDialog(nullptr, link.controller.get());
    dialog->idList()->SetSelection(2);
    click(dialog, ModbusPlcDialog::ID_RUN);
    EXPECT_FALSE(buttonsEnabled(dialog));
    const bool online =
        runEventLoopUntil([&] { return dialog->panelOf(2)->value(0)->GetLabel() == "ONLINE"; }, 10000);
    EXPECT_TRUE(online) << "the acknowledged run is followed by the drive's status";
    EXPECT_TRUE(buttonsEnabled(dialog));
    EXPECT_EQ(dialog->panelOf(2)->value(1)->GetLabel(), "RUN");
    EXPECT_EQ(dialog->panelOf(2)->value(3)->GetLabel(), "45 Hz");
    ASSERT_FALSE(drive.writes().empty());
    EXPECT_EQ(drive.writes().front().address, 0x2000);
    EXPECT_EQ(drive.writes().front().value, 0x0002);

    delete dialog;
}

// The drive's cable pulled: once the link looks for the device again (its port missing, nothing answering),
// a Stop pressed is told once in the window's box, and nothing waits for an answer that cannot come.
TEST(ModbusPlcDialog, AStopPressedWhileTheLinkLooksForThePulledDriveIsToldOnce)
{
    DriveSettings settings("1,2");
    ModbusDeviceLink link(2);
    ASSERT_TRUE(link.connect()) << "the drive never answered a poll";
    auto* dialog = new ModbusPlcDialog(nullptr, link.controller.get());
    dialog->idList()->SetSelection(2);
    ToldBoxes told;
    ErrorPresenter::Scoped presenter(told);
    // The drive's thread ends before its side of the line closes: it writes to that descriptor.
    link.drive.stop();
    link.pty.closeMaster();
    ASSERT_TRUE(runEventLoopUntil([&] { return !link.controller->carriesModbusRequests(); }, 60000))
        << "the link still carries requests to the pulled drive";
    click(dialog, ModbusPlcDialog::ID_STOP);
    EXPECT_EQ(told.boxes,
              std::vector<wxString>{"Dev > ModbusPlcDialog > Stop was not sent: the link to the Modbus "
                                    "device is not up."});
    EXPECT_TRUE(buttonsEnabled(dialog));
    delete dialog;
}

namespace {
enum class DriveLinkGoes
{
    /// Switched off (as by the Devices tool).
    SwitchedOff,
    /// The drive's cable pulled: the link looks for it again.
    Lost
};

class DrivePanelsWhenTheLinkGoes : public ::testing::TestWithParam<DriveLinkGoes>
{
};
} // namespace

// A drive's status shown from its answer is no longer known once the link is down: its panel says OFFLINE
// and "---" for every value, with no box (nothing was on its way), and not the running drive of before.
TEST_P(DrivePanelsWhenTheLinkGoes, ShowTheDrivesAsNotKnown)
{
    DriveSettings settings("1,2");
    ModbusDeviceLink link(2);
    link.drive.setRegister(0x2101, 0x0003); // running
    link.drive.setRegister(0x2102, 4500);
    link.drive.setRegister(0x2103, 4512);
    link.drive.setRegister(0x2104, 3);
    link.drive.setRegister(0x2106, 230);
    ASSERT_TRUE(link.connect()) << "the drive never answered a poll";
    auto* dialog = new ModbusPlcDialog(nullptr, link.controller.get());
    dialog->Show();
    dialog->idList()->SetSelection(2);
    click(dialog, ModbusPlcDialog::ID_STATUS);
    ModbusPlcStatusPanel* two = dialog->panelOf(2);
    ASSERT_TRUE(runEventLoopUntil([&] { return two->value(0)->GetLabel() == "ONLINE"; }, 30000))
        << "the drive's status never came";
    ASSERT_TRUE(runEventLoopUntil([&] { return buttonsEnabled(dialog); }, 30000));
    EXPECT_EQ(two->value(1)->GetLabel(), "RUN");
    EXPECT_EQ(two->value(4)->GetLabel(), "45.12 Hz");
    ToldBoxes told;
    ErrorPresenter::Scoped presenter(told);
    if (GetParam() == DriveLinkGoes::SwitchedOff)
        link.controller->stop(0);
    else
    {
        // The drive's thread ends before its side of the line closes: it writes to that descriptor.
        link.drive.stop();
        link.pty.closeMaster();
    }
    ASSERT_TRUE(runEventLoopUntil([&] { return two->value(0)->GetLabel() == "OFFLINE"; }, 60000))
        << "the panel still shows the drive " << two->value(0)->GetLabel() << " with the link down";
    EXPECT_EQ(two->value(0)->GetForegroundColour(), wxColour(255, 0, 0));
    for (int value = 1; value < 7; ++value)
        EXPECT_EQ(two->value(value)->GetLabel(), "---") << "value " << value << " kept with the link down";
    EXPECT_EQ(two->title(), "Id: 2");
    EXPECT_EQ(dialog->panelOf(1)->value(0)->GetLabel(), "OFFLINE");
    EXPECT_TRUE(told.boxes.empty()) << "a box came with nothing on its way";
    EXPECT_TRUE(buttonsEnabled(dialog));
    delete dialog;
}

INSTANTIATE_TEST_SUITE_P(Links, DrivePanelsWhenTheLinkGoes,
                         ::testing::Values(DriveLinkGoes::SwitchedOff, DriveLinkGoes::Lost),
                         [](const ::testing::TestParamInfo<DriveLinkGoes>& info) {
                             return std::string(info.param == DriveLinkGoes::SwitchedOff ? "SwitchedOff"
                                                                                         : "Lost");
                         });

// A drive that answered its status and then falls silent is not shown as it last answered: its command's
// time-out, told in the box, shows it as not known.
TEST(ModbusPlcDialog, ADriveFallenSilentIsShownAsNotKnownAtItsCommandsTimeOut)
{
    DriveSettings settings("1,2");
    ModbusDeviceLink link(2);
    link.drive.setRegister(0x2101, 0x0003); // running
    link.drive.setRegister(0x2103, 4512);
    ASSERT_TRUE(link.connect()) << "the drive never answered a poll";
    auto* dialog = new ModbusPlcDialog(nullptr, link.controller.get());
    dialog->Show();
    dialog->idList()->SetSelection(2);
    click(dialog, ModbusPlcDialog::ID_STATUS);
    ModbusPlcStatusPanel* two = dialog->panelOf(2);
    ASSERT_TRUE(runEventLoopUntil([&] { return two->value(0)->GetLabel() == "ONLINE"; }, 30000))
        << "the drive's status never came";
    ASSERT_TRUE(runEventLoopUntil([&] { return buttonsEnabled(dialog); }, 30000));
    ToldBoxes told;
    ErrorPresenter::Scoped presenter(told);
    link.drive.setFault(SimModbusDrive::SILENT);
    click(dialog, ModbusPlcDialog::ID_STATUS);
    ASSERT_TRUE(runEventLoopUntil([&] { return !told.boxes.empty(); }, 30000)) << "no box came";
    EXPECT_EQ(told.boxes,
              std::vector<wxString>{"Dev > ModbusPlcDialog > Read Status went unanswered: drive 2 "
                                    "did not answer within the link's time-out."});
    EXPECT_EQ(two->value(0)->GetLabel(), "OFFLINE");
    for (int value = 1; value < 7; ++value)
        EXPECT_EQ(two->value(value)->GetLabel(), "---") << "value " << value << " kept after the time-out";
    delete dialog;
}
