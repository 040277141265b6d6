#include "firmware/config/rules/ConfigCriteria.h"

#include "common/DirHelper.h"
#include "common/Logger.h"
#include "common/QuietWxLog.h"
#include "common/wxXmlHelper.h"

#include <wx/ffile.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/tokenzr.h>
#include <wx/xml/xml.h>

#include <cstring>
#include <string>

const wxString ConfigCriteria::ALLOWED_MIN_FW = "0.0.0";
const wxString ConfigCriteria::ALLOWED_MAX_FW = "9.9.99";

wxIMPLEMENT_DYNAMIC_CLASS(ConfigCriteriaData, wxObject);

namespace {

// An element's text is its first child node exactly as stored; an element without content reads as
// empty text.
wxString criteriaText(const wxXmlNode* node)
{
    const wxXmlNode* first = node->GetChildren();
    return first ? first->GetContent() : wxString();
}

// The framework's tokenizer in its default mode: with "," an empty name between two commas is kept and a
// trailing comma adds nothing.
wxArrayString criteriaSplit(const wxString& text)
{
    wxArrayString names;
    wxStringTokenizer tokens(text, ",");
    while (tokens.HasMoreTokens())
        names.Add(tokens.GetNextToken());
    return names;
}

wxArrayString criteriaVariables(wxString text)
{
    if (text.empty())
        return wxArrayString();
    text.Replace(" ", "");
    return criteriaSplit(text);
}

// Collects what the XML reader logs, without time stamps, instead of showing it.
class CriteriaLogCollector : public wxLog
{
public:
    wxString m_text;

protected:
    void DoLogRecord(wxLogLevel, const wxString& message, const wxLogRecordInfo&) override
    {
        if (!m_text.empty())
            m_text += "; ";
        m_text += message;
    }
};

void criteriaDeleteSymbols(SymbolTable& table)
{
    for (auto& entry : table)
        delete entry.second;
    table.clear();
}

} // namespace

ConfigCriteria::ConfigCriteria(const wxString& key, const wxString& errorMsg, const wxString& warningMsg,
                               ConfigCriteriaType type, const wxArrayString& variables,
                               const wxArrayString& iniSymbols)
    : m_key(key), m_errorMsg(errorMsg), m_warningMsg(warningMsg), m_variables(variables), m_type(type),
      m_minFw(ALLOWED_MIN_FW), m_maxFw(ALLOWED_MAX_FW), m_iniSymbols(iniSymbols)
{
}

wxString ConfigCriteria::getErrorMsg() const
{
    if (m_matchedItemIndex < 0 || size_t(m_matchedItemIndex) >= m_items.size())
        return m_errorMsg;
    const wxString& own = m_items[size_t(m_matchedItemIndex)].m_message;
    return own.empty() ? m_errorMsg : m_errorMsg + own;
}

ConfigCriteriaData::~ConfigCriteriaData()
{
    clearAll();
}

void ConfigCriteriaData::clearAll()
{
    m_rules.clear();
    criteriaDeleteSymbols(m_variables);
    m_variableNames.clear();
    criteriaDeleteSymbols(m_replaceRules);
    m_replaceRuleNames.clear();
    m_fwRules.clear();
}

void ConfigCriteriaData::swap(ConfigCriteriaData& other)
{
    m_rules.swap(other.m_rules);
    std::swap(m_variables, other.m_variables);
    m_variableNames.swap(other.m_variableNames);
    std::swap(m_replaceRules, other.m_replaceRules);
    m_replaceRuleNames.swap(other.m_replaceRuleNames);
    std::swap(m_fwRules, other.m_fwRules);
}

bool ConfigCriteriaParser::parse(ConfigCriteriaData& data, const wxString& fileName)
{
    wxString error;
    return parse(data, fileName, error);
}

