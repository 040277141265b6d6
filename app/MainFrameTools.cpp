// The main window's tool commands: ECU and working folders, calibration and test tools, editors, the
// synthetic log, the log marker and the tool windows of other parts of the program.

#include "app/MainFrame.h"

#include "app/EcuFolders.h"
#include "app/FrameLayoutHandler.h"
#include "app/MainFrameIds.h"
#include "app/MyApp.h"
#include "app/QuorDeskController.h"
#include "app/QuorDeskInfo.h"
#include "app/SDCardDirectorIF.h"
#include "app/StatisticsWindows.h"
#include "app/StatusFieldFlash.h"
#include "app/SyntheticLog.h"
#include "app/TriggerFrameText.h"
#include "app/WindowRegistry.h"
#include "canvas/bcStatusBar.h"
#include "comm/device/QuorDeviceController.h"
#include "comm/link/PortProblem.h"
#include "comm/packets/PacketEvents.h"
#include "comm/packets/VEZAPacket.h"
#include "common/DirHelper.h"
#include "common/EditorEvents.h"
#include "common/LinkStateEvents.h"
#include "common/Logger.h"
#include "common/QuorContext.h"
#include "common/ui/AccessibleText.h"
#include "common/ui/HelpUtil.h"
#include "common/ui/WindowPlace.h"
#include "config/ConfigHelper2.h"
#include "config/ErrorPresenter.h"
#include "config/LogDirManager.h"
#include "config/UserLog.h"
#include "data/STDataMgr.h"
#include "dialogs/CalibrationDialogMaker.h"
#include "firmware/id/ECUInfo.h"
#include "firmware/id/FirmwareInfo.h"
#include "firstwindows/QDPreferencesDialog.h"
#include "firstwindows/SRAMReadDialog.h"
#include "loghistory/LogHistoryMgr.h"
#include "parsers/MTConfigData.h"
#include "parsers/MTConfigHelper.h"
#include "parsers/UserDialogs.h"
#include "rtdatastat/ui/KnockFrame.h"
#include "rtdatastat/ui/RTDataStat.h"
#include "rtdatastat/ui/RTLiveAnalyzer.h"
#include "tools/ui/EcuFolderDialogs.h"
#include "triggerlog/ui/TriggerTestPanel.h"
#include "widgets/GaugeProperties.h"
#include "widgets/groups/GaugeCarrierAdvFrame.h"
#include "widgets/groups/GaugeCarrierAuiMDIChildFrame.h"
#include "widgets/groups/GaugeGroupEditor.h"
#include "widgets/groups/GaugeGroupManager.h"
#include "wizards/setup/AnalogInputCalibration.h"
#include "wizards/setup/IACControl.h"
#include "wizards/setup/LockPanels.h"
#include "wizards/setup/SetupPictures.h"
#include "wizards/setup/TPSCalibrationWizard.h"
#include "wizards/setup/WBO2CalibrationFrame.h"

#include <wx/checkbox.h>
#include <wx/clipbrd.h>
#include <wx/clntdata.h>
#include <wx/datetime.h>
#include <wx/dialog.h>
#include <wx/dirdlg.h>
#include <wx/filename.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

namespace {

/// Commands that open a window registered at start-up, by the window's name.
struct NamedWindowCommand
{
    const int* id;
    const char* window;
};

const NamedWindowCommand NAMED_WINDOW_COMMANDS[] = {
    {&idMenuAbout, "About"},
    {&idMixtureTableView, "Mixture Table View Test"},
    {&idMenuRaceAnalizer, "Races Analyzer Test"},
    {&idMenuAIMTest, "AIM test"},
    {&idMenuGenTrigger, "Generate Trigger waw"},
    {&idMenuGenTriggerWavDialog, "Generate trigger WAV dialog"},
    {&idMenuSoundConfig, "Trigger play"},
    {&idMenuSparkTester, "Spark Tester"},
    {&idMenuECUSetupWizard, "ECU Setup Wizard"},
    {&idMenuSignalPlay, "Play signal"},
    {&idMenuTriggerValidation, "Trigger Settings Validation Result"},
    {&idMenuProjectNew, "ProjectWizard"},
    {&idMenuProjectChooser, "ProjectChooserFrame"},
    {&idMenuProjectSettings, "ProjectSettingsFrame"},
};

const char* namedWindowOf(int id)
{
    for (const NamedWindowCommand& command : NAMED_WINDOW_COMMANDS)
        if (*command.id == id)
            return command.window;
    return nullptr;
}

QuorDeviceController* deviceOf(QuorDeskController* controller)
{
    return controller ? controller->getDeviceController() : nullptr;
}

/// The title and window name of the wideband calibration frame, by which the command finds it again.
const char* const WidebandCalibrationTitle = "WBO2 Calibration (new)";

/// The trigger-frame builder's input: the bytes as text and whether the result goes to the clipboard.
class EntryDialog : public wxDialog
{
public:
    explicit EntryDialog(wxWindow* parent) : wxDialog(parent, wxID_ANY, "Enter hexadecimal values")
    {
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        const int flags = wxEXPAND | wxALL;
        sizer->Add(
            new wxStaticText(this, wxID_ANY,
                             "Enter hexadecimal values (may be separated by whitespace, comma)\nResult "
                             "will be displayed in the console window"),
            0, flags, 3);
        m_text =
            new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(-1, 100), wxTE_MULTILINE);
        sizer->Add(m_text, 0, flags, 3);
        m_copy = new wxCheckBox(this, wxID_ANY, "Copy result to clipboard");
        sizer->Add(m_copy, 0, flags, 3);
        sizer->Add(CreateButtonSizer(wxOK | wxCANCEL), 0, flags, 3);
        SetSizerAndFit(sizer);
    }
    wxString GetText() const { return m_text->GetValue(); }
    bool CopyToClipboard() const { return m_copy->GetValue(); }

private:
    wxTextCtrl* m_text;
    wxCheckBox* m_copy;
};

} // namespace

