// The trigger settings page of the ECU setup wizard: the trigger settings editor with its cylinder count
// fixed to the one chosen on the required fuel page, which also writes it. Send stores the editor's values
// and writes them; Burn also burns.
#pragma once

#include "wizards/setup/ECUSetupWizard.h"

class TriggerSettingsPanel;

class TriggerSettingsPage : public ECUSetupWizardPageBase
{
public:
    TriggerSettingsPage(wxWizard* wizard, STDataMgrBase* dataMgr, SymbolTable* symbols);

    /// True once the editor has built its controls from a loaded configuration.
    bool canStepToNext() const override;
    void DoWriteData() override;
    void DoBurnData() override;
    /// Shows "num_cylinders" as the editor's count, with the wheel and the tables of that count.
    void OnSetData() override;
    /// The editor shows settings other than the configuration's (its cylinder count aside).
    bool holdsUnsentData() const override;

    /// Stores the editor's values and writes them; false when there is no configuration to write to.
    bool writedata();

    TriggerSettingsPanel* m_panel = nullptr;

private:
    SymbolTable* m_symbols;
};
