/*
 * Keeps one parsed rule set for the connected device's kind and runs it over a model on request.
 * Each run first brings the rules up to date, then collects the findings of the chosen checks in
 * one map and passes that map to the registered viewers. Viewers are held as plain pointers, so
 * one must unregister before it is destroyed.
 */
#include "firmware/ui/ConfigValidator.h"

#include "common/Logger.h"
#include "common/QuorContext.h"
#include "firmware/config/rules/ConfigValidatorMgr.h"
#include "firmware/id/ECUInfo.h"
#include "firmware/id/FirmwareInfo.h"
#include "parsers/MTConfigHelper.h"

#include <algorithm>

namespace {

wxString rulesFileOfDevice(int device)
{
    if (device == ECUInfo::DEVICE_K7)
        return "ConfigCriteria.xml";
    if (device == ECUInfo::DEVICE_ZELTA)
        return "Zelta-ConfigCriteria.xml";
    // A kind without a rules file gives an empty name, which check_parseFile turns into an empty
    // rule set.
    return wxString();
}

} // namespace

ConfigValidatorBase::ConfigValidatorBase()
    : m_info(QuorContextHelper::getObjectAs<FirmwareInfo>("FirmwareInfo"))
{
}

void ConfigValidatorBase::registerCfgValidatorViewer(ConfigValidatorViewerBase* viewer)
{
    if (std::find(m_viewers.begin(), m_viewers.end(), viewer) == m_viewers.end())
        m_viewers.push_back(viewer);
}

void ConfigValidatorBase::unregisterCfgValidatorViewer(ConfigValidatorViewerBase* viewer)
{
    m_viewers.erase(std::remove(m_viewers.begin(), m_viewers.end(), viewer), m_viewers.end());
}

ConfigValidator::ConfigValidator(const wxString& fileName)
{
    check_parseFile(fileName, false);
}

void ConfigValidator::check_parseFile(const wxString& fileName, bool force)
{
    // Without a device identity the kind is -1, the same value m_device starts with.
    const int device = m_info ? m_info->getDevice() : -1;
    if (device == m_device && !force)
        return;
    const wxString name = fileName.empty() ? rulesFileOfDevice(device) : fileName;
    // Cleared before the name is looked at, so rules of the previous kind never stay behind for a
    // device that has none.
    m_rules.clearAll();
    if (!name.empty())
    {
        wxString error;
        if (!ConfigCriteriaParser::parse(m_rules, name, error))
            Logger::log(LOG_WARNING, "ConfigValidator: no rules from " + name + ": " + error);
    }
    m_device = device;
    m_fileName = name;
}

void ConfigValidator::validate(STDataModelBase* model, const wxString& fileName, int flags)
{
    // A given name forces a read on every run; an empty one reuses the rules in memory until the
    // device kind changes.
    check_parseFile(fileName, !fileName.empty());
    ConfigValidatorMgr engine(&m_rules, MTConfigHelper::getMTConfigData(), model, m_info);
    StringHash findings;
    if (flags & VALIDATE_RULES)
        engine.validate(findings);
    if (flags & VALIDATE_BITS)
        engine.checkInvalidBits(findings);
    // A viewer may unregister itself while it is notified.
    const std::vector<ConfigValidatorViewerBase*> viewers = m_viewers;
    for (ConfigValidatorViewerBase* viewer : viewers)
    {
        // The loop walks a copy, so notify may change m_viewers. This lookup skips a viewer that
        // an earlier one removed, whose pointer may no longer be valid.
        if (std::find(m_viewers.begin(), m_viewers.end(), viewer) != m_viewers.end())
            viewer->notify(findings);
    }
}
