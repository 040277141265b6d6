// The window test harness itself: a library assertion must fail the running test, not open a dialog
// that nobody under the virtual X server will ever close.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <wx/debug.h>

TEST(WindowTestHarness, LibraryAssertionFailsTheTest)
{
    EXPECT_NONFATAL_FAILURE(wxFAIL_MSG("deliberate"), "deliberate");
}
