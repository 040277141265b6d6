// The main window: an AUI MDI parent frame with the program's menus, the "ToolBars" and "Fixed tabs"
// submenus, the layout handler that fills the toolbars from the device's layout database and opens the
// fixed tabs, and the central controller. It keeps its rectangle and toolbar places in "gui.cfg".
#pragma once

#include "app/DialogValidator.h"
#include "common/Containers.h"
#include "common/ui/DefaultAttributesCache.h"
#include "common/ui/FullScreenableIF.h"
#include "common/wxVariantHash.h"

#include <wx/aui/tabmdi.h>

#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

class ConfigBackup;
struct ConfigChanges;
class KeyringNotice;
class ConfigSwitchState;
class DeviceControllerProgressBarManager;
class DialogsLayoutManager;
class GaugeGroupManagerSQL;
class QDFilesUpdater;
class QDFilesUpdaterWindows;
class QuorDeskEventDispatcher;
class QuorDeskInfo;
class QuorTaskBarIcon;
class RealCylinderOrderViewer;
class SDCardDirectorIF;
class UserDialogManager;
class UserMenuRefresher;
class WindowReg;
class wxTimer;
class FirmwareConfigManager;
class FirmwareConfigUIManager;
class FrameLayoutHandler;
struct MainFrameWidgetFactories;
class SymbolMgr;
class QuorDeskController;
class wxMenu;

class MainFrame : public wxAuiMDIParentFrame, public FullScreenableIF
{
public:
    enum
    {
        ID_MENU_EXIT = 29100,
        /// The answers of the exit's question about changes in the ECU's RAM that are not burnt.
        ID_EXIT_BURN = 29101,
        ID_EXIT_UNBURNT = 29102,
        /// The answers of the exit's question about a proxy password the desktop's keyring has not stored.
        ID_EXIT_WAIT_KEYRING = 29103,
        ID_EXIT_WITHOUT_PASSWORD = 29104
    };
    /// The title of the window the exit shows while it waits for the desktop's keyring.
    static constexpr const char* KEYRING_WAIT_TITLE = "Waiting for the keyring";
    /// The menu commands that talk to the ECU, as the command tables declare them: each one picked while the
    /// link reads the ECU waits for the read, whichever way it comes (a menu, the toolbar, a key).
    const std::set<int>& commandsNeedingTheEcu() const { return m_commandsNeedingTheEcu; }
    /// The device kind whose layout database and saved perspective this window uses.
    static constexpr int DEVICE_KIND = 1;

    MainFrame(const wchar_t* title, int x, int y, int width, int height, const StringHash& options);
    ~MainFrame() override;

    void SetFullScreen(bool flag) override;
    void ToggleFullScreen() override;
    bool IsFullScreen() override;
    using wxAuiMDIParentFrame::IsFullScreen;
    /// The help of a menu item or a tool in the status bar; a tool that a closing menu uncovers under the
    /// pointer gives none.
    void DoGiveHelp(const wxString& text, bool show) override;

    void SetRootDir(const wxString& folder) { m_rootDir = folder; }
    const wxString& GetRootDir() const { return m_rootDir; }
    /// Selects the tab at the offset from the current one, wrapping around.
    void ChangePage(int offset);
    /// Opens the most recent log file.
    void loadLastLogFile(bool now);
    void ShowPrefDialog(wxVariantHash options);
    void ShowErrorReportDialog(int mode, wxVariantHash info);
    /// Shows the gauge group bound to the key text; false when none is.
    bool ShowGroupByHotkey(const wxString& keyText);
    void SlideFocusToNextTable();
    /// Stops the device links (the program ends without its usual close).
    void StopLinks();
    /// Whether the menu command's accelerator is that key (wxKeyBind modifier bits and key code).
    bool IsAccelOf(int menuId, int modifiers, int keyCode) const;
    /// The command line named a file that is not there: the first activation opens nothing.
    void ForgetOptionFile();

    FrameLayoutHandler* GetLayoutHandler() const { return m_layoutHandler.get(); }
    QuorDeskController* GetController() const { return m_controller.get(); }
    /// The controller of the main window `window` is, null when it is none (a window opened by name gets its
    /// parent).
    static QuorDeskController* ControllerOf(wxWindow* window)
    {
        auto* frame = dynamic_cast<MainFrame*>(window);
        return frame ? frame->GetController() : nullptr;
    }
    /// Makes the log the input and tells the tools, as for a log the user opened; false (the user is
    /// told) when it cannot be loaded.
    bool OpenLogFile(const wxString& path);
    /// Tells the user when the log just opened ends early, and up to where it is read.
    void tellIfLogIsCut(const wxString& path);
    wxMenu* GetToolBarsMenu() const { return m_toolBarsMenu; }
    wxMenu* GetFixedTabsMenu() const { return m_fixedTabsMenu; }
    const StringHash& GetOptions() const { return m_options; }

    // ---- Construction, event map and menus (MainFrame.cpp, MainFrameMenus.cpp) ----
    /// Builds the menu bar once: File, View (filled by the constructor), Tools, Preferences, Dev, Help,
    /// and the input-source menu beside the bar.
    void createMenu();
    /// Rebuilds the File menu from the stores and the device kind when `what` is 0; any other value
    /// leaves it as it is.
    void GenerateMenu(int what);
    /// Fills the Tools menu the first time and sets its enabled states from the device link every time.
    void createOrUpdateToolsMenu();
    /// Bit 1 rebuilds "Recent Log files", bit 2 "Recent Config files".
    void CreateRecentFilesMenu(unsigned char which);
    /// Fills "Recent ECUs" from the database, numbered from 1; each slot keeps its command id.
    void CreateRecentECUsMenu();
    /// The Tools-menu state the controller's link gives now (all false without a controller).
    struct ToolsMenuState CurrentToolsState();

