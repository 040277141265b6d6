// The ring-buffer realtime inputs: the consumer end of a block ring shared with a producer thread, each
// block decoded by the raw-buffer input, and the signal input of the spark tester with its analysis.
#pragma once
#include "data/RTDataRawInput.h"

#include <condition_variable>
#include <memory>
#include <mutex>

class RingBuffer;
class SignalProcessThread;
class SyncObj;
class VEZAPacket;

class RTDataInputRingBuffer : public RTDataRawInputBase
{
public:
    /// Neither the ring nor the registry is owned; without a variable table the input makes its own.
    RTDataInputRingBuffer(RingBuffer* ring, SymbolMgr* registry, DoubleHash* variables);

    /// Decodes the tail block and releases it; neither waits nor wakes anyone.
    int updateViewerModel() override;
    bool isExist(const wxString&) override { return true; }
    /// True while the ring has room.
    bool isValid() override;
    void reset() override {}

protected:
    RingBuffer* m_ringBuffer;
};

class RTDataInputRingBufferSync : public RTDataInputRingBuffer
{
public:
    /// The conditions of the SyncObj (not owned) are taken now; it must outlive the input.
    RTDataInputRingBufferSync(RingBuffer* ring, SymbolMgr* registry, SyncObj* sync, DoubleHash* variables);

    /// Consumer step: waits for a block while selected, decodes it, releases it and wakes the producer.
    /// Returns 0, also when deselected without reading.
    int updateViewerModel() override;
    /// Deselecting wakes a consumer waiting for a block, so it returns instead of sleeping on.
    void setSelected(bool selected) override;
    /// Sleeps while the ring is empty and the input is selected.
    void waitRingBufferNotEmpty();
    /// The producer's side: sleeps while the ring is full.
    void waitRingBufferNotFull();

protected:
    std::mutex* m_mutexNotEmpty;
    std::condition_variable* m_condNotEmpty;
    std::mutex* m_mutexNotFull;
    std::condition_variable* m_condNotFull;
};

/// The signal input of the spark tester and the trigger-signal generator: every name reads the measured
/// engine speed.
class RTDataInputSignalgen : public RTDataInputRingBufferSync
{
public:
    static constexpr RTDataInputType TYPE = 11;

    /// The value table comes with the registration at the manager.
    RTDataInputSignalgen(RingBuffer* ring, SymbolMgr* registry, SyncObj* sync);
    ~RTDataInputSignalgen() override;

    /// Creates the analysis over the ring, the manager and the value table; call it after registration.
    void initSignalProcess();
    void setTriggerType(const wxString& type);
    void processPulseTrainPacket(VEZAPacket& packet);
    /// Consumer step: waits for a block of sound while selected, hands it to the analysis (interleaved
    /// 16-bit stereo frames), then decodes and releases it; returns 0, also when deselected.
    int updateViewerModel() override;
    /// The analysis's own value for the names it writes, the measured rpm for every other name; 0
    /// before initSignalProcess.
    double getValue(const wxString& name) override;
    int updateInputModel() override { return 0; }
    bool isValid() override { return true; }
    RTDataInputType getType() override { return TYPE; }
    SignalProcessThread* getSignalProcess() const { return m_signalProcess.get(); }

private:
    std::unique_ptr<SignalProcessThread> m_signalProcess;
};
