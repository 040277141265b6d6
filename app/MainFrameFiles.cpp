// The main window's file commands: open, drop and save logs and configurations, the log commands, the windows
// opened by name.

#include "app/MainFrame.h"
#include "common/FileHelper.h"
#include "loghistory/FilePlayCommander.h"

#include "app/BoxAnswer.h"
#include "app/FileCommandServices.h"
#include "app/FrameLayoutHandler.h"
#include "app/MainFrameFileHelpers.h"
#include "app/MainFrameIds.h"
#include "app/MyApp.h"
#include "app/QuorDeskController.h"
#include "app/QuorDeskCore.h"
#include "app/QuorDeskEventDispatcher.h"
#include "app/ResourcesLogger.h"
#include "app/SampleLog.h"
#include "app/ShellServices.h"
#include "app/ToolBarTools.h"
#include "app/WindowRegistry.h"
#include "canvas/bcStateWizardDialog.h"
#include "canvas/bcStatusBar.h"
#include "comm/device/DeviceControllerEvents.h"
#include "comm/device/OperationEnd.h"
#include "comm/device/QuorDeviceController.h"
#include "comm/device/boot/FirmwareVerifyController.h"
#include "comm/packets/PacketEvents.h"
#include "comm/packets/QUORLogBuffer.h"
#include "comm/packets/VEZAPacket.h"
#include "common/Descriptors.h"
#include "common/DeviceEvents.h"
#include "common/DirHelper.h"
#include "common/GeneralEvent.h"
#include "common/LinkEvents.h"
#include "common/Logger.h"
#include "common/QuorContext.h"
#include "common/ui/ModalQueue.h"
#include "compiled/harness/IniFileTester.h"
#include "config/ConfigHelper2.h"
#include "config/DeviceConfigHelper.h"
#include "config/ErrorPresenter.h"
#include "config/FileDrop.h"
#include "config/GuiSettings.h"
#include "config/LogDirManager.h"
#include "config/QDPreferences.h"
#include "config/RecentQuorFiles.h"
#include "config/UserLog.h"
#include "controls/InfoWindow.h"
#include "data/ConfigFileSaver.h"
#include "data/QuorCommand.h"
#include "data/RTSymbolViewers.h"
#include "data/RawLogHelper.h"
#include "data/STDataIOMSQReader.h"
#include "data/STDataMgr.h"
#include "data/symbols/SymbolMgr.h"
#include "firmware/config/FirmwareConfigData.h"
#include "firmware/config/FirmwareConfigHash.h"
#include "firmware/config/FirmwareConfigManager.h"
#include "firmware/config/FirmwareConfigParser.h"
#include "firmware/config/rules/ConfigValidatorMgr.h"
#include "firmware/ui/ConfigValidatorHelper.h"
#include "firmware/ui/FirmwareConfigUIManager.h"
#include "firmware/ui/FirmwareInfoDialog.h"
#include "firmware/ui/FirmwareUiPrompter.h"
#include "firmware/ui/FwWebToolHelper.h"
#include "firstwindows/GeneralConfigFrame.h"
#include "hotkeys/KeyBind.h"
#include "loghistory/LogHistoryMgr.h"
#include "parsers/MTConfigChecker.h"
#include "parsers/MTConfigData.h"
#include "parsers/MTConfigHelper.h"
#include "tools/ui/SaveLogBufferDialog.h"
#include "web/QDFilesUpdater.h"
#include "web/ui/QDFilesUpdaterWindows.h"
#include "widgets/groups/GaugeGroupManager.h"
#include "wizards/ConfigDownloadDirector.h"

#include <wx/aui/auibook.h>
#include <wx/dir.h>
#include <wx/dnd.h>
#include <wx/filename.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/timer.h>
#include <wx/utils.h>

#include <algorithm>

using namespace MainFrameFileHelpers;

