// The seven-segment cell, the small LED and the point-in-polygon test.
#include "display/LEDDisplay.h"
#include "tests/display/CanvasProbe.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

/// The middle of a segment's outline as painted (the mean of its on-screen points).
wxPoint middleOf(const LEDDisplay& cell, int j)
{
    // Call it after a draw() on a canvas: that is what fills m_segmentRegions, and until then the
    // points are (0, 0) and so is the mean. The sums are kept as doubles and cut to whole pixels
    // once, after the division.
    double x = 0, y = 0;
    for (int k = 0; k < LEDDisplay::REGION_POINTS[j]; ++k)
    {
        x += cell.m_segmentRegions[j][k].x;
        y += cell.m_segmentRegions[j][k].y;
    }
    return wxPoint(static_cast<int>(x / LEDDisplay::REGION_POINTS[j]),
                   static_cast<int>(y / LEDDisplay::REGION_POINTS[j]));
}

} // namespace

TEST(LEDDisplay, CellGeometryFollowsTheHeightAndTheSlant)
{
    // The width is three quarters of the height plus the shift of the slanted top: 0.75 * 80 = 60,
    // and 80 * sin 8° = 11.13, which gives 71.13.
    LEDDisplay slanted(80, 1);
    EXPECT_NEAR(slanted.cellWidth(), 0.75 * 80 + 80 * std::sin(8 * M_PI / 180), 1e-9);
    EXPECT_NEAR(slanted.cellWidth(), 71.13, 0.01);
    // The bottom line stays, the top moves right by H sin 8°.
    EXPECT_NEAR(slanted.segment(0)[0].x, 0.05 * 80 + 80 * std::sin(8 * M_PI / 180), 1e-9);
    EXPECT_NEAR(slanted.segment(3)[3].x, 0.05 * 80, 1e-9);

    LEDDisplay upright(100, wxColour(255, 0, 0), 0, wxColour(0, 0, 0));
    EXPECT_NEAR(upright.cellWidth(), 75, 1e-9);
    // Segment 6 is the middle bar, a hexagon with its tips at (12, 50) and (48, 50), half way down
    // a cell 100 high. With no slant the outline points are exact fractions of the height.
    const wxRealPoint g[6] = {{17, 45}, {43, 45}, {48, 50}, {43, 55}, {17, 55}, {12, 50}};
    for (int k = 0; k < 6; ++k)
    {
        EXPECT_NEAR(upright.segment(6)[k].x, g[k].x, 1e-9) << k;
        EXPECT_NEAR(upright.segment(6)[k].y, g[k].y, 1e-9) << k;
    }
    EXPECT_NEAR(upright.segment(1)[2].y, 50 - 7.0 / 6, 1e-9);

    // The width scales with the height, so the slanted 80-pixel cell serves as the reference:
    // 71.13 * 100 / 80 = 88.92.
    LEDDisplay negative(100, wxColour(255, 0, 0), -3, wxColour(0, 0, 0));
    EXPECT_NEAR(negative.cellWidth(), slanted.cellWidth() * 100 / 80, 1e-9)
        << "a negative incline is 8 degrees";
}

TEST(LEDDisplay, DrawPaintsLitAndUnlitSegmentsAndMovesThePen)
{
    wxAgg2 canvas(200, 120, wxColour(255, 255, 255, 255));
    LEDDisplay cell(80, 0);
    cell.setCanvas(&canvas);
    // Bit j of the mask lights segment j: 0x01 is segment 0, 0x40 is segment 6 and 0x80 is the
    // point, segment 7.
    cell.draw(0x01 | 0x40 | 0x80, 10, 20);
    EXPECT_NEAR(cell.getLEDSize().x, 10, 1e-9);
    EXPECT_NEAR(cell.getLEDSize().y, 20, 1e-9);
    EXPECT_NEAR(cell.getLEDSize().width, cell.cellWidth(), 1e-9);
    EXPECT_NEAR(cell.getLEDSize().height, 80, 1e-9);

    const wxColour lit(173, 252, 56), unlit(35, 35, 35);
    // The outlines come from the cell itself, so the probes follow any change of geometry. Lit and
    // unlit differ by 138 in red alone (173 against 35), far beyond the default tolerance of 40,
    // so one pixel cannot pass as both.
    for (int j = 0; j < 7; ++j)
    {
        const wxPoint at = middleOf(cell, j);
        const bool on = j == 0 || j == 6;
        EXPECT_TRUE(near(probe(canvas, at.x, at.y), on ? lit : unlit)) << "segment " << j;
    }
    const wxPoint dot = middleOf(cell, 7);
    EXPECT_TRUE(near(probe(canvas, dot.x, dot.y), lit));

    // A second cell follows the first; the regions now hold its outlines.
    const int firstA = cell.m_segmentRegions[0][0].x;
    // The first draw left m_pos.x at its own right edge, 10 plus the cell width, which is the x to
    // pass for the next cell. Each painted cell overwrites m_segmentRegions, so firstA has to be
    // read before this call.
    cell.draw(0, cell.m_pos.x, 20);
    EXPECT_EQ(cell.m_segmentRegions[0][0].x, static_cast<int>(10 + cell.cellWidth() + cell.segment(0)[0].x));
    EXPECT_GT(cell.m_segmentRegions[0][0].x, firstA);
    const wxPoint dot2 = middleOf(cell, 7);
    EXPECT_TRUE(near(probe(canvas, dot2.x, dot2.y), unlit)) << "mask 0 paints the point unlit";
}

