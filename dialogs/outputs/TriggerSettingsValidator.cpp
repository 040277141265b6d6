/*
 * Loads a rule file into memory and evaluates its formulas against the current inputs. Parsing
 * fills three stores: constants join the caller's values in m_inputs, formulas go to m_derived and
 * checks to m_rules. The setters change only m_inputs; recalcDerivated turns inputs and formulas
 * into m_variables, which the expression parser reads. validate runs that step first, so its
 * answers follow the latest inputs without a separate call.
 */
#include "dialogs/outputs/TriggerSettingsValidator.h"

#include "common/AtomicFile.h"
#include "common/Logger.h"
#include "dialogs/outputs/TriggerSettingsValues.h"

#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/xml/xml.h>

#include <algorithm>
#include <cmath>

const char* const TriggerSettingsValidator_NT::FileName = "TriggerSettingsValidation.xml";

namespace {

/// Keeps what the XML reader says (it names the line) for the log line.
class ReaderMessages : public wxLog
{
public:
    wxString text;

protected:
    void DoLogRecord(wxLogLevel, const wxString& message, const wxLogRecordInfo&) override
    {
        text += (text.empty() ? "" : "; ") + message;
    }
};

// The document is loaded with its whitespace text nodes, so the walks over children use this to
// pass over whatever is not the wanted element.
bool isElement(const wxXmlNode* node, const char* name)
{
    return node->GetType() == wxXML_ELEMENT_NODE && node->GetName() == name;
}

/// The deepest element nesting of the bytes, counted before the reader builds a tree of it (whose
/// destruction recurses once per level). Tags in comments or attribute values may make it larger than it
/// is, never smaller.
int nestingDepth(const std::string& bytes)
{
    int depth = 0;
    int deepest = 0;
    // Looks at pairs of bytes; i + 1 on the left keeps an empty string from wrapping the unsigned
    // size. For <a><b/></a> the depth goes 1, 2, 1, 0 and the result is 2.
    for (size_t i = 0; i + 1 < bytes.size(); ++i)
    {
        if (bytes[i] == '/' && bytes[i + 1] == '>')
            --depth;
        else if (bytes[i] != '<')
            continue;
        else if (bytes[i + 1] == '/')
            --depth;
        else if (bytes[i + 1] != '!' && bytes[i + 1] != '?')
            deepest = std::max(deepest, ++depth);
    }
    return deepest;
}

// The match is exact, so "Error" gives 0. The number doubles as the image index of the row in the
// result window, whose image list must keep the same order.
int ruleType(const wxString& text)
{
    if (text == "error")
        return 2;
    if (text == "warning")
        return 1;
    return 0;
}

} // namespace

// Members are built in the order of their declaration, so m_variables has to stay declared before
// m_parser, which is given its address.
TriggerSettingsValidator_NT::TriggerSettingsValidator_NT(const DoubleHash& values)
    : m_inputs(values), m_parser(&m_variables)
{
}

void TriggerSettingsValidator_NT::parseXML(const wxString& path)
{
    std::string bytes;
    wxString why;
    if (!AtomicFile::readAll(path, bytes, MaxFileBytes, &why))
    {
        m_rules.clear();
        Logger::log(LOG_WARNING, "Cannot open file: " + path + " (" + why + ")");
        return;
    }
    parseBytes(bytes, path);
}

void TriggerSettingsValidator_NT::parseBytes(const std::string& bytes, const wxString& name)
{
    // A file read again replaces what the last one gave; the caller's inputs stay.
    m_rules.clear();
    m_derived.clear();
    // Constants sit in m_inputs among the caller's values; the remembered names are what tells
    // them apart.
    for (const wxString& constant : m_fileConstants)
        m_inputs.erase(constant);
    m_fileConstants.clear();

    // Tested after the clearing above, so a file that is refused leaves no rules of the one
    // before. A depth of 32 passes, 33 does not.
    if (nestingDepth(bytes) > MaxDepth)
    {
        Logger::log(LOG_WARNING, wxString::Format("Cannot open file: %s (elements nested deeper than %d)",
                                                  name, MaxDepth));
        return;
    }
    // The stream reads straight from the caller's bytes without a copy, so they must outlive the
    // load.
    wxMemoryInputStream stream(bytes.data(), bytes.size());
    wxXmlDocument doc;
    ReaderMessages messages;
    // The log target is a local object: the previous one has to be back in place before any
    // return, or wxLog would keep a dangling pointer. It also must be back for later messages to
    // reach their usual target.
    wxLog* previous = wxLog::SetActiveTarget(&messages);
    const bool loaded = doc.Load(stream, "UTF-8", wxXMLDOC_KEEP_WHITESPACE_NODES) && doc.GetRoot();
    wxLog::SetActiveTarget(previous);
    if (!loaded)
    {
        wxString reason = messages.text;
        reason.Trim(true).Trim(false);
        Logger::log(LOG_WARNING, "Cannot open file: " + name +
                                     (reason.empty() ? wxString(" (not an XML file)") : " (" + reason + ")"));
        return;
    }
    wxXmlNode* root = doc.GetRoot();
    if (root->GetName() != "TriggerSettingsValidation")
        return;
    // Sections are taken in document order, but checks are only stored here and evaluated in
    // validate, so Rules may stand before the Variables they use.
    for (wxXmlNode* child = root->GetChildren(); child; child = child->GetNext())
    {
        if (isElement(child, "Variables"))
            parseVariables(child, name);
        else if (isElement(child, "Rules"))
            parseRules(child, name);
    }
}

