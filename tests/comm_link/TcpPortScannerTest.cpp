// The TCP port scanner against loopback servers: one result event per scan in every case.
#include "comm/link/TcpPortScanner.h"
#include "common/GeneralEvent.h"
#include "tests/support/EventLoop.h"
#include "tests/support/SimTcpServer.h"
#include "tests/support/TestClientDetector.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>

namespace {

// Runs TCP port scans against loopback servers and checks the event each scan posts to its owner.
// A scan needs two threads: the peer's script blocks on one while the test's own thread turns the
// event loop that delivers the result. The helper collects the events in a sink and hands them
// back, so a test compares their number, name and values. The detector factory is static state of
// the scanner, set and cleared around the tests that need a detector.
struct Result
{
    wxString name;
    long device = -1;
    wxString reason;
};

class ResultSink : public wxEvtHandler
{
public:
    ResultSink() { Bind(wxEVT_GENERAL, &ResultSink::onResult, this); }
    void onResult(GeneralEvent& event)
    {
        Result r;
        r.name = event.GetString();
        wxVariantHash values = event.GetValues();
        // An absent value leaves the default, -1 or an empty reason, so the expected rows also
        // prove that nothing was sent.
        if (values.count("device"))
            r.device = values.find("device")->second.GetLong();
        if (values.count("reason"))
            r.reason = values.find("reason")->second.GetString();
        results.push_back(r);
    }
    std::vector<Result> results;
};

// The destructor clears the factory even when an assertion ends the test early, so a later test
// starts without a detector.
struct DetectorScope
{
    DetectorScope()
    {
        TcpPortScanner::setDetectorFactory([](DeviceDetectorListener* listener, unsigned timeout) {
            return new TestClientDetector(listener, timeout);
        });
    }
    ~DetectorScope() { TcpPortScanner::setDetectorFactory(nullptr); }
};

/// Runs one scan and returns its results once the first one came (and a little after, for repeats).
std::vector<Result> scan(unsigned short port, const std::function<void(SimTcpServer*)>& peer = {},
                         SimTcpServer* server = nullptr, unsigned timeout = 300)
{
    ResultSink sink;
    // Declared after the sink and so destroyed before it: the scanner's owner outlives the
    // scanner.
    TcpPortScanner scanner(&sink, "127.0.0.1", port, timeout);
    std::thread device;
    if (peer)
        device = std::thread([&] { peer(server); });
    // A scan that never reports ends here after 5 s with no results, and the caller's count check
    // fails.
    runEventLoopUntil([&] { return !sink.results.empty(); }, 5000);
    // The thread uses `peer` by reference, so it must end before this function returns.
    if (device.joinable())
        device.join();
    runEventLoopFor(100);
    return sink.results;
}

} // namespace

TEST(TcpPortScanner, OneResultPerScan)
{
    DetectorScope detector;
    {
        const auto results = scan(SimTcpServer::unusedPort());
        ASSERT_EQ(results.size(), 1u);
        EXPECT_EQ(results[0].name, "cannot_open_port");
    }
    struct Case
    {
        const char* name;
        std::function<void(SimTcpServer*)> peer;
        Result expected;
    };
    const std::vector<Case> cases = {
        {"answering ECU",
         [](SimTcpServer* s) {
             s->accept();
             s->receive(1);
             s->send({'K'});
         },
         {"device_found", ECUInfo::DEVICE_K7, ""}},
        {"silent server", [](SimTcpServer* s) { s->accept(); }, {"device_not_found", -1, ""}},
        {"AIM dash",
         [](SimTcpServer* s) {
             s->accept();
             s->receive(1);
             s->send({'A'});
         },
         {"device_found", ECUInfo::DEVICE_AIM, ""}},
        {"link lost after opening",
         [](SimTcpServer* s) {
             s->accept();
             s->closePeer();
         },
         {"device_not_found", -1, "connection_lost"}},
    };
    for (const Case& c : cases)
    {
        SimTcpServer server;
        // 1500 ms gives the peer's thread time to play its part, yet stays well below the 5000 ms
        // that the helper waits.
        const auto results = scan(server.port(), c.peer, &server, 1500);
        ASSERT_EQ(results.size(), 1u) << c.name;
        EXPECT_EQ(results[0].name, c.expected.name) << c.name;
        EXPECT_EQ(results[0].device, c.expected.device) << c.name;
        EXPECT_EQ(results[0].reason, c.expected.reason) << c.name;
    }
}

TEST(TcpPortScanner, CountersAndNullOwner)
{
    DetectorScope detector;
    SimTcpServer server;
    TcpPortScanner scanner(nullptr, "127.0.0.1", server.port(), 200);
    std::vector<unsigned char> probe;
    std::thread device([&] {
        if (server.accept())
            probe = server.receive(1);
    });
    EXPECT_TRUE(runEventLoopUntil([&] { return scanner.outgoing() == 1; }, 20000));
    // Joining first makes the thread's write to `probe` complete before it is read.
    device.join();
    EXPECT_EQ(probe, std::vector<unsigned char>({'Q'}));
    EXPECT_EQ(scanner.incoming(), 0);
    // Turns the loop beyond the scan's 200 ms time-out, with no owner there to receive a result.
    runEventLoopFor(300);
}

TEST(TcpPortScanner, WithoutADetectorTheScanStillEnds)
{
    SimTcpServer server;
    const auto results = scan(server.port());
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].name, "device_not_found");
}
