// Where a new gauge goes on a page: the place asked for when free, else the nearest free one, else below
// everything.
#include "widgets/groups/GaugeLayout.h"

#include <gtest/gtest.h>

// Runs the placement function over a table of wishes on one page with two gauges, checking the
// exact place returned and that it overlaps neither gauge.
TEST(GaugeLayout, ANewGaugeTakesTheFreePlaceNearestToTheOneAskedFor)
{
    const std::vector<wxRect> taken = {wxRect(0, 0, 300, 300), wxRect(300, 0, 200, 100)};
    struct Case
    {
        const char* what;
        wxPoint wanted;
        wxSize size, area;
        wxPoint expected;
    };
    // In the "no room" case the strip right of the first gauge is 350 - 300 = 50 wide, too narrow
    // for 100, so the result lies 10 below the lowest edge: 300 + 10 = 310.
    const Case cases[] = {
        {"a free place is kept", wxPoint(600, 50), wxSize(100, 100), wxSize(1000, 800), wxPoint(600, 50)},
        {"over the first gauge: beside it", wxPoint(5, 5), wxSize(100, 100), wxSize(1000, 800),
         wxPoint(0, 300)},
        {"over the second: below it", wxPoint(320, 10), wxSize(100, 80), wxSize(1000, 800),
         wxPoint(320, 100)},
        {"a page with no room: below everything", wxPoint(0, 0), wxSize(100, 100), wxSize(350, 300),
         wxPoint(0, 310)},
        {"left of and above the page: moved onto it", wxPoint(-40, -30), wxSize(100, 100), wxSize(1000, 800),
         wxPoint(0, 300)},
    };
    for (const Case& c : cases)
    {
        const wxPoint got = GaugeLayout::FreeSpot(taken, c.wanted, c.size, c.area);
        EXPECT_EQ(got, c.expected) << c.what << ": " << got.x << "," << got.y;
        // Touching edges do not intersect: a gauge at y 100 may sit directly under one covering y
        // 0 to 99.
        for (const wxRect& other : taken)
            EXPECT_FALSE(other.Intersects(wxRect(got, c.size))) << c.what;
    }
}