bool ConfigCriteriaParser::parse(ConfigCriteriaData& data, const wxString& fileName, wxString& error)
{
    const wxString path = DirHelper::GetPath(DH_CONFIG, true) + fileName;
    std::string raw;
    bool readable = false;
    bool tooLarge = false;
    {
        QuietWxLog quiet;
        wxFFile file;
        if (wxFileName::FileExists(path) && file.Open(path, "rb"))
        {
            const wxFileOffset length = file.Length();
            if (length > wxFileOffset(MaxFileSize))
                tooLarge = true;
            else if (length >= 0)
            {
                raw.resize(size_t(length));
                readable = raw.empty() || file.Read(&raw[0], raw.size()) == raw.size();
            }
        }
    }
    if (tooLarge)
        error = wxString::Format("%s: the file is larger than %zu bytes", path, MaxFileSize);
    else if (!readable)
        error = path + ": cannot be read";
    if (!error.empty() || !parseData(data, raw.data(), raw.size(), path, error))
    {
        Logger::log(LOG_ERROR, "ConfigCriteriaParser::parse() rules not read: " + error);
        return false;
    }
    return true;
}

bool ConfigCriteriaParser::parseData(ConfigCriteriaData& data, const char* bytes, size_t size,
                                     const wxString& source, wxString& error)
{
    error.clear();
    if (size > MaxFileSize)
    {
        error = wxString::Format("%s: the file is larger than %zu bytes", source, MaxFileSize);
        return false;
    }
    wxString screened;
    if (!wxXmlHelper::ScreenDocument(bytes, size, ConfigCriteriaParser::MaxDepth,
                                     "rules files are UTF-8 text", screened))
    {
        error = source + ": " + screened;
        return false;
    }
    wxXmlDocument document;
    {
        // The XML reader reports the line of a fault through the log; take it into the error instead.
        CriteriaLogCollector collector;
        wxLog* previous = wxLog::SetActiveTarget(&collector);
        wxMemoryInputStream in(bytes, size);
        const bool loaded = size > 0 && document.Load(in, "UTF-8", wxXMLDOC_KEEP_WHITESPACE_NODES);
        wxLog::SetActiveTarget(previous);
        wxString messages = collector.m_text;
        if (!loaded || !document.IsOk())
        {
            messages.Trim().Trim(false);
            error = source + ": " + (messages.empty() ? wxString("not an XML document") : messages);
            return false;
        }
    }
    wxXmlNode* root = document.GetRoot();
    if (!root || root->GetName() != "ConfigCriteria")
    {
        error = wxString::Format("%s: line %d: the root element is not ConfigCriteria", source,
                                 root ? root->GetLineNumber() : 0);
        return false;
    }
    // Read into a fresh object and take it over whole: a second read of a file replaces the first instead
    // of adding its rules once more.
    ConfigCriteriaData read;
    for (wxXmlNode* child = root->GetChildren(); child; child = child->GetNext())
    {
        if (child->GetType() != wxXML_ELEMENT_NODE)
            continue;
        const wxString& name = child->GetName();
        if (name == "Variables")
            parseItem(child, read.m_variables, read.m_variableNames);
        else if (name == "Validate")
            parseRules(child, read.m_rules);
        else if (name == "ReplaceRules")
            parseItem(child, read.m_replaceRules, read.m_replaceRuleNames);
        else if (name == "FwRules")
            parseFwRules(child, read.m_fwRules);
    }
    data.swap(read);
    return true;
}

void ConfigCriteriaParser::parseRules(wxXmlNode* validate, ConfigCriteriaArray& rules)
{
    for (wxXmlNode* node = validate->GetChildren(); node; node = node->GetNext())
    {
        if (node->GetType() != wxXML_ELEMENT_NODE || node->GetName() != "Rule")
            continue;
        const wxArrayString variables = criteriaVariables(node->GetAttribute("var", wxString()));
        wxArrayString iniSymbols;
        const wxString ini = node->GetAttribute("inisymbols", wxString());
        if (!ini.empty())
        {
            iniSymbols = criteriaSplit(ini);
            for (wxString& name : iniSymbols)
                name.Trim().Trim(false);
        }
        const ConfigCriteria::ConfigCriteriaType type = node->GetAttribute("type", wxString()) == "ALL_ERROR"
                                                            ? ConfigCriteria::ALL_ERROR
                                                            : ConfigCriteria::FIRST_MATCH;
        auto rule = std::make_unique<ConfigCriteria>(
            node->GetAttribute("key", wxString()), node->GetAttribute("errorMsg", wxString()),
            node->GetAttribute("warningMsg", wxString()), type, variables, iniSymbols);
        rule->m_minFw = node->GetAttribute("minfw", ConfigCriteria::ALLOWED_MIN_FW);
        rule->m_maxFw = node->GetAttribute("maxfw", ConfigCriteria::ALLOWED_MAX_FW);
        parseRuleItem(node, *rule);
        rules.push_back(std::move(rule));
    }
}

