// The main window online: the program started with its link on a pseudo-terminal to the simulated ECU,
// the ECU's description found in the settings folder as for a real firmware. A reconnection after an
// edit made while the cable was out puts the changed-configuration question, and each answer does what it
// says to the ECU and to the edits; closing the window with edits not yet on the ECU asks first. The
// wideband calibration command opens its frame on the ECU's link. The GPS receiver link runs on its own
// port, the simulated receiver's.

#include "app/DeviceEventServices.h"
#include "app/FileCommandServices.h"
#include "app/FrameLayoutHandler.h"
#include "app/MainFrameIds.h"
#include "app/ProgramModules.h"
#include "app/QuickUpgradeAdapters.h"
#include "app/WindowRegistry.h"
#include "app/toolbar/ConfigToolBarTools.h"
#include "app/toolbar/LinkToolBarTools.h"
#include "app/toolbar/LogToolBarTools.h"
#include "canvas/bcButton.h"
#include "canvas/bcMessageDialog.h"
#include "canvas/bcStateWizardDialog.h"
#include "canvas/bcStatusBar.h"
#include "comm/device/DeviceControllerEvents.h"
#include "comm/device/PasswordHelper.h"
#include "comm/device/QuorDeviceController.h"
#include "comm/device/sdcard/SDCardFile.h"
#include "comm/packets/QuorLogReader.h"
#include "common/ui/AccessibleText.h"
#include "config/QDPreferences.h"
#include "controls/InfoWindow.h"
#include "data/RTDataMgr.h"
#include "data/STDataMgr.h"
#include "data/STDataModel.h"
#include "descriptors/GaugeDescManagerSQL.h"
#include "dialogs/core/STViewerTextCtrl.h"
#include "dialogs/device/DeviceBoxes.h"
#include "dialogs/device/PasswordProtectionDialog.h"
#include "dialogs/device/QuorCommTerminal.h"
#include "dialogs/device/QuorLogViewer.h"
#include "dialogs/device/TerminalPages.h"
#include "firmware/id/ECUInfo.h"
#include "firmware/ui/FirmwareChoice.h"
#include "firmware/ui/FirmwareTransferDialog.h"
#include "gps/GPSCommunicationController.h"
#include "parsers/MTConfigData.h"
#include "parsers/MTConfigHelper.h"
#include "rtdatastat/AccSet.h"
#include "rtdatastat/AccSetMatrix.h"
#include "rtdatastat/RTDataStatModel.h"
#include "sdcard/ui/SDCardDialog.h"
#include "sdcard/ui/SDCardPanels.h"
#include "tests/app/IgnitionLockWindow.h"
#include "tests/app/MainFrameTestSupport.h"
#include "tests/app/OnlineStart.h"
#include "tests/comm_device/DeviceLinkFixtures.h"
#include "tests/firmware_ui/IntelHexPages.h"
#include "tests/support/SimBootloader.h"
#include "tests/support/SimK7Ecu.h"
#include "tests/support/SimNmeaGps.h"
#include "tests/support/SimSdCard.h"
#include "tests/support/SimTriggerWheel.h"
#include "triggerlog/ui/TriggerLogGraph.h"
#include "widgets/QuorWidgetBase.h"
#include "widgets/gauges/ArcBarGauge.h"
#include "widgets/gauges/QuorGaugeAgg.h"
#include "widgets/gauges/QuorGaugeDigital.h"
#include "widgets/gauges/QuorTextWidget.h"
#include "widgets/groups/GaugeCarrierAdvFrame.h"
#include "widgets/groups/GaugeGroupManagerSQL.h"
#include "widgets/table/StaticViewersController.h"
#include "wizards/FirmwareDirector.h"
#include "wizards/quick/QFU_Steps.h"
#include "wizards/quick/QuickFirmwareUpgradeDialog.h"
#include "wizards/setup/AnalogInputCalibration.h"
#include "wizards/setup/LockPanels.h"
#include "wizards/setup/TPSCalibrationWizard.h"
#include "wizards/setup/WBO2CalibrationFrame.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/dir.h>
#include <wx/display.h>
#include <wx/spinctrl.h>
#include <wx/stopwatch.h>
#include <wx/textctrl.h>
#include <wx/thread.h>
#include <wx/timer.h>
#include <wx/weakref.h>

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

using namespace mainframetest;

namespace {

/// The description of the simulated ECU's firmware: one configuration page of 64 bytes holding a small
/// VE table with its bins and the wideband calibration byte, the realtime values the table follows, and
/// the wideband calibration dialog.
const char* const OnlineDescription = R"([MegaTune]
signature = "QK7 1.1.90"

[Constants]
page = 0
reqFuel = scalar, U08, 0, "ms", 0.1, 0.0, 0.0, 25.5, 1
wbo2_calibration = scalar, U08, 1, "", 1, 0, 0, 255, 0
rpmBins = array, U08, 2, [4], "rpm", 100, 0, 0, 25500, 0
mapBins = array, U08, 6, [4], "kPa", 1, 0, 0, 255, 0
ve = array, U08, 10, [4x4], "%", 1, 0, 0, 255, 0
pw_comm_lock0 = scalar, U08, 26, "", 1, 0, 0, 255, 0
tps_high = scalar, U08, 27, "", 1, 0, 0, 255, 0
tps_low = scalar, U08, 28, "", 1, 0, 0, 255, 0

[OutputChannels]
ochGetCommand = "A"
rpmVHR = scalar, U16, 0, "rpm", 1, 0, 0, 9000, 0
mapADC = scalar, U16, 2, "", 1, 0, 0, 1023, 0
rpm = {rpmVHR}, "rpm", ""
stallO2 = scalar, U16, 4, "%", 0.1, 0, 0, 100, 1
tpsADC = scalar, U08, 6, "", 1, 0, 0, 255, 0
throttle = scalar, U08, 7, "%", 1, 0, 0, 100, 0
iacPos = scalar, U08, 8, "", 1, 0, 0, 255, 0
sparkRaw = scalar, U08, 9, "", 1, 0, 0, 255, 0
map = {mapADC / 4}, "kPa", ""
spark = {sparkRaw / 2 - 10}, "deg", ""
idleDC = {iacPos * 100 / 255}, "%", ""

[TableEditor]
table = veTable, veTable3D, "VE Table"
xBins = rpmBins, rpm
yBins = mapBins, map
zBins = ve

[UserDefined]
dialog = widebandCalibration, "Wideband calibration", 3
field = "Calibration", wbo2_calibration
dialog = TPSCalibration, "Throttle calibration", 3
field = "TPS 100%", tps_high
field = "TPS 0%", tps_low

[VEZA]
burnCommand = "B"
veza_table = VEZA_TABLE_VE, 0, 64, "t0"
page = 0, "0xE0", "0xD0", VEZA_GET_TABLEDATA, VEZA_TABLE_VE
qd_2_ecu_id = 0, 0
)";

/// Offset of the VE cell at row 1, column 2 in the page (the table starts at 10, four columns a row).
constexpr int VeCellOffset = 10 + 1 * 4 + 2;
/// Offset of the communication lock value in the page.
constexpr int LockOffset = 26;

class OnlineFrame : public MainFrameStart
{
protected:
    OnlineFrame() : m_services(makeServices())
    {
        ecu.addPage(0xE0, 0xD0, testPageBytes(0));
        ecu.setBurnCommand('B');
        ecu.setBaudRate(57600);
        temp.write("config/quorDesk-k7-1.1.90.ini", OnlineDescription);
        // The ECU's name is asked once; the folder it gets stays inside the test's folder.
        answers = {"sim_car"};
    }

    ~OnlineFrame() override
    {
        // The window goes before the ECU, so the link stops on a line that is still there.
        closeWindow();
        ecu.stop();
    }

    DeviceEventServices makeServices()
    {
        DeviceEventServices services;
        services.askText = [this](wxWindow*, const wxString&, const wxString&, wxString& answer) {
            answer = answers.empty() ? wxString() : answers.front();
            if (!answers.empty())
                answers.erase(answers.begin());
            return true;
        };
        services.chooseOne = [](wxWindow*, const wxString&, const wxString&, const wxArrayString&) {
            return -1;
        };
        services.differentConfig = [this](wxWindow*, const ConfigChanges&) {
            ++differentAsked;
            if (duringQuestion)
                duringQuestion();
            return differentAnswer;
        };
        services.notify = [](const wxString&, const wxString&, bool, int) {};
        return services;
    }

    /// Points the configured port at the simulator's current line.
    void link()
    {
        const wxString path = temp.file("ecu");
        ::unlink(path.c_str());
        ASSERT_EQ(::symlink(ecu.slavePath().c_str(), path.c_str()), 0);
    }

    /// Starts the program with its link on the simulator and waits until the ECU's pages are in.
    MainFrame* startOnline()
    {
        if (!ecu.startPty())
        {
            ADD_FAILURE() << "no pseudo-terminal";
            return nullptr;
        }
        link();
        MainFrame* frame = startWith(wxString::Format("comm_enabled=1\nport=%s\ntimeout=%d\n"
                                                      "preferredBaudrate=57600\n"
                                                      "[communication/serial]\nbaudrate=57600\n",
                                                      temp.file("ecu"), answerTimeoutMs),
                                     {});
        if (!frame)
            return nullptr;
        controller = frame->GetController();
        const bool up = runEventLoopUntil(
            [&] {
                return controller->isK7Online() && stateField(frame).Contains("Online: sim_car") &&
                       manager() && manager()->m_deviceModel &&
                       manager()->m_deviceModel->getRawData(0, VeCellOffset) ==
                           testPageBytes(0)[VeCellOffset];
            },
            60000);
        if (!up)
        {
            ADD_FAILURE() << "the window did not come online; state field: " << stateField(frame);
            return nullptr;
        }
        return frame;
    }

    static wxString stateField(MainFrame* frame)
    {
        return frame->GetQuorStatusBar()->GetStatusText(MainFrame::SB_FIELD_STATE);
    }

    STDataMgrFacade* manager() const { return controller ? controller->getSTDataMgr() : nullptr; }

    const Symbol& ve() const
    {
        const Symbol* symbol = MTConfigHelper::getMTConfigData()->getSymbol("ve");
        EXPECT_NE(symbol, nullptr) << "the description was not loaded";
        static Symbol none;
        return symbol ? *symbol : none;
    }

    /// The cable goes and comes back; the window sees the reconnection.
    void pullCable(const std::function<void()>& whileOut)
    {
        ecu.pullCable();
        ASSERT_TRUE(runEventLoopUntil([&] { return !controller->isECUOnline(); }, 30000));
        whileOut();
        ASSERT_TRUE(ecu.plugCable());
        link();
    }

    size_t queued() const
    {
        auto it = manager()->m_writingQueue.find("ve");
        return it == manager()->m_writingQueue.end() ? 0 : it->second.size();
    }

    SimK7Ecu ecu;
    /// How long the link waits for each answer (its settings' "timeout").
    int answerTimeoutMs = 100;
    QuorDeskController* controller = nullptr;
    std::vector<wxString> answers;
    DifferentConfigAnswer differentAnswer = DifferentConfigAnswer::Closed;
    int differentAsked = 0;
    std::function<void()> duringQuestion;

private:
    DeviceEventServices::Scope m_services;
};

} // namespace

TEST_F(OnlineFrame, AnEditMadeWhileTheCableWasOutIsAskedAboutOnReconnectionAndEachAnswerHolds)
{
    MainFrame* frame = startOnline();
    ASSERT_NE(frame, nullptr);
    const unsigned char original = testPageBytes(0)[VeCellOffset];
    ASSERT_EQ(differentAsked, 0) << "nothing was edited: no question at the first connection";
    const int burnsBefore = ecu.burns();

    struct Step
    {
        const char* what;
        DifferentConfigAnswer answer;
        double edit;      ///< the value typed while the cable was out (negative: no new edit)
        int shownAfter;   ///< the cell's value in the window afterwards
        int ecuAfter;     ///< the ECU's byte afterwards
        bool queuedAfter; ///< the edit still waits to be written
    };
    const Step steps[] = {
        {"closed", DifferentConfigAnswer::Closed, 77, 77, original, true},
        {"closed again: the kept edit is still the difference", DifferentConfigAnswer::Closed, -1, 77,
         original, true},
        {"take the ECU's", DifferentConfigAnswer::TakeEcuConfig, -1, original, original, false},
        {"write", DifferentConfigAnswer::WriteEdits, 91, 91, 91, false},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.what);
        const int asked = differentAsked;
        differentAnswer = step.answer;
        pullCable([&] {
            if (step.edit >= 0)
                manager()->setModelData(ve(), 1, 2, step.edit);
        });
        ASSERT_TRUE(runEventLoopUntil([&] { return differentAsked > asked; }, 60000))
            << "the reconnection never put the question";
        EXPECT_EQ(differentAsked, asked + 1);
        ASSERT_TRUE(runEventLoopUntil([&] { return ecu.pageRam(0)[VeCellOffset] == step.ecuAfter; }, 30000))
            << int(ecu.pageRam(0)[VeCellOffset]);
        // "Write changes to ECU" writes: the burn stays the user's.
        EXPECT_EQ(ecu.pageFlash(0)[VeCellOffset], original);
        EXPECT_EQ(ecu.burns(), burnsBefore);
        EXPECT_EQ(manager()->getDataFromViewerModel(ve(), 1, 2), step.shownAfter);
        EXPECT_EQ(queued() > 0, step.queuedAfter);
        // The rest of the page is the ECU's as it was.
        for (int offset = 0; offset < TestPageSize; ++offset)
        {
            if (offset != VeCellOffset)
            {
                ASSERT_EQ(ecu.pageRam(0)[offset], testPageBytes(0)[offset]) << offset;
            }
        }
    }
}

TEST_F(OnlineFrame, ClosingAsksAboutEditsNeverWrittenAndAboutWrittenOnesNotBurnt)
{
    MainFrame* frame = startOnline();
    ASSERT_NE(frame, nullptr);
    QDPreferences::SetValue("/general/exitquestion", 0L);
    const unsigned char original = testPageBytes(0)[VeCellOffset];

    // An edit waiting for Send would be lost: the close asks, and No keeps the edit, the link and the window.
    manager()->setModelData(ve(), 1, 2, 55);
    ASSERT_GT(queued(), 0u);
    boxes.answer(wxNO);
    frame->Close(false);
    runEventLoopFor(200);
    ASSERT_EQ(boxes.captions.size(), 1u);
    EXPECT_EQ(boxes.captions[0], "Confirm exit");
    EXPECT_TRUE(boxes.texts[0].Contains("not been written to the ECU")) << boxes.texts[0];
    EXPECT_TRUE(wxTopLevelWindows.Find(frame) && !frame->IsBeingDeleted());
    EXPECT_TRUE(controller->isK7Online()) << "the link was stopped although the user stayed";
    EXPECT_GT(queued(), 0u);
    EXPECT_EQ(manager()->getDataFromViewerModel(ve(), 1, 2), 55);

    // Sent but not burnt: the ECU's RAM holds it until the ECU is switched off, so the close asks whether
    // to burn it; leaving without burning keeps it in the RAM only.
    manager()->requestWrite(ve(), 1, 2);
    ASSERT_TRUE(runEventLoopUntil([&] { return ecu.pageRam(0)[VeCellOffset] == 55; }, 30000));
    EXPECT_EQ(queued(), 0u);
    boxes.answer(MainFrame::ID_EXIT_UNBURNT);
    frame->Close(false);
    ASSERT_TRUE(runEventLoopUntil([&] { return !wxTopLevelWindows.Find(frame); }, 20000));
    ASSERT_EQ(boxes.captions.size(), 2u);
    EXPECT_EQ(boxes.captions[1], "Confirm exit");
    EXPECT_TRUE(boxes.texts[1].Contains("not burnt")) << boxes.texts[1];
    EXPECT_EQ(ecu.pageRam(0)[VeCellOffset], 55);
    EXPECT_EQ(ecu.pageFlash(0)[VeCellOffset], original);
}

// Return as the keyboard delivers it, in each of the program's own boxes the close puts: the exit question
// loses nothing and Return answers its Yes; the question over edits never written to the ECU keeps the
// program on Return.
TEST_F(OnlineFrame, ReturnAnswersYesToTheExitQuestionAndStaysAtTheQuestionOverUnsentEdits)
{
    MainFrame* frame = startOnline();
    ASSERT_NE(frame, nullptr);
    QDPreferences::SetValue("/general/exitquestion", 1L);
    manager()->setModelData(ve(), 1, 2, 55);
    ASSERT_GT(queued(), 0u);
    const MyApp::MessageBoxFn previous = MyApp::SetMessageBox(nullptr);
    std::vector<wxString> asked;
    wxWeakRef<bcMessageDialog> typedInto;
    // The keyboard reaches a box once the display has given it the focus, which a loaded machine delays:
    // the typist waits for that generously, then answers No to the box left without it (the program stays)
    // and says what it waited for.
    constexpr long FocusWaitMs = 60000;
    wxString unfocused;
    wxStopWatch sinceTyped;
    wxTimer typist;
    typist.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        wxWindow* focus = wxWindow::FindFocus();
        auto* box = focus ? dynamic_cast<bcMessageDialog*>(wxGetTopLevelParent(focus)) : nullptr;
        if (!box || !box->IsModal() || !box->IsShownOnScreen() || box == typedInto.get())
        {
            if (sinceTyped.Time() < FocusWaitMs)
                return;
            for (wxWindow* window : wxTopLevelWindows)
            {
                auto* open = dynamic_cast<bcMessageDialog*>(window);
                if (open && open->IsModal() && open != typedInto.get())
                {
                    unfocused << "waited " << FocusWaitMs / 1000 << " s for the keyboard focus in the box \""
                              << AccessibleText::GetDescription(open)
                              << "\" (shown: " << open->IsShownOnScreen() << "); the focus is in "
                              << (focus ? wxGetTopLevelParent(focus)->GetLabel() : wxString("no window"));
                    typedInto = open;
                    open->EndModal(wxID_NO);
                    return;
                }
            }
            return;
        }
        typedInto = box;
        sinceTyped.Start();
        asked.push_back(AccessibleText::GetDescription(box));
        wxKeyEvent hook(wxEVT_CHAR_HOOK);
        hook.m_keyCode = WXK_RETURN;
        hook.SetEventObject(focus);
        focus->GetEventHandler()->ProcessEvent(hook);
    });
    typist.Start(20);
    frame->Close(false);
    runEventLoopFor(200);
    typist.Stop();
    MyApp::SetMessageBox(previous);
    ASSERT_TRUE(unfocused.empty()) << unfocused;
    ASSERT_EQ(asked.size(), 2u) << (asked.empty() ? wxString("no box took the keyboard") : asked[0]);
    EXPECT_EQ(asked[0], "Are you sure you want to exit QuorDesk?");
    EXPECT_TRUE(asked[1].Contains("not been written to the ECU")) << asked[1];
    EXPECT_TRUE(wxTopLevelWindows.Find(frame) && !frame->IsBeingDeleted()) << "Return ended the program";
    EXPECT_GT(queued(), 0u);
}

