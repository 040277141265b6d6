// Feeds arbitrary bytes to the rules file reader, then runs every rule it read through the rule engine
// over an empty configuration: a refused document must leave the rules as they were, and nothing read may
// crash the evaluation.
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
    wxTheAssertHandler = nullptr;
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
