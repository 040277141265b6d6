// The live output on sinks without a sound card: the producer and the pull callback over the real ring,
// the climb limit heard in the written sound, a pattern change at a block boundary, silence on underrun,
// and the "/audio" settings with the offered sample rates.
#include "audio/AudioController.h"
#include "audio/PortAudioOutput.h"
#include "comm/packets/VEZAPacket.h"
#include "data/RTDataInputRingBuffer.h"
#include "data/RTDataMgr.h"
#include "tests/config/ConfigTestSupport.h"
#include "tests/support/TempDir.h"
#include "tests/support/WavReader.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {
/// Plays through a file sink `speed` times faster than real time until `buffers` were pulled.
struct FilePlay
{
    explicit FilePlay(double speed)
        : controller([this, speed](int, int) {
              auto made = std::make_unique<FileAudioSink>(dir.file("out.wav"), speed);
              sink = made.get();
              return made;
          })
    {
    }
    /// Waits until `buffers` buffers carried the generator's blocks: the silent ones of underruns (a
    /// producer behind, as under a sanitizer or on a loaded machine) do not count.
    bool waitBuffers(uint64_t buffers)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < until)
        {
            if (carried() >= buffers)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }
    /// Buffers pulled so far that carried blocks. The pulled count is read first: an underrun counts
    /// before its buffer does, so a buffer in between is never taken for a carried one.
    uint64_t carried()
    {
        if (!sink)
            return 0;
        const uint64_t pulled = sink->buffersPulled();
        const SignalGeneratorCallBack* callback = controller.callBack();
        const uint64_t silent = callback ? callback->underruns() : 0;
        return pulled > silent ? pulled - silent : 0;
    }
    /// The written frames without the silent buffers of underruns (the generator was not called for them).
    WavContent heard() const
    {
        WavContent w = readWav(TempDir::read(dir.file("out.wav")));
        std::vector<int16_t> kept;
        for (size_t b = 0; (b + 1) * 1024 <= w.frames(); ++b)
        {
            bool silent = true;
            for (size_t i = b * 1024; i < (b + 1) * 1024 && silent; ++i)
                silent = w.at(i, 0) == 0 && w.at(i, 1) == 0;
            if (!silent)
                kept.insert(kept.end(), w.samples.begin() + b * 2048, w.samples.begin() + (b + 1) * 2048);
        }
        w.samples = kept;
        return w;
    }

    ConfigFolders folders;
    TempDir dir;
    FileAudioSink* sink = nullptr;
    AudioController controller;
};

TEST(AudioController, RpmClimbsAtMostTheLimitInTheWrittenSound)
{
    FilePlay play(8);
    play.controller.initStream();
    play.controller.initSignalgen("m582", 1000, 1000, 44100);
    play.controller.start();
    ASSERT_TRUE(play.controller.isPlaying());
    // Eight blocks heard at 1000 rpm were made before the new target, whenever the test thread runs;
    // after it, up to 16 old blocks, 18 of the climb (0.42 s) and some at 6000 rpm.
    ASSERT_TRUE(play.waitBuffers(8));
    const uint64_t raisedAt = play.carried();
    play.controller.setRpm(6000);
    ASSERT_TRUE(play.waitBuffers(raisedAt + AudioController::BLOCKS + 30));
    play.controller.stop();
    EXPECT_FALSE(play.controller.isPlaying());

    const WavContent w = play.heard();
    ASSERT_TRUE(w.ok) << w.error;
    ASSERT_GE(w.frames(), 54u * 1024);
    // rpm per tenth of a second from the rising edges of the 58 teeth of a revolution.
    std::vector<double> rpm;
    const size_t window = 4410;
    for (size_t start = 0; start + window <= w.frames(); start += window)
    {
        int rises = 0;
        for (size_t i = std::max<size_t>(start, 1); i < start + window; ++i)
            rises += w.at(i, 0) > 0 && w.at(i - 1, 0) < 0;
        rpm.push_back(rises / 58.0 * 10 * 60);
    }
    EXPECT_NEAR(rpm.front(), 1000, 120);
    EXPECT_NEAR(rpm.back(), 6000, 150);
    // 12000 rpm per second is 1200 per window; one block's climb (279) and the edge count's rounding of
    // slack.
    for (size_t i = 1; i < rpm.size(); ++i)
        EXPECT_LE(rpm[i] - rpm[i - 1], 1200 + 279 + 2 * 11) << "window " << i;
}

