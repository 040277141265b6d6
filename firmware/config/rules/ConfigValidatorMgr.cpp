#include "firmware/config/rules/ConfigValidatorMgr.h"

#include "common/Logger.h"
#include "common/QuorContext.h"
#include "data/STDataHelpers.h"
#include "data/STDataModel.h"
#include "firmware/config/rules/ChannelCollision.h"
#include "firmware/config/rules/ConfigCriteria.h"
#include "firmware/config/rules/RulesHtml.h"
#include "firmware/config/rules/ValidationLinksIF.h"
#include "firmware/id/FirmwareInfo.h"
#include "parsers/MTConfigData.h"

#include <algorithm>
#include <cmath>

namespace {

wxString validatorKey(wxString name)
{
    name.Replace("[", "");
    name.Replace("]", "");
    return name;
}

// A value truncated toward zero, kept inside the range a bit field's label index can take.
long long validatorTruncate(double value)
{
    if (std::isnan(value))
        return -1;
    if (value >= 9.0e18)
        return 9000000000000000000LL;
    if (value <= -9.0e18)
        return -9000000000000000000LL;
    return static_cast<long long>(value);
}

// The bit-field symbols of the description in name order, so reports come out the same on every run.
std::vector<Symbol*> validatorBitFields(MTConfigData& description)
{
    std::vector<Symbol*> fields;
    for (auto& entry : description.getSymbolTable())
    {
        if (entry.second && entry.second->m_bitLo != -1)
            fields.push_back(entry.second);
    }
    std::sort(fields.begin(), fields.end(),
              [](const Symbol* a, const Symbol* b) { return a->getName() < b->getName(); });
    return fields;
}

} // namespace

ConfigValidatorMgr::ConfigValidatorMgr(ConfigCriteriaData* rules, MTConfigData* description)
    : m_rules(rules), m_description(description)
{
}

ConfigValidatorMgr::ConfigValidatorMgr(ConfigCriteriaData* rules, MTConfigData* description,
                                       STDataModelBase* model, FirmwareInfo* info)
    : m_model(model), m_rules(rules), m_description(description), m_info(info)
{
    if (m_model && m_description)
        STDataHelper::fillVariableHashFromModel(*m_model, m_description->getSymbolMgr().m_cfgTable,
                                                m_variables, true);
}

ConfigValidatorMgr::~ConfigValidatorMgr()
{
    m_parser.setVariableData(nullptr);
    m_parser.clearCache();
}

void ConfigValidatorMgr::show(const QuorMessage& message)
{
    for (QuorMessageViewerBase* viewer : m_viewers)
        viewer->show(message);
}

void ConfigValidatorMgr::reset()
{
    m_passedCount = 0;
    m_warningCount = 0;
    m_errorCount = 0;
    m_invalidChannelCount = 0;
    m_collisionCount = 0;
}

void ConfigValidatorMgr::useSource(VariableData* source)
{
    // A parsed formula keeps the source it was parsed with, and a caller's table may be a new one at an
    // old address: every run starts with an empty formula cache.
    m_parser.clearCache();
    m_parser.setVariableData(source);
}

void ConfigValidatorMgr::noteFailure(const wxString& owner, const wxString& expression)
{
    const wxString entry = owner + ": " + expression;
    if (m_evaluationFailures.Index(entry) == wxNOT_FOUND)
        m_evaluationFailures.Add(entry);
    Logger::log(LOG_WARNING, "ConfigValidatorMgr: cannot evaluate " + entry);
}

double ConfigValidatorMgr::evaluate(const wxString& owner, const wxString& expression, bool& ok)
{
    double value = 0;
    ok = m_parser.calculate(expression, value);
    if (!ok)
    {
        noteFailure(owner, expression);
        return 0;
    }
    return value;
}

void ConfigValidatorMgr::setVariableData(VariableDataDH& target, SymbolTable& variables,
                                         const wxArrayString& names)
{
    for (const wxString& name : names)
    {
        auto found = variables.find(name);
        const wxString expression =
            found != variables.end() && found->second ? found->second->m_expr : wxString();
        bool ok = false;
        const double value = evaluate(name, expression, ok);
        target.addValue(name, value);
        if (name.StartsWith("debug"))
            Logger::log(LOG_MESSAGE, name + wxString::Format(" %f | ", value) + expression + " |");
    }
}

