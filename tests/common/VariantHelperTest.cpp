// Geometry values in and out of variants with their defaults, and the stored texts of MakeString.
#include "common/Descriptors.h"
#include "common/wxVariantHelper.h"

#include <gtest/gtest.h>

// Each getter answers a wrong or missing type with its own fallback instead of converting or
// failing: positions fall back to -1, and a rectangle's extents to 0 where a plain size falls back
// to -1.
TEST(VariantHelper, ExtractorsGiveTheirDefaultsForOtherTypes)
{
    // The variant holds a real size, so its 1.5 by 2.0 must not show up as the rectangle's width
    // and height.
    wxVariant size;
    wxVariantHelper::SetRealSize(size, wxRealSize(1.5, 2.0));
    const wxRealRect rect = wxVariantHelper::GetRealRect(size);
    EXPECT_EQ(rect.x, -1.0);
    EXPECT_EQ(rect.y, -1.0);
    EXPECT_EQ(rect.width, 0.0);
    EXPECT_EQ(rect.height, 0.0);

    const wxVariant null;
    const wxRealSize nullSize = wxVariantHelper::GetRealSize(null);
    EXPECT_EQ(nullSize.width, -1.0);
    EXPECT_EQ(nullSize.height, -1.0);
    // The fallback has a tolerance too, and it is 0.001, not 0.
    EXPECT_EQ(nullSize.GetTolerance(), 0.001);
    const wxRealPointEx nullPoint = wxVariantHelper::GetRealPointEx(null);
    EXPECT_EQ(nullPoint.x, -1.0);
    EXPECT_EQ(nullPoint.y, -1.0);
    EXPECT_EQ(nullPoint.GetTolerance(), 0.001);

    // A long is not read as a size or point: 5 gives (-1, -1), not (5, 5).
    const wxVariant number(5L);
    EXPECT_EQ(wxVariantHelper::GetSizeEx(number), wxSize(-1, -1));
    EXPECT_EQ(wxVariantHelper::GetPointEx(number), wxPoint(-1, -1));
}

TEST(VariantHelper, ValuesComeBackWithTheirTolerance)
{
    wxRealPointEx point(2.5, -3.25);
    // Differs from the 0.001 fallback, so a tolerance lost on the way in or out shows up below.
    point.SetTolerance(0.5);
    wxVariant variant;
    wxVariantHelper::SetRealPointEx(variant, point);
    const wxRealPointEx back = wxVariantHelper::GetRealPointEx(variant);
    EXPECT_EQ(back.x, 2.5);
    EXPECT_EQ(back.y, -3.25);
    EXPECT_EQ(back.GetTolerance(), 0.5);

    // The fifth argument is the tolerance. No arithmetic touches the values on the way, so exact
    // comparison of doubles holds here.
    const wxRealRect rect(1, 2, 3, 4, 0.01);
    const wxRealRect rectBack = wxVariantHelper::GetRealRect(wxVariantHelper::ToVariant(rect));
    EXPECT_EQ(rectBack.GetTolerance(), 0.01);
    EXPECT_EQ(rectBack.height, 4.0);
    EXPECT_EQ(wxVariantHelper::GetSizeEx(wxVariantHelper::ToVariant(wxSizeEx(7, 8))), wxSize(7, 8));
    EXPECT_EQ(wxVariantHelper::GetPointEx(wxVariantHelper::ToVariant(wxPointEx(3, 4))), wxPoint(3, 4));
}

// These texts are stored in descriptor databases and looked up again: they may never change.
TEST(VariantHelper, GoldenTexts)
{
    // The bag gets an entry so that its empty text comes from the type and not from empty content.
    wxVariantHash bag;
    bag["a"] = 1L;
    wxVariant bagVariant;
    bagVariant << bag;

    struct Case
    {
        wxVariant variant;
        const char* text;
    };
    // Real numbers are rounded to two decimals: 10.127 gives 10.13, 0.004 gives 0.00. Rectangles
    // separate their parts with a comma and a blank, sizes and points with a comma alone. A real
    // point, a bag and a null variant have no text.
    const Case cases[] = {
        {wxVariantHelper::ToVariant(wxPointEx(3, 4)), "x=3,y=4"},
        {wxVariantHelper::ToVariant(wxPointEx(-1, 0)), "x=-1,y=0"},
        {wxVariantHelper::ToVariant(wxSizeEx(-1, -1)), "w=-1,h=-1"},
        {wxVariantHelper::ToVariant(wxRealSize(1.5, 2)), "w=1.50,h=2.00"},
        {wxVariantHelper::ToVariant(wxRealRect(1, 2, 3, 4)), "x=1.00, y=2.00, w=3.00, h=4.00"},
        {wxVariantHelper::ToVariant(wxRealRect(-0.5, 10.127, 0.004, 1e3)),
         "x=-0.50, y=10.13, w=0.00, h=1000.00"},
        {wxVariantHelper::ToVariant(wxRealPointEx(1, 2)), ""},
        {bagVariant, ""},
        {wxVariant(), ""},
        {wxVariant(42L), "42"},
        {wxVariant(wxString("text")), "text"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(wxVariantHelper::MakeString(c.variant), c.text) << c.text;

    wxVariant url;
    url << URLDesc("h");
    EXPECT_EQ(wxVariantHelper::MakeString(url), "");
}

// Alpha 255 selects the #RRGGBB form, in upper case with two digits per channel, so 0x0C gives 0C.
// Any other alpha tried here gives the rgba form, whose alpha stays in 0..255.
TEST(VariantHelper, ColourTexts)
{
    EXPECT_EQ(wxVariantHelper::ColourAsString(255, 0, 0, 255), "#FF0000");
    EXPECT_EQ(wxVariantHelper::ColourAsString(0x12, 0xAB, 0x0C, 255), "#12AB0C");
    EXPECT_EQ(wxVariantHelper::ColourAsString(255, 0, 0, 128), "rgba(255,0,0,128)");
    EXPECT_EQ(wxVariantHelper::ColourAsString(1, 2, 3, 0), "rgba(1,2,3,0)");
}

TEST(VariantHelper, RegisteredRendererDrawsColours)
{
    // The drawing layer registers the real colour renderer; a stand-in type is enough to check the route.
    wxVariant colourLike(wxString("ignored"));
    // Renderers are found by the variant's type name, and the table is shared by the whole
    // process.
    wxVariantHelper::RegisterTextRenderer("string", [](const wxVariant&) { return wxString("#010203"); });
    EXPECT_EQ(wxVariantHelper::MakeString(colourLike), "#010203");
    // A null renderer takes the entry out again. Without it, later tests would get "#010203" for
    // string variants, GoldenTexts included.
    wxVariantHelper::RegisterTextRenderer("string", nullptr);
    EXPECT_EQ(wxVariantHelper::MakeString(colourLike), "ignored");
}
