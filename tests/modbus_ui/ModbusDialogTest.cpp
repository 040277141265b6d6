// The Modbus master console on its own serial link: a real termios port to the scripted slave on a pty
// at 19200 baud, driven through the console's own controls.
#include "modbus/ui/ModbusDialog.h"
#include "config/ErrorPresenter.h"
#include "tests/modbus_ui/ModbusDeviceLink.h"
#include "tests/support/EventLoop.h"
#include "tests/support/SimModbusDrive.h"
#include "tests/support/SimPty.h"
#include "tests/support/WindowDeletion.h"

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/textctrl.h>

namespace {
class ModbusConsole : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(pty.ok());
        drive.setRegister(0x2100, 0x0001);
        drive.setRegister(0x2101, 0x00FF);
        dialog = new ModbusDialog(nullptr, nullptr);
        dialog->m_portCombo->SetValue(pty.slavePath());
        dialog->m_baudRateCombo->SetSelection(0); // 19200
        dialog->m_timeoutText->ChangeValue("300");
        dialog->Show();
    }
    // The console's link stops in its destructor: it is gone before the pty and the scripted drive.
    void TearDown() override { EXPECT_TRUE(quor_test::destroyAndAwaitDeletion(dialog)); }

    void choose(wxComboBox* list, const wxString& entry)
    {
        list->SetSelection(list->FindString(entry));
        wxCommandEvent event(wxEVT_COMBOBOX, list->GetId());
        event.SetEventObject(list);
        event.SetString(entry);
        list->GetEventHandler()->ProcessEvent(event);
    }
    void click(wxButton* button)
    {
        wxCommandEvent event(wxEVT_BUTTON, button->GetId());
        event.SetEventObject(button);
        button->GetEventHandler()->ProcessEvent(event);
    }
    /// Clicks Send and waits for the next line of the answer log.
    wxString sendAndRead(wxButton* button = nullptr)
    {
        const size_t before = lines();
        click(button ? button : dialog->m_sendButton);
        runEventLoopUntil([&] { return lines() > before; }, 8000);
        return lastLine();
    }
    size_t lines() const
    {
        const wxString text = dialog->logText()->GetValue();
        return static_cast<size_t>(text.Freq('\n'));
    }
    wxString lastLine() const
    {
        wxString text = dialog->logText()->GetValue();
        if (text.EndsWith("\n"))
            text.RemoveLast();
        return text.AfterLast('\n');
    }

    SimPty pty;
    SimModbusDrive drive{pty.masterFd(), 1, 19200};
    ModbusDialog* dialog = nullptr;
};

/// The log tab's lines the console gave.
class ToldLines : public ErrorPresenterIF
{
public:
    void showError(const wxString&, const wxString& text) override { lines.push_back("box: " + text); }
    void userLog(int, const wxString& text) override { lines.push_back(text); }
    void userMessage(const wxString&, const std::map<wxString, wxString>&) override {}
    std::vector<wxString> lines;
};
} // namespace

TEST_F(ModbusConsole, ANewConsoleStartsFromItsStartValues)
{
    ModbusDialog fresh(nullptr, nullptr);
    EXPECT_EQ(fresh.m_baudRateCombo->GetValue(), "9600");
    EXPECT_EQ(fresh.m_dataBitsCombo->GetValue(), "8");
    EXPECT_EQ(fresh.m_parityCombo->GetValue(), "N");
    EXPECT_EQ(fresh.m_stopBitsCombo->GetValue(), "1");
    EXPECT_EQ(fresh.m_timeoutText->GetValue(), "1000");
    EXPECT_EQ(fresh.m_tryCountText->GetValue(), "3");
    EXPECT_EQ(fresh.m_idCombo->GetValue(), "1");
    EXPECT_EQ(fresh.m_functionCombo->GetValue(), "0x03 - ReadHoldingRegisters");
    EXPECT_EQ(fresh.m_readAddressText->GetValue(), "2100");
    EXPECT_EQ(fresh.m_readLengthText->GetValue(), "1");
    EXPECT_FALSE(fresh.isCommRunning()) << "nothing opens before the first Send";
}

