/*
 * Edits one descriptor profile in place, inside the store that owns it. The lane and entry methods
 * look the profile up again through Desc(), find lanes and entries by their "id" values, and
 * change the arrays directly. Array position decides the display order; "ordernum" is rewritten
 * from it after an insertion, removal or slide. Removals also put the id on the profile's deleted
 * lists. Pointers handed out point into those arrays, so use them before the next structural
 * change. Redrawing the graph is a separate call, RefreshTargetGraph().
 */
#include "descriptors/ui/MVG_DescManager.h"

#include "common/Logger.h"
#include "descriptors/MultiGraphDescManager.h"
#include "descriptors/MultiValueGraphException.h"
#include "widgets/GaugeProperties.h"

#include <utility>

// Reads a number leniently: a missing key, a null variant or a value that does not convert gives
// `fallback` instead of an error. Text such as "12" converts to 12, so ids compare equal whether
// they are held as text or as numbers.
long MVG_LongOf(const wxVariantHash& bag, const wxString& key, long fallback)
{
    const auto it = bag.find(key);
    long value = 0;
    if (it == bag.end() || it->second.IsNull() || !it->second.Convert(&value))
        return fallback;
    return value;
}

namespace {

// A missing key and a null value both read as empty text, so an entry without a "type" counts as
// not being a flag in the limit checks.
wxString ModelText(const wxVariantHash& bag, const wxString& key)
{
    const auto it = bag.find(key);
    return it == bag.end() || it->second.IsNull() ? wxString() : it->second.MakeString();
}

// Moves the element at `index` one place towards the start or the end; the first one moved towards the
// start becomes the last, the last one moved towards the end the first. Places are the array's own: the
// stored "ordernum" values may start at 0 or have gaps, so they do not say where an element stands.
template <class Array> void Slide(Array& items, size_t index, bool towardsStart)
{
    const size_t n = items.size();
    // Wrapping rotates the whole array and does not swap its ends: A, B, C with A moved towards
    // the start becomes B, C, A, so the others keep their relative order. A single element is
    // taken out and put back unchanged.
    if (towardsStart && index == 0)
    {
        auto first = std::move(items.front());
        items.erase(items.begin());
        items.push_back(std::move(first));
    }
    else if (!towardsStart && index + 1 == n)
    {
        auto last = std::move(items.back());
        items.pop_back();
        items.insert(items.begin(), std::move(last));
    }
    else if (towardsStart)
        std::swap(items[index - 1], items[index]);
    else
        std::swap(items[index], items[index + 1]);
}

// Gives the array position of the first element whose id matches, or -1, which callers must test
// before casting to an unsigned index.
template <class Array, class Id> long IndexOf(const Array& items, long id, Id idOf)
{
    for (size_t i = 0; i < items.size(); ++i)
        if (idOf(items[i]) == id)
            return static_cast<long>(i);
    return -1;
}

} // namespace

// An explicit `profiles` store wins over the one held by `manager`. At least one of them has to
// supply a store, because Desc() dereferences it unchecked.
MVG_DescManager::MVG_DescManager(GaugeDescManager* manager, int profileId, MultiGraphDescManager* profiles)
    : m_profileId(profileId), m_gdManager(manager),
      m_mgManager(profiles ? profiles : (manager ? manager->m_multiGraphDescs : nullptr))
{
    m_state["isToggleSymbols"] = true;
}

void MVG_DescManager::RefreshTargetGraph()
{
    if (MultiValueGraph* graph = m_multiGraph.get())
    {
        // The symbols are refreshed first so that the redraw works from the edited profile.
        graph->RefreshRTSymbols();
        graph->RedrawWidget();
    }
}

// Looks the profile up on each call and keeps no pointer to it. The profile must still exist in
// the store, since the result is dereferenced without a test.
MultiGraphDesc& MVG_DescManager::Desc()
{
    return *m_mgManager->GetMultiGraphDesc(static_cast<unsigned>(m_profileId));
}

// Returns null for an unknown id. The pointer goes into the node array, so adding, removing or
// sliding lanes can leave it dangling or on another lane.
MultiGraphDescNode* MVG_DescManager::FindNode(long nodeId)
{
    for (MultiGraphDescNode& node : Desc().m_nodes)
        if (MVG_LongOf(node.m_props, "id") == nodeId)
            return &node;
    return nullptr;
}

wxVariantHash* MVG_DescManager::FindSymbol(long nodeId, long entryId)
{
    MultiGraphDescNode* node = FindNode(nodeId);
    if (!node)
        return nullptr;
    for (wxVariantHash& entry : node->m_symbols)
        if (MVG_LongOf(entry, "id") == entryId)
            return &entry;
    return nullptr;
}

