// The 3-D table dashboard item: an OpenGL canvas that takes every table call and binds no table, so it
// shows the cleared scene of its canvas, and its gauge host.
#pragma once

#include "widgets/QuorWidgetBase.h"
#include "widgets/table/GLCanvas3D.h"
#include "widgets/table/TableEditorIF.h"

class QuorOpenGLTable3DWidget;

class QuorOpenGLTable3D : public GLCanvas3D, public TableEditorIF
{
public:
    using Host = QuorOpenGLTable3DWidget;

    QuorOpenGLTable3D(wxWindow* parent, int id, const wxPoint& pos, const wxSize& size, long style);

    // What a gauge host asks of the view it carries: nothing to show beyond the cleared scene.
    virtual wxRegion GetShape() { return wxRegion(); }
    virtual wxRegion GetBorderRegion() { return wxRegion(); }
    virtual void UpdateSize() {}
    virtual void setSize(int, int) {}
    virtual void SetValue(double) {}
    virtual void RedrawWidget() {}
    void Render() override {}

    // No table is ever bound: setters accept everything and store nothing.
    bool SetValuePrecision(int, int) override { return true; }
    bool SetSmallStepValue(double) override { return true; }
    bool SetLargeStepValue(double) override { return true; }
    void SetCellsMinValue(double) override {}
    double GetCellsMinValue() const override { return 0.0; }
    void SetCellsMaxValue(double) override {}
    double GetCellsMaxValue() const override { return 0.0; }
    bool SetCellValue(int, int, double) override { return true; }
    double GetCellValue(int, int) override { return 0.0; }
    void SetColHeaderMinValue(double) override {}
    double GetColHeaderMinValue() const override { return 0.0; }
    void SetColHeaderMaxValue(double) override {}
    double GetColHeaderMaxValue() const override { return 0.0; }
    bool WasColLabelModified(int) override { return true; }
    QuorMatrix<double>* GetColLabels() override { return nullptr; }
    bool SetColLabelValue(int, double) override { return true; }
    void AcceptModifiedColLabelValue(int) override {}
    int GetColLabelValue(int) override { return 0; }
    void SetRowHeaderMinValue(double) override {}
    double GetRowHeaderMinValue() const override { return 0.0; }
    void SetRowHeaderMaxValue(double) override {}
    double GetRowHeaderMaxValue() const override { return 0.0; }
    bool WasRowLabelModified(int) override { return true; }
    QuorMatrix<double>* GetRowLabels() override { return nullptr; }
    bool SetRowLabelValue(int, double) override { return true; }
    void AcceptModifiedRowLabelValue(int) override {}
    int GetRowLabelValue(int) override { return 0; }
    void LoadFromQuorMatrix(QuorMatrix<double> const&) override {}
    void LoadRowHeaderFromQuorMatrix(QuorMatrix<double> const&) override {}
    void LoadColHeaderFromQuorMatrix(QuorMatrix<double> const&) override {}
    int GetNumberRows() const override { return 0; }
    int GetNumberCols() const override { return 0; }
    void MoveCursorToPosition(wxPoint const&) override {}
    void AutoFollowLoad() override {}
    void SetCurrentLoad(double, double) override {}
    void ClearCurrentLoad() override {}
    bool WasCellModified(int, int) const override { return true; }
    bool AreCellsModified() const override { return true; }
    void AcceptAllModifiedCells() override {}
    void AcceptSingleModifiedCell(int, int) override {}
    bool CreateCells(int, int) override { return true; }
    void UseTargetMarker(bool) override {}
    void SetRowNumberDigits(unsigned int) override {}
    void SetColNumberDigits(unsigned int) override {}
    void SetTableNumberDigits(unsigned int) override {}
    void SetDimension(unsigned int, unsigned int) override {}
    void SetMarkedPosition(double, double) override {}
    void SetTargetPosition(double) override {}
};

/// The dashboard item of type 51: a gauge whose only content is the 3-D view; size, value and redraw
/// requests go on to the view.
class QuorOpenGLTable3DWidget : public QuorWidgetBase
{
public:
    QuorOpenGLTable3DWidget(wxWindow* parent, int id, GaugeGroupManagerIF* groups, GaugeDescManager* descs,
                            GaugeProperties& record);

    void SetNewTheme(WidgetThemeTable* theme) override;
    void UpdateSize() override { m_glWidget->UpdateSize(); }
    void setSize(int width, int height) override { m_glWidget->setSize(width, height); }
    void RedrawWidget() override { m_glWidget->RedrawWidget(); }
    wxRegion GetShape() override { return m_glWidget->GetShape(); }
    wxRegion GetBorderRegion() override { return m_glWidget->GetBorderRegion(); }
    void SetValue(double value) override { m_glWidget->SetValue(value); }

    QuorOpenGLTable3D* GetCanvas() const { return m_glWidget; }
    WidgetThemeTable* GetTheme() const { return m_theme; }

private:
    QuorOpenGLTable3D* m_glWidget = nullptr;
};
