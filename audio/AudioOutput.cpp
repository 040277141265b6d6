/*
 * Runs an audio output without a sound card: a thread pulls buffers from the callback at a chosen
 * pace and hands them to a sink, here a WAV file. Opening prepares the sink, and closing joins the
 * thread before the sink is finished, so the file is not written from two threads.
 */
#include "audio/AudioOutput.h"

#include "triggerlog/WavFormat.h"

#include <chrono>
#include <vector>

PullingSink::~PullingSink()
{
    close();
}

bool PullingSink::open(int sampleRate, unsigned long framesPerBuffer, PullCallback callback)
{
    close();
    if (sampleRate <= 0 || framesPerBuffer == 0 || !callback)
        return false;
    m_sampleRate = sampleRate;
    m_framesPerBuffer = framesPerBuffer;
    m_callback = std::move(callback);
    m_buffers = 0;
    m_open = opened();
    return m_open;
}

bool PullingSink::start()
{
    if (!m_open || m_running)
        return m_running;
    m_running = true;
    m_thread = std::thread([this] { run(); });
    return true;
}

void PullingSink::stop()
{
    // The thread leaves its loop after the current buffer. The callback must not call this, as a
    // thread cannot join itself.
    m_running = false;
    if (m_thread.joinable())
        m_thread.join();
}

void PullingSink::close()
{
    stop();
    if (m_open)
        closing();
    m_open = false;
}

void PullingSink::run()
{
    std::vector<int16_t> buffer(2 * m_framesPerBuffer);
    const auto begin = std::chrono::steady_clock::now();
    const double bufferSeconds = double(m_framesPerBuffer) / m_sampleRate;
    while (m_running)
    {
        m_callback(buffer.data(), m_framesPerBuffer);
        consume(buffer.data(), m_framesPerBuffer);
        const uint64_t done = ++m_buffers;
        // Deadlines count from the start, so delays do not accumulate. With 1024 frames at 48000
        // Hz, the third buffer is due at 64 ms, or 32 ms at speed 2; speed 0 never waits.
        if (m_speed > 0)
            std::this_thread::sleep_until(begin +
                                          std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                              std::chrono::duration<double>(done * bufferSeconds / m_speed)));
    }
}

bool FileAudioSink::opened()
{
    m_file = fopen(m_path.utf8_str(), "wb");
    m_frames = 0;
    if (!m_file)
        return false;
    // A placeholder with zero frames, overwritten by closing() once the count is known.
    const auto header = WavFormat::stereo16Header(0, static_cast<uint32_t>(m_sampleRate));
    return fwrite(header.data(), 1, header.size(), m_file) == header.size();
}

void FileAudioSink::consume(const int16_t* frames, unsigned long count)
{
    // A buffer that would pass the format's limit is dropped whole.
    if (!m_file || m_frames + count > static_cast<uint64_t>(WavFormat::MAX_FRAMES))
        return;
    std::vector<unsigned char> bytes(count * 4);
    for (unsigned long i = 0; i < 2 * count; ++i)
    {
        // WAV stores the low byte first: -2 is 0xFFFE and becomes FE FF.
        const auto u = static_cast<uint16_t>(frames[i]);
        bytes[2 * i] = static_cast<unsigned char>(u & 0xFF);
        bytes[2 * i + 1] = static_cast<unsigned char>(u >> 8);
    }
    if (fwrite(bytes.data(), 1, bytes.size(), m_file) == bytes.size())
        m_frames += count;
}

void FileAudioSink::closing()
{
    if (!m_file)
        return;
    const auto header =
        WavFormat::stereo16Header(static_cast<uint32_t>(m_frames), static_cast<uint32_t>(m_sampleRate));
    fseek(m_file, 0, SEEK_SET);
    fwrite(header.data(), 1, header.size(), m_file);
    fclose(m_file);
    m_file = nullptr;
}
