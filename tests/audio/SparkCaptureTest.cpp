// The spark tester's sound path: WAV sources refused with their reason, and fixture WAVs (written here,
// checked by soxi) carried by the capture thread through the ring, the consumer thread and the signal
// input into the analyser, whose values a registered viewer sees; errors of the source are posted, and
// both threads end within a bound once asked; the trigger generator's own WAVs give their speed and cam
// shift.
#include "audio/AudioInput.h"
#include "audio/AudioThread.h"
#include "audio/SignalGenWx.h"
#include "audio/ThreadBase.h"
#include "common/RingBuffer.h"
#include "data/RTDataInputRingBuffer.h"
#include "data/RTDataMgr.h"
#include "tests/audio/Arguments.h"
#include "tests/support/SparkSignal.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <thread>

namespace {
// Upper limit for each wait. It is reached only when something hangs, since the waits return as
// soon as their condition holds.
constexpr auto BOUND = std::chrono::seconds(20);

// Polls the condition every 5 ms on the calling thread. What the condition reads is changed by
// other threads, so it has to take its own locks or use calls made for that. The condition is
// tested again after the last sleep before the clock is read, so a result arriving at the very end
// still counts. Returns false on timeout instead of failing the test itself.
template <typename Done> bool waitFor(Done done)
{
    const auto until = std::chrono::steady_clock::now() + BOUND;
    while (!done())
    {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// Returns all the command prints, line ends included, for searching with find. If the pipe cannot
// be opened the result is empty, and the searches on it fail.
std::string run(const std::string& command)
{
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r"))
    {
        char buffer[256];
        while (fgets(buffer, sizeof buffer, pipe))
            out += buffer;
        pclose(pipe);
    }
    return out;
}

TEST(WavSource, FilesThatAreNotSixteenBitStereoPcmAreRefusedWithTheReason)
{
    TempDir dir;
    // Interleaved samples: 400 of them are 200 stereo frames or 800 bytes of data.
    const std::vector<int16_t> samples(400, 1000);
    const struct
    {
        const char* name;
        int channels, bits, format;
        // A part of the message that must appear. The float file is wrong in both its bit depth
        // and its format, and the format is the reason expected.
        const char* reason;
    } cases[] = {{"mono.wav", 1, 16, 1, "channel"},
                 {"eight.wav", 2, 8, 1, "bits"},
                 {"float.wav", 2, 32, 3, "not PCM"}};
    for (const auto& c : cases)
    {
        const wxString path = dir.file(c.name);
        ASSERT_TRUE(writeWav(std::string(path.fn_str()), samples, 44100, c.channels, c.bits, c.format));
        WavFileInput input(path, 0);
        wxString error;
        EXPECT_FALSE(input.open(error)) << c.name;
        EXPECT_NE(error.Find(c.reason), wxNOT_FOUND) << c.name << ": " << error;
    }

    const wxString good = dir.file("good.wav");
    ASSERT_TRUE(writeWav(std::string(good.fn_str()), samples, 44100));
    const std::string bytes = TempDir::read(good);
    // Three kinds of damage: 10 bytes of the promised 800 are missing, the file ends inside its
    // header, and there is no header at all. Each must be refused by open, before a single frame
    // is read.
    const wxString cut = dir.write("cut.wav", bytes.substr(0, bytes.size() - 10));
    const wxString header = dir.write("header.wav", bytes.substr(0, 30));
    const wxString junk = dir.write("junk.wav", "not a sound file at all");
    for (const wxString& path : {cut, header, junk})
    {
        WavFileInput input(path, 0);
        wxString error;
        EXPECT_FALSE(input.open(error)) << path;
        EXPECT_FALSE(error.empty());
    }
    WavFileInput whole(good, 0);
    wxString error;
    ASSERT_TRUE(whole.open(error)) << error;
    // Room for 300 stereo frames, more than the file holds. read counts frames and not samples, so
    // it returns 400 / 2 = 200, and then 0, which means the end and not an error.
    int16_t frames[2 * 300];
    EXPECT_EQ(whole.read(frames, 300, error), 200);
    EXPECT_EQ(frames[0], 1000);
    EXPECT_EQ(whole.read(frames, 300, error), 0) << "the end of the source";
}

TEST(WavSource, DeviceAverages)
{
    FullDuplexTest test(nullptr, 0, nullptr);
    // Interleaved left and right. Left is (1 + 2) / 2 = 1 and right is (-3 - 4) / 2 = -3, both cut
    // towards zero. The call returns the right average and keeps the left one for averageLeft.
    // With no frames it must give 0 and not divide by the count.
    const short frames[] = {1, -3, 2, -4};
    EXPECT_EQ(test.getAvarage(frames, 2), -3);
    EXPECT_EQ(test.averageLeft(), 1);
    EXPECT_EQ(test.getAvarage(frames, 0), 0);
}

/// Keeps a copy of the spark values each refresh sees.
class SparkValues : public RTDataViewerBase
{
public:
    void SetValue(double) override {}
    // Runs on the consumer thread while the test polls from its own, hence the lock here and in
    // the getters. A name absent from this refresh keeps the value of an earlier one, so get
    // returns the last value seen.
    void refresh(DoubleHash* values) override
    {
        std::lock_guard<std::mutex> lock(m_lock);
        for (const char* name : {"rpm", "dwell", "phase", "Dphase", "pulse_width", "missing"})
        {
            const auto it = values->find(name);
            if (it != values->end())
                m_seen[name] = it->second;
        }
        ++m_refreshes;
    }
    void require() override {}
    void unregisterSymbols() override {}
    void SetValueIdx(int) override {}
    // -1 stands for a name that no refresh has carried. That is why a "missing" value of 0.0
    // proves it was really published.
    double get(const char* name)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_seen.count(name) ? m_seen[name] : -1;
    }
    int refreshes()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_refreshes;
    }

private:
    std::mutex m_lock;
    std::map<std::string, double> m_seen;
    int m_refreshes = 0;
};

/// The spark tester's chain without its window: ring, sync object, manager, signal input, consumer and
/// capture threads.
struct CaptureChain
{
    // Wires the chain up but starts nothing: both threads are only created here, so a test can
    // still set the source factory and the error sink before start.
    CaptureChain()
    {
        manager.SetInput(&input);
        input.initSignalProcess();
        manager.RegisterViewer(&viewer);
        consumer = new GUIConsumerThread(&manager, wxTHREAD_JOINABLE);
        capture = new AudioThread(&ring, &sync, wxTHREAD_JOINABLE);
    }
    // The consumer runs first, so a reader is there before blocks can arrive. A failing ASSERT
    // leaves only this function, and the calling test goes on.
    void start()
    {
        ASSERT_EQ(consumer->Run(), wxTHREAD_NO_ERROR);
        ASSERT_EQ(capture->Run(), wxTHREAD_NO_ERROR);
    }
    /// Asks both threads to end, wakes the consumer and waits for both.
    bool stop()
    {
        // Both requests come before the wake-up, so the consumer finds its own request when it
        // wakes and does not go back to waiting.
        capture->requestEnd();
        consumer->requestEnd();
        input.setSelected(false);
        // Each result is stored before they are combined. Writing both calls into one && would
        // skip the wait for the consumer whenever the capture thread failed to end.
        const bool captureEnded = ThreadBase::endJoinable(capture, std::chrono::seconds(2));
        const bool consumerEnded = ThreadBase::endJoinable(consumer, std::chrono::seconds(2));
        return captureEnded && consumerEnded;
    }

