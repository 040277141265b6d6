#include "widgets/table/FilteredTableEditor.h"

#include "config/ConfigHelper2.h"
#include "config/GuiSettings.h"
#include "config/TableEditorDesc.h"

#include <wx/menu.h>

#include <algorithm>

const int FilteredTableEditor::IdMenuHideUnusedCols = wxNewId();
const int FilteredTableEditor::IdMenuHideUnusedRows = wxNewId();

wxIMPLEMENT_DYNAMIC_CLASS(FilteredTableEditor, TableEditorControlBase);

wxBEGIN_EVENT_TABLE(FilteredTableEditor, TableEditorControlBase)
    EVT_SIZE(FilteredTableEditor::OnSize)
wxEND_EVENT_TABLE()

namespace {
int clampCount(int n)
{
    return std::clamp(n, 1, 32);
}

constexpr int RowLabelBatch = 4;
constexpr int ColLabelBatch = 8;
} // namespace

void FilteredTableEditor::SetRowLabelStep(CellRules::Step step)
{
    m_rowLabelRules.setStep(step);
    m_view->SetRowLabelStep(std::move(step));
}

void FilteredTableEditor::SetColLabelStep(CellRules::Step step)
{
    m_colLabelRules.setStep(step);
    m_view->SetColLabelStep(std::move(step));
}

FilteredTableEditor::FilteredTableEditor()
{
    m_rowLabels.setSize(1, 32);
    m_colLabels.setSize(1, 32);
    m_cells.setSize(32, 32);
}

FilteredTableEditor::FilteredTableEditor(wxWindow* parent, EditManagerIF* editManager, int id,
                                         TableEditorControlBase* view)
{
    TableEditorControlBase::Create(parent, id, wxDefaultPosition, wxDefaultSize, wxWANTS_CHARS | wxNO_BORDER);
    m_rowLabels.setSize(1, 32);
    m_colLabels.setSize(1, 32);
    m_cells.setSize(32, 32);
    m_editManager = editManager;
    m_view = view;
    if (m_view)
    {
        m_view->Create(this, -1, wxDefaultPosition, wxDefaultSize, wxWANTS_CHARS | wxNO_BORDER);
        m_view->SetEditManager(this);
    }
    Bind(EVT_TABLE_EDITOR, &FilteredTableEditor::OnTableEditorEvent, this);
    LoadConfig();
}

// ---- index maps -------------------------------------------------------------------------------------------

int FilteredTableEditor::GetModelRow(int viewRow) const
{
    return m_hideUnusedRows ? viewRow + (m_numberRows - m_visibleRows) : viewRow;
}

int FilteredTableEditor::GetViewRow(int modelRow) const
{
    const int row = m_hideUnusedRows ? modelRow - (m_numberRows - m_visibleRows) : modelRow;
    return row < 0 ? -1 : row;
}

int FilteredTableEditor::GetViewCol(int modelCol) const
{
    return m_hideUnusedCols && modelCol >= m_visibleCols ? -1 : modelCol;
}

double FilteredTableEditor::GetOwnRowLabelValue(int row) const
{
    return row >= 0 && row < m_numberRows && row < int(m_rowLabels.getColCount()) ? m_rowLabels.get(0, row)
                                                                                  : 0;
}

double FilteredTableEditor::GetOwnColLabelValue(int col) const
{
    return col >= 0 && col < m_numberCols && col < int(m_colLabels.getColCount()) ? m_colLabels.get(0, col)
                                                                                  : 0;
}

double FilteredTableEditor::GetOwnCellValue(int row, int col) const
{
    if (row < 0 || col < 0 || m_cells.isOutOfBounds(row, col))
        return 0.0;
    return m_cells.get(row, col);
}

// ---- table interface
// ---------------------------------------------------------------------------------------

bool FilteredTableEditor::SetCellValue(int row, int col, double value)
{
    if (row < 0 || row >= m_numberRows || col < 0 || col >= m_numberCols)
        return false;
    m_cells.set(row, col, value);
    const int viewRow = GetViewRow(row);
    if (viewRow < 0 || GetViewCol(col) < 0)
        return false;
    const bool taken = showInView(row, viewRow, col, value);
    // The view keeps the value at the field's step; this editor holds what the view holds.
    if (taken)
        m_cells.set(row, col, m_view->GetCellValue(viewRow, col));
    return taken;
}

