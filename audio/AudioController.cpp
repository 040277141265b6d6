/*
 * Moves generated sound from a worker thread through a block ring to the output's audio thread,
 * and manages the stream around them. Starting opens the stream, lets the worker queue blocks and
 * then starts the pulling; stopping closes the stream before the worker ends. The ring is the
 * meeting point of the two threads, so a block changes hands only when head or tail moves. The
 * viewers have a separate ring and input, created on request.
 */
#include "audio/AudioController.h"
#include "audio/PortAudioOutput.h"

#include "common/Logger.h"
#include "config/ConfigHelper2.h"
#include "data/RTDataInputRingBuffer.h"
#include "data/RTDataMgr.h"

#include <chrono>
#include <cstring>
#include <thread>

// ---------------------------------------------------------------- producer

ThreadControllerAudio::~ThreadControllerAudio()
{
    // The worker must end while this object is still whole, because process() is an override that
    // uses its members; in the base destructor they would be gone.
    stopForDestruction();
}

void ThreadControllerAudio::start(int)
{
    // Cleared before the worker runs; left set by an earlier stop(), it would make the first
    // process() step return false.
    m_stopRequested = false;
    ProcessBase::start(50);
}

void ThreadControllerAudio::stop()
{
    // The flag is set before the tail moves, so a worker woken by the freed block already sees it
    // and does not generate another one.
    m_stopRequested = true;
    m_ringBufferSync->nextTailAndBroadcast();
    ProcessBase::stop();
}

bool ThreadControllerAudio::process()
{
    m_ringBufferSync->waitRingBufferNotFull();
    // Checked after the wait, since the wait may have ended only because stop() freed a block.
    if (m_stopRequested)
        return false;
    RingBuffer* ring = m_ringBufferSync->getRingBuffer();
    // The block is generated in place in the head slot. A frame is two 16-bit samples, so 4096
    // bytes make 1024 frames.
    m_signalGen->generateBlock(reinterpret_cast<int16_t*>(ring->getHeadPointer()),
                               static_cast<unsigned>(ring->getBufferSize() / 4));
    // Moving the head publishes the block, so it comes after the fill; earlier, the callback could
    // play a half-written block.
    m_ringBufferSync->nextHeadAndBroadcast();
    return true;
}

// ---------------------------------------------------------------- callback

void SignalGeneratorCallBack::writeOutput(void* output, unsigned long frames)
{
    RingBuffer* ring = m_ringBufferSync->getRingBuffer();
    // Never copies more than one block. A request for 2048 frames (8192 bytes) gets 4096 bytes of
    // sound and 4096 of silence. A smaller request loses the rest of the block, because play()
    // releases it whole, so the buffer size should match the block size.
    const size_t bytes = std::min<size_t>(frames * 4, static_cast<size_t>(ring->getBufferSize()));
    std::memcpy(output, ring->getTailPointer(), bytes);
    if (bytes < frames * 4)
        std::memset(static_cast<unsigned char*>(output) + bytes, 0, frames * 4 - bytes);
}

int SignalGeneratorCallBack::play(const void*, void* output, unsigned long framesPerBuffer)
{
    if (!output || !m_ringBufferSync)
        return 0;
    if (m_ringBufferSync->getRingBuffer()->isEmpty())
    {
        // The producer is behind: silence, and the block it fills stays its own.
        std::memset(output, 0, framesPerBuffer * 4);
        ++m_underruns;
        return 0;
    }
    writeOutput(output, framesPerBuffer);
    // Released only after the copy, as the producer may overwrite the slot once the tail has
    // moved.
    m_ringBufferSync->nextTailAndBroadcast();
    return 0;
}

// ---------------------------------------------------------------- controller

const int AudioController::AVAILABLE_RATES[3] = {44100, 48000, 96000};

namespace {
// A function-local static is built on first use, so a maker can be set at any point of program
// start-up.
AudioController::OutputMaker& defaultOutputMaker()
{
    static AudioController::OutputMaker maker;
    return maker;
}
} // namespace

