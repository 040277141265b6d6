// The dependency graph of computed symbols: nodes with the nodes they depend on, evaluation levels,
// and the expansion of wanted nodes into everything they need, level by level.
#pragma once
#include "common/ChangeCount.h"

#include <wx/dynarray.h>
#include <wx/hashset.h>
#include <wx/string.h>

#include <cstdint>
#include <vector>

class GraphNode;

WX_DECLARE_HASH_SET(GraphNode*, wxPointerHash, wxPointerEqual, GraphNodeSet);
WX_DEFINE_ARRAY_PTR(GraphNodeSet*, GraphNodeSetArray);
WX_DEFINE_ARRAY_PTR(GraphNode*, GraphNodeArray);

class GraphNode
{
public:
    GraphNode() = default;
    virtual ~GraphNode() = default;

    void setName(const wxString& name) { m_name = name; }
    const wxString& getName() const { return m_name; }
    void setPorder(int level) { m_level = level; }
    int getPorder() const { return m_level; }

    /// Records that this node depends on `node` (once).
    void insertNode(GraphNode* node) { m_dependencies.insert(node); }
    bool hasDepending() const { return !m_dependencies.empty(); }
    /// True when every dependency has a known level other than `level`.
    bool isAlledgeKnown(int level) const;
    GraphNodeSet getDependNodeSet() const { return m_dependencies; }
    const GraphNodeSet& dependencies() const { return m_dependencies; }

private:
    wxString m_name;
    int m_level = -1;
    GraphNodeSet m_dependencies;
};

class Graph
{
public:
    Graph() = default;
    virtual ~Graph() = default;

    void addNode(GraphNode* node)
    {
        m_nodes.Add(node);
        changed();
    }
    void removeNode(GraphNode* node);
    void clear()
    {
        m_nodes.Clear();
        changed();
    }
    size_t size() const { return m_nodes.GetCount(); }

    /// Level 0 for every node without dependencies, -1 for the others.
    void InitializeNodes();
    /// Gives every node its level: 0 without dependencies, else one more than its highest dependency.
    /// Nodes on a dependency cycle (or needing a node that never gets a level) keep -1; they are logged
    /// and listed by getUnresolved().
    void setupOrder();
    /// The nodes the last setupOrder could not order.
    const std::vector<GraphNode*>& getUnresolved() const { return m_unresolved; }

    /// Raises maxLevel to the highest level of the set's nodes.
    void getMaxGraphLevel(const GraphNodeSet& set, int& maxLevel) const;
    /// New array (owned by the caller with its sets): at index L the nodes of level L that `set` needs,
    /// the nodes of `set` included. Nodes without a level are left out.
    GraphNodeSetArray* getNodeDedepending(const GraphNodeSet& set) const;
    void printDepending(const GraphNodeSetArray& levels) const;
    /// Deletes the sets of an array returned by getNodeDedepending, and the array.
    static void deleteLevels(GraphNodeSetArray* levels);

    /// Changes whenever nodes come or go or get their levels, so that levels worked out before can be
    /// kept until then. Unique across all graphs of the process, as DoubleHash's generation.
    uint64_t generation() const { return m_generation; }

private:
    void changed() { m_generation = nextChangeCount(); }

    GraphNodeArray m_nodes;
    uint64_t m_generation = nextChangeCount();
    std::vector<GraphNode*> m_unresolved;
};