void MainFrame::BindToolCommands()
{
    Bind(wxEVT_MENU, &MainFrame::OnSelectECUFromDb, this, idMenuSelectECUFromDb);
    Bind(wxEVT_MENU, &MainFrame::OnAddECUDir, this, idMenuAddECUDir);
    for (const NamedWindowCommand& command : NAMED_WINDOW_COMMANDS)
        Bind(wxEVT_MENU, &MainFrame::OnNamedWindow, this, *command.id);
    Bind(wxEVT_MENU, &MainFrame::OnAnalogInputCalibration, this, idAnalogInputCalibrationWizard);
    // The tools that talk to the ECU: picked while the link reads the ECU, each waits for the read
    // (TryBefore); the windows they open send through toolWindowChannel.
    const EcuUse needed = EcuUse::Needed;
    bindCommands({
        {idMenuTPSCalibration, &MainFrame::OnAdvFrame, needed},
        {idIgnitionLock, &MainFrame::OnLockFrame, needed},
        {idIACLock, &MainFrame::OnLockFrame, needed},
        {idTachoLock, &MainFrame::OnLockFrame, needed},
        {idIACControl, &MainFrame::OnLockFrame, needed},
        {idMenuTPSCalibrationWizard, &MainFrame::OnWizards, needed},
        {idMenuWBO2CalibrationNew, &MainFrame::OnWizards, needed},
        {idMenuQuorCommTerminal, &MainFrame::OnQuorCommTerminal, needed},
        // The card commands of the ECU; the card image and reader need none.
        {idMenuMMCLogStart, &MainFrame::OnMMCLog, needed},
        {idMenuMMCLogStop, &MainFrame::OnMMCLog, needed},
        {idMenuMMCLogErase, &MainFrame::OnMMCLog, needed},
        {idMenuSDCardK7, &MainFrame::OnMMCLog, needed},
    });
    // The log graph's profiles editor, installed at start-up.
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { WindowRegistry::OpenWindow("Multi Graph profiles", this, {}); },
        idMenuMultiGraphProfiles);
    Bind(
        wxEVT_MENU,
        [this](wxCommandEvent&) { WindowRegistry::OpenWindow("Add new symbol descriptor", this, {}); },
        idMenuAddSymbol);
    Bind(
        wxEVT_MENU,
        [this](wxCommandEvent&) { WindowRegistry::OpenWindow("Quor Flags descriptor editor", this, {}); },
        idMenuQuorFlagDescEditor);
    // The settings import of the Preferences menu, installed at start-up.
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { WindowRegistry::OpenWindow("Import configuration", this, {}); },
        idMenuPreferencesImportUpdate);
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { WindowRegistry::OpenWindow("Restore backup", this, {}); },
        idMenuPreferencesRestoreBackup);

    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { OpenStatisticsWindow(this, StatisticsKind::VE); },
        idMenuToolsVETune);
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { OpenStatisticsWindow(this, StatisticsKind::Boost); },
        idMenuToolsBoostRefDCTune);
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { OpenStatisticsWindow(this, StatisticsKind::Spark); },
        idMenuSparkStat);
    Bind(RTDataStatClosedEvent, [this](wxCommandEvent&) { StatisticsWindowClosed(this); });
    Bind(wxEVT_MENU, &MainFrame::OnSetDefWorkingDir, this, MENU_ID_SETDEFWORKINGDIR);
    Bind(wxEVT_MENU, &MainFrame::OnFullScreenMenu, this, idMenuFullScreen);
    Bind(wxEVT_MENU, &MainFrame::OnResetLayout, this, idMenuResetGuiLayout);
    Bind(wxEVT_MENU, &MainFrame::OnResetToolBars, this, idMenuResetToolBarLayout);
    Bind(wxEVT_MENU, &MainFrame::OnResetToolBars, this, idMenuDevToolBarLayout);
    Bind(wxEVT_AUINOTEBOOK_PAGE_CHANGED, &MainFrame::OnPageChanged, this);
    Bind(wxEVT_KEY_UP, &MainFrame::OnKeyDown, this);
    Bind(wxEVT_SET_FOCUS, &MainFrame::OnSetFocus, this);
    Bind(wxEVT_MENU, &MainFrame::OnClearDebug, this, idMenuClearDebug);
    Bind(wxEVT_MENU, &MainFrame::OnQuit, this, idMenuExit);
    Bind(wxEVT_MENU, &MainFrame::OnMenuReleaseCheck, this, idMenuReleaseCheck);
    Bind(wxEVT_MENU, &MainFrame::OnQuorDeskInfo, this, idMenuQuorDeskInfo);
    Bind(wxEVT_MENU, &MainFrame::OnHelpTopics, this, idMenuHelpTopics);
    Bind(wxEVT_MENU, &MainFrame::OnGaugeGroupEditor, this, idMenuGaugeGroupEditor);
    Bind(wxEVT_MENU, &MainFrame::OnGlobalGaugeGroupBgImage, this, idMenuGlobalGroupBGImageEditor);
    Bind(
        wxEVT_MENU,
        [this](wxCommandEvent& event) { WindowRegistry::Open("ECU Communication", this, event.GetId()); },
        idMenuECUCommunication);
    for (int id : {idMenuDevSRAMDlg, idMenuDevModbusDlg, idMenuDevModbusPlcDlg, idMenuDevSequencerDlg,
                   idMenuDevVirtualDevicesDlg})
        Bind(wxEVT_MENU, &MainFrame::OnDevOtherMenu, this, id);
    Bind(wxEVT_MENU, &MainFrame::OnDevEnableFileLog, this, idMenuDevEnableLog);
    Bind(wxEVT_MENU, &MainFrame::OnGenerateQuorLog, this, idGenerateQuorLog);
    Bind(wxEVT_MENU, &MainFrame::OnLiveAnalyze, this, idToolsLiveAnalyze);
    Bind(
        wxEVT_MENU, [](wxCommandEvent&) { TriggerTestFrame::openWithDefaults(); }, idMenuTriggerConfig);
    Bind(wxEVT_MENU, &MainFrame::OnKnockTune, this, idMenuToolsKnockTune);
    Bind(wxEVT_MENU, &MainFrame::OnTriggerLog, this, idToolsTriggerLogK7);
    Bind(wxEVT_MENU, &MainFrame::OnTriggerLog, this, idToolsTriggerLogFile);
    for (int id : {idMenuSDCardOpenImage, idMenuSDCardReader})
        Bind(wxEVT_MENU, &MainFrame::OnMMCLog, this, id);
    Bind(wxEVT_MENU, &MainFrame::OnQuorLogAddMarker, this, MENU_ID_QUORLOG_ADD_MARKER);
    if (m_controller)
        m_controller->Bind(wxEVT_ECU_LOG, &MainFrame::OnECULogChanged, this);
    Bind(wxEVT_MENU, &MainFrame::OnDevTriggerFrameCreator, this, idTriggerFrameCreator);
    Bind(wxEVT_MENU, &MainFrame::OnPreferencesMenu, this, idMenuPreferencesDlg);
    for (int id : {idMenuErrorReport, idMenuSharingCenter, idMenuErrorReportListDlg})
        Bind(wxEVT_MENU, &MainFrame::OnErrorReport, this, id);

    // The constructor made both timers and starts the resources timer once everything is in place.
    m_statusFlash = std::make_shared<StatusFieldFlash>();
    Bind(wxEVT_TIMER, &MainFrame::OnTimer, this, TIMER_ID);
    Bind(wxEVT_TIMER, &MainFrame::OnResourcesTimer, this, idResourcesTimerId);
}

