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

#include <functional>
#include <vector>

class bcToolBar;
class BitmapCanvasWidgetBase;
class FrameLayoutHandler;
class wxAuiManager;

/// What a tool may ask for; the number is what is stored and passed.
enum ToolBarToolsNeedId
{
    TBN_INPUT_MENU = 0,
    TBN_INPUT_1 = 1,
    TBN_INPUT_2 = 2,
    TBN_INPUT_LOG_FILE = 3,
    TBN_INPUT_ECU = 4,
    TBN_SERIAL_7 = 7,
    TBN_SERIAL_8 = 8,
    TBN_PAUSE_DISABLE = 9,
    TBN_LOG_OPENED = 10,
    TBN_CONTROLLER = 13,
    TBN_GAUGE_GROUP_MANAGER = 15,
    TBN_GAUGE_GROUP_16 = 16,
    TBN_GAUGE_GROUP_17 = 17,
    TBN_SERIAL_CONTROLLER = 18,
    TBN_SERIAL_19 = 19,
    TBN_CONFIG_MODEL = 21,
    TBN_FIRMWARE_INFO = 22,
    TBN_USER_DIALOGS = 23,
    TBN_CONFIG_DATA_MANAGER = 24,
    TBN_MAIN_FRAME = 25,
    TBN_GPS_STATE = 26,
    TBN_GPS_ONLINE = 27,
    TBN_REPLAY = 28
};

using TbNeedArray = std::vector<int>;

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

    int m_itemId = -1;
    int m_winId;
    bcToolBar* m_toolBar = nullptr;
    /// Owned; null until Init loads them.
    wxBitmap* m_bitmap1 = nullptr;
    wxBitmap* m_bitmap2 = nullptr;
    wxAuiManager* m_auiManager = nullptr;
    TbNeedArray m_needs;
    wxString m_shortHelp;
    wxString m_longHelp;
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
