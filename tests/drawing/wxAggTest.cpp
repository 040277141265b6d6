// The older canvas: its two planes and what leaves them (images, bitmaps, paint), the alpha plane that
// takes the last opacity instead of a composite, vector and TrueType text measured against FreeType
// itself, and the shapes probed pixel by pixel.
#include "drawing/wxAgg.h"

#include "common/DirHelper.h"
#include "drawing/FontFiles.h"
#include "tests/drawing/GoldenImage.h"
#include "tests/support/TempDir.h"

#include <agg_array.h>
#include <agg_color_rgba.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <gtest/gtest.h>
#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/ffile.h>
#include <wx/pen.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace {

// A copy of the whole canvas to probe.
struct Picture
{
    explicit Picture(wxAgg& canvas) : image(canvas.renderCopyToImage(wxDefaultRect)) {}

    int alpha(int x, int y) const { return image->GetAlpha(x, y); }
    int red(int x, int y) const { return image->GetRed(x, y); }
    int green(int x, int y) const { return image->GetGreen(x, y); }
    int blue(int x, int y) const { return image->GetBlue(x, y); }
    // Alpha summed over a box, right and bottom excluded.
    long alphaSum(int x0, int y0, int x1, int y1) const
    {
        long sum = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                sum += alpha(x, y);
        return sum;
    }
    bool samePixels(const Picture& other) const
    {
        const size_t n = size_t(image->GetWidth()) * image->GetHeight();
        return image->GetSize() == other.image->GetSize() &&
               std::equal(image->GetData(), image->GetData() + 3 * n, other.image->GetData()) &&
               std::equal(image->GetAlpha(), image->GetAlpha() + n, other.image->GetAlpha());
    }

    std::unique_ptr<wxImage> image;
};

TEST(wxAgg, SizeBelowOneLeavesTheCanvasUncreatedAndEveryCallDoesNothing)
{
    wxAgg zeroWidth(0u, 50u);
    wxAgg zeroHeight(50u, 0u);
    wxAgg negative(wxSize(-1, 10));
    wxAgg tooWide(0x80000000u, 1u);
    wxAgg noWindow(static_cast<wxWindow*>(nullptr));
    for (wxAgg* canvas : {&zeroWidth, &zeroHeight, &negative, &tooWide, &noWindow})
    {
        EXPECT_FALSE(canvas->IsCreated());
        canvas->setPen(*wxRED);
        canvas->clear(*wxRED);
        canvas->drawFilledRectangle(0, 0, 10, 10, 2);
        canvas->drawText("x", 1, 1, 0, 10, 1);
        EXPECT_EQ(canvas->renderCopyToImage(), nullptr);
        EXPECT_EQ(canvas->renderToImage(), nullptr);
        EXPECT_EQ(canvas->renderToBitmap(), nullptr);
        EXPECT_FALSE(canvas->loadTTFont("arial.ttf", 12, 0, 0));
        EXPECT_EQ(canvas->getFontHeight(), -1);
        EXPECT_EQ(canvas->drawTTFText(1, 1, "x", 0), wxNullRealRect);
        wxBitmap target(4, 4);
        wxMemoryDC dc(target);
        canvas->render(dc);
    }

    wxAgg smallest(wxSize(1, 1));
    EXPECT_TRUE(smallest.IsCreated());
    EXPECT_EQ(Picture(smallest).image->GetSize(), wxSize(1, 1));
}

TEST(wxAgg, NewCanvasIsTransparentBlackAndClearSetsBothPlanes)
{
    wxAgg canvas(8, 6);
    Picture fresh(canvas);
    ASSERT_EQ(fresh.image->GetSize(), wxSize(8, 6));
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x)
            ASSERT_TRUE(fresh.red(x, y) == 0 && fresh.green(x, y) == 0 && fresh.blue(x, y) == 0 &&
                        fresh.alpha(x, y) == 0);

    canvas.clear(wxColour(10, 20, 30, 255));
    Picture opaque(canvas);
    EXPECT_EQ(opaque.alphaSum(0, 0, 8, 6), 255L * 48);
    EXPECT_EQ(opaque.green(7, 5), 20);

    // Alpha 0: the colour is there, the picture stays see-through.
    canvas.clear(wxColour(200, 100, 50, 0));
    Picture clearColour(canvas);
    EXPECT_EQ(clearColour.alphaSum(0, 0, 8, 6), 0);
    EXPECT_EQ(clearColour.red(3, 3), 200);
    EXPECT_EQ(clearColour.blue(3, 3), 50);
}

TEST(wxAgg, ColourConversions)
{
    const agg::rgba rgba = wxAgg::convertToRGBA(wxColour(255, 128, 0, 255));
    EXPECT_DOUBLE_EQ(rgba.r, 1);
    EXPECT_DOUBLE_EQ(rgba.g, 128 / 255.0);
    EXPECT_DOUBLE_EQ(rgba.b, 0);
    EXPECT_DOUBLE_EQ(rgba.a, 1);
    EXPECT_EQ(wxAgg::convertToColor(agg::rgba(0.5, 0.5, 0.5, 1)), wxColour(127, 127, 127, 255));
    // Every byte comes back.
    for (int v = 0; v < 256; ++v)
        ASSERT_EQ(wxAgg::convertToColor(wxAgg::convertToRGBA(wxColour(v, v, v, v))), wxColour(v, v, v, v));

    EXPECT_EQ(wxAgg::gradient(wxColour(0, 0, 0, 0), wxColour(200, 100, 50, 255), 0.5),
              wxColour(100, 50, 25, 127));
    // t is not clamped.
    EXPECT_EQ(wxAgg::gradient(wxColour(100, 100, 100, 100), wxColour(200, 200, 200, 200), -0.5),
              wxColour(50, 50, 50, 50));
}

