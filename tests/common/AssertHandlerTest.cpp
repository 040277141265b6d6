// A failed assertion reaches the program log; only a debug build goes on to ask the user, and a handler
// installed before the program's (a test harness's) still hears of it.
#include "common/AssertHandler.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <wx/debug.h>

namespace {
int g_asked = 0;
int g_harness = 0;

void asker(const wxString&, int, const wxString&, const wxString&, const wxString&)
{
    ++g_asked;
}

void harness(const wxString&, int, const wxString&, const wxString&, const wxString&)
{
    ++g_harness;
}
} // namespace

TEST(AssertHandler, AnAssertionIsLoggedAndOnlyADebugBuildAsksTheUser)
{
    const struct
    {
        const char* name;
        wxAssertHandler_t before;
        bool askUser;
        int asked;
        int harnessCalls;
    } cases[] = {
        {"release build", asker, false, 0, 0},
        {"debug build", asker, true, 1, 0},
        {"release build under a test harness", harness, false, 0, 1},
    };
    const wxAssertHandler_t original = wxSetAssertHandler(nullptr);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        g_asked = 0;
        g_harness = 0;
        LogCapture log;
        wxSetAssertHandler(c.before);
        AssertHandler::Install(c.askUser, asker);
        wxFAIL_MSG("a value out of its range");
        EXPECT_EQ(log.count("assertion failed in"), 1) << log.text();
        EXPECT_EQ(log.count("AssertHandlerTest.cpp:"), 1) << log.text();
        EXPECT_EQ(log.count("(a value out of its range)"), 1) << log.text();
        EXPECT_EQ(g_asked, c.asked);
        EXPECT_EQ(g_harness, c.harnessCalls);
        wxSetAssertHandler(nullptr);
    }
    wxSetAssertHandler(original);
}
