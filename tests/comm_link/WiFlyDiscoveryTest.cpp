// Wi-Fi module discovery over real UDP on loopback: the packet's text rendering, the filter on size and
// version text, the address reported, the receiver's socket life and the scanning job.
#include "comm/link/WiFlyDetect.h"
#include "common/GeneralEvent.h"
#include "tests/support/EventLoop.h"
#include "tests/support/HeldReadPort.h"

#include <gtest/gtest.h>

#include <boost/asio/steady_timer.hpp>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using Bytes = std::vector<unsigned char>;

Bytes wiflyPacket(const char* version = "WiFly Ver 2.45", unsigned tcpPort = 2000)
{
    Bytes p(110, 0);
    const unsigned char mac[] = {0x00, 0x06, 0x66, 0x0A, 0x0B, 0x0C};
    std::memcpy(p.data(), mac, 6);
    p[6] = 11;
    p[7] = 200;
    p[8] = static_cast<unsigned char>(tcpPort >> 8);
    p[9] = static_cast<unsigned char>(tcpPort);
    p[11] = 0x01; // RTC 00 01 00 00
    p[14] = 0x0B;
    p[15] = 0xB8;
    p[17] = 0x05;
    std::memcpy(p.data() + 18, "12:00:01", 8);
    std::memcpy(p.data() + 32, version, std::min<size_t>(std::strlen(version), 28));
    std::memcpy(p.data() + 60, "quor-ecu", 8);
    p[92] = 0x01;
    p[93] = 0x00;
    return p;
}

/// Sends datagrams to 127.0.0.1 from a socket bound to a chosen source port.
class UdpSender
{
public:
    explicit UdpSender(unsigned short sourcePort = 0)
    {
        m_fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in source = {};
        source.sin_family = AF_INET;
        source.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        source.sin_port = htons(sourcePort);
        ::bind(m_fd, reinterpret_cast<sockaddr*>(&source), sizeof source);
    }
    ~UdpSender() { ::close(m_fd); }
    void send(const Bytes& bytes, unsigned short port)
    {
        sockaddr_in to = {};
        to.sin_family = AF_INET;
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        to.sin_port = htons(port);
        ::sendto(m_fd, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    }

private:
    int m_fd;
};

/// A UDP port that nothing uses right now.
unsigned short freeUdpPort()
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

class ReportSink : public wxEvtHandler
{
public:
    ReportSink() { Bind(wxEVT_GENERAL, &ReportSink::onReport, this); }
    void onReport(GeneralEvent& event)
    {
        results.push_back(event.GetInt());
        const wxVariantHash values = event.GetValues();
        auto address = values.find("ip_and_port");
        addresses.push_back(address == values.end() ? wxString() : address->second.GetString());
        auto packet = values.find("packet");
        packets.push_back(packet == values.end() ? wxString() : packet->second.GetString());
    }
    std::vector<int> results;
    std::vector<wxString> addresses;
    std::vector<wxString> packets;
};

/// A receiver on its own I/O service, run on a thread for the test's lifetime.
struct RunningReceiver
{
    RunningReceiver(wxEvtHandler* handler, unsigned short port)
        : receiver(io, boost::asio::ip::make_address("0.0.0.0"), boost::asio::ip::make_address("239.255.0.1"),
                   handler, 20, port),
          runner([this] { io.run(); })
    {
    }
    ~RunningReceiver()
    {
        receiver.stopReceiving();
        runner.join();
    }
    boost::asio::io_context io;
    WiFlyPacketReceiver receiver;
    std::thread runner;
};

} // namespace

TEST(WiFlyUDPBroadcastData, TextRendering)
{
    const Bytes p = wiflyPacket();
    EXPECT_EQ(WiFlyUDPBroadcastData(p.data()).toString(),
              "AP Mac Address = 0:6:66:a:b:c\nChannel = 11\nRSSI = 200\nTCPPort = 2000\nRTC = 65536\n"
              "BatteryVoltage on Pin20 = 3000\nGPIO pins value = 5\nASCIITime = 12:00:01\n"
              "VersionString = WiFly Ver 2.45\nDeviceID = quor-ecu\nBootTime = 256\n");

    Bytes unterminated = wiflyPacket();
    std::memset(unterminated.data() + 18, 'T', 14);
    std::memset(unterminated.data() + 60, 'D', 50);
    const WiFlyUDPBroadcastData data(unterminated.data());
    EXPECT_EQ(data.text(18), std::string(14, 'T') + "WiFly Ver 2.45");
    EXPECT_EQ(data.text(60), std::string(50, 'D'));
}