    // The ring and the sync object are declared before the input that points to them, so they are
    // built earlier and destroyed later than it.
    RingBuffer ring{8, 4096};
    SyncObj sync;
    RTDataMgrFacade manager;
    RTDataInputSignalgen input{&ring, nullptr, &sync};
    SparkValues viewer;
    GUIConsumerThread* consumer;
    AudioThread* capture;
};

TEST(SparkCapture, FixtureWavsGiveSpeedDwellPhasesAndWidthThroughBothThreads)
{
    TempDir dir;
    const std::string clean = std::string(dir.file("spark0.wav").fn_str());
    ASSERT_TRUE(writeWav(clean, SparkSignal().frames(40), 44100));
    const std::string noisy = std::string(dir.file("spark10.wav").fn_str());
    ASSERT_TRUE(addNoiseWithSox(clean, noisy, 0.1)) << "sox adds noise at 10 % of full scale";
    for (const std::string& file : {clean, noisy})
    {
        SCOPED_TRACE(file);
        const wxString path(file);
        const std::string info = run("soxi '" + std::string(path.fn_str()) + "' 2>&1");
        EXPECT_NE(info.find("Channels       : 2"), std::string::npos) << info;
        EXPECT_NE(info.find("Sample Rate    : 44100"), std::string::npos) << info;
        EXPECT_NE(info.find("16-bit"), std::string::npos) << info;

        CaptureChain chain;
        // The factory keeps its own copy of the path. It is set before the threads start, and
        // recording is switched on only after that.
        chain.capture->setSourceFactory([path](int) { return std::make_unique<WavFileInput>(path, 0); });
        chain.start();
        chain.capture->setRecordFlag(1);
        // 40 periods of 1764 frames fill 68 whole blocks; the source ends and recording switches itself off.
        EXPECT_TRUE(waitFor([&] { return chain.capture->recordFlag() == 0 && chain.ring.isEmpty(); }));
        // An empty ring only says that the last block was taken, not that it was analysed, so the
        // refreshes are awaited as well.
        EXPECT_TRUE(waitFor([&] { return chain.viewer.refreshes() >= 60; }));
        // 40 * 1764 = 70560 frames. In blocks of 1024 frames, 4096 bytes at 4 bytes each, that is
        // 68 whole blocks and 928 frames left over, which are not delivered. The ring has 8
        // places, so the count is reached only if the consumer keeps emptying it.
        EXPECT_EQ(chain.capture->blocksCaptured(), 68u);
        ASSERT_TRUE(chain.stop()) << "both threads end within 2 s";
        // Read after stop has joined both threads, so no refresh can change the values between two
        // checks. The clean and the noisy file must meet the same tolerances.
        EXPECT_NEAR(chain.viewer.get("rpm"), 7116, 7.2);
        EXPECT_NEAR(chain.viewer.get("dwell"), 1320, 10);
        EXPECT_NEAR(chain.viewer.get("phase"), 180, 1);
        EXPECT_NEAR(chain.viewer.get("Dphase"), 126, 1);
        EXPECT_NEAR(chain.viewer.get("pulse_width"), 92, 1);
        EXPECT_EQ(chain.viewer.get("missing"), 0.0);
    }
}

TEST(SparkCapture, ASourceThatCannotOpenIsPostedAndRecordingStops)
{
    TempDir dir;
    const wxString mono = dir.file("mono.wav");
    ASSERT_TRUE(writeWav(std::string(mono.fn_str()), std::vector<int16_t>(100, 0), 44100, 1));
    CaptureChain chain;
    // The sink runs on the capture thread and refers to these two locals, so they are guarded, and
    // stop at the end of the test must finish that thread before they go.
    std::mutex lock;
    std::vector<wxString> posted;
    chain.capture->setErrorSink([&](const wxString& text) {
        std::lock_guard<std::mutex> guard(lock);
        posted.push_back(text);
    });
    chain.capture->setSourceFactory([mono](int) { return std::make_unique<WavFileInput>(mono, 1); });
    chain.start();
    chain.capture->setRecordFlag(1);
    EXPECT_TRUE(waitFor([&] {
        std::lock_guard<std::mutex> guard(lock);
        return !posted.empty();
    }));
    EXPECT_TRUE(waitFor([&] { return chain.capture->recordFlag() == 0; }));
    {
        std::lock_guard<std::mutex> guard(lock);
        // Exactly one message: recording has switched itself off, so the source is not opened
        // again and again with the same error.
        ASSERT_EQ(posted.size(), 1u);
        EXPECT_NE(posted[0].Find("channel"), wxNOT_FOUND) << posted[0];
    }
    EXPECT_TRUE(chain.ring.isEmpty());
    EXPECT_TRUE(chain.stop());
}

TEST(SparkCapture, IdleThreadsEndWithinTheBound)
{
    CaptureChain chain;
    chain.start();
    // Gives both threads time to reach their idle state, so that stop is tested against waiting
    // threads and not against threads still starting up.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    const auto started = std::chrono::steady_clock::now();
    EXPECT_TRUE(chain.stop()) << "the consumer waits on an empty ring, the capture idles";
    // Stricter than stop itself, which allows 2 s for each thread and so up to 4 s for the pair.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2));
}
} // namespace

