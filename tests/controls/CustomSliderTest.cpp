// The themed slider: the built-in thumb pictures, band tracks from colours and from a caller's painter,
// the refused themes, and the thumb's place along the range (also an empty range).
#include "controls/CustomSlider.h"
#include "tests/support/EventLoop.h"

#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/panel.h>

namespace {
// Results are read off the slider itself: pixels of its thumb and track bitmaps, the bands handed
// to a recording painter, and the rectangle from GetTickRect(). Make() places sliders of a fixed
// size on a shown frame, and cases then work out expected lengths from the client size they read
// back. Where a bitmap is read after SetTheme(), HasTheme() is asserted first, since a theme can
// be refused. RecordBand writes to the file-wide `painted`, which a case has to clear before use.
class CustomSliderTest : public ::testing::Test
{
protected:
    CustomSliderTest()
    {
        frame = new wxFrame(nullptr, wxID_ANY, "sliders", wxPoint(0, 0), wxSize(400, 200));
        panel = new wxPanel(frame);
        frame->Show();
    }
    ~CustomSliderTest() override { frame->Destroy(); }

    CustomSlider* Make(long style, int lo = 0, int hi = 100, int value = 0)
    {
        const wxSize size = style & wxSL_VERTICAL ? wxSize(40, 200) : wxSize(200, 40);
        auto* slider = new CustomSlider(panel, wxID_ANY, value, lo, hi, wxPoint(0, 0), size, style);
        slider->SetSize(size);
        return slider;
    }
    static wxColour Pixel(const wxBitmap& bitmap, int x, int y)
    {
        // Converts the whole bitmap for a single pixel, which costs little with the small tracks
        // read here.
        const wxImage image = bitmap.ConvertToImage();
        return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
    }

    wxFrame* frame;
    wxPanel* panel;
};

// File-wide because RecordBand is a plain function and has no fixture to write to.
std::vector<std::pair<wxRect, int>> painted;
void RecordBand(wxDC&, const wxRect& band, int value)
{
    painted.emplace_back(band, value);
}
} // namespace

TEST_F(CustomSliderTest, BuiltInThumbsHaveTheirSizeColoursAndMask)
{
    const wxImage h = CustomSlider::ThumbImage(true);
    ASSERT_EQ(h.GetWidth(), 11);
    ASSERT_EQ(h.GetHeight(), 21);
    // The thumb looks raised: white at the left edge, the face colour inside, a grey column at x 9
    // and the dark edge at x 10.
    EXPECT_EQ(wxColour(h.GetRed(0, 0), h.GetGreen(0, 0), h.GetBlue(0, 0)), wxColour(0xFF, 0xFF, 0xFF));
    EXPECT_EQ(wxColour(h.GetRed(10, 0), h.GetGreen(10, 0), h.GetBlue(10, 0)), wxColour(0x40, 0x40, 0x40));
    EXPECT_EQ(wxColour(h.GetRed(4, 5), h.GetGreen(4, 5), h.GetBlue(4, 5)), wxColour(0xD4, 0xD0, 0xC8));
    EXPECT_EQ(wxColour(h.GetRed(9, 5), h.GetGreen(9, 5), h.GetBlue(9, 5)), wxColour(0x80, 0x80, 0x80));
    // The tip: only the centre of the last row is drawn.
    ASSERT_TRUE(h.HasMask());
    EXPECT_TRUE(h.IsTransparent(4, 20));
    EXPECT_FALSE(h.IsTransparent(5, 20));
    EXPECT_TRUE(h.IsTransparent(6, 20));

    const wxImage v = CustomSlider::ThumbImage(false);
    ASSERT_EQ(v.GetWidth(), 21);
    ASSERT_EQ(v.GetHeight(), 11);
    // Width and height are swapped and the point faces right: column 20 is open at the top but
    // drawn at row 4, and the bottom row ends at x 15.
    EXPECT_TRUE(v.IsTransparent(20, 0));
    EXPECT_FALSE(v.IsTransparent(20, 4));
    EXPECT_FALSE(v.IsTransparent(15, 10));
    EXPECT_TRUE(v.IsTransparent(16, 10));
}

TEST_F(CustomSliderTest, ColourBandsFillTheTrackAtTheirValues)
{
    CustomSlider* slider = Make(wxSL_HORIZONTAL);
    const int length = slider->GetClientSize().x;
    // Keeps the band borders far enough apart for the pixel offsets used below.
    ASSERT_GT(length, 100);
    // Two end values make three bands, so three colours are needed; the last band runs from 50 to
    // the end of the track.
    wxArrayInt ends;
    ends.Add(25);
    ends.Add(50);
    slider->SetTheme(ends, wxColourArr{*wxRED, *wxGREEN, *wxBLUE});
    ASSERT_TRUE(slider->HasTheme());
    const wxBitmap& track = *slider->GetTrackBitmap();
    EXPECT_EQ(track.GetWidth(), length);
    EXPECT_EQ(track.GetHeight(), 4);
    // The fraction is cut off, not rounded. A length of 200 puts the borders at 50 and 100.
    const int e1 = static_cast<int>(0.25 * length);
    const int e2 = static_cast<int>(0.5 * length);
    // The middle rows: the outline's edge pixels are the drawing layer's to smooth.
    for (int y : {1, 2})
    {
        EXPECT_EQ(Pixel(track, 1, y), *wxRED);
        EXPECT_EQ(Pixel(track, e1 - 1, y), *wxRED);
        // The border pixel already belongs to the next band: at a length of 200, pixel 49 is red
        // and pixel 50 green.
        EXPECT_EQ(Pixel(track, e1, y), *wxGREEN);
        // Around the second border the two nearest pixels, e2 - 1 and e2, are left unchecked.
        EXPECT_EQ(Pixel(track, e2 - 2, y), *wxGREEN);
        EXPECT_EQ(Pixel(track, e2 + 1, y), *wxBLUE);
        EXPECT_EQ(Pixel(track, length - 2, y), *wxBLUE);
    }
    EXPECT_EQ(slider->GetThumbBitmap()->GetHeight(), 21);
}

