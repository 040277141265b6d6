// The main window's layout: toolbars read from the device's SQLite layout database, docked by the AUI
// manager and placed by the saved perspective (corrected so that a stored layout never moves a toolbar off
// the screen or gives it a stale size); the fixed tabs "Start here" and "Log". GUI thread only.
#pragma once

#include "app/ToolBarTools.h"
#include "canvas/bcToolBar.h"
#include "comm/link/CommunicationBase.h"
#include "common/LayoutUpdaterBase.h"
#include "common/MenuExtendsHandlerBase.h"
#include "common/ui/WelcomePageIF.h"
#include "config/LayoutRules.h"
#include "config/LayoutStore.h"
#include "widgets/GaugeGroupManagerIF.h"

#include <wx/aui/aui.h>
#include <wx/aui/tabmdi.h>
#include <wx/event.h>
#include <wx/frame.h>
#include <wx/hashmap.h>
#include <wx/menu.h>
#include <wx/xml/xml.h>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <vector>

class BitmapCanvasWidgetBase;
class QuorContext;
class QuorWidgetBase;
class RTDataMgrBase;

/// One toolbar and its pane description.
class AuiPaneToolBar
{
public:
    /// "vertical" docks left and runs the tools in a column, "horizontal" docks at the top in a row; any
    /// other orientation docks left with no orientation bit.
    AuiPaneToolBar(wxWindow* parent, const wxString& orientation, const wxString& name, long style);
    virtual ~AuiPaneToolBar() = default;

    wxSize GetSize() const;
    void UpdateSize() {}

    wxAuiPaneInfo m_paneInfo;
    int m_toolBarId = 0;
    /// Belongs to its parent window, not to the holder.
    bcToolBar* m_toolBar = nullptr;
    wxString m_orientation;
    wxString m_name;
    /// The size of the flags placed on this toolbar.
    int m_flagSize = 0;
};

/// The handler's toolbar holders by toolbar name.
using AuiPaneToolBarHash = std::map<wxString, std::unique_ptr<AuiPaneToolBar>>;

class QuorAuiManager : public wxAuiManager
{
public:
    QuorAuiManager(wxWindow* managed, unsigned flags);
    /// Adds the holder's toolbar with its pane description; always false.
    bool AddPane1(AuiPaneToolBar* pane);
    /// A drop is taken only on a side the pane may dock on.
    bool ProcessDockResult(wxAuiPaneInfo& target, const wxAuiPaneInfo& newPos) override;

private:
    /// The docks are rendered only when a paint of the frame reaches past the panes' windows.
    void OnManagedPaint(wxPaintEvent& event);
};

