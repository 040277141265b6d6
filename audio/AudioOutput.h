// AudioOutputIF: a sound output stream that pulls interleaved stereo 16-bit frames from a callback on
// its own audio thread, one buffer at a time; and two back ends that need no sound card: a null sink that
// drains and drops the frames, and a file sink that writes them into a WAV file, on the real clock or
// as fast as the callback allows.
#pragma once

#include <wx/string.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

class AudioOutputIF
{
public:
    /// Fills `frames` frames (2 x frames samples) into `output`; 0 asks for more.
    using PullCallback = std::function<int(int16_t* output, unsigned long frames)>;

    virtual ~AudioOutputIF() = default;
    /// Opens the stream stopped; false when the device or the parameters cannot be had.
    virtual bool open(int sampleRate, unsigned long framesPerBuffer, PullCallback callback) = 0;
    virtual bool start() = 0;
    virtual void stop() = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    virtual bool isStopped() const = 0;
};

/// Pulls buffers on its own thread, like a sound card's audio thread, and hands them to `consume`.
class PullingSink : public AudioOutputIF
{
public:
    /// `speed` 1 paces the buffers on the real clock; 0 pulls as fast as the callback returns.
    explicit PullingSink(double speed) : m_speed(speed) {}
    ~PullingSink() override;

    bool open(int sampleRate, unsigned long framesPerBuffer, PullCallback callback) override;
    bool start() override;
    void stop() override;
    void close() override;
    bool isOpen() const override { return m_open; }
    bool isStopped() const override { return !m_running; }
    /// Buffers pulled since the stream opened.
    uint64_t buffersPulled() const { return m_buffers; }

protected:
    virtual bool opened() { return true; }
    virtual void consume(const int16_t* frames, unsigned long count) {}
    virtual void closing() {}

    int m_sampleRate = 0;
    unsigned long m_framesPerBuffer = 0;

private:
    void run();

    double m_speed;
    PullCallback m_callback;
    std::thread m_thread;
    std::atomic<bool> m_running{false};
    bool m_open = false;
    std::atomic<uint64_t> m_buffers{0};
};

/// Drops what it pulls.
class NullAudioSink : public PullingSink
{
public:
    explicit NullAudioSink(double speed = 1.0) : PullingSink(speed) {}
};

/// Writes what it pulls into a 16-bit stereo WAV file; the header is completed when the stream closes.
class FileAudioSink : public PullingSink
{
public:
    FileAudioSink(const wxString& path, double speed) : PullingSink(speed), m_path(path) {}
    ~FileAudioSink() override { close(); }

protected:
    bool opened() override;
    void consume(const int16_t* frames, unsigned long count) override;
    void closing() override;

private:
    wxString m_path;
    FILE* m_file = nullptr;
    uint64_t m_frames = 0;
};
