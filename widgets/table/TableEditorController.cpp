/*
 * Control starts in Init, which looks up the table's description and its symbols, then builds the
 * grid, the three viewers and the realtime registration. Live values arrive in refresh, which
 * queues an event to this same object, and OnUpdateValue then moves the load point on the grid.
 * Grid events go the other way: OnTableEditorEvent passes them to HandleTableEvent, which has the
 * viewers carry the change into the configuration data and then updates the registered viewers.
 * changeToTable takes all of this down in a fixed order before it calls Init again, so what Init
 * sets up has to be undone there.
 */
#include "widgets/table/TableEditorController.h"

#include "common/DirHelper.h"
#include "common/Logger.h"
#include "common/QuorContext.h"
#include "common/QuorMatrixHelper.h"
#include "firmware/config/FirmwareConfigLoader.h"
#include "parsers/EditorDescs.h"
#include "parsers/MTConfigData.h"
#include "widgets/GaugeGroupManagerIF.h"
#include "widgets/table/QUORTableEditor.h"
#include "widgets/table/STViewerTable.h"
#include "widgets/table/TableMapper.h"
#include "widgets/table/UserConfigGaugeBase.h"

#include <wx/filedlg.h>
#include <wx/frame.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

namespace {
// The function-local static is built on first use, so a module may install its creator during
// static initialisation whatever the order of the files.
TableEditorController::Grid3DCreator& grid3DCreator()
{
    static TableEditorController::Grid3DCreator creator;
    return creator;
}

// Holds the one opener shared by all controllers; it stays empty until SetTable3DFrameOpener is
// called, which showTable3D checks for.
TableEditorController::Table3DFrameOpener& table3DFrameOpener()
{
    static TableEditorController::Table3DFrameOpener opener;
    return opener;
}

/// The limits of a table's values: the description's, within the values the cells' bytes can hold. A
/// description may give the bytes' raw bounds as the limits (0 and 255 for a lambda table whose bytes
/// hold 0.285 to 1.281); the cells' colours then graded a table of 0.85 to 1.00 as all one low value,
/// and a typed 5 passed for a value no byte holds. Limits that leave no value of the bytes stay as given.
std::pair<double, double> valueLimits(const Symbol& cells)
{
    // With limits of 0 to 255 and bytes that reach 0.285 to 1.281, the result is 0.285 to 1.281.
    // With limits of 0 to 10 and bytes that reach 20 to 30, lo would be 20 and hi 10, so the given
    // pair is returned.
    const std::pair<double, double> given(cells.m_lo, cells.m_hi);
    double rawLo = 0, rawHi = 0;
    if (!cells.rawRange(rawLo, rawHi))
        return given;
    const double first = cells.rawToValue(rawLo);
    const double last = cells.rawToValue(rawHi);
    if (!std::isfinite(first) || !std::isfinite(last))
        return given;
    // A negative scale makes the lowest raw value the highest real one, so the two ends are
    // ordered here before they are compared with the limits.
    const double lo = std::max(given.first, std::min(first, last));
    const double hi = std::min(given.second, std::max(first, last));
    return lo <= hi ? std::make_pair(lo, hi) : given;
}

// Null stands for a missing description, an empty name, an unknown name and an entry that is
// itself null, so callers need a single check.
QuorTableDesc* tableDescOf(MTConfigData* description, const wxString& name)
{
    if (!description || name.empty())
        return nullptr;
    const auto found = description->m_tableEditors.find(name);
    return found == description->m_tableEditors.end() ? nullptr : found->second;
}

} // namespace

// Returns the creator that was installed before, so a caller can put it back later. Grids that
// already exist are not affected.
TableEditorController::Grid3DCreator TableEditorController::SetGrid3DCreator(Grid3DCreator creator)
{
    Grid3DCreator old = grid3DCreator();
    grid3DCreator() = std::move(creator);
    return old;
}

TableEditorController::Table3DFrameOpener
TableEditorController::SetTable3DFrameOpener(Table3DFrameOpener opener)
{
    Table3DFrameOpener old = table3DFrameOpener();
    table3DFrameOpener() = std::move(opener);
    return old;
}