// Return as the keyboard delivers it, in the program's own box of the question before the ECU's reboot, a
// step that cannot be undone (what its RAM holds unburnt goes): the box starts on No, so Return answers No
// and the ECU is not rebooted. It started on Yes, and Return rebooted the ECU.
TEST_F(OnlineFrame, ReturnInTheRebootQuestionAnswersNo)
{
    MainFrame* frame = startOnline();
    ASSERT_NE(frame, nullptr);
    const MyApp::MessageBoxFn previous = MyApp::SetMessageBox(nullptr);
    // Each box the program puts, as the user answered it.
    std::vector<std::pair<wxString, int>> answered;
    MyApp::SetMessageBox([&answered](const wxString& text, const wxString& caption, long style,
                                     const MsgDlgExtraButtonsObjArray& buttons) {
        const int answer = bcMessageBox(text, caption, style, buttons);
        answered.emplace_back(text, answer);
        return answer;
    });
    // The keyboard reaches a box once the display has given it the focus, which a loaded machine delays.
    wxString focusedAtReturn;
    wxWeakRef<bcMessageDialog> typedInto;
    wxTimer typist;
    typist.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        wxWindow* focus = wxWindow::FindFocus();
        auto* box = focus ? dynamic_cast<bcMessageDialog*>(wxGetTopLevelParent(focus)) : nullptr;
        if (!box || !box->IsModal() || !box->IsShownOnScreen() || box == typedInto.get())
            return;
        typedInto = box;
        focusedAtReturn = AccessibleText::FocusedPushButton(box);
        wxKeyEvent hook(wxEVT_CHAR_HOOK);
        hook.m_keyCode = WXK_RETURN;
        hook.SetEventObject(focus);
        focus->GetEventHandler()->ProcessEvent(hook);
    });
    typist.Start(20);
    wxCommandEvent command(wxEVT_MENU, idMenuK7Reboot);
    command.SetEventObject(frame);
    frame->ProcessWindowEvent(command);
    const bool asked = runEventLoopUntil([&] { return !answered.empty(); }, 60000);
    runEventLoopFor(300);
    typist.Stop();
    MyApp::SetMessageBox(previous);
    ASSERT_TRUE(asked) << "no question";
    ASSERT_EQ(answered.size(), 1u) << answered.back().first;
    EXPECT_EQ(answered[0].first, "Do you really want to reboot the ECU?");
    EXPECT_EQ(focusedAtReturn, "No");
    EXPECT_EQ(answered[0].second, wxNO) << "Return answered Yes";
    EXPECT_TRUE(controller->isK7Online()) << "the ECU went";
}

// Tools > Ignition Lock's Send on firmware 1.1.90 (the MegaTune link), given after a pull while the link
// looks for the ECU: it is told not sent, once, in the words the trigger-frame link uses, and the same ECU
// that comes back never gets it (a lock kept for the return would engage, unannounced, whenever the ECU came
// back); nothing says it started.
TEST_F(OnlineFrame, ALockSendWhileTheLinkLooksIsToldNotSentOnceAndNeverReachesTheEcuThatComesBack)
{
    MainFrame* frame = startOnline();
    ASSERT_NE(frame, nullptr);
    IgnitionLockPanel* panel = openIgnitionLock(frame);
    ASSERT_NE(panel, nullptr) << "Tools > Ignition Lock opened no window";
    wxWindow* send = panel->FindWindow(wxID_APPLY);
    ASSERT_NE(send, nullptr);
    const size_t locksBefore = ecu.lockCommands().size();
    const wxString told =
        "Tools > Ignition Lock > Send was not sent: the link to the ECU was lost before it went.";
    const auto toldTimes = [&] { return std::count(boxes.texts.begin(), boxes.texts.end(), told); };
    ASSERT_NO_FATAL_FAILURE(pullCable([&] {
        panel->field()->ChangeValue("10");
        wxCommandEvent click(wxEVT_BUTTON, wxID_APPLY);
        click.SetEventObject(send);
        send->GetEventHandler()->ProcessEvent(click);
        EXPECT_TRUE(runEventLoopUntil([&] { return toldTimes() > 0; }, 30000))
            << "not told; the last box: " << (boxes.texts.empty() ? wxString() : boxes.texts.back());
    }));
    ASSERT_TRUE(runEventLoopUntil([&] { return controller->isK7Online(); }, 120000))
        << "the ECU was not found again";
    // Time for anything held to go once the pages are read.
    ASSERT_TRUE(runEventLoopUntil([&] { return stateField(frame).Contains("Online: sim_car"); }, 60000));
    runEventLoopFor(2000);
    EXPECT_EQ(ecu.lockCommands().size(), locksBefore) << "the lock reached the ECU after its return";
    EXPECT_EQ(toldTimes(), 1) << "not told once";
    const wxString said = frame->GetStatusBar()->GetStatusText(0);
    EXPECT_FALSE(said.Contains("Send started")) << said;
}

namespace {
/// The link's time-out of a row and the unit the replug brings.
struct RecordingCutCase
{
    const char* name;
    /// How long the link waits for each answer.
    int answerTimeoutMs;
    /// The replug brings another unit (its serial text) of the same firmware; null: the same ECU.
    const char* otherUnit;
};

/// The online window whose link waits for each answer as long as its row says.
class RecordingCutOnline : public OnlineFrame, public ::testing::WithParamInterface<RecordingCutCase>
{
protected:
    RecordingCutOnline() { answerTimeoutMs = GetParam().answerTimeoutMs; }
};
} // namespace

// Tools > Record triggerlog on firmware 1.1.90 (the menu-mode recording, the ECU's bytes paced as a line at
// 57600 baud carries them), an edit typed before it and not written, the cable pulled while the ECU's logger
// streams and plugged again at once: one box tells the recording's end, and the link finds the ECU as after
// any pull, on its own retry timer, so that the port missing for a moment is no "Cannot Open Port!". The same
// ECU back with its logger still running is a reconnection: the "Config" question names the edit kept for
// it, nobody is asked its name, the state field says it is online and its live data comes. Another unit is
// named as any new unit is, and nothing of the recording reaches it. With the link's shortest time-out its
// searches leave the most answers behind the logger's stream.
TEST_P(RecordingCutOnline, ARecordingCutByAReplugLeavesTheLinkToFindTheEcuAsAfterAPull)
{
    const RecordingCutCase& row = GetParam();
    InstallProgramModules();
    ecu.setByteTimed(true);
    SimTriggerWheel wheel;
    wheel.spark = true;
    ecu.setTriggerLogStream(wheel.stream(8));
    ecu.setTriggerWheelTurning(true);
    MainFrame* frame = startOnline();
    ASSERT_NE(frame, nullptr);
    // The link's own boxes, recorded instead of shown.
    struct RecordedDeviceBoxes
    {
        RecordedDeviceBoxes()
            : previous(DeviceBoxes::SetShower([this](const wxString& text, const wxString&, long, wxWindow*) {
                  texts.push_back(text);
                  return wxOK;
              }))
        {
        }
        ~RecordedDeviceBoxes() { DeviceBoxes::SetShower(previous); }
        std::vector<wxString> texts;
        DeviceBoxes::Shower previous;
    } deviceBoxes;
    const auto allBoxes = [&] {
        std::vector<wxString> all(presenter.errors.begin(), presenter.errors.end());
        all.insert(all.end(), boxes.texts.begin(), boxes.texts.end());
        all.insert(all.end(), deviceBoxes.texts.begin(), deviceBoxes.texts.end());
        return all;
    };
    // Kept for the handlers past the test's end, as the window goes after it.
    auto namedCaptions = std::make_shared<std::vector<wxString>>();
    auto notices = std::make_shared<std::vector<wxString>>();
    DeviceEventServices services = DeviceEventServices::get();
    services.askText = [namedCaptions](wxWindow*, const wxString&, const wxString& caption,
                                       wxString& answer) {
        namedCaptions->push_back(caption);
        answer = "othercar";
        return true;
    };
    services.notify = [notices](const wxString&, const wxString& html, bool, int) {
        notices->push_back(html);
    };
    DeviceEventServices::Scope asking(services);
    const unsigned char original = testPageBytes(0)[VeCellOffset];
    manager()->setModelData(ve(), 1, 2, 77);
    ASSERT_GT(queued(), 0u);
    const size_t boxesBefore = allBoxes().size();
    wxCommandEvent chosen(wxEVT_MENU, idToolsTriggerLogK7);
    chosen.SetEventObject(frame);
    frame->GetEventHandler()->ProcessEvent(chosen);
    TriggerLogGraph* graph = nullptr;
    ASSERT_TRUE(runEventLoopUntil(
        [&] {
            for (wxWindow* top : wxTopLevelWindows)
                if ((graph = dynamic_cast<TriggerLogGraph*>(top)) && graph->manager())
                    return true;
            return false;
        },
        30000))
        << "Tools > Record triggerlog opened no window";
    wxCommandEvent start(wxEVT_BUTTON, idTLogGK7StartButton);
    graph->ProcessWindowEvent(start);
    ASSERT_TRUE(runEventLoopUntil(
        [&] {
            TriggerLogManager* manager = graph->manager();
            return manager && manager->m_triggerLog && manager->m_triggerLog->m_rawData.size() > 64;
        },
        60000))
        << "no trigger frames came";

    ecu.pullCable();
    ASSERT_TRUE(runEventLoopUntil([&] { return allBoxes().size() > boxesBefore; }, 30000))
        << "the recording's end was not told";
    ASSERT_TRUE(row.otherUnit ? ecu.plugCable(row.otherUnit) : ecu.plugCable());
    link();
    const wxString online = row.otherUnit ? " Online: othercar-777001" : " Online: sim_car";
    EXPECT_TRUE(runEventLoopUntil(
        [&] { return controller->isK7Online() && stateField(frame).StartsWith(online); }, 60000))
        << "state field: " << stateField(frame);
    const int served = ecu.realtimeServed();
    EXPECT_TRUE(liveValuesMove(controller->getRTDataMgr(), "rpmVHR"))
        << "records served: " << ecu.realtimeServed() - served;

    // Beside the recording's end, the edit made for the ECU that went is told dropped when another comes,
    // as after any pull.
    const std::vector<wxString> all = allBoxes();
    const std::vector<wxString> told(all.begin() + boxesBefore, all.end());
    const auto toldTimes = [&](const wxString& text) {
        return std::count_if(told.begin(), told.end(),
                             [&](const wxString& box) { return box.Contains(text); });
    };
    ASSERT_EQ(told.size(), row.otherUnit ? 2u : 1u) << told.back();
    EXPECT_EQ(toldTimes("Tools > Record triggerlog was not finished: the link to the ECU was lost after "),
              1);
    if (row.otherUnit)
        EXPECT_EQ(toldTimes("Another ECU came on the line (serial number v1.1_u777001)"), 1);
    for (const wxString& line : presenter.lines)
        EXPECT_FALSE(line.Contains("Cannot Open Port!")) << line;
    for (const wxString& notice : *notices)
        EXPECT_FALSE(notice.Contains("Cannot Open Port!")) << notice;
    if (row.otherUnit)
    {
        ASSERT_EQ(namedCaptions->size(), 1u) << "the new unit was not named once";
        EXPECT_TRUE(namedCaptions->front().Contains("777001")) << namedCaptions->front();
        // The recording's switches of the logger reach no unit but its own; the link's own way out of the
        // menu ("mde00bye."), which ends a run of whichever ECU answers, is none of them.
        const std::vector<unsigned char> bytes = ecu.receivedOn(ecu.connection());
        const std::string line(bytes.begin(), bytes.end());
        for (size_t at = line.find("mde"); at != std::string::npos; at = line.find("mde", at + 1))
            EXPECT_EQ(line.compare(at, 9, "mde00bye."), 0) << line.substr(at, 9);
        EXPECT_EQ(ecu.pageRam(0)[VeCellOffset], original) << "the edit reached the unit that came";
        return;
    }
    EXPECT_TRUE(namedCaptions->empty()) << "the same ECU was asked its name: " << namedCaptions->front();
    EXPECT_EQ(std::count(notices->begin(), notices->end(), "Device Reconnected!"), 1)
        << "the same ECU back was not a reconnection";
    EXPECT_TRUE(runEventLoopUntil([&] { return differentAsked > 0; }, 30000))
        << "the edit kept for the same ECU was not asked about";
    EXPECT_EQ(differentAsked, 1);
    EXPECT_EQ(manager()->getDataFromViewerModel(ve(), 1, 2), 77);
    EXPECT_GT(queued(), 0u);
    EXPECT_EQ(ecu.pageRam(0)[VeCellOffset], original);
}

