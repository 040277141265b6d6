// References to realtime values in the texts of an expression grid: "${" + name + "}". The helper finds
// the names a text refers to and fills the references with formatted values of the realtime table.
#pragma once

#include "common/Containers.h"

#include <wx/string.h>

class QuorExpressionGridWidgetHelper
{
public:
    /// Values below this show as "NA" (the ECU's marker of a value it does not have).
    static constexpr double NotAvailableBelow = -999999.0;

    /// Adds the name of every reference of `text` to `names` and returns how many references it holds
    /// (a repeated one counted each time). A "${" without a later "}" is no reference.
    static int getVariablesFromString(const wxString& text, StringSet& names);
    /// True and the value when the table holds `name`.
    static bool getValue(DoubleHash& table, const wxString& name, double& value);
    /// Replaces every reference of a name of `names` that the table holds by its value with `decimals`
    /// decimals (0 to 10; "NA" below -999999); other references stay as written.
    static void replaceRTVariables(DoubleHash& table, const StringSet& names, wxString* text, int decimals);
    /// The value text of one substitution.
    static wxString formatValue(double value, int decimals);
};
