// The output channels panel: one row per output function of the ECU (idle valve solenoid, VVTI, exhaust
// camshaft, ...) with the physical output that drives it, its inversion and its connector pins, checked
// against every other use of the outputs on each refresh, and a testing mode that switches outputs by hand.
#pragma once
#include "data/STDataMgr.h"
#include "data/symbols/Symbol.h"
#include "dialogs/outputs/OutputLabels.h"
#include "dialogs/outputs/OutputTestGuard.h"
#include "firmware/config/rules/OutputChannelSQL.h"

#include <wx/arrstr.h>
#include <wx/bitmap.h>
#include <wx/panel.h>

#include <memory>
#include <vector>

class CommandRequestBase;
class EconosealPanel;
class OutputChannelsCfgCtrl;

class wxCheckBox;
class wxComboBox;
class wxScrolledWindow;
class wxStaticBitmap;
class wxStaticText;
class wxTextCtrl;
class wxRadioButton;
class wxToggleButton;

class OutputChannelsCfg : public wxPanel, public STDataViewerBase
{
public:
    /// The texts of the panel that the user meets.
    static const wxString CLOSE_IN_TESTING_MODE;
    static const wxString CONFLICT_TOOLTIP;

    /// Registers the panel with the data manager; `engine` tells the testing mode whether the ECU is
    /// connected and the engine stopped.
    OutputChannelsCfg(wxWindow* parent, STDataMgrBase* dataMgr, CommandRequestBase* request,
                      SymbolTable* symbols, const wxArrayString& highlightSymbols,
                      OutputTestGuard::EngineState engine);
    /// Switches off every output still under test and unregisters the panel.
    ~OutputChannelsCfg() override;

    void update() override;
    void requestRead() override;
    void updateModel() override;
    void requestWrite() override;
    wxString toString() override { return "OutputChannelsCfg"; }

    /// The link went away: every output on is switched off, testing mode ends and the codes go back.
    void onLinkLost() override;

    unsigned getRowCount() const { return static_cast<unsigned>(m_rows.size()); }
    const wxString& rowSymbol(unsigned row) const { return m_rows[row]->m_name; }
    wxComboBox* typeBox(unsigned row) const { return m_typeBoxes[row]; }
    wxCheckBox* invBox(unsigned row) const { return m_invBoxes[row]; }
    wxCheckBox* dualBox(unsigned row) const { return m_dualBoxes[row]; }
    wxTextCtrl* hexField(unsigned row) const { return m_hexFields[row]; }
    wxToggleButton* signalButton(unsigned row) const { return m_signalButtons[row]; }
    wxCheckBox* testBox(unsigned row) const { return m_testBoxes[row]; }
    wxStaticText* rowLabel(unsigned row) const { return m_labels[row]; }
    wxStaticBitmap* statusPicture(unsigned row) const { return m_statusPictures[row]; }
    wxComboBox* testingModeBox() const { return m_testingMode; }
    EconosealPanel* pins18() const { return m_pins18; }
    EconosealPanel* pins36() const { return m_pins36; }
    bool hasConflict() const { return m_hasConflict; }
    bool hasInvalid() const { return m_hasInvalid; }
    bool isTesting() const { return m_guard.isTesting(); }
    /// The controller of the panel's button row and of files dropped on its frame; the panel owns it.
    OutputChannelsCfgCtrl* controller() const { return m_ctrl.get(); }

    /// The code a row's Hex field holds; -1 when it holds no hex number.
    int rowCode(unsigned row) const;

private:
    void buildGUI();
    Symbol* findSymbol(const wxString& name) const;
    bool readByte(const wxString& name, int& value) const;
    bool aimAllowed(const wxString& symbol) const;
    void setRowCode(unsigned row, int code);
    void writeRow(unsigned row, int code);
    void showRowPins(unsigned row, int code);
    void markPin(int code);
    void enterTesting();
    void leaveTesting(bool restoreCodes);
    void relayout();

    void onComboBox(wxCommandEvent& event);
    void onRadioButton(wxCommandEvent& event);
    void onCheckbox(wxCommandEvent& event);
    void onTestingMode(wxCommandEvent& event);
    void onTestButton(wxCommandEvent& event);
    void onTestCheckBox(wxCommandEvent& event);
    void onClose(wxCloseEvent& event);

    wxArrayString m_highlightSymbols;
    SymbolTable* m_symbolTable;
    std::vector<std::unique_ptr<dbsymbol>> m_rows;
    OutputLabels m_choices;
    int m_audiHallScopeRow = -1;
    OutputTestGuard m_guard;
    std::unique_ptr<OutputChannelsCfgCtrl> m_ctrl;
    wxWindow* m_frame = nullptr;

    wxScrolledWindow* m_scrolled = nullptr;
    wxComboBox* m_testingMode = nullptr;
    std::vector<wxWindow*> m_testHeaders;
    std::vector<wxRadioButton*> m_radios;
    std::vector<wxStaticText*> m_labels;
    std::vector<wxComboBox*> m_typeBoxes;
    std::vector<wxStaticBitmap*> m_statusPictures;
    std::vector<wxCheckBox*> m_dualBoxes;
    std::vector<wxCheckBox*> m_invBoxes;
    std::vector<wxTextCtrl*> m_hexFields;
    std::vector<wxToggleButton*> m_signalButtons;
    std::vector<wxCheckBox*> m_testBoxes;
    std::vector<int> m_savedCodes;
    wxBitmap m_warningBitmap;
    EconosealPanel* m_pins36 = nullptr;
    EconosealPanel* m_pins18 = nullptr;
    bool m_pinsShownValid = false;
    unsigned m_pinsShownRow = 0;
    int m_pinsShownCode = -1;
    bool m_pinsShownDual = false;
    bool m_hasInvalid = false;
    bool m_hasConflict = false;
};
