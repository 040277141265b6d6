// The TCP client and serial over TCP with COM-port control, against loopback servers: connecting,
// reads without waiting, a peer's close, the RFC 2217 bytes on the wire, the Telnet receive machine,
// and a real RFC 2217 server (ser2net) in front of a pty.
#include "comm/link/RemoteSerialPort.h"
#include "comm/link/TCPClientHandler.h"
#include "common/QuorException.h"
#include "tests/comm_link/LinkTestSupport.h"
#include "tests/support/SimPty.h"
#include "tests/support/SimSer2net.h"
#include "tests/support/SimTcpServer.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <termios.h>

namespace tcp_transport_tests {

namespace {

// Checks the TCP links by both ends: what a call returns, and what the loopback server received or
// sent. Failed opens are turned into codes, with 0 for success, so they compare like other values.
// The Telnet machine is tested alone with hand-written byte sequences, then inside the remote
// port, where its replies and doubled 0xFF bytes mix with data. Reads return at once, so tests
// that expect data poll until it comes or a deadline passes. The last test replaces the scripted
// server with a real one and looks at the pseudo-terminal behind it.
int openCode(CommunicationBase& link)
{
    try
    {
        link.open();
        return 0;
    }
    catch (const SerialException& e)
    {
        return e.getCode();
    }
}

// Collects the bytes for which the machine returns true; the others belong to commands. For FF FF
// the first byte gives false and the second true, so one FF is kept.
Bytes feed(ReducedTelnetFsm& fsm, const Bytes& wire)
{
    Bytes data;
    for (unsigned char b : wire)
        if (fsm.read(b))
            data.push_back(b);
    return data;
}

/// Reads from a link until `count` bytes came or `timeoutMs` passed.
Bytes readAll(CommunicationBase& link, size_t count, int timeoutMs = 2000)
{
    Bytes got;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    unsigned char buffer[64];
    while (got.size() < count && std::chrono::steady_clock::now() < deadline)
    {
        const int n = link.Read(buffer, sizeof buffer);
        // A negative result means the link is lost; the bytes read before it are still returned.
        if (n < 0)
            break;
        got.insert(got.end(), buffer, buffer + n);
        // Read does not wait, so without this pause an idle link would keep the loop spinning.
        if (n == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return got;
}

} // namespace

TEST(TCPClientHandler, ConnectsReadsAndSends)
{
    SimTcpServer server;
    TCPClientHandler link("127.0.0.1", server.port());
    EXPECT_EQ(link.getPortKind(), CommunicationBase::PORT_KIND_TCP_CLIENT);
    EXPECT_EQ(link.getPortName(), wxString::Format("127.0.0.1:%d", server.port()));
    link.setBaudRate(57600);
    // A plain TCP link has no line rate: setting one is accepted and changes nothing.
    EXPECT_EQ(link.getBaudRate(), -1);
    EXPECT_FALSE(link.IsOpen());
    ASSERT_EQ(openCode(link), 0);
    ASSERT_TRUE(server.accept());
    EXPECT_EQ(openCode(link), 0);
    EXPECT_FALSE(server.accept(100)); // no second connection

    RecordingLogger logger;
    link.registerCommLogger(&logger);
    unsigned char buffer[16];
    EXPECT_EQ(link.Read(buffer, 16), 0);
    EXPECT_TRUE(logger.blocks.empty());
    EXPECT_EQ(link.ReadString(buffer, 3), 0);
    EXPECT_EQ(link.SendString(buffer, 0), 0);

    const Bytes request = {0x53, 0xFF, 0x00};
    EXPECT_EQ(link.SendString(request.data(), 3), 3);
    EXPECT_EQ(server.receive(3), request);
    EXPECT_EQ(link.getOutgoingBytes(), 3);

    server.send({1, 2, 3, 4, 5});
    EXPECT_EQ(readAll(link, 5), Bytes({1, 2, 3, 4, 5}));
    EXPECT_EQ(link.getIncomingBytes(), 5);
    // The blocks are the empty write, the three-byte request and the five bytes read; the reads
    // that found nothing left none. The first member of a block is true for sent bytes.
    ASSERT_EQ(logger.blocks.size(), 3u); // the empty write is handed on too
    EXPECT_TRUE(logger.blocks[1].first);
    EXPECT_EQ(logger.blocks[2], std::make_pair(false, Bytes({1, 2, 3, 4, 5})));

    server.send({9, 9, 9});
    // clear() can discard only what has arrived; bytes still on their way would turn up in the
    // read after it.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(link.clear(), 1);
    EXPECT_EQ(link.Read(buffer, 16), 0);

    // ReadString waits for bytes still on their way.
    std::thread peer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        server.send({4, 5});
    });
    EXPECT_EQ(link.ReadString(buffer, 200, 0), 2);
    peer.join();
    link.unregisterCommLogger(&logger);
}

TEST(TCPClientHandler, PeerCloseIsALostLink)
{
    SimTcpServer server;
    TCPClientHandler link("127.0.0.1", server.port());
    ASSERT_EQ(openCode(link), 0);
    ASSERT_TRUE(server.accept());
    server.send({0x41});
    server.closePeer();
    // Two bytes are asked for so that the loop goes on past the 0x41 and meets the close: data
    // sent before a close is still delivered.
    EXPECT_EQ(readAll(link, 2), Bytes({0x41}));
    unsigned char buffer[4];
    EXPECT_LT(link.Read(buffer, 4), 0);
    EXPECT_TRUE(link.peerClosed());
    EXPECT_THROW(link.SendString(buffer, 1), SerialException);

    // The owner reconnects explicitly.
    link.close();
    ASSERT_EQ(openCode(link), 0);
    ASSERT_TRUE(server.accept());
    // Zero means silent, not lost: the new connection has not inherited the old one's close.
    EXPECT_EQ(link.Read(buffer, 4), 0);
}

TEST(TCPClientHandler, ConnectFailuresAreCannotOpen)
{
    TCPClientHandler refused("127.0.0.1", SimTcpServer::unusedPort());
    EXPECT_EQ(openCode(refused), SP_CANNOT_OPEN);
    EXPECT_FALSE(refused.IsOpen());
    unsigned char buffer[4];
    // An unconnected link answers a read with a negative count, not with an exception.
    EXPECT_LT(refused.Read(buffer, 4), 0);

    // The .invalid domain is reserved and never resolves, so this open fails at the name lookup.
    TCPClientHandler unknown("host.invalid", 4001);
    EXPECT_EQ(openCode(unknown), SP_CANNOT_OPEN);

    // An address that never answers: the connect gives up after its time-out.
    TCPClientHandler silent("192.0.2.1", 4001);
    silent.setConnectTimeout(200);
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(openCode(silent), SP_CANNOT_OPEN);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(3));
}

