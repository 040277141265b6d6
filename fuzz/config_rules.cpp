// Feeds arbitrary bytes to the rules file reader (from memory, and as the data file the updater may replace,
// read by its path: both must agree), then runs every rule it read through the rule engine
// over an empty configuration: a refused document must leave the rules as they were, and nothing read may
// crash the evaluation.
#include "common/DirHelper.h"
#include "firmware/config/rules/ConfigCriteria.h"
#include "firmware/config/rules/ConfigValidatorMgr.h"
#include "fuzz/FuzzFiles.h"
#include "parsers/MTConfigData.h"

#include <wx/init.h>
#include <wx/log.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {
const char kKnown[] = "<ConfigCriteria><Validate><Rule key=\"k\"><Item type=\"ok\">1</Item></Rule></Validate>"
                      "<Variables><Item key=\"v\">2</Item></Variables></ConfigCriteria>";
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzfiles::quietStart();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ConfigCriteriaData rules;
    wxString error;
    if (!ConfigCriteriaParser::parseData(rules, kKnown, sizeof(kKnown) - 1, "known", error))
        abort();
    const bool ok =
        ConfigCriteriaParser::parseData(rules, reinterpret_cast<const char*>(data), size, "fuzz", error);
    if (!ok && (rules.m_rules.size() != 1 || rules.m_variableNames.size() != 1 || error.empty()))
        abort();
    if (ok && !error.empty())
        abort();
    static const wxString folder = fuzzfiles::folder("rules");
    DirHelper::SetPath(DH_CONFIG, folder);
    fuzzfiles::put(folder + "/rules.xml", std::string(reinterpret_cast<const char*>(data), size));
    ConfigCriteriaData fromFile;
    wxString fileError;
    if (ConfigCriteriaParser::parse(fromFile, "rules.xml", fileError) != ok || (!ok && fileError.empty()) ||
        (ok && fromFile.m_rules.size() != rules.m_rules.size()))
        abort();

    MTConfigData description;
    ConfigValidatorMgr validator(&rules, &description);
    VariableDataDH values;
    validator.validate(values);
    StringHash findings;
    validator.validate(findings);
    validator.getButtonState();
    for (const auto& rule : rules.m_rules)
        rule->getErrorMsg();
    return 0;
}
