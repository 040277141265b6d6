// The input's road: each packet to the sinks in their order, then on its own turn to the follower; a
// source left or a road gone hands nothing on.
#include "comm/packets/RecordRoad.h"
#include "comm/packets/PacketEvents.h"
#include "tests/support/EventLoop.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {
using Trace = std::vector<std::string>;

class NotingSink : public RecordSinkIF
{
public:
    NotingSink(const char* name, Trace& trace) : name(name), trace(trace) {}
    void takeRecord(const VEZAPacket& packet, int logIndex) override
    {
        trace.push_back(name + " " + std::to_string(packet.data()[0]) + " " + std::to_string(logIndex));
    }
    std::string name;
    Trace& trace;
};

InputEvent inputOf(unsigned char byte, int logIndex)
{
    const unsigned char payload[] = {byte};
    InputEvent event;
    event.SetPacket(VEZAPacket(0, 7, 1, payload, 0));
    event.SetLogIndex(logIndex);
    return event;
}
} // namespace

TEST(RecordRoad, SinksTakeEachPacketInTheirOrderAndTheFollowerGetsItAfterThem)
{
    Trace trace;
    NotingSink log("log", trace), history("history", trace);
    // The sources outlive the road, which leaves them as it goes.
    wxEvtHandler link, other, follower;
    follower.Bind(wxEVT_INPUT, [&](InputEvent& e) {
        trace.push_back("follower " + std::to_string(e.GetPacket().data()[0]) + " " +
                        std::to_string(e.GetLogIndex()));
    });
    RecordRoad road;
    road.setSinks({&log, nullptr, &history});
    road.setFollower(&follower);
    road.listenTo(&link);
    road.listenTo(&link);

    InputEvent first = inputOf(1, -1), second = inputOf(2, 40);
    link.ProcessEvent(first);
    link.ProcessEvent(second);
    // The follower's copies wait for its own turn of the event loop.
    EXPECT_EQ(trace, (Trace{"log 1 -1", "history 1 -1", "log 2 40", "history 2 40"}));
    ASSERT_TRUE(runEventLoopUntil([&] { return trace.size() >= 6; }, 20000));
    EXPECT_EQ(trace, (Trace{"log 1 -1", "history 1 -1", "log 2 40", "history 2 40", "follower 1 -1",
                            "follower 2 40"}));

    // The event goes no further on the source than the road.
    bool reachedEarlierHandler = false;
    other.Bind(wxEVT_INPUT, [&](InputEvent&) { reachedEarlierHandler = true; });
    road.listenTo(&other);
    InputEvent third = inputOf(3, -1);
    other.ProcessEvent(third);
    EXPECT_EQ(trace.back(), "history 3 -1");
    ASSERT_TRUE(runEventLoopUntil([&] { return trace.back() == "follower 3 -1"; }, 20000));
    EXPECT_FALSE(reachedEarlierHandler);

    trace.clear();
    road.leave(&link);
    InputEvent fourth = inputOf(4, -1);
    link.ProcessEvent(fourth);
    EXPECT_TRUE(trace.empty());
    // A packet queued for the follower after it comes alone: nothing of the left source is before it.
    follower.AddPendingEvent(inputOf(9, -1));
    ASSERT_TRUE(runEventLoopUntil([&] { return !trace.empty(); }, 20000));
    EXPECT_EQ(trace, (Trace{"follower 9 -1"}));
}

TEST(RecordRoad, ARoadGoneLeavesItsSources)
{
    Trace trace;
    NotingSink log("log", trace);
    wxEvtHandler link;
    {
        RecordRoad road;
        road.setSinks({&log});
        road.listenTo(&link);
        InputEvent first = inputOf(1, -1);
        link.ProcessEvent(first);
    }
    InputEvent second = inputOf(2, -1);
    link.ProcessEvent(second);
    EXPECT_EQ(trace, (Trace{"log 1 -1"}));
}
