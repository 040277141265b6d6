// The tooltip painter: profiles and typed reads, the box's size and arrow for each side and size form,
// and the drawn picture (body, border, arrow and text rows) read back from the bitmap.
#include "controls/AggToolTip.h"

#include "common/Geometry.h"
#include "drawing/wxAgg.h"

#include <gtest/gtest.h>
#include <wx/image.h>

#include <cmath>
#include <memory>

namespace {
wxVariant colour(const wxColour& c)
{
    wxVariant v;
    v << c;
    return v;
}

// The rows holding pixels close to `c`, from the top.
std::vector<int> rowsWith(const wxImage& image, const wxColour& c, int fromX = 0, int toX = -1)
{
    std::vector<int> rows;
    if (toX < 0)
        toX = image.GetWidth();
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = fromX; x < toX; ++x)
            if (std::abs(image.GetRed(x, y) - c.Red()) < 60 &&
                std::abs(image.GetGreen(x, y) - c.Green()) < 60 &&
                std::abs(image.GetBlue(x, y) - c.Blue()) < 60 && image.GetAlpha(x, y) > 100)
            {
                rows.push_back(y);
                break;
            }
    return rows;
}
} // namespace

TEST(AggToolTipProfiles, DefaultsTypedReadsAndProfiles)
{
    AggToolTip tip;
    EXPECT_DOUBLE_EQ(12, tip.GetDouble(TTP_FONT_SIZE));
    EXPECT_EQ(2, tip.GetLong(TTP_CORNER_STYLE));
    EXPECT_TRUE(tip.GetBool(TTP_MULTILINE));
    EXPECT_EQ("tooltip line 1\ntooltip line 2", tip.GetStr(TTP_TEXT));
    EXPECT_EQ(wxColour(255, 255, 255, 250), tip.GetColor(TTP_FILL_COLOR));
    EXPECT_EQ(250, tip.GetColor(TTP_FILL_COLOR).Alpha());
    EXPECT_EQ("kept", tip.GetProperty(TTP_ARROW_POINT, wxVariant("kept")).GetString());

    // An unknown id stays absent for GetProperty, and a typed read adds it as a null value.
    EXPECT_EQ("v", tip.GetProperty(99, wxVariant("v")).GetString());
    EXPECT_DOUBLE_EQ(0, tip.GetDouble(99));
    EXPECT_TRUE(tip.GetProperty(99, wxVariant("v")).IsNull());

    tip.SetProperty(TTP_FONT_SIZE, wxVariant(8L));
    EXPECT_DOUBLE_EQ(8, tip.GetDouble(TTP_FONT_SIZE));
    tip.SetProperty(TTP_TEXT_ALIGN, wxVariant("2"));
    EXPECT_EQ(2, tip.GetLong(TTP_TEXT_ALIGN));
    EXPECT_FALSE(tip.GetColor(TTP_CORNER_STYLE).IsOk());

    tip.SetProperty(4200, wxVariant(3.5));
    tip.InitProfile(tip.m_profileName);
    EXPECT_EQ("gone", tip.GetProperty(4200, wxVariant("gone")).GetString());
    EXPECT_DOUBLE_EQ(12, tip.GetDouble(TTP_FONT_SIZE));

    tip.m_profileName = "currvalue";
    EXPECT_DOUBLE_EQ(0, tip.GetDouble(TTP_FONT_SIZE));
    EXPECT_FALSE(tip.GetColor(TTP_FILL_COLOR).IsOk());
    tip.InitProfile("currvalue");
    wxVariantIntHash look;
    look[TTP_FONT_SIZE] = 20.0;
    tip.SetProperties(look);
    EXPECT_DOUBLE_EQ(20, tip.GetDouble(TTP_FONT_SIZE));
    tip.m_profileName = "DefaultProfile";
    EXPECT_DOUBLE_EQ(12, tip.GetDouble(TTP_FONT_SIZE));
}

