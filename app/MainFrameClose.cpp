// The main window's first activation (the command-line actions), its general result events and its
// closing: the window settings and the gauge groups are kept, the links stop and the tabs go before the
// frame. Each closing step is guarded, so one that fails cannot keep the links from stopping.

#include "app/MainFrame.h"

#include "app/AppRules.h"
#include "app/BoxAnswer.h"
#include "app/DeviceEventServices.h"
#include "app/ECULogControl.h"
#include "app/ErrorReportWindows.h"
#include "app/FrameLayoutHandler.h"
#include "app/MainFrameIds.h"
#include "app/MyApp.h"
#include "app/QuorDeskController.h"
#include "app/QuorTaskBarIcon.h"
#include "app/ResourcesLogger.h"
#include "app/ToolBarTools.h"
#include "app/WindowReg.h"
#include "canvas/bcProgressDialog.h"
#include "comm/device/QuorDeviceController.h"
#include "common/GeneralEvent.h"
#include "common/Logger.h"
#include "common/StringHelper.h"
#include "common/ui/ModalQueue.h"
#include "config/ConfigBase.h"
#include "config/ConfigHelper2.h"
#include "config/DeviceConfigHelper.h"
#include "config/ErrorPresenter.h"
#include "config/GuiSettings.h"
#include "config/QDPreferences.h"
#include "config/RecentQuorFiles.h"
#include "config/UserLog.h"
#include "data/RTDataMgr.h"
#include "data/STDataMgr.h"
#include "dialogs/UserDialogManager.h"
#include "errorreport/ReportJobs.h"
#include "firmware/config/web/ReleaseChecker.h"
#include "firmware/id/ECUInfo.h"
#include "firstwindows/KeyringNotice.h"
#include "hotkeys/KeyBind.h"
#include "web/WebHelper.h"
#include "widgets/groups/GaugeGroupManagerSQL.h"
#include "wizards/setup/LockPanels.h"
#include "wizards/setup/WBO2CalibrationFrame.h"

#include <wx/aui/auibook.h>
#include <wx/msgdlg.h>
#include <wx/stopwatch.h>
#include <wx/uri.h>
#include <wx/utils.h>
#include <wx/weakref.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

std::function<void(const char*)>& closeStepHook()
{
    static std::function<void(const char*)> hook;
    return hook;
}

/// Waits, with the other windows held, until the keyring has answered the proxy password's store, `bound`
/// ms have passed or the user aborts the wait.
void waitForTheKeyring(wxWindow* parent, int bound)
{
    auto* progress =
        new bcProgressDialog(MainFrame::KEYRING_WAIT_TITLE,
                             "The desktop's keyring stores the proxy password you saved\n"
                             "once its own window is answered.\n"
                             "Abort stops waiting.",
                             std::max(1, bound / 1000), parent,
                             wxPD_APP_MODAL | wxPD_CAN_ABORT | wxPD_ELAPSED_TIME | wxPD_REMAINING_TIME);
    // The bar fills with the seconds waited, up to the bound.
    progress->SetBarTextFormat("%0.0f s");
    wxStopWatch waited;
    while (QDPreferences::SecretStorePending() && waited.Time() < bound &&
           progress->Update(std::min<long>(waited.Time(), bound - 1) / 1000.0))
    {
        wxSafeYield(progress, true);
        wxMilliSleep(10);
    }
    progress->Destroy();
}

} // namespace

std::function<void(const char*)> MainFrame::SetCloseStepHook(std::function<void(const char*)> hook)
{
    std::function<void(const char*)> previous = closeStepHook();
    closeStepHook() = std::move(hook);
    return previous;
}

bool MainFrame::IsReleaseAddress(const wxString& address)
{
    const wxURI uri(address);
    const wxString scheme = uri.GetScheme().Lower();
    return (scheme == "http" || scheme == "https") && uri.HasServer();
}

void MainFrame::RunCloseStep(const char* step, const std::function<void()>& call)
{
    try
    {
        if (closeStepHook())
            closeStepHook()(step);
        call();
    }
    catch (...)
    {
        const wxString what = AppRules::DescribeException(std::current_exception(), wxDateTime::UNow());
        Logger::log(LOG_ERROR, wxString("MainFrame::OnClose ") + step + " failed: " + what);
    }
}

void MainFrame::StopLinks()
{
    if (!m_controller || !m_controllerReady)
        return;
    // A running ECU log is finished, so its file is whole.
    if (m_controller->isECULog())
        m_controller->setECULog(false, false);
    m_controller->setGPSOnline(false);
    m_controller->setOffline();
}

