// The program started on the simulated ECU of firmware 1.2.23 (the trigger-frame link), and the commands a
// user gives that this link has no frame for: K7 reboot answered Yes, the exit's AIM enable, the terminal's
// Send of plain text; each is told not sent with its reason, and no frame of it reaches the ECU. The
// terminal's raw "X" command still goes. The Ignition Lock's Send refuses in words what the lock cannot
// take and sends what it can, and the SD card log's Start and Stop say in the status bar what was done.
#include "app/FrameLayoutHandler.h"
#include "app/MainFrameIds.h"
#include "app/toolbar/LinkToolBarTools.h"
#include "canvas/bcStatusBar.h"
#include "comm/device/DeviceControllerEvents.h"
#include "comm/device/QuorDeviceController.h"
#include "comm/packets/TriggerFrame.h"
#include "common/ui/AccessibleText.h"
#include "config/QDPreferences.h"
#include "dialogs/device/DeviceBoxes.h"
#include "dialogs/device/QuorCommTerminal.h"
#include "parsers/MTConfigData.h"
#include "parsers/MTConfigHelper.h"
#include "sdcard/ui/SDCardDirector.h"
#include "tests/app/IgnitionLockWindow.h"
#include "tests/app/OnlineStart.h"
#include "tests/support/SampleEcu.h"
#include "tests/support/SimK7Extras1223.h"
#include "wizards/setup/LockPanels.h"

#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/menu.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <functional>
#include <set>

using namespace mainframetest;

namespace {

/// The VE cell of row 1, column 2 on the program's page 2, which the first read of the pages brings.
constexpr int VeProgramPage = 2;
constexpr size_t VeCellOffset = 1 * 16 + 2;

/// The frames the link sends of its own accord on the trigger-frame link: realtime records, the ECU's
/// details, SRAM and EEPROM reads. Any other frame came of a command.
bool linksOwnFrame(int type)
{
    return type == TriggerFrameEx::READ_REALTIME_REQUEST ||
           type == TriggerFrameEx::READ_ECU_DETAILS_REQUEST || type == TriggerFrameEx::SRAM_READ_REQUEST ||
           type == TriggerFrameEx::EEPROM_READ_REQUEST;
}

/// The program on the first start's root against the simulated ECU of firmware 1.2.23 with its pages and
/// its card.
class TriggerFrameLinkRig : public OnlineStart
{
protected:
    TriggerFrameLinkRig() : OnlineStart("sim_car") {}
    ~TriggerFrameLinkRig() override
    {
        closeWindow();
        ecu.stop();
        SDCardDirector::notice() = [](const wxString&, const wxString&, unsigned) {};
        DeviceBoxes::SetShower(nullptr);
    }

    /// Starts the program online with the ECU's pages read (a VE cell of them shows); `edit` changes a
    /// page's bytes before the ECU holds them. Null, with a failure, when it does not come online.
    MainFrame*
    startOnlineWithItsPages(const std::function<void(int page, std::vector<unsigned char>& bytes)>& edit = {})
    {
        loadK7Pages1223(ecu, edit);
        if (fillFirstRunRoot().empty())
        {
            ADD_FAILURE() << "the first start's root was not filled";
            return nullptr;
        }
        serveK7Extras1223(ecu, extras, temp.file("config/fw_desc/firmware_1.2.23/global.h").ToStdString());
        MainFrame* frame = startOnline();
        const std::vector<unsigned char> vePage = k7Page1223(K7Pages1223[K7VePage1223]);
        if (!frame || !untilOnlineWith(frame, VeProgramPage, VeCellOffset, vePage[VeCellOffset]))
        {
            ADD_FAILURE() << "the ECU's pages were not read";
            return nullptr;
        }
        return frame;
    }

    /// The frames of commands (not the link's own) the ECU has taken so far.
    std::vector<int> commandFrames() const
    {
        std::vector<int> types = ecu.triggerFrameTypes();
        types.erase(std::remove_if(types.begin(), types.end(), linksOwnFrame), types.end());
        return types;
    }

    static bool anyIs(const std::vector<wxString>& texts, const wxString& text)
    {
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }

    static bool anyEndsWith(const std::vector<wxString>& lines, const wxString& end)
    {
        return std::any_of(lines.begin(), lines.end(),
                           [&](const wxString& line) { return line.EndsWith(end); });
    }