TEST_F(CustomSliderTest, PainterBandsGetTheirEndValuesAndTheLastTheMaximum)
{
    CustomSlider* slider = Make(wxSL_VERTICAL | wxSL_LEFT, -50, 50);
    const int length = slider->GetClientSize().y;
    wxArrayInt ends;
    ends.Add(0);
    // The list is shared by the whole file, so bands of an earlier run would spoil the count.
    painted.clear();
    slider->SetTheme(ends, RecordBand);
    ASSERT_TRUE(slider->HasTheme());
    ASSERT_EQ(painted.size(), 2u);
    EXPECT_EQ(painted[0].second, 0);
    // 0 lies halfway from -50 to 50, so the first band covers half the track: for a length of 200,
    // rows 0 to 99.
    EXPECT_EQ(painted[0].first, wxRect(0, 0, 4, length / 2));
    // No end value was given for the last band, so it gets the slider's maximum.
    EXPECT_EQ(painted[1].second, 50);
    // Taking the rest as length - length / 2 gives the odd pixel to the last band, so the bands
    // cover the track without a gap.
    EXPECT_EQ(painted[1].first, wxRect(0, length / 2, 4, length - length / 2));
    EXPECT_EQ(slider->GetTrackBitmap()->GetWidth(), 4);
    // Mirrored for a left-pointing thumb: the point is at the left edge now.
    const wxImage thumb = slider->GetThumbBitmap()->ConvertToImage();
    EXPECT_EQ(thumb.GetWidth(), 21);
    EXPECT_FALSE(thumb.IsTransparent(0, 5));
    EXPECT_TRUE(thumb.IsTransparent(0, 0));
}

TEST_F(CustomSliderTest, ThemesThatDoNotFitLeaveTheNativeSlider)
{
    CustomSlider* slider = Make(wxSL_HORIZONTAL);
    // A fitting theme comes first, so the refusal below shows that a bad one also drops the theme
    // already in place.
    slider->SetTheme(wxBitmap(10, 4), wxBitmap(11, 21));
    ASSERT_TRUE(slider->HasTheme());
    wxArrayInt ends;
    ends.Add(30);
    slider->SetTheme(ends, wxColourArr{*wxRED}); // one colour short
    EXPECT_FALSE(slider->HasTheme());
    // Without any end value there is no band to paint, and this is refused too.
    slider->SetTheme(wxArrayInt(), RecordBand);
    EXPECT_FALSE(slider->HasTheme());
}

TEST_F(CustomSliderTest, ThumbRectangleFollowsTheValue)
{
    CustomSlider* slider = Make(wxSL_HORIZONTAL, 0, 100, 0);
    slider->SetTheme(wxBitmap(50, 4), wxBitmap(11, 21));
    const int cw = slider->GetClientSize().x;
    wxRect r;
    for (int value : {0, 37, 100})
    {
        slider->SetValue(value);
        EXPECT_EQ(slider->GetValue(), value);
        slider->GetTickRect(r);
        // Travel is the client length less 26, starting at 13, and 5 leads from the centre of the
        // 11 pixel thumb to its left edge. With a length of 200, value 37 gives 13 + 64 - 5 = 72.
        EXPECT_EQ(r.x, 13 + static_cast<int>(value / 100.0 * (cw - 26)) - 5) << value;
        // The rectangle is one pixel larger than the thumb bitmap each way: 12 by 22 for 11 by 21.
        EXPECT_EQ(r.width, 12);
        EXPECT_EQ(r.height, 22);
    }

    CustomSlider* vertical = Make(wxSL_VERTICAL, 10, 20, 15);
    vertical->SetTheme(wxBitmap(4, 50), wxBitmap(21, 11));
    vertical->GetTickRect(r);
    // 15 is halfway between 10 and 20, hence 0.5; the place depends on the distance from the
    // minimum, not on the bare value.
    EXPECT_EQ(r.y, 13 + static_cast<int>(0.5 * (vertical->GetClientSize().y - 26)) - 5);
    EXPECT_EQ(r.width, 22);
}

TEST_F(CustomSliderTest, AnEmptyRangePutsEverythingAtItsStart)
{
    // Minimum and maximum are equal, so value over range would divide by zero; the slider has to
    // fall back to the start.
    CustomSlider* slider = Make(wxSL_HORIZONTAL, 5, 5, 5);
    wxArrayInt ends;
    ends.Add(5);
    slider->SetTheme(ends, wxColourArr{*wxRED, *wxBLUE});
    ASSERT_TRUE(slider->HasTheme());
    // The first band ends where it begins, so the very first pixel already has the colour of the
    // second.
    EXPECT_EQ(Pixel(*slider->GetTrackBitmap(), 0, 0), *wxBLUE);
    wxRect r;
    slider->GetTickRect(r);
    EXPECT_EQ(r.x, 13 - 5);
    // Painting an empty range with a theme must not fail either.
    slider->Refresh();
    // Refresh() only marks the window; Update() makes it paint now, while the case is still
    // running.
    slider->Update();
}
