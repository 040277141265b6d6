// Colours and bitmaps inside property bags once the drawing layer's hooks are in: deep copies that share
// no reference-counted data, and the stored text of colours.
#include "drawing/DrawVariantHooks.h"
#include "drawing/DrawHelper.h"

#include "common/wxVariantHash.h"
#include "common/wxVariantHelper.h"

#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/rawbmp.h>

namespace {

// Each test starts with the hooks installed. Install therefore runs once per test in one process,
// so the tests also depend on repeated calls being harmless.
class DrawVariantHooksTest : public ::testing::Test
{
protected:
    void SetUp() override { DrawVariantHooks::Install(); }
};

wxVariant colourVariant(const wxColour& colour)
{
    wxVariant variant;
    variant << colour;
    return variant;
}

// The extracted colour shares its reference-counted data with the colour inside the variant. That
// sharing is what makes the GetRefData comparisons below meaningful.
wxColour colourIn(const wxVariant& variant)
{
    wxColour colour;
    colour << variant;
    return colour;
}

wxBitmap bitmapIn(const wxVariant& variant)
{
    wxBitmap bitmap;
    bitmap << variant;
    return bitmap;
}

bool samePixels(const wxImage& a, const wxImage& b)
{
    // Alpha presence must match before anything is compared: GetAlpha gives no buffer for an image
    // without alpha, and the last line reads both buffers when a has one.
    if (a.GetSize() != b.GetSize() || a.HasAlpha() != b.HasAlpha())
        return false;
    const size_t n = static_cast<size_t>(a.GetWidth()) * a.GetHeight();
    if (memcmp(a.GetData(), b.GetData(), n * 3) != 0)
        return false;
    return !a.HasAlpha() || memcmp(a.GetAlpha(), b.GetAlpha(), n) == 0;
}

TEST_F(DrawVariantHooksTest, ColourCopiesAreEqualButShareNothing)
{
    for (const wxColour& colour : {wxColour(10, 20, 30, 40), wxColour(255, 0, 0), wxColour(1, 2, 3, 0)})
    {
        const wxVariant original = colourVariant(colour);
        // A plain variant copy shares its data with the original, so only the name is set apart
        // here. The deep copy has to carry over both.
        wxVariant named = original;
        named.SetName("fill");
        const wxVariant copy = DeepCopyVariant(named);
        EXPECT_EQ(copy.GetType(), "wxColour");
        EXPECT_EQ(copy.GetName(), "fill");
        const wxColour copied = colourIn(copy);
        EXPECT_EQ(copied, colour);
        // Alpha is compared separately, so the check does not depend on whether the == of wxColour
        // covers it.
        EXPECT_EQ(copied.Alpha(), colour.Alpha());
        EXPECT_NE(copied.GetRefData(), colourIn(original).GetRefData());
    }
    // An invalid colour must stay invalid when copied, not turn into black.
    EXPECT_FALSE(colourIn(DeepCopyVariant(colourVariant(wxColour()))).IsOk());
}

TEST_F(DrawVariantHooksTest, BitmapCopiesKeepPixelsAndAlphaButShareNothing)
{
    wxImage image(6, 4);
    image.SetAlpha();
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
        {
            // Red runs from 0 to 200 across and green from 0 to 180 down, so no two pixels are
            // alike and a shifted or flipped copy would show.
            image.SetRGB(x, y, 40 * x, 60 * y, 7);
            image.SetAlpha(x, y, 255 - 40 * x);
        }
    wxBitmap bitmap(image);
    wxVariantHash bag;
    bag["icon"] << bitmap;
    bag["border"] << wxColour(9, 8, 7, 6);
    bag["none"] << wxBitmap();

    // Copying the bag is enough to deep-copy its values; no test code calls DeepCopyVariant here.
    wxVariantHash copy(bag);
    const wxBitmap copied = bitmapIn(copy["icon"]);
    ASSERT_TRUE(copied.IsOk());
    EXPECT_NE(copied.GetRefData(), bitmap.GetRefData());
    EXPECT_TRUE(samePixels(copied.ConvertToImage(), bitmap.ConvertToImage()));
    EXPECT_EQ(colourIn(copy["border"]), wxColour(9, 8, 7, 6));
    EXPECT_FALSE(bitmapIn(copy["none"]).IsOk());

    // Painting over the original afterwards leaves the copy as it was.
    const wxImage before = copied.ConvertToImage();
    {
        // The inner block destroys the DC, which releases the bitmap before its pixels are read
        // back.
        wxMemoryDC dc(bitmap);
        dc.SetBackground(*wxBLUE_BRUSH);
        dc.Clear();
    }
    EXPECT_TRUE(samePixels(bitmapIn(copy["icon"]).ConvertToImage(), before));
    // Proves that the painting took effect; without it the check above could pass with nothing
    // painted.
    EXPECT_FALSE(samePixels(bitmap.ConvertToImage(), before));
}

TEST_F(DrawVariantHooksTest, ColourTextIsTheStoredForm)
{
    struct Case
    {
        wxColour colour;
        const char* text;
    };
    // Only alpha 255 gives the short form; 254 already needs rgba, with alpha written as 0 to 255
    // and not as a fraction.
    const Case cases[] = {
        {wxColour(255, 0, 0), "#FF0000"},
        {wxColour(255, 0, 0, 128), "rgba(255,0,0,128)"},
        {wxColour(1, 2, 3, 254), "rgba(1,2,3,254)"},
        {wxColour(0, 0, 0, 0), "rgba(0,0,0,0)"},
        {wxColour(), ""},
    };
    for (const Case& c : cases)
    {
        const wxString text = wxVariantHelper::MakeString(colourVariant(c.colour));
        EXPECT_EQ(text, c.text);
        // An invalid colour has no channels to read back, so only its text is checked.
        if (c.colour.IsOk())
        {
            const wxColour back = DrawHelper::ParseExtColorStr(text);
            EXPECT_EQ(back, c.colour) << c.text;
            EXPECT_EQ(back.Alpha(), c.colour.Alpha()) << c.text;
        }
    }
    // Installing again changes nothing.
    DrawVariantHooks::Install();
    EXPECT_EQ(wxVariantHelper::MakeString(colourVariant(wxColour(0, 128, 255))), "#0080FF");
}

} // namespace
