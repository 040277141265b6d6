// The special dialog "triggerSettingsVisual": the trigger settings editor bound to the configuration's
// trigger symbols. Each edit goes into the edited configuration (Send writes it), an applied reference
// tooth table is written to the ECU at once, and the configuration validator's findings mark the editor.
#pragma once

#include "data/STDataMgr.h"
#include "data/symbols/Symbol.h"
#include "firmware/ui/ConfigValidatorViewerBase.h"

#include <wx/arrstr.h>
#include <wx/panel.h>

#include <memory>

class ConfigValidatorBase;
class GeneralEvent;
class OutputChannelsCfgCtrl;
class TriggerSettingsPanel;
class UserDialogBase;

class TriggerSettingsVisualPanel : public wxPanel, public STDataViewerBase, public ConfigValidatorViewerBase
{
public:
    TriggerSettingsVisualPanel(wxWindow* parent, STDataMgrBase* dataManager, SymbolTable* symbols,
                               ConfigValidatorBase* validator);
    ~TriggerSettingsVisualPanel() override;

    void update() override;
    void requestRead() override;
    void updateModel() override;
    void requestWrite() override;
    wxString toString() override { return "TriggerSettingsVisualPanel"; }
    void notify(const StringHash& findings) override;

    /// The button row's controller: Refresh, Send, Burn and the import of a dropped configuration file.
    OutputChannelsCfgCtrl* controller() const { return m_controller.get(); }
    TriggerSettingsPanel* editor() const { return m_triggerPanel; }
    const wxArrayString& symbolNames() const { return m_symbolNames; }

private:
    Symbol* symbol(const wxString& name) const;
    void growToFit();
    void OnGeneralEvent(GeneralEvent& event);
    void OnClose(wxCloseEvent& event);

    ConfigValidatorBase* m_validator;
    std::unique_ptr<OutputChannelsCfgCtrl> m_controller;
    SymbolTable* m_symbolTable;
    TriggerSettingsPanel* m_triggerPanel = nullptr;
    wxArrayString m_symbolNames;
};
