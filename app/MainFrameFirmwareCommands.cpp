// The main window's configuration and firmware commands: download, compare, validate, upload and verify a
// configuration, the EEPROM's save, the firmware's information, upload and verify, the reboot, the files
// updater.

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
#include "comm/device/QuorDeviceController.h"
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
#include "dialogs/UserDialogManager.h"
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

void MainFrame::downloadConfig(bool askForFile)
{
    ConfigDownloadDirector* director = configDownloadDirector();
    // A download on its way already ends with the event the waiting steps need.
    if (director && director->isRunning())
    {
        userLog(UL_INFO, "A config download is running; its file is told when it ends.");
        return;
    }
    // Reached from another command too (a save of the tune that offers the download).
    if (holdWhileTheEcuIsRead(commandName(askForFile ? idMenuConfigDownloadTo : idMenuConfigDownload),
                              [this, askForFile] { downloadConfig(askForFile); }))
        return;
    QuorDeviceController* device = m_controllerReady ? m_controller->getDeviceController() : nullptr;
    const bool k7 = device && device->isConnected() && device->isK7();
    m_downloadCommand = commandName(m_compareAfterDownload ? idCompareFirmwareConfigs
                                    : askForFile           ? idMenuConfigDownloadTo
                                                           : idMenuConfigDownload);
    if (director && k7 && director->saveDeviceConfig(askForFile, true))
        return;
    // Nothing will finish: no chained step may wait for this download.
    m_compareAfterDownload = false;
    m_uploadFirmwareAfterDownload = false;
    if (!k7)
    {
        ErrorPresenter::get().userMessage("ecu_not_found_1", {});
        box(ECU_NOT_DETECTED, "Error", wxOK | wxICON_ERROR);
    }
}

void MainFrame::OnConfigDownload(wxCommandEvent& event)
{
    downloadConfig(event.GetId() == idMenuConfigDownloadTo);
}

void MainFrame::OnCompareFirmwareConfigs(wxCommandEvent&)
{
    // The comparison needs the ECU's own dump: without the ECU no tune file is written for it.
    if (!m_controllerReady || !m_controller->isECUOnline())
    {
        box(ECU_NOT_DETECTED, wxMessageBoxCaptionStr, wxOK | wxCENTRE);
        return;
    }
    if (!savequorcfg(true))
        return;
    m_compareAfterDownload = true;
    downloadConfig(false);
}

void MainFrame::FirmwareConfigDownloaded(wxCommandEvent& event)
{
    // The director has resumed the link when its download ended; a second resume here would start a
    // second link on the port while the first one runs.
    m_downloadedConfigFileName = event.GetString();
    box("Config download completed successfully!\n" + m_downloadedConfigFileName, "Information",
        wxOK | wxICON_INFORMATION);
    if (m_uploadFirmwareAfterDownload)
    {
        m_uploadFirmwareAfterDownload = false;
        uploadFirmware();
        return;
    }
    if (m_compareAfterDownload)
        compareConfigs();
}

void MainFrame::compareConfigs()
{
    m_compareAfterDownload = false;
    Logger::log(LOG_MESSAGE, "m_savedConfigFileName: " + m_savedConfigFileName);
    Logger::log(LOG_MESSAGE, "m_downloadedConfigFileName: " + m_downloadedConfigFileName);
    StringHash saved, downloaded;
    FirmwareConfigHashParser(saved).parse(m_savedConfigFileName, true);
    FirmwareConfigHashParser(downloaded).parse(m_downloadedConfigFileName, true);
    const wxArrayString differences = FirmwareConfigHashChecker::Check(saved, downloaded);
    if (differences.empty())
    {
        box("Config files are identical.", "FirmwareConfigCompare", wxOK | wxICON_INFORMATION);
        return;
    }
    userLog(UL_WARNING, "Config files aren't identical.\nSee log tab for details.");
    userLog(UL_INFO, "Saved config file: " + m_savedConfigFileName);
    userLog(UL_INFO, "Downloaded config file: " + m_downloadedConfigFileName);
    for (const wxString& line : differences)
        userLog(UL_WARNING, line);
    box("Config files aren't identical.\nSee log tab for details.", "FirmwareConfigCompare",
        wxOK | wxICON_EXCLAMATION);
}