INSTANTIATE_TEST_SUITE_P(AnswerTimeouts, RecordingCutOnline,
                         ::testing::Values(RecordingCutCase{"SameEcuWithin100ms", 100, nullptr},
                                           RecordingCutCase{"SameEcuWithin10ms", 10, nullptr},
                                           RecordingCutCase{"AnotherEcuWithin100ms", 100, "v1.1_u777001"}),
                         [](const ::testing::TestParamInfo<RecordingCutCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(OnlineFrame, ClosingWithEditsNotOnTheEcuAndYesClosesAndStopsTheLink)
{
    MainFrame* frame = startOnline();
    ASSERT_NE(frame, nullptr);
    QDPreferences::SetValue("/general/exitquestion", 0L);
    manager()->setModelData(ve(), 1, 2, 66);
    boxes.answer(wxYES);
    frame->Close(false);
    ASSERT_TRUE(runEventLoopUntil([&] { return !wxTopLevelWindows.Find(frame); }, 20000));
    ASSERT_EQ(boxes.captions.size(), 1u);
    EXPECT_TRUE(boxes.texts[0].Contains("not been written to the ECU")) << boxes.texts[0];
    // The user chose to leave them: the ECU keeps its own bytes.
    EXPECT_EQ(ecu.pageRam(0)[VeCellOffset], testPageBytes(0)[VeCellOffset]);
}

TEST_F(OnlineFrame, TheEcusLiveDataReachesTheGaugesAndAnEditIsWrittenAndBurnt)
{
    MainFrame* frame = startOnline();
    ASSERT_NE(frame, nullptr);
    const int served = ecu.realtimeServed();
    ASSERT_TRUE(liveValuesMove(controller->getRTDataMgr(), "rpmVHR"))
        << "records served: " << ecu.realtimeServed() - served;

    // Typed, sent, burnt: the ECU's RAM then its flash hold the value, and nothing else changed.
    manager()->setModelData(ve(), 1, 2, 123);
    EXPECT_EQ(ecu.pageRam(0)[VeCellOffset], testPageBytes(0)[VeCellOffset]) << "nothing goes before Send";
    manager()->requestWrite(ve(), 1, 2);
    ASSERT_TRUE(runEventLoopUntil([&] { return ecu.pageRam(0)[VeCellOffset] == 123; }, 30000));
    EXPECT_EQ(ecu.pageFlash(0)[VeCellOffset], testPageBytes(0)[VeCellOffset]);
    const int burns = ecu.burns();
    manager()->requestBurn();
    ASSERT_TRUE(runEventLoopUntil([&] { return ecu.burns() > burns; }, 30000));
    EXPECT_EQ(ecu.pageFlash(0)[VeCellOffset], 123);
    for (int offset = 0; offset < TestPageSize; ++offset)
    {
        if (offset != VeCellOffset)
        {
            ASSERT_EQ(ecu.pageFlash(0)[offset], testPageBytes(0)[offset]) << offset;
        }
    }
    // The device copy follows once the ECU's page shows the write.
    EXPECT_TRUE(runEventLoopUntil(
        [&] { return manager()->m_deviceModel->getRawData(0, VeCellOffset) == 123; }, 30000));
}

namespace {
/// The online window whose description also holds tables of 16-bit and signed elements behind the byte
/// tables, in the same page.
class WideTableOnlineFrame : public OnlineFrame
{
protected:
    WideTableOnlineFrame()
    {
        std::string description = OnlineDescription;
        const std::string after = "tps_low = scalar, U08, 28, \"\", 1, 0, 0, 255, 0\n";
        description.replace(description.find(after), after.size(),
                            after + "u16Table = array, U16, 30, [2x2], \"\", 1, 0, 0, 65535, 0\n"
                                    "s16Table = array, S16, 38, [2x2], \"\", 0.5, 0, -16384, 16383, 1\n"
                                    "s08Table = array, S08, 46, [2x2], \"\", 1, 0, -128, 127, 0\n");
        temp.write("config/quorDesk-k7-1.1.90.ini", description);
    }
};
} // namespace

TEST_F(WideTableOnlineFrame, TuningATableFromStatisticsSendsTheEcuEveryByteOfEachElementType)
{
    MainFrame* frame = startOnline();
    ASSERT_NE(frame, nullptr);
    struct Table
    {
        const char* name;
        int offset;
        std::vector<double> means;        ///< statistics rows 0..1 (the table's rows 1..0), columns 0..1
        std::vector<unsigned char> bytes; ///< the table's elements in the page after the fix, row 0 first
    };
    const Table tables[] = {
        {"u16Table", 30, {300, 65535, 0, 1234}, {0x00, 0x00, 0x04, 0xD2, 0x01, 0x2C, 0xFF, 0xFF}},
        {"s16Table", 38, {-150, 100.5, -0.5, -16384}, {0xFF, 0xFF, 0x80, 0x00, 0xFE, 0xD4, 0x00, 0xC9}},
        {"s08Table", 46, {-1, 127, -128, 5}, {0x80, 0x05, 0xFF, 0x7F}},
    };
    const std::vector<unsigned char> original = testPageBytes(0);
    std::vector<unsigned char> expected = original;
    for (const Table& t : tables)
    {
        SCOPED_TRACE(t.name);
        const Symbol* table = MTConfigHelper::getMTConfigData()->getSymbol(t.name);
        ASSERT_NE(table, nullptr);
        RTDataStatModel model;
        RTDataStatAxes axes;
        axes.build({100, 200}, {1000, 2000});
        model.setTable(axes, "rpm", "map");
        model.begin(0);
        model.finish(0);
        for (size_t i = 0; i < t.means.size(); ++i)
            for (int n = 0; n < 20; ++n)
                accset::add(*model.result()->stats.getData(static_cast<unsigned>(i)), t.means[i], 1);
        // The whole table selected, as "Tune table" takes it: every mean fits the element type.
        const RTDataStatFixReport report =
            model.fixCells(cell{0, 0}, cell{1, 1}, {}, 15, 5, table, nullptr, manager());
        ASSERT_FALSE(report.refused) << report.error;
        EXPECT_EQ(report.fixed.size(), 4u);
        EXPECT_EQ(report.unholdable, 0);
        std::copy(t.bytes.begin(), t.bytes.end(), expected.begin() + t.offset);
        const auto sent = [&] {
            const std::vector<unsigned char> ram = ecu.pageRam(0);
            return std::equal(t.bytes.begin(), t.bytes.end(), ram.begin() + t.offset);
        };
        ASSERT_TRUE(runEventLoopUntil(sent, 30000));
        // The device copy follows the ECU's page, and the edited copy reads the means back.
        EXPECT_TRUE(runEventLoopUntil(
            [&] {
                for (size_t i = 0; i < t.bytes.size(); ++i)
                    if (manager()->m_deviceModel->getRawData(0, t.offset + static_cast<int>(i)) != t.bytes[i])
                        return false;
                return true;
            },
            30000));
        for (size_t i = 0; i < t.means.size(); ++i)
        {
            // Edited and device copies agree element by element: the grid no longer marks them unsent.
            const unsigned row = 1 - static_cast<unsigned>(i / 2), col = static_cast<unsigned>(i % 2);
            EXPECT_DOUBLE_EQ(manager()->getDataFromViewerModel(*table, row, col), t.means[i]) << i;
            EXPECT_DOUBLE_EQ(manager()->getDataFromDeviceModel(*table, row, col), t.means[i]) << i;
        }
    }
    // Nothing but the tables' elements changed on the ECU: no byte of a neighbour was clamped or cut.
    EXPECT_EQ(ecu.pageRam(0), expected);
    EXPECT_TRUE(manager()->m_writingQueue.empty()) << "every confirmed element is no longer unsent";

    // Burnt, the flash holds every byte of each element, and the burnt copy reads the means.
    const int burns = ecu.burns();
    manager()->requestBurn();
    ASSERT_TRUE(runEventLoopUntil([&] { return ecu.burns() > burns; }, 30000));
    EXPECT_EQ(ecu.pageFlash(0), expected);
    for (const Table& t : tables)
    {
        const Symbol* table = MTConfigHelper::getMTConfigData()->getSymbol(t.name);
        for (size_t i = 0; i < t.means.size(); ++i)
        {
            const unsigned row = 1 - static_cast<unsigned>(i / 2), col = static_cast<unsigned>(i % 2);
            EXPECT_TRUE(runEventLoopUntil(
                [&] { return manager()->getDataFromBurntModel(*table, row, col) == t.means[i]; }, 30000))
                << t.name << " " << i;
        }
    }
}

/// Every gauge of the given kinds on screen, as the window shows them.
template <class T> void gaugesOf(std::vector<QuorWidgetBase*>& out)
{
    for (wxWindow* top : wxTopLevelWindows)
        if (T* found = findIn<T>(top))
            out.push_back(found);
}

TEST_F(OnlineFrame, GaugesAndTheFlowFigureSayWhenTheLiveDataStopsAndComeBackWithIt)
{
    MainFrame* frame = startOnline();
    ASSERT_NE(frame, nullptr);
    GaugeGroupManagerSQL* groups =
        loadShippedGroups(frame, "(1, 'rpm', 'Digital', 10, 300, 200, 100, ''), "
                                 "(1, 'rpm', 'Text', 220, 300, 200, 60, ''), "
                                 "(1, 'rpm', 'QuorGauge', 430, 300, 200, 200, '')");
    ASSERT_TRUE(groups);
    groups->showGroup("Main", false);
    std::vector<QuorWidgetBase*> gauges;
    ASSERT_TRUE(runEventLoopUntil(
        [&] {
            gauges.clear();
            gaugesOf<QuorGaugeDigital>(gauges);
            gaugesOf<QuorTextWidget>(gauges);
            gaugesOf<QuorGaugeAgg>(gauges);
            // The shipped dashboard's MAP gauge is an arc bar.
            gaugesOf<ArcBarGauge>(gauges);
            return gauges.size() == 4;
        },
        20000));
    auto* text = dynamic_cast<QuorTextWidget*>(gauges[1]);
    auto* needle = dynamic_cast<QuorGaugeAgg*>(gauges[2]);
    auto* arcBar = dynamic_cast<ArcBarGauge*>(gauges[3]);
    ASSERT_TRUE(text && needle && arcBar);
    const auto flow = [&] { return frame->GetQuorStatusBar()->GetStatusText(MainFrame::SB_FIELD_RT_FLOW); };
    const auto allLive = [&] {
        return std::all_of(gauges.begin(), gauges.end(),
                           [](QuorWidgetBase* g) { return g->IsValueValid(); }) &&
               text->FormatValue() != "N/A" && needle->getValueString() != "N/A" &&
               arcBar->GetValueText() != ArcBarGauge::NotLiveText && flow().EndsWith(" Hz") &&
               !flow().EndsWith(" 0 Hz");
    };
    const auto noneLive = [&] {
        return std::none_of(gauges.begin(), gauges.end(),
                            [](QuorWidgetBase* g) { return g->IsValueValid(); }) &&
               text->FormatValue() == "N/A" && needle->getValueString() == "N/A" &&
               arcBar->GetValueText() == ArcBarGauge::NotLiveText &&
               (flow().EndsWith("N/A") || flow().EndsWith(" 0 Hz"));
    };
    ASSERT_TRUE(runEventLoopUntil(allLive, 30000)) << "flow: " << flow();
    EXPECT_TRUE(frame->IsRealtimeLive());

    // The cable out: the last values stay on the gauges, marked as not live, and the flow figure goes.
    ecu.pullCable();
    EXPECT_TRUE(runEventLoopUntil(noneLive, 30000))
        << "flow: " << flow() << ", arc bar: " << arcBar->GetValueText() << " " << arcBar->IsValueValid();
    EXPECT_FALSE(frame->IsRealtimeLive());
    ASSERT_TRUE(ecu.plugCable());
    link();
    EXPECT_TRUE(runEventLoopUntil(allLive, 60000)) << "flow: " << flow();

    // The link stays up but the realtime polls pause (a pulse-train reader has the line, as the
    // trigger tools do): the same marking, and live again once they go on.
    QuorDeviceController* device = controller->getDeviceController();
    ASSERT_NE(device, nullptr);
    wxEvtHandler reader;
    device->addPulseTrainReader(&reader);
    EXPECT_TRUE(runEventLoopUntil(noneLive, 30000)) << "flow: " << flow();
    EXPECT_TRUE(controller->isECUOnline());
    device->removePulseTrainReader(&reader);
    EXPECT_TRUE(runEventLoopUntil(allLive, 30000)) << "flow: " << flow();
}

TEST_F(OnlineFrame, ClosingWhileTheCableIsOutWithAnEditAsksAndTheEditReachesTheEcuLater)
{
    MainFrame* frame = startOnline();
    ASSERT_NE(frame, nullptr);
    QDPreferences::SetValue("/general/exitquestion", 0L);
    ecu.pullCable();
    ASSERT_TRUE(runEventLoopUntil([&] { return !controller->isECUOnline(); }, 30000));
    manager()->setModelData(ve(), 1, 2, 44);

    boxes.answer(wxNO);
    frame->Close(false);
    runEventLoopFor(200);
    ASSERT_EQ(boxes.captions.size(), 1u) << "the edit waiting for the ECU was dropped unasked";
    EXPECT_TRUE(boxes.texts[0].Contains("not been written to the ECU")) << boxes.texts[0];
    ASSERT_TRUE(wxTopLevelWindows.Find(frame) && !frame->IsBeingDeleted());

    // The ECU comes back: the kept edit is offered and written.
    differentAnswer = DifferentConfigAnswer::WriteEdits;
    ASSERT_TRUE(ecu.plugCable());
    link();
    ASSERT_TRUE(runEventLoopUntil([&] { return differentAsked == 1; }, 60000));
    EXPECT_TRUE(runEventLoopUntil([&] { return ecu.pageRam(0)[VeCellOffset] == 44; }, 30000));
}

namespace {
/// A table editor as the configuration data manager sees it: at a write of all edits it asks for its cell.
class VeCellViewer : public STDataViewerBase
{
public:
    explicit VeCellViewer(const Symbol& symbol) : m_symbol(symbol) {}
    void update() override {}
    void requestRead() override {}
    void updateModel() override {}
    void requestWrite() override { m_dataMgr->requestWrite(m_symbol, 1, 2); }
    const Symbol& m_symbol;
};
} // namespace

TEST_F(OnlineFrame, TheToolbarShowsTheLinkAndWritesAndBurnsAnEditToTheEcu)
{
    MainFrame* frame = startOnline();
    ASSERT_NE(frame, nullptr);
    FrameLayoutHandler* layout = frame->GetLayoutHandler();
    TbTbECUState* state = nullptr;
    TbTbDevices* devices = nullptr;
    for (const auto& entry : layout->GetTools())
    {
        state = state ? state : dynamic_cast<TbTbECUState*>(entry.second);
        devices = devices ? devices : dynamic_cast<TbTbDevices*>(entry.second);
    }
    ASSERT_TRUE(state && devices);
    EXPECT_TRUE(runEventLoopUntil([&] { return state->GetCurrentIcon() == TbTbECUState::ICON_RT; }, 30000));
    EXPECT_EQ(devices->m_toolBar->GetToolShortHelp(devices->m_winId), "Device: K7");

    // Read, Write and Burn added to the main toolbar, handed the configuration data manager.
    bcToolBar* bar = state->m_toolBar;
    std::map<wxString, TbTbStaticControl*> tools;
    for (const char* name : {"Read", "Write", "Burn"})
        tools[name] = dynamic_cast<TbTbStaticControl*>(
            layout->AddNewToolBarTool(bar, "Main", "StaticControl", -1, name));
    ASSERT_TRUE(tools["Read"] && tools["Write"] && tools["Burn"]);
    layout->SendObject(TBN_CONFIG_DATA_MGR, manager(), "");
    VeCellViewer editor(ve());
    manager()->RegisterViewer(&editor);
    auto icon = [&](const char* name) { return tools[name]->GetCurrentIcon(); };
    auto enabled = [&](const char* name) { return bar->GetToolEnabled(tools[name]->m_winId); };
    manager()->updateRegisteredViewers();
    ASSERT_TRUE(runEventLoopUntil([&] { return enabled("Write") && icon("Write") == 1 && icon("Burn") == 1; },
                                  30000));

    manager()->setModelData(ve(), 1, 2, 77);
    manager()->updateRegisteredViewers();
    EXPECT_TRUE(runEventLoopUntil([&] { return icon("Write") == 2 && icon("Burn") == 2; }, 30000))
        << "an edit waits to be written and burnt";
    wxCommandEvent write(wxEVT_MENU, tools["Write"]->m_winId);
    bar->ProcessWindowEvent(write);
    ASSERT_TRUE(runEventLoopUntil([&] { return ecu.pageRam(0)[VeCellOffset] == 77; }, 30000));
    manager()->updateRegisteredViewers();
    EXPECT_TRUE(runEventLoopUntil([&] { return icon("Write") == 1 && icon("Burn") == 2; }, 30000))
        << "written, not yet burnt";
    EXPECT_EQ(ecu.pageFlash(0)[VeCellOffset], testPageBytes(0)[VeCellOffset]);
    const int burns = ecu.burns();
    wxCommandEvent burn(wxEVT_MENU, tools["Burn"]->m_winId);
    bar->ProcessWindowEvent(burn);
    ASSERT_TRUE(runEventLoopUntil([&] { return ecu.burns() > burns; }, 30000));
    EXPECT_EQ(ecu.pageFlash(0)[VeCellOffset], 77);
    EXPECT_TRUE(runEventLoopUntil([&] { return icon("Write") == 1 && icon("Burn") == 1; }, 30000));

    // The cable pulled: while the link looks for the same ECU, Write and Burn stay pressable, as the
    // windows' buttons do (a press waits for that ECU); Read stays.
    ecu.pullCable();
    ASSERT_TRUE(runEventLoopUntil([&] { return !controller->isECUOnline(); }, 30000));
    EXPECT_TRUE(
        runEventLoopUntil([&] { return state->GetCurrentIcon() == TbTbECUState::ICON_FALSE; }, 30000));
    runEventLoopFor(500);
    EXPECT_TRUE(enabled("Write") && enabled("Burn")) << "greyed while a press would wait for the ECU";
    EXPECT_TRUE(enabled("Read"));
    // The link switched off: nothing would wait for the ECU, and Write and Burn go grey and disabled.
    wxCommandEvent off(wxEVT_MENU, devices->m_winId);
    devices->m_toolBar->ProcessWindowEvent(off);
    ASSERT_TRUE(runEventLoopUntil([&] { return !controller->getDeviceController()->isWorking(); }, 30000));
    EXPECT_TRUE(runEventLoopUntil([&] { return !enabled("Write") && !enabled("Burn"); }, 30000));
    EXPECT_EQ(icon("Write"), 0);
    EXPECT_EQ(icon("Burn"), 0);
    EXPECT_TRUE(enabled("Read"));
    manager()->UnRegisterViewer(&editor);
}

TEST_F(OnlineFrame, TheLoggingToolWritesALogNamedByTheSerialAndTheComment)
{
    MainFrame* frame = startOnline();
    ASSERT_NE(frame, nullptr);
    ConfigHelper2::getConfig(0)->saveValue("/environment/", "logComment", "track day");
    FrameLayoutHandler* layout = frame->GetLayoutHandler();
    TbTbIsLogging* logging = nullptr;
    for (const auto& entry : layout->GetTools())
        logging = logging ? logging : dynamic_cast<TbTbIsLogging*>(entry.second);
    ASSERT_TRUE(logging);
    auto* buffer = dynamic_cast<TbTbIsAdvLogging*>(
        layout->AddNewToolBarTool(logging->m_toolBar, "Main", "isAdvLogging", -1, ""));
    ASSERT_TRUE(buffer);
    layout->SendObject(TBN_APP_CONTROLLER, controller, "");
    bcToolBar* bar = logging->m_toolBar;
    auto help = [&](QuorToolBarToolBase* tool) { return bar->GetToolShortHelp(tool->m_winId); };

    wxCommandEvent click(wxEVT_MENU, logging->m_winId);
    bar->ProcessWindowEvent(click);
    ASSERT_TRUE(runEventLoopUntil([&] { return help(logging) == "Logging is On"; }, 30000));
    EXPECT_TRUE(controller->isECULog());
    EXPECT_EQ(help(buffer), "Disabled because normal log is activated");
    EXPECT_FALSE(bar->GetToolEnabled(buffer->m_winId));
    const wxString file = controller->getLogFileName();
    EXPECT_TRUE(wxFileName(file).GetFullName().Contains("-track day")) << file;
    EXPECT_TRUE(file.EndsWith(".quorlog")) << file;
    const int served = ecu.realtimeServed();
    ASSERT_TRUE(runEventLoopUntil([&] { return ecu.realtimeServed() > served + 5; }, 30000));
    bar->ProcessWindowEvent(click);
    ASSERT_TRUE(runEventLoopUntil([&] { return help(logging) == "Logging is Off"; }, 30000));
    EXPECT_FALSE(controller->isECULog());
    EXPECT_TRUE(bar->GetToolEnabled(buffer->m_winId));

    QuorLogReader reader;
    reader.SetInputFile(file);
    ASSERT_EQ(reader.ParseHeader(), QuorLogReader::HEADER_OK);
    VEZAPacket packet;
    int realtime = 0;
    while (reader.getNext(packet) == QuorLogReader::NEXT_OK)
        realtime += packet.getType() == 7;
    EXPECT_GT(realtime, 0) << "the live records are in the file";
}

namespace {

/// The first window of that kind below `window` that is `wanted`, depth first.
template <class T> T* findChild(wxWindow* window, const std::function<bool(T*)>& wanted)
{
    for (wxWindow* child : window->GetChildren())
    {
        if (auto* found = dynamic_cast<T*>(child))
            if (wanted(found))
                return found;
        if (T* deeper = findChild<T>(child, wanted))
            return deeper;
    }
    return nullptr;
}

template <class T> T* findChild(wxWindow* window)
{
    return findChild<T>(window, [](T*) { return true; });
}

/// The calibration commands the ECU's menu received, in order.
std::vector<std::string> calibrationRuns(const SimK7Ecu& ecu)
{
    std::vector<std::string> out;
    for (const std::string& visit : ecu.menuVisits())
        if (visit.find("mde") != std::string::npos)
            out.push_back(visit);
    return out;
}

} // namespace

TEST_F(OnlineFrame, TheWidebandCalibrationFindsTheEcusValueAutomaticallyBurnsItAndEndsTheModeOnClose)
{
    // The simulated sensor in free air: 20.9 % at calibration byte 4, 0.3 % a step; 5 % while it heats.
    // The rules run on the ECU's thread until the fixture stops it: they share only what they own.
    auto heating = std::make_shared<std::atomic<int>>(0);
    ecu.setRealtimeRule(4, [](const SimK7Ecu::RealtimeState&) { return 0; });
    ecu.setRealtimeRule(5, [heating](const SimK7Ecu::RealtimeState& state) {
        if (*heating > 0 && (*heating)-- > 0)
            return 50;
        return 209 + ((*state.ram[0])[1] - 4) * 3;
    });
    MainFrame* frame = startOnline();
    ASSERT_NE(frame, nullptr);
    auto command = [&] {
        wxCommandEvent chosen(wxEVT_MENU, idMenuWBO2CalibrationNew);
        chosen.SetEventObject(frame);
        frame->GetEventHandler()->ProcessEvent(chosen);
    };
    command();
    auto* calibration =
        dynamic_cast<WBO2CalibrationFrame*>(wxWindow::FindWindowByName("WBO2 Calibration (new)"));
    ASSERT_NE(calibration, nullptr);
    EXPECT_EQ(calibration->GetParent(), frame);
    EXPECT_EQ(calibration->spin()->GetValue(), 1) << "the ECU's byte";
    // Asked again, the same window comes back.
    calibration->Hide();
    command();
    EXPECT_EQ(wxWindow::FindWindowByName("WBO2 Calibration (new)"), calibration);
    EXPECT_TRUE(calibration->IsShown());

    *heating = 10;
    wxCommandEvent automatic(wxEVT_BUTTON, WBO2CalibrationFrame::idWBOCalAuto);
    calibration->GetEventHandler()->ProcessEvent(automatic);
    ASSERT_TRUE(runEventLoopUntil([&] { return calibration->status() == "Calibrated"; }, 60000))
        << calibration->status();
    // Readings handled in one batch may show and replace the heating status between two looks.
    const auto& shown = calibration->shownStatuses();
    EXPECT_TRUE(std::any_of(shown.begin(), shown.end(),
                            [](const wxString& status) { return status.StartsWith("HEATING..."); }));
    EXPECT_EQ(calibration->spin()->GetValue(), 4);
    EXPECT_EQ(ecu.pageRam(0)[1], 4);
    wxCommandEvent stop(wxEVT_BUTTON, WBO2CalibrationFrame::idWBOCalStop);
    calibration->GetEventHandler()->ProcessEvent(stop);
    wxCommandEvent burn(wxEVT_BUTTON, WBO2CalibrationFrame::idWBOCalBurn);
    calibration->GetEventHandler()->ProcessEvent(burn);
    ASSERT_TRUE(runEventLoopUntil([&] { return ecu.pageFlash(0)[1] == 4; }, 30000));

    calibration->Close(true);
    ASSERT_TRUE(runEventLoopUntil([&] { return calibrationRuns(ecu).size() == 3; }, 30000));
    EXPECT_EQ(calibrationRuns(ecu), (std::vector<std::string>{"Manmde02bye", "Manmde00bye", "Manmde00bye"}));
    EXPECT_TRUE(
        runEventLoopUntil([] { return !wxWindow::FindWindowByName("WBO2 Calibration (new)"); }, 5000));
    EXPECT_TRUE(boxes.texts.empty());
}

TEST_F(OnlineFrame, ProgramExitTakesTheEcuOutOfTheWidebandCalibrationModeBeforeTheLinkStops)
{
    MainFrame* frame = startOnline();
    ASSERT_NE(frame, nullptr);
    wxCommandEvent chosen(wxEVT_MENU, idMenuWBO2CalibrationNew);
    frame->GetEventHandler()->ProcessEvent(chosen);
    auto* calibration =
        dynamic_cast<WBO2CalibrationFrame*>(wxWindow::FindWindowByName("WBO2 Calibration (new)"));
    ASSERT_NE(calibration, nullptr);
    wxCommandEvent start(wxEVT_BUTTON, WBO2CalibrationFrame::idWBOCalStart);
    calibration->GetEventHandler()->ProcessEvent(start);
    ASSERT_TRUE(runEventLoopUntil([&] { return calibrationRuns(ecu).size() == 1; }, 30000));
    closeWindow();
    EXPECT_EQ(calibrationRuns(ecu), (std::vector<std::string>{"Manmde02bye", "Manmde00bye"}));
}

namespace {

/// The lock frame of that title among the main window's children, and its panel of type T.
template <class T> T* lockPanel(MainFrame* frame, const wxString& title, IgnitionLockFrame** lock = nullptr)
{
    for (wxWindow* child : frame->GetChildren())
        if (auto* found = dynamic_cast<IgnitionLockFrame*>(child))
            if (found->GetTitle() == title && !found->IsBeingDeleted())
                if (T* panel = findChild<T>(found))
                {
                    if (lock)
                        *lock = found;
                    return panel;
                }
    return nullptr;
}

void command(MainFrame* frame, int id)
{
    wxCommandEvent chosen(wxEVT_MENU, id);
    chosen.SetEventObject(frame);
    frame->GetEventHandler()->ProcessEvent(chosen);
}

void enter(wxTextCtrl* field, const wxString& text)
{
    field->ChangeValue(text);
    wxCommandEvent event(wxEVT_TEXT_ENTER, field->GetId());
    event.SetEventObject(field);
    field->GetEventHandler()->ProcessEvent(event);
}

size_t countOf(const std::vector<std::string>& all, const std::string& one)
{
    return static_cast<size_t>(std::count(all.begin(), all.end(), one));
}

} // namespace

TEST_F(OnlineFrame, TheIdleLoopHoldsTheTargetSpeedAndStopReleasesTheValve)
{
    // The simulated engine idles at 500 + 12 per position of the idle valve (30 while not locked), with
    // the throttle closed and 40 kPa in the manifold.
    auto position = [](const SimK7Ecu::RealtimeState& state) { return state.iacLock ? state.iacLock : 30; };
    // The rules run on the ECU's thread until the fixture stops it: they hold nothing of the test body.
    ecu.setRealtimeRule(
        0, [position](const SimK7Ecu::RealtimeState& state) { return (500 + 12 * position(state)) >> 8; });
    ecu.setRealtimeRule(
        1, [position](const SimK7Ecu::RealtimeState& state) { return (500 + 12 * position(state)) & 0xFF; });
    ecu.setRealtimeRule(8, position);
    ecu.setRealtimeByte(2, 0);
    ecu.setRealtimeByte(3, 160);
    ecu.setRealtimeByte(7, 0);
    MainFrame* frame = startOnline();
    ASSERT_NE(frame, nullptr);
    command(frame, idIACControl);
    IgnitionLockFrame* lock = nullptr;
    auto* panel = lockPanel<IACControlPanel>(frame, "IAC Control", &lock);
    ASSERT_NE(panel, nullptr);
    wxCommandEvent start(wxEVT_BUTTON, IACControlPanel::ID_START);
    panel->GetEventHandler()->ProcessEvent(start);
    // 1000 1/min lies between positions 41 (992) and 42 (1004).
    ASSERT_TRUE(runEventLoopUntil([&] { return ecu.iacLock() >= 41 && ecu.iacLock() <= 42; }, 60000))
        << ecu.iacLock();
    const size_t settled = ecu.lockCommands().size();
    runEventLoopFor(1500);
    const std::vector<std::string> after = ecu.lockCommands();
    for (size_t i = settled; i < after.size(); ++i)
        EXPECT_TRUE(after[i] >= "mdi28" && after[i] <= "mdi2B") << after[i] << " left the band";

    wxCommandEvent stop(wxEVT_BUTTON, IACControlPanel::ID_STOP);
    panel->GetEventHandler()->ProcessEvent(stop);
    ASSERT_TRUE(runEventLoopUntil([&] { return ecu.iacLock() == 0; }, 30000));
    const size_t stopped = ecu.lockCommands().size();
    runEventLoopFor(500);
    EXPECT_EQ(ecu.lockCommands().size(), stopped) << "no correction after Stop";
    EXPECT_EQ(ecu.lockCommands().back(), "mdi00");
    lock->Close(true);
    ASSERT_TRUE(runEventLoopUntil([&] { return ecu.lockCommands().size() == stopped + 1; }, 30000));
    EXPECT_EQ(countOf(ecu.lockCommands(), "mdi00"), 2u) << "Stop, then the frame's own release";
}

TEST_F(OnlineFrame, EachLockFrameSendsItsLockAndItsReleaseOnceAlsoWhileTheLinkComesBack)
{
    MainFrame* frame = startOnline();
    ASSERT_NE(frame, nullptr);
    command(frame, idIgnitionLock);
    command(frame, idIACLock);
    command(frame, idTachoLock);
    IgnitionLockFrame *ignitionFrame = nullptr, *iacFrame = nullptr, *tachoFrame = nullptr;
    auto* ignition = lockPanel<IgnitionLockPanel>(frame, "Ignition Lock", &ignitionFrame);
    auto* iac = lockPanel<IACLockPanel>(frame, "IAC Lock", &iacFrame);
    auto* tacho = lockPanel<TachometerLockPanel>(frame, "Tachometer Lock", &tachoFrame);
    ASSERT_TRUE(ignition && iac && tacho);
    enter(ignition->field(), "10.25");
    enter(iac->field(), "12");
    tacho->list()->SetValue("3900");
    wxCommandEvent send(wxEVT_BUTTON, wxID_APPLY);
    tacho->GetEventHandler()->ProcessEvent(send);
    ASSERT_TRUE(runEventLoopUntil([&] { return ecu.lockCommands().size() == 3; }, 30000));
    EXPECT_EQ(ecu.lockCommands(), (std::vector<std::string>{"mda29", "mdi0C", "X0100"}));

    // The Close button and the close box each release once.
    wxCommandEvent close(wxEVT_BUTTON, wxID_CLOSE);
    ignition->GetEventHandler()->ProcessEvent(close);
    tachoFrame->Close(true);
    ASSERT_TRUE(runEventLoopUntil([&] { return ecu.lockCommands().size() == 5; }, 30000));

    // A release sent while the cable is out waits for the ECU.
    pullCable([&] {
        iacFrame->Close(true);
        runEventLoopFor(300);
    });
    ASSERT_TRUE(runEventLoopUntil([&] { return ecu.lockCommands().size() == 6; }, 60000));
    runEventLoopFor(300);
    const std::vector<std::string> all = ecu.lockCommands();
    EXPECT_EQ(all.size(), 6u);
    EXPECT_EQ(countOf(all, "mda00"), 1u);
    EXPECT_EQ(countOf(all, "X00C3"), 1u);
    EXPECT_EQ(all.back(), "mdi00");
}

TEST_F(OnlineFrame, ProgramExitReleasesTheOpenLocksBeforeTheLinkStops)
{
    MainFrame* frame = startOnline();
    ASSERT_NE(frame, nullptr);
    command(frame, idIACLock);
    command(frame, idIgnitionLock);
    enter(lockPanel<IACLockPanel>(frame, "IAC Lock")->field(), "20");
    ASSERT_TRUE(runEventLoopUntil([&] { return ecu.iacLock() == 20; }, 30000));
    closeWindow();
    EXPECT_EQ(ecu.iacLock(), 0);
    const std::vector<std::string> all = ecu.lockCommands();
    EXPECT_EQ(countOf(all, "mdi00"), 1u);
    EXPECT_EQ(countOf(all, "mda00"), 1u);
}

namespace {

/// Presses a button of the modal wizard the way the user would.
void pressWizardButton(wxWizard* wizard, int id)
{
    wxWindow* button = wizard->FindWindow(id);
    ASSERT_NE(button, nullptr);
    wxCommandEvent click(wxEVT_BUTTON, id);
    click.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(click);
}

TPSCalibrationWizard* openTpsWizard()
{
    for (wxWindow* window : wxTopLevelWindows)
        if (auto* wizard = dynamic_cast<TPSCalibrationWizard*>(window))
            if (wizard->IsShown())
                return wizard;
    return nullptr;
}

} // namespace

TEST_F(OnlineFrame, TheTpsWizardCapturesTheThrottleReadingsAndBurnsThemOrCancelRestores)
{
    MainFrame* frame = startOnline();
    ASSERT_NE(frame, nullptr);
    ASSERT_EQ(ecu.pageRam(0)[27], 27);
    // The user, inside the wizard's own loop: each step waits for what it needs, then presses a button.
    // Stepping off a capture page waits until the page holds the reading the sensor gives.
    struct Step
    {
        std::function<bool(TPSCalibrationWizard*)> ready;
        int button;
    };
    auto capturePage = [](unsigned page) {
        return [page](TPSCalibrationWizard* w) {
            return static_cast<TPSCalibrationWizardMinMaxTPSPage*>(w->GetPage(page));
        };
    };
    auto run = [&](std::vector<Step> steps) {
        size_t next = 0;
        wxTimer driver;
        driver.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            TPSCalibrationWizard* wizard = openTpsWizard();
            if (!wizard || next >= steps.size() || !steps[next].ready(wizard))
                return;
            pressWizardButton(wizard, steps[next++].button);
        });
        driver.Start(50);
        wxCommandEvent chosen(wxEVT_MENU, idMenuTPSCalibrationWizard);
        chosen.SetEventObject(frame);
        frame->GetEventHandler()->ProcessEvent(chosen);
        driver.Stop();
        return next;
    };

    ecu.setRealtimeByte(6, 230);
    const size_t done = run({
        {[](TPSCalibrationWizard* w) { return w->GetActivePageNum() == 0; }, wxID_FORWARD},
        {[&](TPSCalibrationWizard* w) {
             return ecu.pageRam(0)[27] == 255 && ecu.pageRam(0)[28] == 0 &&
                    capturePage(1)(w)->getValue() == 230;
         },
         wxID_FORWARD},
        {[&](TPSCalibrationWizard* w) {
             ecu.setRealtimeByte(6, 18);
             return capturePage(2)(w)->getValue() == 18;
         },
         wxID_FORWARD},
        {[](TPSCalibrationWizard* w) { return w->GetActivePageNum() == 3; }, wxID_FORWARD},
    });
    EXPECT_EQ(done, 4u);
    EXPECT_TRUE(
        runEventLoopUntil([&] { return ecu.pageFlash(0)[27] == 230 && ecu.pageFlash(0)[28] == 18; }, 30000));

    // Opened again, the wizard shows the burned values as the old ones; a cancel puts them back.
    const int burns = ecu.burns();
    const size_t cancelled = run({
        {[](TPSCalibrationWizard* w) {
             return w->GetActivePageNum() == 0 && w->finishedPage()->m_oldHigh->GetValue() == "230";
         },
         wxID_FORWARD},
        {[&](TPSCalibrationWizard*) { return ecu.pageRam(0)[27] == 255; }, wxID_CANCEL},
    });
    EXPECT_EQ(cancelled, 2u);
    EXPECT_TRUE(
        runEventLoopUntil([&] { return ecu.pageRam(0)[27] == 230 && ecu.pageRam(0)[28] == 18; }, 30000));
    EXPECT_EQ(ecu.burns(), burns);
    EXPECT_TRUE(boxes.texts.empty());
}