TEST(wxAgg, ColourRampStopsOneStepShortOfItsEnd)
{
    struct Case
    {
        agg::rgba8 begin, end;
        int entry;
        agg::rgba8 expected;
    };
    const Case cases[] = {
        {{0, 0, 0, 0}, {255, 255, 255, 255}, 0, {0, 0, 0, 0}},
        {{0, 0, 0, 0}, {255, 255, 255, 255}, 128, {127, 127, 127, 127}},
        {{0, 0, 0, 0}, {255, 255, 255, 255}, 255, {254, 254, 254, 254}},
        {{255, 0, 0, 255}, {0, 0, 255, 255}, 255, {0, 0, 254, 255}},
        // Falling channels step down at once: the shift floors.
        {{255, 0, 0, 255}, {0, 0, 255, 255}, 1, {254, 0, 0, 255}},
        {{200, 10, 0, 0}, {10, 200, 0, 0}, 100, {125, 84, 0, 0}},
    };
    for (const Case& c : cases)
    {
        agg::pod_auto_array<agg::rgba8, 256> ramp;
        wxAgg::fillColorArray(ramp, c.begin, c.end);
        const agg::rgba8 got = ramp[c.entry];
        EXPECT_TRUE(got.r == c.expected.r && got.g == c.expected.g && got.b == c.expected.b &&
                    got.a == c.expected.a)
            << "entry " << c.entry << " = " << int(got.r) << "," << int(got.g) << "," << int(got.b) << ","
            << int(got.a);
    }
}

TEST(wxAgg, OpaqueShapeGivesFullAlphaInsideAndSoftEdges)
{
    wxAgg canvas(60, 60);
    canvas.setBrush(wxColour(0, 255, 0, 255));
    canvas.drawFilledCircle(30, 30, 20);
    Picture p(canvas);
    EXPECT_EQ(p.alpha(30, 30), 255);
    EXPECT_EQ(p.green(30, 30), 255);
    EXPECT_EQ(p.alpha(2, 2), 0);
    EXPECT_EQ(p.alpha(57, 30), 0);
    int partial = 0;
    for (int x = 0; x < 60; ++x)
        partial += p.alpha(x, 30) > 0 && p.alpha(x, 30) < 255;
    EXPECT_GE(partial, 1);
}

TEST(wxAgg, AlphaIsReplacedNotAccumulated)
{
    wxAgg canvas(40, 20);
    canvas.setBrush(wxColour(255, 0, 0, 255));
    canvas.drawSolidRectangle(0, 0, 20, 20);
    canvas.setBrush(wxColour(0, 0, 255, 128));
    canvas.drawSolidRectangle(10, 0, 30, 20);
    Picture p(canvas);
    // Opaque red alone.
    EXPECT_EQ(p.alpha(5, 10), 255);
    // Over the red: the translucent blue's opacity, while the colours blend.
    EXPECT_EQ(p.alpha(15, 10), 128);
    EXPECT_NEAR(p.red(15, 10), 127, 2);
    EXPECT_NEAR(p.blue(15, 10), 128, 2);
    // Over nothing: the blue's opacity too.
    EXPECT_EQ(p.alpha(30, 10), 128);
}

TEST(wxAgg, CopiesAreCutToTheCanvas)
{
    wxAgg canvas(100, 50);
    canvas.setBrush(wxColour(1, 2, 3, 255));
    canvas.drawSolidRectangle(95, 45, 1, 1);

    struct Case
    {
        wxRect rect;
        wxSize size;    // 0 × 0: no image
        wxPoint marked; // where (95, 45) lands, or (-1, -1)
    };
    const Case cases[] = {
        {wxDefaultRect, {100, 50}, {95, 45}},     {{90, 40, 20, 20}, {10, 10}, {5, 5}},
        {{-10, -10, 20, 20}, {10, 10}, {-1, -1}}, {{200, 200, 10, 10}, {0, 0}, {-1, -1}},
        {{10, 10, 0, 5}, {0, 0}, {-1, -1}},
    };
    for (const Case& c : cases)
    {
        std::unique_ptr<wxImage> copy(canvas.renderCopyToImage(c.rect));
        if (c.size == wxSize(0, 0))
        {
            EXPECT_EQ(copy, nullptr);
            continue;
        }
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->GetSize(), c.size);
        ASSERT_TRUE(copy->HasAlpha());
        if (c.marked.x >= 0)
        {
            EXPECT_EQ(copy->GetAlpha(c.marked.x, c.marked.y), 255);
            EXPECT_EQ(copy->GetBlue(c.marked.x, c.marked.y), 3);
            EXPECT_EQ(copy->GetAlpha(c.marked.x - 1, c.marked.y), 0);
        }
    }

    // A copy is independent of later drawing and of the canvas's life.
    std::unique_ptr<wxImage> kept;
    {
        wxAgg shortLived(4, 4);
        shortLived.clear(wxColour(9, 9, 9, 99));
        kept.reset(shortLived.renderCopyToImage());
        shortLived.clear(*wxBLACK);
    }
    EXPECT_EQ(kept->GetRed(3, 3), 9);
    EXPECT_EQ(kept->GetAlpha(3, 3), 99);
}

