#include "app/MainFrame.h"

#include "app/AppRules.h"
#include "app/DialogValidator.h"
#include "app/FrameLayoutHandler.h"
#include "app/MainFrameIds.h"
#include "app/MainMenus.h"
#include "app/MyApp.h"
#include "app/QuorDeskController.h"
#include "app/QuorDeskEventDispatcher.h"
#include "app/QuorDeskInfo.h"
#include "app/QuorTaskBarIcon.h"
#include "app/ResourcesLogger.h"
#include "app/SDCardDirectorIF.h"
#include "app/ShellServices.h"
#include "app/TriggerLogWindows.h"
#include "app/UserLogWindow.h"
#include "app/WindowReg.h"
#include "app/toolbar/ConfigToolBarTools.h"
#include "canvas/bcStatusBar.h"
#include "comm/device/QuorDeviceController.h"
#include "comm/link/MulticastManager.h"
#include "common/DirHelper.h"
#include "common/EditorEvents.h"
#include "common/GeneralEvent.h"
#include "common/Logger.h"
#include "common/QuorContext.h"
#include "common/Version.h"
#include "config/ConfigHelper2.h"
#include "config/DeviceConfigHelper.h"
#include "config/ErrorPresenter.h"
#include "config/GuiSettings.h"
#include "config/OperationLogger.h"
#include "config/QDPreferences.h"
#include "config/RecentQuorFiles.h"
#include "data/QuorCommand.h"
#include "data/RTDataMgr.h"
#include "data/RTSymbolViewers.h"
#include "data/STDataMgr.h"
#include "descriptors/GaugeDescManagerSQL.h"
#include "dialogs/UserDialogManager.h"
#include "dialogs/UserMenuRefresher.h"
#include "dialogs/core/DialogsLayoutManager.h"
#include "dialogs/core/UserDialogFrameBase.h"
#include "dialogs/device/DeviceControllerProgressBarManager.h"
#include "dialogs/outputs/RealCylinderOrder.h"
#include "errorreport/ErrorReportManager.h"
#include "errorreport/ReportJobs.h"
#include "errorreport/ReportPackager.h"
#include "firmware/ui/FirmwareTransferDialog.h"
#include "firstwindows/KeyringNotice.h"
#include "hotkeys/KeyBind.h"
#include "hotkeys/wxHotKeyProfileManager.h"
#include "loghistory/FilePlayCommander.h"
#include "parsers/MTConfigData.h"
#include "parsers/MTConfigHelper.h"
#include "projects/ConfigBackup.h"
#include "projects/ProjectManager.h"
#include "tools/ui/QuorDeskHtmlWelcomeScreen.h"
#include "tools/ui/QuorWelcomeScreen.h"
#include "widgets/GaugeType.h"
#include "widgets/WidgetFactory.h"
#include "widgets/groups/GaugeCarrierAdvFrame.h"
#include "widgets/groups/GaugeCarrierAuiMDIChildFrame.h"
#include "widgets/groups/GaugeGroupManagerSQL.h"
#include "wizards/ConfigDownloadDirector.h"
#include "wizards/setup/LockPanels.h"
#include "wizards/setup/WBO2CalibrationFrame.h"

#include <wx/accel.h>
#include <wx/aui/auibook.h>
#include <wx/filename.h>
#include <wx/menu.h>
#include <wx/timer.h>
#include <wx/weakref.h>

#include <sys/stat.h>

namespace {

/// Field widths of the status bar: negative ones share the free width in that proportion. On the smallest
/// screen (1024 wide) field 0 holds its image and a command's words with the time of day ("Quorlog started
/// at 20:08:38"), field 2 the link and field 5 a replayed log's place.
const int kStatusWidths[] = {-5, 125, -4, 125, 125, -3};

/// The smallest client area the window can be given.
const wxSize kMinClient(510, 33);

void startTriggerFrameRelay(wxEvtHandler* frame)
{
    wxString why;
    // Told once the message log's window is there: a line before it would be lost. The log tab is not
    // where the user looks at the start, so a box tells it too.
    if (!MulticastManager::instance()->startFromPreferences(why))
        frame->CallAfter([why] {
            ErrorPresenter::get().userLog(2, why);
            ErrorPresenter::get().showError("Trigger-frame relay", why);
        });
}

} // namespace

