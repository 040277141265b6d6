// Reading typed values of the dialog fields and the limits a configuration element can hold.
#pragma once

#include <wx/string.h>

class Symbol;

namespace FieldValue {

/// True when the whole text (white space around it allowed) is one finite decimal number in C notation;
/// a text that merely starts with a number, an empty text, NaN and infinities are refused.
bool parse(const wxString& text, double& value);

/// The physical values the symbol's raw storage can hold, lowest first. A value beyond them would wrap
/// when stored, so a field never writes one. Float storage has no limits but finiteness.
void rawLimits(const Symbol& symbol, double& lowest, double& highest);

/// The value text as the field shows it: fixed point with the symbol's digits.
wxString format(double value, int digits);

} // namespace FieldValue
