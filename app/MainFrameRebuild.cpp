// The GUI rebuild after the input changed (an ECU connected or resumed, a log or a configuration opened):
// the toolbar layout and gauge descriptors of the device kind, the gauge groups, the objects the toolbar
// tools need, the start-up groups, the replay tools and the generated menus.

#include "app/AppRules.h"
#include "app/FileCommandServices.h"
#include "app/FrameLayoutHandler.h"
#include "app/MainFrame.h"
#include "app/ProgramModules.h"
#include "app/QuorDeskController.h"
#include "app/SDCardDirectorIF.h"
#include "app/ToolBarTools.h"
#include "common/DirHelper.h"
#include "common/Logger.h"
#include "config/ConfigHelper2.h"
#include "config/DeviceConfigHelper.h"
#include "config/ErrorPresenter.h"
#include "config/GuiSettings.h"
#include "config/QDPreferences.h"
#include "config/UserLog.h"
#include "data/RTSymbolViewers.h"
#include "data/STDataHelpers.h"
#include "data/STDataMgr.h"
#include "descriptors/GaugeDescManagerSQL.h"
#include "dialogs/UserDialogManager.h"
#include "firmware/id/ECUInfo.h"
#include "firmware/id/FirmwareInfo.h"
#include "firmware/ui/FirmwareConfigUIManager.h"
#include "loghistory/FilePlayCommander.h"
#include "loghistory/LogHistoryMgr.h"
#include "parsers/MTConfigData.h"
#include "parsers/MTConfigHelper.h"
#include "widgets/groups/GaugeGroupManagerSQL.h"

#include <wx/filename.h>

void MainFrame::initFrameLayout()
{
    const int device = m_controller ? m_controller->getDevice() : DEVICE_KIND;
    MainGuiConfig saved;
    saved.deviceKind = device;
    ConfigMgrMainGui(ConfigHelper2::getConfig(1)).load(&saved);
    const wxString file = DatabaseHelper::getLayoutFile(device);
    // The stored perspective belongs to the window's start; a rebuild lays the toolbars out afresh.
    m_layoutHandler->Init(wxString(), file);
    Logger::log(LOG_MESSAGE,
                wxString::Format("MainFrame::initFrameLayout() - device: %d, file: ", device) + file);
}

void MainFrame::LoadDeviceGauges(int device)
{
    const wxString gauges = DatabaseHelper::getGaugesFile(device);
    const wxString groups = DatabaseHelper::getGroupFile(device);
    // A device kind without its gauge and group databases keeps the window usable: its pages stay empty.
    // The gauge descriptor store is optional: gauges without a named descriptor take their symbol's.
    if (!wxFileName::FileExists(gauges) || !wxFileName::FileExists(groups))
    {
        Logger::log(LOG_MESSAGE, wxString::Format("MainFrame: no gauge databases for device %d", device));
        return;
    }
    try
    {
        if (GaugeDescManager* descriptors = GaugeDescHelper::GetGDMgr())
            descriptors->LoadDescriptors(device);
        if (m_gaugeGroupManager)
            m_gaugeGroupManager->load(gauges, groups);
    }
    catch (...)
    {
        const wxString what = AppRules::DescribeException(std::current_exception(), wxDateTime::UNow());
        Logger::log(LOG_ERROR, "MainFrame: the gauges of the device cannot be loaded: " + what);
        ErrorPresenter::get().userLog(1, "The gauge databases of the device cannot be read: " + groups);
    }
}

void MainFrame::SendAllObjectsToTools()
{
    STDataModelBase* model = m_stDataMgr ? m_stDataMgr->m_model : nullptr;
    m_layoutHandler->SendObject(TBN_INPUT_MENU, m_inputMenu, "");
    m_layoutHandler->SendObject(TBN_CONTROLLER, m_controller.get(), "");
    m_layoutHandler->SendObject(TBN_REPLAY, m_controller->getFilePlayCommander(), "");
    m_layoutHandler->SendObject(TBN_SERIAL_CONTROLLER, m_controller.get(), "");
    m_layoutHandler->SendObject(TBN_CONFIG_MODEL, model, "");
    m_layoutHandler->SendObject(TBN_FIRMWARE_INFO, m_controller->getFirmwareInfo(), "");
    m_layoutHandler->SendObject(TBN_CONFIG_DATA_MANAGER, m_stDataMgr, "");
    m_layoutHandler->SendObject(TBN_USER_DIALOGS, m_userDialogManager.get(), "");
    m_layoutHandler->SendObject(TBN_GAUGE_GROUP_MANAGER, m_gaugeGroupManager.get(), "");
    m_layoutHandler->SendObject(TBN_MAIN_FRAME, this, "");
}

