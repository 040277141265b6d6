// Block ring: one slot stays free, indices wrap, and a consumed block releases a producer that waits on a
// full ring.
#include "common/RingBuffer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>

TEST(RingBufferTest, OneSlotStaysFreeAndIndicesWrap)
{
    RingBuffer ring(16, 64);
    EXPECT_TRUE(ring.isEmpty());
    EXPECT_FALSE(ring.isFull());
    unsigned char* first = ring.getHeadPointer();
    for (int i = 1; i <= 15; ++i)
        EXPECT_EQ(ring.nextHead(), i);
    EXPECT_TRUE(ring.isFull());
    EXPECT_EQ(ring.nextHead(), 15);
    for (int i = 0; i < 15; ++i)
        ring.nextTail();
    EXPECT_TRUE(ring.isEmpty());
    ring.nextTail();
    EXPECT_TRUE(ring.isEmpty());
    EXPECT_EQ(ring.nextHead(), 0);
    EXPECT_EQ(ring.getHeadPointer(), first);
}

TEST(RingBufferTest, ConsumedBlockReleasesABlockedProducer)
{
    RingBufferSync ring(2, 16);
    ring.nextHeadAndBroadcast();
    ASSERT_TRUE(ring.getRingBuffer()->isFull());
    auto producer = std::async(std::launch::async, [&ring] {
        ring.waitRingBufferNotFull();
        ring.nextHeadAndBroadcast();
    });
    ring.waitRingBufferNotEmpty();
    ring.nextTailAndBroadcast();
    ASSERT_EQ(producer.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_FALSE(ring.getRingBuffer()->isEmpty());
}
