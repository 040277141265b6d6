#include "firmware/config/ConfigPositionName.h"

#include <wx/arrstr.h>

#include <algorithm>

namespace {
/// Bytes the symbol takes on its page; 0 for symbols with no bytes of their own.
int storedSize(const Symbol& symbol)
{
    if (symbol.m_offset < 0 || (!symbol.m_expr.empty() && symbol.m_bitLo == -1))
        return 0;
    if (symbol.m_order != 0)
        return symbol.elementSize() * std::max(1, symbol.m_shape[0]) * std::max(1, symbol.m_shape[1]);
    return std::clamp(symbol.m_sizeOf, 1, 4);
}
} // namespace

wxString configPositionName(const SymbolTable& symbols, int page, int offset)
{
    wxArrayString names;
    for (const auto& entry : symbols)
    {
        const Symbol* symbol = entry.second;
        if (!symbol || symbol->m_pageNo != page)
            continue;
        const int size = storedSize(*symbol);
        if (size == 0 || offset < symbol->m_offset || offset >= symbol->m_offset + size)
            continue;
        if (symbol->m_order == 0)
        {
            names.Add(entry.first);
            continue;
        }
        const int index = (offset - symbol->m_offset) / symbol->elementSize();
        const int cols = std::max(1, symbol->m_shape[0]);
        if (symbol->m_shape[1] > 1)
            names.Add(wxString::Format("%s[%d] (row %d, column %d)", entry.first, index, index / cols + 1,
                                       index % cols + 1));
        else
            names.Add(wxString::Format("%s[%d]", entry.first, index));
    }
    if (names.empty())
        return wxString::Format("page %d, offset %d", page, offset);
    // Table cells first (a scalar may name the same byte of a table), each kind by name.
    std::sort(names.begin(), names.end(), [](const wxString& a, const wxString& b) {
        const bool cellA = a.Contains("[");
        const bool cellB = b.Contains("[");
        return cellA != cellB ? cellA : a < b;
    });
    wxString joined;
    for (const wxString& name : names)
        joined += (joined.empty() ? "" : " / ") + name;
    return joined;
}
