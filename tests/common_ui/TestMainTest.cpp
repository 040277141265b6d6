// The window test harness itself: a library assertion must fail the running test, not open a dialog
// that nobody under the virtual X server will ever close.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <wx/debug.h>

TEST(WindowTestHarness, LibraryAssertionFailsTheTest)
{
    EXPECT_NONFATAL_FAILURE(wxFAIL_MSG("deliberate"), "deliberate");
}

TEST(WindowTestHarness, LibraryAssertionFailsTheTestWithItsPlace)
{
    // The failure carries the file and line of the assertion, so the report leads to it.
    testing::TestPartResultArray results;
    int line = 0;
    {
        testing::ScopedFakeTestPartResultReporter reporter(
            testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
        line = __LINE__ + 1;
        wxFAIL_MSG("placed");
    }
    ASSERT_EQ(results.size(), 1);
    const testing::TestPartResult& result = results.GetTestPartResult(0);
    EXPECT_TRUE(result.failed());
    EXPECT_NE(std::string(result.file_name()).find("TestMainTest.cpp"), std::string::npos)
        << result.file_name();
    EXPECT_EQ(result.line_number(), line);
    EXPECT_NE(std::string(result.message()).find("placed"), std::string::npos) << result.message();
}

TEST(WindowTestHarness, LibraryAssertionOnAWorkerThreadFailsTheTest)
{
    EXPECT_NONFATAL_FAILURE_ON_ALL_THREADS(std::thread([] { wxFAIL_MSG("from a worker"); }).join(),
                                           "from a worker");
}