void TriggerSettingsValidator_NT::parseVariables(wxXmlNode* section, const wxString& file)
{
    int count = 0;
    for (wxXmlNode* node = section->GetChildren(); node; node = node->GetNext())
    {
        if (!isElement(node, "Var"))
            continue;
        const wxString name = node->GetAttribute("name");
        const wxString type = node->GetAttribute("type");
        const wxString value = node->GetAttribute("value");
        if (name.empty() || type.empty() || value.empty())
        {
            Logger::log(LOG_WARNING,
                        wxString::Format("%s:%d: a Var without its name, type or value is skipped", file,
                                         node->GetLineNumber()));
            continue;
        }
        ++count;
        if (type == "expression")
            m_derived[name] = value;
        else if (type == "constant")
        {
            // A constant takes over an input of the same name. Text that does not begin with a
            // number gives 0, while "6.0 °" gives 6.
            m_inputs[name] = TriggerSettingsValues::leadingReal(value);
            m_fileConstants.push_back(name);
        }
    }
    Logger::logf(LOG_MESSAGE, "TriggerSettingsValidator::parseVariables: %d variables have been added",
                 count);
    recalcDerivated();
}

void TriggerSettingsValidator_NT::parseRules(wxXmlNode* section, const wxString& file)
{
    int count = 0;
    for (wxXmlNode* node = section->GetChildren(); node; node = node->GetNext())
    {
        if (!isElement(node, "Rule"))
            continue;
        Rule rule;
        const wxString type = node->GetAttribute("type");
        rule.check = node->GetAttribute("check");
        rule.message = node->GetAttribute("message");
        if (type.empty() || rule.check.empty() || rule.message.empty())
        {
            Logger::log(LOG_WARNING,
                        wxString::Format("%s:%d: a Rule without its type, check or message is skipped", file,
                                         node->GetLineNumber()));
            continue;
        }
        ++count;
        rule.type = ruleType(type);
        m_rules.push_back(rule);
    }
    Logger::logf(LOG_MESSAGE, "TriggerSettingsValidator::parseRules: %d rules have been parsed", count);
}

void TriggerSettingsValidator_NT::setVariables(const DoubleHash& values)
{
    m_inputs = values;
    // The names now belong to the caller's values; if they were kept, the next read of a file
    // would erase those values as old constants.
    m_fileConstants.clear();
}

void TriggerSettingsValidator_NT::setVariable(const wxString& name, double value)
{
    // m_variables does not follow until the next recalcDerivated.
    m_inputs[name] = value;
}

// Rebuilds the variable list from nothing: predefined constants, then inputs, then formulas. Each
// result is added before the next formula is parsed, so a formula can build on those evaluated
// ahead of it.
void TriggerSettingsValidator_NT::recalcDerivated()
{
    m_parser.reset();
    m_variables.clear();
    m_variables.addPredefConstants();
    for (const auto& input : m_inputs)
        m_variables.add(input.first, input.second);
    m_parser.setVariableList(&m_variables);
    for (const auto& derived : m_derived)
    {
        try
        {
            const double value = m_parser.parse(derived.second, false, true);
            m_variables.add(derived.first, value);
        }
        catch (const ExpressionException&)
        {
            // A formula that fails leaves no variable under its name, not even an input added
            // above, so no check can work with a value the formula did not give.
            m_variables.del(derived.first);
        }
    }
}

void TriggerSettingsValidator_NT::validate(std::vector<Rule>& results)
{
    recalcDerivated();
    results.clear();
    // Failures keep the order of the rules. A check fails on exactly 0 and holds on any other
    // number, so 0.5 or -1 passes.
    for (const Rule& rule : m_rules)
    {
        bool evaluated = true;
        double value = 0.0;
        try
        {
            value = m_parser.parse(rule.check, false, true);
        }
        catch (const ExpressionException&)
        {
            evaluated = false;
        }
        // NaN is no answer: a check that yields it cannot be said to hold.
        if (!evaluated || std::isnan(value))
        {
            // Reported as an error whatever the severity of the rule itself, with the formula in
            // the message in place of the rule's own text.
            Rule failed;
            failed.type = 2;
            failed.message = "Could not evaluate condition: " + rule.check;
            results.push_back(failed);
        }
        else if (value == 0.0)
            results.push_back(rule);
    }
}
