// The end of what a window runs on the link (LinkWork::end) when the link's worker is held in a port call
// that does not return (the worker's own read, or a client's own rate change, send or close): the end is
// bounded and told, nothing of the window is called afterwards, and the window's client is deleted only
// once the worker has let go of it.
#include "comm/device/LinkWork.h"
#include "comm/device/ModeSelectors.h"
#include "comm/device/PortScanner.h"
#include "comm/device/SDCardControllerManMode.h"
#include "comm/device/tframe/TriggerFrameCommunicationClient.h"
#include "comm/device/tframe/TriggerFrameCommunicationController.h"
#include "config/UserLog.h"
#include "tests/comm_device/DeviceLinkFixtures.h"
#include "tests/comm_device/TriggerFrameTestSupport.h"
#include "tests/comm_link/LinkTestSupport.h"
#include "tests/support/BareDeviceController.h"
#include "tests/support/EventLoop.h"
#include "tests/support/OwnSettings.h"
#include "tests/support/SimTriggerFrameEcu.h"

#include "tests/support/ToldSeconds.h"

#include <gtest/gtest.h>

#include <wx/thread.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace {

constexpr int WaitMs = 60000;

/// A port whose reads (or another of its calls, as asked), while it is held, block until the test lets them
/// go; a held read then returns one byte, as a line that comes back, a held other call does what it does.
class HoldingTransport : public RecordingTransport
{
public:
    enum Call
    {
        CALL_READ,
        CALL_SET_BAUD_RATE,
        CALL_SEND,
        CALL_CLOSE,
        /// A client's read of the port's rate (through its port handle, not the worker's own before each
        /// pass) after the port's rate was set: a client's report building the next client on the rate
        /// reached. Held on the worker; on the program's loop only counted.
        CALL_CLIENTS_GET_BAUD_RATE_AFTER_RATE_SET
    };

    int Read(unsigned char* buffer, unsigned max) override
    {
        if (!holdIf(CALL_READ))
            return RecordingTransport::Read(buffer, max);
        buffer[0] = 0x55;
        return 1;
    }
    void setBaudRate(int rate) override
    {
        holdIf(CALL_SET_BAUD_RATE);
        RecordingTransport::setBaudRate(rate);
        std::lock_guard<std::mutex> guard(m_holdLock);
        m_rateSet = true;
    }
    int getBaudRate() override
    {
        // Armed once the hold is set: the test sets clientsCall before it.
        bool armed = false;
        {
            std::lock_guard<std::mutex> guard(m_holdLock);
            armed = m_held && m_heldCall == CALL_CLIENTS_GET_BAUD_RATE_AFTER_RATE_SET && m_rateSet;
            if (armed && wxThread::IsMain())
                ++m_heldCallsMade;
        }
        if (armed && !wxThread::IsMain() && clientsCall())
            holdIf(CALL_CLIENTS_GET_BAUD_RATE_AFTER_RATE_SET);
        return RecordingTransport::getBaudRate();
    }
    /// Whether a call on the worker is a client's own (set by the test before the hold).
    std::function<bool()> clientsCall;
    int SendString(const unsigned char* data, unsigned length) override
    {
        holdIf(CALL_SEND);
        return RecordingTransport::SendString(data, length);
    }
    void close() override
    {
        holdIf(CALL_CLOSE);
        RecordingTransport::close();
    }
    /// Holds `call` from its call after the first `passing` ones.
    void hold(Call call = CALL_READ, int passing = 0)
    {
        std::lock_guard<std::mutex> guard(m_holdLock);
        m_held = true;
        m_heldCall = call;
        m_passing = passing;
        m_rateSet = false;
    }
    void letGo()
    {
        std::lock_guard<std::mutex> guard(m_holdLock);
        m_held = false;
        m_changed.notify_all();
    }
    bool awaitBlocked()
    {
        std::unique_lock<std::mutex> guard(m_holdLock);
        return m_changed.wait_for(guard, std::chrono::milliseconds(WaitMs), [this] { return m_blocked; });
    }
    bool blocked()
    {
        std::lock_guard<std::mutex> guard(m_holdLock);
        return m_blocked;
    }
    /// How often the held call was made (held or let through), since the hold.
    int heldCallsMade()
    {
        std::lock_guard<std::mutex> guard(m_holdLock);
        return m_heldCallsMade;
    }

private:
    /// Blocks while `call` is held; whether it was.
    bool holdIf(Call call)
    {
        std::unique_lock<std::mutex> guard(m_holdLock);
        if (!m_held || call != m_heldCall)
            return false;
        ++m_heldCallsMade;
        if (m_passing > 0)
        {
            --m_passing;
            return false;
        }
        m_blocked = true;
        m_changed.notify_all();
        m_changed.wait(guard, [this] { return !m_held; });
        m_blocked = false;
        return true;
    }

