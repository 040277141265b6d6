// The end of what an owner runs on the link while the worker is inside its client's own step, in the
// client's own pause (the SD card logger's wait after a busy card, the card search's and download's wait
// after "msd", the firmware verifier's pause after a probe nothing answered, the MegaTune-style syncer's
// wait after its last page): the owner's end does not wait
// for the pause, tells no fault of the port, and once the pause is over nothing of the gone owner is reached
// (run on the sanitizer build, a report there is a use after free).
#include "comm/device/LinkWork.h"
#include "comm/device/Megatune.h"
#include "comm/device/SDCardControllerManMode.h"
#include "comm/device/boot/FirmwareData.h"
#include "comm/device/boot/FirmwarePatchVerifier.h"
#include "comm/device/boot/FirmwareVerifier.h"
#include "comm/device/sdcard/SDCardManClients.h"
#include "comm/link/CommunicationController2.h"
#include "common/DirHelper.h"
#include "config/ConfigHelper2.h"
#include "config/UserLog.h"
#include "tests/comm_device/DeviceLinkFixtures.h"
#include "tests/support/BareDeviceController.h"
#include "tests/support/EventLoop.h"
#include "tests/support/LogCapture.h"
#include "tests/support/OwnSettings.h"
#include "tests/support/SimK7Ecu.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int OwnStepWaitMs = 60000;

/// A port that answers each command sent with what the test's script gives for it.
class ScriptedPort : public CommunicationBase
{
public:
    using Script = std::function<std::string(const std::string& sent)>;
    using CommunicationBase::ReadString;
    using CommunicationBase::SendString;

    ScriptedPort() : CommunicationBase(PORT_KIND_OTHER) {}

    void setScript(Script script)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_script = std::move(script);
    }
    std::vector<std::string> sent()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_sent;
    }

    int SendString(const unsigned char* data, unsigned length) override
    {
        std::lock_guard<std::mutex> guard(m_lock);
        const std::string text(reinterpret_cast<const char*>(data), length);
        m_sent.push_back(text);
        if (m_script)
            for (char byte : m_script(text))
                m_incoming.push_back(static_cast<unsigned char>(byte));
        return static_cast<int>(length);
    }
    int Read(unsigned char* buffer, unsigned max) override
    {
        std::lock_guard<std::mutex> guard(m_lock);
        unsigned n = 0;
        while (n < max && !m_incoming.empty())
        {
            buffer[n++] = m_incoming.front();
            m_incoming.pop_front();
        }
        return static_cast<int>(n);
    }
    int ReadString(unsigned char* buffer, unsigned length) override { return Read(buffer, length); }
    void setBaudRate(int rate) override { m_baudRate = rate; }
    int getBaudRate() override { return m_baudRate; }
    void setPortName(const wxString&) override {}
    wxString getPortName() const override { return "scripted"; }
    int open() override
    {
        m_open = true;
        return 0;
    }
    void close() override { m_open = false; }
    int clear() override { return 0; }
    bool IsOpen() override { return m_open; }

private:
    std::mutex m_lock;
    Script m_script;
    std::vector<std::string> m_sent;
    std::deque<unsigned char> m_incoming;
    std::atomic<int> m_baudRate{115200};
    std::atomic<bool> m_open{false};
};

/// The link's clock with a sleep that holds every pause of `minMs` or more until the test lets it go (a
/// shorter one sleeps as asked): the test ends the owner while the client is in that pause, however loaded
/// the machine.
class HeldPause
{
public:
    explicit HeldPause(unsigned minMs)
    {
        CommunicationClock::install({}, [this, minMs](unsigned ms) {
            if (ms < minMs)
            {
                std::this_thread::sleep_for(std::chrono::milliseconds(ms));
                return;
            }
            std::unique_lock<std::mutex> guard(m_lock);
            m_paused = true;
            m_changed.notify_all();
            m_changed.wait(guard, [this] { return m_letGo; });
        });
    }
    ~HeldPause()
    {
        letGo();
        CommunicationClock::install({}, {});
    }
    bool awaitPaused()
    {
        std::unique_lock<std::mutex> guard(m_lock);
        return m_changed.wait_for(guard, std::chrono::milliseconds(OwnStepWaitMs),
                                  [this] { return m_paused; });
    }
    bool stillPaused()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return !m_letGo;
    }
    void letGo()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_letGo = true;
        m_changed.notify_all();
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_paused = false;
    bool m_letGo = false;
};