    SimK7Extras1223 extras;
};

/// A command the trigger-frame link has no frame for, given as the user gives it.
enum class Given
{
    K7RebootAnsweredYes,
    ExitsAimEnable,
    TerminalSendOfText,
};

struct NotCarriedCase
{
    const char* name;
    Given given;
    /// The words the user is told, whole.
    const char* told;
};

class NotCarried : public TriggerFrameLinkRig, public ::testing::WithParamInterface<NotCarriedCase>
{
};

/// The communication terminal the window opened; null when none is up.
QuorCommTerminal* shownTerminal()
{
    for (wxWindow* top : wxTopLevelWindows)
        if (auto* terminal = dynamic_cast<QuorCommTerminal*>(top); terminal && !terminal->IsBeingDeleted())
            return terminal;
    return nullptr;
}

void click(wxWindow* button)
{
    wxCommandEvent event(wxEVT_BUTTON, button->GetId());
    event.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(event);
}

} // namespace

// Each command the trigger-frame link cannot carry, given online on firmware 1.2.23: it is told not sent
// with the link's reason in the words it is given by (a box; for a menu command also the status bar and the
// log tab), and no frame of it reaches the ECU; the terminal's text stays out of what it lists as sent.
TEST_P(NotCarried, IsToldNotSentWithItsReasonAndNoFrameReachesTheEcu)
{
    const NotCarriedCase& row = GetParam();
    const bool exits = row.given == Given::ExitsAimEnable;
    MainFrame* frame = startOnlineWithItsPages([exits](int page, std::vector<unsigned char>& bytes) {
        // The ECU's AIM output is configured (lcd_c0_aim, bit 2 of byte 176 of page 5): the exit offers
        // to enable it.
        if (exits && page == 5)
            bytes[176] |= 0x04;
    });
    ASSERT_NE(frame, nullptr);
    QuorDeskController* controller = frame->GetController();
    ASSERT_TRUE(liveValuesMove(controller->getRTDataMgr(), "rpm")) << "no live data before the command";
    std::vector<wxString> terminalBoxes;
    DeviceBoxes::SetShower([&](const wxString& text, const wxString&, long, wxWindow*) {
        terminalBoxes.push_back(text);
        return static_cast<int>(wxOK);
    });
    boxes.answer(wxYES);
    const std::vector<int> framesBefore = commandFrames();
    const wxString told = row.told;

    switch (row.given)
    {
    case Given::K7RebootAnsweredYes: {
        wxMenu* menu = nullptr;
        ASSERT_NE(frame->GetMenuBar()->FindItem(idMenuK7Reboot, &menu), nullptr);
        menu->SendEvent(idMenuK7Reboot);
        ASSERT_TRUE(runEventLoopUntil([&] { return anyIs(boxes.texts, told); }, 30000))
            << "not told; the last box: " << (boxes.texts.empty() ? wxString() : boxes.texts.back());
        EXPECT_TRUE(anyIs(boxes.texts, "Do you really want to reboot the ECU?"))
            << "the reboot was not asked";
        // The status bar and the log tab keep it once the box is gone.
        wxStatusBar* bar = frame->GetStatusBar();
        EXPECT_EQ(AccessibleText::GetDescription(bar), told);
        EXPECT_TRUE(bar->GetStatusText(0).StartsWith("Tools > Firmware > K7 reboot"))
            << bar->GetStatusText(0);
        EXPECT_TRUE(bar->GetStatusText(0).Contains("not sent")) << bar->GetStatusText(0);
        EXPECT_TRUE(anyEndsWith(presenter.lines, "|" + told)) << "the log tab did not tell it";
        break;
    }
    case Given::ExitsAimEnable:
        QDPreferences::SetValue("/general/enableAimOnECU", 1L);
        QDPreferences::SetValue("/general/enableAimQuestion", 1L);
        ASSERT_TRUE(controller->isAimEnabled()) << "the ECU's AIM output is not configured";
        closeWindow();
        // Told as the window goes, and nothing asked that would not be carried.
        EXPECT_TRUE(anyIs(boxes.texts, told)) << boxes.texts.size() << " boxes";
        EXPECT_FALSE(anyIs(boxes.texts, "Do you want to enable AIM on ECU?"));
        break;
    case Given::TerminalSendOfText: {
        wxMenu* menu = nullptr;
        ASSERT_NE(frame->GetMenuBar()->FindItem(idMenuQuorCommTerminal, &menu), nullptr);
        menu->SendEvent(idMenuQuorCommTerminal);
        QuorCommTerminal* terminal = nullptr;
        ASSERT_TRUE(runEventLoopUntil([&] { return (terminal = shownTerminal()) != nullptr; }, 30000))
            << "Dev > Show Terminal opened no terminal";
        wxWindow* send = terminal->FindWindow(QuorCommTerminal::ID_SEND);
        ASSERT_NE(send, nullptr);
        terminal->input()->SetValue("hello");
        click(send);
        EXPECT_EQ(terminalBoxes, std::vector<wxString>{told});
        EXPECT_EQ(terminal->history()->GetValue(), "") << "listed as sent";
        // A raw command of the test tools has a frame: it goes, and is listed.
        terminal->input()->SetValue("Xab");
        click(send);
        EXPECT_EQ(terminalBoxes.size(), 1u);
        ASSERT_TRUE(runEventLoopUntil(
            [&] {
                const std::vector<int> now = commandFrames();
                return std::count(now.begin(), now.end(), TriggerFrameEx::TEST_TOOLS_STUFFED_TYPE_COMMAND) >
                       0;
            },
            30000))
            << "the raw command did not reach the ECU";
        EXPECT_TRUE(terminal->history()->GetValue().StartsWith("Xab\n")) << terminal->history()->GetValue();
        const std::vector<int> now = commandFrames();
        EXPECT_EQ(now.size(), framesBefore.size() + 1) << "more than the raw command reached the ECU";
        terminal->Close(true);
        return;
    }
    }
    // A second for anything still on its way to the ECU.
    runEventLoopFor(1000);
    EXPECT_EQ(commandFrames(), framesBefore) << "a frame of the command reached the ECU";
}