// ---- ECU and working folders ----

void MainFrame::SelectEcuEntry(const wxString& entry)
{
    if (entry.empty())
        return;
    LogDirManager::updateSerialNumber(EcuFolders::SerialOfEntry(entry));
    const wxString folder = DirHelper::GetPath(DH_WORKDIR_BASE, true) + LogDirManager::selectedECU();
    DirHelper::CheckDir(folder);
    DirHelper::SetPath(DH_WORKDIR, folder);
    CreateRecentECUsMenu();
    if (wxMenuBar* bar = GetMenuBar())
        if (bar->FindItem(MENU_ID_CURRENT_ECU))
            bar->SetLabel(MENU_ID_CURRENT_ECU, "Current ECU: " + entry);
}

void MainFrame::OnSelectECUFromDb(wxCommandEvent&)
{
    if (ecuChoiceRefused("Select ECU from database"))
        return;
    SelectECUFromDbDialog dialog(this);
    if (dialog.ShowModal() == wxID_OK)
        SelectEcuEntry(dialog.selectedECU());
}

void MainFrame::OnAddECUDir(wxCommandEvent&)
{
    if (ecuChoiceRefused("Add ECUs from directories to database"))
        return;
    AddECUDirDialog dialog(this);
    if (dialog.ShowModal() == wxID_OK)
        CreateRecentECUsMenu();
}

void MainFrame::OnRecentECU(wxCommandEvent& event)
{
    const int newest = LogDirManager::GetRecentECU(0).menuId;
    Logger::log(LOG_MESSAGE,
                wxString::Format("MainFrame::OnRecentECU(): START id=%d,%d", event.GetId(), newest));
    if (event.GetId() == newest || ecuChoiceRefused("Recent ECUs"))
        return;
    wxMenuBar* bar = GetMenuBar();
    wxMenuItem* item = bar ? bar->FindItem(event.GetId()) : nullptr;
    if (!item)
        return;
    const wxString entry = EcuFolders::EntryOfMenuLabel(item->GetItemLabel());
    Logger::log(LOG_MESSAGE,
                "MainFrame::OnRecentECU(): currworking dir: " + DirHelper::GetPath(DH_WORKDIR_BASE, true));
    LogDirManager::updateSerialNumber(EcuFolders::SerialOfEntry(entry));
    const wxString folder = DirHelper::GetPath(DH_WORKDIR_BASE, true) + LogDirManager::selectedECU();
    DirHelper::CheckDir(folder);
    DirHelper::SetPath(DH_WORKDIR, folder);
    Logger::log(LOG_MESSAGE,
                "MainFrame::OnRecentECU(): currlog dir: " + DirHelper::GetPath(DH_WORKDIR, true));
    CreateRecentECUsMenu();
    if (bar->FindItem(MENU_ID_CURRENT_ECU))
        bar->SetLabel(MENU_ID_CURRENT_ECU, "Current ECU: " + entry);
}