/// A device controller in Man mode at the card's rate whose worker runs over the scripted port; its resume
/// only counts.
class ScriptedLink : public BareDeviceController
{
public:
    ScriptedLink()
    {
        m_worker = std::make_unique<CommunicationController2>(nullptr, nullptr, &port);
        m_commController = m_worker.get();
        m_commBase = &port;
        m_supportedBaudrates = {115200};
        m_deviceInfo.setDevice(ECUInfo::DEVICE_K7);
        m_deviceInfo.setDeviceMode(ECUInfo::MODE_MAN);
    }
    ~ScriptedLink() override
    {
        m_worker->stop();
        m_worker.reset();
        m_commController = nullptr;
        m_commBase = nullptr;
    }
    void resume(int) override { ++resumes; }
    CommunicationController2& worker() { return *m_worker; }

    ScriptedPort port;
    std::atomic<int> resumes{0};

private:
    std::unique_ptr<CommunicationController2> m_worker;
};

class ErrorsTold : public UserLogSinkIF
{
public:
    void PutLog(UserLogType type, const wxString& html, UserLogLineSize, ShowPolicy) override
    {
        if (type == UL_ERROR)
            errors.push_back(html);
    }
    std::vector<wxString> errors;
};

struct OwnEndBound
{
    explicit OwnEndBound(int ms) { LinkWork::setEndBound(ms); }
    ~OwnEndBound() { LinkWork::setEndBound(0); }
};

/// A window that runs a firmware verify on the link; what reaches it after it has gone is counted.
class VerifyWindow : public FirmwareVerifierListener, public TimeoutListener
{
public:
    VerifyWindow(QuorDeviceControllerBase* controller, std::atomic<int>& reachedAfterGone)
        : m_link(controller, OperationUnit::linksOwn()), m_reachedAfterGone(reachedAfterGone)
    {
        const std::vector<unsigned char> bytes(256, 0x10);
        m_image.setPageData(7, 0, bytes.data(), 256);
    }
    ~VerifyWindow() override
    {
        m_link.end();
        m_gone = true;
    }
    void verify() { m_link.run(new FirmwareVerifier(this, this, &m_image, NTCFinder())); }

    void OnFirmwareVerifyEvent(FirmwareVerifyEvent&) override { reached(); }
    void OnFirmwareVerifyGaveUp(const wxString&) override { reached(); }
    void OnTimeout() override { reached(); }

private:
    void reached()
    {
        if (m_gone)
            ++m_reachedAfterGone;
    }

    LinkWork m_link;
    FirmwareData m_image{ECUInfo::DEVICE_K7};
    std::atomic<int>& m_reachedAfterGone;
    std::atomic<bool> m_gone{false};
};

/// A window that synchronises a MegaTune-style ECU on the link (its real-time answer, page table and pages);
/// what reaches it after it has gone is counted.
class SyncWindow : public wxEvtHandler, public MegatuneSyncerListener, public TimeoutListener
{
public:
    SyncWindow(QuorDeviceControllerBase* controller, std::atomic<int>& reachedAfterGone)
        : m_link(controller, OperationUnit::linksOwn()), m_descriptor(makeTestDescriptor()),
          m_reachedAfterGone(reachedAfterGone)
    {
        m_config.device = ECUInfo::DEVICE_K7;
        m_config.realtimeCheckType = MegatuneConfig::CHECK_CRC;
        m_config.pageCheckType = MegatuneConfig::CHECK_CRC;
        m_config.hasPageSizeAndCrc = true;
        m_config.realtimeFallback = 1;
        m_config.realtimeCommand = "D";
        m_config.minRealtimeLength = 45;
        m_config.rtTimeout = 50;
        m_config.rtErrorCount = 3;
    }
    ~SyncWindow() override
    {
        m_link.end();
        m_gone = true;
    }
    void sync()
    {
        auto* syncer = new MegatuneSyncer(this, this, this, m_descriptor.get(), &m_config);
        syncer->m_timeout = 100;
        m_link.run(syncer);
    }

