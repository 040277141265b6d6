// The spark tester's capture: AudioThread fills the ring of sound blocks from an AudioInputIF once
// recording is switched on, and FullDuplexTest lists the sound devices. Errors are posted to a sink on
// the owner's side, never shown from the thread.
#pragma once

#include "audio/AudioInput.h"
#include "audio/ThreadBase.h"

#include <wx/string.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

class RingBuffer;
class RTDataMgrBase;
class SyncObj;

class AudioThread : public ThreadBase
{
public:
    using SourceFactory = std::function<std::unique_ptr<AudioInputIF>(int device)>;
    using ErrorSink = std::function<void(const wxString& text)>;

    /// Neither the ring (blocks of 1024 stereo frames) nor the sync object is owned.
    AudioThread(RingBuffer* ringBuffer, SyncObj* syncObj, wxThreadKind kind = wxTHREAD_DETACHED);

    void setRecordFlag(unsigned char flag) { m_recordFlag = flag; }
    unsigned char recordFlag() const { return m_recordFlag; }
    /// Takes effect at the next start of recording.
    void setAudioDevice(int device) { m_audioDevice = device; }
    void setRTDataMgrBase(RTDataMgrBase* mgr)
    {
        m_rtDataMgr = mgr;
        m_recordFlag = 0;
    }
    /// The sources opened when recording starts; the settings' choice by default (createAudioInput).
    void setSourceFactory(SourceFactory factory);
    /// Called on this thread with each error; the sink posts it on (e.g. to the GUI thread).
    void setErrorSink(ErrorSink sink);
    /// Blocks written into the ring so far.
    uint64_t blocksCaptured() const { return m_blocks; }

protected:
    ExitCode Entry() override;

private:
    void report(const wxString& text);
    bool waitForRoom();

    RingBuffer* m_ringBuffer;
    SyncObj* m_syncObj;
    RTDataMgrBase* m_rtDataMgr = nullptr;
    std::atomic<unsigned char> m_recordFlag{0};
    std::atomic<int> m_audioDevice{0};
    std::atomic<uint64_t> m_blocks{0};
    std::mutex m_settingsLock;
    SourceFactory m_factory;
    ErrorSink m_errorSink;
};

class FullDuplexTest
{
public:
    FullDuplexTest(RingBuffer*, int, SyncObj*) {}
    virtual ~FullDuplexTest() = default;

    void initBuffer() {}
    /// Logs "Audio device: <i>, name: <name>" per device, up to the first null device; false with the
    /// reason on a sound-system error.
    bool ShowDevices(wxString* error = nullptr);
    /// Averages `count` interleaved stereo frames; returns the right channel's average.
    int getAvarage(const short* samples, int count);
    int averageLeft() const { return m_averageLeft; }

private:
    int m_averageLeft = 0;
    int m_averageRight = 0;
};