void ConfigValidatorMgr::setParam(const wxArrayString& values, StringHash& params)
{
    for (size_t i = 0; i < values.size(); ++i)
        params[wxString::Format("%zu", i + 1)] = values[i];
}

int ConfigValidatorMgr::validate(const ConfigCriteriaRange& item)
{
    bool ok = false;
    const double value = evaluate(m_currentRule, item.m_expression, ok);
    return ok && value > 0 ? 0 : 1;
}

wxString ConfigValidatorMgr::validate(const ConfigCriteria& rule, int& type, int& index)
{
    m_currentRule = rule.m_key;
    for (size_t i = 0; i < rule.m_items.size(); ++i)
    {
        if (validate(rule.m_items[i]) == 0)
        {
            type = rule.m_items[i].m_type;
            index = int(i);
            rule.m_matchedItemIndex = index;
            return rule.m_items[i].m_expression;
        }
    }
    type = -1;
    index = -1;
    rule.m_matchedItemIndex = -1;
    return wxString();
}

void ConfigValidatorMgr::validate(const ConfigCriteria& rule, IntArray& results)
{
    m_currentRule = rule.m_key;
    for (const ConfigCriteriaRange& item : rule.m_items)
    {
        const int r = validate(item);
        if (r == 0 && item.m_type == ConfigCriteriaRange::TYPE_OK)
            break;
        results.Add(r);
    }
}

void ConfigValidatorMgr::show(const ConfigCriteria* rule, int type, const wxString& expression)
{
    if (type == 0 || (type != 1 && type != 2))
    {
        ++m_passedCount;
        if (type != 0)
            Logger::log(LOG_MESSAGE, rule->m_key + ": matching rule not found!");
        return;
    }
    QuorMessageType kind;
    wxString text;
    if (type == 1)
    {
        ++m_warningCount;
        kind = MSG_WARNING;
        text = rule->m_warningMsg;
    }
    else
    {
        ++m_errorCount;
        kind = MSG_ERROR;
        text = rule->getErrorMsg();
    }
    StringHash params;
    setParam(m_parser.getVariablesArray(expression), params);
    Logger::logf(LOG_MESSAGE, "ConfigValidatorMgr::show(): errorCount:%d", m_errorCount);
    Logger::log(LOG_MESSAGE, rule->m_key + " msg:" + text);

    // The HTML receives the names as text and the links as HTML.
    StringHash htmlParams;
    for (const auto& entry : params)
        htmlParams[entry.first] = rulesHtmlEscape(entry.second);
    wxString links;
    if (ValidationLinksIF* writer = ValidationLinksIF::get(); writer && m_description)
    {
        links = rule->m_iniSymbols.empty()
                    ? writer->getHtmlFromExpression(*m_description, expression)
                    : writer->getHtmlFromVariableArray(*m_description, rule->m_iniSymbols);
    }
    params["MENU_LINK"] = links;
    htmlParams["MENU_LINK"] = links;

    QuorMessage message(kind, rule->m_key, text, rule->getHtmlErrorMsg());
    message.parseMessageTemplates(params);
    message.parseHtmlTemplates(&htmlParams);
    show(message);
}

void ConfigValidatorMgr::show(const ConfigCriteria* rule, const IntArray& results)
{
    for (size_t j = 0; j < results.size() && j < rule->m_items.size(); ++j)
    {
        if (results[j] == 0 && rule->m_items[j].m_type == ConfigCriteriaRange::TYPE_ERROR)
        {
            rule->m_matchedItemIndex = int(j);
            show(rule, 2, rule->m_items[j].m_expression);
        }
    }
    rule->m_matchedItemIndex = -1;
}

bool ConfigValidatorMgr::appliesTo(const ConfigCriteria& rule, const FirmwareVersion& version) const
{
    return !(version < parseVersionText(rule.m_minFw)) && !(version > parseVersionText(rule.m_maxFw));
}

FirmwareVersion ConfigValidatorMgr::registeredVersion() const
{
    if (auto* info = QuorContextHelper::getObjectAs<FirmwareInfo>("FirmwareInfo"))
        return info->getFirmwareVersion();
    if (m_info)
        return m_info->getFirmwareVersion();
    Logger::log(LOG_ERROR, "ConfigValidatorMgr: no firmware identity, rules checked as for version 0.0.0");
    return FirmwareVersion();
}