TEST(wxAgg, ImagesBitmapsAndPaint)
{
    wxAgg canvas(30, 20);
    canvas.setBrush(wxColour(255, 0, 0, 255));
    canvas.drawSolidRectangle(0, 0, 10, 20);
    canvas.setBrush(wxColour(0, 0, 255, 100));
    canvas.drawSolidRectangle(10, 0, 10, 20);

    // The shared image shows what is drawn after it was made.
    std::unique_ptr<wxImage> shared(canvas.renderToImage());
    ASSERT_TRUE(shared && shared->IsOk() && shared->HasAlpha());
    EXPECT_EQ(shared->GetAlpha(25, 5), 0);
    canvas.setBrush(wxColour(0, 255, 0, 255));
    canvas.drawSolidRectangle(20, 0, 10, 20);
    EXPECT_EQ(shared->GetAlpha(25, 5), 255);
    EXPECT_EQ(shared->GetGreen(25, 5), 255);
    shared.reset();

    // The bitmap carries the alpha: back as an image within one step.
    std::unique_ptr<wxBitmap> bitmap(canvas.renderToBitmap());
    ASSERT_TRUE(bitmap && bitmap->IsOk());
    EXPECT_EQ(bitmap->GetSize(), wxSize(30, 20));
    wxImage back = bitmap->ConvertToImage();
    ASSERT_TRUE(back.HasAlpha());
    Picture p(canvas);
    for (const wxPoint& at : {wxPoint(5, 5), wxPoint(15, 5), wxPoint(25, 5)})
    {
        EXPECT_NEAR(back.GetAlpha(at.x, at.y), p.alpha(at.x, at.y), 1);
        EXPECT_NEAR(back.GetRed(at.x, at.y), p.red(at.x, at.y), 1);
        EXPECT_NEAR(back.GetBlue(at.x, at.y), p.blue(at.x, at.y), 1);
    }

    // Paint: opaque parts cover the white background, the translucent blue mixes with it.
    wxBitmap target(30, 20, 24);
    {
        wxMemoryDC dc(target);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        canvas.render(dc);
    }
    wxImage painted = target.ConvertToImage();
    EXPECT_NEAR(painted.GetRed(5, 5), 255, 1);
    EXPECT_NEAR(painted.GetGreen(5, 5), 0, 1);
    EXPECT_NEAR(painted.GetGreen(25, 5), 255, 1);
    EXPECT_NEAR(painted.GetRed(25, 5), 0, 1);
    // The colour plane holds blue at 100/255 over black; that goes at 100/255 over white.
    EXPECT_NEAR(painted.GetRed(15, 5), 255 - 100, 3);
    EXPECT_NEAR(painted.GetBlue(15, 5), 255 - 100 + 100 * 100 / 255, 3);
}

TEST(wxAgg, InnerRectShadowFadesAlongTopAndLeft)
{
    struct Case
    {
        int steps, alpha;
        std::vector<int> expected;
    };
    const Case cases[] = {{4, 200, {200, 150, 100, 50}}, {3, 100, {100, 67, 34}}};
    for (const Case& c : cases)
    {
        wxAgg canvas(60, 50);
        const wxColour colour(10, 20, 30, 7); // its own alpha is not used
        canvas.drawInnerRectShadow(c.steps, c.alpha, wxRect(10, 10, 40, 30), colour);
        Picture p(canvas);
        for (size_t i = 0; i < c.expected.size(); ++i)
        {
            const int at = 10 + static_cast<int>(i);
            EXPECT_EQ(p.alpha(30, at), c.expected[i]) << "top band row " << at;
            EXPECT_EQ(p.alpha(at, 30), c.expected[i]) << "left band column " << at;
            // The colour plane blends the shade over black.
            EXPECT_NEAR(p.red(30, at), 10 * c.expected[i] / 255.0, 1);
            EXPECT_NEAR(p.blue(at, 30), 30 * c.expected[i] / 255.0, 1);
        }
        const int inside = 10 + c.steps;
        EXPECT_EQ(p.alpha(30, inside), 0);
        EXPECT_EQ(p.alpha(inside, 30), 0);
        // Nothing along the other edges or outside.
        EXPECT_EQ(p.alpha(30, 39), 0);
        EXPECT_EQ(p.alpha(49, 30), 0);
        EXPECT_EQ(p.alpha(30, 9), 0);
        // The last shade is left as the pen colour: a line drawn now shows it.
        canvas.drawLine(0, 45.5, 60, 45.5, 1, wxAgg::ButtCap);
        EXPECT_EQ(Picture(canvas).alpha(30, 45), c.expected.back());
    }

    wxAgg canvas(20, 20);
    canvas.drawInnerRectShadow(0, 200, wxRect(2, 2, 10, 10), *wxBLACK);
    EXPECT_EQ(Picture(canvas).alphaSum(0, 0, 20, 20), 0);
}

