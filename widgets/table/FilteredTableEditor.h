// A grid that shows a table in a wrapped view grid with its unused bins hidden: the rows at the top and
// the columns at the right end whose labels repeat the outermost one. Towards its owner it is a grid of
// the whole table in model indices.
#pragma once

#include "common/EditorEvents.h"
#include "widgets/table/TableEditorIF.h"

class FilteredTableEditor : public TableEditorControlBase, public EditManagerIF
{
public:
    FilteredTableEditor();
    /// `view` is a grid not yet created; it becomes the filtered grid's child window.
    FilteredTableEditor(wxWindow* parent, EditManagerIF* editManager, int id, TableEditorControlBase* view);
    ~FilteredTableEditor() override = default;

    // TableEditorIF, in model indices.
    bool SetValuePrecision(int width, int precision) override
    {
        return m_view->SetValuePrecision(width, precision);
    }
    bool SetSmallStepValue(double step) override { return m_view->SetSmallStepValue(step); }
    void SetCellStep(CellRules::Step step) override { m_view->SetCellStep(std::move(step)); }
    void SetRowLabelStep(CellRules::Step step) override;
    void SetColLabelStep(CellRules::Step step) override;
    bool SetLargeStepValue(double step) override { return m_view->SetLargeStepValue(step); }
    void SetCellsMinValue(double value) override { m_view->SetCellsMinValue(value); }
    double GetCellsMinValue() const override { return m_view->GetCellsMinValue(); }
    void SetCellsMaxValue(double value) override { m_view->SetCellsMaxValue(value); }
    void SetValueName(const wxString& name) override { m_view->SetValueName(name); }
    double GetCellsMaxValue() const override { return m_view->GetCellsMaxValue(); }
    bool SetCellValue(int row, int col, double value) override;
    double GetCellValue(int row, int col) override { return GetOwnCellValue(row, col); }
    void SetColHeaderMinValue(double value) override { m_view->SetColHeaderMinValue(value); }
    double GetColHeaderMinValue() const override { return m_view->GetColHeaderMinValue(); }
    void SetColHeaderMaxValue(double value) override { m_view->SetColHeaderMaxValue(value); }
    double GetColHeaderMaxValue() const override { return m_view->GetColHeaderMaxValue(); }
    bool WasColLabelModified(int col) override { return m_view->WasColLabelModified(col); }
    QuorMatrix<double>* GetColLabels() override { return m_view->GetColLabels(); }
    bool SetColLabelValue(int col, double value) override;
    void AcceptModifiedColLabelValue(int col) override;
    double GetColLabelValue(int col) override { return GetOwnColLabelValue(col); }
    void SetRowHeaderMinValue(double value) override { m_view->SetRowHeaderMinValue(value); }
    double GetRowHeaderMinValue() const override { return m_view->GetRowHeaderMinValue(); }
    void SetRowHeaderMaxValue(double value) override { m_view->SetRowHeaderMaxValue(value); }
    double GetRowHeaderMaxValue() const override { return m_view->GetRowHeaderMaxValue(); }
    bool WasRowLabelModified(int row) override;
    QuorMatrix<double>* GetRowLabels() override { return m_view->GetRowLabels(); }
    bool SetRowLabelValue(int row, double value) override;
    void AcceptModifiedRowLabelValue(int row) override;
    double GetRowLabelValue(int row) override { return GetOwnRowLabelValue(row); }
    void LoadFromQuorMatrix(QuorMatrix<double> const& matrix) override;
    void LoadRowHeaderFromQuorMatrix(QuorMatrix<double> const& matrix) override;
    void LoadColHeaderFromQuorMatrix(QuorMatrix<double> const& matrix) override;
    int GetNumberRows() const override { return m_numberRows; }
    int GetNumberCols() const override { return m_numberCols; }
    void MoveCursorToPosition(wxPoint const& p) override { m_view->MoveCursorToPosition(p); }
    void AutoFollowLoad() override { m_view->AutoFollowLoad(); }
    void SetCurrentLoad(double rowValue, double colValue) override
    {
        m_view->SetCurrentLoad(rowValue, colValue);
    }
    bool ShowsLoadItself() const override { return m_view->ShowsLoadItself(); }
    void ClearCurrentLoad() override { m_view->ClearCurrentLoad(); }
    bool WasCellModified(int row, int col) const override;
    bool AreCellsModified() const override { return m_view->AreCellsModified(); }
    void AcceptAllModifiedCells() override { m_view->AcceptAllModifiedCells(); }
    void AcceptSingleModifiedCell(int row, int col) override;
    void SetCellDeviceValue(int row, int col, double value) override;
    bool CreateCells(int rows, int cols) override;
    void UseTargetMarker(bool use) override { m_view->UseTargetMarker(use); }
    void SetRowNumberDigits(unsigned int digits) override { m_view->SetRowNumberDigits(digits); }
    void SetColNumberDigits(unsigned int digits) override { m_view->SetColNumberDigits(digits); }
    void SetTableNumberDigits(unsigned int digits) override { m_view->SetTableNumberDigits(digits); }
    void SetDimension(unsigned int rows, unsigned int cols) override { m_view->SetDimension(rows, cols); }
    void SetMarkedPosition(double colValue, double rowValue) override
    {
        m_view->SetMarkedPosition(colValue, rowValue);
    }
    void SetTargetPosition(double value) override { m_view->SetTargetPosition(value); }

