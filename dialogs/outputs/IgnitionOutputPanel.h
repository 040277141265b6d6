// The ignition output panel: the ignition output table h[2] as eight rows in firing order, each bound to an
// ignition output (or a dual pair), with the mode, the number of outputs in use, the shift of the whole
// assignment, the real cylinder order, the connector pins of the chosen row and a testing mode that fires
// one ignition output per press.
#pragma once
#include "data/STDataMgr.h"
#include "data/symbols/Symbol.h"
#include "dialogs/outputs/IgnitionChoices.h"
#include "dialogs/outputs/OutputTestGuard.h"
#include "dialogs/outputs/RealCylinderOrder.h"

#include <wx/bitmap.h>
#include <wx/panel.h>

#include <memory>

class CommandRequestBase;
class EconosealPanel;
class OutputChannelsCfgCtrl;

class wxBoxSizer;
class wxButton;
class wxComboBox;
class wxRadioButton;
class wxStaticBitmap;
class wxStaticText;
class wxTextCtrl;

class IgnitionOutputPanel : public wxPanel, public STDataViewerBase
{
public:
    static constexpr int ID_SHIFT_UP = 8000;
    static constexpr int ID_SHIFT_DOWN = 8001;
    static const wxString CONFLICT_TOOLTIP;

    /// Registers the panel with the data manager through its controller; `engine` tells the testing mode
    /// whether the ECU is connected and the engine stopped.
    IgnitionOutputPanel(wxWindow* parent, STDataMgrBase* dataMgr, SymbolTable* symbols,
                        CommandRequestBase* request, OutputTestGuard::EngineState engine);
    ~IgnitionOutputPanel() override;

    void update() override;
    void requestRead() override;
    void updateModel() override;
    void requestWrite() override;
    wxString toString() override { return "IgnitionOutputPanel"; }

    /// The link went away: testing mode ends.
    void onLinkLost() override;

    /// The h[2] index a row shows: (8 - row) mod 8.
    static int rowIdxToIgnOrder(unsigned row) { return static_cast<int>((8 - row % 8) % 8); }

    OutputChannelsCfgCtrl* controller() const { return m_controller.get(); }
    wxComboBox* outputCombo(unsigned row) const { return m_outputCombos[row]; }
    wxRadioButton* radio(unsigned row) const { return m_radios[row]; }
    wxButton* testButton(unsigned row) const { return m_testButtons[row]; }
    wxTextCtrl* codeText(unsigned row) const { return m_codeTexts[row]; }
    wxStaticBitmap* statusBitmap(unsigned row) const { return m_statusBitmaps[row]; }
    wxStaticText* cylinderLabel(unsigned row) const { return m_cylLabels[row]; }
    wxComboBox* dualCombo() const { return m_dualCombo; }
    wxComboBox* outputNumCombo() const { return m_outputNumCombo; }
    wxComboBox* testingCombo() const { return m_testingCombo; }
    wxComboBox* cylOrderCombo() const { return m_cylOrderCombo; }
    EconosealPanel* pins18() const { return m_pinPanel18; }
    EconosealPanel* pins36() const { return m_pinPanel36; }
    bool isTesting() const { return m_guard.isTesting(); }
    /// Whether the row is shown (its h[2] index is in use).
    bool rowInUse(unsigned row) const { return m_view.rows[row].inUse; }

    /// Draws the pins of the output chosen in a row on the connector drawings.
    void showPins(unsigned row);

private:
    Symbol* getSymbol(const wxString& name) const;
    bool readValue(const wxString& name, int& value) const;
    void requestReadSymbolByName(const wxString& name);
    void requestWriteSymbolByName(const wxString& name);
    wxArrayString symbolNames() const;
    void buildGUI();
    void setCombos();
    void refreshLayout();
    void writeAndRefresh();
    void refreshCylinderOrder();
    void leaveTesting();

    void OnDualMode(wxCommandEvent& event);
    void OnOutputNum(wxCommandEvent& event);
    void OnOutputCombo(wxCommandEvent& event);
    void OnShiftButton(wxCommandEvent& event);
    void OnRadio(wxCommandEvent& event);
    void OnTestingMode(wxCommandEvent& event);
    void OnTestButton(wxCommandEvent& event);
    void OnCylOrderCombo(wxCommandEvent& event);
    void OnCylRotButton(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);

    SymbolTable* m_symbolTable;
    OutputTestGuard m_guard;
    std::unique_ptr<OutputChannelsCfgCtrl> m_controller;
    wxArrayString m_validSymbols;
    IgnitionView m_view;
    RealCylinderOrder::Choice m_cylOrder;
    wxString m_cylOrderText;

    EconosealPanel* m_pinPanel36 = nullptr;
    EconosealPanel* m_pinPanel18 = nullptr;
    wxTextCtrl* m_codeTexts[8] = {};
    wxComboBox* m_dualCombo = nullptr;
    wxComboBox* m_outputNumCombo = nullptr;
    wxComboBox* m_outputCombos[8] = {};
    wxComboBox* m_testingCombo = nullptr;
    wxRadioButton* m_radios[8] = {};
    wxButton* m_testButtons[8] = {};
    wxStaticText* m_cylLabels[8] = {};
    wxStaticBitmap* m_statusBitmaps[8] = {};
    wxBitmap m_warningBitmap;
    wxComboBox* m_cylOrderCombo = nullptr;
    wxBoxSizer* m_mainSizer = nullptr;
};