namespace {

/// The configuration text has named value lines, which only the firmware's header places.
bool fileNamesValues(const wxString& path)
{
    FirmwareConfigData data(path);
    FirmwareConfigParser parser(&data);
    parser.parse(path, true);
    return !data.getScalarNames().empty();
}

const char* const SHOW_DIALOG = "showdialog";
const char* const CFG_WILDCARD =
    "QuorCfg files (*.quorcfg)|*.quorcfg;|MSQ files (*.msq)|*.msq;|Any files (*.*)|*.*";
const char* const NOT_AVAILABLE = "File is not available any more.\nRemove it from database?";
/// The extra button of the online question that opens the log in a frame of its own.
constexpr long ID_SEPARATED_FRAME = 16;

/// Warns (a box and a user log line) when the log just read into `buffer` from `path` ends early or had
/// damaged records skipped; the box is over `parent`, the window that shows the log (the main one when
/// none is given), which has the keyboard again once it is closed.
void tellIfCut(const QUORLogBuffer* buffer, const wxString& path, wxWindow* parent = nullptr)
{
    const wxString text = buffer ? buffer->describeCut(path) : wxString();
    if (text.empty())
        return;
    ErrorPresenter::get().userLog(LOG_WARNING, text);
    box(text, "QuorDesk message", wxOK | wxICON_WARNING, MsgDlgExtraButtonsObjArray(), parent);
}

/// The folder of the newest recent file of the kind, with a trailing separator; empty when none.
wxString recentFolder(bool logs)
{
    const wxArrayString& recent = RecentQuorFiles::getRecentFiles(logs, 10);
    if (recent.empty() || recent[0].empty())
        return wxString();
    // A shipped sample opened last is no place to start the user in: the user's own folders are.
    const wxFileName last(recent[0]);
    return DirHelper::IsShippedFolder(last.GetPath()) ? wxString() : last.GetPathWithSep();
}

/// The files of the folder (no sub-folders, no hidden files) that match the pattern, in listing order; a
/// name that decodes to a code that is no character (it opens no file again) is left out.
wxArrayString listFiles(const wxString& folder, const wxString& pattern)
{
    wxArrayString files;
    for (const wxString& name : FileHelper::ListNames(folder, pattern, wxDIR_FILES))
        files.Add(wxFileName(folder, name).GetFullPath());
    return files;
}

/// How many of the constants an MSQ import left out its box names; the log tab has every one.
constexpr size_t MSQ_LEFT_OUT_SHOWN = 15;

/// An MSQ tune, which names its constants and no firmware.
bool isMsqFile(const wxString& path)
{
    return wxFileName(path).GetExt().Lower() == "msq";
}

/// Whether the MSQ file may go on to the connected ECU: a file whose versionInfo names another firmware
/// or signature than the ECU's description is named against it and applied only when the user agrees,
/// and not at all when none of its constants is one of the ECU's; an unreadable file is refused here.
/// The constants are judged over `ecu`, the bytes the ECU holds.
bool msqFitsTheEcu(const wxString& path, const STDataModelBase* ecu)
{
    const wxString file = wxFileName(path).GetFullName();
    STDataIOMSQReader reader;
    if (!reader.read(path))
    {
        userLog(UL_ERROR, "Can't open config: " + reader.getError());
        box("Can't open config!\n" + reader.getError(), "Error", wxOK | wxICON_ERROR);
        return false;
    }
    MTConfigData* description = MTConfigHelper::getMTConfigData();
    if (!description || !description->m_valid)
        return true;
    const wxString firmware = reader.fileFirmware();
    const wxString signature = reader.fileSignature();
    const bool otherFirmware = !firmware.empty() && firmware != description->m_iniVersion &&
                               !firmware.EndsWith(description->m_iniVersion);
    const bool otherSignature = !signature.empty() && signature != description->m_signature;
    if (!otherFirmware && !otherSignature)
        return true;
    const auto named = [](const wxString& text) {
        return text.empty() ? wxString("(none)") : "\"" + text + "\"";
    };
    const wxString apart =
        wxString::Format("%s was written for firmware %s, signature %s;\nthe ECU runs firmware "
                         "%s, signature %s.",
                         file, named(firmware), named(signature), named(description->m_iniVersion),
                         named(description->m_signature));
    const STDataIOMSQReader::Applied judged = reader.judge(description->getSymbolMgr(), ecu);
    const size_t known = judged.symbols.size();
    if (known == 0)
    {
        userLog(
            UL_WARNING,
            apart +
                " None of its constants is one of the ECU's that can take its values: nothing was applied.");
        // The file's own constants, each with why it was left out, first: those of the ECU the file does
        // not hold follow them and say nothing of the file.
        wxString text = apart + "\n\nNone of its " + wxString::Format("%zu", reader.constants().size()) +
                        " constants is one of the ECU's that can take its values: nothing was applied.";
        const size_t leftOut = std::min(judged.notApplied, judged.leftOut.size());
        if (leftOut > 0)
            text += "\n\nLeft out:";
        const size_t shown = std::min<size_t>(leftOut, MSQ_LEFT_OUT_SHOWN);
        for (size_t i = 0; i < shown; ++i)
            text += "\n  " + judged.leftOut[i];
        if (shown < leftOut)
            text += wxString::Format("\n  ... and %zu more (every one is listed in the log tab)",
                                     leftOut - shown);
        for (size_t i = 0; i < leftOut; ++i)
            userLog(UL_WARNING, "MSQ import left out " + judged.leftOut[i]);
        box(text, "MSQ import", wxOK | wxICON_WARNING);
        return false;
    }
    const int answer =
        box(apart + wxString::Format("\n\n%zu of its %zu constants have the names of the ECU's and can take "
                                     "their values. Go on with them?",
                                     known, reader.constants().size()),
            "MSQ import", wxYES_NO | wxICON_QUESTION);
    if (!isYesAnswer(answer))
    {
        userLog(UL_INFO, apart + " Not applied.");
        return false;
    }
    return true;
}

/// Hands files dropped on the main window to it.
class MainFrameDropTarget : public wxFileDropTarget
{
public:
    explicit MainFrameDropTarget(MainFrame* frame) : m_frame(frame) {}
    bool OnDropFiles(wxCoord, wxCoord, const wxArrayString& files) override
    {
        return m_frame->DropFiles(files);
    }

private:
    MainFrame* m_frame;
};

/// The text value `key` of an event's values; empty when it has none.
wxString textOf(const wxVariantHash& values, const char* key)
{
    const auto found = values.find(key);
    return found == values.end() ? wxString() : found->second.GetString();
}

} // namespace

