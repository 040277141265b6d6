// The 3-D table dashboard item: an OpenGL view that takes every table call and binds no table, so it
// shows the cleared scene of its canvas; the shared OpenGL gauge host carries it.
#pragma once

#include "widgets/table/OpenGLWidgetBase3D.h"
#include "widgets/table/TableEditorIF.h"

// Both interfaces are met with fixed answers and the class has no data members, so its calls may
// come in any order. A caller cannot read back what it set: SetCellValue(2, 3, 5.0) returns true,
// yet GetCellValue(2, 3) still gives 0.0.
class QuorOpenGLTable3D : public OpenGLWidgetBase3D, public TableEditorIF
{
public:
    /// The dashboard item of type 51.
    using Host = QuorOpenGLWidget<QuorOpenGLTable3D>;

    QuorOpenGLTable3D(wxWindow* parent, int id, const wxPoint& pos, const wxSize& size, long style);

    // What a gauge host asks of the view it carries: nothing to show beyond the cleared scene.
    wxRegion GetShape() override { return wxRegion(); }
    wxRegion GetBorderRegion() override { return wxRegion(); }
    void UpdateSize() override {}
    void setSize(int, int) override {}
    void SetValue(double) override {}
    void RedrawWidget() override {}
    void Render() override {}

    // No table is ever bound: setters accept everything and store nothing.
    bool SetValuePrecision(int, int) override { return true; }
    bool SetSmallStepValue(double) override { return true; }
    bool SetLargeStepValue(double) override { return true; }
    void SetCellsMinValue(double) override {}
    // Both cell limits read 0.0 whatever was set, so they do not describe a usable range.
    double GetCellsMinValue() const override { return 0.0; }
    void SetCellsMaxValue(double) override {}
    double GetCellsMaxValue() const override { return 0.0; }
    // True keeps a caller that tests for refusal from treating the value as rejected.
    bool SetCellValue(int, int, double) override { return true; }
    double GetCellValue(int, int) override { return 0.0; }
    void SetColHeaderMinValue(double) override {}
    double GetColHeaderMinValue() const override { return 0.0; }
    void SetColHeaderMaxValue(double) override {}
    double GetColHeaderMaxValue() const override { return 0.0; }
    // Answers true for any index, also after AcceptModifiedColLabelValue, so it says nothing about
    // a real edit.
    bool WasColLabelModified(int) override { return true; }
    // There is no label matrix to hand out; callers must test the pointer before they use it. The
    // same holds for GetRowLabels.
    QuorMatrix<double>* GetColLabels() override { return nullptr; }
    bool SetColLabelValue(int, double) override { return true; }
    void AcceptModifiedColLabelValue(int) override {}
    double GetColLabelValue(int) override { return 0.0; }
    void SetRowHeaderMinValue(double) override {}
    double GetRowHeaderMinValue() const override { return 0.0; }
    void SetRowHeaderMaxValue(double) override {}
    double GetRowHeaderMaxValue() const override { return 0.0; }
    bool WasRowLabelModified(int) override { return true; }
    QuorMatrix<double>* GetRowLabels() override { return nullptr; }
    bool SetRowLabelValue(int, double) override { return true; }
    void AcceptModifiedRowLabelValue(int) override {}
    double GetRowLabelValue(int) override { return 0.0; }
    void LoadFromQuorMatrix(QuorMatrix<double> const&) override {}
    void LoadRowHeaderFromQuorMatrix(QuorMatrix<double> const&) override {}
    void LoadColHeaderFromQuorMatrix(QuorMatrix<double> const&) override {}
    // With zero rows and columns, a loop over the grid's cells ends before its first turn, so code
    // that walks the table does no work here.
    int GetNumberRows() const override { return 0; }
    int GetNumberCols() const override { return 0; }
    void MoveCursorToPosition(wxPoint const&) override {}
    void AutoFollowLoad() override {}
    void SetCurrentLoad(double, double) override {}
    void ClearCurrentLoad() override {}
    // Stays true for any cell even after the accept calls below, so no caller may wait for it to
    // turn false.
    bool WasCellModified(int, int) const override { return true; }
    bool AreCellsModified() const override { return true; }
    void AcceptAllModifiedCells() override {}
    void AcceptSingleModifiedCell(int, int) override {}
    // Reports success, but the row and column counts stay at zero.
    bool CreateCells(int, int) override { return true; }
    void UseTargetMarker(bool) override {}
    void SetRowNumberDigits(unsigned int) override {}
    void SetColNumberDigits(unsigned int) override {}
    void SetTableNumberDigits(unsigned int) override {}
    void SetDimension(unsigned int, unsigned int) override {}
    void SetMarkedPosition(double, double) override {}
    void SetTargetPosition(double) override {}
};