// The wizard's Finish given while the ECU is silent and the link looks for it: its burn waits for the ECU
// with the two values the wizard wrote, and once the same ECU answers again it writes and burns them, once.
// The reconnection asks nothing of them (they are in the ECU), nothing is written after the burn, and the
// toolbar's Write and Burn have nothing left to show. The question named them before, and its Write wrote
// them again into the ECU's RAM, unburnt.
TEST_F(OnlineFrame, AHeldTpsWizardBurnWritesAndBurnsItsValuesOnceAndIsNotAskedAboutOnTheEcusReturn)
{
    MainFrame* frame = startOnline();
    ASSERT_NE(frame, nullptr);
    QuorDeviceController* device = controller->getDeviceController();
    ASSERT_NE(device, nullptr);
    differentAnswer = DifferentConfigAnswer::WriteEdits;
    const auto capture = [](TPSCalibrationWizard* w, unsigned page) {
        return static_cast<TPSCalibrationWizardMinMaxTPSPage*>(w->GetPage(page))->getValue();
    };
    const auto looking = [device] {
        return device->isWorking() && !device->isConnected() && !device->isReadingTheEcu();
    };
    struct Step
    {
        std::function<bool(TPSCalibrationWizard*)> ready;
        std::function<void()> then;
    };
    ecu.setRealtimeByte(6, 230);
    const std::vector<Step> steps{
        {[](TPSCalibrationWizard* w) { return w->GetActivePageNum() == 0; }, {}},
        {[&](TPSCalibrationWizard* w) {
             return ecu.pageRam(0)[27] == 255 && ecu.pageRam(0)[28] == 0 && capture(w, 1) == 230;
         },
         [&] { ecu.setRealtimeByte(6, 18); }},
        {[&](TPSCalibrationWizard* w) { return capture(w, 2) == 18; }, {}},
        // On the last page the ECU falls silent; Finish once the link looks for it.
        {[](TPSCalibrationWizard* w) { return w->GetActivePageNum() == 3; },
         [&] { ecu.faults().silent = true; }},
        {[&](TPSCalibrationWizard* w) { return w->GetActivePageNum() == 3 && looking(); }, {}},
    };
    size_t next = 0;
    wxTimer driver;
    driver.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        TPSCalibrationWizard* wizard = openTpsWizard();
        if (!wizard || next >= steps.size() || !steps[next].ready(wizard))
            return;
        const Step& step = steps[next++];
        // The last page's first step only silences the ECU: Finish waits for the link to look.
        if (next != 4)
            pressWizardButton(wizard, wxID_FORWARD);
        if (step.then)
            step.then();
    });
    driver.Start(50);
    wxCommandEvent chosen(wxEVT_MENU, idMenuTPSCalibrationWizard);
    chosen.SetEventObject(frame);
    frame->GetEventHandler()->ProcessEvent(chosen);
    driver.Stop();
    ASSERT_EQ(next, steps.size()) << "the wizard did not reach its Finish";
    const int burns = ecu.burns();
    const int asked = differentAsked;

    ecu.faults().silent = false;
    ASSERT_TRUE(
        runEventLoopUntil([&] { return ecu.pageFlash(0)[27] == 230 && ecu.pageFlash(0)[28] == 18; }, 120000))
        << "the held burn did not burn the wizard's values";
    ASSERT_TRUE(
        runEventLoopUntil([&] { return controller->isK7Online() && !device->isReadingTheEcu(); }, 60000));
    // Two seconds for a question or a write that would still come.
    runEventLoopFor(2000);
    EXPECT_EQ(differentAsked, asked) << "the reconnection asked about what the held burn burnt";
    EXPECT_EQ(ecu.burns(), burns + 1);
    EXPECT_EQ(ecu.unburntBytes(), 0u) << "the ECU's RAM holds bytes its flash does not";
    EXPECT_EQ(ecu.pageRam(0)[27], 230);
    EXPECT_EQ(ecu.pageRam(0)[28], 18);
    EXPECT_TRUE(manager()->m_writingQueue.empty()) << "the toolbar's Write shows something unwritten";
    EXPECT_TRUE(manager()->m_burningQueue.empty()) << "the toolbar's Burn shows something unburnt";
}

