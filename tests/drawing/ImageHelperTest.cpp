// Image helpers on real wx images: luminance shift, silhouettes, straight-alpha compositing with clipping,
// the disabled look, images past the 16-bit pixel count, and the bitmap type names.
#include "drawing/ColorTypes.h"
#include "drawing/wxImageHelper.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// An alpha of -1, the default, makes an image with no alpha channel at all; 0 makes one that has
// the channel and is fully transparent.
wxImage filled(int width, int height, unsigned char r, unsigned char g, unsigned char b, int alpha = -1)
{
    wxImage image(width, height, false);
    image.SetRGB(wxRect(0, 0, width, height), r, g, b);
    if (alpha >= 0)
    {
        // Only allocates the channel; the memset gives it its values.
        image.SetAlpha();
        std::memset(image.GetAlpha(), alpha, static_cast<size_t>(width) * height);
    }
    return image;
}

// Channels are held as int so that failures print numbers and not characters.
struct Pixel
{
    int r, g, b, a;
    bool operator==(const Pixel& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
};

std::ostream& operator<<(std::ostream& os, const Pixel& p)
{
    return os << "(" << p.r << "," << p.g << "," << p.b << "," << p.a << ")";
}

// A missing alpha channel reads as 255, so tests that care about the channel itself check HasAlpha
// separately.
Pixel at(const wxImage& image, int x, int y)
{
    return {image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y),
            image.HasAlpha() ? image.GetAlpha(x, y) : 255};
}

// Expected values come from the same wxHSLColor arithmetic, rounding included. Tests that use this
// check where and by how much a shift is applied, not the colour conversion itself.
Pixel shadeOf(int r, int g, int b, double delta)
{
    wxHSLColor hsl;
    hsl.FromRGB(r, g, b, 255);
    const wxColour c = hsl.OffsetLum(delta).ToRGB();
    return {c.Red(), c.Green(), c.Blue(), 255};
}

TEST(ImageHelper, ShiftLuminanceLeavesTransparentPixelsAlone)
{
    wxImage image = filled(3, 2, 10, 100, 200, 255);
    // Alpha 0 keeps its colour untouched, while alpha 17 is shifted like an opaque pixel and keeps
    // its alpha.
    image.SetAlpha(1, 0, 0);
    image.SetAlpha(2, 1, 17);
    // A shift of 1.0 pushes the luminance to its maximum, so any colour becomes white.
    ASSERT_TRUE(wxImageHelper::ShiftLuminance(image, 1.0));
    EXPECT_EQ(at(image, 0, 0), (Pixel{255, 255, 255, 255}));
    EXPECT_EQ(at(image, 1, 0), (Pixel{10, 100, 200, 0}));
    EXPECT_EQ(at(image, 2, 1), (Pixel{255, 255, 255, 17}));

    // Without an alpha channel the pixels are shifted as opaque ones, and the image must not gain
    // a channel.
    wxImage opaque = filled(2, 2, 120, 60, 30);
    ASSERT_TRUE(wxImageHelper::ShiftLuminance(opaque, -0.2));
    EXPECT_EQ(at(opaque, 1, 1), shadeOf(120, 60, 30, -0.2));
    EXPECT_FALSE(opaque.HasAlpha());

    wxImage none;
    EXPECT_FALSE(wxImageHelper::ShiftLuminance(none, 0.5));
}