bool FilteredTableEditor::SetColLabelValue(int col, double value)
{
    if (col >= 0 && col < m_numberCols)
        m_colLabels.set(0, col, m_colLabelRules.kept(value));
    if (!(GetBatchKind() & ColLabelBatch) && CalcVisibleCols())
        ResizeCells(m_visibleRows, m_visibleCols, false);
    if (col < 0 || col >= m_numberCols || GetViewCol(col) < 0)
        return false;
    return m_view->SetColLabelValue(col, value);
}

void FilteredTableEditor::AcceptModifiedColLabelValue(int col)
{
    if (col >= 0 && GetViewCol(col) >= 0)
        m_view->AcceptModifiedColLabelValue(col);
}

bool FilteredTableEditor::WasRowLabelModified(int row)
{
    const int viewRow = GetViewRow(row);
    return viewRow >= 0 && m_view->WasRowLabelModified(viewRow);
}

bool FilteredTableEditor::SetRowLabelValue(int row, double value)
{
    if (row >= 0 && row < m_numberRows)
        m_rowLabels.set(0, row, m_rowLabelRules.kept(value));
    if (!(GetBatchKind() & RowLabelBatch) && CalcVisibleRows())
        ResizeCells(m_visibleRows, m_visibleCols, false);
    const int viewRow = GetViewRow(row);
    if (row < 0 || row >= m_numberRows || viewRow < 0)
        return false;
    return m_view->SetRowLabelValue(viewRow, value);
}

void FilteredTableEditor::AcceptModifiedRowLabelValue(int row)
{
    const int viewRow = GetViewRow(row);
    if (viewRow >= 0)
        m_view->AcceptModifiedRowLabelValue(viewRow);
}

void FilteredTableEditor::LoadFromQuorMatrix(QuorMatrix<double> const& matrix)
{
    for (unsigned i = 0; i < matrix.getRowCount(); ++i)
        for (unsigned j = 0; j < matrix.getColCount(); ++j)
            SetCellValue(int(i), int(j), matrix.get(i, j));
}

void FilteredTableEditor::LoadRowHeaderFromQuorMatrix(QuorMatrix<double> const& matrix)
{
    for (unsigned i = 0; i < matrix.getColCount(); ++i)
        SetRowLabelValue(int(i), matrix.get(0, i));
}

void FilteredTableEditor::LoadColHeaderFromQuorMatrix(QuorMatrix<double> const& matrix)
{
    for (unsigned i = 0; i < matrix.getColCount(); ++i)
        SetColLabelValue(int(i), matrix.get(0, i));
}

bool FilteredTableEditor::WasCellModified(int row, int col) const
{
    const int viewRow = GetViewRow(row);
    return viewRow >= 0 && GetViewCol(col) >= 0 && m_view->WasCellModified(viewRow, col);
}

void FilteredTableEditor::AcceptSingleModifiedCell(int row, int col)
{
    const int viewRow = GetViewRow(row);
    if (viewRow >= 0 && GetViewCol(col) >= 0)
        m_view->AcceptSingleModifiedCell(viewRow, col);
}

void FilteredTableEditor::SetCellDeviceValue(int row, int col, double value)
{
    const int viewRow = GetViewRow(row);
    if (viewRow >= 0 && GetViewCol(col) >= 0)
        m_view->SetCellDeviceValue(viewRow, col, value);
}

bool FilteredTableEditor::CreateCells(int rows, int cols)
{
    m_numberRows = rows;
    m_numberCols = cols;
    m_visibleRows = rows;
    m_visibleCols = cols;
    m_cells.setSize(clampCount(rows), clampCount(cols));
    m_cells.fill(0.0);
    m_rowLabels.resize(1, clampCount(rows));
    m_colLabels.resize(1, clampCount(cols));
    return m_view->CreateCells(rows, cols);
}

void FilteredTableEditor::SetFocusParentSinker(FocusParentSinkerBase* sinker)
{
    if (m_view)
        m_view->SetFocusParentSinker(sinker);
}

