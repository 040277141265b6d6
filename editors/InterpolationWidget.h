// A small panel showing the two points of a linear interpolation, (x0, y0) and (x1, y1), as four fields
// and on a graph. Each field is a fixed number, a configuration value the user may edit, or an expression
// over configuration values that is computed and shown.
#pragma once

#include "data/RTDataMgr.h"
#include "data/STDataMgr.h"
#include "data/symbols/Symbol.h"
#include "parsers/EditorDescs.h"
#include "widgets/table/StaticViewersController.h"

#include <wx/panel.h>
#include <wx/textctrl.h>

class AggGraphControl;
class SymbolMgr;

class InterpolationWidgetTextCtrl : public wxTextCtrl, public STDataViewerBase
{
public:
    InterpolationWidgetTextCtrl(wxWindow* parent, int id, InterpolationWidgetInputField* input,
                                STDataMgrBase* stDataMgr, SymbolMgr* symbols);
    /// An active field leaves the configuration data manager.
    ~InterpolationWidgetTextCtrl() override;

    void update() override;
    void requestRead() override;
    void updateModel() override;
    void requestWrite() override;
    std::vector<Symbol*> getSymbols() override;
    wxString toString() override { return "InterpolationWidgetTextCtrl"; }

    bool isActive() const { return m_isActive; }
    void OnKillFocus(wxFocusEvent& event);

private:
    bool isVariable() const { return !m_symbol.getName().empty(); }

    wxString m_expression;
    wxString m_enableExpression;
    Symbol m_symbol;
    bool m_isActive = false;
};

class InterpolationWidget : public wxPanel, public RTDataViewerBase, public StaticViewersController
{
public:
    InterpolationWidget();
    InterpolationWidget(wxWindow* parent, InterpolationWidgetDescriptor* descriptor, STDataMgrBase* stDataMgr,
                        RTDataMgrBase* rtDataMgr, SymbolMgr* symbols);
    ~InterpolationWidget() override;

    /// Rebuilds the graph's points from the four fields.
    void update();
    void require() override;
    void unregisterSymbols() override;
    void refresh(DoubleHash* values) override;
    void SetValue(double) override {}
    void SetValueIdx(int) override {}

    AggGraphControl* GetGraph() const { return m_graph; }
    InterpolationWidgetTextCtrl* GetField(int id) const;

private:
    void buildGUI(SymbolMgr* symbols);

    InterpolationWidgetDescriptor* m_descriptor = nullptr;
    AggGraphControl* m_graph = nullptr;
    wxString m_realtimeSymbol;
    bool m_symbolRegistered = false;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(InterpolationWidget);
};
