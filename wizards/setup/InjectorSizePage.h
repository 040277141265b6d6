// The required fuel page of the ECU setup wizard: from the cylinder count, the displacement, the injector
// flow and the fuel it computes the ECU's base fuel multiplier "req_fuel", and writes it with
// "nCylinders" and "inj_size" when the last page asks for it.
#pragma once

#include "wizards/setup/ECUSetupWizard.h"

#include <utility>
#include <vector>

class wxComboBox;
class wxMouseEvent;
class wxTextCtrl;

class InjectorSizePage : public ECUSetupWizardPageBase
{
public:
    InjectorSizePage(wxWizard* wizard, STDataMgrBase* dataMgr, SymbolTable* symbols);

    bool canStepToNext() const override;
    /// Writes the three symbols and reports done; a value the ECU cannot hold is refused with a message.
    void DoWriteData() override;
    void DoBurnData() override;
    void beforeChanging() override { getDataFromConfig(); }
    void OnSetData() override {}
    /// A valid calculation whose cylinder count, injector size or req_fuel the configuration does not hold.
    bool holdsUnsentData() const override;

    void calcReqFuel();
    void setInvalid(const wxString& problem);
    void getDataFromConfig();
    /// False, with a message, when there is nothing to write to or req_fuel does not fit the ECU's bytes.
    bool writedata();
    /// What a write stores: "nCylinders", "inj_size" and "req_fuel", as far as the description has them.
    std::vector<std::pair<Symbol*, double>> values() const;

    /// A typed whole number: leading blanks, a sign, then digits up to the first other character; 0 without.
    static long parseNumber(const wxString& text);

    wxComboBox* m_cylinders = nullptr;
    wxTextCtrl* m_displacement = nullptr;
    wxTextCtrl* m_flowRate = nullptr;
    wxComboBox* m_fuelType = nullptr;
    int m_numCylinders = 0;
    wxStaticText* m_currentReqFuel = nullptr;
    wxStaticText* m_result = nullptr;
    double m_reqFuel = -1.0;
    bool m_valid = false;
    /// Why the values give no calculation, naming the field and what it takes; empty while valid.
    wxString m_problem;

private:
    Symbol* symbol(const char* name) const;
    void OnControl(wxCommandEvent& event);
    void OnHelpClicked(wxMouseEvent& event);
    void OnMouseOnLink(wxMouseEvent& event);

    SymbolTable* m_symbols;
};
