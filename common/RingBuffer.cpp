// Block ring and its synchronisation.
#include "common/RingBuffer.h"
#include "common/Logger.h"

RingBuffer::RingBuffer(int count, int blockSize)
    : m_count(count < 2 ? 2 : count), m_blockSize(blockSize < 1 ? 1 : blockSize)
{
    Logger::logf(LOG_MESSAGE, "RingBuffer() create rb:(%d*%d)", count, blockSize);
    m_blocks.resize(static_cast<size_t>(m_count));
    for (auto& block : m_blocks)
        block.resize(static_cast<size_t>(m_blockSize));
}

RingBuffer::~RingBuffer()
{
    Logger::log(LOG_MESSAGE, "RingBuffer() DTOR START");
    m_blocks.clear();
    Logger::log(LOG_MESSAGE, "RingBuffer() DTOR STOP");
}

int RingBuffer::nextHead()
{
    if (isFull())
        return m_head.load();
    const int head = next(m_head.load());
    m_head.store(head);
    return head;
}

void RingBuffer::nextTail()
{
    if (!isEmpty())
        m_tail.store(next(m_tail.load()));
}

RingBufferSync::RingBufferSync(int count, int blockSize)
    : m_ringBuffer(new RingBuffer(count, blockSize)), m_syncObj(new SyncObj)
{
    m_condNotFull = &m_syncObj->m_condNotFull;
    m_condNotEmpty = &m_syncObj->m_condNotEmpty;
}

RingBufferSync::~RingBufferSync()
{
    delete m_syncObj;
    delete m_ringBuffer;
}

void RingBufferSync::waitRingBufferNotFull()
{
    std::unique_lock<std::mutex> lock(m_syncObj->m_mutexNotFull);
    m_condNotFull->wait(lock, [this] { return !m_ringBuffer->isFull(); });
}

void RingBufferSync::waitRingBufferNotEmpty()
{
    std::unique_lock<std::mutex> lock(m_syncObj->m_mutexNotEmpty);
    m_condNotEmpty->wait(lock, [this] { return !m_ringBuffer->isEmpty(); });
}

void RingBufferSync::nextHeadAndBroadcast()
{
    std::lock_guard<std::mutex> lock(m_syncObj->m_mutexNotEmpty);
    const bool wasEmpty = m_ringBuffer->isEmpty();
    m_ringBuffer->nextHead();
    if (wasEmpty)
        m_condNotEmpty->notify_all();
}

void RingBufferSync::nextTailAndBroadcast()
{
    std::lock_guard<std::mutex> lock(m_syncObj->m_mutexNotFull);
    const bool wasFull = m_ringBuffer->isFull();
    m_ringBuffer->nextTail();
    if (wasFull)
        m_condNotFull->notify_all();
}
