// The contract of every table grid: the grid interface, the owner's edit-mode and menu hook, the focus
// report, and the window base with its batch-update brackets.
#pragma once

#include "common/QuorMatrix.h"
#include "common/ui/DefaultAttributesCache.h"
#include "data/CellRules.h"

#include <wx/control.h>
#include <wx/gdicmn.h>

class FocusParentSinkerBase;
class wxMenu;

/// What owners and viewers may do with a grid; rows and columns are shown positions (row 0 on top).
class TableEditorIF
{
public:
    virtual ~TableEditorIF() = default;

    virtual bool SetValuePrecision(int width, int precision) = 0;
    virtual bool SetSmallStepValue(double step) = 0;
    virtual bool SetLargeStepValue(double step) = 0;
    virtual void SetCellsMinValue(double value) = 0;
    virtual double GetCellsMinValue() const = 0;
    virtual void SetCellsMaxValue(double value) = 0;
    virtual double GetCellsMaxValue() const = 0;
    /// The name of what the cells hold (the table's title), shown with the limits in the value box.
    virtual void SetValueName(const wxString&) {}
    /// The field's step: every value a cell takes is rounded to it once, whatever digits the grid shows.
    /// A grid given none keeps each value whole.
    virtual void SetCellStep(CellRules::Step) {}
    /// The step of the row and the column axis's bins: every bin is kept at it; none keeps a bin whole.
    virtual void SetRowLabelStep(CellRules::Step) {}
    virtual void SetColLabelStep(CellRules::Step) {}
    /// False, cell unchanged, for a value outside the cell limits.
    virtual bool SetCellValue(int row, int col, double value) = 0;
    virtual double GetCellValue(int row, int col) = 0;
    virtual void SetColHeaderMinValue(double value) = 0;
    virtual double GetColHeaderMinValue() const = 0;
    virtual void SetColHeaderMaxValue(double value) = 0;
    virtual double GetColHeaderMaxValue() const = 0;
    virtual bool WasColLabelModified(int col) = 0;
    /// A one-row matrix of the current labels; whether the caller owns it depends on the grid.
    virtual QuorMatrix<double>* GetColLabels() = 0;
    virtual bool SetColLabelValue(int col, double value) = 0;
    virtual void AcceptModifiedColLabelValue(int col) = 0;
    /// The bin as the ECU holds it, fractions and all.
    virtual double GetColLabelValue(int col) = 0;
    virtual void SetRowHeaderMinValue(double value) = 0;
    virtual double GetRowHeaderMinValue() const = 0;
    virtual void SetRowHeaderMaxValue(double value) = 0;
    virtual double GetRowHeaderMaxValue() const = 0;
    virtual bool WasRowLabelModified(int row) = 0;
    virtual QuorMatrix<double>* GetRowLabels() = 0;
    virtual bool SetRowLabelValue(int row, double value) = 0;
    virtual void AcceptModifiedRowLabelValue(int row) = 0;
    virtual double GetRowLabelValue(int row) = 0;
    virtual void LoadFromQuorMatrix(QuorMatrix<double> const& matrix) = 0;
    virtual void LoadRowHeaderFromQuorMatrix(QuorMatrix<double> const& matrix) = 0;
    virtual void LoadColHeaderFromQuorMatrix(QuorMatrix<double> const& matrix) = 0;
    virtual int GetNumberRows() const = 0;
    virtual int GetNumberCols() const = 0;
    /// Row from p.y, column from p.x.
    virtual void MoveCursorToPosition(wxPoint const& p) = 0;
    virtual void AutoFollowLoad() = 0;
    virtual void SetCurrentLoad(double rowAxisValue, double colAxisValue) = 0;
    /// Whether the grid repaints by itself what a new load point changes; the owner repaints one that
    /// does not after each load.
    virtual bool ShowsLoadItself() const { return false; }
    virtual void ClearCurrentLoad() = 0;
    virtual bool WasCellModified(int row, int col) const = 0;
    virtual bool AreCellsModified() const = 0;
    virtual void AcceptAllModifiedCells() = 0;
    virtual void AcceptSingleModifiedCell(int row, int col) = 0;
    /// The value the ECU's RAM holds for a cell, set after the accepted (burnt) value; a grid that
    /// marks no difference between the two ignores it.
    virtual void SetCellDeviceValue(int row, int col, double value) {}
    virtual bool CreateCells(int rows, int cols) = 0;
    virtual void ResizeCells(int rows, int cols) {}
    virtual void UseTargetMarker(bool use) = 0;
    virtual void SetRowNumberDigits(unsigned int digits) = 0;
    virtual void SetColNumberDigits(unsigned int digits) = 0;
    virtual void SetTableNumberDigits(unsigned int digits) = 0;
    virtual void SetDimension(unsigned int rows, unsigned int cols) = 0;
    /// Column-axis value first (the load setter takes the row-axis value first).
    virtual void SetMarkedPosition(double colAxisValue, double rowAxisValue) = 0;
    virtual void SetTargetPosition(double value) = 0;
};

/// The grid's owner: layout edit mode silences the grid; the owner may extend its context menu.
class EditManagerIF
{
public:
    virtual ~EditManagerIF() = default;
    virtual bool IsEditMode() = 0;
    virtual void AppendPopupMenu(wxMenu& menu) = 0;
};

class FocusParentSinkerClientIF
{
public:
    virtual ~FocusParentSinkerClientIF() = default;
    virtual void SetFocusParentSinker(FocusParentSinkerBase* sinker) = 0;
};

/// Window base of the grids. The batch kind tells a grid that lays itself out after label changes
/// which labels a running batch changes: 1 none, 4 row labels, 8 column labels.
class TableEditorControlBase : public wxControl, public TableEditorIF, public FocusParentSinkerClientIF
{
public:
    TableEditorControlBase() = default;
    TableEditorControlBase(wxWindow* parent, int id, wxPoint const& pos, wxSize const& size, int style);

    /// Reports success whatever the window creation gave.
    virtual bool Create(wxWindow* parent, int id, wxPoint const& pos, wxSize const& size, int style);
    virtual void OnBeginBatchUpdate() {}
    virtual void OnEndBatchUpdate() {}

    void BeginBatchUpdate(int kind);
    void EndBatchUpdate();
    int GetBatchKind() const { return m_batchKind; }
    /// A grid wrapped by another grid asks the wrapper instead of the owner.
    void SetEditManager(EditManagerIF* manager) { m_editManager = manager; }
    EditManagerIF* GetEditManager() const { return m_editManager; }

    /// The control's own defaults, asked of the toolkit once rather than at every paint.
    wxVisualAttributes GetDefaultAttributes() const override
    {
        return m_defaultAttributes.get([this] { return wxControl::GetDefaultAttributes(); });
    }

protected:
    EditManagerIF* m_editManager = nullptr;
    int m_batchKind = 1;

private:
    DefaultAttributesCache m_defaultAttributes{this};
};

/// Scoped batch bracket; does nothing for a null control. Brackets do not nest.
class TableEditorBatchUpdater
{
public:
    TableEditorBatchUpdater(TableEditorControlBase* control, int kind);
    ~TableEditorBatchUpdater();
    TableEditorBatchUpdater(const TableEditorBatchUpdater&) = delete;
    TableEditorBatchUpdater& operator=(const TableEditorBatchUpdater&) = delete;

private:
    TableEditorControlBase* m_control;
};