FirmwareVersion ConfigValidatorMgr::ownVersion() const
{
    if (m_info)
        return m_info->getFirmwareVersion();
    if (auto* info = QuorContextHelper::getObjectAs<FirmwareInfo>("FirmwareInfo"))
        return info->getFirmwareVersion();
    Logger::log(LOG_ERROR, "ConfigValidatorMgr: no firmware identity, rules checked as for version 0.0.0");
    return FirmwareVersion();
}

void ConfigValidatorMgr::showFailures()
{
    if (m_evaluationFailures.empty())
        return;
    wxString html = "<font size='+2'><b>Rule conditions that could not be evaluated</b></font><br><br>";
    for (const wxString& failure : m_evaluationFailures)
        html += rulesHtmlEscape(failure) + "<br>";
    html += "<br>Such a condition counts as not holding.";
    show(QuorMessage(
        MSG_WARNING, "Rule evaluation failures",
        wxString::Format("%zu rule conditions could not be evaluated", m_evaluationFailures.size()), html));
}

void ConfigValidatorMgr::validate(VariableDataDH& values)
{
    reset();
    m_evaluationFailures.clear();
    useSource(&values);
    if (m_rules)
        setVariableData(values, m_rules->m_variables, m_rules->m_variableNames);
    const FirmwareVersion version = registeredVersion();
    if (m_rules)
    {
        for (const auto& rule : m_rules->m_rules)
        {
            if (!appliesTo(*rule, version))
                continue;
            if (rule->m_type == ConfigCriteria::ALL_ERROR)
            {
                IntArray results;
                validate(*rule, results);
                show(rule.get(), results);
            }
            else
            {
                int type = -1;
                int index = -1;
                const wxString expression = validate(*rule, type, index);
                show(rule.get(), type, expression);
            }
            Logger::logf(LOG_MESSAGE, "ConfigValidatorMgr::show():2 errorCount:%d", m_errorCount);
        }
    }
    showFailures();

    const int n = m_passedCount + m_warningCount + m_errorCount;
    const wxString text = wxString::Format("Number of rules: %d, ", n) +
                          wxString::Format("Number of passed rules: %d, ", m_passedCount) +
                          wxString::Format("Number of warning: %d, ", m_warningCount) +
                          wxString::Format("Number of error: %d", m_errorCount);
    const wxString html =
        wxString::Format("<table border=\"1px\"><tr><td>Number of rules: </td><td>%d</td></tr>", n) +
        wxString::Format("<tr><td>Number of passed rules: </td><td>%d</td></tr>", m_passedCount) +
        wxString::Format("<tr><td>Number of warning: </td><td>%d</td></tr>", m_warningCount) +
        wxString::Format("<tr><td>Number of error: </td><td>%d</td></tr></table>", m_errorCount);
    show(QuorMessage(MSG_INFO, "Validation summary", text, html));
}

void ConfigValidatorMgr::validate(StringHash& findings)
{
    reset();
    m_evaluationFailures.clear();
    m_parser.setShowExceptions(false);
    useSource(&m_variables);
    if (m_rules)
        setVariableData(m_variables, m_rules->m_variables, m_rules->m_variableNames);
    if (!m_rules)
        return;
    const FirmwareVersion version = ownVersion();
    auto store = [&](const wxArrayString& keys, const wxString& text) {
        for (const wxString& key : keys)
            findings[validatorKey(key)] = text;
    };
    auto keysOf = [&](const ConfigCriteriaRange& item) {
        return item.m_variables.empty() ? m_parser.getVariablesArray(item.m_expression) : item.m_variables;
    };
    for (const auto& rule : m_rules->m_rules)
    {
        if (!appliesTo(*rule, version))
            continue;
        if (rule->m_type == ConfigCriteria::ALL_ERROR)
        {
            IntArray results;
            validate(*rule, results);
            for (size_t j = 0; j < results.size() && j < rule->m_items.size(); ++j)
            {
                if (results[j] != 0 || rule->m_items[j].m_type != ConfigCriteriaRange::TYPE_ERROR)
                    continue;
                rule->m_matchedItemIndex = int(j);
                store(keysOf(rule->m_items[j]), "Error: " + rule->getErrorMsg());
            }
            rule->m_matchedItemIndex = -1;
        }
        else
        {
            int type = -1;
            int index = -1;
            validate(*rule, type, index);
            if (index < 0 || (type != 1 && type != 2))
                continue;
            const wxString prefix = type == 1 ? "Warning: " : "Error: ";
            store(keysOf(rule->m_items[size_t(index)]), prefix + rule->getHtmlErrorMsg());
        }
    }
}

