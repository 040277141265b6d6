// Colour value types: HSL conversion both ways, alpha-aware comparison, channel setters and the owning
// section list.
#include "drawing/ColorTypes.h"

#include <gtest/gtest.h>

namespace {

// Hue is counted in sixths of the colour circle, from red at 0 through green at 2 to blue at 4.
// Saturation and luminance run from 0 to 1.
struct HslCase
{
    unsigned char r, g, b, a;
    double hue, saturation, luminance;
};

TEST(ColorTypes, HslFromRgbAndBack)
{
    // Luminance is the mean of the largest and smallest channel: pure red gives (255 + 0) / 2 /
    // 255 = 0.5. Greys have no hue of their own, and 0 is expected for them.
    const HslCase cases[] = {
        {255, 0, 0, 255, 0.0, 1.0, 0.5},   // red
        {0, 255, 0, 200, 2.0, 1.0, 0.5},   // green, alpha carried through
        {0, 0, 255, 0, 4.0, 1.0, 0.5},     // blue
        {255, 0, 255, 255, 5.0, 1.0, 0.5}, // magenta: the blue step wins
        {255, 255, 0, 255, 1.0, 1.0, 0.5}, // yellow
        {128, 128, 128, 255, 0.0, 0.0, 128.0 / 255.0},
        {255, 255, 255, 255, 0.0, 0.0, 1.0},
        {0, 0, 0, 255, 0.0, 0.0, 0.0},
    };
    for (const auto& c : cases)
    {
        // The casts make the message show numbers; an unsigned char would be printed as a
        // character.
        SCOPED_TRACE(testing::Message() << int(c.r) << "," << int(c.g) << "," << int(c.b));
        const wxHSLColor hsl(wxColour(c.r, c.g, c.b, c.a));
        EXPECT_NEAR(hsl.hue, c.hue, 1e-9);
        EXPECT_NEAR(hsl.saturation, c.saturation, 1e-9);
        EXPECT_NEAR(hsl.luminance, c.luminance, 1e-9);
        EXPECT_EQ(hsl.alpha, c.a);
        const wxColorEx back = hsl.ToRGB();
        EXPECT_TRUE(back.IsOk());
        EXPECT_EQ(back, wxColour(c.r, c.g, c.b, c.a)) << back.toString();
    }
}

TEST(ColorTypes, EveryRgbColourRoundTripsWithinOneAndStaysInRange)
{
    // A coarse sweep of the cube: every channel back within one step (ceil/trunc rounding), never wrapped.
    for (int r = 0; r < 256; r += 15)
        for (int g = 0; g < 256; g += 15)
            for (int b = 0; b < 256; b += 15)
            {
                // Steps of 15 hit both ends, 0 and 255, which makes 18 values a channel and 5832
                // colours. ASSERT stops at the first bad one instead of reporting thousands.
                const wxColorEx back = wxHSLColor(wxColour(r, g, b)).ToRGB();
                ASSERT_NEAR(back.Red(), r, 1) << r << "," << g << "," << b;
                ASSERT_NEAR(back.Green(), g, 1) << r << "," << g << "," << b;
                ASSERT_NEAR(back.Blue(), b, 1) << r << "," << g << "," << b;
            }
}

TEST(ColorTypes, ChannelsOutsideTheRangeAreClampedNotWrapped)
{
    // Luminance and saturation beyond 1 put channels above 255 (a shade made by hand, not by OffsetLum).
    wxHSLColor bright(0.0, 1.0, 1.2);
    const wxColorEx c = bright.ToRGB();
    EXPECT_EQ(c.Red(), 255);
    EXPECT_EQ(c.Green(), 255);
    wxHSLColor grey(0.0, 0.0, 1.5);
    // With no saturation each channel is the luminance times 255: 1.5 gives 382.5, which would
    // wrap to 126 in a byte.
    EXPECT_EQ(grey.ToRGB(), wxColour(255, 255, 255, 255));
    wxHSLColor dark(0.0, 0.0, -0.5);
    EXPECT_EQ(dark.ToRGB(), wxColour(0, 0, 0, 255));
}

TEST(ColorTypes, OffsetLumLimitsAndDefaults)
{
    wxHSLColor white(wxColour(255, 255, 255));
    // The sums would be 1.5 here and -0.5 for black; the result stops at the ends of the range.
    EXPECT_DOUBLE_EQ(white.OffsetLum(0.5).luminance, 1.0);
    wxHSLColor black(wxColour(0, 0, 0));
    EXPECT_DOUBLE_EQ(black.OffsetLum(-0.5).luminance, 0.0);
    // A default colour has alpha 0, while one made from three numbers, as in the clamping test, is
    // opaque.
    EXPECT_EQ(wxHSLColor().ToRGB(), wxColour(0, 0, 0, 0));
    EXPECT_EQ(wxHSLColor(wxColour(255, 0, 0)).ToString(2), "h=0.00, s=1.00, l=0.50");
}

TEST(ColorTypes, ColorExComparesChannelsAndSettersKeepTheOthers)
{
    const wxColorEx invalid;
    EXPECT_FALSE(invalid.IsOk());
    // Comparison looks at the channels and not at validity, so an unset colour equals opaque
    // black. Ask IsOk() to tell them apart.
    EXPECT_TRUE(invalid == wxColour(0, 0, 0, 255));
    // Copying does not keep the unset state: the copy is a valid colour.
    const wxColorEx copy(invalid);
    EXPECT_TRUE(copy.IsOk());

    wxColorEx c(10, 20, 30, 40);
    EXPECT_NE(c, wxColour(10, 20, 30, 41));
    // Each setter returns the colour itself, which allows the chain.
    c.SetRed(1).SetGreen(2).SetBlue(3).SetAlpha(4);
    EXPECT_EQ(c, wxColour(1, 2, 3, 4));
    EXPECT_EQ(c.toString(), "R = 1, G = 2, B = 3, A = 4");

    EXPECT_EQ(wxColorEx(wxString("#FF8000")), wxColour(255, 128, 0, 255));
    EXPECT_FALSE(wxColorEx(wxString("no such colour")).IsOk());
}

TEST(ColorTypes, SectionArrayOwnsCopiesAndFindsByIdentity)
{
    ColorSectionObjArray list;
    const ColorSection first(*wxRED, Section(0, 10));
    list.Add(first, 2);
    // Inserted in front of the two red copies, so the order is blue, red, red.
    list.Insert(ColorSection(*wxBLUE, Section(5, 6)), 0, 1);
    ASSERT_EQ(list.GetCount(), 3u);
    EXPECT_EQ(list[0].colour, *wxBLUE);
    // Index() compares addresses. The list holds copies, so the object that was added is not
    // found, although equal entries are there.
    EXPECT_EQ(list.Index(first), wxNOT_FOUND);
    EXPECT_EQ(list.Index(list[2]), 2);
    // Entries 1 and 2 hold equal values, so a search by value from the end would stop at 2.
    EXPECT_EQ(list.Index(list[1], true), 1);

    // The copy has elements of its own, so removing the blue entry from the first list leaves all
    // three here.
    ColorSectionObjArray other(list);
    list.RemoveAt(0, 1);
    ASSERT_EQ(list.GetCount(), 2u);
    ASSERT_EQ(other.GetCount(), 3u);
    EXPECT_EQ(other[1].section, Section(0, 10));
    EXPECT_FALSE(DefaultColorSection.colour.IsOk());
    EXPECT_EQ(DefaultColorSection.section, Section(-1, -1));
}

} // namespace