    void OnFirmwareDataSynced() override { reached(); }
    void OnTimeout() override { reached(); }
    void AddPendingEvent(const wxEvent&) override { reached(); }
    void QueueEvent(wxEvent* event) override
    {
        reached();
        delete event;
    }

private:
    void reached()
    {
        if (m_gone)
            ++m_reachedAfterGone;
    }

    LinkWork m_link;
    std::unique_ptr<VEZADescriptor> m_descriptor;
    MegatuneConfig m_config;
    std::atomic<int>& m_reachedAfterGone;
    std::atomic<bool> m_gone{false};
};

} // namespace

// An owner ended while its client is in its own pause inside a step: the end cuts the pause short instead of
// waiting for it (no word of a port that did not answer: the port had answered), and when the pause is over
// the step goes no further, so nothing of the gone owner is reached (the logger's post of its wait, the
// search's and download's next commands) and no command is sent for it after the end.
TEST(LinkWork, AnEndInsideAClientsOwnPauseReachesNothingOfTheGoneOwner)
{
    OwnEndBound bound(300);
    /// Makes the owner on the link, starts its work and gives back the owner's end (its deletion).
    using Open = std::function<std::function<void()>(ScriptedLink&, std::atomic<int> & reachedAfterGone)>;
    const auto cardOwner = [](std::function<void(SDCardControllerManMode&)> start) -> Open {
        return [start](ScriptedLink& link, std::atomic<int>&) -> std::function<void()> {
            auto* owner = new SDCardControllerManMode(&link, nullptr);
            start(*owner);
            return [owner] { delete owner; };
        };
    };
    struct Case
    {
        const char* name;
        Open open;
        /// The device's answers: to every command, what it says.
        ScriptedPort::Script device;
        /// The command after which the client pauses in its step (the syncer's: the read of the last page).
        const char* pausesAfter;
    };
    const MMCFilesDesc file = [] {
        MMCFilesDesc desc;
        desc.m_startIdx = 100;
        desc.m_endIdx = 110;
        desc.m_stopIdx = 110;
        return desc;
    }();
    const auto silent = [](const std::string&) { return std::string(); };
    // The MegaTune-style ECU the syncer reads, answering on the scripted line.
    SimK7Ecu ecu;
    addTestPages(ecu);
    ecu.setChecks(true, true, true);
    const std::vector<Case> cases = {
        {"the SD card logger's wait after a busy card ('u')",
         cardOwner([](SDCardControllerManMode& c) { c.startLog(); }),
         [](const std::string& sent) { return sent == "msemss" ? std::string("u") : std::string(); },
         "msemss"},
        {"the card search's wait after \"msd\"", cardOwner([](SDCardControllerManMode& c) { c.search(); }),
         [](const std::string& sent) { return sent == "msdmss" ? std::string("1") : std::string(); }, "msd"},
        {"the log download's wait after \"msd\"",
         cardOwner([file](SDCardControllerManMode& c) { c.download(file); }),
         [](const std::string& sent) { return sent == "msdmss" ? std::string("u") : std::string(); }, "msd"},
        {"the firmware verifier's pause after a probe nothing answered",
         [](ScriptedLink& link, std::atomic<int>& reachedAfterGone) -> std::function<void()> {
             auto* owner = new VerifyWindow(&link, reachedAfterGone);
             owner->verify();
             return [owner] { delete owner; };
         },
         silent, "S"},
        {"the MegaTune-style syncer's wait after the last page",
         [](ScriptedLink& link, std::atomic<int>& reachedAfterGone) -> std::function<void()> {
             auto* owner = new SyncWindow(&link, reachedAfterGone);
             owner->sync();
             return [owner] { delete owner; };
         },
         [&ecu](const std::string& sent) {
             const std::vector<unsigned char> bytes(sent.begin(), sent.end());
             std::vector<unsigned char> out = ecu.receive(bytes.data(), bytes.size());
             const std::vector<unsigned char> later = ecu.tick();
             out.insert(out.end(), later.begin(), later.end());
             return std::string(out.begin(), out.end());
         },
         "\xE2"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        OwnSettings settings;
        ErrorsTold told;
        UserLog::Scoped log(&told);
        ScriptedLink link;
        link.port.setBaudRate(SDCardControllerManMode::configBaudRate());
        link.port.setScript(c.device);
        HeldPause pause(500);
        SDStaticInfo::setDirty(true);
        std::atomic<int> reachedAfterGone{0};
        const std::function<void()> end = c.open(link, reachedAfterGone);
        ASSERT_TRUE(pause.awaitPaused()) << "the client never paused in its step";
        const std::vector<std::string> sentBefore = link.port.sent();
        ASSERT_FALSE(sentBefore.empty());
        EXPECT_EQ(sentBefore.back(), c.pausesAfter);

        end();
        EXPECT_TRUE(pause.stillPaused());
        EXPECT_TRUE(told.errors.empty()) << "told: " << (told.errors.empty() ? wxString() : told.errors[0]);
        EXPECT_EQ(link.resumes, 1) << "the link goes back to the controller";

        // The pause is over: the step goes no further, and nothing of the gone owner is reached.
        pause.letGo();
        EXPECT_TRUE(runEventLoopUntil([&] { return link.worker().hasEnded(); }, OwnStepWaitMs));
        runEventLoopFor(100);
        EXPECT_EQ(link.port.sent(), sentBefore) << "a command went out for the gone owner";
        EXPECT_EQ(reachedAfterGone, 0);
    }
}

namespace {
/// A client that sends one request and, with nothing answered, pauses in its step for an hour on the link's
/// own clock; it counts the steps that went on after their pause.
class LongPauseClient : public CommunicationControllerClient
{
public:
    static constexpr unsigned PauseMs = 3600 * 1000;
    explicit LongPauseClient(std::atomic<int>& wentOn) : m_wentOn(wentOn) {}
    void write(unsigned char* buffer, int& length) override
    {
        buffer[0] = '?';
        length = m_sent++ == 0 ? 1 : 0;
    }
    void read(unsigned char*, int) override
    {
        sleepMs(PauseMs);
        ++m_wentOn;
    }
    bool isFinished() override { return false; }
    void finish() override {}

private:
    std::atomic<int>& m_wentOn;
    int m_sent = 0;
};
} // namespace

// An owner ended while its client is in its own pause on the link's real clock (no sleep of the test's): the
// end cuts the pause short at once instead of letting it run out, the step goes no further, and the log says
// once, truly, that the worker was in the client's pause (not in the port).
TEST(LinkWork, AnEndCutsTheClientsRealPauseShortAndTellsItOnce)
{
    ASSERT_FALSE(CommunicationClock::hasOwnSleep());
    OwnEndBound bound(300);
    ErrorsTold told;
    UserLog::Scoped userLog(&told);
    LogCapture log;
    ScriptedLink link;
    std::atomic<int> wentOn{0};
    auto* owner = new LinkWork(&link, OperationUnit::linksOwn());
    ASSERT_TRUE(owner->run(new LongPauseClient(wentOn)));
    ASSERT_TRUE(runEventLoopUntil(
        [&] { return link.worker().hold().activity == CommunicationController2::ACTIVITY_PAUSE; },
        OwnStepWaitMs))
        << "the client never paused in its step";

    delete owner;
    EXPECT_TRUE(told.errors.empty()) << "told: " << (told.errors.empty() ? wxString() : told.errors[0]);
    EXPECT_EQ(link.resumes, 1) << "the link goes back to the controller";
    EXPECT_TRUE(runEventLoopUntil([&] { return link.worker().hasEnded(); }, OwnStepWaitMs))
        << "the pause was not cut short";
    EXPECT_EQ(wentOn, 0) << "the step went on after its pause";
    EXPECT_EQ(log.count("the pause is cut short"), 1) << log.text();
    EXPECT_EQ(log.count("the client was in the port"), 0) << log.text();
}
