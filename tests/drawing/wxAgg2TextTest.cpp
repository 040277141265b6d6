// TrueType and vector text of the anti-aliased canvas, with DejaVu standing in for "arial.ttf" (the
// fonts folder is empty): line breaks, tab stops, rotation, the edge stop, measuring and empty texts.
// Layout is checked by drawing the same glyphs at positions worked out by hand and comparing pixels, and
// advances against FreeType itself.
#include "drawing/wxAgg2.h"
#include "tests/drawing/GoldenImage.h"

#include "common/DirHelper.h"
#include "drawing/FontFiles.h"
#include "tests/support/TempDir.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <gtest/gtest.h>
#include <wx/ffile.h>

#include <vector>

namespace agg_text_tests {

namespace {

const wxColour clear(0, 0, 0, 0);
constexpr double fontHeight = 20;

std::vector<unsigned char> pixels(const wxAgg2& canvas)
{
    const unsigned char* p = canvas.GetBuffer();
    return std::vector<unsigned char>(p, p + static_cast<size_t>(canvas.GetWidth()) * canvas.GetHeight() * 4);
}

bool blank(const wxAgg2& canvas)
{
    for (unsigned char byte : pixels(canvas))
        if (byte)
            return false;
    return true;
}

// Rows of the canvas holding any painted pixel, as [first, last].
std::pair<int, int> paintedRows(const wxAgg2& canvas)
{
    int first = -1, last = -1;
    for (unsigned y = 0; y < canvas.GetHeight(); ++y)
        for (unsigned x = 0; x < canvas.GetWidth(); ++x)
            if (canvas.GetBuffer()[(y * canvas.GetWidth() + x) * 4 + 3])
            {
                if (first < 0)
                    first = static_cast<int>(y);
                last = static_cast<int>(y);
            }
    return {first, last};
}

class wxAgg2Text : public ::testing::Test
{
protected:
    void SetUp() override { DirHelper::SetPath(DH_FONTS, m_fonts.path()); }

    // A canvas with the regular face at the test's height, white pen.
    std::unique_ptr<wxAgg2> canvas(unsigned width = 200, unsigned height = 120)
    {
        auto c = std::make_unique<wxAgg2>(width, height, clear);
        EXPECT_TRUE(c->loadTTFont("arial.ttf", fontHeight, 1.0, 0));
        c->setPen(*wxWHITE);
        return c;
    }