TEST(wxAgg, FilledShapesKeepThePenAlphaOnTheOutline)
{
    wxAgg canvas(40, 40);
    canvas.setBrush(wxColour(0, 0, 255, 255));
    canvas.setPen(wxColour(255, 0, 0, 128));
    canvas.drawFilledRectangle(10.5, 10.5, 20, 20, 1);
    Picture p(canvas);
    EXPECT_EQ(p.alpha(20, 20), 255);
    EXPECT_EQ(p.blue(20, 20), 255);
    EXPECT_EQ(p.alpha(20, 10), 128);
    EXPECT_EQ(p.alpha(10, 20), 128);
    EXPECT_EQ(p.alpha(20, 5), 0);
}

TEST(wxAgg, LinesFromPointsMatchTheSegment)
{
    RealPointArray one;
    one.Add(wxRealPoint(5, 5));
    RealPointArray two = one;
    two.Add(wxRealPoint(35, 25));

    wxAgg single(40, 30);
    single.drawLine(one, 3, wxAgg::RoundCap);
    EXPECT_EQ(Picture(single).alphaSum(0, 0, 40, 30), 0);

    wxAgg fromPoints(40, 30), segment(40, 30);
    fromPoints.drawLine(two, 3, wxAgg::RoundCap);
    segment.drawLine(5, 5, 35, 25, 3, wxAgg::RoundCap);
    Picture a(fromPoints), b(segment);
    EXPECT_GT(a.alphaSum(0, 0, 40, 30), 0);
    EXPECT_TRUE(a.samePixels(b));

    // Caps: a round or square end reaches past the end point, a butt end does not.
    for (auto cap : {wxAgg::ButtCap, wxAgg::SquareCap, wxAgg::RoundCap})
    {
        wxAgg canvas(40, 10);
        canvas.drawLine(10, 5, 30, 5, 4, cap);
        EXPECT_EQ(Picture(canvas).alpha(31, 5) > 0, cap != wxAgg::ButtCap) << cap;
    }
}

// Alphas of the pixels of row 10 after a horizontal 1-pixel dashed line through their centres.
std::vector<int> dashedRow(const std::function<void(wxAgg&)>& draw)
{
    wxAgg canvas(60, 20);
    draw(canvas);
    Picture p(canvas);
    std::vector<int> row;
    for (int x = 0; x < 60; ++x)
        row.push_back(p.alpha(x, 10));
    return row;
}

TEST(wxAgg, DashedLinesFromArraysAndPens)
{
    // No array: dashes and gaps of 10, beginning with the last 5 of a gap.
    auto row =
        dashedRow([](wxAgg& c) { c.drawDashedLine(0, 10.5, 60, 10.5, 1, 0, nullptr, wxAgg::ButtCap); });
    for (int x : {0, 4, 15, 24, 35, 44})
        EXPECT_EQ(row[x], 0) << x;
    for (int x : {5, 14, 25, 34, 45})
        EXPECT_EQ(row[x], 255) << x;

    // (4, 2): from the middle of the first gap.
    double pair[] = {4, 2};
    row = dashedRow([&](wxAgg& c) { c.drawDashedLine(0, 10.5, 60, 10.5, 1, 1, pair, wxAgg::ButtCap); });
    for (int x : {0, 5, 6, 11, 12})
        EXPECT_EQ(row[x], 0) << x;
    for (int x : {1, 4, 7, 10, 13})
        EXPECT_EQ(row[x], 255) << x;

    // No pair, or a pattern that never moves on: nothing.
    double still[] = {0, 0};
    for (auto draw : std::vector<std::function<void(wxAgg&)>>{
             [&](wxAgg& c) { c.drawDashedLine(0, 10.5, 60, 10.5, 1, 0, pair, wxAgg::ButtCap); },
             [&](wxAgg& c) { c.drawDashedLine(0, 10.5, 60, 10.5, 1, 1, still, wxAgg::ButtCap); }})
    {
        row = dashedRow(draw);
        EXPECT_EQ(std::count(row.begin(), row.end(), 0), 60);
    }

    // Pens: dot of width 3 gives dashes of 3 and gaps of 5, in the pen's colour; the canvas pen stays.
    wxAgg canvas(60, 20);
    canvas.setPen(wxColour(0, 255, 0, 255));
    wxPen dot(wxColour(255, 0, 0), 3, wxPENSTYLE_DOT);
    canvas.drawDashedLine(0, 10, 60, 10, dot);
    canvas.drawLine(0, 18.5, 60, 18.5, 1, wxAgg::ButtCap);
    Picture p(canvas);
    // Start 5.5 into the 8-long pattern: dash 2.5..5.5, gap 5.5..10.5, dash 10.5..13.5.
    EXPECT_EQ(p.alpha(3, 10), 255);
    EXPECT_EQ(p.red(3, 10), 255);
    EXPECT_EQ(p.alpha(7, 10), 0);
    EXPECT_EQ(p.alpha(12, 10), 255);
    EXPECT_EQ(p.alpha(16, 10), 0);
    EXPECT_EQ(p.green(30, 18), 255);
    EXPECT_EQ(p.red(30, 18), 0);

    struct PenCase
    {
        wxPenStyle style;
        int width;
        std::vector<wxDash> dashes;
        double coverage; // share of the line drawn
    };
    const PenCase pens[] = {
        {wxPENSTYLE_USER_DASH, 1, {1, 1}, 1.0 / 4},    // raised to dash 1, gap 3
        {wxPENSTYLE_LONG_DASH, 1, {}, 19.0 / 28},      //
        {wxPENSTYLE_SHORT_DASH, 1, {}, 9.0 / 15},      //
        {wxPENSTYLE_DOT_DASH, 1, {}, 12.0 / 21},       //
        {wxPENSTYLE_SOLID, 1, {}, 1},                  // one dash of 1 after another
        {wxPENSTYLE_USER_DASH, 1, {}, 10.0 / 20},      // no entries: the default pattern
        {wxPENSTYLE_USER_DASH, 1, {3}, 0},             // no whole pair: nothing
        {wxPENSTYLE_USER_DASH, 2, {1, 1, 5}, 2.0 / 6}, // the odd entry is dropped; raised to 2 and 4
    };
    for (const PenCase& c : pens)
    {
        wxPen pen(*wxBLACK, c.width, c.style);
        if (!c.dashes.empty())
            pen.SetDashes(static_cast<int>(c.dashes.size()), c.dashes.data());
        // 840 is a whole number of every pattern.
        wxAgg line(850, 3);
        line.drawDashedLine(0, 1.5, 840, 1.5, pen);
        const double drawn = Picture(line).alphaSum(0, 1, 850, 2) / 255.0;
        EXPECT_NEAR(drawn / 840, c.coverage, 0.01) << c.style;
    }

    // A pen without data draws nothing.
    wxAgg nothing(20, 20);
    wxPen none;
    nothing.drawDashedLine(0, 10, 20, 10, none);
    EXPECT_EQ(Picture(nothing).alphaSum(0, 0, 20, 20), 0);
}

