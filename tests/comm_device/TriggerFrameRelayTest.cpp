// The TCP relay of trigger frames with real loopback sockets: cached answers by request, split
// requests, CRC errors, peers refused while not serving or beyond the cap, one receiver per peer.
#include "comm/device/tframe/MulticastManager.h"
#include "tests/comm_device/TriggerFrameTestSupport.h"
#include "tests/support/SimTriggerFrameEcu.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
using Bytes = SimTriggerFrameEcu::Bytes;

// A client socket on the loopback address. The system can complete the connection before the relay
// has accepted it, so a refused peer does not show in connected(): it shows as a close during
// receive().
class Peer
{
public:
    explicit Peer(unsigned short port)
    {
        // A failed socket() leaves -1 here, which connect() rejects in turn, so connected() covers
        // both failures.
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        m_connected = ::connect(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~Peer() { ::close(m_fd); }
    bool connected() const { return m_connected; }
    // MSG_NOSIGNAL makes a send to a connection already closed by the relay fail quietly; a
    // SIGPIPE would end the whole test program.
    void send(const Bytes& bytes) { ::send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL); }
    /// What arrives within the time while the relay is polled; stops early at `count` bytes or a close.
    Bytes receive(MulticastManager& relay, size_t count, bool* closed = nullptr)
    {
        Bytes got;
        // The relay and the peer share this thread, so the relay is polled before each wait. A
        // silent relay costs 100 waits of 5 ms, about half a second, which is the price of each
        // "no answer" check. A count of 0 would never enter the loop and so never poll the relay.
        for (int i = 0; i < 100 && got.size() < count; ++i)
        {
            relay.poll();
            pollfd p = {m_fd, POLLIN, 0};
            if (::poll(&p, 1, 5) <= 0)
                continue;
            unsigned char buffer[256];
            const ssize_t n = ::recv(m_fd, buffer, sizeof buffer, 0);
            // An orderly close gives 0 and a reset gives -1; both count as closed. The flag is
            // only ever set to true, so the caller must start it at false.
            if (n <= 0)
            {
                if (closed)
                    *closed = true;
                break;
            }
            // One read may bring more than `count` bytes. They are all kept, so a comparison with
            // the expected answer also fails on surplus bytes that arrived with it.
            got.insert(got.end(), buffer, buffer + n);
        }
        return got;
    }

private:
    int m_fd = -1;
    bool m_connected = false;
};

Bytes wireOf(const TriggerFrameEx& frame)
{
    Bytes bytes;
    for (int b : frame.getEscapedData())
        bytes.push_back(static_cast<uint8_t>(b));
    return bytes;
}
} // namespace

