#include "loghistory/graph/LaneStrokes.h"
#include "drawing/wxAgg.h"
#include "loghistory/graph/GraphDataDescriptor.h"
#include "loghistory/graph/LaneGeometry.h"

#include <gtest/gtest.h>

using namespace loggraph;

namespace {

const wxColour kPlain(0, 0, 255);
const wxColour kOver(255, 0, 0);

struct Px
{
    int r, g, b, a;
};

Px At(const wxImage& img, int x, int y)
{
    return {img.GetRed(x, y), img.GetGreen(x, y), img.GetBlue(x, y),
            img.HasAlpha() ? img.GetAlpha(x, y) : 255};
}

wxImage Layer(int w, int h)
{
    wxImage img(w, h);
    img.SetAlpha();
    memset(img.GetAlpha(), 0, static_cast<size_t>(w) * h);
    return img;
}

// Composes one column's pieces into a fresh layer.
wxImage Compose(GraphDataDescriptor& column, int w, int h)
{
    wxImage layer = Layer(w, h);
    EXPECT_TRUE(column.MergeToImage(layer));
    return layer;
}

// The strongest colour along row y: which pen drew there.
bool RowHas(const wxImage& img, int x, int yFrom, int yTo, bool red)
{
    for (int y = yFrom; y <= yTo; ++y)
    {
        const Px p = At(img, x, y);
        if (p.a > 128 && (red ? p.r > 150 && p.b < 100 : p.b > 150 && p.r < 100))
            return true;
    }
    return false;
}

} // namespace

TEST(LaneStrokes, CurveCrossingTheUpperLimitTurnsOverColourAboveTheCrossingOnly)
{
    const int cw = 40, h = 100;
    wxAgg canvas(cw, h);
    CurvePiece p;
    p.columnWidth = cw;
    p.top = 0;
    p.bottom = 99;
    p.min = 0;
    p.max = 99;
    p.previous = 9;  // row 90 at the left edge
    p.current = 89;  // row 10 at the right edge
    p.limitMax = 49; // crossing at row 50, x = 20
    p.lineWidth = 2;
    p.colour = kPlain;
    p.overColour = kOver;
    PieceImage piece = DrawCurvePiece(canvas, p);
    ASSERT_TRUE(piece.image);
    GraphDataDescriptor column(nullptr, 5, cw, 0);
    column.AddImage("rpm", std::move(piece.image), piece.row);
    const wxImage layer = Compose(column, cw, h);

    // Left of the crossing (low values) the symbol colour, right of it (above the limit) the over colour.
    EXPECT_TRUE(RowHas(layer, 5, 75, 95, false));
    EXPECT_FALSE(RowHas(layer, 5, 75, 95, true));
    EXPECT_TRUE(RowHas(layer, 35, 10, 30, true));
    EXPECT_FALSE(RowHas(layer, 35, 10, 30, false));

    // Both values over the limit: the whole piece in the over colour.
    p.previous = 60;
    p.current = 80;
    PieceImage whole = DrawCurvePiece(canvas, p);
    ASSERT_TRUE(whole.image);
    GraphDataDescriptor over(nullptr, 6, cw, 0);
    over.AddImage("rpm", std::move(whole.image), whole.row);
    const wxImage overLayer = Compose(over, cw, h);
    for (int x : {3, 20, 37})
    {
        EXPECT_TRUE(RowHas(overLayer, x, 0, 99, true)) << x;
        EXPECT_FALSE(RowHas(overLayer, x, 0, 99, false)) << x;
    }
}