TableEditorController::TableEditorController(UserConfigGaugeBase* owner, GaugeDescManager* descs)
    : m_owner(owner), m_descs(descs)
{
    Bind(EVT_UPDATE_VIEWER, &TableEditorController::OnUpdateValue, this);
    Bind(EVT_TABLE_EDITOR, &TableEditorController::OnTableEditorEvent, this);
}

// The viewers go first, while the owner and the managers they are registered with can still be
// reached. The realtime manager is told only if Init did register this object.
TableEditorController::~TableEditorController()
{
    releaseViewers();
    if (m_rtRegistered && m_rtMgr)
    {
        m_rtMgr->UnRegisterViewer(this);
        onUnRegisterviewer();
    }
}

STDataMgrBase* TableEditorController::dataMgr() const
{
    return m_owner ? m_owner->getController() : nullptr;
}

// Each viewer is taken out of its data manager and out of the owner's list before it is deleted,
// since both hold plain pointers to it. The members are nulled afterwards, so a second call does
// nothing.
void TableEditorController::releaseViewers()
{
    STDataViewerBase* viewers[] = {m_cellViewer, m_colViewer, m_rowViewer};
    for (STDataViewerBase* v : viewers)
    {
        if (!v)
            continue;
        if (v->m_dataMgr)
            v->m_dataMgr->UnRegisterViewer(v);
        if (m_owner)
            m_owner->removeViewer(v);
        delete v;
    }
    m_cellViewer = nullptr;
    m_colViewer = nullptr;
    m_rowViewer = nullptr;
}

// Both pointers must be stored before the short Init runs, because it reads them. They are kept
// for later calls too: changeToTable passes only a name.
void TableEditorController::Init(const wxString& name, STDataMgrBase*, RTDataMgrBase* rt, MTConfigData* desc)
{
    m_rtMgr = rt;
    m_desc = desc;
    Init(name);
}