bool MainFrame::ecuChoiceRefused(const wxString& command) const
{
    if (m_connectedEcu.empty())
        return false;
    ErrorPresenter::get().userLog(UL_WARNING, "File > " + command + " is not taken while " + m_connectedEcu +
                                                  " is connected: its files stay in its own folder.");
    return true;
}

wxString MainFrame::namedEcu() const
{
    return m_connectedEcu.empty() ? LogDirManager::selectedECU() : m_connectedEcu;
}

void MainFrame::EnableSelectECUMenus(bool enable)
{
    // Every rebuild of the File menu or of its Recent ECUs list comes here or to the list's fill, which
    // both look at the connection: no road turns the choices back on under a connected ECU.
    enable = enable && m_connectedEcu.empty();
    CreateRecentECUsMenu();
    wxMenuBar* bar = GetMenuBar();
    if (!bar)
        return;
    const int recent = bar->FindMenuItem("File", "Recent ECUs");
    if (recent != wxNOT_FOUND)
        bar->Enable(recent, enable);
    for (int id : {idMenuSelectECUFromDb, idMenuAddECUDir})
        if (bar->FindItem(id))
            bar->Enable(id, enable);
}

void MainFrame::OnSetDefWorkingDir(wxCommandEvent&)
{
    wxDirDialog chooser(this, "Set default working directory", DirHelper::GetPath(DH_WORKDIR_BASE, true));
    if (chooser.ShowModal() != wxID_OK || chooser.GetPath() == DirHelper::GetPath(DH_WORKDIR_BASE, false))
        return;
    const wxString folder = chooser.GetPath();
    DirHelper::SetPath(DH_WORKDIR_BASE, folder);
    FirmwareInfo* info = m_controller ? m_controller->getFirmwareInfo() : nullptr;
    const long serial = info ? std::max(0L, info->getSerialNumberAsLong()) : 0L;
    const wxString prefix = info && info->getDevice() == ECUInfo::DEVICE_ZELTA ? "R" : "";
    const wxString name = LogDirManager::getNameBySerialNumber(static_cast<unsigned>(serial), prefix);
    DirHelper::setLogdirPath(prefix + wxString::Format("%ld", serial), name);
    LogDirManager::SetDbPath(DirHelper::GetPath(DH_CONFIG, true));
    LogDirManager::SetDefaultWorkDir(folder);
    if (wxMenuBar* bar = GetMenuBar())
        if (bar->FindItem(MENU_ID_DEFWORKINGDIR))
            bar->SetLabel(MENU_ID_DEFWORKINGDIR, "Current working directory: " + folder);
}

// ---- Windows opened by name ----

void MainFrame::OnNamedWindow(wxCommandEvent& event)
{
    if (const char* window = namedWindowOf(event.GetId()))
        WindowRegistry::Open(window, this, event.GetId());
}

void MainFrame::OnAdvFrame(wxCommandEvent& event)
{
    if (event.GetId() != idMenuTPSCalibration)
        return;
    const wxString name = "TPSCalibration";
    MTConfigData* description = MTConfigHelper::getMTConfigData();
    UserDialog* dialog =
        description && description->m_userDialogs ? description->m_userDialogs->find(name) : nullptr;
    if (!dialog)
    {
        Logger::log(LOG_MESSAGE, "MainFrame::OnAdvFrame() dialogname not found: " + name);
        const wxString version =
            m_controller ? m_controller->getFirmwareInfo()->getFirmwareVersionText() : wxString();
        ErrorPresenter::get().showInfo(
            "TPS Calibration",
            "The ECU description" + (version.empty() ? wxString() : " of firmware " + version) +
                " has no TPS calibration dialog.\n\nTools > TPS Calibration Wizard calibrates the throttle "
                "sensor step by step.");
        return;
    }
    Logger::log(LOG_MESSAGE, "MainFrame::OnAdvFrame() create frame: GaugeCarrierAdvFrame: " + name);
    auto* frame = new GaugeCarrierAdvFrame(this, wxID_ANY, dialog->m_title, wxDefaultPosition, 1);
    frame->SetDataMgrObj(m_rtDataMgr);
    frame->SetDataMgrObj(m_stDataMgr);
    // The dialog's fields over its Send and Burn row; there is no calibration run to start or stop here,
    // so the row's calibration buttons say where the throttle sensor is calibrated. Send and Burn write
    // the ECU's pages: pressed while the link reads them (or looks for the ECU after a pull), they wait for
    // the ECU the window shows as the menu command did.
    const wxString command = commandName(idMenuTPSCalibration);
    const GaugeCarrierAdvFrame::DialogMaker previous =
        GaugeCarrierAdvFrame::SetDialogMaker(calibrationDialogMaker(
            nullptr, m_configValidator.get(),
            "This window sets the throttle values by hand.\nTools > TPS Calibration Wizard "
            "calibrates the throttle sensor step by step.",
            [this, command](const wxString& button, std::function<void()> run) {
                // Another unit's coming drops the values it would write: one box names both.
                HeldEnd end;
                end.withTheEdits = true;
                return holdForTheEcu(command + " > " + button, std::move(run), true, end);
            }));
    frame->addDialog(dialog, &description->getSymbolMgr());
    GaugeCarrierAdvFrame::SetDialogMaker(previous);
    GaugeProperties gauge = setuppictures::needleGauge("tpsADC", "adc255Gauge", 220);
    frame->addGauge(gauge);
    // Its title is the description's: F1 is given its page here, not found by the title.
    HelpUtil::bindHelpKey(frame, "TPS calibration");
    frame->Show();
}

