// The graph's TrueType text: boxes that grow with lines and width, glyph pixels of the asked colour only
// inside the box, images that keep their own pixels around the text, and a missing face drawing nothing.
#include "loghistory/graph/GraphText.h"

#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/image.h>

#include <cstdlib>

using loggraph::GraphText;

namespace {

// Pixels within `tolerance` of the colour, inside and outside a rectangle.
std::pair<int, int> ColouredPixels(const wxImage& image, const wxColour& c, const wxRect& inside,
                                   int tolerance)
{
    int in = 0, out = 0;
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
        {
            const bool match = std::abs(image.GetRed(x, y) - c.Red()) <= tolerance &&
                               std::abs(image.GetGreen(x, y) - c.Green()) <= tolerance &&
                               std::abs(image.GetBlue(x, y) - c.Blue()) <= tolerance;
            if (match)
                ++(inside.Contains(x, y) ? in : out);
        }
    return {in, out};
}

} // namespace

TEST(GraphText, BoxesGrowWithLinesAndWidth)
{
    GraphText text(12.0);
    ASSERT_TRUE(text.IsLoaded());
    EXPECT_EQ(text.Measure(""), wxSize(0, 0));
    const wxSize one = text.Measure("abcdef");
    EXPECT_GT(one.x, 20);
    EXPECT_EQ(one.y, text.GetLineHeight());
    EXPECT_GE(text.GetLineHeight(), 12);
    EXPECT_GT(text.Measure("abcdefabcdef").x, one.x + 20);
    // The widest line sets the width, the lines the height.
    EXPECT_EQ(text.Measure("ab\nabcdef"), wxSize(one.x, 2 * text.GetLineHeight()));
    EXPECT_EQ(text.Measure("abcdef\n\nab").y, 3 * text.GetLineHeight());
    text.SetHeight(24.0);
    EXPECT_GT(text.Measure("abcdef").x, one.x * 3 / 2);
}

TEST(GraphText, DrawingPutsTheColourInsideItsBoxOnly)
{
    GraphText text(13.0);
    ASSERT_TRUE(text.IsLoaded());
    wxBitmap bitmap(200, 60, 24);
    wxRect drawn;
    {
        wxMemoryDC dc(bitmap);
        dc.SetBackground(*wxBLACK_BRUSH);
        dc.Clear();
        drawn = text.Draw(dc, "Error: not enough data!", 20, 15, wxColour(0, 255, 0));
    }
    EXPECT_EQ(drawn.GetPosition(), wxPoint(20, 15));
    EXPECT_EQ(drawn.GetSize().x, text.Measure("Error: not enough data!").x + 1);
    const auto [in, out] = ColouredPixels(bitmap.ConvertToImage(), wxColour(0, 255, 0), drawn, 80);
    EXPECT_GT(in, 40);
    EXPECT_EQ(out, 0);

    // Over an image: its size and its pixels away from the text stay.
    wxImage image(80, 30);
    image.SetRGB(wxRect(0, 0, 80, 30), 10, 20, 200);
    image.InitAlpha();
    text.DrawOn(image, "Idx: 12", 4, 4, wxColour(255, 255, 0));
    EXPECT_EQ(image.GetSize(), wxSize(80, 30));
    EXPECT_EQ(image.GetBlue(79, 29), 200);
    EXPECT_EQ(image.GetAlpha(79, 29), 255);
    const wxRect box(4, 4, text.Measure("Idx: 12").x + 1, text.GetLineHeight());
    const auto [yellowIn, yellowOut] = ColouredPixels(image, wxColour(255, 255, 0), box, 80);
    EXPECT_GT(yellowIn, 20);
    EXPECT_EQ(yellowOut, 0);
}

TEST(GraphText, AMissingFaceMeasuresAndDrawsNothing)
{
    GraphText text(12.0, "no-such-face.ttf");
    EXPECT_FALSE(text.IsLoaded());
    EXPECT_EQ(text.Measure("abc"), wxSize(0, 0));
    EXPECT_FALSE(text.Render("abc", *wxWHITE).IsOk());
    wxBitmap bitmap(40, 20, 24);
    wxMemoryDC dc(bitmap);
    dc.SetBackground(*wxBLACK_BRUSH);
    dc.Clear();
    EXPECT_EQ(text.Draw(dc, "abc", 2, 2, *wxWHITE).GetSize(), wxSize(0, 0));
    dc.SelectObject(wxNullBitmap);
    const auto [in, out] = ColouredPixels(bitmap.ConvertToImage(), *wxWHITE, wxRect(), 100);
    EXPECT_EQ(in + out, 0);
}