TEST(AudioController, NewPatternWhilePlayingStartsAtABlockBoundary)
{
    FilePlay play(8);
    play.controller.initSignalgen("c270", 1000, 1000, 44100); // a square wave: no constant stretch
    play.controller.start();
    ASSERT_TRUE(play.waitBuffers(20));
    // Counted from after the switch has returned: the test thread may run late under load while the sink
    // pulls on, before or inside the switch. Up to 15 queued blocks and the one the sink holds still
    // carry the old pattern.
    play.controller.initSignalgen("c000", 1000, 1000, 44100); // constant low
    const uint64_t switchedAt = play.carried();
    ASSERT_TRUE(play.waitBuffers(switchedAt + AudioController::BLOCKS + 3));
    play.controller.stop();

    const WavContent w = play.heard();
    ASSERT_TRUE(w.ok) << w.error;
    size_t last = 0;
    for (size_t i = 0; i < w.frames(); ++i)
        if (w.at(i, 0) > 0)
            last = i;
    ASSERT_GT(last, 0u);
    const size_t block = last / 1024;
    // The old pattern runs to the end of its block, the new one fills every later block.
    int longestLow = 0, run = 0;
    for (size_t i = block * 1024; i <= last; ++i)
    {
        run = w.at(i, 0) < 0 ? run + 1 : 0;
        longestLow = std::max(longestLow, run);
    }
    EXPECT_LT(longestLow, 30);
    EXPECT_GE(last, block * 1024 + 1024 - 30) << "the square wave stopped inside a block";
    for (size_t i = (block + 1) * 1024; i < w.frames(); ++i)
        ASSERT_EQ(w.at(i, 0), -32767) << i;
    EXPECT_GT(w.frames(), (block + 2) * 1024);
}

TEST(AudioController, NewPatternComesWithItsOwnSpeedAndVolumeInTheSameBlock)
{
    // A producer generating as fast as it can while the GUI thread switches between two settings whose
    // every block is one constant: "c000" at full volume is -32767, "x000" at half volume -4265. A block
    // of the new pattern at the old volume (-8531) or the reverse (-16383) would show a switch in two
    // steps.
    ConfigFolders folders;
    AudioController controller([](int, int) { return std::unique_ptr<AudioOutputIF>(); });
    controller.initSignalgen("c000", 1000, 1000, 44100);
    std::atomic<bool> done{false};
    std::atomic<int> blocks{0};
    std::vector<int16_t> seen;
    std::thread producer([&] {
        std::vector<int16_t> block(2 * 64);
        while (!done)
        {
            controller.signalGen().generateBlock(block.data(), 64);
            ++blocks;
            if (block[0] != -32767 && block[0] != -4265 && block[0] != -4266)
                seen.push_back(block[0]);
        }
    });
    for (int i = 0; i < 2000; ++i)
        controller.initSignalgen(i % 2 ? "c000" : "x000", 1000, i % 2 ? 1000 : 500, 44100);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (blocks < 100 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    done = true;
    producer.join();
    EXPECT_GE(blocks.load(), 100);
    EXPECT_TRUE(seen.empty()) << seen.size() << " blocks mixed the two settings, the first " << seen[0];
}

TEST(AudioController, EmptyRingPlaysSilenceAndKeepsTheProducersBlock)
{
    RingBufferSync ring(4, 64);
    SignalGeneratorCallBack callback(&ring);
    std::vector<int16_t> out(32, 7);
    EXPECT_EQ(callback.play(nullptr, out.data(), 16), 0);
    for (int16_t s : out)
        EXPECT_EQ(s, 0);
    EXPECT_EQ(callback.underruns(), 1u);
    EXPECT_TRUE(ring.getRingBuffer()->isEmpty());

    std::memset(ring.getRingBuffer()->getHeadPointer(), 0x11, 64);
    ring.nextHeadAndBroadcast();
    EXPECT_EQ(callback.play(nullptr, out.data(), 16), 0);
    EXPECT_EQ(out[0], 0x1111);
    EXPECT_TRUE(ring.getRingBuffer()->isEmpty());
}

TEST(AudioController, StartTwiceStartsOnceAndStopClosesTheStream)
{
    ConfigFolders folders;
    int made = 0;
    AudioController controller([&made](int, int) {
        ++made;
        return std::make_unique<NullAudioSink>(4.0);
    });
    controller.stop(); // nothing open: only logs
    controller.initSignalgen("m582", 3000, 1000, 44100);
    controller.start();
    controller.start();
    EXPECT_EQ(made, 1);
    EXPECT_TRUE(controller.isPlaying());
    controller.stop();
    EXPECT_FALSE(controller.isPlaying());
    controller.start(); // opens again with the settings stored now
    EXPECT_EQ(made, 2);
    EXPECT_TRUE(controller.isPlaying());
    controller.stop();

    AudioController noDevice([](int, int) { return std::unique_ptr<AudioOutputIF>(); });
    noDevice.start();
    EXPECT_FALSE(noDevice.isPlaying());
}

TEST(AudioController, ViewersManagerComesWithItsSignalInputAndTakesPulseTrains)
{
    ConfigFolders folders;
    AudioController controller([](int, int) { return std::unique_ptr<AudioOutputIF>(); });
    const unsigned char records[] = {0, 0, 1, 0x00, 0, 0, 2, 0x08, 0, 1, 3, 0x00, 0, 2, 4, 0x08};
    VEZAPacket packet(0x01, 128, sizeof records, records, 0);
    EXPECT_FALSE(controller.getRTDataMgrBase());
    controller.processPulseTrainPacket(packet); // no input yet: ignored

    controller.initViewerRefreshThread();
    auto* manager = dynamic_cast<RTDataMgrFacade*>(controller.getRTDataMgrBase());
    ASSERT_TRUE(manager);
    ASSERT_TRUE(manager->getCurrentInput());
    EXPECT_EQ(manager->getCurrentInput()->getType(), RTDataInputSignalgen::TYPE);
    EXPECT_TRUE(manager->getCurrentInput()->isSelected());
    controller.initViewerRefreshThread(); // once only
    EXPECT_EQ(controller.getRTDataMgrBase(), manager);

    struct Counter : RTDataViewerBase
    {
        void SetValue(double) override {}
        void refresh(DoubleHash*) override { ++count; }
        void require() override {}
        void unregisterSymbols() override {}
        void SetValueIdx(int) override {}
        int count = 0;
    } counter;
    manager->RegisterViewer(&counter);
    controller.initSignalgen("m582", 1000, 1000, 44100);
    controller.processPulseTrainPacket(packet);
    EXPECT_GT(counter.count, 0) << "the analysis notified the viewers at the secondary's rising edges";
    EXPECT_GT(manager->getValue("rpm"), 0);
    manager->UnRegisterViewer(&counter);
}

TEST(AudioController, AudioSettingsAndOfferedRates)
{
    ConfigFolders folders;
    {
        AudioController controller;
        EXPECT_EQ(controller.getInputDevice(), 0);
        EXPECT_EQ(controller.getOutputDevice(), 0);
        EXPECT_EQ(controller.GetSampleRate(), 44100);
        EXPECT_EQ(controller.getSelectedSampleRate(), 0);
        EXPECT_EQ(controller.getAvailableSampleRate(),
                  wxArrayString(3, std::vector<wxString>{"44100", "48000", "96000"}.data()));
        controller.setSampleRate(48000);
        controller.setOutputDevice(3);
        EXPECT_EQ(controller.getSelectedSampleRate(), 1);
    }
    AudioController again;
    EXPECT_EQ(again.GetSampleRate(), 48000);
    EXPECT_EQ(again.getOutputDevice(), 3);
    EXPECT_EQ(again.getSelectedSampleRate(), 1);
    again.setSampleRate(96000);
    EXPECT_EQ(again.getSelectedSampleRate(), 2);
    again.setSampleRate(22050);
    EXPECT_EQ(again.getSelectedSampleRate(), 0);

    again.muteSignals(-1, 1);
    EXPECT_FALSE(again.signalGen().m_muteLeft.load());
    EXPECT_TRUE(again.signalGen().m_muteRight.load());
    again.muteSignals(0, -1);
    EXPECT_TRUE(again.signalGen().m_muteRight.load());
    again.setAmplitude(1000);
    EXPECT_DOUBLE_EQ(again.signalGen().m_targetAmplitude.load(), 1.0);
    again.initSignalgen("m582", 1000, 500, 44100);
    EXPECT_DOUBLE_EQ(again.signalGen().m_currentAmplitude, 0.5);
}
} // namespace

