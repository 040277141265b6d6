// The main window in its least form: an AUI MDI parent frame with the "ToolBars" and "Fixed tabs"
// submenus, the layout handler that fills the toolbars from the device's layout database and opens the
// fixed tabs, and the central controller. It keeps its rectangle and toolbar places in "gui.cfg".
#pragma once

#include "app/FullScreenableIF.h"
#include "common/Containers.h"
#include "common/wxVariantHash.h"

#include <wx/aui/tabmdi.h>

class FrameLayoutHandler;
class QuorDeskController;
class wxMenu;

class MainFrame : public wxAuiMDIParentFrame, public FullScreenableIF
{
public:
    enum
    {
        ID_MENU_EXIT = 29100
    };
    /// The device kind whose layout database and saved perspective this window uses.
    static constexpr int DEVICE_KIND = 1;

    MainFrame(const wchar_t* title, int x, int y, int width, int height, const StringHash& options);
    ~MainFrame() override;

    void SetFullScreen(bool flag) override;
    void ToggleFullScreen() override;
    bool IsFullScreen() override;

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
    /// Whether the menu command's accelerator is that key (KeyText modifier bits and key code).
    bool IsAccelOf(int menuId, int modifiers, int keyCode) const;
    /// The command line named a file that is not there: the first activation opens nothing.
    void ForgetOptionFile();

    FrameLayoutHandler* GetLayoutHandler() const { return m_layoutHandler; }
    QuorDeskController* GetController() const { return m_controller; }
    /// Makes the log the input and tells the tools, as for a log the user opened; false (the user is
    /// told) when it cannot be loaded.
    bool OpenLogFile(const wxString& path);
    wxMenu* GetToolBarsMenu() const { return m_toolBarsMenu; }
    wxMenu* GetFixedTabsMenu() const { return m_fixedTabsMenu; }
    const StringHash& GetOptions() const { return m_options; }

    // ---- Construction, event map and menus (MainFrame.cpp, MainFrameMenus.cpp) ----

    // ---- GUI rebuild, command line, device events, status bar, closing (MainFrameDevice.cpp,
    //      MainFrameClose.cpp) ----

    // ---- Opening, saving and uploading logs, configurations and firmware (MainFrameFiles.cpp) ----

    // ---- Folders, window and layout, tools, editors, reports (MainFrameTools.cpp, MainFrameWindow.cpp) ----
    /// Makes the ECU entry ("<name>-<serial>") the current ECU: marks it as just used, points the device
    /// folder at its folder and shows it in the File menu. An empty entry changes nothing.
    void SelectEcuEntry(const wxString& entry);
    /// Enables or disables the File menu's ECU choices (off while an ECU is online).
    void EnableSelectECUMenus(bool enable);
    /// Writes a synthetic log of the Dev command into the device folder; the path, or empty when the
    /// command refused or the writing failed.
    wxString GenerateQuorLog();

private:
    // ---- Construction, event map and menus ----
    /// Binds the menu commands and events whose handlers live in MainFrameMenus.cpp.
    void BindMenuCommands();
    /// Hands the shared objects to the toolbar tools that asked for them.
    void SendObjectsToTools();

    // ---- GUI rebuild, command line, device events, status bar, closing ----
    void BindDeviceEvents();
    void OnClose(wxCloseEvent& event);
    void OnActivate(wxActivateEvent& event);
    void OnExit(wxCommandEvent& event);
    void SaveSettings();

    // ---- Opening, saving and uploading logs, configurations and firmware ----
    void BindFileCommands();

    // ---- Folders, window and layout, tools, editors, reports ----
    void BindToolCommands();
    void OnSelectECUFromDb(wxCommandEvent& event);
    void OnAddECUDir(wxCommandEvent& event);
    void OnRecentECU(wxCommandEvent& event);
    void OnSetDefWorkingDir(wxCommandEvent& event);
    void OnImportAfterInstall(wxCommandEvent& event);
    void RefreshRecentEcus();
    void OnFullScreenMenu(wxCommandEvent& event);
    void OnResetLayout(wxCommandEvent& event);
    void OnResetToolBars(wxCommandEvent& event);
    void OnPageChanged(wxAuiNotebookEvent& event);
    void OnKeyDown(wxKeyEvent& event);
    void OnSetFocus(wxFocusEvent& event);
    void OnClearDebug(wxCommandEvent& event);
    void OnQuit(wxCommandEvent& event);
    void OnResourcesTimer(class wxTimerEvent& event);
    void OnQuorDeskInfo(wxCommandEvent& event);
    void OnHelpTopics(wxCommandEvent& event);
    /// Commands whose windows come from subsystems not part of this build: their creator hook opens
    /// them, else the user log says they come later.
    void OnLaterWindow(wxCommandEvent& event);
    void OnWizards(wxCommandEvent& event);
    void OnGaugeGroupEditor(wxCommandEvent& event);
    void OnGlobalGaugeGroupBgImage(wxCommandEvent& event);
    void OnQuorCommTerminal(wxCommandEvent& event);
    void OnDevOtherMenu(wxCommandEvent& event);
    void OnDevEnableFileLog(wxCommandEvent& event);
    void OnGenerateQuorLog(wxCommandEvent& event);
    void OnLiveAnalyze(wxCommandEvent& event);
    void OnTriggerLog(wxCommandEvent& event);
    void OnMMCLog(wxCommandEvent& event);
    void OnQuorLogAddMarker(wxCommandEvent& event);
    void OnTimer(class wxTimerEvent& event);
    void OnDevTriggerFrameCreator(wxCommandEvent& event);
    void OnPreferencesMenu(wxCommandEvent& event);
    void OnErrorReport(wxCommandEvent& event);

    // ---- Members ----

    StringHash m_options;
    wxString m_rootDir;
    wxMenu* m_toolBarsMenu = nullptr;
    wxMenu* m_fixedTabsMenu = nullptr;
    QuorDeskController* m_controller = nullptr;
    /// The controller built all its modules.
    bool m_controllerReady = false;
    FrameLayoutHandler* m_layoutHandler = nullptr;
    bool m_activated = false;
    bool m_fullScreen = false;

    // ---- Members: folders, window and layout, tools, editors, reports ----
    /// One-shot: puts the state field back after a log marker's flash (moves to the construction block).
    std::shared_ptr<class wxTimer> m_statusTimer;
    /// Once a second: the resource sample (moves to the construction block).
    std::shared_ptr<class wxTimer> m_resourcesTimer;
    std::shared_ptr<class ResourcesSampler> m_resourcesSampler;
    std::shared_ptr<class StatusFieldFlash> m_statusFlash;
    /// The run counters of the information box (moves to the construction block).
    std::shared_ptr<class QuorDeskInfo> m_quorDeskInfo;
};