    std::mutex m_holdLock;
    std::condition_variable m_changed;
    bool m_held = false;
    Call m_heldCall = CALL_READ;
    int m_passing = 0;
    bool m_blocked = false;
    bool m_rateSet = false;
    int m_heldCallsMade = 0;
};

/// Runs `close` while the port holds its call; whether the call was still held as the close returned. A port
/// that never lets go would keep the test here for ever on a close that waits for it; this one lets go after
/// WaitMs, so that such a close fails its test instead.
bool closeWithPortHeld(HoldingTransport& port, const std::function<void()>& close)
{
    std::mutex doneLock;
    std::condition_variable doneChanged;
    bool closed = false;
    std::thread lastResort([&] {
        std::unique_lock<std::mutex> guard(doneLock);
        if (!doneChanged.wait_for(guard, std::chrono::milliseconds(WaitMs), [&] { return closed; }))
            port.letGo();
    });
    close();
    const bool held = port.blocked();
    {
        std::lock_guard<std::mutex> guard(doneLock);
        closed = true;
    }
    doneChanged.notify_all();
    lastResort.join();
    return held;
}

/// What the test sees of the window and its client; it outlives both.
struct Witness
{
    std::atomic<bool> ownerAlive{true};
    std::atomic<int> callsAfterOwnerGone{0};
    std::atomic<bool> clientDeleted{false};
    std::atomic<bool> deletedWhileUsed{false};
};

/// A device controller whose worker runs over the holding port; its resume runs a client of its own.
class HoldingLink : public BareDeviceController
{
public:
    /// Sends a byte every pass and never ends; counts its passes.
    class ResumeClient : public CommunicationControllerClient
    {
    public:
        explicit ResumeClient(std::atomic<int>& passes) : m_passes(passes) {}
        void write(unsigned char* buffer, int& length) override
        {
            ++m_passes;
            buffer[0] = 'S';
            length = 1;
        }
        void read(unsigned char*, int length) override
        {
            if (length == 0)
                sleepMs(1);
        }
        bool isFinished() override { return false; }
        void finish() override {}

    private:
        std::atomic<int>& m_passes;
    };

    HoldingLink()
    {
        m_worker = std::make_unique<CommunicationController2>(nullptr, nullptr, &port);
        m_commController = m_worker.get();
        m_commBase = &port;
    }
    ~HoldingLink() override
    {
        port.letGo();
        m_worker->stop();
        m_worker.reset();
        m_commController = nullptr;
        m_commBase = nullptr;
    }
    void resume(int) override
    {
        ++resumes;
        registerClient(new ResumeClient(resumedPasses), OperationUnit::linksOwn());
        startCommControllerNow();
    }
    CommunicationController2& worker() { return *m_worker; }

    HoldingTransport port;
    std::atomic<int> resumes{0};
    std::atomic<int> resumedPasses{0};

private:
    std::unique_ptr<CommunicationController2> m_worker;
};

class Window;

/// The window's client: everything the worker calls reports to the window through a raw pointer.
class WindowsClient : public CommunicationControllerClient
{
public:
    WindowsClient(Window* window, Witness& witness, CommunicationController2& worker)
        : m_window(window), m_witness(witness), m_worker(worker)
    {
    }
    ~WindowsClient() override
    {
        m_witness.deletedWhileUsed = m_worker.isUsing(this);
        m_witness.clientDeleted = true;
    }
    void write(unsigned char* buffer, int& length) override
    {
        report();
        buffer[0] = 'r';
        length = 1;
    }
    void read(unsigned char*, int) override { report(); }
    bool isFinished() override { return false; }
    void finish() override { report(); }
    void linkFailed() override { report(); }

private:
    void report();

    Window* m_window;
    Witness& m_witness;
    CommunicationController2& m_worker;
};

class Window
{
public:
    Window(QuorDeviceControllerBase* controller, Witness& witness)
        : m_link(controller, OperationUnit::linksOwn()), m_witness(witness)
    {
    }
    ~Window()
    {
        m_link.end();
        m_witness.ownerAlive = false;
    }
    LinkWork& link() { return m_link; }
    void heard() { ++m_heard; }

private:
    LinkWork m_link;
    Witness& m_witness;
    std::atomic<int> m_heard{0};
};