// Numbers from 1 in array order and overwrites what was there: stored values 0, 4, 9 become 1, 2,
// 3.
void MVG_DescManager::NormalizeNodeOrder(MultiGraphDescNodeArray& nodes)
{
    for (size_t i = 0; i < nodes.size(); ++i)
        nodes[i].m_props["ordernum"] = static_cast<long>(i + 1);
}

void MVG_DescManager::NormalizeSymbolOrder(std::vector<wxVariantHash>& entries)
{
    for (size_t i = 0; i < entries.size(); ++i)
        entries[i]["ordernum"] = static_cast<long>(i + 1);
}

// Refuses equal or out-of-range positions. It leaves "ordernum" as it was, so the numbers travel
// with the swapped elements until NormalizeNodeOrder() runs.
bool MVG_DescManager::SwapNodeArrayItems(MultiGraphDescNodeArray& nodes, unsigned a, unsigned b)
{
    if (a == b || a >= nodes.size() || b >= nodes.size())
        return false;
    std::swap(nodes[a], nodes[b]);
    return true;
}

bool MVG_DescManager::SwapSymbolArrayItems(std::vector<wxVariantHash>& entries, unsigned a, unsigned b)
{
    if (a == b || a >= entries.size() || b >= entries.size())
        return false;
    std::swap(entries[a], entries[b]);
    return true;
}

MultiGraphDescNode* MVG_DescManager::AppendNode()
{
    MultiGraphDesc& desc = Desc();
    MultiGraphDescNode node;
    node.m_props["id"] = static_cast<long>(desc.GetNewItemID());
    node.m_props["profile_id"] = static_cast<long>(desc.m_id);
    node.m_props["flagdisplayratio"] = 0.0;
    desc.m_nodes.push_back(std::move(node));
    NormalizeNodeOrder(desc.m_nodes);
    return &desc.m_nodes.back();
}

// The new lane takes its profile id and flag ratio from the reference lane, with the same defaults
// as AppendNode() when those are absent. An unknown reference or position code changes nothing and
// returns null.
MultiGraphDescNode* MVG_DescManager::InsertNode(long referenceId, int position)
{
    if (position != MVG_INSERT_AFTER && position != MVG_INSERT_BEFORE)
        return nullptr;
    MultiGraphDesc& desc = Desc();
    const long at = IndexOf(desc.m_nodes, referenceId,
                            [](const MultiGraphDescNode& n) { return MVG_LongOf(n.m_props, "id"); });
    if (at < 0)
        return nullptr;
    const MultiGraphDescNode& reference = desc.m_nodes[static_cast<size_t>(at)];
    // With the reference at place 2, "after" gives index 3 and "before" gives 2, which pushes the
    // reference back. After the last lane the index equals the size, which insert() accepts as the
    // end.
    const size_t index = static_cast<size_t>(position == MVG_INSERT_AFTER ? at + 1 : at);
    MultiGraphDescNode node;
    node.m_props["id"] = static_cast<long>(desc.GetNewItemID());
    const auto profile = reference.m_props.find("profile_id");
    node.m_props["profile_id"] =
        profile != reference.m_props.end() ? profile->second : wxVariant(static_cast<long>(desc.m_id));
    const auto ratio = reference.m_props.find("flagdisplayratio");
    node.m_props["flagdisplayratio"] = ratio != reference.m_props.end() ? ratio->second : wxVariant(0.0);
    // `reference` must not be used from here on, because the insertion can move the elements; the
    // result is therefore fetched again by index.
    desc.m_nodes.insert(desc.m_nodes.begin() + static_cast<long>(index), std::move(node));
    NormalizeNodeOrder(desc.m_nodes);
    return &desc.m_nodes[index];
}

bool MVG_DescManager::RemoveNode(long nodeId)
{
    MultiGraphDesc& desc = Desc();
    for (auto it = desc.m_nodes.begin(); it != desc.m_nodes.end(); ++it)
        if (MVG_LongOf(it->m_props, "id") == nodeId)
        {
            desc.m_nodes.erase(it);
            // Records the id of the erased lane with the profile, as the array no longer holds any
            // trace of it.
            desc.m_deletedNodeIds.push_back(static_cast<int>(nodeId));
            NormalizeNodeOrder(desc.m_nodes);
            return true;
        }
    return false;
}

bool MVG_DescManager::SlideNodeTo(long nodeId, int direction)
{
    if (direction != MVG_NODE_UP && direction != MVG_NODE_DOWN)
        return false;
    MultiGraphDesc& desc = Desc();
    const long at = IndexOf(desc.m_nodes, nodeId,
                            [](const MultiGraphDescNode& n) { return MVG_LongOf(n.m_props, "id"); });
    if (at < 0)
        return false;
    Slide(desc.m_nodes, static_cast<size_t>(at), direction == MVG_NODE_UP);
    NormalizeNodeOrder(desc.m_nodes);
    return true;
}

