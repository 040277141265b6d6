// The gauge-group store: the group manager on two SQLite files, the gauges file (table `gauges`, one
// row per dashboard item, positions in pixels of the file's reference display) with the groups file
// (tables `groups`, `multigauge`, `backgrounds`) attached as "groupsdb" on one connection.
#pragma once

#include "widgets/groups/GaugeGroupManager.h"

#include <wx/longlong.h>
#include <wx/wxsqlite3.h>

class LogHistoryBase;

class GaugeGroupManagerSQL : public GaugeGroupManager
{
public:
    GaugeGroupManagerSQL(wxWindow* parent, wxMenu* menu, MTConfigData* ecuDescription,
                         LogHistoryBase* logHistory);
    /// Saves and closes the open groups, then closes the connection.
    ~GaugeGroupManagerSQL() override;
    /// The size a carrier of its own (a floating item's frame) is stored with: what opens it again as
    /// it is now.
    static wxSize StoredSize(GaugeCarrierBase& carrier);

    void SaveTheme(int gaugeId, const wxString& theme) override;
    void SaveDesc(int gaugeId, const wxString& descriptor) override;
    void SaveSymbolname(int gaugeId, const wxString& symbol) override;
    void DoAddGauge(GaugeProperties record) override;
    BackgroundImageSettings GetBackgroundSettings(int groupId) override;
    bool SaveBackgroundSettings(const BackgroundImageSettings& settings, int groupId) override;
    bool IsOk() override { return m_db.IsOpen(); }
    bool load(const wxString& gaugesFile, const wxString& groupsFile) override;
    bool saveGroup(const wxString& group) override;
    void showOnStartup(ShowOnStartupFlags situation) override;
    short showGroup(const wxString& group, bool userRequest) override;
    void setStickGroup(const wxString& group, bool sticked) override;
    bool isStickedGroup(const wxString& group) override;
    void SaveMultiSymbolname(int rowId, const wxString& symbol) override;
    void reloadHotkeys() override;
    bool IsGroupFloating(const wxString& group) override;
    wxString GetHotKeyStringByGroupname(const wxString& group) override;
    void SetGroupFirstFocusedItem(const wxString& group, int gaugeId, int windowId) override;
    const wxString& GetGaugesDBFileName() override { return m_gaugesDBFileName; }
    const wxString& GetGroupsDBFileName() override { return m_groupsDBFileName; }
    void StartTransaction() override;
    void EndTransaction() override;
    void RollbackTransaction() override;
    bool SaveGauge(GaugeProperties& record) override;
    GaugeGroupDesc GetGroupInfo(int groupId) override;
    GaugeGroupDesc GetGroupInfo(const wxString& column, const wxVariant& value) override;
    bool GetGroupDataByField(wxVariantHashArrayHash& result, const wxString& column,
                             const wxVariant& value) override;
    void DoAddGauge(const wxString& groupName, wxString typeName, const wxPoint& position) override;
    bool SaveSymbol(int gaugeId, const wxString& symbol) override;
    void DoRemoveGauge(GaugeCarrierBase* frame) override;
    void DoRemoveGauge(GroupMemberObject* member) override;
    void DoRemoveGauge(GaugeProperties& record) override;

    /// Removes every item of the group menu and the handlers bound to them.
    void clearGroupMenu();

    /// Screen pixels from reference pixels and back; one rule both ways (nearest, halves away from
    /// zero), so that showing and saving a layout again and again moves nothing.
    int ToScreen(int reference) const;
    int ToReference(int screen) const;

    LogHistoryBase* m_logHistory;
    wxString m_gaugesDBFileName;
    wxString m_groupsDBFileName;
    wxLongLong m_lastShowTime;
    wxSQLite3Database m_db;

protected:
    /// The size of the display the groups are shown on.
    virtual wxSize DisplaySize();
    /// Throws the store's "not open" exception with the operation's number.
    void CheckOpen(int line);
    /// Creates the groups tables or adds the columns an older file lacks.
    void CheckGroupDB();
    /// The `id` of the group of that name; false when there is none.
    bool FindGroupId(const wxString& group, long& id);

private:
    void UpdateGaugeGeometry(int gaugeId, int x, int y, int width, int height);
    wxArrayInt m_menuIds;
};
