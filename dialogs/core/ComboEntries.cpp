/*
 * Turns a bit-field's description into drop-down texts and a chosen text back into its raw value.
 * rawValueOf() needs the full list from build(), where an entry's index is its raw value; shown()
 * drops entries and so shifts the indexes.
 */
#include "dialogs/core/ComboEntries.h"

#include "data/symbols/Symbol.h"

namespace ComboEntries {

wxArrayString build(const Symbol& symbol)
{
    wxArrayString entries;
    // Both ends count: bits 2 to 4 make 3 bits and so 8 entries.
    const int bits = symbol.m_bitHi - symbol.m_bitLo + 1;
    if (symbol.m_bitLo < 0 || bits < 1 || bits > 16)
        return entries;
    const int count = 1 << bits;
    for (int i = 0; i < count; ++i)
        entries.Add(i < static_cast<int>(symbol.m_bitFields.size())
                        ? symbol.m_bitFields[i]
                        : wxString::Format("%d", i + symbol.m_bitOfs));
    return entries;
}

wxArrayString shown(const wxArrayString& entries)
{
    wxArrayString list;
    for (const wxString& entry : entries)
    {
        if (entry == "INVALID" || entry.CmpNoCase("Other") == 0 || list.Index(entry, true) != wxNOT_FOUND)
            continue;
        list.Add(entry);
    }
    return list;
}

int rawValueOf(const wxArrayString& entries, const wxString& text)
{
    const int index = entries.Index(text, true);
    return index == wxNOT_FOUND ? -1 : index;
}

} // namespace ComboEntries