wxString MainFrame::ErrorReportsDir()
{
    return DirHelper::GetPath(DH_WORKDIR_BASE, true) + "errorreports";
}

/// The realtime gauges and the configuration editors of the group windows, by the names the factory
/// registry looks them up under. The editors find their tables in the program's ECU description (one
/// object for the program's life, filled anew for each firmware): without it a table editor builds no grid.
struct MainFrameWidgetFactories
{
    MainFrameWidgetFactories(QuorContext* context, MTConfigData* description)
        : gauges(context), editors(context)
    {
        editors.m_config = description;
        registry.SetFactory(&gauges);
        registry.SetFactory(&editors);
    }
    WidgetFactoryManager registry;
    QuorWidgetBaseFactory gauges;
    UserConfigGaugeFactory editors;
};

namespace {
/// The frame's notebook of tabs with its default font and colours asked of the toolkit once.
class FrameClientWindow : public wxAuiMDIClientWindow
{
public:
    explicit FrameClientWindow(wxAuiMDIParentFrame* parent) : wxAuiMDIClientWindow(parent) {}
    wxVisualAttributes GetDefaultAttributes() const override
    {
        return m_defaultAttributes.get([this] { return wxAuiMDIClientWindow::GetDefaultAttributes(); });
    }

private:
    DefaultAttributesCache m_defaultAttributes{this};
};
} // namespace

wxAuiMDIClientWindow* MainFrame::OnCreateClient()
{
    return new FrameClientWindow(this);
}

MainFrame::MainFrame(const wchar_t* title, int x, int y, int width, int height, const StringHash& options)
{
    // Made in two steps, so that the window's creation makes the notebook this class chooses.
    Create(nullptr, wxID_ANY, title ? title : L"", wxPoint(x, y), wxSize(width, height),
           wxDEFAULT_FRAME_STYLE | wxFRAME_NO_WINDOW_MENU);
    // The window owns both timers so that their ticks arrive in its own handlers; neither runs yet.
    m_statusTimer = std::make_unique<wxTimer>(this, TIMER_ID);
    m_resourcesTimer = std::make_unique<wxTimer>(this, idResourcesTimerId);
    m_liveTimer = std::make_unique<wxTimer>(this);
    m_quorDeskInfo = std::make_unique<QuorDeskInfo>();

    Logger::log(LOG_MESSAGE,
                "MainFrame const---------------------------------------------------------------");
    startTriggerFrameRelay(this);

    createMenu();
    m_bGaugesStartup = true;
    MTConfigHelper::s_eventHandler = this;

    // The main window and its children, hidden and shown again together when the program is minimised.
    m_windowReg = std::make_unique<WindowReg>(this);
    m_wasDisconnected = true;

    setUpWindowAndStatusBar();
    openErrorReportStore();
    checkPreviousRun();
    createController();
    wxMenu* view = viewMenu();
    connectDeviceEvents();
    createLayout(view);
    createGaugeGroups(view);
    createDescriptionDialogs();
    createTaskBarIcon();
    m_options = options;
    startLinks();
    watchConfiguration();
    startChecksAndTimers();
}

