// The configuration-editor widget of one ECU table: a grid (or 3-D view) driven by its own controller,
// the data commands of its button bar, file-drop import and the "Change Table To" menu.
#pragma once

#include "common/Containers.h"
#include "widgets/table/UserConfigGaugeBase.h"

#include <memory>

class MTConfigData;
class RTDataMgrBase;
class TableEditorController;
class TableEditorEvent;

class TableEditor : public UserConfigGaugeBase
{
public:
    /// Gauge type of the table editor in the widget creator table.
    static constexpr int GaugeTypeId = 6;

    TableEditor(wxWindow* parent, int id, GaugeGroupManagerIF* groups, GaugeDescManager* descs,
                GaugeProperties& record);
    ~TableEditor() override;

    void init(const wxString& tableName, STDataMgrBase* st, RTDataMgrBase* rt, MTConfigData* desc);
    void init(const wxString& tableName);
    static TableEditor* newInstance(wxWindow* parent, const wxString& tableName, STDataMgrBase* st,
                                    RTDataMgrBase* rt, MTConfigData* desc, GaugeGroupManagerIF* groups,
                                    GaugeDescManager* descs, DialogStepperIF* dialogs);
    /// Installs the creator of gauge type 6 in the configuration-editor factory.
    static void RegisterCreator();

    TableEditorControlBase* GetTable() const;
    TableEditorController* GetController() const { return m_controller.get(); }
    const wxString& GetTableName() const { return m_tableName; }
    bool is3D() const;
    /// Name of the first table whose title is the text (" 3D" at its end asks for a 3-D view).
    wxString findTableNameByTitle(const wxString& text) const;
    void SetFocusParentSinker(FocusParentSinkerBase* sinker) { m_focusParentSinker = sinker; }

    void b_refreshData() override { readData(); }
    void b_writeData() override { writeData(); }
    void b_burnData() override { burnData(); }
    void b_showTable3D() override { showTable3D(); }
    void b_SetFocus() override;
    void b_SetSize(const wxSize& size) override;
    void b_UnRegisterViewer() override;
    wxRegion GetShape() override { return wxRegion(); }
    wxRegion GetBorderRegion() override { return wxRegion(); }
    void AppendPopupMenu(wxMenu& menu) override;

    /// The 3-D view of a 2-D table in a frame of its own (nothing for a 3-D table).
    void showTable3D() override;
    void showRemapDialog() override;
    void importFromFile(const wxString& path) override;
    /// Import with the cause of a failure; the grid and the edited copy stay as they were then.
    bool importFile(const wxString& path, wxString* error);
    bool onDropFilesResult(const wxArrayString& files);
    void onDropFiles(const wxArrayString& files) override { onDropFilesResult(files); }

    void OnKeyDownGrid(wxKeyEvent& event);
    void OnKeyUp(wxKeyEvent& event);
    void OnTableEditorEvent(TableEditorEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnPopupMenuChangeTable(wxCommandEvent& event);
    void OnTableChanged(wxCommandEvent& event);

    /// How an import failure reaches the user; a message box unless replaced (tests).
    static std::function<void(const wxString& message)>& ImportErrorReporter();

protected:
    /// What a chosen "Change Table To" item does with its text.
    virtual void ApplyMenuChoice(const wxString& text);
    std::unique_ptr<TableEditorController> m_controller;
    RTDataMgrBase* m_rtDataMgr = nullptr;
    wxString m_tableName;
    GaugeDescManager* m_gaugeDescMgr;
    MTConfigData* m_configData = nullptr;
    FocusParentSinkerBase* m_focusParentSinker = nullptr;
    Int2StringHash m_menuTables;
};
