// The list of wizard steps, one state each, as the wizard logic sees it; a window-side view implements it.
#pragma once

#include "drawing/TextDesc.h"

#include <wx/string.h>

#include <map>

/// State code to the look of a row in that state.
using Int2StateListViewItemTypeDesc = std::map<int, StateListViewItemTypeDesc>;

class StateListViewBase
{
public:
    StateListViewBase() = default;
    virtual ~StateListViewBase();

    /// False when the index is out of range, the state is unchanged or has no look.
    virtual bool SetState(unsigned int index, int state) = 0;
    /// -1 for an index at or beyond the row count.
    virtual int GetState(unsigned int index) const = 0;
    /// Insert(state, text, GetCount()).
    virtual int Append(long state, const wxString& text);
    /// The index, or -1 (nothing added) when the state has no look.
    virtual int Insert(long state, const wxString& text, unsigned int index) = 0;
    virtual unsigned int GetCount() const = 0;

    /// Filled by the owner of the view before rows are added.
    Int2StateListViewItemTypeDesc m_stateDescs;
};