INSTANTIATE_TEST_SUITE_P(
    OnTheTriggerFrameLink, NotCarried,
    ::testing::Values(
        NotCarriedCase{"K7RebootAnsweredYes", Given::K7RebootAnsweredYes,
                       "Tools > Firmware > K7 reboot was not sent: an ECU on the trigger-frame link takes no "
                       "reboot command."},
        NotCarriedCase{
            "ExitsAimEnable", Given::ExitsAimEnable,
            "Enable AIM on ECU (at exit) was not sent: an ECU on the trigger-frame link takes no AIM "
            "command."},
        NotCarriedCase{
            "TerminalSendOfText", Given::TerminalSendOfText,
            "Dev > Show Terminal > Send was not sent: an ECU on the trigger-frame link takes no raw "
            "bytes other than its test tools' command (\"X\" and two bytes)."}),
    [](const ::testing::TestParamInfo<NotCarriedCase>& info) { return std::string(info.param.name); });

namespace {

struct LockSendCase
{
    const char* name;
    const char* typed;
    /// The box's words ("Ignition Lock|..."); null: the lock is sent.
    const char* refused;
    /// The lock command the ECU takes ("mdaXX") when it is sent.
    const char* taken;
};

class IgnitionLockSend : public TriggerFrameLinkRig, public ::testing::WithParamInterface<LockSendCase>
{
};

} // namespace

// Tools > Ignition Lock's Send online: an empty field or an advance the lock cannot take is refused in a box
// that says why, and nothing reaches the ECU; an advance it takes reaches the ECU in quarter degrees.
TEST_P(IgnitionLockSend, RefusesInWordsWhatTheLockCannotTakeAndSendsTheRest)
{
    const LockSendCase& row = GetParam();
    MainFrame* frame = startOnlineWithItsPages();
    ASSERT_NE(frame, nullptr);
    IgnitionLockPanel* panel = openIgnitionLock(frame);
    ASSERT_NE(panel, nullptr) << "Tools > Ignition Lock opened no window";
    wxWindow* send = panel->FindWindow(wxID_APPLY);
    ASSERT_NE(send, nullptr);
    presenter.errors.clear();
    const size_t locksBefore = ecu.lockCommands().size();
    panel->field()->ChangeValue(row.typed);
    click(send);
    if (row.refused)
    {
        EXPECT_EQ(presenter.errors, std::vector<wxString>{row.refused});
        runEventLoopFor(1000);
        EXPECT_EQ(ecu.lockCommands().size(), locksBefore) << "a lock reached the ECU";
        return;
    }
    EXPECT_TRUE(presenter.errors.empty()) << presenter.errors[0];
    ASSERT_TRUE(runEventLoopUntil([&] { return ecu.lockCommands().size() > locksBefore; }, 30000))
        << "the lock never reached the ECU";
    EXPECT_EQ(ecu.lockCommands().back(), row.taken);
}

