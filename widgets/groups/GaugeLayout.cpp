/*
 * Tests the wanted point first, then scans a grid over the visible area for the closest free
 * point, and falls back to a row below all items.
 */
#include "widgets/groups/GaugeLayout.h"

#include <algorithm>
#include <limits>

namespace GaugeLayout {
namespace {
bool isFree(const std::vector<wxRect>& taken, const wxRect& rect)
{
    return std::none_of(taken.begin(), taken.end(),
                        [&](const wxRect& other) { return other.Intersects(rect); });
}
} // namespace

wxPoint FreeSpot(const std::vector<wxRect>& taken, const wxPoint& wanted, const wxSize& size,
                 const wxSize& area)
{
    // Only negative coordinates are corrected; a free point beyond `area` is accepted as it is.
    const wxPoint start(std::max(0, wanted.x), std::max(0, wanted.y));
    if (isFree(taken, wxRect(start, size)))
        return start;
    constexpr int step = 10;
    wxPoint best = wxDefaultPosition;
    long long bestDistance = std::numeric_limits<long long>::max();
    for (int y = 0; y + size.y <= area.y; y += step)
        for (int x = 0; x + size.x <= area.x; x += step)
        {
            const long long dx = x - start.x, dy = y - start.y;
            const long long distance = dx * dx + dy * dy;
            // An item at (20,0) sized 50x20 and the same size wanted at (23,7) give (20,20), with
            // distance 9 + 169 = 178. On a tie the upper, then the left point stays.
            if (distance < bestDistance && isFree(taken, wxRect(x, y, size.x, size.y)))
            {
                best = wxPoint(x, y);
                bestDistance = distance;
            }
        }
    if (best != wxDefaultPosition)
        return best;
    // A full page grows downwards: the page scrolls to what lies below its visible part.
    int bottom = 0;
    // GetBottom is the last row inside the rectangle, hence the 1.
    for (const wxRect& rect : taken)
        bottom = std::max(bottom, rect.GetBottom() + 1);
    return wxPoint(0, bottom + step);
}
} // namespace GaugeLayout
