// The gauge-group manager as dashboard items see it, the symbol-name saver it implements, and the
// per-carrier state handed to the widget factories.
#pragma once

#include "widgets/BackgroundImage.h"
#include "widgets/GaugeProperties.h"

#include <wx/event.h>
#include <wx/frame.h>
#include <wx/hashmap.h>
#include <wx/panel.h>
#include <wx/region.h>
#include <wx/window.h>

class SymbolNameSaverBase
{
public:
    virtual ~SymbolNameSaverBase() = default;
    /// Stores a gauge's symbol name under its database id; true when stored.
    virtual bool SaveSymbol(int gaugeId, const wxString& symbol) = 0;
};

/// Registered in a context under "GaugeGroupManager". Every dashboard item, carrier and group menu
/// reaches the group logic and the group store through it.
class GaugeGroupManagerIF : public wxEvtHandler, public SymbolNameSaverBase
{
public:
    ~GaugeGroupManagerIF() override = default;

    virtual bool IsEditMode() = 0;
    /// One layout edit mode for all dashboards; leaving it saves the open groups by the save policy.
    virtual void SetEditMode(bool mode) = 0;
    virtual void SaveTheme(int gaugeId, const wxString& theme) = 0;
    virtual void SaveDesc(int gaugeId, const wxString& descriptor) = 0;
    virtual void SaveSymbolname(int gaugeId, const wxString& symbol) = 0;
    /// Saves every open group (the argument is not used); false at the first group that failed.
    virtual bool saveAllGroup(const wxString& group) = 0;
    /// Hands the widget command to every carrier of the group named by "groupname" (every group
    /// without that entry); each carrier hands it to its selectable items.
    virtual void ProcessWidgetCommand(wxVariantHash& command) = 0;
    virtual int GetFirstFocusedWinID() = 0;
    virtual void DoAddGauge(GaugeProperties record) = 0;
    virtual void ResetGaugesMinMax(const wxString& group) = 0;
    /// The carrier window of the group, which takes the keys its items do not use; null when none.
    virtual wxWindow* getCarrierWindow(const wxString& groupName) { return nullptr; }

    // Menu handlers, bound by the group-membership entries with a GroupMemberObject as user data.
    virtual void OnSetItemFocusId(wxCommandEvent& event) = 0;
    virtual void OnAddGauge(wxCommandEvent& event) = 0;
    virtual void OnSave(wxCommandEvent& event) = 0;
    virtual void OnFrameClose(wxCloseEvent& event) = 0;
    virtual void OnRemoveGauge(wxCommandEvent& event) = 0;
    /// Makes an open group the active one (the selected page); false for a group that is not open.
    virtual bool SetActiveGroup(const wxString& group) = 0;
    /// The group's background, else the default background of all groups (group id -1).
    virtual BackgroundImageSettings GetBackgroundSettings(int groupId) = 0;
    virtual bool SaveBackgroundSettings(const BackgroundImageSettings& settings, int groupId) = 0;
    /// True while the store's database connection is open.
    virtual bool IsOk() = 0;

    wxDECLARE_ABSTRACT_CLASS(GaugeGroupManagerIF);
};

WX_DECLARE_HASH_MAP(int, wxWindow*, wxIntegerHash, wxIntegerEqual, wxWindowHashInt);

/// The per-carrier state handed to the widget factories; owned by its carrier.
class GaugeCarrierBaseDesc
{
public:
    virtual ~GaugeCarrierBaseDesc() = default;

    /// The carrier's top-level frame (a frame or an MDI child); null for a panel carrier.
    wxWindow* m_frame = nullptr;
    /// The carrier when it is a panel (the panel carrier and the dashboard page).
    wxPanel* m_panel = nullptr;
    /// The carrier window itself: the parent of the gauges.
    wxWindow* m_parent = nullptr;
    /// Union of the shapes of the gauges placed so far, each shifted by its position.
    wxRegion m_region;
    /// -1 from the carriers; 0 once the realtime factory made a needle gauge in it.
    int m_type = 0;
    /// Window id to widget: the carrier's only list of its items.
    wxWindowHashInt m_widgets;
    /// The carrier may take a non-rectangular window shape.
    bool m_shaped = false;
    bool m_onlyOneGauge = false;
    bool m_floating = true;
    bool m_showAtInit = false;
    /// The id of the gauge group the carrier shows.
    int m_groupId = 0;
};
