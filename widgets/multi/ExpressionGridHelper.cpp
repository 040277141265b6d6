/*
 * Finds the "${name}" references in a text and swaps them for formatted numbers. The grid widget
 * collects the names once, when it builds its cells, and then has the references filled from the
 * live table at each refresh, without parsing again.
 */
#include "widgets/multi/ExpressionGridHelper.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

int QuorExpressionGridWidgetHelper::getVariablesFromString(const wxString& text, StringSet& names)
{
    int found = 0;
    size_t from = 0;
    while (true)
    {
        const size_t start = text.find("${", from);
        if (start == wxString::npos)
            break;
        const size_t end = text.find('}', start + 2);
        if (end == wxString::npos)
            break;
        // For "${a}+${b}" the first round has start 0 and end 3, so the name is the one character
        // at index 2.
        names.insert(text.substr(start + 2, end - start - 2));
        ++found;
        from = end + 1;
    }
    return found;
}

bool QuorExpressionGridWidgetHelper::getValue(DoubleHash& table, const wxString& name, double& value)
{
    const auto entry = table.find(name);
    if (entry == table.end())
        return false;
    value = entry->second;
    return true;
}

wxString QuorExpressionGridWidgetHelper::formatValue(double value, int decimals)
{
    if (value < NotAvailableBelow)
        return "NA";
    // The description gives 0 or more decimals; a wild count must not reach the format unbounded.
    const int places = std::clamp(decimals, 0, 10);
    // The largest double has 309 integer digits, which fit in 512 together with the point and 10
    // decimals.
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, "%.*f", places, value);
    return wxString::FromAscii(buffer);
}

void QuorExpressionGridWidgetHelper::replaceRTVariables(DoubleHash& table, const StringSet& names,
                                                        wxString* text, int decimals)
{
    if (!text)
        return;
    for (const wxString& name : names)
    {
        double value = 0;
        if (!getValue(table, name, value))
            continue;
        text->Replace("${" + name + "}", formatValue(value, decimals), true);
    }
}