TEST(wxAgg, RectanglesTurnedAndRounded)
{
    // A 40 × 10 box turned 30° clockwise about its centre, outlined thickly enough to cover it.
    wxAgg turned(80, 60);
    turned.drawRotatedRectangle(20, 25, 40, 10, 10, 30);
    Picture t(turned);
    const double cx = 40, cy = 30, a = 30 * M_PI / 180;
    EXPECT_EQ(t.alpha(int(cx + 18 * std::cos(a)), int(cy + 18 * std::sin(a))), 255);
    EXPECT_EQ(t.alpha(int(cx - 18 * std::cos(a)), int(cy - 18 * std::sin(a))), 255);
    EXPECT_EQ(t.alpha(int(cx + 18 * std::cos(a)), int(cy - 18 * std::sin(a))), 0);
    // 90°: wide becomes tall.
    wxAgg upright(80, 60);
    upright.drawRotatedRectangle(20, 25, 40, 10, 1, 90);
    Picture u(upright);
    EXPECT_GT(u.alpha(35, 30), 0);
    EXPECT_GT(u.alpha(40, 10), 0);
    EXPECT_EQ(u.alpha(21, 25), 0);

    // Radius 0: four butt-ended edges, the outer corner squares stay empty.
    wxAgg square(60, 40);
    square.drawRoundedRectangle(10, 10, 40, 20, 0, 4);
    Picture s(square);
    EXPECT_EQ(s.alpha(30, 9), 255);
    EXPECT_EQ(s.alpha(8, 8), 0);
    EXPECT_EQ(s.alpha(51, 31), 0);

    // Radius 8: the corner pixel is outside the curve, the middle of each edge on it.
    wxAgg rounded(60, 40);
    rounded.setBrush(wxColour(0, 0, 255, 255));
    rounded.setPen(wxColour(255, 0, 0, 255));
    rounded.drawFilledRoundedRectangle(10, 10, 40, 20, 8, 1);
    Picture r(rounded);
    EXPECT_EQ(r.alpha(10, 10), 0);
    EXPECT_EQ(r.alpha(30, 20), 255);
    EXPECT_EQ(r.blue(30, 20), 255);
    EXPECT_GT(r.red(30, 10), 100);
    EXPECT_GT(r.alpha(12, 12), 0);
    // Without fill only the outline.
    wxAgg outline(60, 40);
    outline.drawRoundedRectangle(10, 10, 40, 20, 8, 1);
    EXPECT_EQ(Picture(outline).alpha(30, 20), 0);
}

