/*
 * Checks that the symbol registry keeps its indexes in step with each other: by name, by kind, by
 * stream, by page order and by SRAM offset. The tests add symbols, replace some under the same
 * name, and then query each index for stale or doubled entries. Marking symbols as used takes two
 * steps, first setUsedStatic with a set of names, then the RPNHelper pass that follows expressions
 * to the constants they read.
 */
#include "data/symbols/SymbolMgr.h"

#include <gtest/gtest.h>

namespace {
Symbol* scalarAt(const wxString& name, int page, int offset, int source)
{
    Symbol* s = Symbol::createScalar(name, page, offset, source);
    return s;
}

// Clearing in the destructor also covers a test that an ASSERT leaves early.
struct Registry
{
    SymbolMgr mgr;
    ~Registry() { mgr.clear(); }
};
} // namespace

TEST(SymbolMgr, DuplicateReplacesInPlaceInEveryIndex)
{
    Registry r;
    Symbol* first = r.mgr.addSymbol(Symbol::createArray("ve", 4, 1, 5, 0));
    StringHashSet used;
    r.mgr.addSymbol(scalarAt("k", 5, 10, 5));
    used.insert("k");
    // Puts k into the used table, so that its later replacement by an array has an entry to remove
    // there.
    r.mgr.setUsedStatic(used);
    ASSERT_EQ(r.mgr.getConfigTableSymbolsInOrder().GetCount(), 1u);

    Symbol* second = r.mgr.addSymbol(Symbol::createArray("ve", 8, 1, 5, 4));
    EXPECT_EQ(second, first) << "the registered object stays the same";
    EXPECT_EQ(r.mgr.getSymbol("ve")->m_shape[0], 8);
    EXPECT_EQ(r.mgr.getConfigTableSymbolsInOrder().GetCount(), 1u) << "no second entry in the ordered list";

    // A scalar replaced by an array leaves the scalar table and the used table.
    r.mgr.addOrReplaceSymbol(Symbol::createArray("k", 2, 1, 5, 10));
    EXPECT_EQ(r.mgr.getScalarTable(5)->count("k"), 0u);
    EXPECT_EQ(r.mgr.getUsedStaticAndBit().count("k"), 0u);
    EXPECT_EQ(r.mgr.getSymbolType("k"), "ARRAY");

    Symbol* sram = r.mgr.addSramSymbol(scalarAt("s@a", 63, 0x100, 1));
    EXPECT_EQ(r.mgr.getSramSymbol(0x100), sram);
    // Moving the symbol to another offset must drop the old offset from the index, or 0x100 would
    // still find it.
    r.mgr.addSramSymbol(scalarAt("s@a", 63, 0x104, 1));
    EXPECT_EQ(r.mgr.getSramSymbol(0x100), nullptr);
    EXPECT_EQ(r.mgr.getSramSymbol(0x104), sram);
    EXPECT_EQ(r.mgr.addSymbol(nullptr), nullptr);
}

TEST(SymbolMgr, LookupsByKindStreamAndPlace)
{
    Registry r;
    r.mgr.addSymbol(scalarAt("rpm", 0, 0, 1));
    EXPECT_NE(r.mgr.getScalarTable(1), nullptr);
    // Streams 1, 2 and 3 share one scalar table, so a symbol registered with source 1 is found
    // through each of them.
    EXPECT_EQ(r.mgr.getScalarTable(2), r.mgr.getScalarTable(1));
    EXPECT_EQ(r.mgr.getScalarTable(3), r.mgr.getScalarTable(1));
    EXPECT_EQ(r.mgr.getScalarTable(32), nullptr);

    Symbol* bit = scalarAt("b", 1, 10, 5);
    bit->setBit(0, 1, 0, wxArrayString());
    r.mgr.addSymbol(bit);
    r.mgr.addSymbol(scalarAt("c", 1, 10, 5));
    Symbol* expr = new Symbol();
    expr->setExpr("e", "c * 2");
    // The flag alone does not make an expression constant for isConst, which is still expected to
    // be false for e.
    expr->m_const = true;
    r.mgr.addSymbol(expr);
    r.mgr.addSymbol(Symbol::createArray("a", 2, 1, 1, 3));
    EXPECT_TRUE(r.mgr.isConst("c"));
    for (const char* name : {"b", "e", "a", "unknown"})
        EXPECT_FALSE(r.mgr.isConst(name)) << name;
    EXPECT_EQ(r.mgr.getSymbolType("unknown"), "");
    EXPECT_EQ(r.mgr.getSymbolPage("unknown"), -1);

    // Page 1 is ordered by offset: a at 3, then b and c, both at 10. The expression is not part of
    // the page.
    SymbolArray& page1 = *r.mgr.getTheSymbolOrder()[1];
    ASSERT_EQ(page1.GetCount(), 3u);
    EXPECT_EQ(page1[0]->getName(), "a");
    EXPECT_EQ(page1[1]->getName(), "b") << "bit field before scalar at one offset";
    EXPECT_EQ(page1[2]->getName(), "c");

    StringHashSet names;
    names.insert("e");
    names.insert("nothing");
    r.mgr.setUsedStatic(names);
    // Neither name gives an entry: e is an expression and the other is not registered. The pass
    // below then reads "c * 2" and marks c.
    EXPECT_TRUE(r.mgr.getUsedStaticAndBit().empty());
    RPNHelper::setUsedStatic(r.mgr);
    EXPECT_EQ(r.mgr.getUsedStaticAndBit().count("c"), 1u) << "expressions mark the constants they read";
}

TEST(SymbolMgr, ConfigArraysAsByteScalars)
{
    Registry r;
    r.mgr.addSymbol(Symbol::createArray("l", 2, 3, 4, 100));
    r.mgr.addConfigTableSymbolsAsScalar(r.mgr.m_cfgTable);
    // The second call runs on a table that is already filled and must not add anything: 2 * 3
    // elements stay six entries, l[0] at offset 100 to l[5] at 105.
    r.mgr.addConfigTableSymbolsAsScalar(r.mgr.m_cfgTable);
    ASSERT_EQ(r.mgr.m_cfgTable.size(), 6u);
    for (int i = 0; i < 6; ++i)
    {
        Symbol* s = r.mgr.m_cfgTable[wxString::Format("l[%d]", i)];
        EXPECT_EQ(s->m_pageNo, 4);
        EXPECT_EQ(s->m_offset, 100 + i);
    }
}
