// The buttons of the main window's toolbars: the base of every toolbar tool, the need numbers through
// which the main window hands its shared objects to exactly the tools that asked for them, and the
// tables that make a tool from its stored type name and a control from its stored name. The tool kinds
// and the replay slider belong to their own module, which fills the tables at start-up.
#pragma once

#include "comm/link/CommunicationBase.h"

#include <wx/bitmap.h>
#include <wx/event.h>
#include <wx/gdicmn.h>
#include <wx/string.h>

#include <wx/arrstr.h>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class bcToolBar;
class BitmapCanvasWidgetBase;
class FrameLayoutHandler;
class wxAuiManager;

/// What a tool may ask for; the number is what is stored and passed.
enum ToolBarToolsNeedId
{
    TBN_INPUT_MENU = 0,
    TBN_INPUT_NONE = 1,
    TBN_INPUT_HIGH_FILE = 2,
    TBN_INPUT_RAW_FILE = 3,
    TBN_INPUT_ECU = 4,
    TBN_SERIAL_MODE_MENU = 7,
    TBN_SERIAL_MODE_HELP = 8,
    TBN_TOOLS_LOADED = 9,
    TBN_LOG_OPENED = 10,
    TBN_APP_CONTROLLER = 13,
    TBN_GAUGE_GROUP_MANAGER = 15,
    TBN_GROUP_SHOWN = 16,
    TBN_GROUP_HIDDEN = 17,
    TBN_ECU_COMM_SOURCE = 18,
    TBN_COMM_WORKER = 19,
    TBN_CONFIG_MODEL = 21,
    TBN_FIRMWARE_INFO = 22,
    TBN_USER_DIALOGS = 23,
    TBN_CONFIG_DATA_MGR = 24,
    TBN_MAIN_FRAME = 25,
    TBN_GPS_STATE = 26,
    TBN_GPS_ONLINE = 27,
    TBN_FILE_PLAY_COMMANDER = 28,

    // The names the main window's senders use.
    TBN_INPUT_LOG_FILE = TBN_INPUT_RAW_FILE,
    TBN_PAUSE_DISABLE = TBN_TOOLS_LOADED,
    TBN_CONTROLLER = TBN_APP_CONTROLLER,
    TBN_SERIAL_CONTROLLER = TBN_ECU_COMM_SOURCE,
    TBN_CONFIG_DATA_MANAGER = TBN_CONFIG_DATA_MGR,
    TBN_REPLAY = TBN_FILE_PLAY_COMMANDER
};

using TbNeedArray = std::vector<int>;

/// Every toolbar button's object: its place on the toolbar, its icons by a small state key (loaded from
/// the icons folder at the toolbar's icon size), its help texts and the needs it asked for.
class QuorToolBarToolBase : public wxEvtHandler, public SendObjectBase
{
public:
    explicit QuorToolBarToolBase(int winId) : m_winId(winId) {}
    ~QuorToolBarToolBase() override;
    QuorToolBarToolBase(const QuorToolBarToolBase&) = delete;
    QuorToolBarToolBase& operator=(const QuorToolBarToolBase&) = delete;

    virtual void OnTool(wxCommandEvent&) {}
    virtual void OnToolR(wxCommandEvent&) {}
    virtual void OnToolEnter(wxCommandEvent&) {}
    /// Loads the tool's images and asks for its needs (AddRequest).
    virtual void Init() {}
    virtual void SendEvent(ToolBarToolsNeedId, int) {}
    bool SendObject(int, wxObject*, const wxString&) override { return false; }

    /// Gives the tool's help texts to its toolbar button.
    void InitHelpStrings();
    void AddRequest(int need) { m_needs.push_back(need); }
    void AddRequest(const TbNeedArray& needs) { m_needs.insert(m_needs.end(), needs.begin(), needs.end()); }