    wxMenu* GetFileMenu() const { return m_fileMenu; }
    wxMenu* GetToolsMenu() const { return m_toolsMenu; }
    wxMenu* GetInputMenu() const { return m_inputMenu; }
    wxMenu* GetRecentLogsMenu() const { return m_recentLogsMenu; }
    wxMenu* GetRecentConfigsMenu() const { return m_recentConfigsMenu; }
    wxMenu* GetRecentECUsMenu() const { return m_recentECUsMenu; }
    class GaugeGroupManagerSQL* GetGaugeGroupManager() const { return m_gaugeGroupManager.get(); }
    /// The manager of the description's menus and the dialogs they open.
    class UserDialogManager* GetUserDialogManager() const { return m_userDialogManager.get(); }
    class UserMenuRefresher* GetMenuRefresher() const { return m_menuRefresher.get(); }
    /// The bound of what waits for the ECU's pages: as it ends, what still waits is told not run. A test
    /// ends it by its event rather than wait out its minute.
    wxTimer* GetHeldCommandsBound() const { return m_heldCommandsBound.get(); }
    class ConfigBackup* GetConfigBackup() const { return m_configBackup.get(); }
    /// The SD-card logging of the ECU, made anew by every rebuild; null without an SD-card module.
    class SDCardDirectorIF* GetSDCardDirector() const { return m_sdCardDirector.get(); }
    class QuorDeskEventDispatcher* GetEventDispatcher() const { return m_eventDispatcher.get(); }
    /// The dispatcher for an object that may outlive it (a window the main window's end destroys after
    /// its own members): empty once the dispatcher is gone.
    std::weak_ptr<QuorDeskEventDispatcher> GetEventDispatcherRef() const { return m_eventDispatcher; }
    class bcStatusBar* GetQuorStatusBar() const { return m_statusBar; }
    /// The "Recent projects" submenu of the Tools menu (null before the menu is built).
    wxMenu* GetRecentProjectsMenu() const { return m_recentProjectsMenu; }
    /// Starts the configuration upload from the project's files (its file-set dialog first).
    void UploadConfigFromProject(class ProjectIF* project);
    /// Every live gauge shows its offline look and the flow figure "N/A", until the next realtime record.
    void RealtimeStopped();
    /// True while realtime records come in from the ECU.
    bool IsRealtimeLive() const { return m_realtimeLive; }
    /// How long without a realtime record before the screen says the data is stale.
    static constexpr int RealtimeStaleMs = 1500;
    class QuorDeskInfo* GetQuorDeskInfo() const { return m_quorDeskInfo.get(); }
    /// The folder of the error-report store, made by the constructor.
    static wxString ErrorReportsDir();

    // ---- GUI rebuild, command line, device events, status bar, closing (MainFrameDevice.cpp,
    //      MainFrameClose.cpp) ----
    /// The status fields the window writes itself; field 5 is the replay position of the slider.
    enum StatusBarFieldId
    {
        SB_FIELD_FIRMWARE = 1,
        SB_FIELD_STATE = 2,
        SB_FIELD_CONFIG = 3,
        SB_FIELD_RT_FLOW = 4
    };
    /// Firmware and configuration fields are recomputed (the text is ignored); the state field takes the
    /// text as it is; the realtime field shows it after " RT flow: ". Other ids change nothing.
    void setStatusBarFieldText(StatusBarFieldId id, const wxString& text);
    /// Empties every field of the status bar.
    void clearStatusBar();
    /// Selects the log folder of the connected ECU, asking for a name when the ECU is new.
    void refreshLogDir();
    /// Makes the ECU and GPS ports from the settings; without an ECU port the user is sent to the serial
    /// settings.
    void checkCommPort();
    /// Hands the project manager the status bar and the menu items that need a current project.
    void connectProjectManager();
    /// Warns when the connected firmware was built after this program.
    void CompareFWCompTimeAndQDTime();
    /// Counts realtime packets, CRC errors and time-outs and shows the update rate.
    void OnVEZAInput(class InputEvent& event);
    /// Called with each closing step's name before it runs (tests); returns the hook it replaces.
    static std::function<void(const char*)> SetCloseStepHook(std::function<void(const char*)> hook);
    /// Whether a release check's address may be offered as a link: http or https with a server.
    static bool IsReleaseAddress(const wxString& address);
    /// The ECU is online (or coming back) and edits still wait to be written to its RAM.
    /// Bytes written into the online ECU's RAM that its flash does not hold (lost when it is switched off).
    size_t UnburntByteCount() const;
    /// Burns the ECU's RAM and waits (bounded) until the ECU has taken the burn.
    void BurnBeforeExit();
    bool HasUnwrittenEdits() const;
    /// While a proxy password the user saved waits for the desktop's keyring, asks whether the exit waits
    /// for it (in a progress window, bounded) or goes without it; false when the user keeps the program.
    bool KeyringAnsweredBeforeExit();
    /// How long the exit waits for the keyring each time the user asks it to, in ms; tests shorten it.
    static int& KeyringExitWaitMs();
    /// Rebuilds what depends on the device kind and the ECU description after the input changed.
    void RebuildGUI();
    /// The reduced rebuild for a connected AIM dash.
    void BuildAimGui();
    /// Loads the toolbar layout of the current device kind.
    void initFrameLayout();
    /// A connected event waits here while the ECU name prompt is open; it runs when the prompt ends.
    bool HasPendingConnectedEvent() const { return static_cast<bool>(m_pendingConnected); }

