// The ring of equally sized blocks through which one producer thread hands whole blocks to one consumer
// thread without copying, the two wake-up channels (not empty, not full) and their bundle.
#pragma once
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <vector>

/// One slot always stays free: a ring of n blocks queues at most n - 1. It has no lock of its own; the
/// head belongs to the producer, the tail to the consumer.
class RingBuffer
{
public:
    /// count is raised to 2 and blockSize to 1 when smaller (one block would be empty and full at once).
    RingBuffer(int count, int blockSize);
    virtual ~RingBuffer();
    RingBuffer(const RingBuffer&) = delete;
    RingBuffer& operator=(const RingBuffer&) = delete;

    bool isEmpty() const { return m_head.load() == m_tail.load(); }
    bool isFull() const { return next(m_head.load()) == m_tail.load(); }
    /// The block to fill.
    unsigned char* getHeadPointer() { return m_blocks[static_cast<size_t>(m_head.load())].data(); }
    /// The block to read.
    unsigned char* getTailPointer() { return m_blocks[static_cast<size_t>(m_tail.load())].data(); }
    /// Publishes the head block; on a full ring nothing changes. Returns the head index.
    int nextHead();
    /// Releases the tail block; on an empty ring nothing changes.
    void nextTail();
    int getBufferSize() const { return m_blockSize; }
    int getCount() const { return m_count; }

private:
    int next(int index) const { return index + 1 < m_count ? index + 1 : 0; }

    std::atomic<int> m_head{0};
    std::atomic<int> m_tail{0};
    int m_count;
    int m_blockSize;
    std::vector<std::vector<unsigned char>> m_blocks;
};

/// The wake-up channels of one ring. Each test of the ring and each wait happens under the mutex of the
/// pair concerned, and so does the matching advance with its broadcast; the two mutexes are never held
/// together.
class SyncObj
{
public:
    virtual ~SyncObj() = default;

    std::condition_variable m_condNotEmpty;
    std::condition_variable m_condNotFull;
    std::mutex m_mutexNotEmpty;
    std::mutex m_mutexNotFull;
};

/// A ring with its own wake-up channels and the steps of the usual producer and consumer cycle.
class RingBufferSync
{
public:
    RingBufferSync(int count, int blockSize);
    virtual ~RingBufferSync();
    RingBufferSync(const RingBufferSync&) = delete;
    RingBufferSync& operator=(const RingBufferSync&) = delete;

    /// Producer: sleeps while the ring is full.
    void waitRingBufferNotFull();
    /// Consumer: sleeps while the ring is empty.
    void waitRingBufferNotEmpty();
    /// Producer, after filling the head block: publishes it, waking the consumer when the ring was empty.
    void nextHeadAndBroadcast();
    /// Consumer, after reading the tail block: releases it, waking the producer when the ring was full.
    void nextTailAndBroadcast();

    RingBuffer* getRingBuffer() { return m_ringBuffer; }
    SyncObj* getSyncObj() { return m_syncObj; }

private:
    std::condition_variable* m_condNotFull;
    std::condition_variable* m_condNotEmpty;
    RingBuffer* m_ringBuffer;
    SyncObj* m_syncObj;
};
