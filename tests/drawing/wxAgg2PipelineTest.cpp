// The canvas's fill and stroke pipeline probed on its pixels: solid, hatch, bitmap and gradient fills,
// dashes, clipping and blur, with the sound behaviour on degenerate gradients, patterns and blurs, and
// reference images of strokes, hatches and gradients.
#include "drawing/wxAgg2.h"
#include "drawing/wxAgg2Impl.h"

#include "tests/drawing/GoldenImage.h"

#include <agg_ellipse.h>
#include <agg_rounded_rect.h>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace agg_pipeline_tests {

namespace {

// Channels are widened from bytes to int, so EXPECT_NEAR and the comparisons work on plain numbers
// and a failing check prints a number instead of a character.
struct Rgba
{
    int r, g, b, a;
};

// Reads four bytes, red first, from rows stored without padding: on a canvas 60 wide, pixel (15,
// 10) starts at byte (10 * 60 + 15) * 4 = 2460. There is no range check, so the canvas must be
// created and x and y must lie inside it.
Rgba pixel(const wxAgg2& canvas, unsigned x, unsigned y)
{
    const unsigned char* p = canvas.GetBuffer() + (static_cast<size_t>(y) * canvas.GetWidth() + x) * 4;
    return Rgba{p[0], p[1], p[2], p[3]};
}

// Returns a copy, so a snapshot taken before a draw keeps the old pixels while the canvas changes.
// The tests compare such snapshots to show that a call painted nothing at all.
std::vector<unsigned char> pixelsOf(const wxAgg2& canvas)
{
    const size_t size = static_cast<size_t>(canvas.GetWidth()) * canvas.GetHeight() * 4;
    return std::vector<unsigned char>(canvas.GetBuffer(), canvas.GetBuffer() + size);
}

// Compares byte by byte, alpha included, over the length both buffers share, so callers pass
// canvases of equal size. The bytes are promoted to int before the subtraction, which lets the
// difference go negative before abs.
int largestDifference(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b)
{
    int worst = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        worst = std::max(worst, std::abs(a[i] - b[i]));
    return worst;
}

// With whole coordinates the edges fall between pixels and each pixel inside is fully covered: x 5
// and w 20 fill columns 5 to 24. That is why the tests can expect exact values right up to the
// edge.
void rectPath(wxAgg2& canvas, double x, double y, double w, double h)
{
    agg::path_storage path;
    path.move_to(x, y);
    path.line_to(x + w, y);
    path.line_to(x + w, y + h);
    path.line_to(x, y + h);
    // Closing the polygon makes a stroke run along the left side too and join at the first corner;
    // a fill would close the shape by itself.
    path.close_polygon();
    canvas.drawPath(path);
}

// The path stays open and encloses no area, so what shows on the canvas comes from the pen and not
// from the brush.
void hline(wxAgg2& canvas, double x1, double x2, double y)
{
    agg::path_storage path;
    path.move_to(x1, y);
    path.line_to(x2, y);
    canvas.drawPath(path);
}

// Black to white makes each colour channel a direct reading of the gradient position: a value near
// 127 means half way. The gradient size keeps the brush's default here, and tests that need
// another one set m_gradientSize on the returned brush.
wxAggBrush gradientBrush(int type, double orientation, const wxRealRect& rect)
{
    wxAggBrush brush(wxColour(0, 0, 0, 255), wxAggBrush::GRADIENT);
    brush.SetEndColor(wxColour(255, 255, 255, 255));
    brush.m_gradientType = type;
    brush.SetGradientOrientation(orientation);
    brush.setGradientRect(rect);
    return brush;
}

// The expected values fit start + (end - start) * i / 256, cut to a whole number. The divisor is
// 256 while the last index is 255, so the table stops one step short of the end colour; this is
// why later tests expect 254 where a gradient to white has ended.
TEST(wxAgg2Pipeline, ColourTable)
{
    wxAgg2::Impl::ColourTable table;
    wxAgg2::Impl::fillColorArray(table, agg::rgba8(0, 0, 0, 255), agg::rgba8(255, 255, 255, 255));
    struct Case
    {
        int index;
        int value;
    };
    // Entry 2 is 2 * 255 / 256 = 1.99, cut to 1; entry 128 is 127.5, cut to 127; entry 255 is
    // 254.004, cut to 254.
    const Case rising[] = {{0, 0}, {1, 0}, {2, 1}, {128, 127}, {254, 253}, {255, 254}};
    for (const Case& c : rising)
    {
        EXPECT_EQ(table[c.index].r, c.value) << "entry " << c.index;
        EXPECT_EQ(table[c.index].a, 255);
    }
    wxAgg2::Impl::fillColorArray(table, agg::rgba8(255, 10, 0, 0), agg::rgba8(0, 10, 0, 255));
    // Going down, the whole sum is cut and not just the step: entry 128 is 255 - 127.5 = 127.5,
    // giving 127. Cutting the step first would give 128.
    const Case falling[] = {{0, 255}, {1, 254}, {128, 127}, {255, 0}};
    for (const Case& c : falling)
        EXPECT_EQ(table[c.index].r, c.value) << "entry " << c.index;
    // Equal start and end values must stay constant over the table, while alpha is interpolated
    // like the colours and ends at 254.
    EXPECT_EQ(table[200].g, 10);
    EXPECT_EQ(table[255].a, 254);
}

TEST(wxAgg2Pipeline, TransparentBrushFillsNothingUntilStyled)
{
    wxAgg2 canvas(40, 40, *wxBLACK);
    canvas.setTransparentPen();
    canvas.setBrush(*wxRED);
    rectPath(canvas, 5, 5, 20, 20);
    EXPECT_EQ(pixel(canvas, 15, 15).r, 0);
    // getBrush hands out the canvas's own brush, so a change made through it takes effect at the
    // next draw without another setBrush. Here the colour was set all along and just the style
    // kept it from filling.
    canvas.getBrush()->SetStyle(0);
    rectPath(canvas, 5, 5, 20, 20);
    EXPECT_EQ(pixel(canvas, 15, 15).r, 255);
    EXPECT_EQ(pixel(canvas, 30, 30).r, 0);

    // Both transparent: nothing at all.
    wxAgg2 untouched(40, 40, *wxBLACK);
    const auto before = pixelsOf(untouched);
    untouched.setTransparentPen();
    rectPath(untouched, 5, 5, 20, 20);
    EXPECT_EQ(pixelsOf(untouched), before);
}

// The tile has to start at the corner of the shape's bounding box and not at the canvas origin.
// The shape is placed at (13, 21), neither a multiple of the 8 pixel tile, so that the two anchors
// give different rows and columns.
TEST(wxAgg2Pipeline, HatchTileAnchoredOnTheOutlineBox)
{
    struct Case
    {
        int style;
        bool rows; // lines along rows (horizontal) or columns
    };
    for (const Case& c : {Case{wxAggBrush::HORIZONTAL_HATCH, true}, Case{wxAggBrush::VERTICAL_HATCH, false}})
    {
        wxAgg2 canvas(80, 80, *wxWHITE);
        canvas.setTransparentPen();
        canvas.setBrush(wxAggBrush(wxColour(255, 0, 0, 255), c.style));
        rectPath(canvas, 13, 21, 40, 40);
        // Lines at 3 and 4 of the tile, half on each: canvas 24/25 (rows) or 16/17 (columns), every 8.
        auto at = [&](int v) { return c.rows ? pixel(canvas, 30, v) : pixel(canvas, v, 40); };
        const int first = c.rows ? 24 : 16;
        for (int line : {first, first + 1, first + 8, first + 9})
        {
            // A line that half covers a pixel mixes red into white: green drops from 255 to about
            // 127, while red is 255 in both colours and must not move.
            EXPECT_NEAR(at(line).g, 127, 3) << "style " << c.style << " at " << line;
            EXPECT_EQ(at(line).r, 255);
        }
        // first - 1 and first + 7 are the neighbours just before a line, and first + 2 is the one
        // just after, so a line that is too wide or shifted by one pixel fails here.
        for (int clear : {first - 1, first + 2, first + 5, first + 7})
            EXPECT_EQ(at(clear).g, 255) << "style " << c.style << " at " << clear;
    }

    // Far from the canvas corner, inside a clip rectangle, the hatch still shows inside the shape.
    wxAgg2 clipped(200, 200, *wxWHITE);
    clipped.setTransparentPen();
    clipped.setBrush(wxAggBrush(wxColour(0, 0, 255, 255), wxAggBrush::CROSS_HATCH));
    clipped.m_clipRect = wxRealRect(100, 100, 50, 50);
    rectPath(clipped, 90, 90, 80, 80);
    // Column 120 is 30 pixels into the shape, tile column 6, away from a vertical line at 3 and 4.
    // With horizontal lines at those same places, rows 101, 102, 109, 110 and so on up to 149 are
    // hatched, 13 in all, so a minimum of 10 leaves some room.
    int hatched = 0;
    for (int y = 100; y < 150; ++y)
        hatched += pixel(clipped, 120, y).r < 200;
    EXPECT_GE(hatched, 10);
    // Rows 93 and 94 lie in the shape and would carry a line of the hatch, so white here shows
    // that the clip rectangle cut it off.
    for (int y = 90; y < 100; ++y)
        EXPECT_EQ(pixel(clipped, 120, y).r, 255) << y;
    EXPECT_EQ(pixel(clipped, 160, 120).r, 255);

    // An outline starting left of and above the canvas, under a clip rectangle that reaches there too:
    // the tile still starts on the outline's corner (rows -10 + 3 and + 4, then every 8).
    wxAgg2 offCanvas(40, 40, *wxWHITE);
    offCanvas.setTransparentPen();
    offCanvas.setBrush(wxAggBrush(wxColour(255, 0, 0, 255), wxAggBrush::HORIZONTAL_HATCH));
    offCanvas.m_clipRect = wxRealRect(-20, -20, 60, 60);
    rectPath(offCanvas, -10, -10, 40, 40);
    // Rows -7 and -6 plus 8 give 1 and 2, and the next pair starts at 9. A tile anchored on the
    // canvas corner would put its lines at 3 and 4 instead, so the clear row 4 tells the two cases
    // apart.
    EXPECT_NEAR(pixel(offCanvas, 5, 1).g, 127, 3);
    EXPECT_NEAR(pixel(offCanvas, 5, 2).g, 127, 3);
    EXPECT_EQ(pixel(offCanvas, 5, 4).g, 255);
    EXPECT_NEAR(pixel(offCanvas, 5, 9).g, 127, 3);
}

TEST(wxAgg2Pipeline, BitmapPatternAndItsAbsence)
{
    // A bitmap brush whose bitmap is not valid, before any tile exists: nothing to repeat, no fill.
    wxAgg2 canvas(40, 40, *wxWHITE);
    canvas.setTransparentPen();
    canvas.setBrush(wxAggBrush(wxNullBitmap));
    const auto before = pixelsOf(canvas);
    rectPath(canvas, 5, 5, 20, 20);
    EXPECT_EQ(pixelsOf(canvas), before);

    // A 2 × 2 tile: its top-left pixel on the box's top-left pixel, opaque where the image is.
    wxImage tile(2, 2, false);
    tile.SetRGB(0, 0, 255, 0, 0);
    tile.SetRGB(1, 0, 0, 255, 0);
    tile.SetRGB(0, 1, 0, 0, 255);
    tile.SetRGB(1, 1, 0, 0, 0);
    canvas.setBrush(wxAggBrush(wxBitmap(tile, 24)));
    rectPath(canvas, 7, 5, 20, 20);
    // The tile pixel is the offset from the box corner (7, 5) modulo 2: (9, 6) is offset (2, 1),
    // tile pixel (0, 1), blue; (10, 8) is offset (3, 3), tile pixel (1, 1), black.
    EXPECT_EQ(pixel(canvas, 7, 5).r, 255);
    EXPECT_EQ(pixel(canvas, 8, 5).g, 255);
    EXPECT_EQ(pixel(canvas, 9, 6).b, 255);
    EXPECT_EQ(pixel(canvas, 10, 8).r, 0);
    EXPECT_EQ(pixel(canvas, 10, 8).a, 255);

    // An invalid bitmap afterwards reuses the last tile.
    canvas.getBrush()->SetBitmap(wxNullBitmap);
    // The old tile is anchored again on the new outline: its red pixel lands on (30, 30), the
    // corner of this shape.
    rectPath(canvas, 30, 30, 4, 4);
    EXPECT_EQ(pixel(canvas, 30, 30).r, 255);
    EXPECT_EQ(pixel(canvas, 31, 30).g, 255);
}

TEST(wxAgg2Pipeline, LinearGradientAlongXAndRotated)
{
    wxAgg2 canvas(240, 100, wxColour(255, 0, 0, 255));
    canvas.setTransparentPen();
    canvas.setBrush(gradientBrush(0, 0, wxRealRect(10, 20, 200, 50)));
    // The shape reaches x 230 but the gradient rectangle ends at 210, so columns 215 and 229 test
    // that the last colour carries on past the end instead of repeating.
    rectPath(canvas, 10, 20, 220, 50);
    EXPECT_LE(pixel(canvas, 10, 40).r, 2);
    EXPECT_NEAR(pixel(canvas, 110, 40).r, 127, 1);
    EXPECT_EQ(pixel(canvas, 110, 40).g, pixel(canvas, 110, 40).r);
    EXPECT_LT(pixel(canvas, 200, 40).r, 250);
    for (int x : {209, 215, 229})
        EXPECT_EQ(pixel(canvas, x, 40).r, 254) << x;
    EXPECT_EQ(pixel(canvas, 110, 21).r, pixel(canvas, 110, 68).r); // uniform down a column

    // Type 42 fills like type 0.
    wxAgg2 other(240, 100, wxColour(255, 0, 0, 255));
    other.setTransparentPen();
    other.setBrush(gradientBrush(42, 0, wxRealRect(10, 20, 200, 50)));
    rectPath(other, 10, 20, 220, 50);
    EXPECT_EQ(pixelsOf(other), pixelsOf(canvas));

    // Orientation 90: black at the top, almost white at the bottom, uniform along a row.
    wxAgg2 turned(240, 100, wxColour(255, 0, 0, 255));
    turned.setTransparentPen();
    turned.setBrush(gradientBrush(0, 90, wxRealRect(10, 20, 200, 50)));
    rectPath(turned, 10, 20, 200, 50);
    // Over 50 rows one pixel is about 5 levels of grey, against little more than 1 over the 200
    // columns above, hence the wider tolerances.
    EXPECT_LE(pixel(turned, 100, 20).g, 6);
    EXPECT_GE(pixel(turned, 100, 69).g, 245);
    EXPECT_NEAR(pixel(turned, 100, 45).g, 127, 4);
    EXPECT_EQ(pixel(turned, 20, 45).g, pixel(turned, 200, 45).g);

    // An odd gradient size turns about the whole-unit centre: D 101 at 180 degrees runs back from
    // x = 100, not from 101 (column 10 is 89.5 units along, entry 226).
    wxAgg2 odd(120, 20, wxColour(255, 0, 0, 255));
    odd.setTransparentPen();
    wxAggBrush oddBrush = gradientBrush(0, 180, wxRealRect(0, 0, 101, 101));
    oddBrush.m_gradientSize = 101;
    odd.setBrush(oddBrush);
    rectPath(odd, 0, 0, 120, 20);
    // Column 60 is 100 - 60.5 = 39.5 units along: 39.5 / 101 * 256 gives entry 100, value 99.
    // Turning about 50.5 instead would put column 10 at 90.5 units, entry 229, value 228, outside
    // the tolerance of 1.
    EXPECT_NEAR(pixel(odd, 10, 10).g, 225, 1);
    EXPECT_NEAR(pixel(odd, 60, 10).g, 99, 1);
}

// The circle is centred on the rectangle's top-left corner, not on its middle, and its radius is
// the rectangle's side: 60 pixels around (100, 100) here. The shape covers the whole canvas so
// that all four directions can be probed.
TEST(wxAgg2Pipeline, RadialGradientsOnTheCorner)
{
    auto draw = [](int type) {
        auto canvas = std::make_unique<wxAgg2>(220, 220, wxColour(255, 0, 0, 255));
        canvas->setTransparentPen();
        canvas->setBrush(gradientBrush(type, 0, wxRealRect(100, 100, 60, 60)));
        rectPath(*canvas, 0, 0, 220, 220);
        return canvas;
    };
    const auto radial = draw(8);
    EXPECT_LE(pixel(*radial, 100, 100).g, 3);
    // 30 pixels from the corner in each direction is half way.
    for (const wxPoint& p : {wxPoint(130, 100), wxPoint(100, 130), wxPoint(70, 100), wxPoint(100, 70)})
        EXPECT_NEAR(pixel(*radial, p.x, p.y).g, 127, 3) << p.x << "," << p.y;
    // These points are 61, 61, about 85 and about 127 pixels from the centre, past the radius of
    // 60, and hold the table's last entry.
    for (const wxPoint& p : {wxPoint(161, 100), wxPoint(100, 39), wxPoint(160, 160), wxPoint(10, 10)})
        EXPECT_EQ(pixel(*radial, p.x, p.y).g, 254) << p.x << "," << p.y;

    // The focus form without a focus is the exact distance.
    EXPECT_LE(largestDifference(pixelsOf(*draw(6)), pixelsOf(*draw(7))), 1);
    EXPECT_LE(largestDifference(pixelsOf(*draw(7)), pixelsOf(*radial)), 2);
}

// A brush left at wxDefaultRealRect gets its gradient rectangle from the first shape drawn with
// it, and the canvas stores that in its own brush. To fit the gradient to each shape, set the
// brush again before each draw.
TEST(wxAgg2Pipeline, DefaultGradientRectangleTakesTheFirstOutline)
{
    wxAgg2 canvas(100, 100, *wxRED);
    canvas.setTransparentPen();
    wxAggBrush brush(*wxBLACK, wxAggBrush::GRADIENT);
    brush.SetEndColor(*wxWHITE);
    canvas.setBrush(brush);
    rectPath(canvas, 20, 30, 40, 20);
    EXPECT_TRUE(canvas.getBrush()->m_gradientRect == wxRealRect(20, 30, 40, 20));
    EXPECT_TRUE(brush.m_gradientRect == wxDefaultRealRect); // the caller's brush was copied
    EXPECT_LE(pixel(canvas, 20, 40).r, 2);
    EXPECT_GE(pixel(canvas, 59, 40).r, 245);

    // A second shape elsewhere uses the first box: entirely past its end.
    rectPath(canvas, 70, 70, 20, 20);
    EXPECT_TRUE(canvas.getBrush()->m_gradientRect == wxRealRect(20, 30, 40, 20));
    EXPECT_EQ(pixel(canvas, 75, 75).r, 254);
}

TEST(wxAgg2Pipeline, DegenerateGradientsFillNothing)
{
    struct Case
    {
        const char* what;
        wxRealRect rect;
        int size;
    };
    // Each case spoils one value and keeps the others usable, so a failure points at the check for
    // that value.
    const Case cases[] = {
        {"size 0", wxRealRect(0, 0, 50, 50), 0},
        {"negative size", wxRealRect(0, 0, 50, 50), -4},
        {"no width", wxRealRect(10, 10, 0, 50), 100},
        {"no height", wxRealRect(10, 10, 50, 0), 100},
    };
    for (const Case& c : cases)
    {
        // The odd background colour with low alpha makes a stray write of black, white or full
        // alpha visible in the comparison.
        wxAgg2 canvas(60, 60, wxColour(1, 2, 3, 4));
        canvas.setTransparentPen();
        wxAggBrush brush = gradientBrush(0, 30, c.rect);
        brush.m_gradientSize = c.size;
        canvas.setBrush(brush);
        const auto before = pixelsOf(canvas);
        rectPath(canvas, 5, 5, 40, 40);
        EXPECT_EQ(pixelsOf(canvas), before) << c.what;
    }
}

// The start offset is the dash plus half the gap. For 4 on and 2 off it is 4 + 1 = 5: one pixel of
// gap remains, so the line is drawn over 1 to 5, clear over 5 to 7, and drawn again over 7 to 11.
// Without pairs 10 + 5 = 15 leaves 5 pixels of gap first.
TEST(wxAgg2Pipeline, DashesStartInTheMiddleOfAGap)
{
    struct Case
    {
        const char* what;
        std::vector<double> pairs; // empty: a dash style without pairs
        std::vector<int> on, off;  // pixel columns
    };
    const Case cases[] = {
        {"no pairs: 10 on 10 off from 15", {}, {6, 10, 14, 26, 34}, {0, 4, 15, 20, 24, 35}},
        {"one pair (4, 2) from 5", {4, 2}, {1, 3, 4, 7, 10}, {0, 5, 6, 11}},
    };
    for (const Case& c : cases)
    {
        wxAgg2 canvas(60, 20, *wxBLACK);
        // A pen 2 wide centred on y 10 covers rows 9 and 10 completely, so the probed row reads
        // full white or full black and no mix.
        canvas.setPen(wxAggPen(*wxWHITE, 2, 6));
        if (!c.pairs.empty())
            canvas.getPen()->SetDashes(1, c.pairs.data());
        hline(canvas, 0, 60, 10);
        for (int x : c.on)
            EXPECT_EQ(pixel(canvas, x, 10).r, 255) << c.what << " x " << x;
        for (int x : c.off)
            EXPECT_EQ(pixel(canvas, x, 10).r, 0) << c.what << " x " << x;
    }

    // A pattern of no length never advances along the path: such a pen strokes solid.
    wxAgg2 canvas(60, 20, *wxBLACK);
    canvas.setPen(wxAggPen(*wxWHITE, 2, 6));
    const double nothing[] = {0, 0};
    canvas.getPen()->SetDashes(1, nothing);
    hline(canvas, 0, 60, 10);
    for (int x : {0, 15, 59})
        EXPECT_EQ(pixel(canvas, x, 10).r, 255) << x;
}

// The square lies 25 pixels from each border, so blurs of the small radii used here spread without
// meeting the canvas edge.
std::vector<unsigned char> blurredSquare(double radius)
{
    wxAgg2 canvas(60, 60, *wxBLACK);
    canvas.setTransparentPen();
    canvas.setBrush(wxAggBrush(*wxWHITE, 0));
    canvas.setBlur(wxAggBlur(0, 0, radius, wxNullColour));
    rectPath(canvas, 25, 25, 10, 10);
    return pixelsOf(canvas);
}

// The radius is rounded to the nearest whole pixel, halves up: 2.4 blurs as 2 and 2.5 as 3. A
// negative radius gives the same pixels as no blur.
TEST(wxAgg2Pipeline, BlurRadiusRoundsToWholePixels)
{
    const auto sharp = blurredSquare(0);
    EXPECT_EQ(blurredSquare(-1), sharp);
    EXPECT_EQ(blurredSquare(2.4), blurredSquare(2));
    EXPECT_EQ(blurredSquare(2.5), blurredSquare(3));
    EXPECT_NE(blurredSquare(2.4), blurredSquare(2.5));
    EXPECT_NE(blurredSquare(2), sharp);
}

TEST(wxAgg2Pipeline, BlurTouchesOnlyWhatTheCallRasterized)
{
    wxAgg2 canvas(80, 80, *wxBLACK);
    canvas.setTransparentPen();
    canvas.setBrush(wxAggBrush(*wxWHITE, 0));
    rectPath(canvas, 10, 10, 10, 10); // sharp, no blur yet
    const auto sharp = pixelsOf(canvas);

    // Blur on, but the next shape rasterizes nothing: the old square is not blurred again.
    canvas.setBlur(wxAggBlur(0, 0, 3, wxNullColour));
    // With the pen transparent as well, the call covers no pixels, so there is no area to blur.
    canvas.setTransparentBrush();
    rectPath(canvas, 50, 50, 10, 10);
    EXPECT_EQ(pixelsOf(canvas), sharp);

    // A shape far away blurs its own surroundings only.
    canvas.getBrush()->SetStyle(0);
    rectPath(canvas, 55, 55, 10, 10);
    // (10, 10) is a corner of the old white square on black, where even a slight second blur would
    // darken it. (53, 60) lies 2 pixels left of the new square, within the radius of 3, so some
    // white must reach it.
    EXPECT_EQ(pixel(canvas, 10, 10).r, 255);
    EXPECT_LT(pixel(canvas, 55, 55).r, 255);
    EXPECT_GT(pixel(canvas, 53, 60).r, 0);
}

// The caller owns the image that renderCopyToImage returns, so it is held in a unique_ptr and
// handed on by value. A null result becomes an invalid wxImage.
wxImage imageOf(wxAgg2& canvas)
{
    std::unique_ptr<wxImage> image(canvas.renderCopyToImage(true));
    return image ? *image : wxImage();
}

TEST(wxAgg2Pipeline, GoldenStrokes)
{
    wxAgg2 canvas(160, 120, wxColour(250, 250, 245, 255));
    canvas.setTransparentBrush();
    struct Stroke
    {
        int style;
        double width;
        int cap;
    };
    const Stroke strokes[] = {{0, 1, wxAGG_CAP_BUTT},  {2, 1, wxAGG_CAP_BUTT},   {3, 2, wxAGG_CAP_BUTT},
                              {4, 2, wxAGG_CAP_ROUND}, {5, 3, wxAGG_CAP_SQUARE}, {0, 6, wxAGG_CAP_ROUND},
                              {2, 4, wxAGG_CAP_ROUND}, {0, 0.5, wxAGG_CAP_BUTT}};
    double y = 10.5;
    for (const Stroke& s : strokes)
    {
        wxAggPen pen(wxColour(20, 40, 160, 255), s.width, s.style);
        pen.SetCap(s.cap);
        canvas.setPen(pen);
        hline(canvas, 10, 150, y);
        y += 12;
    }
    // A closed outline with joins, and a translucent wide stroke over it.
    canvas.setPen(wxAggPen(wxColour(200, 30, 30, 255), 3, 0));
    agg::path_storage zigzag;
    zigzag.move_to(20, 110);
    zigzag.line_to(60, 100);
    zigzag.line_to(90, 115);
    zigzag.line_to(140, 98);
    canvas.drawPath(zigzag);
    canvas.setPen(wxAggPen(wxColour(0, 150, 0, 120), 8, 0));
    // The ring spans y 42 to 78 and crosses the strokes at 46.5, 58.5 and 70.5, so the image also
    // records how a translucent stroke blends over earlier ones.
    agg::ellipse ring(120, 60, 25, 18);
    canvas.drawPath(ring);
    EXPECT_TRUE(golden::MatchesGolden(imageOf(canvas), "agg2-strokes"));
}

TEST(wxAgg2Pipeline, GoldenHatches)
{
    wxAgg2 canvas(180, 80, wxColour(255, 255, 255, 255));
    canvas.setPen(wxAggPen(wxColour(0, 0, 0, 255), 1, 0));
    int style = wxAggBrush::BDIAGONAL_HATCH;
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 4; ++col)
        {
            const double x = 5.5 + col * 44;
            const double y = 5.5 + row * 38;
            // The counter walks through the hatch constants by value, so they must stay
            // consecutive from BDIAGONAL_HATCH to VERTICAL_HATCH. Cells left after the last style
            // show the bitmap tile in column 2 and a translucent cross hatch elsewhere; a new
            // constant inside the range would shift the cells and change the reference image.
            if (style <= wxAggBrush::VERTICAL_HATCH)
                canvas.setBrush(wxAggBrush(wxColour(30, 60, 200, 255), style++));
            else if (col == 2)
            {
                wxImage tile(3, 3, false);
                tile.SetRGB(wxRect(0, 0, 3, 3), 240, 200, 0);
                tile.SetRGB(1, 1, 120, 0, 0);
                canvas.setBrush(wxAggBrush(wxBitmap(tile, 24)));
            }
            else
                canvas.setBrush(wxAggBrush(wxColour(200, 0, 0, 128), wxAggBrush::CROSS_HATCH));
            agg::rounded_rect box(x, y, x + 38, y + 32, 6);
            // AGG shrinks the corner radii here if they don't fit the sides; 6 fits a 38 by 32
            // box, so the corners keep their size.
            box.normalize_radius();
            canvas.drawPath(box);
        }
    EXPECT_TRUE(golden::MatchesGolden(imageOf(canvas), "agg2-hatches"));
}

