// The bar slider: rows under the pointer, clamping and the scroll event of every click, the highlight of
// the value's and the hovered bar, and the wedge of bars, on a real host panel.
#include "tests/canvas/CanvasTestSupport.h"

#include "canvas/bcBarSlider.h"
#include "common/DirHelper.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

using namespace canvastest;

namespace {

class BarSliderWidget : public ::testing::Test
{
protected:
    void SetUp() override
    {
        BitmapCanvasSystemSettings::Init(-1);
        DirHelper::SetPath(DH_FONTS, fonts.path());
        f.panel->Bind(wxEVT_SCROLL_CHANGED, [this](wxScrollEvent& e) { clicks.push_back(e.GetPosition()); });
    }
    void send(wxEventType type, int x, int y)
    {
        wxMouseEvent e = mouse(type, x, y);
        f.panel->ProcessWindowEvent(e);
        f.pump();
    }
    // Red over green in the middle of the row of bar k from the top, at the left end of the bars.
    static bool highlighted(const wxImage& image, int k)
    {
        const int y = int(3 + (k + 0.4) * 93.0 / 18);
        return image.GetRed(6, y) > image.GetGreen(6, y);
    }

    DirHelper::Scope scope;
    TempDir fonts;
    HostFixture f;
    std::vector<int> clicks;
};

TEST_F(BarSliderWidget, RowsUnderThePointer)
{
    auto* bars = new bcBarSlider(f.panel, 1, 1, 18, 5, 0, wxPoint(0, 0));
    bars->SetProperty(BCBS_GAP, 2L, true);
    EXPECT_EQ(bars->GetSize().width, 100.0);
    EXPECT_EQ(bars->GetSize().height, 100.0);
    const double row = 93.0 / 18; // (99 - 2 * 3) / 18
    struct Case
    {
        double y;
        long value;
    };
    for (const Case c : {Case{1, 18}, Case{3 + 0.5 * row, 18}, Case{3 + 1.5 * row, 17},
                         Case{3 + 17.5 * row, 1}, Case{99, 0}})
        EXPECT_EQ(bars->GetValue(wxPoint(60, int(c.y))), c.value) << c.y;
    EXPECT_EQ(bars->GetValue(wxPoint(0, 40)), bars->GetValue(wxPoint(95, 40))) << "x does not matter";

    // Too small for its margins: no rows to divide, and no fault.
    auto* tiny = new bcBarSlider(f.panel, 2, 1, 18, 5, 0, wxPoint(200, 0), wxSize(7, 7));
    EXPECT_EQ(tiny->GetValue(wxPoint(1, 1)), 18);
}

TEST_F(BarSliderWidget, ClicksClampAndAlwaysPost)
{
    auto* bars = new bcBarSlider(f.panel, 3, 1, 18, 5, 0, wxPoint(10, 10));
    const double row = 93.0 / 18;
    send(wxEVT_LEFT_DOWN, 50, 10 + 2);                  // top margin
    send(wxEVT_LEFT_DOWN, 50, 10 + 98);                 // bottom margin
    send(wxEVT_LEFT_DOWN, 50, 10 + int(3 + 5.5 * row)); // row of 13
    send(wxEVT_LEFT_DOWN, 50, 10 + int(3 + 5.5 * row)); // the same again
    EXPECT_EQ(clicks, (std::vector<int>{18, 1, 13, 13}));
    EXPECT_EQ(bars->GetValue(), 13);

    bars->ChangeValue(40);
    EXPECT_EQ(bars->GetValue(), 40) << "no clamping from outside";
    EXPECT_EQ(clicks.size(), 4u);
    bars->SetMinValue(30);
    bars->SetMaxValue(20);
    bars->SetValue(25);
    EXPECT_EQ(bars->GetValue(), 20) << "a minimum above the maximum yields the maximum";
}

TEST_F(BarSliderWidget, ValueAndHoveredBarsAreHighlighted)
{
    auto* bars = new bcBarSlider(f.panel, 4, 1, 18, 14, 0, wxPoint(0, 0));
    bars->SetProperty(BCBS_GAP, 2L, true);
    const wxImage before = *bars->GetImage();
    EXPECT_TRUE(highlighted(before, 4)) << "14 is the fifth bar from the top";
    EXPECT_FALSE(highlighted(before, 0));
    EXPECT_FALSE(highlighted(before, 17));
    // The wedge: the top bar reaches further right than the bottom bar.
    EXPECT_GT(before.GetGreen(80, int(3 + 0.4 * 93.0 / 18)), 60);
    EXPECT_EQ(before.GetGreen(80, int(3 + 17.4 * 93.0 / 18)), 255)
        << "backdrop right of the short bottom bar";

    send(wxEVT_MOTION, 90, int(3 + 0.5 * 93.0 / 18));
    ASSERT_FALSE(bars->GetHovered().IsNull());
    EXPECT_EQ(bars->GetHovered().GetLong(), 18);
    EXPECT_TRUE(highlighted(*bars->GetImage(), 0));
    EXPECT_TRUE(highlighted(*bars->GetImage(), 4));

    send(wxEVT_MOTION, 300, 250);
    EXPECT_TRUE(bars->GetHovered().IsNull());
    EXPECT_FALSE(highlighted(*bars->GetImage(), 0));

    bars->SetMinValue(19);
    EXPECT_FALSE(highlighted(*bars->GetImage(), 4)) << "no bars when the minimum exceeds the maximum";
}

} // namespace
