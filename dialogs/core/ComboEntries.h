// The entries of a bit-field drop-down: one per raw value, named by the description or numbered.
#pragma once

#include <wx/arrstr.h>

class Symbol;

namespace ComboEntries {

/// 2^bits entries; entry i is the i-th value name when there is one, else i + BitOfs in decimal.
wxArrayString build(const Symbol& symbol);
/// What the list offers: the entries in order without "INVALID" (exact), "Other" (any case) and repeats.
wxArrayString shown(const wxArrayString& entries);
/// The raw value of a chosen text: its first entry, so a repeated name writes the lower raw value; -1
/// when no entry bears it.
int rawValueOf(const wxArrayString& entries, const wxString& text);

} // namespace ComboEntries
