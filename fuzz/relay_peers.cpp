// The trigger-frame relay's peers over its real TCP port: what a peer program sends is read by the relay's
// own socket loop. Byte 0 says how many of the following bytes are the ECU's frames (times two), cached as
// answers; the rest is a script of passes, each a header byte (low six bits: how many bytes the peer sends
// in that pass, in one write; bit 6: the peer hangs up after it, bit 7: with a reset instead of a close).
// After each pass the relay polls its sockets.
//
// What must hold: a peer gets exactly the answers the relay's answering gives for the bytes it sent, in
// order, however the bytes were cut; a peer that hung up is dropped within a few polls; the relay never holds
// more peers than connected.
#include "comm/link/MulticastManager.h"
#include "fuzz/FuzzFiles.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {
MulticastManager* s_relay = nullptr;
int s_peer = -1;
// The peer's requests as the relay's reader of that connection sees them, across inputs.
std::unique_ptr<TriggerFrameFSMCRC> s_expectedReader;

void check(bool holds)
{
    if (!holds)
        abort();
}

int connectPeer()
{
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_port = htons(s_relay->getListenPort());
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // A busy machine may have no local port free for a moment (the connections of earlier inputs wait out
    // their time): that is the harness's limit, not the relay's, so the connect is tried again for a while.
    int fd = -1;
    for (int attempt = 0; attempt < 10000 && fd < 0; ++attempt)
    {
        fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
        {
            const int error = errno;
            ::close(fd);
            fd = -1;
            if (error != EADDRNOTAVAIL && error != EAGAIN && error != EINTR)
            {
                std::fprintf(stderr, "relay_peers: connect: %s\n", std::strerror(error));
                abort();
            }
            ::poll(nullptr, 0, 1);
        }
    }
    if (fd < 0)
        abort();
    // Each pass's bytes go out at once, as a peer that waits for its answers sends them.
    const int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return fd;
}

/// Closes the peer's side with a reset, which leaves no port waiting out its time here.
void resetPeer(int fd)
{
    const linger now = {1, 0};
    setsockopt(fd, SOL_SOCKET, SO_LINGER, &now, sizeof now);
    ::close(fd);
}

/// What waits for the peer now.
std::string received(int fd)
{
    std::string got;
    char buffer[4096];
    for (;;)
    {
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n <= 0)
            return got;
        got.append(buffer, static_cast<size_t>(n));
    }
}

/// Polls the relay until the peer has every answer expected of it (a generous bound of polls).
void collect(int fd, const std::string& expected, std::string& got)
{
    for (int round = 0; round < 2000 && got.size() < expected.size(); ++round)
    {
        s_relay->poll();
        got += received(fd);
        if (got.size() < expected.size())
        {
            struct pollfd p = {fd, POLLIN, 0};
            ::poll(&p, 1, 1);
        }
    }
    check(got == expected);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzfiles::quietStart();
    s_relay = new MulticastManager;
    if (!s_relay->listen(0))
        abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const size_t ecuBytes = std::min<size_t>(size - 1, size_t(data[0]) * 2);
    const uint8_t* ecu = data + 1;
    MulticastManager& relay = *s_relay;
    relay.startSendingEcuDetailsAndPages();
    TriggerFrameFSMCRC fromEcu;
    for (size_t i = 0; i < ecuBytes; ++i)
    {
        if (!fromEcu.parse(ecu[i]))
            continue;
        auto frame = std::make_shared<TriggerFrameEx>(fromEcu.getFrame(), true);
        const IntArray& body = frame->getData();
        const int key = body.size() >= 2 ? body[body.size() - 2] & 0xFF : -1;
        relay.add(frame, key);
    }
    relay.stopSendingEcuDetailsAndPages();

    // One peer for the whole input unless it hangs up; the answers it should get come from the same
    // answering on a reader of its own.
    if (s_peer < 0)
    {
        s_peer = connectPeer();
        s_expectedReader = std::make_unique<TriggerFrameFSMCRC>();
    }
    std::string expected, got;
    size_t at = 1 + ecuBytes;
    while (at < size)
    {
        const uint8_t header = data[at++];
        const size_t count = std::min<size_t>(header & 0x3F, size - at);
        if (count > 0)
        {
            check(::send(s_peer, data + at, count, MSG_NOSIGNAL) == static_cast<ssize_t>(count));
            relay.answer(*s_expectedReader, data + at, count, expected);
            at += count;
        }
        relay.poll();
        got += received(s_peer);
        check(relay.getPeerCount() <= 1);
        if (header & 0x40)
        {
            collect(s_peer, expected, got);
            if (header & 0x80)
                resetPeer(s_peer);
            else
            {
                shutdown(s_peer, SHUT_WR);
                for (int round = 0; round < 2000 && relay.getPeerCount() > 0; ++round)
                    relay.poll();
                resetPeer(s_peer);
            }
            for (int round = 0; round < 2000 && relay.getPeerCount() > 0; ++round)
                relay.poll();
            check(relay.getPeerCount() == 0);
            s_peer = connectPeer();
            s_expectedReader = std::make_unique<TriggerFrameFSMCRC>();
            expected.clear();
            got.clear();
        }
    }
    collect(s_peer, expected, got);
    return 0;
}
