// Spark-signal analysis of the ECU's pulse-train records.
#include "data/SignalProcessThread.h"
#include "comm/packets/VEZAPacket.h"
#include "common/Logger.h"
#include "data/RTDataMgr.h"

namespace {
constexpr uint8_t SECONDARY_LEVEL = 0x08;
constexpr int RECORD_SIZE = 4;
} // namespace

SignalProcessThread::SignalProcessThread(RingBuffer* ringBuffer, RTDataMgrBase* rtDataMgr, DoubleHash* values)
    : m_ringBuffer(ringBuffer), m_rtDataMgr(rtDataMgr), m_values(values)
{
}

void SignalProcessThread::setTriggerType(const wxString& type)
{
    m_triggerType = 0;
    if (type.StartsWith("s"))
        m_triggerType = 1;
    if (type.StartsWith("l"))
        m_triggerType = 2;
    Logger::logf(LOG_MESSAGE, "SignalProcessThread: trigger type: %s", type);
}

uint16_t SignalProcessThread::getRPM() const
{
    return static_cast<uint16_t>((m_rpm_constans.load() * 3065u) >> 12);
}

void SignalProcessThread::processPulseTrainDataBlock(VEZAPacket packet)
{
    const uint8_t seq = packet.getHeader();
    if (seq != static_cast<uint8_t>(m_prevSeq + 1))
        Logger::logf(LOG_MESSAGE, "SignalProcessThread::processPulseTrainseq Fail:%02X", seq);
    m_prevSeq = seq;
    const int length = packet.size();
    const unsigned char* data = packet.data();
    if (length < RECORD_SIZE || !data)
        return;
    for (int at = 0; at + RECORD_SIZE <= length; at += RECORD_SIZE)
    {
        const uint32_t time = (uint32_t(data[at]) << 16) | (uint32_t(data[at + 1]) << 8) | data[at + 2];
        const uint8_t flags = data[at + 3];
        // The ECU's timer is 24 bits wide; a smaller stamp means it wrapped.
        if ((m_sampleIdxold & 0xFFFFFFu) > time)
            m_sampleIdx += 0x1000000u;
        m_sampleIdx = (m_sampleIdx & 0xFF000000u) | time;
        const bool secondaryWas = (m_prevPulseFlags & SECONDARY_LEVEL) != 0;
        const bool secondaryIs = (flags & SECONDARY_LEVEL) != 0;
        if (!secondaryWas && secondaryIs)
            secTrigRisingEdge();
        else if (secondaryWas && !secondaryIs)
        {
            m_secTrigFallIdx = m_sampleIdx;
            ++m_secTrigFallCount;
        }
        m_prevPulseFlags = flags;
        m_sampleIdxold = m_sampleIdx;
    }
}

void SignalProcessThread::secTrigRisingEdge()
{
    if (m_triggerType == 0)
    {
        referenceEdge(0x1000000u);
        return;
    }
    m_prevToothIdx = m_toothIdx;
    m_prevToothPeriod = m_toothPeriod;
    m_toothPeriod = m_sampleIdx - m_toothIdx;
    m_toothIdx = m_sampleIdx;
    if (m_triggerType == 1)
    {
        if (m_toothPeriod > 5 * m_prevToothPeriod)
        {
            m_toothCount = 0;
            return;
        }
        if (++m_toothCount == 3)
            referenceEdge(0x2D0000u);
        return;
    }
    if (m_toothPeriod <= 2 * m_prevToothPeriod)
        referenceEdge(0x2D0000u);
}

void SignalProcessThread::referenceEdge(uint32_t numerator)
{
    m_PrevSecTrigPulse = m_SecTrigPulse2;
    m_prevSecTrigPeriod = m_SecTrigPeriodSampleCount;
    m_SecTrigPeriodSampleCount = m_sampleIdx - m_SecTrigPulse2;
    m_SecTrigPulse2 = m_sampleIdx;
    // Two records with one time stamp give no period; the last speed stands rather than a division by 0.
    if (m_SecTrigPeriodSampleCount != 0)
        m_rpm_constans = numerator / m_SecTrigPeriodSampleCount;
    if (m_values)
        (*m_values)["rpm"] = getRPM();
    if (m_rtDataMgr)
        m_rtDataMgr->notifyViewers();
}