void MainFrame::OnRefreshUserMenu(wxCommandEvent&)
{
    if (m_userDialogManager)
        m_userDialogManager->refreshMenu(GetMenuBar());
}

void MainFrame::RegenerateMenus()
{
    // The File menu's builder points the working folder at the selected ECU's; the folder the input
    // change chose (an opened log's, the connected ECU's) stays.
    const wxString folder = DirHelper::GetPath(DH_WORKDIR, false);
    GenerateMenu(0);
    DirHelper::SetPath(DH_WORKDIR, folder);
    createOrUpdateToolsMenu();
}

bool MainFrame::GroupsReady() const
{
    // Without the device's group database there are no groups to hide, keep or show.
    return m_gaugeGroupManager && m_gaugeGroupManager->IsOk();
}

bool MainFrame::BeginRebuild(int& device)
{
    clearStatusBar();
    for (const char* tool : {"VE Live Analyze", "Knock Tune"})
        if (wxWindow* window = wxWindow::FindWindowByName(tool))
            window->Destroy();
    device = m_controller ? m_controller->getDevice() : m_prevDevice;
    // Without a known device kind the layout of the window's start stays.
    if (device < 0)
        device = m_prevDevice < 0 ? DEVICE_KIND : m_prevDevice;
    const bool changed = device != m_prevDevice;
    Logger::log(LOG_MESSAGE, wxString::Format("isDeviceChanged: %d, m_prevDevice: %d, device: %d",
                                              changed ? 1 : 0, m_prevDevice, device));
    if (!changed)
    {
        if (GroupsReady())
            m_gaugeGroupManager->hideAndSaveGroups();
        return false;
    }
    if (GroupsReady())
        m_gaugeGroupManager->hideAllGroup();
    // The constructor laid out the toolbars of its own device kind; they are not built twice.
    if (!(m_prevDevice < 0 && device == DEVICE_KIND))
    {
        m_layoutHandler->Clear();
        initFrameLayout();
    }
    if (auto* history = m_controller ? dynamic_cast<LogHistoryMgr*>(m_controller->getLogHistory()) : nullptr)
        history->enableSlider(true);
    return true;
}