void AudioController::setDefaultOutputMaker(OutputMaker maker)
{
    // Controllers copy the maker when they are constructed, so existing ones keep theirs.
    defaultOutputMaker() = std::move(maker);
}

AudioController::AudioController(OutputMaker maker) : m_maker(std::move(maker))
{
    if (!m_maker)
        m_maker = defaultOutputMaker();
    if (!m_maker)
        m_maker = [](int input, int output) { return std::make_unique<PortAudioOutput>(input, output); };
    ConfigMgrAudio(ConfigHelper2::getConfig(0)).getConfig(m_audioConfig);
    m_viewerSyncObj = std::make_unique<SyncObj>();
    m_viewerRingBuffer = std::make_unique<RingBuffer>(BLOCKS, BLOCK_BYTES);
    // The ring comes first: the callback and the worker below keep raw pointers to it.
    m_ringBufferSync = std::make_unique<RingBufferSync>(BLOCKS, BLOCK_BYTES);
    m_signalGeneratorCallBack = std::make_unique<SignalGeneratorCallBack>(m_ringBufferSync.get());
    m_threadControllerAudio = std::make_unique<ThreadControllerAudio>(m_ringBufferSync.get(), &m_signalGen);
}

AudioController::~AudioController()
{
    stop();
    // The worker's destructor ends its thread, which covers the case where stop() returned early
    // for lack of a stream. The ring and the generator it uses are still alive here.
    m_threadControllerAudio.reset();
    if (m_stream)
        m_stream->close();
    // The manager goes first: the input it knows is deleted after it.
    m_rtDataMgrFacade.reset();
    m_rtDataInputSignalgen.reset();
}

void AudioController::initViewerRefreshThread()
{
    if (m_rtDataMgrFacade)
        return;
    m_rtDataMgrFacade = std::make_unique<RTDataMgrFacade>();
    m_rtDataInputSignalgen =
        std::make_unique<RTDataInputSignalgen>(m_viewerRingBuffer.get(), nullptr, m_viewerSyncObj.get());
    m_rtDataMgrFacade->SetInput(m_rtDataInputSignalgen.get());
    m_rtDataInputSignalgen->setSelected(true);
    m_rtDataInputSignalgen->initSignalProcess();
}

RTDataMgrBase* AudioController::getRTDataMgrBase() const
{
    return m_rtDataMgrFacade.get();
}

void AudioController::processPulseTrainPacket(VEZAPacket& packet)
{
    if (m_rtDataInputSignalgen)
        m_rtDataInputSignalgen->processPulseTrainPacket(packet);
}

void AudioController::initStream()
{
    Logger::log(LOG_MESSAGE, "AudioController::initStream()");
    initStream(getInputDevice(), getOutputDevice());
}

void AudioController::initStream(int inputDevice, int outputDevice)
{
    Logger::logf(LOG_MESSAGE, "AudioController::initStream(%d,%d)", inputDevice, outputDevice);
    if (m_stream)
    {
        // The old stream is closed before the new one is made, so both never hold the device
        // together. If making or opening the new one fails, m_stream stays null.
        m_stream->close();
        m_stream.reset();
    }
    std::unique_ptr<AudioOutputIF> stream = m_maker(inputDevice, outputDevice);
    if (!stream)
    {
        LOG_HERE("PANullDevice!");
        return;
    }
    // The stream's lambda keeps this raw pointer, so the stream must be closed before the callback
    // object is deleted; the destructor does that explicitly.
    SignalGeneratorCallBack* callback = m_signalGeneratorCallBack.get();
    const bool opened =
        stream->open(GetSampleRate(), FRAMES_PER_BUFFER,
                     [callback](int16_t* out, unsigned long n) { return callback->play(nullptr, out, n); });
    Logger::logf(LOG_MESSAGE, "AudioController::initStream(): stream is supported: %i", opened ? 1 : 0);
    if (opened)
        m_stream = std::move(stream);
    Logger::log(LOG_MESSAGE, "AudioController::initStream(): END!");
}

