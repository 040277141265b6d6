// Packet and frame events: defaults, copied packets and trigger-log frames, shared trigger frames, and
// clones posted from a worker thread.
#include "comm/packets/PacketEvents.h"
#include "tests/support/CloneAcrossThreads.h"

#include <gtest/gtest.h>

#include <memory>

namespace {
// Checks that packet and frame events start with known defaults and that their clones stay
// independent of the event they came from. The thread test fills an event, hands it to
// expectCloneCrossesIntact with one callback that overwrites its content and another that expects
// the original values. packetOf supplies one-byte packets whose type and payload tell the two
// states apart.
VEZAPacket packetOf(unsigned char type, unsigned char byte)
{
    const unsigned char payload[] = {byte};
    return VEZAPacket(1, type, 1, payload, 0);
}
} // namespace

TEST(PacketEvents, Defaults)
{
    const InputEvent input;
    EXPECT_EQ(input.GetLogIndex(), -1);
    EXPECT_EQ(input.GetPacket().size(), 0);
    EXPECT_EQ(input.GetEventType(), wxEVT_INPUT);
    EXPECT_EQ(TriggerFrameEvent(TriggerFrameEvent::FRAME_TIMEOUT).GetFrame(), nullptr);
    EXPECT_EQ(TriggerFrameSyncingEvent().GetPageIndex(), 0);
    EXPECT_TRUE(TriggerLogEvent().GetFrame().empty());
    for (const char* name :
         {"InputEvent", "TriggerFrameEvent", "TriggerFrameSyncingEvent", "TriggerLogEvent"})
    {
        // Creation by name works only for classes registered with wxWidgets' runtime type
        // information; otherwise the result is null, and the assertion stops the test before the
        // cast below is dereferenced.
        std::unique_ptr<wxObject> made(wxCreateDynamicObject(name));
        ASSERT_NE(wxDynamicCast(made.get(), wxEvent), nullptr) << name;
        EXPECT_EQ(static_cast<wxEvent*>(made.get())->GetId(), 0) << name;
    }
}

TEST(PacketEvents, FramesAreSharedAndFreedWithTheLastHolder)
{
    std::weak_ptr<const TriggerFrameEx> watch;
    {
        auto frame =
            std::make_shared<const TriggerFrameEx>(TriggerFrameEx::READ_REALTIME_REQUEST, nullptr, 0);
        // A weak pointer observes the frame without keeping it alive.
        watch = frame;
        auto event = std::make_unique<TriggerFrameSyncingEvent>();
        event->SetFrame(frame);
        // Dropping the local handle, then the event after cloning, leaves the clone as the only
        // holder when the frame is read.
        frame.reset();
        std::unique_ptr<wxEvent> clone(event->Clone());
        event.reset();
        auto* copy = static_cast<TriggerFrameSyncingEvent*>(clone.get());
        ASSERT_NE(copy->GetFrame(), nullptr);
        EXPECT_EQ(copy->GetFrame()->getType(), 160);
    }
    // The clone died with the block above, so a frame still alive here would mean a leaked
    // reference.
    EXPECT_TRUE(watch.expired());
}

TEST(PacketEvents, ClonesCrossThreadsIntact)
{
    auto input = std::make_unique<InputEvent>(3);
    input->SetPacket(packetOf(7, 0x42));
    input->SetLogIndex(17);
    expectCloneCrossesIntact<InputEvent>(
        std::move(input),
        [](InputEvent& e) {
            e.SetPacket(packetOf(5, 0x01));
            e.SetLogIndex(-1);
        },
        [](InputEvent& e) {
            EXPECT_EQ(e.GetId(), 3);
            EXPECT_EQ(e.GetPacket().getType(), 7);
            EXPECT_EQ(e.GetPacket().data()[0], 0x42);
            EXPECT_TRUE(e.GetPacket().isCRCValid());
            EXPECT_EQ(e.GetLogIndex(), 17);
        });

    auto frame = std::make_unique<TriggerFrameEvent>(TriggerFrameEvent::FRAME_RECEIVED);
    frame->SetFrame(std::make_shared<const TriggerFrameEx>(TriggerFrameEx::SRAM_READ_REQUEST, 0x10));
    // The callback clears the event's own handle, so the check passes only if the clone holds a
    // reference of its own.
    expectCloneCrossesIntact<TriggerFrameEvent>(
        std::move(frame), [](TriggerFrameEvent& e) { e.SetFrame(nullptr); },
        [](TriggerFrameEvent& e) {
            ASSERT_NE(e.GetFrame(), nullptr);
            EXPECT_EQ(e.GetFrame()->getInfoString(), "SRAM_READ_REQUEST");
        });

    TriggerFrame decoded;
    decoded.push_back(0x1234);
    // m_type sits beside the frame's elements, so a copy that carried over the elements alone
    // would fail the last check.
    decoded.m_type = 1;
    auto log = std::make_unique<TriggerLogEvent>();
    log->SetFrame(decoded);
    expectCloneCrossesIntact<TriggerLogEvent>(
        std::move(log), [](TriggerLogEvent& e) { e.SetFrame(TriggerFrame()); },
        [](TriggerLogEvent& e) {
            // The size is asserted first because indexing an empty frame would be undefined.
            ASSERT_EQ(e.GetFrame().size(), 1u);
            EXPECT_EQ(e.GetFrame()[0], 0x1234);
            EXPECT_EQ(e.GetFrame().m_type, 1);
        });
}
