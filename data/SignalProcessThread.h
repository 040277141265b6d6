// The spark-signal analysis behind the signal input: the ECU's pulse-train records and blocks of stereo
// sound samples turned into edges of the primary (ignition) and secondary (reference) channels, and from
// them rpm, dwell, spark and dwell phases, pulse width and missing sparks in the realtime value table.
#pragma once
#include "common/Containers.h"
#include "common/ExclusiveFile.h"
#include "data/SparkHistogram.h"
#include "data/TriggerDetect.h"

#include <wx/string.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

class RingBuffer;
class RTDataMgrBase;
class VEZAPacket;

/// A plain object despite its name: every operation runs on its caller's thread.
class SignalProcessThread
{
public:
    /// The debug dump's cap: about 4 minutes of 96 kHz sound.
    static constexpr uint64_t DEBUG_DUMP_CAP = 100ull * 1024 * 1024;

    /// None of the pointers is owned; the ring is kept for the sound path only.
    SignalProcessThread(RingBuffer* ringBuffer, RTDataMgrBase* rtDataMgr, DoubleHash* values);
    virtual ~SignalProcessThread() = default;

    /// Records of 4 bytes: a 24-bit big-endian time stamp, then flags (0x04 primary level, 0x08
    /// secondary level). Each accepted reference edge writes the spark values and notifies the viewers.
    void processPulseTrainDataBlock(VEZAPacket packet);
    /// `frames` interleaved stereo frames of signed 16-bit samples, primary left, secondary right.
    void processBlock(const short* samples, int frames, int channels);
    /// 0 (every secondary rising edge is a reference), 1 for a text starting with "s" (the third tooth
    /// after a gap), 2 for one starting with "l" (edges that do not end a long interval).
    void setTriggerType(const wxString& type);
    /// The engine speed from the last reference period.
    uint16_t getRPM() const;
    /// Whether `name` is one of the values the analysis writes into the table (other than "rpm").
    static bool writes(const wxString& name);
    RingBuffer* getRingBuffer() const { return m_ringBuffer; }

    /// Starts dumping the halved sample pairs of the sound path into a new file at `path` (created
    /// exclusively, never through a link), at most `capBytes`. Off until called; false with the reason.
    bool startDebugDump(const wxString& path, uint64_t capBytes, wxString* error = nullptr);
    void stopDebugDump();

    /// The amplitude-by-phase histogram the viewers read; hold histogramLock() while reading or copying.
    const Histogram& getHistogram() const { return m_histogram; }
    std::mutex& histogramLock() const { return m_histogramLock; }
    /// A copy of the histogram taken under its lock.
    std::unique_ptr<Histogram> copyHistogram() const;
    const ResultHistogram& phaseHistogram() const { return m_phaseHistogram; }
    const ResultHistogram& dwellHistogram() const { return m_dwellHistogram; }
    int sparkCount() const { return m_sparkCount; }

    // Edge handlers at the current sample index.
    void dataRisingEdge();
    void dataFallingEdge();
    void dataRisingEdge2();
    void dataFallingEdge2();
    void secTrigRisingEdge();
    void secTrigFallingEdge();
    uint16_t getSparkP();
    uint16_t getSparkP2();
    uint16_t getDwellP();
    uint16_t getDwellP2();
    void setSymbolsAtPrimeTrigger();
    void setSymbolSparkPeaks();
    void setSymbolsAtSecTrigger();
    uint32_t circleOfLifeTest();
    uint32_t otherDummyTest();
    void consumeRecordedBlocks() {}

    /// For tests that drive the edge handlers by hand.
    void setSampleIdx(uint32_t index) { m_sampleIdx = index; }
    uint16_t dwell() const { return m_primary.dwell; }

private:
    struct Primary
    {
        uint32_t fallIdx = 0;
        uint32_t prevFallIdx = 0;
        uint32_t riseIdx = 0;
        uint16_t dwellPos = 0;
        uint16_t sparkPos = 0;
        uint16_t dwell = 0;
        bool newSpark = false;
        uint16_t phaseCache = 0;
        uint16_t dwellPhaseCache = 0;
    };
    void risingEdge(Primary& channel);
    void fallingEdge(Primary& channel, const char* pulseWidthName);
    uint16_t sparkPhase(Primary& channel, const char* missingName);
    uint16_t dwellPhase(Primary& channel);
    /// The phase of a position after the reference falling edge, on 720 per reference period; false
    /// when the periods give no phase (a period of 0).
    bool phaseOf(uint16_t position, uint16_t& phase) const;
    void referenceEdge(uint32_t numerator);
    void sparkWork(uint16_t primary);
    void set(const char* name, double value);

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

    Primary m_primary;
    Primary m_primary2;

    int32_t m_sparkCount = 0;
    uint16_t m_primTrimmedMean = 0;
    int16_t m_debugFrame[2] = {};
    TriggerDetect m_primTrig;
    TriggerDetect m_localPrimTrig;
    TriggerDetect m_secTrig;
    TriggerDetect m_dwellTrack;
    TriggerDetect m_sparkPeakTrack;
    mutable std::mutex m_histogramLock;
    Histogram m_histogram;
    ResultHistogram m_phaseHistogram{46, 2, 48};
    ResultHistogram m_dwellHistogram{35, 50, 400};
    ExclusiveFile m_debugFile;
};
