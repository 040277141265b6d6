// Fuzzes the log search's expression check and the search itself: any text is checked, and a text that
// passes runs as the condition over a few records, whose verdicts become sections.
#include "common/RPNParser.h"
#include "common/Section.h"
#include "common/TextChars.h"
#include "common/VariableData.h"
#include "fuzz/FuzzFiles.h"
#include "loghistory/LogHistorySearch.h"

#include <cstddef>
#include <cstdint>

// The program log stays silent: a line written per input would cost more than the reading.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzfiles::quietStart();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const wxString expression = TextChars::fromUtf8(reinterpret_cast<const char*>(data), size);
    wxString message;
    if (!LogHistorySearch::checkExpression(expression, message))
    {
        if (message.empty())
            __builtin_trap();
        return 0;
    }
    SectionArray sections;
    LogHistorySearch search(expression, 7, &sections);
    DoubleHash record;
    VariableDataDH variables(&record);
    RPNParser parser;
    parser.setShowExceptions(false);
    parser.setVariableData(&variables);
    RPNFormula condition(expression);
    for (int i = 0; i < 8; ++i)
    {
        record["rtidx"] = i;
        record["rpm"] = 1000 + 250 * i;
        record["map"] = 30 + i;
        const double verdict = parser.calculate(condition);
        search.processData(record, verdict > 0);
    }
    for (size_t i = 0; i < sections.size(); ++i)
    {
        const Section& s = sections[i];
        if (s.begin > s.end || s.begin < 0 || s.end > 7)
            __builtin_trap();
    }
    return 0;
}