void MainFrame::RebuildGUI()
{
    if (!m_controller || !m_layoutHandler)
        return;
    int device = DEVICE_KIND;
    const bool changed = BeginRebuild(device);
    if (changed)
        LoadDeviceGauges(device);
    // The open dialogs were built on the previous description: they close now and reopen on the new one
    // once the groups are back.
    if (m_userDialogManager)
    {
        // The dialogs reopened below pick their layouts by the firmware of the new input, not by whatever
        // the registry held before it.
        m_userDialogManager->setFirmwareVersion(m_controller->getFirmwareInfo()->getFirmwareVersionText());
        wxMenuBar* bar = GetMenuBar();
        m_userDialogManager->closeAllDialog();
        m_userDialogManager->removeMenu(bar);
        m_userDialogManager->createMenu(bar, -1);
        m_userDialogManager->refreshMenu(bar);
    }
    setStatusBarFieldText(SB_FIELD_CONFIG, wxString());
    if (m_controllerReady)
    {
        m_controller->registerSTConst();
        m_controller->registerCamshaftLocker();
    }
    Logger::log(LOG_MESSAGE, wxString::Format("MainFrame::OnFileParsed() - m_bGaugesStartup: %d",
                                              m_bGaugesStartup ? 1 : 0));
    m_layoutHandler->SendEvent(TBN_GPS_STATE, m_controller->getGPSState());
    m_layoutHandler->SendEvent(TBN_GPS_ONLINE, m_controller->isGPSOnline() ? 1 : 0);
    if (changed)
    {
        m_prevDevice = device;
        SendAllObjectsToTools();
    }
    const int input = m_controller->getInputKind();
    Logger::log(LOG_MESSAGE, wxString::Format("m_quorDeskController->getOfflineState(): %d", input));
    const bool startup = m_bGaugesStartup || changed;
    // The ECU's connection rebuilt the window after its link went (while the new unit's name was asked):
    // the start-up group is still owed to the ECU, and shown once it answers again.
    bool startupOwed = false;
    if (startup && GroupsReady())
    {
        ShowOnStartupFlags flag = SHOW_ON_STARTUP_NONE;
        if (m_controller->isECUOnline())
            flag = SHOW_ON_STARTUP_ONLINE;
        else if (input == QuorDeskController::INPUT_KIND_LOG)
            flag = SHOW_ON_STARTUP_ALWAYS;
        else if (input == QuorDeskController::INPUT_KIND_CONFIG)
            flag = SHOW_ON_STARTUP_OFFLINE_CFG;
        Logger::log(LOG_MESSAGE, wxString::Format("flag=%i", static_cast<int>(flag)));
        m_gaugeGroupManager->showOnStartup(flag);
        startupOwed = flag == SHOW_ON_STARTUP_NONE && input == QuorDeskController::INPUT_KIND_ECU;
    }
    if (MTConfigData* description = MTConfigHelper::getMTConfigData())
        if (m_stDataMgr && !description->m_userData.empty())
            for (STDataModelBase* model : {m_stDataMgr->m_model, m_stDataMgr->m_deviceModel})
                if (model)
                    UserDataLoader::loadToModel(description->m_userData, description->getSymbolMgr(), model);
    if (!startup && GroupsReady())
        m_gaugeGroupManager->restoreGroups();
    if (m_userDialogManager)
        m_userDialogManager->restoreDialogs();
    m_bGaugesStartup = startupOwed;
    // After a firmware upload the user picks the configuration that goes back to the device. The flag is
    // cleared first so that the next rebuild does not take this one's upload for its own.
    if (m_firmwareJustUploaded)
    {
        m_firmwareJustUploaded = false;
        m_wasDisconnected = false;
        const bool zeltaUnsaved =
            m_controller->getDevice() == ECUInfo::DEVICE_ZELTA && !m_configSavedBeforeUpload;
        const auto& prompt = FileCommandServices::get().configAfterFirmwarePrompt;
        const wxString file = prompt ? prompt(this, zeltaUnsaved)
                                     : FileCommandDefaults::configAfterFirmwarePrompt(this, zeltaUnsaved);
        if (!file.empty())
            getFirmwareConfigUIManager()->uploadConfigFile(file, -1, 2);
        else if (m_controller->getDevice() == ECUInfo::DEVICE_K7 &&
                 QDPreferences::GetValueLong("/general/auto_config_sanity_check") != 0)
            // The new firmware runs on the configuration the ECU kept: the user sees at once whether
            // it still holds together.
            validateConfig();
    }
    if (m_configSwitchState)
        m_configSwitchState->configUpdated();
    Logger::log(LOG_MESSAGE, "MainFrame::OnFileParsed() - END");
    if (!m_controller->isECUOnline() && m_controller->getLogHistory() &&
        m_controller->getLogHistory()->getHistoryCount(1) != 0)
        if (FilePlayCommander* player = m_controller->getFilePlayCommander())
        {
            player->enablePlayTool(true);
            player->enableSpeedTool(true);
            player->enableRepeatTool(true);
            player->Reset();
        }
    RegenerateMenus();
    // The old director lets go of the device's link before a new one takes it.
    m_sdCardDirector.reset();
    m_sdCardDirector = SDCardDirectorIF::Create(this, m_controller->getDeviceController());
    if (m_sdCardDirector)
        // The card's notice goes by itself: the status bar and the log tab keep what was done.
        m_sdCardDirector->setTeller([this](const wxString& text, bool failed) {
            wxString what = text.BeforeFirst('\n');
            what.StartsWith("SDCard - ", &what);
            const wxString said = "SD card log: " + what;
            ErrorPresenter::get().userLog(failed ? UL_ERROR : UL_INFO, said + ".");
            tellInStatusBar(said);
        });
}

void MainFrame::BuildAimGui()
{
    if (!m_controller || !m_layoutHandler)
        return;
    int device = DEVICE_KIND;
    const bool changed = BeginRebuild(device);
    if (changed)
    {
        m_prevDevice = device;
        LoadDeviceGauges(device);
        // The dash has no description menus: the open dialogs close and the menus go.
        if (m_userDialogManager)
        {
            m_userDialogManager->closeAllDialog();
            m_userDialogManager->removeMenu(GetMenuBar());
        }
        m_layoutHandler->SendEvent(TBN_GPS_STATE, m_controller->getGPSState());
        m_layoutHandler->SendEvent(TBN_GPS_ONLINE, m_controller->isGPSOnline() ? 1 : 0);
        SendAllObjectsToTools();
    }
    if (GroupsReady())
    {
        if (m_bGaugesStartup || changed)
            m_gaugeGroupManager->showOnStartup(SHOW_ON_STARTUP_ONLINE);
        else
            m_gaugeGroupManager->restoreGroups();
    }
    m_bGaugesStartup = false;
    RegenerateMenus();
}