TEST(ReducedTelnetFsm, ReceivedSequences)
{
    struct Case
    {
        const char* name;
        Bytes wire;
        Bytes data;
    };
    const std::vector<Case> cases = {
        {"doubled FF", {0xFF, 0xFF}, {0xFF}},
        {"baud-rate answer", {0xFF, 0xFA, 0x2C, 0x65, 0x00, 0x00, 0xE1, 0x00, 0xFF, 0xF0, 0x41}, {0x41}},
        {"DO COM-PORT", {0xFF, 0xFD, 0x2C, 0x41}, {0x41}},
        {"WILL, WONT, DO, DONT of any option",
         {0xFF, 0xFB, 0x03, 0xFF, 0xFC, 0x01, 0xFF, 0xFE, 0x00, 0x42, 0xFF, 0xFD, 0x18, 0x43},
         {0x42, 0x43}},
        {"modem state 40", {0xFF, 0xFA, 0x2C, 0x6B, 0x40, 0xFF, 0xF0}, {}},
        {"modem state 30", {0xFF, 0xFA, 0x2C, 0x6B, 0x30, 0xFF, 0xF0, 0x41}, {0x41}},
        {"other subnegotiation with escaped FF",
         {0xFF, 0xFA, 0x18, 0x01, 0xFF, 0xFF, 0x02, 0xFF, 0xF0, 0x44},
         {0x44}},
        {"two-byte commands", {0xFF, 0xF1, 0x45, 0xFF, 0xF9, 0xFF, 0xF0, 0x46}, {0x45, 0x46}},
        {"plain data", {0x00, 0x7E, 0xFE, 0x01}, {0x00, 0x7E, 0xFE, 0x01}},
    };
    for (const Case& c : cases)
    {
        ReducedTelnetFsm fsm;
        EXPECT_EQ(feed(fsm, c.wire), c.data) << c.name;
        // A machine left in another state would take the data that follows for part of a command.
        EXPECT_EQ(fsm.state(), ReducedTelnetFsm::WAIT_DATA) << c.name;
    }
    ReducedTelnetFsm fsm;
    feed(fsm, {0xFF, 0xFA, 0x2C, 0x65, 0x00, 0x01, 0xC2, 0x00, 0xFF, 0xF0});
    // The rate is four bytes, highest first: 00 01 C2 00 is 65536 + 194 × 256 = 115200.
    EXPECT_EQ(fsm.serverBaudRate(), 115200);
    EXPECT_EQ(fsm.stateAsString(), "WAIT_DATA");
}