TEST(LaneStrokes, CurveOutsideTheLaneOnOneSideDrawsNothing)
{
    wxAgg canvas(10, 100);
    CurvePiece p;
    p.columnWidth = 10;
    p.top = 20;
    p.bottom = 60;
    p.min = 0;
    p.max = 10;
    p.colour = kPlain;
    p.previous = 12;
    p.current = 15;
    EXPECT_FALSE(DrawCurvePiece(canvas, p).image);
    p.previous = -3;
    p.current = -1;
    EXPECT_FALSE(DrawCurvePiece(canvas, p).image);
    // An empty range is a flat line through the lane's middle, not a division by zero.
    p.max = p.min = 5;
    PieceImage flat = DrawCurvePiece(canvas, p);
    ASSERT_TRUE(flat.image);
    EXPECT_LE(flat.row, 40);
    EXPECT_GE(flat.row + flat.image->GetHeight(), 40);
}

TEST(LaneStrokes, FlagShowsADotWhenItComesOnThenABar)
{
    const int cw = 20, h = 50;
    wxAgg canvas(cw, h);
    FlagPiece f;
    f.columnWidth = cw;
    f.top = 0;
    f.bottom = 49;
    f.flagLineWidth = 4;
    f.colour = kOver;

    f.previous = 0;
    f.current = 0;
    EXPECT_FALSE(DrawFlagPiece(canvas, f).image); // off: nothing

    f.current = 1;
    PieceImage dot = DrawFlagPiece(canvas, f);
    ASSERT_TRUE(dot.image);
    EXPECT_EQ(dot.row, 43);
    const int mid = dot.image->GetHeight() / 2;
    EXPECT_GT(At(*dot.image, cw - 1, mid).a, 128);
    EXPECT_EQ(At(*dot.image, 2, mid).a, 0);

    f.previous = 1;
    PieceImage bar = DrawFlagPiece(canvas, f);
    ASSERT_TRUE(bar.image);
    for (int x : {0, cw / 2, cw - 1})
        EXPECT_GT(At(*bar.image, x, mid).a, 128) << x;

    // The second flag of a lane sits one flag row higher.
    f.k = 2;
    EXPECT_EQ(DrawFlagPiece(canvas, f).row, 37);
}

TEST(LaneStrokes, NegativeRowsAreClippedToTheLayer)
{
    const int w = 10, h = 20;
    auto solid = [](int iw, int ih) {
        auto img = std::make_unique<wxImage>(iw, ih);
        img->SetRGB(wxRect(0, 0, iw, ih), 0, 200, 0);
        img->SetAlpha();
        memset(img->GetAlpha(), 255, static_cast<size_t>(iw) * ih);
        return img;
    };
    GraphDataDescriptor column(nullptr, 1, w, 0);
    column.AddImage("a", solid(w, 6), -4);    // only its last two rows are on the layer
    column.AddImage("b", solid(w, 4), h - 2); // only its first two rows are on the layer
    GraphDataDescriptor shifted(nullptr, 2, w, -5);
    shifted.AddImage("c", solid(w, 2), 10); // half of it left of the layer
    wxImage layer = Layer(w, h);
    ASSERT_TRUE(column.MergeToImage(layer));
    ASSERT_TRUE(shifted.MergeToImage(layer));
    for (int y = 0; y < h; ++y)
    {
        const bool expected = y < 2 || y >= h - 2;
        EXPECT_EQ(At(layer, 0, y).a, expected || y == 10 || y == 11 ? 255 : 0) << y;
        EXPECT_EQ(At(layer, w - 1, y).a, expected ? 255 : 0) << y;
    }
    EXPECT_EQ(At(layer, 4, 10).a, 255);
    EXPECT_EQ(At(layer, 5, 10).a, 0);

    wxImage noAlpha(w, h);
    EXPECT_FALSE(column.MergeToImage(noAlpha));
}

TEST(LaneStrokes, BlendingIsSourceOverTarget)
{
    unsigned char dst[3] = {0, 0, 255};
    unsigned char dstA = 255;
    const unsigned char src[3] = {255, 0, 0};
    BlendPixelOver(dst, &dstA, src, 0);
    EXPECT_EQ(dst[0], 0);
    BlendPixelOver(dst, &dstA, src, 128);
    EXPECT_NEAR(dst[0], 128, 1);
    EXPECT_NEAR(dst[2], 127, 1);
    EXPECT_EQ(dstA, 255);
}