TEST(WiFlyPacketReceiver, ReportsWiFlyPacketsOnly)
{
    const unsigned short port = freeUdpPort();
    ReportSink sink;
    RunningReceiver running(&sink, port);
    UdpSender sender(freeUdpPort());
    sender.send(wiflyPacket(), port);
    Bytes shorter = wiflyPacket();
    shorter.pop_back();
    Bytes longer = wiflyPacket();
    longer.push_back(0);
    sender.send(shorter, port);
    sender.send(longer, port);
    sender.send(wiflyPacket("Wifly Ver 2.45"), port);
    sender.send(wiflyPacket("RN-XWiFlyY"), port);
    sender.send(wiflyPacket("WiFly Ver 2.45", 4001), port);
    Bytes noNul = wiflyPacket();
    std::memset(noNul.data() + 32, 'W', 78);
    std::memcpy(noNul.data() + 105, "WiFly", 5);
    sender.send(noNul, port);
    ASSERT_TRUE(runEventLoopUntil([&] { return sink.results.size() >= 4; }, 20000));
    runEventLoopFor(50);
    ASSERT_EQ(sink.results, std::vector<int>({1, 1, 1, 1}));
    EXPECT_EQ(sink.addresses[0], "127.0.0.1:2000");
    EXPECT_EQ(sink.addresses[1], "127.0.0.1:2000");
    EXPECT_EQ(sink.addresses[2], "127.0.0.1:4001");
    EXPECT_TRUE(sink.packets[1].Contains("VersionString = RN-XWiFlyY\n"));
    EXPECT_TRUE(sink.packets[0].StartsWith("AP Mac Address = 0:6:66:a:b:c\n"));
}