    void SetFocusParentSinker(FocusParentSinkerBase* sinker) override;
    bool IsEditMode() override;
    void AppendPopupMenu(wxMenu& menu) override;
    void OnEndBatchUpdate() override;

    // Index maps between the model and the view.
    int GetModelRow(int viewRow) const;
    int GetViewRow(int modelRow) const;
    int GetModelCol(int viewCol) const { return viewCol; }
    int GetViewCol(int modelCol) const;
    int GetNumVisibleRows() const { return m_visibleRows; }
    int GetNumVisibleCols() const { return m_visibleCols; }
    int GetNumInvisibleRows() const { return m_numberRows - m_visibleRows; }
    int GetNumInvisibleCols() const { return m_numberCols - m_visibleCols; }
    double GetOwnRowLabelValue(int row) const;
    double GetOwnColLabelValue(int col) const;
    double GetOwnCellValue(int row, int col) const;
    void UpdateModelTableFromViwer();

    TableEditorControlBase* GetView() const { return m_view; }
    bool IsHidingUnusedRows() const { return m_hideUnusedRows; }
    bool IsHidingUnusedCols() const { return m_hideUnusedCols; }
    /// What the two context-menu check items do.
    void SetHideUnusedRows(bool hide);
    void SetHideUnusedCols(bool hide);

    /// Ids of the two context-menu check items.
    static const int IdMenuHideUnusedCols;
    static const int IdMenuHideUnusedRows;

    /// A label as the model keeps it: whole numbers, halves away from zero when positive, towards zero
    /// when negative.

private:
    bool CalcVisibleRows();
    bool CalcVisibleCols();
    void ResizeCells(int rows, int cols, bool notify);
    using TableEditorControlBase::ResizeCells;
    void LoadTable();
    void UpdateModelRowsFromViewer();
    void UpdateModelColsFromViewer();
    /// Takes the cells the view shows otherwise than it was given (all of them with `everyCell`: an
    /// inserted row or column moves every cell).
    void UpdateModelCellsFromViewer(bool everyCell = false);
    /// Gives the view a cell and notes what it keeps of it.
    bool showInView(int row, int viewRow, int col, double value);
    bool insertModelRow(int after);
    bool insertModelCol(int after);
    void LoadConfig();
    void SaveConfig();

    void OnSize(wxSizeEvent& event);
    void OnTableEditorEvent(TableEditorEvent& event);
    void OnHideUnusedColumns(wxCommandEvent& event);
    void OnHideUnusedRows(wxCommandEvent& event);

    TableEditorControlBase* m_view = nullptr;
    QuorMatrix<double> m_rowLabels{0};
    QuorMatrix<double> m_colLabels{0};
    // The bins at their fields' steps, as the view keeps them: hidden rows and columns too.
    CellRules m_rowLabelRules;
    CellRules m_colLabelRules;
    QuorMatrix<double> m_cells{0.0};
    /// What the view kept of each cell it was given (model rows).
    QuorMatrix<double> m_viewShown{0.0};
    int m_numberRows = 0;
    int m_numberCols = 0;
    int m_visibleRows = 0;
    int m_visibleCols = 0;
    bool m_hideUnusedRows = false;
    bool m_hideUnusedCols = false;

    wxDECLARE_DYNAMIC_CLASS(FilteredTableEditor);
    wxDECLARE_EVENT_TABLE();
};
