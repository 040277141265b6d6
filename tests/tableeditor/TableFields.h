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

} // namespace tablefields
