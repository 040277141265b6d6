// Canvas state objects: colour conversions, pens and their dash pairs, brushes and their styles, fonts
// loaded from real faces (the fonts folder is empty, so "arial.ttf" is DejaVu Sans) and the state stack.
#include "drawing/wxAggObjects.h"
#include "drawing/wxAggBrush.h"

#include "common/DirHelper.h"
#include "tests/support/TempDir.h"

#include <agg_color_rgba.h>
#include <agg_font_freetype.h>
#include <gtest/gtest.h>
#include <wx/brush.h>
#include <wx/ffile.h>
#include <wx/pen.h>

#include <vector>

namespace {

// The count is in pairs, each a dash length followed by a gap length, so two pairs make four
// doubles. The values are copied out at once, so a comparison never depends on the pen's own
// array. A count of zero or less gives an empty vector without touching the pointer.
std::vector<double> dashesOf(wxAggPen& pen)
{
    double* pairs = nullptr;
    const int count = pen.GetDashes(&pairs);
    return count > 0 ? std::vector<double>(pairs, pairs + 2 * count) : std::vector<double>();
}

TEST(Agg, ConvertsBothWays)
{
    const wxColour c = Agg::convertToColor(agg::rgba(1, 0.5, 0, 1));
    // Channels are cut, not rounded: 0.5 × 255 = 127.5 becomes 127.
    EXPECT_EQ(c, wxColour(255, 127, 0, 255));
    const agg::rgba black = Agg::convertToRGBA(*wxBLACK);
    EXPECT_DOUBLE_EQ(black.r, 0);
    EXPECT_DOUBLE_EQ(black.a, 1);
    const agg::rgba half = Agg::convertToRGBA(wxColour(255, 0, 51, 128));
    // 51 / 255 = 0.2; channels go from 0–255 to 0–1 by plain division, alpha included.
    EXPECT_DOUBLE_EQ(half.b, 0.2);
    EXPECT_DOUBLE_EQ(half.a, 128 / 255.0);
    // No number is no channel rather than undefined behaviour.
    EXPECT_EQ(Agg::convertToColor(agg::rgba(std::nan(""), 0, 0, 1e300)), wxColour(0, 0, 0, 0));
}

TEST(wxAggPen, DashPairsByStyleAndWidth)
{
    struct Case
    {
        int style;
        double width;
        std::vector<double> pairs;
    };
    // Pairs are listed flat as dash, gap. Style 1 has none, and {1, 0} is a dash without a gap,
    // which the unknown styles 7 and -1 also get. Style 2 scales with the width but counts it as
    // at least 1: width 0.5 gives {1, 2}, width 3 gives {3, 6}. Style 3 gives {19, 9} at both
    // widths.
    const Case cases[] = {
        {0, 3, {1, 0}},  {1, 3, {}},     {2, 0.5, {1, 2}},     {2, 3, {3, 6}}, {3, 0.5, {19, 9}},
        {3, 7, {19, 9}}, {4, 2, {9, 6}}, {5, 2, {9, 6, 3, 3}}, {7, 2, {1, 0}}, {-1, 2, {1, 0}},
    };
    for (const Case& c : cases)
    {
        wxAggPen pen(*wxRED, c.width, c.style);
        EXPECT_EQ(dashesOf(pen), c.pairs) << "style " << c.style << " width " << c.width;
        EXPECT_EQ(pen.GetCap(), wxAGG_CAP_BUTT);
        EXPECT_TRUE(pen.IsOk());
    }

    wxAggPen pen(*wxRED, 2, 2);
    // Zero and negative widths are refused and the old width 2 stays.
    pen.SetWidth(0);
    pen.SetWidth(-3);
    EXPECT_EQ(pen.GetWidth(), 2);
    pen.SetWidth(4); // the dots follow the width at the next request
    EXPECT_EQ(dashesOf(pen), (std::vector<double>{4, 8}));
    // The pen had style 2, so reading 0 shows that an unknown style resets to solid instead of
    // keeping the previous one.
    pen.SetStyle(7);
    EXPECT_EQ(pen.GetStyle(), 0);
    pen.SetStyle(-1);
    EXPECT_EQ(pen.GetStyle(), 0);
}

TEST(wxAggPen, CallersDashesSurviveCopies)
{
    wxAggPen pen(*wxBLUE, 1, 0);
    // Style 6 takes its pattern from SetDashes, whose first argument counts pairs: 1 goes with the
    // two values 4 and 2.
    pen.SetStyle(6);
    const double values[] = {4, 2};
    pen.SetDashes(1, values);
    pen.SetDashes(-1, nullptr); // ignored
    EXPECT_EQ(dashesOf(pen), (std::vector<double>{4, 2}));
    wxAggPen copy(pen);
    EXPECT_EQ(dashesOf(copy), (std::vector<double>{4, 2}));
    wxAggPen assigned;
    assigned = pen;
    EXPECT_EQ(dashesOf(assigned), (std::vector<double>{4, 2}));
    // Self-assignment: an operator that dropped its own pairs before copying would lose {4, 2}
    // here.
    assigned = *&assigned;
    EXPECT_EQ(dashesOf(assigned), (std::vector<double>{4, 2}));
    wxAggPen set;
    set.SetPen(pen);
    EXPECT_EQ(set.GetStyle(), 6);
    EXPECT_EQ(dashesOf(set), (std::vector<double>{4, 2}));
}

TEST(wxAggPen, FromFrameworkPens)
{
    struct Case
    {
        wxPenStyle wxStyle;
        int style;
    };
    // Styles without a counterpart, the hatches and user dashes, fall back to 0. Only the
    // transparent style maps to 1.
    const Case styles[] = {
        {wxPENSTYLE_SOLID, 0},       {wxPENSTYLE_DOT, 2},
        {wxPENSTYLE_LONG_DASH, 3},   {wxPENSTYLE_SHORT_DASH, 4},
        {wxPENSTYLE_DOT_DASH, 5},    {wxPENSTYLE_USER_DASH, 0},
        {wxPENSTYLE_TRANSPARENT, 1}, {wxPENSTYLE_BDIAGONAL_HATCH, 0},
        {wxPENSTYLE_CROSS_HATCH, 0}, {wxPENSTYLE_VERTICAL_HATCH, 0},
    };
    for (const Case& c : styles)
    {
        wxPen wx(wxColour(10, 20, 30, 40), 3, c.wxStyle);
        if (c.wxStyle == wxPENSTYLE_USER_DASH)
        {
            // wxPen keeps a pointer to the dashes instead of copying them, so the array has to
            // outlive the pen; static storage ensures that. The converted pen is still expected to
            // be solid: the framework's own dashes are not taken over.
            static const wxDash dashes[] = {2, 2};
            wx.SetDashes(2, dashes);
        }
        const wxAggPen pen(wx);
        EXPECT_EQ(pen.GetStyle(), c.style) << "wx style " << static_cast<int>(c.wxStyle);
        EXPECT_EQ(pen.GetWxColor(), wxColour(10, 20, 30, 40));
        EXPECT_EQ(pen.GetWidth(), 3);
    }

    const std::pair<wxPenCap, int> caps[] = {
        {wxCAP_ROUND, wxAGG_CAP_ROUND}, {wxCAP_PROJECTING, wxAGG_CAP_SQUARE}, {wxCAP_BUTT, wxAGG_CAP_BUTT}};
    for (const auto& c : caps)
    {
        wxPen wx(*wxBLACK, 2);
        wx.SetCap(c.first);
        EXPECT_EQ(wxAggPen(wx).GetCap(), c.second) << "wx cap " << static_cast<int>(c.first);
    }

    // Width 0 is kept when it comes from a framework pen, although SetWidth(0) is ignored.
    EXPECT_EQ(wxAggPen(wxPen(*wxBLACK, 0)).GetWidth(), 0);
    // A pen without data: no width, round caps, solid; and no assertion from the framework.
    const wxAggPen none{wxPen()};
    EXPECT_EQ(none.GetWidth(), 0);
    EXPECT_EQ(none.GetCap(), wxAGG_CAP_ROUND);
    EXPECT_EQ(none.GetStyle(), 0);
    EXPECT_TRUE(none.IsOk());
}

TEST(wxAggBrush, DefaultsAndStyles)
{
    const wxAggBrush brush;
    EXPECT_EQ(brush.GetStyle(), wxAggBrush::TRANSPARENT_FILL);
    EXPECT_EQ(brush.GetWxColor(), wxColour(255, 255, 255, 255));
    EXPECT_TRUE(brush.m_gradientRect == wxDefaultRealRect);
    EXPECT_EQ(brush.m_gradientSize, 100);
    EXPECT_EQ(wxTransparentAggBrush.GetStyle(), 1);
    EXPECT_EQ(wxTransparentAggBrush.GetWxColor(), wxColour(0, 0, 0, 0));
    // The shared default brush is solid, unlike a default-constructed wxAggBrush, which is
    // transparent. The two are not interchangeable, though both are white.
    EXPECT_EQ(wxDefaultAggBrush.GetStyle(), 0);
    EXPECT_EQ(wxDefaultAggBrush.GetWxColor(), wxColour(255, 255, 255, 255));
    EXPECT_TRUE(wxDefaultAggBrush.m_gradientRect == wxDefaultRealRect);

    const wxBitmap tile(4, 4, 32);
    struct Case
    {
        int style;
        int result;
        bool keepsBitmap;
    };
    // Styles outside the range, 12 and -1, become 0. Of the styles tried, 1 and 9 leave the bitmap
    // in place, while the others drop it, including those that were corrected to 0.
    const Case cases[] = {{12, 0, false}, {-1, 0, false}, {0, 0, false}, {1, 1, true},
                          {8, 8, false},  {9, 9, true},   {5, 5, false}};
    for (const Case& c : cases)
    {
        wxAggBrush b(*wxRED, 0);
        // The bitmap is set before the style because the table records what SetStyle does to a
        // bitmap already held.
        b.SetBitmap(tile);
        b.SetStyle(c.style);
        EXPECT_EQ(b.GetStyle(), c.result) << "style " << c.style;
        EXPECT_EQ(b.GetBitmap().IsOk(), c.keepsBitmap) << "style " << c.style;
    }
    // The constructor applies the same limit as SetStyle: 9 is accepted, 10 becomes 0.
    EXPECT_EQ(wxAggBrush(*wxRED, 10).GetStyle(), 0);

    const wxAggBrush fromBitmap(tile);
    EXPECT_EQ(fromBitmap.GetStyle(), 9);
    EXPECT_EQ(fromBitmap.GetWxColor(), wxColour(0, 0, 0, 0));
    // IsSameAs compares the shared reference data, not pixels, so the brush must refer to the very
    // same bitmap.
    EXPECT_TRUE(fromBitmap.GetBitmap().IsSameAs(tile));

    wxAggBrush nearlyWhite;
    // 0.999 × 255 = 254.745, cut to 254: a colour just below white does not round up to it.
    nearlyWhite.SetColor(agg::rgba(0.999, 0.999, 0.999, 1));
    EXPECT_EQ(nearlyWhite.GetWxColor().Red(), 254);
}

TEST(wxAggBrush, FromFrameworkBrushes)
{
    struct Case
    {
        wxBrushStyle wxStyle;
        int style;
    };
    const Case cases[] = {
        {wxBRUSHSTYLE_SOLID, 0},
        {wxBRUSHSTYLE_TRANSPARENT, 1},
        {wxBRUSHSTYLE_STIPPLE_MASK_OPAQUE, 0},
        {wxBRUSHSTYLE_STIPPLE_MASK, 0},
        {wxBRUSHSTYLE_BDIAGONAL_HATCH, 2},
        {wxBRUSHSTYLE_CROSSDIAG_HATCH, 3},
        {wxBRUSHSTYLE_FDIAGONAL_HATCH, 4},
        {wxBRUSHSTYLE_CROSS_HATCH, 5},
        {wxBRUSHSTYLE_HORIZONTAL_HATCH, 6},
        {wxBRUSHSTYLE_VERTICAL_HATCH, 7},
    };
    for (const Case& c : cases)
    {
        const wxAggBrush brush{wxBrush(wxColour(1, 2, 3, 4), c.wxStyle)};
        EXPECT_EQ(brush.GetStyle(), c.style) << "wx style " << static_cast<int>(c.wxStyle);
        EXPECT_EQ(brush.GetWxColor(), wxColour(1, 2, 3, 4));
        EXPECT_FALSE(brush.GetBitmap().IsOk());
    }

    // A stipple fills solid and lends its bitmap.
    const wxBitmap stipple(8, 8, 24);
    // Braces matter here: with parentheses the line would declare a function taking a wxBrush
    // named stipple. Note the difference from a brush made directly from a bitmap, which gets
    // style 9.
    const wxAggBrush stippled{wxBrush(stipple)};
    EXPECT_EQ(stippled.GetStyle(), 0);
    EXPECT_TRUE(stippled.GetBitmap().IsOk());

    // SetBrush keeps the gradient settings and resets the orientation.
    wxAggBrush gradient(*wxBLACK, 8);
    gradient.SetEndColor(*wxWHITE);
    gradient.m_gradientType = 5;
    gradient.setGradientRect(wxRealRect(1, 2, 3, 4));
    gradient.SetGradientOrientation(45);
    gradient.SetBrush(wxBrush(*wxGREEN, wxBRUSHSTYLE_CROSS_HATCH));
    // This 5 is the cross hatch that replaced style 8. The gradient type checked below is also 5,
    // but it is a separate field that was set by hand.
    EXPECT_EQ(gradient.GetStyle(), 5);
    EXPECT_EQ(gradient.GetGradientOrientation(), 0);
    EXPECT_EQ(gradient.m_gradientType, 5);
    EXPECT_EQ(Agg::convertToColor(gradient.GetAggEndColor()), wxColour(255, 255, 255, 255));
    EXPECT_TRUE(gradient.m_gradientRect == wxRealRect(1, 2, 3, 4));

    // A brush without data does not reach the framework's assertion.
    wxAggBrush none;
    none.SetBrush(wxBrush());
    EXPECT_EQ(none.GetStyle(), 0);

    // Copies carry every field; the class is known by name to the stack.
    wxAggBrush copy(gradient);
    EXPECT_TRUE(copy.m_gradientRect == wxRealRect(1, 2, 3, 4));
    EXPECT_EQ(copy.m_gradientType, 5);
    EXPECT_TRUE(copy.IsKindOf(wxCLASSINFO(wxAggBrush)));
    EXPECT_EQ(wxString(copy.GetClassInfo()->GetClassName()), "wxAggBrush");
    copy.setGradientRect(wxRealPoint(7, 8), wxRealSize(9, 10));
    EXPECT_TRUE(copy.m_gradientRect == wxRealRect(7, 8, 9, 10));
}

// Googletest builds a new fixture for each test, so every test gets its own temporary fonts
// folder.
class wxAggFontTest : public ::testing::Test
{
protected:
    void SetUp() override { DirHelper::SetPath(DH_FONTS, m_fonts.path()); }

