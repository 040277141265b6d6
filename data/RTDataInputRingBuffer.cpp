// Ring-buffer realtime inputs.
#include "data/RTDataInputRingBuffer.h"
#include "comm/packets/VEZAPacket.h"
#include "common/Logger.h"
#include "common/RingBuffer.h"
#include "data/SignalProcessThread.h"

// Takes blocks from a ring buffer filled by a producer and decodes them as raw data into symbol
// values. A step hands the tail block to the raw decoder, fills the values, withdraws the pointer
// and only then advances the tail, since a released slot may be refilled. The synchronised form
// sleeps on one condition until there is a block or the input is deselected, and signals another
// once it has freed a slot. The signal form first passes the block to its analysis, then lets the
// synchronised step decode and release it.
RTDataInputRingBuffer::RTDataInputRingBuffer(RingBuffer* ring, SymbolMgr* registry, DoubleHash* variables)
    : RTDataRawInputBase(registry, variables), m_ringBuffer(ring)
{
}

int RTDataInputRingBuffer::updateViewerModel()
{
    Logger::log(LOG_MESSAGE, "RTDataInputRingBuffer::updateViewerModel()");
    if (!m_ringBuffer)
        return 0;
    setRTDataBuffer(m_ringBuffer->getTailPointer(), m_ringBuffer->getBufferSize());
    fillSymbolValues(-1);
    setRTDataBuffer(nullptr, 0);
    m_ringBuffer->nextTail();
    return 0;
}

bool RTDataInputRingBuffer::isValid()
{
    return m_ringBuffer && !m_ringBuffer->isFull();
}

// The addresses are taken from sync at once, so it must not be null.
RTDataInputRingBufferSync::RTDataInputRingBufferSync(RingBuffer* ring, SymbolMgr* registry, SyncObj* sync,
                                                     DoubleHash* variables)
    : RTDataInputRingBuffer(ring, registry, variables), m_mutexNotEmpty(&sync->m_mutexNotEmpty),
      m_condNotEmpty(&sync->m_condNotEmpty), m_mutexNotFull(&sync->m_mutexNotFull),
      m_condNotFull(&sync->m_condNotFull)
{
}

void RTDataInputRingBufferSync::setSelected(bool selected)
{
    // The flag changes under the not-empty mutex, so a consumer cannot test it, miss the broadcast and
    // then sleep on.
    std::lock_guard<std::mutex> lock(*m_mutexNotEmpty);
    RTDataInputBase::setSelected(selected);
    if (!selected)
        m_condNotEmpty->notify_all();
}

void RTDataInputRingBufferSync::waitRingBufferNotEmpty()
{
    std::unique_lock<std::mutex> lock(*m_mutexNotEmpty);
    // The predicate is tested again after each wake-up, so a spurious one or a broadcast meant for
    // another state does not end the wait.
    m_condNotEmpty->wait(lock, [this] { return !m_ringBuffer->isEmpty() || !isSelected(); });
}

void RTDataInputRingBufferSync::waitRingBufferNotFull()
{
    std::unique_lock<std::mutex> lock(*m_mutexNotFull);
    m_condNotFull->wait(lock, [this] { return !m_ringBuffer->isFull(); });
}

int RTDataInputRingBufferSync::updateViewerModel()
{
    if (!m_ringBuffer)
        return 0;
    waitRingBufferNotEmpty();
    // The wait also ends on deselection, when the ring may be empty; the tail is then neither read
    // nor advanced.
    if (!isSelected())
        return 0;
    setRTDataBuffer(m_ringBuffer->getTailPointer(), m_ringBuffer->getBufferSize());
    fillSymbolValues(-1);
    setRTDataBuffer(nullptr, 0);
    {
        // Advancing the tail under the not-full mutex keeps a producer in waitRingBufferNotFull
        // from finding the ring full, missing this broadcast and then sleeping although a slot is
        // free.
        std::lock_guard<std::mutex> lock(*m_mutexNotFull);
        m_ringBuffer->nextTail();
        m_condNotFull->notify_all();
    }
    return 0;
}

RTDataInputSignalgen::RTDataInputSignalgen(RingBuffer* ring, SymbolMgr* registry, SyncObj* sync)
    : RTDataInputRingBufferSync(ring, registry, sync, nullptr)
{
}

// Defined here, where SignalProcessThread is a complete type, as the unique_ptr needs in order to
// delete it.
RTDataInputSignalgen::~RTDataInputSignalgen() = default;

// Calling it again replaces the analysis. A trigger type set while there is no analysis is only
// logged, so setTriggerType belongs after this call.
void RTDataInputSignalgen::initSignalProcess()
{
    m_signalProcess = std::make_unique<SignalProcessThread>(m_ringBuffer, m_mgr, m_values);
}

int RTDataInputSignalgen::updateViewerModel()
{
    if (!m_ringBuffer)
        return 0;
    waitRingBufferNotEmpty();
    if (!isSelected())
        return 0;
    // A stereo frame is two 16-bit samples, 4 bytes, so a block of 4096 bytes holds 1024 frames.
    if (m_signalProcess)
        m_signalProcess->processBlock(reinterpret_cast<const short*>(m_ringBuffer->getTailPointer()),
                                      m_ringBuffer->getBufferSize() / 4, 2);
    // The block is still at the tail, so this decodes and releases it without waiting.
    return RTDataInputRingBufferSync::updateViewerModel();
}

void RTDataInputSignalgen::setTriggerType(const wxString& type)
{
    Logger::logf(LOG_MESSAGE, "RTDataInputSignalgen: trigger type: %s", type);
    if (m_signalProcess)
        m_signalProcess->setTriggerType(type);
}

void RTDataInputSignalgen::processPulseTrainPacket(VEZAPacket& packet)
{
    if (m_signalProcess)
        m_signalProcess->processPulseTrainDataBlock(packet);
}

double RTDataInputSignalgen::getValue(const wxString& name)
{
    // The analysis has written its own values already; every other name reads the speed.
    if (m_signalProcess && m_values && SignalProcessThread::writes(name))
    {
        const auto it = m_values->find(name);
        // A name the analysis writes but the table does not hold reads 0, and the look-up does not
        // insert it.
        return it == m_values->end() ? 0.0 : it->second;
    }
    return m_signalProcess ? m_signalProcess->getRPM() : 0.0;
}
