// AudioInputIF: a blocking source of interleaved 16-bit stereo frames for the spark tester's capture:
// the sound card through PortAudio (full duplex, 96 kHz, 1024 frames a buffer), or a WAV file read at its
// real pace or as fast as the consumer takes it. Also the check of a WAV file's header.
#pragma once

#include <wx/string.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <memory>

class AudioInputIF
{
public:
    static constexpr int SAMPLE_RATE = 96000;
    static constexpr int FRAMES_PER_BUFFER = 1024;

    virtual ~AudioInputIF() = default;
    /// False with the reason when the source cannot deliver.
    virtual bool open(wxString& error) = 0;
    /// Reads up to `frames` frames into `samples` (2 x frames values); the count read, 0 at the end of
    /// the source, -1 on an error (reason in `error`).
    virtual int read(int16_t* samples, int frames, wxString& error) = 0;
    virtual void close() = 0;
    virtual int sampleRate() const = 0;
};

/// Where the sample data of a 16-bit stereo PCM WAV file lies.
struct WavSourceLayout
{
    int sampleRate = 0;
    uint64_t dataOffset = 0;
    uint64_t dataBytes = 0;
};

/// Walks the RIFF chunks of `bytes` (the whole file or at least its header part, `fileSize` the file's
/// length). False with the reason for anything but 16-bit stereo PCM, and for a data chunk that runs past
/// the end of the file.
bool parseWavSource(const unsigned char* bytes, size_t count, uint64_t fileSize, WavSourceLayout& layout,
                    wxString& error);

class WavFileInput : public AudioInputIF
{
public:
    /// `speed` 1 delivers the frames on the real clock, 0 as fast as they are read.
    WavFileInput(const wxString& path, double speed) : m_path(path), m_speed(speed) {}

    bool open(wxString& error) override;
    int read(int16_t* samples, int frames, wxString& error) override;
    void close() override { m_file.close(); }
    int sampleRate() const override { return m_layout.sampleRate; }

private:
    wxString m_path;
    double m_speed;
    std::ifstream m_file;
    WavSourceLayout m_layout;
    uint64_t m_left = 0;
    uint64_t m_framesRead = 0;
    int64_t m_startMs = 0;
};

/// The sound card's default input (and output, for full duplex) through PortAudio.
class PortAudioInput : public AudioInputIF
{
public:
    explicit PortAudioInput(int device);
    ~PortAudioInput() override;

    bool open(wxString& error) override;
    int read(int16_t* samples, int frames, wxString& error) override;
    void close() override;
    int sampleRate() const override { return SAMPLE_RATE; }

private:
    struct Stream;
    int m_device;
    std::unique_ptr<Stream> m_stream;
};

/// The source the settings name: "/audio" "sparkSource" a WAV file path (with "sparkSourceSpeed", 1 for the
/// real pace, 0 as fast as possible), else the sound card `device`.
std::unique_ptr<AudioInputIF> createAudioInput(int device);