void TableEditorController::Init(const wxString& name)
{
    // The name is stored before any check, so GetTableName gives the requested name even when no
    // grid gets built.
    m_tableName = name;
    if (!m_desc || !m_owner)
        return;
    auto found = m_desc->m_tableEditors.find(name);
    if (found == m_desc->m_tableEditors.end() || !found->second)
        return;
    QuorTableDesc* desc = found->second;
    m_tableDesc = desc;
    m_hasZRT = !desc->zRTSymbol.empty();

    // All symbols are looked up before any window or viewer is created, so a missing one leaves no
    // half-built editor behind.
    Symbol* xs = m_desc->getSymbol(desc->xSTSymbol);
    Symbol* ys = m_desc->getSymbol(desc->ySTSymbol);
    Symbol* zs = m_desc->getSymbol(desc->zSTSymbol);
    Symbol* xr = m_desc->getSymbol(desc->xRTSymbol);
    Symbol* yr = m_desc->getSymbol(desc->yRTSymbol);
    Symbol* zr = m_hasZRT ? m_desc->getSymbol(desc->zRTSymbol) : nullptr;
    // The z realtime symbol is needed only when the description names one; a table without it has
    // no target value and still gets its grid.
    const struct
    {
        Symbol* symbol;
        const wxString& name;
        bool needed;
    } checks[] = {{xs, desc->xSTSymbol, true}, {ys, desc->ySTSymbol, true}, {zs, desc->zSTSymbol, true},
                  {xr, desc->xRTSymbol, true}, {yr, desc->yRTSymbol, true}, {zr, desc->zRTSymbol, m_hasZRT}};
    for (const auto& c : checks)
        if (c.needed && !c.symbol)
        {
            Logger::log(1, "Table " + name + ": symbol '" + c.name + "' not found, no grid built");
            return;
        }

    TableEditorControlBase* grid = nullptr;
    if (desc->is3D)
    {
        // Calling an empty std::function throws, so the creator is tested first. A creator may
        // also return null, which ends in the same log line below.
        if (grid3DCreator())
            grid = grid3DCreator()(m_owner, m_descs);
        if (!grid)
        {
            Logger::log(1, "Table " + name + ": no 3-D view available, no grid built");
            return;
        }
        grid->SetWindowStyle(wxNO_BORDER);
    }
    else
    {
        grid = new QUORTableEditor(m_owner, m_owner, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0);
    }
    // m_grid has to be set before connectOwnerHandlers, which returns without binding anything
    // while it is null.
    m_grid = grid;

    m_owner->SetTitle(desc->title);
    grid->SetFocusParentSinker(m_owner);
    m_owner->SetGauge(grid);
    connectOwnerHandlers(true);

    // Rows belong to the y axis and columns to the x axis, here and in the steps, limits and
    // dimensions below.
    grid->SetRowNumberDigits(unsigned(ys->m_digits));
    grid->SetColNumberDigits(unsigned(xs->m_digits));
    grid->SetTableNumberDigits(unsigned(zs->m_digits));
    grid->UseTargetMarker(m_hasZRT);
    // The cells show the digits the description gives their values unless the editor names a precision
    // of its own: a lambda table of 1.000 and 0.850 read "1" and "1" under the default of none. What a
    // cell holds is the field's own value, at its step.
    grid->SetValuePrecision(desc->numberWidth,
                            desc->numberPrecision > 0 ? desc->numberPrecision : std::max(0, zs->m_digits));
    grid->SetCellStep(CellRules::stepOf(*zs));
    grid->SetRowLabelStep(CellRules::stepOf(*ys));
    grid->SetColLabelStep(CellRules::stepOf(*xs));
    grid->SetSmallStepValue(desc->smallCellStep);
    grid->SetLargeStepValue(desc->largeCellStep);

    // The controller owns the three viewers, and the owner's list only refers to them. Each gets
    // its own copy of its symbol before it is added. The cell viewer is created last, so wherever
    // m_cellViewer is set the other two are set as well.
    m_rowViewer = new STViewerTableRowHeader(grid);
    m_rowViewer->m_symbol = *ys;
    m_owner->addViewer(m_rowViewer);
    m_colViewer = new STViewerTableColHeader(grid);
    m_colViewer->m_symbol = *xs;
    m_owner->addViewer(m_colViewer);
    m_cellViewer = new STViewerTable(grid);
    m_cellViewer->m_symbol = *zs;
    m_owner->addViewer(m_cellViewer);

    // The length of each axis gives the size of the grid: a y axis of 16 bins and an x axis of 12
    // make 16 rows by 12 columns.
    const int rows = ys->m_shape[0];
    const int cols = xs->m_shape[0];
    if (desc->is3D)
        grid->SetDimension(unsigned(rows), unsigned(cols));
    else
        grid->CreateCells(rows, cols);

    // require() registers these names, so they are filled in before this object joins the realtime
    // manager below.
    m_xRTName = desc->xRTSymbol;
    m_yRTName = desc->yRTSymbol;
    m_zRTName = m_hasZRT ? desc->zRTSymbol : wxString();

    if (STDataMgrBase* mgr = dataMgr())
        mgr->RegisterTableViewer(m_cellViewer);

    // Only the cells' limits are narrowed to what the bytes can hold; the axis limits are taken
    // from the symbols as they are. All are set before updateData is called.
    const std::pair<double, double> limits = valueLimits(*zs);
    grid->SetCellsMinValue(limits.first);
    grid->SetCellsMaxValue(limits.second);
    grid->SetValueName(desc->title);
    grid->SetRowHeaderMinValue(ys->m_lo);
    grid->SetRowHeaderMaxValue(ys->m_hi);
    grid->SetColHeaderMinValue(xs->m_lo);
    grid->SetColHeaderMaxValue(xs->m_hi);

    m_owner->updateData(false);

    // Without a realtime manager the table can still be edited, but it shows no live load. The
    // flag records that there is a registration to undo in the destructor or in changeToTable.
    if (m_rtMgr)
    {
        m_rtMgr->RegisterViewer(this);
        m_mgr = m_rtMgr;
        m_rtRegistered = true;
        m_rtMgr->requireChanged();
    }
    // changeToTable reads this label back for the title of the surrounding frame.
    m_owner->SetLabel(desc->title);
}