// The wizard's Finish given while the ECU is silent and the link looks for it, then another unit comes on the
// line: the burn held for the ECU that went reaches no other. One box tells it, in true words: the values
// the wizard wrote were not written to the unit that answers now, and its burn was not run; no "Error" box
// beside it. The unit that came keeps its own flash.
TEST_F(OnlineFrame, AHeldTpsWizardBurnMetByAnotherUnitIsToldInOneBox)
{
    MainFrame* frame = startOnline();
    ASSERT_NE(frame, nullptr);
    QuorDeviceController* device = controller->getDeviceController();
    ASSERT_NE(device, nullptr);
    struct RecordedDeviceBoxes
    {
        RecordedDeviceBoxes()
            : previous(DeviceBoxes::SetShower([this](const wxString& text, const wxString&, long, wxWindow*) {
                  texts.push_back(text);
                  return wxOK;
              }))
        {
        }
        ~RecordedDeviceBoxes() { DeviceBoxes::SetShower(previous); }
        std::vector<wxString> texts;
        DeviceBoxes::Shower previous;
    } deviceBoxes;
    const auto allBoxes = [&] {
        std::vector<wxString> all(presenter.errors.begin(), presenter.errors.end());
        all.insert(all.end(), boxes.texts.begin(), boxes.texts.end());
        all.insert(all.end(), deviceBoxes.texts.begin(), deviceBoxes.texts.end());
        return all;
    };
    auto namedCaptions = std::make_shared<std::vector<wxString>>();
    DeviceEventServices services = DeviceEventServices::get();
    services.askText = [namedCaptions](wxWindow*, const wxString&, const wxString& caption,
                                       wxString& answer) {
        namedCaptions->push_back(caption);
        answer = "othercar";
        return true;
    };
    DeviceEventServices::Scope asking(services);
    const auto capture = [](TPSCalibrationWizard* w, unsigned page) {
        return static_cast<TPSCalibrationWizardMinMaxTPSPage*>(w->GetPage(page))->getValue();
    };
    const auto looking = [device] {
        return device->isWorking() && !device->isConnected() && !device->isReadingTheEcu();
    };
    struct Step
    {
        std::function<bool(TPSCalibrationWizard*)> ready;
        std::function<void()> then;
    };
    ecu.setRealtimeByte(6, 230);
    const std::vector<Step> steps{
        {[](TPSCalibrationWizard* w) { return w->GetActivePageNum() == 0; }, {}},
        {[&](TPSCalibrationWizard* w) {
             return ecu.pageRam(0)[27] == 255 && ecu.pageRam(0)[28] == 0 && capture(w, 1) == 230;
         },
         [&] { ecu.setRealtimeByte(6, 18); }},
        {[&](TPSCalibrationWizard* w) { return capture(w, 2) == 18; }, {}},
        {[](TPSCalibrationWizard* w) { return w->GetActivePageNum() == 3; },
         [&] { ecu.faults().silent = true; }},
        {[&](TPSCalibrationWizard* w) { return w->GetActivePageNum() == 3 && looking(); }, {}},
    };
    size_t next = 0;
    wxTimer driver;
    driver.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        TPSCalibrationWizard* wizard = openTpsWizard();
        if (!wizard || next >= steps.size() || !steps[next].ready(wizard))
            return;
        const Step& step = steps[next++];
        if (next != 4)
            pressWizardButton(wizard, wxID_FORWARD);
        if (step.then)
            step.then();
    });
    driver.Start(50);
    wxCommandEvent chosen(wxEVT_MENU, idMenuTPSCalibrationWizard);
    chosen.SetEventObject(frame);
    frame->GetEventHandler()->ProcessEvent(chosen);
    driver.Stop();
    ASSERT_EQ(next, steps.size()) << "the wizard did not reach its Finish";
    const int burns = ecu.burns();
    const std::vector<unsigned char> flash = ecu.pageFlash(0);
    const size_t boxesBefore = allBoxes().size();

    ecu.pullCable();
    ecu.faults().silent = false;
    ASSERT_TRUE(ecu.plugCable("v1.1_u777001"));
    link();
    ASSERT_TRUE(runEventLoopUntil(
        [&] { return controller->isK7Online() && stateField(frame).StartsWith(" Online: othercar-777001"); },
        120000))
        << "state field: " << stateField(frame);
    ASSERT_TRUE(runEventLoopUntil([&] { return allBoxes().size() > boxesBefore; }, 30000))
        << "the held burn's end was not told";
    // Two seconds for a second box that would still come.
    runEventLoopFor(2000);
    const std::vector<wxString> all = allBoxes();
    const std::vector<wxString> told(all.begin() + static_cast<long>(boxesBefore), all.end());
    ASSERT_EQ(told.size(), 1u) << told.front() << "\n---\n" << told.back();
    const wxString& box = told.front();
    EXPECT_TRUE(box.StartsWith("Another ECU came on the line (serial number v1.1_u777001) instead of the one "
                               "your changes were made for"))
        << box;
    EXPECT_TRUE(box.Contains("\n    tps_high\n    tps_low\n")) << box;
    EXPECT_TRUE(
        box.EndsWith("\nTools > TPS Calibration Wizard > Burn was not run, as it was given for the ECU "
                     "before."))
        << box;
    ASSERT_FALSE(boxes.captions.empty());
    EXPECT_EQ(boxes.captions.back(), "Changes not written");
    EXPECT_EQ(ecu.burns(), burns) << "the held burn burnt the unit that came";
    EXPECT_EQ(ecu.pageFlash(0), flash);
    EXPECT_EQ(ecu.pageRam(0)[27], 255) << "the wizard's values were written to the unit that came";
    EXPECT_EQ(ecu.pageRam(0)[28], 0) << "the wizard's values were written to the unit that came";
    ASSERT_EQ(namedCaptions->size(), 1u) << "the new unit was not named once";
}

// Finish with the two values alike is refused and the wizard stays. Captures that come reversed (the throttle
// released first) are told in a box over the wizard as Finish is pressed, before anything reaches the ECU:
// Cancel leaves the ECU as it was and the wizard on its last page, OK burns the reversed values, which a
// sensor mounted the other way round gives for real.
TEST_F(OnlineFrame, TheTpsWizardsFinishRefusesEqualValuesAndAsksOverItselfBeforeBurningReversedOnes)
{
    MainFrame* frame = startOnline();
    ASSERT_NE(frame, nullptr);
    ASSERT_EQ(ecu.pageFlash(0)[27], 27);
    const int flashHigh = ecu.pageFlash(0)[27], flashLow = ecu.pageFlash(0)[28];
    struct Told
    {
        wxString text;
        wxWindow* owner = nullptr;
        int burns = 0, writes = 0, flashHigh = 0, flashLow = 0;
    };
    std::vector<Told> told;
    const long answers[] = {wxCANCEL, wxOK};
    int step = 0, writesAfterCancel = -1;
    std::pair<wxString, wxString> equalShown;
    wxString refused;
    TPSCalibrationWizard* shownWizard = nullptr;
    // The box last answered: its button's click reaches it from the loop's idle turn, and on a starved
    // processor the next tick may come first; answered again, the box would end twice.
    wxWeakRef<bcMessageDialog> answered;
    wxTimer user;
    user.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        for (wxWindow* top : wxTopLevelWindows)
            if (auto* box = dynamic_cast<bcMessageDialog*>(top); box && box->IsModal())
            {
                if (box == answered)
                    return;
                if (told.size() >= 2)
                {
                    box->EndModal(wxID_CANCEL);
                    return;
                }
                told.push_back({AccessibleText::GetDescription(box), box->GetParent(), ecu.burns(),
                                ecu.writesApplied(), ecu.pageFlash(0)[27], ecu.pageFlash(0)[28]});
                auto* button = dynamic_cast<bcButton*>(box->SearchWidget(int(answers[told.size() - 1])));
                if (!button)
                {
                    box->EndModal(wxID_CANCEL);
                    return;
                }
                answered = box;
                button->DoPress(false);
                button->DoPress(true);
                return;
            }
        TPSCalibrationWizard* wizard = openTpsWizard();
        if (!wizard)
            return;
        shownWizard = wizard;
        auto capture = [wizard](unsigned page) {
            return static_cast<TPSCalibrationWizardMinMaxTPSPage*>(wizard->GetPage(page))->getValue();
        };
        const int page = wizard->GetActivePageNum();
        if (step == 0 && page == 0)
        {
            ecu.setRealtimeByte(6, 0);
            pressWizardButton(wizard, wxID_FORWARD);
            step = 1;
        }
        else if (step == 1 && page == 1 && ecu.pageRam(0)[27] == 255 && capture(1) == 0)
        {
            ecu.setRealtimeByte(6, 46);
            pressWizardButton(wizard, wxID_FORWARD);
            step = 2;
        }
        else if (step == 2 && page == 2 && capture(2) == 46)
        {
            pressWizardButton(wizard, wxID_FORWARD);
            step = 3;
        }
        else if (step == 3 && page == 3)
        {
            // First both values typed alike: refused, and the wizard stays.
            equalShown = {wizard->finishedPage()->m_newHigh->GetValue(),
                          wizard->finishedPage()->m_newLow->GetValue()};
            wizard->finishedPage()->m_newHigh->ChangeValue("46");
            pressWizardNextLater(wizard);
            step = 31;
        }
        else if (step == 31 && page == 3 && !presenter.errors.empty())
        {
            refused = presenter.errors.back();
            wizard->finishedPage()->m_newHigh->ChangeValue("0");
            // Finish from the loop's next turn: the box has a loop of its own, in which this timer answers
            // it Cancel.
            pressWizardNextLater(wizard);
            step = 4;
        }
        else if (step == 4 && page == 3 && told.size() == 1)
        {
            // Back on the last page after Cancel; Finish again, answered OK.
            writesAfterCancel = ecu.writesApplied();
            pressWizardNextLater(wizard);
            step = 5;
        }
    });
    user.Start(50);
    wxCommandEvent chosen(wxEVT_MENU, idMenuTPSCalibrationWizard);
    chosen.SetEventObject(frame);
    frame->GetEventHandler()->ProcessEvent(chosen);
    user.Stop();

    EXPECT_EQ(equalShown, std::make_pair(wxString("0"), wxString("46"))) << "the captures come reversed";
    EXPECT_EQ(refused, "TPS Calibration Wizard|The new TPS 0% and TPS 100% values are both 46: move the "
                       "throttle between the two captures, or correct the values.");
    ASSERT_EQ(step, 5) << "the wizard ended before its last Finish";
    ASSERT_EQ(told.size(), 2u);
    for (const Told& t : told)
    {
        EXPECT_TRUE(t.text.StartsWith("TPS 100% (0) is below TPS 0% (46): the sensor reads reversed."))
            << t.text;
        EXPECT_EQ(t.owner, shownWizard) << "the box is not the wizard's";
        EXPECT_EQ(t.burns, told.front().burns) << "burnt before the user answered";
        EXPECT_EQ(t.flashHigh, flashHigh);
        EXPECT_EQ(t.flashLow, flashLow);
    }
    EXPECT_EQ(writesAfterCancel, told.front().writes) << "Cancel sent something to the ECU";
    EXPECT_TRUE(
        runEventLoopUntil([&] { return ecu.pageFlash(0)[27] == 0 && ecu.pageFlash(0)[28] == 46; }, 30000))
        << "OK did not burn the reversed values";
    EXPECT_EQ(ecu.burns(), told.front().burns + 1);
}

TEST_F(OnlineFrame, TheTpsCalibrationCommandShowsTheDescriptionsDialogBesideTheLiveReading)
{
    InstallProgramModules();
    MainFrame* frame = startOnline();
    ASSERT_NE(frame, nullptr);
    wxCommandEvent chosen(wxEVT_MENU, idMenuTPSCalibration);
    frame->GetEventHandler()->ProcessEvent(chosen);
    GaugeCarrierAdvFrame* calibration = nullptr;
    for (wxWindow* child : frame->GetChildren())
        if (auto* found = dynamic_cast<GaugeCarrierAdvFrame*>(child))
            calibration = found;
    ASSERT_NE(calibration, nullptr);
    EXPECT_EQ(calibration->GetTitle(), "Throttle calibration");
    EXPECT_TRUE(calibration->IsShown());
    auto* field = findChild<STViewerTextCtrl>(
        calibration, [](STViewerTextCtrl* f) { return f->getSymbol().getName() == "tps_high"; });
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->GetValue(), "27") << "the ECU's value";
    // Beside it the needle gauge of the raw throttle reading, as large as the lock frames' gauges.
    const wxWindowHashInt& gauges = calibration->GetGaugeWindows();
    ASSERT_EQ(gauges.size(), 1u);
    auto* gauge = dynamic_cast<QuorGaugeAgg*>(gauges.begin()->second);
    ASSERT_NE(gauge, nullptr) << "a needle gauge";
    EXPECT_EQ(gauge->GetSize(), wxSize(220, 220));
    // No calibration run starts here: its buttons are greyed and say where the sensor is calibrated.
    for (int bit : {StaticControlPanel::START_CAL, StaticControlPanel::STOP_CAL})
    {
        auto* button = dynamic_cast<wxButton*>(calibration->FindWindow(bit));
        ASSERT_NE(button, nullptr) << bit;
        EXPECT_FALSE(button->IsEnabled()) << button->GetLabel();
        EXPECT_TRUE(button->GetToolTipText().Contains("Tools > TPS Calibration Wizard"))
            << button->GetLabel();
    }
    calibration->Destroy();
}

TEST_F(OnlineFrame, TheCalibrationWindowsOpenOverTheMainWindowWithRoomForEveryButtonsLabel)
{
    // CTest runs this again on a 1024 x 768 screen of its own (tests/CMakeLists.txt).
    MainFrame* frame = startOnline();
    ASSERT_NE(frame, nullptr);
    const wxRect area = wxDisplay(0u).GetClientArea();
    for (const int id : {idMenuTPSCalibration, idMenuWBO2CalibrationNew})
    {
        SCOPED_TRACE(id == idMenuTPSCalibration ? "TPS Calibration" : "WBO2 Calibration");
        std::set<wxWindow*> before(wxTopLevelWindows.begin(), wxTopLevelWindows.end());
        command(frame, id);
        wxTopLevelWindow* window = nullptr;
        for (wxWindow* top : wxTopLevelWindows)
            if (!before.count(top) && top->IsShown())
                window = dynamic_cast<wxTopLevelWindow*>(top);
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(runEventLoopUntil([&] { return window->IsShownOnScreen(); }, 10000));
        runEventLoopFor(300);
        const wxRect rect = window->GetScreenRect();
        EXPECT_TRUE(area.Contains(rect))
            << rect.x << "," << rect.y << " " << rect.width << "x" << rect.height;
        // Over the main window's middle, not over its menus at the corner.
        const wxRect main = frame->GetScreenRect();
        const wxPoint middle(main.x + main.width / 2, main.y + main.height / 2);
        EXPECT_TRUE(rect.Contains(middle) ||
                    main.Contains(wxPoint(rect.x + rect.width / 2, rect.y + rect.height / 2)));
        EXPECT_GT(rect.y, main.y + 30) << "over the main window's menus";
        const wxSize client = window->GetClientSize();
        if (wxSizer* sizer = window->GetSizer())
        {
            EXPECT_GE(client.x + 1, sizer->GetMinSize().x);
            EXPECT_GE(client.y + 1, sizer->GetMinSize().y);
        }
        // Each label keeps half a character off its button's frame on both sides, and the button lies
        // inside the window.
        std::vector<wxButton*> buttons;
        std::function<void(wxWindow*)> collect = [&](wxWindow* parent) {
            for (wxWindow* child : parent->GetChildren())
            {
                if (auto* button = dynamic_cast<wxButton*>(child); button && button->IsShown())
                    buttons.push_back(button);
                collect(child);
            }
        };
        collect(window);
        EXPECT_GE(buttons.size(), 4u);
        for (wxButton* button : buttons)
        {
            const int text = button->GetTextExtent(button->GetLabelText()).x;
            EXPECT_GE(button->GetSize().x, text + button->GetCharWidth()) << button->GetLabelText();
            const wxRect inside(window->ScreenToClient(button->GetScreenPosition()), button->GetSize());
            EXPECT_TRUE(wxRect(wxPoint(0, 0), client).Contains(inside)) << button->GetLabelText();
        }
        window->Destroy();
        runEventLoopFor(100);
    }
}

