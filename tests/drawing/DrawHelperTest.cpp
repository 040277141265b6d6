// Drawing helpers: the colour text both ways, colour arithmetic, the tiny font on a real bitmap, images
// by name (missing and escaping names) and the small image transforms.
#include "drawing/DrawHelper.h"

#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <wx/dcmemory.h>

namespace {

struct ColourTextCase
{
    const char* text;
    bool ok;
    int r, g, b, a;
};

TEST(DrawHelper, ParseExtColorStr)
{
    const ColourTextCase cases[] = {
        {"rgba(10,20,30,40)", true, 10, 20, 30, 40},
        {"rgba( 10 , 20 , 30 , 40 )", true, 10, 20, 30, 40},
        {"xx rgba(1,2,3,4) yy", true, 1, 2, 3, 4},
        {"rgba(0,0,0,0)", true, 0, 0, 0, 0},
        {"rgba(255,255,255,254)", true, 255, 255, 255, 254},
        {"#FF8000", true, 255, 128, 0, 255},
        {"red", true, 255, 0, 0, 255},
        {"rgb(1,2,3)", true, 1, 2, 3, 255},
        {"rgb(0.350,450,4)", false, 0, 0, 0, 0}, // no fractions, nothing above 255
        {"rgb(1,2,300)", false, 0, 0, 0, 0},
        {"rgb(1,2,3) x", false, 0, 0, 0, 0},
        {"rgba(300,0,0,255)", false, 0, 0, 0, 0}, // no wrap to red 44
        {"rgba(0,0,0,256)", false, 0, 0, 0, 0},
        {"rgba(1,2,3,1000)", false, 0, 0, 0, 0},
        {"RGBA(1,2,3,4)", false, 0, 0, 0, 0},
        {"rgba(1,2,3)", false, 0, 0, 0, 0},
        {"#FF8080000", false, 0, 0, 0, 0},
        {"#F80", false, 0, 0, 0, 0},
        {"rgba(  10,20,30,40)", false, 0, 0, 0, 0},
        {" rgba(1,2,3,0.5)", false, 0, 0, 0, 0},
        {"rgba(1,,3,4)", false, 0, 0, 0, 0},
        {"", false, 0, 0, 0, 0},
        {"no such colour", false, 0, 0, 0, 0},
        // The rest of the rgb family, which the framework would read between the byte values.
        {"rgb( 1 , 2 , 3 )", true, 1, 2, 3, 255},
        {"rgb(1, 2, 3)", true, 1, 2, 3, 255}, // the CSS form the colour panel writes
        {" rgb(1,2,3) ", true, 1, 2, 3, 255},
        {"rgb (0.350,450,4)", false, 0, 0, 0, 0},
        {"rgb (1,2,3)", true, 1, 2, 3, 255}, // blanks and case as the framework took them, whole channels
        {"RGB(1,2,3)", true, 1, 2, 3, 255},
        {"Rgb(1.7,2,3)", false, 0, 0, 0, 0},
        {"rgb(1%,2,3)", false, 0, 0, 0, 0},
        {"rgb(1e2,2,3)", false, 0, 0, 0, 0},
        {"rgb(-5,2,3)", false, 0, 0, 0, 0},
        {"rgb(1,2,3,4)", false, 0, 0, 0, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        const wxColour colour = DrawHelper::ParseExtColorStr(c.text);
        ASSERT_EQ(colour.IsOk(), c.ok);
        if (c.ok)
        {
            EXPECT_EQ(colour, wxColour(c.r, c.g, c.b, c.a));
        }
    }
}

TEST(DrawHelper, ColourTextRoundTrip)
{
    EXPECT_EQ(DrawHelper::GetColorAsString(wxColour(255, 0, 0, 255), wxC2S_HTML_SYNTAX), "#FF0000");
    EXPECT_EQ(DrawHelper::GetColorAsString(wxColour(255, 0, 0, 128), wxC2S_HTML_SYNTAX), "rgba(255,0,0,128)");
    EXPECT_EQ(DrawHelper::GetColorAsString(wxColour(1, 2, 3, 254), wxC2S_HTML_SYNTAX), "rgba(1,2,3,254)");
    EXPECT_EQ(DrawHelper::GetColorAsString(wxColour(), wxC2S_HTML_SYNTAX), "");
    for (int a : {0, 1, 127, 254, 255})
    {
        const wxColour c(12, 200, 99, a);
        EXPECT_EQ(DrawHelper::ParseExtColorStr(DrawHelper::GetColorAsString(c, wxC2S_HTML_SYNTAX)), c) << a;
    }
}

// Texts of the rgb family in every combination of the word's case, blanks before and inside the
// parentheses and channels that are fractions, percentages, out of range or written otherwise: each
// colour the reader gives holds byte values and reads back the same from each form the program writes;
// the program's own form with whole channels up to 255 gives exactly its channels, anything with a
// fraction or a channel out of range is no colour.
TEST(DrawHelper, ColourTextFamilyReadsBackTheSame)
{
    struct Channels
    {
        const char* text;
        bool whole; // whole numbers 0..255, as many as the word asks for (three, or four with "rgba")
        int count;
        int r, g, b, a;
    };
    const Channels channelSets[] = {
        {"1,2,3", true, 3, 1, 2, 3, 255},         {"255,255,255", true, 3, 255, 255, 255, 255},
        {"0,128,0,200", true, 4, 0, 128, 0, 200}, {"1,2,3,255", true, 4, 1, 2, 3, 255},
        {"1 , 2 , 3", true, 3, 1, 2, 3, 255},     {"0.350,450,4", false, 3, 0, 0, 0, 0},
        {"1.7,2,3", false, 3, 0, 0, 0, 0},        {"1.0,2,3", false, 3, 0, 0, 0, 0},
        {"300,0,0", false, 3, 0, 0, 0, 0},        {"1,2,256", false, 3, 0, 0, 0, 0},
        {"-5,2,3", false, 3, 0, 0, 0, 0},         {"+1,2,3", false, 3, 0, 0, 0, 0},
        {"1%,2,3", false, 3, 0, 0, 0, 0},         {"1e2,2,3", false, 3, 0, 0, 0, 0},
        {"0x10,2,3", false, 3, 0, 0, 0, 0},       {"1,2,3,0.5", false, 4, 0, 0, 0, 0},
        {"1,2,3,0.0001", false, 4, 0, 0, 0, 0},   {"1,2,3,1000", false, 4, 0, 0, 0, 0},
        {"0.5,0.5,0.5,1", false, 4, 0, 0, 0, 0},
    };
    const char* words[] = {"rgb", "rgba", "RGB", "RGBA", "Rgb"};
    const char* beforeParenthesis[] = {"", " ", "  ", "\t"};
    const char* insideParentheses[] = {"", " "};
    const char* around[] = {"", " "};
    for (const char* word : words)
        for (const char* before : beforeParenthesis)
            for (const char* inside : insideParentheses)
                for (const Channels& channels : channelSets)
                    for (const char* blank : around)
                    {
                        const wxString text = wxString(blank) + word + before + "(" + inside + channels.text +
                                              inside + ")" + blank;
                        SCOPED_TRACE(text.ToStdString());
                        const wxColour colour = DrawHelper::ParseExtColorStr(text);
                        // Three whole channels after the word in any case and blanks; four after "rgba"
                        // as the program writes it.
                        const bool ownForm =
                            channels.whole &&
                            ((wxString(word).Lower() == "rgb" && channels.count == 3) ||
                             (wxString(word) == "rgba" && *before == 0 && channels.count == 4));
                        ASSERT_EQ(colour.IsOk(), ownForm);
                        if (!colour.IsOk())
                            continue;
                        EXPECT_EQ(colour, wxColour(channels.r, channels.g, channels.b, channels.a));
                        for (long flags : {long(wxC2S_HTML_SYNTAX), long(wxC2S_CSS_SYNTAX)})
                        {
                            const wxString written = DrawHelper::GetColorAsString(colour, flags);
                            EXPECT_EQ(DrawHelper::ParseExtColorStr(written), colour) << written;
                        }
                    }
    // Colours by name and in the HTML form hold bytes too.
    for (const char* text : {"red", "LIGHT GREY", "#FF8000", "#00ff04"})
    {
        SCOPED_TRACE(text);
        const wxColour colour = DrawHelper::ParseExtColorStr(text);
        ASSERT_TRUE(colour.IsOk());
        EXPECT_EQ(colour, wxColour(colour.Red(), colour.Green(), colour.Blue(), colour.Alpha()));
        EXPECT_EQ(DrawHelper::ParseExtColorStr(DrawHelper::GetColorAsString(colour, wxC2S_HTML_SYNTAX)),
                  colour);
    }
}

// A text read from a file can hold a code that is no character (the toolkit's UTF-8 decoder passes
// four-byte sequences beyond U+10FFFF): no colour, and no assertion of the toolkit's encoder.
TEST(DrawHelper, ColourTextWithCodesThatAreNoCharacterIsNoColour)
{
    for (const char* bytes : {"red\xF4\xB9\x9F\xB9", "\xF4\xB9\x9F\xB9", "#FF80\xF4\xB9\x9F\xB9",
                              "rgb(1,2,3)\xF4\xB9\x9F\xB9", "light grey\xF4\xB9\x9F\xB9"})
    {
        const wxString text = wxString::FromUTF8(bytes);
        SCOPED_TRACE(testing::PrintToString(std::string(bytes)));
        ASSERT_FALSE(text.empty());
        EXPECT_FALSE(DrawHelper::ParseExtColorStr(text).IsOk());
    }
}

TEST(DrawHelper, ColourArithmetic)
{
    EXPECT_EQ(DrawHelper::InvertColor(*wxWHITE, 0, 2), wxColour(0, 0, 0, 255));
    EXPECT_EQ(DrawHelper::InvertColor(*wxWHITE, 0, 0), wxColour(0, 0, 0, 0));
    EXPECT_EQ(DrawHelper::ModLuminance(wxColour(10, 100, 200, 77), 2), wxColour(255, 255, 255, 77));
    EXPECT_EQ(DrawHelper::ModLuminance(wxColour(10, 100, 200, 77), -2), wxColour(0, 0, 0, 77));
    wxColour c(1, 2, 3);
    DrawHelper::SetColorA(c, 9);
    EXPECT_EQ(c, wxColour(1, 2, 3, 9));
}

TEST(DrawHelper, TinyTextDrawsBuiltInGlyphs)
{
    EXPECT_EQ(DrawHelper::GetTinyTextExtent("ab/1"), wxSize(21, 5));
    EXPECT_EQ(DrawHelper::GetTinyTextExtent(""), wxSize(-1, 5));
    EXPECT_EQ(DrawHelper::GetTinyTextExtent("I"), wxSize(1, 5));
    EXPECT_EQ(DrawHelper::GetTinyTextExtent(wxString::FromUTF8("\xc3\xa9")), wxSize(5, 5)); // fallback block

    wxBitmap bitmap(30, 10, 24);
    {
        wxMemoryDC dc(bitmap);
        dc.SetBackground(*wxBLACK_BRUSH);
        dc.Clear();
    }
    DrawHelper::DrawTinyText(&bitmap, "ab/1", wxPoint(2, 3), *wxWHITE, false);
    const wxImage image = bitmap.ConvertToImage();
    int minX = 100, maxX = -1, minY = 100, maxY = -1;
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            if (image.GetRed(x, y) > 128)
            {
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
                minY = std::min(minY, y);
                maxY = std::max(maxY, y);
            }
    EXPECT_EQ(minX, 2);
    EXPECT_EQ(maxX - minX + 1, 21);
    EXPECT_EQ(minY, 3);
    EXPECT_EQ(maxY - minY + 1, 5);
    // A's hollow (row 1, columns 1-3) stays dark; the block of '1' (x 18-22) is solid.
    EXPECT_LT(image.GetRed(2 + 2, 3 + 1), 128);
    for (int x = 18; x <= 22; ++x)
        for (int y = 3; y <= 7; ++y)
            EXPECT_GT(image.GetRed(x, y), 128) << x << "," << y;

    DrawHelper::DrawTinyText(static_cast<wxBitmap*>(nullptr), "A", wxPoint(), *wxWHITE, false);
    wxBitmap invalid;
    DrawHelper::DrawTinyText(&invalid, "A", wxPoint(), *wxWHITE, false);
}

// The topmost row with a dark pixel on a white bitmap, -1 when none.
int drawHelperTestTopInk(const wxImage& image)
{
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            if (image.GetRed(x, y) < 128)
                return y;
    return -1;
}

TEST(DrawHelper, MultiLineTextAndMeasurement)
{
    const wxSize one = DrawHelper::GetTextExtent("Hg", 12, false);
    const wxSize two = DrawHelper::GetTextExtent("Hg\nHg", 12, true);
    ASSERT_GT(one.y, 0);
    EXPECT_EQ(two.x, one.x);
    EXPECT_EQ(two.y, 2 * one.y);

    const auto render = [](const wxString& text) {
        wxBitmap bitmap(200, 200, 24);
        wxMemoryDC dc(bitmap);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        dc.SetTextForeground(*wxBLACK);
        DrawHelper::DrawMultiLineText(&dc, text, wxPoint(10, 10), 0);
        dc.SelectObject(wxNullBitmap);
        return bitmap.ConvertToImage();
    };
    wxMemoryDC probe;
    const wxSize lineSize = probe.GetTextExtent("H");
    // One line sits half its height lower than a block of two; blank lines vanish.
    const int single = drawHelperTestTopInk(render("H"));
    const int block = drawHelperTestTopInk(render("H\n\nH"));
    ASSERT_GE(single, 0);
    ASSERT_GE(block, 0);
    EXPECT_NEAR(single - block, lineSize.y / 2, 1);
}

TEST(DrawHelper, ArcTextDrawsAroundTheCircleAndLogsOnce)
{
    const auto render = [](const wxString& text, double angle) {
        wxBitmap bitmap(200, 200, 24);
        wxMemoryDC dc(bitmap);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        dc.SetFont(*wxNORMAL_FONT);
        dc.SetTextForeground(*wxBLACK);
        DrawHelper::DrawArcText(&dc, text, wxPoint(100, 100), 80, angle, -1, -1);
        dc.SelectObject(wxNullBitmap);
        return bitmap.ConvertToImage();
    };
    LogCapture log;
    EXPECT_EQ(drawHelperTestTopInk(render("", 0)), -1);
    EXPECT_EQ(log.count("DrawHelper::DrawArcText str=, center.x=100, center.y=100, radius=80.0"), 1);
    // Centred on 90 degrees the text sits at the top of the circle, on 270 at the bottom (y grows downward).
    const int top = drawHelperTestTopInk(render("TOP", 90));
    const int bottom = drawHelperTestTopInk(render("TOP", 270));
    ASSERT_GE(top, 0);
    ASSERT_GE(bottom, 0);
    EXPECT_LT(top, 40);
    EXPECT_GT(bottom, 150);
}

TEST(DrawHelper, ImagesByNameStayInTheirFolder)
{
    wxInitAllImageHandlers();
    TempDir dir;
    DirHelper::Scope scope;
    DirHelper::SetPath(DH_ICONS, dir.path());
    wxImage red(3, 2);
    red.SetRGB(wxRect(0, 0, 3, 2), 255, 0, 0);
    ASSERT_TRUE(red.SaveFile(dir.file("red.png"), wxBITMAP_TYPE_PNG));
    TempDir outside;
    ASSERT_TRUE(red.SaveFile(outside.file("secret.png"), wxBITMAP_TYPE_PNG));

    EXPECT_EQ(DrawHelper::GetBitmap("red.png").GetSize(), wxSize(3, 2));
    EXPECT_EQ(DrawHelper::GetIconImg("red.png").GetSize(), wxSize(3, 2));

    LogCapture log;
    const wxString escaping = "../" + wxFileName(outside.path()).GetFullName() + "/secret.png";
    for (const wxString& name : {wxString("missing.png"), escaping, wxString("..")})
    {
        SCOPED_TRACE(name);
        EXPECT_EQ(DrawHelper::GetBitmap(name).GetSize(), wxSize(16, 16));
        EXPECT_EQ(DrawHelper::GetIconImg(name).GetSize(), wxSize(16, 16));
    }
    EXPECT_EQ(log.count("DrawHelper::GetImage() not found: "), 3);
}

TEST(DrawHelper, ImageTransforms)
{
    const struct
    {
        int w, h, ew, eh;
    } boxes[] = {{200, 100, 50, 25}, {100, 200, 25, 50}, {100, 100, 50, 50}, {40, 30, 40, 30}};
    for (const auto& b : boxes)
        EXPECT_EQ(DrawHelper::BoxShrink(wxImage(b.w, b.h), 50).GetSize(), wxSize(b.ew, b.eh))
            << b.w << "x" << b.h;

    wxImage image(2, 1);
    image.SetRGB(0, 0, 100, 200, 10);
    image.SetRGB(1, 0, 255, 0, 3);
    image.SetAlpha();
    image.SetAlpha(0, 0, 77);
    DrawHelper::Brightness(image, 1.5);
    EXPECT_EQ(image.GetRed(0, 0), 150);
    EXPECT_EQ(image.GetGreen(0, 0), 255);
    EXPECT_EQ(image.GetBlue(0, 0), 15);
    EXPECT_EQ(image.GetBlue(1, 0), 4);
    EXPECT_EQ(image.GetAlpha(0, 0), 77);

    wxBitmap bitmap(10, 20, 24);
    DrawHelper::resizeBitmap(bitmap, 1.55);
    EXPECT_EQ(bitmap.GetSize(), wxSize(15, 31));
    DrawHelper::resizeBitmapByFactor(bitmap, 2, 1);
    EXPECT_EQ(bitmap.GetSize(), wxSize(30, 31));

    RealPointArray points;
    points.Add(wxRealPoint(1, 2));
    points.Add(wxRealPoint(-3, 4.5));
    DrawHelper::OffsetPath(points, wxRealPoint(10, -1));
    EXPECT_EQ(points[0], wxRealPoint(11, 1));
    EXPECT_EQ(points[1], wxRealPoint(7, 3.5));
}

} // namespace