// Unbind finds a handler only by the same event, method and object it was bound with, so the two
// lists must stay in step: an event added to one has to be added to the other.
void TableEditorController::connectOwnerHandlers(bool connect)
{
    if (!m_grid || !m_owner)
        return;
    if (connect)
    {
        m_grid->Bind(wxEVT_KEY_DOWN, &UserConfigGaugeBase::OnKeyDown, m_owner);
        m_grid->Bind(wxEVT_LEFT_DOWN, &UserConfigGaugeBase::OnMouseLeftClick, m_owner);
        m_grid->Bind(wxEVT_LEFT_UP, &UserConfigGaugeBase::OnMouseLeftUp, m_owner);
        m_grid->Bind(wxEVT_MOTION, &UserConfigGaugeBase::OnMouseMove, m_owner);
        m_grid->Bind(wxEVT_SET_FOCUS, &UserConfigGaugeBase::OnFocus, m_owner);
        m_grid->Bind(wxEVT_KILL_FOCUS, &UserConfigGaugeBase::OutFocus, m_owner);
    }
    else
    {
        m_grid->Unbind(wxEVT_KEY_DOWN, &UserConfigGaugeBase::OnKeyDown, m_owner);
        m_grid->Unbind(wxEVT_LEFT_DOWN, &UserConfigGaugeBase::OnMouseLeftClick, m_owner);
        m_grid->Unbind(wxEVT_LEFT_UP, &UserConfigGaugeBase::OnMouseLeftUp, m_owner);
        m_grid->Unbind(wxEVT_MOTION, &UserConfigGaugeBase::OnMouseMove, m_owner);
        m_grid->Unbind(wxEVT_SET_FOCUS, &UserConfigGaugeBase::OnFocus, m_owner);
        m_grid->Unbind(wxEVT_KILL_FOCUS, &UserConfigGaugeBase::OutFocus, m_owner);
    }
}

// ---- realtime

void TableEditorController::require()
{
    // The flag makes repeated calls harmless: the names are registered once until
    // unregisterSymbols clears it.
    if (m_symbolsRegistered || !m_rtMgr)
        return;
    m_rtMgr->registerSymbol(m_xRTName);
    m_rtMgr->registerSymbol(m_yRTName);
    if (m_hasZRT)
        m_rtMgr->registerSymbol(m_zRTName);
    m_symbolsRegistered = true;
}

void TableEditorController::unregisterSymbols()
{
    // Works from the current names and m_hasZRT, so it has to run before Init replaces them with
    // those of another table.
    if (!m_symbolsRegistered || !m_rtMgr)
        return;
    m_rtMgr->unregisterSymbol(m_xRTName);
    m_rtMgr->unregisterSymbol(m_yRTName);
    if (m_hasZRT)
        m_rtMgr->unregisterSymbol(m_zRTName);
    m_symbolsRegistered = false;
}

// Does not touch the grid: the values are packed into an event that OnUpdateValue handles when
// pending events are processed.
void TableEditorController::refresh(DoubleHash* values)
{
    if (!values)
        return;
    // A name that is missing from this record keeps its last value. If only the x value arrives,
    // the point moves along x and stays at the old y.
    auto take = [values](const wxString& name, double& into) {
        auto it = values->find(name);
        if (it != values->end())
            into = it->second;
    };
    take(m_xRTName, m_xRTValue);
    take(m_yRTName, m_yRTValue);
    if (m_hasZRT)
        take(m_zRTName, m_zRTValue);
    UpdateViewerEvent event(0);
    wxVariantHash bag;
    // V stands for the row axis, which is y, and H for the column axis, which is x; OnUpdateValue
    // reads the same keys.
    bag["loadVValue"] = m_yRTValue;
    bag["loadHValue"] = m_xRTValue;
    if (m_hasZRT)
        bag["loadValue"] = m_zRTValue;
    event.SetValues(bag);
    AddPendingEvent(event);
}

void TableEditorController::OnUpdateValue(UpdateViewerEvent& event)
{
    // The event was queued, so the grid may have been taken away by changeToTable in the meantime.
    if (!m_grid)
        return;
    wxVariantHash bag = event.GetValues();
    // An absent or null entry counts as 0.
    auto number = [&bag](const char* key) {
        auto it = bag.find(key);
        return it == bag.end() || it->second.IsNull() ? 0.0 : it->second.GetDouble();
    };
    const double v = number("loadVValue");
    const double h = number("loadHValue");
    const double z = m_hasZRT ? number("loadValue") : 0.0;
    // The two setters take the axes in opposite order. For y = 80 and x = 3000 the calls are
    // SetCurrentLoad(80, 3000) and SetMarkedPosition(3000, 80); swapped arguments would compile
    // and put the marker in the wrong cell.
    m_grid->SetCurrentLoad(v, h);
    m_grid->SetMarkedPosition(h, v);
    m_grid->SetTargetPosition(z);
    m_grid->AutoFollowLoad();
    // The map grid repaints only what the load changed, a marker that stays in its cell a tick later; a
    // repaint of the whole window here, for each record, would undo that. The 3-D view draws the load
    // and adds to its trail in its paint.
    if (!m_grid->ShowsLoadItself())
        m_grid->Refresh(false);
}

