// The communication worker over real ports (a pty, loopback TCP) and over a recording transport for
// the fault paths: passes, draining, errors turned into events, stopping and a pulled cable.
#include "comm/link/CommunicationController2.h"
#include "comm/link/SerialPortHandlerSFile.h"
#include "comm/link/TCPClientHandler.h"
#include "common/QuorException.h"
#include "config/SerialConfig.h"
#include "tests/comm_link/LinkTestSupport.h"
#include "tests/support/EventLoop.h"
#include "tests/support/LogCapture.h"
#include "tests/support/SimPty.h"
#include "tests/support/SimTcpServer.h"
#include "tests/support/TestClientRecorder.h"

#include <gtest/gtest.h>

#include <functional>
#include <future>
#include <utility>

namespace {

using Calls = std::vector<std::string>;

/// The calls of one pass in which `bytes` bytes were fed.
Calls pass(int bytes)
{
    Calls calls = {"S", "W"};
    if (bytes == 0)
        calls.push_back("R0");
    for (int i = 0; i < bytes; ++i)
        calls.push_back("R1");
    calls.push_back("I");
    return calls;
}

Calls join(std::initializer_list<Calls> parts)
{
    Calls all;
    for (const Calls& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

/// The bound of every wait for the worker's thread or its events: generous, since on a loaded machine
/// under ThreadSanitizer a thread that ends in milliseconds can wait seconds for a processor.
constexpr int WaitMs = 60000;

/// Waits until the worker's thread has ended and its owner's loop has seen it end.
::testing::AssertionResult waitUntilIdle(CommunicationController2& worker)
{
    if (runEventLoopUntil([&] { return worker.hasEnded(); }, WaitMs))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "waited " << WaitMs / 1000
           << " s for the worker's thread to end; still running: " << worker.isRunning();
}

/// Waits until the driver holds `count` bytes for the port.
::testing::AssertionResult waitForWaiting(SFile& file, unsigned count)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(WaitMs);
    while (file.BytesInComm() < count && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    if (file.BytesInComm() >= count)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "waited " << WaitMs / 1000 << " s for " << count
                                         << " bytes on the port; it holds " << file.BytesInComm();
}

/// Serial transport that exposes its port layer, so a test can wait for bytes to arrive.
class ProbedSerialPort : public SerialPortHandlerSFile
{
public:
    using SerialPortHandlerSFile::SerialPortHandlerSFile;
    SFile& file() { return m_file; }
};

} // namespace

TEST(CommunicationWorker, SilentDeviceEveryPassReadsOnceWithNothing)
{
    RecordingTransport transport;
    TestClientRecorder client(3);
    CommunicationEventSink sink;
    CommunicationController2 worker(&sink, &client, &transport);
    worker.start(10);
    ASSERT_TRUE(waitUntilIdle(worker));
    EXPECT_EQ(client.calls(), join({pass(0), pass(0), pass(0), {"F"}}));
    EXPECT_TRUE(transport.opened);
    runEventLoopFor(20);
    EXPECT_TRUE(sink.kinds.empty());
    EXPECT_FALSE(worker.error());
}

TEST(CommunicationWorker, WaitingBytesAreFedSixteenAPass)
{
    SimPty pty;
    SerialConfig config;
    config.setPortName(pty.slavePath());
    config.setBaudRate(115200);
    ProbedSerialPort port(&config);
    port.open();
    Bytes data(36);
    for (int i = 0; i < 36; ++i)
        data[i] = static_cast<unsigned char>(i);
    ASSERT_TRUE(pty.write(data));
    ASSERT_TRUE(waitForWaiting(port.file(), 36));

    TestClientRecorder client(0, 36);
    client.queueWrite({0x53});
    CommunicationController2 worker(nullptr, &client, &port);
    worker.start(50);
    ASSERT_TRUE(waitUntilIdle(worker));
    EXPECT_EQ(client.calls(), join({pass(16), pass(16), pass(4), {"F"}}));
    EXPECT_EQ(client.received(), data);
    EXPECT_EQ(pty.read(1), Bytes({0x53}));
}

TEST(CommunicationWorker, DrainBeforeTheNewClient)
{
    for (auto c : std::vector<std::pair<unsigned, unsigned>>{{64, 64}, {5, 0}})
    {
        RecordingTransport transport;
        transport.opened = true;
        transport.feed(Bytes(16 * c.first + 3, 0xAA));
        TestClientRecorder client(1);
        CommunicationController2 worker(nullptr, &client, &transport);
        worker.clear(c.first, c.second);
        const auto started = std::chrono::steady_clock::now();
        worker.start(50);
        ASSERT_TRUE(waitUntilIdle(worker));
        const auto took = std::chrono::steady_clock::now() - started;
        Calls expected(c.first, "S");
        const Calls last = join({{"S", "W"}, Calls(3, "R1"), {"I", "F"}});
        expected.insert(expected.end(), last.begin(), last.end());
        EXPECT_EQ(client.calls(), expected);
        EXPECT_GE(took, std::chrono::milliseconds(c.second));
    }
}

// A client that ends its link (the device stopped answering) leaves the port open for the next detection:
// the worker drops what the driver still holds of its requests before the client reports the end, so none of
// it reaches the device in front of the next link's first request. A client whose end is its result (a
// detector, an uploader) keeps its last request due on the line.
TEST(CommunicationWorker, AClientThatEndsItsLinkHasThePortsUnsentOutputDroppedBeforeItsEnd)
{
    /// Records the transport's output drops when it reports its end.
    class EndingClient : public TestClientRecorder
    {
    public:
        EndingClient(bool ends, RecordingTransport& transport)
            : TestClientRecorder(2), m_ends(ends), m_transport(transport)
        {
        }
        bool endsLink() const override { return m_ends; }
        void finish() override
        {
            dropsAtFinish = m_transport.drops;
            TestClientRecorder::finish();
        }
        int dropsAtFinish = -1;

    private:
        bool m_ends;
        RecordingTransport& m_transport;
    };
    struct Case
    {
        const char* name;
        bool endsLink;
        int drops;
    };
    for (const Case& c : {Case{"the link's end", true, 1}, Case{"a detector's result", false, 0}})
    {
        RecordingTransport transport;
        EndingClient client(c.endsLink, transport);
        client.queueWrite({0x53, 0x6D});
        CommunicationEventSink sink;
        CommunicationController2 worker(&sink, &client, &transport);
        worker.start(10);
        ASSERT_TRUE(waitUntilIdle(worker)) << c.name;
        EXPECT_EQ(client.count("F"), 1u) << c.name;
        EXPECT_EQ(client.dropsAtFinish, c.drops) << c.name << ": the port's output at the client's end";
        EXPECT_EQ(transport.drops, c.drops) << c.name;
        EXPECT_TRUE(transport.opened) << c.name << ": the port is kept for the next detection";
        EXPECT_EQ(transport.closes, 0) << c.name;
        runEventLoopFor(20);
        EXPECT_TRUE(sink.kinds.empty()) << c.name;
    }
}

// An owner that puts in the next client on a result the running one posted from inside its last pass (an
// EEPROM read's data, which starts the write) does so while that pass still runs: the newcomer is run by the
// same worker, and the end reported is its own, once, after it ran; the client it replaced reports nothing.
// The owner's start comes from another thread without knowing how far the worker is, or from the worker
// itself (a report's handler that registers and starts on the worker's thread): that start finds the
// worker's thread still there and starts nothing, so only the worker's own taking over runs the newcomer.
TEST(CommunicationWorker, AClientPutInDuringItsPredecessorsLastPassRunsAndAloneReportsItsEnd)
{
    /// Ends after its one pass, in whose read() the next client is put in (and, on the worker, started).
    class HandingOver : public TestClientRecorder
    {
    public:
        HandingOver(std::function<void()> inPass) : TestClientRecorder(1), m_inPass(std::move(inPass)) {}
        void read(unsigned char* data, int length) override
        {
            TestClientRecorder::read(data, length);
            m_inPass();
        }

    private:
        std::function<void()> m_inPass;
    };
    for (const bool startedOnTheWorker : {false, true})
    {
        SCOPED_TRACE(startedOnTheWorker ? "put in and started on the worker, inside the pass"
                                        : "put in inside the pass, started from the owner's thread");
        RecordingTransport transport;
        std::promise<void> inPass;
        std::promise<void> replaced;
        std::shared_future<void> replacedDone = replaced.get_future().share();
        TestClientRecorder next(2);
        CommunicationController2* owner = nullptr;
        HandingOver first([&] {
            if (startedOnTheWorker)
            {
                owner->registerClient(&next);
                owner->start(50);
                return;
            }
            inPass.set_value();
            replacedDone.wait_for(std::chrono::milliseconds(WaitMs));
        });
        CommunicationController2 worker(nullptr, &first, &transport);
        owner = &worker;
        worker.start(50);
        if (!startedOnTheWorker)
        {
            ASSERT_EQ(inPass.get_future().wait_for(std::chrono::milliseconds(WaitMs)),
                      std::future_status::ready);
            worker.registerClient(&next);
            replaced.set_value();
            worker.start(50);
        }
        ASSERT_TRUE(waitUntilIdle(worker));
        EXPECT_EQ(first.calls(), pass(0)) << "the replaced client is told nothing";
        EXPECT_EQ(next.calls(), join({pass(0), pass(0), {"F"}}));
    }
}

TEST(CommunicationWorker, OpenFailureReportsCannotOpenOnly)
{
    RecordingTransport transport;
    transport.onOpen = [] { throw SerialException(SP_CANNOT_OPEN); };
    TestClientRecorder client(1);
    CommunicationEventSink sink;
    CommunicationController2 worker(&sink, &client, &transport);
    worker.start(50);
    ASSERT_TRUE(waitUntilIdle(worker));
    ASSERT_TRUE(runEventLoopUntil([&] { return !sink.kinds.empty(); }, WaitMs)) << "no event from the worker";
    // Longer than the close watchdog: no other event follows.
    runEventLoopFor(1200);
    EXPECT_EQ(sink.kinds, std::vector<int>({CommunicationEvent::CANNOT_OPEN_PORT}));
    EXPECT_EQ(transport.closes, 0);
    EXPECT_EQ(worker.lastError(), CommunicationController2::ERROR_CANNOT_OPEN);
    EXPECT_EQ(client.count("F"), 0u);

    // A new start forgets the error.
    transport.onOpen = nullptr;
    worker.start(50);
    ASSERT_TRUE(waitUntilIdle(worker));
    EXPECT_FALSE(worker.error());
}

// The owner starts the worker again about once a second while its port cannot be opened (an adapter
// unplugged): the program log says so once, and again only after the port opened.
TEST(CommunicationWorker, APortThatStaysUnopenableIsLoggedOnceUntilItOpens)
{
    RecordingTransport transport;
    TestClientRecorder client(1);
    CommunicationEventSink sink;
    CommunicationController2 worker(&sink, &client, &transport);
    LogCapture log;
    auto tries = [&](bool opens, int count) {
        transport.onOpen = opens ? std::function<void()>() : [] { throw SerialException(SP_CANNOT_OPEN); };
        for (int i = 0; i < count; ++i)
        {
            // Each start is a pass of its own: the next begins after this one reached the port.
            const size_t started = client.count("S");
            worker.registerClient(&client);
            worker.start(50);
            ASSERT_TRUE(runEventLoopUntil([&] { return client.count("S") > started; }, WaitMs));
            ASSERT_TRUE(waitUntilIdle(worker));
            transport.close();
        }
    };
    tries(false, 4);
    tries(true, 1);
    tries(false, 3);
    EXPECT_EQ(log.count("opening the port"), 2) << log.text();
}

TEST(CommunicationWorker, FailuresDropThePortsOutputCloseItAndReportIt)
{
    struct Case
    {
        const char* name;
        std::function<void(RecordingTransport&, TestClientRecorder&)> arrange;
        int lastError;
    };
    const std::vector<Case> cases = {
        {"read fails", [](RecordingTransport& t, TestClientRecorder&) { t.failRead = true; }, 1},
        {"write fails",
         [](RecordingTransport& t, TestClientRecorder& c) {
             c.queueWrite({1});
             t.failWrite = true;
         },
         4},
        {"over-long request",
         [](RecordingTransport&, TestClientRecorder& c) { c.queueWrite(Bytes(256, 1), 300); }, 4},
    };
    for (const Case& c : cases)
    {
        RecordingTransport transport;
        TestClientRecorder client;
        c.arrange(transport, client);
        CommunicationEventSink sink;
        CommunicationController2 worker(&sink, &client, &transport);
        worker.start(50);
        ASSERT_TRUE(waitUntilIdle(worker)) << c.name;
        ASSERT_TRUE(runEventLoopUntil([&] { return !sink.kinds.empty(); }, WaitMs))
            << c.name << ": no event from the worker within the bound";
        EXPECT_EQ(sink.kinds, std::vector<int>({CommunicationEvent::PORT_CLOSED})) << c.name;
        EXPECT_EQ(transport.closes, 1) << c.name;
        // Nothing the driver still holds of this link's requests leaves on the port's next open.
        EXPECT_EQ(transport.dropsBeforeClose, 1) << c.name << ": the port closed with its output kept";
        EXPECT_EQ(worker.lastError(), c.lastError) << c.name;
        EXPECT_TRUE(transport.writes.empty()) << c.name;
        EXPECT_EQ(client.count("F"), 0u) << c.name;
    }
}

/// A client whose first request puts another port in, as a resume does while a pass is still on the old one.
class PortReplacingClient : public TestClientRecorder
{
public:
    void write(unsigned char* buffer, int& length) override
    {
        if (worker && replacement)
            worker->setCommunicationBase(std::exchange(replacement, nullptr));
        TestClientRecorder::write(buffer, length);
    }
    CommunicationController2* worker = nullptr;
    CommunicationBase* replacement = nullptr;
};

// A pass that fails on its port after the owner put another port in (a resume that could not wait for the
// pass): the failed port is dropped and closed, the one put in since is left for the next client, and the
// failure names the run it ended.
TEST(CommunicationWorker, AFailureClosesThePortItsPassUsedNotTheOnePutInSince)
{
    RecordingTransport failed;
    failed.failRead = true;
    RecordingTransport next;
    PortReplacingClient client;
    client.replacement = &next;
    wxEvtHandler sink;
    std::vector<long> runs;
    sink.Bind(wxEVT_COMMUNICATION, [&](CommunicationEvent& event) { runs.push_back(event.getRun()); });
    CommunicationController2 worker(&sink, &client, &failed);
    client.worker = &worker;
    worker.start(50);
    ASSERT_TRUE(waitUntilIdle(worker));
    ASSERT_TRUE(runEventLoopUntil([&] { return !runs.empty(); }, WaitMs)) << "the failure was not told";
    EXPECT_EQ(failed.closes, 1) << "the failed port was left open";
    EXPECT_EQ(failed.dropsBeforeClose, 1);
    EXPECT_EQ(next.closes, 0) << "the port put in since was closed";
    EXPECT_EQ(runs, std::vector<long>({worker.registration()})) << "the failure names another run";
    EXPECT_EQ(worker.getCommunicationBase(), &next);
}

/// A client whose handling of an answer throws what it is given.
class ThrowingClient : public TestClientRecorder
{
public:
    explicit ThrowingClient(std::function<void()> thrower) : m_thrower(std::move(thrower)) {}
    void read(unsigned char* data, int length) override
    {
        TestClientRecorder::read(data, length);
        m_thrower();
    }

private:
    std::function<void()> m_thrower;
};

TEST(CommunicationWorker, AnExceptionThatEndsAPassIsLoggedWithTheStepThePortAndTheClient)
{
    struct Case
    {
        const char* name;
        std::function<void()> thrower; // in the client's handling of the answer; null: the write fails
        std::string logged;
    };
    const std::vector<Case> cases = {
        {"the port fails on the write", nullptr,
         "CommunicationController2: sending the request on port \"recording\" for TestClientRecorder failed: "
         "the port failed (SP_WRITE_ERROR)"},
        {"a standard exception in the client", [] { throw std::runtime_error("answer too short"); },
         "CommunicationController2: handing the answer to the client on port \"recording\" for "
         "ThrowingClient failed: an exception of type std::runtime_error: answer too "
         "short"},
        {"something else in the client", [] { throw 42; },
         "CommunicationController2: handing the answer to the client on port \"recording\" for "
         "ThrowingClient failed: an exception of type int"},
    };
    for (const Case& c : cases)
    {
        LogCapture log;
        RecordingTransport transport;
        std::unique_ptr<TestClientRecorder> client;
        if (c.thrower)
            client = std::make_unique<ThrowingClient>(c.thrower);
        else
        {
            client = std::make_unique<TestClientRecorder>();
            transport.failWrite = true;
        }
        client->queueWrite({1});
        CommunicationEventSink sink;
        CommunicationController2 worker(&sink, client.get(), &transport);
        worker.start(50);
        ASSERT_TRUE(waitUntilIdle(worker)) << c.name;
        EXPECT_EQ(worker.lastError(), CommunicationController2::ERROR_EXCEPTION) << c.name;
        EXPECT_EQ(log.count(c.logged), 1) << c.name << "\n" << log.text();
    }
}

TEST(CommunicationWorker, WriteToAVanishedDeviceClosesAndReports)
{
    SimPty pty;
    SerialConfig config;
    config.setPortName(pty.slavePath());
    config.setBaudRate(19200);
    SerialPortHandlerSFile port(&config);
    port.open();
    pty.closeMaster();
    TestClientRecorder client;
    client.queueWrite({0x51});
    CommunicationEventSink sink;
    CommunicationController2 worker(&sink, &client, &port);
    worker.start(50);
    ASSERT_TRUE(waitUntilIdle(worker));
    ASSERT_TRUE(runEventLoopUntil([&] { return !sink.kinds.empty(); }, WaitMs)) << "no event from the worker";
    EXPECT_EQ(sink.kinds, std::vector<int>({CommunicationEvent::PORT_CLOSED}));
    EXPECT_EQ(worker.lastError(), CommunicationController2::ERROR_EXCEPTION);
    EXPECT_FALSE(port.IsOpen());
}

TEST(CommunicationWorker, CloseThatHangsIsReportedAsRemovedUsb)
{
    RecordingTransport transport;
    transport.failRead = true;
    transport.closeDelayMs = 1500;
    TestClientRecorder client;
    CommunicationEventSink sink;
    CommunicationController2 worker(&sink, &client, &transport);
    worker.start(50);
    ASSERT_TRUE(runEventLoopUntil([&] { return sink.kinds.size() >= 2; }, WaitMs))
        << "events from the worker: " << sink.kinds.size();
    EXPECT_EQ(sink.kinds,
              std::vector<int>({CommunicationEvent::REMOVE_USB, CommunicationEvent::PORT_CLOSED}));
}

TEST(CommunicationWorker, StopEndsWithoutFinishOrEvents)
{
    RecordingTransport transport;
    TestClientRecorder client;
    CommunicationEventSink sink;
    CommunicationController2 worker(&sink, &client, &transport);
    worker.start(50);
    ASSERT_TRUE(runEventLoopUntil([&] { return client.count("I") > 3; }, WaitMs))
        << "passes: " << client.count("I");
    worker.stop();
    EXPECT_FALSE(worker.isRunning());
    runEventLoopFor(50);
    EXPECT_EQ(client.count("F"), 0u);
    EXPECT_TRUE(sink.kinds.empty());
}

TEST(CommunicationWorker, MissingClientOrTransportEndsQuietly)
{
    CommunicationEventSink sink;
    TestClientRecorder client(1);
    CommunicationController2 worker;
    worker.setEventHandler(&sink);
    worker.registerClient(&client);
    worker.start(50);
    ASSERT_TRUE(waitUntilIdle(worker));
    runEventLoopFor(20);
    EXPECT_TRUE(client.calls().empty());
    EXPECT_TRUE(sink.kinds.empty());
    EXPECT_FALSE(worker.error());
}

TEST(CommunicationWorker, PulledCableIsReportedAndANewPortWorks)
{
    auto pty = std::make_unique<SimPty>();
    SerialConfig config;
    config.setPortName(pty->slavePath());
    config.setBaudRate(19200);
    SerialPortHandlerSFile port(&config);
    TestClientRecorder client;
    CommunicationEventSink sink;
    CommunicationController2 worker(&sink, &client, &port);
    worker.start(50);
    ASSERT_TRUE(runEventLoopUntil([&] { return client.count("I") > 2; }, WaitMs))
        << "passes: " << client.count("I");
    pty->closeMaster();
    ASSERT_TRUE(runEventLoopUntil([&] { return !sink.kinds.empty(); }, WaitMs)) << "no event from the worker";
    EXPECT_EQ(sink.kinds, std::vector<int>({CommunicationEvent::PORT_CLOSED}));
    EXPECT_FALSE(worker.isRunning());
    EXPECT_EQ(worker.lastError(), CommunicationController2::ERROR_READ);
    EXPECT_FALSE(port.IsOpen());

    // The adapter comes back under another name; the owner reconnects with a new client.
    pty = std::make_unique<SimPty>();
    config.setPortName(pty->slavePath());
    TestClientRecorder next(0, 2);
    worker.registerClient(&next);
    worker.start(50);
    // The port belongs to the worker while it runs: its first request to the client comes after the
    // port is open.
    ASSERT_TRUE(runEventLoopUntil([&] { return next.count("W") > 0; }, WaitMs))
        << "no request to the new client";
    pty->write({0x41, 0x42});
    ASSERT_TRUE(waitUntilIdle(worker));
    EXPECT_EQ(next.received(), Bytes({0x41, 0x42}));
    EXPECT_EQ(next.count("F"), 1u);
}

TEST(CommunicationWorker, PeerClosingTcpLinkIsALostLink)
{
    SimTcpServer server;
    TCPClientHandler link("127.0.0.1", server.port());
    TestClientRecorder client;
    CommunicationEventSink sink;
    CommunicationController2 worker(&sink, &client, &link);
    worker.start(50);
    ASSERT_TRUE(server.accept());
    ASSERT_TRUE(server.send({7, 8, 9}));
    ASSERT_TRUE(runEventLoopUntil([&] { return client.received().size() == 3; }, WaitMs))
        << "bytes received: " << client.received().size();
    server.closePeer();
    ASSERT_TRUE(runEventLoopUntil([&] { return !sink.kinds.empty(); }, WaitMs)) << "no event from the worker";
    EXPECT_EQ(sink.kinds, std::vector<int>({CommunicationEvent::PORT_CLOSED}));
    EXPECT_EQ(worker.lastError(), CommunicationController2::ERROR_READ);
}

TEST(CommunicationWorker, CannotConnectIsCannotOpen)
{
    TCPClientHandler link("127.0.0.1", SimTcpServer::unusedPort());
    TestClientRecorder client(1);
    CommunicationEventSink sink;
    CommunicationController2 worker(&sink, &client, &link);
    worker.start(50);
    ASSERT_TRUE(runEventLoopUntil([&] { return !sink.kinds.empty(); }, WaitMs)) << "no event from the worker";
    EXPECT_EQ(sink.kinds, std::vector<int>({CommunicationEvent::CANNOT_OPEN_PORT}));
}