bool FilteredTableEditor::IsEditMode()
{
    return m_editManager && m_editManager->IsEditMode();
}

void FilteredTableEditor::AppendPopupMenu(wxMenu& menu)
{
    menu.AppendSeparator();
    menu.AppendCheckItem(IdMenuHideUnusedCols, "Hide Unused Columns", wxEmptyString)->Check(m_hideUnusedCols);
    menu.AppendCheckItem(IdMenuHideUnusedRows, "Hide Unused Rows", wxEmptyString)->Check(m_hideUnusedRows);
    // Bound on the menu, which delivers its items' events before any window sees them.
    menu.Bind(wxEVT_MENU, &FilteredTableEditor::OnHideUnusedColumns, this, IdMenuHideUnusedCols);
    menu.Bind(wxEVT_MENU, &FilteredTableEditor::OnHideUnusedRows, this, IdMenuHideUnusedRows);
    if (m_editManager)
        m_editManager->AppendPopupMenu(menu);
}

// ---- visible part
// ------------------------------------------------------------------------------------------

bool FilteredTableEditor::CalcVisibleRows()
{
    const int n = int(m_rowLabels.getColCount());
    if (n <= 1)
        return false;
    const double first = m_rowLabels.get(0, 0);
    int k = 0;
    for (int i = 1; i < n && m_rowLabels.get(0, i) == first; ++i)
        ++k;
    const int before = m_visibleRows;
    m_visibleRows = m_hideUnusedRows ? m_numberRows - k : m_numberRows;
    return m_visibleRows != before;
}

bool FilteredTableEditor::CalcVisibleCols()
{
    const int n = int(m_colLabels.getColCount());
    if (n <= 1)
        return false;
    const double last = m_colLabels.get(0, n - 1);
    int k = 0;
    for (int i = n - 2; i >= 0 && m_colLabels.get(0, i) == last; --i)
        ++k;
    const int before = m_visibleCols;
    m_visibleCols = m_hideUnusedCols ? m_numberCols - k : m_numberCols;
    return m_visibleCols != before;
}

void FilteredTableEditor::ResizeCells(int rows, int cols, bool notify)
{
    m_view->ResizeCells(rows, cols);
    LoadTable();
    if (notify)
    {
        if (wxWindow* parent = GetParent())
        {
            TableEditorEvent event(TableEditorEvent::CELLS_RESIZED, 0, 0, 0.0);
            event.SetEventObject(this);
            parent->GetEventHandler()->ProcessEvent(event);
        }
    }
    else
        Refresh(true);
}

void FilteredTableEditor::LoadTable()
{
    for (int r = 0; r < m_numberRows; ++r)
        for (int c = 0; c < m_numberCols; ++c)
        {
            const int viewRow = GetViewRow(r);
            if (viewRow < 0 || GetViewCol(c) < 0)
                continue;
            showInView(r, viewRow, c, GetOwnCellValue(r, c));
            m_view->AcceptSingleModifiedCell(viewRow, c);
        }
    for (int r = 0; r < m_numberRows; ++r)
    {
        const int viewRow = GetViewRow(r);
        if (viewRow < 0)
            continue;
        m_view->SetRowLabelValue(viewRow, GetOwnRowLabelValue(r));
        m_view->AcceptModifiedRowLabelValue(viewRow);
    }
    for (int c = 0; c < m_numberCols; ++c)
    {
        if (GetViewCol(c) < 0)
            continue;
        m_view->SetColLabelValue(c, GetOwnColLabelValue(c));
        m_view->AcceptModifiedColLabelValue(c);
    }
}

void FilteredTableEditor::OnEndBatchUpdate()
{
    bool changed = false;
    if (GetBatchKind() & RowLabelBatch)
        changed = CalcVisibleRows() || changed;
    if (GetBatchKind() & ColLabelBatch)
        changed = CalcVisibleCols() || changed;
    if (changed)
        ResizeCells(m_visibleRows, m_visibleCols, true);
}

void FilteredTableEditor::SetHideUnusedRows(bool hide)
{
    m_hideUnusedRows = hide;
    SaveConfig();
    if (CalcVisibleRows())
        ResizeCells(m_visibleRows, m_visibleCols, true);
}