// ---- grid events

void TableEditorController::refreshViewers()
{
    if (STDataMgrBase* mgr = dataMgr())
        mgr->updateRegisteredViewers();
}

void TableEditorController::undoAll()
{
    // Relies on HandleTableEvent having checked m_grid, which is used below without a test.
    STDataMgrBase* mgr = dataMgr();
    if (!mgr || !m_cellViewer)
        return;
    // The grid keeps locked cells edited: only the cells it took back return to their accepted values
    // (the burnt ones, unless Accept All Changes gave others), an edit like any other that waits for Send
    // where the ECU's RAM holds something else.
    for (int r = 0; r < m_grid->GetNumberRows(); ++r)
        for (int c = 0; c < m_grid->GetNumberCols(); ++c)
        {
            // A cell still marked as modified is one the grid kept, so its edited value is written
            // again.
            if (m_grid->WasCellModified(r, c))
                m_cellViewer->updateSingleData(r, c);
            else
                m_cellViewer->takeAcceptedValue(r, c);
        }
    // The axes have no such choice between kept and undone entries: each goes back as a whole,
    // through a copy of its viewer's symbol.
    const Symbol rowsSymbol = m_rowViewer->m_symbol;
    const Symbol colsSymbol = m_colViewer->m_symbol;
    mgr->updateFromBurntModel(rowsSymbol);
    mgr->updateFromBurntModel(colsSymbol);
}

// m_owner is used below without a test because the grid and the viewers exist only if Init found
// an owner. Kinds without a case, the import request among them, are ignored.
void TableEditorController::HandleTableEvent(int kind, int row, int col, double value)
{
    if (!m_grid || !m_cellViewer)
        return;
    // A change typed while the link reads the ECU waits by the table's name (its window's, else its own).
    const wxString window = m_owner && !m_owner->getDialogName().empty() ? m_owner->getDialogName()
                            : m_tableDesc && !m_tableDesc->title.empty() ? m_tableDesc->title
                                                                         : m_tableName;
    // The writer lives until the function returns, so every change made in the switch falls under
    // this name. An editor in the dialog "Fuel" writes as "Fuel > cell".
    STDataMgrBase::Writer writer(dataMgr(), window + " > cell");
    switch (kind)
    {
    case TableEditorEvent::CELL_CHANGED:
        m_cellViewer->editCell(row, col, value);
        refreshViewers();
        break;
    case TableEditorEvent::ROW_AXIS_EDITED:
        m_rowViewer->editLabel(row, value);
        refreshViewers();
        break;
    // Unlike an edited label, a moved one also has the whole cell block copied from the grid, so
    // that the labels and cells in the data stay matched.
    case TableEditorEvent::ROW_AXIS_MOVED:
        m_rowViewer->takeLabel(row, value);
        m_cellViewer->updateModel();
        refreshViewers();
        break;
    // An insertion can affect more than one label, so the full axis is copied instead of a single
    // entry, followed by the cells.
    case TableEditorEvent::ROW_INSERTED:
        m_rowViewer->updateModel();
        m_cellViewer->updateModel();
        refreshViewers();
        break;
    case TableEditorEvent::COL_AXIS_EDITED:
        m_colViewer->editLabel(col, value);
        refreshViewers();
        break;
    case TableEditorEvent::COL_AXIS_MOVED:
        m_colViewer->takeLabel(col, value);
        m_cellViewer->updateModel();
        refreshViewers();
        break;
    case TableEditorEvent::COL_INSERTED:
        m_colViewer->updateModel();
        m_cellViewer->updateModel();
        refreshViewers();
        break;
    case TableEditorEvent::CELLS_COPIED:
        m_cellViewer->updateModel();
        refreshViewers();
        break;
    case TableEditorEvent::ALL_UNDONE:
        undoAll();
        refreshViewers();
        break;
    case TableEditorEvent::ALL_ACCEPTED:
        m_cellViewer->acceptAll();
        refreshViewers();
        break;
    case TableEditorEvent::SELECTION_INTERPOLATED:
    case TableEditorEvent::CELLS_CHANGED:
        // Always copied: a block brought back to the ECU's values must leave the edited copy too.
        m_cellViewer->updateModel();
        refreshViewers();
        break;
    case TableEditorEvent::WRITE_REQUESTED:
        m_owner->writeData();
        break;
    case TableEditorEvent::BURN_REQUESTED:
        m_owner->burnData();
        break;
    case TableEditorEvent::REFRESH_REQUESTED:
        m_owner->readData();
        break;
    case TableEditorEvent::REMAP_REQUESTED:
        showRemapDialog();
        break;
    // The point holds the column as x and the row as y: row 2, column 5 becomes (5, 2), the layout
    // MoveCursorToPosition expects.
    case TableEditorEvent::CURSOR_MOVED:
        if (STDataMgrBase* mgr = dataMgr())
            mgr->updateTableViewers(m_cellViewer, m_tableName, wxPoint(col, row));
        break;
    case TableEditorEvent::CELLS_RESIZED:
        refreshViewers();
        break;
    default:
        break;
    }
}