bool AudioController::isPlaying() const
{
    return m_stream && m_stream->isOpen() && !m_stream->isStopped();
}

bool AudioController::start()
{
    Logger::log(LOG_MESSAGE, "AudioController::start(): START!");
    if (m_threadControllerAudio->isRunning())
        return true;
    Logger::log(LOG_MESSAGE, "AudioController::start(): 10!");
    if (!m_stream || !m_stream->isOpen())
        initStream();
    if (!m_stream || !m_stream->isOpen())
    {
        Logger::log(LOG_MESSAGE, "AudioController::start(): m_stream not supported!");
        return false;
    }
    Logger::log(LOG_MESSAGE, "AudioController::start(): 20!");
    // A stream that is already running is left alone and counts as success.
    if (!m_stream->isStopped())
        return true;
    m_threadControllerAudio->start(50);
    // The producer's head start: the first buffers find blocks queued.
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (!m_stream->start())
    {
        // Without a running stream nothing drains the ring, so the worker is ended again. The
        // stream stays open and the next start() can reuse it.
        m_threadControllerAudio->stop();
        return false;
    }
    Logger::log(LOG_MESSAGE, "AudioController::start(): END!");
    return true;
}

void AudioController::stop()
{
    Logger::log(LOG_MESSAGE, "AudioController::stop(): START!");
    if (!m_stream)
    {
        Logger::log(LOG_MESSAGE, "AudioController::stop(): m_stream not supported!");
        return;
    }
    // Closed on stop, so that the next start finds the device free and opens it with the stored settings.
    m_stream->close();
    m_stream.reset();
    Logger::log(LOG_MESSAGE, "AudioController::stop(): END!");
    // The worker ends after the stream has closed, because its stop() moves the ring's tail, which
    // is otherwise the callback's job.
    m_threadControllerAudio->stop();
}

void AudioController::initSignalgen(const wxString& triggerType, int rpm, double amplitude, int sampleRate)
{
    // Kept in memory without saving, though the next save() writes it too. The restart below reads
    // it back through GetSampleRate(); a stream already open keeps its rate until it is opened
    // again.
    m_audioConfig.sampleRate = sampleRate;
    if (m_rtDataInputSignalgen)
    {
        Logger::log(LOG_MESSAGE, "AudioController: trigger type:" + triggerType);
        m_rtDataInputSignalgen->setTriggerType(triggerType);
    }
    // Under one hold of the generator's block lock: a running producer switches between two blocks,
    // and the first block of the new pattern already has the new speed, volume and phase.
    m_signalGen.restart(triggerType, static_cast<uint16_t>(rpm), amplitude / 1000, GetSampleRate());
}

void AudioController::muteSignals(int left, int right)
{
    if (left >= 0)
        m_signalGen.m_muteLeft = left != 0;
    if (right >= 0)
        m_signalGen.m_muteRight = right != 0;
}

void AudioController::save()
{
    ConfigMgrAudio(ConfigHelper2::getConfig(0)).save(&m_audioConfig);
}

void AudioController::setInputDevice(long device)
{
    m_audioConfig.inputDevice = device;
    save();
}

void AudioController::setOutputDevice(long device)
{
    // Only stored here: a running stream stays on its device until the next initStream().
    m_audioConfig.outputDevice = device;
    save();
}

void AudioController::setSampleRate(long rate)
{
    m_audioConfig.sampleRate = rate;
    save();
}

wxArrayString AudioController::getAvailableSampleRate() const
{
    wxArrayString rates;
    for (int rate : AVAILABLE_RATES)
        rates.Add(wxString::Format("%d", rate));
    return rates;
}

int AudioController::getSelectedSampleRate() const
{
    // The result is a position in the list from getAvailableSampleRate(), so both must follow the
    // same array: 96000 gives 2. A stored rate outside the list, such as 22050, gives 0, just like
    // 44100.
    for (int i = 0; i < 3; ++i)
        if (AVAILABLE_RATES[i] == m_audioConfig.sampleRate)
            return i;
    return 0;
}