TEST_F(OnlineFrame, EachCalibrationAndLockWindowsDialShowsItsOwnQuantityFromTheShippedDescriptors)
{
    MainFrame* frame = startOnline();
    ASSERT_NE(frame, nullptr);
    // The descriptors as a fresh installation ships them, in the program's own store.
    ASSERT_TRUE(wxCopyFile(QUOR_SOURCE_DIR "/resources/config/k7desc.db", temp.file("config/k7desc.db")));
    GaugeDescManager* descriptors = GaugeDescHelper::GetGDMgr();
    ASSERT_NE(descriptors, nullptr);
    ASSERT_TRUE(descriptors->LoadDescriptors(temp.file("config/k7desc.db")));
    ecu.setRealtimeByte(6, 200);
    struct Case
    {
        const char* window;
        int command;
        wxString symbol, descriptor, unit;
        double low, high;
    };
    const Case cases[] = {
        {"TPS Calibration", idMenuTPSCalibration, "tpsADC", "adc255Gauge", "ADC", 0, 255},
        {"WBO2 Calibration", idMenuWBO2CalibrationNew, "stallO2", "wbo2Cal", "%", 0, 25},
        {"Ignition Lock", idIgnitionLock, "spark", "sparkGauge", "deg", -10, 50},
        {"IAC Lock", idIACLock, "idleDC", "iacDCGauge", "%", 0, 100},
        {"TPS Calibration Wizard", idMenuTPSCalibrationWizard, "tpsADC", "adc255Gauge", "ADC", 0, 255},
    };
    auto dialOf = [](wxWindow* window, const wxString& symbol) -> QuorWidgetBase* {
        return findChild<QuorWidgetBase>(window, [&](QuorWidgetBase* w) {
            return w->GetCurrSymbol() && w->GetCurrSymbol()->getName() == symbol;
        });
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.window);
        presenter.messages.clear();
        std::set<wxWindow*> before(wxTopLevelWindows.begin(), wxTopLevelWindows.end());
        QuorWidgetBase* dial = nullptr;
        wxString descriptor, unit;
        double low = 0, high = 0;
        auto look = [&](QuorWidgetBase* found) {
            dial = found;
            if (const QUORGaugeDesc* desc = found ? found->GetCurrentDesc() : nullptr)
            {
                descriptor = desc->GetName();
                unit = desc->GetUnit();
                low = desc->GetMinValue();
                high = desc->GetMaxValue();
            }
        };
        if (c.command == idMenuTPSCalibrationWizard)
        {
            // The wizard is modal: its throttle page is looked at from inside its loop, then cancelled.
            wxTimer driver;
            driver.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
                TPSCalibrationWizard* wizard = openTpsWizard();
                if (!wizard)
                    return;
                if (wizard->GetActivePageNum() == 0)
                    pressWizardButton(wizard, wxID_FORWARD);
                else if (QuorWidgetBase* found = dialOf(wizard->GetCurrentPage(), c.symbol))
                {
                    look(found);
                    pressWizardButton(wizard, wxID_CANCEL);
                }
            });
            driver.Start(50);
            command(frame, c.command);
            driver.Stop();
        }
        else
        {
            command(frame, c.command);
            for (wxWindow* top : wxTopLevelWindows)
                if (!before.count(top) && !dial)
                    look(dialOf(top, c.symbol));
        }
        ASSERT_NE(dial, nullptr) << "no dial of " << c.symbol;
        EXPECT_EQ(descriptor, c.descriptor);
        EXPECT_EQ(unit, c.unit);
        EXPECT_EQ(low, c.low);
        EXPECT_EQ(high, c.high);
        for (const wxString& message : presenter.messages)
            EXPECT_FALSE(message.StartsWith("gdesc_not_found")) << message;
        for (wxWindow* top : wxTopLevelWindows)
            if (!before.count(top) && top->IsShown())
                top->Close(true);
        runEventLoopFor(200);
    }
}

TEST_F(OnlineFrame, TheAnalogInputCalibrationCommandOpensItsWindow)
{
    MainFrame* frame = startOnline();
    ASSERT_NE(frame, nullptr);
    wxCommandEvent chosen(wxEVT_MENU, idAnalogInputCalibrationWizard);
    frame->GetEventHandler()->ProcessEvent(chosen);
    AnalogInputCalibrationWizard* window = nullptr;
    for (wxWindow* child : frame->GetChildren())
        if (auto* found = dynamic_cast<AnalogInputCalibrationWizard*>(child))
            window = found;
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->IsShown());
    EXPECT_EQ(window->GetTitle(), "AnalogInputCalibrationWizard");
    window->Destroy();
}

TEST_F(OnlineFrame, TheLockDialogArmsTheEcusLockWithOneBurnAndAnUnchangedOkSendsNothing)
{
    // The password of the simulated ECU's serial number, as the user keeps it.
    temp.write("config/password.txt",
               "482913=" + wxString::Format("%08X", PasswordScheme::passwordFor(0x1234)).ToStdString() +
                   "\n");
    InstallProgramModules();
    MainFrame* frame = startOnline();
    ASSERT_NE(frame, nullptr);
    ASSERT_EQ(ecu.pageRam(0)[LockOffset], LockOffset) << "the ECU starts unlocked";
    // The user in the modal dialog: sets the box as asked and presses "Ok".
    std::vector<bool> shownTicked;
    bool tick = true;
    wxTimer user;
    user.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        for (wxWindow* top : wxTopLevelWindows)
            if (auto* lock = dynamic_cast<PasswordProtectionDialog*>(top))
                if (lock->IsModal())
                {
                    shownTicked.push_back(lock->checkBox()->GetValue());
                    EXPECT_TRUE(lock->checkBox()->IsEnabled());
                    lock->checkBox()->SetValue(tick);
                    wxCommandEvent ok(wxEVT_BUTTON, PasswordProtectionDialog::ID_OK);
                    lock->GetEventHandler()->ProcessEvent(ok);
                }
    });
    auto open = [&] {
        user.Start(50);
        wxCommandEvent chosen(wxEVT_MENU, idMenuPasswordProtection);
        chosen.SetEventObject(frame);
        frame->GetEventHandler()->ProcessEvent(chosen);
        user.Stop();
    };
    const int burns = ecu.burns();
    open();
    ASSERT_TRUE(runEventLoopUntil(
        [&] { return ecu.pageRam(0)[LockOffset] == ECUInfo::COMM_LOCK_ON && ecu.burns() == burns + 1; },
        30000))
        << int(ecu.pageRam(0)[LockOffset]) << ", burns " << ecu.burns() - burns;
    // Opened again, it shows the lock armed; "Ok" without a change sends nothing at all.
    open();
    runEventLoopFor(500);
    EXPECT_EQ(shownTicked, (std::vector<bool>{false, true}));
    EXPECT_EQ(ecu.burns(), burns + 1);
    EXPECT_EQ(ecu.pageRam(0)[LockOffset], ECUInfo::COMM_LOCK_ON);
}

TEST_F(OnlineFrame, TheTerminalAndTheLogViewerOpenFromTheMenusAndTheTerminalShowsTheEcusTraffic)
{
    InstallProgramModules();
    MainFrame* frame = startOnline();
    ASSERT_NE(frame, nullptr);
    auto choose = [&](int id) {
        wxCommandEvent chosen(wxEVT_MENU, id);
        chosen.SetEventObject(frame);
        frame->GetEventHandler()->ProcessEvent(chosen);
    };
    auto topOf = [](auto* none) {
        using Window = std::remove_pointer_t<decltype(none)>;
        for (wxWindow* top : wxTopLevelWindows)
            if (auto* window = dynamic_cast<Window*>(top))
                if (!window->IsBeingDeleted())
                    return window;
        return static_cast<Window*>(nullptr);
    };
    choose(idMenuQuorCommTerminal);
    QuorCommTerminal* terminal = topOf(static_cast<QuorCommTerminal*>(nullptr));
    ASSERT_NE(terminal, nullptr) << "the menu opens the terminal on the online ECU";
    EXPECT_TRUE(
        runEventLoopUntil([&] { return !terminal->combinedPage()->view()->GetValue().empty(); }, 20000))
        << "the link's traffic shows in the combined view";
    terminal->Close(true);

    choose(idQuorLogViewer);
    QuorLogViewer* viewer = topOf(static_cast<QuorLogViewer*>(nullptr));
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(viewer->GetTitle(), "QuorLogViewer");
    viewer->Close(true);
    runEventLoopFor(0);
}

TEST_F(MainFrameStart, TheStartedProgramRunsTheGpsLinkOnItsOwnPort)
{
    SimNmeaGps receiver;
    receiver.setBaudRate(4800);
    ASSERT_TRUE(receiver.start());
    MainFrame* frame = startWith("comm_enabled=0\nport=" + temp.file("none") +
                                     "\n[gps]\nport=" + receiver.slavePath() + "\nbaudrate=4800\n",
                                 {"-triggerlog"});
    ASSERT_TRUE(frame);
    QuorDeskController* controller = frame->GetController();
    ASSERT_TRUE(controller);
    ASSERT_NE(dynamic_cast<GPSCommunicationController*>(controller->getGPSController()), nullptr);

    controller->setGPSOnline(true);
    ASSERT_TRUE(runEventLoopUntil([&] { return controller->getGPSState() == 1; }, 20000));
    EXPECT_TRUE(controller->isGPSOnline());
    controller->setGPSOnline(false);
    EXPECT_FALSE(controller->isGPSOnline());
    EXPECT_EQ(controller->getGPSState(), 0);
}

