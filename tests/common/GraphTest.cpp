// The symbol dependency graph: levels whatever the order of addition, expansion of wanted nodes,
// cycles reported instead of looping, and the marking of static symbols used by expressions.
#include "common/dag/Graph.h"
#include "common/RPNHelper.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>

namespace {
// B needs A, C needs A and B, and D stands alone. The nodes point at their siblings inside the
// same object, so a copied Nodes would still refer to the nodes of the original.
struct Nodes
{
    GraphNode a, b, c, d;
    Nodes()
    {
        a.setName("A");
        b.setName("B");
        c.setName("C");
        d.setName("D");
        b.insertNode(&a);
        c.insertNode(&a);
        c.insertNode(&b);
        // The repeated insert is intended: the level test expects C to keep two dependencies, not
        // three.
        c.insertNode(&b);
    }
};

std::vector<wxString> names(const GraphNodeSet& set)
{
    std::vector<wxString> out;
    for (GraphNode* n : set)
    {
        out.push_back(n->getName());
    }
    // The sets hold pointers, whose order in the set says nothing about the names, so sorting
    // gives the tests a stable result.
    std::sort(out.begin(), out.end());
    return out;
}
} // namespace

TEST(Graph, LevelsDoNotDependOnTheOrderOfAddition)
{
    // The orders put dependencies first, last and mixed, so a single pass that relied on the order
    // of addition would fail in some of them.
    const std::vector<std::vector<int>> orders = {{0, 1, 2, 3}, {2, 1, 0, 3}, {3, 2, 0, 1}, {1, 3, 2, 0}};
    for (const auto& order : orders)
    {
        Nodes n;
        GraphNode* all[] = {&n.a, &n.b, &n.c, &n.d};
        Graph graph;
        for (int i : order)
        {
            graph.addNode(all[i]);
        }
        graph.setupOrder();
        EXPECT_EQ(n.a.getPorder(), 0);
        EXPECT_EQ(n.b.getPorder(), 1);
        // A level is one more than the highest level among the dependencies: C needs A at 0 and B
        // at 1, so it gets 2. Nodes without dependencies get 0.
        EXPECT_EQ(n.c.getPorder(), 2);
        EXPECT_EQ(n.d.getPorder(), 0);
        EXPECT_TRUE(graph.getUnresolved().empty());
    }
    Nodes n;
    EXPECT_EQ(n.c.getDependNodeSet().size(), 2u) << "a repeated dependency is kept once";
    EXPECT_TRUE(n.a.isAlledgeKnown(3));
}

TEST(Graph, ExpandsWantedNodesByLevel)
{
    Nodes n;
    Graph graph;
    graph.addNode(&n.c);
    graph.addNode(&n.b);
    graph.addNode(&n.a);
    graph.setupOrder();

    GraphNodeSet wanted;
    wanted.insert(&n.c);
    // Asking for C alone brings in what it needs, one set per level. The caller receives the array
    // and hands it to Graph::deleteLevels().
    GraphNodeSetArray* levels = graph.getNodeDedepending(wanted);
    ASSERT_EQ(levels->GetCount(), 3u);
    EXPECT_EQ(names(*(*levels)[0]), std::vector<wxString>{"A"});
    EXPECT_EQ(names(*(*levels)[1]), std::vector<wxString>{"B"});
    EXPECT_EQ(names(*(*levels)[2]), std::vector<wxString>{"C"});

    LogCapture log;
    // The sets are copied, not shared, because both arrays are released separately further down.
    GraphNodeSetArray* two = new GraphNodeSetArray;
    two->Add(new GraphNodeSet(*(*levels)[0]));
    two->Add(new GraphNodeSet(*(*levels)[1]));
    graph.printDepending(*two);
    EXPECT_EQ(log.count("Graph::printDepending() idx: 0 size: 1"), 1);
    EXPECT_EQ(log.count("--> name=A"), 1);
    EXPECT_EQ(log.count("Graph::printDepending() idx: 1 size: 1"), 1);
    EXPECT_EQ(log.count("--> name=B"), 1);
    Graph::deleteLevels(two);
    Graph::deleteLevels(levels);

    // Expansion follows dependencies and not dependents: C needs B but does not appear.
    GraphNodeSet onlyB;
    onlyB.insert(&n.b);
    levels = graph.getNodeDedepending(onlyB);
    ASSERT_EQ(levels->GetCount(), 2u);
    EXPECT_EQ(names(*(*levels)[0]), std::vector<wxString>{"A"});
    Graph::deleteLevels(levels);

    // An empty request gives one empty level, so index 0 stays valid.
    levels = graph.getNodeDedepending(GraphNodeSet());
    ASSERT_EQ(levels->GetCount(), 1u);
    EXPECT_TRUE((*levels)[0]->empty());
    Graph::deleteLevels(levels);

    graph.removeNode(&n.b);
    // D was not added to this graph. Removing it changes nothing, so three nodes minus B leaves
    // two.
    graph.removeNode(&n.d);
    EXPECT_EQ(graph.size(), 2u);
}