void TableEditorController::OnTableEditorEvent(TableEditorEvent& event)
{
    if (!m_grid)
        return;
    // Import is kept apart because it opens a modal dialog; all other kinds go straight to
    // HandleTableEvent, which callers can also use without a window event.
    if (event.GetId() != TableEditorEvent::IMPORT_REQUESTED)
    {
        HandleTableEvent(event.GetId(), event.GetRow(), event.GetCol(), event.GetValue());
        return;
    }
    wxFileDialog dialog(m_owner, "Choose a file", DirHelper::GetPath(1, true), wxString(),
                        "QuorCfg files (*.quorcfg)|*.quorcfg|MSQ files (*.msq)|*.msq|Any files (*.*)|*.*",
                        wxFD_OPEN);
    if (dialog.ShowModal() != wxID_OK)
        return;
    const wxString path = dialog.GetPath();
    wxString error;
    // The cause is shown only when the import fails; a cancelled dialog has already returned
    // without a message.
    if (!importFromFile(path, &error))
        wxMessageBox(error, "Import", wxOK | wxICON_ERROR, m_owner);
}

// ---- other views, switching

wxWindow* TableEditorController::showTable3D()
{
    if (!m_owner)
        return nullptr;
    const QuorTableDesc* table = tableDescOf(m_desc, m_tableName);
    // Only a 2-D table leads to a 3-D view, which is a table description of its own, found through
    // twinName. An unknown twin gives null without a log entry.
    if (!table || table->is3D)
        return nullptr;
    const QuorTableDesc* view = tableDescOf(m_desc, table->twinName);
    if (!view)
        return nullptr;
    const Table3DFrameOpener& opener = table3DFrameOpener();
    if (!opener)
    {
        Logger::log(LOG_ERROR, "The 3-D view of \"" + m_tableName + "\" cannot open: no frame is installed");
        return nullptr;
    }
    // The request lives only for the duration of the call, so an opener that needs it later has to
    // copy it.
    Table3DFrameRequest request;
    request.owner = m_owner;
    request.view = view;
    request.stData = m_owner->getController();
    request.rtData = m_rtMgr;
    request.description = m_desc;
    request.groups = m_owner->m_groupManager;
    request.descs = m_descs;
    request.dialogs = m_owner->getUserDialogManager();
    return opener(request);
}

void TableEditorController::showRemapDialog()
{
    OpenMapper();
}

