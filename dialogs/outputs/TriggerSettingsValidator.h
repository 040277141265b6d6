// Checks of the trigger settings against rules kept outside the program: the rule file
// "TriggerSettingsValidation.xml" holds constants, derived variables (formulas) and rules, each rule a
// formula that must not be 0, with a severity and a message. A validation returns the rules that fail.
#pragma once

#include "common/Containers.h"
#include "common/ExpressionParser.h"
#include "common/InsertionOrderHash.h"

#include <wx/string.h>

#include <vector>

class wxXmlNode;

struct Rule
{
    /// 2 "error", 1 "warning", 0 any other type text; the row icon of the result window.
    int type = 0;
    wxString check;
    wxString message;
};

class TriggerSettingsValidatorBase
{
public:
    virtual ~TriggerSettingsValidatorBase() = default;
    virtual void parseXML(const wxString& path) = 0;
    /// Fills `results` with what failed.
    virtual void validate(std::vector<Rule>& results) = 0;
    virtual void setVariables(const DoubleHash&) {}
};

class TriggerSettingsValidator_NT : public TriggerSettingsValidatorBase
{
public:
    /// The file's name in the config folder.
    static const char* const FileName;
    /// Largest rule file read, and deepest element nesting taken from it.
    static constexpr size_t MaxFileBytes = 1024 * 1024;
    static constexpr int MaxDepth = 32;

    explicit TriggerSettingsValidator_NT(const DoubleHash& values);
    TriggerSettingsValidator_NT(const TriggerSettingsValidator_NT&) = delete;
    TriggerSettingsValidator_NT& operator=(const TriggerSettingsValidator_NT&) = delete;

    /// Reads the rule file in place of what an earlier read gave (the inputs stay); a file that cannot be
    /// read leaves no rules and says so in the program log, with the line where the reader stopped.
    void parseXML(const wxString& path) override;
    /// The same from the bytes of a file; `name` names it in the log.
    void parseBytes(const std::string& bytes, const wxString& name);
    /// Replaces every input value (the file's constants too).
    void setVariables(const DoubleHash& values) override;
    void setVariable(const wxString& name, double value);
    void validate(std::vector<Rule>& results) override;

    const std::vector<Rule>& rules() const { return m_rules; }
    const VariableList& variables() const { return m_variables; }

private:
    void parseVariables(wxXmlNode* section, const wxString& name);
    void parseRules(wxXmlNode* section, const wxString& name);
    void recalcDerivated();

    DoubleHash m_inputs;
    /// The names the file gave constants, taken out again when a file is read anew.
    std::vector<wxString> m_fileConstants;
    InsertionOrderHash<wxString, wxString> m_derived;
    VariableList m_variables;
    ExpressionParser m_parser;
    std::vector<Rule> m_rules;
};