void MainFrame::validateConfig()
{
    if (!m_controllerReady)
        return;
    // The report's entries open the dialogs that hold the settings they name.
    bool shown = false;
    const int state = ConfigValidatorHelper::validate(
        m_controller->getFirmwareInfo(), m_controller->getSTDataMgr()->m_model, m_userDialogManager.get(),
        ConfigValidatorHelper::MODE_SHOW_CHANNELS, &shown);
    // The check's window, when it opens, names each finding and what to change: the notice would tell the
    // same again.
    if (shown)
        return;
    if (state == ConfigValidatorMgr::BS_ONE_ERROR)
        notify(this, "Validation Error",
               "The configuration breaks a validation rule.\nPress 'Validate config' button for further "
               "details.",
               NOTICE_ERROR, 10000);
    else if (state == ConfigValidatorMgr::BS_ERRORS)
        notify(this, "Validation Error",
               "There are too many validation errors.\nPress 'Validate config' button for further details.",
               NOTICE_ERROR, 10000);
    else if (state == ConfigValidatorMgr::BS_THREE_WARNINGS || state == ConfigValidatorMgr::BS_WARNINGS)
        notify(this, "Validation Warning",
               "There are too many validation warnings.\nPress 'Validate config' button for further details",
               NOTICE_WARNING, 10000);
}

void MainFrame::OnFirmwareConfigUploaded(wxThreadEvent&)
{
    // The check names its values through the firmware's header; without one it could only warn again that
    // the header is missing, which the user was told when the ECU came online.
    if (m_controllerReady && m_controller->getDevice() == ECUInfo::DEVICE_K7 &&
        QDPreferences::GetValueLong("/general/auto_config_sanity_check") != 0 && !m_firmwareJustUploaded &&
        !m_controller->getFirmwareInfo()->getHeaderFile().empty())
        validateConfig();
}

int MainFrame::helperIsAlphaN(SymbolMgr* symbols)
{
    STDataMgrBase* st = m_controllerReady ? m_controller->getSTDataMgr() : nullptr;
    if (!symbols || !st)
        return -1;
    if (Symbol* alphan = symbols->getSymbol("alphan"))
        return st->getDataFromViewerModel(*alphan, 0, 0) != 0 ? 1 : 0;
    Symbol* a = symbols->getSymbol("hybrid_rpm_a");
    Symbol* m = symbols->getSymbol("hybrid_rpm_m");
    if (a && m)
        return st->getDataFromViewerModel(*a, 0, 0) != 0 || st->getDataFromViewerModel(*m, 0, 0) != 0 ? 1 : 0;
    return -1;
}

void MainFrame::OnUploadQuorCfg2(wxCommandEvent&)
{
    openWindowByName("QuorCfg2Upload");
}

void MainFrame::OnAudiConfigUpload(wxCommandEvent&)
{
    openWindowByName("ProjectConfigUpload");
}

void MainFrame::UploadConfigFromProject(ProjectIF* project)
{
    if (!m_controllerReady || !project)
        return;
    FirmwareConfigUIManager* ui = getFirmwareConfigUIManager();
    ui->setProject(project);
    ui->uploadConfigFromProject(-1, 2);
}

void MainFrame::OnConfigUpload(wxCommandEvent&)
{
    getFirmwareConfigUIManager()->easyUploadConfig(-1, 2);
}

void MainFrame::OnFilteredConfigUpload(wxCommandEvent&)
{
    getFirmwareConfigUIManager()->filteredConfigUpload(-1, 2);
}

void MainFrame::OnConfigSwitchUpload(wxCommandEvent&)
{
    const int active = activeConfigSet();
    const auto& choose = FileCommandServices::get().chooseUploadTarget;
    const UploadTarget target =
        choose ? choose(this, active) : FileCommandDefaults::chooseUploadTarget(this, active);
    if (target != UploadTarget::Cancel)
        getFirmwareConfigUIManager()->easyUploadConfig(active, uploadConfigTypeOf(target));
}