TEST(ImageHelper, AlphaMaskFollowsTheThreshold)
{
    wxImage image = filled(3, 1, 50, 60, 70, 255);
    image.SetAlpha(1, 0, 128);
    image.SetAlpha(2, 0, 0);
    struct Case
    {
        unsigned char threshold;
        Pixel expected[3];
    };
    // A pixel whose alpha is at least the threshold takes the mask colour, and one below it turns
    // black; alpha itself is kept. So threshold 0 colours even the transparent pixel, and 128
    // still includes alpha 128.
    const Case cases[] = {
        {0, {{1, 2, 3, 255}, {1, 2, 3, 128}, {1, 2, 3, 0}}},
        {128, {{1, 2, 3, 255}, {1, 2, 3, 128}, {0, 0, 0, 0}}},
        {255, {{1, 2, 3, 255}, {0, 0, 0, 128}, {0, 0, 0, 0}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(static_cast<int>(c.threshold));
        const wxImage mask = wxImageHelper::AlphaMask(image, wxColour(1, 2, 3), c.threshold);
        ASSERT_TRUE(mask.HasAlpha());
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(at(mask, x, 0), c.expected[x]) << x;
    }
    // wxImage copies share their data, so a mask written without first making its own copy would
    // show up here.
    EXPECT_EQ(at(image, 0, 0), (Pixel{50, 60, 70, 255})) << "the source is not changed";

    // IsSameAs compares the data pointers: an image without alpha comes back as the same shared
    // image, not as a masked copy.
    const wxImage noAlpha = filled(2, 2, 9, 9, 9);
    EXPECT_TRUE(wxImageHelper::AlphaMask(noAlpha, *wxRED, 0).IsSameAs(noAlpha));
    EXPECT_FALSE(wxImageHelper::AlphaMask(wxNullImage, *wxRED, 0).IsOk());
}

TEST(ImageHelper, CompositingIsStraightAlphaOver)
{
    struct Case
    {
        const char* name;
        Pixel source;
        bool sourceHasAlpha;
        Pixel target;
        Pixel expected;
    };
    // Results are truncated, not rounded. In "half over half" the alpha is 128 + 128 * 127 / 255 =
    // 191.75, stored as 191; red is 255 * 128 / 191.75 = 170.2, and blue is 255 * 63.75 / 191.75 =
    // 84.8, stored as 84. A source without alpha also raises the target's alpha, here from 10 to
    // 255.
    const Case cases[] = {
        {"opaque over opaque", {200, 10, 20, 255}, true, {1, 2, 3, 255}, {200, 10, 20, 255}},
        {"transparent leaves the target", {200, 10, 20, 0}, true, {1, 2, 3, 77}, {1, 2, 3, 77}},
        {"half over opaque", {100, 100, 100, 128}, true, {50, 50, 50, 255}, {75, 75, 75, 255}},
        {"half over half", {255, 0, 0, 128}, true, {0, 0, 255, 128}, {170, 0, 84, 191}},
        {"no alpha overwrites", {7, 8, 9, 255}, false, {1, 2, 3, 10}, {7, 8, 9, 255}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        wxImage target = filled(1, 1, c.target.r, c.target.g, c.target.b, c.target.a);
        const wxImage source =
            filled(1, 1, c.source.r, c.source.g, c.source.b, c.sourceHasAlpha ? c.source.a : -1);
        ASSERT_TRUE(wxImageHelper::MergeImage(target, source, wxPoint(0, 0)));
        EXPECT_EQ(at(target, 0, 0), c.expected);
    }
}

TEST(ImageHelper, CompositingClipsLayersAndGivesTheTargetAlpha)
{
    // Source pixel (x, y) carries red 10 * x and green 10 * y, so each landed pixel tells where it came from.
    wxImage source(5, 5, false);
    source.SetAlpha();
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x)
        {
            source.SetRGB(x, y, 10 * x, 10 * y, 1);
            source.SetAlpha(x, y, 255);
        }

    wxImage target = filled(4, 4, 0, 0, 0);
    ASSERT_FALSE(target.HasAlpha());
    // With offset (-2,-2), target (x,y) takes source (x+2,y+2). Target (0,0) gets source (2,2),
    // hence 20,20, and (2,2) gets the last pixel, (4,4). Target (3,3) would need (5,5), which does
    // not exist, so it stays black.
    ASSERT_TRUE(wxImageHelper::MergeImage(target, source, wxPoint(-2, -2)));
    ASSERT_TRUE(target.HasAlpha());
    EXPECT_EQ(at(target, 0, 0), (Pixel{20, 20, 1, 255}));
    EXPECT_EQ(at(target, 2, 2), (Pixel{40, 40, 1, 255}));
    EXPECT_EQ(at(target, 3, 3), (Pixel{0, 0, 0, 255})) << "past the source's edge";

    wxImage untouched = filled(4, 4, 5, 6, 7, 99);
    // The first three offsets only just miss: 4 is the target's width and height, and at -5 the
    // 5-pixel source ends right before the left edge. Having nothing to draw still counts as
    // success.
    for (const wxPoint& outside : {wxPoint(4, 0), wxPoint(0, 4), wxPoint(-5, 0), wxPoint(100, 100)})
    {
        EXPECT_TRUE(wxImageHelper::MergeImage(untouched, source, outside));
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                ASSERT_EQ(at(untouched, x, y), (Pixel{5, 6, 7, 99})) << outside.x << "," << outside.y;
    }

    // A mask colour becomes transparency when the target gains alpha.
    wxImage masked = filled(2, 1, 0, 0, 0);
    masked.SetRGB(1, 0, 255, 0, 255);
    masked.SetMaskColour(255, 0, 255);
    // An empty layer list is enough to convert the mask colour into alpha.
    ASSERT_TRUE(wxImageHelper::MergeImages(masked, wxImagePositionArray()));
    EXPECT_EQ(masked.GetAlpha(0, 0), 255);
    EXPECT_EQ(masked.GetAlpha(1, 0), 0);

    // Layers go in array order, later ones on top; an invalid layer adds nothing.
    wxImage stacked = filled(2, 1, 0, 0, 0, 255);
    // Pixel (1,0) is covered by the first layer and then by the last, so 90 wins; the invalid
    // layer between them does not make the call fail.
    wxImagePositionArray layers;
    layers.Add(wxImagePosition(filled(2, 1, 10, 10, 10), wxPoint(0, 0)));
    layers.Add(wxImagePosition(wxNullImage, wxPoint(0, 0)));
    layers.Add(wxImagePosition(filled(1, 1, 90, 90, 90), wxPoint(1, 0)));
    ASSERT_TRUE(wxImageHelper::MergeImages(stacked, layers));
    EXPECT_EQ(at(stacked, 0, 0), (Pixel{10, 10, 10, 255}));
    EXPECT_EQ(at(stacked, 1, 0), (Pixel{90, 90, 90, 255}));

    // An invalid target is an error, unlike an invalid layer.
    wxImage none;
    EXPECT_FALSE(wxImageHelper::MergeImage(none, source, wxPoint(0, 0)));
}

TEST(ImageHelper, DisabledImageIsASilhouetteWithALighterShadow)
{
    wxImage icon = filled(16, 16, 200, 30, 30, 255);
    icon.SetAlpha(5, 5, 0);
    const wxColour grey(128, 128, 128);
    // The result is one pixel wider and taller, which makes room for the shadow drawn one pixel
    // right and down.
    const wxImage disabled = wxImageHelper::CreateDisabledImage(icon, grey, 100);
    ASSERT_EQ(disabled.GetSize(), wxSize(17, 17));
    const Pixel flat{128, 128, 128, 255};
    const Pixel shadow = shadeOf(128, 128, 128, 0.35);
    // Where silhouette and shadow overlap, as at (15,15), the silhouette is on top; (16,16) holds
    // only the shadow of (15,15).
    EXPECT_EQ(at(disabled, 0, 0), flat);
    EXPECT_EQ(at(disabled, 15, 15), flat);
    EXPECT_EQ(at(disabled, 16, 16), shadow);
    EXPECT_EQ(at(disabled, 16, 0).a, 0) << "the shadow starts one pixel down";
    EXPECT_EQ(at(disabled, 5, 5), shadow) << "the hole shows the shadow of (4,4)";
    // The hole's own shadow falls at (6,6), where the silhouette covers it.
    EXPECT_EQ(at(disabled, 6, 6).a, 255);

    // Without alpha the source itself is the silhouette; its lighter copy shows in the extra row and column.
    const wxImage opaque = filled(16, 16, 20, 40, 60);
    const wxImage plain = wxImageHelper::CreateDisabledImage(opaque, grey, 100);
    ASSERT_EQ(plain.GetSize(), wxSize(17, 17));
    EXPECT_EQ(at(plain, 7, 7), (Pixel{20, 40, 60, 255}));
    // Column 16 and row 16 lie outside the source, so only the copy shows: (16,8) comes from
    // (15,7) and (8,16) from (7,15). Nothing lands on (0,16), because the copy starts at x = 1.
    EXPECT_EQ(at(plain, 16, 8), shadeOf(20, 40, 60, 0.35));
    EXPECT_EQ(at(plain, 8, 16), shadeOf(20, 40, 60, 0.35));
    EXPECT_EQ(at(plain, 0, 16).a, 0);

    EXPECT_FALSE(wxImageHelper::CreateDisabledImage(wxNullImage, grey, 100).IsOk());
}

// Positions past 65,535 bytes of colour data must reach the last pixel, not wrap to the first rows.
TEST(ImageHelper, LargeImagesAreHandledToTheLastPixel)
{
    // That is 180,000 bytes of colour data. The last pixel starts at byte 179,997, which a 16-bit
    // position would wrap to 48,925, in row 54.
    const int w = 300, h = 200; // 60,000 pixels
    wxImage image = filled(w, h, 0, 0, 0, 255);
    // A transparent last pixel shows whether colour and alpha positions still agree at the very
    // end.
    image.SetAlpha(w - 1, h - 1, 0);
    ASSERT_TRUE(wxImageHelper::ShiftLuminance(image, 1.0));
    EXPECT_EQ(at(image, w - 2, h - 1), (Pixel{255, 255, 255, 255}));
    EXPECT_EQ(at(image, w - 1, h - 1), (Pixel{0, 0, 0, 0}));
    EXPECT_EQ(at(image, 0, 0), (Pixel{255, 255, 255, 255}));

    // With threshold 1 the last pixel's alpha of 0 falls just below, so it turns black while its
    // neighbour takes the mask colour.
    const wxImage mask = wxImageHelper::AlphaMask(image, wxColour(9, 9, 9), 1);
    EXPECT_EQ(at(mask, w - 2, h - 1), (Pixel{9, 9, 9, 255}));
    EXPECT_EQ(at(mask, w - 1, h - 1), (Pixel{0, 0, 0, 0}));

    wxImage target = filled(w, h, 1, 1, 1, 255);
    const wxImage layer = filled(w, h, 50, 50, 50, 255);
    ASSERT_TRUE(wxImageHelper::MergeImage(target, layer, wxPoint(0, 0)));
    // Both ends of the last row are checked, so a merge that stops early or wraps is noticed.
    EXPECT_EQ(at(target, w - 1, h - 1), (Pixel{50, 50, 50, 255}));
    EXPECT_EQ(at(target, 0, h - 1), (Pixel{50, 50, 50, 255}));
}

TEST(BitmapTypeHelper, NamesMapToTheFrameworkTypes)
{
    struct Case
    {
        const char* name;
        int type;
    };
    // The numbers are written out, so a changed mapping fails here. Names must match exactly:
    // lower case, a missing prefix or a trailing space gives 0, the same value as
    // wxBITMAP_TYPE_INVALID.
    const Case cases[] = {
        {"wxBITMAP_TYPE_PNG", 15},
        {"wxBITMAP_TYPE_INVALID", 0},
        {"wxBITMAP_TYPE_BMP", 1},
        {"wxBITMAP_TYPE_JPEG", 17},
        {"wxBITMAP_TYPE_JPEG_RESOURCE", 18},
        {"wxBITMAP_TYPE_GIF", 13},
        {"wxBITMAP_TYPE_TGA", 29},
        {"wxBITMAP_TYPE_MACCURSOR_RESOURCE", 31},
        {"wxBITMAP_TYPE_ANY", 50},
        {"wxbitmap_type_png", 0},
        {"PNG", 0},
        {"", 0},
        {"wxBITMAP_TYPE_PNG ", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(wxBitmapTypeHelper::getType(c.name), c.type) << c.name;
    // The loop has just looked up several unknown names, so a lookup that inserted them would have
    // raised this count.
    EXPECT_EQ(wxBitmapTypeHelper::m_hash.size(), 33u) << "unknown names are not added";
    // Filling the table again must replace entries, not add to them.
    wxBitmapTypeHelper::Init();
    EXPECT_EQ(wxBitmapTypeHelper::m_hash.size(), 33u);
}

} // namespace
