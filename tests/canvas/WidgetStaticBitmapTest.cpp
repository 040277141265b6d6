// The static bitmap widget: where the style bits put its image, sizes, replacing the image, and the cases
// with nothing to show.
#include "tests/canvas/CanvasTestSupport.h"

#include "canvas/bcStaticBitmap.h"

#include <gtest/gtest.h>

using namespace canvastest;

namespace {

// A solid green picture; the widget's canvas starts transparent, so opaque pixels are the picture's.
wxImage picture(int width, int height)
{
    wxImage image(width, height);
    image.SetRGB(wxRect(0, 0, width, height), 0, 160, 0);
    return image;
}

// The opaque part of a rendered image.
wxRect opaqueBox(const wxImage& image)
{
    int left = image.GetWidth(), top = image.GetHeight(), right = -1, bottom = -1;
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            if (image.GetAlpha(x, y) == 255)
            {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    return right < 0 ? wxRect() : wxRect(left, top, right - left + 1, bottom - top + 1);
}

class StaticBitmapWidget : public ::testing::Test
{
protected:
    HostFixture f;
};

TEST_F(StaticBitmapWidget, StyleBitsPlaceTheImageInsideTheWidget)
{
    struct Case
    {
        long style;
        wxSize widget;
        wxSize image;
        wxRect shown; // opaque part of the widget's image
    };
    const Case cases[] = {
        {0, wxSize(20, 20), wxSize(10, 6), wxRect(0, 0, 10, 6)},
        {BCSB_RIGHT, wxSize(20, 20), wxSize(10, 6), wxRect(10, 0, 10, 6)},
        {BCSB_BOTTOM, wxSize(20, 20), wxSize(10, 6), wxRect(0, 14, 10, 6)},
        {BCSB_RIGHT | BCSB_BOTTOM, wxSize(20, 20), wxSize(10, 6), wxRect(10, 14, 10, 6)},
        // Odd leftovers: the extra pixel goes right and below.
        {BCSB_HCENTER | BCSB_VCENTER, wxSize(20, 20), wxSize(9, 5), wxRect(5, 7, 9, 5)},
        // Centring wins over the edge bits.
        {BCSB_HCENTER | BCSB_RIGHT | BCSB_VCENTER | BCSB_BOTTOM, wxSize(20, 20), wxSize(10, 6),
         wxRect(5, 7, 10, 6)},
        // A larger image is clipped; its offset is halved toward zero (-3 gives -1).
        {BCSB_HCENTER | BCSB_VCENTER, wxSize(10, 10), wxSize(13, 13), wxRect(0, 0, 10, 10)},
        {BCSB_RIGHT, wxSize(10, 10), wxSize(13, 4), wxRect(0, 0, 10, 4)},
    };
    for (const Case& c : cases)
    {
        auto* w =
            new bcStaticBitmap(f.panel, -1, picture(c.image.x, c.image.y), wxPoint(0, 0), c.widget, c.style);
        ASSERT_NE(w->GetImage(), nullptr) << c.style;
        EXPECT_EQ(w->GetImage()->GetSize(), c.widget) << c.style;
        EXPECT_EQ(opaqueBox(*w->GetImage()), c.shown) << std::hex << c.style;
        EXPECT_FALSE(w->Focusable());
    }

    // The clipped centred image: the part shown starts one pixel into the picture. Mark that column.
    wxImage marked = picture(13, 13);
    marked.SetRGB(wxRect(1, 0, 1, 13), 200, 0, 0);
    auto* clipped =
        new bcStaticBitmap(f.panel, -1, marked, wxPoint(0, 0), wxSize(10, 10), BCSB_HCENTER | BCSB_VCENTER);
    EXPECT_EQ(clipped->GetImage()->GetRed(0, 5), 200);
    EXPECT_EQ(clipped->GetImage()->GetRed(1, 5), 0);
}

TEST_F(StaticBitmapWidget, DefaultSizeIsTheImagesAndANewImageKeepsTheSize)
{
    auto* w = new bcStaticBitmap(f.panel, 5, picture(16, 12), wxPoint(30, 40), wxDefaultSize, BCSB_HCENTER);
    EXPECT_EQ(w->GetRect(), wxRect(30, 40, 16, 12));
    EXPECT_EQ(opaqueBox(*w->GetImage()), wxRect(0, 0, 16, 12));

    f.panel->refreshed.clear();
    w->SetLabel(picture(6, 4));
    EXPECT_EQ(w->GetRect(), wxRect(30, 40, 16, 12));
    EXPECT_EQ(opaqueBox(*w->GetImage()), wxRect(5, 0, 6, 4));
    EXPECT_FALSE(f.panel->refreshed.empty()) << "the host is asked to repaint";

    // An empty image leaves only the transparent canvas.
    w->SetLabel(wxImage());
    ASSERT_NE(w->GetImage(), nullptr);
    EXPECT_EQ(opaqueBox(*w->GetImage()), wxRect());
}

TEST_F(StaticBitmapWidget, NothingToShowRendersNothing)
{
    auto* empty = new bcStaticBitmap(f.panel, -1, wxImage(), wxPoint(0, 0));
    EXPECT_EQ(empty->GetSize().width, 0.0);
    EXPECT_EQ(empty->GetImage(), nullptr);

    // Below one pixel nothing is drawn and the last look stays.
    auto* thin = new bcStaticBitmap(f.panel, -1, picture(4, 4), wxPoint(0, 0));
    const wxImage* before = thin->GetImage();
    ASSERT_NE(before, nullptr);
    thin->SetSize(0.5, 4);
    thin->SetLabel(picture(2, 2));
    EXPECT_EQ(thin->GetImage(), before);

    wxObject* byName = wxCreateDynamicObject("bcStaticBitmap");
    ASSERT_NE(byName, nullptr);
    auto* unattached = wxDynamicCast(byName, bcStaticBitmap);
    ASSERT_NE(unattached, nullptr);
    wxVariantIntHash props;
    unattached->Create(f.panel, props);
    EXPECT_EQ(unattached->GetParent(), nullptr);
    EXPECT_EQ(unattached->GetImage(), nullptr);
    delete unattached;
}

} // namespace