void MainFrame::OnConfigVerify(wxCommandEvent&)
{
    getFirmwareConfigUIManager()->verifyConfigFromFile(wxString());
}

void MainFrame::ExportMSQ(wxCommandEvent&)
{
    if (!m_controllerReady)
        return;
    // One road for both sources (an open file, the ECU): the controller names the file, and a file
    // already there is replaced only when the user says so.
    const auto mayReplace = [](const wxString& path) {
        return box("The file \"" + path + "\" exists already.\nDo you want to replace it?", "Confirm",
                   wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION) == wxYES;
    };
    wxString written, reason;
    wxArrayString leftOut;
    if (m_controller->saveMSQ(written, &reason, mayReplace, &leftOut))
    {
        if (leftOut.empty())
        {
            box("MSQ file has been saved to: " + written, wxMessageBoxCaptionStr, wxOK | wxCENTRE);
            return;
        }
        // A value the program cannot compute is not written as another: the tuner learns which are
        // missing before the file is taken for the whole tune.
        wxString text = "MSQ file has been saved to: " + written +
                        wxString::Format("\n\n%zu constant(s) are not in it: their values cannot be computed "
                                         "from the configuration's bytes.",
                                         leftOut.size());
        // Every one is named: the box tells what the written file holds, and scrolls a long list.
        for (const wxString& line : leftOut)
        {
            text += "\n  " + line;
            userLog(UL_WARNING, "MSQ export left out " + line);
        }
        box(text, "MSQ export", wxOK | wxICON_WARNING | wxCENTRE);
    }
    else if (!reason.empty())
        ErrorPresenter::get().showError("Error", "Can't create MSQ file!\n" + reason);
}

void MainFrame::OnSaveEepromCfg(wxCommandEvent&)
{
    openWindowByName("EepromCfgSaver");
}

void MainFrame::OnFirmwareInfo(wxCommandEvent&)
{
    if (!m_controllerReady)
        return;
    const wxString extra = "Realtime source: " + m_controller->getRealtimeSourceAsString() + "\n" +
                           "Config source: " + m_controller->getStaticSourceAsString() + "\n";
    FirmwareInfoDialog dialog(this, m_controller->getFirmwareInfo(), extra, "Firmware Info", 4,
                              wxDefaultPosition);
    dialog.ShowModal();
}

void MainFrame::OnEditConfig(wxCommandEvent&)
{
    if (m_controllerReady)
        ConfigFrameHelper::EditConfigFrame(this, m_controller->getFirmwareInfo());
}

void MainFrame::OnTorqueConfig(wxCommandEvent&)
{
    ConfigFrameHelper::TorqueConfigFrame(this);
}

void MainFrame::OnFirmwareVerify(wxCommandEvent&)
{
    // Only a connected ECU or Zelta display, or one in its bootloader, can be compared with an image; the
    // link is left as it is.
    const bool reachable = m_controllerReady && (m_controller->isECUOnline() || m_controller->isBootMode());
    const int device = m_controllerReady ? m_controller->getDevice() : ECUInfo::DEVICE_NONE;
    if (!reachable || (device != ECUInfo::DEVICE_K7 && device != ECUInfo::DEVICE_ZELTA))
    {
        ErrorPresenter::get().userMessage("ecu_not_found_1", {});
        box(ECU_NOT_DETECTED, wxMessageBoxCaptionStr, wxOK | wxCENTRE);
        return;
    }
    openWindowByName("FirmwareVerify");
}

void MainFrame::OnFirmwarePatchUpload(wxCommandEvent&)
{
    openWindowByName("FirmwarePatchUpload");
}

void MainFrame::OnBootLoaderUpgradeWizard(wxCommandEvent&)
{
    openWindowByName("BootLoaderUpgradeWizard");
}

