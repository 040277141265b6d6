// Feeds arbitrary bytes to the trigger settings rule file reader and validates with the rules it kept: it
// never crashes, keeps no rule without a check, and every failed rule it reports carries a message.
#include "common/Logger.h"
#include "dialogs/outputs/TriggerSettingsValidator.h"
#include "fuzz/FuzzFiles.h"

#include <wx/init.h>
#include <wx/log.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzfiles::silentStart();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    DoubleHash values;
    values["teeth"] = 58;
    values["cylinders"] = 4;
    TriggerSettingsValidator_NT validator(values);
    validator.parseBytes(std::string(reinterpret_cast<const char*>(data), size), "fuzz.xml");
    for (const Rule& rule : validator.rules())
        if (rule.check.empty() || rule.message.empty())
            std::abort();
    std::vector<Rule> results;
    validator.validate(results);
    if (results.size() > validator.rules().size())
        std::abort();
    for (const Rule& rule : results)
        if (rule.message.empty())
            std::abort();
    return 0;
}
