/*
 * Carries a link's bytes over a TCP connection on a non-blocking socket, with poll() bounding the
 * waits for connecting, reading and sending. open() must come first: unlike the serial transports,
 * reads and sends here do not open the connection themselves. Once the peer's close is noticed,
 * m_peerClosed makes reads return -1 and sends of data throw. Since open() returns at once while a
 * socket is held, reconnecting takes close() and then open().
 */
#include "comm/link/TCPClientHandler.h"

#include "common/Logger.h"
#include "common/QuorException.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Limits each wait for room in the send buffer, not the whole block: a slow peer that keeps taking
// bytes can make a send last longer.
constexpr int SendWaitMs = 1000;
// Bounds clear(), so that a peer sending without pause cannot hold the caller there.
constexpr int DrainLimit = 1 << 16;

// Connects one address without blocking longer than `timeoutMs`; the socket or -1.
int connectWithin(const addrinfo* address, int timeoutMs)
{
    // Non-blocking from the start, so connect() returns at once and the wait is left to poll().
    // Close-on-exec keeps the socket out of programs this process starts.
    const int fd = ::socket(address->ai_family, address->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC,
                            address->ai_protocol);
    if (fd < 0)
        return -1;
    if (::connect(fd, address->ai_addr, address->ai_addrlen) != 0)
    {
        if (errno != EINPROGRESS)
        {
            ::close(fd);
            return -1;
        }
        struct pollfd p = {fd, POLLOUT, 0};
        int error = 0;
        socklen_t length = sizeof error;
        // A socket turns writable when the attempt ends, whether it succeeded or was refused;
        // SO_ERROR tells which. A timeout makes poll() return 0 and counts as failure.
        if (::poll(&p, 1, timeoutMs) <= 0 || getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0 ||
            error != 0)
        {
            ::close(fd);
            return -1;
        }
    }
    // Sends small blocks at once instead of holding them back until earlier data is acknowledged.
    const int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return fd;
}

} // namespace

TCPClientHandler::TCPClientHandler(const wxString& host, unsigned short port)
    : CommunicationBase(PORT_KIND_TCP_CLIENT), m_host(host), m_port(port)
{
}

TCPClientHandler::~TCPClientHandler()
{
    close();
}

wxString TCPClientHandler::getPortName() const
{
    return m_host + wxString::Format(":%d", m_port);
}

int TCPClientHandler::open()
{
    if (m_fd >= 0)
        return 0;
    Logger::logf(LOG_MESSAGE, "TCPClientHandler::open() connecting to %s", getPortName());
    addrinfo hints = {};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* addresses = nullptr;
    const std::string service = std::to_string(m_port);
    if (getaddrinfo(m_host.utf8_str(), service.c_str(), &hints, &addresses) == 0)
    {
        // Tries the addresses in turn until one connects. The timeout applies to each, so three
        // silent addresses take three times m_connectTimeoutMs, and the name lookup comes on top.
        for (const addrinfo* a = addresses; a && m_fd < 0; a = a->ai_next)
            m_fd = connectWithin(a, m_connectTimeoutMs);
        freeaddrinfo(addresses);
    }
    if (m_fd < 0)
    {
        Logger::logf(LOG_MESSAGE, "TCPClientHandler::open() cannot connect to %s", getPortName());
        throw SerialException(SP_CANNOT_OPEN);
    }
    Logger::logf(LOG_MESSAGE, "TCPClientHandler::open() connected to %s", getPortName());
    m_peerClosed = false;
    resetCounters();
    return 0;
}

void TCPClientHandler::close()
{
    if (m_fd < 0)
        return;
    ::shutdown(m_fd, SHUT_RDWR);
    ::close(m_fd);
    // Marks the transport as closed, so a second close() does nothing and open() may connect
    // again.
    m_fd = -1;
}

int TCPClientHandler::lost(const wxString& why)
{
    Logger::log(LOG_ERROR, "TCPClientHandler: " + getPortName() + " " + why);
    log("[ERR] " + why);
    return -1;
}

