#include "firmware/config/rules/ConfigReplacerMgr.h"

#include "common/Logger.h"
#include "common/VariableData.h"
#include "firmware/config/FirmwareConfigData.h"
#include "firmware/config/rules/ConfigCriteria.h"
#include "firmware/config/rules/RulesHtml.h"

#include <climits>
#include <cmath>

namespace {

// Formulas parsed by the evaluator keep the variable source they were parsed with; the source is a
// table local to one call, so every call starts and ends with an empty formula cache.
class ReplacerSourceScope
{
public:
    ReplacerSourceScope(RPNParser& parser, VariableData* source) : m_parser(parser)
    {
        m_parser.clearCache();
        m_parser.setVariableData(source);
    }
    ~ReplacerSourceScope()
    {
        m_parser.setVariableData(nullptr);
        m_parser.clearCache();
    }
    ReplacerSourceScope(const ReplacerSourceScope&) = delete;
    ReplacerSourceScope& operator=(const ReplacerSourceScope&) = delete;

private:
    RPNParser& m_parser;
};

// Truncation toward zero that stays defined for any double; values beyond an int saturate.
int replacerTruncate(double value)
{
    if (std::isnan(value))
        return -1;
    if (value >= double(INT_MAX))
        return INT_MAX;
    if (value <= double(INT_MIN))
        return INT_MIN;
    return int(value);
}

} // namespace

ConfigReplacerMgr::ConfigReplacerMgr(ConfigCriteriaData* rules) : m_rules(rules) {}

ConfigReplacerMgr::~ConfigReplacerMgr() = default;

void ConfigReplacerMgr::show(const QuorMessage& message)
{
    for (QuorMessageViewerBase* viewer : m_viewers)
        viewer->show(message);
}

void ConfigReplacerMgr::setVariableData(VariableDataDH& target, SymbolTable& variables,
                                        const wxArrayString& names)
{
    for (const wxString& name : names)
    {
        auto found = variables.find(name);
        const wxString expression =
            found != variables.end() && found->second ? found->second->m_expr : wxString();
        double value = 0;
        if (!m_parser.calculate(expression, value))
        {
            value = 0;
            m_failedVariables.Add(name + " (" + expression + ")");
            Logger::log(LOG_WARNING, "ConfigReplacerMgr: helper variable " + name +
                                         " could not be evaluated, taken as 0: " + expression);
        }
        target.addValue(name, value);
    }
}

void ConfigReplacerMgr::replace(FirmwareConfigData& config, const wxArrayString& missing,
                                wxArrayString& stillMissing)
{
    if (missing.empty())
        return;
    VariableDataDH values;
    config.fillVariableData(values);
    ReplacerSourceScope scope(m_parser, &values);
    m_failedVariables.clear();
    if (m_rules)
        setVariableData(values, m_rules->m_variables, m_rules->m_variableNames);

    wxString missingRules = "Missing keys that there are no calculations:<br>";
    wxString ignored = "Missing keys that there are calculations but ignored (out of range):<br>";
    wxString computed = "Missing keys that there are calculations:<br>";
    int computedCount = 0;
    int missingRuleCount = 0;
    int ignoredCount = 0;
    for (const wxString& key : missing)
    {
        const SymbolTable* table = m_rules ? &m_rules->m_replaceRules : nullptr;
        auto found = table ? table->find(key) : SymbolTable::const_iterator();
        if (!table || found == table->end() || !found->second)
        {
            missingRules += rulesHtmlEscape(key) + "<br>";
            ++missingRuleCount;
            continue;
        }
        const wxString& expression = found->second->m_expr;
        double result = -1;
        const bool ok = m_parser.calculate(expression, result);
        const int v = replacerTruncate(result);
        if (ok && v >= 0 && v <= 255)
        {
            config.addScalar(key, v, -1);
            computed += rulesHtmlEscape(key) + wxString::Format(": %i", v) + " (" +
                        rulesHtmlEscape(expression) + ")" + "<br>";
            const int at = stillMissing.Index(key);
            if (at != wxNOT_FOUND)
                stillMissing.RemoveAt(size_t(at));
            ++computedCount;
        }
        else
        {
            ignored += rulesHtmlEscape(key) + wxString::Format(": %i", v) + " (" +
                       rulesHtmlEscape(expression) + ")<br>";
            ++ignoredCount;
        }
    }
    Logger::logf(LOG_MESSAGE, "ConfigReplacerMgr::show(): errorCount:%d", computedCount);
    if (computedCount == 0)
        return;

    const wxString header = wxString::Format("Config replace summary<br>");
    wxString counts = wxString::Format("Number of calculated variables: :%i<br>", computedCount);
    wxString plain = wxString::Format("Number of calculated variables: :%i", computedCount);
    if (missingRuleCount != 0)
    {
        counts += wxString::Format("Number of missing calculation rules:%i<br>", missingRuleCount);
        plain += wxString::Format(", Number of missing calculation rules:%i", missingRuleCount);
    }
    if (ignoredCount != 0)
    {
        counts += wxString::Format("Number of ignored calculations:%i<br>", ignoredCount);
        plain += wxString::Format(", Number of ignored calculations:%i", ignoredCount);
    }
    wxString html = header + counts + computed + ignored + missingRules;
    if (!m_failedVariables.empty())
    {
        html += "Helper variables that could not be evaluated (taken as 0):<br>";
        for (const wxString& failed : m_failedVariables)
            html += rulesHtmlEscape(failed) + "<br>";
    }
    show(QuorMessage(MSG_INFO, "Config replace summary", plain, html));
}

