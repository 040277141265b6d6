// The table fields of the shipped descriptions, as the table tests give them to a test table.
#pragma once

#include <ostream>

namespace tablefields {

/// A table field as a description gives it: scale, translate, limits and digits of its cells.
struct HeldField
{
    const char* name;
    double scale;
    double translate;
    double lo;
    double hi;
    int digits;
};

inline std::ostream& operator<<(std::ostream& out, const HeldField& f)
{
    return out << f.name;
}

// k7 1.2.23 (compiled/k7-1.2.23), the sample 1.1.90 (resources/sample) and the user-placed 1.1.89
// (tests/support/data) share these table formats.
inline const HeldField HeldFields[] = {
    {"k7_1_2_23_sparkTable", 0.25, 0, 0, 255, 0},
    {"k7_1_2_23_lambdaTable", 0.00390625, 73, 0, 255, 3},
    {"k7_1_2_23_veTable", 1, 0, 0, 255, 0},
    {"sample_sparkTable_and_advanceTable", 0.25, 0, 0, 63.75, 2},
    {"sample_lambdaTable_and_afrTable", 0.00390625, 73, 0.28, 1.29, 3},
    {"sample_boostRefDCTgtDepending", 0.392, 0, 0, 99.96, 1},
};

/// A table field whose raw numbers become values through the description's formulas; `value` is the
/// from-raw formula, computed here on its own.
struct FormulaField
{
    HeldField held;
    const char* fromRaw;
    const char* toRaw;
    double (*value)(double raw);
};

inline std::ostream& operator<<(std::ostream& out, const FormulaField& f)
{
    return out << f.held.name;
}

// 1.2.23's lambda tables (compiled/k7-1.2.23) of either width: values fall as raw numbers rise, a step
// apart that grows from one raw number to the next.
inline const FormulaField FormulaFields[] = {
    {{"k7_1_2_23_lambdaTable_formula", 1, 0, 0, 255, 3},
     "3763.142578125 / (x + 200)",
     "3763.142578125 / x - 200",
     [](double raw) { return 3763.142578125 / (raw + 200); }},
    {{"k7_1_2_23_lambdaTable_narrow_formula", 1, 0, 0, 255, 3},
     "255 / (x + 200)",
     "255 / x - 200",
     [](double raw) { return 255 / (raw + 200); }},
};

} // namespace tablefields
