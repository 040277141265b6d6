// The testing-mode interlocks: which requests go out, which are refused, and that every output switched on
// is switched off again on every way out.
#include "dialogs/outputs/OutputTestGuard.h"
#include "tests/support/RecordingSink.h"

#include <gtest/gtest.h>

namespace {

// Runs an OutputTestGuard against a recording sink, with no ECU behind it. The rig hands the guard
// lambdas that read its fields at each call, so a test can drop the link, turn the engine or
// change the user's answer between two requests. What the guard sends collects in the sink, and
// texts() lists it in sending order for comparison. The rig has to outlive its guard, which holds
// the sink's address and lambdas that capture the rig.
struct GuardRig
{
    bool connected = true;
    double rpm = 0;
    bool answer = true;
    int asked = 0;
    RecordingSink sink;

    std::unique_ptr<OutputTestGuard> make()
    {
        return std::make_unique<OutputTestGuard>(
            &sink, OutputTestGuard::EngineState{[this] { return connected; }, [this] { return rpm; }},
            [this](const wxString&) {
                ++asked;
                return answer;
            });
    }
    std::vector<wxString> texts() const
    {
        std::vector<wxString> out;
        for (const StringCommand* c : sink.all<StringCommand>())
        {
            // Checked here so that each test reading the texts also proves its commands were
            // posted with no pause after the write and no acknowledgement.
            EXPECT_EQ(c->sleepAfterWrite, 0u);
            EXPECT_FALSE(c->sendAck);
            out.push_back(c->text);
        }
        return out;
    }
};

using R = OutputTestGuard::Refusal;

} // namespace

TEST(OutputTestGuard, StartIsRefusedUnlessConnectedStoppedAndConfirmed)
{
    struct Case
    {
        bool connected;
        double rpm;
        bool answer;
        R expected;
        int asked;
    };
    // The count of questions shows the order of the checks: the user is asked only after link and
    // speed have passed, so the first three cases expect 0. A speed of -1 counts as running, just
    // as 850 does.
    const Case cases[] = {
        {false, 0, true, R::NotConnected, 0},  {true, 850, true, R::EngineRunning, 0},
        {true, -1, true, R::EngineRunning, 0}, {true, 0, false, R::NotConfirmed, 1},
        {true, 0, true, R::None, 1},
    };
    for (const Case& c : cases)
    {
        GuardRig rig;
        rig.connected = c.connected;
        rig.rpm = c.rpm;
        rig.answer = c.answer;
        auto guard = rig.make();
        EXPECT_EQ(guard->start(), c.expected) << c.connected << " " << c.rpm << " " << c.answer;
        EXPECT_EQ(guard->isTesting(), c.expected == R::None);
        EXPECT_EQ(rig.asked, c.asked);
        EXPECT_TRUE(rig.sink.commands.empty());
    }
}

TEST(OutputTestGuard, CommandsNeedTestingOnAndTheInterlocks)
{
    GuardRig rig;
    auto guard = rig.make();
    EXPECT_EQ(guard->switchOn(0, "on", "off"), R::TestingOff);
    ASSERT_EQ(guard->start(), R::None);
    // The interlocks are read again at each request, so having started on a stopped engine does
    // not carry over to a running one.
    rig.rpm = 1200;
    EXPECT_EQ(guard->switchOn(0, "on", "off"), R::EngineRunning);
    rig.rpm = 0;
    rig.connected = false;
    EXPECT_EQ(guard->switchOn(0, "on", "off"), R::NotConnected);
    EXPECT_TRUE(rig.sink.commands.empty());
    // A refusal leaves testing on: once the link is back the same guard accepts a request without
    // a second start().
    rig.connected = true;
    EXPECT_EQ(guard->switchOn(0, "on0", "off0"), R::None);
    EXPECT_TRUE(guard->switchOff(0));
    EXPECT_FALSE(guard->switchOff(0));
    EXPECT_EQ(rig.texts(), (std::vector<wxString>{"on0", "off0"}));
}

TEST(OutputTestGuard, EveryWayOutSwitchesEveryActiveOutputOff)
{
    enum Way
    {
        Stop,
        LinkLost,
        Destroyed
    };
    for (Way way : {Stop, LinkLost, Destroyed})
    {
        GuardRig rig;
        auto guard = rig.make();
        ASSERT_EQ(guard->start(), R::None);
        for (int key = 0; key < 8; ++key)
            ASSERT_EQ(guard->switchOn(key, wxString::Format("on%d", key), wxString::Format("off%d", key)),
                      R::None);
        // Key 3 goes off early, so the way out may send only the other seven. Eight on and eight
        // off texts make 16; a repeated off for key 3 would make 17.
        guard->switchOff(3);
        if (way == Stop)
            guard->stop();
        else if (way == LinkLost)
            guard->linkLost();
        else
            guard.reset();
        const std::vector<wxString> texts = rig.texts();
        int offs = 0;
        for (int key = 0; key < 8; ++key)
            offs += static_cast<int>(std::count(texts.begin(), texts.end(), wxString::Format("off%d", key)));
        EXPECT_EQ(offs, 8) << way;
        EXPECT_EQ(texts.size(), 16u) << way;
        // The destroyed case leaves a null pointer here, so only the sink can be examined for it.
        if (guard)
        {
            EXPECT_FALSE(guard->isTesting());
            EXPECT_EQ(guard->activeCount(), 0u);
        }
    }
}

TEST(OutputTestGuard, OutputChannelCommandFlipsTheInversionBitWhileOn)
{
    struct Case
    {
        int code;
        bool on;
        const char* text;
    };
    // Switching on flips bit 0x80 of the code: 0x12 goes out as 92 and 0x92 as 12, while off sends
    // the code as it is. Only the low byte is used, so 0x1FF gives ff.
    const Case cases[] = {
        {0x12, true, "Manmdh92bye"},  {0x12, false, "Manmdh12bye"},  {0x92, true, "Manmdh12bye"},
        {0x92, false, "Manmdh92bye"}, {0x1FF, false, "Manmdhffbye"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OutputTestGuard::outputChannelCommand(c.code, c.on), c.text) << c.code << " " << c.on;
}

TEST(OutputTestGuard, IgnitionAndInjectorCommands)
{
    struct Case
    {
        wxString text;
        const char* expected;
    };
    // The ignition numbers fit (8 - n) modulo 8: 1 becomes 07, 7 becomes 01 and 0 stays 00. An
    // injector group sits in the high digit, with 0x80 added while on: group 5 is 50 off and d0
    // on.
    const Case cases[] = {
        {OutputTestGuard::ignitionCommand(0), "Manmdn00bye"},
        {OutputTestGuard::ignitionCommand(1), "Manmdn07bye"},
        {OutputTestGuard::ignitionCommand(7), "Manmdn01bye"},
        {OutputTestGuard::injectorGroupCommand(7, true), "Manmdhf0bye"},
        {OutputTestGuard::injectorGroupCommand(7, false), "Manmdh70bye"},
        {OutputTestGuard::injectorGroupCommand(0, true), "Manmdh80bye"},
        {OutputTestGuard::injectorGroupCommand(2, true), "Manmdha0bye"},
        {OutputTestGuard::injectorGroupCommand(5, true), "Manmdhd0bye"},
        {OutputTestGuard::injectorGroupCommand(5, false), "Manmdh50bye"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.text, c.expected);
}