namespace {

/// The online main window whose ECU has a bootloader, for the firmware transfers of the Tools menu.
class FirmwareOnlineFrame : public OnlineFrame
{
protected:
    FirmwareOnlineFrame()
        : boot(bootOptions()),
          m_previousShower(FirmwareChoice::setShower([](SimpleFwDlg&) { return wxID_OK; })),
          m_previousNotifier(
              FirmwareDirector::SetNotifier([this](const wxString& text, const wxString& caption, long) {
                  shown.push_back(caption + ": " + text);
              })),
          m_services(withBootAnswer(makeServices(), &bootAsked)),
          m_previousCardBox(
              std::exchange(SDCardDialog::messageBox(), [this](const wxString& text, const wxString&,
                                                               long) { cardBoxes.push_back(text); })),
          m_previousCardResult(std::exchange(
              SDCardDialog::resultShower(),
              [this](wxWindow*, const wxString& text, const wxString&) { cardBoxes.push_back(text); }))
    {
        ecu.setBootloader(&boot);
        // A card with a block log and a trigger log, for the SD card window.
        card.addBlockLog(30, 69, 0, 1248, 4321);
        card.addTriggerLog(120);
        ecu.setSdCard(&cardMenu);
    }
    /// The ECU found in its bootloader after a pulled transfer is asked to leave it.
    static DeviceEventServices withBootAnswer(DeviceEventServices services, int* asked)
    {
        services.bootMode = [asked](wxWindow*, const FirmwareInfo&) {
            ++*asked;
            return ModeAnswer::Leave;
        };
        return services;
    }
    ~FirmwareOnlineFrame() override
    {
        // The window and the ECU go before the bootloader the ECU serves.
        closeWindow();
        ecu.stop();
        FirmwareDirector::SetNotifier(m_previousNotifier);
        FirmwareChoice::setShower(m_previousShower);
        SDCardDialog::messageBox() = m_previousCardBox;
        SDCardDialog::resultShower() = m_previousCardResult;
    }
    static SimBootloader::Options bootOptions()
    {
        SimBootloader::Options options;
        options.eraseDelayMs = 0;
        // Slow enough that the cable can be pulled while the pages travel.
        options.pageWriteDelayMs = 40;
        return options;
    }
    /// A release of the ECU's firmware in the projects folder, pages `first` to `last`.
    void release(unsigned first, unsigned last)
    {
        std::vector<unsigned> pages;
        for (unsigned page = first; page <= last; ++page)
            pages.push_back(page);
        DirHelper::SetPath(DH_PROJECTS, temp.file("projects"));
        wxFileName::Mkdir(temp.file("projects/firmware_1.1.90"), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
        // The release as the selection offers it for the ECU's universal bootloader.
        temp.write("projects/firmware_1.1.90/quor.uhex", intelHexFirmware(pages, "1.1.90"));
    }
    /// The open top-level window of type `Window`, or null.
    template <class Window> static Window* topOf()
    {
        for (wxWindow* top : wxTopLevelWindows)
            if (auto* window = dynamic_cast<Window*>(top))
                if (!top->IsBeingDeleted())
                    return window;
        return nullptr;
    }
    /// The block logs saved anywhere below the test's folder (the SD card window saves the card's so).
    size_t savedCardLogs() const
    {
        wxArrayString found;
        wxDir::GetAllFiles(temp.path(), &found, "*.quorlog");
        return found.size();
    }
    static FirmwareTransferDialog* transferWindow()
    {
        for (wxWindow* top : wxTopLevelWindows)
            if (auto* window = dynamic_cast<FirmwareTransferDialog*>(top))
                if (!top->IsBeingDeleted())
                    return window;
        return nullptr;
    }

    /// Records the start notices the main window receives from the director.
    void recordStarts(MainFrame* frame)
    {
        frame->Bind(wxEVT_FIRMWARE_UPLOAD, [this](FirmwareUploadEvent& e) {
            e.Skip();
            if (e.GetId() == FirmwareUploadEvent::UPLOADING_STARTED)
                starts.push_back("upload");
        });
        frame->Bind(wxEVT_FIRMWARE_VERIFY, [this](FirmwareVerifyEvent& e) {
            e.Skip();
            if (e.GetId() == FirmwareVerifyEvent::VERIFYING_STARTED)
                starts.push_back("verify");
        });
    }

    SimBootloader boot;
    SimSdCard card;
    SimSdCardMenu cardMenu{card};
    /// What the SD card window showed the user (its boxes and its results).
    std::vector<wxString> cardBoxes;
    std::vector<wxString> shown;
    std::vector<wxString> starts;
    int bootAsked = 0;

    /// The quick upgrade closed by its title bar `rows` times, the row-th close `row` * 150 ms after the
    /// cable went while the patch check's failure was on its way, from `firstRow` on.
    void closeTheQuickUpgradeAsItsPatchCheckFails(int firstRow, int rows);

private:
    FirmwareChoice::Shower m_previousShower;
    FirmwareDirector::Notifier m_previousNotifier;
    DeviceEventServices::Scope m_services;
    std::function<void(const wxString&, const wxString&, long)> m_previousCardBox;
    std::function<void(wxWindow*, const wxString&, const wxString&)> m_previousCardResult;
};

} // namespace

TEST_F(FirmwareOnlineFrame, ACablePulledDuringAnUploadOrAVerifyEndsTheTransferAndTheLinkComesBack)
{
    MainFrame* frame = startOnline();
    ASSERT_NE(frame, nullptr);
    recordStarts(frame);
    QuorDeviceController* device = controller->getDeviceController();
    ASSERT_NE(device, nullptr);
    struct Stage
    {
        const char* window;
        const char* progress; ///< the transfer window's status while the pages travel
        unsigned lastPage;
        /// How long the bootloader sums a page, so that the cable goes while pages are compared. Only the
        /// checksums wait: an ECU whose every answer came this late would leave a loaded machine's probe
        /// of the bootloader little room within the link's 100 ms time-out, and a verify that loses the
        /// bootloader ends before its first page.
        int checksumMs;
        const char* ended;
        const char* box;
    };
    const Stage stages[] = {
        // Pages enough that a loaded machine still sees the upload under way before it ends by itself.
        {"FirmwareUpload", "Uploading firmware: page", 200, 0, "Firmware upload failed",
         "Communication Error: Firmware upload was not finished: the connection to the ECU was lost (at "
         "page "},
        // The checksums are slow enough that the verify takes about as long as the upload: at 4 ms each a
        // loaded machine finished it before its progress was seen.
        {"FirmwareVerify", "Verifying firmware: page", 450, 20, "Firmware verify failed",
         "Communication Error: Firmware verify was not finished: the connection to the ECU was lost (at "
         "page "},
    };
    for (const Stage& s : stages)
    {
        SCOPED_TRACE(s.window);
        release(4, s.lastPage);
        if (wxString(s.window) == "FirmwareVerify")
        {
            // The flash holds the release (the cut upload before left only its first pages): the verify
            // compares equal pages until the cable goes, however far that upload came.
            for (unsigned page = 4; page <= s.lastPage; ++page)
                boot.setPage(page, std::vector<unsigned char>(256, static_cast<unsigned char>(page & 0xFF)));
        }
        shown.clear();
        starts.clear();
        boot.setChecksumDelayMs(s.checksumMs);
        ASSERT_TRUE(WindowRegistry::OpenWindow(s.window, frame, wxVariantHash()));
        FirmwareTransferDialog* window = transferWindow();
        ASSERT_NE(window, nullptr) << "no transfer window";
        // A transfer that ended by itself first is told at once, with its words.
        ASSERT_TRUE(runEventLoopUntil(
            [&] { return window->statusText().StartsWith(s.progress) || !window->isRunning(); }, 60000))
            << window->statusText();
        ASSERT_TRUE(window->isRunning()) << window->statusText();

        ecu.pullCable();
        boot.setChecksumDelayMs(0);
        // The program goes on: the transfer ends, says why, and the window can be closed.
        ASSERT_TRUE(runEventLoopUntil([&] { return !window->isRunning(); }, 60000)) << window->statusText();
        EXPECT_TRUE(window->statusText().StartsWith(s.ended)) << window->statusText();
        // One box: the command, why it stopped and the page it stopped at.
        ASSERT_EQ(shown.size(), 1u) << (shown.empty() ? wxString("no box") : shown.back());
        EXPECT_TRUE(shown.front().StartsWith(s.box)) << shown.front();
        // The main window heard the transfer start (it stops showing live data with it).
        EXPECT_EQ(starts.size(), 1u);
        wxWeakRef<wxWindow> alive(window);
        EXPECT_TRUE(window->Close());
        EXPECT_TRUE(runEventLoopUntil([&] { return !alive; }, 20000));

        // Plugged in again, the device is found again and the link comes back up (an ECU left in its
        // bootloader by the cut upload is asked to leave it).
        ASSERT_TRUE(ecu.plugCable());
        link();
        EXPECT_TRUE(
            runEventLoopUntil([&] { return controller->isK7Online() && device->isConnected(); }, 60000))
            << "boot mode asked " << bootAsked << " time(s)";
    }
}

// A window that starts work on the link and is closed while its ECU holds the answer of one of its steps
// (the bootloader or the ECU hangs there): what it started ends with it, nothing calls into it afterwards,
// nothing of its job arrives after the close, and once the device answers again the link comes back
// connected. The quick upgrade is closed by its title bar, Yes to its question; a transfer window by its
// close, which stops the transfer first; the SD card window and the trigger logger by their title bars.
TEST_F(FirmwareOnlineFrame, AWindowClosedAtAnyOfItsLinkStepsEndsWhatItStartedAndTheLinkComesBack)
{
    MainFrame* frame = startOnline();
    ASSERT_NE(frame, nullptr);
    QuorDeviceController* device = controller->getDeviceController();
    ASSERT_NE(device, nullptr);
    bcStateWizardDialog::SetCloseConfirmer([](const wxString&, const wxString&, long) { return wxYES; });
    const auto choose = [frame](int id) {
        wxCommandEvent command(wxEVT_MENU, id);
        frame->GetEventHandler()->ProcessEvent(command);
    };
    // The quick upgrade runs inside the menu command: its run lasts until the test has closed it.
    bool closeCalled = false;
    SetQuickUpgradeRunner([&](QuickFirmwareUpgradeDialog&, QFU_Desc&) {
        runEventLoopUntil([&] { return closeCalled; }, 120000);
    });
    // The bootloader holds the answer of the command the step begins with.
    size_t commandsBefore = 0;
    const auto bootHolds = [this](const char* command) { boot.setSilentFrom(command); };
    const auto bootHeld = [this, &commandsBefore](const char* command) {
        const std::vector<std::string> commands = boot.commands();
        for (size_t i = commandsBefore; i < commands.size(); ++i)
            if (commands[i].rfind(command, 0) == 0)
                return true;
        return false;
    };
    const auto bootAnswers = [this] { boot.setSilent(false); };
    // The ECU hangs on the way into its menu, or freezes in the middle of a sector of its card.
    int entriesBefore = 0;
    const auto menuEntryHolds = [this] { ecu.faults().silentAtMenuEntry = true; };
    const auto menuEntryHeld = [this, &entriesBefore] { return ecu.menuEntryRequests() > entriesBefore; };
    const auto ecuAnswers = [this] {
        ecu.faults().silentAtMenuEntry = false;
        ecu.faults().silent = false;
    };
    const auto sectorHolds = [this] {
        ecu.faults().stallMs = 0;
        ecu.faults().cardStallAfter = 1;
    };
    const auto sectorHeld = [this] { return ecu.faults().frozen.load(); };
    const auto sectorGoesOn = [this] {
        ecu.faults().cardStallAfter = -1;
        ecu.faults().frozen = false;
    };
    const auto sdWindow = [] { return topOf<SDCardDialog>(); };
    // The SD card window's way to its card: its window, the ECU's way into the menu, the card's commands.
    const auto cardWork = [this, &sdWindow] {
        return (sdWindow() ? 1u : 0u) + static_cast<size_t>(ecu.menuEntryRequests()) +
               cardMenu.commands().size();
    };
    const auto graphWindow = [] { return topOf<TriggerLogGraph>(); };
    const auto pressStart = [&graphWindow] {
        TriggerLogGraph* graph = graphWindow();
        if (!graph)
            return false;
        wxCommandEvent start(wxEVT_BUTTON, idTLogGK7StartButton);
        graph->ProcessWindowEvent(start);
        return true;
    };
    bool acted = false;
    int logStartsBefore = 0;
    const size_t savedBefore = savedCardLogs();
    struct Close
    {
        const char* window;
        const char* step;
        std::function<void()> open;      ///< from its menu (returns once a modal window has gone)
        std::function<wxWindow*()> find; ///< the open window
        std::function<void()> hold;      ///< before the window opens
        std::function<bool()> held;      ///< polled until the step waits for its answer (may act)
        std::function<void()> answer;    ///< the device answers again
        /// A transfer window refuses the first close, stops its transfer and closes once it has stopped.
        bool closesLater = false;
        /// What grows while the window works its way to the step: with it the step is awaited as long as
        /// the count moves, a minute at the most without, instead of a minute from the open.
        std::function<size_t()> progress = {};
        /// True once the window's work ended by itself before the step held its answer: a bootloader
        /// probe timed out on a loaded machine before the step's command went. That is no close at the
        /// step, so the row is tried again, three times at most.
        std::function<bool()> endedFirst = {};
    };
    const auto openWindow = [frame](const char* window) {
        return [window, frame]() { EXPECT_TRUE(WindowRegistry::OpenWindow(window, frame, wxVariantHash())); };
    };
    const auto quickFind = [] { return static_cast<wxWindow*>(topOf<QuickFirmwareUpgradeDialog>()); };
    const auto transferFind = [] { return static_cast<wxWindow*>(transferWindow()); };
    // The quick upgrade's patch check tells its end on its page; a transfer window stops running.
    const auto quickEnded = [] {
        QuickFirmwareUpgradeDialog* wizard = topOf<QuickFirmwareUpgradeDialog>();
        auto* check = wizard ? dynamic_cast<QFU_PatchFilesCheck*>(wizard->GetPage(0u)) : nullptr;
        return check && !check->GetStatusText()->GetLabel().empty();
    };
    const auto transferEnded = [] {
        FirmwareTransferDialog* window = transferWindow();
        return window && !window->isRunning();
    };
    const Close closes[] = {
        {"QuickFirmwareUpgradeDialog",
         "the mode switch",
         [&] { choose(idMenuFirmwareUploadWizard); },
         quickFind,
         [=] { bootHolds("S"); },
         [=] { return bootHeld("S"); },
         bootAnswers,
         false,
         {},
         quickEnded},
        {"QuickFirmwareUpgradeDialog",
         "the patch check",
         [&] { choose(idMenuFirmwareUploadWizard); },
         quickFind,
         [=] { bootHolds("DCC"); },
         [=] { return bootHeld("DCC"); },
         bootAnswers,
         false,
         {},
         quickEnded},
        {"FirmwareUpload",
         "the mode switch",
         openWindow("FirmwareUpload"),
         transferFind,
         [=] { bootHolds("S"); },
         [=] { return bootHeld("S"); },
         bootAnswers,
         true,
         {},
         transferEnded},
        {"FirmwareUpload",
         "the transfer",
         openWindow("FirmwareUpload"),
         transferFind,
         [=] { bootHolds("Dkk"); },
         [=] { return bootHeld("Dkk"); },
         bootAnswers,
         true,
         {},
         transferEnded},
        {"FirmwareVerify",
         "the check",
         openWindow("FirmwareVerify"),
         transferFind,
         [=] { bootHolds("Dll"); },
         [=] { return bootHeld("Dll"); },
         bootAnswers,
         true,
         {},
         transferEnded},
        {"SD Card log", "the mode switch", [&] { choose(idMenuSDCardK7); }, sdWindow, menuEntryHolds,
         menuEntryHeld, ecuAnswers},
        {"SD Card log", "the directory read", [&] { choose(idMenuSDCardK7); }, sdWindow,
         [&] {
             // The card is read as on the first look at it: the directory an earlier window of this process
             // read is not taken over.
             SDStaticInfo::setDirty(true);
             sectorHolds();
         },
         sectorHeld, sectorGoesOn, false, cardWork},
        {"SD Card log", "the file download", [&] { choose(idMenuSDCardK7); }, sdWindow, [] {},
         [&] {
             // The directory read ends; one log is ticked and saved, and its first sector is held.
             SDCardDialog* window = sdWindow();
             if (!window || window->getSearchPanel()->m_state != 2)
                 return false;
             if (!acted)
             {
                 acted = true;
                 sectorHolds();
                 window->getDownloadPanel()->setChecked(0, true);
                 wxCommandEvent save(wxEVT_BUTTON, SDP_SAVE);
                 save.SetEventObject(window);
                 window->GetEventHandler()->ProcessEvent(save);
             }
             return sectorHeld();
         },
         sectorGoesOn},
        {"Record triggerlog", "the mode switch", [&] { choose(idToolsTriggerLogK7); }, graphWindow,
         menuEntryHolds, [&] { return (acted || (acted = pressStart())) && menuEntryHeld(); }, ecuAnswers},
        {"Record triggerlog", "the capture", [&] { choose(idToolsTriggerLogK7); }, graphWindow, [] {},
         [&] { return (acted || (acted = pressStart())) && ecu.triggerLogStarts() > logStartsBefore; },
         [] {}},
        // The ECU's logger sends nothing here, so the capture is restarted: the window's own start and the
        // press account for two starts at most, a third is a restart's.
        {"Record triggerlog", "a restart of the silent capture", [&] { choose(idToolsTriggerLogK7); },
         graphWindow, [] {},
         [&] { return (acted || (acted = pressStart())) && ecu.triggerLogStarts() > logStartsBefore + 2; },
         [] {}},
    };
    for (const Close& c : closes)
    {
        SCOPED_TRACE(std::string(c.window) + " closed at " + c.step);
        for (int attempt = 0; attempt < 3; ++attempt)
        {
            release(4, 40);
            commandsBefore = boot.commands().size();
            entriesBefore = ecu.menuEntryRequests();
            logStartsBefore = ecu.triggerLogStarts();
            acted = false;
            closeCalled = false;
            cardBoxes.clear();
            c.hold();
            // The window is closed from the event loop once its step waits for the device: a modal window's
            // own loop runs it.
            bool reached = false;
            bool endedFirst = false;
            wxStopWatch clock;
            size_t progressed = c.progress ? c.progress() : 0;
            wxTimer poll;
            poll.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
                wxWindow* window = c.find();
                if (window && !(reached = c.held()) && c.endedFirst && c.endedFirst())
                {
                    poll.Stop();
                    endedFirst = true;
                    // Closed as the step's close is: the quick upgrade's question is answered Yes, a transfer
                    // window that stopped closes at once.
                    window->Close(true);
                    closeCalled = true;
                    return;
                }
                if (!window || !(reached = c.held()))
                {
                    if (c.progress && c.progress() != progressed)
                    {
                        progressed = c.progress();
                        clock.Start();
                    }
                    if (clock.Time() < 60000)
                        return;
                    ADD_FAILURE() << "the step was not reached";
                }
                poll.Stop();
                if (window)
                    EXPECT_EQ(window->Close(), !c.closesLater);
                closeCalled = true;
            });
            poll.Start(20);
            c.open();
            // The poll's own bound ends it; a step awaited by its progress may take longer than two minutes.
            EXPECT_TRUE(runEventLoopUntil([&] { return !poll.IsRunning(); }, c.progress ? 600000 : 120000));
            poll.Stop();
            if (endedFirst && attempt < 2)
            {
                ASSERT_TRUE(runEventLoopUntil([&] { return !c.find(); }, 60000)) << "the ended window stayed";
                c.answer();
                ASSERT_TRUE(runEventLoopUntil(
                    [&] { return controller->isK7Online() && device->isConnected(); }, 60000));
                continue;
            }
            EXPECT_TRUE(reached) << "the step was not reached";
            EXPECT_TRUE(runEventLoopUntil([&] { return !c.find(); }, 60000)) << "the window stayed";
            // The device answers again: it is found (and asked to leave its bootloader or its menu).
            c.answer();
            EXPECT_TRUE(
                runEventLoopUntil([&] { return controller->isK7Online() && device->isConnected(); }, 60000))
                << "boot mode asked " << bootAsked << " time(s)";
            // Nothing of the job reached the user after the close: no box of the card's window, no log saved.
            EXPECT_TRUE(cardBoxes.empty()) << cardBoxes.front();
            EXPECT_EQ(savedCardLogs(), savedBefore);
            // A trigger logger the window started on the ECU was stopped with it (the link's own way out of
            // the menu sends a switch-off too, so the switches are not counted against the starts).
            EXPECT_FALSE(ecu.triggerLogRuns()) << ecu.triggerLogStarts() << " start(s)";
            break;
        }
    }
    SetQuickUpgradeRunner(nullptr);
    bcStateWizardDialog::SetCloseConfirmer(nullptr);
}

namespace {

/// Asks the toolkit to close `window` as the window manager's close button does: the request waits in the
/// toolkit's event queue like the desktop's, and is dropped as it is there while another window holds a
/// modal grab. False when the toolkit's functions or the window's are not to be had.
bool closeByTitleBar(wxWindow* window)
{
    using WindowOf = void* (*)(void*);
    using NewEvent = void* (*)(int);
    using PutEvent = void (*)(void*);
    using FreeEvent = void (*)(void*);
    using Ref = void* (*)(void*);
    static const auto windowOf = reinterpret_cast<WindowOf>(::dlsym(RTLD_DEFAULT, "gtk_widget_get_window"));
    static const auto newEvent = reinterpret_cast<NewEvent>(::dlsym(RTLD_DEFAULT, "gdk_event_new"));
    static const auto putEvent = reinterpret_cast<PutEvent>(::dlsym(RTLD_DEFAULT, "gdk_event_put"));
    static const auto freeEvent = reinterpret_cast<FreeEvent>(::dlsym(RTLD_DEFAULT, "gdk_event_free"));
    static const auto ref = reinterpret_cast<Ref>(::dlsym(RTLD_DEFAULT, "g_object_ref"));
    if (!window || !windowOf || !newEvent || !putEvent || !freeEvent || !ref)
        return false;
    void* surface = windowOf(window->GetHandle());
    if (!surface)
        return false;
    // GdkEventAny, the head every GdkEvent starts with; GDK_DELETE is 0.
    struct EventAny
    {
        int type;
        void* window;
        signed char sendEvent;
    };
    void* event = newEvent(0);
    auto* any = static_cast<EventAny*>(event);
    any->window = ref(surface);
    any->sendEvent = 1;
    putEvent(event);
    freeEvent(event);
    return true;
}

} // namespace

// The quick upgrade closed by its title bar while the failure of its patch check is on its way (the ECU
// holds the check's answer and the cable goes), ten times at ten moments from the failure's start to when
// it has long been told: each close ends in the question whether to terminate the wizard, and Yes closes
// it. The failure is told on the wizard's page: no box of its own, which would take the close and let the
// wizard go on to its next step. Each row is a pull, a replug and the ECU found again; the ten took 101 s
// of their entry's 120 in a loaded `make test`, so two entries take five moments each.
TEST_F(FirmwareOnlineFrame, TheQuickUpgradeClosedAsItsPatchCheckFailsAsksToTerminateEveryTime)
{
    closeTheQuickUpgradeAsItsPatchCheckFails(0, 5);
}

TEST_F(FirmwareOnlineFrame, TheQuickUpgradeClosedLateInItsPatchChecksFailureAsksToTerminateEveryTime)
{
    closeTheQuickUpgradeAsItsPatchCheckFails(5, 5);
}

