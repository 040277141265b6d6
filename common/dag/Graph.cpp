/*
 * Sorts nodes into evaluation levels and collects, level by level, what a wanted set of nodes
 * needs. setupOrder has to run once the nodes and their dependencies are in place, because
 * getNodeDedepending reads the levels it stores in the nodes and leaves out those still at -1.
 * Nodes are held by pointer and are not deleted here.
 */
#include "common/dag/Graph.h"

#include "common/Logger.h"

bool GraphNode::isAlledgeKnown(int level) const
{
    // A level equal to the one being given out counts as unknown, so the result does not depend on
    // the order of the nodes. With C needing B and B needing A, pass 1 gives B level 1 and holds C
    // back; pass 2 gives C level 2.
    for (GraphNode* node : m_dependencies)
    {
        int known = node->getPorder();
        if (known == -1 || known == level)
        {
            return false;
        }
    }
    return true;
}

void Graph::removeNode(GraphNode* node)
{
    int index = m_nodes.Index(node);
    // Removing a node that is not listed keeps the generation, so levels worked out before stay
    // usable.
    if (index != wxNOT_FOUND)
    {
        m_nodes.RemoveAt(size_t(index));
        changed();
    }
}

void Graph::InitializeNodes()
{
    changed();
    for (GraphNode* node : m_nodes)
    {
        node->setPorder(node->hasDepending() ? -1 : 0);
    }
}

void Graph::setupOrder()
{
    InitializeNodes();
    m_unresolved.clear();
    for (int level = 1;; ++level)
    {
        bool incomplete = false;
        bool assigned = false;
        for (GraphNode* node : m_nodes)
        {
            if (node->getPorder() != -1)
            {
                continue;
            }
            if (node->isAlledgeKnown(level))
            {
                node->setPorder(level);
                assigned = true;
            }
            else
            {
                incomplete = true;
            }
        }
        if (!incomplete)
        {
            return;
        }
        if (!assigned)
        {
            break;
        }
    }
    // A pass that ordered nothing will never order anything: the rest hang on a cycle.
    wxString names;
    for (GraphNode* node : m_nodes)
    {
        if (node->getPorder() == -1)
        {
            m_unresolved.push_back(node);
            names += (names.empty() ? "" : ", ") + node->getName();
        }
    }
    Logger::log(LOG_ERROR, "Graph::setupOrder() - dependency cycle, left unordered: " + names);
}

void Graph::getMaxGraphLevel(const GraphNodeSet& set, int& maxLevel) const
{
    for (GraphNode* node : set)
    {
        if (node && node->getPorder() > maxLevel)
        {
            maxLevel = node->getPorder();
        }
    }
}

GraphNodeSetArray* Graph::getNodeDedepending(const GraphNodeSet& set) const
{
    // Starting at 0 yields at least one set, even for an empty input, and nodes at -1 cannot raise
    // it.
    int maxLevel = 0;
    getMaxGraphLevel(set, maxLevel);
    GraphNodeSetArray* levels = new GraphNodeSetArray;
    for (int i = 0; i <= maxLevel; ++i)
    {
        levels->Add(new GraphNodeSet);
    }
    auto place = [&](GraphNode* node) {
        int level = node ? node->getPorder() : -1;
        if (level >= 0 && level <= maxLevel)
        {
            (*levels)[size_t(level)]->insert(node);
        }
    };
    for (GraphNode* node : set)
    {
        place(node);
    }
    // Going down from the top, each set is complete before it is expanded, and insertions go to
    // lower sets, not into the one being iterated. Wanting only C (level 2) puts B in set 1, then
    // A in set 0.
    for (int level = maxLevel; level >= 1; --level)
    {
        for (GraphNode* node : *(*levels)[size_t(level)])
        {
            for (GraphNode* dependency : node->dependencies())
            {
                // Only lower levels: a dependency placed at or above this level would not be expanded.
                if (dependency && dependency->getPorder() >= 0 && dependency->getPorder() < level)
                {
                    place(dependency);
                }
            }
        }
    }
    return levels;
}

void Graph::printDepending(const GraphNodeSetArray& levels) const
{
    for (size_t idx = 0; idx < levels.GetCount(); ++idx)
    {
        const GraphNodeSet& set = *levels[idx];
        Logger::log(LOG_MESSAGE,
                    wxString::Format("Graph::printDepending() idx: %d size: %d", int(idx), int(set.size())));
        for (GraphNode* node : set)
        {
            Logger::log(LOG_MESSAGE, "--> name=" + node->getName());
        }
    }
}

void Graph::deleteLevels(GraphNodeSetArray* levels)
{
    if (!levels)
    {
        return;
    }
    for (GraphNodeSet* set : *levels)
    {
        delete set;
    }
    delete levels;
}
