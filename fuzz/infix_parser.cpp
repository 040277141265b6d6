// Fuzzes the infix expression parser (strict and lenient), the desk calculator and the statement evaluator.
#include "common/Eval.h"
#include "common/ExpressionParser.h"
#include "common/TextChars.h"
#include "fuzz/FuzzFiles.h"

#include <wx/log.h>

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
    static wxLogNull* quiet = new wxLogNull;
    (void)quiet;
    std::string bytes(reinterpret_cast<const char*>(data), size);
    wxString formula = TextChars::fromUtf8(bytes.data(), bytes.size());
    if (formula.empty() && size > 0)
    {
        formula = wxString(bytes.data(), wxConvISO8859_1, bytes.size());
    }
    ExpressionParser parser;
    parser.addConstant("x", 5);
    parser.parse(formula, false, false);
    try
    {
        parser.parse(formula, false, true);
    }
    catch (const ExpressionException&)
    {
    }
    Eval eval;
    try
    {
        eval.evaluate(formula);
    }
    catch (const SyntaxError&)
    {
    }
    catch (const ZeroDivideException&)
    {
    }
    // Evaluation without a table: names are statements it skips, so nothing is logged per input.
    Evaluation evaluation;
    evaluation.calculate(formula);
    return 0;
}