void MainFrame::ForgetOptionFile()
{
    m_options.erase("-play");
    m_options.erase("-convert");
    m_options.erase("triggerlog_file");
}

void MainFrame::OnActivate(wxActivateEvent& event)
{
    event.Skip();
    if (event.GetActive() && m_taskBarIcon && m_taskBarIcon->IsRestored())
    {
        m_taskBarIcon->SetRestored(false);
        if (m_windowReg)
            m_windowReg->Maximize();
    }
    if (event.GetActive() && m_layoutHandler)
        m_layoutHandler->UpdateAUI();
    RunCommandLineOnce();
}

void MainFrame::RunCommandLineOnce()
{
    if (m_activated)
        return;
    m_activated = true;
    m_firstActivation = false;
    // One command-line action per run, the converter first.
    const auto convert = m_options.find("-convert");
    if (convert != m_options.end())
    {
        // The converter opens centred with the one log in its list; it converts when the user says so.
        wxVariantHash args;
        const wxString log = convert->second;
        args["inputs"] = wxVariant(wxArrayString(1, &log));
        args["centre"] = true;
        openWindowByName("Raw2HighConverterDialog", args);
        return;
    }
    const auto play = m_options.find("-play");
    if (play != m_options.end())
    {
        // Opening the log rebuilds the window for it and runs the configuration check where it applies.
        OpenLogFile(play->second);
        return;
    }
    const auto triggerLog = m_options.find("triggerlog_file");
    if (triggerLog != m_options.end())
    {
        wxVariantHash args;
        args["file"] = triggerLog->second;
        openWindowByName("TriggerLogGraph", args);
    }
}

void MainFrame::OnGeneralEvent(GeneralEvent& event)
{
    event.Skip();
    if (event.GetString() == "CHK_FILES")
    {
        StartFilesCheck(false);
        return;
    }
    if (event.GetId() == idReleaseCheck)
    {
        // Only the check from the menu reports a failure: the user asked and waits for an answer.
        if (event.GetInt() != WebUpdates::STATE_OK)
        {
            MyApp::ShowMessageBox("The release check failed: " +
                                      WebUpdates::GetResponseStatusText(event.GetInt(), event.GetString()),
                                  "Check new QuorDesk releases", wxOK | wxICON_ERROR,
                                  MsgDlgExtraButtonsObjArray());
            return;
        }
        const wxString address = event.GetString();
        if (address.empty())
        {
            MyApp::ShowMessageBox("You are using the newest version of QuorDesk!", wxMessageBoxCaptionStr,
                                  wxOK | wxICON_INFORMATION, MsgDlgExtraButtonsObjArray());
            return;
        }
        // The address comes from a server: only a web address is offered, and never as markup.
        if (!IsReleaseAddress(address))
        {
            Logger::log(LOG_ERROR, "MainFrame: the release check sent no web address: " + address);
            return;
        }
        // In the link's quoted attribute as well as its text: quotes are escaped too.
        const wxString shown = StringHelper::HtmlEscaped(address);
        DeviceEventServices::get().notify(
            "New release now available!",
            "Click on this link to download:<br><a href=\"" + shown + "\">" + shown + "</a>", false, 5000);
    }
    if (event.GetId() == idReportCheck)
    {
        // Changed states open the list of the changed reports; the event carries its own result.
        auto* check = dynamic_cast<ReportCheckEvent*>(&event);
        if (check && check->result && check->result->ok && check->result->changed)
            ShowChangedReports(this, *check->result);
    }
}

void MainFrame::OnMenuReleaseCheck(wxCommandEvent&)
{
    // Without the service's address there is nobody to ask: say which setting is missing.
    ConfigBase* settings = ConfigHelper2::getConfig(0);
    if (!settings || settings->getValue("/webservice", "releaseserver", wxString()).empty())
    {
        MyApp::ShowMessageBox("No release service is set.\nEnter its address as \"releaseserver\" in the "
                              "\"[webservice]\" group of\n" +
                                  ConfigHelper2::getConfigFile(0) + "\nand ask again.",
                              "Check new QuorDesk releases", wxOK | wxICON_WARNING,
                              MsgDlgExtraButtonsObjArray());
        return;
    }
    ReleaseCheckerHelper::Check(this, idReleaseCheck, true);
}

void MainFrame::StartReleaseCheck()
{
    if (QDPreferences::GetValueLong("/general/check_for_new_release") == 0)
        return;
    ConfigBase* settings = ConfigHelper2::getConfig(0);
    if (settings && !settings->getValue("/webservice", "releaseserver", wxString()).empty())
        ReleaseCheckerHelper::Check(this, idReleaseCheck, false);
}

