// The slippy-map tile arithmetic: known points, the map's edges, floor toward minus infinity and the
// round trip between degree and tile rectangles.
#include "gps/Mercator.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(Mercator, KnownPointsAndEdges)
{
    EXPECT_NEAR(Mercator::long2tileXref(19.05, 10), 566.18667, 1e-5);
    EXPECT_NEAR(Mercator::lat2tileYref(47.5, 10), 358.07243, 1e-5);
    EXPECT_EQ(Mercator::long2tileX(19.05, 10), 566);
    EXPECT_EQ(Mercator::lat2tileY(47.5, 10), 358);
    for (int z : {0, 3, 12})
    {
        SCOPED_TRACE(z);
        EXPECT_DOUBLE_EQ(Mercator::long2tileXref(-180, z), 0);
        EXPECT_DOUBLE_EQ(Mercator::long2tileXref(180, z), std::ldexp(1.0, z));
        EXPECT_NEAR(Mercator::lat2tileYref(0, z), std::ldexp(1.0, z) / 2, 1e-9);
        EXPECT_NEAR(Mercator::tileYref2lat(0, z), Mercator::MaxLatitude, 1e-9);
        EXPECT_DOUBLE_EQ(Mercator::tileXref2long(0, z), -180);
    }
    EXPECT_NEAR(Mercator::tileYref2lat(1, 0), -Mercator::MaxLatitude, 1e-9);
    // Floor, not truncation: west of the map is column -1.
    EXPECT_EQ(Mercator::long2tileX(-180 - 360.0 / 2048, 10), -1);
}

TEST(Mercator, TileRectanglesRoundTrip)
{
    const wxRealRect area(19.0, 47.0, 0.1, 0.05);
    const wxRealRect tiles = Mercator::GetTileRealRect(area, 12);
    // Rows count from the north: the rectangle starts at the northern edge.
    EXPECT_NEAR(tiles.y, Mercator::lat2tileYref(47.05, 12), 1e-9);
    EXPECT_GT(tiles.height, 0);
    const wxRealRect back = Mercator::GetDegFromTileRef(tiles, 12);
    EXPECT_NEAR(back.x, area.x, 1e-9);
    EXPECT_NEAR(back.y, area.y, 1e-9);
    EXPECT_NEAR(back.width, area.width, 1e-9);
    EXPECT_NEAR(back.height, area.height, 1e-9);
    const wxRealRect world = Mercator::GetDegFromTileRef(wxRealRect(0, 0, 1, 1), 0);
    EXPECT_DOUBLE_EQ(world.x, -180);
    EXPECT_NEAR(world.y, -Mercator::MaxLatitude, 1e-9);
    EXPECT_DOUBLE_EQ(world.width, 360);
    EXPECT_NEAR(world.height, 170.1022575596132, 1e-9);
}

TEST(Mercator, TileCornersPointsAndClamping)
{
    for (int z : {0, 5, 18})
    {
        EXPECT_NEAR(Mercator::tileY2lat(0, z), 85.0511287798066, 1e-12);
        EXPECT_DOUBLE_EQ(Mercator::tileX2long(0, z), -180);
    }
    EXPECT_NEAR(Mercator::tileY2lat(1, 0), -85.0511287798066, 1e-12);
    const wxRealRect world = Mercator::tile2DegRect(0, 0, 0);
    EXPECT_DOUBLE_EQ(world.x, -180);
    EXPECT_NEAR(world.y, -85.0511287798066, 1e-12);
    EXPECT_DOUBLE_EQ(world.width, 360);
    EXPECT_NEAR(world.height, 170.1022575596132, 1e-12);
    const wxRealPoint ref = Mercator::deg2tileRef(wxRealPoint(19.05, 47.5), 10);
    EXPECT_NEAR(ref.x, 566.18667, 1e-5);
    EXPECT_NEAR(ref.y, 358.07243, 1e-5);
    const wxRealPoint back = Mercator::tileRef2deg(ref, 10);
    EXPECT_NEAR(back.x, 19.05, 1e-9);
    EXPECT_NEAR(back.y, 47.5, 1e-9);
    EXPECT_EQ(Mercator::long2tileX(Mercator::tileXref2long(-0.5, 4), 4), -1);
    // Beyond the edge the reference runs far off the map (or is not a number); clamped it stays on it.
    EXPECT_LT(Mercator::lat2tileYref(90, 3), -10);
    EXPECT_NEAR(Mercator::lat2tileYref(Mercator::ClampLatitude(90), 3), 0, 1e-9);
    EXPECT_NEAR(Mercator::lat2tileYref(Mercator::ClampLatitude(-91), 3), 8, 1e-9);
    EXPECT_DOUBLE_EQ(Mercator::ClampLatitude(std::nan("")), 0);
    EXPECT_DOUBLE_EQ(Mercator::ClampLatitude(47.5), 47.5);
}
