// The binding between the injector output panel and the configuration: group count, group masks ("h0"),
// real cylinder order, what each group's output is used for (and its conflicts) and the WBO2 channels.
#pragma once
#include "data/STDataMgr.h"
#include "data/symbols/Symbol.h"
#include "firmware/config/rules/OutputChannelSQL.h"

#include <functional>
#include <memory>
#include <vector>

class CheckBoxMatrixViewer2;

/// What an injector group is called and whether its output is claimed elsewhere.
struct InjectorGroupName
{
    wxString name;
    bool conflicted = false;
    wxString conflictWith;
};

/// The functions of the output database, in order, as (symbol name, full name).
using OutputFunctionList = std::vector<std::pair<wxString, wxString>>;

/// Names the eight injector groups from the configuration: `value` gives a symbol's value (truncated)
/// and false when the description lacks it. Empty when "alternateCyl" is missing. `log` takes the lines
/// about missing idle solenoid symbols.
std::vector<InjectorGroupName> injectorGroupNames(const std::function<bool(const wxString&, double&)>& value,
                                                  const OutputFunctionList& functions,
                                                  const std::function<void(const wxString&)>& log);

class STViewerCBMatrix2 : public STDataViewerBase
{
public:
    STViewerCBMatrix2(const Symbol& symbol, CheckBoxMatrixViewer2* panel, SymbolTable* symbols);

    void update() override;
    void requestRead() override {}
    void updateModel() override;
    void requestWrite() override;
    wxString toString() override { return "STViewerCBMatrix2 - " + m_symbol.getName(); }
    void onLinkLost() override;

private:
    Symbol* find(const wxString& name) const;
    bool value(const wxString& name, double& out) const;
    Symbol* orderSymbol() const;
    unsigned elementCount() const;
    void updateCylinderNumber();
    void updateInjGroups();
    void updateRealCylinderOrder();
    void updateOutputsUsage();
    void updateSecondWBO2Enabled();
    void updateWBO2Channels();

    CheckBoxMatrixViewer2* m_panel;
    Symbol m_symbol;
    SymbolTable* m_symbolTable;
    OutputFunctionList m_outputSymbols;
};
