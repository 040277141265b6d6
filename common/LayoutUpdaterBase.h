// The interface of the owner of a layout that a child window tells when its size changed.
#pragma once

#include "common/wxVariantHash.h"

class LayoutUpdaterBase
{
public:
    virtual ~LayoutUpdaterBase() = default;
    /// `params` carries "size_diff" (wxSizeEx, old size minus new size) and "sender_id" (long, the window
    /// id).
    virtual void UpdateLayout(const wxVariantHash& params) = 0;
};
