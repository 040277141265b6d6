// The help box: its layout figures for both drawers, long lists kept inside the box, and the bitmap
// drawn from a real profile holding the whole box with its border.
#include "common/DirHelper.h"
#include "config/wxSqliteHelper.h"
#include "hotkeys/HotKeyManager.h"
#include "hotkeys/HotKeyStore.h"
#include "hotkeys/HotkeyHelper.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <wx/image.h>
#include <wx/wxsqlite3.h>

#include <memory>

TEST(HotkeyHelpBox, LayoutFiguresOfTheBitmapAndTheGlBox)
{
    const wxVariantHash none;
    const HotkeyHelpLayout agg = HotkeyHelpLayout::Make(none, 12, 2, 60, 40, 0, 0);
    EXPECT_DOUBLE_EQ(agg.width, 132);
    EXPECT_DOUBLE_EQ(agg.height, 48);
    ASSERT_EQ(agg.baselines.size(), 2u);
    EXPECT_NEAR(agg.baselines[0], 17.8, 1e-9);
    EXPECT_NEAR(agg.baselines[1], 31.6, 1e-9);
    EXPECT_DOUBLE_EQ(agg.titleX, 4);
    EXPECT_DOUBLE_EQ(agg.keyX, 68);
    EXPECT_EQ(agg.OuterBox(), wxRect(0, 0, 133, 49));
    EXPECT_EQ(agg.borderColor, wxColour(0, 0, 0, 255));
    EXPECT_EQ(agg.backgroundColor, wxColour(255, 255, 255, 200));

    // Centred on (200, 100) with the GL text height: the corner keeps its fraction, the box snaps.
    HotkeyHelpLayout gl = HotkeyHelpLayout::Make(none, 10, 2, 60, 40, 0, 0);
    gl = HotkeyHelpLayout::Make(none, 10, 2, 60, 40, 200 - gl.width / 2, 100 - gl.height / 2);
    EXPECT_DOUBLE_EQ(gl.x, 134);
    EXPECT_DOUBLE_EQ(gl.y, 78);
    EXPECT_EQ(gl.OuterBox(), wxRect(134, 78, 133, 45));
    EXPECT_NEAR(gl.baselines[0], 93.5, 1e-9);
    EXPECT_DOUBLE_EQ(gl.keyX, 202);
    gl = HotkeyHelpLayout::Make(none, 10, 2, 60, 40, 134.5, 78.5);
    EXPECT_EQ(gl.OuterBox(), wxRect(134, 78, 134, 46));

    // The box grows with the 1.15 line spacing: the last line of a long list and its descent stay in.
    for (size_t n : {1u, 11u, 12u, 14u, 40u})
        for (double h : {10.0, 12.0, 20.0})
        {
            const HotkeyHelpLayout l = HotkeyHelpLayout::Make(none, h, n, 60, 40, 0, 0);
            EXPECT_LE(l.baselines.back() + 0.25 * h, l.y + l.height - l.padding - l.borderWidth)
                << n << " " << h;
            EXPECT_GE(l.height, n * h + 24);
        }
    // Given style keys replace the defaults; the empty list is a bare box.
    wxVariantHash style;
    style["padding"] = 4.0;
    style["borderWidth"] = 1.0;
    const HotkeyHelpLayout styled = HotkeyHelpLayout::Make(style, 12, 0, 0, 0, 0, 0);
    EXPECT_DOUBLE_EQ(styled.width, 46);
    EXPECT_DOUBLE_EQ(styled.height, 30);
    EXPECT_EQ(HotkeyHelpLayout::Make(none, 12, 0, 0, 0, 0, 0).OuterBox().GetSize(), wxSize(33, 25));
}

TEST(HotkeyHelpBox, TheBitmapHoldsTheWholeBoxAndItsBorder)
{
    DirHelper::Scope dirs;
    TempDir temp;
    DirHelper::SetPath(DH_HOTKEYS, temp.file("hotkeys"));
    wxHotKeyManager::RegisterDefaultProfile("TestHelpBox",
                                            {{"A", "Alpha", 'A', 0}, {"B", "Beta step", WXK_F5, 2}});
    wxHotKeyManager keys("TestHelpBox");
    const wxVariantHash style;
    std::unique_ptr<wxBitmap> box(HotkeyHelper::DrawHotkeyHelp(&keys, style));
    EXPECT_TRUE(style.empty());
    ASSERT_TRUE(box && box->IsOk());
    const wxImage image = box->ConvertToImage();
    ASSERT_TRUE(image.HasAlpha());
    // Texts were measured: the box is wider than the empty one, 2 lines high, with a border's margin.
    EXPECT_GT(image.GetWidth(), 33 + 4 + 20);
    EXPECT_EQ(image.GetHeight(), 49 + 4);
    // The border shows on every side: dark, opaque pixels in the middle of each edge.
    const int w = image.GetWidth(), h = image.GetHeight();
    for (const wxPoint p :
         {wxPoint(w / 2, 1), wxPoint(w / 2, h - 2), wxPoint(1, h / 2), wxPoint(w - 2, h / 2)})
    {
        EXPECT_LT(image.GetRed(p.x, p.y), 100) << p.x << "," << p.y;
        EXPECT_GT(image.GetAlpha(p.x, p.y), 150) << p.x << "," << p.y;
    }
    // Outside the rounded corner nothing is drawn; inside, the translucent white fill.
    EXPECT_LT(image.GetAlpha(0, 0), 60);
    EXPECT_NEAR(image.GetAlpha(w - 8, h / 2), 200, 30);
    wxSQLite3DbManager::cleanUp();
}