void MainFrame::setUpWindowAndStatusBar()
{
    // The window manager's icon for the program's window (its task list and title bar).
    const wxString windowIcon = DirHelper::GetPath(DH_ICONS, true) + "quorLogoIcon2.png";
    wxBitmap windowBitmap;
    if (wxFileName::FileExists(windowIcon) && windowBitmap.LoadFile(windowIcon, wxBITMAP_TYPE_PNG))
    {
        wxIcon icon;
        icon.CopyFromBitmap(windowBitmap);
        SetIcon(icon);
    }

    m_statusBar = new bcStatusBar(this, wxID_ANY, wxSTB_SIZEGRIP, "statusBar");
    m_statusBar->SetFieldsCount(WXSIZEOF(kStatusWidths), kStatusWidths);
    StatusTextDesc first = m_statusBar->GetStatus(0);
    first.m_iconFile = DirHelper::GetPath(DH_ICONS, true) + "quorlogo-icon-16.png";
    if (wxFileName::FileExists(first.m_iconFile))
        m_statusBar->SetStatus(first, true);
    SetStatusBar(m_statusBar);
    m_keyringNotice = std::make_unique<KeyringNotice>(this, 0);
    connectProjectManager();

    checkCommPort();
}

void MainFrame::openErrorReportStore()
{
    // The error-report store itself comes with the error reports; its folder is made now, readable by the
    // user alone: the reports carry configurations and system details.
    const wxString reports = ErrorReportsDir();
    if (!wxFileName::DirExists(reports) && !wxFileName::Mkdir(reports, 0700, wxPATH_MKDIR_FULL))
        Logger::log(LOG_ERROR, "MainFrame: cannot create " + reports);
    else
        ::chmod(reports.fn_str(), 0700);
    m_reportStore = std::make_unique<ErrorReportManager>();
    try
    {
        m_reportStore->LoadFile(reports + DirHelper::Separ() + "reports.db");
    }
    catch (wxSQLite3Exception& e)
    {
        // A damaged store lists nothing; reports can still be made and sent.
        Logger::log(LOG_ERROR, "MainFrame: the store of sent reports cannot be opened: " + e.GetMessage());
    }
    QuorContextHelper::setObject("ErrorReportManagerIF", m_reportStore.get());
    ReportPackager::SetSystemInfoProvider([](wxConfigBase& info) { SystemInfoPacker::GetPack(info); });
    // The check sends the reports' keys to the support service: only when the user asked for it.
    if (QDPreferences::GetValueLong("/general/check_for_reports_changes", 0L) != 0)
        ErrorReportHelper::Check(this, m_reportStore.get(), idReportCheck);
}

void MainFrame::checkPreviousRun()
{
    // The report of the previous run's unfinished operations is advice: an operations file that cannot
    // be opened must not keep the window from opening.
    try
    {
        OperationChecker::CheckOperations();
    }
    catch (...)
    {
        Logger::log(LOG_ERROR, "MainFrame: the previous run's operations cannot be checked: " +
                                   AppRules::DescribeException(std::current_exception(), wxDateTime::UNow()));
    }
}

void MainFrame::createController()
{
    GaugeType::InitDefaults();
    GaugeType::Init();

    m_controller = std::make_unique<QuorDeskController>(this);
    QuorContextHelper::setObject("QuorDeskController", m_controller.get());
    try
    {
        m_controller->init();
        m_controllerReady = true;
    }
    catch (...)
    {
        // No event loop runs yet, so no handler guard: a module whose store cannot be opened would end
        // the program here. The window opens without the links and the user sees why.
        MyApp::ShowExceptionMessageBox(
            AppRules::DescribeException(std::current_exception(), wxDateTime::UNow()), wxVariantHash());
    }
    m_rtDataMgr = m_controller->getRTDataMgr();
    m_stDataMgr = m_controller->getSTDataMgr();
}

wxMenu* MainFrame::viewMenu()
{
    wxMenuBar* bar = GetMenuBar();
    const int viewIndex = bar ? bar->FindMenu("View") : wxNOT_FOUND;
    wxMenu* view = viewIndex == wxNOT_FOUND ? nullptr : bar->GetMenu(viewIndex);
    if (!view)
        Logger::log(LOG_MESSAGE, "<-----MainFrame::MainFrame() - viewMenu is NULL!!!");
    return view;
}