    // ---- Opening, saving and uploading logs, configurations and firmware (MainFrameFiles.cpp) ----
    /// Opens a recorded log as the input, or in a frame of its own while the ECU stays the input;
    /// "showdialog" asks for the file.
    void OnOpenQuorLog(const wxString& path);
    /// Uploads, verifies or opens a configuration file, by what is connected and what the user picks;
    /// "showdialog" asks for the file.
    void OnOpenQuorCfg(const wxString& path);
    /// Makes a configuration file the input; "showdialog" asks for the file.
    void openQuorCfg(const wxString& path);
    /// Applies an MSQ file's constants by name to the configuration the program holds (online also
    /// writing them to the ECU's RAM) and names in a box what was left out.
    void openMsq(const wxString& path);
    /// Asks for a configuration or MSQ file, starting in the folder of the newest one; false when cancelled.
    bool chooseConfigFile(wxString& path);
    /// One dropped existing file, routed by its extension (any case); true when it was taken.
    bool DropFiles(const wxArrayString& files);
    /// The file chosen in the open dialog: wxID_OK opens it as the File menu does, wxID_YES opens a log
    /// in a frame of its own; any other result opens nothing.
    void openChosenFile(const wxString& path, int result);
    /// Saves the edited configuration into the working folder without a dialog; `showErrors` reports
    /// why it could not.
    bool savequorcfg(bool showErrors);
    /// Downloads the ECU's configuration into a file (`askForFile`: the user picks the folder).
    void downloadConfig(bool askForFile);
    /// The file most recently written by a configuration download.
    const wxString& GetDownloadedConfigFileName() const { return m_downloadedConfigFileName; }
    /// The configuration sanity check, with a notice when it finds much.
    void validateConfig();
    /// The firmware upload front end for the connected ECU's boot type.
    void uploadFirmware();
    /// 1 when the ECU runs an alpha-N load axis, 0 when not, -1 when the symbols cannot tell.
    int helperIsAlphaN(SymbolMgr* symbols);
    /// Handlers of the recent-file items (labels "&<n>  <path>"), bound by the recent submenus' builder.
    void OnSelectRecentLog(wxCommandEvent& event);
    void OnSelectRecentConfig(wxCommandEvent& event);
    /// The file most recently written by the silent save.
    const wxString& GetSavedConfigFileName() const { return m_savedConfigFileName; }
    bool IsFirmwareJustUploaded() const { return m_firmwareJustUploaded; }
    bool IsFirmwareWizardOpen() const { return m_firmwareWizardOpen; }

    // ---- Folders, window and layout, tools, editors, reports (MainFrameTools.cpp, MainFrameWindow.cpp) ----
    /// Makes the ECU entry ("<name>-<serial>") the current ECU: marks it as just used, points the device
    /// folder at its folder and shows it in the File menu. An empty entry changes nothing.
    void SelectEcuEntry(const wxString& entry);
    /// Enables or disables the File menu's ECU choices; while an ECU is connected they stay off.
    void EnableSelectECUMenus(bool enable);
    /// Writes a synthetic log of the Dev command into the device folder; the path, or empty when the
    /// command refused or the writing failed.
    wxString GenerateQuorLog();

    /// The frame's own defaults, asked of the toolkit once: the frame is painted (its background erased
    /// through a device context that takes its font and colours) with every paint of a window on it.
    wxVisualAttributes GetDefaultAttributes() const override
    {
        return m_defaultAttributes.get([this] { return wxAuiMDIParentFrame::GetDefaultAttributes(); });
    }
    /// The tabs' notebook, which keeps its own defaults as the frame does: it lies under every gauge, and
    /// the toolkit paints it, its background erased first, with every paint of one.
    wxAuiMDIClientWindow* OnCreateClient() override;

private:
    // ---- Construction, event map and menus ----
    // The steps of the constructor, in their order: the window's icon and status bar; the store of sent
    // error reports; the previous run's unfinished operations; the central controller with its modules;
    // the View menu (null without one); the device events' road; the layout with the log and welcome
    // tabs; the gauge groups and widget factories; the description's dialogs and menus; the tray icon;
    // the links (unless started offline); the viewers of the active table set, the cylinders and the
    // burns; the checks and timers of a running window.
    void setUpWindowAndStatusBar();
    void openErrorReportStore();
    void checkPreviousRun();
    void createController();
    wxMenu* viewMenu();
    void connectDeviceEvents();
    void createLayout(wxMenu* view);
    void createGaugeGroups(wxMenu* view);
    void createDescriptionDialogs();
    void createTaskBarIcon();
    void startLinks();
    void watchConfiguration();
    void startChecksAndTimers();
    /// Binds the menu commands and events whose handlers live in MainFrameMenus.cpp.
    void BindMenuCommands();
    /// Hands the shared objects to the toolbar tools that asked for them.
    void SendObjectsToTools();
    /// The label of a recent entry; asks before a missing file leaves the list. True when it exists.
    bool RecentEntryExists(wxMenu* menu, int id, bool log, wxString& path);
    /// Chosen recent ECU: the ECU folder commands take it over (the seam of the recent list).

