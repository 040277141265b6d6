/*
 * Names the configuration symbols behind the ignition output rows and rotates the outputs among
 * the rows in use. Both jobs read ign_out_dual first, because it decides which set of row symbols
 * applies. Values are read from and written to the data manager's model, cell (0, 0) of each
 * symbol.
 */
#include "dialogs/outputs/IgnitionOutputModel.h"

#include "common/Logger.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace IgnitionOutputModel {

namespace {

Symbol* findSymbol(const SymbolTable& symbols, const wxString& name)
{
    auto found = symbols.find(name);
    return found == symbols.end() ? nullptr : found->second;
}

int byteOf(STDataMgrBase& manager, const Symbol& symbol)
{
    return static_cast<int>(std::trunc(manager.getDataFromViewerModel(symbol, 0, 0))) & 0xFF;
}

} // namespace

// Index 3 gives "h2d3" in dual mode and "h23" otherwise.
wxString tableSymbol(bool dual, int index)
{
    return wxString::Format(dual ? "h2d%d" : "h2%d", index);
}

// The list stops early when a symbol the rest depends on is absent: empty without ign_out_dual,
// one name without ignchmax.
wxArrayString panelSymbols(STDataMgrBase& manager, const SymbolTable& symbols)
{
    wxArrayString names;
    Symbol* dualSymbol = findSymbol(symbols, "ign_out_dual");
    if (!dualSymbol)
        return names;
    names.Add("ign_out_dual");
    if (!findSymbol(symbols, "ignchmax"))
        return names;
    names.Add("ignchmax");
    const bool dual = byteOf(manager, *dualSymbol) != 0;
    for (int index = 0; index < 8; ++index)
        if (findSymbol(symbols, tableSymbol(dual, index)))
            names.Add(tableSymbol(dual, index));
    if (findSymbol(symbols, "real_cylinder_order"))
        names.Add("real_cylinder_order");
    return names;
}

bool shift(STDataMgrBase& manager, const SymbolTable& symbols, bool up)
{
    Symbol* maxSymbol = findSymbol(symbols, "ignchmax");
    if (!maxSymbol)
        return false;
    const int n = byteOf(manager, *maxSymbol);
    if (n == 0)
        return false;
    Symbol* dualSymbol = findSymbol(symbols, "ign_out_dual");
    const bool dual = dualSymbol && byteOf(manager, *dualSymbol) != 0;

    std::vector<Symbol*> rows;
    for (int index : ROW_INDICES)
    {
        // ignchmax is the highest index in use, not a count: 3 keeps indices up to and including
        // 3.
        if (index > n)
            continue;
        Symbol* symbol = findSymbol(symbols, tableSymbol(dual, index));
        if (!symbol)
        {
            // A half-done shift would give two rows the same output: refuse it whole.
            Logger::log(LOG_WARNING, "Ignition outputs: cannot shift, " + tableSymbol(dual, index) +
                                         " is not in the ECU description");
            return false;
        }
        rows.push_back(symbol);
    }
    // All values are read before the first write, so no row picks up an already shifted one.
    std::vector<double> values;
    for (Symbol* symbol : rows)
        values.push_back(std::trunc(manager.getDataFromViewerModel(*symbol, 0, 0)));
    // Up turns a, b, c into b, c, a; down, rotating through reverse iterators, gives c, a, b.
    if (up)
        std::rotate(values.begin(), values.begin() + 1, values.end());
    else
        std::rotate(values.rbegin(), values.rbegin() + 1, values.rend());
    for (size_t i = 0; i < rows.size(); ++i)
    {
        manager.setModelData(*rows[i], 0, 0, values[i]);
        manager.requestWrite(*rows[i], 0, 0);
    }
    // Viewers are refreshed once, after every row holds its new value, so they don't show a
    // half-done shift.
    manager.updateRegisteredViewers();
    return true;
}

} // namespace IgnitionOutputModel