void MainFrame::connectDeviceEvents()
{
    // Every device event reaches the controller first, then the connection progress, then the window.
    m_eventDispatcher = std::make_shared<QuorDeskEventDispatcher>();
    m_eventDispatcher->addEventHandler(m_controller.get());
    m_progressManager = std::make_unique<DeviceControllerProgressBarManager>(this);
    m_eventDispatcher->addEventHandler(m_progressManager.get());
    m_eventDispatcher->addEventHandler(this);
    if (QuorDeviceController* device = m_controller->getDeviceController())
        device->setEventHandler(m_eventDispatcher.get());
}

void MainFrame::createLayout(wxMenu* view)
{
    m_layoutHandler =
        std::make_unique<FrameLayoutHandler>(this, QuorContextHelper::getContext(), m_rtDataMgr);
    m_layoutHandler->SetMdiParent(this);
    // The View menu takes the two submenus over; until then (and without one) they are the window's.
    auto toolBarsMenu = std::make_unique<wxMenu>();
    auto fixedTabsMenu = std::make_unique<wxMenu>();
    m_toolBarsMenu = toolBarsMenu.get();
    m_fixedTabsMenu = fixedTabsMenu.get();
    m_layoutHandler->SetToolBarMenu(m_toolBarsMenu);
    m_layoutHandler->SetFixedTabsMenu(m_fixedTabsMenu);
    // The log tab shows the user log; its links open the description's dialogs once their manager is
    // there (a log tab opened again later gets it at once).
    m_layoutHandler->SetLogPanelFactory([this](wxWindow* parent) {
        auto* panel = new DebugPanel(parent, wxID_ANY);
        panel->setUserDialog(m_userDialogManager.get());
        return panel;
    });
    m_layoutHandler->SetWelcomePageFactory([this](wxWindow* parent) {
        auto* page = new QuorWelcomeScreen(parent, -1);
        page->m_commandTarget = this;
        return page;
    });

    MainGuiConfig saved;
    saved.deviceKind = DEVICE_KIND;
    ConfigMgrMainGui(ConfigHelper2::getConfig(1)).load(&saved);
    m_layoutHandler->Init(saved.perspective, DatabaseHelper::getLayoutFile(DEVICE_KIND));
    m_layoutHandler->LoadMainPanel();
    m_layoutHandler->LoadWelcomeScreen();
    SendObjectsToTools();

    if (view)
        MainMenus::AppendViewHead(view, toolBarsMenu.release(), fixedTabsMenu.release(),
                                  QDPreferences::GetValue("/general/fullscreen"));
    else
    {
        // Without a View menu the two submenus belong to nobody else.
        m_toolBarsMenu = m_fixedTabsMenu = nullptr;
        m_layoutHandler->SetToolBarMenu(nullptr);
        m_layoutHandler->SetFixedTabsMenu(nullptr);
        toolBarsMenu.reset();
        fixedTabsMenu.reset();
    }
}

void MainFrame::createGaugeGroups(wxMenu* view)
{
    m_gaugeGroupManager = std::make_unique<GaugeGroupManagerSQL>(
        this, view, MTConfigHelper::getMTConfigData(), m_controller->getLogHistory());
    if (view)
        MainMenus::AppendViewTail(view);
    QuorContextHelper::setObject("GaugeGroupManager", m_gaugeGroupManager.get());
    m_gaugeGroupManager->SetQuorContext(QuorContextHelper::getContext());
    m_gaugeGroupManager->m_mdiParent = this;
    m_gaugeGroupManager->m_objectSender = m_layoutHandler.get();
    m_gaugeGroupManager->m_gaugeDescManager = GaugeDescHelper::GetGDMgr();
    // The editors that delete a profile or change a gauge ask the descriptors which groups use it.
    if (GaugeDescManager* descs = GaugeDescHelper::GetGDMgr())
        descs->m_groupManager = m_gaugeGroupManager.get();
    // The pages and floating frames of the groups are real windows; without a maker no gauge would show.
    static GaugeCarrierWindowMaker mainFrameCarrierWindows;
    m_gaugeGroupManager->SetCarrierMaker(&mainFrameCarrierWindows);
    if (QuorContext* context = QuorContextHelper::getContext())
        if (!context->getObject("WidgetFactoryManager"))
        {
            m_widgetFactories =
                std::make_unique<MainFrameWidgetFactories>(context, MTConfigHelper::getMTConfigData());
            context->setObject("WidgetFactoryManager", &m_widgetFactories->registry);
        }
    m_layoutHandler->SendObject(TBN_GAUGE_GROUP_MANAGER, m_gaugeGroupManager.get(), "");
}