TEST(wxAgg2Pipeline, GoldenGradients)
{
    // The background is fully transparent, so the falling alpha of the end colour (255 to 200)
    // stays in the canvas pixels instead of being blended into an opaque ground.
    wxAgg2 canvas(200, 140, wxColour(0, 0, 0, 0));
    canvas.setTransparentPen();
    for (int type = 0; type <= 8; ++type)
    {
        // Five cells in a row: type 5 starts the second row at (4, 50), and type 8 sits at (121,
        // 50).
        const double x = 4 + (type % 5) * 39;
        const double y = 4 + (type / 5) * 46;
        wxAggBrush brush(wxColour(250, 240, 40, 255), wxAggBrush::GRADIENT);
        brush.SetEndColor(wxColour(20, 40, 180, 200));
        brush.m_gradientType = type;
        brush.SetGradientOrientation(type == 0 ? 0 : 30);
        // Types from 6 up are centred on the rectangle's corner, so that corner is moved to about
        // the middle of the 36 by 40 cell. With the cell's own box just a quarter of the circle
        // would show.
        brush.setGradientRect(type >= 6 ? wxRealRect(x + 17, y + 20, 20, 20) : wxRealRect(x, y, 36, 40));
        canvas.setBrush(brush);
        rectPath(canvas, x, y, 36, 40);
    }
    // A gradient ellipse with its rectangle from the outline, then blurred.
    wxAggBrush brush(wxColour(255, 0, 0, 255), wxAggBrush::GRADIENT);
    brush.SetEndColor(wxColour(0, 255, 0, 255));
    brush.SetGradientOrientation(90);
    canvas.setBrush(brush);
    // Blur is switched on after the cells are drawn, so they stay sharp. The ellipse starts at y
    // 99, 9 pixels below the last cell, which leaves room for the radius of 2.
    canvas.setBlur(wxAggBlur(0, 0, 2, wxNullColour));
    agg::ellipse ellipse(160, 115, 30, 16);
    canvas.drawPath(ellipse);
    EXPECT_TRUE(golden::MatchesGolden(imageOf(canvas), "agg2-gradients"));
}

} // namespace

} // namespace agg_pipeline_tests