TEST_F(ModbusConsole, TheFourFunctionsReachTheSlaveAndEachAnswerIsOneLine)
{
    dialog->m_readLengthText->ChangeValue("2");
    EXPECT_EQ(sendAndRead(), "0x03 - 2100: 0001 00FF ");

    choose(dialog->m_functionCombo, "0x06 - WriteSingleRegister");
    dialog->m_singleAddressText->ChangeValue("2000");
    dialog->m_singleValueText->ChangeValue("65537"); // taken as its low 16 bits
    EXPECT_EQ(sendAndRead(), "0x06 - 2000: 0001 ");
    EXPECT_EQ(drive.reg(0x2000), 1);

    choose(dialog->m_functionCombo, "0x08 - Diagnostics");
    EXPECT_EQ(sendAndRead(), "0x08 - 0000: ABCD ") << "an empty Value sends the word ABCD";

    choose(dialog->m_functionCombo, "0x10 - WriteMultipleRegisters");
    dialog->m_multiAddressText->ChangeValue("0010");
    dialog->m_multiValuesText->ChangeValue("00010002000"); // the three trailing characters are ignored
    EXPECT_EQ(sendAndRead(), "0x10 - 0010: 0002 ");
    EXPECT_EQ(drive.reg(0x0010), 1);
    EXPECT_EQ(drive.reg(0x0011), 2);
    dialog->m_multiValuesText->ChangeValue("0001zz020003");
    EXPECT_EQ(sendAndRead(), "0x10 - 0010: 0001 ") << "the first group that is not hex ends the list";
    EXPECT_EQ(drive.writes().size(), 4u) << "one register, then two, then one";
}

TEST_F(ModbusConsole, TheDateGoesOutAsFourRegistersOnlyWithWriteMultiple)
{
    EXPECT_FALSE(dialog->m_sendDateButton->IsEnabled()) << "with 0x03 chosen the date would send a read";
    choose(dialog->m_functionCombo, "0x10 - WriteMultipleRegisters");
    EXPECT_TRUE(dialog->m_sendDateButton->IsEnabled());
    dialog->m_multiAddressText->ChangeValue("1000");
    dialog->m_dateText->ChangeValue("2011.03.05 14:07:09");
    EXPECT_EQ(sendAndRead(dialog->m_sendDateButton), "0x10 - 1000: 0004 ");
    EXPECT_EQ(dialog->m_multiValuesText->GetValue(), "07DB02050E070900");
    EXPECT_EQ(drive.reg(0x1000), 0x07DB);
    EXPECT_EQ(drive.reg(0x1001), 0x0205);
    EXPECT_EQ(drive.reg(0x1002), 0x0E07);
    EXPECT_EQ(drive.reg(0x1003), 0x0900);

    dialog->m_dateText->ChangeValue("2011-03-05 14:07:09");
    click(dialog->m_sendDateButton);
    runEventLoopFor(300);
    EXPECT_EQ(drive.writes().size(), 4u) << "a date of another format sends nothing";
}

TEST_F(ModbusConsole, PackDateWritesTheMonthCountedFromZero)
{
    EXPECT_EQ(ModbusDialog::packDate(wxDateTime(5, wxDateTime::Mar, 2011, 14, 7, 9)), "07DB02050E070900");
    EXPECT_EQ(ModbusDialog::packDate(wxDateTime(31, wxDateTime::Dec, 1999, 23, 59, 58)), "07CF0B1F173B3A00");
}

TEST_F(ModbusConsole, ExceptionsSilenceAndBadChecksumsEachGiveTheirLine)
{
    drive.setFault(SimModbusDrive::EXCEPTION);
    EXPECT_EQ(sendAndRead(), "0x83 - 02 ILLEGAL_DATA_ADDRESS");
    drive.setFault(SimModbusDrive::BAD_LRC);
    EXPECT_EQ(sendAndRead(),
              "Dev > ModbusDialog > Send got no answer to show: device 1 answered with a wrong checksum.");
    drive.setFault(SimModbusDrive::NOT_HEX);
    EXPECT_EQ(sendAndRead(),
              "Dev > ModbusDialog > Send got no answer to show: device 1 answered with a frame "
              "that is no Modbus answer.");
    drive.setFault(SimModbusDrive::SILENT);
    dialog->m_tryCountText->ChangeValue("2");
    const int before = drive.requests();
    EXPECT_EQ(
        sendAndRead(),
        "Dev > ModbusDialog > Send went unanswered: device 1 did not answer within the link's time-out.");
    EXPECT_EQ(drive.requests() - before, 2) << "the new try count restarted the link";
}