class FrameLayoutHandler : public wxEvtHandler,
                           public SymbolNameSaverBase,
                           public LayoutUpdaterBase,
                           public SendObjectBase,
                           public MenuExtendsHandlerBase
{
public:
    enum
    {
        ID_WELCOME_TAB = 29000,
        ID_LOG_TAB = 29001,
        ID_MENU_WELCOME = 29002,
        ID_MENU_LOG = 29003
    };
    /// Makes the page a fixed tab holds; the window returned belongs to `parent`.
    using PageFactory = std::function<wxWindow*(wxWindow* parent)>;

    FrameLayoutHandler(wxFrame* frame, QuorContext* context, RTDataMgrBase* rtDataMgr);
    ~FrameLayoutHandler() override;

    /// Hands the object to every tool that asked for the need, in creation order; always true.
    bool SendObject(int need, wxObject* object, const wxString& text) override;
    /// Hands the value to every tool that asked for the need, in creation order.
    void SendEvent(ToolBarToolsNeedId need, int value);
    /// Stores a flag's new symbol in its row; nothing (false) for a flag without a row (item id -1).
    bool SaveSymbol(int itemId, const wxString& symbol) override;
    void UpdateLayout(const wxVariantHash& params) override;
    /// To a flag's context menu: a separator, "Add a new flag" and "Remove"; other menus are left alone.
    void ExtendMenu(wxMenu* menu, wxObject* object) override;

    /// Loads the toolbars of the layout database and applies the perspective; true when loaded.
    bool Init(const wxString& perspective, const wxString& layoutFile);
    /// 1 for a ".db" or ".s3db" layout file, 0 for ".xml", -1 otherwise (extension compared exactly).
    short isUseSQL() const;
    /// Builds the toolbars of the layout file. A file that is no layout database (cut short, garbage) is
    /// kept aside and the shipped copy beside the program takes its place; either way the user is told.
    bool LoadFromSQL();
    /// The last load left the layout file's toolbars out: it could not be read, nor replaced by the
    /// shipped copy. A load then reads it again, or the shipped copy put in its place since.
    bool LayoutFileLeftOut() const { return m_layoutLeftOut; }
    void LoadLayout();
    wxString GetPerspective();
    bool IsCorruptedToolbarLayout();
    wxString GetToolBarPositions();
    void ResetToolBarPositions();
    void ShowToolBars(bool show);
    void UpdateAUI();
    void Clear();
    void ClearToolBars();

    int AddToolBarIconWithParam(int toolBarId, const wxString& name, const wxString& param,
                                const wxString& type);
    bool SetToolBarIconParam(const wxString& param, int itemId);
    void RemoveToolBarToolFromDB(int itemId);
    void AddPaneSize(AuiPaneToolBar*, wxSize, const wxString&) {}

    /// The older XML layout form; nothing loads it.
    bool SetToolBarIconParam(const wxString& toolBar, const wxString& item, const wxString& oldParam,
                             const wxString& newParam);
    void AddToolBarIconWithParam(const wxString& toolBar, const wxString& item, const wxString& param);

    // Fixed tabs.
    void LoadMainPanel();
    void LoadLogTab();
    void LoadWelcomeScreen();
    void CloseWelcomeScreen();
    void RefreshRecentFilesOnWScreen();
    void OnTabClose(wxCloseEvent& event);
    void OnTabMenu(wxCommandEvent& event);
    void OnMove(wxMoveEvent& event);
    void SetMainWindow(wxWindow* window) { m_mainWindow = window; }

    void SetToolBarMenu(wxMenu* menu) { m_toolBarMenu = menu; }
    void SetFixedTabsMenu(wxMenu* menu) { m_fixedTabsMenu = menu; }
    void SetMdiParent(wxAuiMDIParentFrame* parent) { m_mdiParent = parent; }
    /// The pages of the two fixed tabs; without one a plain panel stands in.
    void SetLogPanelFactory(PageFactory factory) { m_logPanelFactory = std::move(factory); }
    void SetWelcomePageFactory(PageFactory factory) { m_welcomePageFactory = std::move(factory); }

    // Toolbar tools and controls. The item kinds are made through the tables of ToolBarTools.h.

    /// Makes the tool of the stored type, puts its button at the end of the toolbar (not realized) and
    /// keeps it; null for a type without a maker. The position is not used.
    virtual QuorToolBarToolBase* AddToolBarTool(bcToolBar* toolBar, const wxString& type, short position,
                                                const wxString& param, int itemId);
    /// Adds a tool at run time with a new row on the toolbar of that pane; null (and nothing stored)
    /// when no toolbar has that name.
    QuorToolBarToolBase* AddNewToolBarTool(bcToolBar* toolBar, const wxString& paneName, const wxString& type,
                                           short position, const wxString& param);
    void RemoveToolBarTool(bcToolBar* toolBar, const wxString& paneName, int toolId);
    /// The same, then deletes the tool's row.
    void RemoveToolBarTool(bcToolBar* toolBar, const wxString& paneName, int toolId, int itemId);
    /// Makes the named control on the toolbar; returns a new window id also when nothing was made.
    virtual int AddControl(bcToolBar* toolBar, const wxString& name, const wxSize& size, int itemId);
    void ClearToolBarTools();
    void ClearControls();
    void RefreshToolBar(bcToolBar* toolBar, const wxString& name);
    void EnableAllTool(bool enable);

    const std::map<int, QuorToolBarToolBase*>& GetTools() const { return m_tools; }
    const std::vector<std::unique_ptr<QdbtNeedObj>>& GetRequests() const { return m_requests; }
    const std::set<BitmapCanvasWidgetBase*>& GetControls() const { return m_controls; }

    QuorAuiManager* GetAuiManager() const { return m_auiManager.get(); }
    const AuiPaneToolBarHash& GetToolBars() const { return m_toolBars; }
    wxWindow* GetLogPanel() const { return m_logPanel; }
    wxWindow* GetWelcomeScreen() const { return m_welcomeScreen; }
    const wxString& GetLayoutFile() const { return m_layoutFile; }

    // Flags: realtime indicators of one symbol each, one per "Flag" row.

    /// Makes a flag of the symbol at the end of the toolbar, feeds it realtime values and keeps it; null
    /// when no flag kind is installed.
    virtual QuorWidgetBase* AddFlag(bcToolBar* toolBar, int size, const wxString& symbol, int itemId);
    /// Unregisters and destroys every flag.
    void ClearFlags();
    /// "Add a new flag" and "Remove" of a flag's menu; other commands go on.
    void OnFlagMenu(wxCommandEvent& event);
    const std::map<int, QuorWidgetBase*>& GetFlags() const { return m_flags; }
    size_t GetFlagMenuItemCount() const { return m_flagMenuItems.size(); }
    /// The tools the "Add tool" submenu of the toolbar menu offers for every toolbar: type name, label.
    static const std::vector<std::pair<wxString, wxString>>& AddableTools();
    /// The tool of the layout's type name `type` put at the end of the toolbar `paneName` and stored in
    /// the layout file, as the "Add tool" submenu does; null when there is no such toolbar or tool.
    QuorToolBarToolBase* AddTool(const wxString& paneName, const wxString& type);

protected:
    void OnMenu(wxCommandEvent& event);
    void OnDeviceControllerEvent(wxEvent& event);
    void OnCommunicationEvent(wxEvent& event);
    /// Each tool gets its own copy, later, on the GUI thread.
    void postToTools(const wxEvent& event);

    wxWindow* m_mainWindow = nullptr;
    wxFrame* m_frame = nullptr;
    QuorContext* m_context = nullptr;
    RTDataMgrBase* m_rtDataMgr = nullptr;
    wxMenu* m_toolBarMenu = nullptr;
    wxMenu* m_fixedTabsMenu = nullptr;
    wxAuiMDIParentFrame* m_mdiParent = nullptr;
    wxWindow* m_welcomeScreen = nullptr;
    std::unique_ptr<QuorAuiManager> m_auiManager;
    wxString m_perspective;
    /// The toolbars' places as they stand without a saved layout.
    wxString m_shippedPerspective;
    AuiPaneToolBarHash m_toolBars;
    wxWindow* m_logPanel = nullptr;
    wxString m_layoutFile;
    wxXmlDocument m_layoutXml;
    bool m_layoutLeftOut = false;

private:
    /// Keeps the layout file aside (`keptAs`) and puts the shipped copy beside the program in its place;
    /// false, with what the user can do in `remedy`, when there is none or it cannot be done.
    bool takeShippedLayout(wxString& keptAs, wxString& shipped, wxString& remedy);
    /// Builds the toolbars of the layout file's rows.
    bool loadToolBars(const std::vector<LayoutStore::ToolBar>& bars);
    /// Lays the toolbars out as `perspective` says, with the sizes their tools now need; false, with
    /// nothing changed, for an unsound one.
    bool applyPerspective(const wxString& perspective);
    void checkMenuItem(wxMenu* menu, const wxString& label, bool check);
    void addFlagBeside(QuorWidgetBase* flag);
    void removeFlag(QuorWidgetBase* flag);
    static bcToolBar* toolBarOf(wxWindow* flag);
    void dropToolBarMenuEntries();
    /// Appends the "Add tool" submenu: one submenu per toolbar named, in that order, with the addable tools.
    void appendAddToolMenu(const std::vector<wxString>& bars);
    void OnAddToolMenu(wxCommandEvent& event);

    /// Ids of the "ToolBars" entries this handler made, so that a reload drops them all.
    std::vector<int> m_toolBarMenuIds;
    /// The "Add tool" commands: toolbar name and tool type by command id.
    std::map<int, std::pair<wxString, wxString>> m_addToolItems;
    /// Window id of the button to the tool; owned.
    std::map<int, QuorToolBarToolBase*> m_tools;
    /// One record per need of each tool, in creation order.
    std::vector<std::unique_ptr<QdbtNeedObj>> m_requests;
    /// The sliders on the toolbars; each belongs to its toolbar.
    std::set<BitmapCanvasWidgetBase*> m_controls;
    /// Window id of each flag to the flag; the toolbars own them.
    std::map<int, QuorWidgetBase*> m_flags;
    /// The "Remove" id (and the negated "Add a new flag" id) of the flag menu open now, to its flag.
    std::map<int, QuorWidgetBase*> m_flagMenuItems;
    PageFactory m_logPanelFactory;
    PageFactory m_welcomePageFactory;
    /// The last device event handed to the tools, for the tools a reload makes.
    std::unique_ptr<wxEvent> m_lastDeviceEvent;
};