TEST(UDPReceiverBase, SocketLife)
{
    struct Probe : UDPReceiverBase
    {
        Probe(boost::asio::io_context& io, const char* group, unsigned short port)
            : UDPReceiverBase(io, boost::asio::ip::make_address("0.0.0.0"),
                              boost::asio::ip::make_address(group), port, nullptr, 20)
        {
        }
        void handle_receive_from(const boost::system::error_code& error, unsigned int count) override
        {
            if (!error)
                sizes.push_back(count);
        }
        std::vector<unsigned> sizes;
    };
    const unsigned short port = freeUdpPort();
    boost::asio::io_context io;
    {
        // Two receivers share the port; a group that cannot be joined leaves unicast reception.
        Probe first(io, "239.255.0.1", port);
        Probe second(io, "127.0.0.1", port);
        EXPECT_FALSE(second.isMulticastJoined());
        UdpSender sender;
        sender.send(Bytes(1024, 0x5A), port);
        io.run_for(std::chrono::milliseconds(200));
        std::vector<unsigned> sizes = first.sizes;
        sizes.insert(sizes.end(), second.sizes.begin(), second.sizes.end());
        EXPECT_EQ(sizes, std::vector<unsigned>({1024u}));
    }
    // Destroying receivers leaves the (possibly shared) service alone.
    EXPECT_FALSE(io.stopped());

    // A port held without address reuse cannot be bound; the failure leaves the constructor.
    const int holder = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    ASSERT_EQ(::bind(holder, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    EXPECT_THROW(Probe(io, "239.255.0.1", port), boost::system::system_error);
    ::close(holder);
    Probe again(io, "239.255.0.1", port); // the failed attempt left the port free
}

TEST(WiFlyDetectThread, ScanReportsAndEndsOnDestruction)
{
    const unsigned short port = freeUdpPort();
    ReportSink sink;
    UdpSender sender;
    {
        WiFlyDetectThread job(&sink, port);
        job.start(50);
        // The job binds on its worker; repeat the broadcast until it is heard.
        ASSERT_TRUE(runEventLoopUntil(
            [&] {
                sender.send(wiflyPacket(), port);
                return !sink.results.empty();
            },
            20000));
        EXPECT_TRUE(job.isRunning());
    }
    EXPECT_EQ(sink.results.front(), 1);
}

TEST(WiFlyDetectThread, PortTakenGivesAFailureReport)
{
    const unsigned short port = freeUdpPort();
    const int holder = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    ASSERT_EQ(::bind(holder, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ReportSink sink;
    WiFlyDetectThread job(&sink, port);
    job.start(50);
    ASSERT_TRUE(runEventLoopUntil([&] { return !sink.results.empty(); }, 20000));
    EXPECT_EQ(sink.results, std::vector<int>({0}));
    ASSERT_TRUE(runEventLoopUntil([&] { return job.hasEnded(); }, 20000));
    ::close(holder);

    // The job can scan again once the port is free, and a stop ends the scan.
    job.start(50);
    ASSERT_TRUE(runEventLoopUntil(
        [&] {
            UdpSender().send(wiflyPacket(), port);
            return sink.results.size() > 1;
        },
        20000));
    job.stopScan();
    ASSERT_TRUE(runEventLoopUntil([&] { return job.hasEnded(); }, 20000));
}

TEST(WiFlyDetectThread, NullHandlerReceivesQuietly)
{
    const unsigned short port = freeUdpPort();
    WiFlyDetectThread job(nullptr, port);
    job.start(50);
    for (int i = 0; i < 10; ++i)
    {
        UdpSender().send(wiflyPacket(), port);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    job.stopScan();
    EXPECT_TRUE(runEventLoopUntil([&] { return job.hasEnded(); }, 20000));
}

TEST(WiFlyDetectThread, DestroyedRightAfterStartDoesNotHang)
{
    const unsigned short port = freeUdpPort();
    ReportSink sink;
    for (int i = 0; i < 20; ++i)
    {
        WiFlyDetectThread job(&sink, port);
        job.start(50);
        if (i % 2)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    runEventLoopFor(20);
    EXPECT_TRUE(std::find(sink.results.begin(), sink.results.end(), 0) == sink.results.end());
}

// The search for WiFly modules ended (its window closed) while a report of the scan is held by a handler
// that does not return: the end returns after its bound and tells the user, and once the handler lets go
// nothing more reaches it. The end waited for the handler however long it took.
TEST(WiFlyDetectThread, AnEndWhileAReportIsHeldIsBoundedToldAndReportsNothingAfter)
{
    struct HeldSink : wxEvtHandler
    {
        void AddPendingEvent(const wxEvent&) override
        {
            std::unique_lock<std::mutex> guard(lock);
            if (closed)
                ++afterTheClose;
            ++inside;
            changed.notify_all();
            changed.wait(guard, [&] { return !hold; });
            --inside;
        }
        void QueueEvent(wxEvent* event) override
        {
            AddPendingEvent(*event);
            delete event;
        }
        std::mutex lock;
        std::condition_variable changed;
        bool hold = true;
        bool closed = false;
        int inside = 0;
        int afterTheClose = 0;
    };
    constexpr int Generous = 60000;
    const unsigned short port = freeUdpPort();
    HeldSink sink;
    UdpSender sender;
    quor_test::ToldErrors told;
    UserLog::Scoped log(&told);
    WiFlyDetectThread::setEndBound(300);
    auto* job = new WiFlyDetectThread(&sink, port);
    job->start(50);
    const auto held = [&] {
        std::lock_guard<std::mutex> guard(sink.lock);
        return sink.inside > 0;
    };
    ASSERT_TRUE(runEventLoopUntil(
        [&] {
            sender.send(wiflyPacket(), port);
            return held();
        },
        Generous));

    // The last resort lets the handler go, so that an end that waits for it fails instead of hanging.
    bool done = false;
    std::thread lastResort([&] {
        std::unique_lock<std::mutex> guard(sink.lock);
        if (!sink.changed.wait_for(guard, std::chrono::milliseconds(Generous), [&] { return done; }))
        {
            sink.hold = false;
            sink.changed.notify_all();
        }
    });
    delete job;
    bool stillHeld = false;
    {
        std::lock_guard<std::mutex> guard(sink.lock);
        stillHeld = sink.inside > 0;
        sink.closed = true;
        done = true;
        sink.hold = false;
        sink.changed.notify_all();
    }
    lastResort.join();
    EXPECT_TRUE(stillHeld) << "the end waited until the handler let go";
    ASSERT_EQ(told.errors.size(), 1u);
    EXPECT_TRUE(told.errors[0].Contains("The search for WiFly modules has not ended for 1 s"))
        << told.errors[0];

    for (int i = 0; i < 10; ++i)
    {
        sender.send(wiflyPacket(), port);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_TRUE(runEventLoopUntil([&] { return !held(); }, Generous));
    runEventLoopFor(200);
    std::lock_guard<std::mutex> guard(sink.lock);
    EXPECT_EQ(sink.afterTheClose, 0);
    WiFlyDetectThread::setEndBound(0);
}
