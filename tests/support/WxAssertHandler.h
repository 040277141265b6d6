// The library's assertions inside the test executables: a failed wxASSERT fails the running test with its
// message and place instead of opening a dialog (a window test would wait for a click that never comes
// under the virtual X server, until the CTest time-out). One that fires while no test runs (the
// application's start, the clean-up after the last test) is printed and makes the executable fail.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <wx/debug.h>
#include <wx/string.h>

namespace quor_test {

inline std::atomic<bool>& AssertOutsideTests()
{
    static std::atomic<bool> fired{false};
    return fired;
}

inline void FailTestOnAssert(const wxString& file, int line, const wxString& func, const wxString& cond,
                             const wxString& msg)
{
    const std::string text = "wxWidgets assertion in " + std::string(func.utf8_str().data()) + ": " +
                             std::string(cond.utf8_str().data()) + (msg.empty() ? "" : " - ") +
                             std::string(msg.utf8_str().data());
    if (::testing::UnitTest::GetInstance()->current_test_info() == nullptr)
    {
        fprintf(stderr, "%s:%d: %s (outside any test)\n", file.utf8_str().data(), line, text.c_str());
        AssertOutsideTests() = true;
        return;
    }
    ADD_FAILURE_AT(file.utf8_str().data(), line) << text;
}

// Installs the handler; called before the application object exists, so its start is covered too.
inline void InstallAssertHandler()
{
    wxSetAssertHandler(FailTestOnAssert);
}

// The executable's exit code: the tests' own, or a failure when an assertion fired outside them.
inline int ExitCode(int testsResult)
{
    return testsResult != 0 ? testsResult : (AssertOutsideTests() ? 1 : 0);
}

} // namespace quor_test
