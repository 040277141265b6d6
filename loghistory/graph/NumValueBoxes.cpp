/*
 * Decides whether a displayed number has moved and builds the texts that show it, with FormatValue
 * as the one step through which descriptor formats reach printf-style formatting.
 */
#include "loghistory/graph/NumValueBoxes.h"

#include "common/Descriptors.h"

#include <cmath>
#include <cstdlib>

bool NumValueBoxes::IsChangedValue(double v)
{
    const double old = lastValue;
    lastValue = v;
    return !(std::fabs(old - v) <= 0.001);
}

namespace loggraph {

wxString FormatValue(const wxString& format, double value)
{
    if (CSVConverter::isSafeFormat(format, false))
        return wxString::Format(format, value);
    // An integer conversion such as %d reads an int argument, so the double is cast first and 12.7
    // prints as 12.
    if (CSVConverter::isSafeFormat(format, true))
        return wxString::Format(format, static_cast<int>(value));
    return wxString::Format("%g", value);
}

wxString ValueBoxText(double value, const wxString& format, const wxString& unit, std::optional<double> scale,
                      int offset)
{
    wxString text = "(" + FormatValue(format, value) + " " + unit + ")";
    if (scale && std::fabs(1.0 - *scale) > 0.01)
        text << "x" << wxString::Format("%0.1f", *scale);
    // The sign comes from the literal, so abs drops it from the number: -20 gives "+20px".
    if (offset != 0)
        text << (offset < 0 ? "+" : "-") << wxString::Format("%ipx", std::abs(offset));
    return text;
}

wxString ValueBoxStatText(double max, double min, const wxString& format)
{
    return "Max:\t" + FormatValue(format, max) + "\nMin:\t" + FormatValue(format, min);
}

} // namespace loggraph