void WindowsClient::report()
{
    if (!m_witness.ownerAlive)
    {
        ++m_witness.callsAfterOwnerGone;
        return;
    }
    m_window->heard();
}

class ToldLog : public UserLogSinkIF
{
public:
    void PutLog(UserLogType type, const wxString& html, UserLogLineSize, ShowPolicy) override
    {
        if (type == UL_ERROR)
            errors.push_back(html);
    }
    std::vector<wxString> errors;
};

struct ShortEndBound
{
    explicit ShortEndBound(int ms) { LinkWork::setEndBound(ms); }
    ~ShortEndBound() { LinkWork::setEndBound(0); }
};

} // namespace

// A window closed while the link's worker is held in a port read that does not return, with its client the
// link's or replaced since (another window's, the device controller's): the close returns while the read
// still blocks, the user is told, and when the port lets go nothing of the window is called, its client is
// deleted only after the worker has let go of it, and the client registered after it runs.
TEST(LinkWork, AnEndWhileThePortReadBlocksIsBoundedToldAndCallsNothingOfTheGoneOwner)
{
    ShortEndBound bound(300);
    struct Case
    {
        const char* name;
        bool replaced; ///< the window's client was replaced (and the replacement started) before the close
    };
    for (const Case& c : {Case{"the window's client is the link's", false},
                          Case{"the window's client replaced before the close", true}})
    {
        SCOPED_TRACE(c.name);
        ToldLog told;
        UserLog::Scoped log(&told);
        Witness witness;
        HoldingLink link;
        auto* window = new Window(&link, witness);
        link.port.hold();
        ASSERT_TRUE(window->link().run(new WindowsClient(window, witness, link.worker())));
        ASSERT_TRUE(link.port.awaitBlocked()) << "the worker never reached the port's read";
        if (c.replaced)
        {
            link.registerClient(new HoldingLink::ResumeClient(link.resumedPasses), OperationUnit::linksOwn());
            link.startCommControllerNow();
        }

        const bool stillBlocked = closeWithPortHeld(link.port, [&] { delete window; });
        EXPECT_TRUE(stillBlocked) << "the close waited until the port let go";
        EXPECT_EQ(told.errors.size(), 1u);
        if (!told.errors.empty())
        {
            // The time the worker has really been in the port, which is at least the bound it was waited.
            EXPECT_GE(toldSeconds(told.errors[0], "port has not answered for "), 0.25) << told.errors[0];
            // The row's text as a reader of the log takes it, with no entity in it.
            EXPECT_TRUE(told.errors[0].StartsWith("The ECU's port has not answered for ")) << told.errors[0];
        }
        EXPECT_EQ(link.resumes, c.replaced ? 0 : 1)
            << "the link goes back to the controller if it was the window's";

        // The replaced client's deletion comes up on the loop; it waits for the worker.
        runEventLoopFor(200);
        EXPECT_FALSE(witness.clientDeleted) << "deleted while the worker's pass still held it";

        link.port.letGo();
        EXPECT_TRUE(
            runEventLoopUntil([&] { return witness.clientDeleted.load() && link.resumedPasses > 0; }, WaitMs))
            << "client deleted: " << witness.clientDeleted
            << ", passes of the client after it: " << link.resumedPasses;
        EXPECT_FALSE(witness.deletedWhileUsed);
        EXPECT_EQ(witness.callsAfterOwnerGone, 0);
    }
}

namespace {
/// A window that runs one of the link's own clients, which reports to it through its listener interfaces
/// (and a trigger-frame queue's reports through `queueOwner`).
class ListeningWindow : public PortScannerListener, public BaudRateSelectorListener, public TimeoutListener
{
public:
    ListeningWindow(QuorDeviceControllerBase* controller, Witness& witness)
        : m_link(controller, OperationUnit::linksOwn()), m_witness(witness)
    {
    }
    ~ListeningWindow() override
    {
        m_link.end();
        m_witness.ownerAlive = false;
    }
    LinkWork& link() { return m_link; }

    void OnDeviceFound(PortScannerEvent&) override { report(); }
    void OnDeviceNotFound() override { report(); }
    void OnBaudrateChanged(unsigned) override { report(); }
    void OnTimeout() override { report(); }

private:
    void report()
    {
        if (!m_witness.ownerAlive)
            ++m_witness.callsAfterOwnerGone;
    }