void MainFrame::OnK7Reboot(wxCommandEvent&)
{
    if (!m_controllerReady)
        return;
    // A reboot stops the engine's control: never unasked, and only to an ECU that is there to take it.
    if (!m_controller->isECUOnline())
    {
        box(ECU_NOT_DETECTED, wxMessageBoxCaptionStr, wxOK | wxCENTRE);
        return;
    }
    // For the ECU the command was given for, whichever answers once the question is answered.
    const OperationUnit given = OperationUnit::given();
    if (box("Do you really want to reboot the ECU?", "Confirm", wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION) !=
        wxYES)
    {
        // Said so where a held reboot would otherwise be said started.
        tellNotRunAsAnswered(commandName(idMenuK7Reboot));
        return;
    }
    m_controller->rebootECU(given);
}

void MainFrame::OnPasswordProtection(wxCommandEvent&)
{
    if (!m_controllerReady)
        return;
    wxVariantHash args;
    args["serial"] = wxString::Format("%06ld", m_controller->getFirmwareInfo()->getSerialNumberAsLong());
    openWindowByName("PasswordProtectionDialog", args);
}

void MainFrame::OnQDFilesUpdaterSettings(wxCommandEvent&)
{
    if (m_filesUpdater && QDFilesUpdater::m_isRunning)
    {
        Logger::log(LOG_MESSAGE, "Instance running");
        m_filesUpdater->showProgressDlg();
        return;
    }
    StartFilesCheck(true);
}

void MainFrame::OnQDFilesUpdatePolicy(wxCommandEvent&)
{
    QDFilesUpdaterSettings dialog(this);
    dialog.ShowModal();
}

void MainFrame::StartFilesCheck(bool forced)
{
    // A check asked while the window closes (its timer's event came late) would outlive the close.
    if (m_closing || SVNHelper::IsQuorDesk_SVNVersioned())
        return;
    if (!m_filesUpdater)
    {
        m_filesWindows = std::make_unique<QDFilesUpdaterWindows>(this);
        m_filesUpdater = std::make_unique<QDFilesUpdater>(m_filesWindows.get());
        m_filesWindows->SetUpdater(m_filesUpdater.get());
    }
    Logger::log(LOG_MESSAGE, "Checking QD files");
    m_filesUpdater->Check(forced);
}

void MainFrame::EndFilesUpdater()
{
    if (m_filesUpdater)
        m_filesUpdater->stop();
    // The updater tells its windows that it ends, so they go after it.
    m_filesUpdater.reset();
    m_filesWindows.reset();
}

void MainFrame::OnTestingIniFiles(wxCommandEvent&)
{
    wxString path;
    if (!chooseFile(this, "The block log to compare the compiled description on",
                    DirHelper::GetPath(DH_WORKDIR, true), wxString(), LOG_WILDCARD, false, path))
        return;
    wxBusyCursor busy;
    inifiles::IniFileTester tester(path);
    if (!tester.test())
    {
        box(tester.getError(), "Testing IniFiles", wxOK | wxICON_ERROR);
        return;
    }
    const int cases = static_cast<int>(tester.getResults().size());
    const wxString outcome =
        tester.getMissedTests() == 0
            ? wxString::Format("The compiled and the interpreted description agree on all %d define cases "
                               "of the first record.",
                               cases)
            : wxString::Format("%d of %d define cases differ on the first record.", tester.getMissedTests(),
                               cases);
    box(outcome + "\nThe result is in " + tester.getResultPath(), "Testing IniFiles",
        wxOK | wxICON_INFORMATION);
}

void MainFrame::OnConfigCheckerTest(wxCommandEvent&)
{
    const wxArrayString files = FirmwareInfo::getAvailableIniFiles(ECUInfo::DEVICE_K7);
    wxString report;
    for (const wxString& name : files)
    {
        Logger::log(LOG_MESSAGE, name);
        const int dash = name.Find('-', true);
        const int dot = name.Find('.', true);
        FirmwareInfo info;
        if (dash != wxNOT_FOUND && dot != wxNOT_FOUND && dot > dash)
            info.setFirmwareVersion(name.Mid(dash + 1, dot - dash - 1));
        auto description = std::make_unique<MTConfigData>();
        MTConfigHelper::parseMTConfigData(info, description.get(), true, MTConfigLoadOptions::Session());
        MTConfigChecker checker(description.get());
        checker.check();
        report += name + ": " + checker.getLogFileName() + "\n";
    }
    ErrorPresenter::get().showInfo("ConfigChecker test", report.empty()
                                                             ? wxString("No description file to check.")
                                                             : "The checks are written to\n" + report);
}