INSTANTIATE_TEST_SUITE_P(
    Typed, IgnitionLockSend,
    ::testing::Values(
        LockSendCase{
            "Empty", "",
            "Ignition Lock|No ignition advance was sent: the field is empty (the lock takes 0 to 63.75 "
            "degrees).",
            nullptr},
        LockSendCase{"SixtyFour", "64",
                     "Ignition Lock|The ignition advance \"64\" was not sent: the lock takes 0 to 63.75 "
                     "degrees.",
                     nullptr},
        LockSendCase{"NinetyNine", "99",
                     "Ignition Lock|The ignition advance \"99\" was not sent: the lock takes 0 to 63.75 "
                     "degrees.",
                     nullptr},
        LockSendCase{"SixtyThreePointEight", "63.8",
                     "Ignition Lock|The ignition advance \"63.8\" was not sent: the lock takes 0 to 63.75 "
                     "degrees, in steps of 0.25 degrees.",
                     nullptr},
        LockSendCase{"Ten", "10", nullptr, "mda28"}),
    [](const ::testing::TestParamInfo<LockSendCase>& info) { return std::string(info.param.name); });

namespace {

struct TachometerSendCase
{
    const char* name;
    /// What the list holds when Send is pressed.
    const char* held;
    /// The box's words ("Tachometer Lock|..."); null: the lock is sent.
    const char* refused;
    /// The tachometer command the ECU takes ("X" on or off, divider) when it is sent.
    const char* taken;
};

/// The program on the shipped 1.1.90 sample description (the MegaTune link, which carries the tachometer's
/// raw command) against the simulated ECU with the sample's pages.
class TachometerLockSend : public OnlineStart, public ::testing::WithParamInterface<TachometerSendCase>
{
protected:
    TachometerLockSend() : OnlineStart("sim_car") { loadSamplePages(ecu); }
    ~TachometerLockSend() override
    {
        closeWindow();
        ecu.stop();
    }
};

} // namespace

// Tools > Tachometer Lock's Send online: a list left empty or holding what is no frequency the lock takes is
// refused in a box that says why, and nothing reaches the ECU; a listed frequency reaches it.
TEST_P(TachometerLockSend, RefusesInWordsWhatTheLockCannotTakeAndSendsTheRest)
{
    const TachometerSendCase& row = GetParam();
    ASSERT_FALSE(fillFirstRunRoot().empty());
    ASSERT_FALSE(writeSampleDrive().empty());
    MainFrame* frame = startOnline();
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(untilOnline(frame, [](STDataMgrFacade& st) { return st.m_deviceModel && st.m_online; }))
        << "the program did not come online with the ECU's pages";
    auto* panel = dynamic_cast<TachometerLockPanel*>(openLockWindow(frame, idTachoLock));
    ASSERT_NE(panel, nullptr) << "Tools > Tachometer Lock opened no window";
    wxWindow* send = panel->FindWindow(wxID_APPLY);
    ASSERT_NE(send, nullptr);
    presenter.errors.clear();
    const size_t locksBefore = ecu.lockCommands().size();
    wxComboBox* list = panel->list();
    list->ChangeValue(row.held);
    ASSERT_EQ(list->GetValue(), row.held) << "the list does not hold what the row gives";
    click(send);
    if (row.refused)
    {
        EXPECT_EQ(presenter.errors, std::vector<wxString>{row.refused});
        runEventLoopFor(1000);
        EXPECT_EQ(ecu.lockCommands().size(), locksBefore) << "a lock reached the ECU";
        return;
    }
    EXPECT_TRUE(presenter.errors.empty()) << presenter.errors[0];
    ASSERT_TRUE(runEventLoopUntil([&] { return ecu.lockCommands().size() > locksBefore; }, 30000))
        << "the lock never reached the ECU";
    EXPECT_EQ(ecu.lockCommands().back(), row.taken);
}