TEST_F(ModbusConsole, ATimeoutThatIsNoNumberBecomesTheDefaultOnce)
{
    dialog->m_timeoutText->ChangeValue("abc");
    EXPECT_EQ(sendAndRead(), "0x03 - 2100: 0001 ");
    EXPECT_EQ(dialog->m_timeoutText->GetValue(), "1000");
    EXPECT_FALSE(dialog->isModbusSettingsChanged()) << "the next Send keeps the running link";
}

TEST_F(ModbusConsole, ChoosingAFunctionShowsOnlyItsParameters)
{
    choose(dialog->m_functionCombo, "0x08 - Diagnostics");
    EXPECT_TRUE(dialog->m_diagValueText->IsShown());
    EXPECT_FALSE(dialog->m_readAddressText->IsShown());
    EXPECT_FALSE(dialog->m_multiValuesText->IsShown());
    choose(dialog->m_functionCombo, "0x03 - ReadHoldingRegisters");
    EXPECT_TRUE(dialog->m_readAddressText->IsShown());
    EXPECT_FALSE(dialog->m_diagValueText->IsShown());
}

TEST(ModbusConsoleOverTheDeviceLink, RequestsGoThroughTheControllerAndOnlyTheConsoleSeesTheirAnswers)
{
    ModbusDeviceLink link(1);
    link.drive.setRegister(0x2100, 0x0042);
    ASSERT_TRUE(link.connect()) << "the drive never answered a poll";
    auto* console = new ModbusDialog(nullptr, link.controller.get());
    EXPECT_FALSE(console->m_portCombo) << "no serial rows: the device link is used";
    EXPECT_FALSE(console->m_timeoutText);
    console->Show();
    wxCommandEvent send(wxEVT_BUTTON, ModbusDialog::ID_SEND);
    console->m_sendButton->GetEventHandler()->ProcessEvent(send);
    EXPECT_TRUE(runEventLoopUntil([&] { return console->logText()->GetValue().Contains("\n"); }, 10000));
    EXPECT_EQ(console->logText()->GetValue(), "0x03 - 2100: 0042 \n");
    EXPECT_FALSE(console->isCommRunning()) << "no link of its own";
    delete console;
}

// The device link set for the Modbus device but not started (switched off): a Send is refused, and the
// console tells it once, in its own answer log and one line of the log tab.
TEST(ModbusConsoleOverTheDeviceLink, ARefusedRequestIsToldOnceInTheConsolesLog)
{
    ModbusModeController modbus(1, "/dev/null");
    QuorDeviceController controller{modbus.config};
    ToldLines told;
    ErrorPresenter::Scoped presenter(told);
    auto* console = new ModbusDialog(nullptr, &controller);
    console->Show();
    wxCommandEvent send(wxEVT_BUTTON, ModbusDialog::ID_SEND);
    console->m_sendButton->GetEventHandler()->ProcessEvent(send);
    const wxString text =
        "Dev > ModbusDialog > Send was not sent: the link to the Modbus device is switched off.";
    EXPECT_EQ(console->logText()->GetValue(), text + "\n");
    EXPECT_EQ(told.lines, std::vector<wxString>{text});
    delete console;
}