void MainFrame::OnExit(wxCommandEvent&)
{
    Close();
}

void MainFrame::SaveSettings()
{
    MainGuiConfig saved;
    saved.deviceKind = DEVICE_KIND;
    ConfigMgrMainGui manager(ConfigHelper2::getConfig(1));
    manager.load(&saved);
    saved.maximized = IsMaximized();
    saved.fullscreen = m_fullScreen;
    if (!saved.maximized && !m_fullScreen)
        saved.setRect(GetRect());
    if (m_layoutHandler && m_layoutHandler->IsCorruptedToolbarLayout())
    {
        Logger::log(LOG_MESSAGE, "MainFrame::OnClose perspective is bad");
        ErrorPresenter::get().userLog(1, "The main perspective is corrupted. Not saved.");
    }
    else if (m_layoutHandler)
        saved.perspective = m_layoutHandler->GetPerspective();
    if (!manager.save(&saved))
        Logger::log(LOG_ERROR, "MainFrame: the window settings could not be saved");
}

bool MainFrame::HasUnwrittenEdits() const
{
    // While the link waits for the ECU to come back the edits are still meant for it (the reconnection
    // offers to write them), so they count as much as those of a connected ECU. Edits already in the
    // ECU's RAM are not lost with the close; only those never written are.
    if (!m_stDataMgr || !m_controller || !m_controllerReady ||
        !(m_controller->isECUOnline() || m_controller->isOnline()))
        return false;
    return !m_stDataMgr->m_writingQueue.empty();
}

MainFrame::FileOpening::FileOpening(MainFrame* frame) : m_frame(frame)
{
    ++m_frame->m_fileOpenings;
}

MainFrame::FileOpening::~FileOpening()
{
    if (--m_frame->m_fileOpenings == 0 && m_frame->m_closeAfterOpening)
    {
        m_frame->m_closeAfterOpening = false;
        m_frame->CallAfter([frame = m_frame] { frame->Close(); });
    }
}

size_t MainFrame::UnburntByteCount() const
{
    if (!m_controller || !m_controllerReady || !m_controller->isK7Online())
        return 0;
    STDataMgrFacade* data = m_controller->getSTDataMgr();
    if (!data || !data->m_deviceModel)
        return 0;
    size_t count = 0;
    for (const auto& entry : data->getFlashBytes())
        if (data->m_deviceModel->getRawData(entry.first.first, entry.first.second) != entry.second)
            ++count;
    return count;
}

void MainFrame::BurnBeforeExit()
{
    STDataMgrFacade* data = m_controller->getSTDataMgr();
    const unsigned readsBefore = data->getReadEnds();
    data->requestBurn();
    // The ECU takes requests in order: once a read of its pages asked after the burn has ended, the burn
    // is done, and the link may stop.
    data->requestReadAllPage();
    wxStopWatch waited;
    while (data->getReadEnds() == readsBefore && m_controller->isK7Online() && waited.Time() < 20000)
    {
        wxSafeYield(nullptr, true);
        wxMilliSleep(5);
    }
    if (data->getReadEnds() == readsBefore)
        Logger::log(LOG_ERROR, "MainFrame: the burn before the exit was not confirmed by the ECU");
}

int& MainFrame::KeyringExitWaitMs()
{
    // Time to type a new keyring's password twice; the user may stop the wait sooner.
    static int bound = 120000;
    return bound;
}

bool MainFrame::KeyringAnsweredBeforeExit()
{
    if (!QDPreferences::SecretStorePending())
        return true;
    // A refusal that comes while the question is open is asked about once it is answered, not in a box
    // under it; what the keyring answered is told before the window goes.
    struct HeldQuestions
    {
        KeyringNotice* notice;
        explicit HeldQuestions(KeyringNotice* n) : notice(n)
        {
            if (notice)
                notice->HoldQuestions(true);
        }
        ~HeldQuestions()
        {
            if (!notice)
                return;
            notice->TellNow();
            notice->HoldQuestions(false);
        }
    } held(m_keyringNotice.get());
    for (bool asked = false; QDPreferences::SecretStorePending(); asked = true)
    {
        // Return presses the first button: staying, never an exit.
        MsgDlgExtraButtonsObjArray buttons;
        buttons.Add(MsgDlgExtraButtons(wxCANCEL, "Cancel"));
        buttons.Add(MsgDlgExtraButtons(ID_EXIT_WAIT_KEYRING, "Wait for the keyring"));
        buttons.Add(MsgDlgExtraButtons(ID_EXIT_WITHOUT_PASSWORD, "Exit without it"));
        const int answer = MyApp::ShowMessageBox(
            wxString(asked ? "The desktop's keyring has still not stored the proxy password you saved."
                           : "The desktop's keyring has not yet stored the proxy password you saved.") +
                "\nIt stores it once its own window is answered.\nIf you exit now, the password is lost:\n"
                "the next start uses the proxy password kept before.\n\n"
                "Wait for the keyring before exiting?",
            "Confirm exit", wxICON_WARNING, buttons);
        if (answer == ID_EXIT_WITHOUT_PASSWORD)
        {
            if (QDPreferences::SecretStorePending())
                Logger::log(LOG_ERROR, "MainFrame: the exit goes without the proxy password the desktop's "
                                       "keyring has not stored");
            return true;
        }
        if (answer != ID_EXIT_WAIT_KEYRING)
            return false;
        waitForTheKeyring(this, KeyringExitWaitMs());
    }
    return true;
}

