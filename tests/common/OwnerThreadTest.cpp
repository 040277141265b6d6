// The owner thread of an object the window thread owns: who may change it, and the one assertion a change on
// another thread gives.
#include "common/OwnerThread.h"

#include <gtest/gtest.h>
#include <wx/debug.h>

#include <atomic>
#include <string>
#include <thread>

namespace {
std::atomic<int> g_asserts{0};
std::string g_message;

void countAssert(const wxString&, int, const wxString&, const wxString&, const wxString& message)
{
    if (g_asserts++ == 0)
        g_message = message.ToStdString();
}

/// Runs `call` on a thread of its own and waits for it.
template <class Call> void onAnotherThread(Call call)
{
    std::thread other(call);
    other.join();
}
} // namespace

TEST(OwnerThread, OnlyTheBoundThreadMayChangeTheObjectAndTheFirstChangeElsewhereIsTold)
{
    const wxAssertHandler_t previous = wxSetAssertHandler(countAssert);
    g_asserts = 0;
    g_message.clear();

    OwnerThread owner;
    bool elsewhere = false;
    // Unbound: every thread.
    EXPECT_TRUE(owner.mayChange());
    onAnotherThread([&] { elsewhere = owner.mayChange(); });
    EXPECT_TRUE(elsewhere);

    owner.bindToThisThread();
    EXPECT_TRUE(owner.mayChange());
    owner.check("a change on the owner's thread");
    EXPECT_EQ(g_asserts, 0);
    onAnotherThread([&] {
        elsewhere = owner.mayChange();
        owner.check("SymbolMgr::clear");
        owner.check("SymbolMgr: a symbol registered");
    });
    EXPECT_FALSE(elsewhere);
    EXPECT_EQ(g_asserts, 1) << "the first change on another thread is told, once";
    EXPECT_NE(g_message.find("SymbolMgr::clear on a thread other than the one that owns the object"),
              std::string::npos)
        << g_message;

    // A copy is made for another user: it belongs to no thread until it is bound.
    const OwnerThread copy(owner);
    onAnotherThread([&] { elsewhere = copy.mayChange(); });
    EXPECT_TRUE(elsewhere);

    // Bound again by another thread, the object is that thread's, and a change on this one is told anew.
    onAnotherThread([&] { owner.bindToThisThread(); });
    EXPECT_FALSE(owner.mayChange());
    owner.check("STDataMgrFacade::process");
    EXPECT_EQ(g_asserts, 2);

    wxSetAssertHandler(previous);
}