void MainFrame::OnLockFrame(wxCommandEvent& event)
{
    const int id = event.GetId();
    const wxString title = id == idIgnitionLock ? "Ignition Lock"
                           : id == idIACLock    ? "IAC Lock"
                           : id == idTachoLock  ? "Tachometer Lock"
                                                : "IAC Control";
    auto* frame = new IgnitionLockFrame(this, wxID_ANY, title, wxDefaultPosition, 1, wxDEFAULT_FRAME_STYLE);
    frame->SetDataMgrObj(m_rtDataMgr);
    // What the window sends while the link reads the ECU waits for the read as the menu command did.
    CommandRequestBase* channel = deviceOf(m_controller.get()) ? toolWindowChannel(commandName(id)) : nullptr;
    wxString symbol, descriptor;
    if (id == idIACControl)
        frame->addPanel(
            new IACControlPanel(frame, channel, new IACControl(m_rtDataMgr, channel, false), m_stDataMgr));
    else if (id == idIACLock)
    {
        auto* panel = new IACLockPanel(frame, channel);
        panel->setAutoControl(new IACControl(m_rtDataMgr, channel, false));
        frame->addPanel(panel);
        symbol = "idleDC", descriptor = "iacDCGauge";
    }
    else if (id == idTachoLock)
        frame->addPanel(new TachometerLockPanel(frame, channel));
    else
    {
        frame->addPanel(new IgnitionLockPanel(frame, channel));
        symbol = "spark", descriptor = "sparkGauge";
    }
    if (!symbol.empty())
    {
        GaugeProperties gauge = setuppictures::needleGauge(symbol, descriptor, 220);
        frame->addGauge(gauge);
    }
    frame->Show();
}

void MainFrame::OnAnalogInputCalibration(wxCommandEvent&)
{
    MTConfigData* description = MTConfigHelper::getMTConfigData();
    auto* window = new AnalogInputCalibrationWizard(this, m_stDataMgr,
                                                    description ? &description->getSymbolTable() : nullptr);
    window->Show();
}

void MainFrame::OnWizards(wxCommandEvent& event)
{
    MTConfigData* description = MTConfigHelper::getMTConfigData();
    const bool ready = description && m_controller && m_controller->isK7Online();
    if (!ready)
    {
        event.Skip();
        return;
    }
    if (event.GetId() != idMenuWBO2CalibrationNew)
    {
        TPSCalibrationWizard wizard(this, m_stDataMgr, m_rtDataMgr, &description->getSymbolTable());
        wizard.RunWizard(wizard.GetPage(0));
        return;
    }
    if (!deviceOf(m_controller.get()))
    {
        Logger::log(LOG_MESSAGE, "MainFrame::OnWizards(): Cannot cast to CommandRequestBase*");
        return;
    }
    if (wxWindow* open = wxWindow::FindWindowByName(WidebandCalibrationTitle))
    {
        open->Show(true);
        return;
    }
    OpenWidebandCalibration(toolWindowChannel(commandName(idMenuWBO2CalibrationNew)));
}

void MainFrame::OpenWidebandCalibration(CommandRequestBase* request)
{
    MTConfigData* description = MTConfigHelper::getMTConfigData();
    auto* frame = new WBO2CalibrationFrame(this, m_rtDataMgr, m_stDataMgr,
                                           description ? &description->getSymbolTable() : nullptr, request);
    frame->setO2Limit(8.0);
    // Its Send and Burn write the ECU's page: pressed while the link reads it, or looks for it after a
    // pull, they wait for the ECU the window shows.
    frame->setHold([this, command = commandName(idMenuWBO2CalibrationNew)](const wxString& button,
                                                                           std::function<void()> run) {
        // Told with whatever edits another unit's coming drops, in one box.
        HeldEnd end;
        end.withTheEdits = true;
        return holdForTheEcu(command + " > " + button, std::move(run), true, end);
    });
    frame->Show();
}

// ---- Editors and developer windows ----

void MainFrame::OnGaugeGroupEditor(wxCommandEvent&)
{
    auto* groups = QuorContextHelper::getObjectAs<GaugeGroupManager>("GaugeGroupManager");
    if (!groups)
    {
        ErrorPresenter::get().userLog(UL_WARNING, "The gauge groups are not open yet.");
        return;
    }
    auto* editor = new GaugeGroupEditor(this, groups);
    editor->Init();
    editor->Show();
}