void MainFrame::BindFileCommands()
{
    for (int id :
         {MENU_ID_OPEN_QUORLOG, MENU_ID_OPEN_QUORLOG_SEPARATED, idSelectInputECUFast, MENU_ID_OPEN_QUORCFG})
        Bind(wxEVT_MENU, &MainFrame::OnSelectGaugeInput, this, id);
    Bind(wxEVT_MENU_OPEN, &MainFrame::OnMenuOpen, this);
    Bind(wxEVT_MENU_CLOSE, &MainFrame::OnMenuClose, this);
    // The commands of the files, and whether each talks to the ECU: picked while the link reads the ECU, one
    // that does waits for the read (TryBefore).
    const EcuUse needed = EcuUse::Needed, none = EcuUse::None;
    bindCommands({
        {MENU_ID_FILEOPEN2, &MainFrame::OnFileOpenDlg, none},
        {MENU_ID_SAVE_QUORCFG, &MainFrame::OnSaveQuorCfg, none},
        {idMenuConfigDownload, &MainFrame::OnConfigDownload, needed},
        {idMenuConfigDownloadTo, &MainFrame::OnConfigDownload, needed},
        {idCompareFirmwareConfigs, &MainFrame::OnCompareFirmwareConfigs, needed},
        {idMenuUploadEEpromCfg, &MainFrame::OnUploadQuorCfg2, needed},
        {idMenuAudiConfigUpload, &MainFrame::OnAudiConfigUpload, needed},
        {idMenuConfigUpload, &MainFrame::OnConfigUpload, needed},
        {idMenuFilteredConfigUpload, &MainFrame::OnFilteredConfigUpload, needed},
        {MENU_ID_CONFIGSWITCH_UPLOAD, &MainFrame::OnConfigSwitchUpload, needed},
        {idMenuConfigVerify, &MainFrame::OnConfigVerify, needed},
        {idMenuExportMSQ, &MainFrame::ExportMSQ, none},
        {idMenuSaveEEpromCfg, &MainFrame::OnSaveEepromCfg, needed},
        {idMenuFirmwareInfo, &MainFrame::OnFirmwareInfo, none},
        {idMenuEditConfig, &MainFrame::OnEditConfig, none},
        {idMenuTorqueConfig, &MainFrame::OnTorqueConfig, none},
        {idMenuFirmwareVerify, &MainFrame::OnFirmwareVerify, needed},
        {idMenuFirmwarePatchUpload, &MainFrame::OnFirmwarePatchUpload, needed},
        {idMenuBootLoaderUpgradeWizard, &MainFrame::OnBootLoaderUpgradeWizard, needed},
        {idMenuK7Reboot, &MainFrame::OnK7Reboot, needed},
        {idMenuPasswordProtection, &MainFrame::OnPasswordProtection, needed},
        {idQDFilesUpdateManually, &MainFrame::OnQDFilesUpdaterSettings, none},
        {idQDFilesUpdatePolicy, &MainFrame::OnQDFilesUpdatePolicy, none},
        {idConfigCheckerTest, &MainFrame::OnConfigCheckerTest, none},
        {idTestingIniFiles, &MainFrame::OnTestingIniFiles, none},
        {idMenuFirmwareUploadWizard, &MainFrame::OnFirmwareUploadWizard, needed},
        {idMenuFirmwareUpload, &MainFrame::OnFirmwareUpload, needed},
        {idMenuFirmwareWeb, &MainFrame::OnFirmwareWeb, none},
        {idMenuSFloodDlg, &MainFrame::OnSFlood, none},
        {MENU_ID_QUORLOG_START_NEW, &MainFrame::OnQuorLogStartNew, none},
        {MENU_ID_SAVE_LOG_BUFFER, &MainFrame::OnSaveLogBuffer, none},
        {idQuorLogViewer, &MainFrame::OnQuorLogViewer, none},
        {idRawLogConvertToHigh, &MainFrame::OnRawConvert, none},
        {idMenuConvertLastLog, &MainFrame::OnConvertLastLog, none},
        {idMenuConvertAllLog, &MainFrame::OnConvertAllLog, none},
        {idMenuOpenLastLog, &MainFrame::OnOpenLastLog, none},
        {idMenuConvertTriggerFrameToVezaLog, &MainFrame::OnConvertTriggerFrameToVeza, none},
    });
    m_heldCommandsBound = std::make_unique<wxTimer>(this);
    Bind(
        wxEVT_TIMER,
        [this](wxTimerEvent&) {
            tellHeldCommandsLost(
                wxString::Format("the ECU was not found again within %d s", HeldCommandsBoundS));
        },
        m_heldCommandsBound->GetId());
    Bind(EVT_CONFIG_DOWNLOAD_FINISHED, &MainFrame::FirmwareConfigDownloaded, this);
    Bind(wxEVT_QUOR_DEVICE_CONTROLLER, &MainFrame::OnLinkSettledForHeldCommands, this);
    // The link tells the commands it did not send to the ECU that answers; those told together (a queue of
    // them dropped at once) share one box.
    Bind(wxEVT_GENERAL, [this](GeneralEvent& event) {
        event.Skip();
        if (event.GetString() != QuorDeviceController::CommandNotRun)
            return;
        const wxVariantHash values = event.GetValues();
        const auto value = [&values](const char* key) { return textOf(values, key); };
        const wxString command = value("command").empty() ? wxString("A command") : value("command");
        const bool first = m_notRunByLink.empty();
        std::vector<wxString>& names = m_notRunByLink[{value("unit"), value("answers")}];
        if (std::find(names.begin(), names.end(), command) == names.end())
            names.push_back(command);
        if (first)
            CallAfter([this] {
                std::map<std::pair<wxString, wxString>, std::vector<wxString>> told;
                told.swap(m_notRunByLink);
                for (const auto& [units, commands] : told)
                {
                    wxString names;
                    for (const wxString& command : commands)
                        names << (names.empty() ? "" : ", ") << command;
                    tellNotRunOnThisEcu(names, units.first, units.second);
                }
            });
    });
    // A command the link has no form for is told as the link refuses it, while it is being given.
    Bind(wxEVT_GENERAL, [this](GeneralEvent& event) {
        event.Skip();
        if (event.GetString() != QuorDeviceController::CommandNotSent)
            return;
        const wxVariantHash values = event.GetValues();
        const auto value = [&values](const char* key) { return textOf(values, key); };
        const auto unanswered = values.find("unanswered");
        tellNotSent(value("command"), value("reason"), false,
                    unanswered != values.end() && unanswered->second.GetBool());
    });
    Bind(wxEVT_GENERAL, [this](GeneralEvent& event) {
        event.Skip();
        if (event.GetString() != QuorDeviceController::BurnsNotConfirmed)
            return;
        const wxVariantHash values = event.GetValues();
        const auto count = [&values](const char* key) {
            const auto found = values.find(key);
            return found == values.end() ? 0L : std::max(0L, found->second.GetLong());
        };
        tellBurnsNotConfirmed(count("unsent"), count("unanswered"));
    });
    Bind(QUOR_FIRMWARE_CONFIG_UPLOADED, &MainFrame::OnFirmwareConfigUploaded, this);
    Bind(wxEVT_FWUPLOADED, &MainFrame::OnFirmwareUploaded, this);
    Bind(FWUW_CLOSED, &MainFrame::OnFirmwareUpgradeWizardClosed, this);
    SetDropTarget(new MainFrameDropTarget(this));
}

// ---- the existing entry points ------------------------------------------------------------------

bool MainFrame::OpenLogFile(const wxString& path)
{
    if (!m_controllerReady || !m_controller->selectInputFile(path))
    {
        ErrorPresenter::get().showError("QuorDesk message", "The log \"" + path + "\" cannot be opened.");
        return false;
    }
    RecentQuorFiles::updateFile(path, true);
    tellIfLogIsCut(path);
    m_layoutHandler->SendObject(TBN_LOG_OPENED, nullptr, "");
    m_layoutHandler->SendObject(TBN_REPLAY, m_controller->getFilePlayCommander(), "");
    m_layoutHandler->SendObject(TBN_INPUT_LOG_FILE, nullptr, "");
    // The window is rebuilt for the log's description, so its gauge groups show and follow the replay.
    afterFileInput(" Log: " + wxFileName(path).GetName());
    return true;
}

void MainFrame::tellIfLogIsCut(const wxString& path)
{
    LogHistoryBase* history = m_controller->getLogHistory();
    tellIfCut(history ? history->getLogBuffer() : nullptr, path);
}

void MainFrame::loadLastLogFile(bool now)
{
    const wxArrayString& recent = RecentQuorFiles::getRecentFiles(true, 10);
    if (recent.empty() || recent[0].empty())
        return;
    const wxString path = recent[0];
    if (now)
        OnOpenQuorLog(path);
    else
        CallAfter([this, path] { OnOpenQuorLog(path); });
}

// ---- opening logs --------------------------------------------------------------------------------

void MainFrame::OnSelectGaugeInput(wxCommandEvent& event)
{
    const int id = event.GetId();
    if (id == MENU_ID_OPEN_QUORLOG)
        OnOpenQuorLog(SHOW_DIALOG);
    else if (id == idSelectInputECUFast)
    {
        if (!m_controllerReady)
            return;
        m_controller->selectInputECU();
        m_layoutHandler->SendObject(TBN_INPUT_ECU, nullptr, "");
    }
    else if (id == MENU_ID_OPEN_QUORCFG)
        OnOpenQuorCfg(SHOW_DIALOG);
    else if (id == MENU_ID_OPEN_QUORLOG_SEPARATED)
    {
        wxString path;
        if (chooseFile(this, wxString(), DirHelper::GetPath(DH_WORKDIR, true), wxString(), LOG_WILDCARD,
                       false, path))
            openLogSeparated(path, true);
    }
    showInputInMenu();
}

