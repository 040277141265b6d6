// AudioController: plays the trigger-signal generator live on a sound output. The producer worker
// (ThreadControllerAudio) keeps the audio ring of 16 blocks of 4096 bytes (1024 frames) filled from the
// generator; the output's audio thread drains one block per buffer through SignalGeneratorCallBack::play,
// which never waits. Devices and sample rate are kept under "/audio" of the main settings file.
#pragma once

#include "audio/AudioOutput.h"
#include "audio/SignalGen.h"
#include "common/ProcessBase.h"
#include "common/RingBuffer.h"
#include "config/DeviceSettings.h"

#include <wx/arrstr.h>

class RTDataInputSignalgen;
class RTDataMgrBase;
class RTDataMgrFacade;
class VEZAPacket;

#include <atomic>
#include <functional>
#include <memory>

/// The producer: one block from the generator into the ring's head per step.
class ThreadControllerAudio : public ProcessBase
{
public:
    ThreadControllerAudio(RingBufferSync* ring, SignalGen* gen) : m_ringBufferSync(ring), m_signalGen(gen) {}
    ~ThreadControllerAudio() override;

    bool process() override;
    /// Starts the worker at normal priority; the argument is not used.
    void start(int) override;
    /// Wakes a worker asleep on a full ring (dropping one queued block) and ends it.
    void stop() override;
    void reset() override {}
    void finished() override {}

private:
    RingBufferSync* m_ringBufferSync;
    SignalGen* m_signalGen;
    std::atomic<bool> m_stopRequested{false};
};

/// The output's pull callback over the audio ring.
class SignalGeneratorCallBack
{
public:
    explicit SignalGeneratorCallBack(RingBufferSync* ring) : m_ringBufferSync(ring) {}
    /// One buffer: the tail block, released afterwards; silence when the ring is empty. Returns 0.
    int play(const void* input, void* output, unsigned long framesPerBuffer);
    void writeOutput(void* output, unsigned long frames);
    /// Buffers played as silence because the producer was behind.
    uint64_t underruns() const { return m_underruns; }

private:
    RingBufferSync* m_ringBufferSync;
    std::atomic<uint64_t> m_underruns{0};
};

class AudioController
{
public:
    static constexpr int BLOCKS = 16;
    static constexpr int BLOCK_BYTES = 4096;
    static constexpr unsigned long FRAMES_PER_BUFFER = BLOCK_BYTES / 4;

    /// Makes the output stream for the stored devices; the default is the sound card through PortAudio.
    using OutputMaker = std::function<std::unique_ptr<AudioOutputIF>(int inputDevice, int outputDevice)>;

    /// Without a maker the controller takes the one set by setDefaultOutputMaker, else PortAudio.
    explicit AudioController(OutputMaker maker = OutputMaker());
    /// The output of controllers made without one (windows made by the program); empty: PortAudio.
    static void setDefaultOutputMaker(OutputMaker maker);
    virtual ~AudioController();

    void initStream();
    void initStream(int inputDevice, int outputDevice);
    /// Starts the sound; false when no output could be opened or started (nothing plays).
    bool start();
    void stop();
    bool isPlaying() const;
    void initSignalgen(const wxString& triggerType, int rpm, double amplitude, int sampleRate);
    void setAmplitude(double perMille) { m_signalGen.setAmplitude(perMille / 1000); }
    void setRpm(int rpm) { m_signalGen.setRpm(static_cast<int16_t>(rpm)); }
    void setDeltaMaxClimb(double rpmPerSecond) { m_signalGen.setdeltaMaxClimb(rpmPerSecond); }
    void setSecTrigAngle(double degrees) { m_signalGen.setSecTrigAngle(degrees); }
    /// Per channel: negative leaves it, 0 sounds, anything else mutes.
    void muteSignals(int left, int right);

    int getInputDevice() const { return static_cast<int>(m_audioConfig.inputDevice); }
    int getOutputDevice() const { return static_cast<int>(m_audioConfig.outputDevice); }
    void setInputDevice(long device);
    void setOutputDevice(long device);
    void setSampleRate(long rate);
    int GetSampleRate() const { return static_cast<int>(m_audioConfig.sampleRate); }
    wxArrayString getAvailableSampleRate() const;
    int getSelectedSampleRate() const;

    /// Creates the realtime data manager of the panel's viewers and its signal input with the spark
    /// tester's analysis behind it; starts no thread. Once only.
    void initViewerRefreshThread();
    /// The viewers' manager; null before initViewerRefreshThread.
    RTDataMgrBase* getRTDataMgrBase() const;
    /// Hands an ECU pulse-train packet to the signal input's analysis; ignored before
    /// initViewerRefreshThread.
    void processPulseTrainPacket(VEZAPacket& packet);

    SignalGen& signalGen() { return m_signalGen; }
    SignalGeneratorCallBack* callBack() { return m_signalGeneratorCallBack.get(); }

private:
    void save();

    OutputMaker m_maker;
    std::unique_ptr<AudioOutputIF> m_stream;
    SignalGen m_signalGen;
    AudioConfig m_audioConfig;
    std::unique_ptr<RingBufferSync> m_ringBufferSync;
    std::unique_ptr<SignalGeneratorCallBack> m_signalGeneratorCallBack;
    std::unique_ptr<ThreadControllerAudio> m_threadControllerAudio;
    // The viewers' side: the signal input's ring and wake-ups, the input and its manager.
    std::unique_ptr<SyncObj> m_viewerSyncObj;
    std::unique_ptr<RingBuffer> m_viewerRingBuffer;
    std::unique_ptr<RTDataMgrFacade> m_rtDataMgrFacade;
    std::unique_ptr<RTDataInputSignalgen> m_rtDataInputSignalgen;
    static const int AVAILABLE_RATES[3];
};