void MainFrame::OnGlobalGaugeGroupBgImage(wxCommandEvent&)
{
    auto* groups = QuorContextHelper::getObjectAs<GaugeGroupManagerIF>("GaugeGroupManager");
    if (!groups || !groups->IsOk())
    {
        MyApp::ShowMessageBox("Please open log/cfg or connect an ECU first, and try again.",
                              wxMessageBoxCaptionStr, wxOK | wxCENTRE, MsgDlgExtraButtonsObjArray());
        return;
    }
    // Group -1 holds the background every page without one of its own shows.
    BackgroundImageSettings settings = groups->GetBackgroundSettings(-1);
    if (!GaugeCarrierAuiMDIChildFrame::Prompter().editBackground(this, settings))
        return;
    if (!groups->SaveBackgroundSettings(settings, -1))
    {
        ErrorPresenter::get().userLog(UL_ERROR,
                                      "The default background of the gauge groups could not be saved.");
        return;
    }
    wxPostEvent(this, BackgroundImageEvent(0));
}

void MainFrame::OnQuorCommTerminal(wxCommandEvent& event)
{
    if (!deviceOf(m_controller.get()) || !m_controller->isECUOnline())
    {
        MyApp::ShowMessageBox("The terminal talks to the ECU: connect the ECU first, then open the terminal "
                              "again.",
                              "Show Terminal", wxOK | wxICON_INFORMATION, MsgDlgExtraButtonsObjArray());
        return;
    }
    WindowRegistry::Open("Show Terminal", this, event.GetId());
}

void MainFrame::OnDevOtherMenu(wxCommandEvent& event)
{
    const int id = event.GetId();
    if (id == idMenuDevModbusDlg || id == idMenuDevModbusPlcDlg || id == idMenuDevSequencerDlg)
    {
        QuorDeviceController* device = deviceOf(m_controller.get());
        if (!device || device->getDevice() != ECUInfo::DEVICE_MODBUS)
        {
            // The switch saved in ECU Communication is on, but no Modbus device is linked (its port
            // failed, or the link has not restarted since): that is not the switch being off.
            ConfigBase* settings = ConfigHelper2::getConfig(0);
            const bool switchedOn =
                settings && settings->getValue("/communication/modbus/", "ModbusEnabled", "0") == "1";
            const wxString port =
                m_controller ? m_controller->getDeviceInfo().m_serialConfig.getPortName() : wxString();
            wxString detail;
            const bool opens = PortProblem::probe(port, &detail) == PortProblem::OTHER && detail.empty();
            const wxString why = opens ? "No Modbus device has answered on " + port +
                                             " yet: check its wiring, its id and its line settings in "
                                             "Preferences > ECU Communication."
                                       : PortProblem::describe(port);
            MyApp::ShowMessageBox(switchedOn ? "MODBUS mode is on, but no Modbus device is linked.\n" + why
                                             : wxString("MODBUS mode not enabled"),
                                  "Info", wxOK | wxCENTRE, MsgDlgExtraButtonsObjArray());
            return;
        }
        WindowRegistry::Open(id == idMenuDevModbusDlg      ? "ModbusDialog"
                             : id == idMenuDevModbusPlcDlg ? "ModbusPlcDialog"
                                                           : "SequencerDialog",
                             this, id);
        return;
    }
    if (id == idMenuDevSRAMDlg)
    {
        const wxString version =
            m_controller ? m_controller->getFirmwareInfo()->getFirmwareVersionText() : wxString();
        (new SRAMReadDialog(this, deviceOf(m_controller.get()), version))->Show(true);
        return;
    }
    if (id == idMenuDevVirtualDevicesDlg)
        WindowRegistry::Open("VirtualDevicesDialog", this, id);
}

void MainFrame::OnDevEnableFileLog(wxCommandEvent& event)
{
    // Without a device there is no traffic to log, and a ticked item would claim a log that is not
    // being written: the tick goes back.
    QuorDeviceController* device = deviceOf(m_controller.get());
    if (!device)
    {
        if (wxMenuBar* bar = GetMenuBar())
            if (wxMenuItem* item = bar->FindItem(idMenuDevEnableLog); item && item->IsCheckable())
                item->Check(false);
        return;
    }
    // The log lands in a file of its own: the user learns where, and that it waits for a link.
    const wxString folder = DirHelper::GetPath(DH_LOGS, true);
    if (event.GetInt() != 0)
    {
        device->enableFileLogging();
        ErrorPresenter::get().showInfo(
            "Switch comm.logging",
            "The link's traffic is logged into a \"comm-<date>_<time>.log\" file in\n" + folder +
                "\nwhile a link to the ECU runs.");
    }
    else
    {
        device->disableFileLogging();
        ErrorPresenter::get().showInfo("Switch comm.logging", "The link's traffic is no longer logged.");
    }
}

// ---- Synthetic log and live analysis ----

wxString MainFrame::GenerateQuorLog()
{
    if (!m_controller)
        return wxString();
    if (!m_controller->isK7Online() && m_controller->getInputKind() == QuorDeskController::INPUT_KIND_ECU)
    {
        Logger::log(LOG_MESSAGE, "MainFrame::GenerateQuorLog(): Online ECU or loaded LOG or CFG are needed.");
        return wxString();
    }
    MTConfigData* description = MTConfigHelper::getMTConfigData();
    if (!description)
        return wxString();
    FirmwareInfo* info = m_controller->getFirmwareInfo();
    // Before any ECU has connected the device folder may not exist yet; the log would be lost.
    DirHelper::CheckDir(DirHelper::GetPath(DH_WORKDIR, false));
    const wxString fileName = SyntheticLog::NewFileName(
        info->getSerialNumber(), DirHelper::GetPath(DH_WORKDIR, true), wxDateTime::Now());
    Logger::log(LOG_MESSAGE, "MainFrame::GenerateQuorLog(): fileName = " + fileName);
    STDataMgrFacade* config = m_controller->getSTDataMgr();
    wxString error;
    const wxString written =
        SyntheticLog::Write(*description, info, config ? config->m_model : nullptr, fileName,
                            SyntheticLog::COMMAND_SECONDS, SyntheticLog::COMMAND_PACKETS_PER_SECOND, &error);
    if (written.empty())
        Logger::log(LOG_MESSAGE, "MainFrame::GenerateQuorLog(): " + error);
    return written;
}