void MainFrame::showInputInMenu()
{
    if (!m_inputMenu || !m_controllerReady)
        return;
    // The menu's radio entries move their check when clicked, before the choice is made: a cancelled file
    // dialog or a file that cannot be read would leave it on an input that is not shown, and the checked
    // entry of the input that is shown gives no event when chosen again.
    int id = idSelectInputECUFast;
    if (m_controller->getInputKind() == QuorDeskController::INPUT_KIND_LOG)
        id = MENU_ID_OPEN_QUORLOG;
    else if (m_controller->getInputKind() == QuorDeskController::INPUT_KIND_CONFIG)
        id = MENU_ID_OPEN_QUORCFG;
    if (wxMenuItem* item = m_inputMenu->FindItem(id))
        if (!item->IsChecked())
            item->Check(true);
}

void MainFrame::OnMenuOpen(wxMenuEvent& event)
{
    event.Skip();
    m_openMenus.insert(event.GetMenu());
    m_pointerAtMenuClose.reset();
    if (event.GetMenu() == m_inputMenu)
        showInputInMenu();
}

void MainFrame::OnMenuClose(wxMenuEvent& event)
{
    event.Skip();
    m_openMenus.erase(event.GetMenu());
    if (m_openMenus.empty())
        m_pointerAtMenuClose = wxGetMousePosition();
}

void MainFrame::openLogSeparated(const wxString& path, bool floating)
{
    // The log is read while events go on: a close asked meanwhile waits for the open.
    const FileOpening opening(this);
    // A bad log is told as the main window tells it; no frame opens for it.
    if (!tellIfLogCannotOpen(path))
        return;
    wxVariantHash params;
    params["parent"] = wxVariant(static_cast<wxObject*>(this));
    params["logfile"] = path;
    params["floating"] = floating;
    RecentQuorFiles::updateFile(path, true);
    CreateRecentFilesMenu(1);
    m_layoutHandler->RefreshRecentFilesOnWScreen();
    // The core lives as long as its frame; one that could not start is gone at once.
    auto* core = new QuorDeskCore(params);
    if (!core->Init())
    {
        delete core;
        box(unreadableLogText(path), "Error", wxOK | wxICON_ERROR);
        return;
    }
    auto* history = dynamic_cast<LogHistoryBase*>(core->getContext()->getObject("LogHistoryBase"));
    tellIfCut(history ? history->getLogBuffer() : nullptr, path, core->getFrame());
    core->setToForeground();
}

wxString MainFrame::unreadableLogText(const wxString& path)
{
    return "The log file cannot be read:\n" + path + "\nIt is damaged or no log of this program.";
}

bool MainFrame::tellIfLogCannotOpen(const wxString& path)
{
    // Only a file that is gone is offered for removal from the recent list; one that is there but empty is
    // told as such.
    if (!wxFileName::FileExists(path))
    {
        askToForgetFile(path, true);
        return false;
    }
    if (wxFileName::GetSize(path) == 0)
    {
        box("The log file is empty:\n" + path, "Error", wxOK | wxICON_ERROR);
        return false;
    }
    return true;
}

void MainFrame::askToForgetFile(const wxString& path, bool isLog)
{
    if (box(NOT_AVAILABLE, "Error", wxYES_NO | wxICON_ERROR) != wxYES)
        return;
    RecentQuorFiles::deleteFile(path, isLog);
    CreateRecentFilesMenu(isLog ? 1 : 2);
    m_layoutHandler->RefreshRecentFilesOnWScreen();
}

void MainFrame::OnOpenQuorLog(const wxString& requested)
{
    const FileOpening opening(this);
    wxString path = requested;
    if (path == SHOW_DIALOG)
    {
        wxString folder = recentFolder(true);
        if (folder.empty())
            folder = DirHelper::GetPath(DH_WORKDIR, true);
        if (!chooseFile(this, wxString(), folder, wxString(), LOG_WILDCARD, false, path))
            return;
    }
    if (!m_controllerReady)
        return;

    if (m_controller->isECUOnline())
    {
        MsgDlgExtraButtonsObjArray buttons;
        buttons.Add(MsgDlgExtraButtons(ID_SEPARATED_FRAME, "Open log to separated frame"));
        const int answer = box("ECU is online!\n\nDo you really want to open the log file?", "Confirm",
                               wxYES_NO | wxICON_QUESTION, buttons);
        if (answer == ID_SEPARATED_FRAME)
        {
            openLogSeparated(path, true);
            return;
        }
        if (answer != wxYES)
            return;
    }

    // The input and the dashboard stay as they were for a log that cannot open.
    if (!tellIfLogCannotOpen(path))
        return;

    auto* groups = QuorContextHelper::getObjectAs<GaugeGroupManager>("GaugeGroupManager");
    if (groups)
        groups->hideAndSaveGroups();

    // A truncated or foreign file: the controller refuses it and gives the previous input back.
    if (!m_controller->selectInputFile(path))
    {
        if (groups)
            groups->restoreGroups();
        box(unreadableLogText(path), "Error", wxOK | wxICON_ERROR);
        return;
    }

    m_layoutHandler->SendObject(TBN_INPUT_LOG_FILE, nullptr, "");
    m_layoutHandler->SendObject(TBN_LOG_OPENED, nullptr, "");
    m_layoutHandler->SendObject(TBN_REPLAY, m_controller->getFilePlayCommander(), "");
    DirHelper::SetWorkDirToFolderOf(path);
    RecentQuorFiles::updateFile(path, true);
    CreateRecentFilesMenu(1);
    tellIfLogIsCut(path);
    afterFileInput(" Log: " + wxFileName(path).GetName());
}

void MainFrame::afterFileInput(const wxString& stateText)
{
    showInputInMenu();
    // The link was stopped without its stopped event: the gauges are told that the ECU's last live values
    // are no longer coming, and once rebuilt show the log's first record (the replay's position stays).
    RealtimeStopped();
    m_connectedEcu.clear();
    RebuildGUI();
    m_builtOnFile = true;
    if (m_controller->getInputKind() == QuorDeskController::INPUT_KIND_LOG && m_controller->getLogHistory())
        m_controller->getLogHistory()->refresh(0, false);
    Logger::log(LOG_MESSAGE, "MainFrame - input:" + stateText);
    setStatusBarFieldText(SB_FIELD_STATE, stateText);
    // The rebuild emptied the status bar: no live records come while a file is the input.
    setStatusBarFieldText(SB_FIELD_RT_FLOW, "N/A");
    // The device tools show the link as stopped: the file is the input now.
    QuorDeviceControllerEvent stopped(QDC_EVENT_STOPPED);
    DeviceInfo none;
    none.m_deviceKind = -1;
    none.m_ecuMode = -1;
    stopped.setDeviceInfo(none);
    wxPostEvent(m_layoutHandler.get(), stopped);
    m_layoutHandler->RefreshRecentFilesOnWScreen();
    if (m_controller->getDevice() == ECUInfo::DEVICE_K7 &&
        QDPreferences::GetValueLong("/general/auto_config_sanity_check") != 0)
        validateConfig();
    CompareFWCompTimeAndQDTime();
}

