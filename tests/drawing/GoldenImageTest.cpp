// The reference-image comparison itself: equal and nearly equal images pass, an image differing in more
// pixels than the budget fails and leaves its actual and diff images for inspection.
#include "tests/drawing/GoldenImage.h"

#include <wx/filename.h>

#include <cstdlib>

namespace {

wxImage checkerboard()
{
    wxImage image(16, 16, false);
    image.InitAlpha();
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
        {
            const unsigned char v = ((x / 4 + y / 4) % 2) ? 200 : 40;
            image.SetRGB(x, y, v, static_cast<unsigned char>(x * 16), static_cast<unsigned char>(y * 16));
            image.SetAlpha(x, y, static_cast<unsigned char>(255 - x));
        }
    return image;
}

TEST(GoldenImage, ComparesWithinToleranceAndBudget)
{
    const wxImage reference = checkerboard();
    ASSERT_TRUE(golden::MatchesGolden(reference, "golden-selftest"));
    if (std::getenv("QUOR_UPDATE_GOLDEN"))
        return; // regeneration writes whatever it is given

    wxImage nearly = reference.Copy();
    for (int x = 0; x < 16; ++x)
        nearly.SetAlpha(x, 3, static_cast<unsigned char>(nearly.GetAlpha(x, 3) - 2));
    nearly.SetRGB(5, 5, 255, 255, 255); // a single stray pixel fits the budget
    EXPECT_TRUE(golden::MatchesGolden(nearly, "golden-selftest"));

    wxImage different = reference.Copy();
    for (int x = 0; x < 16; ++x)
        different.SetAlpha(x, 8, 0);
    const wxString actualPath = wxFileName(golden::OutputDir(), "golden-selftest.actual.png").GetFullPath();
    wxRemoveFile(actualPath);
    const ::testing::AssertionResult result = golden::MatchesGolden(different, "golden-selftest");
    EXPECT_FALSE(result);
    EXPECT_NE(std::string(result.message()).find("16 pixels"), std::string::npos) << result.message();
    EXPECT_TRUE(wxFileName::FileExists(actualPath));
    EXPECT_TRUE(
        wxFileName::FileExists(wxFileName(golden::OutputDir(), "golden-selftest.diff.png").GetFullPath()));

    EXPECT_FALSE(golden::MatchesGolden(reference.Size(wxSize(8, 8), wxPoint()), "golden-selftest"));
    EXPECT_FALSE(golden::MatchesGolden(reference, "no-such-golden"));
}

} // namespace