wxString ConfigValidatorMgr::dialogLinks(const Symbol& symbol, bool& used)
{
    used = false;
    const StringSet* dialogs = m_description->getDialogNamesBySymbol(symbol);
    if (!dialogs || dialogs->empty())
        return wxString();
    used = true;
    std::vector<wxString> names;
    for (const wxString& name : *dialogs)
        names.push_back(name);
    std::sort(names.begin(), names.end());
    ValidationLinksIF* writer = ValidationLinksIF::get();
    wxString links;
    for (const wxString& name : names)
    {
        if (!links.empty())
            links += ", ";
        if (writer)
            links +=
                writer->getLink(name, m_description->getMenuAndDialogNameByDialogId(name), symbol.getName());
    }
    return links;
}

void ConfigValidatorMgr::checkInvalidBits(StringHash& findings)
{
    m_parser.setShowExceptions(false);
    if (!m_model || !m_description)
        return;
    useSource(m_model);
    for (Symbol* symbol : validatorBitFields(*m_description))
    {
        const int width = symbol->m_bitHi - symbol->m_bitLo + 1;
        const long long count = width > 0 && width < 63 ? (1LL << width) : 1;
        if (!symbol->m_condition.empty())
        {
            bool ok = false;
            if (evaluate(symbol->getName(), symbol->m_condition, ok) == 0)
                continue;
        }
        const long long value = validatorTruncate(m_model->getViewerData(*symbol, 0, 0));
        const long long labels = std::max<long long>(count, (long long)symbol->m_bitFields.size());
        const wxString key = validatorKey(symbol->getName());
        if (value < 0 || value >= labels)
            findings[key] = wxString::Format("Warning: allowed range is 0 - %lld", count - 1);
        else if (size_t(value) < symbol->m_bitFields.size() &&
                 symbol->m_bitFields[size_t(value)] == "INVALID")
        {
            findings[key] = "Error: INVALID value";
            ++m_errorCount;
        }
    }
}

void ConfigValidatorMgr::checkInvalidBits(STDataModelBase* model)
{
    if (!model)
        model = m_model;
    if (!model || !m_description)
    {
        Logger::log(LOG_ERROR, "ConfigValidatorMgr::checkInvalidBits(): no configuration to check");
        return;
    }
    useSource(model);
    wxString invalid = "<font size='+2'><b>Following symbols have invalid values</b></font><br><br>";
    wxString unused =
        "<font size='+2'><b>None of the following symbols are used in any dialog</b></font><br><br>";
    wxString gaps;
    bool anyInvalid = false;
    bool anyUnused = false;
    for (Symbol* symbol : validatorBitFields(*m_description))
    {
        const int width = symbol->m_bitHi - symbol->m_bitLo + 1;
        const long long count = width > 0 && width < 63 ? (1LL << width) : 1;
        const long long labelCount = (long long)symbol->m_bitFields.size();
        const wxString name = rulesHtmlEscape(symbol->getName());
        if (labelCount < count)
            gaps += "Some possible values of the <b>" + name +
                    "</b> symbol are not enumerated in the INI file" +
                    wxString::Format("<br>It should contain %lld values but contains only %lld", count,
                                     labelCount) +
                    "<br><br>";
        if (!symbol->m_condition.empty())
        {
            bool ok = false;
            if (evaluate(symbol->getName(), symbol->m_condition, ok) == 0)
            {
                Logger::log(LOG_MESSAGE, "Symbol" + symbol->getName() +
                                             " is disabled because of the validation expression");
                continue;
            }
        }
        const long long value = validatorTruncate(model->getViewerData(*symbol, 0, 0));
        const long long labels = std::max(count, labelCount);
        const bool outOfRange = value < 0 || value >= labels;
        const bool forbidden =
            !outOfRange && value < labelCount && symbol->m_bitFields[size_t(value)] == "INVALID";
        if (!outOfRange && !forbidden)
            continue;
        bool used = false;
        const wxString links = dialogLinks(*symbol, used);
        if (outOfRange && !used)
        {
            anyUnused = true;
            unused += "Unused symbol: <b>" + name +
                      wxString::Format("</b>, value of the symbol is %lld<br><br>", value);
        }
        else if (outOfRange)
        {
            anyInvalid = true;
            invalid +=
                "<b>" + name + "</b> is not in the allowed range<br>" +
                wxString::Format("Current value is %lld, allowed range is: 0 - %lld <br>", value, count - 1) +
                "Following dialogs are usings this symbol: " + links + "<br><br>";
        }
        else
        {
            anyInvalid = true;
            ++m_errorCount;
            invalid += "<b>" + name + wxString::Format("</b> has INVALID value (%lld) <br>", value);
            invalid += used ? "Following dialogs are usings this symbol: " + links
                            : wxString("This symbol is not used by any dialog");
            invalid += "<br><br>";
        }
    }
    if (anyInvalid)
        show(QuorMessage(MSG_ERROR, "Invalid values", "Invalid values", invalid));
    if (anyUnused)
        show(QuorMessage(MSG_WARNING, "Symbol bits check", "Symbol bits check", unused + gaps + "<br><br>"));
    if (!gaps.empty())
        show(QuorMessage(MSG_WARNING, "Symbol bits check", "Symbol bits check",
                         "<font size='+2'><b>Check INI file</b></font><br><br>" + gaps + "<br><br>"));
}