void MainFrame::OnFileOpenDlg(wxCommandEvent&)
{
    wxString folder = recentFolder(true);
    if (folder.empty())
        folder = DirHelper::GetPath(DH_WORKDIR, true);
    wxVariantHash args;
    args["title"] = "Open QUOR related files";
    args["folder"] = folder;
    args["type"] = 7L;
    openWindowByName("FileOpenDlg", args);
}

void MainFrame::openChosenFile(const wxString& path, int result)
{
    if (result == wxID_OK)
        DropFiles(wxArrayString(1, &path));
    else if (result == wxID_YES && path.Upper().EndsWith(".QUORLOG"))
        openLogSeparated(path, false);
}

bool MainFrame::DropFiles(const wxArrayString& files)
{
    if (files.size() != 1 || !wxFileName::FileExists(files[0]))
        return false;
    const wxString path = files[0];
    const wxString extension = wxFileName(path).GetExt().Lower();
    if (extension == "quorcfg")
        OnOpenQuorCfg(path);
    else if (extension == "quorlog")
        OnOpenQuorLog(path);
    else if (extension == "triggerlog")
    {
        wxVariantHash args;
        args["file"] = path;
        openWindowByName("TriggerLogGraph", args);
    }
    else
        return false;
    return true;
}

// ---- opening configurations ---------------------------------------------------------------------

void MainFrame::OnOpenQuorCfg(const wxString& requested)
{
    const FileOpening opening(this);
    if (!m_controllerReady)
        return;
    QuorDeviceController* device = m_controller->getDeviceController();
    if (device && device->isConnected())
    {
        if (!device->isK7() && !device->isZelta())
        {
            m_controller->setECUOnline(false);
            openQuorCfg(requested);
            return;
        }
        // The file is chosen before the question: what can be done with it online depends on its kind
        // (an MSQ file goes into the configuration by name, a configuration file is uploaded).
        wxString path = requested;
        if (path == SHOW_DIALOG && !chooseConfigFile(path))
            return;
        if (!wxFileName::FileExists(path))
        {
            askToForgetFile(path, false);
            return;
        }
        // An MSQ file gets the same choice before any of its values goes out; one written for another
        // firmware is asked about first.
        STDataMgrBase* st = m_controller->getSTDataMgr();
        if (isMsqFile(path) && !msqFitsTheEcu(path, st ? st->m_deviceModel : nullptr))
            return;
        const auto& prompt = FileCommandServices::get().connectedConfigPrompt;
        const int flags = device->isZelta() ? 13 : 15;
        const ConnectedConfigAnswer answer =
            prompt ? prompt(this, flags) : FileCommandDefaults::connectedConfigPrompt(this, flags);
        auto upload = [this, &path](int currentSet, int target) {
            getFirmwareConfigUIManager()->uploadConfigFile(path, currentSet, target);
            RecentQuorFiles::updateFile(path, false);
            CreateRecentFilesMenu(2);
        };
        switch (answer)
        {
        case ConnectedConfigAnswer::Upload:
            upload(-1, uploadConfigTypeOf(UploadTarget::BothTables));
            break;
        case ConnectedConfigAnswer::UploadAdvanced: {
            const int active = activeConfigSet();
            const auto& choose = FileCommandServices::get().chooseUploadTarget;
            const UploadTarget target =
                choose ? choose(this, active) : FileCommandDefaults::chooseUploadTarget(this, active);
            if (target == UploadTarget::Cancel)
                break;
            Logger::logf(LOG_MESSAGE, "uploadConfigType: %d", uploadConfigTypeOf(target));
            upload(active, uploadConfigTypeOf(target));
            break;
        }
        case ConnectedConfigAnswer::Verify:
            getFirmwareConfigUIManager()->verifyConfigFromFile(path);
            break;
        case ConnectedConfigAnswer::GoOffline:
            // "Go offline": the link stops, then the file is opened as the input offline.
            m_controller->setECUOnline(false);
            openQuorCfg(path);
            break;
        case ConnectedConfigAnswer::Cancel:
            break;
        }
        return;
    }
    openQuorCfg(requested);
}

bool MainFrame::chooseConfigFile(wxString& path)
{
    wxString folder = recentFolder(false);
    wxString preselected;
    if (!folder.empty())
        Logger::log(LOG_MESSAGE, "MainFrame::openQuorCfg() - folder: " + folder);
    else if (!LogDirManager::checkForUsedECU())
    {
        folder = DirHelper::UserSampleConfigs();
        // The samples hold one configuration per firmware: the one of the firmware the program shows (the
        // ECU's, or the log's) is the one that fits.
        const MTConfigData* description = MTConfigHelper::getMTConfigData();
        const wxString sample = description && description->m_valid
                                    ? SampleLog::DefaultConfigNameOf(description->m_iniVersion)
                                    : wxString();
        if (!sample.empty() && wxFileName::FileExists(wxFileName(folder, sample).GetFullPath()))
            preselected = sample;
    }
    else
        folder = DirHelper::GetPath(DH_WORKDIR, true);
    return chooseFile(this, wxString(), folder, preselected, CFG_WILDCARD, false, path);
}

