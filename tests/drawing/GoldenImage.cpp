/*
 * Compares a drawn image with a stored PNG pixel by pixel and reports the outcome as a gtest
 * result. MatchesGolden registers the PNG handler, finds the reference through ReferencePath, and
 * then either writes it or loads and compares it, depending on the environment. A pixel is judged
 * by its largest channel difference, and the actual and diff images go to OutputDir only when too
 * many pixels are off. DifferingPixels is a separate count over colour data that reads and writes
 * no files.
 */
#include "tests/drawing/GoldenImage.h"

#include <wx/filename.h>
#include <wx/stdpaths.h>
#include <wx/utils.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace golden {
namespace {

// The lookup keeps repeated calls from adding a second handler. wxImage takes ownership of the one
// added.
void ensurePngHandler()
{
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
}

bool updating()
{
    // Only the exact value "1" turns on writing; "0", "true" or an unset variable leaves the
    // comparison on.
    const char* value = std::getenv("QUOR_UPDATE_GOLDEN");
    return value && std::strcmp(value, "1") == 0;
}

// An image without alpha counts as opaque, so it matches a reference whose alpha is 255
// throughout.
unsigned char alphaAt(const wxImage& image, int x, int y)
{
    return image.HasAlpha() ? image.GetAlpha(x, y) : 255;
}

} // namespace

wxString ReferencePath(const wxString& name)
{
    // The module's data folder sits beside its golden folder; resolved lexically, the data folder need
    // not exist.
    wxFileName dir = wxFileName::DirName(QUOR_TEST_DATA_DIR);
    // For example, tests/drawing/data becomes tests/drawing and then tests/drawing/golden.
    dir.RemoveLastDir();
    dir.AppendDir("golden");
    return wxFileName(dir.GetPath(), name + ".png").GetFullPath();
}

wxString OutputDir()
{
    // GetPath leaves out the executable's own name, so /b/tests gives /b/golden-out.
    wxFileName exe(wxStandardPaths::Get().GetExecutablePath());
    exe.AppendDir("golden-out");
    return exe.GetPath();
}

::testing::AssertionResult MatchesGolden(const wxImage& actual, const wxString& name, const Options& options)
{
    ensurePngHandler();
    // Checked ahead of the update branch, so an invalid image never replaces a reference.
    if (!actual.IsOk())
        return ::testing::AssertionFailure() << "no image to compare with golden \"" << name << "\"";
    const wxString reference = ReferencePath(name);

    if (updating())
    {
        wxFileName::Mkdir(wxFileName(reference).GetPath(), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
        if (!actual.SaveFile(reference, wxBITMAP_TYPE_PNG))
            return ::testing::AssertionFailure() << "cannot write golden " << reference;
        return ::testing::AssertionSuccess() << "golden " << reference << " written";
    }

    wxImage expected;
    if (!wxFileName::FileExists(reference) || !expected.LoadFile(reference, wxBITMAP_TYPE_PNG))
        return ::testing::AssertionFailure()
               << "no golden " << reference << " (run with QUOR_UPDATE_GOLDEN=1 to make it from this build)";

    // The loops below index both images with the actual image's coordinates, so the sizes must
    // agree first.
    if (expected.GetSize() != actual.GetSize())
        return ::testing::AssertionFailure()
               << "golden \"" << name << "\" is " << expected.GetWidth() << "x" << expected.GetHeight()
               << ", the image " << actual.GetWidth() << "x" << actual.GetHeight();

    const int w = actual.GetWidth();
    const int h = actual.GetHeight();
    // The pixels start uninitialised; both branches of the loop set one, so none is left
    // undefined.
    wxImage diff(w, h, false);
    size_t differing = 0;
    int worst = 0;
    int firstX = -1, firstY = -1;
    for (int y = 0; y < h; ++y)
    {
        for (int x = 0; x < w; ++x)
        {
            const int channels[4][2] = {{actual.GetRed(x, y), expected.GetRed(x, y)},
                                        {actual.GetGreen(x, y), expected.GetGreen(x, y)},
                                        {actual.GetBlue(x, y), expected.GetBlue(x, y)},
                                        {alphaAt(actual, x, y), alphaAt(expected, x, y)}};
            // The largest of the four channel differences: (10,20,30,255) against (12,20,25,255)
            // gives 5.
            int delta = 0;
            for (const auto& c : channels)
                delta = std::max(delta, std::abs(c[0] - c[1]));
            worst = std::max(worst, delta);
            // A difference equal to the tolerance still passes; with the default of 2, a pixel
            // counts from 3 on.
            if (delta > options.tolerance)
            {
                if (differing == 0)
                {
                    firstX = x;
                    firstY = y;
                }
                ++differing;
                diff.SetRGB(x, y, 255, 0, 0);
            }
            else
            {
                // Black gives 192 and white 192 + 765 / 12 = 255, so matching pixels stay pale,
                // the value fits a byte, and the red ones stand out.
                const unsigned char grey = static_cast<unsigned char>(
                    192 + (actual.GetRed(x, y) + actual.GetGreen(x, y) + actual.GetBlue(x, y)) / 12);
                diff.SetRGB(x, y, grey, grey, grey);
            }
        }
    }
    // The budget is inclusive: with the default of 8, eight differing pixels pass and nine fail.
    if (differing <= options.pixelBudget)
        return ::testing::AssertionSuccess();

    const wxString out = OutputDir();
    wxFileName::Mkdir(out, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    const wxString actualPath = wxFileName(out, name + ".actual.png").GetFullPath();
    const wxString diffPath = wxFileName(out, name + ".diff.png").GetFullPath();
    actual.SaveFile(actualPath, wxBITMAP_TYPE_PNG);
    diff.SaveFile(diffPath, wxBITMAP_TYPE_PNG);
    return ::testing::AssertionFailure()
           << differing << " pixels of golden \"" << name << "\" differ by more than " << options.tolerance
           << " (budget " << options.pixelBudget << ", largest difference " << worst << ", first at "
           << firstX << "," << firstY << "); actual " << actualPath << ", diff " << diffPath;
}

size_t DifferingPixels(const wxImage& a, const wxImage& b, int tolerance)
{
    // With unlike sizes the larger area is returned: 4x4 against 2x3 gives 16.
    if (a.GetSize() != b.GetSize())
        return static_cast<size_t>(std::max(a.GetWidth() * a.GetHeight(), b.GetWidth() * b.GetHeight()));
    const unsigned char* p = a.GetData();
    const unsigned char* q = b.GetData();
    const size_t pixels = static_cast<size_t>(a.GetWidth()) * a.GetHeight();
    // The break below makes a pixel count once, however many of its three channels differ.
    size_t n = 0;
    for (size_t i = 0; i < pixels; ++i)
        for (size_t c = 3 * i; c < 3 * i + 3; ++c)
            if (std::abs(p[c] - q[c]) > tolerance)
            {
                ++n;
                break;
            }
    return n;
}

} // namespace golden
