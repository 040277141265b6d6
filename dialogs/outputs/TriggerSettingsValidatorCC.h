// The trigger settings checked by the configuration validator instead: it reads the same rule file name in
// its own criteria format over the edited configuration, and what it reports goes to the program log.
#pragma once

#include "dialogs/outputs/TriggerSettingsValidator.h"
#include "firmware/ui/ConfigValidatorViewerBase.h"

class STDataMgrBase;

class TriggerSettingsValidator_CC : public TriggerSettingsValidatorBase, public ConfigValidatorViewerBase
{
public:
    explicit TriggerSettingsValidator_CC(STDataMgrBase* mgr) : m_mgr(mgr) {}

    void parseXML(const wxString&) override {}
    /// Leaves `results` as it is; the findings are logged.
    void validate(std::vector<Rule>& results) override;
    void notify(const StringHash& results) override;

private:
    STDataMgrBase* m_mgr;
};