TEST(Graph, CycleIsReportedAndLeftUnordered)
{
    GraphNode a, b, c, d, e;
    a.setName("A");
    b.setName("B");
    c.setName("C");
    d.setName("D");
    e.setName("E");
    b.insertNode(&c); // B -> C -> B is a cycle; D needs B; E stands alone
    c.insertNode(&b);
    d.insertNode(&b);
    d.insertNode(&a);
    Graph graph;
    for (GraphNode* n : {&a, &b, &c, &d, &e})
    {
        graph.addNode(n);
    }
    // The capture has to exist before setupOrder(), which writes the cycle message.
    LogCapture log;
    graph.setupOrder();
    EXPECT_EQ(a.getPorder(), 0);
    EXPECT_EQ(e.getPorder(), 0);
    EXPECT_EQ(b.getPorder(), -1);
    EXPECT_EQ(c.getPorder(), -1);
    // D is not on the cycle, but it needs B, which gets no level, so D stays at -1 too and is
    // counted among the three unresolved nodes.
    EXPECT_EQ(d.getPorder(), -1);
    EXPECT_EQ(graph.getUnresolved().size(), 3u);
    EXPECT_EQ(log.count("dependency cycle, left unordered: B, C, D"), 1) << log.text();

    // Unordered nodes are left out of an expansion instead of indexing outside it.
    GraphNodeSet wanted;
    wanted.insert(&d);
    wanted.insert(&a);
    GraphNodeSetArray* levels = graph.getNodeDedepending(wanted);
    ASSERT_EQ(levels->GetCount(), 1u);
    EXPECT_EQ(names(*(*levels)[0]), std::vector<wxString>{"A"});
    Graph::deleteLevels(levels);

    // A node that depends on itself is the shortest possible cycle and must also end at -1.
    GraphNode self;
    self.insertNode(&self);
    Graph loop;
    loop.addNode(&self);
    loop.setupOrder();
    EXPECT_EQ(self.getPorder(), -1);
}

namespace {
// Plays the symbol table for RPNHelper: expressions is the input handed to the visitor, and
// received records the names from each setUsedStatic() call in call order.
class FakeSymbols : public UsedStaticSymbolsIF
{
public:
    std::vector<wxString> expressions;
    std::vector<std::vector<wxString>> received;

    void forEachSymbolExpression(const std::function<void(const wxString&)>& visit) override
    {
        for (const wxString& e : expressions)
        {
            visit(e);
        }
    }
    void setUsedStatic(StringHashSet& names) override
    {
        // The names are copied out and sorted because a hash set has no defined order, and the
        // expected lists are written alphabetically.
        std::vector<wxString> sorted;
        for (const wxString& name : names)
        {
            sorted.push_back(name);
        }
        std::sort(sorted.begin(), sorted.end());
        received.push_back(sorted);
    }
};
} // namespace

TEST(RPNHelper, PassesTheVariablesOfEverySymbolsExpression)
{
    FakeSymbols symbols;
    symbols.expressions = {"", "reqFuel * 2 + injOpen", "table(rpm, \"x.txt\")", ""};
    RPNHelper::setUsedStatic(symbols);
    // There is one call per expression, even for an empty one, so the position in received matches
    // the position in expressions.
    ASSERT_EQ(symbols.received.size(), 4u);
    EXPECT_TRUE(symbols.received[0].empty());
    EXPECT_EQ(symbols.received[1], (std::vector<wxString>{"injOpen", "reqFuel"}));
    // The function name and the quoted file name are not variables; rpm is the one name left.
    EXPECT_EQ(symbols.received[2], std::vector<wxString>{"rpm"});
    EXPECT_TRUE(symbols.received[3].empty());
}