void FilteredTableEditor::SetHideUnusedCols(bool hide)
{
    m_hideUnusedCols = hide;
    SaveConfig();
    if (CalcVisibleCols())
        ResizeCells(m_visibleRows, m_visibleCols, true);
}

void FilteredTableEditor::OnHideUnusedColumns(wxCommandEvent& event)
{
    SetHideUnusedCols(event.IsChecked());
}

void FilteredTableEditor::OnHideUnusedRows(wxCommandEvent& event)
{
    SetHideUnusedRows(event.IsChecked());
}

// ---- copies back from the view
// -----------------------------------------------------------------------------

void FilteredTableEditor::UpdateModelRowsFromViewer()
{
    for (int i = 0; i < m_view->GetNumberRows(); ++i)
    {
        const int row = GetModelRow(i);
        if (row >= 0 && row < m_numberRows && row < int(m_rowLabels.getColCount()))
            m_rowLabels.set(0, row, m_rowLabelRules.kept(m_view->GetRowLabelValue(i)));
    }
}

void FilteredTableEditor::UpdateModelColsFromViewer()
{
    for (int j = 0; j < m_view->GetNumberCols(); ++j)
        if (j < m_numberCols && j < int(m_colLabels.getColCount()))
            m_colLabels.set(0, j, m_colLabelRules.kept(m_view->GetColLabelValue(j)));
}

bool FilteredTableEditor::showInView(int row, int viewRow, int col, double value)
{
    const bool taken = m_view->SetCellValue(viewRow, col, value);
    if (m_viewShown.getRowCount() != m_cells.getRowCount() ||
        m_viewShown.getColCount() != m_cells.getColCount())
        m_viewShown = QuorMatrix<double>(m_cells.getRowCount(), m_cells.getColCount(), 0.0);
    if (!m_viewShown.isOutOfBounds(row, col))
        m_viewShown.set(row, col, m_view->GetCellValue(viewRow, col));
    return taken;
}

void FilteredTableEditor::UpdateModelCellsFromViewer(bool everyCell)
{
    for (int i = 0; i < m_view->GetNumberRows(); ++i)
    {
        const int row = GetModelRow(i);
        if (row < 0 || row >= m_numberRows)
            continue;
        for (int j = 0; j < m_view->GetNumberCols() && j < m_numberCols; ++j)
        {
            // A cell the view still holds as it was given keeps the value this editor holds.
            const double shown = m_view->GetCellValue(i, j);
            const bool known = !m_viewShown.isOutOfBounds(row, j);
            if (!everyCell && known && m_viewShown.get(row, j) == shown)
                continue;
            m_cells.set(row, j, shown);
            if (known)
                m_viewShown.set(row, j, shown);
        }
    }
}

void FilteredTableEditor::UpdateModelTableFromViwer()
{
    UpdateModelRowsFromViewer();
    UpdateModelColsFromViewer();
    UpdateModelCellsFromViewer();
}

bool FilteredTableEditor::insertModelRow(int after)
{
    if (m_cells.getRowCount() >= 32 || m_rowLabels.getColCount() >= 32 || after < 0)
        return false;
    m_cells.insert_row(unsigned(after));
    m_rowLabels.insert_col(unsigned(after));
    // The view keeps its row count: the top row falls off, every row moves up by one.
    for (unsigned r = 0; r + 1 < m_cells.getRowCount(); ++r)
        for (unsigned c = 0; c < m_cells.getColCount(); ++c)
            m_cells.set(r, c, m_cells.get(r + 1, c));
    for (unsigned i = 0; i + 1 < m_rowLabels.getColCount(); ++i)
        m_rowLabels.set(0, i, m_rowLabels.get(0, i + 1));
    m_cells.resize(clampCount(m_numberRows), m_cells.getColCount());
    m_rowLabels.resize(1, clampCount(m_numberRows));
    UpdateModelRowsFromViewer();
    UpdateModelCellsFromViewer(true);
    return true;
}