int TCPClientHandler::Read(unsigned char* buffer, unsigned max)
{
    if (m_fd < 0 || m_peerClosed)
        return -1;
    // recv() with no room also returns 0, which would be mistaken below for the peer's close.
    if (max == 0)
        return 0;
    const ssize_t n = ::recv(m_fd, buffer, max, MSG_DONTWAIT);
    if (n > 0)
    {
        m_incoming += static_cast<int>(n);
        log(false, buffer, static_cast<unsigned>(n));
        return static_cast<int>(n);
    }
    if (n == 0)
    {
        m_peerClosed = true;
        return lost("connection closed by the peer");
    }
    // Nothing has arrived yet, or a signal interrupted the call: 0 bytes, not a loss.
    if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
        return 0;
    return lost(wxString("connection failed: ") + std::strerror(errno));
}

int TCPClientHandler::ReadString(unsigned char* buffer, unsigned length)
{
    // Allows one millisecond per byte and at least one: 20 bytes wait up to 20 ms.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(1u, length));
    unsigned got = 0;
    while (got < length)
    {
        const int n = Read(buffer + got, length - got);
        // Bytes that came before the loss are still delivered: with 5 of 8 read when the peer
        // closes, this call returns 5 and the next one -1.
        if (n < 0)
            return got > 0 ? static_cast<int>(got) : n;
        got += static_cast<unsigned>(n);
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (got == length || left.count() <= 0)
            break;
        // Waits only after an empty read; after a partial one it reads again at once. The result
        // of poll() is not needed, as the next Read() finds out what happened.
        if (n == 0)
        {
            struct pollfd p = {m_fd, POLLIN, 0};
            ::poll(&p, 1, static_cast<int>(left.count()));
        }
    }
    return static_cast<int>(got);
}

int TCPClientHandler::ReadString(unsigned char* buffer, unsigned length, int)
{
    return ReadString(buffer, length);
}

int TCPClientHandler::SendString(const unsigned char* data, unsigned length)
{
    // An empty block succeeds even without a connection.
    if (length == 0)
    {
        log(true, data, 0);
        return 0;
    }
    if (m_fd < 0 || m_peerClosed)
        throw SerialException(SP_WRITE_ERROR);
    unsigned sent = 0;
    while (sent < length)
    {
        // MSG_NOSIGNAL turns a broken connection into an error return; otherwise SIGPIPE would by
        // default end the program.
        const ssize_t n = ::send(m_fd, data + sent, length - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0)
        {
            sent += static_cast<unsigned>(n);
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
        {
            struct pollfd p = {m_fd, POLLOUT, 0};
            // poll() also returns a positive count for an error or hang-up, so those flags are
            // checked before trying again.
            if (::poll(&p, 1, SendWaitMs) > 0 && !(p.revents & (POLLERR | POLLHUP)))
                continue;
        }
        Logger::log(LOG_ERROR, "TCPClientHandler::SendString() WRITE FAILED!");
        log("[ERR] Write failed");
        throw SerialException(SP_WRITE_ERROR);
    }
    // Reached only when the whole block was handed to the system. When a send throws midway, its
    // first bytes may already be on their way, though neither logged nor counted.
    log(true, data, length);
    m_outgoing += static_cast<int>(length);
    return static_cast<int>(length);
}

int TCPClientHandler::clear()
{
    if (m_fd < 0)
        return 1;
    unsigned char scratch[512];
    for (int drained = 0; drained < DrainLimit;)
    {
        const ssize_t n = ::recv(m_fd, scratch, sizeof scratch, MSG_DONTWAIT);
        if (n <= 0)
        {
            // Remembers the close noticed while draining, so the next Read() returns -1.
            if (n == 0)
                m_peerClosed = true;
            break;
        }
        drained += static_cast<int>(n);
    }
    return 1;
}