TEST(wxAgg, ArcsSlicesAndSections)
{
    // A quarter below right of the centre, clockwise from +x.
    wxAgg pie(100, 100), section(100, 100), arc(100, 100);
    pie.drawFilledArc(50, 50, 30, 0, M_PI / 2);
    section.drawFilledCircleSection(50, 50, 30, 0, M_PI / 2);
    arc.drawArc(50, 50, 30, 0, M_PI / 2, 2);
    Picture p(pie), s(section), a(arc);
    // The triangle between chord and centre.
    EXPECT_EQ(p.alpha(56, 56), 255);
    EXPECT_EQ(s.alpha(56, 56), 0);
    // Between chord and arc both.
    EXPECT_EQ(p.alpha(70, 70), 255);
    EXPECT_EQ(s.alpha(70, 70), 255);
    // The other quarters stay empty.
    EXPECT_EQ(p.alpha(30, 30), 0);
    EXPECT_EQ(p.alpha(60, 35), 0);
    // The open arc: on the circle, nothing on the chord.
    EXPECT_GT(a.alpha(50 + int(30 * std::cos(M_PI / 4)), 50 + int(30 * std::sin(M_PI / 4))), 0);
    EXPECT_EQ(a.alpha(65, 65), 0);
    EXPECT_EQ(a.alpha(20, 50), 0);

    // An elliptic slice reaches rx along x and ry along y.
    wxAgg ellipse(100, 100);
    ellipse.drawFilledEllipse(50, 50, 40, 10, 0, M_PI);
    Picture e(ellipse);
    EXPECT_EQ(e.alpha(15, 51), 255);
    EXPECT_EQ(e.alpha(50, 58), 255);
    EXPECT_EQ(e.alpha(50, 62), 0);
    EXPECT_EQ(e.alpha(50, 45), 0);

    // Circles and ellipses outlined, polygons filled.
    wxAgg shapes(100, 100);
    shapes.drawCircle(30, 30, 20, 2);
    shapes.drawEllipse(70, 70, 20, 10, 2);
    RealPointArray triangle;
    triangle.Add(wxRealPoint(60, 10));
    triangle.Add(wxRealPoint(90, 10));
    triangle.Add(wxRealPoint(90, 40));
    shapes.drawPolygon(triangle);
    Picture sh(shapes);
    EXPECT_EQ(sh.alpha(30, 30), 0);
    EXPECT_GT(sh.alpha(50, 30), 0);
    EXPECT_GT(sh.alpha(90, 70), 0);
    EXPECT_EQ(sh.alpha(70, 70), 0);
    EXPECT_EQ(sh.alpha(85, 15), 255);
    EXPECT_EQ(sh.alpha(62, 35), 0);
}

TEST(wxAgg, GradientCircleRunsFromTheFirstColourAtTheGivenSide)
{
    struct Case
    {
        double angle;
        wxPoint first, last;
    };
    const Case cases[] = {{0, {78, 50}, {22, 50}}, {90, {50, 22}, {50, 78}}, {180, {22, 50}, {78, 50}}};
    for (const Case& c : cases)
    {
        wxAgg canvas(100, 100);
        canvas.setBrush(wxColour(0, 0, 0, 100));
        canvas.drawGradientFilledCircle(wxColour(255, 0, 0), wxColour(0, 0, 255), c.angle, 50, 50, 30);
        Picture p(canvas);
        EXPECT_GT(p.red(c.first.x, c.first.y), 230) << c.angle;
        EXPECT_LT(p.blue(c.first.x, c.first.y), 25) << c.angle;
        EXPECT_GT(p.blue(c.last.x, c.last.y), 230) << c.angle;
        EXPECT_NEAR(p.red(50, 50), 127, 6) << c.angle;
        // The brush gives the opacity, not the two colours.
        EXPECT_EQ(p.alpha(50, 50), 100);
        EXPECT_EQ(p.alpha(5, 5), 0);
    }
}

TEST(wxAgg, VectorText)
{
    EXPECT_EQ(wxAgg::getTextWidth("", 12), -1);
    const double w12 = wxAgg::getTextWidth("Speed 42", 12);
    EXPECT_GT(w12, 30);
    EXPECT_NEAR(wxAgg::getTextWidth("Speed 42", 24), 2 * w12, 1e-9);
    EXPECT_GT(wxAgg::getTextWidth("Speed 42!", 12), w12);

    wxAgg canvas(120, 40), other(120, 40);
    canvas.setPen(wxColour(0, 0, 0, 255));
    other.setPen(wxColour(0, 0, 0, 255));
    canvas.drawText("Speed 42", 10, 30, -1, 12, 1);
    other.drawText("Speed 42", 10, 30, 1234, 12, 1);
    Picture p(canvas);
    // Upright above the base line, starting at x.
    EXPECT_GT(p.alphaSum(10, 16, 10 + int(w12) + 1, 31), 255 * 20);
    // Only the descender of the p goes below the base line.
    EXPECT_GT(p.alphaSum(0, 32, 120, 34), 0);
    EXPECT_EQ(p.alphaSum(0, 35, 120, 40), 0);
    EXPECT_EQ(p.alphaSum(0, 0, 120, 15), 0);
    EXPECT_EQ(p.alphaSum(0, 0, 8, 40), 0);
    EXPECT_EQ(p.alphaSum(12 + int(w12) + 1, 0, 120, 40), 0);
    // The fourth argument does nothing.
    EXPECT_TRUE(p.samePixels(Picture(other)));
}