void MainFrame::OnClose(wxCloseEvent& event)
{
    const MsgDlgExtraButtonsObjArray noButtons;
    // A close from inside an open's loop (Alt+F4 while its chooser or its box is up) would destroy the
    // window under the open still running on it: the close comes once the open has returned.
    if (m_fileOpenings > 0 && event.CanVeto())
    {
        event.Veto();
        m_closeAfterOpening = true;
        return;
    }
    // The exit's questions are asked once at a time: a close given while one is open waits for its answer.
    if (ModalQueue::AskingToClose::IsAsking(this) && event.CanVeto())
    {
        event.Veto();
        return;
    }
    if (event.CanVeto())
    {
        const ModalQueue::AskingToClose asking(this);
        // The plain exit question loses nothing, and Return answers its Yes; the questions after it guard
        // changes the exit would lose, and their default answer (Return) keeps the program.
        if (QDPreferences::GetValueLong("/general/exitquestion") != 0 &&
            !isYesAnswer(MyApp::ShowMessageBox("Are you sure you want to exit QuorDesk?", "Confirm exit",
                                               wxYES_NO | wxICON_WARNING, noButtons)))
        {
            event.Veto();
            return;
        }
        // Edits on their way to the ECU would be lost with the link.
        if (HasUnwrittenEdits() && !isYesAnswer(MyApp::ShowMessageBox(
                                       "Some changes have not been written to the ECU yet.\n"
                                       "Exit anyway and lose them?",
                                       "Confirm exit", wxYES_NO | wxNO_DEFAULT | wxICON_WARNING, noButtons)))
        {
            event.Veto();
            return;
        }
        // RAM that is not burnt is lost when the ECU is switched off: the user decides.
        if (const size_t unburnt = UnburntByteCount(); unburnt > 0)
        {
            // Return presses the first button: staying, never an exit.
            MsgDlgExtraButtonsObjArray buttons;
            buttons.Add(MsgDlgExtraButtons(wxCANCEL, "Cancel"));
            buttons.Add(MsgDlgExtraButtons(ID_EXIT_BURN, "Burn"));
            buttons.Add(MsgDlgExtraButtons(ID_EXIT_UNBURNT, "Exit without burning"));
            const int answer = MyApp::ShowMessageBox(
                wxString::Format(unburnt == 1
                                     ? "The ECU holds %u changed byte in its RAM that is not burnt "
                                       "into its flash.\nIt is lost when the ECU is switched off.\n\n"
                                       "Burn it before exiting?"
                                     : "The ECU holds %u changed bytes in its RAM that are not burnt "
                                       "into its flash.\nThey are lost when the ECU is switched off.\n\n"
                                       "Burn them before exiting?",
                                 static_cast<unsigned>(unburnt)),
                "Confirm exit", wxICON_WARNING, buttons);
            if (answer == ID_EXIT_BURN)
                BurnBeforeExit();
            else if (answer != ID_EXIT_UNBURNT)
            {
                event.Veto();
                return;
            }
        }
        // The program's preference store is never destroyed, so nothing after this waits for a proxy
        // password the desktop's keyring has not stored yet (its own window may be open): the user decides.
        if (!KeyringAnsweredBeforeExit())
        {
            event.Veto();
            return;
        }
    }
    else if (QDPreferences::SecretStorePending())
        Logger::log(LOG_ERROR, "MainFrame: closed while the desktop's keyring had not stored the proxy "
                               "password; the next start uses the one kept before");
    m_closing = true;
    RunCloseStep("enableAim", [this, &noButtons] {
        if (QDPreferences::GetValueLong("/general/enableAimOnECU") == 0 || !m_controller ||
            !m_controllerReady || !m_controller->isK7Online() || !m_controller->isAimEnabled())
            return;
        // Nothing is asked that the link would not carry: the user is told at once why AIM stays off, as
        // no box would show after the window has gone.
        QuorDeviceController* device = m_controller->getDeviceController();
        const wxString why =
            device ? device->whyNotCarried(StringCommand(ECULogControl::AIM_ON_COMMAND, 0, false))
                   : wxString();
        if (!why.empty())
        {
            tellNotSent("Enable AIM on ECU (at exit)", why, true);
            return;
        }
        // For the ECU on the line as the program closes, whichever answers once the question is answered.
        const OperationUnit given = OperationUnit::given(m_controller->getDeviceController()->unitOnTheLine(),
                                                         "Enable AIM on ECU at exit");
        if (QDPreferences::GetValueLong("/general/enableAimQuestion") == 0 ||
            isYesAnswer(MyApp::ShowMessageBox("Do you want to enable AIM on ECU?", "Confirm Enable AIM",
                                              wxYES_NO | wxICON_WARNING, noButtons)))
            m_controller->enableAim(given);
    });
    std::printf("MainFrame::OnClose\n");
    RunCloseStep("saveSettings", [this] { SaveSettings(); });
    RunCloseStep("saveAllGroup", [this] {
        if (m_gaugeGroupManager)
            m_gaugeGroupManager->saveAllGroup(wxString());
    });
    RunCloseStep("closeAllDialog", [this] {
        if (m_userDialogManager)
            m_userDialogManager->closeAllDialog();
    });
    // The calibration window takes the ECU out of its calibration mode and the lock frames release their
    // locks as they go: while the link lives.
    RunCloseStep("closeCalibrationsAndLocks", [this] {
        const wxWindowList children = GetChildren();
        for (wxWindow* child : children)
            if (dynamic_cast<WBO2CalibrationFrame*>(child) || dynamic_cast<IgnitionLockFrame*>(child))
            {
                wxPendingDelete.DeleteObject(child);
                delete child;
            }
        // What they sent on going reaches the ECU before the link stops (bounded: a dead link sends nothing).
        QuorDeviceController* device =
            m_controller && m_controllerReady ? m_controller->getDeviceController() : nullptr;
        for (int waited = 0; device && device->getQueuedCommandCount() > 0 && waited < 2000; waited += 10)
            wxMilliSleep(10);
    });
    // A window opened without a parent (the trigger test frame, the race and mixture views) would keep
    // the program running after this one went: the program ends with its main window.
    RunCloseStep("closeParentlessFrames", [this] {
        std::vector<wxTopLevelWindow*> others;
        for (wxWindow* top : wxTopLevelWindows)
            if (top != this && !top->GetParent() && !top->IsBeingDeleted() && !wxPendingDelete.Member(top))
                if (auto* frame = dynamic_cast<wxTopLevelWindow*>(top))
                    others.push_back(frame);
        for (wxTopLevelWindow* other : others)
        {
            wxWeakRef<wxTopLevelWindow> alive(other);
            other->Close(true);
            if (alive && !alive->IsBeingDeleted() && !wxPendingDelete.Member(alive.get()))
                alive->Destroy();
        }
    });
    // What is known of the unburnt bytes is kept for the next start (none after a burn removes it).
    RunCloseStep("keepUnburntRecord", [this] {
        if (m_controller && m_controllerReady)
            m_controller->keepUnburntRecord();
    });
    RunCloseStep("stopLinks", [this] { StopLinks(); });
    // A release check still asking would answer a window that is gone.
    RunCloseStep("endReleaseCheck", [] { ReleaseCheckerHelper::Cleanup(); });
    RunCloseStep("stopFilesUpdater", [this] { EndFilesUpdater(); });
    RunCloseStep("unregisterViewers", [this] {
        if (m_rtDataMgr)
            m_rtDataMgr->UnregisterAll();
    });
    m_resourcesTimer->Stop();
    m_liveTimer->Stop();
    RunCloseStep("writeResourceLog", [] { ResourcesLoggerHelper::WriteLog(); });
    // The tabs go before the handler that watches them.
    RunCloseStep("closeTabs", [this] {
        for (int id : {FrameLayoutHandler::ID_WELCOME_TAB, FrameLayoutHandler::ID_LOG_TAB})
            if (wxWindow* tab = FindWindowById(id, this))
                tab->Destroy();
    });
    event.Skip();
}