    DirHelper::Scope m_scope;
    TempDir m_fonts;
};

} // namespace

TEST_F(wxAgg2Text, LineBreaksAndTabsLandWhereTheLayoutSays)
{
    // Each text drawn in one call must equal its pieces drawn at the positions the rules give:
    // a line advance of one font height per break (CR and LF each count), a leading tab of 3 heights.
    struct Piece
    {
        const char* text;
        double x, y;
    };
    struct Case
    {
        const char* name;
        const char* text;
        double x, y, angle;
        std::vector<Piece> pieces;
    };
    const double h = fontHeight;
    const std::vector<Case> cases = {
        {"CR LF makes two breaks", "Ab\r\nCd", 10, 30, 0, {{"Ab", 10, 30}, {"Cd", 10, 30 + 2 * h}}},
        {"LF makes one", "Ab\nCd", 10, 30, 0, {{"Ab", 10, 30}, {"Cd", 10, 30 + h}}},
        {"leading tab", "\tAb", 10, 30, 0, {{"Ab", 10 + 3 * h, 30}}},
        {"tab after a line break", "Ab\n\tCd", 10, 30, 0, {{"Ab", 10, 30}, {"Cd", 10 + 3 * h, 30 + h}}},
        {"angle 90: tab stops run down too",
         "Ab\tCd",
         150,
         10,
         90,
         {{"Ab", 150, 10}, {"Cd", 150, 10 + 3 * h}}},
        {"angle 90: breaks move left", "Ab\nCd", 150, 10, 90, {{"Ab", 150, 10}, {"Cd", 150 - h, 10}}},
    };
    for (const Case& c : cases)
    {
        auto whole = canvas();
        const wxRealRect box = whole->drawTTFText(c.x, c.y, c.text, c.angle);
        EXPECT_NE(box, wxNullRealRect) << c.name;
        auto parts = canvas();
        for (const Piece& p : c.pieces)
            parts->drawTTFText(p.x, p.y, p.text, c.angle);
        EXPECT_TRUE(pixels(*whole) == pixels(*parts)) << c.name;
        EXPECT_FALSE(blank(*whole)) << c.name;
    }
}

TEST_F(wxAgg2Text, RotatedTextRunsDown)
{
    auto c = canvas(120, 200);
    const wxRealRect box = c->drawTTFText(60, 10, "Abcdef", 90);
    // The glyphs stand to the right of the base line x = 60 and follow it downwards.
    EXPECT_GT(box.height, 3 * box.width);
    EXPECT_GE(box.x, 58);
    EXPECT_LE(box.x + box.width, 60 + fontHeight + 2);
    EXPECT_GE(box.y, 8);
    // The measuring call finds the same outlines.
    const wxRealRect real = c->getTTFTextBoundReal("Abcdef", 60, 10, 90);
    EXPECT_NEAR(real.y, box.y, 1);
    EXPECT_NEAR(real.height, box.height, 2);
}

TEST_F(wxAgg2Text, BoundIsAdvancesKerningAndWeight)
{
    // FreeType's own advances and kerning at the same pixel size, hinted as the canvas loads its faces.
    const wxString file = FontFiles::Resolve("arial.ttf");
    ASSERT_FALSE(file.empty());
    FT_Library library;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    FT_Face face;
    ASSERT_EQ(FT_New_Face(library, file.utf8_str(), 0, &face), 0);
    ASSERT_EQ(FT_Set_Pixel_Sizes(face, static_cast<FT_UInt>(fontHeight), static_cast<FT_UInt>(fontHeight)),
              0);
    const wxString text = "AVATo";
    double expected = 0;
    std::vector<double> starts;
    FT_UInt previous = 0;
    bool kerned = false;
    for (wxUniChar ch : text)
    {
        const FT_UInt index = FT_Get_Char_Index(face, ch.GetValue());
        if (previous)
        {
            FT_Vector kerning;
            FT_Get_Kerning(face, previous, index, FT_KERNING_DEFAULT, &kerning);
            expected += kerning.x / 64.0;
            kerned = kerned || kerning.x != 0;
        }
        starts.push_back(expected);
        ASSERT_EQ(FT_Load_Glyph(face, index, FT_LOAD_DEFAULT), 0);
        expected += face->glyph->advance.x / 64.0;
        previous = index;
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    EXPECT_TRUE(kerned) << "the text should hold a kerned pair";

    auto c = canvas();
    wxRealRectArray glyphs;
    const wxRealRect bound = c->getTTFTextBound(text, glyphs, 10, 40, 0);
    EXPECT_DOUBLE_EQ(bound.x, 10);
    EXPECT_DOUBLE_EQ(bound.y, 40);
    EXPECT_NEAR(bound.width, expected + 1.0, 1e-9);
    EXPECT_NEAR(bound.height, fontHeight + 1.0, 1e-9);
    ASSERT_EQ(glyphs.GetCount(), text.length());
    for (size_t i = 0; i < glyphs.GetCount(); ++i)
    {
        EXPECT_NEAR(glyphs[i].x, 10 + starts[i], 1e-9) << i;
        EXPECT_DOUBLE_EQ(glyphs[i].y, 40) << i;
        EXPECT_GT(glyphs[i].height, 0) << i;
    }

    // Measured, a CR is a character, not a break: one line break only.
    const wxRealRect twoLines = c->getTTFTextBound("Ab\r\nCd", 10, 40, 0);
    EXPECT_NEAR(twoLines.height, 2 * fontHeight + 1.0, 1e-9);

    // The array is appended to, never emptied; nothing was drawn.
    c->getTTFTextBound("To", glyphs, 0, 0, 0);
    EXPECT_EQ(glyphs.GetCount(), text.length() + 2);
    EXPECT_TRUE(blank(*c));
}

TEST_F(wxAgg2Text, DrawingStopsAtTheRightEdge)
{
    auto c = canvas(100, 120);
    const wxRealRect box = c->drawTTFText(0, 30, "AAAAAAAAAAAAAAAA\nAAAA", 0);
    // The first line runs out at the edge; the second line, one height lower, is never drawn.
    EXPECT_LE(box.x + box.width, 100);
    EXPECT_GT(box.x + box.width, 80);
    EXPECT_LE(paintedRows(*c).second, 32);
}

TEST_F(wxAgg2Text, EmptyAndGlyphlessTextsHaveNoBox)
{
    auto c = canvas();
    for (const wxString& text : {wxString(), wxString("\r\n\t\n"), wxString("   "),
                                 wxString(wxUniChar(0xFFFF)), wxString::FromUTF8("\xF0\x9F\x98\x80")})
    {
        EXPECT_EQ(c->drawTTFText(10, 30, text, 0), wxNullRealRect) << text;
        EXPECT_EQ(c->getTTFTextBoundReal(text, 10, 30, 0), wxNullRealRect) << text;
    }
    EXPECT_TRUE(blank(*c));

    // A character without a glyph is skipped without advancing.
    auto skipped = canvas();
    skipped->drawTTFText(10, 30, wxString("A") + wxUniChar(0xFFFF) + "b", 0);
    auto plain = canvas();
    plain->drawTTFText(10, 30, "Ab", 0);
    EXPECT_TRUE(pixels(*skipped) == pixels(*plain));

    // No font, a transparent pen or no canvas: no box and nothing drawn.
    wxAgg2 noFont(50, 50, clear);
    EXPECT_EQ(noFont.drawTTFText(5, 30, "Ab", 0), wxNullRealRect);
    EXPECT_EQ(noFont.getTTFTextBound("Ab", 5, 30, 0), wxNullRealRect);
    c->setTransparentPen();
    EXPECT_EQ(c->drawTTFText(10, 30, "Ab", 0), wxNullRealRect);
    EXPECT_TRUE(blank(*c));
    wxAgg2 none;
    EXPECT_EQ(none.drawTTFText(5, 30, "Ab", 0), wxNullRealRect);
    EXPECT_EQ(none.getTTFTextBoundReal("Ab", 5, 30, 0), wxNullRealRect);
}

TEST_F(wxAgg2Text, MissingAndCorruptFacesDoNotLoad)
{
    wxAgg2 c(50, 50, clear);
    EXPECT_FALSE(c.loadTTFont("NoSuchFace.ttf", 12, 1, 0));
    // A real face cut short after its first kilobyte.
    const std::string whole = TempDir::read(FontFiles::Resolve("arial.ttf"));
    ASSERT_GT(whole.size(), 1024u);
    TempDir dir;
    EXPECT_FALSE(c.loadTTFont(dir.write("cut.ttf", whole.substr(0, 1024)), 12, 1, 0));
    EXPECT_EQ(c.drawTTFText(5, 30, "Ab", 0), wxNullRealRect);
}

TEST_F(wxAgg2Text, TextMatchesGolden)
{
    // Two lines with a tab and kerned pairs, straight and turned by 90°.
    struct Case
    {
        const char* golden;
        double x, y, angle;
    };
    for (const Case& c : {Case{"agg2-text-0", 6, 26, 0}, Case{"agg2-text-90", 134, 6, 90}})
    {
        auto canvas = this->canvas(160, 160);
        canvas->clear(wxColour(20, 30, 40, 255));
        canvas->setPen(wxColour(250, 220, 120, 255));
        canvas->drawTTFText(c.x, c.y, "Quor 12.5\tAV\nWater To", c.angle);
        std::unique_ptr<wxImage> image(canvas->renderCopyToImage(true));
        ASSERT_TRUE(image && image->IsOk());
        EXPECT_TRUE(golden::MatchesGolden(*image, c.golden)) << c.golden;
    }
}

TEST(wxAgg2VectorText, DrawsWithThePenAndMeasuresWidth)
{
    wxAgg2 first(120, 40, clear), second(120, 40, clear);
    first.setPen(*wxWHITE);
    second.setPen(*wxWHITE);
    first.drawText("Quor 7", 5, 10, -1, 12, 1.5);
    second.drawText("Quor 7", 5, 10, 0, 12, 1.5);
    EXPECT_FALSE(blank(first));
    EXPECT_TRUE(pixels(first) == pixels(second)) << "the fourth number has no effect";

    wxAgg2 hidden(120, 40, clear);
    hidden.setTransparentPen();
    hidden.drawText("Quor 7", 5, 10, 0, 12, 1.5);
    EXPECT_TRUE(blank(hidden));

    const double width = wxAgg2::getTextWidth("Quor 7", 12);
    EXPECT_GT(width, 30);
    EXPECT_NEAR(wxAgg2::getTextWidth("Quor 7", 24), 2 * width, 1e-9);
    EXPECT_EQ(wxAgg2::getTextWidth("", 12), 0.0);
}

} // namespace agg_text_tests