void MainFrame::createDescriptionDialogs()
{
    // The description's menus go on the bar at each rebuild; the frames they open test outputs over the
    // ECU link, only while it is up and the engine stands.
    m_dialogLayouts = std::make_unique<DialogsLayoutManager>();
    m_dialogLayouts->OpenDB();
    m_configValidator = DialogValidator::create();
    m_userDialogManager = std::make_unique<UserDialogManager>(
        this, MTConfigHelper::getMTConfigData(), m_stDataMgr, m_rtDataMgr, nullptr,
        GaugeDescHelper::GetGDMgr(), m_dialogLayouts.get(), m_configValidator.get());
    m_dialogChannel = std::make_unique<RequestsForUnit>(m_controller->getECUController(), [this] {
        return OperationUnit{shownUnit(), "The command of a configuration window"};
    });
    m_userDialogManager->setCommandLink(
        m_dialogChannel.get(),
        [this] { return m_controller && m_controllerReady && m_controller->isECUOnline(); },
        [this] { return m_rtDataMgr ? m_rtDataMgr->getValue("rpm") : -1.0; });
    // A dialog's Send and Burn, and a value taken in its fields, write the ECU's pages: while the link reads
    // them, or looks for the ECU again after a pull, they wait for the ECU the window shows as the commands
    // wait for the read, named by the dialog's menu entry. Offline after a pull the write would reach no
    // ECU and be told nowhere.
    m_userDialogManager->setHold(
        [this](int menuId, const wxString& title, const wxString& button, std::function<void()> run) {
            wxMenuBar* bar = GetMenuBar();
            const wxString window = bar && menuId && bar->FindItem(menuId) ? commandName(menuId) : title;
            // What it would write are the window's values the configuration holds as edits: another unit's
            // coming drops them, and the one box that names them names this command too.
            HeldEnd end;
            end.withTheEdits = true;
            return holdForTheEcu(window + " > " + button, std::move(run), true, end);
        });
    // The toolbar's Write and Burn alike; one pressed with no ECU to wait for is told, not dropped.
    TbTbStaticControl::SetHold([this](const wxString& name, std::function<void()> run) {
        HeldEnd end;
        end.withTheEdits = true;
        if (holdForTheEcu(name, std::move(run), true, end))
            return true;
        if (m_controllerReady && m_controller->isECUOnline())
            return false;
        tellNotSent(name, "no ECU is connected", true, false);
        return true;
    });
    // And every other write into the ECU's pages or burn, whatever window gives it (a table's cell, the 3-D
    // view, the interpolation, the wizards, Analog Input Calibration, Password Protection, a predefined
    // value's burn): all go through the data manager, which holds them by the window's name. An edit given
    // while the link only looks for the ECU is not held: it stays unsent, as one made off line, and the
    // reconnection's question offers it.
    if (m_stDataMgr)
        m_stDataMgr->setWriteHold(
            {[this] { return windowWritesWaitForTheEcu(); },
             [this](const wxString& name, std::function<void()> run, std::function<bool()> keptAsEdits) {
                 HeldEnd end;
                 end.keptAsEdits = std::move(keptAsEdits);
                 return holdForTheEcu(namedByItsMenu(name), std::move(run), true, std::move(end));
             },
             [this] { return looksForTheShownEcuReadingNone(); },
             [this](const wxString& name) { return tellNotRunOffLine(name); }});
    QuorContextHelper::setObject("UserDialogBase", m_userDialogManager.get());
    // The description's menu entries follow the configuration: every read re-evaluates their conditions.
    if (m_stDataMgr)
    {
        m_menuRefresher = std::make_unique<UserMenuRefresher>(m_userDialogManager.get(), GetMenuBar());
        m_stDataMgr->RegisterViewer(m_menuRefresher.get());
    }
    if (auto* log = dynamic_cast<DebugPanel*>(m_layoutHandler->GetLogPanel()))
        log->setUserDialog(m_userDialogManager.get());
    Bind(RefreshUserMenuEvent, &MainFrame::OnRefreshUserMenu, this);
}