void MainFrame::openQuorCfg(const wxString& requested)
{
    if (!m_controllerReady)
        return;
    wxString path = requested;
    if (path == SHOW_DIALOG && !chooseConfigFile(path))
        return;
    if (!wxFileName::FileExists(path))
    {
        askToForgetFile(path, false);
        return;
    }
    DirHelper::SetWorkDirToFolderOf(path);
    if (wxFileName::GetSize(path) == 0)
    {
        userLog(UL_ERROR, "Can't open config: the file is empty: " + path);
        box("The configuration file is empty:\n" + path + "\nIt holds no settings to open or upload.",
            "Error", wxOK | wxICON_ERROR);
        return;
    }
    if (isMsqFile(path))
    {
        openMsq(path);
        return;
    }

    FirmwareConfigData header(path);
    FirmwareConfigParser parser(&header);
    parser.parseHeaderOnly(path);
    if (!parser.getErrors().empty())
    {
        // A file the reader refuses (one too large, say) is told by why, not by the header it could not read.
        const wxString refusal = parser.getErrors().toString();
        userLog(UL_ERROR, "Can't open config " + path + ": " + refusal);
        box("The configuration file \"" + wxFileName(path).GetFullName() + "\" cannot be opened:\n" +
                refusal + "\nNothing of it was taken; what was shown before stays.",
            "Error", wxOK | wxICON_ERROR);
        return;
    }
    if (header.m_header.empty())
    {
        // Without header lines the file names no firmware to show it with: the ECU's own firmware is
        // the only one it can be taken for, so it is uploaded while the ECU is connected.
        userLog(UL_ERROR, "Can't open config: no header in " + path);
        box("\"" + wxFileName(path).GetFullName() +
                "\" names no firmware (it has no header lines), so it cannot be opened without the ECU.\n"
                "Connect the ECU and open the file again to upload it to the ECU.",
            "Warning", wxOK | wxICON_WARNING);
        return;
    }
    FirmwareInfo info;
    RawLogHelper::fillFirmwareInfo(info, header.m_header);
    Logger::log(LOG_MESSAGE, "MainFrame::openQuorCfg() - ver: " + info.getFirmwareVersionText());

    if (info.getHeaderFile().empty() && fileNamesValues(path))
    {
        userLog(UL_ERROR, "Can't open config!");
        ErrorPresenter::get().userMessage("header_not_found",
                                          {{"firmware_version", info.getFirmwareVersionText()}});
        FirmwareUiPrompter::get().headerNotFound(info.getFirmwareVersionText());
        return;
    }
    wxString refusal;
    wxArrayString leftOut;
    QuorDeskController::ConfigShare share;
    if (!m_controller->selectInputQuorCfg(path, refusal, leftOut, &share))
    {
        userLog(UL_ERROR, "Can't open config " + path + ": " + refusal);
        box("The configuration file \"" + wxFileName(path).GetFullName() + "\" cannot be opened:\n" +
                refusal + "\n\nNothing of it was taken; what was shown before stays.",
            "Error", wxOK | wxICON_ERROR);
        return;
    }
    RecentQuorFiles::updateFile(path, false);
    CreateRecentFilesMenu(2);
    afterFileInput(" Config: " + wxFileName(path).GetName());
    const bool partial = share.given < share.values;
    if (!partial && leftOut.empty())
        return;
    wxString text = "The configuration file \"" + wxFileName(path).GetFullName() + "\" is opened";
    if (partial)
    {
        const wxString part =
            wxString::Format("it gives only %zu of the %zu bytes of firmware %s's values: every "
                             "byte it does not give is shown as 0, none as it was before.",
                             share.given, share.values, info.getFirmwareVersionText());
        userLog(UL_WARNING, "Config " + path + " opened, but " + part);
        text += ", but " + part;
        if (!share.partTables.empty())
        {
            text += "\nTables given in part:";
            for (const wxString& table : share.partTables)
                text += "\n    " + table;
        }
    }
    if (!leftOut.empty())
    {
        wxString items;
        for (const wxString& item : leftOut)
            items += "\n" + item;
        userLog(UL_WARNING, "Config " + path + " opened; not taken:" + items);
        text += (partial ? "\n\nThis of it reached no value:" : ", but this of it reached no value:") + items;
    }
    box(text, "Warning", wxOK | wxICON_WARNING);
}

void MainFrame::openMsq(const wxString& path)
{
    // An MSQ file names no firmware: its constants go by name into the configuration the program holds,
    // the description of the ECU or of the file opened before. Whatever the description has not, or
    // cannot hold, is named.
    const wxString file = wxFileName(path).GetFullName();
    MTConfigData* description = MTConfigHelper::getMTConfigData();
    STDataMgrFacade* st = m_controller->getSTDataMgr();
    if (!description || !description->m_valid || !st || !st->m_model)
    {
        box("Can't open " + file +
                ": an MSQ file names no firmware, and no firmware description is "
                "loaded.\nConnect the ECU, or open a configuration or log of its firmware first.",
            "Error", wxOK | wxICON_ERROR);
        return;
    }
    STDataIOMSQReader reader;
    if (!reader.read(path))
    {
        userLog(UL_ERROR, "Can't open config: " + reader.getError());
        box("Can't open config!\n" + reader.getError(), "Error", wxOK | wxICON_ERROR);
        return;
    }
    // Online the connected-ECU question comes first (OnOpenQuorCfg): what reaches this is shown, and
    // whatever differs from an ECU only waits as the user's changes, never written by itself.
    const STDataIOMSQReader::Applied applied = reader.applyTo(description->getSymbolMgr(), *st);
    st->updateRegisteredViewers();
    RecentQuorFiles::updateFile(path, false);
    CreateRecentFilesMenu(2);

    wxString text = wxString::Format("%zu constants of %s were applied to firmware %s",
                                     applied.symbols.size(), file, description->m_iniVersion);
    text += m_controller->isK7Online() ? wxString(" (not written to the ECU: they wait as changes to send)")
                                       : wxString(" (offline: shown, not written to an ECU)");
    text += ".";
    userLog(UL_INFO, text);
    if (!applied.leftOut.empty())
    {
        text += wxString::Format("\n\n%zu items were left out:", applied.leftOut.size());
        const size_t shown = std::min<size_t>(applied.leftOut.size(), MSQ_LEFT_OUT_SHOWN);
        for (size_t i = 0; i < shown; ++i)
            text += "\n  " + applied.leftOut[i];
        if (shown < applied.leftOut.size())
            text += "\n  ... (every one is listed in the log tab)";
        for (const wxString& line : applied.leftOut)
            userLog(UL_WARNING, "MSQ import left out " + line);
    }
    if (!applied.aliases.empty())
    {
        text += "\n\nThe file gives these bytes other values under other names:";
        for (const wxString& line : applied.aliases)
        {
            text += "\n  " + line;
            userLog(UL_WARNING, "MSQ import: " + line);
        }
    }
    box(text, "MSQ import",
        wxOK | (applied.leftOut.empty() && applied.aliases.empty() ? wxICON_INFORMATION : wxICON_WARNING));
}

// ---- saving, comparing and uploading configurations ---------------------------------------------

int MainFrame::activeConfigSet() const
{
    return m_configSwitchState ? m_configSwitchState->getConfigType() : -1;
}

FirmwareConfigUIManager* MainFrame::getFirmwareConfigUIManager()
{
    if (!m_firmwareConfigUIManager)
    {
        STDataMgrBase* st = m_controller->getSTDataMgr();
        m_firmwareConfigManager = std::make_shared<FirmwareConfigManager>(m_controller->getDeviceController(),
                                                                          st ? st->m_deviceModel : nullptr);
        m_firmwareConfigUIManager = std::make_shared<FirmwareConfigUIManager>(m_firmwareConfigManager.get(),
                                                                              UserLog::GetObserver(), this);
        // The edit road as it is when an upload starts.
        m_firmwareConfigUIManager->setEditRoad([this]() -> STDataMgrFacade* {
            return m_controllerReady ? m_controller->getSTDataMgr() : nullptr;
        });
    }
    return m_firmwareConfigUIManager.get();
}

