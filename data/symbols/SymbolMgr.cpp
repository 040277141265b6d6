/*
 * Keeps the registry of symbols: m_allSymbols owns each registered symbol under its name, and the
 * tables by kind, scalar source and SRAM address point at the same objects. New symbols pass
 * through registerSymbol, which files them by kind or, for a known name, overwrites the existing
 * object so that pointers held elsewhere stay valid. Scalar tables, groups, page arrays and the
 * byte symbols in m_cfgTable are owned separately. Registering and clearing also move m_generation
 * on. The ordered and configuration views are rebuilt on request, so their earlier contents do not
 * outlast the next call.
 */
#include "data/symbols/SymbolMgr.h"

#include "common/Logger.h"

#include <wx/log.h>

bool SymbolMgr::isExistSymbol(const wxString& name)
{
    return m_allSymbols.find(name) != m_allSymbols.end();
}

Symbol* SymbolMgr::getSymbol(const wxString& name) const
{
    auto it = m_allSymbols.find(name);
    return it == m_allSymbols.end() ? nullptr : it->second;
}

// An unknown name gives -1, which differs from page 0, the default of a new symbol.
int SymbolMgr::getSymbolPage(const wxString& name) const
{
    Symbol* symbol = getSymbol(name);
    return symbol ? symbol->m_pageNo : -1;
}

wxString SymbolMgr::getSymbolType(const wxString& name) const
{
    Symbol* symbol = getSymbol(name);
    return symbol ? symbol->getType() : wxString();
}

// Narrower than the symbol's own m_const flag: constant arrays, bit fields and expressions give
// false, as does an unknown name.
bool SymbolMgr::isConst(const wxString& name) const
{
    Symbol* s = getSymbol(name);
    return s && s->m_expr.empty() && s->m_bitLo == -1 && s->m_order == 0 && s->m_const;
}

// Sources 2 and 3 share the table of source 1. indexByKind applies the same mapping when it files
// a scalar, so the two must change together.
SymbolTable* SymbolMgr::getScalarTable(int source) const
{
    if (source == 2 || source == 3)
        source = 1;
    auto it = m_scalarTables.find(source);
    return it == m_scalarTables.end() ? nullptr : it->second;
}

Symbol* SymbolMgr::getSramSymbol(int address) const
{
    auto it = m_sramSymbols.find(address);
    return it == m_sramSymbols.end() ? nullptr : it->second;
}

// Each symbol goes into one kind table, chosen by the first test that holds. The search in the
// ordered list keeps a re-registered array from being listed twice.
void SymbolMgr::indexByKind(Symbol* symbol)
{
    const wxString& name = symbol->getName();
    if (!symbol->m_expr.empty())
        m_expTable[name] = symbol;
    else if (symbol->m_bitLo != -1)
        m_bitTable[name] = symbol;
    else if (symbol->m_order != 0)
    {
        m_arrayTable[name] = symbol;
        if (m_configTableSymbolsInOrder.Index(symbol) == wxNOT_FOUND)
            addConfigArraySymbolInOrder(name, symbol);
    }
    else
    {
        const int source = symbol->m_source == 2 || symbol->m_source == 3 ? 1 : symbol->m_source;
        // The reference lets a table made on first use land in the map itself.
        SymbolTable*& table = m_scalarTables[source];
        if (!table)
            table = new SymbolTable();
        (*table)[name] = symbol;
    }
}

// Has to run while the symbol still has its old kind, source and offset, because these tell which
// tables hold it. The ordered list is left to registerSymbol.
void SymbolMgr::unindexByKind(Symbol* symbol)
{
    const wxString& name = symbol->getName();
    if (!symbol->m_expr.empty())
        m_expTable.erase(name);
    else if (symbol->m_bitLo != -1)
        m_bitTable.erase(name);
    else if (symbol->m_order != 0)
        m_arrayTable.erase(name);
    else if (SymbolTable* table = getScalarTable(symbol->m_source))
        table->erase(name);
    auto sram = m_sramSymbols.find(symbol->m_offset);
    // Another symbol may have taken this address since, and its entry must stay.
    if (sram != m_sramSymbols.end() && sram->second == symbol)
        m_sramSymbols.erase(sram);
}

