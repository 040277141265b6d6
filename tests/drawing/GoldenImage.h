// Comparison of a drawn image with a reference PNG kept in the tests' "golden" folder
// (tests/<module>/golden/<name>.png beside the test sources).
//
// Channels (alpha included) may differ by `tolerance`; up to `pixelBudget` pixels may differ by more,
// which absorbs anti-aliasing noise from library updates. On failure the actual image and a diff image
// (differing pixels red over a faded copy) are written to "golden-out" beside the test executable and
// named in the failure message. With QUOR_UPDATE_GOLDEN=1 in the environment the reference is written
// from the actual image instead and the comparison passes; nothing else ever writes a reference.
#pragma once

#include <gtest/gtest.h>
#include <wx/image.h>
#include <wx/string.h>

namespace golden {

struct Options
{
    int tolerance = 2;
    size_t pixelBudget = 8;
};

::testing::AssertionResult MatchesGolden(const wxImage& actual, const wxString& name,
                                         const Options& options = {});

// Pixels of two images of one size whose colour channels differ by more than `tolerance` (all of them
// when the sizes differ).
size_t DifferingPixels(const wxImage& a, const wxImage& b, int tolerance = 2);

// Where references and failure output go; exposed for tests of the helper itself.
wxString ReferencePath(const wxString& name);
wxString OutputDir();

} // namespace golden