    // ---- GUI rebuild, command line, device events, status bar, closing ----
    void BindDeviceEvents();
    /// The first steps of a rebuild; true when the device kind changed (`device` is the new one).
    bool BeginRebuild(int& device);
    bool GroupsReady() const;
    /// Rebuilds the File and Tools menus.
    void RegenerateMenus();
    void LoadDeviceGauges(int device);
    void SendAllObjectsToTools();
    /// Toolbar tools made again after the start (their layout file read again) get the objects and the
    /// states of the input, the GPS and the replay that the tools before them were told.
    void BringNewToolsUpToDate();
    /// Posts a copy of a device event to the layout handler, which hands it to every toolbar tool.
    void ForwardToTools(const wxEvent& event);
    void RefreshStateFields(const wxString& state);
    void OnDeviceFound(class QuorDeviceControllerEvent& event);
    void OnDeviceConnected(QuorDeviceControllerEvent& event);
    /// The connected event's work, run after the device handler returned (its prompts are modal).
    void HandleDeviceConnected(const QuorDeviceControllerEvent& event);
    /// The state field's words for the link as it went down last: lost (looking for the ECU), its port not
    /// opened, or stopped.
    wxString linkDownState() const;
    /// The status bar and the state of the link that went down while a connection's work was held: what the
    /// link's own events told meanwhile, with the name the user gave since.
    void showLinkDown();
    void OnDeviceDisconnected(QuorDeviceControllerEvent& event);
    void OnDeviceReconnected(QuorDeviceControllerEvent& event);
    void HandleDeviceReconnected();
    /// The same ECU is on the line again (after a loss, or the link switched on again): the edits kept
    /// unwritten meanwhile are named in the "Config" question, and written only on its answer.
    void askAboutKeptEdits();
    /// The pages of the program's description.
    static wxArrayInt descriptionPages();
    /// Where the edited copy differs from the ECU's pages last read, by table (empty when it does not).
    ConfigChanges keptEdits() const;
    /// Tells the user's command on the ECU's pages `name` (the toolbar's Read, a window's Refresh, Send or
    /// Burn) not run: the copy is off line and nothing holds it. True when told (WriteHold::notRun).
    bool tellNotRunOffLine(const wxString& name);
    void OnDeviceControllerStopped(QuorDeviceControllerEvent& event);
    void OnDeviceResumed(QuorDeviceControllerEvent& event);
    void OnDeviceNotFound(QuorDeviceControllerEvent& event);
    void OnDeviceProtected(QuorDeviceControllerEvent& event);
    void OnDeviceCannotConnect(QuorDeviceControllerEvent& event);
    void OnDeviceCannotLeaveBootMode(QuorDeviceControllerEvent& event);
    void OnCommunicationError(class CommunicationEvent& event);
    void OnFirmwareTransferStarted(wxEvent& event);
    void OnProperIniFileNotFound(class wxThreadEvent& event);
    void OnGUICommand(class QuorGUICommandEvent& event);
    void OnClose(wxCloseEvent& event);
    /// Marks an open of a file under way for its scope: a close asked meanwhile (from a file chooser's or
    /// a box's loop) waits until the open has returned, so the window is never destroyed under it.
    class FileOpening
    {
    public:
        explicit FileOpening(MainFrame* frame);
        ~FileOpening();

    private:
        MainFrame* m_frame;
    };
    void OnActivate(wxActivateEvent& event);

public:
    /// Carries out the command-line action (converter, played log, trigger log) once: on the first
    /// activation, or once the event loop runs where nothing activates the window (no window manager).
    void RunCommandLineOnce();

private:
    void OnExit(wxCommandEvent& event);
    void SaveSettings();
    /// Runs one closing step; what it throws is logged and the close goes on.
    void RunCloseStep(const char* step, const std::function<void()>& call);
    void OnGeneralEvent(class GeneralEvent& event);
    /// The check for a newer program release asked from the menu: it answers also when there is none.
    void OnMenuReleaseCheck(wxCommandEvent& event);
    /// The silent check at start when the preferences ask for it: it tells only of a newer release.
    void StartReleaseCheck();
    /// A configuration combo box of a data-defined dialog changed: the menus' conditions are read again.
    void OnRefreshUserMenu(wxCommandEvent& event);