TEST(ReducedTelnetFsm, EndlessSubnegotiationIsGivenUp)
{
    ReducedTelnetFsm fsm;
    Bytes wire = {0xFF, 0xFA, 0x2C};
    // The subnegotiation gets no end mark. Once the limit is reached the machine must return to
    // data, or a lost end mark would swallow all that follows; the 0x47 shows that it does.
    wire.insert(wire.end(), ReducedTelnetFsm::MaxSubnegotiation, 0x11);
    wire.push_back(0x47);
    EXPECT_EQ(feed(fsm, wire), Bytes({0x47}));
}

TEST(RemoteSerialPort, BytesOnTheWire)
{
    SimTcpServer server;
    RemoteSerialPort port("127.0.0.1", server.port());
    EXPECT_EQ(port.getPortKind(), CommunicationBase::PORT_KIND_OTHER);
    port.setBaudRate(57600); // closed: nothing happens
    EXPECT_EQ(port.getBaudRate(), 19200);
    ASSERT_EQ(openCode(port), 0);
    ASSERT_TRUE(server.accept());

    struct Case
    {
        int rate;
        int stored;
        Bytes rateBytes;
    };
    // 14400 is replaced by 19200 both in the stored rate and on the wire, where 4B 00 is 75 × 256
    // = 19200.
    for (const Case& c :
         {Case{57600, 57600, {0x00, 0x00, 0xE1, 0x00}}, Case{115200, 115200, {0x00, 0x01, 0xC2, 0x00}},
          Case{14400, 19200, {0x00, 0x00, 0x4B, 0x00}}})
    {
        port.setBaudRate(c.rate);
        EXPECT_EQ(port.getBaudRate(), c.stored);
        // The option is announced again before each rate: 3 bytes for that, 4 to start the
        // request, 4 for the rate and 2 to end it make the 13 received below.
        Bytes expected = {0xFF, 0xFB, 0x2C, 0xFF, 0xFA, 0x2C, 0x01};
        expected.insert(expected.end(), c.rateBytes.begin(), c.rateBytes.end());
        expected.insert(expected.end(), {0xFF, 0xF0});
        EXPECT_EQ(server.receive(13), expected) << c.rate;
    }

    const Bytes data = {0x01, 0xFF, 0x02};
    EXPECT_EQ(port.SendString(data.data(), 3), 3);
    EXPECT_EQ(server.receive(4), Bytes({0x01, 0xFF, 0xFF, 0x02}));
    // Counts the data as sent, with the doubled FF, while SendString returned the 3 bytes it was
    // given. The rate requests before it are not counted.
    EXPECT_EQ(port.getOutgoingBytes(), 4);

    // A long block goes out whole, in pieces of 512 data bytes.
    Bytes block(1300);
    // The values repeat every 256 bytes, so FF falls on 255, 511, 767, 1023 and 1279. Bytes 511
    // and 1023 are the last of their 512-byte pieces, which tries the doubling at a piece's end;
    // the wire carries 1305 bytes.
    for (size_t i = 0; i < block.size(); ++i)
        block[i] = static_cast<unsigned char>(i);
    EXPECT_EQ(port.SendString(block.data(), static_cast<unsigned>(block.size())), 1300);
    Bytes wire;
    for (unsigned char b : block)
    {
        wire.push_back(b);
        if (b == 0xFF)
            wire.push_back(0xFF);
    }
    EXPECT_EQ(server.receive(wire.size()), wire);

    server.send({0xFF, 0xFD, 0x2C, 0x41, 0xFF, 0xFF, 0xFF, 0xFA, 0x2C, 0x6B, 0x00, 0xFF, 0xF0, 0x42});
    EXPECT_EQ(readAll(port, 3), Bytes({0x41, 0xFF, 0x42}));
    // Of the 14 bytes received only the 3 data bytes count; commands and the second FF of a pair
    // do not.
    EXPECT_EQ(port.getIncomingBytes(), 3);
}

