// The gauge-group manager as dashboard items see it, the symbol-name saver it implements, and the
// per-carrier state handed to the widget factories.
#pragma once

#include "widgets/GaugeProperties.h"

#include <wx/event.h>
#include <wx/hashmap.h>
#include <wx/region.h>
#include <wx/window.h>

class SymbolNameSaverBase
{
public:
    virtual ~SymbolNameSaverBase() = default;
    /// Stores a gauge's symbol name under its database id.
    virtual void SaveSymbol(int gaugeId, const wxString& symbol) = 0;
};

/// Registered in a context under "GaugeGroupManager".
class GaugeGroupManagerIF : public wxEvtHandler, public SymbolNameSaverBase
{
public:
    ~GaugeGroupManagerIF() override = default;

    virtual bool IsEditMode() = 0;
    virtual void SaveTheme(int gaugeId, const wxString& theme) = 0;
    virtual void SaveDesc(int gaugeId, const wxString& descriptor) = 0;
    virtual void SaveSymbolname(int gaugeId, const wxString& symbol) = 0;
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
    virtual void OnRemoveGauge(wxCommandEvent& event) = 0;
    virtual void OnSave(wxCommandEvent& event) = 0;
};

WX_DECLARE_HASH_MAP(int, wxWindow*, wxIntegerHash, wxIntegerEqual, wxWindowHashInt);

/// The per-carrier state handed to the widget factories.
class GaugeCarrierBaseDesc
{
public:
    virtual ~GaugeCarrierBaseDesc() = default;

    /// The carrier's top-level frame (a frame or an MDI child); null for a panel carrier.
    wxWindow* m_frame = nullptr;
    /// The parent window of the gauges.
    wxWindow* m_parent = nullptr;
    /// Union of the shapes of the gauges placed so far.
    wxRegion m_region;
    int m_type = 0;
    /// Window id to widget.
    wxWindowHashInt m_widgets;
    bool m_onlyOneGauge = false;
    bool m_floating = true;
    bool m_showAtInit = false;
};