ConfigFwRulesMgr::ConfigFwRulesMgr(ConfigCriteriaData* rules, const FirmwareVersion& configVersion,
                                   const FirmwareVersion& ecuVersion)
    : m_rules(rules), m_configVersion(configVersion), m_ecuVersion(ecuVersion)
{
}

ConfigFwRulesMgr::~ConfigFwRulesMgr() = default;

void ConfigFwRulesMgr::doNotif(const QuorMessage& message)
{
    for (QuorMessageViewerBase* viewer : m_viewers)
        viewer->show(message);
}

const FirmwareVersion& ConfigFwRulesMgr::versionOf(const wxString& key) const
{
    const auto found = m_keyVersions.find(key);
    return found != m_keyVersions.end() ? found->second : m_configVersion;
}

void ConfigFwRulesMgr::replaceRules(FirmwareConfigData& config)
{
    StringSet messages;
    replaceRules(config, messages);
}

void ConfigFwRulesMgr::replaceRules(FirmwareConfigData& config, StringSet& messages)
{
    VariableDataDH values;
    config.fillVariableData(values);
    ReplacerSourceScope scope(m_parser, &values);
    const wxString ecu =
        wxString::Format("%d.%d.%d", m_ecuVersion.m_major, m_ecuVersion.m_minor, m_ecuVersion.m_patch);
    const wxString configured = wxString::Format("%d.%d.%d", m_configVersion.m_major, m_configVersion.m_minor,
                                                 m_configVersion.m_patch);
    if (m_rules)
    {
        for (const wxString& versionText : m_rules->m_fwRules.keys())
        {
            const FirmwareVersion fw = parseVersionText(versionText);
            const wxString version = rulesHtmlEscape(versionText);
            bool older = m_configVersion < fw;
            for (const auto& own : m_keyVersions)
                older = older || own.second < fw;
            if (!(older && m_ecuVersion >= fw))
            {
                messages.insert("<i>" + version + " rules skipped. ECU version: " + ecu +
                                ", config version: " + configured + "</i>");
                continue;
            }
            const StringHashArray& list = m_rules->m_fwRules.values().at(versionText);
            for (size_t r = 0; r < list.GetCount(); ++r)
            {
                const StringHash& rule = list[r];
                for (const auto& entry : rule)
                {
                    const wxString key = entry.first;
                    const wxString& expression = entry.second;
                    const wxString shownKey = rulesHtmlEscape(key);
                    const FirmwareVersion& own = versionOf(key);
                    if (!(own < fw))
                    {
                        messages.insert("<b>" + shownKey +
                                        wxString::Format("</b> has not been updated (given for firmware "
                                                         "%d.%d.%d)",
                                                         own.m_major, own.m_minor, own.m_patch));
                        continue;
                    }
                    int old = 0;
                    if (!config.getScalar(key, old))
                    {
                        messages.insert("<b>" + shownKey + "</b> has not been updated (not found in config)");
                        continue;
                    }
                    double result = -1;
                    if (!m_parser.calculate(expression, result) || !(result >= 0))
                    {
                        messages.insert("<b>" + shownKey +
                                        "</b> has not been updated (not valid or result < 0)");
                        continue;
                    }
                    const int n = replacerTruncate(result);
                    config.addScalar(key, n, -1);
                    values.addValue(key, n);
                    messages.insert(
                        "<b>" + shownKey +
                        wxString::Format("</b> has been updated from <b>%d</b> to <b>%d</b> ", old, n) +
                        "by the rule <i>'" + shownKey + " = " + rulesHtmlEscape(expression) +
                        "'</i> (fw >= " + version + ")");
                }
            }
        }
    }
    if (m_viewers.empty())
        return;
    const wxString title = "FW Rules replace result";
    wxString html = "<font size=\"+2\"><b>" + title + "</b></font><br><br>";
    if (messages.empty())
        html += "No appliable rules found";
    else
    {
        html += "<ul>";
        for (const wxString& line : messages)
            html += "<li>" + line;
        html += "</ul>";
    }
    doNotif(QuorMessage(MSG_INFO, title, title, html));
}
