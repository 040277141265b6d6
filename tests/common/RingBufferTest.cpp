// Block ring: one slot stays free, indices wrap, a consumed block releases a producer that waits on a full
// ring, two threads pass a long numbered stream, and the shutdown step frees a blocked producer.
#include "common/RingBuffer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <future>
#include <thread>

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

// A producer and a consumer thread pass numbered blocks through a 16-block ring, both sleeping in the
// ring's waits: every block arrives once, in order.
TEST(RingBufferTest, TwoThreadsPassEveryNumberedBlockOnceInOrder)
{
    constexpr uint32_t BLOCKS = 100000;
    RingBufferSync ring(16, 64);
    auto producer = std::async(std::launch::async, [&ring] {
        for (uint32_t n = 0; n < BLOCKS; ++n)
        {
            ring.waitRingBufferNotFull();
            unsigned char* block = ring.getRingBuffer()->getHeadPointer();
            for (int i = 0; i < 64; i += 4)
                std::memcpy(block + i, &n, 4);
            ring.nextHeadAndBroadcast();
        }
    });
    auto consumer = std::async(std::launch::async, [&ring] {
        uint32_t bad = 0;
        for (uint32_t expected = 0; expected < BLOCKS; ++expected)
        {
            ring.waitRingBufferNotEmpty();
            const unsigned char* block = ring.getRingBuffer()->getTailPointer();
            for (int i = 0; i < 64; i += 4)
            {
                uint32_t n;
                std::memcpy(&n, block + i, 4);
                bad += n != expected;
            }
            ring.nextTailAndBroadcast();
        }
        return bad;
    });
    // Generous bounds: a lost wake-up would hang one side for ever.
    ASSERT_EQ(producer.wait_for(std::chrono::seconds(60)), std::future_status::ready);
    ASSERT_EQ(consumer.wait_for(std::chrono::seconds(60)), std::future_status::ready);
    EXPECT_EQ(consumer.get(), 0u);
    EXPECT_TRUE(ring.getRingBuffer()->isEmpty());
}

// The owner's shutdown step: with the stop flag set, one released block frees a producer asleep on a
// full ring, and it leaves without filling or publishing a block.
TEST(RingBufferTest, StopFlagAndOneReleasedBlockFreeABlockedProducer)
{
    RingBufferSync ring(4, 16);
    for (int i = 0; i < 3; ++i)
        ring.nextHeadAndBroadcast();
    ASSERT_TRUE(ring.getRingBuffer()->isFull());
    std::atomic<bool> stop{false};
    std::atomic<bool> waiting{false};
    auto producer = std::async(std::launch::async, [&] {
        waiting = true;
        ring.waitRingBufferNotFull();
        if (stop)
            return false;
        ring.nextHeadAndBroadcast();
        return true;
    });
    while (!waiting)
        std::this_thread::yield();
    stop = true;
    ring.nextTailAndBroadcast();
    ASSERT_EQ(producer.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    EXPECT_FALSE(producer.get());
    EXPECT_FALSE(ring.getRingBuffer()->isFull()); // the freed slot stays free
}
