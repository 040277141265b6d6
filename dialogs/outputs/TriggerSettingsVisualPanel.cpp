/*
 * Keeps the trigger settings editor and the edited configuration in step, in both directions. An
 * edit arrives as a "CONTROL_CHG" event, is stored through updateModel and then shown to the
 * registered viewers, while update reads the configuration back into the editor and enlarges the
 * window if the values need more room. Reading and writing go through the data manager, by way of
 * the symbols named in m_symbolNames; names without a symbol are passed over. The panel is
 * registered with the validator, the controller and the data manager, so its destructor has to
 * withdraw it from all three.
 */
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

TriggerSettingsVisualPanel::TriggerSettingsVisualPanel(wxWindow* parent, STDataMgrBase* dataManager,
                                                       SymbolTable* symbols, ConfigValidatorBase* validator)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxBORDER_NONE),
      m_validator(validator), m_symbolTable(symbols)
{
    SetDataMgr(dataManager);
    for (const wxString& name : TriggerSettingsValues::symbolNames())
        m_symbolNames.Add(name);
    // The symbols are looked up again on each call, so the controller gets only those the table
    // holds at that moment.
    m_controller = std::make_unique<OutputChannelsCfgCtrl>(parent, "Trigger Settings Visual",
                                                           "triggerSettingsVisual", [this](STDataModelBase*) {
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
    // The editor gets this panel twice, as its window parent and as its last argument; its events
    // are handled in OnGeneralEvent.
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
    // These objects keep a pointer to the panel, so it is withdrawn before the base classes are
    // destroyed. The controller is released last because removeViewer still needs it.
    if (m_validator)
        m_validator->unregisterCfgValidatorViewer(this);
    if (m_dataMgr)
        m_dataMgr->UnRegisterViewer(this);
    m_controller->removeViewer(this);
    m_controller.reset();
}

// Gives null for a missing table as well as for an unknown name, so callers need only one check.
Symbol* TriggerSettingsVisualPanel::symbol(const wxString& name) const
{
    if (!m_symbolTable)
        return nullptr;
    auto found = m_symbolTable->find(name);
    return found == m_symbolTable->end() ? nullptr : found->second;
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
    // Width and height are taken separately: a need of 340 x 180 against 300 x 200 gives 340 x
    // 200. The new minimum must be set before the size hints of this panel and then of the top
    // window are worked out from it.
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

// Only notes the page of each symbol found; no read is started here.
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
    if (m_triggerPanel && m_dataMgr && m_symbolTable)
        TriggerSettingsValues::storeEditor(*m_triggerPanel, *m_dataMgr, *m_symbolTable);
}

void TriggerSettingsVisualPanel::requestWrite()
{
    if (!m_triggerPanel || !m_dataMgr)
        return;
    // The text boxes are stored first, so that the write requests below carry what the editor
    // shows now.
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
        // Store before notifying: viewers that refresh from the configuration would otherwise show
        // the values from before the edit.
        updateModel();
        m_dataMgr->updateRegisteredViewers();
    }
    else if (event.GetString() == "REF_TOOTH_TABLE")
    {
        // The event carries the table as text in its variant and the cylinder index as its
        // integer. An event without a table is ignored, and the editor's own values are not stored
        // on this path.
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
    // Close(false) lets the frame refuse. The refusal is passed on only if this event may be
    // vetoed, since wxWidgets does not allow Veto otherwise.
    if (parent && !parent->Close(false) && event.CanVeto())
        event.Veto();
}