    DirHelper::Scope m_scope;
    TempDir m_fonts;
};

TEST_F(wxAggFontTest, LoadsAndSizes)
{
    wxAggFont font;
    EXPECT_FALSE(font.isLoaded());
    EXPECT_EQ(font.getHeight(), -1);
    EXPECT_EQ(font.getFontFilename(), "");
    // Without a loaded face the height cannot be set and stays -1.
    font.setHeight(12);
    EXPECT_EQ(font.getHeight(), -1);

    ASSERT_TRUE(font.loadFont("arial.ttf", 14, 1, 0));
    EXPECT_EQ(font.getHeight(), 14);
    EXPECT_EQ(font.getWidth(), 14);
    EXPECT_EQ(font.getFontFilename(), "arial.ttf");
    ASSERT_NE(font.getFontEngine(), nullptr);
    // Changing the height takes the width along: both go from 14 to 20.
    font.setHeight(20);
    EXPECT_EQ(font.getHeight(), 20);
    EXPECT_EQ(font.getWidth(), 20);
    // A width of -1 and a weight of 0 are ignored, so width 20 and weight 1 remain.
    font.setWidth(-1);
    font.setFontWeight(0);
    EXPECT_EQ(font.getWidth(), 20);
    EXPECT_EQ(font.getFontWeight(), 1);

    // A missing file leaves the loaded font as it was.
    EXPECT_FALSE(font.loadFont("no-such-face.ttf", 30, 1, 0));
    EXPECT_EQ(font.getFontFilename(), "arial.ttf");
    EXPECT_EQ(font.getHeight(), 20);

    // A file that is no face at all.
    TempDir junk;
    const wxString bad = junk.file("broken.ttf");
    // The temporary wxFFile is closed at the end of this statement, so the bytes are on disk
    // before loadFont opens the file.
    wxFFile(bad, "wb").Write(wxString("this is not a TrueType face"));
    wxAggFont other;
    EXPECT_FALSE(other.loadFont(bad, 10, 1, 0));
    EXPECT_FALSE(other.isLoaded());
}

TEST_F(wxAggFontTest, CopiesAndCompares)
{
    wxAggFont a;
    ASSERT_TRUE(a.loadFont("arial.ttf", 12, 1, 0));
    // Set on one font only, so that the two differ in nothing else when compared.
    a.setLineSpacingRatio(2);
    wxAggFont b;
    ASSERT_TRUE(b.loadFont("arial.ttf", 12, 1, 0));
    EXPECT_TRUE(a == b); // the ratios are not compared

    const wxAggFont copy(a);
    EXPECT_TRUE(copy.isLoaded());
    EXPECT_TRUE(copy == a);
    // Checked on its own because equality would not reveal a ratio lost in copying.
    EXPECT_EQ(copy.getLineSpacingRatio(), 2);
    // The copy has a face of its own to draw with.
    agg::font_engine_freetype_int32* engine = const_cast<wxAggFont&>(copy).getFontEngine();
    EXPECT_NE(engine, a.getFontEngine());
    EXPECT_EQ(engine->height(), 12);
    // The advance belongs to the glyph prepared last, so prepare_glyph has to succeed before
    // advance_x means anything.
    EXPECT_TRUE(engine->prepare_glyph('A'));
    EXPECT_GT(engine->advance_x(), 0);

    wxAggFont bold;
    // Every argument differs from those of a, so setFont must replace all that the comparison
    // looks at.
    ASSERT_TRUE(bold.loadFont("arialbd.ttf", 9, 2, 7));
    EXPECT_FALSE(bold == a);
    bold.setFont(a);
    EXPECT_TRUE(bold == a);

    // With parentheses instead of braces this would declare a function, not a font.
    const wxAggFont unloadedCopy{wxAggFont()};
    EXPECT_FALSE(unloadedCopy.isLoaded());
    wxAggFont assigned;
    assigned = a;
    EXPECT_TRUE(assigned.isLoaded());
    EXPECT_TRUE(assigned == a);
}

TEST(wxAggObjectStack, LastInFirstOutAndEmptyThrows)
{
    wxAggObjectStack stack;
    EXPECT_TRUE(stack.isEmpty());
    // A try block instead of EXPECT_THROW, because the message is examined too; FAIL catches a pop
    // that returns normally.
    try
    {
        stack.pop();
        FAIL() << "pop on an empty stack returned";
    }
    catch (const wxAggObjectStackException& e)
    {
        EXPECT_EQ(e.error(), "wxAggObjectStack: Stack is empty!");
        EXPECT_STREQ(e.what(), "wxAggObjectStack: Stack is empty!");
    }
    EXPECT_THROW(stack.top(), wxAggObjectStackException);

    auto* pen = new wxAggPen();
    auto* blur = new wxAggBlur(1, 2, 3, *wxRED);
    // The stack owns what is pushed until pop hands it back to the caller. top only looks, which
    // is why blur is still there for the next pop.
    stack.push(pen);
    stack.push(blur);
    EXPECT_EQ(stack.top(), blur);
    // The blur is destroyed through a wxAggObject pointer, which relies on that base having a
    // virtual destructor.
    std::unique_ptr<wxAggObject> popped(stack.pop());
    EXPECT_EQ(popped.get(), blur);
    EXPECT_EQ(stack.pop(), pen);
    delete pen;
    // Whatever is left goes with the stack.
    stack.push(new wxAggBrush());
}

} // namespace