bool MainFrame::savequorcfg(bool showErrors)
{
    if (!m_controllerReady)
        return false;
    wxString file, reason;
    const long result = ConfigFileSaver::SaveFromMemory(*m_controller->getFirmwareInfo(),
                                                        m_controller->getSTDataMgr()->m_model, file, &reason);
    static const char* const notices[][2] = {
        {"Firmware version is not available!", "Can't save config: firmware version is not available!"},
        {"Detected firmware version is not supported!",
         "Can't save config: detected firmware version is not supported!"},
        {"Detected firmware version is not installed!",
         "Can't save config: detected firmware version is not installed!"},
    };
    if (result >= ConfigFileSaver::NO_IDENTITY && result <= ConfigFileSaver::NO_HEADER)
    {
        if (showErrors)
        {
            userLog(UL_ERROR, notices[result][1]);
            notify(this, "Error", notices[result][0], NOTICE_ERROR, 5000);
        }
        return false;
    }
    if (result == ConfigFileSaver::WRITE_FAILED)
    {
        // Reported as the failure it is: a compare or firmware upload must not go on without the file.
        if (showErrors)
        {
            userLog(UL_ERROR, "Can't save config: " + reason);
            notify(this, "Error", "Can't save config!\n" + reason, NOTICE_ERROR, 5000);
        }
        return false;
    }
    notify(this, "Information", "Config file has been saved", NOTICE_INFO, 5000);
    userLog(UL_INFO, "Config has been saved as " + file);
    m_savedConfigFileName = file;
    return true;
}

void MainFrame::OnSaveQuorCfg(wxCommandEvent&)
{
    if (!m_controllerReady)
        return;
    FirmwareInfo& info = *m_controller->getFirmwareInfo();
    const auto refuse = [](const wxString& reason) {
        userLog(UL_ERROR, "Can't save config!");
        userLog(UL_ERROR, reason);
        ErrorPresenter::get().showError("Error", "Can't save config!\n" + reason);
    };
    if (info.isEmpty())
    {
        refuse("Firmware version is not available!");
        return;
    }
    if (!info.isValid())
    {
        refuse("Detected firmware version is not supported!");
        return;
    }
    // Without the firmware's header the file names no values; it is still whole when the description of
    // the firmware is loaded: its page lines carry every byte by place and its table lines the tables.
    const MTConfigData* description = MTConfigHelper::getMTConfigData();
    const bool described =
        description && description->m_valid && description->m_iniVersion == info.getFirmwareVersionText();
    if ((info.getHeaderFile().empty() || !wxFileName::FileExists(info.getHeaderFile())) && !described)
    {
        userLog(UL_ERROR, "Can't save config!");
        ErrorPresenter::get().userMessage("header_not_found",
                                          {{"firmware_version", info.getFirmwareVersionText()}});
        // Without the firmware's header the settings cannot be named in the file; the ECU can still
        // write its whole configuration itself, so that is offered while it is online, and what the
        // program holds is always kept by the MSQ export, which needs no header.
        const auto& prompt = FileCommandServices::get().saveConfigErrorPrompt;
        const bool online = m_controller->isECUOnline();
        const wxString version = info.getFirmwareVersionText();
        const wxString reason = "no firmware header for " + version + " in " +
                                DirHelper::GetPath(DH_FW_DESC, true) + " or " +
                                DirHelper::GetPath(DH_PROJECTS, true);
        userLog(UL_ERROR, reason);
        const SaveConfigAnswer answer =
            prompt ? prompt(this, version, online, reason)
                   : FileCommandDefaults::saveConfigErrorPrompt(this, version, online, reason);
        switch (answer)
        {
        case SaveConfigAnswer::WebTool:
            showWebTool();
            break;
        case SaveConfigAnswer::Download:
        case SaveConfigAnswer::DownloadTo:
            if (online)
                downloadConfig(answer == SaveConfigAnswer::DownloadTo);
            break;
        case SaveConfigAnswer::MsqExport: {
            wxCommandEvent command(wxEVT_MENU, idMenuExportMSQ);
            ExportMSQ(command);
            break;
        }
        case SaveConfigAnswer::Cancel:
            break;
        }
        return;
    }
    const wxString name = ConfigFileSaver::DefaultName(
        info, m_configSwitchState ? m_configSwitchState->getConfigTypeString() : wxString());
    Logger::log(LOG_MESSAGE, "config file: " + name);
    wxString path;
    if (!chooseFile(nullptr, "Save config", DirHelper::GetPath(DH_WORKDIR, true),
                    wxFileName(name).GetFullName(), "Quor config file (*.quorcfg)|*.quorcfg", true, path))
        return;
    Logger::log(LOG_MESSAGE, "-----MainFrame::OnSaveQuorCfg() - " + path);
    wxString reason;
    if (ConfigFileSaver::WriteTo(path, info, m_controller->getSTDataMgr()->m_model, &reason))
    {
        notify(this, "Information", "Config Saved!", NOTICE_INFO, 1000);
        // The notice goes by itself: the status line and the user log keep where the file went and whether
        // the copy it was written from was the ECU's, which is only as good as the file.
        wxString brief;
        const wxString text = "Config file saved to " + path + ". " + savedConfigSource(brief);
        userLog(UL_INFO, text);
        if (m_statusBar)
        {
            // The status line is narrow: the file's name and whose values; the user log has the whole.
            m_statusBar->SetStatusText(wxFileName(path).GetFullName() + " saved: " + brief, 0);
        }
        return;
    }
    userLog(UL_ERROR, "Can't save config: " + reason);
    ErrorPresenter::get().showError("Error", "Can't save config!\n" + reason);
}

wxString MainFrame::savedConfigSource(wxString& brief)
{
    const int kind = m_controller->getInputKind();
    if (kind == QuorDeskController::INPUT_KIND_LOG)
    {
        brief = "the log's values";
        return "It holds the configuration of the log shown.";
    }
    if (kind == QuorDeskController::INPUT_KIND_CONFIG)
    {
        brief = "the opened file's values";
        return "It holds the configuration file shown.";
    }
    if (!m_controller->isECUOnline())
    {
        brief = "the program's last copy, the ECU is not answering";
        return "The ECU is not answering: it holds the program's last copy of the ECU's values, not values "
               "read from the ECU now.";
    }
    STDataMgrFacade* st = m_controller->getSTDataMgr();
    const wxArrayString unsent = st ? st->getUnsentSymbols() : wxArrayString();
    if (!unsent.empty())
    {
        brief = "the program's values, with changes not sent to the ECU";
        return wxString::Format("It holds the program's values: %u item(s) hold changes not sent to the ECU "
                                "(",
                                static_cast<unsigned>(unsent.size())) +
               wxJoin(unsent, ',', 0) + ").";
    }
    brief = "the ECU's values";
    return "It holds the ECU's values.";
}

