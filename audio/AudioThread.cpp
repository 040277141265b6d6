// Capture of the spark tester's sound blocks and the sound-device listing.
#include "audio/AudioThread.h"

#include "common/Logger.h"
#include "common/RingBuffer.h"

#include "audio/PortAudioOutput.h"

#include <chrono>
#include <cstring>
#include <thread>

namespace {
constexpr auto IDLE_STEP = std::chrono::milliseconds(50);
constexpr int IDLE_STEPS = 8; // 400 ms between looks at the record flag
} // namespace

AudioThread::AudioThread(RingBuffer* ringBuffer, SyncObj* syncObj, wxThreadKind kind)
    : ThreadBase(kind), m_ringBuffer(ringBuffer), m_syncObj(syncObj), m_factory(createAudioInput)
{
}

// Entry() copies the factory under the same lock when it opens a source, so a change here leaves
// an open source as it is.
void AudioThread::setSourceFactory(SourceFactory factory)
{
    std::lock_guard<std::mutex> lock(m_settingsLock);
    m_factory = std::move(factory);
}

void AudioThread::setErrorSink(ErrorSink sink)
{
    std::lock_guard<std::mutex> lock(m_settingsLock);
    m_errorSink = std::move(sink);
}

// Runs on the capture thread. The sink is copied under the lock and called outside it, so a slow
// sink holds up no setter and a sink that calls setErrorSink() does not deadlock.
void AudioThread::report(const wxString& text)
{
    Logger::log(LOG_ERROR, "AudioThread: " + text);
    ErrorSink sink;
    {
        std::lock_guard<std::mutex> lock(m_settingsLock);
        sink = m_errorSink;
    }
    if (sink)
        sink(text);
}

// Waits at most 200 ms for a free block and returns false on timeout, so that a consumer which has
// stopped reading cannot keep Entry() from seeing an end request or a cleared record flag.
bool AudioThread::waitForRoom()
{
    std::unique_lock<std::mutex> lock(m_syncObj->m_mutexNotFull);
    return m_syncObj->m_condNotFull.wait_for(lock, std::chrono::milliseconds(200),
                                             [this] { return !m_ringBuffer->isFull(); });
}

// Each turn of the loop idles, opens a source or moves one block. The source is opened, read and
// closed on this thread; the setters only change what a later turn reads.
wxThread::ExitCode AudioThread::Entry()
{
    std::unique_ptr<AudioInputIF> source;
    std::vector<int16_t> block;
    while (!TestDestroy() && !endRequested())
    {
        if (!m_recordFlag || !m_ringBuffer || !m_syncObj)
        {
            if (source)
            {
                source->close();
                source.reset();
            }
            // Sleeps in 50 ms steps so that an end request or a set record flag cuts the wait
            // short.
            for (int i = 0; i < IDLE_STEPS && !endRequested() && !m_recordFlag; ++i)
                std::this_thread::sleep_for(IDLE_STEP);
            continue;
        }
        if (!source)
        {
            SourceFactory factory;
            {
                std::lock_guard<std::mutex> lock(m_settingsLock);
                factory = m_factory;
            }
            source = factory ? factory(m_audioDevice) : nullptr;
            wxString error;
            if (!source || !source->open(error))
            {
                report(error.empty() ? wxString("no sound source") : error);
                source.reset();
                // Clearing the flag makes a failed start report once; otherwise the next turn
                // would try the same source again.
                m_recordFlag = 0;
                continue;
            }
            Logger::logf(LOG_MESSAGE, "AudioThread: recording from device %d at %d Hz", int(m_audioDevice),
                         source->sampleRate());
        }
        if (!waitForRoom())
            continue;
        // A stereo frame of 16-bit samples takes 4 bytes, so a block of 4096 bytes holds 1024
        // frames.
        const int frames = m_ringBuffer->getBufferSize() / 4;
        block.assign(size_t(frames) * 2, 0);
        wxString error;
        int got = source->read(block.data(), frames, error);
        // A block is all sound or none: a short read at the end of a file would pad it with silence,
        // which the analysis takes for edges.
        if (got > 0 && got < frames)
        {
            Logger::logf(LOG_MESSAGE, "AudioThread: the last %d frames of the source fill no block", got);
            got = 0;
        }
        if (got <= 0)
        {
            if (got < 0)
                report(error);
            else
                Logger::log(LOG_MESSAGE, "AudioThread: the sound source ended");
            source->close();
            source.reset();
            m_recordFlag = 0;
            continue;
        }
        // The block is copied before nextHead() publishes it, and the head moves under the
        // not-empty lock, so a consumer woken from that condition finds a complete block.
        std::memcpy(m_ringBuffer->getHeadPointer(), block.data(), block.size() * sizeof(int16_t));
        {
            std::lock_guard<std::mutex> lock(m_syncObj->m_mutexNotEmpty);
            m_ringBuffer->nextHead();
            m_syncObj->m_condNotEmpty.notify_all();
        }
        ++m_blocks;
        // A full block may come with an error text; it is reported and recording goes on.
        if (!error.empty())
            report(error);
    }
    if (source)
        source->close();
    Logger::log(LOG_MESSAGE, "AudioThread::Entry() exit!");
    exitLatch()->signal();
    return 0;
}

bool FullDuplexTest::ShowDevices(wxString* error)
{
    std::vector<AudioDeviceInfo> devices;
    wxString reason;
    const bool listed = PortAudioOutput::listDevices(devices, reason);
    for (const AudioDeviceInfo& device : devices)
        Logger::log(LOG_MESSAGE, wxString::Format("Audio device: %i, name: ", device.index) + device.name);
    // Stopping at the null device is the listing's end, not an error.
    if (listed || reason.empty())
        return true;
    Logger::log(LOG_ERROR, "FullDuplexTest::ShowDevices: " + reason);
    if (error)
        *error = reason;
    return false;
}

// The sums are divided as integers, which cuts toward zero: left samples 3 and 4 average to 3, -3
// and -4 to -3. No frames give 0 on both sides.
int FullDuplexTest::getAvarage(const short* samples, int count)
{
    long left = 0;
    long right = 0;
    for (int i = 0; i < count; ++i)
    {
        left += samples[2 * i];
        right += samples[2 * i + 1];
    }
    m_averageLeft = count > 0 ? int(left / count) : 0;
    m_averageRight = count > 0 ? int(right / count) : 0;
    return m_averageRight;
}