    // ---- Opening, saving and uploading logs, configurations and firmware ----
    /// A row of a command table: the menu command, its handler, and whether it talks to the ECU.
    enum class EcuUse
    {
        None,
        Needed
    };
    struct MenuCommand
    {
        int id;
        void (MainFrame::*handler)(wxCommandEvent&);
        EcuUse ecu;
    };
    /// Binds each command to its handler; one that needs the ECU joins commandsNeedingTheEcu.
    void bindCommands(std::initializer_list<MenuCommand> commands);
    void BindFileCommands();
    void OnSelectGaugeInput(wxCommandEvent& event);
    void OnFileOpenDlg(wxCommandEvent& event);
    void OnSaveQuorCfg(wxCommandEvent& event);
    /// What a configuration file saved now holds, in a sentence and, in `brief`, in a few words: the
    /// ECU's values, the program's copy with unsent changes or from before the ECU fell silent, or the
    /// opened file's or log's.
    wxString savedConfigSource(wxString& brief);
    void OnConfigDownload(wxCommandEvent& event);
    void OnCompareFirmwareConfigs(wxCommandEvent& event);
    void FirmwareConfigDownloaded(wxCommandEvent& event);
    /// The director of the main window's configuration downloads, made on first use; null without a link.
    class ConfigDownloadDirector* configDownloadDirector();
    void compareConfigs();
    void OnFirmwareConfigUploaded(wxThreadEvent& event);
    void OnFirmwareUploaded(wxEvent& event);
    void OnFirmwareUpgradeWizardClosed(wxCommandEvent& event);
    void OnUploadQuorCfg2(wxCommandEvent& event);
    void OnAudiConfigUpload(wxCommandEvent& event);
    void OnConfigUpload(wxCommandEvent& event);
    void OnFilteredConfigUpload(wxCommandEvent& event);
    void OnConfigSwitchUpload(wxCommandEvent& event);
    void OnConfigVerify(wxCommandEvent& event);
    void ExportMSQ(wxCommandEvent& event);
    void OnSaveEepromCfg(wxCommandEvent& event);
    void OnFirmwareInfo(wxCommandEvent& event);
    void OnEditConfig(wxCommandEvent& event);
    void OnTorqueConfig(wxCommandEvent& event);
    void OnFirmwareVerify(wxCommandEvent& event);
    void OnFirmwarePatchUpload(wxCommandEvent& event);
    void OnBootLoaderUpgradeWizard(wxCommandEvent& event);
    void OnK7Reboot(wxCommandEvent& event);
    void OnPasswordProtection(wxCommandEvent& event);
    void OnQDFilesUpdaterSettings(wxCommandEvent& event);
    void OnQDFilesUpdatePolicy(wxCommandEvent& event);
    /// The data-file check: automatic at start-up, forced from the menu.
    void StartFilesCheck(bool forced);
    void EndFilesUpdater();
    void OnConfigCheckerTest(wxCommandEvent& event);
    /// Dev menu: compares the compiled firmware description with the interpreted one over a chosen log.
    void OnTestingIniFiles(wxCommandEvent& event);
    void OnFirmwareUploadWizard(wxCommandEvent& event);
    void startUploadFirmwareWizard();
    void OnFirmwareUpload(wxCommandEvent& event);
    void uploadFirmwareOnly();
    void showWebTool();
    void OnFirmwareWeb(wxCommandEvent& event);
    void OnSFlood(wxCommandEvent& event);
    void OnQuorLogStartNew(wxCommandEvent& event);
    void OnSaveLogBuffer(wxCommandEvent& event);
    void OnQuorLogViewer(wxCommandEvent& event);
    void OnRawConvert(wxCommandEvent& event);
    void OnConvertLastLog(wxCommandEvent& event);
    void OnConvertAllLog(wxCommandEvent& event);
    void OnOpenLastLog(wxCommandEvent& event);
    void OnConvertTriggerFrameToVeza(wxCommandEvent& event);
    /// The log in a frame of its own, recorded as the newest log; `floating` keeps it above this window.
    void openLogSeparated(const wxString& path, bool floating);
    /// What every successful switch of the input to a file does after the controller took it.
    void afterFileInput(const wxString& stateText);
    /// The input menu's check put on the input the program shows (a cancelled choice leaves it there).
    void showInputInMenu();
    void OnMenuOpen(wxMenuEvent& event);
    void OnMenuClose(wxMenuEvent& event);
    /// The "not available any more" question; Yes forgets the file in its recent list.
    void askToForgetFile(const wxString& path, bool isLog);
    /// Tells the user why the log at `path` cannot open when it is gone (offering to forget it) or empty;
    /// true when it may be tried.
    bool tellIfLogCannotOpen(const wxString& path);
    /// The box text of a log that is there but cannot be read.
    static wxString unreadableLogText(const wxString& path);
    /// Opens the window registered under `window`, or tells the user it did not open.
    void openWindowByName(const wxString& window, const wxVariantHash& args = wxVariantHash());
    /// The active configuration set, -1 when unknown.
    int activeConfigSet() const;
    /// The configuration transfer front end, made on first use.
    FirmwareConfigUIManager* getFirmwareConfigUIManager();

