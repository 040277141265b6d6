// Shape calls of the anti-aliased canvas, probed on its pixel buffer: where rotated and rounded
// rectangles, arcs, gradient circles, dashes, anchored hatches and inner shadows land.
#include "drawing/wxAgg2.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

namespace {

struct Pixel
{
    int r, g, b, a;
};

Pixel at(const wxAgg2& canvas, unsigned x, unsigned y)
{
    const unsigned char* p = canvas.GetBuffer() + (static_cast<size_t>(y) * canvas.GetWidth() + x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

std::vector<unsigned char> pixels(const wxAgg2& canvas)
{
    const unsigned char* p = canvas.GetBuffer();
    return std::vector<unsigned char>(p, p + static_cast<size_t>(canvas.GetWidth()) * canvas.GetHeight() * 4);
}

const wxColour clear(0, 0, 0, 0);

void solidFill(wxAgg2& canvas, const wxColour& colour)
{
    canvas.setBrush(wxAggBrush(colour, wxAggBrush::SOLID));
    canvas.setTransparentPen();
}

} // namespace

TEST(wxAgg2Shapes, RotatedRectangleTurnsAboutItsCentre)
{
    // 40 × 10 at (0, 0) turned by 90°: x 15 to 25, y −15 to 25 (the part above the canvas is cut).
    wxAgg2 canvas(40, 40, clear);
    solidFill(canvas, *wxRED);
    canvas.drawRotatedRectangle(0, 0, 40, 10, 90);
    for (unsigned y = 0; y < 25; ++y)
    {
        EXPECT_EQ(at(canvas, 14, y).a, 0) << y;
        EXPECT_EQ(at(canvas, 15, y).a, 255) << y;
        EXPECT_EQ(at(canvas, 24, y).a, 255) << y;
        EXPECT_EQ(at(canvas, 25, y).a, 0) << y;
    }
    EXPECT_EQ(at(canvas, 20, 24).a, 255);
    EXPECT_EQ(at(canvas, 20, 25).a, 0);
}

TEST(wxAgg2Shapes, RoundedRectangleRadiusIsLimitedByTheShortSide)
{
    // 20 × 10 with radius 8: drawn with radius 5, the largest that fits the height.
    wxAgg2 asked(40, 30, clear), five(40, 30, clear), four(40, 30, clear);
    for (wxAgg2* c : {&asked, &five, &four})
        solidFill(*c, *wxWHITE);
    asked.drawRoundedRectangle(10, 10, 20, 10, 8);
    five.drawRoundedRectangle(wxRealRect(10, 10, 20, 10), 5);
    four.drawRoundedRectangle(10, 10, 20, 10, 4);
    EXPECT_EQ(pixels(asked), pixels(five));
    EXPECT_NE(pixels(asked), pixels(four));

    // Radius 5 about (15, 15): the pixel diagonally next to the corner is cut, not empty, and the
    // straight middle of the top edge is full.
    const int corner = at(asked, 11, 11).a;
    EXPECT_GT(corner, 0);
    EXPECT_LT(corner, 255);
    EXPECT_EQ(at(asked, 10, 10).a, 0);
    EXPECT_EQ(at(asked, 20, 10).a, 255);

    // One radius per corner, in the order top-left, top-right, bottom-right, bottom-left.
    wxAgg2 corners(40, 30, clear);
    solidFill(corners, *wxWHITE);
    corners.drawRoundedRectangle(wxRealRect(10, 10, 20, 10), 0, 0, 5, 0);
    EXPECT_EQ(at(corners, 10, 10).a, 255);
    EXPECT_EQ(at(corners, 29, 10).a, 255);
    EXPECT_EQ(at(corners, 10, 19).a, 255);
    EXPECT_EQ(at(corners, 29, 19).a, 0);
}

TEST(wxAgg2Shapes, GradientCirclePutsTheFirstColourAtTheAngle)
{
    struct Case
    {
        double angle;
        unsigned firstX, firstY; // near the edge in the angle's direction
        unsigned lastX, lastY;   // near the opposite edge
    };
    for (const Case& c : {Case{0, 87, 50, 12, 50}, Case{90, 50, 12, 50, 87}})
    {
        wxAgg2 canvas(100, 100, clear);
        canvas.drawGradientFilledCircle(wxColour(255, 0, 0), wxColour(0, 0, 255), c.angle, 50, 50, 40);
        const Pixel first = at(canvas, c.firstX, c.firstY);
        const Pixel last = at(canvas, c.lastX, c.lastY);
        EXPECT_GT(first.r, 230) << c.angle;
        EXPECT_LT(first.b, 25) << c.angle;
        EXPECT_LT(last.r, 25) << c.angle;
        EXPECT_GT(last.b, 230) << c.angle;
        // Bands of one colour run perpendicular to the diameter through the angle.
        const Pixel side1 = c.angle == 0 ? at(canvas, 70, 35) : at(canvas, 35, 70);
        const Pixel side2 = c.angle == 0 ? at(canvas, 70, 65) : at(canvas, 65, 70);
        EXPECT_NEAR(side1.r, side2.r, 2) << c.angle;
        EXPECT_EQ(at(canvas, 5, 5).a, 0) << "outside the circle";
    }
}

TEST(wxAgg2Shapes, InnerShadowFadesAlongTopAndLeftEdges)
{
    wxAgg2 canvas(60, 50, clear);
    canvas.setPen(wxAggPen(wxColour(10, 20, 30), 3, 0));
    const wxAggPen before(*canvas.getPen());
    canvas.drawInnerRectShadow(6, 150, wxRect(10, 10, 40, 30), wxColour(0, 0, 0));

    const int alphas[] = {150, 125, 100, 75, 50, 25, 0};
    for (int i = 0; i < 7; ++i)
    {
        EXPECT_EQ(at(canvas, 30, 10 + i).a, alphas[i]) << "row " << i;
        EXPECT_EQ(at(canvas, 10 + i, 30).a, alphas[i]) << "column " << i;
    }
    EXPECT_EQ(at(canvas, 30, 9).a, 0);
    EXPECT_EQ(at(canvas, 9, 30).a, 0);
    // The lines run between the pixel centres of the rectangle's first and last columns.
    EXPECT_EQ(at(canvas, 48, 10).a, 150);
    EXPECT_NEAR(at(canvas, 49, 10).a, 75, 2);
    EXPECT_EQ(at(canvas, 50, 10).a, 0);
    EXPECT_EQ(canvas.getPen()->GetWidth(), before.GetWidth());
    EXPECT_EQ(canvas.getPen()->GetColour(), before.GetColour());

    const std::vector<unsigned char> drawn = pixels(canvas);
    canvas.drawInnerRectShadow(0, 150, wxRect(0, 0, 60, 50), *wxRED);
    EXPECT_EQ(pixels(canvas), drawn);
    EXPECT_EQ(canvas.getPen()->GetColour(), before.GetColour());
}

TEST(wxAgg2Shapes, ArcThroughThreePoints)
{
    wxAgg2 canvas(30, 30, clear);
    canvas.setPen(wxAggPen(*wxWHITE, 2, 0));
    // Upper half of the circle of radius 10 about (15, 15), an open arc with a transparent brush.
    canvas.drawArc(wxRealPoint(5, 15), wxRealPoint(15, 5), wxRealPoint(25, 15));
    EXPECT_GT(at(canvas, 15, 5).a, 100);
    EXPECT_GT(at(canvas, 8, 8).a, 0);
    EXPECT_EQ(at(canvas, 15, 24).a, 0);
    EXPECT_EQ(at(canvas, 15, 15).a, 0) << "no radii without a fill";

    // Collinear points draw nothing.
    wxAgg2 line(30, 30, clear);
    line.setPen(wxAggPen(*wxWHITE, 2, 0));
    line.drawArc(wxRealPoint(5, 5), wxRealPoint(15, 15), wxRealPoint(25, 25));
    EXPECT_EQ(pixels(line), std::vector<unsigned char>(30 * 30 * 4, 0));

    // With a fill the arc becomes a pie: the centre is covered.
    wxAgg2 pie(30, 30, clear);
    solidFill(pie, *wxWHITE);
    pie.drawArc(wxRealPoint(5, 15), wxRealPoint(15, 5), wxRealPoint(25, 15));
    EXPECT_EQ(at(pie, 15, 10).a, 255);
    EXPECT_EQ(at(pie, 15, 20).a, 0);
}

TEST(wxAgg2Shapes, DashedLineStartsInTheMiddleOfAGap)
{
    struct Case
    {
        const char* name;
        std::function<void(wxAggPen&)> set;
        std::vector<unsigned> on, off; // columns of the line y = 5.5
    };
    const Case cases[] = {
        // No pairs: 10 on, 10 off, starting 15 into the pattern.
        {"no pairs",
         [](wxAggPen& p) {
             p.SetPen(wxAggPen(*wxWHITE, 3, 1));
             p.SetStyle(6);
         },
         {6, 13, 26, 33},
         {2, 16, 23, 36}},
        // One pair (4, 2): start 5, so the first dash is the last unit of the gap away.
        {"pair 4 2",
         [](wxAggPen& p) {
             p.SetStyle(6);
             const double pair[] = {4, 2};
             p.SetDashes(1, pair);
         },
         {1, 4, 7, 10},
         {0, 5, 11}},
    };
    for (const Case& c : cases)
    {
        wxAgg2 canvas(60, 12, clear);
        canvas.setPen(wxAggPen(*wxWHITE, 3, 0));
        c.set(*canvas.getPen());
        canvas.drawLine(0, 5.5, 60, 5.5);
        for (unsigned x : c.on)
            EXPECT_EQ(at(canvas, x, 5).a, 255) << c.name << " x " << x;
        for (unsigned x : c.off)
            EXPECT_EQ(at(canvas, x, 5).a, 0) << c.name << " x " << x;
    }
}

TEST(wxAgg2Shapes, AnchoredHatchFollowsThePolygon)
{
    // A horizontal hatch's lines lie on tile rows 3 and 4 (half each). Anchored, the tile starts on the
    // polygon's box corner (13, 21): rows 24 and 25; unanchored it stays on the canvas grid: 27 and 28.
    struct Case
    {
        bool anchor;
        unsigned hatchRow;
    };
    for (const Case& c : {Case{true, 24}, Case{false, 27}})
    {
        wxAgg2 canvas(60, 60, clear);
        canvas.setBrush(wxAggBrush(*wxWHITE, wxAggBrush::HORIZONTAL_HATCH));
        canvas.setTransparentPen();
        RealPointArray box;
        box.Add(wxRealPoint(13, 21));
        box.Add(wxRealPoint(53, 21));
        box.Add(wxRealPoint(53, 51));
        box.Add(wxRealPoint(13, 51));
        canvas.drawPolygon(box, c.anchor);
        for (unsigned row = 21; row < 51; ++row)
        {
            const unsigned phase = (row + 8 - c.hatchRow % 8) % 8;
            const int expected = phase == 0 || phase == 1 ? 127 : 0;
            EXPECT_NEAR(at(canvas, 30, row).a, expected, 2) << c.anchor << " row " << row;
        }
    }
}

TEST(wxAgg2Shapes, GradientPolygonKeepsItsBoxForLaterShapes)
{
    wxAgg2 canvas(100, 60, clear);
    wxAggBrush brush(wxColour(0, 0, 0), wxAggBrush::GRADIENT);
    brush.SetEndColor(wxColour(255, 255, 255));
    canvas.setBrush(brush);
    canvas.setTransparentPen();
    RealPointArray triangle;
    triangle.Add(wxRealPoint(10, 10));
    triangle.Add(wxRealPoint(50, 10));
    triangle.Add(wxRealPoint(10, 50));
    canvas.drawPolygon(triangle);
    EXPECT_EQ(canvas.getBrush()->m_gradientRect, wxRealRect(10, 10, 40, 40));
    // Left edge black, further right lighter along x.
    EXPECT_LT(at(canvas, 10, 20).r, 10);
    EXPECT_GT(at(canvas, 40, 12).r, at(canvas, 20, 12).r + 50);

    // A second shape elsewhere reuses that box: beyond its right side it takes the last entry.
    canvas.drawRectangle(60, 10, 30, 30);
    EXPECT_EQ(canvas.getBrush()->m_gradientRect, wxRealRect(10, 10, 40, 40));
    EXPECT_EQ(at(canvas, 70, 20).r, 254);
}

TEST(wxAgg2Shapes, RingKeepsItsInsideEmpty)
{
    wxAgg2 canvas(60, 60, clear);
    solidFill(canvas, *wxWHITE);
    canvas.drawRing(wxRealPoint(30, 30), 20, 5);
    EXPECT_EQ(at(canvas, 30, 30).a, 0);
    EXPECT_EQ(at(canvas, 30, 12).a, 255);
    EXPECT_EQ(at(canvas, 47, 30).a, 255);

    wxAgg2 disc(60, 60, clear);
    solidFill(disc, *wxWHITE);
    disc.drawRing(wxRealPoint(30, 30), 20, 20);
    EXPECT_EQ(at(disc, 30, 30).a, 255);
}

TEST(wxAgg2Shapes, CallsThatDrawNothing)
{
    RealPointArray one, two;
    one.Add(wxRealPoint(5, 5));
    two.Add(wxRealPoint(5, 5));
    two.Add(wxRealPoint(25, 25));
    const std::vector<std::pair<const char*, std::function<void(wxAgg2&)>>> calls = {
        {"line of one point", [&](wxAgg2& c) { c.drawLine(one); }},
        {"polygon of two points", [&](wxAgg2& c) { c.drawPolygon(two); }},
        {"line with a transparent pen",
         [](wxAgg2& c) {
             c.setTransparentPen();
             c.drawLine(0, 0, 30, 30);
         }},
        {"open arc with a transparent pen",
         [](wxAgg2& c) {
             c.setTransparentPen();
             c.drawArc2(15, 15, 10, 5, 0, 3);
         }},
        {"circle segment with a transparent brush",
         [](wxAgg2& c) { c.drawFilledCircleSection(15, 15, 10, 0, 3); }},
        {"everything transparent",
         [](wxAgg2& c) {
             c.setTransparentPen();
             c.drawRectangle(2, 2, 20, 20);
             c.drawEllipse(15, 15, 10, 5, 0, 2);
         }},
    };
    for (const auto& call : calls)
    {
        wxAgg2 canvas(30, 30, clear);
        call.second(canvas);
        EXPECT_EQ(pixels(canvas), std::vector<unsigned char>(30 * 30 * 4, 0)) << call.first;
    }

    // An uncreated canvas ignores every call.
    wxAgg2 none(0, 50, clear);
    none.drawRectangle(0, 0, 10, 10);
    none.drawPolygon(two);
    none.drawGradientFilledCircle(*wxRED, *wxBLUE, 0, 5, 5, 5);
    none.drawInnerRectShadow(3, 100, wxRect(0, 0, 10, 10), *wxBLACK);
    EXPECT_FALSE(none.IsCreated());
    EXPECT_EQ(none.GetBuffer(), nullptr);
}

TEST(wxAgg2Shapes, BlurRunsOnlyOverWhatTheCallDrew)
{
    // A sharp square, then a blurred call that rasterizes nothing: the square stays sharp.
    wxAgg2 canvas(60, 60, clear);
    solidFill(canvas, *wxWHITE);
    canvas.drawRectangle(20, 20, 20, 20);
    const std::vector<unsigned char> sharp = pixels(canvas);
    canvas.setBlur(wxAggBlur(0, 0, 3, wxNullColour));
    canvas.setTransparentBrush();
    canvas.drawFilledCircleSection(30, 30, 10, 0, 3);
    canvas.drawPolygon(RealPointArray());
    EXPECT_EQ(pixels(canvas), sharp);

    // A blurred polygon softens its own edge.
    solidFill(canvas, *wxWHITE);
    RealPointArray square;
    square.Add(wxRealPoint(5, 5));
    square.Add(wxRealPoint(15, 5));
    square.Add(wxRealPoint(15, 15));
    square.Add(wxRealPoint(5, 15));
    canvas.drawPolygon(square);
    EXPECT_GT(at(canvas, 3, 10).a, 0);
    EXPECT_LT(at(canvas, 5, 10).a, 255);
}