TEST(AggToolTipGeometry, SizesAndArrowsBySideSizeAndMargin)
{
    // The box is the widest line of the vector font plus 2 spaces and 2 borders: 106 for lines 100 wide.
    const double cw =
        std::max(wxAgg::getTextWidth("tooltip line 1", 12), wxAgg::getTextWidth("tooltip line 2", 12));
    const int W = int(std::ceil(cw + 6));
    const struct
    {
        const char* name;
        long side;
        double margin;
        wxVariant arrow;
        wxSize size;
    } cases[] = {
        {"arrow on top", 0, 0, wxVariant(10.0), wxSize(W, 55)},
        {"arrow right", 1, 0, wxVariant(10.0), wxSize(W + 10, 45)},
        {"no arrow", 4, 0, wxVariant(10.0), wxSize(W, 45)},
        {"margin", 0, 0.3, wxVariant(10.0), wxSize(W + 1, 56)},
        {"half the font", 0, 0, wxVariant("50%"), wxSize(W, 51)},
        {"last three digits", 0, 0, wxVariant("1250%"), wxSize(W, 75)},
        {"no per-cent sign", 0, 0, wxVariant("12"), wxSize(W, 55)},
        {"a double", 2, 0, wxVariant(7.5), wxSize(W, 52)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        AggToolTip tip;
        tip.SetProperty(TTP_ARROW_SIDE, wxVariant(c.side));
        tip.SetProperty(TTP_MARGIN, wxVariant(c.margin));
        tip.SetProperty(TTP_ARROW_SIZE, c.arrow);
        EXPECT_EQ(c.size, tip.CalcSize());
        std::unique_ptr<wxBitmap> box(tip.DrawBox(wxVariant(), 0));
        ASSERT_TRUE(box && box->IsOk());
        EXPECT_EQ(c.size, box->GetSize());
    }

    AggToolTip tip;
    EXPECT_EQ(wxPoint(0, 0), tip.GetArrowPoint());
    EXPECT_EQ(nullptr, tip.DrawBox(wxVariant(0.0), TTP_NO_DRAW));
    EXPECT_DOUBLE_EQ(0.0, tip.GetProperty(TTP_NO_DRAW, wxVariant()).GetDouble());
    const wxPoint middle(int(0.5 + (cw + 6) / 2), 0);
    EXPECT_EQ(middle, tip.GetArrowPoint());
    // Without an arrow the last tip stays.
    tip.SetProperty(TTP_ARROW_SIDE, 4L);
    delete tip.DrawBox(wxVariant(), 0);
    EXPECT_EQ(middle, tip.GetArrowPoint());

    // The arrow keeps clear of the corners: position 0 and 1 on top, 0 on the right side.
    const struct
    {
        long side;
        double position;
        wxPoint tipAt;
    } ends[] = {{0, 0.0, wxPoint(10, 0)},
                {0, 1.0, wxPoint(int(0.5 + cw + 6 - 10), 0)},
                {1, 0.0, wxPoint(int(0.5 + cw + 6 - 1 + 10), 34)}};
    for (const auto& e : ends)
    {
        AggToolTip at;
        at.SetProperty(TTP_CORNER_STYLE, 0L);
        at.SetProperty(TTP_ARROW_SIDE, e.side);
        at.SetProperty(TTP_ARROW_POSITION, e.position);
        at.DrawBox(wxVariant(), TTP_NO_DRAW);
        EXPECT_EQ(e.tipAt, at.GetArrowPoint()) << e.side << " at " << e.position;
    }
}

TEST(AggToolTipGeometry, LinesOfTheText)
{
    AggToolTip tip;
    tip.SetProperty(TTP_TEXT, "one\n\ntwo\n");
    wxArrayString lines;
    DoubleArray widths;
    tip.CalcContentWidth(lines, widths);
    EXPECT_EQ(2u, lines.size());
    tip.SetProperty(TTP_MULTILINE, false);
    lines.clear();
    widths.Clear();
    tip.CalcContentWidth(lines, widths);
    ASSERT_EQ(1u, lines.size());
    EXPECT_EQ("one\n\ntwo\n", lines[0]);

    tip.SetProperty(TTP_MULTILINE, true);
    tip.SetProperty(TTP_TEXT, "");
    lines.clear();
    widths.Clear();
    EXPECT_DOUBLE_EQ(-1, tip.CalcContentWidth(lines, widths));
    EXPECT_EQ(wxSize(2 * 2 + 2 * 1 - 1, 2 * 2 + 2 * 1 + 10), tip.CalcSize());
}

TEST(AggToolTipDrawing, BodyBorderArrowAndTextRows)
{
    AggToolTip tip;
    const wxColour fill(255, 255, 0), border(0, 0, 255), text(255, 0, 0);
    tip.SetProperty(TTP_FILL_COLOR, colour(fill));
    tip.SetProperty(TTP_BORDER_COLOR, colour(border));
    tip.SetProperty(TTP_TEXT_COLOR, colour(text));
    tip.SetProperty(TTP_TEXT, "ILLLILLLI\nLILLLILLL");
    std::unique_ptr<wxBitmap> box(tip.DrawBox(wxVariant(), 0));
    ASSERT_TRUE(box);
    const wxImage image = box->ConvertToImage();
    ASSERT_TRUE(image.HasAlpha());
    EXPECT_EQ(0, image.GetAlpha(3, 3)) << "beside the arrow above the body";
    const int mid = image.GetWidth() / 2;
    for (const wxPoint& inside : {wxPoint(2, 12), wxPoint(mid, 12)})
        EXPECT_EQ(fill, wxColour(image.GetRed(inside.x, inside.y), image.GetGreen(inside.x, inside.y),
                                 image.GetBlue(inside.x, inside.y)));
    EXPECT_EQ(border, wxColour(image.GetRed(mid - 12, 10), image.GetGreen(mid - 12, 10),
                               image.GetBlue(mid - 12, 10)));
    EXPECT_GT(image.GetAlpha(mid, 3), 100) << "the arrow";
    EXPECT_EQ(0, image.GetAlpha(mid - 8, 3)) << "beside the arrow";
    // The text rows end at the baselines 28.6 and 47.8, the lines start at x 3.
    const std::vector<int> rows = rowsWith(image, text);
    ASSERT_FALSE(rows.empty());
    std::vector<int> lastRows;
    for (size_t i = 0; i < rows.size(); ++i)
        if (i + 1 == rows.size() || rows[i + 1] != rows[i] + 1)
            lastRows.push_back(rows[i]);
    ASSERT_EQ(2u, lastRows.size());
    EXPECT_NEAR(28.6, lastRows[0], 1.2);
    EXPECT_NEAR(47.8, lastRows[1], 1.2);
}

TEST(AggToolTipDrawing, CornerStylesAndTheThinnestBorder)
{
    for (long style : {0L, 1L, 5L})
    {
        AggToolTip tip;
        tip.SetProperty(TTP_CORNER_STYLE, style);
        tip.SetProperty(TTP_BORDER_WIDTH, 0.01);
        tip.SetProperty(TTP_BORDER_COLOR, colour(wxColour(0, 0, 255)));
        tip.SetProperty(TTP_FILL_COLOR, colour(wxColour(0, 255, 0)));
        std::unique_ptr<wxBitmap> box(tip.DrawBox(wxVariant(), 0));
        ASSERT_TRUE(box);
        const wxImage image = box->ConvertToImage();
        EXPECT_TRUE(rowsWith(image, wxColour(0, 0, 255)).empty()) << style;
        EXPECT_EQ(style != 5, image.GetAlpha(image.GetWidth() / 2, 12) > 200) << style;
        // Rounded and cut corners leave the very corner empty.
        if (style != 5)
        {
            EXPECT_EQ(0, image.GetAlpha(0, 10)) << style;
        }
    }
}