INSTANTIATE_TEST_SUITE_P(
    Listed, TachometerLockSend,
    ::testing::Values(
        TachometerSendCase{"Empty", "",
                           "Tachometer Lock|No tachometer frequency was sent: the field is empty (the lock "
                           "takes 0 to 3900 Hz, or -1 to end it).",
                           nullptr},
        TachometerSendCase{"NoNumber", "fast",
                           "Tachometer Lock|The tachometer frequency \"fast\" was not sent: the lock takes 0 "
                           "to 3900 Hz, or -1 to end it.",
                           nullptr},
        TachometerSendCase{"AboveTheLock", "5000",
                           "Tachometer Lock|The tachometer frequency \"5000\" was not sent: the lock takes 0 "
                           "to 3900 Hz, or -1 to end it.",
                           nullptr},
        TachometerSendCase{"Listed3900", "3900", nullptr, "X0100"}),
    [](const ::testing::TestParamInfo<TachometerSendCase>& info) { return std::string(info.param.name); });

namespace {

class SdCardLogOnline : public TriggerFrameLinkRig
{
};

} // namespace

// Tools > SD Card log > Start, then Stop, online: the card's notice goes by itself, and the status bar and
// the log tab keep what was done, as the ECU's card did it.
TEST_F(SdCardLogOnline, StartAndStopSayWhatWasDoneInTheStatusBarAndTheLog)
{
    SDCardDirector::ask() = [](const wxString&, const wxString&, long) { return wxYES; };
    MainFrame* frame = startOnlineWithItsPages();
    ASSERT_NE(frame, nullptr);
    wxStatusBar* bar = frame->GetStatusBar();
    const struct
    {
        int id;
        const char* said;
        bool logging;
    } steps[] = {{idMenuMMCLogStart, "SD card log: Logging started", true},
                 {idMenuMMCLogStop, "SD card log: Logging stopped", false}};
    for (const auto& step : steps)
    {
        SCOPED_TRACE(step.said);
        ASSERT_TRUE(runEventLoopUntil([&] { return frame->GetController()->isK7Online(); }, 60000));
        wxMenu* menu = nullptr;
        ASSERT_NE(frame->GetMenuBar()->FindItem(step.id, &menu), nullptr);
        menu->SendEvent(step.id);
        ASSERT_TRUE(
            runEventLoopUntil([&] { return AccessibleText::GetDescription(bar) == step.said; }, 60000))
            << "the status bar says: " << AccessibleText::GetDescription(bar);
        EXPECT_EQ(ecu.triggerFrameCardLogging(), step.logging);
        EXPECT_TRUE(anyEndsWith(presenter.lines, wxString("|") + step.said + ".")) << "not in the log tab";
    }
}

namespace {

struct HeldQuestionCase
{
    const char* name;
    /// The menu command, as its menu names it, and its entry.
    const char* command;
    int id;
    /// The answer to its question, and how the command is told then.
    int answer;
    const char* told;
};

class HeldQuestion : public TriggerFrameLinkRig, public ::testing::WithParamInterface<HeldQuestionCase>
{
};

} // namespace