void ConfigCriteriaParser::parseRuleItem(wxXmlNode* rule, ConfigCriteria& criteria)
{
    for (wxXmlNode* node = rule->GetChildren(); node; node = node->GetNext())
    {
        if (node->GetType() != wxXML_ELEMENT_NODE)
            continue;
        if (node->GetName() == "ErrorDetail")
        {
            criteria.setHtmlErrorMsg(criteriaText(node));
        }
        else if (node->GetName() == "Item")
        {
            const wxString typeText = node->GetAttribute("type", wxString());
            int type;
            if (typeText == "ok")
                type = ConfigCriteriaRange::TYPE_OK;
            else if (typeText == "warning")
                type = ConfigCriteriaRange::TYPE_WARNING;
            else if (typeText == "error")
                type = ConfigCriteriaRange::TYPE_ERROR;
            else
                return;
            const wxString var = node->GetAttribute("var", wxString());
            const wxArrayString variables = var.empty() ? criteria.m_variables : criteriaVariables(var);
            criteria.m_items.emplace_back(type, criteriaText(node), node->GetAttribute("msg", wxString()),
                                          variables);
        }
    }
}

void ConfigCriteriaParser::parseItem(wxXmlNode* parent, SymbolTable& table, wxArrayString& names)
{
    for (wxXmlNode* node = parent->GetChildren(); node; node = node->GetNext())
    {
        if (node->GetType() == wxXML_ELEMENT_NODE && node->GetName() == "Item")
            fillSymbolhash(node, table, names);
    }
}

void ConfigCriteriaParser::fillSymbolhash(wxXmlNode* item, SymbolTable& table, wxArrayString& names)
{
    const wxString key = item->GetAttribute("key", wxString());
    if (key.empty())
        return;
    auto* symbol = new Symbol;
    symbol->setExpr(key, criteriaText(item));
    auto found = table.find(key);
    if (found != table.end())
    {
        delete found->second;
        found->second = symbol;
    }
    else
        table[key] = symbol;
    names.Add(key);
}

void ConfigCriteriaParser::parseFwRules(wxXmlNode* fwRules, FwRulesHash& rules)
{
    for (wxXmlNode* item = fwRules->GetChildren(); item; item = item->GetNext())
    {
        if (item->GetType() != wxXML_ELEMENT_NODE || item->GetName() != "Item")
            continue;
        const wxString version = item->GetAttribute("fw", wxString());
        if (version.empty())
            continue;
        for (wxXmlNode* rule = item->GetChildren(); rule; rule = rule->GetNext())
        {
            if (rule->GetType() != wxXML_ELEMENT_NODE || rule->GetName() != "Rule")
                continue;
            const wxString key = rule->GetAttribute("key", wxString());
            if (key.empty())
                continue;
            for (wxXmlNode* upgrade = rule->GetChildren(); upgrade; upgrade = upgrade->GetNext())
            {
                if (upgrade->GetType() != wxXML_ELEMENT_NODE || upgrade->GetName() != "Upgrade" ||
                    !upgrade->GetChildren())
                    continue;
                const wxString expression = criteriaText(upgrade);
                if (expression.empty())
                    continue;
                StringHash one;
                one[key] = expression;
                rules[version].Add(one);
            }
        }
    }
}