void MainFrame::OnGenerateQuorLog(wxCommandEvent&)
{
    const wxString written = GenerateQuorLog();
    if (written.empty())
        ErrorPresenter::get().showError(
            "Generate QuorLog", "No log was generated: it needs the ECU's description, from an online "
                                "ECU or an opened log or configuration file.");
    else
        ErrorPresenter::get().showInfo("Generate QuorLog", "The generated log is saved to\n" + written);
}

void MainFrame::OnLiveAnalyze(wxCommandEvent& event)
{
    if (wxWindow* open = wxWindow::FindWindowByName("VE Live Analyze"))
    {
        open->SetFocus();
        return;
    }
    MTConfigData* description = MTConfigHelper::getMTConfigData();
    if (!description || !m_controller)
        return;
    const bool tps = helperIsAlphaN(&description->getSymbolMgr()) == 1;
    QuorTableDesc* table = FindTableDesc(*description, tps ? "veTableTblTPS" : "veTableTbl", "veTable");
    wxString error;
    RTLiveAnalyzer* analyzer =
        RTLiveAnalyzer::create(m_controller->getRTDataMgr(), m_controller->getSTDataMgr(),
                               &description->getSymbolMgr(), table, &error);
    if (!analyzer)
    {
        MyApp::ShowMessageBox("The VE live analyzer cannot open: " + error, "Error", wxOK | wxICON_ERROR,
                              MsgDlgExtraButtonsObjArray());
        return;
    }
    WindowPlace::CentreOnParent(analyzer, this);
    HelpUtil::bindHelpKey(analyzer, "Live VE analyzer");
    analyzer->Show();
}

void MainFrame::OnKnockTune(wxCommandEvent&)
{
    MTConfigData* description = MTConfigHelper::getMTConfigData();
    auto* main = m_controller ? dynamic_cast<LogHistoryMgr*>(m_controller->getLogHistory()) : nullptr;
    if (!description || !main)
        return;
    // Only a configuration that plainly runs on the manifold pressure tunes the MAP table; alpha-N, and a
    // description that cannot tell, tune the throttle table.
    const bool tps = helperIsAlphaN(&description->getSymbolMgr()) != 0;
    QuorTableDesc* table = FindTableDesc(*description, tps ? "knockTblTPS" : "knockTblMAP", "");
    // Each command opens a further window, and each evaluates a copy of its own: the program's log keeps its
    // viewers and filters, and two windows never share a run.
    auto* frame = new KnockFrame(this, KnockFrame::TITLE, std::make_unique<LogHistoryMgr>(*main),
                                 m_controller->getSTDataMgr(), table);
    WindowPlace::CentreOnParent(frame, this);
    frame->Show();
}

// ---- Tool windows and reports ----

void MainFrame::OnTriggerLog(wxCommandEvent& event)
{
    if (wxWindow::FindWindowByName("Triggers"))
    {
        MyApp::ShowMessageBox(
            "Another triggerlog window is already open\nPlease close it first and try it again!",
            "Information", wxOK | wxICON_INFORMATION, MsgDlgExtraButtonsObjArray());
        return;
    }
    WindowRegistry::Open(event.GetId() == idToolsTriggerLogK7 ? "Record triggerlog"
                                                              : "Analyze triggerlog file",
                         this, event.GetId());
}

void MainFrame::OnMMCLog(wxCommandEvent& event)
{
    const int id = event.GetId();
    const bool offlineCommand = id == idMenuSDCardOpenImage || id == idMenuSDCardReader;
    if (!offlineCommand)
    {
        if (!m_controller || !m_controller->isK7Online())
            return;
        setStatusBarFieldText(SB_FIELD_RT_FLOW, "N/A");
        const bool logging = id == idMenuMMCLogStart || id == idMenuMMCLogStop || id == idMenuMMCLogErase;
        if (!logging || !m_sdCardDirector)
        {
            WindowRegistry::Open("SD Card log", this, id);
            return;
        }
        if (id == idMenuMMCLogStart)
            m_sdCardDirector->startLog();
        else if (id == idMenuMMCLogStop)
            m_sdCardDirector->stopLog();
        else if (!m_sdCardDirector->erase())
            // Said so where a held erase would otherwise be said started.
            tellNotRunAsAnswered(commandName(idMenuMMCLogErase));
        return;
    }
    if (!m_controller || m_controller->getFirmwareInfo()->getFirmwareVersionText().empty())
    {
        MyApp::ShowMessageBox("No config file loaded!", "Error", wxOK | wxICON_ERROR,
                              MsgDlgExtraButtonsObjArray());
        return;
    }
    WindowRegistry::Open(id == idMenuSDCardOpenImage ? "Open image file" : "SD Card Reader", this, id);
}

