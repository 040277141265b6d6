/*
 * Answers trigger-frame requests of TCP peers from cached responses, driven by a timer. Each
 * poll() first accepts waiting connections, then lets process() read what every peer has sent,
 * feed it to that peer's own parser and queue the answers, which flush() sends as far as the
 * socket takes them. The sockets are non-blocking, so a slow peer keeps its unsent bytes in its
 * own buffer and holds up neither the others nor the thread that runs the timer. A false result
 * from process() is what removes a peer.
 */
#include "comm/device/tframe/MulticastManager.h"

#include "common/Logger.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
constexpr unsigned char CrcErrorFrame[] = {0x02, 0x7F, 0x41, 0x30, 0x7E};

void setNonBlocking(int fd)
{
    // F_SETFL replaces the whole set of status flags, so the present ones are read and kept.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
}
} // namespace

MulticastManager::MulticastManager() : m_timer(this)
{
    Bind(wxEVT_TIMER, &MulticastManager::onTimer, this);
}

MulticastManager::~MulticastManager()
{
    m_timer.Stop();
    closeListener();
    for (auto& peer : m_peers)
        ::close(peer->fd);
}

MulticastManager* MulticastManager::instance()
{
    // Built by the first call and never deleted, so its destructor does not run while the program
    // shuts down.
    static MulticastManager* relay = new MulticastManager();
    return relay;
}

void MulticastManager::closeListener()
{
    if (m_listener >= 0)
        ::close(m_listener);
    m_listener = -1;
    m_port = 0;
}

// The former listener is closed before the new address is even looked at, so a failed call leaves
// none open. Peers already connected are not touched.
bool MulticastManager::listen(unsigned short port, const wxString& address)
{
    closeListener();
    struct sockaddr_in local = {};
    local.sin_family = AF_INET;
    local.sin_port = htons(port);
    const wxString host = address.empty() ? wxString("127.0.0.1") : address;
    if (inet_pton(AF_INET, host.utf8_str(), &local.sin_addr) != 1)
    {
        Logger::log(LOG_ERROR, "Relay address not understood: " + host);
        return false;
    }
    m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int yes = 1;
    setsockopt(m_listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    // A failed socket() is caught here as well: setsockopt() on -1 merely returns an error.
    if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
        ::listen(m_listener, 4) != 0)
    {
        Logger::log(LOG_ERROR, wxString::Format("Relay cannot listen at %s:%d", host, int(port)));
        closeListener();
        return false;
    }
    setNonBlocking(m_listener);
    socklen_t length = sizeof local;
    // With port 0 the system chooses the number while binding; reading the bound address back is
    // how getPort() learns it.
    getsockname(m_listener, reinterpret_cast<sockaddr*>(&local), &length);
    m_port = ntohs(local.sin_port);
    m_timer.Start(PollMs);
    return true;
}

// True means that the attempt has begun, not that the peer has answered. A non-blocking connect
// normally reports EINPROGRESS; if it fails later, recv() in process() returns the error and the
// peer is dropped.
bool MulticastManager::connect(const wxString& host, unsigned short port)
{
    struct addrinfo hints = {};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    struct addrinfo* found = nullptr;
    if (getaddrinfo(host.utf8_str(), wxString::Format("%d", int(port)).utf8_str(), &hints, &found) != 0 ||
        !found)
    {
        Logger::log(LOG_ERROR, "Relay peer not found: " + host);
        return false;
    }
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
    {
        freeaddrinfo(found);
        return false;
    }
    setNonBlocking(fd);
    const int result = ::connect(fd, found->ai_addr, found->ai_addrlen);
    freeaddrinfo(found);
    if (result != 0 && errno != EINPROGRESS)
    {
        ::close(fd);
        return false;
    }
    auto peer = std::make_unique<Peer>();
    peer->fd = fd;
    m_peers.push_back(std::move(peer));
    m_timer.Start(PollMs);
    return true;
}

// Connected peers stay open here: m_serving is looked at when accept() takes in a new one, not
// when a request is answered.
void MulticastManager::startSendingEcuDetailsAndPages()
{
    clear();
    m_serving = false;
}

void MulticastManager::cancelSendingEcuDetailsAndPages()
{
    clear();
    m_serving = false;
}

void MulticastManager::onTimer(wxTimerEvent&)
{
    poll();
}

void MulticastManager::poll()
{
    accept();
    // The index moves on only past a peer that stays, because erase() shifts the next one into its
    // place. If the second of three goes, i remains 1 and the third is handled next.
    for (size_t i = 0; i < m_peers.size();)
    {
        if (process(*m_peers[i]))
        {
            ++i;
            continue;
        }
        ::close(m_peers[i]->fd);
        m_peers.erase(m_peers.begin() + static_cast<long>(i));
    }
}

void MulticastManager::accept()
{
    if (m_listener < 0)
        return;
    while (true)
    {
        // On Linux an accepted socket does not inherit the listener's non-blocking flag, so it is
        // asked for here; without it recv() in process() could block the whole poll.
        const int fd = ::accept4(m_listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0)
            return;
        if (!m_serving || m_peers.size() >= m_maxPeers)
        {
            ::close(fd);
            continue;
        }
        auto peer = std::make_unique<Peer>();
        peer->fd = fd;
        m_peers.push_back(std::move(peer));
    }
}

bool MulticastManager::process(Peer& peer)
{
    unsigned char buffer[256];
    // Reads until the socket has nothing more. An interrupted call also ends the round, and the
    // remaining bytes wait for the next poll.
    while (true)
    {
        const ssize_t n = ::recv(peer.fd, buffer, sizeof buffer, 0);
        if (n == 0)
            return false;
        if (n < 0)
        {
            if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
                break;
            // A client connection still being made reports nothing to read yet.
            if (errno == ENOTCONN)
                break;
            return false;
        }
        for (ssize_t i = 0; i < n; ++i)
        {
            // The parser belongs to the peer and keeps its state between calls, so a frame may
            // arrive split over several reads or polls, and one buffer may hold several frames,
            // answered in their order.
            if (peer.receiver.parse(buffer[i]))
            {
                const TriggerFrameEx request(peer.receiver.getFrame(), true);
                // A null answer sends nothing: the peer gets no reply to that request.
                if (TriggerFrameExPtr answer = getResponse(request))
                    for (int b : answer->getEscapedData())
                        peer.output.push_back(static_cast<unsigned char>(b));
            }
            else if (peer.receiver.getStatus() == TriggerFrameFSMCRC::STATUS_CRC_ERROR)
            {
                peer.output.insert(peer.output.end(), std::begin(CrcErrorFrame), std::end(CrcErrorFrame));
            }
        }
        // Tested after each read of at most 256 bytes, before anything is sent, so a peer that
        // floods requests cannot grow its buffer without bound within one round.
        if (peer.output.size() > MaxPendingOutput)
            return false;
    }
    return flush(peer);
}

bool MulticastManager::flush(Peer& peer)
{
    while (!peer.output.empty())
    {
        // MSG_NOSIGNAL turns a write to a closed connection into an error; otherwise SIGPIPE would
        // by default end the program.
        const ssize_t n = ::send(peer.fd, peer.output.data(), peer.output.size(), MSG_NOSIGNAL);
        if (n > 0)
        {
            peer.output.erase(peer.output.begin(), peer.output.begin() + n);
            continue;
        }
        // The socket takes no more for now, or is still connecting: the peer stays and the rest is
        // sent at a later poll.
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR || errno == ENOTCONN))
            return true;
        return false;
    }
    return true;
}
