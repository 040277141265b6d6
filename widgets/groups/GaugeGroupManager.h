// The group logic that does not touch storage: which groups are open and which carriers show them, the
// "Group" submenu, edit mode and its save policy, hiding and restoring groups, focus, hotkeys and the
// routing of widget commands. The storage operations are the store's (GaugeGroupManagerSQL).
#pragma once

#include "common/Containers.h"
#include "descriptors/GaugeRecords.h"
#include "widgets/GaugeGroupManagerIF.h"
#include "widgets/groups/GaugeCarrierBase.h"

#include <wx/arrstr.h>
#include <wx/timer.h>

class GaugeDescManager;
class GroupMemberObject;
class MTConfigData;
class QuorContext;
class QuorControlBase;
class SendObjectBase;
class wxAuiMDIParentFrame;
class wxMenu;

/// Group name to the property bags of its gauge rows.
WX_DECLARE_STRING_HASH_MAP(wxVariantHashArray, wxVariantHashArrayHash);

class GaugeGroupManager : public GaugeGroupManagerIF
{
public:
    GaugeGroupManager(wxWindow* parent, wxMenu* menu, MTConfigData* configData);
    /// Saves and closes every open group; the carrier windows close themselves.
    ~GaugeGroupManager() override;

    // The interface's operations that the group logic implements.
    bool IsEditMode() override { return m_editMode; }
    void SetEditMode(bool mode) override;
    bool saveAllGroup(const wxString& group) override;
    void ProcessWidgetCommand(wxVariantHash& command) override;
    int GetFirstFocusedWinID() override { return m_firstItemFocus; }
    /// True from the moment a group is shown until its first item has been given the focus (a moment
    /// later, once the group's windows stand): a click given before then loses the focus to that item.
    bool IsFirstFocusPending() const { return m_firstFocusPending; }
    void ResetGaugesMinMax(const wxString& group) override;
    wxWindow* getCarrierWindow(const wxString& group) override;
    void OnSetItemFocusId(wxCommandEvent& event) override;
    void OnAddGauge(wxCommandEvent& event) override;
    void OnSave(wxCommandEvent& event) override;
    void OnFrameClose(wxCloseEvent& event) override;
    void OnRemoveGauge(wxCommandEvent& event) override;
    bool SetActiveGroup(const wxString& group) override;

    // Storage operations, supplied by the store.
    virtual bool load(const wxString& gaugesFile, const wxString& groupsFile) = 0;
    virtual bool saveGroup(const wxString& group) = 0;
    virtual void showOnStartup(ShowOnStartupFlags situation) = 0;
    /// 1 shown; -1 hid a group or selected its page; -2 no ECU description; -4 repeat guard.
    virtual short showGroup(const wxString& group, bool userRequest) = 0;
    virtual void setStickGroup(const wxString& group, bool sticked) = 0;
    virtual bool isStickedGroup(const wxString& group) = 0;
    virtual void SaveMultiSymbolname(int rowId, const wxString& symbol) = 0;
    virtual void reloadHotkeys() = 0;
    virtual bool IsGroupFloating(const wxString& group) = 0;
    virtual wxString GetHotKeyStringByGroupname(const wxString& group) = 0;
    virtual void SetGroupFirstFocusedItem(const wxString& group, int gaugeId, int windowId) = 0;
    virtual const wxString& GetGaugesDBFileName() = 0;
    virtual const wxString& GetGroupsDBFileName() = 0;
    virtual void StartTransaction() = 0;
    virtual void EndTransaction() = 0;
    /// Undoes the transaction begun by StartTransaction (an import that failed half-way).
    virtual void RollbackTransaction() = 0;
    virtual bool SaveGauge(GaugeProperties& record) = 0;
    virtual GaugeGroupDesc GetGroupInfo(int groupId) = 0;
    virtual GaugeGroupDesc GetGroupInfo(const wxString& column, const wxVariant& value) = 0;
    virtual bool GetGroupDataByField(wxVariantHashArrayHash& result, const wxString& column,
                                     const wxVariant& value) = 0;
    virtual void SetQuorContext(QuorContext* context) { m_context = context; }
    virtual QuorContext* GetQuorContext() { return m_context; }
    using GaugeGroupManagerIF::DoAddGauge;
    virtual void DoAddGauge(const wxString& group, wxString typeName, const wxPoint& position) = 0;
    /// Makes the item of a stored record on the group's carrier, or on a floating frame of its own;
    /// the new item's window id, or -1.
    virtual int AddGaugeToGroup(GaugeProperties& record, GaugeCarrierBase* carrier, bool floating,
                                GaugeCarrierBase** newGaugeFrame, GaugeCarrierBase** newTableFrame);
    /// Deletes the single gauge of a one-gauge floating frame and closes the frame.
    virtual void DoRemoveGauge(GaugeCarrierBase* frame) = 0;
    virtual void DoRemoveGauge(GroupMemberObject* member) = 0;
    virtual void DoRemoveGauge(GaugeProperties& record) = 0;