    LinkWork m_link;
    Witness& m_witness;
};

/// What a trigger-frame queue posts reaches the window through this; a post after the window went is a call
/// of the gone owner.
class WindowsQueueOwner : public wxEvtHandler
{
public:
    explicit WindowsQueueOwner(Witness& witness) : m_witness(witness) {}
    void QueueEvent(wxEvent* event) override
    {
        note();
        delete event;
    }
    void AddPendingEvent(const wxEvent&) override { note(); }

private:
    void note()
    {
        if (!m_witness.ownerAlive)
            ++m_witness.callsAfterOwnerGone;
    }
    Witness& m_witness;
};

/// A link client that notes its deletion, and whether the worker still used it then.
template <class Client> class Watched : public Client
{
public:
    template <class... Args>
    Watched(Witness& witness, CommunicationController2& worker, Args&&... args)
        : Client(std::forward<Args>(args)...), m_witness(witness), m_worker(worker)
    {
    }
    ~Watched() override
    {
        m_witness.deletedWhileUsed = m_worker.isUsing(this);
        m_witness.clientDeleted = true;
    }

private:
    Witness& m_witness;
    CommunicationController2& m_worker;
};
} // namespace

// A window closed while the link's worker is held inside its client's own call into the port (the rate
// change once the ECU said OK, a scan's reopening of the port or its rate for a try, the next trigger-frame
// request sent as an answer came in): the close returns while the call still blocks, the user is told, and
// when the port lets go the client's step goes no further: nothing of the window is called, its client is
// deleted only after the worker has let go of it, and the link's resume runs.
TEST(LinkWork, AnEndWhileAClientBlocksInItsOwnPortCallIsBoundedToldAndCallsNothingOfTheGoneOwner)
{
    ShortEndBound bound(300);
    enum Client
    {
        RATE_CHANGE,
        SCAN,
        TRIGGER_FRAMES
    };
    struct Case
    {
        const char* name;
        Client client;
        HoldingTransport::Call held;
        int passing; ///< calls of that kind that go through before the one that blocks
    };
    for (const Case& c :
         {Case{"the rate selector's rate change", RATE_CHANGE, HoldingTransport::CALL_SET_BAUD_RATE, 0},
          Case{"the scan's reopening of the port", SCAN, HoldingTransport::CALL_CLOSE, 0},
          Case{"the scan's rate for its try", SCAN, HoldingTransport::CALL_SET_BAUD_RATE, 0},
          Case{"the trigger-frame client's next request", TRIGGER_FRAMES, HoldingTransport::CALL_SEND, 1}})
    {
        SCOPED_TRACE(c.name);
        ToldLog told;
        UserLog::Scoped log(&told);
        Witness witness;
        WindowsQueueOwner queueOwner(witness);
        TriggerFrameCommunicationController queue(&queueOwner);
        HoldingLink link;
        auto* window = new ListeningWindow(&link, witness);
        CommunicationControllerClient* client = nullptr;
        switch (c.client)
        {
        case RATE_CHANGE: {
            // The ECU's OK to the rate command is on the line as the command leaves.
            for (char byte : std::string("OK\r\n"))
                link.port.incoming.push_back(static_cast<unsigned char>(byte));
            client =
                new Watched<BaudRateSelector>(witness, link.worker(), window, window, &link.port,
                                              std::vector<int>{115200}, ECUInfo::MODE_MAN, 19200u, 115200u);
            break;
        }
        case SCAN: {
            auto* scanner = new Watched<PortScanner>(witness, link.worker(), window, &link.port,
                                                     std::vector<int>{115200}, nullptr, 0u);
            scanner->reopenPortFirst();
            client = scanner;
            break;
        }
        case TRIGGER_FRAMES: {
            // Two requests queued: the answer to the first is on the line, and the second leaves from the
            // client's own step before the answer is handed on.
            queue.request(TriggerFrameRequest(frameOf({0xA0})));
            queue.request(TriggerFrameRequest(frameOf({0x03, 0xF2})));
            for (uint8_t byte : SimTriggerFrameEcu::wire({0x11, 0x22, 0x20}))
                link.port.incoming.push_back(byte);
            auto* pump =
                new Watched<TriggerFrameCommunicationClient>(witness, link.worker(), &queue, &link.port);
            pump->setSleepTime(0);
            client = pump;
            break;
        }
        }
        link.port.hold(c.held, c.passing);
        ASSERT_TRUE(window->link().run(client));
        ASSERT_TRUE(link.port.awaitBlocked()) << "the client never reached the port's call";

        const bool stillBlocked = closeWithPortHeld(link.port, [&] { delete window; });
        EXPECT_TRUE(stillBlocked) << "the close waited until the port let go";
        EXPECT_EQ(told.errors.size(), 1u);
        if (!told.errors.empty())
            // The time the worker has really been in the port, which is at least the bound it was waited.
            EXPECT_GE(toldSeconds(told.errors[0], "port has not answered for "), 0.25) << told.errors[0];
        EXPECT_EQ(link.resumes, 1) << "the link goes back to the controller";

        runEventLoopFor(200);
        EXPECT_FALSE(witness.clientDeleted) << "deleted while the worker's pass still held it";

        link.port.letGo();
        EXPECT_TRUE(
            runEventLoopUntil([&] { return witness.clientDeleted.load() && link.resumedPasses > 0; }, WaitMs))
            << "client deleted: " << witness.clientDeleted
            << ", passes of the client after it: " << link.resumedPasses;
        EXPECT_FALSE(witness.deletedWhileUsed);
        EXPECT_EQ(witness.callsAfterOwnerGone, 0);
    }
}

