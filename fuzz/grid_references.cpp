// Feeds arbitrary cell texts of an expression grid to the reference scan and the value substitution, with
// NaN, infinite, huge and missing-value markers and any count of decimals: no text may crash, the scan
// counts no more references than the text can hold, and the result grows only by the value texts.
#include "common/TextChars.h"
#include "fuzz/FuzzFiles.h"
#include "widgets/multi/ExpressionGridHelper.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzfiles::quietStart();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const int decimals = static_cast<int8_t>(data[0]);
    const wxString text = TextChars::fromUtf8(reinterpret_cast<const char*>(data + 1), size - 1);
    StringSet names;
    const int count = QuorExpressionGridWidgetHelper::getVariablesFromString(text, names);
    if (count < static_cast<int>(names.size()) || static_cast<size_t>(count) * 3 > text.length())
        abort();
    const double values[] = {
        std::nan(""), std::numeric_limits<double>::infinity(), -1e300, 1e300, -1000000, -999999, 12.34};
    size_t index = 0;
    DoubleHash table;
    for (const wxString& name : names)
        table[name] = values[index++ % (sizeof values / sizeof values[0])];
    wxString filled = text;
    QuorExpressionGridWidgetHelper::replaceRTVariables(table, names, &filled, decimals);
    // The widest value text: 1e300 with ten decimals.
    if (filled.length() > text.length() + static_cast<size_t>(count) * 330)
        abort();
    return 0;
}