// The device link switched off after it had connected keeps its Modbus client, which reads and writes
// nothing: a Send then is told in the console's answer log at once, and nothing reaches the line.
TEST(ModbusConsoleOverTheDeviceLink, ASendWithTheLinkSwitchedOffIsToldAndReachesNoDevice)
{
    ModbusDeviceLink link(1);
    ASSERT_TRUE(link.connect()) << "the drive never answered a poll";
    ToldLines told;
    ErrorPresenter::Scoped presenter(told);
    auto* console = new ModbusDialog(nullptr, link.controller.get());
    console->Show();
    link.controller->stop(0);
    const int requests = link.drive.requests();
    wxCommandEvent send(wxEVT_BUTTON, ModbusDialog::ID_SEND);
    console->m_sendButton->GetEventHandler()->ProcessEvent(send);
    const wxString text =
        "Dev > ModbusDialog > Send was not sent: the link to the Modbus device is switched off.";
    EXPECT_EQ(console->logText()->GetValue(), text + "\n");
    EXPECT_EQ(told.lines, std::vector<wxString>{text});
    EXPECT_EQ(link.drive.requests(), requests) << "the Send reached the line";
    delete console;
}

namespace {
enum class LinkGoes
{
    /// Switched off (as by the Devices tool) while the request waits for its answer.
    SwitchedOff,
    /// The drive's cable pulled while the request waits for its answer: the link looks for it again.
    Lost
};

struct GoneCase
{
    const char* name;
    LinkGoes how;
    const char* told;
};

class ModbusConsoleOverTheDeviceLinkWhenTheLinkGoes : public ::testing::TestWithParam<GoneCase>
{
};
} // namespace

// A Send on its way when the link goes gets no answer and no time-out: what was queued went with the link.
// The console tells it once, in its answer log and one line of the log tab, as soon as the link is gone.
TEST_P(ModbusConsoleOverTheDeviceLinkWhenTheLinkGoes, ASendOnItsWayIsToldOnce)
{
    const GoneCase& row = GetParam();
    ModbusDeviceLink link(1);
    ASSERT_TRUE(link.connect()) << "the drive never answered a poll";
    ToldLines told;
    ErrorPresenter::Scoped presenter(told);
    auto* console = new ModbusDialog(nullptr, link.controller.get());
    console->Show();
    // The drive answers far past the link's time-out: nothing but the link's going ends the request.
    link.drive.setFault(SimModbusDrive::LATE, 60000);
    const int requests = link.drive.requests();
    wxCommandEvent send(wxEVT_BUTTON, ModbusDialog::ID_SEND);
    console->m_sendButton->GetEventHandler()->ProcessEvent(send);
    EXPECT_EQ(console->logText()->GetValue(), "") << "the Send was refused";
    // The link goes while the drive holds an answer (the link's poll before the Send): the going does not
    // wait for it.
    ASSERT_TRUE(runEventLoopUntil([&] { return link.drive.requests() > requests; }, 30000))
        << "the drive got no request";
    if (row.how == LinkGoes::SwitchedOff)
        link.controller->stop(0);
    else
    {
        // The drive's thread ends before its side of the line closes: it writes to that descriptor.
        link.drive.stop();
        link.pty.closeMaster();
    }
    ASSERT_TRUE(runEventLoopUntil([&] { return console->logText()->GetValue().Contains("\n"); }, 60000))
        << "the request on its way was never told";
    const wxString text = row.told;
    EXPECT_EQ(console->logText()->GetValue(), text + "\n");
    EXPECT_EQ(told.lines, std::vector<wxString>{text});
    // Told once: a later look at the link finds nothing left on its way.
    runEventLoopFor(4 * 250);
    EXPECT_EQ(console->logText()->GetValue(), text + "\n");
    EXPECT_EQ(told.lines.size(), 1u);
    delete console;
}

INSTANTIATE_TEST_SUITE_P(
    Links, ModbusConsoleOverTheDeviceLinkWhenTheLinkGoes,
    ::testing::Values(GoneCase{"SwitchedOff", LinkGoes::SwitchedOff,
                               "Dev > ModbusDialog > Send went unanswered: device 1 did not answer before "
                               "the link was switched off."},
                      GoneCase{"Lost", LinkGoes::Lost,
                               "Dev > ModbusDialog > Send went unanswered: device 1 did not answer before "
                               "the link to the Modbus device was lost."}),
    [](const ::testing::TestParamInfo<GoneCase>& info) { return std::string(info.param.name); });