void MainFrame::OnQuorLogAddMarker(wxCommandEvent&)
{
    if (!m_controller)
        return;
    // The marker joins the packet stream in order, so it reaches the log file and the history like any
    // received packet.
    InputEvent marker;
    marker.SetPacket(VEZAPacket(0, 146, 0, nullptr, 0));
    m_controller->AddPendingEvent(marker);
    if (!m_controller->isECULog())
    {
        // Without a quorlog being written the marker reaches no file: the user would look for it later.
        ErrorPresenter::get().showInfo(
            "Add marker to quorlog", "No quorlog is being recorded, so no log file takes this marker.\n"
                                     "Start one with Tools > Start new quorlog while the ECU is connected.");
        return;
    }
    // The words stay, with the time to find the marker by in the log. The status field holds only so much:
    // the file that takes the marker is named in the log tab.
    const wxString said = "Marker added at " + wxDateTime::Now().FormatISOTime();
    tellInStatusBar(said);
    ErrorPresenter::get().userLog(UL_INFO,
                                  said + " to the quorlog being recorded: " + m_controller->getLogFileName());
}

void MainFrame::OnECULogChanged(ECULogEvent& event)
{
    event.Skip();
    if (event.GetState() != 1 || event.IsAdvanced() || !m_controller)
        return;
    const wxString said = "Quorlog started at " + wxDateTime::Now().FormatISOTime();
    tellInStatusBar(said);
    ErrorPresenter::get().userLog(UL_INFO, said + ": " + m_controller->getLogFileName());
}

void MainFrame::tellInStatusBar(const std::vector<wxString>& forms)
{
    if (forms.empty())
        return;
    wxStatusBar* bar = GetStatusBar();
    tellInStatusBar(bar ? showWholeForm(0, forms) : forms.back());
    if (bar)
        AccessibleText::SetDescription(bar, forms.front());
}

wxString MainFrame::showWholeForm(int field, const std::vector<wxString>& forms)
{
    wxStatusBar* bar = GetStatusBar();
    if (forms.empty() || !bar)
        return forms.empty() ? wxString() : forms.back();
    // As the field draws it, its image counted: the program's bar tells whether its text shows whole.
    auto* drawn = dynamic_cast<bcStatusBar*>(bar);
    wxRect rect;
    const bool measured = bar->GetFieldRect(field, rect);
    wxString said = forms.back();
    for (const wxString& form : forms)
    {
        if (drawn)
            drawn->SetStatusText(form, field);
        if (drawn ? drawn->ShowsWhole(field) : !measured || bar->GetTextExtent(form).x <= rect.width)
        {
            said = form;
            break;
        }
    }
    bar->SetStatusText(said, field);
    return said;
}

void MainFrame::tellInStatusBar(const wxString& said)
{
    if (wxStatusBar* bar = GetStatusBar())
    {
        bar->SetStatusText(said, 0);
        // The field is drawn, not a native label: a screen reader hears it from the bar's description.
        AccessibleText::SetDescription(bar, said);
    }
    // The flash is over in a second.
    m_statusTimer->StartOnce(1000);
    m_statusFlash->Flash(GetStatusBar(), 2);
}

void MainFrame::DoGiveHelp(const wxString& text, bool show)
{
    // A menu that closes over the toolbar uncovers a tool under the pointer that has not moved: the toolkit
    // tells that as the pointer coming onto the tool, and its help would cover what the command picked in
    // the menu has just told.
    if (show)
    {
        if (m_openMenus.empty() && m_pointerAtMenuClose && *m_pointerAtMenuClose == wxGetMousePosition())
            return;
        m_pointerAtMenuClose.reset();
    }
    wxAuiMDIParentFrame::DoGiveHelp(text, show);
}

void MainFrame::OnTimer(wxTimerEvent&)
{
    m_statusFlash->Restore(GetStatusBar());
}

void MainFrame::OnDevTriggerFrameCreator(wxCommandEvent&)
{
    EntryDialog dialog(this);
    if (dialog.ShowModal() != wxID_OK)
        return;
    std::vector<int> skipped;
    const std::vector<unsigned char> bytes = TriggerFrameText::ParseBytes(dialog.GetText(), &skipped);
    for (int column : skipped)
        Logger::log(LOG_MESSAGE,
                    wxString::Format("Non-hexadecimal characted in column %d. Char skipped", column));
    if (bytes.empty())
        return;
    const wxString text = TriggerFrameText::Format(TriggerFrameText::Frame(bytes));
    if (dialog.CopyToClipboard() && wxTheClipboard->Open())
    {
        wxTheClipboard->SetData(new wxTextDataObject(text));
        wxTheClipboard->Close();
    }
    Logger::log(LOG_MESSAGE, "TriggerFramed output: " + text);
}

void MainFrame::OnPreferencesMenu(wxCommandEvent&)
{
    ShowPrefDialog(wxVariantHash());
}

void MainFrame::OnErrorReport(wxCommandEvent& event)
{
    if (event.GetId() == idMenuErrorReportListDlg)
    {
        wxVariantHash args;
        args["check"] = true;
        if (!WindowRegistry::OpenWindow("Previously sent reports", this, args))
            WindowRegistry::Tell("Previously sent reports");
        return;
    }
    ShowErrorReportDialog(event.GetId() == idMenuSharingCenter ? 1 : 0, wxVariantHash());
}
