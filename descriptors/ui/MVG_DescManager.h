// The edit model behind the log graph's descriptor editor: the structural changes of one descriptor
// profile (lanes and their symbol entries added, inserted, moved and removed), the per-lane symbol limit,
// a proposal of a symbol the profile does not show yet, and the state the editor's panels share.
#pragma once

#include "descriptors/MultiGraphDesc.h"
#include "loghistory/graph/MultiValueGraph.h"

#include <wx/weakref.h>

class GaugeDescManager;
class MultiGraphDescManager;

// Position and direction codes of the panels' commands.
enum MVG_MoveCode
{
    MVG_SYMBOL_LEFT = 0,
    MVG_SYMBOL_RIGHT = 1,
    MVG_NODE_UP = 2,
    MVG_NODE_DOWN = 3,
    MVG_INSERT_AFTER = 4,
    MVG_INSERT_BEFORE = 5,
};

/// Edits the store's live profile in place; every operation fetches it afresh by id, so a profile put back
/// into the store (restore) is the one the next operation changes. Lanes and entries are found by their
/// "id"; the pointers handed out stay valid until the next change of the same array. Nothing is written to
/// a database here: the removed ids are recorded in the profile for the store's save.
class MVG_DescManager
{
public:
    /// Works on `profiles`, or on the store of `manager` when none is given.
    MVG_DescManager(GaugeDescManager* manager, int profileId, MultiGraphDescManager* profiles = nullptr);
    virtual ~MVG_DescManager() = default;

    /// The target graph re-registers its symbols and repaints; nothing without one.
    void RefreshTargetGraph();

    MultiGraphDesc& Desc();
    MultiGraphDescNode* FindNode(long nodeId);
    wxVariantHash* FindSymbol(long nodeId, long entryId);

    MultiGraphDescNode* AppendNode();
    /// A new empty lane after (MVG_INSERT_AFTER) or before (MVG_INSERT_BEFORE) the reference lane; null for
    /// another code or an unknown reference.
    MultiGraphDescNode* InsertNode(long referenceId, int position);
    /// Removes the lane with its entries and records its id for the save.
    bool RemoveNode(long nodeId);
    /// One place up or down, wrapping at the ends; false when no neighbour is found.
    bool SlideNodeTo(long nodeId, int direction);
    static bool SwapNodeArrayItems(MultiGraphDescNodeArray& nodes, unsigned a, unsigned b);
    static void NormalizeNodeOrder(MultiGraphDescNodeArray& nodes);

    /// Appends a copy of `symbol` to the lane with a new "id"; null when the lane is unknown. Throws
    /// MultiValueGraphException MVGE_SYMBOL_LIMIT_REACHED when the lane holds its limit of non-flag entries.
    wxVariantHash* AddSymbol(long nodeId, wxVariantHash symbol);
    /// Removes the entry (by its "id" and "node_id") and records its id for the save.
    bool RemoveSymbolDesc(const wxVariantHash& symbol);
    /// One place left or right within its lane, wrapping at the ends.
    bool SlideSymbolTo(const wxVariantHash& symbol, int direction);
    static bool SwapSymbolArrayItems(std::vector<wxVariantHash>& entries, unsigned a, unsigned b);
    static void NormalizeSymbolOrder(std::vector<wxVariantHash>& entries);

    /// True when the entries already hold kSymbolLimit entries that are not flags.
    static bool CheckSymbolLimit(const std::vector<wxVariantHash>& entries);
    bool CheckSymbolLimit(long nodeId);
    /// The first indexed symbol (by title) the profile shows nowhere; "" when every one is shown.
    wxString GetUnusedSymbolname();
    QuorWidgetBase* GetQuorWidgetBase();

    static constexpr int kSymbolLimit = 4;

    int ProfileId() const { return m_profileId; }
    GaugeDescManager* GaugeDescs() const { return m_gdManager; }
    MultiGraphDescManager* Profiles() const { return m_mgManager; }

    /// Editor state shared by the panels: "isToggleSymbols" (bool); the panels keep "lastShowedNode" and
    /// "lastShowedSymbolItem" as object pointers.
    wxVariantHash m_state;
    /// The entry the symbol panel's Copy took; empty when nothing was copied.
    wxVariantHash m_copiedSymbol;
    /// The graph that shows the profile; it may close while the editor is open.
    wxWeakRef<MultiValueGraph> m_multiGraph;

private:
    int m_profileId;
    GaugeDescManager* m_gdManager;
    MultiGraphDescManager* m_mgManager;
};

/// The integer a property bag holds under `key`; `fallback` when absent or no number.
long MVG_LongOf(const wxVariantHash& bag, const wxString& key, long fallback = 0);
