// The label widget: its levels of text, the size that follows the texts, the per-size font cache, the
// frame and background rules, text placement, unloadable fonts, and a reference image of a framed label.
#include "canvas/BitmapCanvasParentBase.h"
#include "canvas/bcLabel.h"
#include "common/DirHelper.h"
#include "tests/drawing/GoldenImage.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

namespace {

// The host here is a plain canvas parent with no window or event loop behind it, which is enough
// because labels are measured and drawn into images on request. It is declared last and so
// destroyed first, while the fonts folder still exists.
class LabelWidget : public ::testing::Test
{
protected:
    void SetUp() override
    {
        BitmapCanvasSystemSettings::Init(-1);
        // An empty fonts folder: "arial.ttf" is the drawing layer's fixed substitute on every machine.
        DirHelper::SetPath(DH_FONTS, fonts.path());
    }

    // The columns and rows that hold pixels of the colour (tolerance for anti-aliasing edges).
    static wxRect colouredBox(const wxImage& image, const wxColour& colour)
    {
        // The bounds start inside out, so the first matching pixel sets all four. If none matches,
        // right stays at -1 and an empty rectangle is returned.
        int left = image.GetWidth(), top = image.GetHeight(), right = -1, bottom = -1;
        for (int y = 0; y < image.GetHeight(); ++y)
            for (int x = 0; x < image.GetWidth(); ++x)
            {
                // Pixels that are mostly transparent are skipped, since their colour values say
                // nothing about what is seen.
                if (image.HasAlpha() && image.GetAlpha(x, y) < 128)
                    continue;
                // Each channel may be off by less than 110. For red text on blue, a pixel blended
                // one quarter, (191, 0, 64), still counts, while a half blend, (128, 0, 127), does
                // not, so the box ends close to the visible edge.
                if (std::abs(image.GetRed(x, y) - colour.Red()) < 110 &&
                    std::abs(image.GetGreen(x, y) - colour.Green()) < 110 &&
                    std::abs(image.GetBlue(x, y) - colour.Blue()) < 110)
                {
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
            }
        // Both ends are inclusive, hence the + 1: columns 3 to 5 make a width of 3.
        return right < 0 ? wxRect() : wxRect(left, top, right - left + 1, bottom - top + 1);
    }

    DirHelper::Scope scope;
    TempDir fonts;
    BitmapCanvasParentBase host;
};

TEST_F(LabelWidget, AnEmptyAutoSizedLabelShrinksToItsMarginsAndKeepsLevelZero)
{
    auto* label = new bcLabel(&host, -1, "", wxDefaultPosition, wxDefaultSize, 13, true);
    // The constructor keeps level 0 even for an empty text, unlike the label changes in the next
    // test, where an empty text removes its level.
    EXPECT_TRUE(label->HasLevel(0));
    // The size is the text box plus 6 each way, and the box of an empty text adds nothing.
    EXPECT_EQ(label->GetSize().width, 6.0);
    EXPECT_EQ(label->GetSize().height, 6.0);
    ASSERT_NE(label->GetImage(), nullptr);
    EXPECT_EQ(label->GetImage()->GetSize(), wxSize(6, 6));
    EXPECT_FALSE(label->Focusable());

    // Without automatic sizing the text has no say in the size: the default width of 100 stands
    // although "x" is far narrower.
    auto* fixed = new bcLabel(&host, -1, "x", wxDefaultPosition, wxDefaultSize, 8, false);
    EXPECT_EQ(fixed->GetSize().width, 100.0);
    EXPECT_EQ(fixed->GetImage(), nullptr) << "nothing drawn when not asked to";
}

TEST_F(LabelWidget, EmptyTextsRemoveLevelsAndPlainTextsTakeTheDefaultLook)
{
    TextDesc bold = DefaultTextDesc;
    bold.m_text = "bold";
    bold.m_level = 3;
    bold.m_colour = *wxRED;
    bold.m_weight = 2;
    bold.m_style = TDS_SHADOW_DARK;
    auto* label = new bcLabel(&host, -1, bold, wxDefaultPosition, wxDefaultSize, 13, true);
    // A constructor given a full description creates that description's level only; level 0 is not
    // added beside it.
    EXPECT_FALSE(label->HasLevel(0));
    EXPECT_EQ(label->GetLabelDesc(3), bold);

    // A plain string replaces the whole look and not just the words: red, weight and shadow are
    // gone, and only the text and the level differ from the default.
    label->SetLabel("plain", 3);
    EXPECT_EQ(label->GetLabel(3), "plain");
    TextDesc expected = DefaultTextDesc;
    expected.m_text = "plain";
    expected.m_level = 3;
    EXPECT_EQ(label->GetLabelDesc(3), expected);

    // Afterwards every question about the absent level has a harmless answer: an empty text, the
    // default description and an empty box. Callers need not ask HasLevel first.
    label->ChangeLabel("", 3);
    EXPECT_FALSE(label->HasLevel(3));
    EXPECT_EQ(label->GetLabel(3), "");
    EXPECT_EQ(label->GetLabelDesc(3), DefaultTextDesc);
    EXPECT_EQ(label->GetTextBox(3), wxRect(0, 0, 0, 0));
    label->WriteLabel("", 9); // removing an absent level does nothing
    // The level -1 asks for the union of all levels. With none left it is empty, and the label
    // shrinks to its 6 pixel margins.
    EXPECT_EQ(label->GetTextBox(-1), wxRect(0, 0, 0, 0));
    EXPECT_EQ(label->GetSize().width, 6.0);
}

TEST_F(LabelWidget, SizeFollowsTheTextsAndFontsAreKeptPerHeight)
{
    auto* label = new bcLabel(&host, -1, "Wide text", wxPoint(10, 5), wxDefaultSize, 13, true);
    // Kept as the measure of a single line: the size checks just below and the three-line label at
    // the end of the test both compare with it.
    const wxRect one = label->GetTextBox(-1);
    EXPECT_GT(one.width, 20);
    EXPECT_EQ(label->GetSize().width, one.width + 6.0);
    EXPECT_EQ(label->GetSize().height, one.height + 6.0);

    // The same file at a larger height on another level measures and draws larger, not at the first
    // height loaded from that file.
    TextDesc big = DefaultTextDesc;
    big.m_text = "Wide text";
    big.m_level = 1;
    // Both levels name the same font file, so a cache keyed by the file alone would return the
    // smaller face for this level and make the two boxes equal.
    big.m_height = 24;
    label->SetLabel(big);
    const wxRect small = label->GetTextBox(0);
    const wxRect large = label->GetTextBox(1);
    // The factor of one and a half leaves room for hinting and rounding, yet cannot be met by a
    // face of the same height.
    EXPECT_GT(large.height, small.height * 3 / 2);
    EXPECT_GT(large.width, small.width * 3 / 2);
    EXPECT_EQ(label->GetTextBox(-1).width, large.width);

    // Offsets move the box but the union reports only width and height.
    TextDesc shifted = DefaultTextDesc;
    shifted.m_text = "abc";
    shifted.m_position = wxRealPoint(10, 5);
    // Measures a description that has not been put on the label, so the label's own levels play no
    // part.
    const wxRect moved = label->GetTextBox(shifted);
    // One pixel below the offset of 10 is allowed, since a glyph may begin slightly left of its
    // origin.
    EXPECT_GE(moved.x, 9);
    auto* lone = new bcLabel(&host, -1, shifted, wxDefaultPosition, wxDefaultSize, 13, true);
    EXPECT_EQ(lone->GetTextBox(-1).GetPosition(), wxPoint(0, 0));

    // Lines stack; blank lines keep their place.
    auto* lines = new bcLabel(&host, -1, "one\ntwo\nthree", wxDefaultPosition, wxDefaultSize, 13, true);
    EXPECT_GT(lines->GetTextBox(-1).height, 2 * one.height);
}

TEST_F(LabelWidget, FilledFixedLabelCoversItsCanvasAndPlacesTextByAlignment)
{
    TextDesc desc = DefaultTextDesc;
    desc.m_text = "MW";
    desc.m_colour = wxColour(255, 0, 0);
    desc.m_align = wxALIGN_RIGHT;
    // The style leaves out automatic sizing, so the 80 x 30 canvas stays and the alignment has
    // spare width to work with.
    auto* label = new bcLabel(&host, -1, desc, wxPoint(0, 0), wxSize(80, 30), BCL_NOBORDER, true);
    label->SetProperty(2000, wxColour(0, 0, 255), true);
    // This reference is used only until the next SetLabel. After each change the image is fetched
    // again, because a redraw may put another image in its place.
    const wxImage& image = *label->GetImage();
    ASSERT_EQ(image.GetSize(), wxSize(80, 30));
    // Opaque blue in all four corners shows that the fill reaches the very edge, with no rounded
    // or transparent corner left out.
    for (const wxPoint corner : {wxPoint(0, 0), wxPoint(79, 0), wxPoint(0, 29), wxPoint(79, 29)})
    {
        EXPECT_EQ(image.GetAlpha(corner.x, corner.y), 255) << corner.x << "," << corner.y;
        EXPECT_EQ(image.GetBlue(corner.x, corner.y), 255);
    }
    const wxRect right = colouredBox(image, desc.m_colour);
    ASSERT_FALSE(right.IsEmpty());
    // The text ends 3 pixels before the right edge, at 77; the tolerance of 2 covers the blank
    // space a glyph carries at its side.
    EXPECT_NEAR(right.GetRight(), 80 - 3, 2) << "right end at W - M - B";

    // For right-aligned text a position other than zero is the right end and not the start: 50 - 3
    // = 47.
    desc.m_position = wxRealPoint(50, 0);
    label->SetLabel(desc);
    EXPECT_NEAR(colouredBox(*label->GetImage(), desc.m_colour).GetRight(), 50 - 3, 2);

    desc.m_position = wxRealPoint(0, 0);
    desc.m_align = 0;
    label->SetLabel(desc);
    EXPECT_NEAR(colouredBox(*label->GetImage(), desc.m_colour).GetLeft(), 3, 2) << "left at M + B";

    desc.m_align = wxALIGN_CENTER_VERTICAL; // either centre bit centres horizontally
    label->SetLabel(desc);
    const wxRect centred = colouredBox(*label->GetImage(), desc.m_colour);
    // The middle of the text is compared with 80 / 2, which needs no knowledge of how wide the
    // font draws it.
    EXPECT_NEAR(centred.GetLeft() + centred.width / 2.0, 40, 2);
}

TEST_F(LabelWidget, AnUnloadableFontSkipsItsLevelOnly)
{
    // The file exists and can be read but holds no font, so the failure comes from loading the
    // face and not from finding the file.
    fonts.write("broken.ttf", "this is no font face");
    TextDesc broken = DefaultTextDesc;
    broken.m_text = "lost";
    broken.m_level = 1;
    broken.m_fontFile = "broken.ttf";
    auto* label = new bcLabel(&host, -1, "kept", wxDefaultPosition, wxDefaultSize, 13, true);
    const wxSize before = label->GetImage()->GetSize();
    // An unloadable font measures as an empty box, so its level adds nothing to the union that
    // sets the size.
    EXPECT_EQ(label->GetTextBox(broken), wxRect(0, 0, 0, 0));
    label->SetLabel(broken);
    EXPECT_EQ(label->GetImage()->GetSize(), before) << "the other level still decides the size";
    EXPECT_FALSE(colouredBox(*label->GetImage(), *wxBLACK).IsEmpty());
}

TEST_F(LabelWidget, AnUncreatableCanvasKeepsThePreviousLook)
{
    auto* label = new bcLabel(&host, -1, "text", wxPoint(0, 0), wxSize(40, 20), BCL_NOBORDER, true);
    const wxImage* image = label->GetImage();
    ASSERT_NE(image, nullptr);
    // A width of zero allows no canvas. The drawing has to give up before it drops the old image,
    // so the same pointer and the old 40 x 20 size remain although the label itself has been
    // resized.
    label->SetSize(0, 20);
    label->DrawWidget();
    EXPECT_EQ(label->GetImage(), image);
    EXPECT_EQ(label->GetImage()->GetSize(), wxSize(40, 20));
}

TEST_F(LabelWidget, FramedLabelMatchesItsReference)
{
    TextDesc title = DefaultTextDesc;
    title.m_text = "Quor k7\nlabel";
    title.m_colour = wxColour(20, 60, 140);
    title.m_style = TDS_UNDERLINE | TDS_SHADOW_LIGHT;
    auto* label =
        new bcLabel(&host, -1, title, wxDefaultPosition, wxDefaultSize, BCL_AUTOSIZE | BCL_CURVED, false);
    TextDesc strike = DefaultTextDesc;
    strike.m_text = "struck";
    strike.m_level = 2;
    strike.m_align = wxALIGN_RIGHT;
    strike.m_style = TDS_STRIKETHROUGH | TDS_SHADOW_DARK;
    strike.m_position = wxRealPoint(0, 30);
    label->ChangeLabel(strike);
    label->SetProperty(2000, wxColour(255, 250, 220), false);
    label->DrawWidget();
    ASSERT_NE(label->GetImage(), nullptr);
    EXPECT_TRUE(golden::MatchesGolden(*label->GetImage(), "label_framed", {8, 40}));
}

} // namespace
