#include "firmware/config/ConfigPositionName.h"

#include "data/STDataModel.h"
#include "parsers/EditorDescs.h"
#include "parsers/MTConfigData.h"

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
/// A cell of a table `cols` cells wide as the names tell it: "ve[21] (row 2, column 6)".
wxString cellText(const wxString& table, int index, int cols)
{
    return wxString::Format("%s[%d] (row %d, column %d)", table, index, index / cols + 1, index % cols + 1);
}
} // namespace

namespace {
/// The axis value at `index` with its unit ("2400 rpm"): the bins' own, else that of the live value the
/// axis follows. Empty when the model has no such bin.
wxString binText(MTConfigData& description, STDataModelBase& model, const wxString& binsName,
                 const wxString& liveName, int index)
{
    const Symbol* bins = description.getSymbol(binsName);
    if (!bins || index < 0 || index >= std::max(1, bins->m_shape[0]) * std::max(1, bins->m_shape[1]))
        return wxString();
    const double value = model.getViewerDataByIndex(*bins, static_cast<unsigned>(index));
    wxString unit = bins->m_units;
    // A computed live value keeps its unit as the first text of its line.
    if (unit.empty())
        if (const Symbol* live = description.getSymbol(liveName))
            unit = live->m_units.empty() ? live->m_channelText1 : live->m_units;
    wxString text = wxString::Format("%g", value);
    if (!unit.empty())
        text += " " + unit;
    return text;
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
            names.Add(cellText(entry.first, index, cols));
        else
            names.Add(wxString::Format("%s[%d]", entry.first, index));
    }
    if (names.empty())
        return wxString::Format("page %d, offset %d", page, offset);
    // A scalar shown also in another form under its name with a suffix ("primePulse_raw") is one value:
    // named once.
    wxArrayString distinct;
    for (const wxString& name : names)
    {
        bool alias = false;
        for (const wxString& other : names)
            alias = alias || (other != name && !other.Contains("[") && name.StartsWith(other + "_"));
        if (!alias)
            distinct.Add(name);
    }
    names = distinct;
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

wxString configPositionName(MTConfigData& description, STDataModelBase* model, int page, int offset)
{
    wxString name = configPositionName(description.getSymbolTable(), page, offset);
    if (!model)
        return name;
    // The first table cell named gets its axis values: the table editor that shows it names its bins.
    for (const auto& entry : description.m_tableEditors)
    {
        const QuorTableDesc* editor = entry.second;
        const Symbol* table = editor ? description.getSymbol(editor->zSTSymbol) : nullptr;
        if (!table || table->m_order == 0 || table->m_pageNo != page || table->m_shape[1] <= 1 ||
            offset < table->m_offset || offset >= table->m_offset + storedSize(*table))
            continue;
        const int index = (offset - table->m_offset) / table->elementSize();
        const int cols = std::max(1, table->m_shape[0]);
        const wxString load =
            binText(description, *model, editor->ySTSymbol, editor->yRTSymbol, index / cols);
        const wxString speed =
            binText(description, *model, editor->xSTSymbol, editor->xRTSymbol, index % cols);
        const wxString cell = cellText(table->getName(), index, cols);
        if (load.empty() || speed.empty() || !name.Contains(cell))
            continue;
        name.Replace(cell, cell + " at " + load + wxString::FromUTF8(" \u00D7 ") + speed, false);
        break;
    }
    return name;
}
