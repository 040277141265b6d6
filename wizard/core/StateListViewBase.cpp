#include "wizard/core/StateListViewBase.h"

StateListViewBase::~StateListViewBase() = default;

int StateListViewBase::Append(long state, const wxString& text)
{
    return Insert(state, text, GetCount());
}