TableMapper* TableEditorController::OpenMapper()
{
    // Every part used below is checked here, so a table that was never built opens no empty frame.
    if (!m_grid || !m_owner || !m_cellViewer || !m_rowViewer || !m_colViewer || !m_desc)
        return nullptr;
    TblMapDesc mapping;
    mapping.ySymbol = m_rowViewer->m_symbol.getName();
    mapping.yCaption = "Y";
    mapping.xSymbol = m_colViewer->m_symbol.getName();
    mapping.xCaption = "X";
    const wxString title = m_owner->GetTitle();
    // The owner's title names the frame, with the table's name as a fallback: "Fuel" gives "Fuel
    // mapper".
    mapping.name = (title.empty() ? m_tableName : title) + " mapper";
    mapping.tables.Add(m_cellViewer->m_symbol.getName());

    // The frame is a child of the owner and the controls are children of the frame, so wxWidgets
    // deletes them and no pointer is kept here.
    auto* frame = new wxFrame(m_owner, wxID_ANY, mapping.name, wxDefaultPosition, wxSize(420, 520));
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    frame->SetSizer(sizer);
    // The mapper is handed the address of the description's symbol table, not a table made for it.
    auto* mapper = new TableMapper(frame, mapping, m_owner->getController(), &m_desc->getSymbolTable());
    sizer->Add(mapper, 1, wxEXPAND, 0);
    // Proportion 0 keeps the buttons at their own height, while the mapper, added with 1, takes
    // the rest.
    sizer->Add(new StaticControlPanel(frame, mapper, m_owner->getController(),
                                      StaticControlPanel::REFRESH | StaticControlPanel::BURN |
                                          StaticControlPanel::REMAP | StaticControlPanel::CLOSE),
               0, wxEXPAND, 0);
    frame->Layout();
    frame->Centre();
    frame->Show();
    mapper->updateData(true);
    return mapper;
}

void TableEditorController::changeToTable(const wxString& name)
{
    // Choosing the table already shown leaves the grid and its unsaved edits alone.
    if (name == m_tableName)
        return;
    if (m_owner)
    {
        // The viewers are unregistered, then removed from the owner's list, and only then deleted,
        // so that neither is left with a dangling pointer.
        m_owner->unregisterViewers();
        // The owner's list holds only this controller's viewers.
        STDataViewerBase* ours[] = {m_cellViewer, m_colViewer, m_rowViewer};
        for (STDataViewerBase* v : ours)
            if (v)
                m_owner->removeViewer(v);
        m_owner->clearViewers();
        for (STDataViewerBase* v : ours)
            delete v;
    }
    m_cellViewer = nullptr;
    m_colViewer = nullptr;
    m_rowViewer = nullptr;
    if (m_rtRegistered && m_rtMgr)
    {
        m_rtMgr->UnRegisterViewer(this);
        onUnRegisterviewer();
        m_rtRegistered = false;
    }
    // Must come before Init, while the names and the z flag still describe the old table.
    unregisterSymbols();
    if (m_grid)
    {
        // The grid leaves the sizer and loses its handlers while m_grid and m_owner are both still
        // set; connectOwnerHandlers does nothing otherwise.
        if (m_owner && m_owner->GetSizer())
            m_owner->GetSizer()->Detach(m_grid);
        connectOwnerHandlers(false);
    }
    // The owner lets go of the grid before the window is destroyed.
    if (m_owner)
        m_owner->SetGauge(nullptr);
    if (m_grid)
        m_grid->Destroy();
    m_grid = nullptr;
    m_tableDesc = nullptr;
    // Uses the managers stored by the first Init. If it builds nothing, m_grid stays null, which
    // the event handlers check for.
    Init(name);
    if (m_owner)
    {
        // Only an owner placed directly in a wxFrame has its frame renamed; elsewhere the
        // surrounding window keeps its title.
        if (auto* frame = wxDynamicCast(m_owner->GetParent(), wxFrame))
        {
            frame->SetTitle(m_owner->GetLabel());
            frame->SetName(name);
        }
        // The new grid has been placed in the owner since the last layout, so its size has to be
        // worked out again.
        m_owner->Layout();
    }
}

// Records the name in the widget's properties and, if there is a group manager, saves it under the
// widget's id. It does not switch the table shown; that is changeToTable's work.
void TableEditorController::saveTableName(const wxString& name)
{
    if (!m_owner)
        return;
    m_owner->m_gaugeProperties.m_symbolName = name;
    if (m_owner->m_groupManager)
        m_owner->m_groupManager->SaveSymbolname(m_owner->m_gaugeProperties.m_id, name);
}