    // ---- Folders, window and layout, tools, editors, reports ----
    void BindToolCommands();
    void OnSelectECUFromDb(wxCommandEvent& event);
    void OnAddECUDir(wxCommandEvent& event);
    void OnRecentECU(wxCommandEvent& event);
    /// True (and said in the user log) when an ECU is connected: a choice that reached a handler past the
    /// greyed menu changes no folder and no name.
    bool ecuChoiceRefused(const wxString& command) const;
    /// The car the window names: the connected ECU, else the most recently chosen one.
    wxString namedEcu() const;
    /// The state field's names of the unit that answers the link, the whole words first: as the database
    /// names it ("name-serial"), or those of `beingNamed`; none without a serial number.
    static std::vector<wxString> answeringUnit(const class FirmwareInfo& info);
    /// The state field's names of a unit whose name is asked ("ECU <serial>, being named"), the whole words
    /// first, then shorter ones.
    static std::vector<wxString> beingNamed(const wxString& serial);
    /// The state field shows " Online: " and the first of `names` with which the field shows whole, the
    /// last where none fits.
    void showOnline(const std::vector<wxString>& names);
    /// After a reconnection with no connected ECU recorded (a file was the input meanwhile): the ECU that
    /// answers becomes it again, when the database names it.
    void adoptReconnectedEcu();
    void OnSetDefWorkingDir(wxCommandEvent& event);
    void OnFullScreenMenu(wxCommandEvent& event);
    void OnResetLayout(wxCommandEvent& event);
    void OnResetToolBars(wxCommandEvent& event);
    void OnPageChanged(wxAuiNotebookEvent& event);
    void OnKeyDown(wxKeyEvent& event);
    void OnSetFocus(wxFocusEvent& event);
    void OnClearDebug(wxCommandEvent& event);
    void OnQuit(wxCommandEvent& event);
    void OnResourcesTimer(class wxTimerEvent& event);
    /// Realtime records stopped coming while the ECU is the input (a pulled cable, a time-out, a mode
    /// switch, the trigger logger, a download): the values on screen are no longer live.
    void OnLiveCheck(class wxTimerEvent& event);
    void OnQuorDeskInfo(wxCommandEvent& event);
    void OnHelpTopics(wxCommandEvent& event);
    /// Commands that open a window of the registry by its name (NAMED_WINDOW_COMMANDS).
    void OnNamedWindow(wxCommandEvent& event);
    /// The throttle position wizard (run modally) and the wide-band calibration window.
    void OnWizards(wxCommandEvent& event);
    /// The wide-band calibration window on the live "stallO2", its calibration commands sent through
    /// `request`.
    void OpenWidebandCalibration(class CommandRequestBase* request);
    /// The throttle calibration frame: the description's "TPSCalibration" dialog beside the live
    /// "tpsADC" gauge.
    void OnAdvFrame(wxCommandEvent& event);
    void OnAnalogInputCalibration(wxCommandEvent& event);
    /// The lock frames of "Ignition Lock", "IAC Lock", "Tachometer Lock" and "IAC Control".
    void OnLockFrame(wxCommandEvent& event);
    void OnGaugeGroupEditor(wxCommandEvent& event);
    void OnGlobalGaugeGroupBgImage(wxCommandEvent& event);
    void OnQuorCommTerminal(wxCommandEvent& event);
    void OnDevOtherMenu(wxCommandEvent& event);
    void OnDevEnableFileLog(wxCommandEvent& event);
    void OnGenerateQuorLog(wxCommandEvent& event);
    void OnLiveAnalyze(wxCommandEvent& event);
    void OnKnockTune(wxCommandEvent& event);
    void OnTriggerLog(wxCommandEvent& event);
    void OnMMCLog(wxCommandEvent& event);
    void OnQuorLogAddMarker(wxCommandEvent& event);
    /// A quorlog has started, whichever way it was asked for: the status bar tells when, the log tab its
    /// file.
    void OnECULogChanged(class ECULogEvent& event);
    /// Tells what a command did in the status bar's first field and flashes the state field beside it.
    void tellInStatusBar(const wxString& said);
    /// As above, in the first of `forms` (the whole words first, then shorter ones) that the field shows
    /// whole, the last where none fits; the accessibility bus gets the whole words.
    void tellInStatusBar(const std::vector<wxString>& forms);
    /// Writes into the status bar's `field` the first of `forms` that it shows whole as it draws it (its
    /// font, its image counted), the last where none fits; the form written.
    wxString showWholeForm(int field, const std::vector<wxString>& forms);
    void OnTimer(class wxTimerEvent& event);
    void OnDevTriggerFrameCreator(wxCommandEvent& event);
    void OnPreferencesMenu(wxCommandEvent& event);
    void OnErrorReport(wxCommandEvent& event);

    // ---- Members: construction, event map and menus ----
    // A member is null until it is made (the menus by createMenu(), the rest where noted).
    wxMenu* m_recentProjectsMenu = nullptr;
    wxMenu* m_workingDirMenu = nullptr;
    wxMenu* m_recentECUsMenu = nullptr;
    wxMenu* m_recentLogsMenu = nullptr;
    wxMenu* m_recentConfigsMenu = nullptr;
    wxMenu* m_fileMenu = nullptr;
    bool m_firmwareJustUploaded = false;
    bool m_configSavedBeforeUpload = false;
    std::unique_ptr<wxTimer> m_statusTimer;
    /// Watches the realtime records while the ECU is the input (`OnLiveCheck`).
    std::unique_ptr<wxTimer> m_liveTimer;
    /// When the last realtime record came (milliseconds of the wall clock), and whether the gauges show
    /// live values.
    long long m_lastRealtimeMs = 0;
    bool m_realtimeLive = false;
    std::unique_ptr<wxTimer> m_resourcesTimer;
    class RTDataMgrBase* m_rtDataMgr = nullptr;
    class STDataMgrBase* m_stDataMgr = nullptr;
    std::unique_ptr<GaugeGroupManagerSQL> m_gaugeGroupManager;
    /// The description's dialogs' way to the ECU: what they send goes to the ECU the window shows as it is
    /// sent (their buttons' and fields' requests leave in the event that gives them).
    std::unique_ptr<class CommandRequestBase> m_dialogChannel;
    std::unique_ptr<UserDialogManager> m_userDialogManager;
    /// Keeps the description's menu entries in step with the configuration.
    std::unique_ptr<UserMenuRefresher> m_menuRefresher;
    /// Where the data-defined dialogs were placed ("dialogLayout.db") and the rules their fields are
    /// checked against; both outlive every dialog frame.
    std::unique_ptr<DialogsLayoutManager> m_dialogLayouts;
    DialogValidator::Owned m_configValidator;
    /// The start-up copy of the configuration and one after every burn.
    std::unique_ptr<ConfigBackup> m_configBackup;
    std::unique_ptr<SDCardDirectorIF> m_sdCardDirector;
    /// The data-file updater and its windows, made at the first check; the updater, declared after its
    /// windows, goes before them.
    std::unique_ptr<QDFilesUpdaterWindows> m_filesWindows;
    std::unique_ptr<QDFilesUpdater> m_filesUpdater;
    /// The gauge and editor factories of the group windows, made when the context had none of its own.
    std::unique_ptr<MainFrameWidgetFactories> m_widgetFactories;
    /// The recent-ECU entry ids this window handles: each is bound once, however often the list is filled.
    std::set<int> m_recentEcuIds;
    std::unique_ptr<QuorTaskBarIcon> m_taskBarIcon;
    std::unique_ptr<WindowReg> m_windowReg;
    wxMenu* m_inputMenu = nullptr;
    wxMenu* m_toolsMenu = nullptr;
    wxMenu* m_sdCardMenu = nullptr;
    bool m_firstActivation = true;
    bool m_bGaugesStartup = true;
    /// The missing-description messages already shown: each load of the same firmware retries and reports.
    wxArrayString m_missingIniTold;
    int m_prevDevice = -1;
    int m_rtDataStatWindowId = 0;
    int m_sparkStatWindowId = 0;
    bool m_logDirRefreshed = false;
    /// The entry ("<name>-<serial>") of the ECU the link holds: set once its folder is, kept while the link
    /// looks for that ECU again, cleared when the link stops; while set, nothing chooses another car's
    /// folder.
    wxString m_connectedEcu;
    std::shared_ptr<QuorDeskEventDispatcher> m_eventDispatcher;
    /// The connection progress window, between the controller and the window in the event fan-out.
    std::unique_ptr<DeviceControllerProgressBarManager> m_progressManager;
    bool m_uploadFirmwareAfterDownload = false;
    std::unique_ptr<QuorDeskInfo> m_quorDeskInfo;
    bool m_wasDisconnected = true;
    /// The windows were built on a log's or a file's description since the ECU's: the ECU's return
    /// builds them on its own again.
    bool m_builtOnFile = false;
    wxString m_savedConfigFileName;
    wxString m_downloadedConfigFileName;
    bool m_compareAfterDownload = false;
    /// The menu's name of the command whose configuration download runs (Compare's download is its own).
    wxString m_downloadCommand;
    bool m_firmwareWizardOpen = false;
    class bcStatusBar* m_statusBar = nullptr;
    /// Tells in the status bar while the desktop's keyring is asked about the proxy password.
    std::unique_ptr<KeyringNotice> m_keyringNotice;
    std::unique_ptr<QuorDeviceControllerEvent> m_pendingConnected;
    /// How the link went down last, for the state field's words (linkDownState).
    enum class LinkDown
    {
        Lost,
        PortUnopened,
        Stopped
    };
    LinkDown m_linkDown = LinkDown::Lost;
    /// The link's events since the last one that brought an ECU on line (connected, reconnected, resumed)
    /// told none that took it down (lost, stopped, its port not opened). A connection's work held behind a
    /// question (the new unit's name among them) may end after the link it handles went: it tells the
    /// window online only while this holds.
    bool m_linkUp = false;