// A menu command that asks before it acts (K7 reboot, the SD card's Erase), picked while the link reads the
// ECU's pages after a lend: it waits for the read and is asked once the link is connected. The reboot
// answered Yes is told not sent with the link's reason; answered No, either is told not run. Nothing ever
// says it started, and no frame of it reaches the ECU.
TEST_P(HeldQuestion, IsToldHowItEndedAndNeverSaidStarted)
{
    const HeldQuestionCase& row = GetParam();
    const bool erase = row.id == idMenuMMCLogErase;
    const wxString question =
        erase ? "Erase every log on the ECU's SD card?" : "Do you really want to reboot the ECU?";
    // Kept for the card's question, which outlives the test.
    auto cardQuestions = std::make_shared<std::vector<wxString>>();
    SDCardDirector::ask() = [cardQuestions, answer = row.answer](const wxString& text, const wxString&,
                                                                 long) {
        cardQuestions->push_back(text);
        return answer;
    };
    const auto asked = [&] {
        return anyIs(boxes.texts, question) ||
               std::any_of(cardQuestions->begin(), cardQuestions->end(),
                           [&question](const wxString& text) { return text.StartsWith(question); });
    };
    ecu.setByteTimed(true);
    MainFrame* frame = startOnlineWithItsPages();
    ASSERT_NE(frame, nullptr);
    QuorDeviceController* device = frame->GetController()->getDeviceController();
    ASSERT_NE(device, nullptr);
    boxes.answer(row.answer);
    SimK7Ecu::Faults& faults = ecu.faults();
    faults.pauseMs = 0;
    device->lendLink();
    device->resume(0);
    faults.pauseAtPageReads = ecu.pageReads() + 5;
    ASSERT_TRUE(runEventLoopUntil([&] { return faults.paused.load(); }, 60000)) << "the pages were not read";
    ASSERT_TRUE(device->isReadingTheEcu());
    const std::vector<int> framesBefore = commandFrames();
    wxMenu* menu = nullptr;
    ASSERT_NE(frame->GetMenuBar()->FindItem(row.id, &menu), nullptr);
    menu->SendEvent(row.id);
    const wxString name = row.command;
    wxStatusBar* bar = frame->GetStatusBar();
    // The program runs a menu's command after the menu's dispatch has returned.
    EXPECT_TRUE(runEventLoopUntil([&] { return bar->GetStatusText(0).StartsWith(name + " waits"); }, 10000))
        << bar->GetStatusText(0);
    EXPECT_FALSE(asked()) << "asked during the read";
    faults.paused = false;

    const wxString told = name + row.told;
    ASSERT_TRUE(runEventLoopUntil(asked, 120000))
        << "not asked; the status bar says: " << AccessibleText::GetDescription(bar);
    ASSERT_TRUE(runEventLoopUntil([&] { return AccessibleText::GetDescription(bar) == told; }, 30000))
        << "not told; the status bar says: " << AccessibleText::GetDescription(bar);
    runEventLoopFor(1000);
    // A refusal of the link's is told in a box too; an answer the user gave needs none.
    EXPECT_EQ(anyIs(boxes.texts, told), row.answer == wxYES);
    EXPECT_EQ(AccessibleText::GetDescription(bar), told);
    std::vector<wxString> said{bar->GetStatusText(0), AccessibleText::GetDescription(bar)};
    said.insert(said.end(), presenter.lines.begin(), presenter.lines.end());
    for (const wxString& text : said)
        EXPECT_FALSE(text.Contains(name + " started")) << text;
    EXPECT_EQ(commandFrames(), framesBefore) << "a frame of the command reached the ECU";
}

INSTANTIATE_TEST_SUITE_P(
    Answered, HeldQuestion,
    ::testing::Values(
        HeldQuestionCase{"RebootYes", "Tools > Firmware > K7 reboot", idMenuK7Reboot, wxYES,
                         " was not sent: an ECU on the trigger-frame link takes no reboot command."},
        HeldQuestionCase{"RebootNo", "Tools > Firmware > K7 reboot", idMenuK7Reboot, wxNO,
                         " was not run: its question was answered No."},
        HeldQuestionCase{"SdCardEraseNo", "Tools > SD Card log > Erase", idMenuMMCLogErase, wxNO,
                         " was not run: its question was answered No."}),
    [](const ::testing::TestParamInfo<HeldQuestionCase>& info) { return std::string(info.param.name); });

namespace {

class LockSendBeforeAPull : public TriggerFrameLinkRig
{
};

} // namespace

// Tools > Ignition Lock's Send given as the ECU falls silent, just before the cable is pulled: the link has
// not sent it when the line goes. It is told not sent, and it never reaches the ECU when the same ECU comes
// back: a lock the user gave before the loss does not engage, unannounced, whenever the ECU returns.
TEST_F(LockSendBeforeAPull, IsToldNotSentAndNeverReachesTheEcuThatComesBack)
{
    MainFrame* frame = startOnlineWithItsPages();
    ASSERT_NE(frame, nullptr);
    QuorDeskController* controller = frame->GetController();
    IgnitionLockPanel* panel = openIgnitionLock(frame);
    ASSERT_NE(panel, nullptr) << "Tools > Ignition Lock opened no window";
    wxWindow* send = panel->FindWindow(wxID_APPLY);
    ASSERT_NE(send, nullptr);
    // Kept for the handler past the test's end, as the window goes after it.
    auto disconnected = std::make_shared<int>(0);
    frame->Bind(wxEVT_QUOR_DEVICE_CONTROLLER, [disconnected](QuorDeviceControllerEvent& event) {
        event.Skip();
        if (event.GetId() == QDC_EVENT_DEVICE_DISCONNECTED)
            ++*disconnected;
    });
    const size_t locksBefore = ecu.lockCommands().size();
    ecu.faults().paused = true;
    panel->field()->ChangeValue("10");
    click(send);
    ecu.pullCable();
    ASSERT_TRUE(runEventLoopUntil([&] { return *disconnected > 0; }, 60000))
        << "the pulled cable was not noticed";
    const wxString told =
        "Tools > Ignition Lock > Send was not sent: the link to the ECU was lost before it went.";
    EXPECT_TRUE(runEventLoopUntil([&] { return anyIs(boxes.texts, told); }, 30000))
        << "not told; the last box: " << (boxes.texts.empty() ? wxString() : boxes.texts.back());

    ecu.faults().paused = false;
    ASSERT_TRUE(ecu.plugCable());
    const wxString port = temp.file("ecu");
    ::unlink(port.c_str());
    ASSERT_EQ(::symlink(ecu.slavePath().c_str(), port.c_str()), 0);
    ASSERT_TRUE(runEventLoopUntil([&] { return controller->isK7Online(); }, 120000))
        << "the ECU was not found again";
    ASSERT_TRUE(liveValuesMove(controller->getRTDataMgr(), "rpm")) << "no live data after the return";
    EXPECT_EQ(ecu.lockCommands().size(), locksBefore) << "the lock reached the ECU after its return";
}

