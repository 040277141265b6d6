// The bounded wait of the quick upgrade's steps for the device controller to hold the ECU again.
#include "tests/support/EventLoop.h"
#include "tests/wizards/QuickTestSupport.h"
#include "wizards/FirmwareDirector.h"
#include "wizards/quick/QFU_Steps.h"

#include <gtest/gtest.h>

#include <vector>

namespace {
/// A controller whose connection the test switches; nothing is ever sent on its line.
class SwitchedController : public QuickEcuController
{
public:
    // The path is never opened for traffic here: what the tests vary is only the answer of
    // isConnected(), so no ECU or pty is needed.
    SwitchedController() : QuickEcuController("/dev/null", ECUInfo::MODE_MEGATUNE) {}
    bool isConnected() const override { return connected; }
    bool connected = false;
};
} // namespace

TEST(QuickLinkWait, CallsBackOnceWithWhetherTheEcuConnectedWithinTheBound)
{
    struct Case
    {
        const char* name;
        bool connectedAtStart;
        int connectAfterMs; // < 0: never
        int boundMs;
        bool expected;
    };
    // Bounds are far from the connect times on purpose: in the second row the ECU arrives after
    // 400 ms of a 60000 ms bound, while the third gives up after 300 ms with the flag still false.
    const Case cases[] = {
        {"already connected", true, -1, 60000, true},
        {"connects while waiting", false, 400, 60000, true},
        {"never connects", false, -1, 300, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SwitchedController device;
        device.connected = c.connectedAtStart;
        FirmwareDirector director(nullptr, &device);
        QFU_LinkWait wait;
        std::vector<bool> calls;
        wait.start(&director, c.boundMs, [&](bool connected) { calls.push_back(connected); });
        if (c.connectAfterMs >= 0)
        {
            runEventLoopFor(c.connectAfterMs);
            EXPECT_TRUE(calls.empty()) << "no answer before the ECU is there";
            device.connected = true;
        }
        ASSERT_TRUE(runEventLoopUntil([&] { return !calls.empty(); }, 30000));
        // The loop keeps running after the first answer so that a repeated callback, from a timer
        // left going for instance, would be counted by the size check below.
        runEventLoopFor(400);
        ASSERT_EQ(calls.size(), 1u) << "one answer, then the wait is over";
        EXPECT_EQ(calls[0], c.expected);
        EXPECT_FALSE(wait.IsRunning());
    }
}

TEST(QuickLinkWait, TheAnswerMayStartTheNextWait)
{
    SwitchedController device;
    FirmwareDirector director(nullptr, &device);
    QFU_LinkWait wait;
    std::vector<bool> calls;
    // The callback restarts the very object that is calling it. The first wait runs out after 200
    // ms with false; the flag is then set before the second start, so that one must end with true.
    wait.start(&director, 200, [&](bool connected) {
        calls.push_back(connected);
        device.connected = true;
        wait.start(&director, 60000, [&](bool again) { calls.push_back(again); });
    });
    ASSERT_TRUE(runEventLoopUntil([&] { return calls.size() >= 2; }, 30000));
    runEventLoopFor(400);
    EXPECT_EQ(calls, (std::vector<bool>{false, true}));
}
