/*
 * Registers itself as viewer of a ConfigValidator for the length of one run over the manager's
 * model; findings come in through notify and are logged. Without a manager validate does nothing.
 */
#include "dialogs/outputs/TriggerSettingsValidatorCC.h"

#include "common/Logger.h"
#include "data/STDataMgr.h"
#include "firmware/ui/ConfigValidator.h"

void TriggerSettingsValidator_CC::validate(std::vector<Rule>&)
{
    if (!m_mgr)
        return;
    ConfigValidator validator(TriggerSettingsValidator_NT::FileName);
    validator.registerCfgValidatorViewer(this);
    validator.validate(m_mgr->m_model, ConfigValidator::VALIDATE_RULES);
    validator.unregisterCfgValidatorViewer(this);
}

void TriggerSettingsValidator_CC::notify(const StringHash& results)
{
    for (const auto& entry : results)
        LOG_HERE(entry.first + " => " + entry.second);
}