// Takes over the symbol passed in. For a known name that object is deleted and the earlier one
// returned with the new contents, so callers must go on with the returned pointer.
Symbol* SymbolMgr::registerSymbol(Symbol* symbol, bool reportDuplicate)
{
    m_owner.check("SymbolMgr: a symbol registered");
    m_generation = nextChangeCount();
    const wxString name = symbol->getName();
    auto found = m_allSymbols.find(name);
    if (found == m_allSymbols.end())
    {
        m_allSymbols[name] = symbol;
        indexByKind(symbol);
        return symbol;
    }
    if (reportDuplicate)
        wxLogMessage("Duplicate Symbol!: %s", name);
    Symbol* kept = found->second;
    // Registering the same object again must stop here, since the code below would delete it.
    if (kept == symbol)
        return kept;
    // Unindexing comes before the copy: if a scalar is replaced by an array, its entry in the
    // scalar table could no longer be found afterwards.
    unindexByKind(kept);
    *kept = *symbol;
    delete symbol;
    // An array that still qualifies keeps its place in the ordered list; one that no longer does
    // is taken out here.
    if (kept->m_order == 0 || !kept->isQuorCfgArray())
    {
        int at = m_configTableSymbolsInOrder.Index(kept);
        if (at != wxNOT_FOUND)
            m_configTableSymbolsInOrder.RemoveAt(size_t(at));
        m_configTableSymbols.erase(name);
    }
    // isConst looks the name up and so sees the new contents. The used table keeps the entry only
    // if the symbol is still a plain constant or a bit field.
    if (!isConst(name) && kept->m_bitLo == -1)
        m_usedStaticAndBit.erase(name);
    indexByKind(kept);
    return kept;
}

Symbol* SymbolMgr::addSymbol(Symbol* symbol)
{
    if (!symbol)
    {
        wxLogMessage("NULL Symbol!: ");
        return nullptr;
    }
    return registerSymbol(symbol, true);
}

Symbol* SymbolMgr::addOrReplaceSymbol(Symbol* symbol)
{
    if (!symbol)
    {
        wxLogMessage("Symbol is NULL!!");
        return nullptr;
    }
    return registerSymbol(symbol, false);
}

// The symbol's offset serves as its address. A later symbol at the same address takes over the
// entry, while the earlier one can still be found by name.
Symbol* SymbolMgr::addSramSymbol(Symbol* symbol)
{
    m_owner.check("SymbolMgr::addSramSymbol");
    Symbol* kept = addOrReplaceSymbol(symbol);
    if (!kept)
        return nullptr;
    m_sramSymbols[kept->m_offset] = kept;
    // registerSymbol moved the count before the address table changed, so it moves once more.
    m_generation = nextChangeCount();
    Logger::log(LOG_MESSAGE,
                wxString::Format("symbol = %s, address = %04X", kept->getName(), kept->m_offset));
    return kept;
}

// Appends without looking for an earlier entry; indexByKind makes that check before it calls.
void SymbolMgr::addConfigArraySymbolInOrder(const wxString& name, Symbol* symbol)
{
    m_owner.check("SymbolMgr::addConfigArraySymbolInOrder");
    if (!symbol || !symbol->isQuorCfgArray())
        return;
    m_configTableSymbolsInOrder.Add(symbol);
    Logger::log(LOG_MESSAGE, "-----SymbolMgr::addConfigArraySymbolInOrder() - " + name);
}

// A group that exists already is kept together with its offset.
void SymbolMgr::addGroup(const wxString& name)
{
    m_owner.check("SymbolMgr::addGroup");
    if (m_groups.find(name) == m_groups.end())
        m_groups[name] = new SymbolGroup(name, 0);
}

void SymbolMgr::setGroupOffset(const wxString& name, int offset)
{
    m_owner.check("SymbolMgr::setGroupOffset");
    if (SymbolGroup* group = getGroup(name))
        group->m_offset = offset;
}

SymbolGroup* SymbolMgr::getGroup(const wxString& name) const
{
    auto it = m_groups.find(name);
    return it == m_groups.end() ? nullptr : it->second;
}

namespace {
/// The place of the symbol's type name ("ARRAY", "BIT", "EXPR", "SCALAR") in alphabetical order: the sort
/// orders by the names without making them for every comparison.
int typeRank(const Symbol& symbol)
{
    // The bit range is tested first, although arrays rank lower, so that a symbol with both counts
    // as "BIT", just as in getType.
    if (symbol.m_bitLo != -1)
        return 1;
    if (symbol.m_order != 0)
        return 0;
    if (!symbol.m_expr.empty())
        return 2;
    return 3;
}
} // namespace

// Page 1 with offset 20 comes before page 2 with offset 0; the type decides only between symbols
// at the same place.
int SymbolMgr::compareByPageAndOffset(Symbol** a, Symbol** b)
{
    if ((*a)->m_pageNo != (*b)->m_pageNo)
        return (*a)->m_pageNo < (*b)->m_pageNo ? -1 : 1;
    if ((*a)->getOffset() != (*b)->getOffset())
        return (*a)->getOffset() < (*b)->getOffset() ? -1 : 1;
    const int ta = typeRank(**a), tb = typeRank(**b);
    return ta == tb ? 0 : ta < tb ? -1 : 1;
}