namespace {

class AfterTheLinkStopped : public TriggerFrameLinkRig
{
};

} // namespace

// The link stopped: a text command given then, from the terminal or from a lock window, is told not sent in
// a box with the reason, and the terminal does not list it as sent.
TEST_F(AfterTheLinkStopped, ATextCommandIsToldNotSentWhereItWasGiven)
{
    MainFrame* frame = startOnlineWithItsPages();
    ASSERT_NE(frame, nullptr);
    QuorDeviceController* device = frame->GetController()->getDeviceController();
    ASSERT_NE(device, nullptr);
    std::vector<wxString> terminalBoxes;
    DeviceBoxes::SetShower([&](const wxString& text, const wxString&, long, wxWindow*) {
        terminalBoxes.push_back(text);
        return static_cast<int>(wxOK);
    });
    wxMenu* menu = nullptr;
    ASSERT_NE(frame->GetMenuBar()->FindItem(idMenuQuorCommTerminal, &menu), nullptr);
    menu->SendEvent(idMenuQuorCommTerminal);
    QuorCommTerminal* terminal = nullptr;
    ASSERT_TRUE(runEventLoopUntil([&] { return (terminal = shownTerminal()) != nullptr; }, 30000))
        << "Dev > Show Terminal opened no terminal";
    IgnitionLockPanel* panel = openIgnitionLock(frame);
    ASSERT_NE(panel, nullptr) << "Tools > Ignition Lock opened no window";

    // The link stopped as the toolbar's ECU tool stops it (the state its failed connections also end in):
    // no client runs on the line.
    FrameLayoutHandler* layout = frame->GetLayoutHandler();
    TbTbDevices* devices = nullptr;
    for (const auto& entry : layout->GetTools())
        if (!devices)
            devices = dynamic_cast<TbTbDevices*>(entry.second);
    ASSERT_NE(devices, nullptr) << "no ECU tool on the toolbars";
    wxCommandEvent press(wxEVT_MENU, devices->m_winId);
    devices->m_toolBar->ProcessWindowEvent(press);
    ASSERT_TRUE(runEventLoopUntil([&] { return !device->isWorking(); }, 60000)) << "the link did not stop";
    runEventLoopFor(500);
    const size_t locksBefore = ecu.lockCommands().size();

    terminal->input()->SetValue("Xab");
    click(terminal->FindWindow(QuorCommTerminal::ID_SEND));
    EXPECT_EQ(terminalBoxes, std::vector<wxString>{
                                 "Dev > Show Terminal > Send was not sent: the link to the ECU is stopped."});
    EXPECT_EQ(terminal->history()->GetValue(), "") << "listed as sent";

    panel->field()->ChangeValue("10");
    click(panel->FindWindow(wxID_APPLY));
    const wxString told = "Tools > Ignition Lock > Send was not sent: the link to the ECU is stopped.";
    EXPECT_TRUE(runEventLoopUntil([&] { return anyIs(boxes.texts, told); }, 30000))
        << "not told; the last box: " << (boxes.texts.empty() ? wxString() : boxes.texts.back());
    EXPECT_EQ(ecu.lockCommands().size(), locksBefore);
    terminal->Close(true);
}

