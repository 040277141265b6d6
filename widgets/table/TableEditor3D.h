// The 3-D view of a table as the table controller opens it: a 3-D canvas that keeps the table it is
// given (cells and both label rows, rows in the grid's shown order) behind the grid interface.
#pragma once

#include "opengl/GLCanvas3D.h"
#include "widgets/table/TableEditorIF.h"

class GaugeDescManager;

// Lets code written for a table grid drive the 3-D view through the same interface. Cells, labels
// and limits are kept, while calls about cursors, markers, number formats and accepting edits have
// no effect, because the view tracks no edits.
class TableEditor3D : public GLCanvas3D, public TableEditorIF
{
public:
    TableEditor3D(wxWindow* parent, EditManagerIF* editManager, GaugeDescManager* descMgr, int gaugeId,
                  const wxString& name, int id, const wxPoint& pos, const wxSize& size, int style);

    void Render() override;

    bool SetValuePrecision(int, int) override { return true; }
    // The step is judged but not stored: 0 and negative values are refused.
    bool SetSmallStepValue(double step) override { return step > 0; }
    bool SetLargeStepValue(double step) override { return step > 0; }
    // Limits are stored and handed back; SetCellValue() does not clamp to them, and Render()
    // scales to the values it finds.
    void SetCellsMinValue(double value) override { m_cellsMin = value; }
    double GetCellsMinValue() const override { return m_cellsMin; }
    void SetCellsMaxValue(double value) override { m_cellsMax = value; }
    double GetCellsMaxValue() const override { return m_cellsMax; }
    bool SetCellValue(int row, int col, double value) override;
    double GetCellValue(int row, int col) override;
    void SetColHeaderMinValue(double value) override { m_colMin = value; }
    double GetColHeaderMinValue() const override { return m_colMin; }
    void SetColHeaderMaxValue(double value) override { m_colMax = value; }
    double GetColHeaderMaxValue() const override { return m_colMax; }
    // A caller that polls for edited labels finds none.
    bool WasColLabelModified(int) override { return false; }
    /// The view's own labels: callers copy them and neither change nor delete them.
    QuorMatrix<double>* GetColLabels() override { return &m_colLabels; }
    // Asks for no repaint, unlike SetCellValue(), because Render() draws no labels.
    bool SetColLabelValue(int col, double value) override;
    void AcceptModifiedColLabelValue(int) override {}
    int GetColLabelValue(int col) override;
    void SetRowHeaderMinValue(double value) override { m_rowMin = value; }
    double GetRowHeaderMinValue() const override { return m_rowMin; }
    void SetRowHeaderMaxValue(double value) override { m_rowMax = value; }
    double GetRowHeaderMaxValue() const override { return m_rowMax; }
    bool WasRowLabelModified(int) override { return false; }
    // Points to a member, so it is valid as long as the view exists; CreateCells() resizes the
    // matrix behind it.
    QuorMatrix<double>* GetRowLabels() override { return &m_rowLabels; }
    bool SetRowLabelValue(int row, double value) override;
    void AcceptModifiedRowLabelValue(int) override {}
    int GetRowLabelValue(int row) override;
    void LoadFromQuorMatrix(QuorMatrix<double> const& matrix) override;
    void LoadRowHeaderFromQuorMatrix(QuorMatrix<double> const& matrix) override;
    void LoadColHeaderFromQuorMatrix(QuorMatrix<double> const& matrix) override;
    // The size after CreateCells() has applied its limit, which can be less than the caller asked
    // for.
    int GetNumberRows() const override { return m_rows; }
    int GetNumberCols() const override { return m_cols; }
    void MoveCursorToPosition(wxPoint const&) override {}
    void AutoFollowLoad() override {}
    void SetCurrentLoad(double, double) override {}
    void ClearCurrentLoad() override {}
    bool WasCellModified(int, int) const override { return false; }
    bool AreCellsModified() const override { return false; }
    void AcceptAllModifiedCells() override {}
    void AcceptSingleModifiedCell(int, int) override {}
    // Sets the cells back to 0, so values have to be loaded after it. A size below 1 returns false
    // and leaves the old table in place.
    bool CreateCells(int rows, int cols) override;
    void UseTargetMarker(bool) override {}
    void SetRowNumberDigits(unsigned int) override {}
    void SetColNumberDigits(unsigned int) override {}
    void SetTableNumberDigits(unsigned int) override {}
    void SetDimension(unsigned int, unsigned int) override {}
    void SetMarkedPosition(double, double) override {}
    void SetTargetPosition(double) override {}

    const wxString& GetViewName() const { return m_name; }
    int GetGaugeId() const { return m_gaugeId; }

private:
    // False for every index while the counts are 0, which keeps callers off the 1 by 1 placeholder
    // matrices.
    bool inTable(int row, int col) const { return row >= 0 && row < m_rows && col >= 0 && col < m_cols; }

    EditManagerIF* m_editManager;
    GaugeDescManager* m_descMgr;
    int m_gaugeId;
    wxString m_name;
    // Both counts change in CreateCells() together with the matrices: cells are m_rows by m_cols,
    // row labels 1 by m_rows and column labels 1 by m_cols.
    int m_rows = 0;
    int m_cols = 0;
    QuorMatrix<double> m_cells{0.0};
    QuorMatrix<double> m_rowLabels{0.0};
    QuorMatrix<double> m_colLabels{0.0};
    double m_cellsMin = 0.0;
    double m_cellsMax = 0.0;
    double m_rowMin = 0.0;
    double m_rowMax = 0.0;
    double m_colMin = 0.0;
    double m_colMax = 0.0;
};
