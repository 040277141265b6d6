#include "wizards/setup/TriggerSettingsPage.h"

#include "dialogs/outputs/TriggerSettingsPanel.h"
#include "dialogs/outputs/TriggerSettingsValues.h"

#include <wx/combobox.h>
#include <wx/sizer.h>

TriggerSettingsPage::TriggerSettingsPage(wxWizard* wizard, STDataMgrBase* dataMgr, SymbolTable* symbols)
    : ECUSetupWizardPageBase(wizard, dataMgr), m_symbols(symbols)
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    m_panel = new TriggerSettingsPanel(this, dataMgr, symbols, nullptr);
    if (m_panel->m_cylindersCombo)
        m_panel->m_cylindersCombo->Disable();
    sizer->Add(m_panel);
    SetSizer(sizer);
    sizer->SetSizeHints(this);
}

bool TriggerSettingsPage::canStepToNext() const
{
    return m_panel->m_controlsCreated;
}

void TriggerSettingsPage::OnSetData()
{
    long count = 0;
    const wxVariant value = m_data["num_cylinders"];
    if (!value.IsNull() && value.Convert(&count))
        m_panel->showCylinders(static_cast<int>(count));
}

bool TriggerSettingsPage::writedata()
{
    if (!m_dataMgr || !m_symbols || !m_panel->m_controlsCreated)
        return false;
    // The editor only keeps what the user chose; the values go into the configuration here, as the
    // trigger settings dialog stores them, before they are written. The cylinder count is the required
    // fuel page's to write: the editor only shows it.
    TriggerSettingsValues::storeEditor(*m_panel, *m_dataMgr, *m_symbols, false);
    for (const wxString& name : TriggerSettingsValues::symbolNames())
    {
        auto found = m_symbols->find(name);
        if (name == "nCylinders")
            continue;
        if (found != m_symbols->end())
            m_dataMgr->requestWrite(*found->second, 0, 0);
    }
    return true;
}

bool TriggerSettingsPage::holdsUnsentData() const
{
    if (!m_dataMgr || !m_symbols)
        return false;
    for (const auto& [name, value] : TriggerSettingsValues::editorValues(*m_panel, false))
    {
        auto found = m_symbols->find(name);
        if (found != m_symbols->end() && found->second && differsFromConfiguration(*found->second, value))
            return true;
    }
    return false;
}

void TriggerSettingsPage::DoWriteData()
{
    reportWrite(writedata(), false, 3);
}

void TriggerSettingsPage::DoBurnData()
{
    reportWrite(writedata(), true, 3);
}