void MainFrame::createTaskBarIcon()
{
    m_taskBarIcon = QuorTaskBarIcon::create(this);
    if (m_taskBarIcon)
    {
        wxIcon icon;
        const wxString iconFile = DirHelper::GetPath(DH_ICONS, true) + "quorlogo-icon-16.png";
        wxBitmap bitmap;
        if (wxFileName::FileExists(iconFile) && bitmap.LoadFile(iconFile, wxBITMAP_TYPE_PNG))
            icon.CopyFromBitmap(bitmap);
        const bool set =
            icon.IsOk() && m_taskBarIcon->SetIcon(icon, wxString("QuorDesk: ") + QuorVersion::Text);
        Logger::log(LOG_MESSAGE, wxString::Format("Taskbaricon init result = %i", set ? 1 : 0));
    }
}

void MainFrame::startLinks()
{
    m_firstActivation = true;

    const wxSize client = GetClientSize();
    const wxSize whole = GetSize();
    SetMinSize(wxSize(whole.x - client.x + kMinClient.x, whole.y - client.y + kMinClient.y));

    if (m_controllerReady && m_options.find("start_offline") == m_options.end())
        m_controller->startThreads();
}

void MainFrame::watchConfiguration()
{
    // The active table set decides where "A only" and "B only" uploads go and names saved copies.
    if (MTConfigData* description = MTConfigHelper::getMTConfigData())
    {
        m_configSwitchState = std::make_unique<ConfigSwitchState>("isConfsw", &description->getSymbolMgr());
        if (m_rtDataMgr)
        {
            m_rtDataMgr->RegisterViewer(m_configSwitchState.get());
            m_configSwitchState->m_mgr = m_rtDataMgr;
        }
        m_configSwitchState->configUpdated();
        if (m_rtDataMgr)
            m_rtDataMgr->requireChanged();
        // The cylinder count and firing order of the configuration, for the knock tools and the gauges
        // that name cylinders; the viewer follows every change of the three settings it reads.
        m_cylinderOrderViewer = std::make_unique<RealCylinderOrderViewer>(&description->getSymbolTable());
        if (m_stDataMgr)
        {
            m_stDataMgr->RegisterViewer(m_cylinderOrderViewer.get());
            m_cylinderOrderViewer->update();
        }
    }
    m_configBackup = std::make_unique<ConfigBackup>(
        [this]() -> const FirmwareInfo* { return m_controller ? m_controller->getFirmwareInfo() : nullptr; },
        m_stDataMgr,
        [this] { return m_configSwitchState ? m_configSwitchState->getConfigTypeString() : wxString(); });
    if (auto* facade = dynamic_cast<STDataMgrFacade*>(m_stDataMgr))
        facade->setBurnListener(m_configBackup.get());
}

