// Fuzzes the RPN formula evaluator: tokenising, conversion, evaluation and the variable lists of any text.
#include "common/RPNParser.h"
#include "common/TextChars.h"
#include "common/VariableData.h"

#include <cstddef>
#include <cstdint>

// The cached calls, the variable lists and the uncached evaluation all run on each text, with no
// result checked, so only a crash or a sanitizer report counts as a failure.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Built on the first input and kept, since the static parser below holds on to this table.
    static VariableDataDH* vars = [] {
        auto* v = new VariableDataDH;
        v->addValue("rpm", 3000);
        v->addValue("map", 90);
        v->addValue("rpm[-1]", 2900);
        return v;
    }();
    static RPNParser* parser = [] {
        auto* p = new RPNParser;
        p->setVariableData(vars);
        p->setShowExceptions(false);
        return p;
    }();
    wxString formula = TextChars::fromUtf8(reinterpret_cast<const char*>(data), size);
    double result = 0;
    parser->calculate(formula, result);
    // The repeat meets whatever the first call left in the parser's cache.
    parser->calculate(formula, result);
    parser->getVariables(formula);
    parser->getPVariables(formula);
    parser->calculateNoCache(formula);
    // The parser outlives each input, so without this reset its cache could grow for the whole
    // run.
    if (parser->cacheSize() > 1000)
    {
        parser->reset();
    }
    return 0;
}