    // ---- Members ----

    StringHash m_options;
    wxString m_rootDir;
    wxMenu* m_toolBarsMenu = nullptr;
    wxMenu* m_fixedTabsMenu = nullptr;
    std::unique_ptr<QuorDeskController> m_controller;
    /// The controller built all its modules.
    bool m_controllerReady = false;
    std::unique_ptr<FrameLayoutHandler> m_layoutHandler;
    bool m_activated = false;
    bool m_fullScreen = false;

    // ---- Members: opening, saving and uploading logs, configurations and firmware ----
    /// Watches "isConfsw": which table set (A or B) the ECU runs on, -1 while unknown.
    std::unique_ptr<ConfigSwitchState> m_configSwitchState;
    /// Keeps the cylinder count and firing order (CylinderOrders) in step with the configuration.
    std::unique_ptr<RealCylinderOrderViewer> m_cylinderOrderViewer;
    std::shared_ptr<FirmwareConfigManager> m_firmwareConfigManager;
    std::shared_ptr<FirmwareConfigUIManager> m_firmwareConfigUIManager;
    std::unique_ptr<class ConfigDownloadDirector> m_configDownloadDirector;
    /// Hands the link's failures from the event fan-out to the download director.
    std::unique_ptr<wxEvtHandler> m_configDownloadLinkRelay;
    // The store of sent error reports, registered as "ErrorReportManagerIF" while the window lives.
    std::unique_ptr<class ErrorReportManager> m_reportStore;
    /// The Preferences menu's hot-key targets; it handles their items on this window.
    std::unique_ptr<class wxHotKeyProfileManager> m_hotKeyProfiles;
    /// Opens of files under way (FileOpening), and whether a close waits for them.
    int m_fileOpenings = 0;
    bool m_closeAfterOpening = false;
    /// The close is decided and its steps run: nothing new is started (the files check's updater would
    /// outlive the step that ends it).
    bool m_closing = false;
    /// Gives the director and its relay up before the link they use goes.
    void releaseConfigDownloadDirector();
    /// The link reads the ECU before it is told connected (a resume after a lend, a replug, the ECU back
    /// after a silent spell, the first read): a command that needs the ECU given meanwhile waits here (its
    /// whole name, how it runs, the serial number of the ECU the window showed when it was given: the one
    /// it was connected to, else the one the link reads) and runs once the link is connected to that ECU,
    /// carrying that serial number to the link; it is told not run when another ECU answers, when the line
    /// went before the ECU it was given during told who it is, when the link is given up or the wait's
    /// bound has passed.
    /// How a held command may end without running, apart from its being told not run.
    struct HeldEnd
    {
        /// A lock's command: it goes with the link that carries it, and is told not sent when that link is
        /// lost, never sent to the ECU whenever it returns.
        bool withTheLink = false;
        /// True while all it would run is edits the configuration keeps unwritten, shown so and offered by
        /// the reconnection's question: it is not told not run, as nothing of it is lost.
        std::function<bool()> keptAsEdits;
        /// The toolbar's Write or Burn, or a configuration window's Send or Burn: it acts on the edits the
        /// windows keep, so another ECU on the line is told with the edits that ECU's coming dropped, in one
        /// box (alone when it dropped none). A write the data manager holds joins them so too.
        bool withTheEdits = false;
    };
    struct HeldCommand
    {
        wxString name;
        std::function<void()> run;
        wxString serial;
        HeldEnd end;
    };
    /// The serial number of the ECU the window shows: the one it was last connected to, else the one the
    /// link reads now (the first read), empty when none is known.
    wxString shownUnit() const;
    /// Holds `run` as holdWhileTheEcuIsRead does; with `whileLooking` also while the link looks for the
    /// ECU after it lost it (a tool window's button: its window stays open on the ECU it showed).
    bool holdForTheEcu(const wxString& name, std::function<void()> run, bool whileLooking);
    /// The same, `end` saying how the held command may end without running.
    bool holdForTheEcu(const wxString& name, std::function<void()> run, bool whileLooking, HeldEnd end);
    /// Takes the held commands that go with the lost link out of the wait, each told not sent.
    void dropHeldThatGoWithTheLink();
    /// Runs the held commands the link's settle released, each on the ECU it was given for: one whose ECU
    /// does not answer now waits again (the line went as it settled) or is told.
    void runReleasedCommands(std::vector<HeldCommand> commands);
    /// Tells `names`, given for the ECU `givenFor`, as not run: `answers` the ECU that answers now (empty:
    /// the link ended before it answered again).
    void tellNotRunOnThisEcu(const wxString& names, const wxString& givenFor, const wxString& answers);
    /// Tells `name` (the command as the menu names it; empty: "A command") as not sent, `why` the link's
    /// reason: a box, the status bar and the log tab. With `now` the box shows before this returns (a
    /// step of the exit, after which no later box would show). `unanswered`: it was on the line when the link
    /// went, and the ECU had not answered it.
    void tellNotSent(const wxString& name, const wxString& why, bool now = false, bool unanswered = false);
    /// Tells the command `name` not run as the user answered its question No (status bar and log).
    void tellNotRunAsAnswered(const wxString& name);
    /// How many commands the link told not sent so far (a released command that went nowhere is not said
    /// started).
    size_t m_toldNotSent = 0;
    /// The link went before the ECU confirmed burns the windows gave (`unsent` not sent, `unanswered` sent
    /// and not confirmed): a box, the status bar and the log tell what the ECU holds; none is sent again.
    void tellBurnsNotConfirmed(long unsent, long unanswered);
    /// The commands the link told not run, gathered into one box per ECU they were given for.
    std::map<std::pair<wxString, wxString>, std::vector<wxString>> m_notRunByLink;
    /// Held commands of HeldEnd::withTheEdits that another ECU's connection did not run, until its handling
    /// tells them with the edits it dropped.
    struct NotRunWithTheEdits
    {
        wxString names;
        wxString givenFor;
        wxString answers;
    };
    std::vector<NotRunWithTheEdits> m_notRunWithTheEdits;
    /// Tells the commands of m_notRunWithTheEdits: after `dropped`, the text of the edits dropped, or alone
    /// when it is empty. Returns `dropped` with them.
    wxString tellNotRunWithTheEdits(const wxString& dropped);
    std::set<int> m_commandsNeedingTheEcu;
    std::vector<HeldCommand> m_heldCommands;
    std::unique_ptr<wxTimer> m_heldCommandsBound;
    /// The serial number of the ECU the link was last told connected to.
    wxString m_connectedSerial;
    /// The command let through by its release from the wait (wxID_NONE when none).
    int m_releasedCommand = wxID_NONE;
    /// The ways to the ECU of the tool windows, by the command's name (holdWhileTheEcuIsRead's).
    std::map<wxString, std::unique_ptr<class CommandRequestBase>> m_toolWindowChannels;
    /// Holds `run` under `name` while the link reads the ECU (or while other commands wait, after them),
    /// and tells the wait; false when it may run now.
    bool holdWhileTheEcuIsRead(const wxString& name, std::function<void()> run);
    /// Whether holdWhileTheEcuIsRead would hold a command given now.
    bool commandsWaitForTheRead() const;
    /// The link lost the ECU the window shows and looks for it again (after a pull, before it is read).
    bool looksForTheShownEcu() const;
    /// The link looks for the ECU the window shows and has not begun to read one: an edit given now stays
    /// unsent for the reconnection's question.
    bool looksForTheShownEcuReadingNone() const;
    /// `name` ("veTable > cell") with the description's window it begins with named by its menu entry
    /// ("Tables > VE Table > cell"); as it is where it names none.
    wxString namedByItsMenu(const wxString& name) const;
    /// Whether a window's write or burn given now would wait for the ECU the window shows: while the link
    /// reads it, and while it looks for it again after a pull.
    bool windowWritesWaitForTheEcu() const;
    /// What the windows' Send and Burn were last shown for (windowWritesWaitForTheEcu).
    bool m_writesWaited = false;
    /// The menu command `id` waits for the link that reads the ECU: the frame's one way in for every
    /// command event, wherever it was picked.
    bool TryBefore(wxEvent& event) override;
    /// The way to the ECU for a tool window's own button named `name`: what it sends while the link reads
    /// the ECU waits for the read as a menu command does.
    class CommandRequestBase* toolWindowChannel(const wxString& name);
    /// The command's name as the user finds it: its menus and its label ("Tools > SD Card log > Start").
    wxString commandName(int id) const;
    /// Tells each held command as not run, `why` the link's words, and lets them go.
    void tellHeldCommandsLost(const wxString& why);
    void OnLinkSettledForHeldCommands(class QuorDeviceControllerEvent& event);

    // ---- Members: folders, window and layout, tools, editors, reports ----
    std::shared_ptr<class ResourcesSampler> m_resourcesSampler;
    std::shared_ptr<class StatusFieldFlash> m_statusFlash;
    /// The menus open now, and where the pointer stood when the last of them closed (none while one is open).
    std::set<wxMenu*> m_openMenus;
    std::optional<wxPoint> m_pointerAtMenuClose;
    DefaultAttributesCache m_defaultAttributes{this};
};
