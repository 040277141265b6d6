// The connector drawing under a real window: pin geometry, fills read back from painted pixels, the picture
// missing, and refused row counts.
#include "dialogs/outputs/EconosealPanel.h"
#include "common/DirHelper.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/settings.h>

#include <memory>
#include <stdexcept>

namespace {

class Econoseal : public ::testing::Test
{
protected:
    // The image handlers must be registered before a panel is built, since wxImage knows only BMP
    // by itself. The frame is never shown: it serves as parent, and the tests draw into a bitmap.
    void SetUp() override
    {
        wxInitAllImageHandlers();
        DirHelper::SetPath(DH_GRAPHICS, QUOR_TEST_DATA_DIR "/../../../resources/graphics");
        m_frame = new wxFrame(nullptr, wxID_ANY, "connector");
    }
    // The panels are local objects of the tests, so they are gone and detached before the frame,
    // which would otherwise delete its children, is destroyed.
    void TearDown() override { m_frame->Destroy(); }

    /// What the panel paints, as an image.
    static wxImage paint(EconosealPanel& panel)
    {
        const wxSize size = panel.GetSize();
        wxBitmap target(size.x, size.y, 24);
        {
            // The inner block ends the memory DC, and with it the selection of the bitmap, before
            // the bitmap is converted to an image.
            wxMemoryDC dc(target);
            panel.Draw(dc);
        }
        return target.ConvertToImage();
    }
    // Fractions of the position are cut off, and the point must lie inside the image, as no bounds
    // are checked here.
    static bool near(const wxImage& image, wxRealPoint at, const wxColour& colour, int tolerance = 40)
    {
        const int x = static_cast<int>(at.x);
        const int y = static_cast<int>(at.y);
        return std::abs(image.GetRed(x, y) - colour.Red()) <= tolerance &&
               std::abs(image.GetGreen(x, y) - colour.Green()) <= tolerance &&
               std::abs(image.GetBlue(x, y) - colour.Blue()) <= tolerance;
    }

    DirHelper::Scope m_scope;
    wxFrame* m_frame = nullptr;
};

} // namespace

TEST_F(Econoseal, PinGridOfTheTwoConnectors)
{
    struct Case
    {
        unsigned pins, rows, count;
        unsigned pin;
        double x, y;
    };
    // Pins are 28 apart, rows 20, and the second row is shifted right by 14. With 36 pins in 3
    // rows, pin 24 ends row two at 42 + 11 * 28 = 350. Pins that do not fill a row are dropped: 20
    // in 3 rows makes 6 each, 18 in all.
    const Case cases[] = {
        {36, 3, 36, 1, 28, 28}, {36, 3, 36, 13, 42, 48},  {36, 3, 36, 36, 336, 68}, {36, 3, 36, 24, 350, 48},
        {18, 3, 18, 7, 42, 48}, {18, 3, 18, 18, 168, 68}, {20, 3, 18, 18, 168, 68}, {12, 1, 12, 12, 336, 28},
    };
    for (const Case& c : cases)
    {
        EconosealPanel panel(m_frame, c.pins, c.rows);
        EXPECT_EQ(panel.GetPinCount(), c.count) << c.pins << "/" << c.rows;
        EXPECT_DOUBLE_EQ(panel.GetPinCentre(c.pin).x, c.x) << c.pins << " pin " << c.pin;
        EXPECT_DOUBLE_EQ(panel.GetPinCentre(c.pin).y, c.y) << c.pins << " pin " << c.pin;
        // Every pin lies inside the panel.
        const wxSize size = panel.GetSize();
        const wxRealPoint last = panel.GetPinCentre(panel.GetPinCount());
        EXPECT_GT(size.x, last.x + 10);
        EXPECT_GT(size.y, last.y + 10);
    }
}

TEST_F(Econoseal, FillsShowThroughThePictureAndOutOfRangePinsChangeNothing)
{
    EconosealPanel panel(m_frame, 36, 3);
    ASSERT_TRUE(panel.HasPicture());
    // The numbers would be drawn over the pin centres, which is where the colours are sampled.
    panel.ShowPinNumbers(false);
    const wxColour face = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);

    const wxImage empty = paint(panel);
    // 0 and 37 lie just outside the range 1 to 36. The painted bytes must equal those of the
    // untouched panel, three per pixel.
    panel.SetPinColor(0, *wxRED, true);
    panel.SetPinColor(37, *wxRED, true);
    EXPECT_TRUE(paint(panel).GetData() && memcmp(paint(panel).GetData(), empty.GetData(),
                                                 empty.GetWidth() * empty.GetHeight() * 3) == 0);

    panel.SetPinColor(13, *wxRED, false);
    EXPECT_TRUE(near(paint(panel), panel.GetPinCentre(13), *wxRED));
    panel.SetPinColor(13, *wxBLUE, false);
    wxImage image = paint(panel);
    EXPECT_TRUE(near(image, panel.GetPinCentre(13), *wxBLUE));
    // Pin 12 has the number next to 13, so a fill that landed one pin off would show here.
    EXPECT_TRUE(near(image, panel.GetPinCentre(12), face));
    // The black outline sits on the radius.
    const wxRealPoint c = panel.GetPinCentre(13);
    EXPECT_LT(image.GetRed(static_cast<int>(c.x + 10), static_cast<int>(c.y)), face.Red() - 50);

    panel.ClearPin(13);
    EXPECT_TRUE(near(paint(panel), panel.GetPinCentre(13), face));

    panel.SetPinColor(1, *wxGREEN, false);
    panel.SetPinColor(36, *wxGREEN, false);
    panel.ClearAllPin();
    image = paint(panel);
    for (unsigned pin = 1; pin <= 36; ++pin)
        EXPECT_TRUE(near(image, panel.GetPinCentre(pin), face)) << pin;
}

TEST_F(Econoseal, MissingPictureSizesFromThePinGrid)
{
    TempDir empty;
    DirHelper::SetPath(DH_GRAPHICS, empty.path());
    EconosealPanel panel(m_frame, 36, 3);
    EXPECT_FALSE(panel.HasPicture());
    EXPECT_EQ(panel.GetBestSize(), EconosealPanel::GridSize(36, 3));
    // The outermost centres plus a margin of 28: 350 + 28 = 378 wide and 68 + 28 = 96 high.
    EXPECT_EQ(panel.GetBestSize(), wxSize(378, 96));
    panel.SetPinColor(36, *wxRED, false);
    EXPECT_TRUE(near(paint(panel), panel.GetPinCentre(36), *wxRED));
}

TEST_F(Econoseal, NoRowsIsRefused)
{
    // Pins per row cannot be worked out with no rows, so the constructor throws, while GridSize()
    // answers with an empty size.
    EXPECT_THROW(EconosealPanel(m_frame, 36, 0), std::invalid_argument);
    EXPECT_EQ(EconosealPanel::GridSize(36, 0), wxSize(0, 0));
}