ConfigDownloadDirector* MainFrame::configDownloadDirector()
{
    if (m_configDownloadDirector)
        return m_configDownloadDirector.get();
    QuorDeviceController* device = m_controllerReady ? m_controller->getDeviceController() : nullptr;
    if (!device || !m_eventDispatcher)
        return nullptr;
    // The director reports to its own handlers: the quick upgrade's director posts its end to this
    // window too, and that end must not continue a compare or an upload of this window.
    // Its boxes go through the program's message boxes like every other of this window.
    m_configDownloadDirector = std::make_unique<ConfigDownloadDirector>(nullptr, device);
    m_configDownloadDirector->m_showMessages = false;
    m_configDownloadDirector->Bind(wxEVT_INPUT, [this](InputEvent& event) {
        event.Skip();
        if (event.GetPacket().getType() != VezaTypesHelper::VEZA_TABLES_END)
            return;
        const wxString file = m_configDownloadDirector->m_fileName;
        userLog(UL_INFO, "Config has been downloaded to " + file);
        wxCommandEvent done(EVT_CONFIG_DOWNLOAD_FINISHED);
        done.SetString(file);
        AddPendingEvent(done);
    });
    m_configDownloadDirector->Bind(wxEVT_COMMUNICATION, [this](CommunicationEvent& event) {
        event.Skip();
        // Compare saved the program's pages before its download began: that file stays. (Its chained step
        // may have been dropped already by the link's error.)
        const wxString kept = m_downloadCommand == commandName(idCompareFirmwareConfigs)
                                  ? "the program's pages are kept in " + m_savedConfigFileName +
                                        ", nothing of the ECU's was saved"
                                  : wxString("nothing was saved");
        // Nothing was downloaded: no chained step may wait for it.
        m_compareAfterDownload = false;
        m_uploadFirmwareAfterDownload = false;
        // Not run as another ECU answers: the link's box names the command, nothing reached that ECU.
        if (event.getReason() == FirmwareVerifyController::NotRunReason)
            return;
        // The box names the command and the cause: the user decides from it whether to try again.
        const wxString text = OperationEnd::text(m_downloadCommand.empty() ? commandName(idMenuConfigDownload)
                                                                           : m_downloadCommand,
                                                 event.inWords(), kept);
        userLog(UL_ERROR, text);
        ModalQueue::Later(this, [text] { box(text, "Error", wxOK | wxICON_ERROR); });
    });
    m_configDownloadLinkRelay = std::make_unique<wxEvtHandler>();
    m_configDownloadLinkRelay->Bind(wxEVT_COMMUNICATION, [this](CommunicationEvent& event) {
        if (m_configDownloadDirector)
            m_configDownloadDirector->onCommunicationEvent(event);
        event.Skip();
    });
    m_eventDispatcher->addEventHandler(m_configDownloadLinkRelay.get());
    return m_configDownloadDirector.get();
}

void MainFrame::releaseConfigDownloadDirector()
{
    if (m_configDownloadLinkRelay && m_eventDispatcher)
        m_eventDispatcher->removeEventHandler(m_configDownloadLinkRelay.get());
    m_configDownloadLinkRelay.reset();
    m_configDownloadDirector.reset();
}

// ---- log file commands --------------------------------------------------------------------------

void MainFrame::OnQuorLogStartNew(wxCommandEvent&)
{
    if (!m_controllerReady)
        return;
    if (!m_controller->canStartQuorLog())
    {
        box(QuorDeskController::NoQuorLogText(), "Start new quorlog", wxOK | wxICON_INFORMATION);
        return;
    }
    if (m_controller->isECULog())
        m_controller->setECULog(false, false);
    m_controller->setECULog(true, false);
}

void MainFrame::OnSaveLogBuffer(wxCommandEvent&)
{
    // The save reads a copy that shares the stored packets: the live history goes on taking new ones.
    auto* main = dynamic_cast<LogHistoryMgr*>(m_controller->getLogHistory());
    if (!main)
        return;
    auto copy = std::make_shared<LogHistoryMgr>(*main);
    (new SaveLogBufferDialog(this, copy.get(), *m_controller->getFirmwareInfo(), wxString(), -1, -1, copy))
        ->Show();
}

void MainFrame::OnQuorLogViewer(wxCommandEvent&)
{
    openWindowByName("QuorLogViewer");
}

void MainFrame::OnRawConvert(wxCommandEvent&)
{
    openWindowByName("Raw2HighConverterDialog");
}

void MainFrame::OnConvertLastLog(wxCommandEvent&)
{
    const wxString folder = DirHelper::GetPath(DH_WORKDIR, true);
    const wxString newest = DirLoader::NewestFile(folder, "*.quorlog");
    if (newest.empty())
    {
        userLog(UL_ERROR, "Couldn't find \"*.quorlog\" in dir: " + folder);
        return;
    }
    wxVariantHash args;
    args["inputs"] = wxVariant(wxArrayString(1, &newest));
    openWindowByName("Raw2HighConverterDialog", args);
}

void MainFrame::OnConvertAllLog(wxCommandEvent&)
{
    const wxString folder = DirHelper::GetPath(DH_WORKDIR, true);
    Logger::log(LOG_MESSAGE, "MainFrame::OnConvertAllLog: " + folder);
    const wxArrayString logs = listFiles(folder, "*.quorlog");
    if (logs.empty())
    {
        userLog(UL_ERROR, "Couldn't find \"*.quorlog\" in dir: " + folder);
        return;
    }
    wxArrayString inputs;
    for (const wxString& log : logs)
    {
        wxFileName csv(log);
        csv.SetExt("csv");
        if (csv.FileExists() && csv.IsFileReadable())
            continue;
        Logger::log(LOG_MESSAGE, "fileName: " + log);
        inputs.Add(log);
    }
    if (inputs.empty())
        return;
    wxVariantHash args;
    args["inputs"] = wxVariant(inputs);
    openWindowByName("Raw2HighConverterDialog", args);
}

void MainFrame::OnOpenLastLog(wxCommandEvent&)
{
    const wxString folder = DirHelper::GetPath(DH_WORKDIR, true);
    const wxString csv = DirLoader::NewestFile(folder, "*.csv");
    if (csv.empty())
    {
        ErrorPresenter::get().showInfo("View last log with Ext. Viewer",
                                       "There is no converted log (*.csv) in " + folder +
                                           " to view.\nTools > Convert last quorlog to csv makes one.");
        return;
    }
    // The chosen viewer when it is there, else the desktop's program for the file's type. Each path is
    // one argument: no shell reads the line, so blanks and quotes in names do nothing.
    const wxString viewer = QDPreferences::GetValue("/general/extlogviewer");
    std::vector<wxString> argv;
    argv.push_back(!viewer.empty() && wxFileName::FileExists(viewer) ? viewer : wxString("xdg-open"));
    argv.push_back(csv);
    Logger::log(LOG_MESSAGE, "MainFarme::OnOpenLastLog() command: " + argv[0] + " " + argv[1]);
    const auto& execute = FileCommandServices::get().execute;
    if (execute)
        execute(argv);
    else
        FileCommandDefaults::execute(argv);
}

void MainFrame::OnConvertTriggerFrameToVeza(wxCommandEvent&)
{
    openWindowByName("TriggerFrameLogConverterDialog");
}

// ---- windows opened by name -----------------------------------------------------------------------

void MainFrame::openWindowByName(const wxString& window, const wxVariantHash& args)
{
    const auto& open = FileCommandServices::get().openWindow;
    if (open ? open(window, this, args) : WindowRegistry::OpenWindow(window, this, args))
        return;
    WindowRegistry::Tell(window);
}
