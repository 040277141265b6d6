// The spark-signal analysis behind the signal input: the ECU's pulse-train records turned into edges of
// the reference channel and, from the reference period, the engine speed.
#pragma once
#include "common/Containers.h"

#include <wx/string.h>

#include <atomic>
#include <cstdint>

class RingBuffer;
class RTDataMgrBase;
class VEZAPacket;

/// A plain object despite its name: every operation runs on its caller's thread.
class SignalProcessThread
{
public:
    /// None of the pointers is owned; the ring is kept for the sound path only.
    SignalProcessThread(RingBuffer* ringBuffer, RTDataMgrBase* rtDataMgr, DoubleHash* values);
    virtual ~SignalProcessThread() = default;

    /// Records of 4 bytes: a 24-bit big-endian time stamp, then flags (0x04 primary level, 0x08
    /// secondary level). Each accepted reference edge writes "rpm" and notifies the manager's viewers.
    void processPulseTrainDataBlock(VEZAPacket packet);
    /// 0 (every secondary rising edge is a reference), 1 for a text starting with "s" (the third tooth
    /// after a gap), 2 for one starting with "l" (edges that do not end a long interval).
    void setTriggerType(const wxString& type);
    /// The engine speed from the last reference period.
    uint16_t getRPM() const;
    RingBuffer* getRingBuffer() const { return m_ringBuffer; }

private:
    void secTrigRisingEdge();
    void referenceEdge(uint32_t numerator);

    RingBuffer* m_ringBuffer;
    RTDataMgrBase* m_rtDataMgr;
    DoubleHash* m_values;

    uint32_t m_sampleIdx = 0;
    uint32_t m_sampleIdxold = 0;
    uint8_t m_prevSeq = 0;
    uint8_t m_prevPulseFlags = 0;
    uint32_t m_secTrigFallIdx = 0;
    int32_t m_secTrigFallCount = 0;
    uint32_t m_SecTrigPulse2 = 0;
    uint32_t m_PrevSecTrigPulse = 0;
    uint32_t m_SecTrigPeriodSampleCount = 0;
    uint32_t m_prevSecTrigPeriod = 0;
    /// Read by the signal input on the consumer thread while the pulse train arrives on another.
    std::atomic<uint32_t> m_rpm_constans{0};
    uint8_t m_triggerType = 0;
    uint32_t m_toothIdx = 0;
    uint32_t m_prevToothIdx = 0;
    uint32_t m_toothPeriod = 0;
    uint32_t m_prevToothPeriod = 0;
    uint16_t m_toothCount = 0;
};