TEST(TriggerFrameRelay, AnswersFromTheCache)
{
    MulticastManager relay;
    ASSERT_TRUE(relay.listen(0));
    // Must come before the peer is polled in: until this call the relay closes its peers, as the
    // next test shows.
    relay.stopSendingEcuDetailsAndPages();
    Peer peer(relay.getPort());
    ASSERT_TRUE(peer.connected());
    const Bytes realtimeRequest = SimTriggerFrameEcu::wire({0xA0});
    peer.send(realtimeRequest);
    EXPECT_TRUE(peer.receive(relay, 1).empty());

    // The second frame of the same type replaces the first: the request 0xA0 below gets 4, 5, 6
    // and not 1, 2, 3. The same holds for the 'a' and 'b' frames.
    relay.add(frameOf({1, 2, 3, 0x20}), -1);
    relay.add(frameOf({4, 5, 6, 0x20}), -1);
    relay.add(frameOf({0x10, 0x11, 0xFF, 0x05, 0x74}), 5);
    relay.add(frameOf({'a', 3, 0x72}), -1);
    relay.add(frameOf({'b', 3, 0x72}), -1);

    // In each pair the answer's last byte is the request's with the top bit cleared: 0xA0 gives
    // 0x20, 0xF4 gives 0x74 and 0xF2 gives 0x72.
    const struct
    {
        Bytes request;
        Body answer;
    } cases[] = {
        {{0xA0}, {4, 5, 6, 0x20}},
        {{0xFF, 0x05, 0xF4}, {0x10, 0x11, 0xFF, 0x05, 0x74}},
        {{0x03, 0xF2}, {'b', 3, 0x72}},
    };
    for (const auto& c : cases)
    {
        const Bytes wire = SimTriggerFrameEcu::wire(c.request);
        // Split over two sends: answered once, after the second.
        peer.send(Bytes(wire.begin(), wire.begin() + 2));
        EXPECT_TRUE(peer.receive(relay, 1).empty());
        peer.send(Bytes(wire.begin() + 2, wire.end()));
        EXPECT_EQ(peer.receive(relay, wireOf(*frameOf(c.answer)).size()), wireOf(*frameOf(c.answer)));
    }
    // Neither request has a cached answer: no frame of type 0x7B was added, and the one 0x74 frame
    // was added for 5, not 6. One wait covers both.
    peer.send(SimTriggerFrameEcu::wire({0x11, 0xFB}));
    peer.send(SimTriggerFrameEcu::wire({0x06, 0xF4}));
    EXPECT_TRUE(peer.receive(relay, 1).empty());
    // These bytes do not come from wire(), so their CRC does not fit; the relay answers with the
    // body 02 7F, framed like any other answer.
    peer.send({0x01, 0x02, 0x03, 0x7E});
    EXPECT_EQ(peer.receive(relay, 5), Bytes({0x02, 0x7F, 0x41, 0x30, 0x7E}));
}

TEST(TriggerFrameRelay, PeersRefusedWhileNotServingAndBeyondTheCap)
{
    MulticastManager relay;
    ASSERT_TRUE(relay.listen(0));
    relay.setMaxPeers(1);
    // Cached before serving starts and still answered further down, so
    // stopSendingEcuDetailsAndPages() keeps the cache.
    relay.add(frameOf({1, 0x20}), -1);
    {
        Peer early(relay.getPort());
        bool closed = false;
        early.receive(relay, 1, &closed);
        EXPECT_TRUE(closed);
    }
    relay.stopSendingEcuDetailsAndPages();
    Peer first(relay.getPort());
    // Nothing is expected to arrive; the call polls the relay so that this peer takes the only
    // place before the second one connects.
    first.receive(relay, 1);
    EXPECT_EQ(relay.getPeerCount(), 1u);
    Peer second(relay.getPort());
    bool closed = false;
    second.receive(relay, 1, &closed);
    EXPECT_TRUE(closed);

    // Interleaved halves of two peers' requests do not mix: each peer has its own receiver.
    relay.setMaxPeers(2);
    Peer third(relay.getPort());
    third.receive(relay, 1);
    const Bytes wire = SimTriggerFrameEcu::wire({0xA0});
    first.send(Bytes(wire.begin(), wire.begin() + 1));
    third.send(Bytes(wire.begin(), wire.begin() + 2));
    // Lets the relay read both partial requests before the rest is sent. With one shared receiver
    // the three bytes would run together and neither request would be recognised.
    first.receive(relay, 1);
    first.send(Bytes(wire.begin() + 1, wire.end()));
    third.send(Bytes(wire.begin() + 2, wire.end()));
    const Bytes answer = wireOf(*frameOf({1, 0x20}));
    EXPECT_EQ(first.receive(relay, answer.size()), answer);
    EXPECT_EQ(third.receive(relay, answer.size()), answer);

    // Entering trigger-frame mode again empties the cache; connected peers stay.
    relay.startSendingEcuDetailsAndPages();
    // The same request was answered a moment ago, so silence now can only come from the emptied
    // cache.
    first.send(wire);
    EXPECT_TRUE(first.receive(relay, 1).empty());
    EXPECT_EQ(relay.getPeerCount(), 2u);
}