// Advances and kerning as FreeType itself gives them for the face at that pixel size, hinted.
double freeTypeAdvance(const wxString& file, int size, const wxString& text)
{
    FT_Library library;
    FT_Face face;
    EXPECT_EQ(FT_Init_FreeType(&library), 0);
    EXPECT_EQ(FT_New_Face(library, file.fn_str(), 0, &face), 0);
    FT_Set_Pixel_Sizes(face, size, size);
    double advance = 0;
    FT_UInt previous = 0;
    for (wxUniChar c : text)
    {
        const FT_UInt index = FT_Get_Char_Index(face, c.GetValue());
        if (!index)
            continue;
        if (previous)
        {
            FT_Vector kern;
            FT_Get_Kerning(face, previous, index, FT_KERNING_DEFAULT, &kern);
            advance += kern.x / 64.0;
        }
        FT_Load_Glyph(face, index, FT_LOAD_DEFAULT);
        advance += face->glyph->advance.x / 64.0;
        previous = index;
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    return advance;
}

class wxAggTrueType : public ::testing::Test
{
protected:
    void SetUp() override { DirHelper::SetPath(DH_FONTS, fonts.path()); }

    DirHelper::Scope scope;
    TempDir fonts; // empty: the DejaVu faces stand in
};

TEST_F(wxAggTrueType, BoxIsTheAdvancesAndKerningPlusTheWeight)
{
    wxAgg canvas(200, 60);
    EXPECT_FALSE(canvas.loadTTFont("NoSuchFace.ttf", 12, 0, 0));
    ASSERT_TRUE(canvas.loadTTFont("arial.ttf", 12, 0, 0));
    EXPECT_DOUBLE_EQ(canvas.getFontHeight(), 12);
    const wxString face = FontFiles::Resolve("arial.ttf");

    // "To" kerns in DejaVu Sans: the box is narrower than its letters apart.
    const double to = freeTypeAdvance(face, 12, "To");
    EXPECT_LT(to, freeTypeAdvance(face, 12, "T") + freeTypeAdvance(face, 12, "o"));
    const wxRealRect box = canvas.getTTFTextBound("To", 0, 5, 40);
    EXPECT_NEAR(box.x, 5, 1e-9);
    EXPECT_NEAR(box.y, 40, 1e-9);
    EXPECT_NEAR(box.width, to, 1e-6);
    EXPECT_NEAR(box.height, 12, 1e-6);

    // A character the face lacks is left out without breaking the kerning pair.
    const wxRealRect skipped = canvas.getTTFTextBound(wxString::FromUTF8("T\xEE\x80\x80o"), 0, 5, 40);
    EXPECT_NEAR(skipped.width, to, 1e-6);

    // Weight grows both sides; drawing gives the same box as measuring.
    ASSERT_TRUE(canvas.loadTTFont("arial.ttf", 12, 1.5, 0));
    const wxString text = "Boost 1.25 bar";
    const double advance = freeTypeAdvance(face, 12, text);
    const wxRealRect measured = canvas.getTTFTextBound(text, 0, 5, 40);
    EXPECT_NEAR(measured.width, advance + 1.5, 1e-6);
    EXPECT_NEAR(measured.height, 12 + 1.5, 1e-6);
    canvas.setPen(wxColour(0, 0, 0, 255));
    const wxRealRect drawn = canvas.drawTTFText(5, 40, text, 0);
    EXPECT_EQ(drawn, measured);
    Picture p(canvas);
    EXPECT_GT(p.alphaSum(5, 30, 5 + int(advance), 41), 255 * 40);
    EXPECT_EQ(p.alphaSum(0, 45, 200, 60), 0);
    EXPECT_EQ(p.alphaSum(0, 0, 200, 25), 0);
    EXPECT_EQ(p.alphaSum(8 + int(advance), 0, 200, 60), 0);
}

TEST_F(wxAggTrueType, RotatedTextRunsDownAt90Degrees)
{
    wxAgg canvas(60, 200);
    ASSERT_TRUE(canvas.loadTTFont("arial.ttf", 14, 0, 0));
    canvas.setPen(wxColour(0, 0, 0, 255));
    const wxRealRect flat = canvas.getTTFTextBound("Lambda 1.02", 0, 20, 10);
    const wxRealRect box = canvas.drawTTFText(20, 10, "Lambda 1.02", 90);
    // Advances now go down; across lies the tallest glyph.
    EXPECT_NEAR(box.height, flat.width, 1e-6);
    EXPECT_GT(box.width, 8);
    EXPECT_LT(box.width, 20);
    Picture p(canvas);
    const long total = p.alphaSum(0, 0, 60, 200);
    EXPECT_GT(total, 255 * 40);
    // Everything lies right of the start and below it, within the box.
    EXPECT_EQ(p.alphaSum(17, 8, 20 + int(box.width) + 3, 12 + int(box.height)), total);
    EXPECT_GT(p.alphaSum(17, 10 + int(box.height) / 2, 40, 12 + int(box.height)), 255 * 10);
    // The rotation stays on the engine for the next call.
    EXPECT_NEAR(canvas.getTTFTextBound("Lambda 1.02", 90, 20, 10).height, box.height, 1e-6);
}

TEST_F(wxAggTrueType, DrawingStopsPastTheRightEdge)
{
    wxAgg canvas(60, 30);
    ASSERT_TRUE(canvas.loadTTFont("arial.ttf", 12, 0, 0));
    const wxString text = "WWWWWWWWWWWW";
    const double w = freeTypeAdvance(FontFiles::Resolve("arial.ttf"), 12, "W");
    const wxRealRect whole = canvas.getTTFTextBound(text, 0, 10, 20);
    EXPECT_NEAR(whole.width, 12 * w, 1e-6);
    const wxRealRect drawn = canvas.drawTTFText(10, 20, text, 0);
    // The glyph that carries the pen past the edge is the last one drawn and measured.
    EXPECT_GT(10 + drawn.width, 59.5);
    EXPECT_LE(10 + drawn.width - w, 59.5);
    EXPECT_LT(drawn.width, whole.width);
}

TEST_F(wxAggTrueType, FontGivenWithTheText)
{
    wxAgg canvas(120, 40);
    canvas.setPen(wxColour(0, 0, 0, 255));
    // A file that is no face does not load either.
    wxFFile(fonts.path() + "/broken.ttf", "wb").Write(wxString("not a face at all"));
    EXPECT_FALSE(canvas.loadTTFont("broken.ttf", 12, 0, 0));
    EXPECT_EQ(canvas.drawTTFText(7, 30, "RPM", 12, 0, "broken.ttf", 0, -1), wxRealRect(7, 30, 0, 0));

    // A font that does not load: nothing drawn, the start with no size.
    const wxRealRect missing = canvas.drawTTFText(7, 30, "RPM", 12, 0, "NoSuchFace.ttf", 0, -1);
    EXPECT_EQ(missing, wxRealRect(7, 30, 0, 0));
    EXPECT_EQ(Picture(canvas).alphaSum(0, 0, 120, 40), 0);

    // Width −1 means the height; the font stays loaded, the stored weight (0) is what the box adds.
    const wxRealRect drawn = canvas.drawTTFText(7, 30, "RPM", 16, 2, "arialbd.ttf", 0, -1);
    EXPECT_NEAR(drawn.width, freeTypeAdvance(FontFiles::Resolve("arialbd.ttf"), 16, "RPM"), 1e-6);
    EXPECT_NEAR(drawn.height, 16, 1e-6);
    EXPECT_DOUBLE_EQ(canvas.getFontHeight(), 16);
    const long bold = Picture(canvas).alphaSum(0, 0, 120, 40);
    EXPECT_GT(bold, 0);

    // The weight of this call thickens the outline.
    wxAgg thin(120, 40);
    thin.setPen(wxColour(0, 0, 0, 255));
    thin.drawTTFText(7, 30, "RPM", 16, 0, "arialbd.ttf", 0, -1);
    EXPECT_NE(Picture(thin).alphaSum(0, 0, 120, 40), bold);

    // After a load that failed there is no face: nothing drawn.
    EXPECT_FALSE(canvas.loadTTFont("NoSuchFace.ttf", 12, 0, 0));
    wxAgg after(120, 40);
    after.loadTTFont("NoSuchFace.ttf", 12, 0, 0);
    after.drawTTFText(7, 30, "RPM", 0);
    EXPECT_EQ(Picture(after).alphaSum(0, 0, 120, 40), 0);
}

// One picture of every kind of call, against a reference made by this build; regenerate it with
// QUOR_UPDATE_GOLDEN=1 when a drawing change is meant.
TEST_F(wxAggTrueType, GoldenScene)
{
    wxAgg canvas(200, 120);
    canvas.clear(wxColour(32, 40, 56, 255));
    canvas.setBrush(wxColour(70, 90, 120, 255));
    canvas.setPen(wxColour(200, 210, 230, 255));
    canvas.drawFilledRoundedRectangle(6.5, 6.5, 120, 70, 10, 1.5);
    canvas.drawInnerRectShadow(4, 160, wxRect(8, 8, 117, 67), wxColour(0, 0, 0));
    canvas.setBrush(wxColour(0, 0, 0, 255));
    canvas.drawGradientFilledCircle(wxColour(255, 200, 0), wxColour(200, 30, 30), 90, 160, 40, 30);
    canvas.setPen(wxColour(255, 255, 255, 255));
    canvas.drawArc(160, 40, 34, -M_PI * 0.75, M_PI * 1.5, 3);
    canvas.setBrush(wxColour(60, 200, 90, 200));
    canvas.drawFilledArc(40, 40, 25, -M_PI / 2, M_PI * 0.6);
    canvas.setBrush(wxColour(200, 60, 200, 255));
    canvas.drawFilledCircleSection(90, 35, 25, 0, M_PI * 0.8);
    canvas.setPen(wxColour(255, 255, 0, 255));
    RealPointArray curve;
    for (int i = 0; i <= 10; ++i)
        curve.Add(wxRealPoint(10 + i * 11, 100 - 12 * std::sin(i * 0.7)));
    canvas.drawLine(curve, 2, wxAgg::RoundCap);
    canvas.setPen(wxColour(120, 220, 255, 255));
    canvas.drawDashedLine(10, 115.5, 190, 115.5, 1, 0, nullptr, wxAgg::ButtCap);
    canvas.drawRotatedRectangle(150, 85, 30, 12, 1.5, 30);
    wxPen dotDash(wxColour(255, 140, 0), 1, wxPENSTYLE_DOT_DASH);
    canvas.drawDashedLine(10, 108.5, 120, 108.5, dotDash);
    canvas.setPen(wxColour(255, 255, 255, 255));
    canvas.drawText("wxAgg 1.5", 12, 70, 0, 7, 1);
    ASSERT_TRUE(canvas.loadTTFont("arial.ttf", 13, 0, 0));
    canvas.drawTTFText(70, 70, "1.25 bar", 0);
    canvas.drawTTFText(190, 5, "Lambda", 90);
    // Translucent over opaque: the picture turns translucent there.
    canvas.setBrush(wxColour(255, 255, 255, 64));
    canvas.drawSolidRectangle(130, 75, 40, 45);

    std::unique_ptr<wxImage> picture(canvas.renderCopyToImage());
    ASSERT_NE(picture, nullptr);
    EXPECT_TRUE(golden::MatchesGolden(*picture, "wxagg-scene"));
}

} // namespace
