// The rules file ("ConfigCriteria" XML) of a device kind in memory — helper variables, validation rules,
// replace rules and firmware-upgrade rules — and its reader ConfigCriteriaParser.
#pragma once

#include "common/Containers.h"
#include "common/InsertionOrderHash.h"
#include "data/symbols/Symbol.h"

#include <wx/arrstr.h>
#include <wx/object.h>
#include <wx/string.h>

#include <memory>
#include <vector>

class wxXmlNode;

/// One condition of a validation rule: holds when its expression is greater than 0.
class ConfigCriteriaRange
{
public:
    enum Type
    {
        TYPE_OK = 0,
        TYPE_WARNING = 1,
        TYPE_ERROR = 2
    };

    ConfigCriteriaRange(int type, const wxString& expression, const wxString& message,
                        const wxArrayString& variables)
        : m_expression(expression), m_type(type), m_message(message), m_variables(variables)
    {
    }

    wxString m_expression;
    int m_type;
    wxString m_message;
    /// Where the findings of this condition go; the rule's list when the item names none.
    wxArrayString m_variables;
};

/// One validation rule with its conditions in file order.
class ConfigCriteria
{
public:
    enum ConfigCriteriaType
    {
        FIRST_MATCH = 0,
        ALL_ERROR = 1
    };

    static const wxString ALLOWED_MIN_FW;
    static const wxString ALLOWED_MAX_FW;

    ConfigCriteria(const wxString& key, const wxString& errorMsg, const wxString& warningMsg,
                   ConfigCriteriaType type, const wxArrayString& variables, const wxArrayString& iniSymbols);

    /// The rule's error text, followed by the matched condition's own text when one is recorded.
    wxString getErrorMsg() const;
    void setHtmlErrorMsg(const wxString& html) { m_htmlErrorMsg = html; }
    const wxString& getHtmlErrorMsg() const { return m_htmlErrorMsg; }

    std::vector<ConfigCriteriaRange> m_items;
    wxString m_key;
    wxString m_errorMsg;
    wxString m_htmlErrorMsg;
    wxString m_warningMsg;
    wxArrayString m_variables;
    /// The condition whose own text getErrorMsg appends; the rule engine records it as it evaluates.
    mutable int m_matchedItemIndex = -1;
    ConfigCriteriaType m_type;
    wxString m_minFw;
    wxString m_maxFw;
    wxArrayString m_iniSymbols;
};

using ConfigCriteriaArray = std::vector<std::unique_ptr<ConfigCriteria>>;

/// Firmware version text to its upgrade rules, one {key: expression} map per rule, versions in file order.
using FwRulesHash = InsertionOrderHash<wxString, StringHashArray>;

/// One parsed rules file. Owns its rules and the symbols of its two tables.
class ConfigCriteriaData : public wxObject
{
public:
    ConfigCriteriaData() = default;
    ~ConfigCriteriaData() override;

    void clearAll();
    /// Exchanges the whole content with `other`.
    void swap(ConfigCriteriaData& other);

    ConfigCriteriaArray& getRules() { return m_rules; }
    const ConfigCriteriaArray& getRules() const { return m_rules; }
    SymbolTable& getVariables() { return m_variables; }
    wxArrayString& getVariableNames() { return m_variableNames; }
    SymbolTable& getReplaceRules() { return m_replaceRules; }
    wxArrayString& getReplaceRuleNames() { return m_replaceRuleNames; }
    FwRulesHash& getFwRules() { return m_fwRules; }
    const FwRulesHash& getFwRules() const { return m_fwRules; }

    ConfigCriteriaArray m_rules;
    /// Helper variables: name to a symbol holding name and expression; the names in file order.
    SymbolTable m_variables;
    wxArrayString m_variableNames;
    SymbolTable m_replaceRules;
    wxArrayString m_replaceRuleNames;
    FwRulesHash m_fwRules;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(ConfigCriteriaData);
};

/// Reads rules files. A file that is refused leaves the data as it was; a file that is read replaces it.
class ConfigCriteriaParser
{
public:
    ConfigCriteriaParser() = delete;

    /// Largest file accepted and deepest element nesting.
    static constexpr size_t MaxFileSize = 4 * 1024 * 1024;
    static constexpr int MaxDepth = 32;

    /// Reads `fileName` of the configuration folder into `data`; false when the file is refused (logged).
    static bool parse(ConfigCriteriaData& data, const wxString& fileName);
    /// The same, with the reason of a refusal (file, line where known, what is wrong) in `error`.
    static bool parse(ConfigCriteriaData& data, const wxString& fileName, wxString& error);
    /// Reads a rules document held in memory; `source` names it in `error`.
    static bool parseData(ConfigCriteriaData& data, const char* bytes, size_t size, const wxString& source,
                          wxString& error);

    static void parseRules(wxXmlNode* validate, ConfigCriteriaArray& rules);
    static void parseRuleItem(wxXmlNode* rule, ConfigCriteria& criteria);
    static void parseItem(wxXmlNode* parent, SymbolTable& table, wxArrayString& names);
    static void fillSymbolhash(wxXmlNode* item, SymbolTable& table, wxArrayString& names);
    static void parseFwRules(wxXmlNode* fwRules, FwRulesHash& rules);
};