// Takes the entry by value and overwrites its "id" and "node_id", so a copy of an existing entry
// gets its own identity. Returns null for an unknown lane and throws when the lane is full.
wxVariantHash* MVG_DescManager::AddSymbol(long nodeId, wxVariantHash symbol)
{
    Logger::logf(LOG_MESSAGE, "nodeID=%i", static_cast<int>(nodeId));
    MultiGraphDesc& desc = Desc();
    MultiGraphDescNode* node = FindNode(nodeId);
    if (!node)
        return nullptr;
    symbol["id"] = static_cast<long>(desc.GetNewItemID());
    symbol["node_id"] = nodeId;
    // Checked before the entry is stored, so a throw leaves the lane's entries unchanged. Flags
    // skip the check and can be added to a full lane.
    if (ModelText(symbol, "type") != "flag" && CheckSymbolLimit(node->m_symbols))
        throw MultiValueGraphException(MultiValueGraphException::MVGE_SYMBOL_LIMIT_REACHED, wxString());
    node->m_symbols.push_back(std::move(symbol));
    NormalizeSymbolOrder(node->m_symbols);
    return &node->m_symbols.back();
}

bool MVG_DescManager::RemoveSymbolDesc(const wxVariantHash& symbol)
{
    // Both ids are copied out first, because `symbol` may be the very element that is erased
    // below.
    const long entryId = MVG_LongOf(symbol, "id");
    const long nodeId = MVG_LongOf(symbol, "node_id");
    MultiGraphDesc& desc = Desc();
    for (MultiGraphDescNode& node : desc.m_nodes)
    {
        if (MVG_LongOf(node.m_props, "id") != nodeId)
            continue;
        for (auto it = node.m_symbols.begin(); it != node.m_symbols.end(); ++it)
            if (MVG_LongOf(*it, "id") == entryId)
            {
                node.m_symbols.erase(it);
                desc.m_deletedSymbolIds.push_back(static_cast<int>(entryId));
                NormalizeSymbolOrder(node.m_symbols);
                return true;
            }
    }
    return false;
}

bool MVG_DescManager::SlideSymbolTo(const wxVariantHash& symbol, int direction)
{
    if (direction != MVG_SYMBOL_LEFT && direction != MVG_SYMBOL_RIGHT)
        return false;
    // Read before the slide, since `symbol` may refer to an element of the array being reordered.
    const long entryId = MVG_LongOf(symbol, "id");
    MultiGraphDescNode* node = FindNode(MVG_LongOf(symbol, "node_id"));
    if (!node)
        return false;
    const long at =
        IndexOf(node->m_symbols, entryId, [](const wxVariantHash& e) { return MVG_LongOf(e, "id"); });
    if (at < 0)
        return false;
    Slide(node->m_symbols, static_cast<size_t>(at), direction == MVG_SYMBOL_LEFT);
    NormalizeSymbolOrder(node->m_symbols);
    return true;
}

// True once the lane already holds kSymbolLimit entries that are not flags, meaning there is no
// room for another. One below the limit still gives false, so the next entry may fill the last
// place.
bool MVG_DescManager::CheckSymbolLimit(const std::vector<wxVariantHash>& entries)
{
    int count = 0;
    for (const wxVariantHash& entry : entries)
        if (ModelText(entry, "type") != "flag" && ++count >= kSymbolLimit)
            return true;
    return false;
}

bool MVG_DescManager::CheckSymbolLimit(long nodeId)
{
    MultiGraphDescNode* node = FindNode(nodeId);
    return node && CheckSymbolLimit(node->m_symbols);
}

// Picks the first symbol, by title and ignoring case, whose name the profile does not use yet. The
// result is empty without a gauge manager or when every symbol is in use.
wxString MVG_DescManager::GetUnusedSymbolname()
{
    if (!m_gdManager)
        return wxString();
    SymbolGaugeDescArray symbols;
    m_gdManager->GetSymbolDescs(symbols);
    symbols.Sort(
        [](SymbolGaugeDesc** a, SymbolGaugeDesc** b) { return (*a)->m_title.CmpNoCase((*b)->m_title); });
    MultiGraphDesc& desc = Desc();
    for (size_t i = 0; i < symbols.GetCount(); ++i)
        if (!desc.FindBy(wxVariant(symbols[i].m_symbolName), "name"))
            return symbols[i].m_symbolName;
    return wxString();
}

QuorWidgetBase* MVG_DescManager::GetQuorWidgetBase()
{
    return m_multiGraph.get();
}