    /// Registers the icon of a key: the 48-pixel master and, optionally, a 16-pixel file (names in the
    /// icons folder).
    void AddIconFile(int key, const wxString& file48, const wxString& file16 = wxString());
    /// Loads every registered icon at the toolbar's icon size; a file that fails leaves a null icon.
    /// Nothing without a toolbar.
    void InitBmpRes();
    /// A new bitmap of `size`: the 16-pixel file unscaled when there is one and the width is at most
    /// `smallLimit`, else the master, resampled bicubically unless it has that width; null when the file
    /// fails.
    static std::unique_ptr<wxBitmap> LoadAndResample(const wxString& path48, const wxSize& size,
                                                     bool hasSmall, const wxString& path16,
                                                     unsigned short smallLimit = 20);
    /// Shows the bitmap as the button's normal (or disabled) picture; a null or bad bitmap changes nothing.
    void SetToolBmp(const wxBitmap* bitmap, bool normal);
    /// Shows the icon of `key` and makes it the current key; nothing (the key kept) for a key without icon.
    void SetToolBmp(int key, bool normal);
    /// Shows a PNG file.
    void SetToolBmp(const wxString& file, bool normal);
    /// The icon of a key, null when it is missing or failed.
    const wxBitmap* GetIcon(int key) const;
    int GetCurrentIcon() const { return m_currentIcon; }
    /// During Init: the placed pictures become copies of the icons of these keys (-1: none).
    void SetInitialBitmaps(int normalKey, int disabledKey = -1);

    int m_itemId = -1;
    int m_winId;
    bcToolBar* m_toolBar = nullptr;
    /// Null until Init loads them.
    std::unique_ptr<wxBitmap> m_bitmap1;
    std::unique_ptr<wxBitmap> m_bitmap2;
    wxAuiManager* m_auiManager = nullptr;
    TbNeedArray m_needs;
    wxString m_shortHelp;
    wxString m_longHelp;
    /// Full paths per key: the master, then the 16-pixel file when there is one.
    std::map<int, wxArrayString> m_iconFiles;
    /// A null entry is an icon that failed to load.
    std::map<int, std::unique_ptr<wxBitmap>> m_icons;
    int m_currentIcon = -1;

    wxDECLARE_ABSTRACT_CLASS(QuorToolBarToolBase);
};

/// One need of one tool; the tool is not owned.
class QdbtNeedObj
{
public:
    QdbtNeedObj(QuorToolBarToolBase* tool, int need) : m_tool(tool), m_need(need) {}
    virtual ~QdbtNeedObj() = default;

    QuorToolBarToolBase* m_tool;
    int m_need;
};

/// What a tool is made with besides its window id.
struct ToolBarToolArgs
{
    wxString param;
    /// The leading decimal number of the parameter (0 when it starts with none): a gauge-group tool's group.
    int gaugeGroup = 0;
    /// Kept by a gauge-group tool to add and remove tools and to update its row.
    FrameLayoutHandler* handler = nullptr;
};

class ToolBarToolFactory
{
public:
    ToolBarToolFactory() = delete;

    using Creator = std::function<QuorToolBarToolBase*(int winId, const ToolBarToolArgs& args)>;

    /// The stored type names a tool is made for ("ECUState", "isLogging", ... "EditMode"), compared exactly.
    static const std::vector<wxString>& TypeNames();
    /// Installs the maker of a type and returns the previous one; a name outside TypeNames is refused
    /// (nothing changes, empty returned). An empty creator removes the type's maker.
    static Creator SetCreator(const wxString& type, Creator creator);
    /// The new tool, or null for a type without a maker.
    static QuorToolBarToolBase* Create(const wxString& type, int winId, const ToolBarToolArgs& args);
    /// The leading decimal number of a parameter, 0 when it starts with none.
    static int LeadingNumber(const wxString& param);
};

class ToolBarControlFactory
{
public:
    ToolBarControlFactory() = delete;

    /// Makes the control on the toolbar (its canvas parent) with the window id and size; the toolbar
    /// owns it. Only "FilePosSlider" names a control.
    using Creator = std::function<BitmapCanvasWidgetBase*(bcToolBar* toolBar, int id, const wxSize& size)>;
    static Creator SetCreator(const wxString& name, Creator creator);
    static BitmapCanvasWidgetBase* Create(const wxString& name, bcToolBar* toolBar, int id,
                                          const wxSize& size);
};