void ConfigValidatorMgr::checkInvalidChannels(STDataModelBase* model)
{
    if (!model)
        model = m_model;
    if (!model || !m_description)
        return;
    ChannelCollision check;
    const wxArrayString entries = check.detectInvalidChannels(model, &m_description->getSymbolTable());
    if (entries.empty())
        return;
    m_invalidChannelCount = int(entries.size());
    const wxString html = rulesInvalidChannelsHtml(entries);
    ++m_errorCount;
    show(QuorMessage(MSG_ERROR, "Invalid channels",
                     wxString::Format("%d channels are not set correctly", int(entries.size())), html));
}

void ConfigValidatorMgr::checkChannelCollisions(STDataModelBase* model)
{
    if (!model)
        model = m_model;
    if (!model || !m_description)
        return;
    ChannelCollision check;
    wxArrayString unchecked;
    const wxArrayString entries = check.detectCollisions(model, &m_description->getSymbolTable(), &unchecked);
    m_collisionCount = int(entries.size());
    if (!entries.empty())
    {
        ++m_errorCount;
        ValidationLinksIF* writer = ValidationLinksIF::get();
        show(QuorMessage(MSG_ERROR, "Channel collisions",
                         wxString::Format("%d pair(s) of outputs share one output: give each its own "
                                          "channel in the Output channels dialog",
                                          int(entries.size())),
                         writer ? writer->createCollisionHtmlMessage(entries) : wxString()));
    }
    if (!unchecked.empty())
    {
        const wxString names = wxJoin(unchecked, ',', 0);
        Logger::log(LOG_WARNING, "ConfigValidatorMgr::checkChannelCollisions(): not in the ECU description, "
                                 "ignition outputs not fully checked: " +
                                     names);
        show(QuorMessage(
            MSG_INFO, "Channel collisions not fully checked",
            "Not in the ECU description: " + wxJoin(unchecked, ',', 0),
            "Ignition outputs were not fully checked for collisions; the ECU description lacks: <b>" +
                rulesHtmlEscape(wxJoin(unchecked, ',', 0)) + "</b>"));
    }
}

ConfigValidatorMgr::ButtonState ConfigValidatorMgr::getButtonState() const
{
    Logger::logf(LOG_MESSAGE, "m_errorCount: %d, m_warningCount: %d", m_errorCount, m_warningCount);
    const int e = m_errorCount;
    const int w = m_warningCount;
    if (e + w == 0)
        return BS_OK;
    if (e > 1)
        return BS_ERRORS;
    if (e == 1)
        return BS_ONE_ERROR;
    if (w > 3)
        return BS_WARNINGS;
    if (w == 3)
        return BS_THREE_WARNINGS;
    return BS_OK;
}
