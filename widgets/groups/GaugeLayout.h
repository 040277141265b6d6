// Where on a dashboard page a new gauge goes: the place asked for when it is free, else the free place
// nearest to it.
#pragma once

#include <wx/gdicmn.h>

#include <vector>

namespace GaugeLayout {
/// The top-left corner for an item of `size` that overlaps none of `taken`: `wanted` itself when that is
/// free, else the free point on a 10-pixel grid nearest to it inside `area` (the page's visible part, from
/// its corner), else the left edge below every item. Points are the page's client coordinates.
wxPoint FreeSpot(const std::vector<wxRect>& taken, const wxPoint& wanted, const wxSize& size,
                 const wxSize& area);
} // namespace GaugeLayout