TEST(LEDDisplay, WithoutACanvasNothingIsPaintedButThePenMoves)
{
    // The advance of the pen does not depend on painting, but the regions do: they keep their
    // initial (0, 0) points, here checked on the first point of each of the eight segments.
    LEDDisplay cell;
    cell.draw(0xFF, 5, 5);
    EXPECT_NEAR(cell.m_pos.x, 5 + cell.cellWidth(), 1e-9);
    for (int j = 0; j < 8; ++j)
        EXPECT_EQ(cell.m_segmentRegions[j][0], wxPoint(0, 0)) << j;
}

TEST(SmallDoubleLED, StateChoosesTheColour)
{
    // States 1, 2 and 3 each have a colour of their own and -1 is black. State 5 is not one of
    // these and gets the same dark grey as 0.
    const struct
    {
        int state;
        wxColour colour;
    } cases[] = {{1, {173, 252, 56}}, {2, {255, 0, 0}},  {3, {252, 167, 67}},
                 {-1, {0, 0, 0}},     {5, {20, 20, 20}}, {0, {20, 20, 20}}};
    for (const auto& c : cases)
    {
        // Each case needs a fresh white canvas, because the LED is blended over what is already
        // there and the expected value assumes white below.
        wxAgg2 canvas(40, 40, wxColour(255, 255, 255, 255));
        SmallDoubleLED led(10);
        led.setCanvas(&canvas);
        led.setState(c.state, 15, 15);
        EXPECT_EQ(led.m_state, c.state);
        EXPECT_NEAR(led.m_rect.x, 15, 1e-9);
        // Painted over white with the colour's alpha.
        const double alpha = c.state == -1 ? 1.0 : 224 / 255.0;
        // The usual blend over white: a channel of 20 at alpha 224/255 becomes 20 * 0.878 + 255 *
        // 0.122 = 48.6, cut to 48. At alpha 1 the channel stays as it is.
        auto over = [&](int channel) {
            return static_cast<unsigned char>(channel * alpha + 255 * (1 - alpha));
        };
        EXPECT_TRUE(near(probe(canvas, 20, 20),
                         wxColour(over(c.colour.Red()), over(c.colour.Green()), over(c.colour.Blue())), 6))
            << c.state;
        EXPECT_TRUE(near(probe(canvas, 2, 2), wxColour(255, 255, 255), 0)) << "outside stays";
    }
}

TEST(PolygonHelper, RectangleEdgesFromEitherStartingCorner)
{
    // Corners in the turn of the segment outlines (clockwise on the screen), from two starting corners.
    const wxPoint clockwise[4] = {{10, 10}, {20, 10}, {20, 20}, {10, 20}};
    // The same square in the same turn, started from the opposite corner. The answers on the edges
    // must not depend on which corner comes first.
    const wxPoint fromBottom[4] = {{20, 20}, {10, 20}, {10, 10}, {20, 10}};
    const struct
    {
        wxPoint p;
        bool inside;
        const char* what;
    } cases[] = {
        {{15, 15}, true, "interior"},   {{15, 20}, true, "bottom edge"}, {{15, 10}, false, "top edge"},
        {{10, 15}, false, "left edge"}, {{20, 15}, false, "right edge"}, {{25, 15}, false, "outside"},
        {{15, 21}, false, "below"},
    };
    // Of the four edges only the bottom one counts as inside, so y = 20 is a hit and y = 10 is
    // not, while both x = 10 and x = 20 are misses.
    for (const wxPoint* polygon : {clockwise, fromBottom})
        for (const auto& c : cases)
            EXPECT_EQ(PolygonHelper::PtInPolygon(polygon, 4, c.p, nullptr), c.inside) << c.what;

    // This test takes in the far corner (20, 20), whose right edge PtInPolygon leaves out; one
    // pixel further, at x = 21, it fails too.
    EXPECT_TRUE(PolygonHelper::PtInPolyRect(clockwise, 4, wxPoint(20, 20), nullptr));
    EXPECT_FALSE(PolygonHelper::PtInPolyRect(clockwise, 4, wxPoint(21, 20), nullptr));
    // With a count of 0 no corner is looked at, so even a point in the middle of the square is
    // outside.
    EXPECT_FALSE(PolygonHelper::PtInPolygon(clockwise, 0, wxPoint(15, 15), nullptr));
    // The box ends well before (15, 15), so the point is refused although the polygon itself
    // contains it. A caller's box therefore has to enclose the whole polygon.
    const wxRect box(0, 0, 5, 5);
    EXPECT_FALSE(PolygonHelper::PtInPolygon(clockwise, 4, wxPoint(15, 15), &box)) << "the given box wins";
    // The diagonals of a square cross at (5, 5); the two level lines of the next check are
    // parallel and never meet.
    EXPECT_TRUE(PolygonHelper::Intersect({0, 0}, {10, 10}, {0, 10}, {10, 0}));
    EXPECT_FALSE(PolygonHelper::Intersect({0, 0}, {10, 0}, {0, 5}, {10, 5}));
}