// Deletes the arrays only; the symbols in them belong to m_allSymbols.
void SymbolMgr::clearPageOrder()
{
    for (auto& entry : m_pageOrder)
        delete entry.second;
    m_pageOrder.clear();
}

// Builds the arrays anew on each call, which deletes those handed out before. Callers must not
// keep an array across calls.
Int2SymbolArrayHash& SymbolMgr::getTheSymbolOrder()
{
    clearPageOrder();
    for (auto& entry : m_allSymbols)
    {
        SymbolArray*& array = m_pageOrder[entry.second->m_pageNo];
        if (!array)
            array = new SymbolArray();
        array->Add(entry.second);
    }
    for (auto& entry : m_pageOrder)
        entry.second->Sort(compareByPageAndOffset);
    return m_pageOrder;
}

// Adds to the names already marked and removes none. Names that are neither a plain constant nor a
// bit field are passed over.
void SymbolMgr::setUsedStatic(StringHashSet& names)
{
    m_owner.check("SymbolMgr::setUsedStatic");
    for (const wxString& name : names)
    {
        if (isConst(name))
            m_usedStaticAndBit[name] = getSymbol(name);
        else
        {
            auto bit = m_bitTable.find(name);
            if (bit != m_bitTable.end())
                m_usedStaticAndBit[name] = bit->second;
        }
    }
}

void SymbolMgr::forEachSymbolExpression(const std::function<void(const wxString&)>& visit)
{
    // The visitor may add to the used table but never to the expression table, so copying the
    // expressions first keeps the walk safe either way.
    wxArrayString expressions;
    for (auto& entry : m_expTable)
        expressions.Add(entry.second->m_expr);
    for (const wxString& expression : expressions)
        visit(expression);
}

// Returns the member table itself, which the next call empties and fills again.
SymbolTable& SymbolMgr::getConfigTableSymbols()
{
    m_configTableSymbols.clear();
    for (auto& entry : m_arrayTable)
        if (entry.second->isQuorCfgArray())
            m_configTableSymbols[entry.first] = entry.second;
    return m_configTableSymbols;
}

// Makes one symbol per element, keyed by name and index: an array "K" of 2 by 3 at offset 100
// gives "K[0]" to "K[5]" at offsets 100 to 105. The new symbols belong to whoever owns `out`.
void SymbolMgr::addConfigTableSymbolsAsScalar(SymbolTable& out)
{
    m_owner.check("SymbolMgr::addConfigTableSymbolsAsScalar");
    const bool owned = &out == &m_cfgTable;
    for (auto& entry : getConfigTableSymbols())
    {
        const Symbol* array = entry.second;
        const long long count = (long long)array->m_shape[0] * array->m_shape[1];
        for (long long i = 0; i < count; ++i)
        {
            Symbol* byte = new Symbol();
            byte->m_pageNo = array->m_pageNo;
            byte->m_offset = array->m_offset + int(i);
            const wxString key = entry.first + wxString::Format("[%lld]", i);
            auto old = out.find(key);
            // Only m_cfgTable owns its entries here, so a replaced symbol is deleted for that
            // table and left alone in any other.
            if (old != out.end() && owned)
                delete old->second;
            out[key] = byte;
        }
    }
}

void SymbolMgr::clearCfgTable()
{
    m_owner.check("SymbolMgr::clearCfgTable");
    for (auto& entry : m_cfgTable)
        delete entry.second;
    m_cfgTable.clear();
}

// Invalidates every symbol and group pointer handed out before. The symbols are deleted first, and
// the tables that point at them are then emptied without following those pointers.
void SymbolMgr::clear()
{
    m_owner.check("SymbolMgr::clear");
    m_generation = nextChangeCount();
    for (auto& entry : m_allSymbols)
        delete entry.second;
    m_allSymbols.clear();
    m_bitTable.clear();
    m_arrayTable.clear();
    m_expTable.clear();
    for (auto& entry : m_groups)
        delete entry.second;
    m_groups.clear();
    m_configTableSymbolsInOrder.Clear();
    // Here the table objects themselves are deleted; their symbols went with m_allSymbols above.
    for (auto& entry : m_scalarTables)
        delete entry.second;
    m_scalarTables.clear();
    m_usedStaticAndBit.clear();
    m_configTableSymbols.clear();
    clearPageOrder();
    clearCfgTable();
    m_sramSymbols.clear();
    // The graph's nodes were the symbols just deleted.
    m_graph.clear();
}