void MainFrame::startChecksAndTimers()
{
    StartReleaseCheck();
    // The data-file check runs once the window is up.
    {
        GeneralEvent check(0);
        check.SetString("CHK_FILES");
        AddPendingEvent(check);
    }

    BindMenuCommands();
    BindDeviceEvents();
    BindFileCommands();
    BindToolCommands();
    Bind(wxEVT_CLOSE_WINDOW, &MainFrame::OnClose, this);
    Bind(wxEVT_ACTIVATE, &MainFrame::OnActivate, this);
    Bind(wxEVT_MENU, &MainFrame::OnExit, this, ID_MENU_EXIT);

    if (QDPreferences::GetValueLong(QuorDeskHtmlWelcomeScreen::ShowAtStartKey, 0L) != 0)
        (new QuorDeskHtmlWelcomeScreen(this))->Show();
    m_resourcesTimer->Start(1000, wxTIMER_CONTINUOUS);
    Bind(wxEVT_TIMER, &MainFrame::OnLiveCheck, this, m_liveTimer->GetId());
    m_liveTimer->Start(250, wxTIMER_CONTINUOUS);
}

MainFrame::~MainFrame()
{
    ErrorReportHelper::Withdraw(this);
    TbTbStaticControl::SetHold({});
    if (QuorContextHelper::getObject("ErrorReportManagerIF") == m_reportStore.get())
        QuorContextHelper::removeObject("ErrorReportManagerIF");
    m_statusTimer->Stop();
    m_resourcesTimer->Stop();
    m_liveTimer->Stop();
    if (m_heldCommandsBound)
        m_heldCommandsBound->Stop();
    // A trigger log window hands its link back while the controller and the dispatcher still exist.
    CloseTriggerLogWindows(this);
    // The tabs use the frame's notebook as they go, so they go before it, as when the window closes.
    if (wxAuiMDIClientWindow* client = GetClientWindow())
    {
        const wxWindowList children = client->GetChildren();
        for (wxWindow* child : children)
            if (auto* tab = wxDynamicCast(child, wxAuiMDIChildFrame))
            {
                wxPendingDelete.DeleteObject(tab);
                delete tab;
            }
    }
    // The dialog frames save their places into the layout store as they go, so they go first; the
    // calibration frames end a run, and a transfer window its transfer, through the device controller as
    // they go, so they go before it.
    const wxWindowList frames = GetChildren();
    for (wxWindow* child : frames)
        if (dynamic_cast<UserDialogFrameBase*>(child) || dynamic_cast<GaugeCarrierAdvFrame*>(child) ||
            dynamic_cast<WBO2CalibrationFrame*>(child) || dynamic_cast<IgnitionLockFrame*>(child) ||
            dynamic_cast<FirmwareTransferDialog*>(child))
        {
            wxPendingDelete.DeleteObject(child);
            delete child;
        }
    if (QuorContextHelper::getContext() &&
        QuorContextHelper::getObject("UserDialogBase") == m_userDialogManager.get())
        QuorContextHelper::removeObject("UserDialogBase");
    // What the window owns goes here, in this order, not in the members' reverse order: each one goes
    // while what it still reaches on going is there.
    // The refresher leaves the configuration's viewers before the manager it refreshes goes.
    m_menuRefresher.reset();
    m_userDialogManager.reset();
    m_configValidator.reset();
    m_dialogLayouts.reset();
    if (auto* facade = dynamic_cast<STDataMgrFacade*>(m_stDataMgr))
        facade->setBurnListener(nullptr);
    m_configBackup.reset();
    if (m_configSwitchState)
    {
        if (m_rtDataMgr)
            m_rtDataMgr->UnRegisterViewer(m_configSwitchState.get());
        m_configSwitchState.reset();
    }
    // Its destructor takes it off the configuration manager.
    m_cylinderOrderViewer.reset();
    m_sdCardDirector.reset();
    // The group manager saves its open groups while the description and the log history still exist,
    // and takes itself off the window's handler chain.
    if (QuorContextHelper::getContext() &&
        QuorContextHelper::getObject("GaugeGroupManager") == m_gaugeGroupManager.get())
        QuorContextHelper::removeObject("GaugeGroupManager");
    if (GaugeDescManager* descs = GaugeDescHelper::GetGDMgr())
        if (descs->m_groupManager == m_gaugeGroupManager.get())
            descs->m_groupManager = nullptr;
    m_gaugeGroupManager.reset();
    if (m_widgetFactories)
    {
        if (QuorContextHelper::getContext() &&
            QuorContextHelper::getObject("WidgetFactoryManager") == &m_widgetFactories->registry)
            QuorContextHelper::removeObject("WidgetFactoryManager");
        m_widgetFactories.reset();
    }
    releaseConfigDownloadDirector();
    if (m_controller)
        if (QuorDeviceController* device = m_controller->getDeviceController())
            device->setEventHandler(nullptr);
    // The dispatcher hands events to the progress window and the controller, so it goes before both.
    m_eventDispatcher.reset();
    m_progressManager.reset();
    m_layoutHandler.reset();
    if (MTConfigHelper::s_eventHandler == this)
        MTConfigHelper::s_eventHandler = nullptr;
    if (QuorContextHelper::getContext() &&
        QuorContextHelper::getObject("QuorDeskController") == m_controller.get())
        QuorContextHelper::removeObject("QuorDeskController");
    m_controller.reset();
    m_taskBarIcon.reset();
    m_windowReg.reset();
    m_quorDeskInfo.reset();
    m_statusTimer.reset();
    m_resourcesTimer.reset();
    m_liveTimer.reset();
}

