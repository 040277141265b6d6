/*
 * Checks typed numbers, works out the range a symbol's storage can represent, and formats values
 * for display. A caller can parse() a text and compare the result with rawLimits() before storing
 * it.
 */
#include "dialogs/core/FieldValue.h"

#include "data/symbols/Symbol.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace FieldValue {

bool parse(const wxString& text, double& value)
{
    const std::string s = text.ToStdString();
    const char* begin = s.c_str();
    while (*begin == ' ' || *begin == '\t')
        ++begin;
    // Hexadecimal floats, "inf" and "nan" are strtod's extensions, not typed numbers of a field.
    for (const char* p = begin; *p; ++p)
        if (!(std::isdigit(static_cast<unsigned char>(*p)) || *p == '.' || *p == '-' || *p == '+' ||
              *p == 'e' || *p == 'E' || *p == ' ' || *p == '\t'))
            return false;
    char* end = nullptr;
    // strtod signals overflow through errno but does not clear it, so an older error would refuse
    // a good number.
    errno = 0;
    const double parsed = std::strtod(begin, &end);
    if (end == begin || errno == ERANGE)
        return false;
    while (*end == ' ' || *end == '\t')
        ++end;
    // "1.5 2" passes the character check, but strtod stops after 1.5 and the remaining 2 refuses
    // the text.
    if (*end != '\0' || !std::isfinite(parsed))
        return false;
    value = parsed;
    return true;
}

void rawLimits(const Symbol& symbol, double& lowest, double& highest)
{
    if (symbol.m_float)
    {
        lowest = -std::numeric_limits<double>::max();
        highest = std::numeric_limits<double>::max();
        return;
    }
    const int bits = std::clamp(symbol.m_sizeOf, 1, 4) * 8;
    double rawLo = 0;
    double rawHi = std::ldexp(1.0, bits) - 1;
    if (symbol.m_signed)
    {
        rawLo = -std::ldexp(1.0, bits - 1);
        rawHi = std::ldexp(1.0, bits - 1) - 1;
    }
    // A negative scale turns the order round, so the converted ends are sorted. A signed one-byte
    // symbol converts -128 and 127.
    const double a = symbol.rawToValue(rawLo);
    const double b = symbol.rawToValue(rawHi);
    lowest = std::min(a, b);
    highest = std::max(a, b);
}

wxString format(double value, int digits)
{
    // The inner call builds the pattern: two digits give "%.2f".
    return wxString::Format(wxString::Format("%%.%df", std::max(digits, 0)), value);
}

} // namespace FieldValue
