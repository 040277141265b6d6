// The mix-in of every window that hosts dashboard items (dashboard page, floating frame, panel), as the
// group manager and the group store use it, and the seam through which the manager makes carriers.
#pragma once

#include "widgets/GaugeGroupManagerIF.h"
#include "widgets/GaugeProperties.h"

#include <wx/dynarray.h>
#include <wx/gdicmn.h>
#include <wx/hashmap.h>

#include <memory>

class QuorContext;
class QuorControlBase;
class wxAuiMDIParentFrame;
class wxFrame;
class wxPanel;

class GaugeCarrierBase
{
public:
    /// The parent is not kept; the descriptor starts empty and floating.
    GaugeCarrierBase(wxWindow* parent, QuorContext* context);
    virtual ~GaugeCarrierBase();
    GaugeCarrierBase(const GaugeCarrierBase&) = delete;
    GaugeCarrierBase& operator=(const GaugeCarrierBase&) = delete;

    virtual void SetQuorContext(QuorContext* context) { m_context = context; }
    virtual QuorContext* GetQuorContext() { return m_context; }
    /// Routes the key-down events of the window and its descendants to the carrier's key handler.
    virtual void connectKeyDownEvent(wxWindow* window) = 0;
    virtual wxString GetTheme() = 0;
    virtual void ShowCarrier(bool show) = 0;
    /// Closes the carrier window with all its items.
    virtual void CloseCarrier() = 0;
    virtual void CloseGauge(int id, bool refresh) = 0;
    virtual void ResetMinMax() = 0;
    /// Gives the keyboard focus to the item of that window id (-1: the carrier's choice).
    virtual void SetFocusToItem(int id) = 0;
    virtual void SetEditMode(bool mode) {}
    virtual void ProcessWidgetCommand(wxVariantHash& command) {}
    virtual void SetShaped(bool shaped) { m_desc->m_shaped = shaped; }
    /// Called once a group has been shown in the carrier.
    virtual void OnShowComplete() {}
    virtual int GetGroupId() { return m_desc->m_groupId; }
    virtual void SetGroupId(int id) { m_desc->m_groupId = id; }
    /// Scales every item by one factor so that their bounding size fits the rectangle's size; positions
    /// scale about the carrier's origin, each product truncated toward zero.
    virtual void FitGaugesToRect(const wxRect& rect);
    /// The union of the items' rectangles; (0, 0, 0, 0) without items.
    virtual wxRect GetGaugesRect();
    /// Every item rebuilds its picture.
    virtual void RedrawWidgets();
    /// Only the items that paint the carrier's background behind them (after a background change).
    virtual void RedrawWidgetsForBg();
    /// Called after every item that AddGauge made.
    virtual void AddItemCallBack(GaugeProperties& record) {}
    /// Makes one item from its record through the widget factories of the carrier's context; null when
    /// nothing was made (no context, no factory, or no widget for the type).
    virtual QuorControlBase* AddGauge(GaugeProperties& record);

    void InitWindow(wxFrame* frame);
    void InitWindow(wxPanel* panel);
    /// Colours the carrier window's background and clears it.
    void SetBGColor(const wxColour& colour);

    void OnlyOneGauge(bool only) { m_desc->m_onlyOneGauge = only; }
    bool IsOnlyOneGauge() const { return m_desc->m_onlyOneGauge; }
    void SetFloating(bool floating) { m_desc->m_floating = floating; }
    bool IsFloating() const { return m_desc->m_floating; }
    void SetGaugeShowInit(bool show) { m_desc->m_showAtInit = show; }
    bool IsGaugeShowInit() const { return m_desc->m_showAtInit; }
    int getType() const { return m_desc->m_type; }
    wxWindowHashInt& GetIDControlHash() { return m_desc->m_widgets; }
    /// The carrier window itself (the parent of its items).
    wxWindow* GetCarrierWindow() const { return m_desc->m_parent; }
    /// A one-item carrier's item leaves its data managers before the carrier goes.
    void unregisterViewer();

    QuorContext* m_context;
    std::unique_ptr<GaugeCarrierBaseDesc> m_desc;
    /// The group's minimum corner in reference pixels: subtracted when a page is filled, added back
    /// when its positions are stored.
    int m_virtPosX = 0;
    int m_virtPosY = 0;
    /// The item AddGauge made last; null until the first one.
    QuorControlBase* m_lastItem = nullptr;
};

WX_DEFINE_ARRAY_PTR(GaugeCarrierBase*, GaugeCarrierBaseArray);
WX_DECLARE_STRING_HASH_MAP(GaugeCarrierBaseArray*, GaugeCarrierBaseArrayHash);
WX_DECLARE_HASH_MAP(GaugeCarrierBase*, int, wxPointerHash, wxPointerEqual, CarrierPtrInt);

/// Makes the carrier windows of the groups: the floating one-item frame and the dashboard page. The
/// carrier windows are built by their own part of the program; until one is installed, the manager
/// shows nothing it would need a new window for.
class GaugeCarrierMaker
{
public:
    virtual ~GaugeCarrierMaker() = default;
    /// A floating frame for one item; null when none can be made.
    virtual GaugeCarrierBase* NewFrame(wxWindow* parent, int id, const wxString& title, QuorContext* context,
                                       const wxPoint& position, const wxSize& size, long style) = 0;
    /// The tab page that holds all items of a group that does not float.
    virtual GaugeCarrierBase* NewPage(wxAuiMDIParentFrame* parent, QuorContext* context, int groupId, int id,
                                      const wxString& groupName) = 0;
};