namespace {
// PortAudio against ALSA without a sound card: HOME points at a folder whose .asoundrc defines a PCM of
// type "file" over "null" that writes a WAV; the controller plays one second into it.
TEST(AudioControllerPortAudio, PlaysOneSecondIntoAnAlsaFileDevice)
{
    TempDir home;
    const wxString wav = home.file("alsa-out.wav");
    home.write(".asoundrc", std::string("pcm.quorwav {\n    type file\n    slave.pcm \"null\"\n    file \"") +
                                std::string(wav.utf8_str()) + "\"\n    format \"wav\"\n}\n");
    setenv("HOME", home.path().utf8_str(), 1);
    const int device = PortAudioOutput::deviceIndexByName("quorwav");
    if (device < 0)
        GTEST_SKIP() << "PortAudio lists no ALSA device \"quorwav\" (no ALSA host or no file plugin)";
    ConfigFolders folders;
    AudioController controller;
    controller.setOutputDevice(device);
    controller.setInputDevice(-1);
    controller.initStream();
    controller.initSignalgen("m582", 1000, 1000, 44100);
    controller.start();
    ASSERT_TRUE(controller.isPlaying());
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    controller.stop();
    const WavContent w = readWav(TempDir::read(wav));
    ASSERT_TRUE(w.ok) << w.error;
    EXPECT_EQ(w.channels, 2);
    EXPECT_EQ(w.sampleRate, 44100u);
    EXPECT_GT(w.frames(), 20000u);
    int rises = 0;
    for (size_t i = 1; i < w.frames(); ++i)
        rises += w.at(i, 0) > 0 && w.at(i - 1, 0) < 0;
    EXPECT_GT(rises, 100) << "the 60-2 wheel's teeth reached the device";
}
} // namespace
