// Binds one table of the ECU description to one grid inside a configuration-editor widget: builds the grid
// and its three configuration viewers, moves the live load point, and turns every grid event into changes
// of the edited configuration copy and write, burn and read requests.
#pragma once

#include "common/EditorEvents.h"
#include "common/GeneralEvent.h"
#include "common/QuorMatrix.h"
#include "data/RTDataMgr.h"

#include <wx/event.h>

#include <functional>
#include <memory>

class FirmwareConfigLoader;
class DialogStepperIF;
class GaugeDescManager;
class GaugeGroupManagerIF;
class MTConfigData;
class QuorTableDesc;
class STDataMgrBase;
class STViewerTable;
class STViewerTableColHeader;
class STViewerTableRowHeader;
class Symbol;
class TableEditorControlBase;
class TableMapper;
class UserConfigGaugeBase;
class wxWindow;

/// What the frame of a table's 3-D view is opened with: the editor it opens from and the data it shows.
struct Table3DFrameRequest
{
    UserConfigGaugeBase* owner = nullptr;
    const QuorTableDesc* view = nullptr;
    STDataMgrBase* stData = nullptr;
    RTDataMgrBase* rtData = nullptr;
    MTConfigData* description = nullptr;
    GaugeGroupManagerIF* groups = nullptr;
    GaugeDescManager* descs = nullptr;
    DialogStepperIF* dialogs = nullptr;
};

class TableEditorController : public wxEvtHandler, public RTDataViewerBase
{
public:
    /// Makes the grid of a table marked 3-D; without one such tables build nothing.
    using Grid3DCreator =
        std::function<TableEditorControlBase*(UserConfigGaugeBase* owner, GaugeDescManager*)>;
    static Grid3DCreator SetGrid3DCreator(Grid3DCreator creator);
    /// Opens the frame of a 3-D view (the dialogs module builds it); returns the frame, or null.
    using Table3DFrameOpener = std::function<wxWindow*(const Table3DFrameRequest&)>;
    static Table3DFrameOpener SetTable3DFrameOpener(Table3DFrameOpener opener);

    TableEditorController(UserConfigGaugeBase* owner, GaugeDescManager* descs);
    ~TableEditorController() override;
    TableEditorController(const TableEditorController&) = delete;
    TableEditorController& operator=(const TableEditorController&) = delete;

    /// The configuration manager argument is not used: the owner's manager is.
    void Init(const wxString& name, STDataMgrBase* unused, RTDataMgrBase* rt, MTConfigData* desc);
    /// Builds grid and viewers; a name without descriptor or a missing symbol builds nothing (logged).
    void Init(const wxString& name);

    // RTDataViewerBase
    void SetValue(double) override {}
    void refresh(DoubleHash* values) override;
    void require() override;
    void unregisterSymbols() override;
    void SetValueIdx(int) override {}

    void OnUpdateValue(UpdateViewerEvent& event);
    void OnTableEditorEvent(TableEditorEvent& event);
    /// The event's work without the import dialog, for callers that already hold the event. `value` is
    /// the event's: the new value of an edited cell, or of an edited or moved label.
    void HandleTableEvent(int kind, int row, int col, double value = 0.0);

    /// Opens the 3-D view of this 2-D table in a frame of its own; nothing for a 3-D table, a table
    /// without a 3-D view, or before the frame's module is installed. The frame, or null.
    wxWindow* showTable3D();
    /// Opens a mapper of this table's two axes in a frame of its own (nothing without a table).
    void showRemapDialog();
    /// showRemapDialog's work; the mapper opened, or null.
    TableMapper* OpenMapper();
    void changeToTable(const wxString& name);
    void saveTableName(const wxString& name);

    /// Fills the grid from a configuration file; nothing changes when the file cannot provide the
    /// table. False with the cause in `error`.
    bool importFromFile(const wxString& path, wxString* error = nullptr);
    bool loadTable(FirmwareConfigLoader& loader, wxString* error = nullptr);

    TableEditorControlBase* GetGrid() const { return m_grid; }
    QuorTableDesc* GetTableDesc() const { return m_tableDesc; }
    const wxString& GetTableName() const { return m_tableName; }
    STViewerTable* GetCellViewer() const { return m_cellViewer; }
    STViewerTableRowHeader* GetRowViewer() const { return m_rowViewer; }
    STViewerTableColHeader* GetColViewer() const { return m_colViewer; }

private:
    STDataMgrBase* dataMgr() const;
    void refreshViewers();
    void undoAll();
    void releaseViewers();
    void connectOwnerHandlers(bool connect);
    bool loadTableWithHeaders(FirmwareConfigLoader& loader, wxString* error);
    bool loadTableWithoutHeaders(FirmwareConfigLoader& loader, wxString* error);
    /// The table and its axes from an MSQ file, each by the description's name.
    bool importFromMsq(const wxString& path, wxString* error);
    /// Puts the file's cells and axes (in the grid's units, rows as the description lays them out) into
    /// the grid; nothing changes when one does not fit it (or, with `gridLimits`, lies outside the grid's
    /// limits). Null parts are kept as the grid has them.
    bool fillGrid(std::unique_ptr<QuorMatrix<double>> cells, std::unique_ptr<QuorMatrix<double>> rowLabels,
                  std::unique_ptr<QuorMatrix<double>> colLabels, wxString* error, bool gridLimits);
    bool loadCamshaft(FirmwareConfigLoader& loader, wxString* error);

    UserConfigGaugeBase* m_owner;
    TableEditorControlBase* m_grid = nullptr;
    STViewerTableRowHeader* m_rowViewer = nullptr;
    STViewerTableColHeader* m_colViewer = nullptr;
    STViewerTable* m_cellViewer = nullptr;
    RTDataMgrBase* m_rtMgr = nullptr;
    GaugeDescManager* m_descs;
    QuorTableDesc* m_tableDesc = nullptr;
    wxString m_tableName;
    bool m_hasZRT = false;
    wxString m_xRTName, m_yRTName, m_zRTName;
    double m_xRTValue = 0.0, m_yRTValue = 0.0, m_zRTValue = 0.0;
    bool m_symbolsRegistered = false;
    MTConfigData* m_desc = nullptr;
    bool m_rtRegistered = false;
};