bool FilteredTableEditor::insertModelCol(int after)
{
    if (m_cells.getColCount() >= 32 || m_colLabels.getColCount() >= 32 || after < 0)
        return false;
    m_cells.insert_col(unsigned(after));
    m_colLabels.insert_col(unsigned(after));
    m_cells.resize(m_cells.getRowCount(), clampCount(m_numberCols));
    m_colLabels.resize(1, clampCount(m_numberCols));
    UpdateModelColsFromViewer();
    UpdateModelCellsFromViewer(true);
    return true;
}

// ---- events from the view
// ----------------------------------------------------------------------------------

void FilteredTableEditor::OnTableEditorEvent(TableEditorEvent& event)
{
    // Our own resize notice goes straight to the parent; everything else comes from the view.
    if (event.GetEventObject() == this)
    {
        event.Skip();
        return;
    }
    const int kind = event.GetId();
    const int row = event.GetRow();
    const int col = event.GetCol();
    const int modelRow = GetModelRow(row);
    switch (kind)
    {
    case TableEditorEvent::CELL_CHANGED:
        if (modelRow >= 0 && modelRow < m_numberRows && col >= 0 && col < m_numberCols)
            m_cells.set(modelRow, col, event.GetValue());
        break;
    case TableEditorEvent::ROW_AXIS_EDITED:
        if (modelRow >= 0 && modelRow < m_numberRows)
            m_rowLabels.set(0, modelRow, m_rowLabelRules.kept(event.GetValue()));
        if (CalcVisibleRows())
            ResizeCells(m_visibleRows, m_visibleCols, false);
        break;
    case TableEditorEvent::ROW_AXIS_MOVED:
        UpdateModelRowsFromViewer();
        UpdateModelCellsFromViewer();
        break;
    case TableEditorEvent::ROW_INSERTED:
        if (!insertModelRow(GetModelRow(row - 1)))
            return;
        break;
    case TableEditorEvent::COL_AXIS_EDITED:
        if (col >= 0 && col < m_numberCols)
            m_colLabels.set(0, col, m_colLabelRules.kept(event.GetValue()));
        if (CalcVisibleCols())
            ResizeCells(m_visibleRows, m_visibleCols, false);
        break;
    case TableEditorEvent::COL_AXIS_MOVED:
        UpdateModelColsFromViewer();
        UpdateModelCellsFromViewer();
        break;
    case TableEditorEvent::COL_INSERTED:
        if (!insertModelCol(col))
            return;
        break;
    case TableEditorEvent::CELLS_COPIED:
    case TableEditorEvent::SELECTION_INTERPOLATED:
    case TableEditorEvent::CELLS_CHANGED:
        UpdateModelCellsFromViewer();
        break;
    default:
        break;
    }

    // The owner speaks model rows; the row was converted with the counts from before any re-layout.
    const bool namesRow =
        kind == TableEditorEvent::CELL_CHANGED || kind == TableEditorEvent::ROW_AXIS_EDITED ||
        kind == TableEditorEvent::ROW_AXIS_MOVED || kind == TableEditorEvent::ROW_INSERTED ||
        kind == TableEditorEvent::CELLS_COPIED || kind == 8 || kind == 9 || kind == 10 || kind >= 13;
    if (namesRow)
        event.SetRow(modelRow);
    if (wxWindow* parent = GetParent())
        parent->GetEventHandler()->ProcessEvent(event);
}

void FilteredTableEditor::OnSize(wxSizeEvent& event)
{
    if (m_view)
        m_view->SetSize(GetClientSize());
    Refresh(true);
    event.Skip();
}

// ---- settings
// ----------------------------------------------------------------------------------------------

void FilteredTableEditor::LoadConfig()
{
    TableEditorDesc desc;
    ConfigMgrTableEditorSettings(ConfigHelper2::getConfig(0)).load(&desc);
    m_hideUnusedCols = desc.hideUnusedColumns;
    m_hideUnusedRows = desc.hideUnusedRows;
}

void FilteredTableEditor::SaveConfig()
{
    TableEditorDesc desc;
    desc.hideUnusedColumns = m_hideUnusedCols;
    desc.hideUnusedRows = m_hideUnusedRows;
    ConfigMgrTableEditorSettings(ConfigHelper2::getConfig(0)).save(&desc);
}