void MainFrame::SendObjectsToTools()
{
    m_layoutHandler->SendObject(TBN_INPUT_MENU, m_inputMenu, "");
    m_layoutHandler->SendObject(TBN_CONTROLLER, m_controller.get(), "");
    m_layoutHandler->SendObject(TBN_SERIAL_CONTROLLER, m_controller.get(), "");
    m_layoutHandler->SendObject(TBN_CONFIG_DATA_MANAGER, m_controller->getSTDataMgr(), "");
    m_layoutHandler->SendObject(TBN_MAIN_FRAME, this, "");
    m_layoutHandler->SendObject(TBN_FIRMWARE_INFO, m_controller->getFirmwareInfo(), "");
    m_layoutHandler->SendObject(TBN_REPLAY, m_controller->getFilePlayCommander(), "");
}

bool MainFrame::IsAccelOf(int menuId, int modifiers, int keyCode) const
{
    wxMenuBar* bar = GetMenuBar();
    wxMenuItem* item = bar ? bar->FindItem(menuId) : nullptr;
    if (!item)
        return false;
    std::unique_ptr<wxAcceleratorEntry> accel(item->GetAccel());
    if (!accel)
        return false;
    const int flags = accel->GetFlags();
    const int accelModifiers = ((flags & wxACCEL_ALT) ? wxKeyBind::ALT : 0) |
                               ((flags & wxACCEL_CTRL) ? wxKeyBind::CTRL : 0) |
                               ((flags & wxACCEL_SHIFT) ? wxKeyBind::SHIFT : 0);
    return accelModifiers == (modifiers & ~wxKeyBind::META) &&
           wxToupper(accel->GetKeyCode()) == wxToupper(keyCode);
}

void MainFrame::connectProjectManager()
{
    // The project manager writes the current project into the third status field and holds the menu items
    // that need a current project; it outlives the frame, so both reach the frame through weak references.
    ProjectManager* projects = ProjectHelper::m_projectManager;
    if (!projects)
        return;
    wxWeakRef<bcStatusBar> bar(m_statusBar);
    projects->SetStatusBar([bar](const wxString& text) {
        if (bar)
            bar->SetStatusText(text, SB_FIELD_STATE);
    });
    wxWeakRef<MainFrame> frame(this);
    projects->RegisterMenuItems([frame](bool enable) {
        wxMenuBar* menus = frame ? frame->GetMenuBar() : nullptr;
        if (menus && menus->FindItem(idMenuBootLoaderUpgradeWizard))
            menus->Enable(idMenuBootLoaderUpgradeWizard, enable);
    });
}
