// The first-generation injector output panel: a CheckBoxMatrix of injector groups by outputs, the outputs'
// pins in the group colours on the connector drawing, the real cylinder order, and a testing mode whose
// tests are guarded and always switched off again. The panel is its own button-row controller; its
// configuration binding STViewerCBMatrix ties the matrix to one array symbol (a bit mask of outputs per
// group). A configuration file dropped on it imports that table into the edited configuration.
#pragma once
#include "common/Observable.h"
#include "data/STDataMgr.h"
#include "data/symbols/Symbol.h"
#include "dialogs/outputs/CheckBoxMatrix.h"
#include "dialogs/outputs/OutputTestGuard.h"
#include "dialogs/outputs/STViewerCBMatrix2.h"
#include "widgets/table/StaticViewersController.h"

#include <wx/panel.h>

#include <memory>

class CommandRequestBase;
class EconosealPanel;
class STViewerCBMatrix;
class SymbolMgr;
class wxComboBox;

extern const int idCheckBoxMatrixTest;

class CheckBoxMatrixViewer : public wxPanel, public StaticViewersController, public ObserverBase
{
public:
    /// Builds the panel and, when the description's symbol exists, its binding, registered with the data
    /// manager and filled at once. `desc` stays the caller's and must outlive the panel; `engine` tells
    /// the testing mode whether the ECU is connected and the engine stopped.
    CheckBoxMatrixViewer(CheckBoxMatrixDesc* desc, STDataMgrBase* dataMgr, CommandRequestBase* request,
                         SymbolMgr* symbols, wxWindow* parent, OutputTestGuard::EngineState engine);
    /// Switches every running test off, then unregisters and deletes the binding.
    ~CheckBoxMatrixViewer() override;

    /// The injector-output description: "h0", eight groups by the eight outputs of the 36-pin connector.
    static std::unique_ptr<CheckBoxMatrixDesc> getTestDesc();

    int getValue(int row) const { return m_matrix->getValue(row); }
    /// Shows a row value in the matrix and the ticked outputs' pins in the row's colour.
    void setValue(unsigned int row, int bits);
    /// Fills the pins of every output column white.
    void clearOutputPins();
    void setOutputName(int output, const wxString& name, bool conflicted, const wxString& other);
    unsigned char getRealCylinderOrder() const { return m_matrix->getRealCylinderOrder(); }

    // The matrix's reports.
    void notify(int state) override;
    void notify(int row, int column) override;
    void notify(const wxString& command) override;
    void notify(wxVariantHash& values) override;
    void Init(const wxString&, const wxString&, int) override {}

    void OnComboBox(wxCommandEvent& event);
    /// The link went away: every group under test is switched off and testing ends.
    void onLinkLost();
    bool isTesting() const { return m_guard.isTesting(); }

    void onDropFiles(const wxArrayString& names) override { dropFiles(names); }
    /// Whether the drop is taken: one existing file; only ".quorcfg" and ".txt" are imported.
    bool dropFiles(const wxArrayString& names);
    void importFromFile(const wxString& path) override { importTable(path); }
    /// Takes row 0 of the bound table from a configuration file into the edited configuration; nothing
    /// reaches the ECU before Send. False, reported and with nothing changed, when the file cannot be used.
    bool importTable(const wxString& path);

    CheckBoxMatrixDesc* desc() const { return m_desc; }
    CheckBoxMatrix* matrix() const { return m_matrix; }
    EconosealPanel* pins() const { return m_econosealPanel; }
    wxComboBox* testModeCombo() const { return m_testModeCombo; }
    STViewerCBMatrix* binding() const { return m_binding.get(); }

private:
    void buildGUI();
    void updateStaticModel();
    void leaveTesting();
    void tellUser(const wxString& message, const wxString& caption, long style);

    CheckBoxMatrixDesc* m_desc;
    CheckBoxMatrix* m_matrix = nullptr;
    EconosealPanel* m_econosealPanel = nullptr;
    std::unique_ptr<STViewerCBMatrix> m_binding;
    wxComboBox* m_testModeCombo = nullptr;
    bool m_lastCheckState = false;
    CommandRequestBase* m_request;
    SymbolMgr* m_symbolMgr;
    OutputTestGuard m_guard;

    wxDECLARE_EVENT_TABLE();
};

/// Ties a CheckBoxMatrixViewer to its array symbol, the real cylinder order and the outputs' users.
class STViewerCBMatrix : public STDataViewerBase
{
public:
    STViewerCBMatrix(const Symbol& symbol, CheckBoxMatrixViewer* panel, SymbolTable* table);

    void update() override;
    void requestRead() override {}
    void updateModel() override;
    void requestWrite() override;
    wxString toString() override { return "STViewerCBMatrix - " + m_symbol.getName(); }
    void onLinkLost() override;
    void updateRealCylinderOrder();

private:
    Symbol* find(const wxString& name) const;
    bool value(const wxString& name, double& out) const;
    /// "real_cylinder_order" while the panel holds what the configuration stores in it.
    Symbol* orderToStore() const;
    unsigned elementCount() const;
    void updateOutputsUsage();

    CheckBoxMatrixViewer* m_panel;
    Symbol m_symbol;
    SymbolTable* m_symbolTable;
    OutputFunctionList m_outputSymbols;
    bool m_orderLoaded = false;
};