namespace {

struct LockWindowCase
{
    const char* name;
    /// Its menu item.
    int id;
    /// Its release's name, as a box names it.
    const char* release;
};

/// The program on the shipped 1.1.90 sample description (the MegaTune link) against the simulated ECU with
/// the sample's pages.
class LockWindowAfterTheLinkStopped : public OnlineStart, public ::testing::WithParamInterface<LockWindowCase>
{
protected:
    LockWindowAfterTheLinkStopped() : OnlineStart("sim_car") { loadSamplePages(ecu); }
    ~LockWindowAfterTheLinkStopped() override
    {
        closeWindow();
        ecu.stop();
    }
};

} // namespace

// A lock window closed once the link was switched off: its release cannot reach the ECU, which keeps the
// lock it was given. One box tells it, nothing reaches the ECU, and a cell typed then ends nothing.
TEST_P(LockWindowAfterTheLinkStopped, ClosingItTellsOnceItsReleaseWasNotSent)
{
    const LockWindowCase& row = GetParam();
    ASSERT_FALSE(fillFirstRunRoot().empty());
    ASSERT_FALSE(writeSampleDrive().empty());
    MainFrame* frame = startOnline();
    ASSERT_NE(frame, nullptr);
    QuorDeskController* controller = frame->GetController();
    ASSERT_TRUE(untilOnline(frame, [](STDataMgrFacade& st) { return st.m_deviceModel && st.m_online; }))
        << "the program did not come online with the ECU's pages";
    QuorDeviceController* device = controller->getDeviceController();
    LockPanelBase* panel = openLockWindow(frame, row.id);
    ASSERT_NE(panel, nullptr) << "the menu opened no lock window";
    wxWeakRef<wxWindow> window(panel->GetParent());

    FrameLayoutHandler* layout = frame->GetLayoutHandler();
    TbTbDevices* devices = nullptr;
    for (const auto& entry : layout->GetTools())
        if (!devices)
            devices = dynamic_cast<TbTbDevices*>(entry.second);
    ASSERT_NE(devices, nullptr) << "no ECU tool on the toolbars";
    wxCommandEvent press(wxEVT_MENU, devices->m_winId);
    devices->m_toolBar->ProcessWindowEvent(press);
    ASSERT_TRUE(runEventLoopUntil([&] { return !device->isWorking(); }, 60000)) << "the link did not stop";
    const size_t locksBefore = ecu.lockCommands().size();
    const long bytesBefore = ecu.bytesReceived();

    click(panel->FindWindow(wxID_CLOSE));
    ASSERT_TRUE(runEventLoopUntil([&] { return !window; }, 30000)) << "the lock window stayed";
    const wxString told = wxString(row.release) +
                          " was not sent: the link to the ECU is stopped; the ECU keeps its lock until a "
                          "release reaches it.";
    EXPECT_TRUE(runEventLoopUntil(
        [&] { return std::count(boxes.texts.begin(), boxes.texts.end(), told) > 0; }, 30000))
        << "not told; the last box: " << (boxes.texts.empty() ? wxString() : boxes.texts.back());

    // A cell typed then, as the table editor writes it.
    STDataMgrFacade* st = controller->getSTDataMgr();
    MTConfigData* description = MTConfigHelper::getMTConfigData();
    Symbol* ve = description ? description->getSymbol("veTable") : nullptr;
    ASSERT_NE(ve, nullptr);
    st->editData(*ve, 1, 2, 50);
    // A second for anything the window or the link would still tell or send.
    runEventLoopFor(1000);
    EXPECT_EQ(std::count(boxes.texts.begin(), boxes.texts.end(), told), 1) << "told more than once";
    EXPECT_EQ(ecu.lockCommands().size(), locksBefore);
    EXPECT_EQ(ecu.bytesReceived(), bytesBefore) << "the stopped link sent to the ECU";
}

INSTANTIATE_TEST_SUITE_P(
    Windows, LockWindowAfterTheLinkStopped,
    ::testing::Values(LockWindowCase{"IgnitionLock", idIgnitionLock, "Tools > Ignition Lock > Close"},
                      LockWindowCase{"IacLock", idIACLock, "Tools > IAC Lock > Close"},
                      LockWindowCase{"TachometerLock", idTachoLock, "Tools > Tachometer Lock > Close"},
                      LockWindowCase{"IacControl", idIACControl, "Dev > IAC Control > Close"}),
    [](const ::testing::TestParamInfo<LockWindowCase>& info) { return std::string(info.param.name); });