// The SD-card controller's card search on a port below the card's rate: the rate selector's report of the
// rate reached makes the controller switch the ECU to Man mode (its device record no longer says Man), and
// building the mode selector reads the port's rate, which here does not return. The controller ends while
// that report is due and the link's resume runs a client of its own, whose passes let the retired selector
// be swept before the port lets go. The report is the owner's code: it never runs on the worker (it waits
// for the owner's thread and is dropped with the owner), so the end waits for nothing of it, tells no port
// that did not answer, and nothing of the gone controller runs, before the port lets go or after.
TEST(LinkWork, AClientsReportIntoItsOwnerNeverHoldsTheWorkerAndIsDroppedWithTheOwner)
{
    ShortEndBound bound(300);
    OwnSettings settings;
    ToldLog told;
    UserLog::Scoped log(&told);
    HoldingLink link;
    link.m_supportedBaudrates = {115200};
    link.m_deviceInfo.setDevice(ECUInfo::DEVICE_K7);
    link.m_deviceInfo.setDeviceMode(ECUInfo::MODE_MAN);
    link.port.setBaudRate(19200);
    ASSERT_NE(SDCardControllerManMode::configBaudRate(), 19200);
    auto* owner = new SDCardControllerManMode(&link, nullptr);
    owner->search();
    ASSERT_NE(dynamic_cast<BaudRateSelector*>(link.getClient()), nullptr)
        << "the search did not change the rate first";
    // The rate selector runs in Man mode; by the time the rate is reached the record tells another mode.
    link.SetDeviceMode(ECUInfo::MODE_MEGATUNE);
    link.port.clientsCall = [&link] {
        return link.worker().hold().activity == CommunicationController2::ACTIVITY_PORT;
    };
    link.port.hold(HoldingTransport::CALL_CLIENTS_GET_BAUD_RATE_AFTER_RATE_SET);
    link.port.feed({'O', 'K', '\r', '\n'});

    // Waited for without running the program's loop: the report is either held in the port on the worker
    // or due on this thread, where running it would hold this thread in the port.
    const auto reportMade = [&] { return link.port.blocked() || link.worker().hasEnded(); };
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(WaitMs);
    while (!reportMade() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(reportMade()) << "the rate selector never ended";

    const bool ownersCodeHeld = closeWithPortHeld(link.port, [&] { delete owner; });
    EXPECT_FALSE(ownersCodeHeld) << "the controller's report was still in the port on the worker as its end "
                                    "returned";
    EXPECT_TRUE(told.errors.empty()) << "told: " << (told.errors.empty() ? wxString() : told.errors[0]);
    EXPECT_EQ(link.resumes, 1) << "the link goes back to the controller";

    // The resume's passes run and the selector replaced by its client is swept, then the port lets go.
    EXPECT_TRUE(runEventLoopUntil([&] { return link.resumedPasses > 0 && link.retiredCount() == 0; }, WaitMs))
        << "passes of the resume's client: " << link.resumedPasses
        << ", clients kept: " << link.retiredCount();
    link.port.letGo();
    const int passes = link.resumedPasses;
    EXPECT_TRUE(runEventLoopUntil([&] { return link.resumedPasses > passes; }, WaitMs))
        << "the resume's client stopped running";
    runEventLoopFor(200);
    EXPECT_EQ(link.port.heldCallsMade(), 0) << "the gone controller's report ran (it built a mode selector)";
}