// ---- firmware upload commands -------------------------------------------------------------------

void MainFrame::OnFirmwareUploadWizard(wxCommandEvent&)
{
    startUploadFirmwareWizard();
}

void MainFrame::startUploadFirmwareWizard()
{
    // The flag says the window is open; the window's closed event clears it.
    const auto& open = FileCommandServices::get().openWindow;
    m_firmwareWizardOpen = true;
    if (open ? open("QuickFirmwareUpgradeDialog", this, wxVariantHash())
             : WindowRegistry::OpenWindow("QuickFirmwareUpgradeDialog", this, wxVariantHash()))
        return;
    m_firmwareWizardOpen = false;
    WindowRegistry::Tell("QuickFirmwareUpgradeDialog");
}

void MainFrame::OnFirmwareUpload(wxCommandEvent&)
{
    const auto& prompt = FileCommandServices::get().firmwareUploadPrompt;
    switch (prompt ? prompt(this) : FileCommandDefaults::firmwareUploadPrompt(this))
    {
    case FirmwareUploadAnswer::Wizard:
        startUploadFirmwareWizard();
        break;
    case FirmwareUploadAnswer::Upload:
        uploadFirmwareOnly();
        break;
    case FirmwareUploadAnswer::Cancel:
        break;
    }
}

void MainFrame::uploadFirmwareOnly()
{
    if (!m_controllerReady)
        return;
    if (!m_controller->isECUOnline() && !m_controller->isBootMode())
    {
        ErrorPresenter::get().userMessage("ecu_not_found_1", {});
        box(ECU_NOT_DETECTED, wxMessageBoxCaptionStr, wxOK | wxCENTRE);
        return;
    }
    m_firmwareJustUploaded = false;
    m_configSavedBeforeUpload = false;
    const int device = m_controller->getDevice();
    const int mode = m_controller->getDeviceInfo().getDeviceMode();
    if (device == ECUInfo::DEVICE_ZELTA)
    {
        m_configSavedBeforeUpload = savequorcfg(true);
        uploadFirmware();
        return;
    }
    if (device == ECUInfo::DEVICE_NONE)
    {
        uploadFirmware();
        return;
    }
    if (savequorcfg(false) || mode == ECUInfo::MODE_BOOT || mode == 4)
    {
        uploadFirmware();
        return;
    }
    m_uploadFirmwareAfterDownload = true;
    downloadConfig(false);
}

void MainFrame::uploadFirmware()
{
    const int bootType =
        m_controllerReady ? m_controller->getDeviceController()->getFirmwareInfo().getBootType() : -1;
    Logger::logf(LOG_MESSAGE, "bootType: %d", bootType);
    if (bootType == 4 || bootType == 5)
        openWindowByName("FirmwareUpgradeWizard");
    else
        openWindowByName("FirmwareUpload");
}

void MainFrame::showWebTool()
{
    FwWebToolHelper::OpenFwWebTool(this);
}

void MainFrame::OnFirmwareWeb(wxCommandEvent&)
{
    showWebTool();
}

void MainFrame::OnSFlood(wxCommandEvent&)
{
    if (!m_controllerReady)
    {
        WindowRegistry::Tell("SFloodDialog");
        return;
    }
    // The revival owns the port while its window is open; the link comes back when it closes.
    m_controller->setECUOnline(false);
    openWindowByName("SFloodDialog");
    m_controller->setECUOnline(true);
}

void MainFrame::OnFirmwareUploaded(wxEvent&)
{
    m_firmwareJustUploaded = true;
}

void MainFrame::OnFirmwareUpgradeWizardClosed(wxCommandEvent& event)
{
    m_firmwareWizardOpen = false;
    event.Skip();
}
