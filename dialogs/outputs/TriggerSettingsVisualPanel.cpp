#include "dialogs/outputs/TriggerSettingsVisualPanel.h"

#include "common/GeneralEvent.h"
#include "dialogs/outputs/OutputChannelsCfgCtrl.h"
#include "dialogs/outputs/TriggerSettingsPanel.h"
#include "dialogs/outputs/TriggerSettingsValues.h"
#include "firmware/ui/ConfigValidator.h"

#include <wx/combobox.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include <algorithm>

namespace {

const char* const kTriggerSymbols[] = {
    "nCylinders",  "primary_trig1",       "primary_trig_miss",     "primary_trigger_sel", "ign_tdcdelay",
    "tooth_wheel", "trigger_tooth",       "another_trigger_tooth", "tooth_wheel_twidth",  "alternateCyl",
    "ignchmax",    "secondary_trig_bits", "toothrel_missing"};

} // namespace

TriggerSettingsVisualPanel::TriggerSettingsVisualPanel(wxWindow* parent, STDataMgrBase* dataManager,
                                                       SymbolTable* symbols, ConfigValidatorBase* validator)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxBORDER_NONE),
      m_validator(validator), m_symbolTable(symbols)
{
    SetDataMgr(dataManager);
    for (const char* name : kTriggerSymbols)
        m_symbolNames.Add(name);
    m_controller = new OutputChannelsCfgCtrl(parent, "Trigger Settings Visual", "triggerSettingsVisual",
                                             [this](STDataModelBase*) {
                                                 std::vector<Symbol*> out;
                                                 for (const wxString& name : m_symbolNames)
                                                     if (Symbol* s = symbol(name))
                                                         out.push_back(s);
                                                 return out;
                                             });
    m_controller->setController(dataManager);
    if (m_validator)
        m_validator->registerCfgValidatorViewer(this);

    auto* sizer = new wxBoxSizer(wxVERTICAL);
    m_triggerPanel = new TriggerSettingsPanel(this, dataManager, m_symbolTable, this);
    sizer->Add(m_triggerPanel, 0, wxALL, 3);
    SetSizerAndFit(sizer);

    Bind(wxEVT_GENERAL, &TriggerSettingsVisualPanel::OnGeneralEvent, this);
    Bind(wxEVT_CLOSE_WINDOW, &TriggerSettingsVisualPanel::OnClose, this);
    // Registers the panel with the data manager.
    m_controller->addViewer(this);
}

TriggerSettingsVisualPanel::~TriggerSettingsVisualPanel()
{
    if (m_validator)
        m_validator->unregisterCfgValidatorViewer(this);
    if (m_dataMgr)
        m_dataMgr->UnRegisterViewer(this);
    m_controller->removeViewer(this);
    delete m_controller;
}

Symbol* TriggerSettingsVisualPanel::symbol(const wxString& name) const
{
    if (!m_symbolTable)
        return nullptr;
    auto found = m_symbolTable->find(name);
    return found == m_symbolTable->end() ? nullptr : found->second;
}

void TriggerSettingsVisualPanel::set(const wxString& name, double value)
{
    if (Symbol* s = symbol(name))
        m_dataMgr->setModelData(*s, 0, 0, value);
}

void TriggerSettingsVisualPanel::update()
{
    if (!m_triggerPanel)
        return;
    m_triggerPanel->getDataFromConfig();
    m_triggerPanel->setValuesToControls();
    m_triggerPanel->setValuesToGearPanel();
    growToFit();
}

void TriggerSettingsVisualPanel::growToFit()
{
    // The values shown may need more room than the empty controls the frame was sized for; the frame only
    // grows, so a size the user chose is kept.
    wxSizer* editorSizer = m_triggerPanel->GetSizer();
    if (!editorSizer)
        return;
    const wxSize need = editorSizer->GetMinSize();
    const wxSize have = m_triggerPanel->GetMinSize();
    if (need.x <= have.x && need.y <= have.y)
        return;
    m_triggerPanel->SetMinSize(wxSize(std::max(need.x, have.x), std::max(need.y, have.y)));
    GetSizer()->SetSizeHints(this);
    wxWindow* top = wxGetTopLevelParent(this);
    if (!top || !top->GetSizer())
        return;
    top->GetSizer()->SetSizeHints(top);
    const wxSize best = top->GetBestSize();
    const wxSize size = top->GetSize();
    top->SetSize(wxSize(std::max(best.x, size.x), std::max(best.y, size.y)));
    top->Layout();
}

void TriggerSettingsVisualPanel::notify(const StringHash& findings)
{
    if (m_triggerPanel)
        m_triggerPanel->markBackground(findings);
}

void TriggerSettingsVisualPanel::requestRead()
{
    if (!m_triggerPanel || !m_dataMgr)
        return;
    for (const wxString& name : m_symbolNames)
        if (Symbol* s = symbol(name))
            m_dataMgr->m_pagesToRead.insert(s->m_pageNo);
}

void TriggerSettingsVisualPanel::updateModel()
{
    TriggerSettingsPanel* editor = m_triggerPanel;
    if (!editor || !m_dataMgr || !editor->m_controlsCreated)
        return;
    // A choice without a selection is left as the configuration holds it: -1 would land as 255.
    auto selection = [this](const wxString& name, wxComboBox* combo) {
        if (combo->GetSelection() != wxNOT_FOUND)
            set(name, combo->GetSelection());
    };
    selection("nCylinders", editor->m_cylindersCombo);
    selection("primary_trig1", editor->m_triggerTypeCombo);
    selection("primary_trig_miss", editor->m_missingToothCombo);
    auto special = editor->m_specialIndex.find(editor->m_specialTypeCombo->GetValue());
    set("primary_trigger_sel", special == editor->m_specialIndex.end() ? 0 : special->second);
    set("ign_tdcdelay", editor->m_tdcDelay);
    set("tooth_wheel", editor->m_teeth);
    set("trigger_tooth", editor->m_firstTooth);
    set("toothrel_missing", editor->m_audiDivider);
    if (editor->m_changed)
    {
        set("another_trigger_tooth",
            static_cast<double>(TriggerSettingsValues::leadingInteger(editor->m_nextToothText->GetValue())));
        set("tooth_wheel_twidth", TriggerSettingsValues::leadingReal(editor->m_toothWidthText->GetValue()));
    }
    set("secondary_trig_bits", editor->m_secondaryTrigBits);
}

void TriggerSettingsVisualPanel::requestWrite()
{
    if (!m_triggerPanel || !m_dataMgr)
        return;
    updateModel();
    for (const wxString& name : m_symbolNames)
        if (Symbol* s = symbol(name))
            m_dataMgr->requestWrite(*s, 0, 0);
}

void TriggerSettingsVisualPanel::OnGeneralEvent(GeneralEvent& event)
{
    if (!m_dataMgr)
        return;
    if (event.GetString() == "CONTROL_CHG")
    {
        updateModel();
        m_dataMgr->updateRegisteredViewers();
    }
    else if (event.GetString() == "REF_TOOTH_TABLE")
    {
        const wxVariant table = event.GetVariant();
        if (m_symbolTable && !table.IsNull())
            TriggerSettingsValues::applyToothTable(*m_dataMgr, *m_symbolTable, table.GetString(),
                                                   event.GetInt());
    }
    else
        event.Skip();
}

void TriggerSettingsVisualPanel::OnClose(wxCloseEvent& event)
{
    // The button row's Close closes its parent; the frame may refuse, and the caller hears so.
    wxWindow* parent = GetParent();
    if (parent && !parent->Close(false) && event.CanVeto())
        event.Veto();
}
