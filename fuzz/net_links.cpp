// Outside bytes into the network links' reads, over a real connection on the loopback: a server of this
// process accepts the link's connection, sends the input and closes its side, and the link reads until it
// reports the connection lost. The TCP link (a Wi-Fi serial module) hands over the bytes as they came; the
// serial-over-Telnet link strips the server's Telnet sequences. Before the reads the link sends a few bytes
// (and the Telnet link its rate), which the server must receive as the wire form says.
//
// Input: byte 0 picks the link and how it reads (bit 0: the Telnet link; bit 1: ReadString, else Read;
// bits 2-3: at most 1, 7, 64 or 512 bytes a call; bit 4: the link discards what has arrived first; bit 5:
// ReadString with a count of attempts); the rest is what the server sends. The link reads until the
// server's end of stream, so however the bytes arrive, each input reads the same.
//
// What must hold: the TCP link delivers exactly the input, the Telnet link exactly the data bytes a
// Telnet receiver fed the input alone takes (however the reads cut it), both end with a lost connection
// and never hand over more than asked for; after a discard the TCP link reads only the end of the stream.
#include "comm/link/RemoteSerialPort.h"
#include "comm/link/TCPClientHandler.h"
#include "fuzz/FuzzFiles.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {
int g_listener = -1;
unsigned short g_port = 0;

/// Receives exactly `count` bytes within a generous bound; aborts when they do not come.
std::vector<unsigned char> receive(int fd, size_t count)
{
    std::vector<unsigned char> bytes;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (bytes.size() < count)
    {
        if (std::chrono::steady_clock::now() > deadline)
            abort();
        struct pollfd p = {fd, POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0)
            continue;
        unsigned char buffer[256];
        const ssize_t n = ::recv(fd, buffer, std::min(sizeof buffer, count - bytes.size()), 0);
        if (n <= 0)
            abort();
        bytes.insert(bytes.end(), buffer, buffer + n);
    }
    return bytes;
}

void sendAll(int fd, const uint8_t* data, size_t size)
{
    for (size_t at = 0; at < size;)
    {
        const ssize_t n = ::send(fd, data + at, size - at, MSG_NOSIGNAL);
        if (n <= 0)
            abort();
        at += static_cast<size_t>(n);
    }
}

/// Reads the link until it reports the connection lost; every call within what was asked.
std::vector<unsigned char> readAll(CommunicationBase& link, bool readString, bool attempts, unsigned chunk)
{
    std::vector<unsigned char> got;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    unsigned char buffer[512];
    for (;;)
    {
        if (std::chrono::steady_clock::now() > deadline)
            abort();
        const int n = !readString ? link.Read(buffer, chunk)
                      : attempts  ? link.ReadString(buffer, chunk, 3)
                                  : link.ReadString(buffer, chunk);
        if (n < 0)
            return got;
        if (static_cast<unsigned>(n) > chunk)
            abort();
        got.insert(got.end(), buffer, buffer + n);
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzfiles::quietStart();
    g_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (g_listener < 0 || ::bind(g_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(g_listener, 4) != 0 ||
        ::getsockname(g_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        abort();
    g_port = ntohs(address.sin_port);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const uint8_t setup = data[0];
    ++data;
    // The server sends it all before the link reads: within what the loopback's buffers hold.
    size = std::min<size_t>(size - 1, 65536);
    const bool telnet = (setup & 1) != 0;
    const bool readString = (setup & 2) != 0;
    const unsigned chunks[] = {1, 7, 64, 512};
    const unsigned chunk = chunks[(setup >> 2) & 3];
    const bool discard = (setup & 16) != 0;
    const bool attempts = (setup & 32) != 0;

    std::unique_ptr<CommunicationBase> link;
    if (telnet)
        link = std::make_unique<RemoteSerialPort>("127.0.0.1", g_port);
    else
        link = std::make_unique<TCPClientHandler>("127.0.0.1", g_port);
    link->open();
    const int server = ::accept4(g_listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (server < 0)
        abort();

    // The link's own bytes first: 0xFF doubled on the Telnet link, after its rate message.
    const unsigned char mine[] = {'A', 0xFF, 'B'};
    if (telnet)
    {
        link->setBaudRate(57600);
        const std::vector<unsigned char> rate = receive(server, 13);
        const unsigned char expected[13] = {0xFF, 0xFB, 0x2C, 0xFF, 0xFA, 0x2C, 0x01,
                                            0x00, 0x00, 0xE1, 0x00, 0xFF, 0xF0};
        if (!std::equal(rate.begin(), rate.end(), expected))
            abort();
    }
    link->SendString(mine, sizeof mine);
    const std::vector<unsigned char> sent = receive(server, telnet ? 4 : 3);
    const std::vector<unsigned char> wire = telnet ? std::vector<unsigned char>{'A', 0xFF, 0xFF, 'B'}
                                                   : std::vector<unsigned char>(mine, mine + 3);
    if (sent != wire)
        abort();

    sendAll(server, data, size);
    ::shutdown(server, SHUT_WR);
    std::vector<unsigned char> expected;
    if (discard)
        link->clear();
    else if (telnet)
    {
        ReducedTelnetFsm fsm;
        for (size_t i = 0; i < size; ++i)
            if (fsm.read(data[i]))
                expected.push_back(data[i]);
    }
    else
        expected.assign(data, data + size);
    const std::vector<unsigned char> got = readAll(*link, readString, attempts, chunk);
    if (!discard && got != expected)
        abort();
    // A discard takes what has arrived by then, up to 64 KiB (on the loopback, as a rule, everything): the
    // TCP link reads the rest of the stream after it, and neither link ever more than came.
    if (discard &&
        (got.size() > size || (!telnet && !std::equal(got.begin(), got.end(), data + (size - got.size())))))
        abort();

    // The server's end is reset, not closed: no connection of a run is left waiting out its time.
    struct linger reset = {1, 0};
    ::setsockopt(server, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    ::close(server);
    link->close();
    return 0;
}