void FirmwareOnlineFrame::closeTheQuickUpgradeAsItsPatchCheckFails(int firstRow, int rows)
{
    MainFrame* frame = startOnline();
    ASSERT_NE(frame, nullptr);
    QuorDeviceController* device = controller->getDeviceController();
    ASSERT_NE(device, nullptr);
    std::vector<wxString> asked;
    bcStateWizardDialog::SetCloseConfirmer([&](const wxString& text, const wxString&, long) {
        asked.push_back(text);
        return wxYES;
    });
    // A box of the director is shown as the user meets it, modal, and read for a second.
    FirmwareDirector::SetNotifier([this](const wxString& text, const wxString& caption, long style) {
        shown.push_back(caption + ": " + text);
        wxTimer read;
        read.Bind(wxEVT_TIMER, [](wxTimerEvent&) {
            for (wxWindow* top : wxTopLevelWindows)
                if (auto* box = dynamic_cast<bcMessageDialog*>(top); box && box->IsModal())
                    box->EndModal(wxOK);
        });
        read.StartOnce(1000);
        bcMessageBox(text, caption, style, MsgDlgExtraButtonsObjArray(), nullptr);
    });
    // The steps after the check ask nothing in this test's time: a question is the close's failure.
    std::vector<wxString> stepQuestions;
    QuickFirmwareUpgradeDialog::Asker previousAsker =
        QuickFirmwareUpgradeDialog::SetAsker([&](const wxString& text, const wxString&, long) {
            stepQuestions.push_back(text);
            return static_cast<int>(wxNO);
        });
    wxWeakRef<QuickFirmwareUpgradeDialog> wizard;
    SetQuickUpgradeRunner([&](QuickFirmwareUpgradeDialog& dialog, QFU_Desc&) {
        wizard = &dialog;
        // Modal, as the program shows it; a wizard the close did not reach goes after a minute.
        wxTimer bound;
        bound.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            if (wizard)
                wizard->Destroy();
        });
        bound.StartOnce(60000);
        dialog.ShowModal();
    });
    for (int row = firstRow; row < firstRow + rows; ++row)
    {
        const int closeAfterMs = row * 150;
        SCOPED_TRACE(wxString::Format("closed %d ms after the cable went", closeAfterMs).ToStdString());
        release(4, 40);
        bool pulled = false;
        bool closeSent = false;
        // A check that ends before the bootloader holds its answer (its own time-out on this loaded machine)
        // is no close in its failure: the wizard goes and the row is tried again, three times at most.
        for (int attempt = 0; attempt < 3 && !pulled; ++attempt)
        {
            asked.clear();
            shown.clear();
            stepQuestions.clear();
            const size_t commandsBefore = boot.commands().size();
            boot.setSilentFrom("DCC");
            const auto held = [&] {
                const std::vector<std::string> commands = boot.commands();
                for (size_t i = commandsBefore; i < commands.size(); ++i)
                    if (commands[i].rfind("DCC", 0) == 0)
                        return true;
                return false;
            };
            const auto checkEnded = [&] {
                auto* check = wizard ? dynamic_cast<QFU_PatchFilesCheck*>(wizard->GetPage(0u)) : nullptr;
                return !check || !check->GetStatusText()->GetLabel().empty();
            };
            // The cable goes once the check waits for its answer; the close comes after the chosen time.
            bool endedFirst = false;
            wxStopWatch sincePull;
            wxTimer poll;
            poll.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
                if (!wizard)
                    return;
                if (!pulled)
                {
                    if (!held())
                    {
                        if (checkEnded())
                        {
                            poll.Stop();
                            endedFirst = true;
                            wizard->Destroy();
                        }
                        return;
                    }
                    ecu.pullCable();
                    sincePull.Start();
                    pulled = true;
                }
                if (sincePull.Time() < closeAfterMs)
                    return;
                poll.Stop();
                closeSent = closeByTitleBar(wizard);
            });
            poll.Start(10);
            wxCommandEvent command(wxEVT_MENU, idMenuFirmwareUploadWizard);
            frame->GetEventHandler()->ProcessEvent(command);
            poll.Stop();
            if (endedFirst)
            {
                boot.setSilent(false);
                ASSERT_TRUE(runEventLoopUntil(
                    [&] { return !wizard && controller->isK7Online() && device->isConnected(); }, 60000));
            }
        }
        EXPECT_TRUE(pulled) << "the patch check was not reached";
        EXPECT_TRUE(closeSent) << "no close was sent";
        EXPECT_FALSE(wizard) << "the wizard stayed";
        EXPECT_EQ(asked, std::vector<wxString>{"Do you really want to terminate the wizard?"});
        EXPECT_TRUE(shown.empty()) << "a box took the screen in the wizard: " << shown.front();
        EXPECT_TRUE(stepQuestions.empty())
            << "the wizard went on to its next step: " << stepQuestions.front();
        if (wizard)
            wizard->Destroy();
        runEventLoopUntil([&] { return !wizard; }, 20000);
        boot.setSilent(false);
        ASSERT_TRUE(ecu.plugCable());
        link();
        ASSERT_TRUE(
            runEventLoopUntil([&] { return controller->isK7Online() && device->isConnected(); }, 60000))
            << "boot mode asked " << bootAsked << " time(s)";
    }
    SetQuickUpgradeRunner(nullptr);
    QuickFirmwareUpgradeDialog::SetAsker(previousAsker);
    bcStateWizardDialog::SetCloseConfirmer(nullptr);
}

// After a firmware upload the user is asked which configuration goes back to the ECU; when none is picked
// the ECU keeps its own, and with the automatic check on, the sanity check runs on it at once: its rules
// fail here, so the notification says so. With the check off nothing is checked.
TEST_F(FirmwareOnlineFrame, AFirmwareUploadWithNoConfigurationPickedRunsTheSanityCheckOnTheEcusOwn)
{
    // The firmware's header names the ECU's first byte; both rules hold it for wrong whatever it is.
    temp.write("projects/firmware_1.1.90/global.h", "struct config_t {\n    uint8_t req_fuel;\n};\n");
    temp.write("config/ConfigCriteria.xml", R"(<ConfigCriteria><Validate>
  <Rule key="fuel_set" errorMsg="req_fuel is not set"><Item type="error">req_fuel &gt;= 0</Item></Rule>
  <Rule key="fuel_low" errorMsg="req_fuel is too low"><Item type="error">req_fuel &lt; 1000</Item></Rule>
</Validate></ConfigCriteria>)");
    int asked = 0;
    FileCommandServices files;
    files.configAfterFirmwarePrompt = [&](wxWindow*, bool zeltaUnsaved) {
        EXPECT_FALSE(zeltaUnsaved);
        ++asked;
        return wxString();
    };
    FileCommandServices::Scope scope(files);
    MainFrame* frame = startOnline();
    ASSERT_NE(frame, nullptr);
    const wxString notice =
        "There are too many validation errors.\nPress 'Validate config' button for further details.";
    for (const bool check : {true, false})
    {
        SCOPED_TRACE(check ? "check on" : "check off");
        if (InfoWindow* old = InfoWindow::FindShown(notice))
        {
            old->Destroy();
            ASSERT_TRUE(runEventLoopUntil([&] { return !InfoWindow::FindShown(notice); }, 20000));
        }
        QDPreferences::SetValue("/general/auto_config_sanity_check", check ? 1L : 0L);
        release(4, 12);
        asked = 0;
        ASSERT_TRUE(WindowRegistry::OpenWindow("FirmwareUpload", frame, wxVariantHash()));
        FirmwareTransferDialog* window = transferWindow();
        ASSERT_NE(window, nullptr);
        // Uploaded, verified, and the ECU found again under its new firmware: then the question comes.
        ASSERT_TRUE(runEventLoopUntil([&] { return asked > 0; }, 60000)) << window->statusText();
        EXPECT_EQ(asked, 1);
        EXPECT_FALSE(frame->IsFirmwareJustUploaded()) << "one question per upload";
        InfoWindow* shown = InfoWindow::FindShown(notice);
        if (check)
        {
            ASSERT_NE(shown, nullptr) << "the check ran on the ECU's configuration";
            EXPECT_EQ(shown->GetTitleText(), "Validation Error");
            EXPECT_EQ(shown->GetFlags(), INFOWINDOW_ERROR | INFOWINDOW_SLIDE | INFOWINDOW_FADE);
        }
        else
            EXPECT_EQ(shown, nullptr);
        wxWeakRef<wxWindow> alive(window);
        window->Close();
        ASSERT_TRUE(runEventLoopUntil([&] { return !alive && controller->isK7Online(); }, 60000));
    }
    if (InfoWindow* old = InfoWindow::FindShown(notice))
        old->Destroy();
}

TEST_F(FirmwareOnlineFrame, AVerifyFromTheToolsMenuShowsTheResultAsWordedAndTheEcuComesBackInItsMode)
{
    MainFrame* frame = startOnline();
    ASSERT_NE(frame, nullptr);
    recordStarts(frame);
    int resumes = 0;
    frame->Bind(
        wxEVT_QUOR_DEVICE_CONTROLLER,
        [&resumes](QuorDeviceControllerEvent& e) {
            e.Skip();
            ++resumes;
        },
        QDC_EVENT_RESUMED);
    QuorDeviceController* device = controller->getDeviceController();
    ASSERT_NE(device, nullptr);
    struct Stage
    {
        const char* name;
        bool flashMatches;
        const char* result;
    };
    const Stage stages[] = {
        {"identical", true, "Firmware verify has been finished\nResult: Firmware is identical."},
        {"different", false, "Firmware verify has been finished.\nResult: Firmware is different."},
    };
    for (const Stage& s : stages)
    {
        SCOPED_TRACE(s.name);
        release(4, 8);
        for (unsigned page = 4; page <= 8; ++page)
            boot.setPage(page, std::vector<unsigned char>(256, s.flashMatches ? page : 0x11));
        // The release's last page carries the firmware's banner, the rest of the page left erased.
        std::vector<unsigned char> banner(256, s.flashMatches ? 0xFF : 0x11);
        if (s.flashMatches)
        {
            const std::string text = "QUOR Tarvel k7 v1.1.90";
            std::fill(banner.begin(), banner.begin() + 32, 0);
            std::copy(text.begin(), text.end(), banner.begin());
        }
        boot.setPage(9, banner);
        shown.clear();
        starts.clear();
        const int asked = bootAsked;
        const int resumesBefore = resumes;
        ASSERT_TRUE(WindowRegistry::OpenWindow("FirmwareVerify", frame, wxVariantHash()));
        FirmwareTransferDialog* window = transferWindow();
        ASSERT_NE(window, nullptr) << "no transfer window";
        ASSERT_TRUE(runEventLoopUntil([&] { return !window->isRunning(); }, 60000)) << window->statusText();
        EXPECT_EQ(window->statusText(), s.result);
        EXPECT_TRUE(shown.empty()) << shown.front();
        EXPECT_EQ(starts, std::vector<wxString>{"verify"});
        wxWeakRef<wxWindow> alive(window);
        EXPECT_TRUE(window->Close());
        EXPECT_TRUE(runEventLoopUntil([&] { return !alive; }, 20000));
        // The link resumes in the mode the ECU had before: it leaves its bootloader without a question.
        EXPECT_TRUE(runEventLoopUntil(
            [&] {
                return controller->isK7Online() && device->isConnected() &&
                       device->getDeviceMode() == ECUInfo::MODE_MEGATUNE && resumes > resumesBefore;
            },
            60000));
        EXPECT_EQ(bootAsked, asked);
    }
}

// The verify takes the link from the connected client: an edit sent just before it, and one sent while it
// runs, are kept for the link the verify gives back and reach the ECU once each; nothing stays unsent.
// The main window ends with a transfer window still open: the window goes with the main window's children,
// after the window's own members, and its transfer's director must not reach back into the dispatcher
// that is gone by then (the sanitizer build reports such a read).
TEST_F(FirmwareOnlineFrame, TheMainWindowEndingWithATransferWindowOpenLeavesNoDirectorOnItsDispatcher)
{
    MainFrame* frame = startOnline();
    ASSERT_NE(frame, nullptr);
    release(4, 8);
    for (unsigned page = 4; page <= 9; ++page)
        boot.setPage(page, std::vector<unsigned char>(256, 0x11));
    const std::weak_ptr<QuorDeskEventDispatcher> dispatcher = frame->GetEventDispatcherRef();
    ASSERT_FALSE(dispatcher.expired());
    ASSERT_TRUE(WindowRegistry::OpenWindow("FirmwareVerify", frame, wxVariantHash()));
    FirmwareTransferDialog* window = transferWindow();
    ASSERT_NE(window, nullptr) << "no transfer window";
    ASSERT_TRUE(runEventLoopUntil([&] { return !window->isRunning(); }, 60000)) << window->statusText();
    wxWeakRef<wxWindow> open(window);
    closeWindow();
    EXPECT_FALSE(open) << "the transfer window went with the main window";
    EXPECT_TRUE(dispatcher.expired());
}

TEST_F(FirmwareOnlineFrame, EditsSentJustBeforeAVerifyAndDuringItReachTheEcuOnceAfterTheLinkResumes)
{
    MainFrame* frame = startOnline();
    ASSERT_NE(frame, nullptr);
    QuorDeviceController* device = controller->getDeviceController();
    ASSERT_NE(device, nullptr);
    release(4, 8);
    for (unsigned page = 4; page <= 8; ++page)
        boot.setPage(page, std::vector<unsigned char>(256, static_cast<unsigned char>(page)));
    std::vector<unsigned char> banner(256, 0xFF);
    const std::string text = "QUOR Tarvel k7 v1.1.90";
    std::fill(banner.begin(), banner.begin() + 32, 0);
    std::copy(text.begin(), text.end(), banner.begin());
    boot.setPage(9, banner);
    const std::vector<unsigned char> flash = ecu.pageFlash(0);
    const int applied = ecu.writesApplied();

    manager()->setModelData(ve(), 1, 2, 77);
    manager()->requestWrite(ve(), 1, 2);
    ASSERT_TRUE(WindowRegistry::OpenWindow("FirmwareVerify", frame, wxVariantHash()));
    FirmwareTransferDialog* window = transferWindow();
    ASSERT_NE(window, nullptr) << "no transfer window";
    // The verify holds the link now.
    manager()->setModelData(ve(), 1, 3, 91);
    manager()->requestWrite(ve(), 1, 3);
    ASSERT_TRUE(runEventLoopUntil([&] { return !window->isRunning(); }, 60000)) << window->statusText();
    EXPECT_EQ(window->statusText(), "Firmware verify has been finished\nResult: Firmware is identical.");
    wxWeakRef<wxWindow> alive(window);
    EXPECT_TRUE(window->Close());
    ASSERT_TRUE(runEventLoopUntil([&] { return !alive; }, 20000));

    ASSERT_TRUE(runEventLoopUntil(
        [&] {
            return controller->isK7Online() && device->isConnected() && ecu.pageRam(0)[VeCellOffset] == 77 &&
                   ecu.pageRam(0)[VeCellOffset + 1] == 91;
        },
        60000))
        << "RAM " << int(ecu.pageRam(0)[VeCellOffset]) << " " << int(ecu.pageRam(0)[VeCellOffset + 1]);
    // Long after the kept writes went, each has reached the ECU once and the window holds none as unsent.
    const int served = ecu.realtimeServed();
    ASSERT_TRUE(
        runEventLoopUntil([&] { return ecu.realtimeServed() >= served + 20 && queued() == 0; }, 60000))
        << "still queued: " << queued();
    EXPECT_EQ(ecu.writesApplied() - applied, 2);
    EXPECT_EQ(device->getUnfinishedWriteCount(), 0u);
    EXPECT_EQ(manager()->getDataFromViewerModel(ve(), 1, 2), 77);
    EXPECT_EQ(manager()->getDataFromViewerModel(ve(), 1, 3), 91);
    EXPECT_EQ(manager()->m_deviceModel->getRawData(0, VeCellOffset), 77);
    EXPECT_EQ(manager()->m_deviceModel->getRawData(0, VeCellOffset + 1), 91);
    // Sent, not burnt: the burn stays the user's.
    EXPECT_EQ(ecu.pageFlash(0), flash);
}

// A window that borrowed the link gives it back to the ECU, which resumes through the port scanner: the
// description parsed for the resumed link replaces the one the windows read on their own thread, while that
// thread goes on reading it. Parsed on the scanner's worker, it was freed under the readers.
TEST_F(FirmwareOnlineFrame, TheResumeAfterAWindowGaveTheLinkBackReplacesTheDescriptionOnTheWindowThread)
{
    MainFrame* frame = startOnline();
    ASSERT_NE(frame, nullptr);
    QuorDeviceController* device = controller->getDeviceController();
    ASSERT_NE(device, nullptr);
    // Every replacement of the process-wide description, and those made on another thread.
    std::atomic<int> replaced{0};
    std::atomic<int> replacedOffTheWindowThread{0};
    const int listener = MTConfigHelper::addReplaceListener([&] {
        ++replaced;
        if (!wxThread::IsMain())
            ++replacedOffTheWindowThread;
    });
    // The SD card window borrows the link for its directory read and is closed once the read has ended.
    SDStaticInfo::setDirty(true);
    bool closed = false;
    wxTimer poll;
    poll.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        SDCardDialog* window = topOf<SDCardDialog>();
        if (!window || window->getSearchPanel()->m_state != 2)
            return;
        poll.Stop();
        window->Close();
        closed = true;
    });
    poll.Start(20);
    wxCommandEvent command(wxEVT_MENU, idMenuSDCardK7);
    frame->GetEventHandler()->ProcessEvent(command);
    EXPECT_TRUE(runEventLoopUntil([&] { return closed; }, 120000)) << "the directory read did not end";
    poll.Stop();
    ASSERT_TRUE(runEventLoopUntil([] { return !topOf<SDCardDialog>(); }, 60000)) << "the window stayed";
    const int replacedBefore = replaced;
    // The window thread reads the description's symbols until the link is back with a description parsed
    // for it.
    size_t symbolsRead = 0;
    const bool back = runEventLoopUntil(
        [&] {
            if (MTConfigData* description = MTConfigHelper::getMTConfigData())
                for (const auto& entry : description->getSymbolTable())
                    symbolsRead += entry.second->getName().empty() ? 0 : 1;
            return replaced > replacedBefore && controller->isK7Online() && device->isConnected();
        },
        60000);
    MTConfigHelper::removeReplaceListener(listener);
    EXPECT_TRUE(back) << "the link did not come back with a description parsed for it";
    EXPECT_GT(symbolsRead, 0u);
    EXPECT_EQ(replacedOffTheWindowThread, 0) << "the description was replaced on a worker's thread";
    EXPECT_TRUE(cardBoxes.empty()) << cardBoxes.front();
    EXPECT_NE(MTConfigHelper::getMTConfigData()->getSymbol("ve"), nullptr);
}