TEST(RemoteSerialPort, NewConnectionStartsTheReceiverAfresh)
{
    SimTcpServer server;
    RemoteSerialPort port("127.0.0.1", server.port());
    ASSERT_EQ(openCode(port), 0);
    ASSERT_TRUE(server.accept());
    server.send({0xFF, 0xFA, 0x2C, 0x65, 0x00}); // cut off in the middle of a subnegotiation
    // No data can come of this; the call is there to pass the bytes through the machine until its
    // 100 ms are over.
    readAll(port, 1, 100);
    EXPECT_NE(port.telnet().state(), ReducedTelnetFsm::WAIT_DATA);
    server.closePeer();
    port.close();
    ASSERT_EQ(openCode(port), 0);
    ASSERT_TRUE(server.accept());
    server.send({0x31, 0x32});
    // A machine still inside the old subnegotiation would swallow both bytes.
    EXPECT_EQ(readAll(port, 2), Bytes({0x31, 0x32}));
}

TEST(RemoteSerialPort, ThroughARealRfc2217Server)
{
    if (SimSer2net::executable().empty())
        GTEST_SKIP()
            << "ser2net is not installed (scripts/install-deps.sh installs it); RFC 2217 test skipped";
    SimPty pty;
    ASSERT_TRUE(pty.ok());
    TempDir dir;
    SimSer2net server(pty.slavePath(), std::string(dir.path().utf8_str()));
    ASSERT_TRUE(server.ok()) << server.error();

    RemoteSerialPort port("127.0.0.1", server.port());
    ASSERT_EQ(openCode(port), 0);
    // The server opens its side of the device once a client is there; give it a moment.
    unsigned char buffer[64];
    for (int i = 0; i < 20; ++i)
    {
        port.Read(buffer, sizeof buffer);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }

    port.setBaudRate(57600);
    bool applied = false;
    // Reading is also what feeds the server's answer to the machine, so the loop must read for the
    // rate to become known; it gives up after about 2 s.
    for (int i = 0; i < 200 && !applied; ++i)
    {
        EXPECT_EQ(port.Read(buffer, sizeof buffer), 0); // negotiation only, no data
        termios settings;
        // Both must hold: the server's answer gives the rate, and the pseudo-terminal shows that
        // the device was really set to it.
        applied = port.telnet().serverBaudRate() == 57600 && tcgetattr(pty.masterFd(), &settings) == 0 &&
                  cfgetospeed(&settings) == B57600;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(applied) << "the server did not set the device to 57600";

    const Bytes data = {0x01, 0xFF, 0x7E, 0xFF, 0xFF, 0x02};
    EXPECT_EQ(port.SendString(data.data(), static_cast<unsigned>(data.size())), 6);
    // The three FF bytes are doubled on the network and must reach the device single again.
    EXPECT_EQ(pty.read(data.size()), data);

    const Bytes answer = {0x41, 0xFF, 0x00, 0xFF, 0x42};
    ASSERT_TRUE(pty.write(answer));
    EXPECT_EQ(readAll(port, answer.size()), answer);
}

} // namespace tcp_transport_tests