namespace {
TEST(SparkCapture, TheGeneratorsWavsGiveTheirSpeedAndTheirCamShift)
{
    double phases[2] = {};
    const char* cams[2] = {"15", "30"};
    // Each cam position gets a new generator, folder and chain, so no analyser state carries over
    // from the first run to the second.
    for (int i = 0; i < 2; ++i)
    {
        TempDir dir;
        SignalGenWx generator;
        ASSERT_EQ(generator.generateWavFile(wavArguments({"c001", "300", "3", cams[i], "1000", "1000"}),
                                            dir.path()),
                  0)
            << generator.lastMessage();
        const wxString path = dir.file(wxString("c001_300_3_") + cams[i] + "_1000_1000.wav");
        CaptureChain chain;
        chain.capture->setSourceFactory([path](int) { return std::make_unique<WavFileInput>(path, 0); });
        chain.start();
        chain.capture->setRecordFlag(1);
        EXPECT_TRUE(waitFor([&] { return chain.capture->recordFlag() == 0 && chain.ring.isEmpty(); }));
        EXPECT_TRUE(waitFor([&] { return chain.viewer.get("rpm") > 0; }));
        ASSERT_TRUE(chain.stop());
        // The expected speed is the same for both runs: moving the cam must change the phase and
        // leave the speed alone.
        EXPECT_NEAR(chain.viewer.get("rpm"), 711, 1) << cams[i];
        phases[i] = chain.viewer.get("phase");
    }
    // Only the difference is checked. A constant offset in the measured phase cancels out, and
    // fabs leaves the direction of the shift open: 30 - 15 = 15 degrees.
    EXPECT_NEAR(std::fabs(phases[1] - phases[0]), 15, 1) << phases[0] << " " << phases[1];
}
} // namespace