    short hideGroup(const wxString& group, bool forget);
    void hideAndSaveGroups();
    void hideAllGroup();
    void restoreGroups();
    void OnGroup(wxCommandEvent& event);
    void OnShowGroup(wxCommandEvent& event);
    void OnTimer(wxTimerEvent& event);
    bool showGroupByHotkey(const wxString& hotkey);
    bool SlideFocusToNextTable(wxWindow* fallback);
    GaugeCarrierBase* GetGroupCarrier(const wxString& group);
    wxString GetGroupName(GaugeCarrierBase* carrier);
    GaugeCarrierBase* addGauge(int windowId, const wxString& group, const wxString& typeName,
                               const wxString& name, const wxPoint& position, const wxSize& size,
                               const wxString& theme, const wxString& descriptor, int gaugeId,
                               QuorControlBase** item = nullptr);
    bool findUserConfigGauge(const wxString& name, int type);
    void ProcessWidgetCommandGrp(const wxString& group, wxVariantHash& command);
    void ResetAllGaugesMinMax();

    /// 1 for "multi" group behaviour, 0 for "single" and anything else.
    static int getGaugeGroupsBehav();
    static long getGaugeGroupsFloatBehav();

    /// Installs what makes the carrier windows (not owned).
    void SetCarrierMaker(GaugeCarrierMaker* maker) { m_carrierMaker = maker; }
    wxMenu* GetGroupMenu() const { return m_groupMenu; }
    const wxArrayString& GetOpenGroups() const { return m_openGroups; }
    const wxString& GetActiveGroup() const { return m_activeGroup; }
    /// The carriers of an open group; null when it is not open.
    GaugeCarrierBaseArray* GetGroupCarriers(const wxString& group);
    double GetDisplayRefRatio() const { return m_displayRefRatio; }

    /// The window names that keep the focus after a show while they are open: the configuration check's
    /// message list and the configuration upload dialog (which carries its title as its name).
    static const char* const SANITY_CHECK_WINDOW;
    static const char* const CONFIG_UPLOAD_WINDOW;

    QuorContext* m_context = nullptr;
    MTConfigData* m_mtConfigData;
    GaugeCarrierBaseArrayHash m_groupCarriers;
    wxAuiMDIParentFrame* m_mdiParent = nullptr;
    wxMenu* m_groupMenu;
    SendObjectBase* m_objectSender = nullptr;
    wxString m_lastShownGroup;
    GaugeCarrierBase* m_lastCreatedCarrier = nullptr;
    int m_showGroupEventId;
    double m_displayRefRatio = 1.0;
    int m_firstItemFocus = -1;
    wxArrayString m_openGroups;
    CarrierPtrInt m_carrierGaugeIds;
    StringHash m_hotkeyGroups;
    wxString m_activeGroup;
    wxWindow* m_parent;
    GaugeCarrierBase* m_focusedTableCarrier = nullptr;
    bool m_editMode = false;
    wxTimer m_focusTimer;
    bool m_firstFocusPending = false;
    GaugeDescManager* m_gaugeDescManager = nullptr;

protected:
    /// Checks or unchecks the menu item of the group.
    void CheckGroupItem(const wxString& group, bool checked);
    /// Removes one carrier from its group's list (when the group is open).
    void ForgetCarrier(GaugeCarrierBase* carrier);
    /// The group names in a stable order: the order they were shown, then any others.
    wxArrayString OpenGroupNames() const;

    GaugeCarrierMaker* m_carrierMaker = nullptr;
    /// The group menu was given to no menu, so it is the manager's to delete.
    bool m_ownsGroupMenu = false;

    wxDECLARE_ABSTRACT_CLASS(GaugeGroupManager);
};
