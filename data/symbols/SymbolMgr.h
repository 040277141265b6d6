// SymbolMgr: the registry that owns the symbols of one ECU description and indexes them by name, kind,
// data stream, page and SRAM address; SymbolMgrBase, the narrow "is this a symbol" interface.
#pragma once

#include "common/ChangeCount.h"
#include "common/OwnerThread.h"
#include "common/RPNHelper.h"
#include "common/dag/Graph.h"
#include "data/symbols/Symbol.h"

#include <wx/hashmap.h>

#include <cstdint>

WX_DECLARE_HASH_MAP(int, SymbolTable*, wxIntegerHash, wxIntegerEqual, SymbolTables);
WX_DECLARE_STRING_HASH_MAP(SymbolGroup*, SymbolGroupHash);
WX_DECLARE_HASH_MAP(int, SymbolArray*, wxIntegerHash, wxIntegerEqual, Int2SymbolArrayHash);
WX_DECLARE_HASH_MAP(int, Symbol*, wxIntegerHash, wxIntegerEqual, IntToSymbolHash);

class SymbolMgrBase
{
public:
    virtual ~SymbolMgrBase() = default;
    virtual bool isExistSymbol(const wxString& name) = 0;
};

class SymbolMgr : public SymbolMgrBase, public UsedStaticSymbolsIF
{
public:
    SymbolMgr() = default;
    /// Releases the tables; owners call clear() first to delete the symbols.
    ~SymbolMgr() override = default;
    SymbolMgr(const SymbolMgr&) = delete;
    SymbolMgr& operator=(const SymbolMgr&) = delete;

    bool isExistSymbol(const wxString& name) override;
    Symbol* getSymbol(const wxString& name) const;
    int getSymbolPage(const wxString& name) const;
    wxString getSymbolType(const wxString& name) const;
    /// A plain constant scalar (no expression, bit range or array).
    bool isConst(const wxString& name) const;
    /// The scalar table of a data stream; streams 2 and 3 share that of 1.
    SymbolTable* getScalarTable(int source) const;
    const SymbolTable& getBitTable() const { return m_bitTable; }
    const SymbolTable& getExpTable() const { return m_expTable; }
    Symbol* getSramSymbol(int address) const;

    /// Registers and takes ownership. A symbol of the same name is replaced in place: the earlier object
    /// takes the new content, so every index and graph link that points to it stays valid, and `symbol`
    /// itself is deleted. Returns the registered object (null for a null symbol).
    Symbol* addSymbol(Symbol* symbol);
    /// addSymbol without the duplicate message.
    Symbol* addOrReplaceSymbol(Symbol* symbol);
    /// addOrReplaceSymbol, then indexes the symbol by its address (its offset).
    Symbol* addSramSymbol(Symbol* symbol);
    void addConfigArraySymbolInOrder(const wxString& name, Symbol* symbol);

    void addGroup(const wxString& name);
    void setGroupOffset(const wxString& name, int offset);
    SymbolGroup* getGroup(const wxString& name) const;

    /// Per page, the page's symbols by offset (then kind text); rebuilt on every call.
    Int2SymbolArrayHash& getTheSymbolOrder();
    void setUsedStatic(StringHashSet& names) override;
    void forEachSymbolExpression(const std::function<void(const wxString&)>& visit) override;
    SymbolTable& getUsedStaticAndBit() { return m_usedStaticAndBit; }
    SymbolTable& getConfigTableSymbols();
    SymbolArray& getConfigTableSymbolsInOrder() { return m_configTableSymbolsInOrder; }
    /// One unnamed byte scalar per element of every configuration-format array, keyed name + "[i]".
    /// Entries replaced in `out` are deleted when `out` is the registry's own header table.
    void addConfigTableSymbolsAsScalar(SymbolTable& out);
    /// Deletes every header configuration symbol and empties the table.
    void clearCfgTable();

    void clear();
    static int compareByPageAndOffset(Symbol** a, Symbol** b);

    /// Changes whenever a symbol is registered, replaced or deleted (the tables the realtime decoder
    /// reads by kind, stream and address included), so that what was looked up in them before can be
    /// kept until then. Unique across all registries of the process.
    uint64_t generation() const { return m_generation; }

    /// The thread that alone may change this registry once it is bound (the process-wide description's is
    /// the window thread's); its mutators check it.
    OwnerThread& owner() { return m_owner; }

    SymbolTable m_bitTable;
    SymbolTable m_arrayTable;
    SymbolTable m_expTable;
    SymbolTable m_allSymbols;
    SymbolTables m_scalarTables;
    SymbolGroupHash m_groups;
    Graph m_graph;
    Int2SymbolArrayHash m_pageOrder;
    SymbolTable m_usedStaticAndBit;
    SymbolTable m_configTableSymbols;
    SymbolArray m_configTableSymbolsInOrder;
    SymbolTable m_cfgTable;
    IntToSymbolHash m_sramSymbols;

private:
    Symbol* registerSymbol(Symbol* symbol, bool reportDuplicate);
    void indexByKind(Symbol* symbol);
    void unindexByKind(Symbol* symbol);
    void clearPageOrder();

    uint64_t m_generation = nextChangeCount();
    OwnerThread m_owner;
};
