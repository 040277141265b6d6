/*
 * Wraps a listening loopback socket and at most one accepted connection, with deadlines on waiting
 * for a peer and on receiving. Both descriptors use -1 for "none", and sending and receiving check
 * the peer's before touching the socket.
 */
#include "tests/support/SimTcpServer.h"

#include <algorithm>
#include <chrono>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Port 0 in the zeroed address lets the system choose; getsockname then reads the choice. On
// failure `*port` is left unwritten, so callers initialise it.
int bindLoopback(unsigned short* port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
    {
        if (fd >= 0)
            ::close(fd);
        return -1;
    }
    *port = ntohs(address.sin_port);
    return fd;
}

} // namespace

SimTcpServer::SimTcpServer()
{
    m_listener = bindLoopback(&m_port);
    if (m_listener >= 0)
        ::listen(m_listener, 4);
}

SimTcpServer::~SimTcpServer()
{
    closePeer();
    if (m_listener >= 0)
        ::close(m_listener);
}

// The port is only free at the moment of return; another process can take it before the caller
// binds it.
unsigned short SimTcpServer::unusedPort()
{
    unsigned short port = 0;
    const int fd = bindLoopback(&port);
    if (fd >= 0)
        ::close(fd);
    return port;
}

bool SimTcpServer::accept(int timeoutMs)
{
    struct pollfd p = {m_listener, POLLIN, 0};
    if (::poll(&p, 1, timeoutMs) <= 0)
        return false;
    // The old peer is dropped only once a new one is waiting, so a timeout leaves the current
    // connection intact.
    closePeer();
    m_peer = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
    return m_peer >= 0;
}

bool SimTcpServer::send(const std::vector<unsigned char>& bytes)
{
    size_t sent = 0;
    while (m_peer >= 0 && sent < bytes.size())
    {
        // MSG_NOSIGNAL turns a write to a closed connection into an error return instead of a
        // SIGPIPE that would end the test process.
        const ssize_t n = ::send(m_peer, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        sent += static_cast<size_t>(n);
    }
    return sent == bytes.size();
}

// Returns what arrived by the deadline, possibly fewer than `count` bytes. Bytes beyond `count`
// stay in the socket for the next call.
std::vector<unsigned char> SimTcpServer::receive(size_t count, int timeoutMs)
{
    std::vector<unsigned char> bytes;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (m_peer >= 0 && bytes.size() < count)
    {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        struct pollfd p = {m_peer, POLLIN, 0};
        // The check on `left` comes first because poll takes a negative timeout as "wait forever".
        if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0)
            break;
        unsigned char buffer[512];
        const ssize_t n = ::recv(m_peer, buffer, std::min(sizeof buffer, count - bytes.size()), 0);
        if (n <= 0)
            break;
        bytes.insert(bytes.end(), buffer, buffer + n);
    }
    return bytes;
}

void SimTcpServer::closePeer()
{
    if (m_peer >= 0)
        ::close(m_peer);
    m_peer = -1;
}
