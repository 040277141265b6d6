// The static line widget: sizes, the etched rows, where a label interrupts a horizontal line, vertical and
// bare lines, and a missing font.
#include "tests/canvas/CanvasTestSupport.h"

#include "canvas/bcStaticLine.h"
#include "common/DirHelper.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace canvastest;

namespace {

class StaticLineWidget : public ::testing::Test
{
protected:
    void SetUp() override
    {
        BitmapCanvasSystemSettings::Init(-1);
        DirHelper::SetPath(DH_FONTS, fonts.path());
    }

    static bool dark(const wxImage& image, int x, int y)
    {
        return image.GetAlpha(x, y) > 200 && std::abs(image.GetRed(x, y) - 62) < 8 &&
               std::abs(image.GetBlue(x, y) - 62) < 8;
    }
    static bool light(const wxImage& image, int x, int y)
    {
        return image.GetAlpha(x, y) > 200 && image.GetRed(x, y) > 245 && image.GetBlue(x, y) > 245;
    }
    static int lineRow(double height) { return int(std::floor(0.66 * height)); }

    DirHelper::Scope scope;
    TempDir fonts;
    HostFixture f;
};

TEST_F(StaticLineWidget, DefaultLineIsEtchedOnItsRows)
{
    auto* line = new bcStaticLine(f.panel, -1, wxPoint(0, 0), wxDefaultSize, BCSL_HORIZONTAL);
    EXPECT_EQ(line->GetRect(), wxRect(0, 0, 100, 3));
    EXPECT_FALSE(line->Focusable());
    const wxImage& image = *line->GetImage();
    ASSERT_EQ(image.GetSize(), wxSize(100, 3));
    for (int x : {0, 50, 98})
    {
        EXPECT_EQ(image.GetAlpha(x, 0), 0) << x;
        EXPECT_TRUE(dark(image, x, 1)) << x;
    }
    for (int x : {1, 50, 99})
        EXPECT_TRUE(light(image, x, 2)) << x;

    auto* vertical = new bcStaticLine(f.panel, -1, wxPoint(0, 10), wxSize(3, 40), BCSL_VERTICAL);
    const wxImage& v = *vertical->GetImage();
    for (int y : {0, 20, 38})
    {
        EXPECT_EQ(v.GetAlpha(0, y), 0) << y;
        EXPECT_TRUE(dark(v, 1, y)) << y;
        EXPECT_TRUE(light(v, 2, y + 1)) << y;
    }
    // Horizontal wins when both bits are set.
    auto* both =
        new bcStaticLine(f.panel, -1, wxPoint(0, 60), wxSize(40, 3), BCSL_HORIZONTAL | BCSL_VERTICAL);
    EXPECT_TRUE(dark(*both->GetImage(), 5, 1));
}

TEST_F(StaticLineWidget, ALabelGrowsTheHeightOnceAndNeverShrinksIt)
{
    auto* line = new bcStaticLine(f.panel, -1, wxPoint(0, 0), wxSize(200, 3), BCSL_HORIZONTAL);
    line->SetLabel("Message");
    EXPECT_EQ(line->GetLabel(), "Message");
    const wxRect box = line->GetTextBox();
    ASSERT_GT(box.height, 3);
    EXPECT_EQ(line->GetRect(), wxRect(0, 0, 200, box.height));
    line->SetLabel("");
    EXPECT_EQ(line->GetRect(), wxRect(0, 0, 200, box.height));

    // A taller widget keeps its height.
    auto* tall = new bcStaticLine(f.panel, -1, wxPoint(0, 50), wxSize(200, 40), BCSL_HORIZONTAL);
    tall->SetLabel("Message");
    EXPECT_EQ(tall->GetRect().height, 40);
}

TEST_F(StaticLineWidget, TheLabelGapStartsAtTheLabelPosition)
{
    struct Case
    {
        double pos;
        double gapAt; // pixels from the left end on a 200 pixels wide line
    };
    const Case cases[] = {{0.25, 50}, {0.5, 100}, {15, 15}, {1, 1}, {0.0001, 0.0001}};
    for (const Case& c : cases)
    {
        auto* line = new bcStaticLine(f.panel, -1, wxPoint(0, 0), wxSize(200, 3), BCSL_HORIZONTAL);
        line->SetLabel("Current status");
        line->SetLabelPos(c.pos);
        EXPECT_EQ(line->GetLabelPos(), c.pos);
        const wxImage& image = *line->GetImage();
        const int row = lineRow(image.GetHeight());
        const int gap = int(c.gapAt);
        const int after = int(std::ceil(c.gapAt + 6 + line->GetTextBox().width));
        if (gap >= 2)
            EXPECT_TRUE(dark(image, gap - 2, row)) << c.pos;
        EXPECT_EQ(image.GetAlpha(gap + 1, row), 0) << c.pos << ": the gap before the text";
        EXPECT_TRUE(dark(image, after + 1, row)) << c.pos;
        EXPECT_TRUE(dark(image, 198, row)) << c.pos;
    }
}

TEST_F(StaticLineWidget, LinesStandWithoutTheFontAndTheLabelWithoutALine)
{
    auto* bare = new bcStaticLine(f.panel, -1, wxPoint(0, 0), wxSize(200, 3), 0);
    bare->SetLabel("Select files");
    const wxImage& image = *bare->GetImage();
    int opaque = 0, rightHalf = 0;
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            if (image.GetAlpha(x, y) > 0)
            {
                ++opaque;
                rightHalf += x >= 100;
            }
    EXPECT_GT(opaque, 20) << "the label is drawn";
    EXPECT_EQ(rightHalf, 0) << "no line";

    auto* fontless = new bcStaticLine(f.panel, -1, wxPoint(0, 20), wxSize(200, 3), BCSL_HORIZONTAL);
    fontless->SetProperty(2009, "no-such-font.ttf", false);
    EXPECT_EQ(fontless->GetTextBox(), wxRect(0, 0, 0, 0));
    fontless->SetLabelPos(50);
    fontless->SetLabel("Message");
    const wxImage& lines = *fontless->GetImage();
    EXPECT_EQ(fontless->GetRect().height, 3);
    EXPECT_TRUE(dark(lines, 48, 1));
    EXPECT_EQ(lines.GetAlpha(53, 1), 0) << "a gap of twice the spacing at the position";
    EXPECT_TRUE(dark(lines, 57, 1));

    // Below one pixel nothing is drawn and the last look stays.
    const wxImage* before = fontless->GetImage();
    fontless->SetSize(0.5, 3);
    EXPECT_EQ(fontless->GetImage(), before);
}

} // namespace
